// Lookup blocks and references, lookupflag, and the substitution rules of the feature-file parser: what
// each form makes in the feature set and what it reports, and (below) feaLib's verdicts on the same
// texts.
#include "fealib_verdicts.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_parser.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// The glyphs of the test font, as the generated fixture font has them.
std::vector<std::string> FixtureGlyphNames() {
    std::vector<std::string> names{".notdef"};
    for (char c = 'a'; c <= 'z'; ++c) {
        names.emplace_back(1, c);
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        names.push_back(std::string(1, c) + ".sc");
    }
    for (const char* name : {"f_i", "f_f_i", "acutecomb", "gravecomb", "dotbelowcomb", "macroncomb"}) {
        names.emplace_back(name);
    }
    return names;
}

class FEALookups : public ::testing::Test {
protected:
    FEALookups() : fOutput(&fBaseOptions) {
        for (const std::string& name : FixtureGlyphNames()) {
            fFont.AddGlyph()->fName = Utf8ToUtf16(name);
        }
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
    }

    bool Parse(const std::string& aSource, bool aMissingGlyphsWarn = false) {
        fMessages.clear();
        fTokens.Clear();
        fFont.FeatureSet()->Clear(true);
        TFEATokenizer().Tokenize(Utf8ToUtf16(aSource), &fTokens);
        fParser = std::make_unique<TFEAParser>(&fTokens, &fOutput);
        fParser->fOptions = {TOTLFCompilerOption::loKeepUnreferencedLookups};
        if (aMissingGlyphsWarn) {
            fParser->fOptions.Include(TOTLFCompilerOption::loMissingGlyphIsWarning);
        }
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
    // Warnings, with their positions.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> result;
        for (const std::string& message : fMessages) {
            if (message.starts_with("warning ")) {
                result.push_back(message);
            }
        }
        return result;
    }

