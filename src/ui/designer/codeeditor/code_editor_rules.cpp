/*
 * Makes the code editor's decisions that need no widget: which language to use, what text to load,
 * what completion offers, which text sizes and shortcuts apply and what a search starts with. Most
 * functions here depend on their arguments alone. State lives in two places: the search state, one
 * object shared by every caller, and the output log, which keeps the message lines and their
 * source positions in step between one Clear and the next.
 */
#include "ui/designer/codeeditor/code_editor_rules.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/code_and_number_text.h"
#include "languages/framework/glyph_range_text.h"
#include "languages/writers/source_writer_front.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "rtl/format.h"
#include "rtl/strings.h"

namespace qm {

// The range check relies on dcVOLT being the last enumerator; one added after it would be rejected
// here. A negative or too large stored number leaves the current language in place.
TOpenTypeCompilerType CompilerTypeOfSetting(int32_t aValue, TOpenTypeCompilerType aCurrent) {
    if (aValue >= 0 && aValue <= static_cast<int32_t>(TOpenTypeCompilerType::dcVOLT)) {
        return static_cast<TOpenTypeCompilerType>(aValue);
    }
    return aCurrent;
}

// Returns false and leaves aType untouched when the extension is not one of the three, so the
// caller's earlier choice survives. Letter case does not matter: "A.FEA" gives dcFEA.
bool CompilerTypeOfFileName(std::u16string_view aFileName, TOpenTypeCompilerType& aType) {
    const std::u16string name(aFileName);
    const size_t slash = name.find_last_of(u"/\\");
    const size_t dot = name.rfind(u'.');
    // A dot inside a folder name is not an extension: in "fonts.v2/readme" the dot is at 5 and the
    // slash at 8, so the name counts as having none.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) {
        return false;
    }
    const std::u16string extension = LowerCase(std::u16string_view(name).substr(dot));
    if (extension == u".vtp") {
        aType = TOpenTypeCompilerType::dcVOLT;
    } else if (extension == u".fea") {
        aType = TOpenTypeCompilerType::dcFEA;
    } else if (extension == u".otlfd") {
        aType = TOpenTypeCompilerType::dcOTLFD;
    } else {
        return false;
    }
    return true;
}

std::u16string CodeEditorCaption(TOpenTypeCompilerType aType) {
    std::u16string caption = u"OpenType Layout Feature Code Editor";
    const auto index = static_cast<size_t>(aType);
    if (index < std::size(kCompilerTypeNames)) {
        caption += u" - ";
        caption += kCompilerTypeNames[index];
    }
    return caption;
}

std::u16string ModelSourceText(TOpenTypeCompilerType aType, TOpenTypeFeatureSet* aFeatureSet,
                               TFontContainer* aFontContainer, TAbstractFeatureSetLookup* aLookup) {
    TOpenTypeDecompiler decompiler;
    if (aLookup != nullptr) {
        // The model's Empty means no subtables; a lookup whose subtables hold no items shows nothing too.
        const bool empty = aLookup->Empty() || aLookup->ItemCount() == 0;
        return empty ? std::u16string() : decompiler.DecompileLookup(aType, aLookup);
    }
    std::u16string fontName;
    std::u16string copyright;
    if (aFontContainer != nullptr) {
        fontName = aFontContainer->DisplayName();
        copyright = aFontContainer->GlobalMetrics()->NameCopyright().DefaultName();
    }
    std::u16string text = decompiler.DecompileFeatureSet(aType, aFeatureSet, fontName, copyright);
    // An empty layout still opens with a script block to type into, whereas an empty lookup gives
    // empty text.
    if (text.empty()) {
        text = u"script latn {\r\n}\r\n";
    }
    return text;
}

// Each entry pairs the text shown in the list with the bare name: a glyph may show its code point
// in brackets, and a class shows its members, but the second field holds only the glyph name or
// "@" and the class name. Either argument may be null and then adds nothing.
std::vector<TCompletionEntry> CompletionEntries(TFontContainer* aFontContainer,
                                                TOpenTypeFeatureSet* aFeatureSet) {
    std::vector<TCompletionEntry> entries;
    if (aFontContainer != nullptr) {
        for (int32_t i = 0; i < aFontContainer->Count(); ++i) {
            TGlyphContainer* glyph = aFontContainer->Items(i);
            TCompletionEntry entry{glyph->Name(), glyph->Name()};
            const int32_t code = glyph->PreferredCodePoint();
            if (code >= 0) {
                entry.Display += Format(u" (%s)", {CodeToText(code)});
            }
            entries.push_back(std::move(entry));
        }
    }
    if (aFeatureSet == nullptr) {
        return entries;
    }
    const TGlyphClassList& classes = *aFeatureSet->GlyphClasses();
    for (int32_t c = 0; c < classes.Count(); ++c) {
        const TGlyphClass* glyphClass = classes.GetItem(c);
        if (glyphClass->IsSingleClass()) {
            continue;
        }
        const TGlyphContainerList& members = glyphClass->Glyphs();
        std::u16string text = u"@" + glyphClass->Name() + u" [";
        for (int32_t m = 0; m < members.Count(); ++m) {
            if (m > 0) {
                text += u' ';
            }
            text += members[m]->Name();
            int32_t last = 0;
            // Runs are shortened to first and last member. If members 0 to 3 form a range, the
            // text gets "first-last", m becomes 3 and the loop goes on at 4. Without moving m, the
            // inner members would be written again.
            if (FindGlyphRangeEnd(members, m, last) != TLoopType::ltNone && last > m) {
                text += u'-';
                text += members[last]->Name();
                m = last;
            }
        }
        text += u']';
        entries.push_back({std::move(text), u"@" + glyphClass->Name()});
    }
    return entries;
}

