// Substitution features from glyph-name suffixes: a glyph named x.tag is the form of x for that
// feature tag (generic single substitutions, stylistic sets, swash, stylistic alternates, character
// variants), and the historical forms, ornaments and ordinals.
#include "autobuild/features/builder_helpers.h"
#include "autobuild/features/feature_builder.h"

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"

namespace qm {

using feature_build::AddRule;
using feature_build::CategoryInMask;
using feature_build::NumberedTagText;
using feature_build::TagOfText;

namespace {

// The number categories (decimal, letter and other numbers), the lining figures that case takes.
constexpr uint32_t kCategoryMaskNumbers = 1792;

// Accepts A to Z and a to z only. Accented letters and glyphs without a letter code point do not
// count.
bool IsAsciiLetterCodePoint(int32_t aCodePoint) {
    return (aCodePoint >= 'A' && aCodePoint <= 'Z') || (aCodePoint >= 'a' && aCodePoint <= 'z');
}

} // namespace

// Adds both glyphs or neither, so that the two lists stay aligned by index.
void TOpenTypeFeatureBuilder::AddCodePointPair(TGlyphContainerList& aBases, TGlyphContainerList& aVariants,
                                               int64_t aCodePoint, int64_t aVariantCodePoint) {
    TGlyphContainer* base = GlyphOfCodePoint(aCodePoint);
    TGlyphContainer* variant = GlyphOfCodePoint(aVariantCodePoint);
    if (base != nullptr && variant != nullptr) {
        aBases.Add(base);
        aVariants.Add(variant);
    }
}

// Appends base and variant pairs at matching indexes, without clearing the lists. A caller can
// therefore collect several suffixes in turn, and a base found by an earlier call keeps its
// earlier variant.
void TOpenTypeFeatureBuilder::CollectSuffixPairs(uint32_t aScript, uint32_t aTag, std::u16string_view aSuffix,
                                                 uint32_t aCategoryMask, TGlyphContainerList& aBases,
                                                 TGlyphContainerList& aVariants) {
    // Subscript and superscript forms may also be named without a dot, as in twoinferior or
    // twosuperior. The tail is used only for these tags; for others its value has no effect.
    const bool inferiors = aTag == FeatureTag("subs") || aTag == FeatureTag("sinf");
    const bool superiors = aTag == FeatureTag("sups");
    const std::u16string_view tail = inferiors ? u"inferior" : u"superior";
    // When no name carries the suffix, only the inferior and superior tails can pair.
    const bool scan = inferiors || superiors || SuffixOccurs(aSuffix);
    for (TGlyphContainer* glyph : *fFontContainer) {
        // The loop ends at once if nothing can match, but the method goes on, because the nalt
        // pairs at the end do not depend on names.
        if (!scan) {
            break;
        }
        const std::u16string& glyphName = glyph->Name();
        // Most names carry neither the suffix nor the tail: they are not parsed.
        const bool mayHaveSuffix = glyphName.find(aSuffix) != std::u16string::npos;
        const bool mayHaveTail = (inferiors || superiors) && glyphName.find(tail) != std::u16string::npos;
        if (!mayHaveSuffix && !mayHaveTail) {
            continue;
        }
        TComplexGlyphName name(glyphName);
        TGlyphContainer* base = nullptr;
        // The dotted suffix is tried first: two.subs leads to two. Only a name without it is
        // tested for the tail, where twoinferior leads to two as well. If no glyph has the
        // resulting name, the variant is passed over.
        if (name.LastSuffixEquals(aSuffix)) {
            base = GlyphNamed(name.GlyphNameWithoutLastSuffix());
        } else if ((inferiors || superiors) && name.BaseRemoveTail(tail)) {
            base = GlyphNamed(name.GlyphName());
        }
        if (base == nullptr) {
            continue;
        }
        // The script of the base decides, not that of the variant. Common and Inherited bases,
        // such as digits, are accepted for every script.
        const auto baseScript = static_cast<uint32_t>(base->GetScriptEnum());
        if (baseScript != ScriptCodeCommon && baseScript != ScriptCodeInherited && baseScript != aScript) {
            continue;
        }
        // A mask of 0 means that all categories are accepted.
        if (aCategoryMask != 0 && !CategoryInMask(base, aCategoryMask)) {
            continue;
        }
        // A single substitution can give a glyph only one result, so the first variant in font
        // order wins.
        if (aBases.Contains(base)) {
            continue;
        }
        aBases.Add(base);
        aVariants.Add(glyph);
    }
    // If no names gave a pair for nalt, the circled characters serve as annotation forms. Circled
    // zero has a call of its own because U+24EA does not stand before circled one at U+2460. The
    // loops then map 1 to 9 up to U+2468, A to Z from U+24B6 and a to z from U+24D0, leaving out
    // pairs the font does not have in full.
    if (aBases.Count() == 0 && aTag == FeatureTag("nalt")) {
        AddCodePointPair(aBases, aVariants, 0x0030, 0x24EA);
        for (int64_t i = 0; i < 9; ++i) {
            AddCodePointPair(aBases, aVariants, 0x0031 + i, 0x2460 + i);
        }
        for (int64_t i = 0; i < 26; ++i) {
            AddCodePointPair(aBases, aVariants, 0x0041 + i, 0x24B6 + i);
        }
        for (int64_t i = 0; i < 26; ++i) {
            AddCodePointPair(aBases, aVariants, 0x0061 + i, 0x24D0 + i);
        }
    }
}

// Handles one tag for each known script of the font; scripts with an unknown code are skipped.
void TOpenTypeFeatureBuilder::AddGenericSubst(uint32_t aTag) {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    for (TOpenTypeScript* script : *fScripts) {
        const uint32_t code = script->OpenTypeScriptEnum();
        if (IsKnownScriptCode(code)) {
            BuildGenericSubst(aTag, code);
        }
    }
}

// Collects the pairs for one script and turns them into a single substitution lookup. Without
// pairs it returns before RenewLookup, so the feature set is left as it was.
void TOpenTypeFeatureBuilder::BuildGenericSubst(uint32_t aTag, uint32_t aScript) {
    const std::u16string tagText = TOpenTypeFeatureTagRec(aTag).ToWideString();
    TGlyphContainerList bases;
    TGlyphContainerList variants;
    CollectSuffixPairs(aScript, aTag, tagText, 0, bases, variants);
    // The case feature gathers three suffixes, and their order sets the priority: a glyph with
    // both a .case and a .cap form gets the .case form, because its base is already in the list.
    // The .lf forms are taken for numbers only.
    if (aTag == FeatureTag("case")) {
        CollectSuffixPairs(aScript, aTag, u"cap", 0, bases, variants);
        CollectSuffixPairs(aScript, aTag, u"lf", kCategoryMaskNumbers, bases, variants);
    }
    if (bases.Count() == 0) {
        return;
    }
    // The lookup bears the script's tag only if at least one base belongs to that script. When all
    // bases are shared ones, such as digits, its name starts with common_.
    const std::u16string name =
        (bases.ByScript(aScript) > 0 ? ScriptCodeToTagText(aScript) : std::u16string(u"common")) + u"_" +
        tagText;
    TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBSingleLookup::Create, name);
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    FillSingleSubstitution(subTable, bases, variants);
    lookup->SortItems();
    AttachLookup(aScript, aTag, lookup);
}

