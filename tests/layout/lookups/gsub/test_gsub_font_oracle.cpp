// Every GSUB subtable of types 1 to 4 and 8 of a few real fonts (extension subtables unwrapped), as
// fontTools compiles it alone, read and written back by our subtables; fontTools' decompile of our bytes
// must give the same substitutions as its decompile of the original, and packed ours is never larger.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "support/stream_test_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Drives a Python script twice per font. "dump" prints the glyph count and then a line of type and
// hex for each subtable; the C++ side reads and rewrites each one, and "check" takes lines of
// index and hex on stdin, prints a "diff" line for each mismatch and ends with "checked" and their
// number. The index is a position in the script's subtable list, which both runs build in the same
// order from the same font. Extension subtables are replaced by what they wrap before the type
// filter, so contextual types 5 and 6 are left out either way.
constexpr const char* kGSUBSubTableOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import OTTableReader, OTTableWriter, CountReference

mode, path = sys.argv[1], sys.argv[2]
font = TTFont(path)
subtables = []
for lookup in font['GSUB'].table.LookupList.Lookup:
    for st in lookup.SubTable:
        kind = lookup.LookupType
        if kind == 7:
            kind, st = st.ExtensionLookupType, st.ExtSubTable
        if kind in (1, 2, 3, 4, 8):
            subtables.append((kind, st))

def compiled(kind, st):
    w = OTTableWriter()
    w.localState = {'LookupType': CountReference({'LookupType': kind}, 'LookupType')}
    st.compile(w, font)
    return w.getAllData()

def summary(kind, st):
    if kind in (1, 2):
        return sorted(st.mapping.items())
    if kind == 3:
        return sorted(st.alternates.items())
    if kind == 4:
        return sorted((first, sorted((tuple(l.Component), l.LigGlyph) for l in ligs))
                      for first, ligs in st.ligatures.items())
    return (st.Coverage.glyphs, st.Substitute, [c.glyphs for c in st.BacktrackCoverage],
            [c.glyphs for c in st.LookAheadCoverage])

if mode == 'dump':
    print(len(font.getGlyphOrder()))
    for kind, st in subtables:
        print(kind, compiled(kind, st).hex())
else:
    bad = 0
    for line in sys.stdin.read().split('\n'):
        if not line:
            continue
        index, data = line.split(' ')
        kind, st = subtables[int(index)]
        ours = otTables.lookupTypes['GSUB'][kind]()
        ours.decompile(OTTableReader(bytes.fromhex(data)), font)
        if summary(kind, ours) != summary(kind, st):
            bad += 1
            print('diff', index, kind, str(summary(kind, ours))[:300], str(summary(kind, st))[:300])
    print('checked', bad)
)PY";

// The default branch stands for type 8, the one remaining type the script emits. A type newly
// added to the script's filter needs its own case here, or its bytes would be read as reverse
// chaining.
TFeatureSetLookupClass LookupClassOfType(int32_t aType) {
    switch (aType) {
    case 1:
        return &TGSUBSingleLookup::Create;
    case 2:
        return &TGSUBMultipleLookup::Create;
    case 3:
        return &TGSUBAlternateLookup::Create;
    case 4:
        return &TGSUBLigatureLookup::Create;
    default:
        return &TGSUBRevChainingContextLookup::Create;
    }
}

