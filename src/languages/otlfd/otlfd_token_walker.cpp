/*
 * Steps a cursor through a token list and tests or demands what stands there. The NextIf methods
 * look ahead through PeekNext and step only on a match, so after a refusal the pivot is unchanged
 * and another test can be tried. The expecting methods step first and then judge the token they
 * landed on, so when a check raises, the pivot already stands on the unexpected token.
 */
#include "languages/otlfd/otlfd_token_walker.h"

namespace qm {

template class TTokenWalker<TOTLFDToken>;

const TOTLFDToken* TOTLFDTokenWalker::PeekNext() const {
    // A null pivot means the walk has not begun, so the list's first token is the next one and
    // NextOf is not asked about null.
    const TOTLFDToken* next =
        Pivot() == nullptr ? Tokens()->First() : TTokenList<TOTLFDToken>::NextOf(Pivot());
    if (next == nullptr || next->fTokenType == TOTLFTokenType::ttEndOfData) {
        return nullptr;
    }
    return next;
}

bool TOTLFDTokenWalker::NextIfKeyword(TOTLFKeyword aKeyword) {
    const TOTLFDToken* next = PeekNext();
    if (next == nullptr || !next->IsKeyword(aKeyword)) {
        return false;
    }
    Next();
    return true;
}

bool TOTLFDTokenWalker::NextIfType(TOTLFTokenType aType) {
    const TOTLFDToken* next = PeekNext();
    if (next == nullptr || next->fTokenType != aType) {
        return false;
    }
    Next();
    return true;
}

bool TOTLFDTokenWalker::NextIfNotType(TOTLFTokenType aType) {
    const TOTLFDToken* next = PeekNext();
    // The null test makes a loop over this method stop at the end of the source as well as before
    // aType, so its caller must still check which of the two happened.
    if (next == nullptr || next->fTokenType == aType) {
        return false;
    }
    Next();
    return true;
}

void TOTLFDTokenWalker::RaiseExpectAtPivot(std::u16string_view aExpected) const {
    Errors()->RaiseExpectError(Pivot(), aExpected);
}

void TOTLFDTokenWalker::CheckPivotKeyword(TOTLFKeyword aKeyword) const {
    // Null is tested first because a check may run before the first step.
    if (Pivot() == nullptr || !Pivot()->IsKeyword(aKeyword)) {
        RaiseExpectAtPivot(OTLFKeywordText(aKeyword));
    }
}

void TOTLFDTokenWalker::CheckPivotKeyword() const {
    if (Pivot() == nullptr || Pivot()->fTokenType != TOTLFTokenType::ttKeyword) {
        RaiseExpectAtPivot(u"keyword");
    }
}

void TOTLFDTokenWalker::CheckPivotOperand(TOTLFOperand aOperand) const {
    if (Pivot() == nullptr || !Pivot()->IsOperand(aOperand)) {
        RaiseExpectAtPivot(OTLFOperandText(aOperand));
    }
}

void TOTLFDTokenWalker::CheckPivotType(TOTLFTokenType aType) const {
    CheckPivotType(aType, OTLFTokenName(aType));
}

void TOTLFDTokenWalker::CheckPivotType(TOTLFTokenType aType, std::u16string_view aText) const {
    if (Pivot() == nullptr || Pivot()->fTokenType != aType) {
        RaiseExpectAtPivot(aText);
    }
}

void TOTLFDTokenWalker::NextExpectKeyword(TOTLFKeyword aKeyword) {
    NextCheckEOF();
    CheckPivotKeyword(aKeyword);
}

void TOTLFDTokenWalker::NextExpectOperator(TOTLFOperand aOperand) {
    NextCheckEOF();
    CheckPivotOperand(aOperand);
}

void TOTLFDTokenWalker::NextExpectType(TOTLFTokenType aType) {
    NextCheckEOF();
    CheckPivotType(aType);
}

void TOTLFDTokenWalker::NextExpectType(TOTLFTokenType aType, std::u16string_view aText) {
    NextCheckEOF();
    CheckPivotType(aType, aText);
}

void TOTLFDTokenWalker::SkipNextExpectType(TOTLFTokenType aType) {
    NextExpectType(aType);
    // A plain Next is enough here: the token just checked, such as a closing bracket, may be the
    // last one in the source.
    Next();
}

} // namespace qm
