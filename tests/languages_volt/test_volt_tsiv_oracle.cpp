#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontio/sfnt_import_test_support.h"
#include "fontio/sfnt_importer.h"
#include "languages/volt/volt_compiler.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace QM_UNITY_ID {
namespace {

using qm::fontio_test::ImportFile;

const std::filesystem::path kJudge = std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "volt_judge.py";
const std::filesystem::path kProject = std::filesystem::path(QM_TEST_DATA) / "volt" / "judge.vtp";

class VOLTTSIVOracle : public ::testing::Test {
protected:
    VOLTTSIVOracle() {
        qm::RegisterVOLTCompiler();
        std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "volt_tsiv_XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    ~VOLTTSIVOracle() override {
        qm::UnregisterVOLTCompiler();
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
    // The base font and the font carrying aProject in its TSIV table.
    void MakeFonts(const std::filesystem::path& aProject) {
        qm::testing::RunPythonFile(
            kJudge, {"make", (fDir / "base.ttf").string(), (fDir / "tsiv.ttf").string(), aProject.string()});
    }
    std::filesystem::path fDir;
};

// The importer compiles the font's VOLT project through the compiler's hook: the layout, the VOLT glyph
// names and the declared types arrive; the font written from it shapes every sample as feaLib's build of
// voltLib's reading of the same project does, and passes the sanitizer.
TEST_F(VOLTTSIVOracle, ImportedProjectShapesAsFeaLibBuildsVoltLibsReading) {
    MakeFonts(kProject);
    auto imported = ImportFile((fDir / "tsiv.ttf").string());
    qm::TFontContainer& font = *imported->Font;
    ASSERT_EQ(font.FeatureSet()->Scripts()->Count(), 1);
    // fi, sc_after_c and its body sc_after_c_ref, the merged kern group, wide, top.
    EXPECT_EQ(font.FeatureSet()->Lookups()->Count(), 6);
    EXPECT_EQ(font.Items(7)->fName, u"fi");
    EXPECT_EQ(font.Items(7)->OTType(), qm::TGlyphOpenTypeType::gotLigature);
    EXPECT_EQ(font.Items(7)->LigaCompCount(), 2);
    EXPECT_EQ(font.Items(8)->OTType(), qm::TGlyphOpenTypeType::gotMark);
    const std::vector<uint8_t> bytes = qm::testing::ExportImportedFont(*imported->Importer, font);
    std::ofstream(fDir / "ours.ttf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::vector<std::string> texts = {"fi",  "ca",  "cb",        "cab",       "ab",         "ba", "dc",
                                            "dcd", "ifi", "a\xcc\x81", "d\xcc\x81", "ca\xcc\x81", "bab"};
    std::vector<std::string> args = {"judge", (fDir / "base.ttf").string(), (fDir / "ours.ttf").string(),
                                     kProject.string()};
    args.insert(args.end(), texts.begin(), texts.end());
    const std::vector<std::string> lines =
        qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kJudge, args));
    ASSERT_EQ(lines.size(), texts.size() + 1);
    EXPECT_EQ(lines[0], "ots ok");
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(lines[i + 1], "shape same " + texts[i]);
    }
}

// A project that fails to compile leaves the font as it was read: names, types, no layout.
TEST_F(VOLTTSIVOracle, AFailingProjectChangesNoGlyph) {
    std::ifstream in(kProject, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string broken = text.str();
    const size_t at = broken.find("GLYPH \"i\" BY");
    ASSERT_NE(at, std::string::npos);
    broken.replace(at, 9, "GLYPH \"zz\"");
    std::ofstream(fDir / "broken.vtp", std::ios::binary) << broken;
    MakeFonts(fDir / "broken.vtp");
    auto imported = ImportFile((fDir / "tsiv.ttf").string());
    auto plain = ImportFile((fDir / "base.ttf").string());
    EXPECT_EQ(imported->Font->FeatureSet()->Scripts()->Count(), 0);
    ASSERT_EQ(imported->Font->Count(), plain->Font->Count());
    for (int32_t i = 0; i < plain->Font->Count(); ++i) {
        EXPECT_EQ(imported->Font->Items(i)->fName, plain->Font->Items(i)->fName);
        EXPECT_EQ(imported->Font->Items(i)->OTType(), plain->Font->Items(i)->OTType());
    }
}

} // namespace
} // namespace QM_UNITY_ID
