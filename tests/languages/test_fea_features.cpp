// Feature blocks, language systems, script and language statements, and how a feature's lookups are
// distributed over its scripts and languages. Rules are stood in for by a small statement of the test
// parser: "sub G ... by H;" adds a single (or, with several G, ligature) substitution of the font's glyphs
// to the active slot, starting a new lookup when the slot has no subtable of that kind.
#include "fealib_verdicts.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_compiler.h"
#include "languages/fea/fea_parser.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/stream_test_bytes.h"
#include "support/written_layout_tables.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

class TRuleFEAParser : public TFEAParser {
public:
    TRuleFEAParser(TTokenList<TFEAToken>* aTokens, TCompilerOutput<TFEAToken>* aOutput)
        : TFEAParser(aTokens, aOutput) {
        SetStatementHandler(TFEABlockKind::bkFeature, TFEAKeyword::kwsub, [](TFEAParser& aParser) {
            static_cast<TRuleFEAParser&>(aParser).Substitution();
        });
        SetStatementHandler(TFEABlockKind::bkFeature, TFEAKeyword::kwlookup,
                            [](TFEAParser& aParser) { static_cast<TRuleFEAParser&>(aParser).Reference(); });
        SetStatementHandler(TFEABlockKind::bkFeature, TFEAKeyword::kwparameters,
                            [](TFEAParser& aParser) { static_cast<TRuleFEAParser&>(aParser).Parameters(); });
    }

private:
    // "parameters;": a stylistic-set parameter block named P becomes the block's parameters.
    void Parameters() {
        TFeatureParam* param = fFeatureParamList.AddFeatureParam(fFeatureSet, u"P");
        param->SetFeatureParamType(TFeatureParamType::fptsset);
        AttachDeclaration(param, fWalker->Pivot())->fRefToken = fWalker->Pivot();
        fProvider.fFeatureParam = param;
        fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    }
    // "lookup N;": the lookup that the N-th rule statement of the source made, registered again.
    void Reference() {
        fWalker->NextExpectType(TFEATokenType::ttIdentifier);
        TAbstractFeatureSetLookup* lookup =
            fFeatureSet->Lookups()->Items(std::stoi(Utf16ToUtf8(fWalker->Pivot()->GetValue().substr(1))));
        fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        AddToLookupOrder(lookup);
        fProvider.AddLookup(lookup);
    }

    void Substitution() {
        TFEAToken* keyword = fWalker->Pivot();
        auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
        TGlyphClassReferenceList* side = &item->Input();
        for (fWalker->NextCheckEOF(); fWalker->Pivot()->fTokenType != TFEATokenType::ttSemicolon;
             fWalker->NextCheckEOF()) {
            if (fWalker->Pivot()->IsKeyword(TFEAKeyword::kwby)) {
                side = &item->Output();
                continue;
            }
            side->Add(FindGlyphClass(fWalker->Pivot()->GetValue()));
        }
        // One input glyph makes a single substitution, more a ligature one: each kind its own lookup.
        const bool ligature = item->Input().Count() > 1;
        if (fActiveLookup.LookupSimple() == nullptr ||
            (fActiveLookup.fLookup->GetLookupType() == 14) != ligature) {
            PrepareLookup(keyword, ligature ? &TGSUBLigatureLookup::Create : &TGSUBSingleLookup::Create,
                          fActiveLookup);
        }
        fActiveLookup.LookupSimple()->Items().Add(std::move(item));
    }
};

class FEAFeatures : public ::testing::Test {
protected:
    FEAFeatures() : fOutput(&fBaseOptions) {
        for (char c = 'a'; c <= 'z'; ++c) {
            fFont.AddGlyph()->fName = std::u16string(1, static_cast<char16_t>(c));
        }
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
    }

