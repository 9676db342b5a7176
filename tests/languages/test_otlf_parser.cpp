// The parser base of the layout languages, driven by a small line language of its own:
//   lookup NAME KIND        declares a lookup (single, mult, pair, simple, ctx, rev, empty); "-" is anonymous
//   subtable L              a new subtable in lookup L
//   sub L IN OUT...         a substitution in L's last subtable (checked before it is added)
//   pair L FIRST SECOND V   a pair with XAdvance V (0: all empty) in L's last subtable; @X is class X
//   call C TARGET           a context rule of C referring to TARGET (declared or not)
//   class X G...            a glyph class
//   feature NAME TAG L...   a feature with its lookups
//   script S LANG F...      a language system with its features
//   param P KIND            a feature parameter block (size, sset, cvar)
//   featparam F P           feature F uses block P (declared or not)
//   ref L / use X / glyph G a reference to lookup L, class X, glyph G
// Messages are collected as "level line:col text".
#include "test_language.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/framework/otlf_parser.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using qm::testing::TTestToken;
using qm::testing::TTestTokenizer;

// Runs the line language on top of the parser base. ParseAll cuts the token list into lines and
// Statement turns each line into model objects in fFeatureSet, attaching a record with the
// declaring or referring token to them. The expected messages point at these tokens, so a change
// to which token is attached moves the reported line and column.
class TTestParser : public TAbstractOTLFParser<TTestToken> {
public:
    using TAbstractOTLFParser<TTestToken>::TAbstractOTLFParser;
    using TOTLFParserCore::CheckPairClassOverlap;
    using TOTLFParserCore::CheckSubstitution;

    // Must be set before a pair statement with a non-zero value, which stores its XAdvance for
    // this master. Parse sets it; the tests that build a parser themselves use no pair statement
    // and leave it null.
    TFontMaster* fMaster = nullptr;

protected:
    bool DoParseFeatureSet(TTokenList<TTestToken>* aTokens, TOpenTypeFeatureSet* aFeatureSet) override {
        (void)aFeatureSet;
        return ParseAll(aTokens);
    }
    bool DoParseLookup(TTokenList<TTestToken>* aTokens, TAbstractFeatureSetLookup*& aLookup) override {
        ParseAll(aTokens);
        // The result is the lookup declared last, whatever came after it. A source without a
        // lookup statement gives null and makes the method return false.
        aLookup = fLast;
        return aLookup != nullptr;
    }
    TTestToken* GetCurrentToken() override { return fCurrent; }

private:
    // Collects tokens as long as they share the line number of the first one and runs Statement
    // when a token of another line arrives. The test stands before the push, so the token that
    // opens a new line begins the next statement. The last line runs only because the eod token
    // follows it.
    bool ParseAll(TTokenList<TTestToken>* aTokens) {
        std::vector<TTestToken*> line;
        for (TTestToken* token = aTokens->First(); token != nullptr;
             token = TLinkedList<TTestToken>::NextOf(token)) {
            if (!line.empty() && (token->Kind == u"eod" || token->fLine != line[0]->fLine)) {
                Statement(line);
                line.clear();
            }
            if (token->Kind == u"eod") {
                // The end marker becomes the current token before the throw, so the error is
                // placed there: "lookup D single" has 15 characters and its message names 1:16.
                // The text "truncated" gets into the marker only when a test writes it there.
                fCurrent = token;
                if (token->Text == u"truncated") {
                    throw ETokenWalkerEOFException(u"Unexpected EOF");
                }
                break;
            }
            line.push_back(token);
        }
        return true;
    }

    // Gives null for an unknown name, which ReferLookup relies on to create a placeholder. The
    // subtable, sub, pair and call statements use the result directly, so their lookup has to be
    // declared or referred to on an earlier line.
    TAbstractFeatureSetLookup* FindLookup(const std::u16string& aName) {
        return fFeatureSet->Lookups()->FindByName(aName);
    }
    // A lookup referred to: a declared one gets its first reference, a new name a reference placeholder.
    TAbstractFeatureSetLookup* ReferLookup(TTestToken* aToken, TCompilerLookupType aType) {
        TAbstractFeatureSetLookup* lookup = FindLookup(aToken->Text);
        if (lookup == nullptr) {
            auto* placeholder =
                static_cast<TCompilerLookup*>(fFeatureSet->AddLookup(&TCompilerLookup::Create));
            placeholder->SetName(aToken->Text);
            placeholder->SetCompilerLookupType(aType);
            AttachReference(placeholder, aToken);
            return placeholder;
        }
        // Uses EnsureCompilerData because a lookup that was in the font before the parse has no
        // record yet, and GetCompilerData raises EInternalParserError for such an object.
        TCompilerData<TTestToken>* data = EnsureCompilerData(lookup);
        // Only the first reference is kept, so later mentions of the same lookup don't move the
        // position.
        if (data->fRefToken == nullptr) {
            data->fRefToken = aToken;
        }
        return lookup;
    }
    TGlyphClass* ClassOf(TTestToken* aToken) {
        // "@X" means the class named X, without the sign; any other text is a glyph name. The flag
        // is false here, while the use statement passes true and gets an error for a missing class
        // even under loMissingGlyphIsWarning.
        if (aToken->Text.starts_with(u"@")) {
            return FindClass(aToken->Text.substr(1), false);
        }
        return FindGlyphClass(aToken->Text);
    }
    TAbstractFeatureSetLookupSub* LastSub(TAbstractFeatureSetLookup* aLookup) {
        TFeatureSetLookupSubList& subs = aLookup->SubTables();
        // The first subtable is made on demand, so a lookup line can be followed directly by sub
        // or pair. After a subtable statement the new, last one receives the entries.
        return subs.Count() == 0 ? aLookup->AddSubTable() : subs.Items(subs.Count() - 1);
    }