// Our subtable read from the bytes, prepared as the writer prepares it, written alone; with aCompress
// as the setting "Optimize storage of OpenType layout features" writes it.
std::vector<uint8_t> ReadAndWrite(TOpenTypeFeatureSet& aSet, int32_t aType,
                                  const std::vector<uint8_t>& aBytes, bool aCompress = false) {
    // Every call adds another lookup to the caller's set and leaves it there, so a font with 100
    // subtables ends with 200 lookups, two for each subtable.
    TAbstractFeatureSetLookup* lookup = aSet.AddLookup(LookupClassOfType(aType));
    TAbstractFeatureSetLookupSub* sub = lookup->AddSubTable();
    TOpenTypeFeatureFontStream stream(aBytes);
    sub->LoadFromFontStream(stream);
    sub->SortItems();
    // Reverse chaining subtables are prepared through PrepareForExport instead of
    // PrepareForFontSave, chosen by the object's real class and not by aType.
    if (auto* reverse = dynamic_cast<TGSUBRevChainingContextLookupSub*>(sub)) {
        reverse->PrepareForExport();
    } else {
        sub->PrepareForFontSave();
    }
    TMemoryStream bytes;
    TTableOptimizer optimizer(&bytes, 0);
    // Set before saving, so that both SaveToFontStream and ProcessAll run under the same setting.
    optimizer.SetCompressOTLF(aCompress);
    sub->SaveToFontStream(bytes, &optimizer);
    // The optimizer gets its turn after the subtable has been saved; the bytes are taken only
    // after this call, so they include what it does to the stream.
    optimizer.ProcessAll(bytes, 0);
    return bytes.ToBytes();
}

// The parameter is the path of one installed font file, so each font passes or fails as a test of
// its own.
class GSUBFontOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(GSUBFontOracle, OurBytesDecompileToTheFontsSubstitutions) {
    const std::string path = GetParam();
    // A font that is not installed fails the test; it is not skipped.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const std::vector<std::string> dump =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kGSUBSubTableOracle, {"dump", path}));
    ASSERT_GT(dump.size(), 1u);
    TFontContainer font;
    const int32_t glyphCount = std::stoi(dump[0]);
    for (int32_t i = 0; i < glyphCount; ++i) {
        const std::string number = std::to_string(i);
        // Subtables refer to glyphs by id, so only the number and order of the glyphs matter; the
        // names g0, g1, g2 are placeholders.
        font.AddGlyph()->fName = u"g" + std::u16string(number.begin(), number.end());
    }
    TOpenTypeFeatureSet set(&font);
    set.GlyphClasses()->BeginFastGlyphId();
    std::ostringstream ours;
    std::string larger;
    for (size_t i = 1; i < dump.size(); ++i) {
        // A line such as "4 0001" splits at its first blank: type 4, then the hex text from
        // position 2.
        const size_t blank = dump[i].find(' ');
        const int32_t type = std::stoi(dump[i].substr(0, blank));
        const std::vector<uint8_t> original = qm::testing::Hex(std::string_view(dump[i]).substr(blank + 1));
        ours << (i - 1) << ' ' << qm::testing::HexText(ReadAndWrite(set, type, original)) << '\n';
        // Packed, ours is never larger than fontTools' own compile of the same subtable.
        const size_t packed = ReadAndWrite(set, type, original, true).size();
        // Equal size passes. Larger ones are collected instead of asserted here, so one failure
        // lists every such subtable of the font.
        if (packed > original.size()) {
            larger += std::to_string(i - 1) + " type " + std::to_string(type) + ": " +
                      std::to_string(packed) + " > " + std::to_string(original.size()) + "\n";
        }
    }
    EXPECT_EQ(larger, "");
    set.GlyphClasses()->EndFastGlyphId();
    const std::string check = qm::testing::RunPythonScript(kGSUBSubTableOracle, {"check", path}, ours.str());
    // A count of 10 prints "checked 10", which does not contain "checked 0", so the search matches
    // zero alone, and output without that line fails too. The script sorts the ligatures of a set
    // before comparing, so their order is not checked here, while the order of alternates is.
    EXPECT_NE(check.find("checked 0"), std::string::npos) << check.substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(Fonts, GSUBFontOracle,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansMyanmar-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansCoptic-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& aInfo) {
                             std::string name = std::filesystem::path(aInfo.param).stem().string();
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so NotoSansCoptic-Regular becomes
                             // NotoSansCoptic_Regular. A font file whose stem holds other
                             // characters needs them replaced here too, and two fonts must not end
                             // up with the same name.
                             for (char& c : name) {
                                 if (c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
} // namespace QM_UNITY_ID
