// The actions that append elements to a layer: elements the caller supplies (pasted outlines, contours
// of vector graphics), copies of the selected elements, and the outlines of imported files.

#include "actions/outline_actions.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/application_settings.h"
#include "foundation/system_utils.h"
#include "geometry/outline_contours.h"
#include "graphicsimport/bitmap_tracer.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/eps_document.h"
#include "graphicsimport/pdf_document.h"
#include "graphicsimport/picture_loading.h"
#include "graphicsimport/svg_converter.h"
#include "graphicsimport/tracing_settings.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/selection_boxes.h"
#include "platform/canvas_bitmap.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sources/ufo_importer.h"
#include "ui/dialogs/progress_thread.h"
#include "variation/font_masters.h"
#include "variation/variation_metrics.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr std::u16string_view kVectorFormatNotSupported = u"Vector data format not supported.";
constexpr std::u16string_view kVectorFormatInvalid =
    u"Vector data format is either not valid or contains unsupported features.";
// The first %s takes the file name and the second the message of the exception, in the order
// ImportFile passes them.
constexpr std::u16string_view kImportFailedQuestion =
    u"The file “%s” could not be imported: %s\n\nDo you want to visit the support forum for tips on "
    u"importing images?";
constexpr TSnippetRec kImportFromImage{u"Import.FromImage", u"Import from image"};

// Reports a damaged undo or redo record. aLimit is the last value allowed, so undo passes Count()
// - 1, while redo passes the count itself because inserting at the end is valid there.
[[noreturn]] void RaiseAddRecordError(const char16_t* aField, int64_t aValue, int64_t aLimit) {
    throw EReadError(Format(u"Add elements record: %s %d is outside 0..%d", {aField, aValue, aLimit}));
}

// The visual box of the paths: x and y from their smallest to their largest; false without ink.
bool PathsBox(const TOutlineElements& aElements, double& aMinX, double& aMinY, double& aMaxX, double& aMaxY) {
    // Stays false until a path with content is met. The four results are left untouched in that
    // case, which is why callers set them to 0 and test the return value.
    bool found = false;
    for (int32_t i = 0; i < aElements.Count(); ++i) {
        // Elements that aren't paths, and empty paths, don't take part in the box.
        const TOutlinePath* path = aElements[i]->AsPath();
        if (path == nullptr || path->IsEmpty()) {
            continue;
        }
        const TDoubleRect box = path->VisualBoundingBox();
        // Top may be the larger or the smaller y, depending on the direction of the axis, so both
        // are put in order: Top 700 and Bottom -10 give -10 and 700.
        const double top = std::min(box.Top, box.Bottom);
        const double bottom = std::max(box.Top, box.Bottom);
        if (!found) {
            // The first box is taken over as it is. Starting from 0 instead would pull the origin
            // into the box of a drawing that lies away from it.
            aMinX = box.Left;
            aMaxX = box.Right;
            aMinY = top;
            aMaxY = bottom;
            found = true;
        } else {
            aMinX = std::min(aMinX, box.Left);
            aMaxX = std::max(aMaxX, box.Right);
            aMinY = std::min(aMinY, top);
            aMaxY = std::max(aMaxY, bottom);
        }
    }
    return found;
}

// Elements for which AsPath gives null keep their position and scale.
void TransformPaths(TOutlineElements& aElements, const TCM& aMatrix) {
    for (int32_t i = 0; i < aElements.Count(); ++i) {
        if (TOutlinePath* path = aElements[i]->AsPath()) {
            path->TransMatrix(aMatrix);
        }
    }
}

std::u16string LowerExtension(const std::u16string& aFileName) {
    const size_t slash = aFileName.find_last_of(u'/');
    const size_t dot = aFileName.find_last_of(u'.');
    // A dot before the last slash belongs to a folder: "/fonts.old/logo" has no extension, while
    // "/fonts/Logo.SVG" gives ".svg", with the dot.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) {
        return {};
    }
    return LowerCase(std::u16string_view(aFileName).substr(dot));
}