    void Declare(const std::vector<TTestToken*>& aLine) {
        const std::u16string& kind = aLine[2]->Text;
        std::u16string name = aLine[1]->Text;
        // The number is raised before use, so the first anonymous lookup is called
        // ___TMP_PRSR_anon1, and the sources of the tests spell out that name to fill it or refer
        // to it.
        if (name == u"-") {
            name = std::u16string(kTempLookupPrefix) + u"anon" + Utf8ToUtf16(std::to_string(++fAnonymous));
        }
        TFeatureSetLookupClass lookupClass = nullptr;
        if (kind == u"single") {
            lookupClass = &TGSUBSingleLookup::Create;
        } else if (kind == u"mult") {
            lookupClass = &TGSUBMultipleLookup::Create;
        } else if (kind == u"pair") {
            lookupClass = &TGPOSPairLookup::Create;
        } else if (kind == u"ctx" || kind == u"rev") {
            lookupClass = &TCompilerLookupContext::Create;
        } else {
            // Both "simple" and "empty" end up here, as would an unknown word. The type set below
            // tells them apart, with everything but "simple" becoming cltEmpty.
            lookupClass = &TCompilerLookup::Create;
        }
        TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(lookupClass);
        lookup->SetName(name);
        if (auto* placeholder = dynamic_cast<TCompilerLookup*>(lookup)) {
            placeholder->SetCompilerLookupType(kind == u"simple" ? TCompilerLookupType::cltSimpleGSUB
                                                                 : TCompilerLookupType::cltEmpty);
        }
        if (auto* context = dynamic_cast<TCompilerLookupContext*>(lookup)) {
            // The reverse flag narrows what the context may call: a rev lookup that calls a
            // multiple substitution fails with an error at its declaration.
            context->SetParserIsReverse(kind == u"rev");
        }
        TAbstractFeatureSetLookup* earlier = nullptr;
        // The new lookup is already in the list under its name, so it has to be left out of the
        // search or it would find itself. If several others share the name, the last one is taken.
        for (TAbstractFeatureSetLookup* other : *fFeatureSet->Lookups()) {
            if (other != lookup && other->Name() == name) {
                earlier = other;
            }
        }
        if (earlier != nullptr) {
            // Declared after a reference: the declared lookup takes the placeholder's place and record.
            ReplacePlaceholder(earlier, lookup);
            // The lookup already carries the placeholder's record here, so the declaring token is
            // written into it. Calling AttachDeclaration would raise an internal error, since an
            // object takes only one record.
            GetCompilerData(lookup)->fDeclToken = aLine[1];
        } else {
            AttachDeclaration(lookup, aLine[1]);
        }
        // Notes the order of declaration, which decides the final order of the lookups even when
        // references created their placeholders in another order.
        fLookupOrderList.Add(name);
        fLast = lookup;
    }