    bool Parse(const std::string& aSource) {
        fMessages.clear();
        fTokens.Clear();
        fFont.FeatureSet()->Clear(true);
        TFEATokenizer().Tokenize(Utf8ToUtf16(aSource), &fTokens);
        fParser = std::make_unique<TRuleFEAParser>(&fTokens, &fOutput);
        fParser->fOptions = fOptions;
        try {
            fParser->ParseFeatureSet(&fTokens, fFont.FeatureSet());
        } catch (const EParserException&) {
            return false;
        }
        return true;
    }
    std::string FirstError() const {
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ")) {
                return message;
            }
        }
        return {};
    }
    // Warnings and hints, errors left out.
    std::vector<std::string> Notes() const {
        std::vector<std::string> notes;
        for (const std::string& message : fMessages) {
            if (message.starts_with("warning ") || message.starts_with("hint ")) {
                notes.push_back(message);
            }
        }
        return notes;
    }

    // A lookup as its substitutions: "a>b,c>d" (a ligature "f+i>z").
    static std::string LookupText(TAbstractFeatureSetLookup* aLookup) {
        std::vector<std::string> items;
        for (int32_t s = 0; s < aLookup->SubTables().Count(); ++s) {
            auto* sub = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(aLookup->SubTables().Items(s));
            for (TGSUBSimpleItem* item : sub->Items()) {
                std::string text;
                for (int32_t i = 0; i < item->Input().Count(); ++i) {
                    text +=
                        (i > 0 ? "+" : "") + Utf16ToUtf8(item->Input().Items(i)->Glyphs().Items(0)->fName);
                }
                text += ">" + Utf16ToUtf8(item->Output().Items(0)->Glyphs().Items(0)->fName);
                items.push_back(text);
            }
        }
        std::sort(items.begin(), items.end());
        std::string result;
        for (const std::string& item : items) {
            result += (result.empty() ? "" : ",") + item;
        }
        return result;
    }
    // One line per language system and feature that has lookups: "latn TRK  liga: a>b c>d", sorted.
    std::vector<std::string> Layout() const {
        std::vector<std::string> lines;
        auto add = [&lines](TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage) {
            for (TOpenTypeFeature* feature : *aLanguage->Features()) {
                if (feature->Lookups()->Count() == 0) {
                    continue;
                }
                std::string line =
                    Utf16ToUtf8(TOpenTypeFeatureTagRec(aScript->Tag().Signature).ToWideString()) + " " +
                    aLanguage->Tag().ToAnsiString() + " " + Utf16ToUtf8(feature->Tag().ToWideString()) + ":";
                for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                    line += " " + LookupText(lookup);
                }
                lines.push_back(line);
            }
        };
        for (TOpenTypeFeatureScript* script : *fFont.FeatureSet()->Scripts()) {
            if (script->DefaultLanguage() != nullptr) {
                add(script, script->DefaultLanguage());
            }
            for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
                add(script, language);
            }
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TOTLFCompilerOptions fOptions;
    TCompilerOutput<TFEAToken> fOutput;
    TFontContainer fFont;
    TTokenList<TFEAToken> fTokens;
    std::unique_ptr<TRuleFEAParser> fParser;
    std::vector<std::string> fMessages;
};

// The distributions of lookups over scripts and languages; each source is also judged by feaLib below.
struct TLayoutCase {
    const char* Source;
    std::vector<std::string> Layout;
    // feaLib's lines where it differs for a reason given with the case; none when it agrees.
    const char* FeaLib = nullptr;
};

const TLayoutCase kLayoutCases[] = {
    // No languagesystem: the first feature block declares DFLT/dflt.
    {"feature liga { sub a by b; } liga;", {"DFLT DFLT liga: a>b"}},
    // Without a script statement every declared language system gets the block's lookups in order.
    {"languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK ;\n"
     "feature liga { sub a by b; sub c by d; } liga;",
     {"DFLT DFLT liga: a>b,c>d", "latn DFLT liga: a>b,c>d", "latn TRK  liga: a>b,c>d"}},
    // Script-independent lookups, then the script's default language's, then the language's own. A
    // declared language of the script that the block never names inherits the default language's
    // lookups too; feaLib gives it only those before the script statement.
    {"languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK ;\nlanguagesystem latn "
     "DEU ;\n"
     "feature liga { sub a by b; script latn; sub c by d; language TRK; sub e by f; } liga;",
     {"DFLT DFLT liga: a>b", "latn DEU  liga: a>b c>d", "latn DFLT liga: a>b c>d",
      "latn TRK  liga: a>b c>d e>f"},
     "DFLT DFLT liga: a>b|latn DEU  liga: a>b|latn DFLT liga: a>b c>d|latn TRK  liga: a>b c>d e>f"},
    // exclude_dflt keeps only the language's own lookups.
    {"languagesystem latn dflt;\nlanguagesystem latn TRK ;\n"
     "feature liga { sub a by b; script latn; sub c by d; language TRK exclude_dflt; sub e by f; } liga;",
     {"latn DFLT liga: a>b c>d", "latn TRK  liga: e>f"}},
    // A language that is no declared language system still gets what stands before the first script
    // statement when the script's default language is declared.
    {"languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
     "feature kern { sub a by b; script latn; language TRK; sub x by y; } kern;",
     {"DFLT DFLT kern: a>b", "latn DFLT kern: a>b", "latn TRK  kern: a>b x>y"}},
    // ... but not when the default language is not declared for that script.
    {"languagesystem DFLT dflt;\nlanguagesystem latn TRK ;\n"
     "feature kern { sub a by b; script latn; language DEU; sub x by y; } kern;",
     {"DFLT DFLT kern: a>b", "latn DEU  kern: x>y", "latn TRK  kern: a>b"}},
    // A language statement without a script takes the first declared script; feaLib files it under the
    // script DFLT, which no language system declared.
    {"languagesystem latn dflt;\nlanguagesystem cyrl dflt;\n"
     "feature liga { sub a by b; language SRB; sub c by d; } liga;",
     {"cyrl DFLT liga: a>b", "latn DFLT liga: a>b", "latn SRB  liga: a>b c>d"},
     "DFLT SRB  liga: c>d|cyrl DFLT liga: a>b|latn DFLT liga: a>b"},
    // A script not declared by any language system gets its default language from the block.
    {"languagesystem DFLT dflt;\nfeature liga { script grek; sub a by b; } liga;", {"grek DFLT liga: a>b"}},
    // A second script statement for a script makes it active again with no language selected. A language
    // inherits every lookup of its script's default language in the block; feaLib copies only those
    // made before its language statement.
    {"languagesystem latn dflt;\nlanguagesystem latn TRK ;\n"
     "feature liga { script latn; language TRK; sub a by b; script latn; sub c by d; } liga;",
     {"latn DFLT liga: c>d", "latn TRK  liga: c>d a>b"},
     "latn DFLT liga: c>d|latn TRK  liga: a>b"},
    // Two blocks of one tag: the second appends to the first's feature.
    {"languagesystem DFLT dflt;\nfeature liga { sub a by b; } liga;\nfeature liga { sub c by d; } liga;",
     {"DFLT DFLT liga: a>b c>d"}},
    // Several features, each with its own lookups.
    {"languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
     "feature smcp { sub a by b; } smcp;\nfeature liga { script latn; sub f i by z; } liga;",
     {"DFLT DFLT smcp: a>b", "latn DFLT liga: f+i>z", "latn DFLT smcp: a>b"}},
    // feaLib passes over a script statement naming the only declared language system's script without
    // selecting it, so the language after it lands under DFLT.
    {"languagesystem latn dflt;\n"
     "feature liga { script latn; sub a by b; language TRK include_dflt; sub c by d; } liga;",
     {"latn DFLT liga: a>b", "latn TRK  liga: a>b c>d"},
     "DFLT TRK  liga: c>d|latn DFLT liga: a>b"},
};

