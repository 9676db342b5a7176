// GPOS value records and their per-master layers: ValueFormat texts and sizes, the value operations,
// the layer operations, interpolation between masters, and reading ValueRecords with VariationIndex
// tables as feaLib builds them from variable scalars.

#include "layout/model/gpos_values.h"

#include "fontcontainer/font_container.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "layout/model/feature_set.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"
#include "variation/item_variation_store.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// A font with one weight axis (100 / 400 / 900), with aWidth also a width axis (50 / 100 / 200), and a
// default master.
class ValueFont {
public:
    // Axes go in first and the default master after them. Weight is added before width, so it is
    // coordinate 0 of each location tuple and width, when present, coordinate 1.
    explicit ValueFont(bool aWidth = false) {
        AddAxis("wght", 100, 400, 900);
        if (aWidth) {
            AddAxis("wdth", 50, 100, 200);
        }
        fFont.VariationAxes()->RebuildIds();
        fDefault = fFont.FontMasters()->AddDefault();
        fDefault->SetName(u"Regular");
    }
    // aLocation is a normalised weight: -1 stands for 100, 0 for 400 and 1 for 900, so 0.5 is 650.
    // The tuple has this one coordinate, which suits the font without a width axis.
    TFontMaster* Master(double aLocation, const char16_t* aName) {
        TFontMaster* master = fFont.FontMasters()->AddMaster(TVarTuple{aLocation});
        master->SetName(aName);
        return master;
    }
    // The layers start empty and are tied to this font's feature set, so a test keeps the
    // ValueFont alive for as long as it uses them.
    std::unique_ptr<TGPOSValueLayers> Layers() {
        return std::make_unique<TGPOSValueLayers>(fFont.FeatureSet());
    }
    // The order of the calls sets the order of the coordinates. The limits are in the axis's own
    // units, not normalised.
    void AddAxis(const char* aTag, double aMin, double aDefault, double aMax) {
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes(aTag);
        axis->minValue = aMin;
        axis->defaultValue = aDefault;
        axis->maxValue = aMax;
    }

    TFontContainer fFont;
    // Points at the master that fFont made in the constructor; nothing here deletes it.
    TFontMaster* fDefault = nullptr;
};

// Sets the two placements and the two advances and leaves every other part of the value as it was.
void SetValue(TOTGPOSValue& aValue, int16_t x, int16_t y, int16_t w, int16_t h) {
    aValue.fXPlacement = x;
    aValue.fYPlacement = y;
    aValue.fXAdvance = w;
    aValue.fYAdvance = h;
}