    void Statement(const std::vector<TTestToken*>& aLine) {
        // The current token starts at the command word and is moved to an argument just before a
        // glyph is looked up. That is why "glyph zz" is reported at 1:7, at the name, but "use Q"
        // at 1:1, where the token was not moved.
        fCurrent = aLine[0];
        const std::u16string& command = aLine[0]->Text;
        if (command == u"lookup") {
            Declare(aLine);
        } else if (command == u"subtable") {
            FindLookup(aLine[1]->Text)->AddSubTable();
        } else if (command == u"sub") {
            // The cast isn't checked at run time, so L must be a lookup whose subtables hold
            // simple substitutions, such as a single, mult or simple one.
            auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(LastSub(FindLookup(aLine[1]->Text)));
            auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
            fCurrent = aLine[2];
            // A null class, as from a glyph that is missing under loMissingGlyphIsWarning, is left
            // out. With "sub A zz b" the input stays empty, and the check below reports an
            // incomplete substitution.
            if (TGlyphClass* input = ClassOf(aLine[2])) {
                item->Input().Add(input);
            }
            for (size_t i = 3; i < aLine.size(); ++i) {
                fCurrent = aLine[i];
                if (TGlyphClass* output = ClassOf(aLine[i])) {
                    item->Output().Add(output);
                }
            }
            // A true result means that the entry is to be dropped, and the unique_ptr then frees
            // it. For example "sub A a a" brings a warning about a useless entry and doesn't reach
            // the subtable. A glyph deletion, by contrast, gets a hint and is kept.
            if (!CheckSubstitution(aLine[0], sub, item.get(), false)) {
                // The record must be attached before the move below, since item.get() is null
                // afterwards.
                AttachDeclaration(item.get(), aLine[0]);
                sub->Items().Add(std::move(item));
            }
        } else if (command == u"pair") {
            auto* sub = static_cast<TGPOSPairLookupSub*>(LastSub(FindLookup(aLine[1]->Text)));
            fCurrent = aLine[2];
            TGlyphClass* first = ClassOf(aLine[2]);
            fCurrent = aLine[3];
            TGlyphClass* second = ClassOf(aLine[3]);
            auto pair = std::make_unique<TGPOSPair>(fFeatureSet, first, second);
            const int32_t value = std::stoi(Utf16ToUtf8(aLine[4]->Text));
            // With the value 0 no master is added at all, so the pair holds no values and counts
            // as empty in the later checks. A value like -5 creates the entry for fMaster and
            // stores it as the advance.
            if (value != 0) {
                pair->fLayersFirst->AddMaster(fMaster)->fValue->fXAdvance = static_cast<int16_t>(value);
            }
            // Runs before the pair joins the subtable, so it is compared only with the pairs ahead
            // of it. It just reports, and the pair is added in any case. With L as a b and M as b
            // c, a pair with @M after one with @L overlaps at b.
            CheckPairClassOverlap(aLine[0], sub, pair.get());
            AttachDeclaration(pair.get(), aLine[0]);
            sub->Items().Add(std::move(pair));
        } else if (command == u"call") {
            auto* context = static_cast<TAbstractContextBaseLookup*>(FindLookup(aLine[1]->Text));
            auto* sub = static_cast<TAbstractContextBaseLookupSub*>(LastSub(context));
            // The target may not be declared yet. The rule then holds a placeholder, which has to
            // be exchanged for the real lookup before the parse ends.
            TAbstractFeatureSetLookup* target = ReferLookup(aLine[2], TCompilerLookupType::cltContextRef);
            auto rule = std::make_unique<TContextRule>(fFeatureSet);
            rule->Input().Add(FindGlyphClass(u"a"));
            rule->SubstTables().Add(target, 0);
            // The record takes the command word, not the target, so a context that mixes GPOS and
            // GSUB is reported at the start of the call line, for example at 7:1.
            AttachReference(rule.get(), aLine[0]);
            sub->Rules().Add(std::move(rule));
        } else if (command == u"class") {
            auto glyphClass = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsFont);
            glyphClass->SetName(aLine[1]->Text);
            for (size_t i = 2; i < aLine.size(); ++i) {
                fCurrent = aLine[i];
                // Under loMissingGlyphIsWarning a missing glyph gives null and is skipped, so
                // "class E zz" still adds the class E, but with no glyphs in it.
                if (TGlyphContainer* glyph = FindGlyph(aLine[i]->Text)) {
                    glyphClass->AddGlyphByID(glyph->GlyphIndex());
                }
            }
            AttachDeclaration(glyphClass.get(), aLine[1]);
            fFeatureSet->GlyphClasses()->Add(std::move(glyphClass));
        } else if (command == u"feature") {
            TOpenTypeFeature* feature = FeatureRef(aLine[1], aLine[2]->Text, true);
            for (size_t i = 3; i < aLine.size(); ++i) {
                // A feature may name lookups that are declared further down. Each unknown name
                // becomes a placeholder at the end of the lookup list, so this line can fix the
                // order in which lookups first appear.
                feature->Lookups()->Add(ReferLookup(aLine[i], TCompilerLookupType::cltReference));
            }
        } else if (command == u"script") {
            uint32_t tag = 0;
            StringToTag(aLine[1]->Text, tag);
            TOpenTypeFeatureScript* script = fFeatureSet->Scripts()->FindByTag(TOpenTypeScriptTag(tag));
            // Several script lines may name one script. The record is attached only when the
            // script is created, because attaching it a second time would raise an internal error.
            if (script == nullptr) {
                script = fFeatureSet->AddScript(TOpenTypeScriptTag(tag));
                AttachDeclaration(script, aLine[1]);
            }
            uint32_t language = DefaultLanguageTag;
            // The word "dflt" stands for the default language and leaves DefaultLanguageTag in
            // place, so it isn't converted to a tag.
            if (aLine[2]->Text != u"dflt") {
                StringToTag(aLine[2]->Text, language);
            }
            TOpenTypeFeatureLanguage* langSys =
                fFeatureSet->AddLanguage(script, TOpenTypeLanguageTag(language));
            AttachDeclaration(langSys, aLine[2]);
            for (size_t i = 3; i < aLine.size(); ++i) {
                // The name serves as the tag too, and the call counts as a reference. A feature
                // without a feature line therefore exists but has no declaring token, and is
                // reported as undeclared at this word.
                langSys->Features()->Add(FeatureRef(aLine[i], aLine[i]->Text, false));
            }
        } else if (command == u"param") {
            // Makes a new block without searching for one of that name, so a param line has to
            // stand before the featparam lines that use it.
            TFeatureParam* param = fFeatureParamList.AddFeatureParam(fFeatureSet, aLine[1]->Text);
            const std::u16string& kind = aLine[2]->Text;
            param->SetFeatureParamType(kind == u"size"   ? TFeatureParamType::fptsize
                                       : kind == u"sset" ? TFeatureParamType::fptsset
                                                         : TFeatureParamType::fptcvar);
            AttachDeclaration(param, aLine[1]);
        } else if (command == u"featparam") {
            TOpenTypeFeature* feature = FeatureRef(aLine[1], aLine[1]->Text, false);
            TFeatureParam* param = fFeatureParamList.FindByName(aLine[2]->Text);
            // An unknown block is created with only a reference, which leads to the "Undeclared
            // FeatureParam" error at this token. For a known one just the first use is recorded.
            if (param == nullptr) {
                param = fFeatureParamList.AddFeatureParam(fFeatureSet, aLine[2]->Text);
                AttachReference(param, aLine[2]);
            } else if (GetCompilerData(param)->fRefToken == nullptr) {
                GetCompilerData(param)->fRefToken = aLine[2];
            }
            // Links the feature with its block for the check of the kinds, where for example an
            // sset block on feature cv05 is an error.
            fFeatureFeatureParamDictionary[feature] = param;
        } else if (command == u"ref") {
            ReferLookup(aLine[1], TCompilerLookupType::cltReference);
        } else if (command == u"use") {
            // Passing true makes a missing class raise an error, so GetCompilerData is reached
            // only with a class. Unlike the lookup statements, each use overwrites the recorded
            // token.
            GetCompilerData(FindClass(aLine[1]->Text, true))->fRefToken = aLine[1];
        } else if (command == u"glyph") {
            fCurrent = aLine[1];
            FindGlyph(aLine[1]->Text);
        } else if (command == u"quoted") {
            // The text itself is dropped; the call is made for its messages. An empty string gives
            // a warning and an unterminated one an error, both at the string.
            GetQuotedText(aLine[1]);
        }
        // Gives the caller a chance to cancel after each statement, when the objects of that line
        // are complete and have their records.
        CheckAbort();
    }

    // A feature of that name: a declaration records its token there, a reference its first reference.
    TOpenTypeFeature* FeatureRef(TTestToken* aToken, const std::u16string& aTag, bool aDeclare) {
        TOpenTypeFeature* feature = nullptr;
        for (TOpenTypeFeature* candidate : *fFeatureSet->Features()) {
            if (candidate->Name() == aToken->Text) {
                feature = candidate;
            }
        }
        if (feature == nullptr) {
            uint32_t tag = 0;
            // The tag is used only when the feature is created. If a script line mentions F first,
            // F keeps the tag made from its name and a later "feature F kern" doesn't change it,
            // so the feature line has to come first when name and tag differ.
            StringToFeatureTag(aTag, tag);
            feature = fFeatureSet->AddFeature(TOpenTypeFeatureTagRec(tag));
            feature->SetName(aToken->Text);
            aDeclare ? AttachDeclaration(feature, aToken) : AttachReference(feature, aToken);
            return feature;
        }
        // Raises when the feature has no record, so a feature that was in the font before the
        // parse can't be named in a source.
        TCompilerData<TTestToken>* data = GetCompilerData(feature);
        if (aDeclare) {
            data->fDeclToken = aToken;
        } else if (data->fRefToken == nullptr) {
            data->fRefToken = aToken;
        }
        return feature;
    }

    TTestToken* fCurrent = nullptr;
    TAbstractFeatureSetLookup* fLast = nullptr;
    int32_t fAnonymous = 0;
};

