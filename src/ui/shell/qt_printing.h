#pragma once
// The core's printer on a QPrinter. A page is drawn as the headless printer draws it, by the raster
// canvas into a bitmap of the paper's printable area at the job's resolution; when the page is done,
// the bitmap goes onto the printer's page by QPainter::drawImage and the texts the canvas recorded are
// drawn over it by QPainter with real fonts. Text jobs are laid out and printed by a QTextDocument.
//
// Which printer a job goes to is asked first: by default the print dialog, which the user may cancel
// (then nothing is printed). Tests choose a PDF file instead.
//
// Main thread only.

#include "platform/printing.h"

#include <functional>
#include <memory>
#include <string>

class QPainter;
class QPrinter;

namespace qm {

// Sets up aPrinter for a job of the title; false: nothing is printed.
using TQtPrinterChooser = std::function<bool(QPrinter& aPrinter, const std::u16string& aTitle)>;

// The print dialog over aPrinter; false when the user cancels it.
bool AskForQtPrinter(QPrinter& aPrinter, const std::u16string& aTitle);

class TQtPrinter : public TPrinter {
public:
    explicit TQtPrinter(TQtPrinterChooser aChooser = AskForQtPrinter);
    ~TQtPrinter() override;

    bool BeginDoc(const TPrintJobSetup& aSetup) override;
    void NewPage() override;
    void EndDoc() override;
    bool Printing() const override { return fPainter != nullptr; }
    int32_t PageWidth() const override { return fWidth; }
    int32_t PageHeight() const override { return fHeight; }
    TCanvas& Canvas() override;

private:
    void StartPage();
    void FlushPage();

    TQtPrinterChooser fChooser;
    std::unique_ptr<QPrinter> fPrinter;
    std::unique_ptr<QPainter> fPainter;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    TCanvasBitmap fPage;
    std::unique_ptr<TRasterCanvas> fCanvas;
};

// Prints the text job on the printer the chooser sets up; false when none was chosen or it failed.
bool PrintQtTextJob(const TTextPrintJob& aJob, const TQtPrinterChooser& aChooser = AskForQtPrinter);

// The printing hooks over Qt's printers, each job asking aChooser for its printer.
TPrintingHooks QtPrintingHooks(TQtPrinterChooser aChooser = AskForQtPrinter);

} // namespace qm
