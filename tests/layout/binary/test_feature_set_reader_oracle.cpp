// The GSUB and GPOS tables of the six layout fonts, and those of a variable font with feature
// variations made by fontTools, read by our reader: scripts and language systems with their feature
// indices and required features, feature tags with their lookups, lookup kinds, flags, subtable counts
// and mark filtering sets or attachment classes, and feature variations must be what fontTools
// decompiles, after the changes the reader makes on purpose (lookups of types the table does not know
// dropped and the indices after them shifted, extensions unwrapped). GDEF is not read here: the feature
// set gets one class per mark glyph set and per attachment class value of the font's GDEF, which is all
// the reader looks up. Feature parameters are left to their own oracle.
#include "feature_set_reader_test_support.h"
#include "support/python_oracle.h"
#include "support/stream_test_bytes.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/warning_collector.h"
#include "layout/binary/feature_set_reader.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "rtl/strings.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// Prints "glyphs <count>", "axis <tag> <min> <default> <max>" per fvar axis, "gdef <mark glyph sets>
// <highest attachment class>", then per table "table <tag> <hex>" and the expected lines of
// ReadStructureLines. The argument "variable" builds a font with feature variations of two axes.
constexpr const char* kReaderOracle = R"PY(
import io, sys
from fontTools.ttLib import TTFont

def variable_font():
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.varLib.featureVars import addFeatureVariations
    glyphs = ['.notdef', 'a', 'b', 'a.alt', 'b.alt', 'a.wide']
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(glyphs)
    fb.setupCharacterMap({0x61: 'a', 0x62: 'b'})
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0)); pen.lineTo((0, 100)); pen.lineTo((100, 0)); pen.closePath()
    fb.setupGlyf({g: pen.glyph() for g in glyphs})
    fb.setupHorizontalMetrics({g: (500, 0) for g in glyphs})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({'familyName': 'ReaderOracle', 'styleName': 'Regular'})
    fb.setupOS2()
    fb.setupPost()
    fb.setupFvar([('wght', 100, 400, 900, 'Weight'), ('wdth', 50, 100, 200, 'Width')], [])
    addFeatureVariations(fb.font, [
        ([{'wght': (0.5, 1.0)}], {'a': 'a.alt', 'b': 'b.alt'}),
        ([{'wght': (-1.0, -0.5), 'wdth': (0.2, 1.0)}], {'a': 'a.wide'}),
    ])
    data = io.BytesIO()
    fb.font.save(data)
    data.seek(0)
    return TTFont(data)

arg = sys.argv[1]
font = variable_font() if arg == 'variable' else TTFont(arg)
print('glyphs', len(font.getGlyphOrder()))
if 'fvar' in font:
    for a in font['fvar'].axes:
        print('axis', a.axisTag, a.minValue, a.defaultValue, a.maxValue)
mark_sets, max_attach = 0, 0
if 'GDEF' in font:
    g = font['GDEF'].table
    if getattr(g, 'MarkGlyphSetsDef', None):
        mark_sets = len(g.MarkGlyphSetsDef.Coverage)
    if g.MarkAttachClassDef:
        max_attach = max(g.MarkAttachClassDef.classDefs.values(), default=0)
print('gdef', mark_sets, max_attach)

KINDS = {'GSUB': {1: 11, 2: 12, 3: 13, 4: 14, 5: 15, 6: 15, 8: 17},
         'GPOS': {1: 1, 2: 2, 3: 7, 4: 3, 5: 6, 6: 4, 7: 5, 8: 5}}
