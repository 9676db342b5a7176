// The feature-file parser's frame: the top-level loop, the statement tables, anonymous blocks, the
// single-lookup parse and the queue of table edits. The statements of later kinds are stood in for by
// a parser with small block statements of its own:
//   feature TAG { ... } TAG;   a feature block (statements of the feature table)
//   lookup NAME { ... } NAME;  a lookup block making a single substitution lookup NAME ("none" makes none)
//   table TAG { ... } TAG;     a table block queueing one edit, which adds a glyph named TAG
//   @NAME = [G ...];           a glyph class of the font's glyphs among G (unknown names are left out)
#include "fealib_verdicts.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_compiler.h"
#include "languages/fea/fea_parser.h"
#include "languages/framework/volt_names.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Adds its statements by registering handlers in the base parser's tables, keyed by block kind and
// by keyword or token type. The base class's own loops then dispatch to them, so the tests
// exercise the real top-level and block loops with small statements inside.
class TTestFEAParser : public TFEAParser {
public:
    TTestFEAParser(TTokenList<TFEAToken>* aTokens, TCompilerOutput<TFEAToken>* aOutput)
        : TFEAParser(aTokens, aOutput) {
        SetStatementHandler(TFEABlockKind::bkTopLevel, TFEAKeyword::kwfeature,
                            [](TFEAParser& aParser) { Self(aParser).Block(TFEABlockKind::bkFeature); });
        SetStatementHandler(TFEABlockKind::bkTopLevel, TFEAKeyword::kwtable,
                            [](TFEAParser& aParser) { Self(aParser).Block(TFEABlockKind::bkTable); });
        SetStatementHandler(TFEABlockKind::bkTopLevel, TFEATokenType::ttAt,
                            [](TFEAParser& aParser) { Self(aParser).ClassDefinition(); });
        // A lookup may stand at the top level or inside a feature, and both lead to the same code.
        // No handler is registered for it inside tables or other lookups.
        for (TFEABlockKind kind : {TFEABlockKind::bkTopLevel, TFEABlockKind::bkFeature}) {
            SetStatementHandler(kind, TFEAKeyword::kwlookup,
                                [](TFEAParser& aParser) { Self(aParser).Block(TFEABlockKind::bkLookup); });
        }
    }

private:
    // Handlers receive the base type. The cast holds because the constructor registers them on its
    // own object, so the parser passed in is a TTestFEAParser.
    static TTestFEAParser& Self(TFEAParser& aParser) { return static_cast<TTestFEAParser&>(aParser); }

    // Entered with the walker on "@"; leaves it on the closing ";".
    void ClassDefinition() {
        fWalker->NextExpectType(TFEATokenType::ttIdentifier);
        TFEAToken* nameToken = fWalker->Pivot();
        auto glyphClass = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsFont);
        glyphClass->SetName(nameToken->GetValue());
        fWalker->NextExpectType(TFEATokenType::ttEqual);
        fWalker->NextExpectType(TFEATokenType::ttBracketOpen);
        // The condition tests for "]" alone, so an unclosed class relies on NextCheckEOF to stop
        // the loop at the end of the data.
        for (fWalker->NextCheckEOF(); fWalker->Pivot()->fTokenType != TFEATokenType::ttBracketClose;
             fWalker->NextCheckEOF()) {
            TGlyphContainer* glyph = nullptr;
            if (fFeatureSet->FontContainer()->GlyphByName(fWalker->Pivot()->GetValue(), glyph)) {
                glyphClass->AddGlyphByID(glyph->GlyphIndex());
            }
        }
        fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        // Has to come before the class is handed to the list: after the move the unique_ptr is
        // empty and get() would return null.
        AttachDeclaration(glyphClass.get(), nameToken);
        fFeatureSet->GlyphClasses()->Add(std::move(glyphClass));
    }

    // Shared by the three block kinds; entered with the walker on the keyword. The name is copied
    // first because the walker moves on while the body is parsed.
    void Block(TFEABlockKind aKind) {
        fWalker->NextExpectType(TFEATokenType::ttIdentifier);
        const std::u16string name = fWalker->Pivot()->GetValue();
        // With the name "none" fLookup is left as it was, which lets a test reach the case where a
        // lookup block parses but produces no lookup.
        if (aKind == TFEABlockKind::bkLookup && name != u"none") {
            fLookup = fFeatureSet->AddLookup(&TGSUBSingleLookup::Create);
            fLookup->SetName(name);
            AttachDeclaration(fLookup, fWalker->Pivot());
        }
        if (aKind == TFEABlockKind::bkTable) {
            // The edit runs long after this call has returned, when the queue is applied, so it
            // must capture the name by value.
            AddTableEdit(name, [name](TFontContainer& aFont) { aFont.AddGlyph()->fName = name; });
        }
        fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
        // Returns with the walker on "}", so the tag and ";" are still to be read here. The
        // closing tag is checked for being an identifier, not for equalling the opening name.
        ParseBlockStatements(aKind);
        fWalker->NextExpectType(TFEATokenType::ttIdentifier);
        fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    }
};