TEST_F(FEAFeatures, LookupsReachTheirScriptsAndLanguages) {
    for (const TLayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.Source);
        ASSERT_TRUE(Parse(c.Source)) << FirstError();
        EXPECT_EQ(Layout(), c.Layout);
    }
}

struct TMessageCase {
    const char* Source;
    bool Ok;
    std::vector<std::string> Messages;
};

TEST_F(FEAFeatures, StatementsAndTheirMessages) {
    const TMessageCase cases[] = {
        {"feature liga { } liga;", true, {"warning 1:9 Empty feature declared"}},
        // A skipped section is a statement of the body.
        {"feature liga {\n#ifdef X\n sub a by b; } {\n#endif\n} liga;",
         true,
         {"warning 2:1 ifdef and ifndef not supported yet"}},
        {"feature liga {\n#ifdef X\n sub a by b;",
         false,
         {"warning 2:1 ifdef and ifndef not supported yet",
          "error 3:13 Syntax error: Declaration expected but end of file found"}},
        {"feature kern useExtension { sub a by b; } kern;",
         true,
         {"warning 1:14 useExtension is silently ignored \"kern\""}},
        {"feature liga { sub a by b; } ligb;", true, {"hint 1:30 Feature tag mismatch \"liga\" vs \"ligb\""}},
        {"feature abcd { sub a by b; } abcd;", true, {"warning 1:9 \"abcd\" is not a known feature tag"}},
        {"feature dpng { sub a by b; } dpng;", true, {"hint 1:9 Feature \"dpng\" is deprecated"}},
        {"feature liga { sub a by b; } liga5;",
         false,
         {"error 1:30 Syntax error: \"liga5\" is not a valid <feature tag> identifier"}},
        {"feature [ { } liga;", false, {"error 1:9 Syntax error: Unexpected \"[\""}},
        {"feature mark { sub a by b; } mark;", true, {}},
        {"feature liga { sub a by b; }",
         false,
         {"error 1:29 Syntax error: Declaration expected but end of file found"}},
        {"feature liga { sub a by b; } liga }",
         false,
         {"error 1:35 Syntax error: \";\" expected but \"}\" found"}},
        // Words are passed over in most features; the features with named parameters refuse them.
        {"feature liga { foo sub a by b; } liga;", true, {}},
        {"feature ss01 { foo; } ss01;", false, {"error 1:16 Syntax error: Unexpected \"foo\""}},
        {"feature liga { featureNames { }; } liga;", false, {"error 1:29 Syntax error: Unexpected \"{\""}},
        {"feature liga { table x; } liga;", false, {"error 1:16 Syntax error: Unexpected keyword \"table\""}},
        {"feature liga { [ } liga;", false, {"error 1:16 Syntax error: Unexpected \"[\""}},
        {"feature aalt { pos a 10; } aalt;", false, {"error 1:16 Syntax error: Unexpected keyword \"pos\""}},
        {"languagesystem latn dflt;\nlanguagesystem latn dflt;",
         true,
         {"warning 2:21 Duplicate declaration of language system \"latn dflt\""}},
        {"languagesystem latn DFLT;",
         false,
         {"error 1:21 Syntax error: \"DFLT\" is not a valid language tag; use \"dflt\" instead"}},
        {"languagesystem dflt dflt;",
         false,
         {"error 1:16 Syntax error: \"dflt\" is not a valid script tag; use \"DFLT\" instead"}},
        {"languagesystem latin dflt;",
         false,
         {"error 1:16 Syntax error: \"\"latin\" is not a valid script tag\" expected but \"latin\" found"}},
        {"languagesystem latn dflts;",
         false,
         {"error 1:21 Syntax error: \"\"dflts\" is not a valid language tag\" expected but \"dflts\" found"}},
        {"languagesystem xyzw dflt;\nlanguagesystem latn QQQ ;",
         true,
         {"warning 1:16 \"xyzw\" is not a known script tag",
          "warning 2:21 \"QQQ\" is not a known language tag"}},
        {"languagesystem latn dflt",
         false,
         {"error 1:25 Syntax error: Declaration expected but end of file found"}},
        {"feature liga { sub a by b; } liga;\nlanguagesystem latn dflt;",
         false,
         {"error 2:1 Syntax error: \"languagesystem\" must be defined before feature blocks"}},
        {"feature liga { script latn; sub a by b; script latn; } liga;",
         true,
         {"warning 1:41 script \"latn\" behavior already specified"}},
        {"feature liga { script latn; language TRK; sub a by b; language TRK; } liga;",
         true,
         {"warning 1:55 language \"TRK\" behavior already specified"}},
        {"feature liga { script latn; language dflt; sub a by b; language dflt; } liga;",
         true,
         {"warning 1:56 language \"DFLT\" behavior already specified"}},
        {"feature liga { script dflt; } liga;",
         false,
         {"error 1:23 Syntax error: \"dflt\" is not a valid script tag; use \"DFLT\" instead"}},
        {"feature liga { script latn } liga;",
         false,
         {"error 1:28 Syntax error: \";\" expected but \"}\" found"}},
        {"languagesystem cyrl dflt;\nfeature liga { language SRB; sub a by b; } liga;",
         true,
         {"warning 2:16 No script statement found, so use first script from defined language systems "
          "\"cyrl\""}},
        {"feature liga { script latn; language dflt exclude_dflt; } liga;",
         false,
         {"error 1:29 Syntax error: exclude not allowed on default language system"}},
        {"feature liga { script latn; language TRK required; sub a by b; } liga;",
         true,
         {"warning 1:42 The keyword required is currently not implemented"}},
        {"feature liga { script latn; language TRK excludeDFLT; sub a by b; } liga;",
         true,
         {"warning 1:42 Use of includeDFLT and excludeDFLT keywords has been deprecated; it will work, but "
          "please "
          "use \"include_dflt\" and \"exclude_dflt\" instead"}},
        {"feature liga { script latn; language TRK foo; } liga;",
         false,
         {"error 1:42 Syntax error: Unexpected \"foo\""}},
        {"feature liga { script latn; language ; } liga;",
         false,
         {"error 1:38 Syntax error: \"<language tag>\" expected but \";\" found"}},
        {"feature liga { script latn; language TURKI; } liga;",
         false,
         {"error 1:38 Syntax error: \"TURKI\" is not a valid <language tag> identifier"}},
        // "DFLT" is no language tag; "dflt" is the default language.
        {"feature liga { script latn; language DFLT; sub a by b; } liga;",
         true,
         {"warning 1:38 \"DFLT\" is not a known language tag"}},
        {"feature liga { script latn; language QQQ; sub a by b; } liga;",
         true,
         {"warning 1:38 \"QQQ\" is not a known language tag"}},
        {"feature liga { subtable; sub a by b; } liga;",
         true,
         {"warning 1:16 Subtable break not allowed here"}},
        {"feature liga { sub a by b; subtable; } liga;", true, {"warning 1:28 Useless subtable statement"}},
        {"feature liga { sub a by b; subtable; sub c by d; } liga;", true, {}},
        // A lookup registered twice for one feature is listed once.
        {"feature liga { sub a by b; lookup L0; } liga;",
         true,
         {"warning 1:16 Lookup \"InlineLookup1\" already used in feature \"liga\"."}},
        // The second block of a tag reuses the feature and says so once.
        {"languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
         "feature liga { sub a by b; } liga;\nfeature liga { sub c by d; } liga;",
         true,
         {"warning 4:9 Feature with same feature tag \"liga\" found"}},
    };
    for (const TMessageCase& c : cases) {
        SCOPED_TRACE(c.Source);
        EXPECT_EQ(Parse(c.Source), c.Ok);
        EXPECT_EQ(fMessages, c.Messages);
    }
}