    static std::string ClassText(const TGlyphClass* aClass) {
        if (aClass == nullptr) {
            return "?";
        }
        std::string text;
        for (const TGlyphContainer* glyph : aClass->Glyphs()) {
            text += (text.empty() ? "" : " ") + Utf16ToUtf8(glyph->fName);
        }
        return aClass->GlyphCount() == 1 ? text : "[" + text + "]";
    }
    static std::string ListText(const TGlyphClassReferenceList& aList, const char* aMark = "") {
        std::string text;
        for (int32_t i = 0; i < aList.Count(); ++i) {
            text += (text.empty() ? "" : " ") + ClassText(aList.Items(i)) + aMark;
        }
        return text;
    }
    // The lookup's position in the feature set's list.
    int32_t IndexOf(const TAbstractFeatureSetLookup* aLookup) const {
        return fFont.FeatureSet()->Lookups()->IndexOf(const_cast<TAbstractFeatureSetLookup*>(aLookup));
    }
    std::string RuleText(const TContextRule& aRule) const {
        std::string text;
        for (int32_t i = aRule.BackTrack().Count() - 1; i >= 0; --i) {
            text += ClassText(aRule.BackTrack().Items(i)) + " ";
        }
        text += ListText(aRule.Input(), "'");
        if (aRule.LookAhead().Count() > 0) {
            text += " " + ListText(aRule.LookAhead());
        }
        for (const TContextSubstTable* record : aRule.SubstTables()) {
            text +=
                " @" + std::to_string(record->Sequence()) + "=L" + std::to_string(IndexOf(record->Table()));
        }
        return text;
    }
    // One line per lookup: "L0 Single 0x0008 [a b]: a>b, c>d | e>f" (subtables split by "|"); the
    // filter class in brackets, a labelled lookup's name after its number.
    std::vector<std::string> Lookups() const {
        std::vector<std::string> lines;
        const TFeatureSetLookupList& lookups = *fFont.FeatureSet()->Lookups();
        for (int32_t l = 0; l < lookups.Count(); ++l) {
            TAbstractFeatureSetLookup* lookup = lookups.Items(l);
            std::string kind = Utf16ToUtf8(lookup->ClassName());
            for (const char* part : {"TGSUB", "TGPOS", "Lookup"}) {
                const size_t at = kind.find(part);
                if (at != std::string::npos) {
                    kind.erase(at, std::string(part).size());
                }
            }
            char flags[16];
            std::snprintf(flags, sizeof(flags), "0x%04X", lookup->Flags());
            std::string line = "L" + std::to_string(l);
            // The tests' labels are capitals; the parse numbers the lookups it named itself.
            const std::string name = Utf16ToUtf8(lookup->Name());
            if (std::all_of(name.begin(), name.end(),
                            [](char aChar) { return aChar >= 'A' && aChar <= 'Z'; })) {
                line += " " + name;
            }
            line += " " + kind + " " + flags;
            if (lookup->FilterClass() != nullptr) {
                line += " " + ClassText(lookup->FilterClass());
            }
            line += ":";
            for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
                TAbstractFeatureSetLookupSub* sub = lookup->SubTables().Items(s);
                std::string items;
                if (auto* simple = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(sub)) {
                    for (const TGSUBSimpleItem* item : simple->Items()) {
                        items += (items.empty() ? " " : ", ") + ListText(item->Input()) + ">" +
                                 ListText(item->Output());
                    }
                } else if (auto* context = dynamic_cast<TAbstractContextBaseLookupSub*>(sub)) {
                    for (const TContextRule* rule : context->Rules()) {
                        items += (items.empty() ? " " : ", ") + RuleText(*rule);
                    }
                } else if (auto* reverse = dynamic_cast<TGSUBRevChainingContextLookupSub*>(sub)) {
                    items += " " + RuleText(reverse->Rule());
                }
                line += (s > 0 ? " |" : "") + items;
            }
            lines.push_back(line);
        }
        return lines;
    }
    // The lookups of the feature with the tag under DFLT/dflt, by position: "L0 L2".
    std::string FeatureLookups(const char* aTag) const {
        std::string text;
        for (TOpenTypeFeature* feature : *fFont.FeatureSet()->Features()) {
            if (feature->Tag().ToAnsiString() != aTag) {
                continue;
            }
            for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                text += (text.empty() ? "L" : " L") + std::to_string(IndexOf(lookup));
            }
        }
        return text;
    }

    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TCompilerOutput<TFEAToken> fOutput;
    TFontContainer fFont;
    TTokenList<TFEAToken> fTokens;
    std::unique_ptr<TFEAParser> fParser;
    std::vector<std::string> fMessages;
};

struct TModelCase {
    const char* Source;
    std::vector<std::string> Lookups;
    // The lookups of the feature liga, when the case has it.
    const char* Liga = nullptr;
    std::vector<std::string> Warnings = {};
    bool MissingGlyphsWarn = false;
};