// Tries each number from 0 to 99. A number for which TagOfText returns 0 is not a usable feature
// tag and is passed over.
void TOpenTypeFeatureBuilder::AddStylisticSets() {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    for (int32_t n = 0; n <= 99; ++n) {
        if (const uint32_t tag = TagOfText(NumberedTagText(u"ss", n)); tag != 0) {
            AddGenericSubst(tag);
        }
    }
}

void TOpenTypeFeatureBuilder::AddSwash() {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    if (const uint32_t tag = TagOfText(u"swsh"); tag != 0) {
        AddGenericSubst(tag);
    }
}

// The first Latin stylistic set also serves as stylistic alternates. It is found by its lookup
// name, so AddStylisticSets must run before this method for latn_ss01 to be there. Glyphs with a
// .salt suffix are added by a lookup of their own.
void TOpenTypeFeatureBuilder::AddSalt() {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    if (TAbstractFeatureSetLookup* set1 = fFeatureSet->Lookups()->FindByName(u"latn_ss01"); set1 != nullptr) {
        AttachLookup(ScriptTag("latn"), "salt", set1);
    }
    AddGenericSubst(FeatureTag("salt"));
}

void TOpenTypeFeatureBuilder::AddCharacterVariants() {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    for (int32_t n = 0; n <= 99; ++n) {
        if (const uint32_t tag = TagOfText(NumberedTagText(u"cv", n)); tag != 0) {
            BuildCharacterVariant(tag);
        }
    }
}

