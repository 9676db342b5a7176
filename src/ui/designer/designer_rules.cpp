/*
 * Holds the designer window's refresh brackets and the lookups and limits that its controls ask
 * for. The brackets count nested operations and hold back the refresh callback until neither an
 * update nor a lookup change is open; the guard ties one such bracket to a scope, also when an
 * exception leaves it. The remaining functions are stateless: they map a lookup kind to a page,
 * captions or a help topic, convert zoom values to text and back, choose an export format and
 * limit the splitters.
 */
#include "ui/designer/designer_rules.h"

#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "ui/dialogs/dialog_scaling.h"

#include <algorithm>

namespace qm {

// ---- brackets

void TDesignerBrackets::BeginUpdate() {
    ++fUpdateCount;
    fIsUpdating = true;
}

void TDesignerBrackets::EndUpdate(bool aHasChanged) {
    // The count before the decrement tells the outermost close (1) from an unmatched call (0),
    // which must not refresh.
    const int32_t before = fUpdateCount;
    if (fUpdateCount > 0) {
        --fUpdateCount;
    }
    try {
        // The count is already 0 here but fIsUpdating is still true, so handlers set off by the
        // refresh can see that they run inside an update. The callback must not open and close an
        // update bracket itself: that close would again count as the outermost one and call it
        // once more.
        if (before == 1 && fLookupChangeCount == 0 && fOnRefresh) {
            fOnRefresh(aHasChanged);
        }
    } catch (...) {
        // Clears the flag before the error goes on; otherwise a failed refresh would leave
        // IsUpdating() true with no bracket open.
        if (fUpdateCount == 0) {
            fIsUpdating = false;
        }
        throw;
    }
    if (fUpdateCount == 0) {
        fIsUpdating = false;
    }
}

void TDesignerBrackets::BeginLookupChange() {
    ++fLookupChangeCount;
    fIsLookupChanging = true;
}

void TDesignerBrackets::EndLookupChange() {
    if (fLookupChangeCount > 0) {
        --fLookupChangeCount;
    }
    if (fLookupChangeCount == 0) {
        fIsLookupChanging = false;
    }
    // If an update bracket is still open, its own close does the refresh instead. Whichever of the
    // two kinds closes last therefore refreshes, and here always with the changed flag set.
    if (fLookupChangeCount == 0 && fUpdateCount == 0 && fOnRefresh) {
        fOnRefresh(true);
    }
}

void TDesignerBrackets::BeginUpdateFeature() {
    ++fUpdateFeatureCount;
    fIsUpdatingFeature = true;
}

void TDesignerBrackets::EndUpdateFeature() {
    if (fUpdateFeatureCount > 0) {
        --fUpdateFeatureCount;
    }
    if (fUpdateFeatureCount == 0) {
        fIsUpdatingFeature = false;
    }
}

// The number of exceptions in flight is stored at entry, so that a guard created during unwinding
// can still tell a new exception from the one already under way.
TDesignerBracketGuard::TDesignerBracketGuard(TDesignerBrackets& aBrackets, TKind aKind, bool aHasChanged)
    : fBrackets(aBrackets), fKind(aKind), fHasChanged(aHasChanged), fUncaught(std::uncaught_exceptions()) {
    switch (fKind) {
    case TKind::bkUpdate:
        fBrackets.BeginUpdate();
        break;
    case TKind::bkLookupChange:
        fBrackets.BeginLookupChange();
        break;
    case TKind::bkUpdateFeature:
        fBrackets.BeginUpdateFeature();
        break;
    }
}

// Destructors are noexcept by default, and an error from the refresh would then end the program;
// noexcept(false) lets it reach the caller.
TDesignerBracketGuard::~TDesignerBracketGuard() noexcept(false) {
    if (std::uncaught_exceptions() > fUncaught) {
        try {
            Close();
        } catch (...) {
            // The error that unwinds this scope is the one the user is told.
        }
        return;
    }
    Close();
}

void TDesignerBracketGuard::Close() {
    switch (fKind) {
    case TKind::bkUpdate:
        fBrackets.EndUpdate(fHasChanged);
        break;
    case TKind::bkLookupChange:
        fBrackets.EndLookupChange();
        break;
    case TKind::bkUpdateFeature:
        fBrackets.EndUpdateFeature();
        break;
    }
}

// ---- pages and captions

int32_t EditorPageOfLookupKind(uint8_t aKind) {
    switch (aKind) {
    case 1:
        return kEditorPageSingle;
    case 2:
        return kEditorPagePair;
    case 3:
    // These four kinds are the ones MarkPageCaptionsOfLookupKind has captions for; the two
    // switches have to change together.
    case 4:
    case 6:
    case 7:
        return kEditorPageMarkToBase;
    case 5:
    case 15:
        return kEditorPageChainedContext;
    case 11:
    case 12:
    case 13:
    case 14:
        return kEditorPageSimple;
    case 17:
        return kEditorPageRevChainContext;
    default:
        return kEditorPageNone;
    }
}

// On false aCaptions is left as it was.
bool MarkPageCaptionsOfLookupKind(uint8_t aKind, TMarkPageCaptions& aCaptions) {
    switch (aKind) {
    case 3:
        aCaptions = {u"Base", u"Mark", u"Base", u"Mark", false};
        return true;
    case 4:
        aCaptions = {u"First Mark", u"Second Mark", u"First", u"Second", false};
        return true;
    case 6:
        aCaptions = {u"Ligature", u"Mark", u"Ligature", u"Mark", true};
        return true;
    case 7:
        aCaptions = {u"Exit", u"Entry", u"Exit", u"Entry", false};
        return true;
    default:
        return false;
    }
}

std::u16string DesignerLookupCaption(const std::u16string& aCaptionOrg, const std::u16string& aLookupName,
                                     const std::u16string& aKindName) {
    return Format(u"%s : %s (%s)", {aCaptionOrg, aLookupName, aKindName});
}

// ---- zoom

double ClampZoomFactor(double aZoom) {
    return std::clamp(aZoom, kZoomFactorMin, kZoomFactorMax);
}

namespace {

std::u16string PercentText(double aZoom, bool aWhole) {
    // Uses the same invariant settings as ReadZoomFactorText, so the text shown can be read back
    // whatever the user's locale.
    return FloatToStrF(aZoom * 100, TFloatFormat::ffFixed, 15, aWhole ? 0 : 2, InvariantFormatSettings()) +
           u"%";
}

} // namespace

std::u16string ZoomFactorText(double aZoom) {
    return PercentText(aZoom, aZoom >= 9.99);
}

std::u16string ZoomFactorRestoreText(double aZoom) {
    // Differs from ZoomFactorText at exactly 9.99, which gives "999.00%" here and "999%" there.
    return PercentText(aZoom, aZoom > 9.99);
}

bool ReadZoomFactorText(std::u16string_view aText, double& aZoom) {
    std::u16string text = Trim(aText);
    if (!text.empty() && text.back() == u'%') {
        text.pop_back();
    }
    double value = 0;
    if (!TryStrToFloat(text, value, InvariantFormatSettings()) || value < 0) {
        return false;
    }
    // Zero passes the check above, and "5000%" gives 50; ClampZoomFactor brings these to 0.001 and
    // 10.
    aZoom = value / 100;
    return true;
}

// ---- export

TDesignerExportKind DesignerExportKindOfFileName(std::u16string_view aFileName) {
    const size_t slash = aFileName.find_last_of(u"/\\");
    const size_t dot = aFileName.rfind(u'.');
    std::u16string extension;
    // A dot counts only after the last path separator, so "fonts.vtp/readme" has no extension and
    // falls through to the feature file.
    if (dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash)) {
        extension = UpperCase(aFileName.substr(dot));
    }
    if (extension == u".OTLFD") {
        return {TOpenTypeCompilerType::dcOTLFD, TEncoding::UTF8(), true};
    }
    if (extension == u".VTP") {
        return {TOpenTypeCompilerType::dcVOLT, TEncoding::ASCII(), false};
    }
    return {TOpenTypeCompilerType::dcFEA, TEncoding::UTF8(), false};
}