const TModelCase kLookupCases[] = {
    // In a feature block another kind of substitution starts a lookup; in a lookup block single and
    // ligature share one.
    {"feature liga { sub a by b; sub f i by f_i; } liga;",
     {"L0 Single 0x0000: a>b", "L1 Ligature 0x0000: f i>f_i"},
     "L0 L1"},
    {"lookup L { sub a by b; sub f i by f_i; } L;\nfeature liga { lookup L; } liga;",
     {"L0 L Ligature 0x0000: a>b, f i>f_i"},
     "L0"},
    // Single then multiple stay in one lookup in a feature block.
    {"feature liga { sub a by b; sub c by c d; } liga;", {"L0 Multiple 0x0000: a>b, c>c d"}, "L0"},
    // A reference adds the declared lookup; the rules after it start a new one.
    {"lookup A { sub a by b; } A;\nfeature liga { sub x by y; lookup A; sub c by d; } liga;",
     {"L0 Single 0x0000: x>y", "L1 A Single 0x0000: a>b", "L2 Single 0x0000: c>d"},
     "L0 L1 L2"},
    // A lookup block inside a feature belongs to it; the rules after it make a new lookup.
    {"feature liga { lookup A { sub a by b; } A; sub c by d; } liga;",
     {"L0 A Single 0x0000: a>b", "L1 Single 0x0000: c>d"},
     "L0 L1"},
    // An empty lookup block warns; referring to it adds nothing.
    {"lookup E { } E;\nfeature liga { lookup E; sub a by b; } liga;",
     {"L0 Single 0x0000: a>b"},
     "L0",
     {"warning 1:1 Lookup \"E\" is empty"}},
    {"lookup A useExtension { sub a by b; } A;",
     {"L0 A Single 0x0000: a>b"},
     nullptr,
     {"warning 1:10 useExtension is silently ignored \"A\""}},
    // Flags: the names, a number standing for the same bits, 0 clearing them, a number above 15 ignored.
    {"feature liga { lookupflag RightToLeft IgnoreMarks; sub a by b; lookupflag 8; sub c by d; lookupflag 0; "
     "sub e by f; } liga;",
     {"L0 Single 0x0009: a>b", "L1 Single 0x0008: c>d", "L2 Single 0x0000: e>f"},
     "L0 L1 L2"},
    {"feature liga { lookupflag 16; sub a by b; } liga;",
     {"L0 Single 0x0000: a>b"},
     "L0",
     {"warning 1:27 lookup flag value \"16\" is not supported"}},
    // Inside a lookup block the flags reach only the lookups made after them.
    {"lookup L { sub a by b; lookupflag IgnoreLigatures; sub c by d; rsub e' f by g; } L;",
     {"L0 L Single 0x0000: a>b, c>d", "L1 L RevChainingContext 0x0004: e' f @0=L2", "L2 Single 0x0004: e>g"}},
    {"@M = [acutecomb gravecomb];\nfeature liga { lookupflag UseMarkFilteringSet @M; sub a by b; } liga;",
     {"L0 Single 0x0010 [acutecomb gravecomb]: a>b"},
     "L0"},
    {"feature liga { lookupflag UseMarkFilteringSet [dotbelowcomb macroncomb] IgnoreLigatures; sub a by b; } "
     "liga;",
     {"L0 Single 0x0014 [dotbelowcomb macroncomb]: a>b"},
     "L0"},
    // The mark attachment class filters as a mark filtering set; a filtering set given too wins.
    {"@M = [acutecomb gravecomb];\nfeature liga { lookupflag MarkAttachmentType @M; sub a by b; } liga;",
     {"L0 Single 0x0010 [acutecomb gravecomb]: a>b"},
     "L0"},
    {"@M = [acutecomb gravecomb];\n@N = [macroncomb];\n"
     "feature liga { lookupflag MarkAttachmentType @M UseMarkFilteringSet @N; sub a by b; } liga;",
     {"L0 Single 0x0010 macroncomb: a>b"},
     "L0",
     {"warning 3:27 MarkAttachmentType ignored: the lookup has a UseMarkFilteringSet class"}},
    // Script and language statements in a lookup block of a feature work, with a warning.
    {"languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
     "feature liga { lookup A { script latn; sub a by b; } A; } liga;",
     {"L0 A Single 0x0000: a>b"},
     "L0",
     {"warning 3:27 We recommend to avoid using script statements within lookup blocks"}},
};

TEST_F(FEALookups, LookupBlocksReferencesAndFlags) {
    for (const TModelCase& c : kLookupCases) {
        SCOPED_TRACE(c.Source);
        ASSERT_TRUE(Parse(c.Source, c.MissingGlyphsWarn)) << FirstError();
        EXPECT_EQ(Lookups(), c.Lookups);
        if (c.Liga != nullptr) {
            EXPECT_EQ(FeatureLookups("liga"), c.Liga);
        }
        EXPECT_EQ(Warnings(), c.Warnings);
    }
}