// Goes through a temporary contour list and appends to aInto, so elements already there are kept.
void ContentStreamToElements(const TMemoryStream& aContent, bool aRelativeCurve, TOutlineElements& aInto) {
    TOutlineContours contours;
    ConvertContentStreamToContours(aContent, contours, aRelativeCurve);
    aInto.AddContours(contours);
}

} // namespace

// ---- the shared adding

TAppSettings& TActionOutlineAddElementsBase::Settings() {
    // Settings given from outside come first. Otherwise one own object is created at the first
    // call and kept, so that values PerformExchangeTransform writes for one file are still there
    // for the next.
    if (fAppSettings != nullptr) {
        return *fAppSettings;
    }
    if (!fOwnSettings) {
        fOwnSettings = std::make_unique<TAppSettings>();
    }
    return *fOwnSettings;
}

// Scales and moves imported paths into font units using the VectorImageEPS settings. It also
// writes to these settings: after a reset, the scale and origin fitted to the first drawing are
// stored, so later drawings get the same ones and keep their sizes relative to each other.
void TActionOutlineAddElementsBase::PerformExchangeTransform(TOutlineElements& aElements) {
    TAppSettings& settings = Settings();
    TFontContainer* font = FontContainer();
    const double unitsPerEm = font != nullptr ? font->GlobalMetrics()->fUnitsPerEm : 1000;
    // A scale of no size (a damaged setting) would flatten the drawing to a point.
    double c = settings.VectorImageEPSPixelsPerEm > 0 ? unitsPerEm / settings.VectorImageEPSPixelsPerEm : 1;
    if (settings.VectorImageEPSReset) {
        // The reset is used up here; were the flag left set, the next drawing would be fitted anew
        // with its own scale.
        settings.VectorImageEPSReset = false;
        settings.VectorImageEPSPixelsPerEm = 512;
        settings.VectorImageEPSOriginX = 100;
        settings.VectorImageEPSOriginY = 600;
        double minX = 0;
        double minY = 0;
        double maxX = 0;
        double maxY = 0;
        // A drawing less than one unit high isn't fitted, which also keeps the division below away
        // from zero.
        if (PathsBox(aElements, minX, minY, maxX, maxY) && maxY - minY >= 1) {
            double capHeight = 0;
            if (font != nullptr && font->FontMasters()->DefaultMaster() != nullptr) {
                const std::unique_ptr<TMetricsInstance> metrics =
                    font->FontMasters()->MetricsNeeded(font->FontMasters()->DefaultMaster());
                capHeight = metrics->Metrics()->f_cpht;
            }
            // Without a cap height the drawing keeps the scale it came with rather than collapsing to
            // a point.
            const double fitted = capHeight / (maxY - minY);
            // Makes the drawing as high as the capitals. With a cap height of 700, a drawing 350
            // high gets c = 2, and at 1000 units per em 500 is stored; the next call computes 1000
            // / 500 and arrives at 2 again.
            if (std::fabs(fitted) > 1e-4) {
                c = fitted;
                settings.VectorImageEPSPixelsPerEm = unitsPerEm / c;
                settings.VectorImageEPSOriginX = minX;
                settings.VectorImageEPSOriginY = minY;
            }
        }
    }
    TCM matrix;
    // The origin is multiplied by c because the shift is counted in scaled units: with c = 2 and
    // an origin of 50, x = 50 becomes 100 - 100 = 0.
    MakeMatrix(matrix, -c * settings.VectorImageEPSOriginX, -c * settings.VectorImageEPSOriginY, c, c, 0, 0);
    TransformPaths(aElements, matrix);
    if (settings.VectorImageEPSForceRepositioning) {
        double minX = 0;
        double minY = 0;
        double maxX = 0;
        double maxY = 0;
        // The box is measured again because the paths have just been scaled and moved. The second
        // move brings its smallest x and y to 0, whatever origin the settings hold.
        if (PathsBox(aElements, minX, minY, maxX, maxY)) {
            TCM move;
            InitTranslationMatrix(move, -minX, -minY);
            TransformPaths(aElements, move);
        }
    }
}