TEST_F(FEAFeatures, TheDeclaredModel) {
    // A feature block with nothing in it still makes its feature for every language system, one each.
    ASSERT_TRUE(Parse("languagesystem DFLT dflt;\nlanguagesystem latn TRK ;\nfeature liga { } liga;"));
    TOpenTypeFeatureSet* set = fFont.FeatureSet();
    ASSERT_EQ(set->Features()->Count(), 2);
    EXPECT_EQ(set->Features()->Items(0)->Name(), u"liga");
    EXPECT_EQ(set->Features()->Items(1)->Name(), u"liga1");
    ASSERT_EQ(fParser->LanguageSystems().Count(), 2);
    EXPECT_TRUE(fParser->LanguageSystems().Items(0)->IsDefault());
    EXPECT_EQ(fParser->LanguageSystems().Items(1)->Tag().ToAnsiString(), "TRK ");
    EXPECT_EQ(set->Scripts()->FindByEnum(ScriptTag("latn"))->Languages()->Items(0)->Features()->Count(), 1);

    // The features of one tag are numbered as the feature list numbers them; names are unique.
    ASSERT_TRUE(Parse("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK ;\n"
                      "feature ss01 { sub a by b; } ss01;\nfeature liga { sub a by b; } liga;"));
    std::vector<std::u16string> names;
    for (TOpenTypeFeature* feature : *set->Features()) {
        names.push_back(feature->Name());
        set->Features()->ForceUniqueName(feature);
        EXPECT_EQ(feature->Name(), names.back());
    }
    EXPECT_EQ(names,
              (std::vector<std::u16string>{u"ss01", u"ss01_1", u"ss01_2", u"liga", u"liga1", u"liga2"}));

    // The block's parameters go with its feature in every language system.
    ASSERT_TRUE(Parse("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                      "feature ss01 { parameters; sub a by b; } ss01;"));
    ASSERT_EQ(set->Features()->Count(), 2);
    ASSERT_EQ(fParser->FeatureFeatureParamDictionary().size(), 2u);
    for (TOpenTypeFeature* feature : *set->Features()) {
        EXPECT_EQ(fParser->FeatureFeatureParamDictionary().at(feature)->Name(), u"P");
    }
    EXPECT_EQ(Notes(), std::vector<std::string>{});

    // The in-line lookups take the temporary names while parsing and come first in the order list;
    // afterwards the temporary names are gone.
    ASSERT_TRUE(Parse("feature liga { sub a by b; sub f i by z; script latn; sub c by d; } liga;"));
    ASSERT_EQ(set->Lookups()->Count(), 3);
    ASSERT_EQ(fParser->LookupOrderList().Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fParser->LookupOrderList()[i], u"___TMP_PRSR_InlineLookup" + IntToStr(i + 1));
        EXPECT_EQ(set->Lookups()->Items(i)->Name().find(u"___TMP_PRSR_"), std::u16string::npos);
    }
}

TEST_F(FEAFeatures, WarningsAsErrorsAndTagsAsHints) {
    fOptions.Include(TOTLFCompilerOption::loUnknownTagIsHint);
    EXPECT_TRUE(Parse("languagesystem xyzw QQQ ;\nfeature abcd { script qqqq; language ZZZ; } abcd;"));
    EXPECT_EQ(fMessages, (std::vector<std::string>{"hint 1:16 \"xyzw\" is not a known script tag",
                                                   "hint 1:21 \"QQQ\" is not a known language tag",
                                                   "hint 2:9 \"abcd\" is not a known feature tag",
                                                   "hint 2:23 \"qqqq\" is not a known script tag",
                                                   "hint 2:38 \"ZZZ\" is not a known language tag"}));
    fBaseOptions.Include(TBaseCompilerOption::bcoWarningIsError);
    EXPECT_FALSE(Parse("feature liga { } liga;"));
    EXPECT_EQ(FirstError(), "error 1:9 Syntax error: Empty feature declared");
}

// Slots over hand-made subtables of the font's feature set.
class FEASlots : public FEAFeatures {
protected:
    TGlyphClass* Class(const std::string& aGlyphs) {
        TOpenTypeFeatureSet* set = fFont.FeatureSet();
        std::vector<TGlyphContainer*> glyphs;
        for (char c : aGlyphs) {
            TGlyphContainer* glyph = nullptr;
            EXPECT_TRUE(fFont.GlyphByName(std::u16string(1, static_cast<char16_t>(c)), glyph));
            glyphs.push_back(glyph);
        }
        if (glyphs.size() == 1) {
            return set->GlyphClasses()->ForceByGlyph(glyphs[0]);
        }
        auto glyphClass = std::make_unique<TGlyphClass>(set, TGlyphClassSource::gcsUser);
        for (TGlyphContainer* glyph : glyphs) {
            glyphClass->AddUniqueByGlyph(glyph);
        }
        TGlyphClass* result = glyphClass.get();
        set->GlyphClasses()->Add(std::move(glyphClass));
        return result;
    }
    // "ab>c": inputs a, b (one class each), output c; "[ab]>[cd]": one class of a and b to one of c, d.
    std::unique_ptr<TGSUBSimpleItem> Item(const std::string& aText) {
        auto item = std::make_unique<TGSUBSimpleItem>(fFont.FeatureSet());
        TGlyphClassReferenceList* side = &item->Input();
        for (size_t i = 0; i < aText.size(); ++i) {
            if (aText[i] == '>') {
                side = &item->Output();
            } else if (aText[i] == '[') {
                const size_t close = aText.find(']', i);
                side->Add(Class(aText.substr(i + 1, close - i - 1)));
                i = close;
            } else {
                side->Add(Class(std::string(1, aText[i])));
            }
        }
        return item;
    }
    TAbstractGSUBSimpleLookupSub* SimpleSlot(TActiveLookupData& aSlot,
                                             const std::vector<std::string>& aItems) {
        aSlot.fLookup = fFont.FeatureSet()->AddLookup(&TGSUBSingleLookup::Create);
        aSlot.fLookupSub = aSlot.fLookup->AddSubTable();
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(aSlot.fLookupSub);
        for (const std::string& text : aItems) {
            sub->Items().Add(Item(text));
        }
        return sub;
    }
};

TEST_F(FEASlots, SimpleInputConflicts) {
    struct TCase {
        std::vector<std::string> Items;
        const char* Entry;
        TEntryFitValue Fit;
    };
    const TCase cases[] = {
        {{"a>b"}, "a>b", TEntryFitValue::fvDuplicate},
        {{"a>b"}, "a>c", TEntryFitValue::fvRefuse},
        {{"a>b"}, "b>c", TEntryFitValue::fvAllow},
        // A longer item is passed over; a shorter one that covers the entry decides.
        {{"fi>z"}, "f>x", TEntryFitValue::fvAllow},
        {{"f>x"}, "fi>z", TEntryFitValue::fvRefuse},
        {{"fi>z"}, "fi>z", TEntryFitValue::fvDuplicate},
        {{"fi>z"}, "fl>z", TEntryFitValue::fvRefuse},
        // Outputs compare class by class.
        {{"[ab]>[cd]"}, "a>c", TEntryFitValue::fvRefuse},
        {{"[ab]>[cd]"}, "[ab]>[cd]", TEntryFitValue::fvDuplicate},
        {{"a>c"}, "[ab]>[cd]", TEntryFitValue::fvAllow},
        // The first item that covers the entry decides.
        {{"b>c", "[xa]>q", "a>b"}, "a>b", TEntryFitValue::fvRefuse},
        {{"b>c", "a>b", "[xa]>q"}, "a>b", TEntryFitValue::fvDuplicate},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Entry);
        TActiveLookupData slot(false);
        SimpleSlot(slot, c.Items);
        EXPECT_EQ(slot.HasSimpleInputConflict(Item(c.Entry).get()), c.Fit);
    }
    TActiveLookupData none(false);
    EXPECT_EQ(none.HasSimpleInputConflict(Item("a>b").get()), TEntryFitValue::fvAllow);
}

