#pragma once
// What the font manager's dialogs are given and what they hand back: one request per dialog class,
// shown through ShowDialog (platform/dialog_hooks.h) under the class name in its kDialogClass. The
// manager fills the inputs, the dialog (or a test's fake) fills the results before it answers mrOk;
// on any other answer the manager reads nothing back and changes nothing.
//
// Pointers in a request are the manager's and live for the call; a dialog edits only what a request
// says it may edit (the feature-set copy, the dialog's own lists).

#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/kinds/selection_modes.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/glyph_metrics.h"
#include "platform/dialog_hooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TAnchorClass;
class TAppSettings;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TOpenTypeFeatureSet;
class TSelectedGlyphList;
class TTagSettings;
class TTrueTypeFontManager;
class TUniVarSequences;

// The OpenType designer edits the copy of the feature set it is given.
struct TOpenTypeDesignerRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TOpenTypeDesignerForm";
    TTrueTypeFontManager* FontManager = nullptr;
    TOpenTypeFeatureSet* FeatureSet = nullptr;
    bool StartAutoKern = false;
};

struct TAnchorManagerRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TAnchorManagerForm";
    TOpenTypeFeatureSet* FeatureSet = nullptr;
};

// The dialog edits its own list of sequences, which starts as the font's, sorted by base character.
struct TUVSRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TUVSForm";
    TFontContainer* FontContainer = nullptr;
    TUniVarSequences* UniVarSequences = nullptr;
};

// The dialog edits its own tag settings, which start as the font's.
struct TTagsRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TTagsForm";
    TFontContainer* FontContainer = nullptr;
    TTagSettings* Tags = nullptr;
};

struct TFontPropertiesRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TFontPropertiesForm";
    TFontContainer* FontContainer = nullptr;
    std::u16string FileName;
    // Results: the tables the user deleted (not yet removed from the font), the glyph to select.
    std::vector<TTag> DeletedTableTags;
    int32_t SelectGlyphIndex = -1;
};

struct TAutoMetricsRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TAutoMetricsForm";
    TTrueTypeFontManager* FontManager = nullptr;
    // Results. The glyph range: 0 "All", 1 "Selected".
    TAutoMetricsOption AutoMetricsOption = TAutoMetricsOption::amoOpticalMetrics;
    int32_t GlyphRangeIndex = 0;
    TSelectionTarget Target = TSelectionTarget::stActiveLayer;
    TAutoMetricsData AutoMetricsData;
};

struct TUsedByRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TUsedByForm";
    TFontContainer* FontContainer = nullptr;
    const TSelectedGlyphList* SelectedGlyphList = nullptr;
    int32_t NewSelectedGlyph = -1;
};

struct TValidationWizardRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TValidationWizardForm";
    TTrueTypeFontManager* FontManager = nullptr;
    std::u16string FileName;
};

struct TAddCharactersRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TAddCharactersForm";
    TTrueTypeFontManager* FontManager = nullptr;
    int32_t CodePoint = 0;
    // Result: the chosen code points in the dialog's order.
    std::vector<int32_t> CharacterSelection;
};

struct TAddAnchorRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TFormAddAnchor";
    TOpenTypeFeatureSet* FeatureSet = nullptr;
    TGlyphContainer* Glyph = nullptr;
    TFontMaster* Master = nullptr;
    TCoordinatePoint Position;
    // Results.
    TAnchorClass* SelectedClass = nullptr;
    bool IsMark = false;
    int32_t ValueX = 0;
    int32_t ValueY = 0;
    int32_t ComponentIndex = 0;
};

struct TEditAnchorRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TFormEditAnchor";
    int32_t ValueX = 0;
    int32_t ValueY = 0;
};

// The yes/no warning with the check box "Don't show this warning again".
struct TWideWarningRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TWideWarningForm";
    std::u16string Caption;
    std::u16string Text;
    bool TwoButtons = true;
    // Result: false when the check box was ticked.
    bool ShowAgain = true;
};

struct TFormulaRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TFormulaForm";
    std::u16string Formula;
};

