// The designspace writer on a small two-axis variable font: the document's text, what the open font
// keeps, where the packages go, and what an abort or a failed write leaves on disk.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_import_test_support.h"
#include "rtl/strings.h"
#include "sources/designspace_writer.h"
#include "support/temp_folder.h"
#include "support/whole_file.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The fixture imports a small variable font, exports it through TDesignSpaceExporter into a
// temporary folder, and the tests then look at the document's text and at the folder's contents.
// Export hands back the exporter's own result, so a test can bring an exporter it has aborted or
// hooked, while ExportedText is the short way to the written text. The document goes to
// fRoot/font.designspace and its packages to fRoot/masters beside it. Several tests change the
// model before the export and read it again afterwards to see what the export left alone.
const std::string kTwoAxisFont = std::string(QM_TEST_DATA) + "/gen/variation_export/wght_wdth.ttf";

class DesignSpaceExport : public testing::TTempFolderTest {
protected:
    void SetUp() override {
        testing::TTempFolderTest::SetUp();
        fImported = fontio_test::ImportFile(kTwoAxisFont);
    }
    TFontContainer& Font() { return *fImported->Font; }
    std::filesystem::path Document() const { return fRoot / "font.designspace"; }
    bool Export(TDesignSpaceExporter& aExporter) {
        return aExporter.ExportToFile(Font(), Utf8ToUtf16(Document().string()));
    }
    // EXPECT_TRUE instead of ASSERT_TRUE, because gtest's ASSERT macros return without a value and
    // cannot stand in a function that returns a string.
    std::string ExportedText() {
        TDesignSpaceExporter exporter;
        EXPECT_TRUE(Export(exporter));
        return testing::ReadWholeFile(Document());
    }

    // Imported anew in SetUp for each test, so renamed glyphs and masters do not reach the next
    // one.
    std::unique_ptr<fontio_test::TImportedFont> fImported;
};

TEST(DesignSpaceNumberText, ShortestTextThatReadsBack) {
    struct TCase {
        double Value;
        bool Single;
        const char* Text;
    };
    // Single picks the overload. A third as a float needs eight digits to read back, 0.33333334;
    // 0.1 as a float stays 0.1 and does not show the digits it gains when widened to double. 1e-5
    // comes without an exponent and negative zero without its sign.
    const TCase cases[] = {
        {400, false, "400"},           {-12.5, false, "-12.5"},  {0.1, true, "0.1"},
        {0.1, false, "0.1"},           {1e-5, false, "0.00001"}, {-0.0, false, "0"},
        {1.0 / 3, true, "0.33333334"},
    };
    for (const TCase& c : cases) {
        const std::u16string text = c.Single ? TDesignSpaceExporter::NumberText(static_cast<float>(c.Value))
                                             : TDesignSpaceExporter::NumberText(c.Value);
        EXPECT_EQ(Utf16ToUtf8(text), c.Text) << c.Value;
    }
}

TEST_F(DesignSpaceExport, WritesTheDocumentAndOnePackagePerMaster) {
    TVariationAxis* width = Font().VariationAxes()->Axes(1);
    width->axisHidden = true;
    const std::string text = ExportedText();
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<designspace format=\"5.0\">", 0),
              0u);
    // The closing tag has 14 characters, so this also fails if a line break follows it.
    EXPECT_EQ(text.substr(text.size() - 14), "</designspace>");
    EXPECT_NE(text.find("tag=\"wght\" minimum=\"100\" default=\"400\" maximum=\"900\""), std::string::npos);
    EXPECT_NE(text.find("hidden=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("<map input="), std::string::npos);
    EXPECT_NE(text.find("<rules"), std::string::npos);
    const TFontMasters& masters = *Font().FontMasters();
    ASSERT_GT(masters.Count(), 1);
    int32_t packages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fRoot / "masters")) {
        EXPECT_EQ(entry.path().extension(), ".ufo");
        EXPECT_TRUE(std::filesystem::exists(entry.path() / "metainfo.plist"));
        ++packages;
    }
    EXPECT_EQ(packages, masters.Count());
    // Nothing but the document and the masters folder is left beside them.
    int32_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(fRoot)) {
        ++entries;
    }
    EXPECT_EQ(entries, 2);
}

TEST_F(DesignSpaceExport, GlyphNamesAreMadeUniqueOnlyInTheExport) {
    // Glyph 3 now shares the name of glyph 2. The document needs distinct names, while the model
    // has to come out with both still called A.
    Font().Items(3)->SetName(u"A");
    const std::string text = ExportedText();
    EXPECT_EQ(Font().Items(2)->Name(), u"A");
    EXPECT_EQ(Font().Items(3)->Name(), u"A");
    // The rule replaces one glyph by another, never a name by itself.
    EXPECT_EQ(text.find("<sub name=\"A\" with=\"A\"/>"), std::string::npos) << text;
}

