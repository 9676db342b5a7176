// One fuzz input through the .glyphs reader from memory: the bytes as UTF-8 text (malformed sequences
// read as U+FFFD), tokenized, parsed into the property-list tree and imported into an empty font
// container.
//
// Allowed: the tokenizer's "Tokenizer out of data", syntax errors and "Unexpected EOF", each naming the
// file "fuzz.glyphs"; in the import, a missing key (EInternalParserError) and a value that does not
// convert (EConvertError), each naming the file too; in outlines, a path mixing cubic and quadratic
// nodes (EInternalParserError) and too few numbers in a node, position or transform (EListError). The token
// list ends with its one end-of-data token and positions never go back. A finding is any other exception, a
// broken rule, or a crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "languages/framework/compiler_output.h"
#include "languages/framework/parser_error_handler.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/glyphs/glyphs_parser.h"
#include "sources/glyphs/glyphs_tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::fuzz {

namespace glyphs {

using TTokens = TTokenList<TGlyphsToken>;

inline std::string CheckTokens(const TTokens& aTokens) {
    int32_t line = 1;
    int32_t col = 1;
    for (const TGlyphsToken* t = aTokens.First(); t != nullptr; t = TTokens::NextOf(t)) {
        if (t->fLine < line || (t->fLine == line && t->fCol < col) || t->fCol < 1) {
            return "a token at " + std::to_string(t->fLine) + ":" + std::to_string(t->fCol) + " goes back";
        }
        line = t->fLine;
        col = t->fCol;
        if ((t->fTokenType == TGlyphsTokenType::ttEndOfData) != (t == aTokens.Last())) {
            return "the end-of-data token is not the last and only one";
        }
    }
    return {};
}

inline bool NamesTheFile(const Exception& e) {
    return e.Message().find(u"fuzz.glyphs") != std::u16string::npos;
}

inline std::string Judge(std::u16string_view aText) {
    // The feature code compiles through the layout compiler's worker, run on this thread.
    if (!TMainThreadQueue::HasMainThread()) {
        TMainThreadQueue::InitMainThread();
    }
    TTokens tokens;
    try {
        TGlyphsTokenizer().Tokenize(aText, &tokens);
    } catch (const ETokenizerException& e) {
        return e.Message().find(u"Tokenizer out of data") != std::u16string::npos ? std::string()
                                                                                  : FuzzUnexpected(e);
    }
    if (std::string problem = CheckTokens(tokens); !problem.empty()) {
        return problem;
    }
    TBaseCompilerOptions options = DefaultBaseCompilerOptions();
    TCompilerOutput<TGlyphsToken> output(&options);
    TGlyphsParser parser(&tokens, &output);
    parser.fFileName = u"fuzz.glyphs";
    TFontContainer font;
    bool treeRead = false;
    try {
        parser.ParseTreeOnly();
        treeRead = true;
        TGlyphsParser importer(&tokens, &output);
        importer.fFileName = u"fuzz.glyphs";
        importer.ParseFont(&font);
    } catch (const Exception& e) {
        const bool syntax = FuzzIsExactly<EParserException>(e) || FuzzIsExactly<ETokenWalkerEOFException>(e);
        const bool import = FuzzIsExactly<EInternalParserError>(e) || FuzzIsExactly<EConvertError>(e) ||
                            FuzzIsExactly<EListError>(e);
        if ((syntax && !treeRead) || (import && treeRead)) {
            return NamesTheFile(e) ? std::string() : "an error without its file: " + std::string(e.what());
        }
        return FuzzUnexpected(e);
    }
    return {};
}

} // namespace glyphs

inline std::string FuzzGlyphsInput(const uint8_t* data, size_t size) {
    try {
        return glyphs::Judge(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
