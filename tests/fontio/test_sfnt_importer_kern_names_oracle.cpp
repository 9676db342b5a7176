// DejaVu Sans imported whole, judged by fontTools: its legacy kern table, alone (GPOS removed) and beside
// the font's own GPOS kerning, and automatic glyph names for the font with a post table of format 3, each
// judged against its cmap and substitutions.

#include "sfnt_import_test_support.h"

#include "fontcontainer/font_data_suite.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontio/kern_conversion.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/kern_fixture_fonts.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::fontio_test;

// Imports DejaVu Sans in three forms (kern table only, as shipped, and without glyph names) and
// checks the resulting font model against Python scripts that read the same file with fontTools.
// The two kern tests ask for the converted lookup by its fixed name, and its presence or absence
// tells whether the kern table was used. The naming test sends the imported names to a script as
// text and reads back complaints followed by a line of counts. Files made on the way live in the
// fixture's scratch folder.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::filesystem::path AutoNamesOracle() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "support" /
           "auto_glyph_names_oracle.py";
}

// The pairs are compared as text with the lines fontTools gives, so the letter, the order and the
// single spaces are part of the contract: (36, 57, -131) becomes "p 36 57 -131".
std::string PairLine(int32_t aLeft, int32_t aRight, int32_t aValue) {
    return "p " + std::to_string(aLeft) + " " + std::to_string(aRight) + " " + std::to_string(aValue);
}

// Gives null when no lookup bears the converter's name; the test for a font with GPOS kerning
// relies on that.
TAbstractFeatureSetLookup* ConvertedLookup(TFontContainer& aFont) {
    return aFont.FeatureSet()->Lookups()->FindByName(TKerningConverter::kKernTableLookupName);
}

// With the program's glyph-name data loaded, as automatic names need it.
class SfntImporterKernNames : public qm::testing::FontDataSuite {
protected:
    // Must stay declared before fRoot, which is bound to this object's path: members are
    // initialised in order of declaration.
    qm::testing::TScratchFolder fFolder;
    const std::filesystem::path& fRoot = fFolder.Path();
};

TEST_F(SfntImporterKernNames, AKernTableAloneBecomesTheKernFeatureOfLatin) {
    const std::filesystem::path font = qm::testing::MakeDejaVuKernOnlyFont(fRoot);
    ASSERT_FALSE(font.empty());
    std::vector<std::string> expected = qm::testing::FontToolsKernPairs(font);
    ASSERT_FALSE(expected.empty());
    // The first line is not part of the pair comparison. The check above keeps erase(begin()) off
    // an empty vector, where it would be undefined.
    expected.erase(expected.begin());

    auto imported = ImportFile(font.string());
    EXPECT_TRUE(imported->Importer->LegacyKern());
    // A null result covers both a missing lookup and one of another type, so the next check
    // catches either.
    auto* lookup = dynamic_cast<TGPOSPairLookup*>(ConvertedLookup(*imported->Font));
    ASSERT_NE(lookup, nullptr);
    ASSERT_EQ(lookup->SubTables().Count(), 1);
    std::vector<std::string> pairs;
    // Each pair must have exactly one glyph on each side, so that Items(0) stands for the whole
    // class. Pairs are collected in subtable order and the vectors are compared in order, so a
    // reordering fails as much as a wrong value does.
    for (const TGPOSPair* pair : static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(0))->Items()) {
        ASSERT_EQ(pair->ClassFirst()->GlyphCount(), 1);
        ASSERT_EQ(pair->ClassSecond()->GlyphCount(), 1);
        pairs.push_back(PairLine(pair->ClassFirst()->Glyphs().Items(0)->GlyphIndex(),
                                 pair->ClassSecond()->Glyphs().Items(0)->GlyphIndex(),
                                 pair->fLayersFirst->DefaultMaster()->fValue->fXAdvance));
    }
    EXPECT_EQ(pairs, expected);

    TOpenTypeFeatureScript* latn = imported->Font->FeatureSet()->Scripts()->FindByEnum(FeatureTag("latn"));
    ASSERT_NE(latn, nullptr);
    ASSERT_NE(latn->DefaultLanguage(), nullptr);
    // Counted instead of stopping at the first match, so that a second kern feature fails the test
    // as well as none.
    int kernFeatures = 0;
    for (TOpenTypeFeature* feature : *latn->DefaultLanguage()->Features()) {
        if (feature->Tag() == TOpenTypeFeatureTagRec(FeatureTag("kern"))) {
            ++kernFeatures;
            EXPECT_EQ(feature->Name(), u"KerningFromKernTable");
            ASSERT_EQ(feature->Lookups()->Count(), 1);
            // Compares pointers: the feature must refer to the very lookup whose pairs were
            // checked above, not to an equal copy.
            EXPECT_EQ(feature->Lookups()->Items(0), lookup);
        }
    }
    EXPECT_EQ(kernFeatures, 1);
}