TEST_F(FEASlots, TheInputIndexFollowsTheSubtable) {
    TActiveLookupData slot(false);
    TAbstractGSUBSimpleLookupSub* first = SimpleSlot(slot, {"a>b"});
    EXPECT_EQ(slot.HasSimpleInputConflict(Item("c>d").get()), TEntryFitValue::fvAllow);
    // Items appended after a question are seen by the next one.
    first->Items().Add(Item("c>d"));
    EXPECT_EQ(slot.HasSimpleInputConflict(Item("c>d").get()), TEntryFitValue::fvDuplicate);
    EXPECT_EQ(slot.HasSimpleInputConflict(Item("c>e").get()), TEntryFitValue::fvRefuse);
    // A new subtable starts a new index.
    SimpleSlot(slot, {"e>f"});
    EXPECT_EQ(slot.HasSimpleInputConflict(Item("c>e").get()), TEntryFitValue::fvAllow);
    EXPECT_EQ(slot.HasSimpleInputConflict(Item("e>g").get()), TEntryFitValue::fvRefuse);
    // So does a subtable whose items were replaced.
    slot.fLookupSub = first;
    first->Items().Clear();
    first->Items().Add(Item("x>y"));
    EXPECT_EQ(slot.HasSimpleInputConflict(Item("c>d").get()), TEntryFitValue::fvAllow);
    EXPECT_EQ(slot.HasSimpleInputConflict(Item("x>y").get()), TEntryFitValue::fvDuplicate);
}

