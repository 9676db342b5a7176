/*
 * Prints drawn pages and plain text jobs through QPrinter. For drawn pages, BeginDoc asks the
 * chooser for a printer and sizes the page, the caller draws on Canvas(), and NewPage or EndDoc
 * carries the finished page to the printer. The live painter is what marks a job as running, so
 * calls outside a job do nothing, except Canvas(), which throws. Text jobs skip that machinery and
 * let a QTextDocument do the paging.
 */
#include "ui/shell/qt_printing.h"

#include "rtl/exceptions.h"
#include "ui/canvas/qt_canvas.h"
#include "ui/shell/main_thread_check.h"
#include "ui/shell/qt_text.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>

#include <cmath>
#include <utility>

namespace qm {

bool AskForQtPrinter(QPrinter& aPrinter, const std::u16string& aTitle) {
    AssertMainThread();
    QPrintDialog dialog(&aPrinter, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (!aTitle.empty()) {
        dialog.setWindowTitle(ToQString(aTitle));
    }
    return dialog.exec() == QDialog::Accepted;
}

TQtPrinter::TQtPrinter(TQtPrinterChooser aChooser) : fChooser(std::move(aChooser)) {}

// A job still running is completed, not dropped: its current page is printed.
TQtPrinter::~TQtPrinter() {
    EndDoc();
}

// Printer and painter are built in locals and moved into the members only after the last check, so
// a refusal leaves the object as it was, not printing.
bool TQtPrinter::BeginDoc(const TPrintJobSetup& aSetup) {
    AssertMainThread();
    if (Printing() || aSetup.DpiX <= 0 || aSetup.DpiY <= 0 || !fChooser) {
        return false;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(ToQString(aSetup.Title));
    // The chooser runs before the layout is read, because the user may change paper or orientation
    // in the dialog.
    if (!fChooser(*printer, aSetup.Title)) {
        return false;
    }
    // The page is the printable area, where the painter's origin lies.
    const QRectF paint = printer->pageLayout().paintRect(QPageLayout::Inch);
    // Inches times DPI gives pixels: a printable width of 7.77 inches at 300 DPI is 2331.
    const double width = std::round(paint.width() * aSetup.DpiX);
    const double height = std::round(paint.height() * aSetup.DpiY);
    // The test is negated so that a NaN fails it too. The area is multiplied as double, which
    // cannot overflow as 32-bit integers could, and the casts below get values in range.
    if (!(width >= 1 && height >= 1 && width <= TCanvasBitmap::kMaxSide &&
          height <= TCanvasBitmap::kMaxSide &&
          width * height <= static_cast<double>(TCanvasBitmap::kMaxPixels))) {
        return false;
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer.get())) {
        return false;
    }
    fWidth = static_cast<int32_t>(width);
    fHeight = static_cast<int32_t>(height);
    fPrinter = std::move(printer);
    fPainter = std::move(painter);
    StartPage();
    return true;
}

void TQtPrinter::StartPage() {
    // The old canvas draws into fPage, so it goes before the bitmap is resized; a new one also
    // starts with no recorded texts.
    fCanvas.reset();
    fPage.SetSize(fWidth, fHeight);
    fPage.Fill(0xFFFFFFFF);
    fCanvas = std::make_unique<TRasterCanvas>(fPage);
}

void TQtPrinter::FlushPage() {
    QPainter& painter = *fPainter;
    painter.save();
    // Maps page pixels onto the printer's own: with a page 2400 wide and a printer 9600 wide, each
    // page pixel covers 4 device pixels.
    painter.setViewport(0, 0, fPrinter->width(), fPrinter->height());
    painter.setWindow(0, 0, fWidth, fHeight);
    // The page's pixels, then its texts with real fonts over them.
    TQtCanvas canvas(painter, fWidth, fHeight);
    if (canvas.BeginScene()) {
        canvas.DrawBitmap(fPage, {0, 0, static_cast<float>(fWidth), static_cast<float>(fHeight)}, 1);
        for (const TRecordedText& text : fCanvas->RecordedTexts()) {
            canvas.FillText(text.Rect, text.Text, text.Settings, text.Opacity);
        }
        canvas.EndScene();
    }
    painter.restore();
}

void TQtPrinter::NewPage() {
    if (!Printing()) {
        return;
    }
    FlushPage();
    fPrinter->newPage();
    StartPage();
}

void TQtPrinter::EndDoc() {
    if (!Printing()) {
        return;
    }
    // The last page is written here, so a caller uses NewPage between pages only; one more at the
    // end would add a blank page.
    FlushPage();
    fPainter->end();
    fCanvas.reset();
    fPage = TCanvasBitmap();
    // The painter must go before the printer it paints on. From here Printing() is false, so a
    // second EndDoc does nothing.
    fPainter.reset();
    fPrinter.reset();
}

TCanvas& TQtPrinter::Canvas() {
    if (!fCanvas) {
        throw EInvalidOperation(u"The printer is not printing");
    }
    return *fCanvas;
}

bool PrintQtTextJob(const TTextPrintJob& aJob, const TQtPrinterChooser& aChooser) {
    AssertMainThread();
    if (!aChooser) {
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ToQString(aJob.Title));
    if (!aChooser(printer, aJob.Title)) {
        return false;
    }
    QTextDocument document;
    document.setMetaInformation(QTextDocument::DocumentTitle, ToQString(aJob.Title));
    QFont font;
    if (!aJob.FontFamily.empty()) {
        font.setFamilies({ToQString(aJob.FontFamily)});
    }
    font.setStyleHint(QFont::TypeWriter);
    // A size of zero, below zero, too large or NaN leaves the font's default size.
    if (aJob.FontSizePoints > 0 && aJob.FontSizePoints < 1.0e4) {
        font.setPointSizeF(aJob.FontSizePoints);
    }
    document.setDefaultFont(font);
    document.setPlainText(ToQString(aJob.Text));
    document.print(&printer);
    return printer.printerState() != QPrinter::Error;
}

TPrintingHooks QtPrintingHooks(TQtPrinterChooser aChooser) {
    TPrintingHooks hooks;
    hooks.CreatePrinter = [aChooser]() -> std::unique_ptr<TPrinter> {
        return std::make_unique<TQtPrinter>(aChooser);
    };
    hooks.PrintText = [aChooser](const TTextPrintJob& job) { return PrintQtTextJob(job, aChooser); };
    return hooks;
}

} // namespace qm