// The same language with a fixed lookup order list in place of the declaration order.
class TOrderedParser : public TTestParser {
public:
    TOrderedParser(TTokenList<TTestToken>* aTokens, TCompilerOutput<TTestToken>* aOutput,
                   std::vector<std::u16string> aOrder)
        : TTestParser(aTokens, aOutput), fOrder(std::move(aOrder)) {}

protected:
    bool DoParseFeatureSet(TTokenList<TTestToken>* aTokens, TOpenTypeFeatureSet* aFeatureSet) override {
        const bool result = TTestParser::DoParseFeatureSet(aTokens, aFeatureSet);
        // Declare has filled the list with the declaration order by now. It is emptied after the
        // statements have run, so that only the names in fOrder count.
        fLookupOrderList.Clear();
        for (const std::u16string& name : fOrder) {
            fLookupOrderList.Add(name);
        }
        return result;
    }

private:
    std::vector<std::u16string> fOrder;
};

// Holds a font with one master and a few glyphs, and gathers all messages of the output in
// fMessages. Parse runs a source into the font's own feature set. Nothing is reset between two
// calls, so a test that parses again clears fTokens itself and, unless it wants to keep the model,
// the feature set too.
class OTLFParserTest : public ::testing::Test {
protected:
    OTLFParserTest() : fOutput(&fBaseOptions) {
        fMaster = fFont.FontMasters()->AddDefault();
        // These are the glyphs a source can use. The names zz and yy are left out, and tests use
        // them to provoke a missing glyph.
        for (const char16_t* name : {u".notdef", u"a", u"b", u"c", u"d", u"e", u"f"}) {
            fFont.AddGlyph()->fName = name;
        }
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            // Indexed by the value of the level, so the order of the words must match the order of
            // TCompilerMessageLevel. An entry then reads like "hint 3:9 Unreferenced feature "F"".
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
    }

    TOpenTypeFeatureSet* Set() { return fFont.FeatureSet(); }