// Appends copies of the elements to the layer, selects them and writes the layer's undo record: a
// flag byte, followed by the new indices if the flag is 1. Both ways out write the flag, since
// UndoLayerHook starts by reading one.
void TActionOutlineAddElementsBase::AddElementsToLayer(TGlyphLayerMaster* aLayer,
                                                       const TOutlineElements* aElements, TStream& aStream) {
    TGlyphLayerSelection* selection = aLayer->Selection();
    if (aElements == nullptr || aElements->Count() == 0) {
        selection->ClearSelections();
        WriteLittleEndian<uint8_t>(aStream, 0);
        return;
    }
    TOutlineElements& elements = aLayer->Outline()->Elements();
    // Appending leaves existing indices alone, so the new elements run from here to the end: a
    // layer with 3 elements that gets 2 more has 3 and 4 as the new ones.
    const int32_t start = elements.Count();
    elements.AddElements(*aElements);
    if (fFixContourDirection) {
        elements.CorrectContourDirections(start);
    }
    // Must come before the new indices are selected. The element selection is saved as the list of
    // added elements, so an older index left in it would make undo delete an element that was
    // there before.
    selection->ClearSelections();
    for (int32_t i = start; i < elements.Count(); ++i) {
        selection->AddElementSelection(i);
    }
    WriteLittleEndian<uint8_t>(aStream, 1);
    selection->ElementSelection()->SaveToStream(aStream);
    aLayer->SelectionBoundingBoxes()->ResetControlPointContour();
    aLayer->Outline()->Changed();
}

// Takes the added elements out again and writes the redo record: the flag, the indices and then
// the data of the elements, which the undo record doesn't hold.
void TActionOutlineAddElementsBase::UndoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn,
                                                  TStream& aStreamOut) {
    const uint8_t flag = ReadLittleEndian<uint8_t>(aStreamIn, u"added flag");
    WriteLittleEndian<uint8_t>(aStreamOut, flag);
    if (flag == 0) {
        return;
    }
    TOutlineElements& elements = aLayer->Outline()->Elements();
    TElementSelection added;
    added.LoadFromStream(aStreamIn);
    // The order matters for redo, which reads the elements in the order of the indices and inserts
    // them from low to high.
    added.SortByIndex();
    // The whole list is checked before an element is written or deleted, so a damaged record
    // raises an error while the layer is still unchanged.
    for (int32_t index : added) {
        if (index < 0 || index >= elements.Count()) {
            RaiseAddRecordError(u"element index", index, elements.Count() - 1);
        }
    }
    added.SaveToStream(aStreamOut);
    // Has to happen before the deletion, while the indices still point at the elements.
    for (int32_t index : added) {
        WriteElementWithKind(aStreamOut, *elements[index]);
    }
    elements.DeleteElements(added);
    aLayer->Selection()->ClearSelections();
    aLayer->Outline()->Changed();
}

