// STAT axis values against fontTools: the records of a STAT table that fontTools.otlLib.builder's
// buildStatTable compiles are read back the way the font reader maps them (axes through the design-axis
// tags, format 4 items through TAxisCombinations::LoadFromStream), and SubSet keeps and drops what
// fontTools.varLib.instancer's axisValuesFromAxisLimits (with AxisTriple limits) does, with two
// deliberate differences: a format 2 record is judged, and narrowed, by its range rather than by its
// nominal value, and a format 4 record with a single item is always kept.

#include "variation/style_attributes.h"

#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Prints "stat <hex of the compiled table>", then per AxisValue in table order
// "rec <format> <flags> <raw range min> <raw range max> <tag>=<value>... <linked value>", then per input
// line of limits ("tag min default max" ...) "kept <indexes of the kept AxisValues>".
constexpr const char* kStatOracle = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.otlLib.builder import buildStatTable
from fontTools.varLib.instancer import axisValuesFromAxisLimits, AxisLimits, AxisTriple
from fontTools.misc.fixedTools import floatToFixed

fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(['.notdef'])
fb.setupNameTable({'familyName': 'Oracle', 'styleName': 'Regular'})
font = fb.font
axes = [
    dict(tag='wght', name='Weight', values=[
        dict(value=100, name='Thin'),
        dict(value=300, name='Light'),
        dict(value=400, name='Regular', flags=2, linkedValue=700),
        dict(value=700, name='Bold'),
        dict(value=900, name='Black'),
        dict(nominalValue=500, rangeMinValue=450, rangeMaxValue=550, name='Medium'),
        dict(nominalValue=200, rangeMaxValue=350, name='ExtraLight'),
    ]),
    dict(tag='wdth', name='Width', values=[
        dict(value=75, name='Condensed'),
        dict(value=100, name='Normal', flags=2),
        dict(nominalValue=150, rangeMinValue=125, name='Expanded'),
    ]),
    dict(tag='ital', name='Italic', values=[
        dict(value=0, name='Roman', flags=2, linkedValue=1),
        dict(value=1, name='Italic', flags=1),
    ]),
]
locations = [
    dict(name='Bold Condensed', location=dict(wght=700, wdth=75)),
    dict(name='Regular Italic', location=dict(wght=400, ital=1)),
    dict(name='Semibold', location=dict(wght=600)),
    dict(name='Wide Black', location=dict(wght=900, wdth=150.5)),
]
buildStatTable(font, axes, locations)
stat = font['STAT'].table
out = open(sys.argv[2], 'w')
out.write('stat ' + font['STAT'].compile(font).hex() + '\n')
tags = [a.AxisTag for a in stat.DesignAxisRecord.Axis]
values = stat.AxisValueArray.AxisValue
for v in values:
    if v.Format == 4:
        items = [(tags[r.AxisIndex], r.Value) for r in v.AxisValueRecord]
    else:
        items = [(tags[v.AxisIndex], v.NominalValue if v.Format == 2 else v.Value)]
    rmin = floatToFixed(getattr(v, 'RangeMinValue', 0), 16)
    rmax = floatToFixed(getattr(v, 'RangeMaxValue', 0), 16)
    out.write('rec %d %d %d %d %s %r\n' % (v.Format, v.Flags, rmin, rmax,
                                           ' '.join('%s=%r' % i for i in items), getattr(v, 'LinkedValue', 0)))
for line in open(sys.argv[1]):
    f = line.split()
    limits = AxisLimits({f[i]: AxisTriple(float(f[i + 1]), float(f[i + 2]), float(f[i + 3]))
                         for i in range(0, len(f), 4)})
    kept = axisValuesFromAxisLimits(stat, limits)
    out.write('kept ' + ' '.join(str(i) for i, v in enumerate(values) if any(k is v for k in kept)) + '\n')
)PY";

// The limits (user values) the subsets are cut to.
const std::vector<std::string> kStatLimits = {
    "wght 300 400 700 wdth 50 100 200 ital 0 0 1",
    "wght 400 400 400 wdth 75 100 100 ital 0 0 0",
    "wght 520 600 900 wdth 100 100 200 ital 0 0 1",
    "wght 100 400 900 wdth 50 100 200 ital 0 0 1",
};