TEST_F(FEASlots, MarkConflictsAndTheLastSubtable) {
    TActiveLookupData slot(false);
    EXPECT_EQ(slot.HasMarkToConflict(Class("ab")), TEntryFitValue::fvAllow);
    slot.fLookup = fFont.FeatureSet()->AddLookup(&TGPOSMarkToXXXLookup::Create);
    slot.fLookupSub = slot.fLookup->AddSubTable();
    auto* sub = dynamic_cast<TGPOSMarkToXXXLookupSub*>(slot.fLookupSub);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(slot.LookupMarkTo(), sub);
    EXPECT_EQ(slot.LookupMarkToBase(), sub);
    EXPECT_EQ(slot.LookupMarkToMark(), nullptr);
    EXPECT_EQ(slot.LookupSimple(), nullptr);
    sub->Marks().Add(Class("ab"));
    EXPECT_EQ(slot.HasMarkToConflict(Class("ab")), TEntryFitValue::fvDuplicate);
    EXPECT_EQ(slot.HasMarkToConflict(Class("ba")), TEntryFitValue::fvRefuse);
    EXPECT_EQ(slot.HasMarkToConflict(Class("bc")), TEntryFitValue::fvRefuse);
    EXPECT_EQ(slot.HasMarkToConflict(Class("cd")), TEntryFitValue::fvAllow);

    TAbstractFeatureSetLookupSub* second = slot.fLookup->AddSubTable();
    slot.fLookupSub = second;
    slot.DeleteLastSub();
    EXPECT_EQ(slot.fLookupSub, sub);
    slot.DeleteLastSub();
    EXPECT_EQ(slot.fLookupSub, nullptr);
    EXPECT_EQ(slot.fLookup->SubTables().Count(), 0);
    slot.DeleteLastSub();
    slot.Clear();
    EXPECT_FALSE(slot.Available());
}

