#pragma once
// Printing: a printer prints documents of pages, each page a TCanvas in printer dots, and the text
// jobs of a plain-text control (a titled text in one font). The editor installs its printer at
// start-up; headless, a printer draws its pages into raster bitmaps of the headless page size at the
// job's resolution, with white paper, and keeps them with the texts drawn on them (the raster canvas
// records texts, it has no text renderer); text jobs are kept as they are. Tests read both from the
// headless print log.
//
// Main thread only.

#include "platform/canvas.h"
#include "platform/canvas_bitmap.h"
#include "platform/raster_canvas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

struct TPrintJobSetup {
    std::u16string Title;
    int32_t DpiX = 600;
    int32_t DpiY = 600;
};

class TPrinter {
public:
    TPrinter() = default;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;
    virtual ~TPrinter();

    // Starts a document of one page; false when nothing can be printed now (the other calls then do
    // nothing).
    virtual bool BeginDoc(const TPrintJobSetup& aSetup) = 0;
    virtual void NewPage() = 0;
    // Ends the document begun; nothing when none is.
    virtual void EndDoc() = 0;
    virtual bool Printing() const = 0;
    // The page in printer dots at the resolution of the document begun.
    virtual int32_t PageWidth() const = 0;
    virtual int32_t PageHeight() const = 0;
    // The canvas of the current page; only while printing.
    virtual TCanvas& Canvas() = 0;
};

struct TTextPrintJob {
    std::u16string Title;
    std::u16string FontFamily;
    double FontSizePoints = 12;
    std::u16string Text;
};

struct TPrintingHooks {
    std::function<std::unique_ptr<TPrinter>()> CreatePrinter;
    // False when the job was not printed.
    std::function<bool(const TTextPrintJob& aJob)> PrintText;
};

// Installs the editor's printing; a default-constructed table (or an empty function) restores the
// headless default of that operation.
void SetPrintingHooks(TPrintingHooks aHooks);
std::unique_ptr<TPrinter> CreatePrinter();
bool PrintTextJob(const TTextPrintJob& aJob);

// ---- the headless printer

struct THeadlessPrintedDocument {
    TPrintJobSetup Setup;
    std::vector<TCanvasBitmap> Pages;
    std::vector<std::vector<TRecordedText>> PageTexts;
    bool Ended = false;
};

struct THeadlessPrintLog {
    std::vector<THeadlessPrintedDocument> Documents;
    std::vector<TTextPrintJob> TextJobs;
};

THeadlessPrintLog& HeadlessPrintLog();
void ClearHeadlessPrintLog();
// The paper of the headless printer in inches; US Letter (8.5 by 11) until set.
void SetHeadlessPaperSize(double aWidthInches, double aHeightInches);

// The headless printer: its pages go to the headless print log.
class THeadlessPrinter : public TPrinter {
public:
    THeadlessPrinter() = default;
    ~THeadlessPrinter() override;
    bool BeginDoc(const TPrintJobSetup& aSetup) override;
    void NewPage() override;
    void EndDoc() override;
    bool Printing() const override { return fDocument >= 0; }
    int32_t PageWidth() const override { return fPage.Width(); }
    int32_t PageHeight() const override { return fPage.Height(); }
    TCanvas& Canvas() override;

private:
    void StartPage();
    void FlushPage();

    int32_t fDocument = -1;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    TCanvasBitmap fPage;
    std::unique_ptr<TRasterCanvas> fCanvas;
};

} // namespace qm