// Holds one font, token list and output for a whole test and records the messages as "level
// line:column text" in the order they arrive. The parser is kept after Parse so that a test can
// look at its queued table edits.
class FEAParser : public ::testing::Test {
protected:
    FEAParser() : fOutput(&fBaseOptions) {
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            // Indexed by the numeric value of the level, so the order here has to follow
            // TCompilerMessageLevel.
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
    }

    // Parses the source into the font's feature set with the stand-in statements (or with the bare
    // parser); false when the parse raised a syntax error.
    template <class P = TTestFEAParser> bool Parse(const std::string& aSource, bool aWithFont = false) {
        // Messages, tokens and parser start afresh on each call, but the font's feature set does
        // not. Loops over several sources clear it themselves, or lookups from one case would be
        // counted in the next.
        fMessages.clear();
        fTokens.Clear();
        TFEATokenizer().Tokenize(Utf8ToUtf16(aSource), &fTokens);
        fParser = std::make_unique<P>(&fTokens, &fOutput);
        // Without this call the parser ignores table blocks, so their edits are never queued.
        if (aWithFont) {
            fParser->SetFontContainer(&fFont);
        }
        // Just syntax errors turn into false; another exception type would escape and fail the
        // test.
        try {
            fParser->ParseFeatureSet(&fTokens, fFont.FeatureSet());
        } catch (const EParserException&) {
            return false;
        }
        return true;
    }
    // Skips warnings and hints that came earlier; empty when no error was reported.
    std::string FirstError() const {
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ")) {
                return message;
            }
        }
        return {};
    }

    // Declared before fOutput, which is given its address in the constructor. An option that a
    // test includes later therefore takes effect without rebuilding the output.
    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TCompilerOutput<TFEAToken> fOutput;
    TFontContainer fFont;
    TTokenList<TFEAToken> fTokens;
    std::unique_ptr<TFEAParser> fParser;
    std::vector<std::string> fMessages;
};

TEST_F(FEAParser, TheCommentTokensAreGoneBeforeParsing) {
    TFEATokenizer().Tokenize(u"# a\nlookup # b\n#c", &fTokens);
    TFEAParser parser(&fTokens, &fOutput);
    // Three comments were written, yet what remains is the keyword and the end-of-data token,
    // before any parse call has been made.
    ASSERT_EQ(fTokens.Count(), 2);
    EXPECT_TRUE(fTokens.First()->IsKeyword(TFEAKeyword::kwlookup));
    EXPECT_EQ(fTokens.Last()->fTokenType, TFEATokenType::ttEndOfData);
}