const TModelCase kSubstitutionCases[] = {
    {"feature liga { sub [a b] by [a.sc b.sc]; sub c by NULL; sub f f i by f_f_i; } liga;",
     {"L0 Multiple 0x0000: [a b]>[a.sc b.sc], c>", "L1 Ligature 0x0000: f f i>f_f_i"}},
    {"@A = [a b c];\nfeature salt { sub x from [x.sc y z]; sub @A from @A; } salt;",
     {"L0 Alternate 0x0000: x>x.sc y z, [a b c]>a b c"}},
    // A named lookup at the marked glyph it follows; NULL' shifts the position of later ones. A lookup a
    // rule calls comes before the rule's lookup.
    {"lookup S { sub a by a.sc; sub b by b.sc; } S;\n"
     "feature calt { sub x a' lookup S b' lookup S y; sub c a' NULL' b' lookup S; } calt;",
     {"L0 S Single 0x0000: a>a.sc, b>b.sc",
      "L1 ChainedContext 0x0000: x a' b' y @0=L0 @1=L0, c a' b' @2=L0"}},
    // In-line rules share a helper lookup while their inputs do not conflict.
    {"feature calt { sub x a' by a.sc; sub y b' by b.sc; sub z a' by b; sub f' i' by f_i; } calt;",
     {"L0 ChainedContext 0x0000: x a' @0=L1, y b' @0=L1, z a' @0=L2, f' i' @0=L3",
      "L1 Single 0x0000: a>a.sc, b>b.sc", "L2 Single 0x0000: a>b", "L3 Ligature 0x0000: f i>f_i"}},
    // Every rule of an ignore statement has the statement's table; ignore rules have no records.
    {"feature calt { ignore sub x a', a' y; sub a' by b; } calt;",
     {"L0 ChainedContext 0x0000: x a', a' y, a' @0=L1", "L1 Single 0x0000: a>b"}},
    {"lookup I { ignore sub x a', y a'; } I;\nfeature calt { sub a' lookup I; } calt;",
     {"L0 I ChainedContext 0x0000: x a', y a'", "L1 ChainedContext 0x0000: a' @0=L0"}},
    // A lookup of one ignore rule is of the statement's table: the reference reaches the feature.
    {"lookup I { ignore sub x a'; } I;\nfeature calt { lookup I; } calt;\n",
     {"L0 I ChainedContext 0x0000: x a'"}},
    // New flags start a new helper lookup: the one before keeps its own flags.
    {"feature calt { lookupflag IgnoreMarks; sub x a' by a.sc; lookupflag 0; sub y b' by b.sc; } calt;",
     {"L0 ChainedContext 0x0008: x a' @0=L1", "L1 Single 0x0008: a>a.sc",
      "L2 ChainedContext 0x0000: y b' @0=L3", "L3 Single 0x0000: b>b.sc"}},
    // Each reverse rule its own subtable; the same rule twice is stored once.
    {"feature rclt { rsub a b' c by b.sc; rsub a b' c by b.sc; rsub [d e]' f by [d.sc e.sc]; } rclt;",
     {"L0 RevChainingContext 0x0000: a b' c @0=L1 | [d e]' f @0=L1",
      "L1 Single 0x0000: b>b.sc, [d e]>[d.sc e.sc]"}},
    // A rule that lost a glyph to a missing name is dropped after the warning, contextual ones too.
    {"feature liga { sub zz by b; sub a by zz; sub c zz by d; sub e from [f zz]; sub g from zz; sub h by i; "
     "} liga;",
     {"L0 Alternate 0x0000: e>f", "L1 Single 0x0000: h>i"},
     nullptr,
     {"warning 1:20 Glyph \"zz\" not found", "warning 1:38 Glyph \"zz\" not found",
      "warning 1:48 Glyph \"zz\" not found", "warning 1:71 Glyph \"zz\" not found",
      "warning 1:87 Glyph \"zz\" not found", "warning 1:76 Rule dropped: the alternates are no glyph class"},
     true},
    {"feature calt { sub x zz a' by b; ignore sub zz a', b a'; rsub zz b' by c; } calt;",
     {"L0 ChainedContext 0x0000: b a'"},
     nullptr,
     {"warning 1:22 Glyph \"zz\" not found",
      "warning 1:26 Rule dropped: one of its glyphs or classes was not found",
      "warning 1:45 Glyph \"zz\" not found",
      "warning 1:49 Rule dropped: one of its glyphs or classes was not found",
      "warning 1:63 Glyph \"zz\" not found",
      "warning 1:58 Rule dropped: one of its glyphs or classes was not found"},
     true},
};

