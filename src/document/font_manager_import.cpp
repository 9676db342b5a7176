// The font manager's import of outside artwork into the active layer: SVG, PDF and EPS/Illustrator
// data from the clipboard (mapped from the clipboard's vector space), the clipboard picture and the
// free-draw bitmap traced into contours, and files through the import action.

#include "actions/action_types.h"
#include "actions/outline_actions.h"
#include "document/clipboard_utils.h"
#include "document/font_manager.h"
#include "foundation/application_settings.h"
#include "foundation/garbage_collector.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/bitmap_tracer.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/eps_document.h"
#include "graphicsimport/pdf_document.h"
#include "graphicsimport/picture_loading.h"
#include "graphicsimport/svg_converter.h"
#include "graphicsimport/tracing_settings.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "ui/dialogs/progress_thread.h"

#include <memory>
#include <optional>

namespace qm {

namespace {

// Both vector routes, SVG and page content, pass this one caption to ActionOutlineAddContours,
// while the traced routes bring their own. The three texts after it are dialog messages and never
// reach an action.
constexpr std::u16string_view kImportVectorData = u"Import Vector Data";
constexpr std::u16string_view kNoVectorData = u"The clipboard does not contain supported vector data.";
constexpr std::u16string_view kInvalidVectorData =
    u"Vector data format is either not valid or contains unsupported features.";
constexpr std::u16string_view kNoContours = u"No contours found in the vector data.";
// These two go through SnippetText at the point of use, unlike the plain texts above, which are
// shown as they stand.
constexpr TSnippetRec kOpenFileImage{u"Dialogs.OpenFileImage", u"Open image file"};
constexpr TSnippetRec kGenerateContours{u"Dialogs.GenerateContours", u"Generating contours"};

// OK is the single button, so there is no answer to act on. Callers show the message and then
// return false themselves.
void ShowError(std::u16string_view aText) {
    ShowMessageDialog(aText, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

void ShowInformation(std::u16string_view aText) {
    ShowMessageDialog(aText, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

// Reads the first of the formats the clipboard holds, with the clipboard open only meanwhile.
template <size_t N>
void ReadClipboardFormat(TMemoryStream& aStream, const std::u16string_view (&aFormats)[N]) {
    // The open call stays outside the try block, so if it throws, no close is attempted for a
    // clipboard that was not opened here.
    OpenClipboardWithRetry();
    try {
        GetFirstClipboardStream(aStream, aFormats);
    } catch (...) {
        CloseClipboardQuietly();
        throw;
    }
    CloseClipboardQuietly();
    // Reading leaves the position wherever the last write ended. The rewind lets a caller hand the
    // stream straight to a parser; callers that care about an empty result test Size() instead.
    aStream.SetPosition(0);
}

} // namespace

// The first matching kind decides the outcome, and its result is returned even when it is false.
// With both SVG and a picture on the clipboard, an SVG without contours ends the import and the
// picture is not tried.
bool TTrueTypeFontManager::ImportGlyphOutlineFromClipBoard() {
    if (ClipboardHasSvgData()) {
        return ImportSVGFromClipBoard();
    }
    if (ClipboardHasEpsData()) {
        return ImportEPSFromClipBoard();
    }
    if (ClipboardHasPdfData()) {
        return ImportPDFFromClipBoard();
    }
    if (ClipboardHasPicture()) {
        return ImportImageFromClipBoard();
    }
    return false;
}

// BeginUpdate must be matched by exactly one EndUpdate, so the call appears on both the normal and
// the throwing path. An early return added inside the try block would skip both.
bool TTrueTypeFontManager::ImportSVGFromClipBoard() {
    BeginUpdate();
    bool added = false;
    try {
        TMemoryStream stream;
        ReadClipboardFormat(stream, kClipSvgFormats);
        added = ImportSVGFromStream(stream);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return added;
}

// Rewinds the stream itself, so the caller may pass it at any position. False means that nothing
// was added, either because the data could not be read, because it held no contours, or because
// the action reported false.
bool TTrueTypeFontManager::ImportSVGFromStream(TMemoryStream& aStream) {
    TSVGConverter converter;
    try {
        aStream.SetPosition(0);
        converter.LoadFromStream(aStream, u"Clipboard SVG");
    } catch (const Exception&) {
        // A document the reader cannot take is bad outside data, not a failure of the program.
        ShowError(kInvalidVectorData);
        return false;
    }
    // The document was read without error here, so the user gets an information message, and no
    // action is started for an empty contour list.
    if (converter.Contours().Count() == 0) {
        ShowInformation(kNoContours);
        return false;
    }
    // The contours belong to the local converter, which therefore has to stay alive until this
    // call returns.
    return ActionOutlineAddContours(std::u16string(kImportVectorData), converter.Contours(), true, false,
                                    TSelectionTarget::stActiveLayer);
}

bool TTrueTypeFontManager::ImportPDFFromClipBoard() {
    TMemoryStream stream;
    ReadClipboardFormat(stream, kClipPdfFormats);
    // Tested before parsing so that missing data and unreadable data give different messages.
    if (stream.Size() == 0) {
        ShowError(kNoVectorData);
        return false;
    }
    TPSDocument document;
    try {
        document.LoadFromStream(stream);
    } catch (const Exception&) {
        ShowError(kInvalidVectorData);
        return false;
    }
    // A load that did not throw is not enough: without a valid bounding box the document is
    // rejected before its content is converted.
    if (!document.TheBoundingBoxValid) {
        ShowError(kInvalidVectorData);
        return false;
    }
    // PDF content passes a fixed false for the relative curve flag, whereas the EPS route takes
    // the flag from its loaded document.
    return ImportContentStream(document.ContentsStream, false);
}

bool TTrueTypeFontManager::ImportEPSFromClipBoard() {
    TMemoryStream stream;
    ReadClipboardFormat(stream, kClipEpsImportFormats);
    return ImportEPSFromStream(stream);
}

bool TTrueTypeFontManager::ImportEPSFromStream(TMemoryStream& aStream) {
    aStream.SetPosition(0);
    TEPSDocument document;
    try {
        document.LoadFromStream(aStream);
    } catch (const Exception&) {
        ShowError(kNoVectorData);
        return false;
    }
    if (!document.TheBoundingBoxValid) {
        ShowError(kNoVectorData);
        return false;
    }
    return ImportContentStream(document.ContentsStream, document.ProcessRelativeCurve);
}

// Common last step of the PDF and EPS routes. The conversion has no try block around it, so an
// exception raised there passes through to the caller instead of becoming a message.
bool TTrueTypeFontManager::ImportContentStream(TMemoryStream& aContentStream, bool aRelativeCurve) {
    TOutlineContours contours;
    ConvertContentStreamToContours(aContentStream, contours, aRelativeCurve);
    if (contours.Count() == 0) {
        ShowInformation(kNoContours);
        return false;
    }
    return ActionOutlineAddContours(std::u16string(kImportVectorData), contours, true, false,
                                    TSelectionTarget::stActiveLayer);
}

bool TTrueTypeFontManager::ImportImageFromClipBoard() {
    TCanvasBitmap bitmap;
    try {
        // A false result ends the import silently. Only a picture load error is reported, using
        // the exception's own text.
        if (!PasteFromClipboard(bitmap)) {
            return false;
        }
    } catch (const EPictureLoadError& e) {
        ShowError(e.Message());
        return false;
    }
    return TraceImportImage(bitmap);
}

// The tracer is created before any other work and handed out through aTracer, so the caller owns
// it on success, on failure and when a later step throws. Bitmap and options must both be set
// before the run starts.
bool TTrueTypeFontManager::TraceBitmap(const TCanvasBitmap& aBitmap, const TTracingOptions& aOptions,
                                       const std::u16string& aCaption,
                                       std::unique_ptr<TBitmapToContours>& aTracer) {
    aTracer = std::make_unique<TBitmapToContours>();
    aTracer->ConversionBitmapOrg() = aBitmap;
    ApplyTracingOptions(*aTracer, aOptions);
    const TActionStatus status = RunWithProgressDialog(nullptr, *aTracer, SnippetText(kGenerateContours));
    // Any status other than success ends here without a message, and the layer is left as it was
    // because contours are added only below.
    if (status.fResult != TActionResult::arSucceeded) {
        return false;
    }
    return ActionOutlineAddContours(aCaption, aTracer->Contours(), false, false,
                                    TSelectionTarget::stActiveLayer);
}

// Uses the tracing defaults from the application settings, where free draw derives its options
// from a multiplier and a position. The tracer is simply destroyed on return.
bool TTrueTypeFontManager::TraceImportImage(const TCanvasBitmap& aBitmap) {
    std::unique_ptr<TBitmapToContours> tracer;
    return TraceBitmap(aBitmap, LoadTracingDefaults(AppSettings()), u"Import Image", tracer);
}

bool TTrueTypeFontManager::ImportFromFreeDraw(const TCanvasBitmap& aBitmap, double aMultiplier,
                                              const TPoint& aPosition, const std::u16string& aCaption) {
    // Declared outside the try block so that the handler can still reach it and pass it to the
    // collector before rethrowing.
    std::unique_ptr<TBitmapToContours> tracer;
    bool added = false;
    try {
        added = TraceBitmap(aBitmap, FreeDrawTracingOptions(aMultiplier, aPosition), aCaption, tracer);
    } catch (...) {
        // Still null if building the options threw before TraceBitmap ran, or if creating the
        // tracer failed.
        if (tracer != nullptr) {
            TGarbageCollector::Collect(std::move(tracer));
        }
        throw;
    }
    if (tracer != nullptr) {
        TGarbageCollector::Collect(std::move(tracer));
    }
    return added;
}

// Runs the import as an action: every option is copied into its fields first, since
// PerformSelectionAction receives nothing but the action.
bool TTrueTypeFontManager::ActionOutlineImportFromFiles(const std::vector<std::u16string>& aFiles,
                                                        bool aOnePerLayer, bool aShowUI) {
    auto action = CreateActionOf<TActionOutlineImportFromFiles>(*this, TActionType::atOutlineImportFromFiles,
                                                                TSelectionTarget::stActiveLayer);
    action->fFiles = aFiles;
    action->fOnePerLayer = aOnePerLayer;
    action->fShowUI = aShowUI;
    action->fFixContourDirection = false;
    action->fPreferredOutlineFormat = PreferredOutlineFormat();
    // The action gets a pointer to the live settings, not a snapshot.
    action->fAppSettings = &MutableAppSettings();
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::ImportImage() {
    TFileDialogRequest request;
    request.Title = SnippetText(kOpenFileImage);
    request.InitialFolder = AppSettings().OpenDialogInitialDirImportImage;
    request.Filter =
        u"All Files (*.*)|*.*|All Image Files|*.gif;*.tif;*.tiff;*.jpeg;*.jpe;*.jpg;*.jfif;*.bmp;*.png;*.emf;"
        u"*.wmf;*.glif;*.eps;*.ai;*.ps;*.pdf;*.svg|Windows Bitmap (*.bmp)|*.bmp|Graphics Interchange Format "
        u"(*.gif)|*.gif|JPEG File Format (*.jpg,*.jpeg,*.jfif,*.jpe)|*.jpg;*.jpeg;*.jfif;*.jpe|Portable "
        u"Network Graphics (*.png)|*.png|Tagged Image File Format (*.tif,*.tiff)|*.tif;*.tiff|Enhanced "
        u"Metafile (*.emf)|*.emf|Windows Metafile (*.wmf)|*.wmf|Glyph Interchange Format (*.glif)|*.glif|"
        u"Encapsulated PostScript (*.eps,*.ai,*.ps)|*.eps;*.ai;*.ps|Portable Document File (*.pdf)|*.pdf|"
        u"Scalable Vector Graphic (*.svg)|*.svg";
    request.FilterIndex = 2;
    const std::optional<std::u16string> chosen = ShowFileDialog(request);
    // A cancelled dialog and a name that no longer exists are treated alike: no message, and the
    // remembered folder stays unchanged.
    if (!chosen.has_value() || !FileExists(*chosen)) {
        return false;
    }
    const std::u16string& fileName = *chosen;
    // The folder is stored before the import runs, so it is remembered even if the import then
    // fails. For "/art/logo.svg" the last slash is at index 4 and "/art" is kept; a name without a
    // slash stores an empty folder.
    if (fAppSettings != nullptr) {
        const size_t slash = fileName.find_last_of(u'/');
        fAppSettings->OpenDialogInitialDirImportImage =
            slash == std::u16string::npos ? std::u16string() : fileName.substr(0, slash);
    }
    return ActionOutlineImportFromFiles({fileName}, false, true);
}

// The format check comes first, so without SVG data the clipboard is not opened for reading and
// the result is false.
bool TTrueTypeFontManager::ImportGlyphColorFromClipBoard(int32_t aGlyphIndex) {
    return ClipboardHasSvgData() && ImportSVGAsColorFromClipBoard(aGlyphIndex);
}

bool TTrueTypeFontManager::ImportSVGAsColorFromClipBoard(int32_t aGlyphIndex) {
    TMemoryStream stream;
    ReadClipboardFormat(stream, kClipSvgFormats);
    // An empty read returns false without a dialog, and no edit is recorded.
    if (stream.Size() == 0) {
        return false;
    }
    // Through the recorded SVG edit, so that undo brings the previous document back.
    return ColorSVGFromStream(u"Paste SVG", aGlyphIndex, stream);
}

} // namespace qm