TEST(GPOSValueRecords, FormatTextsSizesAndValueOperations) {
    // Each bit of the format names one field, from the lowest up: 5 is bits 0 and 2, hence
    // XPlacement and XAdvance.
    EXPECT_EQ(ValueFormatToString(5), u"[XPlacement,XAdvance]");
    EXPECT_EQ(ValueFormatToString(0), u"[]");
    EXPECT_EQ(ValueFormatToString(0x00F0), u"[XPlaDevice,YPlaDevice,XAdvDevice,YAdvDevice]");
    // A record takes two bytes for each field: the eight bits of 0x00FF give 16. In 0x0104 only
    // bit 2 counts, as bit 8 names no field, which leaves 2.
    EXPECT_EQ(GetValueRecordSize(0x00FF), 16);
    EXPECT_EQ(GetValueRecordSize(0x0104), 2);
    TOTGPOSValue value;
    SetValue(value, 0, 0, 0, -20);
    // A plain value derives its format from the fields that are not zero. Only YAdvance is set
    // here, which is bit 3, so 8.
    EXPECT_EQ(ValueFormatsToWord(value.ValueFormats()), 8);
    struct Case {
        int16_t x, y, w, h;
        const char16_t* text;
    };
    // The text shows placement and advance as whole pairs, and leaves a pair out only when both
    // its numbers are zero. The last case also matters below: value keeps (-3, 4, 0, 0) after the
    // loop.
    const Case cases[] = {{0, 0, 0, 0, u"no change"},
                          {0, 0, 50, 0, u"wh (50, 0)"},
                          {10, 0, 50, 0, u"xy (10, 0) wh (50, 0)"},
                          {-3, 4, 0, 0, u"xy (-3, 4)"}};
    for (const Case& c : cases) {
        SetValue(value, c.x, c.y, c.w, c.h);
        EXPECT_EQ(value.ToInfoString(), c.text);
    }
    TOTGPOSValue other;
    other.Assign(value);
    EXPECT_FALSE(value.Matches(nullptr));
    EXPECT_TRUE(value.Matches(&other));
    EXPECT_EQ(value.HasEqualValues(other, 0), value.Matches(&other));
    // The second argument is the difference allowed per field, limit included: -3 against -1
    // differs by 2, which fails with 1 and passes with 2.
    other.fXPlacement = -1;
    EXPECT_FALSE(value.HasEqualValues(other, 1));
    EXPECT_TRUE(value.HasEqualValues(other, 2));
    // -32768 is the lowest number the 16-bit field can hold, so it must be accepted and come back
    // unchanged.
    value.SetValueByFormat(TValueFormat::vfYAdvance, -32768);
    EXPECT_EQ(value.ValueByFormat(TValueFormat::vfYAdvance), -32768);
    // Asking a plain value for a device field is allowed and yields 0.
    EXPECT_EQ(value.ValueByFormat(TValueFormat::vfYAdvDevice), 0);
    // Numbers just past and far past the 16-bit range throw instead of wrapping round. The field
    // must stay as it was, which is the 0 left by the last case of the loop.
    EXPECT_ANY_THROW(value.SetValueByFormat(TValueFormat::vfXAdvance, 32768));
    EXPECT_ANY_THROW(value.SetValueByFormat(TValueFormat::vfXAdvance, -40000));
    EXPECT_EQ(value.fXAdvance, 0);
    TBytesStream stream;
    value.SaveToStreamQM14(stream);
    // Writing leaves the position at the end, so it has to go back to 0 before the value can be
    // read.
    stream.SetPosition(0);
    TOTGPOSValue read;
    read.LoadFromStreamQM14(stream);
    EXPECT_TRUE(read.Matches(&value));
}

TEST(GPOSValueLayers, ValueFormatsDefaultAndDeletionRanges) {
    ValueFont font;
    TFontMaster* bold = font.Master(1, u"Bold");
    auto layers = font.Layers();
    SetValue(*layers->AddMaster(font.fDefault)->fValue, 0, 0, -50, 0);
    SetValue(*layers->AddMaster(bold)->fValue, 0, 0, -80, 0);
    // The default's -50 calls for XAdvance (0x0004), and the bold layer's different number calls
    // for its device field (0x0040); together 0x0044.
    EXPECT_EQ(ValueFormatsToWord(layers->GetValueFormats()), 0x0044);
    // With a default of zero the plain field is no longer needed, but bold still differs from it,
    // so only the device bit remains.
    layers->Items(0)->fValue->Clear();
    SetValue(*layers->Items(1)->fValue, 0, 0, -30, 0);
    EXPECT_EQ(ValueFormatsToWord(layers->GetValueFormats()), 0x0040);

    auto only = font.Layers();
    only->AddMaster(bold);
    // When no layer belongs to the font's default master, DefaultMaster() falls back on the first
    // layer instead of returning null.
    EXPECT_EQ(only->DefaultMaster(), only->Items(0));
    // An empty list counts as wholly marked, so a caller that acts on drAll also gets here with no
    // layers at all.
    EXPECT_EQ(font.Layers()->ContainsMasterMarkedForDeletion(), TDeleteRange::drAll);
    // The mark is set on the master, and the layers see it through their master: one of the two is
    // marked, hence drSome.
    bold->MarkForDeletion();
    EXPECT_EQ(layers->ContainsMasterMarkedForDeletion(), TDeleteRange::drSome);
}