for tag in ('GSUB', 'GPOS'):
    if tag not in font:
        continue
    print('table', tag, font.getTableData(tag).hex())
    t = font[tag].table
    ext = 7 if tag == 'GSUB' else 9
    kept = {}
    for i, lookup in enumerate(t.LookupList.Lookup if t.LookupList else []):
        kind = lookup.LookupType
        if kind == ext:
            kind = lookup.SubTable[0].ExtensionLookupType if lookup.SubTable else None
        kind = KINDS[tag].get(kind)
        if kind is None:
            continue
        kept[i] = len(kept)
        flag = lookup.LookupFlag
        filt = '-'
        mfs = getattr(lookup, 'MarkFilteringSet', None)
        if flag & 0x10 and mfs is not None and mfs < mark_sets:
            filt = 'M%d' % mfs
        elif flag >> 8 and flag >> 8 <= max_attach:
            filt = 'A%d' % (flag >> 8)
        ours = (flag & ~0x10) | (0x10 if filt != '-' else 0)
        if flag & 8:
            filt = '-'
        print('L %d %d %d %s' % (kind, ours, len(lookup.SubTable), filt))
    def feature_line(tag, feature):
        return ' '.join(['F', tag] + [str(kept[i]) for i in feature.LookupListIndex if i in kept])
    records = t.FeatureList.FeatureRecord if t.FeatureList else []
    for r in records:
        print(feature_line(r.FeatureTag, r.Feature))
    variations, alternates = [], []
    fv = getattr(t, 'FeatureVariations', None)
    for rec in (fv.FeatureVariationRecord if fv else []):
        conds = ['%d:%d:%d' % (c.AxisIndex, round(c.FilterRangeMinValue * 16384), round(c.FilterRangeMaxValue * 16384))
                 for c in (rec.ConditionSet.ConditionTable if rec.ConditionSet else []) if c.Format == 1]
        subs = []
        for s in (rec.FeatureTableSubstitution.SubstitutionRecord if rec.FeatureTableSubstitution else []):
            subs.append('%d>%d' % (s.FeatureIndex, len(records) + len(alternates)))
            alternates.append(feature_line(records[s.FeatureIndex].FeatureTag, s.Feature))
        variations.append(' '.join(['V'] + conds + ['|'] + subs))
    for line in alternates:
        print(line)
    def langsys(head, ls):
        req = '-' if ls.ReqFeatureIndex == 0xFFFF else str(ls.ReqFeatureIndex)
        pair = req + '/-' if tag == 'GSUB' else '-/' + req
        indices = ([] if ls.ReqFeatureIndex == 0xFFFF else [ls.ReqFeatureIndex]) + list(ls.FeatureIndex)
        return ' '.join([head, pair + ':'] + [str(i) for i in indices])
    for r in sorted(t.ScriptList.ScriptRecord if t.ScriptList else [], key=lambda r: r.ScriptTag.encode('latin-1')):
        print('S ' + r.ScriptTag)
        if r.Script.DefaultLangSys is not None:
            print(langsys('D', r.Script.DefaultLangSys))
        for ls in r.Script.LangSysRecord:
            print(langsys('G ' + ls.LangSysTag, ls.LangSys))
    for line in variations:
        print(line)
)PY";

// One "table" line of the oracle with the lines that follow it up to the next "table" line. Bytes
// is the font's own binary table, which our reader gets, and Lines is what fontTools made of those
// same bytes, in the order in which ReadStructureLines has to print them.
struct TOracleTable {
    std::string Tag;
    std::vector<uint8_t> Bytes;
    std::vector<std::string> Lines;
};