    // Parses the source into the font's feature set; false when the parse raised a syntax error.
    bool Parse(const std::string& aSource, TOTLFCompilerOptions aOptions = {}, bool aLookupMode = false) {
        TTestTokenizer tokenizer;
        tokenizer.Tokenize(Utf8ToUtf16(aSource), &fTokens);
        TTestParser parser(&fTokens, &fOutput);
        parser.fMaster = fMaster;
        parser.fOptions = aOptions;
        try {
            if (aLookupMode) {
                TAbstractFeatureSetLookup* lookup = nullptr;
                parser.ParseLookup(&fTokens, Set(), lookup);
                // The lookup stays in the feature set and fLookup merely points to it, so clearing
                // the set ends its use. When the parse fails, fLookup keeps its former value.
                fLookup = lookup;
            } else {
                parser.ParseFeatureSet(&fTokens, Set());
            }
        } catch (const EParserException&) {
            // Read while the parser still exists, here and on the success path. The tests can thus
            // tell that the parse itself freed its records and didn't leave that to the parser's
            // destructor.
            fRecordsLeft = parser.CompilerDataCount();
            return false;
        }
        fRecordsLeft = parser.CompilerDataCount();
        return true;
    }
    std::vector<std::string> LookupNames() {
        std::vector<std::string> names;
        for (TAbstractFeatureSetLookup* lookup : *Set()->Lookups()) {
            names.push_back(Utf16ToUtf8(lookup->Name()));
        }
        return names;
    }
    // Every model object without user data.
    bool NoUserDataLeft() {
        // Covers lookups, features and glyph classes. Scripts, languages, feature parameters,
        // rules and the items of subtables also get records but aren't looked at here;
        // CompilerDataCount is the check that includes them.
        for (TAbstractFeatureSetLookup* lookup : *Set()->Lookups()) {
            if (lookup->UserData() != nullptr) {
                return false;
            }
        }
        for (TOpenTypeFeature* feature : *Set()->Features()) {
            if (feature->UserData() != nullptr) {
                return false;
            }
        }
        for (TGlyphClass* glyphClass : *Set()->GlyphClasses()) {
            if (glyphClass->UserData() != nullptr) {
                return false;
            }
        }
        return true;
    }

    // Stands before fOutput because the constructor passes its address on, and members are built
    // in the order of their declaration.
    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TCompilerOutput<TTestToken> fOutput;
    TFontContainer fFont;
    TFontMaster* fMaster = nullptr;
    TTokenList<TTestToken> fTokens;
    std::vector<std::string> fMessages;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    // Starts at a value that isn't a count, so a test that expects 0 fails if Parse has not run.
    int32_t fRecordsLeft = -1;
};

constexpr auto kWarn = TOTLFCompilerOption::loUnreferencedItemIsWarning;
constexpr auto kMissingWarn = TOTLFCompilerOption::loMissingGlyphIsWarning;

// One row of the table below. Messages is the complete list in order, so a surplus message fails
// the case just as a missing one does.
struct TCheckCase {
    const char* Name;
    std::string Source;
    TOTLFCompilerOptions Options;
    bool Succeeds;
    std::vector<std::string> Messages;
};

