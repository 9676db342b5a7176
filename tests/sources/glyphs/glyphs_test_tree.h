#pragma once
// Reading .glyphs text into its property-list tree for the tests, and the tree as lines.

#include "languages/framework/compiler_output.h"
#include "rtl/strings.h"
#include "sources/glyphs/glyphs_parser.h"
#include "sources/glyphs/glyphs_tokenizer.h"

#include <memory>
#include <string>

namespace qm::testing {

// The tokens of a text, with the output and the parser over them.
struct TGlyphsTestSource {
    explicit TGlyphsTestSource(const std::u16string& aText,
                               const std::u16string& aFileName = u"test.glyphs") {
        TGlyphsTokenizer().Tokenize(aText, &Tokens);
        Parser = std::make_unique<TGlyphsParser>(&Tokens, &Output);
        Parser->fFileName = aFileName;
    }
    static TGlyphsTestSource FromUtf8(const std::string& aText) {
        return TGlyphsTestSource(Utf8ToUtf16(aText));
    }

    TBaseCompilerOptions Options = DefaultBaseCompilerOptions();
    TTokenList<TGlyphsToken> Tokens;
    TCompilerOutput<TGlyphsToken> Output{&Options};
    std::unique_ptr<TGlyphsParser> Parser;
};

// A value as one line: backslash, CR, LF and TAB escaped; a CR LF pair counts as LF.
inline std::string EscapedTreeValue(const std::u16string& aValue) {
    std::string text;
    const std::string utf8 = Utf16ToUtf8(aValue);
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            continue;
        }
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            text += c;
        }
    }
    return text;
}

// One line per scalar: its path ("/key" for a dictionary entry, "[i]" for a list element) "=" value. An
// item without children is a scalar (an empty dictionary or list gives an empty value).
inline void DumpGlyphsTree(const TGlyphsItem& aItem, const std::string& aPath, std::string& aText) {
    const TGlyphsItems& children = *aItem.Children();
    if (children.Count() == 0) {
        aText += aPath + "=" + EscapedTreeValue(aItem.Value()) + "\n";
        return;
    }
    for (int32_t i = 0; i < children.Count(); ++i) {
        const TGlyphsItem& child = *children[i];
        const std::string path =
            child.Key().empty() && aItem.Children()->Count() > 0 && children[0]->Key().empty()
                ? aPath + "[" + std::to_string(i) + "]"
                : aPath + "/" + EscapedTreeValue(child.Key());
        DumpGlyphsTree(child, path, aText);
    }
}

inline std::string DumpGlyphsTree(const TGlyphsItem& aRoot) {
    std::string text;
    DumpGlyphsTree(aRoot, "", text);
    return text;
}

} // namespace qm::testing