TEST_F(DesignSpaceExport, MasterNamesStayInsideTheMastersFolder) {
    TFontMasters& masters = *Font().FontMasters();
    ASSERT_GT(masters.Count(), 2);
    // A climb out of the folder, a path separator, and a pair that differs just in case and would
    // share one folder on a file system that ignores case. The package count at the end shows that
    // no two masters were merged.
    masters.Items(0)->SetName(u"../../escape");
    masters.Items(1)->SetName(u"a/b");
    masters.Items(2)->SetName(u"A/B");
    const std::string text = ExportedText();
    EXPECT_EQ(text.find("filename=\"masters/../"), std::string::npos) << text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fRoot)) {
        const std::string relative = std::filesystem::relative(entry.path(), fRoot).string();
        EXPECT_TRUE(relative == "font.designspace" || relative.rfind("masters", 0) == 0) << relative;
    }
    int32_t packages = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(fRoot / "masters")) {
        ++packages;
    }
    EXPECT_EQ(packages, masters.Count());
}

TEST_F(DesignSpaceExport, MastersOfTheSameNameKeepTheirOwnOutlines) {
    TFontMasters& masters = *Font().FontMasters();
    ASSERT_GT(masters.Count(), 2);
    masters.Items(1)->SetName(u"Same");
    masters.Items(2)->SetName(u"Same");
    const std::string text = ExportedText();
    EXPECT_EQ(masters.Items(2)->Name(), u"Same");
    std::vector<std::string> glyphs;
    for (const auto& entry : std::filesystem::directory_iterator(fRoot / "masters")) {
        glyphs.push_back(testing::ReadWholeFile(entry.path() / "glyphs" / "A_.glif"));
    }
    ASSERT_EQ(glyphs.size(), static_cast<size_t>(masters.Count()));
    // Sorting puts equal texts side by side, where std::unique would drop one and return an
    // iterator before the end. Two masters written to one folder would already fail the size check
    // above.
    std::sort(glyphs.begin(), glyphs.end());
    EXPECT_EQ(std::unique(glyphs.begin(), glyphs.end()), glyphs.end()) << text;
}

TEST_F(DesignSpaceExport, AbortAndFailureLeaveTheOldFiles) {
    ASSERT_TRUE(std::filesystem::exists(kTwoAxisFont));
    {
        TDesignSpaceExporter first;
        ASSERT_TRUE(Export(first));
    }
    const std::string before = testing::ReadWholeFile(Document());
    // Whichever package comes first will do. The file put into it belongs to no export, so it
    // survives just as long as the folder is not replaced.
    const std::filesystem::path marker = *std::filesystem::directory_iterator(fRoot / "masters");
    std::ofstream(marker / "marker.txt") << "old";

    // An abort before the document is built, and one during the packages.
    TDesignSpaceExporter early;
    // The request is made before ExportToFile starts and still has to count, so the call cannot
    // clear it on entry.
    early.Abort();
    EXPECT_FALSE(Export(early));
    TDesignSpaceExporter aborted;
    int32_t reports = 0;
    int32_t last = 0;
    aborted.fOnProgress = [&](const std::u16string& aActivity, int32_t aProgress) {
        if (aActivity.rfind(u"Master: ", 0) == 0) {
            // The packages share one range of 0 to 100, in order.
            EXPECT_GE(aProgress, last);
            EXPECT_LE(aProgress, 100);
            last = aProgress;
            // More reports may follow the abort, hence the check for at least 12 below, and last
            // under 100 shows that the run did not reach its end.
            if (++reports == 12) {
                aborted.Abort();
            }
        }
    };
    EXPECT_FALSE(Export(aborted));
    EXPECT_GE(reports, 12);
    EXPECT_LT(last, 100);
    // A document that cannot be written once the packages are in place: a folder stands in its way.
    const std::filesystem::path blocked = fRoot / "blocked.designspace";
    std::filesystem::create_directory(blocked);
    TDesignSpaceExporter failing;
    // A failure throws, whereas an abort returns false.
    EXPECT_THROW(failing.ExportToFile(Font(), Utf8ToUtf16(blocked.string())), EUFOException);

    EXPECT_EQ(testing::ReadWholeFile(Document()), before);
    EXPECT_TRUE(std::filesystem::exists(marker / "marker.txt"));
    int32_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(fRoot)) {
        ++entries;
    }
    // The document, the masters folder and the blocking folder; temporary output left by the three
    // unfinished exports would raise the count.
    EXPECT_EQ(entries, 3);
}

TEST_F(DesignSpaceExport, FontWithoutMastersWritesEmptySections) {
    TDesignSpaceExporter exporter;
    TFontContainer empty;
    // A font without masters yields empty sections and no package.
    ASSERT_TRUE(exporter.ExportToFile(empty, Utf8ToUtf16(Document().string())));
    const std::string text = testing::ReadWholeFile(Document());
    // The axes element stays in the document, with nothing but a line break and the indent between
    // its tags.
    EXPECT_NE(text.find("<axes>\r\n  </axes>"), std::string::npos) << text;
    EXPECT_NE(text.find("<sources>"), std::string::npos);
    EXPECT_NE(text.find("<instances>"), std::string::npos);
    EXPECT_EQ(text.find("<location>"), std::string::npos);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
