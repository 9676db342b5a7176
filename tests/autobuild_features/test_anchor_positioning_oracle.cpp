// Positioning rebuilt from the anchors of imported fonts, whose own lookups of that kind are deleted
// first, then written: the sanitizer accepts the font, and hb-shape places the glyphs as in the original.
#include "autobuild/features/feature_builder.h"
#include "fontcontainer/font_container.h"
#include "fontio/sfnt_import_test_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping_test_font.h"
#include "rtl/streams.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// One script serves both commands used below: "pairs" to write the test texts and "judge" to
// compare two fonts over such a file.
const std::filesystem::path kJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "anchor_positioning_judge.py";

class AnchorPositioningOracle : public ::testing::Test {
protected:
    AnchorPositioningOracle() {
        // The call to mkdtemp replaces the X characters in place, so it needs a writable string,
        // and the directory can only be taken from it afterwards.
        std::string pattern =
            (std::filesystem::path(QM_TEST_BINARY_DIR) / "anchor_positioning_XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    ~AnchorPositioningOracle() override {
        std::error_code ec;
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::filesystem::remove_all(fDir, ec);
    }
    // The imported font, written again after aBuild, into aPath.
    template <class TBuild>
    void Rebuild(const std::string& aSource, const std::filesystem::path& aPath, TBuild aBuild) {
        // The result holds both the importer and the font, and the export below needs the two
        // together, so it stays alive until the end of the method.
        auto imported = fontio_test::ImportFile(aSource);
        TFontContainer& font = *imported->Font;
        aBuild(font);
        // The callback deletes and adds lookups, so the counters are brought up to date before the
        // export reads the set.
        font.FeatureSet()->UpdateReferenceCounters();
        const std::vector<uint8_t> bytes = qm::testing::ExportImportedFont(*imported->Importer, font);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when the judge opens it.
        std::ofstream(aPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path fDir;
    // The glyphs' scripts and classes come from the program's Unicode data.
    layout_test::TShapingUnicodeScope fUnicode;
};

TEST_F(AnchorPositioningOracle, DejaVuSansMarksShapeAsTheFontsOwnLookups) {
    const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(source)) {
        GTEST_SKIP() << "no " << source;
    }
    // The two counters show that the font had mark lookups to lose and that the builder supplied
    // new ones. Otherwise an untouched font would pass the comparison trivially.
    int32_t deleted = 0;
    int32_t built = 0;
    Rebuild(source, fDir / "ours.ttf", [&](TFontContainer& aFont) {
        TOpenTypeFeatureSet* set = aFont.FeatureSet();
        // Deleting an entry moves the later ones down, so counting from the end keeps the indexes
        // still to visit correct.
        for (int32_t i = set->Lookups()->Count() - 1; i >= 0; --i) {
            if (dynamic_cast<TGPOSMarkToXXXLookup*>(set->Lookups()->Items(i)) != nullptr) {
                set->DeleteLookup(set->Lookups()->Items(i));
                ++deleted;
            }
        }
        // Taken after the deletions, so the difference counts only what the builder added.
        const int32_t before = set->Lookups()->Count();
        TOpenTypeFeatureBuilder builder(&aFont);
        builder.AddAnchorBased();
        built = set->Lookups()->Count() - before;
        EXPECT_NE(builder.ClassMarkTop(), nullptr);
    });
    EXPECT_GT(deleted, 0);
    EXPECT_GT(built, 0);
    // The texts are derived from the source font alone, so the rebuilt font has no influence on
    // what gets compared.
    testing::RunPythonFile(kJudge, {"pairs", source, (fDir / "pairs.txt").string()});
    const std::vector<std::string> lines = testing::OracleOutputLines(testing::RunPythonFile(
        kJudge, {"judge", source, (fDir / "ours.ttf").string(), (fDir / "pairs.txt").string()}));
    // The next checks read three lines by index, so a shorter output has to end the test here.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ots ok");
    // With no text compared, "differ 0" below would hold without saying anything.
    EXPECT_NE(lines[1], "lines 0");
    EXPECT_EQ(lines[2], "differ 0");
    // Lines after the first three are details from the judge; each is reported as a failure of its
    // own.
    for (size_t i = 3; i < lines.size(); ++i) {
        ADD_FAILURE() << lines[i];
    }
}

// The words of a small Arabic font whose curs lookup is rebuilt from its entry and exit anchors keep
// their offsets.
TEST_F(AnchorPositioningOracle, ArabicWordsJoinAsTheFontsOwnCursiveLookup) {
    const std::filesystem::path source = fDir / "cursive.ttf";
    const std::filesystem::path words = fDir / "words.txt";
    // One run of the generator writes both the font and its word list, so the two always fit each
    // other.
    testing::RunPythonFile(std::filesystem::path(QM_TEST_DATA) / "gen" / "cursive_fonts.py",
                           {"make", source.string(), words.string()});
    // The font lives only inside Rebuild, so the names are copied out for the check that follows.
    std::vector<std::string> lookups;
    Rebuild(source.string(), fDir / "ours.ttf", [&](TFontContainer& aFont) {
        TOpenTypeFeatureSet* set = aFont.FeatureSet();
        for (int32_t i = set->Lookups()->Count() - 1; i >= 0; --i) {
            if (dynamic_cast<TGPOSCursiveLookup*>(set->Lookups()->Items(i)) != nullptr) {
                set->DeleteLookup(set->Lookups()->Items(i));
            }
        }
        // The generated font is expected to have cursive lookups only. A failure here leaves just
        // the callback: Rebuild still writes the font, and the empty list of names fails the check
        // below.
        ASSERT_EQ(set->Lookups()->Count(), 0);
        TOpenTypeFeatureBuilder builder(&aFont);
        builder.AddCursivePositioning();
        for (TAbstractFeatureSetLookup* lookup : *set->Lookups()) {
            lookups.push_back(Utf16ToUtf8(lookup->Name()));
        }
    });
    EXPECT_EQ(lookups, std::vector<std::string>{"arab_curs"});
    const std::vector<std::string> lines = testing::OracleOutputLines(testing::RunPythonFile(
        kJudge, {"judge", source.string(), (fDir / "ours.ttf").string(), words.string()}));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ots ok");
    // The word list is generated, so the exact number can be required, where the test above could
    // only rule out zero.
    EXPECT_EQ(lines[1], "lines 63");
    EXPECT_EQ(lines[2], "differ 0");
    for (size_t i = 3; i < lines.size(); ++i) {
        ADD_FAILURE() << lines[i];
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
