// Printing on Qt's printers, judged by poppler: a glyph page printed to a PDF file through the core's
// printer interface is rendered by pdftoppm and has its ink at the centre and its title text drawn by
// Qt's fonts at the top; a text job comes back from pdftotext; a printer the user does not choose
// prints nothing.

#include "ui/shell/qt_printing.h"

#include "ui/shell/qt_test_application.h"
#include "ui/shell/qt_text.h"

#include "platform/path_data.h"
#include "platform/printing.h"
#include "rtl/exceptions.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QtCore/QMarginsF>
#include <QtGui/QPageSize>
#include <QtPrintSupport/QPrinter>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

struct TGrayImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
    int At(int aX, int aY) const { return Pixels[static_cast<size_t>(aY) * Width + aX]; }
    int Darkest(int aLeft, int aTop, int aRight, int aBottom) const {
        int darkest = 255;
        for (int y = aTop; y < aBottom; ++y) {
            for (int x = aLeft; x < aRight; ++x) {
                darkest = std::min(darkest, At(x, y));
            }
        }
        return darkest;
    }
};

// A binary PGM as pdftoppm -gray writes it.
bool ReadPgm(const std::filesystem::path& aFile, TGrayImage& aImage) {
    std::ifstream in(aFile, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> aImage.Width >> aImage.Height >> maxValue;
    in.get();
    if (!in || magic != "P5" || maxValue != 255 || aImage.Width <= 0 || aImage.Height <= 0) {
        return false;
    }
    aImage.Pixels.resize(static_cast<size_t>(aImage.Width) * aImage.Height);
    in.read(reinterpret_cast<char*>(aImage.Pixels.data()),
            static_cast<std::streamsize>(aImage.Pixels.size()));
    return static_cast<bool>(in);
}

bool HasTool(const char* aName) {
    return std::system((std::string("command -v ") + aName + " > /dev/null 2>&1").c_str()) == 0;
}

// The chooser a test gives its printer: a PDF file of square pages without margins.
TQtPrinterChooser PdfChooser(const std::filesystem::path& aFile, double aSideInches, int* aAsked = nullptr) {
    return [aFile, aSideInches, aAsked](QPrinter& printer, const std::u16string&) {
        if (aAsked != nullptr) {
            ++*aAsked;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(aFile.string()));
        printer.setPageSize(QPageSize(QSizeF(aSideInches, aSideInches), QPageSize::Inch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
        return true;
    };
}

class QtPrintingTest : public qm::testing::TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        qm::testing::TestApplication();
    }
    void TearDown() override {
        SetPrintingHooks({});
        TTempFolderTest::TearDown();
    }
};

TEST_F(QtPrintingTest, GlyphPageKeepsItsInkAndTitleInThePdf) {
    if (!HasTool("pdftoppm")) {
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    }
    const std::filesystem::path pdf = fRoot / "glyph.pdf";
    int asked = 0;
    SetPrintingHooks(QtPrintingHooks(PdfChooser(pdf, 2, &asked)));
    std::unique_ptr<TPrinter> printer = CreatePrinter();
    TPrintJobSetup setup;
    setup.Title = u"Quillmoor - Sans.qmp - Glyph";
    ASSERT_TRUE(printer->BeginDoc(setup));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(printer->Printing());
    EXPECT_EQ(printer->PageWidth(), 1200);
    EXPECT_EQ(printer->PageHeight(), 1200);
    // The stem of an "I", 300 dots wide, standing on the baseline at 900 dots.
    TRecordedPathData stem;
    stem.MoveTo({450, 300});
    stem.LineTo({750, 300});
    stem.LineTo({750, 900});
    stem.LineTo({450, 900});
    stem.ClosePath();
    TCanvas& canvas = printer->Canvas();
    canvas.FillPath(stem, 0xFF000000, 1);
    TTextSettings text;
    text.FontSize = 100;
    canvas.FillText({32, 32, 1168, 1200}, u"Sans.qmp - I", text, 1);
    printer->EndDoc();
    EXPECT_FALSE(printer->Printing());
    EXPECT_THROW(printer->Canvas(), EInvalidOperation);

    // At 60 pixels per inch, a pixel is 10 dots.
    const std::filesystem::path base = fRoot / "page";
    const std::string command =
        "pdftoppm -gray -r 60 -singlefile '" + pdf.string() + "' '" + base.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    TGrayImage page;
    ASSERT_TRUE(ReadPgm(fRoot / "page.pgm", page));
    ASSERT_EQ(page.Width, 120);
    ASSERT_EQ(page.Height, 120);
    EXPECT_LT(page.At(60, 60), 40);
    EXPECT_LT(page.Darkest(46, 31, 74, 89), 40);
    // Paper beside the stem and below the baseline.
    EXPECT_GT(page.At(20, 60), 220);
    EXPECT_GT(page.At(100, 60), 220);
    EXPECT_GT(page.At(60, 100), 220);
    // The title, drawn by Qt from its recorded place: ink in its line, none beyond the line's end.
    EXPECT_LT(page.Darkest(3, 3, 60, 16), 128);
    EXPECT_GT(page.Darkest(90, 3, 117, 16), 220);
}

TEST_F(QtPrintingTest, TextJobIsLaidOutAsText) {
    if (!HasTool("pdftotext")) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    const std::filesystem::path pdf = fRoot / "report.pdf";
    SetPrintingHooks(QtPrintingHooks(PdfChooser(pdf, 8)));
    TTextPrintJob job;
    job.Title = u"Font Properties - Sans.qmp";
    job.FontFamily = u"Courier New";
    job.Text = u"NumGlyphs: 3\nMaxPoints: 12\n";
    ASSERT_TRUE(PrintTextJob(job));
    const std::filesystem::path out = fRoot / "report.txt";
    const std::string command = "pdftotext '" + pdf.string() + "' '" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("NumGlyphs: 3"), std::string::npos) << text;
    EXPECT_NE(text.find("MaxPoints: 12"), std::string::npos) << text;
}

TEST_F(QtPrintingTest, NoPrinterChosenPrintsNothing) {
    int asked = 0;
    SetPrintingHooks(QtPrintingHooks([&asked](QPrinter&, const std::u16string& title) {
        ++asked;
        EXPECT_EQ(title, u"Job");
        return false;
    }));
    std::unique_ptr<TPrinter> printer = CreatePrinter();
    TPrintJobSetup setup;
    setup.Title = u"Job";
    EXPECT_FALSE(printer->BeginDoc(setup));
    EXPECT_FALSE(printer->Printing());
    printer->NewPage();
    printer->EndDoc();
    TTextPrintJob job;
    job.Title = u"Job";
    EXPECT_FALSE(PrintTextJob(job));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(std::filesystem::is_empty(fRoot));
}

} // namespace
} // namespace QM_UNITY_ID