// Holds one parsed "rec" line. The range bounds stay raw 16.16 integers, so they can be compared
// bit for bit. Formats without a range or a linked value carry 0 there, because the script prints
// 0 for an attribute the record lacks.
struct OracleStatRecord {
    int format = 0;
    int flags = 0;
    int32_t rangeMin = 0;
    int32_t rangeMax = 0;
    std::vector<std::pair<std::string, double>> items;
    double linked = 0;
};

// records follows the order of the AxisValue table, and the numbers in kept are indexes into that
// order. kept has one set per entry of kStatLimits, in the same order, so kept[2] belongs to
// kStatLimits[2].
struct StatOracleResult {
    std::vector<uint8_t> table;
    std::vector<OracleStatRecord> records;
    std::vector<std::set<int>> kept;
};

// Runs the script once with all limits as its input and sorts its output lines by their first
// word. A line with another first word is passed over without an error, so the tests check the
// number of records and of kept sets before they use them.
StatOracleResult RunStatOracle() {
    StatOracleResult result;
    for (const std::string& line : qm::testing::RunPythonOracle(kStatOracle, kStatLimits)) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "stat") {
            std::string hex;
            s >> hex;
            // Two hex digits make one byte. Writing the bound as i + 1 < size keeps the unsigned
            // arithmetic right for an empty string and leaves out a lone last digit.
            for (size_t i = 0; i + 1 < hex.size(); i += 2) {
                result.table.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            }
        } else if (kind == "rec") {
            OracleStatRecord r;
            s >> r.format >> r.flags >> r.rangeMin >> r.rangeMax;
            // The number of tag=value words varies with the format, so the rest of the line is
            // gathered first and the linked value is taken from its end. For "wght=400 700" the
            // words are "wght=400" and "700": 700 becomes linked, and what stays is the single
            // item.
            std::vector<std::string> words;
            for (std::string w; s >> w;) {
                words.push_back(w);
            }
            r.linked = std::stod(words.back());
            words.pop_back();
            for (const std::string& w : words) {
                // Relies on tags of exactly four characters: "wdth=150.5" splits into characters 0
                // to 3, the tag, and the text from position 5, the number, which skips the equals
                // sign.
                r.items.emplace_back(w.substr(0, 4), std::stod(w.substr(5)));
            }
            result.records.push_back(r);
        } else if (kind == "kept") {
            // A "kept" line without any index still adds an empty set. Leaving it out would shift
            // the later sets against their limits.
            std::set<int> kept;
            for (int i; s >> i;) {
                kept.insert(i);
            }
            result.kept.push_back(kept);
        }
    }
    return result;
}

// The font's axes in an order of their own (not STAT's), so that every index has to go through its tag.
void AddStatOracleAxes(TVariationAxes& aAxes, bool aWithItalic) {
    struct AxisSpec {
        TTag tag;
        double min, def, max;
    };
    std::vector<AxisSpec> specs = {{Tag("wdth"), 50, 100, 200}, {Tag("wght"), 100, 400, 900}};
    if (aWithItalic) {
        // Gives the order wdth, ital, wght, while the script's table has wght, wdth, ital. Design
        // axis 0 of the table is therefore axis 2 of the font, and a reader that used the table's
        // index directly would pick the wrong axis.
        specs.insert(specs.begin() + 1, {Tag("ital"), 0, 0, 1});
    }
    for (const AxisSpec& spec : specs) {
        TVariationAxis* axis = aAxes.AddVariationAxis(-1);
        axis->AxisTag = spec.tag;
        axis->minValue = spec.min;
        axis->defaultValue = spec.def;
        axis->maxValue = spec.max;
    }
    // The location indexes that StatLimitCoordinates writes through come from this numbering, so
    // it runs once all axes are in the list.
    aAxes.RebuildIds();
}

