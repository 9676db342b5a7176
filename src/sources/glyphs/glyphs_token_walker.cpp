/*
 * Moves a cursor, the pivot, along the token list for the parser. The NextIf tests look ahead with
 * PeekNext and call Next only on a match, while the NextExpect methods move first and judge the
 * token they land on, so their errors are reported at the new pivot. The pivot is the only state
 * these methods change.
 */
#include "sources/glyphs/glyphs_token_walker.h"

namespace qm {

template class TTokenWalker<TGlyphsToken>;

const TGlyphsToken* TGlyphsTokenWalker::PeekNext() const {
    const TGlyphsToken* next =
        Pivot() == nullptr ? Tokens()->First() : TTokenList<TGlyphsToken>::NextOf(Pivot());
    // The end token is recognised by having no successor, not by its kind, so the list must close
    // with one: otherwise its last real token would count as the end.
    if (next == nullptr || next->Next() == nullptr) {
        return nullptr;
    }
    return next;
}

bool TGlyphsTokenWalker::NextIfType(TGlyphsTokenType aType) {
    SetPivot(Pivot() == nullptr ? Tokens()->First() : Pivot());
    const TGlyphsToken* next = PeekNext();
    if (next == nullptr || next->fTokenType != aType) {
        return false;
    }
    Next();
    return true;
}

bool TGlyphsTokenWalker::NextIfNotType(TGlyphsTokenType aType) {
    SetPivot(Pivot() == nullptr ? Tokens()->First() : Pivot());
    const TGlyphsToken* next = PeekNext();
    // False has two meanings, a next token of the given type or no token left, so a loop on this
    // test also stops at the end.
    if (next == nullptr || next->fTokenType == aType) {
        return false;
    }
    Next();
    return true;
}

bool TGlyphsTokenWalker::NextIfKeyword(TGlyphsKeyword aKeyword) {
    SetPivot(Pivot() == nullptr ? Tokens()->First() : Pivot());
    const TGlyphsToken* next = PeekNext();
    // The kind is tested first because each token starts with gkNone in its keyword field;
    // Keyword() alone would match tokens that are no keywords.
    if (next == nullptr || next->fTokenType != TGlyphsTokenType::ttKeyword || next->Keyword() != aKeyword) {
        return false;
    }
    Next();
    return true;
}

void TGlyphsTokenWalker::NextExpectType(TGlyphsTokenType aType) {
    NextExpectType(aType, GlyphsTokenDescription(aType));
}

void TGlyphsTokenWalker::NextExpectType(TGlyphsTokenType aType, std::u16string_view aDescription) {
    NextCheckEOF();
    CheckPivotType(aType, aDescription);
}

void TGlyphsTokenWalker::SkipNextExpectType(TGlyphsTokenType aType) {
    NextExpectType(aType);
    Next();
}

void TGlyphsTokenWalker::CheckPivotType(TGlyphsTokenType aType) const {
    CheckPivotType(aType, GlyphsTokenDescription(aType));
}

void TGlyphsTokenWalker::CheckPivotType(TGlyphsTokenType aType, std::u16string_view aDescription) const {
    if (Pivot() == nullptr || Pivot()->fTokenType != aType) {
        Errors()->RaiseExpectError(Pivot(), aDescription);
    }
}

void TGlyphsTokenWalker::CheckPivotKeyword() const {
    if (Pivot() == nullptr || Pivot()->fTokenType != TGlyphsTokenType::ttKeyword) {
        Errors()->RaiseExpectError(Pivot(), u"keyword");
    }
}

void TGlyphsTokenWalker::NextExpectTag(std::u16string_view aDescription) {
    NextCheckEOF();
    // Only the length is tested, in UTF-16 units. A quoted text counts its two quotes, so "abcd"
    // in quotes has six units and is refused.
    if (Pivot()->fValue.size() > 4) {
        Errors()->RaiseExpectError(Pivot(), u"\"%s\" is not a valid %s tag", {Pivot()->fValue, aDescription});
    }
}

} // namespace qm
