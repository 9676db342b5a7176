/*
 * Steps a pivot along a VOLT token list. The conditional moves look ahead through PeekNext and
 * advance after a match, so a failed test leaves the pivot where it was. The expecting moves work
 * the other way round: they advance first and test the new pivot, so a mismatch is reported at the
 * token that caused it.
 */
#include "languages/volt/volt_token_walker.h"

namespace qm {

template class TTokenWalker<TVOLTToken>;

const TVOLTToken* TVOLTTokenWalker::PeekNext() const {
    const TVOLTToken* next = Pivot() == nullptr ? Tokens()->First() : TTokenList<TVOLTToken>::NextOf(Pivot());
    // A token with no successor counts as the end whatever its type, so a list that stops without
    // an end token gives none for its last token.
    if (next == nullptr || next->fTokenType == TVoltTokenType::ttEndOfData || next->Next() == nullptr) {
        return nullptr;
    }
    return next;
}

bool TVOLTTokenWalker::NextIsKeyword(TVOLTKeyword aKeyword) const {
    const TVOLTToken* next = PeekNext();
    return next != nullptr && next->IsKeyword(aKeyword);
}

bool TVOLTTokenWalker::NextIfKeyword(TVOLTKeyword aKeyword) {
    SetPivot(Pivot());
    if (!NextIsKeyword(aKeyword)) {
        return false;
    }
    Next();
    return true;
}

bool TVOLTTokenWalker::NextIfType(TVoltTokenType aType) {
    SetPivot(Pivot());
    const TVOLTToken* next = PeekNext();
    if (next == nullptr || next->fTokenType != aType) {
        return false;
    }
    Next();
    return true;
}

bool TVOLTTokenWalker::NextIfNotType(TVoltTokenType aType) {
    SetPivot(Pivot());
    const TVOLTToken* next = PeekNext();
    // No next token gives false here too, so a loop that runs on this test ends at the end of data
    // even when aType never turns up.
    if (next == nullptr || next->fTokenType == aType) {
        return false;
    }
    Next();
    return true;
}

void TVOLTTokenWalker::CheckPivotKeyword() const {
    if (Pivot() == nullptr || Pivot()->fTokenType != TVoltTokenType::ttKeyword) {
        Errors()->RaiseExpectError(Pivot(), VoltTokenName(TVoltTokenType::ttKeyword));
    }
}

void TVOLTTokenWalker::CheckPivotKeyword(TVOLTKeyword aKeyword) const {
    if (Pivot() == nullptr || !Pivot()->IsKeyword(aKeyword)) {
        Errors()->RaiseExpectError(Pivot(), VOLTKeywordText(aKeyword));
    }
}

void TVOLTTokenWalker::CheckPivotType(TVoltTokenType aType, std::u16string_view aDescription) const {
    if (Pivot() == nullptr || Pivot()->fTokenType != aType) {
        Errors()->RaiseExpectError(Pivot(), aDescription);
    }
}

void TVOLTTokenWalker::CheckPivotType(TVoltTokenType aType) const {
    CheckPivotType(aType, VoltTokenName(aType));
}

void TVOLTTokenWalker::NextNotEOF() {
    NextCheckEOF();
}

void TVOLTTokenWalker::NextExpectKeyword(TVOLTKeyword aKeyword) {
    NextNotEOF();
    CheckPivotKeyword(aKeyword);
}

void TVOLTTokenWalker::NextExpectKeyword() {
    NextNotEOF();
    CheckPivotKeyword();
}

void TVOLTTokenWalker::NextExpectType(TVoltTokenType aType) {
    NextNotEOF();
    CheckPivotType(aType);
}

void TVOLTTokenWalker::NextExpectType(TVoltTokenType aType, std::u16string_view aDescription) {
    NextNotEOF();
    CheckPivotType(aType, aDescription);
}

void TVOLTTokenWalker::SkipNextExpectType(TVoltTokenType aType) {
    // On success the pivot ends one token beyond the match; NextExpectType alone leaves it on the
    // match, where its value can still be read.
    NextExpectType(aType);
    Next();
}

} // namespace qm