TEST_F(FEAParser, SourcesAndWhatTheyGive) {
    struct TCase {
        const char* Source;
        bool Ok;
        std::vector<std::string> Messages;
    };
    // Messages are compared in full and in order. The unreferenced-lookup hint comes after both
    // warnings although it points at an earlier column, because it is given once the statements
    // have been read. In "anon x { } y;" the tag differs, so the block never ends and the error
    // stands at the end of file, column 14.
    const TCase cases[] = {
        {"", true, {}},
        {"# only\n   # comments\r\n#", true, {}},
        {";\n  ;", true, {"warning 1:1 Stray \";\" ignored", "warning 2:3 Stray \";\" ignored"}},
        {"feature liga {\n ;\n lookup L { ; } L;\n} liga;",
         true,
         {"warning 2:2 Stray \";\" ignored", "warning 3:13 Stray \";\" ignored",
          "hint 3:9 Unreferenced lookup \"L\""}},
        {"table GDEF { ; } GDEF;", true, {"warning 1:14 Stray \";\" ignored"}},
        // Nothing inside is read; only "}", the tag and ";" on one line end the block.
        {"anon Foo_1 {\n sub ) x {\n} Foo_1\n;\n}\nFoo_1;\n} Foo_1 ;\nanonymous B { } B;",
         true,
         {"warning 1:6 Anonymous tagged blocks not supported; ignoring \"Foo_1\"",
          "warning 8:11 Anonymous tagged blocks not supported; ignoring \"B\""}},
        {"anon 1x { } 1x;", false, {"error 1:6 Syntax error: \"1x\" is not a valid tag"}},
        {"anon { } x;", false, {"error 1:6 Syntax error: \"<tag>\" expected but \"{\" found"}},
        {"anon x } x;",
         false,
         {"warning 1:6 Anonymous tagged blocks not supported; ignoring \"x\"",
          "error 1:8 Syntax error: \"{\" expected but \"}\" found"}},
        {"anon x { } y;",
         false,
         {"warning 1:6 Anonymous tagged blocks not supported; ignoring \"x\"",
          "error 1:14 Syntax error: Declaration expected but end of file found"}},
        {"foo;", false, {"error 1:1 Syntax error: Unexpected \"foo\""}},
        {"}", false, {"error 1:1 Syntax error: Unexpected \"}\""}},
        {"languagesystem DFLT dflt;", true, {}},
        {"feature liga { } liga;\nlanguagesystem DFLT dflt;",
         false,
         {"error 2:1 Syntax error: \"languagesystem\" must be defined before feature blocks"}},
        {"feature liga { languagesystem DFLT dflt; } liga;",
         false,
         {"error 1:16 Syntax error: Unexpected keyword \"languagesystem\""}},
        {"feature liga {", false, {"error 1:15 Syntax error: Declaration expected but end of file found"}},
        {"table GDEF { table x { } x; } GDEF;",
         false,
         {"error 1:14 Syntax error: Unexpected keyword \"table\""}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Parse(c.Source), c.Ok) << c.Source;
        EXPECT_EQ(fMessages, c.Messages) << c.Source;
        // An accepted source that contains "lookup" must leave exactly one lookup, and the others
        // none.
        EXPECT_EQ(fFont.FeatureSet()->Lookups()->Count(),
                  c.Ok && std::string(c.Source).find("lookup") != std::string::npos ? 1 : 0)
            << c.Source;
        // Empties the feature set that the next case will parse into.
        fFont.FeatureSet()->Clear(true);
    }
}

TEST_F(FEAParser, TheBareParserRefusesTheStatementsNotYetBuilt) {
    EXPECT_TRUE(Parse<TFEAParser>("anon a { } a;\n;"));
    // The two spellings are recorded separately: the source used "anon", so "anonymous" counts as
    // not processed.
    EXPECT_TRUE(fParser->KeywordProcessed(TFEAKeyword::kwanon));
    EXPECT_FALSE(fParser->KeywordProcessed(TFEAKeyword::kwanonymous));
    EXPECT_TRUE(Parse<TFEAParser>("languagesystem DFLT dflt;\nfeature liga { } liga;"));
    // "#ifdef" starts with the comment sign but is not dropped as a comment; it reaches the parser
    // and is refused at 1:1.
    for (const char* source : {"#ifdef X\n#endif"}) {
        EXPECT_FALSE(Parse<TFEAParser>(source)) << source;
        EXPECT_TRUE(FirstError().starts_with("error 1:1 Syntax error: Unexpected ")) << FirstError();
    }
}

// @E names just glyphs the font lacks and @G names none, so both end up empty and go. @F keeps "a"
// and survives even though its "x" is unknown.
TEST_F(FEAParser, ClassesLeftEmptyAreRemoved) {
    fFont.AddGlyph()->fName = u"a";
    EXPECT_TRUE(Parse("@E = [x y];\n@F = [a x];\n@G = [];"));
    std::vector<std::u16string> names;
    for (TGlyphClass* glyphClass : *fFont.FeatureSet()->GlyphClasses()) {
        names.push_back(glyphClass->Name());
    }
    EXPECT_EQ(names, std::vector<std::u16string>{u"F"});
}

