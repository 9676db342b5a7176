// A designspace document made by designspaceLib and ufoLib2 from NotoSans-Regular
// (tests/data/gen/make_designspace.py: a mapped weight axis, a width axis, a hidden axis, masters with x
// scaled, a sparse layer, a rule, labels and subsets), read by the designspace import and exported as a
// variable font, against fontmake's build of the same document: both cut by fontTools' instancer at
// three locations give the same advances and bounds within 1 (tests/oracles/designspace_import_judge.py).

#include "fontcontainer/font_container.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "foundation/application_settings.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/designspace_importer.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kTestData(QM_TEST_DATA);

class DesignSpaceImportOracle : public testing::TTempFolderTest {
protected:
    void SetUp() override {
        testing::TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }
};

TEST_F(DesignSpaceImportOracle, VariableExportCutsAsFontmakesBuild) {
    testing::RunPythonFile(kTestData / "gen" / "make_designspace.py", {fRoot.string()});
    const std::filesystem::path document = fRoot / "Test.designspace";
    ASSERT_TRUE(std::filesystem::exists(document));

    TFontContainer font;
    TDesignSpaceImporter importer(&font, Utf8ToUtf16(document.string()));
    importer.Import();
    // Four packages and the sparse layer of one of them.
    EXPECT_EQ(font.FontMasters()->Count(), 5);
    ASSERT_TRUE(font.IsVariable());

    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evVariable;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    TAppSettings settings;
    settings.FontExportExcludeUnusedGlyphs = false;
    TOpenTypeExporter exporter(&font, &options, nullptr);
    exporter.SetAppSettings(&settings);
    TBytesStream output;
    exporter.ExportToStream(output);
    const std::vector<uint8_t> written = output.Bytes();
    const std::filesystem::path ours = fRoot / "ours.ttf";
    std::ofstream(ours, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));

    const std::vector<std::string> verdict = testing::OracleOutputLines(
        testing::RunPythonFile(kTestData / ".." / "oracles" / "designspace_import_judge.py",
                               {document.string(), ours.string(), fRoot.string()}));
    ASSERT_EQ(verdict.size(), 7u);
    for (size_t i = 0; i + 1 < verdict.size(); i += 2) {
        EXPECT_NE(verdict[i].find(" advances same"), std::string::npos) << verdict[i];
        EXPECT_NE(verdict[i + 1].find(" bounds within 1"), std::string::npos) << verdict[i + 1];
    }
    EXPECT_EQ(verdict[6], "axes same");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
