#pragma once
// What the layout code editor decides without its window: the language a setting or an imported file
// selects, the source text shown for the model, the caption, the completion entries, the text-size
// bounds, the caret text of the status bar, the shortcuts, the search state shared by every editor of
// the run, the output list with the positions of its messages, and the ownership of compiled lookups.

#include "languages/framework/compiler_output.h"
#include "languages/framework/compiler_type.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TFontContainer;
class TOpenTypeFeatureSet;

// The languages' names in the language box and the caption, in TOpenTypeCompilerType order.
inline constexpr std::u16string_view kCompilerTypeNames[] = {u"OTLFD", u"FEA", u"VOLT"};

// The stored OpenTypeCompilerType: 0, 1 and 2 select their language, any other value keeps aCurrent.
TOpenTypeCompilerType CompilerTypeOfSetting(int32_t aValue, TOpenTypeCompilerType aCurrent);
// The language of an imported file by its extension, in any letter case: ".vtp" VOLT, ".fea" FEA, ".otlfd"
// otlfd (the designer exports otlfd under that extension); false for any other.
bool CompilerTypeOfFileName(std::u16string_view aFileName, TOpenTypeCompilerType& aType);

// "OpenType Layout Feature Code Editor - OTLFD" (" - FEA", " - VOLT").
std::u16string CodeEditorCaption(TOpenTypeCompilerType aType);

// The text the editor shows for the model: the lookup's source (empty for a lookup without items), or
// without a lookup the whole feature set's, headed by the font's display name and copyright; a whole
// layout that writes no text shows "script latn {" and "}".
std::u16string ModelSourceText(TOpenTypeCompilerType aType, TOpenTypeFeatureSet* aFeatureSet,
                               TFontContainer* aFontContainer, TAbstractFeatureSetLookup* aLookup);

// One entry of the completion list: what it shows and what choosing it inserts.
struct TCompletionEntry {
    std::u16string Display;
    std::u16string Insert;
    bool operator==(const TCompletionEntry&) const = default;
};
// Every glyph in glyph order ("name", or "name (code)" with the preferred code point in the user's code
// notation), then every glyph class but the one-glyph classes ("@name [a b c-e]", runs of three or more
// systematically named members written first-last).
std::vector<TCompletionEntry> CompletionEntries(TFontContainer* aFontContainer,
                                                TOpenTypeFeatureSet* aFeatureSet);
// The characters that end a token while the completion list is open.
inline constexpr std::u16string_view kCompletionEndCharacters = u"()[]. ";
inline constexpr int32_t kCompletionRows = 16;
inline constexpr int32_t kCompletionWidth = 560;

// The editor font's point size stays within 5 .. 63.
inline constexpr int32_t kMinTextSize = 5;
inline constexpr int32_t kMaxTextSize = 63;
bool AcceptsTextSize(int32_t aCurrent, int32_t aValue);
// The size a Ctrl+wheel step asks for: one up (wheel away from the user) or one down.
int32_t WheelTextSize(int32_t aCurrent, int32_t aWheelDelta);

// " %6d:%3d ", line and column.
std::u16string CaretPositionText(int32_t aLine, int32_t aColumn);

// The editor's commands that have shortcuts, and their keys in the portable text form.
enum class TCodeEditorCommand : uint8_t {
    cecCompile,
    cecSyntaxCheck,
    cecFind,
    cecFindNext,
    cecFindPrevious,
    cecReplace,
    cecCut,
    cecCopy,
    cecPaste,
    cecUndo,
    cecComplete
};
std::u16string_view CodeEditorShortcut(TCodeEditorCommand aCommand);

// The search and replace state every code editor of the run shares.
struct TCodeEditorSearchState {
    bool Backwards = false;
    bool CaseSensitive = false;
    bool FromCursor = false;
    bool SelectionOnly = false;
    bool WholeWords = false;
    bool RegularExpression = false;
    // Take the first search text from the caret (every Initialize sets it).
    bool TextAtCaret = false;
    std::u16string SearchText;
    std::u16string SearchTextHistory;
    std::u16string ReplaceText;
    std::u16string ReplaceTextHistory;
};
TCodeEditorSearchState& CodeEditorSearchState();

// The first search text: the selection when it lies on one line, else the word at the caret, else the
// previous search text.
std::u16string InitialSearchText(std::u16string_view aSelection, bool aSelectionOnOneLine,
                                 std::u16string_view aWordAtCaret, std::u16string_view aPrevious);

// The output list of one compile run: the formatted lines, the position attached to each line that has
// one, and which message moves the caret: the first error with a position of the run, once. Positions
// in another file than the edited source (a feature file's include) are not the editor's and are not
// kept.
class TCompilerOutputLog {
public:
    struct TAdded {
        std::u16string Text;
        // The line's position, none without one.
        const TLineColItem* Position = nullptr;
        // The caret goes to Position.
        bool JumpTo = false;
    };

    // Empties the list; the next positioned error moves the caret again.
    void Clear();
    TAdded Add(TCompilerMessageLevel aLevel, std::u16string_view aMessage, int32_t aLine, int32_t aCol,
               std::u16string_view aFileName = {});

    int32_t Count() const { return static_cast<int32_t>(fLines.size()); }
    const std::u16string& Line(int32_t aIndex) const { return fLines.at(static_cast<size_t>(aIndex)); }
    // The position of a line; none for a line without one or an index outside the list.
    const TLineColItem* Position(int32_t aIndex) const;
    // All lines, one per line, for the clipboard.
    std::u16string Text() const;
    bool AutoJumpToFirstError() const { return fAutoJumpToFirstError; }

private:
    std::vector<std::u16string> fLines;
    std::vector<std::unique_ptr<TLineColItem>> fLineColItems;
    bool fAutoJumpToFirstError = true;
};

// A lookup a compile added to the feature set lives in the set's lookup list: its owner deletes it from
// the set again, so superseded and unclaimed compiles leave no lookup behind; release() hands it over.
struct TDeleteLookupFromSet {
    TOpenTypeFeatureSet* FeatureSet = nullptr;
    void operator()(TAbstractFeatureSetLookup* aLookup) const;
};
using TCompiledLookup = std::unique_ptr<TAbstractFeatureSetLookup, TDeleteLookupFromSet>;

} // namespace qm