// Reads the AxisValues of a compiled STAT table as the font reader maps them. Per table record: its
// position in aValues, or -1 when it was skipped (an axis the font does not have).
std::vector<int32_t> ReadCompiledStatRecords(const std::vector<uint8_t>& aTable, TVariationAxes& aAxes,
                                             TStatAxisValues& aValues) {
    // The header fields must be read in exactly this order, since each read moves the stream on.
    // The two offsets count from the start of the table, which is also position 0 of this stream,
    // so they serve as positions without a base.
    TBytesStream s(aTable);
    ReadUInt16BE(s); // majorVersion
    ReadUInt16BE(s); // minorVersion
    const uint16_t designAxisSize = ReadUInt16BE(s);
    const uint16_t designAxisCount = ReadUInt16BE(s);
    const uint32_t designAxesOffset = StreamReadULongBigEndian(s);
    const uint16_t axisValueCount = ReadUInt16BE(s);
    const uint32_t axisValueOffsets = StreamReadULongBigEndian(s);
    TDesignAxes designAxes;
    for (uint16_t i = 0; i < designAxisCount; ++i) {
        // Seeks for every axis with the record size the header states. Only the tag at the start
        // of a record is read, so reading straight on would land in the rest of the same record.
        s.SetPosition(designAxesOffset + int64_t(i) * designAxisSize);
        designAxes.Add(StreamReadTag(s));
    }
    std::vector<int32_t> positions;
    for (uint16_t i = 0; i < axisValueCount; ++i) {
        // The array holds 16-bit offsets that count from the start of the array itself, not of the
        // table. So axisValueOffsets is added twice: once to find entry i, and once more to turn
        // the entry's value into a position.
        s.SetPosition(axisValueOffsets + 2 * int64_t(i));
        s.SetPosition(axisValueOffsets + ReadUInt16BE(s));
        // The record is created in the list first and filled in place. Whether it may stay is
        // known only after its axes have been looked up, at the end of the loop body.
        TStatAxisValue* record = aValues.AddStatAxisValue();
        record->format = ReadUInt16BE(s);
        bool known = true;
        // Format 4 has an axis count where the other formats have an axis index, and its values
        // come after the name ID as a list of index and value pairs. The flags and the name ID sit
        // at the same place in both layouts.
        if (record->format == 4) {
            const uint16_t axisCount = ReadUInt16BE(s);
            record->SetFlags(ReadUInt16BE(s));
            record->valueNameID = ReadUInt16BE(s);
            // The result is false when one of the combined axes is missing from the font. For
            // "Regular Italic" in a font without ital, the whole record goes, although its wght
            // item could be mapped.
            known = record->axisCombinations.LoadFromStream(s, axisCount, designAxes, &aAxes);
        } else {
            const uint16_t axisIndex = ReadUInt16BE(s);
            record->SetFlags(ReadUInt16BE(s));
            record->valueNameID = ReadUInt16BE(s);
            const double value = FixedToDouble(ReadInt32BE(s));
            // The table's axis index is turned into a tag and the tag into the font's axis. An
            // index past the design axes gives null, just like a tag the font lacks, so both cases
            // lead to a skipped record.
            TVariationAxis* axis =
                axisIndex < designAxes.Count() ? aAxes.FindByTag(designAxes[axisIndex]) : nullptr;
            known = axis != nullptr;
            if (known) {
                record->AddAxisValue(axis, value);
            }
            // These fields directly follow the value, so they can only be read after it. They are
            // read for an unknown axis too, which has no effect, as that record is deleted below
            // and the next one starts with its own seek.
            if (record->format == 2) {
                record->rangeMinValue = TFixedRec::FromFixed(ReadInt32BE(s));
                record->rangeMaxValue = TFixedRec::FromFixed(ReadInt32BE(s));
            } else if (record->format == 3) {
                record->linkedValue = FixedToDouble(ReadInt32BE(s));
            }
        }
        // The new record is the last in the list, so its position is Count() - 1. Deleting it when
        // it is unknown leaves the positions handed out before unchanged.
        if (known) {
            positions.push_back(aValues.Count() - 1);
        } else {
            aValues.Delete(aValues.Count() - 1);
            positions.push_back(-1);
        }
    }
    return positions;
}

