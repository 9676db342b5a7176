/*
 * Routes printers and text jobs to the installed hooks, or else to a headless printer that keeps
 * its output in one shared log. BeginDoc adds a document to the log and starts a page, NewPage
 * stores the page and starts another, and EndDoc stores the last one. Between BeginDoc and EndDoc,
 * fDocument holds the document's index in the log; otherwise it is -1.
 */
#include "platform/printing.h"

#include "rtl/exceptions.h"

#include <cmath>
#include <utility>

namespace qm {

namespace {

TPrintingHooks& PrintHooks() {
    static TPrintingHooks hooks;
    return hooks;
}

struct TPaper {
    double Width = 8.5;
    double Height = 11;
};

TPaper& HeadlessPaper() {
    static TPaper paper;
    return paper;
}

} // namespace

TPrinter::~TPrinter() = default;

void SetPrintingHooks(TPrintingHooks aHooks) {
    PrintHooks() = std::move(aHooks);
}

std::unique_ptr<TPrinter> CreatePrinter() {
    // Calls a copy, so a hook that replaces the table does not destroy the function being run.
    const auto hook = PrintHooks().CreatePrinter;
    if (hook) {
        return hook();
    }
    return std::make_unique<THeadlessPrinter>();
}

bool PrintTextJob(const TTextPrintJob& aJob) {
    const auto hook = PrintHooks().PrintText;
    if (hook) {
        return hook(aJob);
    }
    HeadlessPrintLog().TextJobs.push_back(aJob);
    return true;
}

THeadlessPrintLog& HeadlessPrintLog() {
    static THeadlessPrintLog log;
    return log;
}

void ClearHeadlessPrintLog() {
    HeadlessPrintLog() = THeadlessPrintLog();
}

void SetHeadlessPaperSize(double aWidthInches, double aHeightInches) {
    HeadlessPaper() = {aWidthInches, aHeightInches};
}

THeadlessPrinter::~THeadlessPrinter() {
    EndDoc();
}

bool THeadlessPrinter::BeginDoc(const TPrintJobSetup& aSetup) {
    if (Printing() || aSetup.DpiX <= 0 || aSetup.DpiY <= 0) {
        return false;
    }
    // Letter paper at 600 dpi gives 8.5 * 600 = 5100 by 11 * 600 = 6600 dots.
    const double width = std::round(HeadlessPaper().Width * aSetup.DpiX);
    const double height = std::round(HeadlessPaper().Height * aSetup.DpiY);
    // Checked as doubles before the casts, so an oversized page cannot overflow int32_t; the
    // negated form also refuses NaN.
    if (!(width >= 1 && height >= 1 && width <= TCanvasBitmap::kMaxSide &&
          height <= TCanvasBitmap::kMaxSide &&
          width * height <= static_cast<double>(TCanvasBitmap::kMaxPixels))) {
        return false;
    }
    fWidth = static_cast<int32_t>(width);
    fHeight = static_cast<int32_t>(height);
    THeadlessPrintLog& log = HeadlessPrintLog();
    log.Documents.push_back({aSetup, {}, {}, false});
    // An index rather than a pointer, since the vector may move its documents as it grows.
    fDocument = static_cast<int32_t>(log.Documents.size()) - 1;
    StartPage();
    return true;
}

void THeadlessPrinter::StartPage() {
    // The old canvas draws into fPage, so it goes before the bitmap is resized.
    fCanvas.reset();
    fPage.SetSize(fWidth, fHeight);
    fPage.Fill(0xFFFFFFFF);
    fCanvas = std::make_unique<TRasterCanvas>(fPage);
}

void THeadlessPrinter::FlushPage() {
    THeadlessPrintLog& log = HeadlessPrintLog();
    // The log may have been cleared while the document was printed.
    if (fDocument >= static_cast<int32_t>(log.Documents.size())) {
        return;
    }
    THeadlessPrintedDocument& document = log.Documents[fDocument];
    document.PageTexts.push_back(fCanvas->RecordedTexts());
    document.Pages.push_back(std::move(fPage));
    fPage = TCanvasBitmap();
}

// Each page gets a new canvas, so a reference taken from Canvas() earlier must be fetched again.
void THeadlessPrinter::NewPage() {
    if (!Printing()) {
        return;
    }
    FlushPage();
    StartPage();
}

void THeadlessPrinter::EndDoc() {
    if (!Printing()) {
        return;
    }
    FlushPage();
    THeadlessPrintLog& log = HeadlessPrintLog();
    if (fDocument < static_cast<int32_t>(log.Documents.size())) {
        log.Documents[fDocument].Ended = true;
    }
    // Happens after FlushPage, which still reads the canvas's texts and the index.
    fCanvas.reset();
    fDocument = -1;
}

TCanvas& THeadlessPrinter::Canvas() {
    if (!fCanvas) {
        throw EInvalidOperation(u"The printer is not printing");
    }
    return *fCanvas;
}

} // namespace qm