TEST(GPOSValueLayers, InterpolatesReinterpolatesAndStreams) {
    ValueFont font;
    TFontMaster* light = font.Master(-1, u"Light");
    TFontMaster* bold = font.Master(1, u"Bold");
    auto layers = font.Layers();
    // The order of adding is the order of the list: default, light, bold. Items(2) below relies on
    // it.
    SetValue(*layers->AddMaster(font.fDefault)->fValue, 10, 0, -20, 0);
    SetValue(*layers->AddMaster(light)->fValue, 10, 0, -50, 0);
    SetValue(*layers->AddMaster(bold)->fValue, 30, 0, -80, 0);
    struct Case {
        double at;
        int16_t x, w;
    };
    // Between masters the values are linear from the default outwards: at 0.25 towards bold, x is
    // 10 + 0.25 * 20 = 15 and w is -20 - 0.25 * 60 = -35. Beyond the last master the line goes on:
    // at 1.5, x is 10 + 30 = 40 and w is -20 - 90 = -110.
    const Case cases[] = {{0.5, 20, -50}, {-0.5, 10, -35}, {0.25, 15, -35}, {1.5, 40, -110}};
    for (const Case& c : cases) {
        TLayerInterpolated at(TVarTuple{c.at});
        const auto instance = layers->InstanceNeededEx(&at);
        EXPECT_EQ(instance->Layer()->fValue->fXPlacement, c.x) << c.at;
        EXPECT_EQ(instance->Layer()->fValue->fXAdvance, c.w) << c.at;
    }
    // A master's own layer is the instance.
    EXPECT_EQ(layers->InstanceNeededEx(bold)->Layer(), layers->Items(2));

    // The new master has no layer yet, so the first call adds one with the interpolated value,
    // halfway from -20 to -80. The second call finds that layer and updates it in place, so the
    // count stays at 4.
    TFontMaster* semi = font.Master(0.5, u"Semi");
    EXPECT_EQ(layers->Reinterpolate(semi)->fValue->fXAdvance, -50);
    EXPECT_EQ(layers->Count(), 4);
    EXPECT_EQ(layers->Reinterpolate(semi)->fValue->fXAdvance, -50);
    EXPECT_EQ(layers->Count(), 4);

    // Streams by master index, in list order.
    TBytesStream stream;
    layers->SaveToStreamQM14(stream);
    stream.SetPosition(0);
    // The stream identifies masters by index alone, so it has to be read into layers of a font
    // whose masters stand in the same order; here it is the same font.
    auto read = font.Layers();
    read->LoadFromStreamQM14(stream);
    EXPECT_TRUE(read->Matches(*layers));
    // Written by hand to show the layout: the number of layers, then for each one its master index
    // and its value. Index 1 comes before 0, and the layers read must keep that order and not be
    // sorted by master.
    TBytesStream reversed;
    StreamWriteInteger(reversed, 2);
    StreamWriteInteger(reversed, 1);
    TOTGPOSValue().SaveToStreamQM14(reversed);
    StreamWriteInteger(reversed, 0);
    TOTGPOSValue().SaveToStreamQM14(reversed);
    reversed.SetPosition(0);
    read->LoadFromStreamQM14(reversed);
    EXPECT_EQ(read->Items(0)->fMaster, font.fFont.FontMasters()->Items(1));
    EXPECT_EQ(read->Items(1)->fMaster, font.fFont.FontMasters()->Items(0));
    TBytesStream hostile;
    StreamWriteInteger(hostile, 1);
    // The font has four masters by now, so index 9 refers to none of them and reading must throw
    // rather than look it up.
    StreamWriteInteger(hostile, 9);
    TOTGPOSValue().SaveToStreamQM14(hostile);
    hostile.SetPosition(0);
    EXPECT_THROW(read->LoadFromStreamQM14(hostile), EArgumentOutOfRangeException);

    layers->DeleteVarLayers();
    EXPECT_EQ(layers->Count(), 1);
    // Gives each of the four masters a layer again. Only the default's layer was left to derive
    // values from, so bold now gets the default's -20; its former -80 went with the deleted layer.
    layers->ForceIntersections();
    EXPECT_EQ(layers->Count(), 4);
    EXPECT_EQ(layers->FindByLayer(bold)->fValue->fXAdvance, -20);
}

TEST(GPOSValueLayers, AssignBetweenOneMasterFontsIgnoresNames) {
    ValueFont a;
    ValueFont b;
    b.fDefault->SetName(u"Book");
    auto source = a.Layers();
    SetValue(*source->AddMaster(a.fDefault)->fValue, 1, 2, 3, 4);
    auto target = b.Layers();
    // The default masters are called Regular and Book, yet the layer is carried over. It must end
    // up on b's own master, since a pointer to a's master would tie b's data to another font.
    target->Assign(*source);
    ASSERT_EQ(target->Count(), 1);
    EXPECT_EQ(target->Items(0)->fMaster, b.fDefault);
    EXPECT_EQ(target->Items(0)->fValue->fYAdvance, 4);
}