TEST_F(SfntImporterKernNames, AKernTableBesideGposKerningIsDropped) {
    auto imported = ImportFile(kDejaVuSans);
    // The flag is set here too, so it does not tell whether the pairs were converted; only the
    // missing lookup does.
    EXPECT_TRUE(imported->Importer->LegacyKern());
    EXPECT_EQ(ConvertedLookup(*imported->Font), nullptr);
    // Guards against passing merely because no layout was imported at all.
    EXPECT_GT(imported->Font->FeatureSet()->Lookups()->Count(), 0);
}

// DejaVu Sans with a post table of format 3 (no glyph names), as fontTools writes it.
constexpr const char* kPost3Script = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
f['post'].formatType = 3.0
f.save(sys.argv[2])
print(len(f.getGlyphOrder()))
)PY";

TEST_F(SfntImporterKernNames, AutomaticNamesForAFontWithoutPostScriptNames) {
    const std::string path = (fRoot / "post3.ttf").string();
    const std::string count = qm::testing::RunPythonScript(kPost3Script, {kDejaVuSans, path});
    auto imported = ImportFile(path, TImportContext::Normal, [](TOpenTypeImporter& aImporter) {
        aImporter.SetFixGlyphNames(TFixGlyphNames::fgnAuto);
    });
    EXPECT_FALSE(imported->Importer->HasPostscriptNames());
    TFontContainer& font = *imported->Font;
    // Python's print ends the count with a newline, which the expected text has to carry too.
    EXPECT_EQ(std::to_string(font.Count()) + "\n", count);
    std::set<std::u16string> names;
    for (int32_t i = 0; i < font.Count(); ++i) {
        const std::u16string& name = font.Items(i)->Name();
        EXPECT_FALSE(name.empty()) << i;
        // insert().second is false when the name is already in the set, so a duplicate is reported
        // with its text.
        EXPECT_TRUE(names.insert(name).second) << Utf16ToUtf8(name);
    }
    TGlyphContainer* a = nullptr;
    ASSERT_TRUE(font.GlyphByCodepoint(0x41, a));
    EXPECT_EQ(a->Name(), u"A");

    // Each name is one the font's cmap and substitutions account for (fontTools reads them).
    std::string ourNames;
    // One line per glyph in glyph order: its name, a tab, then the default names of its code
    // points joined by commas. Two code points give "name, tab, first,second"; a glyph without any
    // ends right after the tab.
    for (int32_t i = 0; i < font.Count(); ++i) {
        ourNames += Utf16ToUtf8(font.Items(i)->Name()) + "\t";
        const char* separator = "";
        for (const int32_t cp : font.Items(i)->Codepoints()) {
            ourNames += separator + Utf16ToUtf8(DefaultGlyphNameForCodePoint(cp));
            separator = ",";
        }
        ourNames += "\n";
    }
    const std::vector<std::string> verdict =
        qm::testing::OracleOutputLines(qm::testing::RunPythonFile(AutoNamesOracle(), {path}, ourNames));
    ASSERT_FALSE(verdict.empty());
    // The last line holds the counts and those before it are complaints, each reported as its own
    // failure. Writing i + 1 < size() avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < verdict.size(); ++i) {
        ADD_FAILURE() << verdict[i];
    }
    // Skips the first word, so "x 5 3 2" yields 5, 3 and 2. Unreadable numbers leave zeros, and
    // the sum check below then fails.
    std::istringstream counts(verdict.back().substr(verdict.back().find(' ') + 1));
    int mapped = 0, fromSources = 0, numbered = 0;
    counts >> mapped >> fromSources >> numbered;
    // The three groups must cover the glyphs exactly, and at least one name must come from a
    // substitution, or that way of naming would go untested.
    EXPECT_EQ(mapped + fromSources + numbered, font.Count()) << verdict.back();
    EXPECT_GT(fromSources, 0) << verdict.back();

    // Opened from a project the same font keeps the names it has (none).
    auto fromProject = ImportFile(path, TImportContext::FromProject, [](TOpenTypeImporter& aImporter) {
        aImporter.SetFixGlyphNames(TFixGlyphNames::fgnAuto);
    });
    // Automatic names are requested just as before, so the empty name comes from the project
    // context. Glyph 36 is the only one sampled.
    EXPECT_TRUE(fromProject->Font->Items(36)->Name().empty());
}

} // namespace
} // namespace QM_UNITY_ID
