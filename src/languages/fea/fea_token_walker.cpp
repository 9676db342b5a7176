/*
 * Moves a cursor over feature-file tokens and tests or enforces what stands there. The optional
 * moves share PeekNext, so they agree on what counts as a next token. The enforcing moves step
 * first and then check the new pivot, and a mismatch ends in the expect error.
 */
#include "languages/fea/fea_token_walker.h"

namespace qm {

template class TTokenWalker<TFEAToken>;

// Not const, since it may move the walker: even a failed test starts it. With the tokens "feature"
// "liga" and a fresh walker, NextIfKeyword(kwfeature) tests "liga", returns false and leaves the
// pivot on "feature".
const TFEAToken* TFEATokenWalker::PeekNext() {
    // A walker that has not started stands on the first token before it looks ahead.
    if (Pivot() == nullptr) {
        Next();
    }
    // The pivot can still be null after Next(), so it is tested again before NextOf.
    const TFEAToken* next = Pivot() == nullptr ? nullptr : TTokenList<TFEAToken>::NextOf(Pivot());
    if (next == nullptr || next->fTokenType == TFEATokenType::ttEndOfData) {
        return nullptr;
    }
    return next;
}

bool TFEATokenWalker::NextIfKeyword(TFEAKeyword aKeyword) {
    const TFEAToken* next = PeekNext();
    if (next == nullptr || !next->IsKeyword(aKeyword)) {
        return false;
    }
    Next();
    return true;
}

// Asking for ttEndOfData gives false, because PeekNext reports that token as none.
bool TFEATokenWalker::NextIfType(TFEATokenType aType) {
    const TFEAToken* next = PeekNext();
    if (next == nullptr || next->fTokenType != aType) {
        return false;
    }
    Next();
    return true;
}

// False means either that aType comes next or that the data ends, so a loop on this call stops on
// the last token before aType.
bool TFEATokenWalker::NextIfNotType(TFEATokenType aType) {
    const TFEAToken* next = PeekNext();
    if (next == nullptr || next->fTokenType == aType) {
        return false;
    }
    Next();
    return true;
}

// Declared noreturn, so RaiseExpectError must throw here. The pivot passed on may be null, as the
// checks treat a missing pivot as a mismatch.
void TFEATokenWalker::RaiseExpectAtPivot(std::u16string_view aExpected) const {
    Errors()->RaiseExpectError(Pivot(), aExpected);
}

void TFEATokenWalker::CheckPivotKeyword(TFEAKeyword aKeyword) const {
    if (Pivot() == nullptr || !Pivot()->IsKeyword(aKeyword)) {
        RaiseExpectAtPivot(FEAKeywordText(aKeyword));
    }
}

void TFEATokenWalker::CheckPivotKeyword() const {
    if (Pivot() == nullptr || Pivot()->fTokenType != TFEATokenType::ttKeyword) {
        RaiseExpectAtPivot(u"keyword");
    }
}

void TFEATokenWalker::CheckPivotType(TFEATokenType aType) const {
    CheckPivotType(aType, FEATokenName(aType));
}

void TFEATokenWalker::CheckPivotType(TFEATokenType aType, std::u16string_view aText) const {
    if (Pivot() == nullptr || Pivot()->fTokenType != aType) {
        RaiseExpectAtPivot(aText);
    }
}

void TFEATokenWalker::NextExpectKeyword(TFEAKeyword aKeyword) {
    NextCheckEOF();
    CheckPivotKeyword(aKeyword);
}

void TFEATokenWalker::NextExpectType(TFEATokenType aType) {
    NextCheckEOF();
    CheckPivotType(aType);
}

void TFEATokenWalker::NextExpectType(TFEATokenType aType, std::u16string_view aText) {
    NextCheckEOF();
    CheckPivotType(aType, aText);
}

void TFEATokenWalker::SkipNextExpectType(TFEATokenType aType) {
    NextExpectType(aType);
    Next();
}

void TFEATokenWalker::NextExpectTag(std::u16string_view aKind) {
    NextCheckEOF();
    // Only the length is checked, in UTF-16 units and whatever the token type: "liga" passes,
    // "liga1" raises, and a quoted text counts its quotes.
    const std::u16string text = Pivot()->GetValue();
    if (text.size() > 4) {
        Errors()->RaiseExpectError(Pivot(), u"\"%s\" is not a valid %s tag", {text, aKind});
    }
}

} // namespace qm