// Uses an alternate lookup, where one base can offer several variants to choose from, unlike the
// single substitutions of the generic features. The result is attached to Latin only.
void TOpenTypeFeatureBuilder::BuildCharacterVariant(uint32_t aTag) {
    const std::u16string tagText = TOpenTypeFeatureTagRec(aTag).ToWideString();
    const std::u16string lookupName = u"latn_" + tagText;
    // Renewing and then deleting a lookup that was not there changes nothing: a tag no glyph name
    // carries is passed over.
    if (!SuffixOccurs(tagText) && fFeatureSet->Lookups()->FindByName(lookupName) == nullptr) {
        return;
    }
    TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBAlternateLookup::Create, lookupName);
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    for (TGlyphContainer* glyph : *fFontContainer) {
        if (glyph->Name().find(tagText) == std::u16string::npos) {
            continue;
        }
        TComplexGlyphName name(glyph->Name());
        // The tag may stand anywhere among the suffixes, not only at the end as the generic
        // features require.
        if (!name.ContainsSuffix(tagText)) {
            continue;
        }
        name.TrimSuffixes(tagText);
        TGlyphContainer* base = GlyphNamed(name.GlyphName());
        if (base == nullptr) {
            continue;
        }
        TGlyphClass* baseClass = classes->ForceByGlyph(base);
        // The first variant of a base opens an item and later ones add their output to it, so each
        // base has one item holding all its variants.
        TGSUBSimpleItem* item = FindItemBySingleInput(subTable, baseClass);
        if (item == nullptr) {
            item = subTable->Items().AddItem();
            item->Input().Add(baseClass);
        }
        item->Output().Add(classes->ForceByGlyph(glyph));
    }
    // This also clears away a lookup from an earlier run when the font no longer has any matching
    // glyphs.
    if (subTable->Items().Count() == 0) {
        fFeatureSet->DeleteLookup(lookup);
        return;
    }
    lookup->SortItems();
    // Users pick an alternate by its position, so the outputs are put in name order and do not
    // depend on the order of glyphs in the font.
    for (TGSUBSimpleItem* item : subTable->Items()) {
        item->Output().SortByGlyphName();
    }
    AttachLookup(ScriptTag("latn"), aTag, lookup);
}

// Keeps the first item for each input glyph and removes later ones with a warning. With s to long
// s at index 0 and s to s.hist at index 2, the item at 2 goes. Items with several inputs, or with
// a null input, are neither removed nor compared.
void TOpenTypeFeatureBuilder::DropRepeatedInputs(TAbstractFeatureSetLookup* aLookup,
                                                 TAbstractGSUBSimpleLookupSub* aSubTable) {
    TGSUBSimpleList& items = aSubTable->Items();
    // Runs from the end, so deleting item i does not move the items still to be visited. Index 0
    // has nothing before it and needs no check.
    for (int32_t i = items.Count() - 1; i > 0; --i) {
        TGSUBSimpleItem* item = items[i];
        if (item->Input().Count() != 1 || item->Input()[0] == nullptr) {
            continue;
        }
        for (int32_t j = 0; j < i; ++j) {
            if (items[j]->Input().Count() == 1 && items[j]->Input()[0] != nullptr &&
                items[j]->Input()[0]->Matches(item->Input()[0])) {
                // Both names are read for the message before the item is deleted.
                TGlyphContainer* input = item->Input().FirstGlyph();
                TGlyphContainer* output = item->Output().FirstGlyph();
                LogWarning(
                    u"Lookup \"%s\" substitutes \"%s\" already; its substitution by \"%s\" is left out",
                    {aLookup->Name(), input != nullptr ? input->Name() : std::u16string(),
                     output != nullptr ? output->Name() : std::u16string()});
                items.Delete(i);
                // The item at i is gone now, so the inner loop must not compare it any further.
                break;
            }
        }
    }
}