// feaLib compiles each source (GSUB only) into a font of the glyphs a-z and prints the same lines.
constexpr const char* kFeaLibLayout = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
for path in sys.argv[1:]:
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef"] + [chr(c) for c in range(ord("a"), ord("z") + 1)])
    font = fb.font
    addOpenTypeFeaturesFromString(font, open(path).read())
    table = font["GSUB"].table
    def lookup_text(index):
        items = []
        for sub in table.LookupList.Lookup[index].SubTable:
            if hasattr(sub, "mapping"):
                items += ["%s>%s" % (k, v) for k, v in sub.mapping.items()]
            else:
                for first, ligatures in sub.ligatures.items():
                    items += ["+".join([first] + list(l.Component)) + ">" + l.LigGlyph for l in ligatures]
        return ",".join(sorted(items))
    lines = []
    for record in table.ScriptList.ScriptRecord:
        systems = [("DFLT", record.Script.DefaultLangSys)] if record.Script.DefaultLangSys else []
        systems += [(r.LangSysTag, r.LangSys) for r in record.Script.LangSysRecord]
        for tag, langsys in systems:
            for index in langsys.FeatureIndex:
                feature = table.FeatureList.FeatureRecord[index]
                lookups = [lookup_text(i) for i in feature.Feature.LookupListIndex]
                lines.append("%s %s %s: %s" % (record.ScriptTag, tag, feature.FeatureTag, " ".join(lookups)))
    print("|".join(sorted(lines)))
)PY";

TEST_F(FEAFeatures, FeaLibDistributesAlike) {
    std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "fea_features_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir(pattern);
    std::vector<std::string> paths;
    for (size_t i = 0; i < std::size(kLayoutCases); ++i) {
        paths.push_back((dir / ("case" + std::to_string(i) + ".fea")).string());
        std::ofstream(paths.back(), std::ios::binary) << kLayoutCases[i].Source;
    }
    const std::vector<std::string> verdicts =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kFeaLibLayout, paths));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ASSERT_EQ(verdicts.size(), std::size(kLayoutCases));
    for (size_t i = 0; i < std::size(kLayoutCases); ++i) {
        SCOPED_TRACE(kLayoutCases[i].Source);
        ASSERT_TRUE(Parse(kLayoutCases[i].Source)) << FirstError();
        std::string ours;
        for (const std::string& line : Layout()) {
            ours += (ours.empty() ? "" : "|") + line;
        }
        EXPECT_EQ(kLayoutCases[i].FeaLib != nullptr ? kLayoutCases[i].FeaLib : ours, verdicts[i]);
    }
}

// feaLib builds each source into a font of the glyphs a-z: "ok", "error LINE COLUMN" of its
// FeatureLibError, or "refused" with the exception's type. (feaLib also takes a languagesystem statement
// after a feature block and exclude_dflt on the default language, which this compiler refuses.)
constexpr const char* kFeaLibVerdicts = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.feaLib.error import FeatureLibError
for path in sys.argv[1:]:
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef"] + [chr(c) for c in range(ord("a"), ord("z") + 1)])
    try:
        addOpenTypeFeaturesFromString(fb.font, open(path).read())
        print("ok")
    except FeatureLibError as e:
        print("error %d %d" % (e.location.line, e.location.column))
    except Exception as e:
        print("refused " + type(e).__name__)
)PY";

