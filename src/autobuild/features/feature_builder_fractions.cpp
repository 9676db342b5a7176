// Fractions: numerators and denominators, the contextual diagonal fractions made from them (a basic
// variant, and one that leaves dates alone and takes parenthesised parts), the precomposed fractions
// as a fallback, and the alternative fractions onto glyphs named like "onehalf.afrc".
#include "autobuild/features/builder_helpers.h"
#include "autobuild/features/feature_builder.h"

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "languages/framework/glyph_range_text.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"

#include <array>
#include <vector>

namespace qm {

using feature_build::AddRule;

namespace {

// Holds each lookup name that the fraction code below can create, for both variants and for the
// precomposed fallback. AddFractions deletes them all before it builds, so that a run with another
// aMathProof value, or one that ends in the fallback, leaves nothing behind from the run before. A
// lookup added to BuildContextualFractions under a new name needs its name here too.
const char16_t* const kFractionLookupNames[] = {
    u"latn_frac_fraction",
    u"latn_frac_figurestonumr",
    u"latn_frac_figurestodnom",
    u"latn_frac_numrparen",
    u"latn_frac_basic",
    u"latn_frac_dnomparen",
    u"latn_frac_numrtodnom_ref",
    u"latn_frac_numrtodnom",
    u"latn_frac_spacetothin_ref",
    u"latn_frac_spacetothin",
    u"latn_frac",
};

// A context of classes in reading order, some of them repeated.
std::vector<TGlyphClass*> Repeated(TGlyphClass* aClass, int32_t aCount) {
    // A count of 0 gives an empty vector, which the loops starting at k = 0 rely on. The count
    // must not be negative, because the cast would turn it into a huge size.
    return std::vector<TGlyphClass*>(static_cast<size_t>(aCount), aClass);
}

// A rule from classes in reading order: the backtrack, the input and the lookahead, with the lookup
// (none: a rule that only stops later rules) applied at the first input position.
void AddSequenceRule(TAbstractContextBaseLookupSub* aSubTable, const std::vector<TGlyphClass*>& aBacktrack,
                     const std::vector<TGlyphClass*>& aInput, const std::vector<TGlyphClass*>& aLookahead,
                     TAbstractFeatureSetLookup* aLookup) {
    // The rule starts with empty sequences, and the classes are appended to it below.
    TContextRule* rule = AddRule(aSubTable, {}, {}, {}, aLookup);
    // OpenType stores the backtrack from the glyph nearest the input outwards, so reading order is
    // turned round here. The backtrack {FS, D} in front of a right parenthesis is stored as D, FS.
    // Input and lookahead keep reading order.
    for (auto it = aBacktrack.rbegin(); it != aBacktrack.rend(); ++it) {
        rule->BackTrack().Add(*it);
    }
    for (TGlyphClass* glyphClass : aInput) {
        rule->Input().Add(glyphClass);
    }
    for (TGlyphClass* glyphClass : aLookahead) {
        rule->LookAhead().Add(glyphClass);
    }
}

// Keeps the order of the parts and of the classes within them: Joined({Repeated(F, 2), {RP, S}})
// gives F, F, RP, S.
std::vector<TGlyphClass*> Joined(std::initializer_list<std::vector<TGlyphClass*>> aParts) {
    std::vector<TGlyphClass*> joined;
    for (const std::vector<TGlyphClass*>& part : aParts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// The afrc glyphs: numerator digits, denominator digits, glyph name; in the order they are tried.
struct TAltFraction {
    int32_t Numerator;
    int32_t Denominator;
    const char16_t* Name;
};

// The pair 1, 2 stands here twice, as onehalf.afrc and as oneovertwo.afrc. Rows are looked up by
// glyph name, so a font with just one of the two still gets its 1/2. The fractions are in lowest
// terms, so a typed 2/4 finds no row.
const TAltFraction kAltFractions[] = {
    {1, 2, u"onehalf.afrc"},
    {1, 3, u"onethird.afrc"},
    {2, 3, u"twothirds.afrc"},
    {1, 4, u"onequarter.afrc"},
    {1, 2, u"oneovertwo.afrc"},
    {3, 4, u"threequarters.afrc"},
    {1, 5, u"onefifth.afrc"},
    {2, 5, u"twofifths.afrc"},
    {3, 5, u"threefifths.afrc"},
    {4, 5, u"fourfifths.afrc"},
    {1, 6, u"onesixth.afrc"},
    {5, 6, u"fivesixths.afrc"},
    {1, 7, u"oneseventh.afrc"},
    {2, 7, u"twosevenths.afrc"},
    {3, 7, u"threesevenths.afrc"},
    {4, 7, u"foursevenths.afrc"},
    {5, 7, u"fivesevenths.afrc"},
    {6, 7, u"sixsevenths.afrc"},
    {1, 8, u"oneeighth.afrc"},
    {3, 8, u"threeeighths.afrc"},
    {5, 8, u"fiveeighths.afrc"},
    {7, 8, u"seveneighths.afrc"},
    {1, 9, u"oneninth.afrc"},
    {2, 9, u"twoninths.afrc"},
    {4, 9, u"fourninths.afrc"},
    {5, 9, u"fiveninths.afrc"},
    {7, 9, u"sevenninths.afrc"},
    {8, 9, u"eightninths.afrc"},
    {1, 10, u"onetenth.afrc"},
    {3, 10, u"threetenths.afrc"},
    {7, 10, u"seventenths.afrc"},
    {9, 10, u"ninetenths.afrc"},
    {1, 16, u"onesixteenth.afrc"},
    {3, 16, u"threesixteenths.afrc"},
    {5, 16, u"fivesixteenths.afrc"},
    {7, 16, u"sevensixteenths.afrc"},
    {9, 16, u"ninesixteenths.afrc"},
    {11, 16, u"elevensixteenths.afrc"},
    {13, 16, u"thirteensixteenths.afrc"},
    {15, 16, u"fifteensixteenths.afrc"},
    {1, 32, u"onethirtysecond.afrc"},
    {3, 32, u"threethirtyseconds.afrc"},
    {5, 32, u"fivethirtyseconds.afrc"},
    {7, 32, u"seventhirtyseconds.afrc"},
    {9, 32, u"ninethirtyseconds.afrc"},
    {11, 32, u"eleventhirtyseconds.afrc"},
    {13, 32, u"thirteenthirtyseconds.afrc"},
    {15, 32, u"fifteenthirtyseconds.afrc"},
    {17, 32, u"seventeenthirtyseconds.afrc"},
    {19, 32, u"nineteenthirtyseconds.afrc"},
    {21, 32, u"twentyonethirtyseconds.afrc"},
    {23, 32, u"twentythreethirtyseconds.afrc"},
    {25, 32, u"twentyfivethirtyseconds.afrc"},
    {27, 32, u"twentyseventhirtyseconds.afrc"},
    {29, 32, u"twentyninethirtyseconds.afrc"},
    {31, 32, u"thirtyonethirtyseconds.afrc"},
    {1, 64, u"onesixtyfourth.afrc"},
    {3, 64, u"threesixtyfourths.afrc"},
    {5, 64, u"fivesixtyfourths.afrc"},
    {7, 64, u"sevensixtyfourths.afrc"},
    {9, 64, u"ninesixtyfourths.afrc"},
    {11, 64, u"elevensixtyfourths.afrc"},
    {13, 64, u"thirteensixtyfourths.afrc"},
    {15, 64, u"fifteensixtyfourths.afrc"},
    {17, 64, u"seventeensixtyfourths.afrc"},
    {19, 64, u"nineteensixtyfourths.afrc"},
    {21, 64, u"twentyonesixtyfourths.afrc"},
    {23, 64, u"twentythreesixtyfourths.afrc"},
    {25, 64, u"twentyfivesixtyfourths.afrc"},
    {27, 64, u"twentysevensixtyfourths.afrc"},
    {29, 64, u"twentyninesixtyfourths.afrc"},
    {31, 64, u"thirtyonesixtyfourths.afrc"},
    {33, 64, u"thirtythreesixtyfourths.afrc"},
    {35, 64, u"thirtyfivesixtyfourths.afrc"},
    {37, 64, u"thirtysevensixtyfourths.afrc"},
    {39, 64, u"thirtyninesixtyfourths.afrc"},
    {41, 64, u"fortyonesixtyfourths.afrc"},
    {43, 64, u"fortythreesixtyfourths.afrc"},
    {45, 64, u"fortyfivesixtyfourths.afrc"},
    {47, 64, u"fortysevensixtyfourths.afrc"},
    {49, 64, u"fortyninesixtyfourths.afrc"},
    {51, 64, u"fiftyonesixtyfourths.afrc"},
    {53, 64, u"fiftythreesixtyfourths.afrc"},
    {55, 64, u"fiftyfivesixtyfourths.afrc"},
    {57, 64, u"fiftysevensixtyfourths.afrc"},
    {59, 64, u"fiftyninesixtyfourths.afrc"},
    {61, 64, u"sixtyonesixtyfourths.afrc"},
    {63, 64, u"sixtythreesixtyfourths.afrc"},
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(std::size(kAltFractions) == 88);

// The recursion writes the higher digits first: 16 calls itself with 1, which appends '1', and
// then appends '6'. A 0 gives the single digit '0'. Negative numbers are not handled.
void AppendDigits(std::vector<int64_t>& aCodePoints, int32_t aNumber) {
    if (aNumber >= 10) {
        AppendDigits(aCodePoints, aNumber / 10);
    }
    aCodePoints.push_back('0' + aNumber % 10);
}

} // namespace

// The numr and dnom features are built whatever happens to frac. The precomposed fractions are
// built only when the contextual ones report that the font lacks what they need, so the two kinds
// of frac lookups do not stand side by side.
void TOpenTypeFeatureBuilder::AddFractions(bool aMathProof) {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    for (const char16_t* name : kFractionLookupNames) {
        DeleteLookupByName(name);
    }
    AddGenericSubst(FeatureTag("dnom"));
    AddGenericSubst(FeatureTag("numr"));
    if (!BuildContextualFractions(aMathProof)) {
        BuildPrecomposedFractions();
    }
}

// Pairs each usable glyph with its numerator and denominator form, makes classes from the three
// lists, and then writes substitutions and context rules that turn a typed slash sequence into a
// fraction. Returns false, before any lookup is made, when the slash, the fraction slash or the
// paired figures are missing.
bool TOpenTypeFeatureBuilder::BuildContextualFractions(bool aMathProof) {
    // The numerator and denominator suffixes: the first of each kind that all ten figures have.
    const std::array<std::u16string, 3> numeratorSuffixes = {u".numr", u".sups", u"superior"};
    // The denominator suffix is chosen independently of the numerator suffix, so a font may end up
    // with .numr over .subs.
    const std::array<std::u16string, 3> denominatorSuffixes = {u".dnom", u".subs", u"inferior"};
    // A single missing digit rejects the whole suffix, so the main suffix of each kind covers all
    // of 0 to 9.
    const auto allFigures = [this](const std::u16string& aSuffix) {
        for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
            if (GlyphNamed(DigitToWord(digit) + aSuffix) == nullptr) {
                return false;
            }
        }
        return true;
    };
    // An empty string means that no suffix covered all ten digits. Then the scan below is skipped,
    // the lists stay empty and the method returns false.
    std::u16string numeratorSuffix;
    std::u16string denominatorSuffix;
    for (const std::u16string& suffix : numeratorSuffixes) {
        if (allFigures(suffix)) {
            numeratorSuffix = suffix;
            break;
        }
    }
    for (const std::u16string& suffix : denominatorSuffixes) {
        if (allFigures(suffix)) {
            denominatorSuffix = suffix;
            break;
        }
    }

    // These three lists run in parallel: index i is the same character in plain, numerator and
    // denominator form. Whatever adds to one must add to all three.
    TGlyphContainerList figures;
    TGlyphContainerList numerators;
    TGlyphContainerList denominators;
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    TGlyphClass* denominatorLeftParen = nullptr;
    TGlyphClass* denominatorRightParen = nullptr;
    if (!numeratorSuffix.empty() && !denominatorSuffix.empty()) {
        // Returns the first form that exists, in the order of the suffixes given, or null. The
        // callers put the chosen suffix first and the others after it, so a plus sign that has
        // only a .sups form can still join digits that use .numr.
        const auto firstOf = [this](const std::u16string& aBase,
                                    std::initializer_list<std::u16string> aSuffixes) {
            for (const std::u16string& suffix : aSuffixes) {
                if (TGlyphContainer* glyph = GlyphNamed(aBase + suffix); glyph != nullptr) {
                    return glyph;
                }
            }
            return static_cast<TGlyphContainer*>(nullptr);
        };
        // The scan is not limited to digits. Any basic-script glyph with both a numerator and a
        // denominator form is taken in, so signs, parentheses and even letters can become part of
        // the "figures".
        for (TGlyphContainer* glyph : *fFontContainer) {
            const std::u16string& glyphName = glyph->Name();
            // Suffixed names are dropped before the costlier parsing, so that five.numr is not
            // itself taken as a base.
            if (glyphName.find_first_of(u".-") != std::u16string::npos) {
                continue;
            }
            const TComplexGlyphName name(glyphName);
            if (!name.GlyphIsBasicScript() || name.SuffixList().Count() > 0) {
                continue;
            }
            const std::u16string base = name.GlyphName();
            if (base.empty()) {
                continue;
            }
            TGlyphContainer* numerator = firstOf(base, {numeratorSuffix, u".numr", u".sups", u"superior"});
            TGlyphContainer* denominator =
                firstOf(base, {denominatorSuffix, u".dnom", u".subs", u"inferior"});
            // Half a pair would put the parallel lists out of step, so the glyph is left out
            // altogether.
            if (numerator == nullptr || denominator == nullptr) {
                continue;
            }
            figures.Add(glyph);
            numerators.Add(numerator);
            denominators.Add(denominator);
            // The denominator forms of the parentheses get classes of their own as well, since the
            // rules for parenthesised denominators must tell them from the other denominators.
            // They stay null when the font has no complete pair for a parenthesis.
            if (glyph->PreferredCodePoint() == 0x0028) {
                denominatorLeftParen = classes->ForceByGlyph(denominator);
            } else if (glyph->PreferredCodePoint() == 0x0029) {
                denominatorRightParen = classes->ForceByGlyph(denominator);
            }
        }
        // Hyphens stand in for the minus sign and take its forms.
        const int32_t minus = figures.IndexOf(GlyphOfCodePoint(0x2212));
        // A hyphen that already has forms of its own keeps them, and without a paired minus sign
        // nothing is added. After this step several figures may share one numerator and one
        // denominator, which is why the classes below are filled with AddUniqueByGlyph.
        for (int64_t codePoint : {0x002D, 0x2010, 0x2011}) {
            TGlyphContainer* hyphen = GlyphOfCodePoint(codePoint);
            if (hyphen != nullptr && minus >= 0 && !figures.Contains(hyphen)) {
                figures.Add(hyphen);
                numerators.Add(numerators[minus]);
                denominators.Add(denominators[minus]);
            }
        }
    }
    TGlyphContainer* slash = GlyphOfCodePoint(0x002F);
    TGlyphContainer* fractionSlash = GlyphOfCodePoint(0x2044);
    // Nothing has been renewed up to here, so the caller can go on to the precomposed fractions.
    if (slash == nullptr || fractionSlash == nullptr || figures.Count() == 0) {
        return false;
    }

    // The rules follow the progress of a glyph by its class: F is a figure not yet changed, N one
    // that has become a numerator, D one that has become a denominator. A rule can therefore see
    // what was done to the glyph before it.
    TGlyphClass* F = RenewClass(u"latn_figures");
    TGlyphClass* N = RenewClass(u"latn_numerators");
    TGlyphClass* D = RenewClass(u"latn_denominators");
    for (int32_t i = 0; i < figures.Count(); ++i) {
        F->AddUniqueByGlyph(figures[i]);
        N->AddUniqueByGlyph(numerators[i]);
        D->AddUniqueByGlyph(denominators[i]);
    }
    TGlyphClass* S = classes->ForceByGlyph(slash);
    TGlyphClass* FS = classes->ForceByGlyph(fractionSlash);
    const uint32_t latn = ScriptTag("latn");

    // Turns the slash into the fraction slash. It is not attached here: the basic variant attaches
    // it to frac and so changes every slash, while the other variant only calls it from context
    // rules.
    TAbstractFeatureSetLookup* toFraction = RenewLookup(&TGSUBSingleLookup::Create, u"latn_frac_fraction");
    {
        auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(toFraction->AddSubTable());
        TGSUBSimpleItem* item = subTable->Items().AddItem();
        item->Input().Add(S);
        item->Output().Add(FS);
    }
    // Builds a one-to-one substitution without attaching it to a feature. The caller either
    // attaches it, so that it works everywhere, or passes it to a context rule, so that it works
    // only where the rule matches.
    const auto singleLookup = [this](const char16_t* aName, const TGlyphContainerList& aInputs,
                                     const TGlyphContainerList& aOutputs) {
        TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBSingleLookup::Create, aName);
        FillSingleSubstitution(static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable()), aInputs,
                               aOutputs);
        lookup->SortItems();
        return lookup;
    };
    // Attaches the lookup to frac at once, unlike singleLookup. Each call below builds on the
    // glyph forms left by the lookups before it, so the calls must keep their order.
    const auto contextLookup = [this, latn](const char16_t* aName) {
        TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBChainedContextLookup::Create, aName);
        AttachLookup(latn, "frac", lookup);
        return static_cast<TAbstractContextBaseLookupSub*>(lookup->AddSubTable());
    };

