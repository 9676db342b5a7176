#pragma once
// The VOLT parser's cursor: the generic token walker with tests and expectations on VOLT tokens.
//
// "Next" is the token after the pivot (the first token before the walker has started); the end token
// never counts as one. The NextIf tests move only on a match; the Check operations raise the expect
// error ("\"x\" expected but ... found") at the pivot; the NextExpect operations move one token on, raise
// "Unexpected EOF" on reaching the end of data, then check the new pivot.

#include "languages/framework/token_walker.h"
#include "languages/volt/volt_tokenizer.h"

#include <string_view>

namespace qm {

extern template class TTokenWalker<TVOLTToken>;

class TVOLTTokenWalker : public TTokenWalker<TVOLTToken> {
    QM_CLASS(TVOLTTokenWalker, TTokenWalker<TVOLTToken>)

public:
    using TTokenWalker<TVOLTToken>::TTokenWalker;

    bool NextIfKeyword(TVOLTKeyword aKeyword);
    bool NextIfType(TVoltTokenType aType);
    bool NextIfNotType(TVoltTokenType aType);
    // The token after the pivot, or none (the end token counts as none).
    const TVOLTToken* PeekNext() const;
    bool NextIsKeyword(TVOLTKeyword aKeyword) const;

    // The pivot must be some keyword ("<keyword>").
    void CheckPivotKeyword() const;
    void CheckPivotKeyword(TVOLTKeyword aKeyword) const;
    void CheckPivotType(TVoltTokenType aType, std::u16string_view aDescription) const;
    void CheckPivotType(TVoltTokenType aType) const;

    void NextExpectKeyword(TVOLTKeyword aKeyword);
    void NextExpectKeyword();
    void NextExpectType(TVoltTokenType aType);
    void NextExpectType(TVoltTokenType aType, std::u16string_view aDescription);
    // Expects a token of the type next and steps over it.
    void SkipNextExpectType(TVoltTokenType aType);

private:
    // Moves on; the end token is "Unexpected EOF".
    void NextNotEOF();
};

} // namespace qm