TEST_F(FEALookups, SubstitutionForms) {
    for (const TModelCase& c : kSubstitutionCases) {
        SCOPED_TRACE(c.Source);
        ASSERT_TRUE(Parse(c.Source, c.MissingGlyphsWarn)) << FirstError();
        EXPECT_EQ(Lookups(), c.Lookups);
        if (std::string(c.Source).find("feature calt { lookup I; }") != std::string::npos) {
            EXPECT_EQ(FeatureLookups("calt"), "L0");
        }
        EXPECT_EQ(Warnings(), c.Warnings);
    }
}

TEST_F(FEALookups, Refusals) {
    const std::pair<const char*, const char*> cases[] = {
        {"feature liga { lookup A; } liga;", "error 1:16 Syntax error: lookup name \"A\" not defined"},
        {"feature liga { lookup A; } liga;\nlookup A { sub a by b; } A;",
         "error 1:16 Syntax error: lookup name \"A\" not defined"},
        {"lookup A { sub a by b; } A;\nlookup A { sub c by d; } A;",
         "error 2:1 Syntax error: Duplicate declaration of lookup \"A\""},
        {"lookup A { sub a by b; } B;", "error 1:26 Syntax error: Lookup label mismatch \"A\" \"B\""},
        {"lookup A { sub a by b; } A;\nfeature liga { lookup A useExtension; } liga;",
         "error 2:25 Syntax error: useExtension not allowed in lookup reference \"A\""},
        {"lookup A { lookup B { } B; } A;", "error 1:12 Syntax error: Unexpected keyword \"lookup\""},
        {"lookup A { script latn; } A;",
         "error 1:12 Syntax error: Script statements are not allowed within standalone lookup blocks"},
        {"lookup A { language TRK; } A;",
         "error 1:12 Syntax error: Language statements are not allowed within standalone lookup blocks"},
        {"feature liga {\n lookupflag IgnoreMarks IgnoreMarks; } liga;",
         "error 2:25 Syntax error: Lookup flag \"IgnoreMarks\" already used"},
        {"feature liga { lookupflag RightToLeft 1; } liga;",
         "error 1:39 Syntax error: Lookup flag value \"1\" not allowed here"},
        {"feature liga { lookupflag UseMarkFilteringSet @M; } liga;",
         "error 1:48 Syntax error: Class \"M\" not found"},
        {"lookup L { sub a by b; sub a from [b c]; } L;",
         "error 1:40 Syntax error: Lookup type different from previous rules in this lookup block"},
        {"feature liga { sub a b by c d; } liga;",
         "error 1:30 Syntax error: Invalid ligature rule replacement"},
        {"feature salt { sub a b from [c d]; } salt;",
         "error 1:24 Syntax error: A single glyph class expected"},
        {"lookup S { sub a by b; } S;\nfeature calt { sub x a' lookup S by b; } calt;",
         "error 2:34 Syntax error: Mixing reference named lookups with in-line is not allowed"},
        {"feature calt { sub x a' y; } calt;", "error 1:26 Syntax error: Missing contextual statements"},
        {"feature calt { sub x a' lookup Q; } calt;",
         "error 1:32 Syntax error: lookup \"Q\" is not declared"},
        {"feature rclt { rsub a' b' by c; } rclt;", "error 1:25 Syntax error: Reverse chaining single "
                                                    "substitution can specify only single substitutions"},
        {"feature rclt { rsub a' by b c; } rclt;", "error 1:30 Syntax error: Reverse chaining single "
                                                   "substitution can specify only single substitutions"},
        {"lookup S { sub a by b; } S;\nfeature rclt { rsub a' lookup S; } rclt;",
         "error 2:24 Syntax error: Reverse chaining single substitution does not support reference to a "
         "named "
         "lookup"},
        {"feature rclt { rsub x a'; } rclt;", "error 1:25 Syntax error: Missing contextual statement"},
        {"feature liga { ignore liga a'; } liga;", "error 1:23 Syntax error: Unexpected \"liga\""},
        {"feature liga { sub a bx c; } liga;", "error 1:22 Syntax error: Glyph \"bx\" not found"},
    };
    for (const auto& [source, error] : cases) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(Parse(source));
        EXPECT_EQ(FirstError(), error);
    }
}