TEST_F(OTLFParserTest, ChecksReportEachMessageWithItsLevelPositionAndOrder) {
    // Many sources end with ref or use lines only to keep the checks for unreferenced items quiet.
    // Where classes L as a b and R as b c are used, the pairs are chosen around them. The empty
    // pair a, b lies inside @L @R and gets no warning. After a class subtable the pair b, d is
    // partly unreachable because b is in L, while e, f is not touched since e isn't.
    const std::vector<TCheckCase> cases = {
        {"undeclared feature",
         "script latn dflt kern",
         {},
         false,
         {"error 1:18 Syntax error: Undeclared feature \"kern\""}},
        {"unreferenced feature is a hint",
         "lookup A single\nsub A a b\nfeature F kern A",
         {},
         true,
         {"hint 3:9 Unreferenced feature \"F\""}},
        {"unreferenced feature and lookup as warnings",
         "lookup A single\nsub A a b\nlookup B single\nsub B c d\nfeature F kern A",
         {kWarn},
         true,
         {"warning 5:9 Unreferenced feature \"F\"", "warning 3:8 Unreferenced lookup \"B\""}},
        {"two features of one tag in a language",
         "lookup A single\nsub A a b\nref A\nfeature F1 liga A\nfeature F2 liga A\nscript latn dflt F1 F2",
         {},
         true,
         {"warning 6:13 Feature with same feature tag \"liga\" found (F1, F2)"}},
        {"undeclared lookup at its reference",
         "lookup A single\nsub A a b\nfeature F kern A Z\nscript latn dflt F",
         {},
         false,
         {"error 3:18 Syntax error: Undeclared lookup \"Z\""}},
        {"identical lookups at the second, anonymous names without prefix",
         "lookup - single\nsub ___TMP_PRSR_anon1 a b\nlookup B single\nsub B a b\nref ___TMP_PRSR_anon1\nref "
         "B",
         {},
         true,
         {"hint 3:8 Identical lookups found \"anon1\" and \"B\""}},
        {"unreferenced class; single-glyph and used classes are not",
         "class X a b\nclass Y c d\nuse Y\nlookup A single\nsub A a b\nref A",
         {},
         true,
         {"hint 1:7 Unreferenced class \"X\""}},
        {"unreferenced class as warning",
         "class X a b\nlookup A single\nsub A a b\nref A",
         {kWarn},
         true,
         {"warning 1:7 Unreferenced class \"X\""}},
        {"useless substitution dropped",
         "lookup A single\nsub A a a\nsub A b c\nref A",
         {},
         true,
         {"warning 2:1 Possible useless entry as input and output are the same: a"}},
        {"duplicate input dropped",
         "lookup A single\nsub A a b\nsub A a c\nref A",
         {},
         true,
         {"warning 3:1 Unreachable entry due to duplicate input: a"}},
        {"glyph deletion kept with a hint",
         "lookup A mult\nsub A a\nref A",
         {},
         true,
         {"hint 2:1 Glyph deletion is not recommended"}},
        {"missing glyph is an error",
         "glyph zz",
         {},
         false,
         {"error 1:7 Syntax error: Glyph \"zz\" not found"}},
        {"missing glyph as warning, then incomplete substitution",
         "lookup A single\nsub A zz b\nsub A c d\nref A",
         {kMissingWarn},
         true,
         {"warning 2:7 Glyph \"zz\" not found", "warning 2:1 Incomplete substitution declaration"}},
        {"empty substitution",
         "lookup A single\nsub A zz yy\nsub A a b\nref A",
         {kMissingWarn},
         true,
         {"warning 2:7 Glyph \"zz\" not found", "warning 2:10 Glyph \"yy\" not found",
          "hint 2:1 Empty substitution declaration"}},
        {"missing class always forced in use",
         "use Q",
         {kMissingWarn},
         false,
         {"error 1:1 Syntax error: Class \"Q\" not found"}},
        {"empty pair without a covering pair",
         "lookup P pair\npair P a b 0\npair P a c -5\nref P",
         {},
         true,
         {"warning 2:1 Empty pair \"a\", \"b\""}},
        {"empty pair covered by a later class subtable",
         "class L a b\nclass R b c\nuse L\nuse R\nlookup P pair\npair P a b 0\nsubtable P\npair P @L @R "
         "-5\nref P",
         {},
         true,
         {}},
        {"unreachable pair after a class subtable",
         "class L a b\nclass R b c\nuse L\nuse R\nlookup P pair\npair P @L @R -5\nsubtable P\npair P b d -7\n"
         "pair P e f -3\nref P",
         {},
         true,
         {"warning 8:1 One or more glyphs unreachable in pair \"b\", \"d\""}},
        {"class overlap in first of pair",
         "class L a b\nclass M b c\nclass R d\nclass S e\nuse R\nuse S\nlookup P pair\npair P @L @R -5\n"
         "pair P @M @S -5\nref P",
         {},
         true,
         {"warning 9:1 Class overlap detected in first of pair \"@M\", \"@L\""}},
        {"context mixing GPOS and GSUB",
         "lookup S single\nsub S a b\nlookup P pair\npair P a b -5\nlookup C ctx\ncall C S\ncall C P\nref C",
         {},
         false,
         {"error 7:1 Syntax error: Cannot mix GPOS and GSUB lookup table references"}},
        {"reverse chaining refers to a multiple substitution",
         "lookup M mult\nsub M a b c\nlookup R rev\ncall R M\nref R",
         {},
         false,
         {"error 3:8 Syntax error: Reverse Chaining Context may only reference GSUB Single Substitution "
          "tables, but also refs M"}},
        {"empty pair with an empty class is skipped",
         "class E zz\nuse E\nlookup P pair\npair P @E b 0\nref P",
         {kMissingWarn},
         true,
         {"warning 1:9 Glyph \"zz\" not found"}},
        {"feature parameter of the wrong kind",
         "feature cv05 cv05\nscript latn dflt cv05\nparam P sset\nfeatparam cv05 P",
         {},
         false,
         {"error 4:16 Syntax error: FeatureParam mismatch \"P\" for feature \"cv05\""}},
        {"feature parameter of the right kind, another unreferenced",
         "feature ss02 ss02\nscript latn dflt ss02\nparam P sset\nparam Q size\nfeatparam ss02 P",
         {},
         true,
         {"hint 4:7 Unreferenced FeatureParam \"Q\""}},
        {"undeclared feature parameter",
         "feature size size\nscript latn dflt size\nfeatparam size R",
         {},
         false,
         {"error 3:16 Syntax error: Undeclared FeatureParam \"R\""}},
        {"empty string warning", "quoted \"\"", {}, true, {"warning 1:8 Empty string"}},
        {"unterminated string", "quoted \"abc", {}, false, {"error 1:8 Syntax error: Unterminated string"}},
    };
    for (const TCheckCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        fMessages.clear();
        // The cases share one font and reuse names like A and P, so a lookup left by the case
        // before would be found and taken for a placeholder.
        fFont.FeatureSet()->Clear(true);
        fTokens.Clear();
        EXPECT_EQ(Parse(testCase.Source, testCase.Options), testCase.Succeeds);
        EXPECT_EQ(fMessages, testCase.Messages);
        // Holds for failing cases too: a syntax error must free the records and detach them from
        // the objects that stay in the font.
        EXPECT_EQ(fRecordsLeft, 0);
        EXPECT_TRUE(NoUserDataLeft());
    }
}