    // The basic variant works without looking ahead. For 12/34 the slash becomes a fraction slash,
    // all four figures become numerators, and then 3 and 4 are turned into denominators. Figures
    // with no slash near them become numerators too, and 1/2/2024 is treated as a fraction with
    // two fraction slashes.
    if (!aMathProof) {
        AttachLookup(latn, "frac", toFraction);
        TAbstractFeatureSetLookup* toNumerators =
            singleLookup(u"latn_frac_figurestonumr", figures, numerators);
        AttachLookup(latn, "frac", toNumerators);
        TAbstractFeatureSetLookup* toDenominators =
            singleLookup(u"latn_frac_numrtodnom_ref", numerators, denominators);
        TAbstractContextBaseLookupSub* rules = contextLookup(u"latn_frac_numrtodnom");
        // The first rule turns the glyph right after the fraction slash into a denominator, and
        // the second carries this on to its neighbours. In 12/34 the 3 changes because of the
        // slash and the 4 because the 3 before it is now in D.
        AddRule(rules, {FS}, {N}, {}, toDenominators);
        AddRule(rules, {D}, {N}, {}, toDenominators);
        rules->CreatePrettyRuleNames(true);
    } else {
        // This variant attaches only context lookups, so a figure changes only where its
        // surroundings show a fraction. Numerators in parentheses come first, then plain fractions
        // and dates, then denominators in parentheses.
        TAbstractFeatureSetLookup* Lfrac = toFraction;
        TAbstractFeatureSetLookup* Lnumr = singleLookup(u"latn_frac_figurestonumr", figures, numerators);
        TAbstractFeatureSetLookup* Ldnom = singleLookup(u"latn_frac_figurestodnom", figures, denominators);
        TGlyphContainer* leftParen = GlyphOfCodePoint(0x0028);
        TGlyphContainer* rightParen = GlyphOfCodePoint(0x0029);
        // The parenthesis rules need both parentheses, each with both forms. If anything is
        // missing, the two parenthesis lookups are left out and the plain rules work alone.
        const bool parentheses = leftParen != nullptr && rightParen != nullptr &&
                                 figures.Contains(leftParen) && figures.Contains(rightParen) &&
                                 denominatorLeftParen != nullptr && denominatorRightParen != nullptr;
        TGlyphClass* LP = parentheses ? classes->ForceByGlyph(leftParen) : nullptr;
        TGlyphClass* RP = parentheses ? classes->ForceByGlyph(rightParen) : nullptr;
        TGlyphClass* DLP = denominatorLeftParen;
        TGlyphClass* DRP = denominatorRightParen;
        if (parentheses) {
            TAbstractContextBaseLookupSub* rules = contextLookup(u"latn_frac_numrparen");
            // A left parenthesis becomes a numerator only if 1 to 11 figures, a right parenthesis
            // and a slash follow. In (12)/5 the rule for k = 2 matches. With twelve figures
            // between the parentheses no rule reaches the slash, and the left parenthesis stays as
            // it is.
            for (int32_t k = 1; k <= 11; ++k) {
                AddSequenceRule(rules, {}, {LP}, Joined({Repeated(F, k), {RP, S}}), Lnumr);
            }
            // Once the left parenthesis is a numerator, the change runs on from glyph to glyph. In
            // (12)/5 it takes 1, 2 and the right parenthesis in turn, each because the one before
            // is now in N.
            AddSequenceRule(rules, {N}, {F}, {}, Lnumr);
            AddSequenceRule(rules, {N}, {RP}, {}, Lnumr);
            AddSequenceRule(rules, {FS, D}, {RP}, {}, nullptr);
            // The slash changes only after a numerator, so the raised run ends in a fraction slash
            // and a slash after plain text is not touched here.
            AddSequenceRule(rules, {N}, {S}, {}, Lfrac);
            rules->CreatePrettyRuleNames(true);
        }
        {
            TAbstractContextBaseLookupSub* rules = contextLookup(u"latn_frac_basic");
            // These rules keep dates as they are, and they must come first because the first
            // matching rule wins. In 12/05/2024 the rule for i = 2, j = 2 matches at the first
            // figure and consumes 12 without a change. The first two parts may have one to five
            // figures each.
            for (int32_t i = 1; i <= 5; ++i) {
                for (int32_t j = 1; j <= 5; ++j) {
                    AddSequenceRule(rules, {}, Repeated(F, i), Joined({{S}, Repeated(F, j), {S}}), nullptr);
                }
            }
            // These two rules hold the rest of a date, and long numbers, in place. In 12/05/2024
            // the 0 follows a plain slash and the 5 a plain figure, so neither changes. They must
            // precede the numerator rules: otherwise the 5, with a slash after it, would be
            // raised.
            AddSequenceRule(rules, {S}, {F}, {}, nullptr);
            AddSequenceRule(rules, {F}, {F}, {}, nullptr);
            // A figure becomes a numerator if at most 11 more figures stand between it and the
            // slash. With 13 figures before the slash the first one fails this test, and each
            // later one is stopped by the rule for a figure after a plain figure, so the number
            // stays whole instead of being raised in part.
            for (int32_t k = 0; k <= 11; ++k) {
                AddSequenceRule(rules, {}, {F}, Joined({Repeated(F, k), {S}}), Lnumr);
            }
            // These rules complete the fraction from left to right. For 12/34 the slash changes
            // because 2 is now a numerator, 3 changes after the fraction slash, and 4 changes
            // after the denominator 3.
            AddSequenceRule(rules, {N}, {S}, {}, Lfrac);
            AddSequenceRule(rules, {FS}, {F}, {}, Ldnom);
            AddSequenceRule(rules, {D}, {F}, {}, Ldnom);
            rules->CreatePrettyRuleNames(true);
        }
        if (parentheses) {
            TAbstractContextBaseLookupSub* rules = contextLookup(u"latn_frac_dnomparen");
            // The denominator form of the right parenthesis is itself in D, so in this lookup the
            // last loop would also match a second right parenthesis after a closed pair. This rule
            // stands first and stops that.
            AddSequenceRule(rules, {DRP}, {RP}, {}, nullptr);
            AddSequenceRule(rules, {FS}, {LP}, {}, Ldnom);
            // The backtrack must reach back to the lowered left parenthesis through denominators
            // only. Each changed figure counts as a D for the next one, so k grows by one per
            // glyph and ends at 11.
            for (int32_t k = 0; k <= 11; ++k) {
                AddSequenceRule(rules, Joined({{DLP}, Repeated(D, k)}), {F}, {}, Ldnom);
            }
            // The closing parenthesis is tied to the lowered opening one in the same way as the
            // figures.
            for (int32_t k = 0; k <= 11; ++k) {
                AddSequenceRule(rules, Joined({{DLP}, Repeated(D, k)}), {RP}, {}, Ldnom);
            }
            rules->CreatePrettyRuleNames(true);
        }
    }