// Builds the Latin historical forms: s to long s, and x to x.hist for the glyphs named that way.
// With aInclude false the lookup is dropped again at the end.
void TOpenTypeFeatureBuilder::AddHist(bool aInclude) {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    fLigatures.Clear();
    TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBSingleLookup::Create, u"latn_hist");
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    // Added before the scan on purpose of order: DropRepeatedInputs keeps the earlier item, so
    // long s wins over s.hist.
    AddCompositionByCodePoint(subTable, fLigatures, false, 0x017F, {0x0073});
    for (TGlyphContainer* glyph : *fFontContainer) {
        if (glyph->Name().find(u"hist") == std::u16string::npos) {
            continue;
        }
        TComplexGlyphName name(glyph->Name());
        if (!name.GlyphIsBasicScript() || !name.LastSuffixEquals(u"hist")) {
            continue;
        }
        name.RemoveLastSuffix();
        // The count is 1 here, where the ligature features pass 2, since a historical form
        // replaces a single glyph.
        AddLigatureOnce(subTable, glyph, name, 1, true);
    }
    // A single substitution maps a glyph once: s -> long s and s -> s.hist cannot both stand.
    DropRepeatedInputs(lookup, subTable);
    if (aInclude && subTable->Items().Count() > 0) {
        lookup->SortItems();
        AttachLookup(ScriptTag("latn"), "hist", lookup);
    } else {
        fFeatureSet->DeleteLookup(lookup);
    }
}

// Offers the ornaments in two ways: as alternates of the bullet, and, for those named after an
// ASCII letter, as a direct replacement of that letter.
void TOpenTypeFeatureBuilder::AddOrnaments() {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    TGlyphContainerList ornaments;
    TGlyphContainerList bases;
    bool letterBased = false;
    for (TGlyphContainer* glyph : *fFontContainer) {
        if (glyph->Name().find(u"ornm") == std::u16string::npos) {
            continue;
        }
        const TComplexGlyphName name(glyph->Name());
        if (!name.LastSuffixEquals(u"ornm")) {
            continue;
        }
        // The base must exist in the font: a.ornm is taken only if there is a glyph a.
        TGlyphContainer* base = GlyphNamed(name.GlyphNameWithoutLastSuffix());
        if (base == nullptr) {
            continue;
        }
        // Ornament and base share the same index in the two lists, which the letter lookup below
        // depends on.
        ornaments.Add(glyph);
        bases.Add(base);
        letterBased = letterBased || IsAsciiLetterCodePoint(base->PreferredCodePoint());
    }
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    const uint32_t latn = ScriptTag("latn");
    // Every ornament becomes an alternate of the bullet, including the letter-based ones. Without
    // a bullet glyph this lookup is left out, while the letters can still be mapped.
    if (TGlyphContainer* bullet = GlyphOfCodePoint(0x2022); bullet != nullptr && ornaments.Count() > 0) {
        TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBAlternateLookup::Create, u"latn_ornm_bullet");
        AttachLookup(latn, "ornm", lookup);
        auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        TGSUBSimpleItem* item = subTable->Items().AddItem();
        item->Input().Add(classes->ForceByGlyph(bullet));
        // The sorting is done on a separate list. Sorting ornaments itself would break its match
        // with bases, and letters would then get the wrong ornaments.
        TGlyphContainerList sorted;
        sorted.Assign(ornaments);
        sorted.SortByCodePoint();
        for (TGlyphContainer* ornament : sorted) {
            item->Output().Add(classes->ForceByGlyph(ornament));
        }
    }
    // The flag is set only if at least one base is an ASCII letter, so this lookup does not end up
    // empty. Ornaments with other bases are skipped here.
    if (letterBased) {
        TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBSingleLookup::Create, u"latn_ornm_letters");
        AttachLookup(latn, "ornm", lookup);
        auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        for (int32_t i = 0; i < ornaments.Count(); ++i) {
            if (IsAsciiLetterCodePoint(bases[i]->PreferredCodePoint())) {
                TGSUBSimpleItem* item = subTable->Items().AddItem();
                item->Input().Add(classes->ForceByGlyph(bases[i]));
                item->Output().Add(classes->ForceByGlyph(ornaments[i]));
            }
        }
    }
}

