/*
 * Keeps an editable line of items (characters, named glyphs, newlines, placeholders) together with
 * a selection given by two positions between 0 and Count. Text enters through ParseText, which
 * reads a slash notation for glyph names, and leaves through GetTextRange, which writes the same
 * notation; the clipboard actions use both. Insertions go through InsertSmartChar, which first
 * removes the selection and keeps to the length limit. Changes of the ends go through SetEnds,
 * which clamps them and refreshes the selection flag stored in the items. The editing calls finish
 * with DoChange, so the handler sees the finished state of that call.
 */
#include "fontdata/unicode/smart_text.h"

#include "fontcontainer/glyph_container.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/script_segment.h"
#include "platform/clipboard.h"
#include "rtl/strings.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qm {

namespace {

// A glyph name in slash notation ends at one of these; a blank and a backslash are taken as the end.
bool EndsSlashGlyphName(char32_t c) {
    // Non-ASCII characters end a name as well, and so does NUL. Only a blank or backslash is
    // swallowed by ParseText; "/aé" therefore gives the glyph "a" followed by the character é.
    return c == U' ' || c == U'\\' || c < 32 || c > 126;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TSmartChar

int32_t TSmartChar::AsUCS4() const {
    // A newline answers as carriage return (13); items without a code point of their own answer as
    // a question mark (63).
    switch (fCharType) {
    case TCharType::ctChar:
        return fCodePoint;
    case TCharType::ctNewline:
        return 13;
    default:
        return 63;
    }
}

// Changes the item in place, so its position and selection flag stay. A negative code point makes
// it a glyph known by name only; 0 still counts as a character here, whereas AddCharacter treats 0
// as a glyph.
void TSmartChar::Update(int32_t aCodePoint, std::u16string_view aGlyphName) {
    fCharType = aCodePoint < 0 ? TCharType::ctGlyph : TCharType::ctChar;
    fCodePoint = aCodePoint;
    fGlyphName.assign(aGlyphName);
}

// ---------------------------------------------------------------------------------------------------
// TSmartText: ends and selection

int32_t TSmartText::ClampPosition(int32_t value) const {
    return std::clamp(value, 0, Count());
}

// The selection is the half-open range from the smaller to the larger end, so the ends may be in
// either order: start 4 and end 1 mark items 1, 2 and 3. Equal ends mark nothing.
void TSmartText::UpdateSelection() {
    const int32_t low = std::min(fSelStart, fSelEnd);
    const int32_t high = std::max(fSelStart, fSelEnd);
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->fInSelection = i >= low && i < high;
    }
}

void TSmartText::SetEnds(int32_t selStart, int32_t selEnd) {
    fSelStart = ClampPosition(selStart);
    fSelEnd = ClampPosition(selEnd);
    UpdateSelection();
}

void TSmartText::SetCurrent(int32_t value) {
    SetEnds(value, value);
}

// The caret is the selection end. Behind the last item there is no current character and the
// result is null.
TSmartChar* TSmartText::CurrentChar() const {
    return fSelEnd >= 0 && fSelEnd < Count() ? Items(fSelEnd) : nullptr;
}

void TSmartText::SetCurrentChar(TSmartChar* value) {
    const int32_t index = value ? IndexOf(value) : -1;
    // A null item, or one that is not in this text, puts the caret at position 0.
    SetCurrent(std::max(index, 0));
}

void TSmartText::SetSelEnd(int32_t value) {
    SetEnds(fSelStart, value);
}

int32_t TSmartText::SelCount() const {
    return std::abs(fSelEnd - fSelStart);
}

void TSmartText::SetSelCount(int32_t value) {
    // A negative count is taken as 0: the end never goes below the start.
    const int64_t end = static_cast<int64_t>(fSelStart) + std::max(value, 0);
    // The sum is formed in 64 bits and limited to Count before the cast, so a very large count
    // selects up to the end instead of overflowing.
    SetEnds(fSelStart, static_cast<int32_t>(std::min<int64_t>(end, Count())));
}

// Pulls the ends back when a removal leaves one beyond the last item. When both ends still fit,
// the flags are not refreshed here, which is why the deleting methods call UpdateSelection
// themselves.
void TSmartText::Notify(TSmartChar* const& item, TCollectionNotification action) {
    TObjectList<TSmartChar>::Notify(item, action);
    if (action != TCollectionNotification::cnAdded && (fSelStart > Count() || fSelEnd > Count())) {
        SetEnds(fSelStart, fSelEnd);
    }
}

void TSmartText::DoChange() {
    if (fOnChange) {
        fOnChange(this);
    }
}

// Sends no change notice; that is left to the caller, which usually has more to do first.
void TSmartText::DeleteSelection() {
    if (!HasSelection()) {
        return;
    }
    const int32_t low = std::min(fSelStart, fSelEnd);
    const int32_t high = std::max(fSelStart, fSelEnd);
    // Both limits are read before this, as the ends collapse here. Collapsing before the removal
    // keeps the ends valid while items disappear.
    SetEnds(low, low);
    DeleteRange(low, high - low);
    UpdateSelection();
}

// ---------------------------------------------------------------------------------------------------
// Adding items

TSmartChar* TSmartText::InsertSmartChar(TCharType aKind, int32_t aCodePoint, std::u16string_view aGlyphName,
                                        bool aMakeCurrent) {
    // The selection goes first, so new input replaces it and the room it frees counts towards
    // MaxItems.
    DeleteSelection();
    if (Count() >= MaxItems) {
        // At the limit nothing is inserted and callers get null, so the result of the Add methods
        // has to be checked before use.
        return nullptr;
    }
    auto item = std::make_unique<TSmartChar>(aKind, aCodePoint, std::u16string(aGlyphName));
    TSmartChar* result = item.get();
    const int32_t at = ClampPosition(fSelEnd);
    Insert(at, item.release());
    // With aMakeCurrent the caret goes behind the new item, ready for the next one; without it the
    // caret stays in front, so that CurrentChar returns the new item.
    SetCurrent(aMakeCurrent ? at + 1 : at);
    return result;
}

TSmartChar* TSmartText::AddChar(int32_t aCodePoint, bool aMakeCurrent) {
    TSmartChar* result = InsertSmartChar(TCharType::ctChar, aCodePoint, u"", aMakeCurrent);
    DoChange();
    return result;
}

TSmartChar* TSmartText::AddGlyph(std::u16string_view aGlyphName, bool aMakeCurrent) {
    TSmartChar* result = InsertSmartChar(TCharType::ctGlyph, -1, aGlyphName, aMakeCurrent);
    DoChange();
    return result;
}

TSmartChar* TSmartText::AddCharacter(int32_t aCodePoint, std::u16string_view aGlyphName, bool aMakeCurrent) {
    TSmartChar* result =
        aCodePoint <= 0 ? AddGlyph(aGlyphName, aMakeCurrent) : AddChar(aCodePoint, aMakeCurrent);
    DoChange();
    return result;
}

TSmartChar* TSmartText::AddNewline() {
    TSmartChar* result = InsertSmartChar(TCharType::ctNewline, -1, u"", true);
    DoChange();
    return result;
}

TSmartChar* TSmartText::AddPlaceholder() {
    TSmartChar* result = InsertSmartChar(TCharType::ctPlaceholder, -1, u"", true);
    DoChange();
    return result;
}

void TSmartText::AddText(std::u16string_view aText) {
    // ParseText inserts without notifying, so a long text causes one notice rather than one for
    // each item.
    ParseText(aText);
    DoChange();
}

// Splits the text into items at the caret. "A/b.alt C//" gives the character A, the glyph "b.alt",
// the character C and a slash: the blank only ends the name, and a doubled slash stands for one.
// Once MaxItems is reached, further items are dropped.
void TSmartText::ParseText(std::u16string_view aText) {
    std::u32string cps = Utf16ToUtf32(aText);
    // The terminating NUL ends a glyph name at the end of the text.
    cps.push_back(0);
    const auto addChar = [this](char32_t c) {
        InsertSmartChar(TCharType::ctChar, static_cast<int32_t>(c), u"", true);
    };
    const auto addGlyph = [this](const std::u16string& name) {
        InsertSmartChar(TCharType::ctGlyph, -1, name, true);
    };
    size_t i = 0;
    while (i < cps.size()) {
        const char32_t c = cps[i];
        if (c == U'\n') {
            InsertSmartChar(TCharType::ctNewline, -1, u"", true);
            ++i;
        } else if (c == U'/') {
            ++i;
            std::u16string name;
            bool tokenOpen = true;
            while (tokenOpen && i < cps.size()) {
                const char32_t d = cps[i];
                if (d == U'/') {
                    // After a finished name this slash also opens the next one, so the token stays
                    // open: "/a/b" gives two glyphs. With no name collected it is the second half
                    // of "//".
                    ++i;
                    if (name.empty()) {
                        addChar(U'/');
                        tokenOpen = false;
                    } else {
                        addGlyph(name);
                        name.clear();
                    }
                } else if (d == U'?' && name.empty()) {
                    // A question mark is a placeholder only directly after the slash; later it
                    // belongs to the name, as in "/a?".
                    InsertSmartChar(TCharType::ctPlaceholder, -1, u"", true);
                    ++i;
                    tokenOpen = false;
                } else if (d == U'\n' || EndsSlashGlyphName(d)) {
                    // A slash with no name behind it is kept as a character, for instance at the
                    // end of the text or before a blank.
                    if (name.empty()) {
                        addChar(U'/');
                    } else {
                        addGlyph(name);
                    }
                    if (d == U'\n') {
                        InsertSmartChar(TCharType::ctNewline, -1, u"", true);
                        ++i;
                    } else if (d == U' ' || d == U'\\') {
                        ++i;
                    }
                    tokenOpen = false;
                } else {
                    // Only printable ASCII gets this far, so the narrowing cast loses nothing.
                    name.push_back(static_cast<char16_t>(d));
                    ++i;
                }
            }
        } else {
            // Control characters are dropped. That removes the added NUL, and the carriage return
            // of a CR LF pair, which therefore gives a single newline item.
            if (c >= 32) {
                addChar(c);
            }
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Writing

std::u16string TSmartText::GetTextRange(int32_t aFrom, int32_t aTo) const {
    // The limits may come in either order and are clamped, so any pair of numbers is accepted.
    const int32_t low = ClampPosition(std::min(aFrom, aTo));
    const int32_t high = ClampPosition(std::max(aFrom, aTo));
    std::u16string result;
    for (int32_t i = low; i < high; ++i) {
        const TSmartChar& item = *Items(i);
        switch (item.fCharType) {
        case TCharType::ctChar:
            if (item.fCodePoint == U'/') {
                // Doubled so that ParseText reads it back as a slash and not as the start of a
                // glyph name.
                result += u"//";
            } else {
                AppendCodePoint(result, static_cast<char32_t>(item.fCodePoint));
            }
            break;
        case TCharType::ctGlyph: {
            result += u'/';
            result += item.fGlyphName;
            // A printable ASCII character right after the name would be read as part of it: the blank
            // ends the name and is taken with it.
            int32_t next = i + 1;
            // Empty items write nothing, so the character that really follows the name in the
            // output is the one behind them.
            while (next < high && Items(next)->fCharType == TCharType::ctEmpty) {
                ++next;
            }
            if (next < high) {
                const TSmartChar& follower = *Items(next);
                // The glyph "a" before the character b is written "/a b", since "/ab" would name
                // another glyph. A slash needs no blank, because it ends the name itself: "/a//"
                // reads back as the glyph and a slash.
                if (follower.fCharType == TCharType::ctChar && follower.fCodePoint >= 0x20 &&
                    follower.fCodePoint <= 0x7E && follower.fCodePoint != U'/') {
                    result += u' ';
                }
            }
            break;
        }
        case TCharType::ctNewline:
            result += u"\r\n";
            break;
        case TCharType::ctPlaceholder:
            result += u"/?";
            break;
        case TCharType::ctEmpty:
            break;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Editing

bool TSmartText::ComputeMove(TCursorAction aAction, int32_t& caret) const {
    // Works only on the caret passed in and leaves the selection to ChangeCurrent. True means that
    // the action is a movement, even if the caret did not move.
    const int32_t count = Count();
    switch (aAction) {
    case TCursorAction::caLeftChar:
    case TCursorAction::caRightChar:
        // From the end of the text both character moves go to position 0. Otherwise they look for
        // the next item that is a character, and the caret stays where it is when there is none.
        if (caret >= count) {
            caret = 0;
        } else if (aAction == TCursorAction::caLeftChar) {
            for (int32_t p = caret - 1; p >= 0; --p) {
                if (Items(p)->IsCharacter()) {
                    caret = p;
                    break;
                }
            }
        } else {
            for (int32_t p = caret + 1; p < count; ++p) {
                if (Items(p)->IsCharacter()) {
                    caret = p;
                    break;
                }
            }
        }
        return true;
    case TCursorAction::caUp:
    case TCursorAction::caHome:
        caret = 0;
        return true;
    case TCursorAction::caDown:
    case TCursorAction::caEnd:
        caret = count;
        return true;
    case TCursorAction::caLeft:
        caret = std::max(caret - 1, 0);
        return true;
    case TCursorAction::caRight:
        caret = std::min(caret + 1, count);
        return true;
    case TCursorAction::caBOL: {
        // The search starts before the caret, so a caret standing on a newline finds the start of
        // the line it ends. With a, b, newline, c, d and caret 5, the newline at 2 gives position
        // 3.
        int32_t p = caret - 1;
        while (p >= 0 && Items(p)->fCharType != TCharType::ctNewline) {
            --p;
        }
        caret = p + 1;
        return true;
    }
    case TCursorAction::caEOL: {
        int32_t p = caret;
        while (p < count && Items(p)->fCharType != TCharType::ctNewline) {
            ++p;
        }
        caret = p;
        return true;
    }
    default:
        return false;
    }
}

// Returns false, without a notice, when there was nothing to do. A copy returns true and notifies,
// although the text is unchanged.
bool TSmartText::ChangeCurrent(TCursorAction aAction, bool aSelection) {
    int32_t newStart = fSelStart;
    int32_t newEnd = fSelEnd;
    switch (aAction) {
    case TCursorAction::caCut:
        if (!HasSelection()) {
            return false;
        }
        // The text must reach the clipboard before the items that it is made from are deleted.
        SetClipboardText(GetTextRange(fSelStart, fSelEnd));
        DeleteSelection();
        break;
    case TCursorAction::caCopy:
        if (!HasSelection()) {
            return false;
        }
        SetClipboardText(GetTextRange(fSelStart, fSelEnd));
        break;
    case TCursorAction::caPaste: {
        const std::u16string text = GetClipboardText();
        if (text.empty()) {
            return false;
        }
        // Done here as well as on insertion, so that the selection also goes when the pasted text
        // holds nothing but control characters and yields no item.
        DeleteSelection();
        AddText(text);
        break;
    }
    case TCursorAction::caBack:
        if (HasSelection()) {
            DeleteSelection();
        } else if (fSelEnd > 0) {
            const int32_t at = fSelEnd - 1;
            // The caret moves before the item is deleted, so it never points past the shortened
            // text.
            SetCurrent(at);
            Delete(at);
            UpdateSelection();
        } else {
            return false;
        }
        break;
    case TCursorAction::caDelete:
        if (HasSelection()) {
            DeleteSelection();
        } else if (fSelEnd < Count()) {
            Delete(fSelEnd);
            UpdateSelection();
        } else {
            return false;
        }
        break;
    case TCursorAction::caSelectAll:
        newStart = 0;
        newEnd = Count();
        // Selecting all shares the comparison and SetEnds with selecting none; the test below
        // keeps its ends from being reset.
        [[fallthrough]];
    case TCursorAction::caSelectNone:
        if (aAction == TCursorAction::caSelectNone) {
            newStart = 0;
            newEnd = 0;
        }
        if (newStart == fSelStart && newEnd == fSelEnd) {
            return false;
        }
        SetEnds(newStart, newEnd);
        break;
    default:
        // Movements change the end only. With aSelection the start stays as the anchor and the
        // range grows or shrinks; without it both ends meet at the new caret.
        ComputeMove(aAction, newEnd);
        if (!aSelection) {
            newStart = newEnd;
        }
        if (newStart == fSelStart && newEnd == fSelEnd) {
            return false;
        }
        SetEnds(newStart, newEnd);
        break;
    }
    DoChange();
    return true;
}

void TSmartText::ClearCurrentChar() {
    if (TSmartChar* item = CurrentChar()) {
        item->Clear();
    }
    DoChange();
}

// Changes the current item in place, or adds one when the caret is at the end. The caret then
// stays in front of the new item, so a second call changes that item instead of adding another.
void TSmartText::SetCurrentCharEx(int32_t aCodePoint, std::u16string_view aGlyphName) {
    if (TSmartChar* item = CurrentChar()) {
        item->Update(aCodePoint, aGlyphName);
    } else if (aCodePoint < 0) {
        AddGlyph(aGlyphName, false);
    } else {
        AddChar(aCodePoint, false);
    }
    DoChange();
}

// Replaces one item by the glyphs that shaping made of it, so that the result becomes fixed text.
// A null argument throws; a positioning whose item is not in this text is ignored.
void TSmartText::ForceCharacter(TGlyphPositioning* aGlyphPositioning) {
    if (aGlyphPositioning == nullptr) {
        throw EArgumentException(u"ForceCharacter needs a glyph positioning");
    }
    TSmartChar* source = aGlyphPositioning->fSmartChar;
    const int32_t sourceIndex = source ? IndexOf(source) : -1;
    if (sourceIndex < 0) {
        return;
    }

    // The glyphs are read before the text changes: a change handler may shape the text again and free
    // the positionings.
    struct TReplacedChar {
        int32_t CodePoint;
        std::u16string GlyphName;
        // Marks the glyph the caller pointed at; the caret is put on its item at the end.
        bool IsTarget;
    };
    std::vector<TReplacedChar> replacements;
    const auto addReplacement = [&replacements, aGlyphPositioning](TGlyphPositioning& positioning) {
        if (positioning.fGlyph != nullptr) {
            replacements.push_back({positioning.fGlyph->PreferredCodePoint(), positioning.fGlyph->fName,
                                    &positioning == aGlyphPositioning});
        }
    };
    // One item can yield several glyphs, so the whole segment is searched for those that came from
    // the same item, in segment order.
    if (aGlyphPositioning->fScriptSegment != nullptr) {
        for (TGlyphPositioning* positioning : *aGlyphPositioning->fScriptSegment) {
            if (positioning != nullptr && positioning->fSmartChar == source) {
                addReplacement(*positioning);
            }
        }
    } else {
        addReplacement(*aGlyphPositioning);
    }
    if (replacements.empty()) {
        return;
    }

    std::vector<int32_t> doomed;
    int32_t doomedBeforeSource = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const TSmartChar* item = Items(i);
        // Items whose destination is this positioning go too, as their content is already part of
        // the glyph.
        if (item == source || item->fDestination == aGlyphPositioning) {
            doomed.push_back(i);
            doomedBeforeSource += i < sourceIndex ? 1 : 0;
        }
    }
    // The item is only replaced when all its glyphs fit; it is never lost to the length limit.
    if (Count() - static_cast<int32_t>(doomed.size()) + static_cast<int32_t>(replacements.size()) >
        MaxItems) {
        return;
    }

    // Deleting from the back keeps the remaining indices valid.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        Delete(*it);
    }
    // With the source at 4 and items 3, 4 and 5 deleted, one lay before it, so insertion starts at
    // 3. Collapsing the ends also keeps AddCharacter from deleting an old selection.
    SetCurrent(sourceIndex - doomedBeforeSource);
    TSmartChar* remembered = nullptr;
    for (const TReplacedChar& replacement : replacements) {
        // The caret moves behind each new item, which keeps the glyphs in their order.
        TSmartChar* item = AddCharacter(replacement.CodePoint, replacement.GlyphName, true);
        if (replacement.IsTarget) {
            remembered = item;
        }
    }
    SetCurrentChar(remembered);
    DoChange();
}

} // namespace qm