// ---- help and splitters

int32_t DesignerHelpTopic(uint8_t aLookupKind, bool aFeatureParameterPage) {
    // The page flag outranks the lookup kind.
    if (aFeatureParameterPage) {
        return 353;
    }
    switch (aLookupKind) {
    case 1:
        return 339;
    case 2:
        return 340;
    case 3:
    case 4:
    case 6:
        return 341;
    case 5:
    case 8:
    case 15:
    case 16:
    case 17:
        return 342;
    // Kind 7 shares the mark page with 3, 4 and 6 but has its own topic.
    case 7:
        return 352;
    default:
        return 335;
    }
}

int32_t ClampDesignerTreeWidth(int32_t aSize, int32_t aWindowWidth) {
    // The limits are window pixels already: the clamp is asked at 96 DPI so that it scales nothing.
    return ClampPanelSize(96, aSize, 0, aWindowWidth / 3);
}

int32_t ClampDesignerPreviewHeight(int32_t aPPI, int32_t aSize, int32_t aWindowWidth) {
    const int32_t minimum = ScaleFrom96DPI(120, aPPI);
    const int32_t maximum = aWindowWidth / 3;
    // The order of min and max settles crossed limits, for which std::clamp would be undefined. At
    // 96 DPI a window 300 wide has minimum 120 and maximum 100, and the result is 100.
    return std::min(std::max(aSize, minimum), maximum);
}

} // namespace qm