// Editing one lookup: the block's lookup is the result, settled to its kind; references and reverse
// rules have no place there.
TEST_F(FEALookups, SingleLookupMode) {
    const struct {
        const char* Source;
        const char* Lookup;
        const char* Error;
    } cases[] = {
        {"lookup A { sub a by b; sub f i by f_i; } A;", "A Ligature", ""},
        {"lookup A { sub x' a by b; } A;", "A ChainedContext", ""},
        {"lookup A;", "",
         "error 1:1 Syntax error: lookup reference statement not allowed while editing a single lookup"},
        {"lookup A { rsub a' by b; } A;", "",
         "error 1:12 Syntax error: Can not compile reverse chaining single substitution while editing a "
         "single "
         "lookup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source);
        fMessages.clear();
        fTokens.Clear();
        fFont.FeatureSet()->Clear(true);
        TFEATokenizer().Tokenize(Utf8ToUtf16(c.Source), &fTokens);
        TFEAParser parser(&fTokens, &fOutput);
        TAbstractFeatureSetLookup* lookup = nullptr;
        bool ok = true;
        try {
            parser.ParseLookup(&fTokens, fFont.FeatureSet(), lookup);
        } catch (const EParserException&) {
            ok = false;
        }
        EXPECT_EQ(ok, *c.Error == 0);
        EXPECT_EQ(FirstError(), c.Error);
        if (ok) {
            ASSERT_NE(lookup, nullptr);
            std::string kind = Utf16ToUtf8(lookup->ClassName());
            kind = kind.substr(5, kind.size() - 5 - 6);
            EXPECT_EQ(Utf16ToUtf8(lookup->Name()) + " " + kind, c.Lookup);
        }
    }
}

// A chain of lookups each calling the one before: a reference brings them all into the lookup order in
// the order they were declared (the walk keeps its own stack).
TEST_F(FEALookups, AReferenceOrdersALongChainOfCalledLookups) {
    constexpr int32_t kChain = 3000;
    std::string text = "lookup L0 { sub a by b; } L0;\n";
    for (int32_t i = 1; i < kChain; ++i) {
        text += "lookup L" + std::to_string(i) + " { sub x' lookup L" + std::to_string(i - 1) + "; } L" +
                std::to_string(i) + ";\n";
    }
    text += "lookup S { sub c by d; } S;\nfeature calt { lookup S; lookup L" + std::to_string(kChain - 1) +
            "; } calt;\n";
    ASSERT_TRUE(Parse(text)) << FirstError();
    const TFeatureSetLookupList& lookups = *fFont.FeatureSet()->Lookups();
    ASSERT_EQ(lookups.Count(), kChain + 1);
    EXPECT_EQ(lookups.Items(0)->Name(), u"S");
    for (int32_t i = 0; i < kChain; i += 97) {
        EXPECT_EQ(lookups.Items(i + 1)->Name(), u"L" + Utf8ToUtf16(std::to_string(i)));
    }
}

// Index look-ups give the answers of the walks they replace: duplicate inputs through the index of the
// subtable's items, lookups by name through the parser's index.
TEST_F(FEALookups, IndexedLookUpsAnswerAsTheWalks) {
    ASSERT_TRUE(
        Parse("feature liga { sub [a b] by c; sub [b a] by d; sub [a b] by e; sub f i by f_i; sub f i by a; "
              "} liga;\nlookup A { sub x by y; } A;\nlookup B { sub y by z; } B;\n"
              "feature calt { sub a' lookup B; sub b' lookup A; } calt;"))
        << FirstError();
    EXPECT_EQ(Lookups(), (std::vector<std::string>{"L0 Single 0x0000: [a b]>c, [b a]>d",
                                                   "L1 Ligature 0x0000: f i>f_i", "L2 B Single 0x0000: y>z",
                                                   "L3 ChainedContext 0x0000: a' @0=L2, b' @0=L4",
                                                   "L4 A Single 0x0000: x>y"}));
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{"warning 1:48 Unreachable entry due to duplicate input: @CG_1",
                                        "warning 1:80 Unreachable entry due to duplicate input: f i"}));
}

} // namespace
} // namespace QM_UNITY_ID