bool AcceptsTextSize(int32_t aCurrent, int32_t aValue) {
    return aValue != aCurrent && aValue >= kMinTextSize && aValue <= kMaxTextSize;
}

// The result is not clamped. At kMaxTextSize a step up gives one more than the limit, which
// AcceptsTextSize then refuses.
int32_t WheelTextSize(int32_t aCurrent, int32_t aWheelDelta) {
    return aWheelDelta > 0 ? aCurrent + 1 : aCurrent - 1;
}

std::u16string CaretPositionText(int32_t aLine, int32_t aColumn) {
    return Format(u" %6d:%3d ", {aLine, aColumn});
}

// The views point at string literals, so they stay valid for the whole run. A command without a
// case yields an empty view.
std::u16string_view CodeEditorShortcut(TCodeEditorCommand aCommand) {
    switch (aCommand) {
    case TCodeEditorCommand::cecCompile:
        return u"Ctrl+F9";
    case TCodeEditorCommand::cecSyntaxCheck:
        return u"F9";
    case TCodeEditorCommand::cecFind:
        return u"Ctrl+F";
    case TCodeEditorCommand::cecFindNext:
        return u"F3";
    case TCodeEditorCommand::cecFindPrevious:
        return u"Shift+F3";
    case TCodeEditorCommand::cecReplace:
        return u"Ctrl+H";
    case TCodeEditorCommand::cecCut:
        return u"Ctrl+X";
    case TCodeEditorCommand::cecCopy:
        return u"Ctrl+C";
    case TCodeEditorCommand::cecPaste:
        return u"Ctrl+V";
    case TCodeEditorCommand::cecUndo:
        return u"Ctrl+Z";
    case TCodeEditorCommand::cecComplete:
        return u"Ctrl+Space";
    }
    return {};
}

TCodeEditorSearchState& CodeEditorSearchState() {
    // The editors live on the main thread only.
    static TCodeEditorSearchState state;
    return state;
}

// A selection spanning several lines is passed over in favour of the word at the caret; the
// previous search text is used only when neither gives anything.
std::u16string InitialSearchText(std::u16string_view aSelection, bool aSelectionOnOneLine,
                                 std::u16string_view aWordAtCaret, std::u16string_view aPrevious) {
    std::u16string text(aSelectionOnOneLine && !aSelection.empty() ? aSelection : aWordAtCaret);
    if (text.empty()) {
        text = aPrevious;
    }
    return text;
}

// Rearms the jump, so the first positioned error of the next run moves the caret again. Position
// pointers handed out earlier become invalid here.
void TCompilerOutputLog::Clear() {
    fLines.clear();
    fLineColItems.clear();
    fAutoJumpToFirstError = true;
}

TCompilerOutputLog::TAdded TCompilerOutputLog::Add(TCompilerMessageLevel aLevel, std::u16string_view aMessage,
                                                   int32_t aLine, int32_t aCol,
                                                   std::u16string_view aFileName) {
    TAdded added;
    added.Text = FormatCompilerMessage(aLevel, aMessage, aLine, aCol, aFileName);
    std::unique_ptr<TLineColItem> position;
    // Only a message with line and column above zero and no file name gets a position. An error
    // without one does not use up the jump: after an error at 0:0, the next at 7:3 jumps and a
    // later one at 9:1 does not.
    if (aLine > 0 && aCol > 0 && aFileName.empty()) {
        position = std::make_unique<TLineColItem>(aLine, aCol);
        added.Position = position.get();
        if (aLevel == TCompilerMessageLevel::cmlError && fAutoJumpToFirstError) {
            fAutoJumpToFirstError = false;
            added.JumpTo = true;
        }
    }
    fLines.push_back(added.Text);
    // A null is stored for a message without position, so both vectors keep the same index per
    // line. Moving the pointer leaves the item where it is, so added.Position stays valid, even
    // when the vector grows.
    fLineColItems.push_back(std::move(position));
    return added;
}

// Null means either an index outside the log or a line without a position; callers must check
// before using it.
const TLineColItem* TCompilerOutputLog::Position(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) {
        return nullptr;
    }
    return fLineColItems[static_cast<size_t>(aIndex)].get();
}

std::u16string TCompilerOutputLog::Text() const {
    std::u16string text;
    for (const std::u16string& line : fLines) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

// The lookup is removed through its feature set instead of being deleted directly, so that set
// must still exist when this runs. Nothing happens if either pointer is null.
void TDeleteLookupFromSet::operator()(TAbstractFeatureSetLookup* aLookup) const {
    if (aLookup != nullptr && FeatureSet != nullptr) {
        FeatureSet->DeleteLookup(aLookup);
    }
}

} // namespace qm
