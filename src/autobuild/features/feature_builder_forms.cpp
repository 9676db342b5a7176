// Positional forms (init, medi, fina, isol and the Syriac med2, fin2, fin3) from presentation-form
// decompositions and glyph-name suffixes, and localised forms (locl): custom ones from "locl..."
// suffixes and the fixed Catalan, Dutch, Romanian and Turkish sets.
#include "autobuild/features/builder_helpers.h"
#include "autobuild/features/feature_builder.h"

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"

#include <set>

namespace qm {

using feature_build::AddRule;
using feature_build::UnicodeInfo;

namespace {

// Builds substitutions that depend on a letter's position or on the language of the text.
// Positional forms are gathered script by script from Unicode decompositions or name suffixes into
// single substitution lookups. Localised forms come either from the languages named in glyph
// suffixes or from fixed sets, and both ways end in AddLoclLookup, which finds or makes the
// language system and its locl feature. ShareLoclFeature then lets related languages refer to a
// feature that already exists. Lookups that turn out empty are deleted before they are attached to
// anything.
TDecompositionType DecompositionOfPositionalTag(uint32_t aTag) {
    // Tested first because isol begins with the same letter as init, and the switch below looks at
    // a single character.
    if (aTag == FeatureTag("isol")) {
        return TDecompositionType::dtIsolated;
    }
    // Needs the first letter of the tag in its low byte. That letter is enough: fina, fin2 and
    // fin3 all lead to the final form, medi and med2 to the medial one.
    switch (static_cast<char>(aTag & 0xFF)) {
    case 'f':
        return TDecompositionType::dtFinal;
    case 'i':
        return TDecompositionType::dtInitial;
    default:
        return TDecompositionType::dtMedial;
    }
}

uint32_t LanguageTagOf(std::u16string_view aText) {
    uint32_t tag = 0;
    // Zero stands for a text that is no language tag; BuildLoclLanguage tests for it.
    return StringToLanguageTag(aText, tag) ? tag : 0;
}

// The languages that take the Turkish forms too.
constexpr std::u16string_view kTurkicLanguages[] = {u"AZE", u"CRT", u"KAZ", u"TAT"};

} // namespace

void TOpenTypeFeatureBuilder::AddIMF(uint32_t aTag) {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    // These three exist for Syriac alone, so they are built once for syrc, whatever scripts
    // fScripts lists.
    if (aTag == FeatureTag("med2") || aTag == FeatureTag("fin2") || aTag == FeatureTag("fin3")) {
        BuildPositionalForms(aTag, ScriptTag("syrc"));
        return;
    }
    for (TOpenTypeScript* script : *fScripts) {
        const uint32_t code = script->OpenTypeScriptEnum();
        if (IsKnownScriptCode(code)) {
            BuildPositionalForms(aTag, code);
        }
    }
}

void TOpenTypeFeatureBuilder::BuildPositionalForms(uint32_t aTag, uint32_t aScript) {
    const std::u16string tagText = TOpenTypeFeatureTagRec(aTag).ToWideString();
    const TDecompositionType decomposition = DecompositionOfPositionalTag(aTag);
    // The lookup is made before it is known whether any glyph fits, which is why the end of the
    // method has to delete it when it stays empty.
    TAbstractFeatureSetLookup* lookup =
        RenewLookup(&TGSUBSingleLookup::Create, TOpenTypeScriptTag(aScript).ToString() + u"_" + tagText);
    if (IsRightToLeftScript(aScript)) {
        lookup->SetFlags(lookup->Flags() | lfRightToLeft);
    }
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    for (TGlyphContainer* glyph : *fFontContainer) {
        TGlyphContainer* nominal = nullptr;
        const TUnicodeMapping* info = UnicodeInfo(glyph);
        // A matching decomposition takes precedence over the name: a glyph that enters this branch
        // is not tried by suffix, even if no nominal glyph comes out of it.
        if (info != nullptr && info->DecompositionType == decomposition) {
            const int32_t m1 = info->DecompositionMapping1;
            const int32_t m2 = info->DecompositionMapping2;
            // One mapped character is the nominal letter itself: U+FE8E, <final> 0627, gives the
            // glyph of U+0627.
            if (m1 > 0x20 && m2 == -1) {
                nominal = GlyphOfCodePoint(m1);
            } else if (m1 == 0x20 && m2 > 0x20) {
                nominal = GlyphOfCodePoint(m2);
            }
        } else if (glyph->Name().find(tagText) != std::u16string::npos) {
            const TComplexGlyphName name(glyph->Name());
            // The substring test above may hit anywhere in the name; only a last suffix equal to
            // the tag counts.
            if (name.LastSuffixEquals(tagText)) {
                nominal = GlyphNamed(name.GlyphNameWithoutLastSuffix());
            }
        }
        // Both ends must belong to the script being built, since AddIMF calls this once for each
        // known script over the same glyphs. A glyph is also never replaced by itself.
        if (nominal == nullptr || nominal == glyph ||
            !ScriptMatchesComplexFilter(static_cast<uint32_t>(nominal->GetScriptEnum()), aScript) ||
            !ScriptMatchesComplexFilter(static_cast<uint32_t>(glyph->GetScriptEnum()), aScript)) {
            continue;
        }
        TGSUBSimpleItem* item = subTable->Items().AddItem();
        item->Input().Add(classes->ForceByGlyph(nominal));
        item->Output().Add(classes->ForceByGlyph(glyph));
    }
    if (subTable->Items().Count() == 0) {
        // Happens before AttachLookup, so no feature refers to the deleted lookup.
        fFeatureSet->DeleteLookup(lookup);
        return;
    }
    lookup->SortItems();
    AttachLookup(aScript, aTag, lookup);
}

// ---- localised forms

void TOpenTypeFeatureBuilder::AddLoclCustom() {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    // Languages are collected before anything is built. The set makes each one come up once,
    // however many glyphs name it, and in sorted order, so the result does not depend on glyph
    // order.
    std::set<std::u16string> languages;
    for (TGlyphContainer* glyph : *fFontContainer) {
        if (glyph->Name().find(u"locl") == std::u16string::npos) {
            continue;
        }
        const TComplexGlyphName name(glyph->Name());
        const TLoclSuffix suffix(name.LastSuffix());
        for (int32_t i = 0; i < suffix.Languages().Count(); ++i) {
            languages.insert(suffix.Languages()[i]);
        }
    }
    for (const std::u16string& language : languages) {
        BuildLoclLanguage(language);
    }
}

void TOpenTypeFeatureBuilder::BuildLoclLanguage(const std::u16string& aLanguage) {
    const uint32_t tag = LanguageTagOf(aLanguage);
    if (tag == 0) {
        return;
    }
    uint32_t script = ScriptTagFromLanguageTag(tag);
    // Items are gathered outside any lookup, because their type decides below which kind of lookup
    // is needed.
    TGSUBSimpleList items(fFeatureSet, true);
    for (TGlyphContainer* glyph : *fFontContainer) {
        if (glyph->Name().find(u"locl") == std::u16string::npos) {
            continue;
        }
        TComplexGlyphName name(glyph->Name());
        const TLoclSuffix suffix(name.LastSuffix());
        bool listed = false;
        for (int32_t i = 0; i < suffix.Languages().Count() && !listed; ++i) {
            // A suffix may list several languages; the glyph then takes part in the build of each.
            listed = suffix.Languages()[i] == aLanguage;
        }
        if (!listed) {
            continue;
        }
        // What remains after the locl suffix is removed names the input that this glyph replaces.
        name.RemoveLastSuffix();
        AddLigatureFromName(items, glyph, name, 1, false);
    }
    if (items.Count() == 0) {
        return;
    }
    // A language that does not settle its script takes it from the input glyphs.
    if (script == kNoScriptFromLanguage) {
        script = static_cast<uint32_t>(items.GetBestInputScript());
        // Glyphs of no script, or of the scripts shared by all, are localised under DFLT.
        if (script == kNoScriptFromLanguage || IsUndeterminedScriptCode(script) ||
            !IsKnownScriptCode(script)) {
            script = ScriptTag("DFLT");
        }
    }
    const std::u16string name =
        TOpenTypeScriptTag(script).ToString() + u"_locl_" + LanguageTagToTrimmedString(tag);
    TAbstractFeatureSetLookup* lookup = nullptr;
    // One lookup holds one type of item, so the whole list must be single or ligature; for other
    // types nothing is built.
    switch (items.ItemType()) {
    case TGSUBSimpleItemType::sitSingle:
        lookup = RenewLookup(&TGSUBSingleLookup::Create, name);
        break;
    case TGSUBSimpleItemType::sitLigature:
        lookup = RenewLookup(&TGSUBLigatureLookup::Create, name);
        break;
    default:
        return;
    }
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    // Moves the items into the subtable, so the count, script and type had to be read from the
    // list before this.
    subTable->Items().AssignMove(items);
    lookup->SortItems();
    AddLoclLookup(script, tag, lookup);
    // The same lookup also serves the related languages. If the font has loclKAZ glyphs of the
    // same script too, KAZ was built earlier in the sorted order, and this lookup joins the
    // feature it already has.
    if (aLanguage == u"TRK") {
        for (std::u16string_view language : kTurkicLanguages) {
            AddLoclLookup(script, LanguageTagOf(language), lookup);
        }
    }
}

namespace {

// The language system of the script, made when missing; a new one starts with the features of the
// script's default language system. aCreated tells which.
TOpenTypeFeatureLanguage* ForceLoclLanguage(TOpenTypeFeatureSet* aFeatureSet, uint32_t aScript,
                                            uint32_t aLanguage, bool& aCreated) {
    TOpenTypeFeatureScript* script = aFeatureSet->Scripts()->ForceByEnum(aScript);
    TOpenTypeFeatureLanguage* language = script->Languages()->FindByEnum(aLanguage);
    aCreated = language == nullptr;
    if (aCreated) {
        language = script->ForceLanguage(aLanguage);
        // A shaper that finds a language system uses it in place of the default one, not on top of
        // it. Without this step, text in the new language would lose the script's ordinary
        // features.
        if (script->DefaultLanguage() != nullptr) {
            language->Features()->AssignByRef(*script->DefaultLanguage()->Features());
        }
    }
    return language;
}

} // namespace

TOpenTypeFeature* TOpenTypeFeatureBuilder::AddLoclLookup(uint32_t aScript, uint32_t aLanguage,
                                                         TAbstractFeatureSetLookup* aLookup) {
    const TOpenTypeFeatureTagRec locl(FeatureTag("locl"));
    bool created = false;
    TOpenTypeFeatureLanguage* language = ForceLoclLanguage(fFeatureSet, aScript, aLanguage, created);
    // A language system made just now may list the locl feature of the default one. Adding the
    // lookup there would localise default text too, so a new language gets a fresh feature, and
    // only an existing one is searched.
    TOpenTypeFeature* feature = created ? nullptr : language->Features()->FindByTag(locl);
    if (feature == nullptr) {
        feature = fFeatureSet->AddFeature(locl);
        // Several languages can each have a locl feature, so the tag alone does not tell them
        // apart.
        fFeatureSet->Features()->ForceUniqueName(feature);
        language->Features()->Add(feature);
    }
    // Reached for found and new features alike. The feature is returned so that a caller can hand
    // it to ShareLoclFeature.
    feature->Lookups()->AddLookupUnique(aLookup, false);
    return feature;
}

void TOpenTypeFeatureBuilder::ShareLoclFeature(uint32_t aScript, uint32_t aLanguage,
                                               TOpenTypeFeature* aFeature,
                                               TAbstractFeatureSetLookup* aLookup) {
    bool created = false;
    TOpenTypeFeatureLanguage* language = ForceLoclLanguage(fFeatureSet, aScript, aLanguage, created);
    TOpenTypeFeature* own =
        created ? nullptr : language->Features()->FindByTag(TOpenTypeFeatureTagRec(FeatureTag("locl")));
    // A language with its own locl feature keeps it and gains the lookup. Otherwise it refers to
    // aFeature itself, so lookups added to that feature later reach this language too. Unlike
    // AddLoclLookup, this makes no new feature.
    if (own != nullptr) {
        own->Lookups()->AddLookupUnique(aLookup, false);
    } else if (!language->Features()->Contains(aFeature)) {
        language->Features()->Add(aFeature);
    }
}

void TOpenTypeFeatureBuilder::AddLoclCommon() {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    const uint32_t latn = ScriptTag("latn");
    // One list is passed to the composition calls of all the sections below.
    TGlyphContainerList done;

    // Catalan: the middle dot between two l becomes part of the first.
    if (GlyphOfCodePoint(0x00B7) != nullptr) {
        // This lookup is not attached to a feature. It runs only through the contextual rule,
        // since on its own it would join l and the dot before any letter.
        TAbstractFeatureSetLookup* reference =
            RenewLookup(&TGSUBLigatureLookup::Create, u"latn_locl_CAT_cmn_ref");
        auto* referenceSub = static_cast<TAbstractGSUBSimpleLookupSub*>(reference->AddSubTable());
        AddCompositionByCodePoint(referenceSub, done, true, 0x013F, {0x004C, 0x00B7});
        AddCompositionByCodePoint(referenceSub, done, true, 0x0140, {0x006C, 0x00B7});
        if (referenceSub->Items().Count() == 0) {
            fFeatureSet->DeleteLookup(reference);
        } else {
            reference->SortItems();
            TAbstractFeatureSetLookup* context =
                RenewLookup(&TGSUBChainedContextLookup::Create, u"latn_locl_CAT_cmn");
            AddLoclLookup(latn, LanguageTagOf(u"CAT"), context);
            auto* contextSub = static_cast<TAbstractContextBaseLookupSub*>(context->AddSubTable());
            TGlyphClassList* classes = fFeatureSet->GlyphClasses();
            TGlyphClass* middleDot = classes->ForceByGlyph(GlyphOfCodePoint(0x00B7));
            // One rule for each case, with the same letter on both sides of the dot: in "col·legi"
            // the first l and the dot become U+0140 because another l follows, while a dot before
            // any other letter stays as it is.
            for (int64_t letter : {0x004C, 0x006C}) {
                if (TGlyphContainer* glyph = GlyphOfCodePoint(letter); glyph != nullptr) {
                    TGlyphClass* letterClass = classes->ForceByGlyph(glyph);
                    // Nothing is required before the sequence; the letter and the dot are
                    // replaced, and the second letter is only looked at, so it stays in the text.
                    AddRule(contextSub, {}, {letterClass, middleDot}, {letterClass}, reference);
                }
            }
            contextSub->CreatePrettyRuleNames(true);
        }
    }

    // Dutch: IJ and ij with and without acutes.
    {
        TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBLigatureLookup::Create, u"latn_locl_NLD_cmn");
        auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        // The accented pair can be typed in three ways, all leading to the same glyph name: both
        // acutes as combining marks, a precomposed first letter with a combining acute on the
        // second, or only the first letter accented.
        AddCompositionByName(subTable, done, true, u"Iacute_J_acutecomb", {0x0049, 0x0301, 0x004A, 0x0301});
        AddCompositionByName(subTable, done, true, u"iacute_j_acutecomb", {0x0069, 0x0301, 0x006A, 0x0301});
        AddCompositionByName(subTable, done, true, u"Iacute_J_acutecomb", {0x00CD, 0x004A, 0x0301});
        AddCompositionByName(subTable, done, true, u"iacute_j_acutecomb", {0x00ED, 0x006A, 0x0301});
        AddCompositionByName(subTable, done, true, u"Iacute_J_acutecomb", {0x00CD, 0x004A});
        AddCompositionByName(subTable, done, true, u"iacute_j_acutecomb", {0x00ED, 0x006A});
        AddCompositionByCodePoint(subTable, done, true, 0x0132, {0x0049, 0x004A});
        AddCompositionByCodePoint(subTable, done, true, 0x0133, {0x0069, 0x006A});
        if (subTable->Items().Count() == 0) {
            fFeatureSet->DeleteLookup(lookup);
        } else {
            lookup->SortItems();
            AddLoclLookup(latn, LanguageTagOf(u"NLD"), lookup);
        }
    }