// A ValueRecord of format 0x0044 with its VariationIndex table right behind it.
std::vector<uint8_t> RecordWithVariationIndex(int16_t aXAdvance, uint16_t aOuter, uint16_t aInner) {
    // Bytes 0 to 1 hold XAdvance and bytes 2 to 3 the offset of the device table. The six bytes of
    // the VariationIndex table follow: outer index, inner index and the format 0x8000 that tells
    // it from an ordinary device table.
    TBytesStream stream;
    WriteInt16BE(stream, aXAdvance);
    // The offset counts from the start of the record, and the record itself is two fields of two
    // bytes, so the table begins at 4.
    WriteUInt16BE(stream, 4);
    WriteUInt16BE(stream, aOuter);
    WriteUInt16BE(stream, aInner);
    WriteUInt16BE(stream, 0x8000);
    return stream.Bytes();
}

TEST(GPOSValueLayers, ReadValueRecordSaturatesAndWarns) {
    ValueFont font;
    TItemVariationStore& store = *font.fFont.ItemVariationStore();
    // The region starts at 0 and has its peak and end at 1, so the delta applies in full at weight
    // 900 and not at all at the default.
    store.fVariationRegionList.Add(
        std::make_unique<TVariationRegion>(TVarTuple{0}, TVarTuple{1}, TVarTuple{1}, nullptr));
    TItemVariationDataSubtable* subtable = store.AddDataSubtable();
    // The subtable refers to the region by its index in the store's list, and a delta set has one
    // delta for each region listed. This one is row 0 of subtable 0, which is the (0, 0) the
    // record asks for.
    subtable->RegionIndexes.Add(0);
    subtable->AddDeltaSet()->Add(40000);
    auto layers = font.Layers();
    TBytesStream stream(RecordWithVariationIndex(30000, 0, 0));
    // The collector is shared by the whole program, so it is emptied first; otherwise warnings
    // from earlier tests would upset the count below.
    TWarningCollector::Clear();
    layers->ReadValueRecord(stream, 0, 0x0044);
    // Reading stops right behind the record's two fields, not behind the VariationIndex table, so
    // that the next record of an array can be read from there.
    EXPECT_EQ(stream.Position(), 4);
    // The test adds no master at weight 1: reading the record brings in the second layer, at the
    // peak of the region.
    ASSERT_EQ(layers->Count(), 2);
    EXPECT_EQ(layers->DefaultMaster()->fValue->fXAdvance, 30000);
    // 30000 + 40000 = 70000 does not fit in 16 bits, so the layer gets the highest value, 32767,
    // and the warning states both numbers. The default's own 30000 is unaffected.
    EXPECT_EQ(layers->Items(1)->fValue->fXAdvance, 32767);
    ASSERT_EQ(TWarningCollector::Warnings().Count(), 1);
    EXPECT_EQ(
        TWarningCollector::Warnings()[0],
        u"GPOS XAdvance value 30000 plus its variation delta 40000 leaves the 16-bit range; 32767 is kept.");
}

TEST(GPOSValueLayers, StaticFontsKeepOnlyTheDefault) {
    TFontContainer font;
    font.FontMasters()->AddDefault();
    TGPOSValueLayers layers(font.FeatureSet());
    TBytesStream stream(RecordWithVariationIndex(-7, 0, 0));
    // Without axes the VariationIndex table yields no further layers, but its offset field still
    // has to be passed over, which the position of 4 shows.
    layers.ReadValueRecord(stream, 0, 0x0044);
    ASSERT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.Items(0)->fValue->fXAdvance, -7);
    EXPECT_EQ(stream.Position(), 4);
}