TEST_F(FEAParser, AStrayWarningRefusedByTheOutputIsAnError) {
    // With this option the output refuses the warning, and the parser reports the same text as a
    // syntax error and stops.
    fBaseOptions.Include(TBaseCompilerOption::bcoWarningIsError);
    EXPECT_FALSE(Parse("\n ;"));
    EXPECT_EQ(FirstError(), "error 2:2 Syntax error: Stray \";\" ignored");
}

TEST_F(FEAParser, ProgressByLineAndTheAbortAfterEachStatement) {
    std::vector<int32_t> percents;
    fTokens.Clear();
    TFEATokenizer().Tokenize(u";\n;\n;\n;", &fTokens);
    TTestFEAParser parser(&fTokens, &fOutput);
    parser.fOnUpdateProgress = [&](TOTLFParserCore*, const std::u16string& aText, int32_t aPercent) {
        EXPECT_EQ(aText, u"Parsing");
        percents.push_back(aPercent);
    };
    int32_t polls = 0;
    parser.fOnCheckAbort = [&]() { ++polls; };
    EXPECT_TRUE(parser.ParseFeatureSet(&fTokens, fFont.FeatureSet()));
    // The percentage is the current line over the last one: four statements on four lines give
    // 1/4, 2/4, 3/4 and 4/4.
    EXPECT_EQ(percents, (std::vector<int32_t>{25, 50, 75, 100}));
    // A lower bound of one poll per statement; further polls are allowed.
    EXPECT_GE(polls, 4);

    fTokens.Clear();
    TFEATokenizer().Tokenize(u"; ;", &fTokens);
    TTestFEAParser cancelled(&fTokens, &fOutput);
    // Cancelled before the parse begins. The exception has its own type and is expected to leave
    // ParseFeatureSet, unlike a syntax error, which the fixture's Parse would turn into false.
    cancelled.Walker().Cancel();
    EXPECT_THROW(cancelled.ParseFeatureSet(&fTokens, fFont.FeatureSet()), ETokenWalkerCancelled);
}

TEST_F(FEAParser, SingleLookupParse) {
    struct TCase {
        const char* Source;
        const char* Lookup;
        const char* Error;
    };
    // Anything after the first lookup is an error at its first token, even a stray ";" that the
    // top-level loop would merely warn about. Comments do not count. "lookup none" parses
    // completely, so its error stands at the last token, the ";" in column 21.
    const TCase cases[] = {
        {"lookup A { ; } A;", "A", ""},
        {"# note\nlookup A { } A; # end", "A", ""},
        {"lookup A { } A; lookup B { } B;", "A", "error 1:17 Syntax error: Only 1 lookup may be defined"},
        {"lookup A { } A; ;", "A", "error 1:17 Syntax error: Only 1 lookup may be defined"},
        {"lookup none { } none;", "", "error 1:21 Syntax error: Failed to recompile the lookup"},
        // The lookup made before the failure still reaches the caller.
        {"lookup A { languagesystem DFLT dflt; } A;", "A",
         "error 1:12 Syntax error: Unexpected keyword \"languagesystem\""},
        {"feature liga { } liga;", "",
         "error 1:1 Syntax error: \"lookup\" expected but keyword \"feature\" found"},
        {"", "", "error 1:1 Syntax error: Declaration expected but end of file found"},
    };
    for (const TCase& c : cases) {
        fMessages.clear();
        fTokens.Clear();
        TFEATokenizer().Tokenize(Utf8ToUtf16(c.Source), &fTokens);
        TTestFEAParser parser(&fTokens, &fOutput);
        // Passed by reference rather than returned, so it can be set even when the call ends in an
        // exception.
        TAbstractFeatureSetLookup* lookup = nullptr;
        bool ok = true;
        try {
            parser.ParseLookup(&fTokens, fFont.FeatureSet(), lookup);
        } catch (const EParserException&) {
            ok = false;
        }
        // An empty Error text means that the parse must succeed.
        EXPECT_EQ(ok, *c.Error == 0) << c.Source;
        EXPECT_EQ(FirstError(), c.Error) << c.Source;
        EXPECT_EQ(lookup != nullptr ? Utf16ToUtf8(lookup->Name()) : "", c.Lookup) << c.Source;
        fFont.FeatureSet()->Clear(true);
    }
}