    // Romanian and Moldavian: comma-below forms for the cedilla forms.
    {
        TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBSingleLookup::Create, u"latn_locl_ROM_cmn");
        auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        // Each sequence has one code point, so these are one-to-one replacements and fit a single
        // substitution lookup.
        AddCompositionByCodePoint(subTable, done, true, 0x0218, {0x015E});
        AddCompositionByCodePoint(subTable, done, true, 0x0219, {0x015F});
        AddCompositionByCodePoint(subTable, done, true, 0x021A, {0x0162});
        AddCompositionByCodePoint(subTable, done, true, 0x021B, {0x0163});
        if (subTable->Items().Count() == 0) {
            fFeatureSet->DeleteLookup(lookup);
        } else {
            lookup->SortItems();
            TOpenTypeFeature* feature = AddLoclLookup(latn, LanguageTagOf(u"ROM"), lookup);
            // Moldavian refers to the Romanian feature unless it already has a locl feature, in
            // which case only the lookup is added there.
            ShareLoclFeature(latn, LanguageTagOf(u"MOL"), feature, lookup);
        }
    }

    // Turkish and the languages that share its dotted i.
    {
        TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBSingleLookup::Create, u"latn_locl_TRK_cmn");
        auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        // Gives i a separate glyph in these languages, so that lookups applied later which expect
        // the plain i, as ligatures often do, no longer match it.
        AddCompositionByName(subTable, done, true, u"i.dotaccent", {0x0069});
        if (subTable->Items().Count() == 0) {
            fFeatureSet->DeleteLookup(lookup);
        } else {
            lookup->SortItems();
            TOpenTypeFeature* feature = AddLoclLookup(latn, LanguageTagOf(u"TRK"), lookup);
            // The four languages share the Turkish feature where they have none of their own,
            // whereas BuildLoclLanguage goes through AddLoclLookup for them.
            for (std::u16string_view language : kTurkicLanguages) {
                ShareLoclFeature(latn, LanguageTagOf(language), feature, lookup);
            }
        }
    }
}

} // namespace qm
