// Printing on request of the main window: the overview of the glyphs (through the print-abort dialog,
// which runs the overview print thread), the report of the font's calculated properties as one text
// job, and one glyph on a page of its own at 600 dots per inch.

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/global_metrics.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "platform/printing.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <cmath>
#include <memory>

namespace qm {

namespace {

// PrintGlyphPage measures in dots at this resolution. Its scale does not use this constant, so
// another value here would leave an em at 4000 dots and change the printed size of the glyph.
constexpr int32_t kPrinterDpi = 600;
constexpr int32_t kPageMargin = 32;
// A longer label is not cut or padded, so its colon stands further right, as in the bounding box
// lines of the report.
constexpr size_t kLabelWidth = 24;

// Cuts after the last slash of either kind. A name without one comes back whole, and a name ending
// in one gives an empty string.
std::u16string WithoutFolder(const std::u16string& aFileName) {
    const size_t slash = aFileName.find_last_of(u"/\\");
    return slash == std::u16string::npos ? aFileName : aFileName.substr(slash + 1);
}

// The label is taken by value because it is padded in place: "NumGlyphs" has 9 characters and gets
// 15 spaces before the colon.
std::u16string ReportLine(std::u16string aLabel, int32_t aValue) {
    if (aLabel.size() < kLabelWidth) {
        aLabel.append(kLabelWidth - aLabel.size(), u' ');
    }
    return aLabel + u": " + IntToStr(aValue);
}

// Ends the document begun also when drawing raises.
class TPrintDocumentScope {
public:
    // Create it only once BeginDoc has succeeded, and after the printer's owner, so that EndDoc
    // runs while the printer still exists.
    explicit TPrintDocumentScope(TPrinter& aPrinter) : fPrinter(aPrinter) {}
    // A copy would call EndDoc a second time for the same document.
    TPrintDocumentScope(const TPrintDocumentScope&) = delete;
    TPrintDocumentScope& operator=(const TPrintDocumentScope&) = delete;
    ~TPrintDocumentScope() { fPrinter.EndDoc(); }

private:
    TPrinter& fPrinter;
};

} // namespace

void TTrueTypeFontManager::PrintFont() {
    TPrintFontRequest request;
    request.AllowSelection = fSelectedGlyphList->Count() > 0;
    if (ShowDialogRequest(request) != mrOk) {
        return;
    }
    // Index 0 prints the overview and 1 the properties report; any other index prints nothing.
    switch (request.PrintWhatIndex) {
    case 0:
        PrintFontOverview(request.PrintOverviewOptions);
        break;
    case 1:
        PrintFontProperties();
        break;
    default:
        break;
    }
}

void TTrueTypeFontManager::PrintGlyph(TBaseGlyphLayer* aLayer) {
    if (aLayer == nullptr) {
        return;
    }
    TPrintGlyphRequest request;
    // The choice to print the selection is offered only when the outline has elements and at least
    // one of them is selected.
    request.AllowSelection =
        aLayer->Outline()->Elements().Count() > 0 && aLayer->Selection()->ElementSelection()->Count() > 0;
    if (ShowDialogRequest(request) == mrOk) {
        PrintGlyphPage(aLayer, request.PrintGlyphOptions);
    }
}

// The request borrows the font container and the selected glyph list, which the manager goes on
// owning, so both must stay alive while the dialog runs. The dialog's result is not used.
void TTrueTypeFontManager::PrintFontOverview(const TPrintOverviewOptions& aOptions) {
    TPrintAbortRequest request;
    request.Caption = u"Printing";
    request.PrintOverviewOptions = aOptions;
    request.FontContainer = fFontContainer.get();
    request.SelectedGlyphList = fSelectedGlyphList.get();
    request.FileName = fFileName;
    ShowDialogRequest(request);
}

// Calculates the values anew on each call and returns one line per value, in the order printed.
std::vector<std::u16string> TTrueTypeFontManager::FontPropertiesReport() {
    const TCalculatedProperties p = fFontContainer->CalcCalculatedProperties(nullptr);
    // Top is reported as the Y minimum and Bottom as the Y maximum, so this rectangle is read with
    // y growing upwards, unlike the page coordinates in PrintGlyphPage.
    const TDoubleRect& box = p.BoundingBoxInfo.BoundingBox;
    return {
        ReportLine(u"NumGlyphs", fFontContainer->Count()),
        ReportLine(u"MaxPoints", p.MaxPoints),
        ReportLine(u"MaxContours", p.MaxContours),
        ReportLine(u"MaxCompositePoints", p.MaxCompositePoints),
        ReportLine(u"MaxCompositeContours", p.MaxCompositeContours),
        ReportLine(u"MaxComponentElements", p.MaxComponentElements),
        ReportLine(u"MaxComponentDepth", p.MaxComponentDepth),
        ReportLine(u"MaxSizeOfInstructions", p.MaxSizeOfInstructions),
        ReportLine(u"X Minimum for all glyph bounding boxes", RoundToInt(box.Left)),
        ReportLine(u"X Maximum for all glyph bounding boxes", RoundToInt(box.Right)),
        ReportLine(u"Y Minimum for all glyph bounding boxes", RoundToInt(box.Top)),
        ReportLine(u"Y Maximum for all glyph bounding boxes", RoundToInt(box.Bottom)),
        ReportLine(u"AdvanceWidthMax", p.AdvanceWidthMax),
        ReportLine(u"MinLeftSideBearing", p.MinLeftSideBearing),
        ReportLine(u"MinRightSideBearing", p.MinRightSideBearing),
        ReportLine(u"xMaxExtent", p.MaxXExtent),
        ReportLine(u"FirstCharIndex", p.FirstCharacterIndex),
        ReportLine(u"LastCharIndex", p.LastCharacterIndex),
    };
}

void TTrueTypeFontManager::PrintFontProperties() {
    TTextPrintJob job;
    job.Title = Format(u"Font Properties - %s", {fFileName});
    // ReportLine pads with spaces, so the colons line up only in a fixed-width font.
    job.FontFamily = u"Courier New";
    job.FontSizePoints = 12;
    for (const std::u16string& line : FontPropertiesReport()) {
        job.Text += line;
        job.Text += u'\n';
    }
    PrintTextJob(job);
}

// Reads the metrics first, then begins the document and draws in layers: the outline, the grid,
// the bearings, the baseline and last the two text lines. Later strokes cover earlier ones, so the
// order matters.
void TTrueTypeFontManager::PrintGlyphPage(TBaseGlyphLayer* aLayer, const TPrintGlyphOptions& aOptions) {
    if (aLayer == nullptr) {
        return;
    }
    const int32_t unitsPerEm = fFontContainer->GlobalMetrics()->fUnitsPerEm;
    // The scale below divides by this value, and the grid loops need a positive step to end.
    // Raising here also comes before any document is begun.
    if (unitsPerEm <= 0) {
        throw EFontManagerException(Format(u"A font with %d units per em cannot be printed", {unitsPerEm}));
    }
    // One em is 4000 dots (6.67 inches at 600 dots per inch) whatever the font's units per em.
    const double scale = 1000.0 / unitsPerEm * 4;
    TOutlineMetrics& metrics = *aLayer->Metrics();
    const int32_t leftSideBearing = metrics.IntValueLSB();
    const int32_t advanceWidth = metrics.IntValueAW();
    TOutlineBase& outline = *aLayer->Outline();
    const TDoubleRect ink = outline.BoundingBoxInk();

    std::unique_ptr<TPrinter> printer = CreatePrinter();
    TPrintJobSetup setup;
    setup.Title = u"Quillmoor - " + WithoutFolder(fFileName) + u" - Glyph";
    setup.DpiX = kPrinterDpi;
    setup.DpiY = kPrinterDpi;
    // Returning here leaves no document to end, which is why the scope object is created only
    // afterwards.
    if (!printer->BeginDoc(setup)) {
        return;
    }
    const TPrintDocumentScope document(*printer);
    const int32_t pageWidth = printer->PageWidth();
    const int32_t pageHeight = printer->PageHeight();
    // Centres the advance width, then shifts so that the ink starts one left side bearing inside
    // it. With a scale of 4, a page 4960 dots wide and an advance of 600, the left edge is (4960 -
    // 2400) / 2 = 1280. If the ink starts at 80 and the bearing is 50, the origin moves left by
    // 120 to 1160.
    const int32_t originX =
        (pageWidth - RoundToInt(advanceWidth * scale)) / 2 - RoundToInt((ink.Left - leftSideBearing) * scale);
    // The baseline lies three quarters down the page: at 5262 on a page 7016 dots high.
    const int32_t originY = RoundToInt(pageHeight * 0.75);

    TOutlineDrawOptions options;
    // Must come before the assignments below, which replace some of the options it sets. The pen
    // width and node radii are in dots.
    InitOutlineDrawOptions(options, kPrinterDpi, false);
    options.PenWidth = 8;
    options.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    options.FillOutline = aOptions.FillOutlines;
    options.ShowNodes = aOptions.PrintPoints;
    options.NodeRadiusOn = 12;
    options.NodeRadiusOff = 9;
    TOutlinePositionScaleTransformData transform;
    transform.Layer = aLayer;
    // The grid, bearings and baseline are placed from the same origin and scale; change them
    // together or the guides no longer fit the outline.
    transform.Origin = {static_cast<float>(originX), static_cast<float>(originY)};
    transform.Scale = scale;

    TCanvas& canvas = printer->Canvas();
    aLayer->DrawOnBitmap(canvas, options, transform);

    // The grid of tenths of an em, the side bearings and the baseline, over the outline in light lines.
    constexpr uint32_t kGridColor = 0xFFC0C0C0;
    constexpr uint32_t kGuideColor = 0xFF808080;
    constexpr float kGuideWidth = 4;
    if (aOptions.PrintGrid) {
        // The units per em cancel out, so the step comes to 400 dots for every font: 2048 / 10 *
        // (4000 / 2048).
        const double step = unitsPerEm / 10.0 * scale;
        const auto width = static_cast<float>(pageWidth);
        const auto height = static_cast<float>(pageHeight);
        // Starts at the first grid position on the page that is a whole number of steps from the
        // origin. An origin of 1280 gives 1280 - 3 * 400 = 80, so the fourth line falls on the
        // origin. Rounding down also serves a negative origin: -100 gives 300.
        for (double x = originX - std::floor(originX / step) * step; x < pageWidth; x += step) {
            canvas.StrokeLine({static_cast<float>(x), 0}, {static_cast<float>(x), height}, kGridColor, 2, 1);
        }
        // The same for the baseline: 5262 gives a first line at 62, and the fourteenth falls on
        // the baseline.
        for (double y = originY - std::floor(originY / step) * step; y < pageHeight; y += step) {
            canvas.StrokeLine({0, static_cast<float>(y)}, {width, static_cast<float>(y)}, kGridColor, 2, 1);
        }
    }
    if (aOptions.PrintBearings) {
        const auto height = static_cast<float>(pageHeight);
        // The width is rounded by itself, as for the origin, so the two lines stand exactly the
        // rounded advance apart.
        const auto right = static_cast<float>(originX + RoundToInt(advanceWidth * scale));
        canvas.StrokeLine({static_cast<float>(originX), 0}, {static_cast<float>(originX), height},
                          kGuideColor, kGuideWidth, 1);
        canvas.StrokeLine({right, 0}, {right, height}, kGuideColor, kGuideWidth, 1);
    }
    // Drawn once when either option is set, and after the grid so that the wider, darker line
    // covers the grid line at the same height.
    if (aOptions.PrintGrid || aOptions.PrintBearings) {
        canvas.StrokeLine({0, static_cast<float>(originY)},
                          {static_cast<float>(pageWidth), static_cast<float>(originY)}, kGuideColor,
                          kGuideWidth, 1);
    }

    TTextSettings text;
    // 72 points at 600 dots per inch.
    text.FontSize = 72.0f * kPrinterDpi / 72.0f;
    text.HorzAlign = TTextAlign::taLeading;
    text.VertAlign = TTextAlign::taLeading;
    TGlyphContainer* glyph = aLayer->Glyph();
    // Without a glyph the heading is still printed, with nothing after the dash.
    const std::u16string glyphName = glyph != nullptr ? glyph->Name() : std::u16string();
    canvas.FillText({static_cast<float>(kPageMargin), static_cast<float>(kPageMargin),
                     static_cast<float>(pageWidth - kPageMargin), static_cast<float>(pageHeight)},
                    Format(u"%s - %s", {fFileName, glyphName}), text, 1);
    // The settings are used again with only the vertical alignment changed, which moves this line
    // to the bottom of the page.
    text.VertAlign = TTextAlign::taTrailing;
    canvas.FillText(
        {static_cast<float>(kPageMargin), 0, static_cast<float>(pageWidth - kPageMargin),
         static_cast<float>(pageHeight)},
        Format(u"Number of glyphs: %d, number of contours: %d, number of points: %d.",
               {outline.NumberOfComponentsElements(), outline.NumberOfContours(), outline.NumberOfPoints()}),
        text, 1);
}

} // namespace qm
