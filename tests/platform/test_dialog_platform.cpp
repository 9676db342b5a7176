// The dialog, file-dialog and printing hooks of the core: their headless answers, installed hooks put
// back by their scopes, file filters split into entries, the canvas's text calls on the raster canvas,
// and the headless printer's pages.

#include "platform/dialog_hooks.h"
#include "platform/file_dialogs.h"
#include "platform/printing.h"
#include "platform/raster_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Carries the answer back to the caller: the handler sees only the base class and casts down to
// reach Value. It starts at 0 so that a handler that never ran can be told from one that answered
// 7.
struct TNumberRequest : TDialogRequest {
    int32_t Value = 0;
};

TEST(DialogHooks, HeadlessCancelsAndAScopeInstallsAFake) {
    TNumberRequest request;
    EXPECT_EQ(ShowDialog(u"TAnyForm", request), mrCancel);
    EXPECT_EQ(request.Value, 0);
    {
        // The fake lives as long as this scope object. At the closing brace its destructor puts
        // the headless answer back, which the last call of the test checks.
        const TShowDialogHookScope scope([](std::u16string_view aClass, TDialogRequest& aRequest) {
            EXPECT_EQ(aClass, u"TAnyForm");
            // The cast to a reference throws std::bad_cast when the request is of another type, so
            // a wrong request fails the test instead of being written to.
            dynamic_cast<TNumberRequest&>(aRequest).Value = 7;
            return mrOk;
        });
        EXPECT_EQ(ShowDialog(u"TAnyForm", request), mrOk);
        EXPECT_EQ(request.Value, 7);
    }
    EXPECT_EQ(ShowDialog(u"TAnyForm", request), mrCancel);
}

TEST(FileDialogs, HeadlessAnswersNoneAndAFakeGetsTheRequest) {
    TFileDialogRequest request;
    request.Title = u"Open";
    EXPECT_FALSE(ShowFileDialog(request).has_value());
    // The answer is built from the request's own title, so "Open.txt" can come out only if the
    // request reached the hook unchanged.
    const TFileDialogHookScope scope([](const TFileDialogRequest& aRequest) -> std::optional<std::u16string> {
        return aRequest.Title + u".txt";
    });
    EXPECT_EQ(ShowFileDialog(request).value_or(u""), u"Open.txt");
}

TEST(FileDialogs, TheFilesDialogFallsBackToTheSingleOneAndAFakeAnswersSeveral) {
    TFileDialogRequest request;
    request.Title = u"Open";
    request.AllowMultiSelect = true;
    EXPECT_TRUE(ShowFileDialogFiles(request).empty());
    {
        // With only the single-file hook installed, its one answer comes back as a list of one,
        // even though the request allows several.
        const TFileDialogHookScope single(
            [](const TFileDialogRequest& aRequest) -> std::optional<std::u16string> {
                return aRequest.Title + u".ttf";
            });
        EXPECT_EQ(ShowFileDialogFiles(request), std::vector<std::u16string>{u"Open.ttf"});
        // Installed while the single hook is still in place, so this also shows which one wins:
        // the hook for several files. Being declared later, it is destroyed first, and the scopes
        // unwind in reverse order.
        const TFileDialogFilesHookScope several([](const TFileDialogRequest& aRequest) {
            return std::vector<std::u16string>{u"b.ttf", aRequest.Title + u".otf"};
        });
        EXPECT_EQ(ShowFileDialogFiles(request), (std::vector<std::u16string>{u"b.ttf", u"Open.otf"}));
    }
    EXPECT_TRUE(ShowFileDialogFiles(request).empty());
}