TEST_F(FEAParser, TableEditsWaitUntilTheyAreApplied) {
    // Each edit adds a glyph named after its table, so finding that glyph tells whether the edit
    // has run.
    auto has = [this](const char16_t* aName) {
        TGlyphContainer* glyph = nullptr;
        return fFont.GlyphByName(aName, glyph);
    };
    // Without a font table blocks change nothing.
    EXPECT_TRUE(Parse("table GDEF { } GDEF;"));
    EXPECT_TRUE(fParser->IgnoreTables());
    EXPECT_TRUE(fParser->PendingTableEdits().empty());

    EXPECT_TRUE(Parse("table GDEF { } GDEF;\ntable head { } head;", true));
    EXPECT_FALSE(fParser->IgnoreTables());
    // Parsing with a font queues one edit per block, in source order, and leaves the font
    // unchanged until ApplyTableEdits, which runs them and empties the queue.
    ASSERT_EQ(fParser->PendingTableEdits().size(), 2u);
    EXPECT_EQ(fParser->PendingTableEdits()[1].Table, u"head");
    EXPECT_FALSE(has(u"GDEF"));
    fParser->ApplyTableEdits();
    EXPECT_TRUE(fParser->PendingTableEdits().empty());
    EXPECT_TRUE(has(u"GDEF"));
    EXPECT_TRUE(has(u"head"));

    // A later error leaves the font as it was; the compiler drops what is queued.
    EXPECT_FALSE(Parse("table OS_2 { } OS_2;\nfoo;", true));
    // Parse made a new parser, so its queue holds just the block read before the error.
    EXPECT_EQ(fParser->PendingTableEdits().size(), 1u);
    EXPECT_FALSE(has(u"OS_2"));
    fParser->DiscardTableEdits();
    // Applying after the discard proves that the queue is really empty; a leftover edit would add
    // OS_2 here.
    fParser->ApplyTableEdits();
    EXPECT_FALSE(has(u"OS_2"));
}

// The compiler with the stand-in statements; the parser it makes gets the compiler's path and font.
class TTestFEACompiler : public TFEACompiler {
public:
    using TFEACompiler::TFEACompiler;
    // Kept here because the compiler holds the parser, and the test wants to check the path it was
    // given.
    std::u16string fParserPath;

protected:
    std::unique_ptr<TAbstractOTLFParser<TFEAToken>> CreateParser() override {
        // The base version is called for the path and font it sets up, which are copied to the
        // replacement. The plain parser is dropped on return. The cast relies on the base class
        // making a TFEAParser.
        std::unique_ptr<TAbstractOTLFParser<TFEAToken>> plain = TFEACompiler::CreateParser();
        auto& made = static_cast<TFEAParser&>(*plain);
        auto parser = std::make_unique<TTestFEAParser>(&fTokens, TypedOutput());
        parser->fFEAPath = made.fFEAPath;
        parser->SetFontContainer(made.FontContainer());
        fParserPath = parser->fFEAPath;
        return parser;
    }
};

TEST_F(FEAParser, TheCompilerAppliesTableEditsOnlyAfterACompileThatSucceeded) {
    struct Case {
        const char* Source;
        bool Apply;
        TCompileStatus Status;
        bool Edited;
    };
    const Case cases[] = {
        {"table GDEF { } GDEF;", true, TCompileStatus::csSucceeded, true},
        // A syntax check leaves the font alone.
        {"table GDEF { } GDEF;", false, TCompileStatus::csSucceeded, false},
        // So does a compile that fails after the block.
        {"table GDEF { } GDEF;\nfoo;", true, TCompileStatus::csFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Source);
        // A new font for each case, so a GDEF glyph from an earlier case cannot be mistaken for an
        // edit. It is declared before the compiler and the result, and so outlives both.
        TFontContainer font;
        TTestFEACompiler compiler(font.FeatureSet());
        compiler.fFEAPath = u"/fonts/src/main.fea";
        compiler.fFontContainer = &font;
        compiler.fApplyTableEdits = c.Apply;
        std::unique_ptr<TOpenTypeFeatureSet> result;
        compiler.CompileFeatureSet(Utf8ToUtf16(c.Source), result);
        EXPECT_EQ(compiler.Status(), c.Status);
        // A feature set is handed back on success even when edits are not applied; a failed
        // compile gives none.
        EXPECT_EQ(result != nullptr, c.Status == TCompileStatus::csSucceeded);
        EXPECT_EQ(compiler.fParserPath, u"/fonts/src/main.fea");
        TGlyphContainer* glyph = nullptr;
        EXPECT_EQ(font.GlyphByName(u"GDEF", glyph), c.Edited);
    }
}