    TGlyphContainer* space = GlyphOfCodePoint(0x0020);
    TGlyphContainer* thinSpace = GlyphOfCodePoint(0x2009);
    // Thinning the space is optional: without either glyph it is skipped and the fractions still
    // count as built.
    if (space != nullptr && thinSpace != nullptr) {
        TGlyphContainerList spaces;
        TGlyphContainerList thinSpaces;
        spaces.Add(space);
        thinSpaces.Add(thinSpace);
        TAbstractFeatureSetLookup* toThin = singleLookup(u"latn_frac_spacetothin_ref", spaces, thinSpaces);
        TAbstractContextBaseLookupSub* rules = contextLookup(u"latn_frac_spacetothin");
        // Only a space after a glyph still in F is thinned. With aMathProof, in 1 1/2 the first 1
        // has no slash behind its figures and stays plain, so the space between the whole number
        // and the fraction matches.
        AddRule(rules, {F}, {classes->ForceByGlyph(space)}, {}, toThin);
        rules->CreatePrettyRuleNames(true);
    }
    return true;
}

// Builds ligatures from typed sequences to the single fraction characters, for fonts that cannot
// make up fractions from parts.
void TOpenTypeFeatureBuilder::BuildPrecomposedFractions() {
    TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBLigatureLookup::Create, u"latn_frac");
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    TGlyphContainerList done;
    struct TPrecomposed {
        int64_t Target;
        std::initializer_list<int64_t> Components;
    };
    // The components are the characters as typed, one per digit, so 1/10 has four of them and the
    // others three.
    const TPrecomposed precomposed[] = {
        {0x00BD, {'1', '/', '2'}},      {0x2189, {'0', '/', '3'}}, {0x2153, {'1', '/', '3'}},
        {0x2154, {'2', '/', '3'}},      {0x00BC, {'1', '/', '4'}}, {0x00BE, {'3', '/', '4'}},
        {0x2155, {'1', '/', '5'}},      {0x2156, {'2', '/', '5'}}, {0x2157, {'3', '/', '5'}},
        {0x2158, {'4', '/', '5'}},      {0x2159, {'1', '/', '6'}}, {0x215A, {'5', '/', '6'}},
        {0x2150, {'1', '/', '7'}},      {0x215B, {'1', '/', '8'}}, {0x215C, {'3', '/', '8'}},
        {0x215D, {'5', '/', '8'}},      {0x215E, {'7', '/', '8'}}, {0x2151, {'1', '/', '9'}},
        {0x2152, {'1', '/', '1', '0'}},
    };
    for (const TPrecomposed& entry : precomposed) {
        AddCompositionByCodePoint(subTable, done, true, entry.Target, entry.Components);
    }
    // When no fraction could be composed, the new lookup is taken away again, so that frac does
    // not get an empty one.
    if (subTable->Items().Count() == 0) {
        fFeatureSet->DeleteLookup(lookup);
        return;
    }
    lookup->SortItems();
    AttachLookup(ScriptTag("latn"), "frac", lookup);
}