// The limits as the user-value coordinate lists SubSet takes, one entry per used axis.
void StatLimitCoordinates(const std::string& aLimits, const TVariationAxes& aAxes, TVarCoordinates& aMin,
                          TVarCoordinates& aMax) {
    std::map<std::string, std::pair<float, float>> byTag;
    std::istringstream s(aLimits);
    std::string tag;
    // Each axis takes four words. The default has to be read to reach the maximum but is not used
    // further, because SubSet gets only a lower and an upper list.
    for (float lo, def, hi; s >> tag >> lo >> def >> hi;) {
        byTag[tag] = {lo, hi};
    }
    // Fills both lists with the axes' own limits first. This gives them one entry per used axis,
    // and an axis that the limits line does not name keeps its full range.
    aAxes.SetUSMin(aMin);
    aAxes.SetUSMax(aMax);
    for (const TVariationAxis* axis : aAxes) {
        const auto found = byTag.find(std::string(axis->AxisTag.Bytes()));
        // An unused axis has location index -1 and no entry in the lists, so it must be passed
        // over before SetItems is called.
        if (axis->LocationIndex() >= 0 && found != byTag.end()) {
            aMin.SetItems(axis->LocationIndex(), found->second.first);
            aMax.SetItems(axis->LocationIndex(), found->second.second);
        }
    }
}

} // namespace

TEST(StyleAttributesOracle, CompiledStatRecordsReadBackAsFontToolsBuiltThem) {
    const StatOracleResult oracle = RunStatOracle();
    // There are 7 wght, 3 wdth and 2 ital values plus 4 locations. The format 4 records come first
    // in the table, so 0 to 3 are the locations, 4 to 10 wght, 11 to 13 wdth, and 14 and 15 ital.
    // The fixed indexes in these tests rest on that order.
    ASSERT_EQ(oracle.records.size(), 16u);
    TVariationAxes axes;
    AddStatOracleAxes(axes, true);
    TStatAxisValues values(&axes);
    const std::vector<int32_t> positions = ReadCompiledStatRecords(oracle.table, axes, values);
    ASSERT_EQ(positions.size(), oracle.records.size());
    for (size_t i = 0; i < oracle.records.size(); ++i) {
        const OracleStatRecord& expected = oracle.records[i];
        ASSERT_GE(positions[i], 0) << i;
        const TStatAxisValue* record = values.Items(positions[i]);
        EXPECT_EQ(record->format, expected.format) << i;
        EXPECT_EQ(record->Flags(), expected.flags) << i;
        ASSERT_EQ(record->axisCombinations.Count(), static_cast<int32_t>(expected.items.size())) << i;
        for (size_t k = 0; k < expected.items.size(); ++k) {
            const TAxisItem* item = record->axisCombinations.Items(static_cast<int32_t>(k));
            EXPECT_EQ(std::string(item->axis->AxisTag.Bytes()), expected.items[k].first) << i;
            // Exact comparison works because all values in the script, 150.5 included, can be held
            // in 16.16 and in a double without rounding.
            EXPECT_EQ(item->value, expected.items[k].second) << i;
        }
        if (expected.format == 2) {
            EXPECT_EQ(record->rangeMinValue.AsFixed(), expected.rangeMin) << i;
            EXPECT_EQ(record->rangeMaxValue.AsFixed(), expected.rangeMax) << i;
        }
        // Compared for every format, so a record without a linked value must have 0 here. In this
        // table Regular links to 700 and Roman to 1.
        EXPECT_EQ(record->linkedValue, expected.linked) << i;
    }
    // Record 10 is ExtraLight, which is given no lower bound, and record 13 is Expanded, which is
    // given no upper one. Both open ends must be recognized as the special minimum and maximum.
    EXPECT_TRUE(FixedRecIsMin(values.Items(10)->rangeMinValue));
    EXPECT_TRUE(FixedRecIsMax(values.Items(13)->rangeMaxValue));

    // A font without the italic axis skips every record on it, the format 4 one included.
    TVariationAxes withoutItalic;
    AddStatOracleAxes(withoutItalic, false);
    TStatAxisValues fewer(&withoutItalic);
    const std::vector<int32_t> fewerPositions = ReadCompiledStatRecords(oracle.table, withoutItalic, fewer);
    std::vector<size_t> skipped;
    for (size_t i = 0; i < fewerPositions.size(); ++i) {
        if (fewerPositions[i] < 0) {
            skipped.push_back(i);
        }
    }
    // Record 1 is the location "Regular Italic", 14 is Roman and 15 is Italic. That leaves 16 - 3
    // = 13 records.
    EXPECT_EQ(skipped, (std::vector<size_t>{1, 14, 15}));
    EXPECT_EQ(fewer.Count(), 13);
}

