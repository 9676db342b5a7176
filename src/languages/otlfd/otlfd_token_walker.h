#pragma once
// The otlfd parser's cursor: the generic token walker with tests and expectations on otlfd tokens.
//
// "Next" is the token after the pivot (the first token before the walker has started). The NextIf
// tests move only on a match and never onto the end-of-data token; the Check operations raise the
// expect error ("\"x\" expected but ... found") at the pivot; the NextExpect operations move one token
// on, raise "Unexpected EOF" (the walker's end-of-file exception) on reaching the end of data, then
// check the new pivot.

#include "languages/framework/token_walker.h"
#include "languages/otlfd/otlfd_tokenizer.h"

#include <string_view>

namespace qm {

extern template class TTokenWalker<TOTLFDToken>;

class TOTLFDTokenWalker : public TTokenWalker<TOTLFDToken> {
    QM_CLASS(TOTLFDTokenWalker, TTokenWalker<TOTLFDToken>)

public:
    using TTokenWalker<TOTLFDToken>::TTokenWalker;

    bool NextIfKeyword(TOTLFKeyword aKeyword);
    bool NextIfType(TOTLFTokenType aType);
    // Moves on a token of any other type, never onto the end of data.
    bool NextIfNotType(TOTLFTokenType aType);

    void CheckPivotKeyword(TOTLFKeyword aKeyword) const;
    // The pivot must be some keyword ("\"keyword\" expected ...").
    void CheckPivotKeyword() const;
    void CheckPivotOperand(TOTLFOperand aOperand) const;
    // The message names the type's token name ("{", "<identifier>", ...).
    void CheckPivotType(TOTLFTokenType aType) const;
    // The message names aText instead.
    void CheckPivotType(TOTLFTokenType aType, std::u16string_view aText) const;

    void NextExpectKeyword(TOTLFKeyword aKeyword);
    void NextExpectOperator(TOTLFOperand aOperand);
    void NextExpectType(TOTLFTokenType aType);
    void NextExpectType(TOTLFTokenType aType, std::u16string_view aText);
    // Expects a token of the type next and steps over it (onto whatever follows, the end of data too).
    void SkipNextExpectType(TOTLFTokenType aType);

private:
    // The token after the pivot, or none; the end-of-data token counts as none.
    const TOTLFDToken* PeekNext() const;
    [[noreturn]] void RaiseExpectAtPivot(std::u16string_view aExpected) const;
};

} // namespace qm
