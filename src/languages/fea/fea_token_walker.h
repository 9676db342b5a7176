#pragma once
// The feature-file parser's cursor: the generic token walker with tests and expectations on
// feature-file tokens.
//
// The NextIf tests look at the token after the pivot (a walker that has not started first moves onto
// the first token) and move only on a match, never onto the end-of-data token; the Check operations raise the
// expect error ("\"x\" expected but ... found") at the pivot; the NextExpect operations move one token
// on, raise "Unexpected EOF" (the walker's end-of-file exception) on reaching the end of data, then
// check the new pivot.

#include "languages/fea/fea_tokenizer.h"
#include "languages/framework/token_walker.h"

#include <string_view>

namespace qm {

extern template class TTokenWalker<TFEAToken>;

class TFEATokenWalker : public TTokenWalker<TFEAToken> {
    QM_CLASS(TFEATokenWalker, TTokenWalker<TFEAToken>)

public:
    using TTokenWalker<TFEAToken>::TTokenWalker;

    bool NextIfKeyword(TFEAKeyword aKeyword);
    bool NextIfType(TFEATokenType aType);
    // Moves on a token of any other type, never onto the end of data.
    bool NextIfNotType(TFEATokenType aType);

    void CheckPivotKeyword(TFEAKeyword aKeyword) const;
    // The pivot must be some keyword ("\"keyword\" expected ...").
    void CheckPivotKeyword() const;
    // The message names the type's token name ("{", "<identifier>", ...).
    void CheckPivotType(TFEATokenType aType) const;
    // The message names aText instead.
    void CheckPivotType(TFEATokenType aType, std::u16string_view aText) const;

    void NextExpectKeyword(TFEAKeyword aKeyword);
    void NextExpectType(TFEATokenType aType);
    void NextExpectType(TFEATokenType aType, std::u16string_view aText);
    // Expects a token of the type next and steps over it (onto whatever follows, the end of data too).
    void SkipNextExpectType(TFEATokenType aType);
    // The next token, of any type, as a tag: at most four characters. aKind names the tag's kind in
    // the message ("script", "language", ...).
    void NextExpectTag(std::u16string_view aKind);

private:
    // The token after the pivot, or none; the end-of-data token counts as none. A walker that has not
    // started moves onto the first token first.
    const TFEAToken* PeekNext();
    [[noreturn]] void RaiseExpectAtPivot(std::u16string_view aExpected) const;
};

} // namespace qm
