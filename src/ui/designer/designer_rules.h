#pragma once
// The OpenType designer window's rules that need no toolkit: its nestable update, lookup-change and
// feature brackets, the editor page of each lookup kind, the caption, the zoom box's texts, the language
// and encoding of an exported layout source, the help topics and the splitters' limits.

#include "languages/framework/compiler_type.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

class TEncoding;

// The pages of pcMain, in order.
inline constexpr int32_t kMainPageNone = 0;
inline constexpr int32_t kMainPageDesign = 1;
inline constexpr int32_t kMainPageFPSZ = 2;
inline constexpr int32_t kMainPageFPSS = 3;
inline constexpr int32_t kMainPageFPCV = 4;
inline constexpr int32_t kMainPageVariations = 5;

// The pages of pcEditor, in order.
inline constexpr int32_t kEditorPageNone = 0;
inline constexpr int32_t kEditorPageSingle = 1;
inline constexpr int32_t kEditorPagePair = 2;
inline constexpr int32_t kEditorPageMarkToBase = 3;
inline constexpr int32_t kEditorPageChainedContext = 4;
inline constexpr int32_t kEditorPageSimple = 5;
inline constexpr int32_t kEditorPageRevChainContext = 6;
inline constexpr int32_t kEditorPageCount = 7;

// The three brackets of the window. Every handler that changes page data runs inside an update bracket;
// operations that replace lookups or the whole feature set run inside a lookup-change bracket, during
// which the list painters are given no objects. The shown page is refreshed once, when the outermost
// bracket closes, and never while a lookup change is open: the end of the lookup change refreshes.
class TDesignerBrackets {
public:
    // The refresh of the shown page (RefreshActivePage) with its changed flag.
    std::function<void(bool aHasChanged)> fOnRefresh;

    void BeginUpdate();
    void EndUpdate(bool aHasChanged);
    void BeginLookupChange();
    void EndLookupChange();
    void BeginUpdateFeature();
    void EndUpdateFeature();

    int32_t UpdateCount() const { return fUpdateCount; }
    int32_t LookupChangeCount() const { return fLookupChangeCount; }
    int32_t UpdateFeatureCount() const { return fUpdateFeatureCount; }
    bool IsUpdating() const { return fIsUpdating; }
    bool IsLookupChanging() const { return fIsLookupChanging; }
    bool IsUpdatingFeature() const { return fIsUpdatingFeature; }

private:
    int32_t fUpdateCount = 0;
    bool fIsUpdating = false;
    int32_t fLookupChangeCount = 0;
    bool fIsLookupChanging = false;
    int32_t fUpdateFeatureCount = 0;
    bool fIsUpdatingFeature = false;
};

// Closes its bracket when it goes. While an exception unwinds the scope, a failing refresh is dropped
// so that the first error reaches the handler; otherwise the refresh's error propagates.
class TDesignerBracketGuard {
public:
    enum class TKind : uint8_t { bkUpdate, bkLookupChange, bkUpdateFeature };
    // An update bracket closes with aHasChanged unless SetHasChanged changes it.
    TDesignerBracketGuard(TDesignerBrackets& aBrackets, TKind aKind, bool aHasChanged = true);
    TDesignerBracketGuard(const TDesignerBracketGuard&) = delete;
    TDesignerBracketGuard& operator=(const TDesignerBracketGuard&) = delete;
    ~TDesignerBracketGuard() noexcept(false);

    void SetHasChanged(bool aValue) { fHasChanged = aValue; }

private:
    void Close();

    TDesignerBrackets& fBrackets;
    TKind fKind;
    bool fHasChanged;
    int fUncaught;
};

// The editor page (pcEditor index) of a lookup kind: 1 single, 2 pair, 3 the mark page (3, 4, 6, 7),
// 4 the rule page (5, 15), 5 the simple substitution page (11 to 14), 6 reverse chaining (17); 0 for
// any other kind (255 extension, 0 unknown).
int32_t EditorPageOfLookupKind(uint8_t aKind);

// The captions of the mark page's two lists and values (group) and of its glyph choosers (item), and
// whether its component index shows, for the kinds the mark page edits.
struct TMarkPageCaptions {
    std::u16string GroupFirst;
    std::u16string GroupSecond;
    std::u16string ItemFirst;
    std::u16string ItemSecond;
    bool ComponentIndexVisible = false;
};
// False for a kind the mark page does not edit.
bool MarkPageCaptionsOfLookupKind(uint8_t aKind, TMarkPageCaptions& aCaptions);

// "%s : %s (%s)" with the caption at creation, the lookup's name and its kind's name.
std::u16string DesignerLookupCaption(const std::u16string& aCaptionOrg, const std::u16string& aLookupName,
                                     const std::u16string& aKindName);

// The zoom box: items and their zooms.
inline constexpr double kZoomFactorMin = 0.001;
inline constexpr double kZoomFactorMax = 10.0;
double ClampZoomFactor(double aZoom);
// What the zoom setter shows: zoom x 100 without decimals from 9.99 on, else with two, then "%".
std::u16string ZoomFactorText(double aZoom);
// What Enter restores after a refused entry: no decimals only above 9.99.
std::u16string ZoomFactorRestoreText(double aZoom);
// The text of the box on Enter: trimmed, one trailing "%" dropped, a number in the fixed format. False
// for a negative or unreadable value; otherwise aZoom is the value / 100 (not yet clamped).
bool ReadZoomFactorText(std::u16string_view aText, double& aZoom);

// The language and encoding of an exported layout source by the file's extension, compared without
// regard to case: ".otlfd" otlfd in UTF-8, ".vtp" VOLT in ASCII, anything else the feature file in UTF-8.
// Only otlfd starts with the byte-order mark: feature-file compilers (feaLib) refuse one.
struct TDesignerExportKind {
    TOpenTypeCompilerType CompilerType = TOpenTypeCompilerType::dcFEA;
    const TEncoding* Encoding = nullptr;
    bool WriteBOM = false;
};
TDesignerExportKind DesignerExportKindOfFileName(std::u16string_view aFileName);

// The help topic of the "&Help" button: by the lookup under edit (kind 0: none), 353 on a
// feature-parameter page, 335 otherwise.
int32_t DesignerHelpTopic(uint8_t aLookupKind, bool aFeatureParameterPage);

// The tree column while splTop moves: the shared panel clamp between 0 and a third of the window's width
// (already in pixels, so the maximum is not scaled again).
int32_t ClampDesignerTreeWidth(int32_t aSize, int32_t aWindowWidth);
// The preview's height while splContent moves: at least 120 scaled from 96 DPI, at most a third of the
// window's width (the width, as the window has always measured it); the maximum wins when they cross.
int32_t ClampDesignerPreviewHeight(int32_t aPPI, int32_t aSize, int32_t aWindowWidth);

} // namespace qm
