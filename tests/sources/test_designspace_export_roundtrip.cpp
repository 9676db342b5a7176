// A designspace made by designspaceLib and ufoLib2 (tests/data/gen/make_designspace.py), imported and
// written again: designspaceLib reads back what the model holds of it, every package validates, and
// fontmake builds the same variable font from both documents.

#include "fontcontainer/font_container.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/designspace_importer.h"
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

// SetUp carries a designspace through the model: a Python script writes the source,
// TDesignSpaceImporter reads it into fFont, and TDesignSpaceExporter writes fFont out again. Both
// tests then hand the exported document and the source to the same judge script, with the kind of
// comparison as its first argument. The judge answers in lines, with ok first and one line for
// each complaint after it.
const std::filesystem::path kRoundTripData(QM_TEST_DATA);
const std::filesystem::path kRoundTripJudge =
    kRoundTripData / ".." / "oracles" / "designspace_export_judge.py";

class DesignSpaceExportRoundTrip : public testing::TTempFolderTest {
protected:
    void SetUp() override {
        testing::TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
        testing::RunPythonFile(kRoundTripData / "gen" / "make_designspace.py", {(fRoot / "source").string()});
        fSource = fRoot / "source" / "Test.designspace";
        // The script's return value is not used here, so a failed run shows up as a missing
        // document.
        ASSERT_TRUE(std::filesystem::exists(fSource));
        TDesignSpaceImporter importer(&fFont, Utf8ToUtf16(fSource.string()));
        importer.Import();
        // A folder apart from the source, so the exported packages cannot land on the ones they
        // are compared with.
        fExported = fRoot / "export" / "Test.designspace";
        TDesignSpaceExporter exporter;
        ASSERT_TRUE(exporter.ExportToFile(fFont, Utf8ToUtf16(fExported.string())));
    }
    void ExpectJudged(const std::vector<std::string>& aArguments) {
        const std::vector<std::string> lines =
            testing::OracleOutputLines(testing::RunPythonFile(kRoundTripJudge, aArguments));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "ok");
        for (size_t i = 1; i < lines.size(); ++i) {
            // ADD_FAILURE does not end the test, so each complaint gets reported.
            ADD_FAILURE() << lines[i];
        }
    }

    TFontContainer fFont;
    std::filesystem::path fSource;
    std::filesystem::path fExported;
};

TEST_F(DesignSpaceExportRoundTrip, DesignspaceLibReadsBackTheSource) {
    ExpectJudged({"roundtrip", fExported.string(), fSource.string()});
}

TEST_F(DesignSpaceExportRoundTrip, FontmakeBuildsTheSameVariableFont) {
    ExpectJudged({"fontmake", fExported.string(), fSource.string(), (fRoot / "built").string()});
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