TEST(StyleAttributesOracle, SubSetKeepsWhatTheInstancerKeepsSaveRangesAndSingleItemCombinations) {
    const StatOracleResult oracle = RunStatOracle();
    ASSERT_EQ(oracle.kept.size(), kStatLimits.size());
    TVariationAxes axes;
    AddStatOracleAxes(axes, true);
    TStatAxisValues all(&axes);
    ReadCompiledStatRecords(oracle.table, axes, all);
    // No record may be skipped here: the loop below uses the same i for the list and for the
    // script's indexes, which match only when all 16 are present.
    ASSERT_EQ(all.Count(), 16);

    // Collects each mismatch among the two exempt kinds as text. The whole list is compared at the
    // end, so a new difference fails the test, and so does one that no longer occurs.
    std::vector<std::string> differences;
    for (size_t limits = 0; limits < kStatLimits.size(); ++limits) {
        TVarCoordinates lo;
        TVarCoordinates hi;
        StatLimitCoordinates(kStatLimits[limits], axes, lo, hi);
        for (int32_t i = 0; i < all.Count(); ++i) {
            // SubSet changes the record it is called on, so each limits line works on a fresh
            // copy. Cutting the records in all would carry the narrowing of one line into the
            // next.
            TStatAxisValue record(&axes);
            record.Assign(*all.Items(i));
            const bool kept = record.SubSet(lo, hi);
            const bool fontToolsKept = oracle.kept[limits].count(i) > 0;
            // In this table only record 2, Semibold, fits. Format 4 records with two items must
            // still agree with fontTools.
            const bool singleItemFormat4 = record.format == 4 && record.axisCombinations.Count() == 1;
            if (record.format == 2 || singleItemFormat4) {
                if (kept != fontToolsKept) {
                    // Reads as limits index, record index, format and what SubSet did: "0:10
                    // format 2 kept" means that record 10 was kept under the first limits while
                    // fontTools dropped it.
                    differences.push_back(std::to_string(limits) + ":" + std::to_string(i) + " format " +
                                          std::to_string(record.format) + (kept ? " kept" : " dropped"));
                }
            } else {
                EXPECT_EQ(kept, fontToolsKept) << "limits " << limits << ", record " << i;
            }
            // Nominal 500 lies below 520, so fontTools drops this record, while the range still
            // overlaps the limits from 520 to 550. The upper bound keeps its 550 because the limit
            // of 900 lies beyond it.
            if (limits == 2 && i == 9) {
                // Medium, 450 ... 550, cut to wght 520 ... 900.
                EXPECT_EQ(FixedRecToDouble(record.rangeMinValue), 520);
                EXPECT_EQ(FixedRecToDouble(record.rangeMaxValue), 550);
            }
        }
    }
    // ExtraLight (-INF ... 350, nominal 200) reaches into wght 300 ... 700; Medium (450 ... 550, nominal
    // 500) into wght 520 ... 900; Semibold (format 4, wght 600 alone) stays at wght 400.
    EXPECT_EQ(differences,
              (std::vector<std::string>{"0:10 format 2 kept", "1:2 format 4 kept", "2:9 format 2 kept"}));
}

} // namespace QM_UNITY_ID
