// Access all alternates (aalt), gathered from the single and alternate substitutions present, and the
// composition lookups (ccmp) that the anchor-based build runs per script: for Latin the dotless i and
// j before top marks and the narrow, case and cap forms of marks, for every script the stacked marks.
#include "autobuild/features/builder_helpers.h"
#include "autobuild/features/feature_builder.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "outline/outline_metrics.h"

#include <unordered_map>

namespace qm {

using feature_build::AddRule;
using feature_build::HasCategory;
using feature_build::IsLetter;
using feature_build::UnicodeInfo;

namespace {

// Lookup kinds of the model gathered by aalt.
constexpr uint8_t kSingleSubstitutionKind = 11;
constexpr uint8_t kAlternateSubstitutionKind = 13;

} // namespace

// Gathers every pair into the alternate lookup first, one item per input glyph, and moves the
// items that end up with one output to the single lookup. With a to a.ss01 in one lookup and a to
// a.swsh in another, a keeps an item with two outputs in aalt_alternates; b with b.ss01 alone goes
// to aalt_substitutes.
void TOpenTypeFeatureBuilder::AddAalt() {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    TAbstractFeatureSetLookup* singles = RenewLookup(&TGSUBSingleLookup::Create, u"aalt_substitutes");
    TAbstractFeatureSetLookup* alternates = RenewLookup(&TGSUBAlternateLookup::Create, u"aalt_alternates");
    auto* singleSub = static_cast<TAbstractGSUBSimpleLookupSub*>(singles->AddSubTable());
    auto* alternateSub = static_cast<TAbstractGSUBSimpleLookupSub*>(alternates->AddSubTable());
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();

    // Every item of the gathering lookup has a one-glyph input, so its input glyph finds it.
    std::unordered_map<TGlyphContainer*, TGSUBSimpleItem*> itemOfInput;
    // Pairs are kept in the order they are met, so the alternatives of a glyph follow the order of
    // the lookups. The code point limit tests the input only: one whose preferred code point is
    // below 0x20 gets no item.
    const auto addPair = [&](TGlyphContainer* aInput, TGlyphContainer* aOutput) {
        if (aInput == nullptr || aOutput == nullptr || aInput->PreferredCodePoint() < 0x20) {
            return;
        }
        // A glyph listed among the color glyphs of the input is not offered as an alternate of it.
        if (aInput->ColorGlyphs() != nullptr && aInput->ColorGlyphs()->Contains(aOutput)) {
            return;
        }
        // The reference writes the new item back into the map. An item is made only when a pair is
        // accepted, so every item has at least one output.
        TGSUBSimpleItem*& item = itemOfInput[aInput];
        if (item == nullptr) {
            item = alternateSub->Items().AddItem();
            item->Input().Add(classes->ForceByGlyph(aInput));
        }
        TGlyphClass* outputClass = classes->ForceByGlyph(aOutput);
        // The same pair may come from several lookups. Counting it twice would keep an input with
        // one real choice out of the single lookup, since the split below goes by the number of
        // outputs.
        if (item->Output().IndexOf(outputClass) < 0) {
            item->Output().Add(outputClass);
        }
    };

    TFeatureSetLookupList* lookups = fFeatureSet->Lookups();
    // No feature is checked here, so a single substitution that is only called from context rules
    // contributes its pairs too.
    for (int32_t i = 0; i < lookups->Count(); ++i) {
        TAbstractFeatureSetLookup* lookup = lookups->Items(i);
        // The two gathering lookups hold nothing new: what they hold came from the others.
        if (lookup == singles || lookup == alternates) {
            continue;
        }
        const uint8_t kind = lookup->GetLookupType();
        if (kind == kSingleSubstitutionKind) {
            for (TAbstractFeatureSetLookupSub* subTable : lookup->SubTables()) {
                auto* single = dynamic_cast<TGSUBSingleLookupSub*>(subTable);
                if (single == nullptr) {
                    continue;
                }
                TFlatItemList pairs;
                single->GetFlatList(pairs);
                for (TFlatListItem* pair : pairs) {
                    addPair(pair->Left, pair->Right);
                }
            }
        } else if (kind == kAlternateSubstitutionKind) {
            for (TAbstractFeatureSetLookupSub* subTable : lookup->SubTables()) {
                auto* alternate = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(subTable);
                if (alternate == nullptr) {
                    continue;
                }
                for (TGSUBSimpleItem* item : alternate->Items()) {
                    // Only the first input class and the outputs are read; an item lacking either
                    // has nothing to pair.
                    if (item->Input().Count() == 0 || item->Output().Count() == 0 ||
                        item->Input()[0] == nullptr) {
                        continue;
                    }
                    // Every glyph of the input class is paired with every glyph of every output
                    // class: input [a b] with outputs [x] and [y] gives a to x, a to y, b to x and
                    // b to y.
                    for (TGlyphContainer* input : item->Input()[0]->Glyphs()) {
                        for (TGlyphClass* outputClass : item->Output()) {
                            if (outputClass == nullptr) {
                                continue;
                            }
                            for (TGlyphContainer* output : outputClass->Glyphs()) {
                                addPair(input, output);
                            }
                        }
                    }
                }
            }
        }
    }

    TGSUBSimpleList& alternateItems = alternateSub->Items();
    // Runs backwards because extracting item i moves the later items down; going forwards would
    // skip the item after each one taken. The item itself changes lists, so it belongs to one
    // subtable at a time. The sort below settles the reversed order this leaves.
    for (int32_t i = alternateItems.Count() - 1; i >= 0; --i) {
        if (alternateItems[i]->Output().Count() == 1) {
            singleSub->Items().Add(alternateItems.ExtractItem(i));
        }
    }
    singles->SortItems();
    alternates->SortItems();
    const TOpenTypeFeatureTagRec aalt(FeatureTag("aalt"));
    for (TAbstractFeatureSetLookup* lookup : {singles, alternates}) {
        // Each of the two lookups has exactly the one subtable made above, so index 0 tells
        // whether it is empty. An empty one is removed rather than left in the list.
        if (lookup->SubTables()[0]->Empty()) {
            fFeatureSet->DeleteLookup(lookup);
        } else {
            fFeatureSet->AddLookupToFeature(aalt, lookup);
        }
    }
}

// ---- composition

void TOpenTypeFeatureBuilder::BuildComposition(uint32_t aScript) {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    // On a first build the new lookups are appended in the order of these calls, and substitution
    // lookups run in list order. The stacked marks come last and therefore see marks already
    // changed by the steps before. Lookups renewed later keep their old positions.
    if (aScript == ScriptTag("latn")) {
        BuildDotlessComposition();
        BuildMarkFormComposition(TMarkFormKind::mfNarrow);
        BuildMarkFormComposition(TMarkFormKind::mfCase);
        BuildMarkFormComposition(TMarkFormKind::mfCap);
    }
    BuildStackedMarks(aScript);
}

// Replaces a dotted letter by its dotless form when a top mark follows: i + acute becomes dotless
// i + acute, while i alone keeps its dot.
void TOpenTypeFeatureBuilder::BuildDotlessComposition() {
    // The class exists only once AddAnchorBased has built the Latin mark lookup for the anchor
    // class "top", so that must happen before this step.
    if (fClassMarkTop == nullptr) {
        return;
    }
    TGlyphContainerList bases;
    TGlyphContainerList dotless;
    // The encoded pairs go in first, i (U+0069) with U+0131 and j (U+006A) with U+0237. As each
    // base is taken once, a glyph with the suffix only adds letters not paired yet.
    AddCodePointPair(bases, dotless, 0x0069, 0x0131);
    AddCodePointPair(bases, dotless, 0x006A, 0x0237);
    CollectSuffixVariants(bases, dotless, u"dotless", kCategoryMaskLetters);
    if (bases.Count() == 0) {
        return;
    }
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    TGlyphClass* toDotless = classes->ForceByName(u"latn_base_todotless");
    // This lookup holds the substitution itself and is not attached to a feature here. Attached
    // directly, it would remove the dot from every i; it takes effect through the context rule
    // below.
    TAbstractFeatureSetLookup* reference =
        RenewLookup(&TGSUBSingleLookup::Create, u"latn_ccmp_todotless_ref");
    FillSingleSubstitution(static_cast<TAbstractGSUBSimpleLookupSub*>(reference->AddSubTable()), bases,
                           dotless);
    for (TGlyphContainer* base : bases) {
        toDotless->AddUniqueByGlyph(base);
    }
    TAbstractFeatureSetLookup* context =
        RenewLookup(&TGSUBChainedContextLookup::Create, u"latn_ccmp_todotless");
    AttachLookup(ScriptTag("latn"), "ccmp", context);
    // With the filter, marks outside the top class are passed over while matching, so i + dot
    // below + acute still finds the acute next to the i.
    context->SetFilterClass(fClassMarkTop);
    auto* contextSub = static_cast<TAbstractContextBaseLookupSub*>(context->AddSubTable());
    // Nothing before, the dotted letter as input, a top mark after it; only the letter is
    // replaced.
    AddRule(contextSub, {}, {toDotless}, {fClassMarkTop}, reference);
    contextSub->CreatePrettyRuleNames(true);
}

// Replaces a mark by its narrow, case or cap form after a base that calls for it, such as A +
// acute giving A + acute.case. The three kinds differ in the suffix they collect and in the test
// that picks the bases.
void TOpenTypeFeatureBuilder::BuildMarkFormComposition(TMarkFormKind aKind) {
    // ContextClass names the bases that must precede the mark, MarkClass the plain marks to be
    // replaced, Reference the plain substitution and Context the rule that calls it.
    struct TMarkFormRow {
        const char16_t* Suffix;
        const char16_t* ContextClass;
        const char16_t* MarkClass;
        const char16_t* Reference;
        const char16_t* Context;
    };
    static const TMarkFormRow kRows[] = {
        {u"narrow", u"latn_base_narrow", u"latn_mark_tonarrow", u"latn_ccmp_tonarrow_ref",
         u"latn_ccmp_tonarrow"},
        {u"case", u"latn_base_case", u"latn_mark_tocase", u"latn_ccmp_tocase_ref", u"latn_ccmp_tocase"},
        {u"cap", u"latn_base_cap", u"latn_mark_tocap", u"latn_ccmp_tocap_ref", u"latn_ccmp_tocap"},
    };
    // The rows are indexed by the enum value, so they must stay in the order narrow, case, cap.
    const TMarkFormRow& row = kRows[static_cast<size_t>(aKind)];

    TGlyphContainerList marks;
    TGlyphContainerList forms;
    CollectSuffixVariants(marks, forms, row.Suffix, kCategoryMaskNonspacingMark);
    if (aKind == TMarkFormKind::mfCase) {
        // A mark without a case form takes its cap form.
        CollectSuffixVariants(marks, forms, u"cap", kCategoryMaskNonspacingMark);
    }
    // Leaves before any class or lookup is touched.
    if (marks.Count() == 0) {
        return;
    }

    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    // The cap class must start empty because its glyph count decides below whether the lookups are
    // built at all; members from an earlier build would falsify that.
    TGlyphClass* contextClass =
        aKind == TMarkFormKind::mfCap ? RenewClass(row.ContextClass) : classes->ForceByName(row.ContextClass);
    const uint32_t latn = ScriptTag("latn");
    for (TGlyphContainer* glyph : *fFontContainer) {
        if (!ScriptMatchesFilter(static_cast<uint32_t>(glyph->GetScriptEnum()), latn, true)) {
            continue;
        }
        const TComplexGlyphName name(glyph->Name());
        // The glyph without its suffixes stands for the letter, so a variant like n.ss01 is judged
        // by n. It is nil when no glyph has the bare name.
        TGlyphContainer* plain = GlyphNamed(name.GlyphNameWithoutSuffix());
        bool qualifies = false;
        switch (aKind) {
        case TMarkFormKind::mfNarrow:
            // The variant's own advance is measured, not that of the plain letter. If the widest
            // such mark is 300, a letter of advance 250 qualifies and one of 560 does not. While
            // fNarrowWidth is -1 no letter can pass both bounds.
            if (TOutlineMetrics* metrics = glyph->DefaultMetrics(); metrics != nullptr && IsLetter(plain)) {
                const int32_t advance = metrics->IntValueAW();
                qualifies = advance > 0 && advance < fNarrowWidth;
            }
            break;
        case TMarkFormKind::mfCase:
            if (plain != nullptr && UnicodeInfo(plain) != nullptr) {
                // With a cap suffix any letter counts, lowercase included, as the glyph is drawn
                // as a capital; otherwise the plain letter must be uppercase. The test after this
                // also admits a glyph that is uppercase by its own category.
                qualifies = name.HasCapSuffix() ? IsLetter(plain)
                                                : HasCategory(plain, TGeneralCategory::gcUppercaseLetter);
            }
            qualifies = qualifies || HasCategory(glyph, TGeneralCategory::gcUppercaseLetter);
            break;
        case TMarkFormKind::mfCap:
            qualifies = name.HasCapSuffix() && IsLetter(plain);
            break;
        }
        if (qualifies) {
            contextClass->AddUniqueByGlyph(glyph);
        }
    }
    // Without capital forms there is nothing to match, so the class just made is dropped again
    // before any lookup is renewed.
    if (aKind == TMarkFormKind::mfCap && contextClass->GlyphCount() == 0) {
        classes->RemoveUnreferenced(contextClass);
        return;
    }

    TGlyphClass* markClass = classes->ForceByName(row.MarkClass);
    TAbstractFeatureSetLookup* reference = RenewLookup(&TGSUBSingleLookup::Create, row.Reference);
    FillSingleSubstitution(static_cast<TAbstractGSUBSimpleLookupSub*>(reference->AddSubTable()), marks,
                           forms);
    for (TGlyphContainer* mark : marks) {
        markClass->AddUniqueByGlyph(mark);
    }
    TAbstractFeatureSetLookup* context = RenewLookup(&TGSUBChainedContextLookup::Create, row.Context);
    AttachLookup(latn, "ccmp", context);
    // The class is both the rule's input and the filter. In A + acute + circumflex the acute
    // becomes acute.case, which is outside the class and, being a mark, is passed over; the
    // circumflex then sees A directly before it and changes too.
    context->SetFilterClass(markClass);
    auto* contextSub = static_cast<TAbstractContextBaseLookupSub*>(context->AddSubTable());
    // The base is matched before the mark and stays as it is; only the mark is input. The dotless
    // rule has it the other way round, with the mark as lookahead.
    AddRule(contextSub, {contextClass}, {markClass}, {}, reference);
    contextSub->CreatePrettyRuleNames(true);
}

// Builds ligatures that join several marks into one glyph. The components come from the glyph
// name, as in acutecomb_gravecomb, or else from the Unicode decomposition of the glyph.
void TOpenTypeFeatureBuilder::BuildStackedMarks(uint32_t aScript) {
    TAbstractFeatureSetLookup* lookup = RenewLookup(
        &TGSUBLigatureLookup::Create, TOpenTypeScriptTag(aScript).ToString() + u"_ccmp_mark_stacked");
    if (IsRightToLeftScript(aScript)) {
        lookup->SetFlags(lookup->Flags() | lfRightToLeft);
    }
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    const bool arabic = aScript == ScriptTag("arab");
    const auto addItem = [&](std::initializer_list<TGlyphContainer*> aComponents, TGlyphContainer* aGlyph) {
        TGSUBSimpleItem* item = subTable->Items().AddItem();
        for (TGlyphContainer* component : aComponents) {
            item->Input().Add(classes->ForceByGlyph(component));
        }
        item->Output().Add(classes->ForceByGlyph(aGlyph));
    };
    for (TGlyphContainer* glyph : *fFontContainer) {
        const std::u16string& glyphName = glyph->Name();
        TGlyphContainer* first = nullptr;
        // Only a name with "_" has several components; the others are not parsed.
        const TComplexGlyphName name(glyphName.find(u'_') != std::u16string::npos ? glyphName : u"");
        if (name.Ligatures().Count() >= 2) {
            first = GlyphNamed(name.LigatureWithoutSuffix(0));
        }
        // Only the first component has to be a mark used with the script; for the others it is
        // enough that a glyph is found.
        if (first != nullptr && first->IsMarkEx() && first->UsedWithScript(aScript)) {
            TGlyphContainerList components;
            for (int32_t i = 0; i < name.Ligatures().Count(); ++i) {
                components.Add(FindComponentGlyph(name, i));
            }
            // Checked before an item is added, so a missing component leaves no half-filled item.
            // The glyph is then given up and its decomposition is not tried.
            if (components.Contains(nullptr)) {
                continue;
            }
            TGSUBSimpleItem* item = subTable->Items().AddItem();
            for (TGlyphContainer* component : components) {
                item->Input().Add(classes->ForceByGlyph(component));
            }
            item->Output().Add(classes->ForceByGlyph(glyph));
            // Arabic marks are matched in either order: a glyph named shadda_fatha is also reached
            // from fatha + shadda.
            if (arabic) {
                TGSUBSimpleItem* reversed = subTable->Items().AddItem();
                for (int32_t i = components.Count() - 1; i >= 0; --i) {
                    reversed->Input().Add(classes->ForceByGlyph(components[i]));
                }
                reversed->Output().Add(classes->ForceByGlyph(glyph));
            }
            continue;
        }
        const TUnicodeMapping* info = UnicodeInfo(glyph);
        // Takes isolated forms that decompose to a space and two further characters. U+FC5E, for
        // instance, maps to 0020 064C 0651, which gives the items 064C + 0651 and 0651 + 064C. An
        // unset second or third mapping of 0 fails the limits.
        if (info == nullptr || info->DecompositionType != TDecompositionType::dtIsolated ||
            info->DecompositionMapping1 != 0x20 || info->DecompositionMapping2 <= 0x20 ||
            info->DecompositionMapping3 <= 0x20 || !glyph->IsMarkEx() || !glyph->UsedWithScript(aScript)) {
            continue;
        }
        TGlyphContainer* m2 = GlyphOfCodePoint(info->DecompositionMapping2);
        TGlyphContainer* m3 = GlyphOfCodePoint(info->DecompositionMapping3);
        if (m2 != nullptr && m3 != nullptr) {
            addItem({m2, m3}, glyph);
            addItem({m3, m2}, glyph);
        }
    }
    // The lookup was renewed before it was known whether the script has stacked marks, so an empty
    // one is deleted here and never reaches the ccmp feature.
    if (subTable->Items().Count() == 0) {
        fFeatureSet->DeleteLookup(lookup);
        return;
    }
    lookup->SortItems();
    AttachLookup(aScript, "ccmp", lookup);
}

} // namespace qm
