#pragma once
// A line of preview text that mixes characters with glyphs that have no character of their own.
//
// TSmartText holds the items (TSmartChar) with a caret and a selection, reads and writes them as a
// plain string in which a slash introduces a glyph name, and performs the editing actions of the text
// tool. The shaping engine lays the items out and records on each the glyph positioning it produced.
//
// Slash notation: "/name" followed by a blank (consumed), a backslash (consumed), a line feed, a code
// point outside U+0021 .. U+007E or another slash is the glyph of that name; "//" is a slash character,
// "/?" a placeholder, a line feed a line break; other control characters are skipped.

#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

class TGlyphPositioning;

enum class TCharType : uint8_t { ctChar, ctGlyph, ctEmpty, ctNewline, ctPlaceholder };

enum class TCursorAction : uint8_t {
    caCut,
    caCopy,
    caPaste,
    caSelectAll,
    caSelectNone,
    caLeftChar,
    caRightChar,
    caUp,
    caDown,
    caHome,
    caEnd,
    caLeft,
    caRight,
    caBOL,
    caEOL,
    caBack,
    caDelete
};

class TSmartChar : public TObjectEx {
    QM_CLASS(TSmartChar, TObjectEx)
public:
    TSmartChar() = default;
    TSmartChar(TCharType charType, int32_t codePoint, std::u16string glyphName)
        : fCharType(charType), fCodePoint(codePoint), fGlyphName(std::move(glyphName)) {}

    // The code point of a character, 13 for a line break, '?' for anything else.
    int32_t AsUCS4() const;
    void Clear() { fCharType = TCharType::ctEmpty; }
    bool IsCharacter() const { return fCharType == TCharType::ctChar || fCharType == TCharType::ctGlyph; }
    // A glyph when aCodePoint is negative, else a character; both values are kept.
    void Update(int32_t aCodePoint, std::u16string_view aGlyphName);

    TCharType fCharType = TCharType::ctEmpty;
    int32_t fCodePoint = -1;
    std::u16string fGlyphName;
    bool fInSelection = false;
    // The positioning the shaping engine produced for this item (not owned).
    TGlyphPositioning* fDestination = nullptr;
};

class TSmartText : public TObjectList<TSmartChar> {
public:
    static constexpr int32_t MaxItems = 1024;

    using TChangeEvent = std::function<void(TSmartText* sender)>;

    TSmartText() = default;

    // The adds return the new item, or nullptr when the text is full (a selection is deleted first
    // all the same).
    TSmartChar* AddChar(int32_t aCodePoint, bool aMakeCurrent);
    TSmartChar* AddGlyph(std::u16string_view aGlyphName, bool aMakeCurrent);
    // A glyph for a code point of 0 or less, else a character.
    TSmartChar* AddCharacter(int32_t aCodePoint, std::u16string_view aGlyphName, bool aMakeCurrent);
    TSmartChar* AddNewline();
    TSmartChar* AddPlaceholder();
    void AddText(std::u16string_view aText);

    // The items between two positions (either order) in slash notation; read back by AddText they
    // give the same items.
    std::u16string GetTextRange(int32_t aFrom, int32_t aTo) const;
    std::u16string Text() const { return GetTextRange(0, Count()); }

    // True when anything changed.
    bool ChangeCurrent(TCursorAction aAction, bool aSelection);
    void ClearCurrentChar();
    void SetCurrentCharEx(int32_t aCodePoint, std::u16string_view aGlyphName);
    // Replaces the item a positioning was shaped from by the glyphs it was shaped into, each as a
    // character when the glyph has one and as a named glyph otherwise.
    void ForceCharacter(TGlyphPositioning* aGlyphPositioning);

    bool HasSelection() const { return fSelStart != fSelEnd; }
    int32_t Current() const { return fSelEnd; }
    void SetCurrent(int32_t value);
    TSmartChar* CurrentChar() const;
    void SetCurrentChar(TSmartChar* value);
    int32_t SelStart() const { return fSelStart; }
    void SetSelStart(int32_t value) { SetCurrent(value); }
    int32_t SelEnd() const { return fSelEnd; }
    void SetSelEnd(int32_t value);
    int32_t SelCount() const;
    void SetSelCount(int32_t value);

    TChangeEvent fOnChange;

protected:
    // Keeps the ends inside the list when items are taken out by the list's own operations.
    void Notify(TSmartChar* const& item, TCollectionNotification action) override;

private:
    void DoChange();
    void UpdateSelection();
    void SetEnds(int32_t selStart, int32_t selEnd);
    int32_t ClampPosition(int32_t value) const;
    void DeleteSelection();
    TSmartChar* InsertSmartChar(TCharType aKind, int32_t aCodePoint, std::u16string_view aGlyphName,
                                bool aMakeCurrent);
    void ParseText(std::u16string_view aText);
    bool ComputeMove(TCursorAction aAction, int32_t& caret) const;

    int32_t fSelStart = 0;
    int32_t fSelEnd = 0;
};

} // namespace qm
