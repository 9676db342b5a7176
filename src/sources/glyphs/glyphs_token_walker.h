#pragma once
// The .glyphs parser's cursor: the generic token walker with tests and expectations on .glyphs tokens.
//
// "Next" is the token after the pivot (the first token before the walker has started); the end token
// never counts as one. The NextIf tests move only on a match; the Check operations raise the expect
// error ("\"x\" expected but ... found") at the pivot; the NextExpect operations move one token on, raise
// "Unexpected EOF" on reaching the end of data, then check the new pivot.

#include "languages/framework/token_walker.h"
#include "sources/glyphs/glyphs_tokenizer.h"

#include <string_view>

namespace qm {

extern template class TTokenWalker<TGlyphsToken>;

class TGlyphsTokenWalker : public TTokenWalker<TGlyphsToken> {
    QM_CLASS(TGlyphsTokenWalker, TTokenWalker<TGlyphsToken>)

public:
    using TTokenWalker<TGlyphsToken>::TTokenWalker;

    bool NextIfType(TGlyphsTokenType aType);
    bool NextIfNotType(TGlyphsTokenType aType);
    bool NextIfKeyword(TGlyphsKeyword aKeyword);

    void NextExpectType(TGlyphsTokenType aType);
    void NextExpectType(TGlyphsTokenType aType, std::u16string_view aDescription);
    // Expects a token of the kind next and steps over it.
    void SkipNextExpectType(TGlyphsTokenType aType);
    void CheckPivotType(TGlyphsTokenType aType) const;
    void CheckPivotType(TGlyphsTokenType aType, std::u16string_view aDescription) const;
    // The pivot must be some keyword ("keyword").
    void CheckPivotKeyword() const;
    // Moves on; a value longer than four characters is "\"x\" is not a valid <description> tag".
    void NextExpectTag(std::u16string_view aDescription);

private:
    // The token after the pivot, or none (the end token counts as none).
    const TGlyphsToken* PeekNext() const;
};

} // namespace qm