// Builds one ligature for each row of kAltFractions whose glyph the font has, from the typed
// digits and the ordinary slash to that glyph.
void TOpenTypeFeatureBuilder::AddAltFractions() {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBLigatureLookup::Create, u"latn_afrc");
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    TGlyphContainerList done;
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    for (const TAltFraction& entry : kAltFractions) {
        TGlyphContainer* target = GlyphNamed(entry.Name);
        if (target == nullptr) {
            continue;
        }
        // Digits are separate glyphs in the text, so 11/16 becomes the five components 1, 1,
        // slash, 1, 6.
        std::vector<int64_t> codePoints;
        AppendDigits(codePoints, entry.Numerator);
        codePoints.push_back('/');
        AppendDigits(codePoints, entry.Denominator);
        TGlyphContainerList components;
        for (int64_t codePoint : codePoints) {
            components.Add(GlyphOfCodePoint(codePoint));
        }
        // A digit or slash missing from the font shows up as null in the list. The check comes
        // before AddItem, so no item with incomplete input is created.
        if (components.Contains(nullptr)) {
            continue;
        }
        TGSUBSimpleItem* item = subTable->Items().AddItem();
        for (TGlyphContainer* component : components) {
            item->Input().Add(classes->ForceByGlyph(component));
        }
        item->Output().Add(classes->ForceByGlyph(target));
    }
    // Fonts without any of these glyphs end up with no afrc lookup at all.
    if (subTable->Items().Count() == 0) {
        fFeatureSet->DeleteLookup(lookup);
        return;
    }
    lookup->SortItems();
    AttachLookup(ScriptTag("latn"), "afrc", lookup);
}

} // namespace qm