TEST_F(FEAFeatures, FeaLibAcceptsAndRefusesAlike) {
    struct TCase {
        const char* Source;
        bool Ok;
        // Both blame the same token: our error stands where feaLib's does.
        bool SamePosition;
    };
    const TCase cases[] = {
        {"languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK ;\n"
         "feature liga { sub a by b; script latn; language TRK exclude_dflt; sub c by d; } liga;",
         true, false},
        {"feature liga { script latn; language TRK; language DEU include_dflt; sub a by b; } liga;", true,
         false},
        {"feature mark { sub a by b; } mark;", true, false},
        {"feature liga {\n} liga;", true, false},
        {"feature liga { sub a by b; subtable; sub c by d; } liga;", true, false},
        {"languagesystem latn DFLT;", false, true},
        {"languagesystem dflt dflt;", false, true},
        {"languagesystem latin dflt;", false, true},
        {"languagesystem latn dflts;", false, true},
        {"feature liga { script dflt; } liga;", false, true},
        {"feature liga { script latn } liga;", false, true},
        {"feature liga { script latn; language ; } liga;", false, true},
        {"feature liga { script latn; language TURKI; } liga;", false, true},
        {"feature liga { script latn; language TRK foo; } liga;", false, true},
        {"feature [ { } liga;", false, true},
        {"feature liga { table x; } liga;", false, true},
        {"feature ss01 { foo; } ss01;", false, true},
        {"feature liga { sub a by b; } liga5;", false, true},
        {"feature liga { sub a by b; }", false, false},
        {"languagesystem latn dflt", false, false},
    };
    std::vector<std::string> sources;
    for (const TCase& c : cases) {
        sources.push_back(c.Source);
    }
    const std::vector<std::string> verdicts = qm::testing::FeaLibVerdicts(kFeaLibVerdicts, sources);
    ASSERT_EQ(verdicts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Source);
        EXPECT_EQ(verdicts[i] == "ok", c.Ok) << verdicts[i];
        EXPECT_EQ(Parse(c.Source), c.Ok);
        if (c.SamePosition) {
            const std::string prefix = qm::testing::FeaLibErrorPrefix(verdicts[i]);
            EXPECT_TRUE(!prefix.empty() && FirstError().starts_with(prefix))
                << FirstError() << " / feaLib " << verdicts[i];
        }
    }
}

// feaLib's font: the glyphs a-z (each mapped from its letter) with the source's layout compiled in.
constexpr const char* kFeaLibFont = R"PY(
import sys
sys.path.insert(0, sys.argv[1])
from otl_test_fonts import simple_font
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
names = [".notdef"] + [chr(c) for c in range(ord("a"), ord("z") + 1)]
font = simple_font(names, {ord(n): n for n in names[1:]}, {n: 500 for n in names}, "Fea Features")
addOpenTypeFeaturesFromString(font, open(sys.argv[3]).read())
font.save(sys.argv[2])
)PY";

// The compiler with the stand-in rules.
class TRuleFEACompiler : public TFEACompiler {
public:
    using TFEACompiler::TFEACompiler;

protected:
    std::unique_ptr<TAbstractOTLFParser<TFEAToken>> CreateParser() override {
        auto parser = std::make_unique<TRuleFEAParser>(&fTokens, TypedOutput());
        parser->SetFontContainer(fFontContainer);
        return parser;
    }
};

// The layouts where feaLib agrees, compiled by both and written: our tables in feaLib's font pass
// ots-sanitize, normalise to feaLib's and shape as feaLib's.
TEST(FEAFeaturesRoundTrip, OurTablesJudgedAgainstFeaLibs) {
    const std::filesystem::path oracles = std::filesystem::path(QM_TEST_DATA) / ".." / "oracles";
    std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "fea_round_trip_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir(pattern);
    for (size_t i = 0; i < std::size(kLayoutCases); ++i) {
        const TLayoutCase& c = kLayoutCases[i];
        if (c.FeaLib != nullptr) {
            continue;
        }
        SCOPED_TRACE(c.Source);
        const std::string source = (dir / ("case" + std::to_string(i) + ".fea")).string();
        const std::string fontPath = (dir / ("case" + std::to_string(i) + ".ttf")).string();
        std::ofstream(source, std::ios::binary) << c.Source;
        qm::testing::RunPythonScript(kFeaLibFont, {oracles.string(), fontPath, source});

        TFontContainer font;
        font.FontMasters()->AddDefault();
        font.AddGlyph()->fName = u".notdef";
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            font.AddGlyph()->fName = std::u16string(1, static_cast<char16_t>(letter));
        }
        TRuleFEACompiler compiler(font.FeatureSet());
        compiler.fFontContainer = &font;
        std::unique_ptr<TOpenTypeFeatureSet> result;
        compiler.CompileFeatureSet(Utf8ToUtf16(c.Source), result);
        ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
        ASSERT_NE(result, nullptr);
        const qm::testing::TWrittenLayoutTables tables = qm::testing::WriteLayoutHalves(*result);

        std::string input;
        for (const auto& [tag, bytes] : tables) {
            input += "table " + tag + " " + qm::testing::HexText(bytes) + "\n";
        }
        const std::vector<std::string> verdict = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
            (oracles / "otl_roundtrip.py").string(), {"judge", fontPath, "300"}, input));
        ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
        EXPECT_EQ(verdict[0], "ots ok");
        EXPECT_EQ(verdict[1], "canonical same");
        EXPECT_EQ(verdict[2].rfind("shape same", 0), 0u) << verdict[2];
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
} // namespace QM_UNITY_ID