// Puts the elements back from the redo record and writes the flag and indices once more, in the
// form UndoLayerHook reads, so undo and redo can alternate.
void TActionOutlineAddElementsBase::RedoLayerHook(TGlyphLayerMaster* aLayer, TStream& aStreamIn,
                                                  TStream& aStreamOut) {
    const uint8_t flag = ReadLittleEndian<uint8_t>(aStreamIn, u"added flag");
    WriteLittleEndian<uint8_t>(aStreamOut, flag);
    if (flag == 0) {
        return;
    }
    TOutlineElements& elements = aLayer->Outline()->Elements();
    TElementSelection added;
    added.LoadFromStream(aStreamIn);
    added.SortByIndex();
    // Elements are first read into this temporary list; if reading fails halfway, the layer hasn't
    // been touched.
    TOutlineElements stored(aLayer->Outline());
    int32_t count = elements.Count();
    for (int32_t i = 0; i < added.Count(); ++i) {
        // Ascending and distinct: each index at most the count the list has reached by then.
        if (added[i] < 0 || added[i] > count || (i > 0 && added[i] == added[i - 1])) {
            RaiseAddRecordError(u"element index", added[i], count);
        }
        ++count;
        ReadElementWithKind(aStreamIn, stored, u"Add elements record");
    }
    added.SaveToStream(aStreamOut);
    TGlyphLayerSelection* selection = aLayer->Selection();
    selection->ClearSelections();
    // Inserting from low to high puts an element straight at its final index, because later
    // inserts lie behind it.
    for (int32_t i = 0; i < added.Count(); ++i) {
        const TOutlineElement* from = stored[i];
        // The curve type here is just what InsertPath needs to create a path; the stored element's
        // data is copied over it afterwards.
        TOutlineElement* inserted =
            from->ElementType() == TElementType::etPath
                ? static_cast<TOutlineElement*>(elements.InsertPath(added[i], TBezierCurve::bcQuadraticTTF))
                : static_cast<TOutlineElement*>(elements.InsertComponent(added[i]));
        CopyElementData(*from, *inserted);
    }
    elements.Changed();
    // Selecting waits until the inserts are done, when the indices are final.
    for (int32_t index : added) {
        selection->AddElementSelection(index);
    }
    aLayer->Outline()->Changed();
}

// ---- add elements

TActionOutlineAddElements::TActionOutlineAddElements(TFontContainer* aFontContainer, TActionType aActionType,
                                                     TSelectionTarget aTarget)
    : TActionOutlineAddElementsBase(aFontContainer, aActionType, aTarget) {}

TActionOutlineAddElements::~TActionOutlineAddElements() = default;

// Builds the list that PerformLayerHook adds to the layers, so conversion and scaling are done
// once and not per layer.
void TActionOutlineAddElements::Prepare() {
    // Dropping the earlier result makes a repeated call start from the caller's elements instead
    // of converting and scaling a list twice.
    fPrepared.reset();
    if (fOutlineElements == nullptr) {
        return;
    }
    // The caller's elements may be a glyph's own: they are converted on a copy.
    fPrepared = std::make_unique<TOutlineElements>(fOutlineElements->fParent);
    for (int32_t i = 0; i < fOutlineElements->Count(); ++i) {
        fPrepared->AddCopy(*(*fOutlineElements)[i]);
    }
    switch (fPreferredOutlineFormat) {
    case TPreferredBezierCurve::pbcQuadraticTTF:
        fPrepared->SetAllBezierCurves(TBezierCurve::bcQuadraticTTF, 0.5);
        break;
    case TPreferredBezierCurve::pbcCubicCFF:
        fPrepared->SetAllBezierCurves(TBezierCurve::bcCubicCFF, 0.5);
        break;
    // Other preferences keep the curve types the elements came with.
    default:
        break;
    }
    if (fPerformExchangeTransform) {
        PerformExchangeTransform(*fPrepared);
    }
}

void TActionOutlineAddElements::PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) {
    // Without a prepared list this falls back to fOutlineElements; if that is null too,
    // AddElementsToLayer writes a record with flag 0.
    const TOutlineElements* elements = fPrepared != nullptr ? fPrepared.get() : fOutlineElements;
    // An excluded layer is still passed on, with null, so that it gets its flag byte in the stream
    // as well.
    AddElementsToLayer(aLayer, IncludeLayer(aLayer) ? elements : nullptr, aStream);
}

// ---- duplicate elements

bool TActionOutlineDuplicateElements::IncludeLayer(TGlyphLayerMaster* aLayer) {
    return aLayer->Outline()->HasContours();
}