// The feature text is built by feaLib into a font with the axes given ("tag:min:default:max,..."); each
// output line is one ValueRecord (format, the record with its device tables as hex) followed by its four
// values at every location asked for ("axis=normalised,...;..."), as fontTools' VarStoreInstancer gives
// them.
constexpr const char* kFeaLibValueOracle = R"PY(
import sys, struct
from fontTools.fontBuilder import FontBuilder
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.otBase import OTTableWriter
from fontTools.varLib.varStore import VarStoreInstancer
axes = [a.split(':') for a in sys.argv[1].split(',')]
fb = FontBuilder(1000, isTTF=True)
glyphs = ['.notdef', 'a', 'b']
fb.setupGlyphOrder(glyphs)
fb.setupCharacterMap({ord('a'): 'a', ord('b'): 'b'})
fb.setupGlyf({g: TTGlyphPen(None).glyph() for g in glyphs})
fb.setupHorizontalMetrics({g: (500, 0) for g in glyphs})
fb.setupHorizontalHeader()
fb.setupNameTable({'familyName': 'T', 'styleName': 'R'})
fb.setupFvar([(t, float(lo), float(de), float(hi), t) for t, lo, de, hi in axes], [])
addOpenTypeFeaturesFromString(fb.font, sys.argv[2])
font = fb.font
store = font['GDEF'].table.VarStore
w = OTTableWriter(); store.compile(w, font)
print(w.getAllData().hex())
fvarAxes = font['fvar'].axes
locations = [dict((k, float(v)) for k, v in (p.split('=') for p in l.split(','))) for l in sys.argv[3].split(';')]
names = ['XPlacement', 'YPlacement', 'XAdvance', 'YAdvance']
devices = ['XPlaDevice', 'YPlaDevice', 'XAdvDevice', 'YAdvDevice']
for st, ps in [(st, ps) for st in font['GPOS'].table.LookupList.Lookup[0].SubTable for ps in st.PairSet]:
    vr = ps.PairValueRecord[0].Value1
    fmt = st.ValueFormat1
    rec = b''
    for k, n in enumerate(names):
        if fmt & (1 << k): rec += struct.pack('>h', getattr(vr, n, 0))
    present = [getattr(vr, devices[k], None) for k in range(4) if fmt & (1 << (k + 4))]
    size = len(rec) + 2 * len(present)
    tail = b''
    for d in present:
        if d is None:
            rec += struct.pack('>H', 0)
        else:
            rec += struct.pack('>H', size + len(tail))
            tail += struct.pack('>HHH', d.StartSize, d.EndSize, d.DeltaFormat)
    line = '%d %s' % (fmt, (rec + tail).hex())
    for loc in locations:
        inst = VarStoreInstancer(store, fvarAxes, loc)
        vals = []
        for k, n in enumerate(names):
            base = getattr(vr, n, 0) if fmt & (1 << k) else 0
            d = getattr(vr, devices[k], None) if fmt & (1 << (k + 4)) else None
            vals.append(base + (inst[(d.StartSize << 16) + d.EndSize] if d is not None else 0))
        line += ' ' + ','.join('%.4f' % v for v in vals)
    print(line)
)PY";