// feaLib (fontTools 4.38) parses each file given: "ok", "error LINE COLUMN" of its FeatureLibError, or
// "refused" with the exception's type when it fails otherwise (its anonymous-block scan runs off the
// end of a source that stops after the tag).
constexpr const char* kFeaLibParse = R"PY(
import sys
from fontTools.feaLib.parser import Parser
from fontTools.feaLib.error import FeatureLibError
for path in sys.argv[1:]:
    try:
        Parser(path).parse()
        print("ok")
    except FeatureLibError as e:
        print("error %d %d" % (e.location.line, e.location.column))
    except Exception as e:
        print("refused " + type(e).__name__)
)PY";

// Runs each source through both parsers and compares acceptance, and for four of the rejected
// sources the position too. Blocks cut off before their end are compared by acceptance alone.
TEST_F(FEAParser, FeaLibAgrees) {
    struct TCase {
        const char* Source;
        bool Ok;
        // Both blame the same token: our error stands where feaLib's does.
        bool SamePosition;
    };
    const TCase cases[] = {
        {"", true, false},
        {"# comment only\n", true, false},
        {"  # comments\r\n#\r\n\r\n", true, false},
        {";", true, false},
        {";\n;;\n", true, false},
        {"feature liga {\n ;\n} liga;\n", true, false},
        {"lookup L { ; ; } L;\n", true, false},
        {"feature liga { lookup L { ; } L; } liga;\n", true, false},
        {"table GDEF { ; } GDEF;\n", true, false},
        {"anon foo {\n whatever } @ 1 2;\n} foo;\n", true, false},
        {"anon 1x { } 1x;", false, true},
        {"anon { } x;", false, true},
        {"foo;", false, true},
        {"}", false, true},
        {"anon foo { } bar;", false, false},
        {"anon foo", false, false},
        {"feature liga {", false, false},
        {"lookup L {\n", false, false},
        {"table GDEF {", false, false},
    };
    std::vector<std::string> sources;
    for (const TCase& c : cases) {
        sources.push_back(c.Source);
    }
    // The script prints one line per file in the order given, so verdict i belongs to case i. The
    // size check below guards the indexing in the loop.
    const std::vector<std::string> verdicts = qm::testing::FeaLibVerdicts(kFeaLibParse, sources);
    ASSERT_EQ(verdicts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        EXPECT_EQ(verdicts[i] == "ok", c.Ok) << "feaLib: " << c.Source << " -> " << verdicts[i];
        EXPECT_EQ(Parse(c.Source), c.Ok) << c.Source;
        if (c.SamePosition) {
            const std::string prefix = qm::testing::FeaLibErrorPrefix(verdicts[i]);
            // The prefix must be tested for being empty, since every string starts with the empty
            // string and the check would then pass without comparing anything.
            EXPECT_TRUE(!prefix.empty() && FirstError().starts_with(prefix))
                << c.Source << ": " << FirstError();
        }
        fFont.FeatureSet()->Clear(true);
    }
}

// Covers the separate VOLT name check. Characters such as "-" and digits are accepted inside a
// name but not as its first character, and the empty name fails.
TEST(VOLTNames, LabelsAndTags) {
    struct TCase {
        std::u16string_view Name;
        bool Valid;
    };
    const TCase cases[] = {
        {u"a", true},   {u"_x", true},  {u".notdef", true}, {u"Foo*+-.\\^_|~9", true}, {u"", false},
        {u"1x", false}, {u"-a", false}, {u"a b", false},    {u"a/b", false},           {u"\u00e9", false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsValidVOLTName(c.Name), c.Valid) << Utf16ToUtf8(std::u16string(c.Name));
    }
    // 63 characters is the longest name accepted; 64 is one too many.
    EXPECT_TRUE(IsValidVOLTName(std::u16string(63, u'a')));
    EXPECT_FALSE(IsValidVOLTName(std::u16string(64, u'a')));
}

} // namespace
} // namespace QM_UNITY_ID