TEST(FileDialogs, FilterEntries) {
    // A filter is a run of description and mask pairs parted by bars. The rows cover a bar at the
    // end, masks parted by one or two semicolons, empty text, a description without a mask (no
    // entry), and an empty first pair, which is dropped while the pair after it is kept.
    const struct {
        std::u16string Filter;
        std::vector<TFileDialogFilterEntry> Entries;
    } cases[] = {
        {u"All Files (*.*)|*.*|All Text Files|*.txt|All UFO Order Files|lib.plist|",
         {{u"All Files (*.*)", {u"*.*"}},
          {u"All Text Files", {u"*.txt"}},
          {u"All UFO Order Files", {u"lib.plist"}}}},
        {u"Pictures|*.png;*.bmp;;*.gif", {{u"Pictures", {u"*.png", u"*.bmp", u"*.gif"}}}},
        {u"", {}},
        {u"Lonely description", {}},
        {u"||Text|*.txt", {{u"Text", {u"*.txt"}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseFileDialogFilter(c.Filter), c.Entries)
            << std::string(c.Filter.begin(), c.Filter.end());
    }
}

TEST(CanvasText, RasterCanvasRecordsTextsPlacedByTheFixedMetric) {
    TCanvasBitmap bitmap(200, 100);
    TRasterCanvas canvas(bitmap);
    TTextSettings settings;
    settings.FontSize = 10;
    EXPECT_EQ(canvas.MeasureText(u"abcd", settings), (TPointF{24, 12}));
    // The widest line sets the width, 6 * 6 = 36, and three lines give 3 * 12 = 36. A carriage
    // return with its line feed counts as one break and adds no width.
    EXPECT_EQ(canvas.MeasureText(u"ab\r\nabcdef\nx", settings), (TPointF{36, 36}));
    // Empty text still has the height of one line.
    EXPECT_EQ(canvas.MeasureText(u"", settings), (TPointF{0, 12}));

    settings.VertAlign = TTextAlign::taTrailing;
    // Trailing puts the text's bottom on the rectangle's: 100 - 12 = 88. The horizontal alignment
    // is still the default, so the text starts at the left edge, 10.
    canvas.FillText({10, 0, 190, 100}, u"abcd", settings, 1);
    settings.HorzAlign = TTextAlign::taCenter;
    settings.VertAlign = TTextAlign::taCenter;
    // Centred: (200 - 24) / 2 = 88 across and (100 - 12) / 2 = 44 down.
    canvas.FillText({0, 0, 200, 100}, u"abcd", settings, 0.5f);
    ASSERT_EQ(canvas.RecordedTexts().size(), 2u);
    EXPECT_EQ(canvas.RecordedTexts()[0].Placed, (TRectF{10, 88, 34, 100}));
    EXPECT_EQ(canvas.RecordedTexts()[1].Placed, (TRectF{88, 44, 112, 56}));
    EXPECT_EQ(canvas.RecordedTexts()[1].Opacity, 0.5f);
    // No pixels: the raster canvas has no text renderer.
    for (const TBitmapPixel pixel : bitmap.Pixels()) {
        ASSERT_EQ(pixel, 0u);
    }
}

TEST(Printing, HeadlessPrinterKeepsWhitePagesAndTheirTexts) {
    // The print log and the paper size outlive a test, so the log is cleared at both ends to keep
    // tests from seeing each other's pages.
    ClearHeadlessPrintLog();
    // Paper of 2 by 1.5 at resolutions 100 and 200 gives pages of 2 * 100 = 200 by 1.5 * 200 = 300
    // pixels. Unequal values on both axes would expose a swap.
    SetHeadlessPaperSize(2, 1.5);
    {
        std::unique_ptr<TPrinter> printer = CreatePrinter();
        EXPECT_FALSE(printer->Printing());
        // A resolution of zero is refused and leaves no document open, or the next BeginDoc would
        // fail.
        EXPECT_FALSE(printer->BeginDoc({u"bad", 0, 600}));
        ASSERT_TRUE(printer->BeginDoc({u"Job", 100, 200}));
        // A second BeginDoc is refused while a document is open; the log must later hold one
        // document, still titled "Job".
        EXPECT_FALSE(printer->BeginDoc({u"Again", 100, 200}));
        EXPECT_EQ(printer->PageWidth(), 200);
        EXPECT_EQ(printer->PageHeight(), 300);
        printer->Canvas().FillRect({0, 0, 10, 10}, 0xFF000000, 1);
        printer->Canvas().FillText({0, 0, 200, 300}, u"first", {}, 1);
        printer->NewPage();
        printer->Canvas().FillText({0, 0, 200, 300}, u"second", {}, 1);
        // The destructor ends the document.
    }
    SetHeadlessPaperSize(8.5, 11);
    // A reference, not a copy: the text job printed further down shows up through it.
    const THeadlessPrintLog& log = HeadlessPrintLog();
    ASSERT_EQ(log.Documents.size(), 1u);
    const THeadlessPrintedDocument& document = log.Documents[0];
    EXPECT_TRUE(document.Ended);
    EXPECT_EQ(document.Setup.Title, u"Job");
    ASSERT_EQ(document.Pages.size(), 2u);
    EXPECT_EQ(document.Pages[0].Pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(document.Pages[0].Pixel(50, 50), 0xFFFFFFFFu);
    // The black square was drawn on the first page only, so this pixel shows that NewPage starts
    // on fresh white paper.
    EXPECT_EQ(document.Pages[1].Pixel(5, 5), 0xFFFFFFFFu);
    ASSERT_EQ(document.PageTexts.size(), 2u);
    ASSERT_EQ(document.PageTexts[1].size(), 1u);
    EXPECT_EQ(document.PageTexts[1][0].Text, u"second");

    EXPECT_TRUE(PrintTextJob({u"Title", u"Courier New", 12, u"text"}));
    ASSERT_EQ(log.TextJobs.size(), 1u);
    EXPECT_EQ(log.TextJobs[0].Text, u"text");
    ClearHeadlessPrintLog();
}

TEST(Printing, InstalledHooksAreUsedAndDefaultsComeBack) {
    ClearHeadlessPrintLog();
    int32_t printed = 0;
    // The first hook is left empty and the second takes the text jobs. It holds a reference to the
    // local counter, so it must be uninstalled before the test returns.
    SetPrintingHooks({{}, [&printed](const TTextPrintJob&) {
                          ++printed;
                          return false;
                      }});
    EXPECT_FALSE(PrintTextJob({}));
    EXPECT_EQ(printed, 1);
    // Empty hooks bring the headless defaults back. The log then holds one job, not two, because
    // the hooked job never reached it.
    SetPrintingHooks({});
    EXPECT_TRUE(PrintTextJob({}));
    EXPECT_EQ(HeadlessPrintLog().TextJobs.size(), 1u);
    ClearHeadlessPrintLog();
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