void TActionOutlineDuplicateElements::PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) {
    const TOutlineElements& elements = aLayer->Outline()->Elements();
    // The copies are collected apart from the layer's list, so that list doesn't grow while its
    // elements are being read.
    TOutlineElements copies(aLayer->Outline());
    for (int32_t index : *fElementSelection) {
        // The selection belongs to the action, not to this layer, so an index may lie beyond the
        // elements the layer has; it is passed over.
        if (elements.ValidIndex(index)) {
            copies.AddCopy(*elements[index])->MoveElement(fOffset.X, fOffset.Y);
        }
    }
    AddElementsToLayer(aLayer, &copies, aStream);
}

// ---- import from files

void TActionOutlineImportFromFiles::SkipLayer() {
    // With one file per layer, a skipped layer uses up its file. If the second of three layers is
    // skipped, the third still gets the third file.
    if (fOnePerLayer) {
        ++fIndex;
    }
}

void TActionOutlineImportFromFiles::PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) {
    TOutlineElements imported(aLayer->Outline());
    if (fOnePerLayer) {
        // The index moves on before the import, so it counts layers and not successful imports.
        const int32_t index = fIndex++;
        // The range is tested first, which keeps fFiles from being read past its end; having more
        // layers than files aborts the action.
        if (index < 0 || index >= static_cast<int32_t>(fFiles.size()) ||
            !ImportFile(fFiles[static_cast<size_t>(index)], aLayer, imported)) {
            fAborted = true;
        }
    } else {
        for (const std::u16string& file : fFiles) {
            if (!ImportFile(file, aLayer, imported)) {
                fAborted = true;
                break;
            }
        }
    }
    // After a failure the elements collected so far are dropped with the local list, even those of
    // files that were read. The layer stays as it was, and its record says that nothing was added.
    if (fAborted) {
        WriteLittleEndian<uint8_t>(aStream, 0);
        return;
    }
    AddElementsToLayer(aLayer, &imported, aStream);
}

// Chooses the reader by extension and turns exceptions into a result: true lets the import go on,
// false makes PerformLayerHook abort.
bool TActionOutlineImportFromFiles::ImportFile(const std::u16string& aFileName, TGlyphLayerMaster* aLayer,
                                               TOutlineElements& aElements) {
    const std::u16string extension = LowerExtension(aFileName);
    try {
        if (extension == u".glif") {
            TUFOImporter importer(FontContainer(), u"");
            // Writes straight into aElements, without the exchange transform that vector files go
            // through.
            importer.ProcessSingleGlyph(aElements, aLayer->GlyphIndex(), aFileName);
            return true;
        }
        if (extension == u".svg" || extension == u".ai" || extension == u".pdf" || extension == u".eps" ||
            extension == u".ps") {
            return ImportVectorFile(aFileName, extension, aElements);
        }
        // Takes every other extension, including none, so an unknown kind of file is tried as a
        // picture.
        return ImportRasterFile(aFileName, aElements);
    } catch (const EAbort&) {
        // An abort ends the import without a message, unlike the errors below.
        return false;
    } catch (const Exception& e) {
        const TModalResult answer =
            ShowMessageDialog(Format(kImportFailedQuestion, {aFileName, e.Message()}), TMsgDlgType::mtError,
                              TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0);
        // The answer decides about the forum page alone; the import counts as failed either way.
        if (answer == mrYes) {
            TSystemUtils::LaunchFile(Settings().SupportForumAddress);
        }
        return false;
    }
}

