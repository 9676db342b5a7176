// Designspace documents written from imported variable fonts, judged by designspaceLib, ufoLib2,
// fontTools' validating UFO reader and fontmake against the original fonts.

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_import_test_support.h"
#include "sources/designspace_writer.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kDesignSpaceJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "designspace_export_judge.py";
const std::string kSmallVariableFont = std::string(QM_TEST_DATA) + "/gen/variation_export/wght_wdth.ttf";

class DesignSpaceExportOracle : public testing::TTempFolderTest,
                                public ::testing::WithParamInterface<std::string> {
protected:
    std::filesystem::path Export(const std::string& aFont) {
        auto imported = fontio_test::ImportFile(aFont);
        const std::filesystem::path document = fRoot / "font.designspace";
        TDesignSpaceExporter exporter;
        EXPECT_TRUE(exporter.ExportToFile(*imported->Font, Utf8ToUtf16(document.string())));
        return document;
    }
    void ExpectJudged(const std::vector<std::string>& aLines) {
        ASSERT_FALSE(aLines.empty());
        EXPECT_EQ(aLines[0], "ok");
        for (size_t i = 1; i < aLines.size(); ++i) {
            ADD_FAILURE() << aLines[i];
        }
    }
};

TEST_P(DesignSpaceExportOracle, DocumentAndPackagesMatchTheFont) {
    const std::string font = GetParam();
    if (!std::filesystem::exists(font)) {
        GTEST_SKIP() << "no " << font;
    }
    const std::filesystem::path document = Export(font);
    ExpectJudged(testing::OracleOutputLines(
        testing::RunPythonFile(kDesignSpaceJudge, {"document", document.string(), font})));
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, DesignSpaceExportOracle,
    ::testing::Values(kSmallVariableFont,
                      std::string("/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf")));

// fontmake builds the variable font again from the document and its masters; fontmake takes a while,
// so the small two-axis font stands for the others.
TEST_F(DesignSpaceExportOracle, FontmakeBuildsTheSameInstances) {
    const std::filesystem::path document = Export(kSmallVariableFont);
    ExpectJudged(testing::OracleOutputLines(testing::RunPythonFile(
        kDesignSpaceJudge, {"fontmake", document.string(), kSmallVariableFont, (fRoot / "built").string()})));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