// The parameter is the script's argument as it stands: the path of an installed font, or the word
// "variable" for the font the script builds itself.
class FeatureSetReaderOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(FeatureSetReaderOracle, ReadStructureEqualsFontTools) {
    const std::string font = GetParam();
    // A font that is not installed fails the test here with its path, before Python is started.
    // The word "variable" is no file and is let through.
    ASSERT_TRUE(font == "variable" || std::filesystem::exists(font)) << font;
    const std::vector<std::string> lines =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kReaderOracle, {font}));
    TFontContainer container;
    int32_t markSets = 0;
    int32_t maxAttach = 0;
    std::vector<TOracleTable> tables;
    // The script prints glyphs, axes and GDEF counts ahead of the first table, so one pass is
    // enough: the container and both counts are complete before a table is read further down.
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "glyphs") {
            int32_t count = 0;
            in >> count;
            // Just the glyph count comes from the font. The names g0, g1 and so on are made up,
            // because the expected lines speak of indices, tags and counts and hold no glyph name.
            for (int32_t i = 0; i < count; ++i) {
                container.AddGlyph()->fName = u"g" + IntToStr(i);
            }
        } else if (word == "axis") {
            std::string tag;
            // Axes go in by their order in fvar, because the V lines name an axis by its index. A
            // condition from 0.5 to 1.0 on the first axis is expected as 0:8192:16384, the limits
            // multiplied by 16384.
            TVariationAxis* axis = container.VariationAxes()->AddVariationAxis();
            in >> tag >> axis->minValue >> axis->defaultValue >> axis->maxValue;
            axis->AxisTag = TTag::FromBytes(tag);
            container.VariationAxes()->RebuildIds();
        } else if (word == "gdef") {
            in >> markSets >> maxAttach;
        } else if (word == "table") {
            std::string hex;
            // The entry is added first, so that the tag is extracted straight into it and the
            // lines that follow find it as the last one.
            tables.emplace_back();
            in >> tables.back().Tag >> hex;
            tables.back().Bytes = qm::testing::Hex(hex);
        } else if (!tables.empty()) {
            // What is left are the L, F, S, D, G and V lines. Their one-letter first word cannot
            // be mistaken for one of the four words tested above, and they belong to the table
            // announced last.
            tables.back().Lines.push_back(line);
        }
    }
    // With no table the loop below would run zero times and the test would pass without having
    // compared anything.
    ASSERT_FALSE(tables.empty());
    // GSUB and GPOS each get a set of their own, since the indices in the expected lines start at
    // 0 for each table.
    for (const TOracleTable& table : tables) {
        SCOPED_TRACE(table.Tag);
        // The collector is shared by the whole process. Emptying it here makes the warnings
        // checked at the end those of this table.
        TWarningCollector::Clear();
        TOpenTypeFeatureSet set(&container);
        // The list gets a plain pointer while GlyphClasses takes over the object. The pointer has
        // to be added before the move, because glyphClass is null afterwards.
        auto addClass = [&set](TGlyphClassReferenceList* aList) {
            auto glyphClass = std::make_unique<TGlyphClass>(&set, TGlyphClassSource::gcsGDEF);
            aList->Add(glyphClass.get());
            set.GlyphClasses()->Add(std::move(glyphClass));
        };
        // A lookup names its mark filtering set by index, so there must be as many classes as the
        // GDEF has sets. With two sets, 0 and 1 can be found; for a lookup that asks for set 2 the
        // script expects no filter and the 0x10 flag cleared.
        for (int32_t i = 0; i < markSets; ++i) {
            addClass(set.FilterClasses());
        }
        // The class value itself serves as the index, so value 0 needs an entry too: a highest
        // value of 3 gives four classes, 0 to 3, and a lookup flag of 0x0300 finds the one at
        // index 3. A font without attachment classes gets an empty list, not a lone class 0.
        for (int32_t i = 0; maxAttach > 0 && i <= maxAttach; ++i) {
            addClass(set.AttachClasses());
        }
        TOpenTypeFeatureFontStream stream(table.Bytes);
        // The reader is a temporary that fills the set it was given. It is gone after the
        // statement, and the comparison below works on the set alone.
        if (table.Tag == "GSUB") {
            TGSUBOpenTypeFeatureSetReader(&set).LoadFromStream(stream);
        } else {
            TGPOSOpenTypeFeatureSetReader(&set).LoadFromStream(stream);
        }
        // The number of lookups is counted from the expected L lines, which leave out those whose
        // type the script does not know. rfind with position 0 tests just the start of the line.
        int32_t tableLookups = 0;
        for (const std::string& line : table.Lines) {
            tableLookups += line.rfind("L ", 0) == 0 ? 1 : 0;
        }
        // The set may hold more lookups than the table has, but not fewer. This stops the test
        // before ReadStructureLines is told to print lookups that are not there.
        ASSERT_GE(set.Lookups()->Count(), tableLookups);
        // The order counts as well as the content: lookups, features, the alternate features of
        // the variations, scripts with their languages, then variations. Alternates are numbered
        // on from the FeatureList, so with one record in it the first alternate is feature 1.
        EXPECT_EQ(ReadStructureLines(set, tableLookups), table.Lines);
        // Shared offsets of a real font never come near what the reader allows to be read again.
        const TStringList warnings = TWarningCollector::Warnings();
        // Warnings as such are allowed; it is these three phrases that must not turn up when a
        // real font is read. The text of the warning is printed if one does.
        for (int32_t i = 0; i < warnings.Count(); ++i) {
            EXPECT_EQ(warnings[i].find(u"would be read again"), std::u16string::npos)
                << Utf16ToUtf8(warnings[i]);
            EXPECT_EQ(warnings[i].find(u"leads outside"), std::u16string::npos) << Utf16ToUtf8(warnings[i]);
            EXPECT_EQ(warnings[i].find(u"runs past"), std::u16string::npos) << Utf16ToUtf8(warnings[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FeatureSetReaderOracle,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
                                           "variable"),
                         [](const ::testing::TestParamInfo<const char*>& aInfo) {
                             // GoogleTest takes letters, digits and underscores in a test name, so
                             // the file's stem is used with its hyphens replaced: NotoSans-Regular
                             // becomes NotoSans_Regular, and "variable" stays as it is. The names
                             // must differ within the suite, so two fonts of the same stem in
                             // different directories would clash.
                             std::string name = std::filesystem::path(aInfo.param).stem().string();
                             for (char& c : name) {
                                 if (c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