bool TActionOutlineImportFromFiles::ImportVectorFile(const std::u16string& aFileName,
                                                     const std::u16string& aExtension,
                                                     TOutlineElements& aElements) {
    // Holds this file's elements apart from those of earlier files, which are already in aElements
    // and mustn't be scaled a second time.
    TOutlineElements part(aElements.fParent);
    bool readAsEPS = aExtension == u".eps" || aExtension == u".ps";
    if (aExtension == u".svg") {
        TSVGConverter converter;
        converter.LoadFromFile(aFileName);
        part.AddContours(converter.Contours());
    } else if (!readAsEPS) {
        TPSDocument document;
        document.LoadFromFile(aFileName);
        // The file isn't given up yet: it is opened again as EPS further down.
        if (!document.TheBoundingBoxValid) {
            // The page contents are used when they exceed 30 bytes and IllustratorStream has fewer
            // than 30. Sizes of 5000 and 0 choose the contents, while 5000 and 200 choose
            // IllustratorStream.
            readAsEPS = true;
        } else if (document.ContentsStream.Size() > 30 && document.IllustratorStream.Size() < 30) {
            ContentStreamToElements(document.ContentsStream, false, part);
        } else {
            TEPSDocument illustrator;
            illustrator.LoadFromStream(document.IllustratorStream);
            if (!illustrator.TheBoundingBoxValid) {
                // Nothing of this file can be read, but the files after it still can.
                ShowMessageDialog(kVectorFormatNotSupported, TMsgDlgType::mtError,
                                  TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
                return true;
            }
            ContentStreamToElements(illustrator.ContentsStream, illustrator.ProcessRelativeCurve, part);
        }
    }
    // A separate test and not an else, because the flag can also have been set above for an .ai or
    // .pdf file.
    if (readAsEPS) {
        TEPSDocument document;
        document.LoadFromFile(aFileName);
        if (!document.TheBoundingBoxValid) {
            // Caught in ImportFile, which shows this text in its question and aborts the import,
            // whereas the unsupported case above reports and goes on.
            throw EConvertError(std::u16string(kVectorFormatInvalid));
        }
        ContentStreamToElements(document.ContentsStream, document.ProcessRelativeCurve, part);
    }
    PerformExchangeTransform(part);
    aElements.AddElements(part);
    return true;
}

bool TActionOutlineImportFromFiles::ImportRasterFile(const std::u16string& aFileName,
                                                     TOutlineElements& aElements) {
    auto tracer = std::make_unique<TBitmapToContours>();
    TTracingOptions options;
    if (fShowUI) {
        std::optional<TTracingDialogResult> chosen = ShowTracingDialog(aFileName);
        // No result from the dialog means the user gave no options, and the import ends without an
        // error message.
        if (!chosen.has_value()) {
            return false;
        }
        options = chosen->Options;
        if (chosen->CopyPicture) {
            chosen->CopyPicture(tracer->ConversionBitmapOrg());
        }
    } else {
        // Without a user interface, the options come from the settings and the picture is loaded
        // directly from the file.
        options = LoadTracingDefaults(Settings());
        LoadImageFileToBitmap(tracer->ConversionBitmapOrg(), aFileName);
    }
    ApplyTracingOptions(*tracer, options);
    // The options must be applied and the bitmap filled by now, as this runs the tracer. Its
    // contours are taken over only if it succeeded, so a stopped run adds nothing.
    const TActionStatus status = RunWithProgressDialog(nullptr, *tracer, SnippetText(kImportFromImage));
    if (status.fResult != TActionResult::arSucceeded) {
        return false;
    }
    aElements.AddContours(tracer->Contours());
    return true;
}

// ---- factories

std::unique_ptr<TActionBase> CreateOutlineAddElements(TFontContainer* aFontContainer, TActionType aActionType,
                                                      TSelectionTarget aTarget) {
    // This function and the two below match TActionCreateFunction, so the action type table can
    // hold their addresses. The type is handed on to the action rather than fixed here.
    return std::make_unique<TActionOutlineAddElements>(aFontContainer, aActionType, aTarget);
}

std::unique_ptr<TActionBase> CreateOutlineImportFromFiles(TFontContainer* aFontContainer,
                                                          TActionType aActionType, TSelectionTarget aTarget) {
    return std::make_unique<TActionOutlineImportFromFiles>(aFontContainer, aActionType, aTarget);
}

std::unique_ptr<TActionBase> CreateOutlineDuplicateElements(TFontContainer* aFontContainer,
                                                            TActionType aActionType,
                                                            TSelectionTarget aTarget) {
    return std::make_unique<TActionOutlineDuplicateElements>(aFontContainer, aActionType, aTarget);
}

} // namespace qm