// Adds the numero ligature first and then the raised letters after figures. The two parts are
// independent: either can be missing without stopping the other.
void TOpenTypeFeatureBuilder::AddOrdinals(bool aOrdinalsExt) {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    const uint32_t latn = ScriptTag("latn");
    TAbstractFeatureSetLookup* numero = RenewLookup(&TGSUBLigatureLookup::Create, u"latn_ordn_numero");
    auto* numeroSub = static_cast<TAbstractGSUBSimpleLookupSub*>(numero->AddSubTable());
    TGlyphContainerList done;
    // In a ligature lookup the first match wins, so the sequence with the period has to stand
    // before the shorter one. Otherwise "No." would turn into the numero sign with the period left
    // over.
    AddCompositionByCodePoint(numeroSub, done, true, 0x2116, {0x004E, 0x006F, 0x002E});
    AddCompositionByCodePoint(numeroSub, done, true, 0x2116, {0x004E, 0x006F});
    if (numeroSub->Items().Count() == 0) {
        fFeatureSet->DeleteLookup(numero);
    } else {
        numero->SortItems();
        AttachLookup(latn, "ordn", numero);
    }

    TGlyphContainerList bases;
    TGlyphContainerList forms;
    // The extended form takes any letter with an .ordn variant, and turns to .sups only if the
    // font has no such letter. The plain form knows just a and o in both cases, which become the
    // feminine and masculine ordinal signs.
    if (aOrdinalsExt) {
        CollectSuffixVariants(bases, forms, u"ordn", kCategoryMaskLetters);
        if (bases.Count() == 0) {
            CollectSuffixVariants(bases, forms, u"sups", kCategoryMaskLetters);
        }
    } else {
        AddCodePointPair(bases, forms, 0x0041, 0x00AA);
        AddCodePointPair(bases, forms, 0x0061, 0x00AA);
        AddCodePointPair(bases, forms, 0x004F, 0x00BA);
        AddCodePointPair(bases, forms, 0x006F, 0x00BA);
    }
    if (bases.Count() > 0) {
        BuildOrdinalLookups(bases, forms, aOrdinalsExt);
    }
}

// Builds a substitution from letters to ordinal forms and a context lookup that limits it to
// letters after a figure. aBases and aForms must match index by index.
void TOpenTypeFeatureBuilder::BuildOrdinalLookups(TGlyphContainerList& aBases, TGlyphContainerList& aForms,
                                                  bool aOrdinalsExt) {
    TGlyphClass* figures = RenewClass(u"latn_ordn_figures");
    TGlyphClass* alpha = RenewClass(u"latn_ordn_alpha");
    TGlyphClass* ordinals = RenewClass(u"latn_ordn");
    for (int64_t codePoint = 0x0030; codePoint <= 0x0039; ++codePoint) {
        figures->AddUniqueByGlyph(GlyphOfCodePoint(codePoint));
    }
    // The period counts as a figure here, so the o in "1.o" is raised as well as the one in "1o".
    figures->AddUniqueByGlyph(GlyphOfCodePoint(0x002E));

    // This lookup is deliberately not attached to ordn. It works only through the rules below;
    // attached directly it would change every a and o in the text.
    TAbstractFeatureSetLookup* reference = RenewLookup(&TGSUBSingleLookup::Create, u"latn_ordn_toordn_ref");
    auto* referenceSub = static_cast<TAbstractGSUBSimpleLookupSub*>(reference->AddSubTable());
    FillSingleSubstitution(referenceSub, aBases, aForms);
    for (int32_t i = 0; i < aBases.Count(); ++i) {
        alpha->AddUniqueByGlyph(aBases[i]);
        ordinals->AddUniqueByGlyph(aForms[i]);
    }

    TAbstractFeatureSetLookup* context = RenewLookup(&TGSUBChainedContextLookup::Create, u"latn_ordn_toordn");
    AttachLookup(ScriptTag("latn"), "ordn", context);
    auto* contextSub = static_cast<TAbstractContextBaseLookupSub*>(context->AddSubTable());
    AddRule(contextSub, {figures}, {alpha}, {}, reference);
    // Lets the change run on through several letters. In 1st the s changes after the figure and
    // the t after the raised s. Without this rule only the letter right after the figure or period
    // changes.
    if (aOrdinalsExt) {
        AddRule(contextSub, {ordinals}, {alpha}, {}, reference);
    }
    contextSub->CreatePrettyRuleNames(true);
}

} // namespace qm