TEST_F(OTLFParserTest, PlaceholdersResolveThroughPassesAndForce) {
    // C2 calls C1, whose only call is to a context placeholder: the first pass settles nothing
    // about C1 until S is known; C3 calls nothing decidable and is forced to a GSUB context.
    ASSERT_TRUE(
        Parse("lookup C2 ctx\ncall C2 C1\nlookup C1 ctx\ncall C1 S\nlookup S simple\nsub S a b\n"
              "lookup C3 ctx\ncall C3 C4\nlookup C4 ctx\ncall C4 C3\nref C2\nref C1\nref S\nref C3\nref C4"));
    // C1 and C4 first appear as placeholders made by a call, yet each keeps its place when its
    // declaration replaces it.
    EXPECT_EQ(LookupNames(), (std::vector<std::string>{"C2", "C1", "S", "C3", "C4"}));
    const TFeatureSetLookupList& lookups = *Set()->Lookups();
    EXPECT_EQ(lookups.Items(2)->GetLookupType(), 11);
    EXPECT_EQ(lookups.Items(0)->GetLookupType(), 15);
    EXPECT_EQ(lookups.Items(1)->GetLookupType(), 15);
    EXPECT_EQ(lookups.Items(3)->GetLookupType(), 15);
    // C3 and C4 call only each other, so neither can settle the other, and they still get the same
    // type as C1 and C2, which lead to S.
    EXPECT_EQ(lookups.Items(4)->GetLookupType(), 15);
    // The rules now call the settled lookups.
    const auto* sub =
        static_cast<const TAbstractContextBaseLookupSub*>(lookups.Items(1)->SubTables().Items(0));
    // The rule was built while S was unknown. Comparing the pointers shows that its target was
    // redirected to the final lookup and no longer names a placeholder.
    EXPECT_EQ(sub->Rules().Items(0)->SubstTables().Items(0)->Table(), lookups.Items(2));
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(OTLFParserTest, SimplePlaceholderTakesTheKindOfItsItems) {
    ASSERT_TRUE(Parse("lookup L simple\nsub L a b c\nlookup G simple\nsub G a b\nsub G c d\nlookup E empty\n"
                      "ref L\nref G"));
    // L and G were replaced in place, while E, which has no items and no reference, is gone from
    // the list.
    EXPECT_EQ(LookupNames(), (std::vector<std::string>{"L", "G"}));
    // The items decide the type: L turns one glyph into two and gets 12, while each entry of G has
    // a single output and gives 11.
    EXPECT_EQ(Set()->Lookups()->Items(0)->GetLookupType(), 12);
    EXPECT_EQ(Set()->Lookups()->Items(1)->GetLookupType(), 11);
    // Both substitutions of G must have been carried over to the lookup that replaced the
    // placeholder.
    EXPECT_EQ(Set()->Lookups()->Items(1)->FullItemCount(), 2);
}

TEST_F(OTLFParserTest, LookupOrderPutsDeclaredLookupsFirstBySwapping) {
    // References create the placeholders first; the declared order then stands at the front.
    ASSERT_TRUE(Parse("feature F kern B A\nscript latn dflt F\nlookup A single\nsub A a b\nlookup B single\n"
                      "sub B c d"));
    EXPECT_EQ(LookupNames(), (std::vector<std::string>{"A", "B"}));
    fTokens.Clear();
    Set()->Clear(true);
    // Only C named in the order list: C and A exchange places.
    ASSERT_TRUE(Parse("ref A\nref B\nlookup C single\nsub C a b\nref C\nlookup A single\nsub A b c\n"
                      "lookup B single\nsub B c d",
                      {}, false));
    // The references and the first declaration give the list A, B, C, and the declarations give
    // the order C, A, B. Moving C to the front swaps it with A and leaves C, B, A; moving A to the
    // second place swaps it with B and gives C, A, B.
    EXPECT_EQ(LookupNames(), (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(OTLFParserTest, LookupOrderSwapsAndSkipsUnknownNames) {
    // Over a list A, B, C: an order list B, A gives B, A, C; one naming only C gives C, B, A.
    struct TOrderCase {
        std::vector<std::u16string> Order;
        std::vector<std::string> Expected;
    };
    // An unknown name takes up no place, so in the last case C still goes to the front and changes
    // places with A, just as if it were named alone.
    const std::vector<TOrderCase> cases = {
        {{u"B", u"A"}, {"B", "A", "C"}}, {{u"C"}, {"C", "B", "A"}}, {{u"nothing", u"C"}, {"C", "B", "A"}}};
    for (const TOrderCase& testCase : cases) {
        Set()->Clear(true);
        fTokens.Clear();
        // Tokenizes and parses by hand, since Parse builds a plain TTestParser and this test needs
        // the one with its own order list. The three ref lines at the top of the source fix the
        // starting order A, B, C.
        TTestTokenizer tokenizer;
        tokenizer.Tokenize(u"ref A\nref B\nref C\nlookup A single\nsub A a b\nlookup B single\nsub B b c\n"
                           u"lookup C single\nsub C c d",
                           &fTokens);
        TOrderedParser parser(&fTokens, &fOutput, testCase.Order);
        ASSERT_TRUE(parser.ParseFeatureSet(&fTokens, Set()));
        EXPECT_EQ(LookupNames(), testCase.Expected);
    }
}

TEST_F(OTLFParserTest, AnonymousLookupsGetUniqueNames) {
    ASSERT_TRUE(Parse("lookup - single\nsub ___TMP_PRSR_anon1 a b\nref ___TMP_PRSR_anon1"));
    ASSERT_EQ(Set()->Lookups()->Count(), 1);
    const std::u16string& name = Set()->Lookups()->Items(0)->Name();
    // The exact name is left open; it must only exist and no longer carry the prefix used during
    // the parse.
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(name.starts_with(kTempLookupPrefix));
}

TEST_F(OTLFParserTest, LookupParseResolvesAtOnceAndFreesRecords) {
    ASSERT_TRUE(Parse("lookup C ctx\ncall C C", {}, true));
    ASSERT_NE(fLookup, nullptr);
    // The only call of C goes to C itself, so nothing outside decides its type, and a parse of a
    // single lookup must settle it nevertheless.
    EXPECT_EQ(fLookup->GetLookupType(), 15);
    EXPECT_EQ(fRecordsLeft, 0);
    EXPECT_TRUE(NoUserDataLeft());
    // A truncated source ends with the end-of-file error at the current token.
    fMessages.clear();
    fTokens.Clear();
    TTestTokenizer tokenizer;
    tokenizer.Tokenize(u"lookup D single", &fTokens);
    // The last token is the end marker. With this text ParseAll throws the end-of-file exception
    // of the token walker, which must come out as an EParserException with a message.
    fTokens.Last()->Text = u"truncated";
    TTestParser parser(&fTokens, &fOutput);
    TAbstractFeatureSetLookup* lookup = nullptr;
    EXPECT_THROW(parser.ParseLookup(&fTokens, Set(), lookup), EParserException);
    EXPECT_EQ(fMessages, (std::vector<std::string>{
                             "error 1:16 Syntax error: Declaration expected but end of file found"}));
    EXPECT_EQ(parser.CompilerDataCount(), 0);
}

TEST_F(OTLFParserTest, LookupParseIntoTheOpenFontLeavesNoRecordOnItsObjects) {
    // A lookup of the font from before the parse is met by reference: it gets a record for the parse,
    // which is gone afterwards, on success and on failure alike.
    TAbstractFeatureSetLookup* old = Set()->AddLookup(&TGSUBSingleLookup::Create);
    old->SetName(u"Old");
    ASSERT_TRUE(Parse("lookup C ctx\ncall C Old", {}, true));
    EXPECT_EQ(fLookup->GetLookupType(), 15);
    EXPECT_EQ(old->UserData(), nullptr);
    EXPECT_EQ(fRecordsLeft, 0);
    fTokens.Clear();
    // The glyph line fails only after the call has given Old its record, so this covers the
    // cleanup on the error path. The name D is new because C from the first parse is still in the
    // font.
    EXPECT_FALSE(Parse("lookup D ctx\ncall D Old\nglyph zz", {}, true));
    EXPECT_EQ(old->UserData(), nullptr);
    EXPECT_TRUE(NoUserDataLeft());
    EXPECT_EQ(fRecordsLeft, 0);
}

TEST_F(OTLFParserTest, AttachingTwiceAndMissingDataAreInternalErrors) {
    TTokenList<TTestToken> tokens;
    TTestParser parser(&tokens, &fOutput);
    TAbstractFeatureSetLookup* lookup = Set()->AddLookup(&TGSUBSingleLookup::Create);
    lookup->SetName(u"L");
    // The lookup was added to the set directly and not by a statement, so it has no record.
    EXPECT_THROW(parser.GetCompilerData(lookup), EInternalParserError);
    parser.AttachDeclaration(lookup, nullptr);
    // One record per object is the rule, even when the first came from a declaration and the
    // second is a reference. For this reason the statements write fRefToken or fDeclToken into an
    // existing record.
    EXPECT_THROW(parser.AttachReference(lookup, nullptr), EInternalParserError);
    EXPECT_EQ(parser.CompilerDataCount(), 1);
    // A record leaves the registry with its object.
    Set()->DeleteLookup(lookup);
    EXPECT_EQ(parser.CompilerDataCount(), 0);
    ASSERT_GE(fMessages.size(), 2u);
    // Only the beginning is compared, as the message goes on with the address of the object, which
    // differs from run to run. No statement has run, so there is no current token and the position
    // is 0:0.
    EXPECT_TRUE(
        fMessages[0].starts_with("error 0:0 Internal error: GetCompilerData: Data not assigned to object "
                                 "\"L(TGSUBSingleLookup)\" at \"0x"));
    EXPECT_EQ(fMessages[1],
              "error 0:0 Internal error: Object already has userdata assigned! Assigning it again "
              "will cause a memory leak!");
}

TEST_F(OTLFParserTest, AnAbortPassesThroughAndFreesTheRecords) {
    TTestTokenizer tokenizer;
    tokenizer.Tokenize(u"lookup A single\nsub A a b\nref A", &fTokens);
    TTestParser parser(&fTokens, &fOutput);
    int32_t calls = 0;
    parser.fOnCheckAbort = [&]() {
        // The source has three statements, and Statement calls CheckAbort once for each. A fourth
        // call must therefore come from the parser base, so the cancellation doesn't strike inside
        // a statement alone.
        if (++calls == 4) {
            throw ETokenWalkerCancelled(u"cancelled");
        }
    };
    // A cancellation keeps its own type and isn't turned into a syntax error, so Parse, which
    // catches only EParserException, would let it through.
    EXPECT_THROW(parser.ParseFeatureSet(&fTokens, Set()), ETokenWalkerCancelled);
    EXPECT_EQ(parser.CompilerDataCount(), 0);
    EXPECT_TRUE(NoUserDataLeft());
    // No update of the feature set may be left open when an exception leaves the parse.
    EXPECT_EQ(Set()->UpdateCount(), 0);
}

TEST_F(OTLFParserTest, ProgressIsClampedAndNeverFalls) {
    TTokenList<TTestToken> tokens;
    TTestParser parser(&tokens, &fOutput);
    std::vector<int32_t> reported;
    parser.fOnUpdateProgress = [&](TOTLFParserCore*, const std::u16string& aText, int32_t aPercent) {
        EXPECT_EQ(aText, u"Parsing");
        reported.push_back(aPercent);
    };
    // The first 10 is reported, the second 10 and the 5 are swallowed because they don't rise
    // above it, 40 passes, and 250 is cut to 100.
    for (const int32_t percent : {10, 10, 5, 40, 250}) {
        parser.UpdateProgress(percent);
    }
    EXPECT_EQ(reported, (std::vector<int32_t>{10, 40, 100}));
}

} // namespace
} // namespace QM_UNITY_ID