std::vector<uint8_t> BytesOfHex(const std::string& aHex) {
    std::vector<uint8_t> bytes;
    // Takes two digits at a time: "ffec" becomes 0xFF, 0xEC, which is -20 as a big-endian 16-bit
    // number. An empty text gives no bytes, and a single digit left over at the end is ignored.
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aHex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The script supplies the variation store, the records as bytes and the values expected at each
// location. The bytes are read by the code under test, which sets up its own masters, and its
// instances are then compared with the expected values.
TEST(GPOSValueLayersOracle, FeaLibVariableScalarsReadPerMasterAndInterpolateAsFontTools) {
    struct TCase {
        const char* Name;
        bool Width;
        const char* Features;
        // A lower bound for both records of a case. In the weight case the first pair has three
        // masters, while the second has a fourth at weight 250, which is -0.5 normalised.
        int32_t MinMasters;
        // Normalised locations, with one coordinate for each axis of the case.
        std::vector<TVarTuple> At;
    };
    const std::vector<TCase> cases = {
        {"weight",
         false,
         "feature kern { pos a b (wght=100:-50 wght=400:-20 wght=900:-80); "
         "pos b a <(wght=100:10 wght=250:15 wght=400:20 wght=900:0) 0 "
         "(wght=100:-30 wght=250:-40 wght=400:-20 wght=900:-90) 0>; } kern;",
         3,
         {{-1}, {-0.7}, {-0.5}, {-0.25}, {0}, {0.3}, {0.5}, {1}}},
        // Masters at every corner and edge of the design space: the corners need their own regions.
        {"weight and width, full grid",
         true,
         "feature kern { pos a b (wght=400,wdth=100:-20 wght=100,wdth=100:-50 wght=900,wdth=100:-80 "
         "wght=400,wdth=50:-10 wght=400,wdth=200:-60 wght=100,wdth=50:-45 wght=900,wdth=50:-70 "
         "wght=100,wdth=200:-5 wght=900,wdth=200:-120); "
         "pos b a <(wght=400,wdth=100:20 wght=100,wdth=100:10 wght=900,wdth=100:0 wght=400,wdth=50:30 "
         "wght=400,wdth=200:25 wght=100,wdth=50:40 wght=900,wdth=50:-15 wght=100,wdth=200:5 "
         "wght=900,wdth=200:60) 0 "
         "(wght=400,wdth=100:-20 wght=100,wdth=100:-30 wght=900,wdth=100:-90 wght=400,wdth=50:-25 "
         "wght=400,wdth=200:-35 wght=100,wdth=50:-5 wght=900,wdth=50:-100 wght=100,wdth=200:-60 "
         "wght=900,wdth=200:-10) 0>; } kern;",
         9,
         {{0, 0},
          {-1, -1},
          {1, 1},
          {-1, 1},
          {1, -1},
          {0.5, 0.5},
          {-0.3, 0.8},
          {0.7, -0.2},
          {-0.6, -0.6},
          {0.25, 0},
          {0, -0.4}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ValueFont font(c.Width);
        // In the order in which ValueFont adds its axes, because k below is both the coordinate's
        // index and the index of the name.
        const char* axisNames[] = {"wght", "wdth"};
        std::string locations;
        for (const TVarTuple& at : c.At) {
            // Builds the script's third argument, for instance "wght=-0.300000,wdth=0.800000",
            // with a semicolon between locations.
            locations += locations.empty() ? "" : ";";
            for (int32_t k = 0; k < at.Count(); ++k) {
                locations +=
                    (k > 0 ? "," : "") + std::string(axisNames[k]) + "=" + std::to_string(at.Items(k));
            }
        }
        // These limits must agree with those in ValueFont, or the same normalised location would
        // mean different weights on the two sides.
        const std::string axes = c.Width ? "wght:100:400:900,wdth:50:100:200" : "wght:100:400:900";
        const std::vector<std::string> out = qm::testing::OracleOutputLines(
            qm::testing::RunPythonScript(kFeaLibValueOracle, {axes, c.Features, locations}));
        // One line for the variation store and one for each of the two pairs in the feature text.
        ASSERT_EQ(out.size(), 3u);
        {
            TBytesStream stream(BytesOfHex(out[0]));
            // The store has to be in place before any record is read, as the records hold only
            // indices into its deltas.
            font.fFont.ItemVariationStore()->LoadFromStream(stream, c.Width ? 2 : 1);
        }
        for (size_t line = 1; line < out.size(); ++line) {
            std::istringstream in(out[line]);
            int32_t format = 0;
            std::string hex;
            in >> format >> hex;
            auto layers = font.Layers();
            TBytesStream stream(BytesOfHex(hex));
            layers->ReadValueRecord(stream, 0, static_cast<uint16_t>(format));
            EXPECT_GE(layers->Count(), c.MinMasters);
            // The script wrote the values in the order of c.At, so each round takes the next item
            // from the line; skipping a location would shift all later ones.
            for (const TVarTuple& at : c.At) {
                std::string item;
                ASSERT_TRUE(static_cast<bool>(in >> item));
                std::istringstream values(item);
                TLayerInterpolated location{TVarTuple(at)};
                TFontMaster* master = nullptr;
                // Where a master sits exactly at the location, the instance is asked for by that
                // master, which gives its own layer. Elsewhere the location itself is passed and
                // the value is interpolated.
                const bool isMaster = font.fFont.FontMasters()->FindByLayer(&location, master);
                const auto instance =
                    layers->InstanceNeededEx(isMaster ? static_cast<TBaseLayer*>(master) : &location);
                for (int32_t k = 0; k < 4; ++k) {
                    std::string v;
                    std::getline(values, v, ',');
                    // The casts of 0 to 3 give XPlacement, YPlacement, XAdvance and YAdvance, the
                    // order in which the script lists its numbers.
                    const int32_t ours =
                        instance->Layer()->fValue->ValueByFormat(static_cast<TValueFormat>(k));
                    // Our values are whole numbers and the script's are not, so a master may be
                    // off by half a unit from rounding. Between masters the interpolation starts
                    // from such rounded values and is rounded again, so two halves can add up to
                    // 1.
                    EXPECT_LE(std::fabs(ours - std::stod(v)), isMaster ? 0.5 + 1e-6 : 1.0)
                        << line << " at " << locations << " field " << k << " master " << isMaster;
                }
            }
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