struct TInsertGlyphsRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TFormInsertGlyphs";
    TFontContainer* FontContainer = nullptr;
    // Results.
    TInsertGlyphOperation InsertGlyphOperation = TInsertGlyphOperation::igoByName;
    TInsertGlyphTarget InsertGlyphTarget = TInsertGlyphTarget::igtLast;
    std::vector<std::u16string> GlyphNames;
    int32_t GlyphCount = 0;
};

// Paste Special: which parts of the copied glyphs are pasted, and onto which glyphs. The dialog starts
// from the settings' last choice and stores its new one there on OK.
struct TPasteSpecialRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TPasteSpecialForm";
    TAppSettings* Settings = nullptr;
    // Whether the copied font is variable (the dialog shows the same choices either way).
    bool IsVariable = false;
    // Results.
    TPasteDestination Destination = TPasteDestination::pdSelection;
    TGlyphPropertyFlags GlyphOptions;
    TMetricsPropertyFlags MetricsOptions;
    TCharacterPropertyFlag CharacterOption = TCharacterPropertyFlag::cpfNone;
};

struct TGlyphNameRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TGlyphNameForm";
    TFontContainer* FontContainer = nullptr;
    const TSelectedGlyphList* SelectedGlyphList = nullptr;
    bool FreeEdit = false;
    // Results: the changed glyphs and, in parallel, their new names.
    std::vector<int32_t> Glyphs;
    std::vector<std::u16string> NewNames;
};

// ---- printing

struct TPrintOverviewOptions {
    bool PrintSelection = false;
};

struct TPrintGlyphOptions {
    bool PrintGrid = false;
    bool PrintBearings = false;
    bool PrintPoints = false;
    bool FillOutlines = false;
};

struct TPrintFontRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TPrintFontForm";
    bool AllowSelection = false;
    // Results. What to print: 0 "Glyphs", 1 "Properties".
    int32_t PrintWhatIndex = 0;
    TPrintOverviewOptions PrintOverviewOptions;
};

struct TPrintGlyphRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TPrintGlyphForm";
    bool AllowSelection = false;
    TPrintGlyphOptions PrintGlyphOptions;
};

// The print-abort dialog runs the overview print thread it is given the data of, shows its progress
// and lets the user cancel.
struct TPrintAbortRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TPrintAbortForm";
    std::u16string Caption;
    TPrintOverviewOptions PrintOverviewOptions;
    TFontContainer* FontContainer = nullptr;
    const TSelectedGlyphList* SelectedGlyphList = nullptr;
    std::u16string FileName;
};

// The new-font dialog: the template's style and outline format and the family name it made up.
struct TNewTrueTypeFontRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TNewTrueTypeFontForm";
    // Results. 1 Regular, 2 Italic, 3 Bold, 4 Bold Italic (GetFontSubfamily).
    int32_t FontSubfamily = 1;
    // rbOutlineFormatQuadratic: keep the template's TrueType outlines (else cubic).
    bool OutlineFormatQuadratic = false;
    // rbIncludeOutlines: keep the template's drawings (else only its glyph names and metrics).
    bool IncludeOutlines = true;
    std::u16string GeneratedFontFamilyName;
};

// The export settings of a project. Style: 0 the desktop page only, 1 the web page only, 2 every page,
// opening on the one used last. OK stores the settings in the project.
struct TExportSettingsRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TExportSettingsForm";
    TTrueTypeFontManager* FontManager = nullptr;
    int32_t Style = 2;
};

// The installed-fonts dialog; the chosen fonts as file name and member index, in list order.
struct TInstalledFontsRequest : TDialogRequest {
    static constexpr std::u16string_view kDialogClass = u"TInstalledFontsForm";
    struct TChosenFont {
        std::u16string FileName;
        int32_t FontIndex = -1;
    };
    std::vector<TChosenFont> ChosenFonts;
};

// Shows the dialog of the request's class.
template <class TRequest> TModalResult ShowDialogRequest(TRequest& aRequest) {
    return ShowDialog(TRequest::kDialogClass, aRequest);
}

} // namespace qm
