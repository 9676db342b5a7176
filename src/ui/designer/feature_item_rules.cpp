/*
 * Holds the decisions behind the add wizard and the tag, rename and delete dialogs, free of
 * widgets. One group builds lists of known tags; another tests a new tag against the model and
 * applies it, or returns a refusal with its text. The ItemAdd functions follow the wizard from
 * script over language and feature to lookup, handing on the items found or made; where a step
 * returns text, empty means success. Tests come before changes to the model, except in renaming,
 * which puts the old name back. One rule recurs: the script DFLT has a default language and no
 * other.
 */
#include "ui/designer/feature_item_rules.h"

#include "fontdata/unicode/script_tags.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/naming_helpers.h"
#include "rtl/strings.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qm {

namespace {

constexpr uint32_t kDefaultScriptTag = ScriptTag("DFLT");

std::u16string EntryText(std::u16string_view aDescription, std::u16string_view aTagText) {
    std::u16string text(aDescription);
    text += u" (";
    text += aTagText;
    text += u')';
    return text;
}

TTagListEntry ScriptEntry(const TOpenTypeScriptDesc& aDesc) {
    return {EntryText(aDesc.Description, aDesc.Script.ToString()), aDesc.Script.Signature};
}
TTagListEntry LanguageEntry(const TOpenTypeLanguageDesc& aDesc) {
    const uint32_t tag = static_cast<uint32_t>(aDesc.Language);
    return {EntryText(aDesc.Description, TOpenTypeLanguageTag(tag).ToWideString()), tag};
}
TTagListEntry FeatureEntry(const TOpenTypeFeatureDesc& aDesc) {
    const uint32_t tag = static_cast<uint32_t>(aDesc.Feature);
    return {EntryText(aDesc.Description, TOpenTypeFeatureTagRec(tag).ToWideString()), tag};
}

// The text begins with the description, so that decides the order before the tag does. The sort is
// stable: entries comparing equal stay in table order.
void SortByText(std::vector<TTagListEntry>& aList) {
    std::stable_sort(aList.begin(), aList.end(), [](const TTagListEntry& a, const TTagListEntry& b) {
        return AnsiCompareText(a.Text, b.Text) < 0;
    });
}

bool OneOf(uint32_t aTag, std::initializer_list<const char*> aTags) {
    for (const char* text : aTags) {
        // The first letter goes into the lowest byte, the fourth into the highest: "kern" gives
        // 0x6E72656B. The cast to uint8_t keeps a char from being sign-extended, and each text
        // must have at least four characters.
        const uint32_t tag = static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
                             static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
                             static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
        if (tag == aTag) {
            return true;
        }
    }
    return false;
}

// The tag is the prefix followed by two decimal digits numbering aFirst to aLast.
bool NumberedTag(uint32_t aTag, char aFirstLetter, char aSecondLetter, int32_t aFirst, int32_t aLast) {
    const std::array<char, 4> chars = TOpenTypeFeatureTagRec(aTag).Tag();
    // Both digits are checked before they are used in the sum. With 's', 's', 1, 20 the tag ss07
    // gives 7 and passes, ss00 and ss21 fall outside the range, and ssab stops here.
    if (chars[0] != aFirstLetter || chars[1] != aSecondLetter || chars[2] < '0' || chars[2] > '9' ||
        chars[3] < '0' || chars[3] > '9') {
        return false;
    }
    const int32_t number = (chars[2] - '0') * 10 + (chars[3] - '0');
    return number >= aFirst && number <= aLast;
}

TTagChangeOutcome Refused(std::u16string_view aMessage) {
    return {TTagChangeResult::tcRefused, std::u16string(aMessage)};
}

} // namespace

std::vector<TTagListEntry> WizardKnownScripts() {
    std::vector<TTagListEntry> list;
    for (const TOpenTypeScriptDesc& desc : KnownScripts) {
        list.push_back(ScriptEntry(desc));
    }
    SortByText(list);
    return list;
}

std::vector<TTagListEntry> WizardKnownLanguages() {
    std::vector<TTagListEntry> list;
    for (const TOpenTypeLanguageDesc& desc : KnownLanguageTable()) {
        list.push_back(LanguageEntry(desc));
    }
    SortByText(list);
    return list;
}

std::vector<TTagListEntry> WizardKnownFeatures() {
    std::vector<TTagListEntry> list;
    for (const TOpenTypeFeatureDesc& desc : KnownFeatureTable()) {
        // New features are not offered under a deprecated tag, whereas ChangeTagFeatures lists
        // those too.
        if (!desc.Deprecated) {
            list.push_back(FeatureEntry(desc));
        }
    }
    // Numbered descriptions need the logical comparison, which puts a text numbered 2 before one
    // numbered 10; SortByText would compare them character by character.
    std::stable_sort(list.begin(), list.end(), [](const TTagListEntry& a, const TTagListEntry& b) {
        return CompareStrLogical(a.Text, b.Text) < 0;
    });
    return list;
}

std::vector<TTagListEntry> ChangeTagScripts() {
    std::vector<TTagListEntry> list;
    for (const TOpenTypeScriptDesc& desc : KnownScripts) {
        if (desc.Script.Signature != kDefaultScriptTag) {
            list.push_back(ScriptEntry(desc));
        }
    }
    return list;
}

std::vector<TTagListEntry> ChangeTagLanguages() {
    std::vector<TTagListEntry> list;
    for (const TOpenTypeLanguageDesc& desc : KnownLanguageTable()) {
        list.push_back(LanguageEntry(desc));
    }
    return list;
}

std::vector<TTagListEntry> ChangeTagFeatures() {
    std::vector<TTagListEntry> list;
    for (const TOpenTypeFeatureDesc& desc : KnownFeatureTable()) {
        list.push_back(FeatureEntry(desc));
    }
    return list;
}

int32_t IndexOfTag(const std::vector<TTagListEntry>& aList, uint32_t aTag) {
    for (size_t i = 0; i < aList.size(); ++i) {
        if (aList[i].Tag == aTag) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::optional<uint32_t> CustomTag(std::u16string_view aText) {
    uint32_t tag = 0;
    // Empty text is turned down before StringToTag sees it. The missing value makes the wizard's
    // steps answer with their "Please provide a valid" texts.
    if (aText.empty() || !StringToTag(aText, tag)) {
        return std::nullopt;
    }
    return tag;
}

TTagChangeOutcome ChangeScriptTag(TOpenTypeFeatureSet& aSet, TOpenTypeFeatureScript& aScript,
                                  uint32_t aNewTag) {
    if (aScript.Tag().Signature == aNewTag) {
        return {TTagChangeResult::tcUnchanged, {}};
    }
    TOpenTypeFeatureScript* other = aSet.Scripts()->FindByEnum(aNewTag);
    if (other != nullptr && other != &aScript) {
        return Refused(u"A script with this tag already exist. Please provide a unique tag.");
    }
    // The default language is held apart from Languages(), so a script may become DFLT if it has a
    // default language and that list is empty; one further language, a count of 1, is enough to
    // refuse.
    if (aNewTag == kDefaultScriptTag &&
        (aScript.DefaultLanguage() == nullptr || aScript.Languages()->Count() > 0)) {
        return Refused(u"The default script is only allowed in combination with a default language. No other "
                       u"languages are allowed, so please first ensure the language requirement is fixed.");
    }
    aScript.SetTag(TOpenTypeScriptTag(aNewTag));
    aSet.Scripts()->SortByName();
    return {};
}

TTagChangeOutcome ChangeLanguageTag(TOpenTypeFeatureScript& aScript, TOpenTypeFeatureLanguage& aLanguage,
                                    uint32_t aNewTag) {
    if (aLanguage.Tag().Signature == aNewTag) {
        return {TTagChangeResult::tcUnchanged, {}};
    }
    // A duplicate is looked for in two places, since the default language is a slot of the script
    // and the others are in its list.
    if ((aNewTag == DefaultLanguageTag && aScript.DefaultLanguage() != nullptr) ||
        (aNewTag != DefaultLanguageTag && aScript.Languages()->FindByEnum(aNewTag) != nullptr)) {
        return Refused(u"A language with this tag already exist. Please provide a unique tag.");
    }
    if (aNewTag == DefaultLanguageTag) {
        aScript.MakeDefaultLanguage(&aLanguage);
        return {};
    }
    if (aScript.Tag().Signature == kDefaultScriptTag) {
        return Refused(u"The default script is only allowed in combination with a default language.");
    }
    // The default language is not in Languages(), so giving it an ordinary tag means moving it
    // into that list, which is then sorted again.
    if (aScript.DefaultLanguage() == &aLanguage) {
        aScript.DemoteDefaultLanguage(aNewTag);
        aScript.Languages()->SortByName();
    } else {
        aLanguage.SetTag(TOpenTypeLanguageTag(aNewTag));
    }
    return {};
}

TTagChangeOutcome ChangeFeatureTag(TOpenTypeFeatureSet& aSet, TOpenTypeFeature& aFeature, uint32_t aNewTag) {
    if (aFeature.Tag().Signature == aNewTag) {
        return {TTagChangeResult::tcUnchanged, {}};
    }
    for (TOpenTypeFeature* other : *aSet.Features()) {
        if (other != &aFeature && other->Tag().Signature == aNewTag) {
            return Refused(u"A feature with this tag already exists. Please provide a unique tag.");
        }
    }
    aFeature.SetTag(TOpenTypeFeatureTagRec(aNewTag));
    // A known tag drops the name that went with the old one: it is cleared, made unique again and
    // the list resorted. With an unknown tag the feature keeps its name and place.
    if (IsKnownFeature(aNewTag)) {
        aFeature.SetName(u"");
        aSet.Features()->ForceUniqueName(&aFeature);
        aSet.Features()->SortByNaturalName();
    }
    return {};
}

TDeleteChoices DeleteChoices(TDeleteConfirmationType aType, TDeleteConfirmationOpts aOptions) {
    TDeleteChoices choices;
    const bool noSingle = aOptions.Contains(TDeleteConfirmationOpt::dcoNoSingleRefDelete);
    if (aType == TDeleteConfirmationType::dctLookup) {
        choices.Caption = u"How to delete lookup?";
        if (!noSingle) {
            choices.Items.emplace_back(u"Delete reference from feature");
        }
        choices.Items.emplace_back(u"Delete reference from all features and lookups (Note: this will also "
                                   u"remove all Chained Context subtables referencing this lookup!)");
        choices.Items.emplace_back(u"Delete lookup (Note: this will also remove all Chained Context "
                                   u"subtables referencing this lookup!)");
    } else {
        choices.Caption = u"How to delete feature?";
        if (!noSingle) {
            choices.Items.emplace_back(u"Delete reference from language");
        }
        choices.Items.emplace_back(u"Delete reference from all languages");
        choices.Items.emplace_back(u"Delete feature");
    }
    // Counts in the list as built: with three entries 0 is the single reference, with two entries
    // 1 is the deletion of the item itself.
    choices.Preselected = noSingle ? 1 : 0;
    return choices;
}

// Gives the same numbers whichever list was shown: 0 the single reference, 1 all references, 2 the
// item itself. The short list lacks the first entry, so its choice 1 becomes 2; no choice, below
// 0, gives -1.
int32_t DeleteDecision(int32_t aChosen, TDeleteConfirmationOpts aOptions) {
    if (aChosen < 0) {
        return -1;
    }
    return aOptions.Contains(TDeleteConfirmationOpt::dcoNoSingleRefDelete) ? aChosen + 1 : aChosen;
}

// The deepest level present decides, so the wizard adds the child of the selection: script and
// language without a feature lead to the feature page. The unlinked flags lead to their page even
// with nothing selected.
TItemAddPage ItemAddStartPage(bool aHasScript, bool aHasLanguage, bool aHasFeature, bool aUnlinkedFeature,
                              bool aUnlinkedLookup) {
    if (aHasFeature || aUnlinkedLookup) {
        return TItemAddPage::ipLookup;
    }
    if (aHasLanguage || aUnlinkedFeature) {
        return TItemAddPage::ipFeature;
    }
    return aHasScript ? TItemAddPage::ipLanguage : TItemAddPage::ipScript;
}

std::u16string ItemAddCaption(TItemAddPage aPage) {
    switch (aPage) {
    case TItemAddPage::ipLookup:
        return u"Add Lookup";
    case TItemAddPage::ipFeature:
        return u"Add Feature";
    case TItemAddPage::ipLanguage:
        return u"Add Language";
    case TItemAddPage::ipScript:
        break;
    }
    return u"Add Script";
}

// Picks the lookup kind from the feature's tag. The tag groups do not overlap, so the order of the
// tests is free. ss05 gives kAlternate and cv12 kSingle, while ss21 and cv00 miss the numbered
// ranges and, like an unknown tag, end at kSingleAdjustment.
int32_t PreselectedLookupKind(uint32_t aFeatureTag) {
    constexpr int32_t kSingleAdjustment = 1;
    constexpr int32_t kPairAdjustment = 2;
    constexpr int32_t kMarkToBase = 3;
    constexpr int32_t kMarkToMark = 4;
    constexpr int32_t kCursive = 7;
    constexpr int32_t kSingle = 11;
    constexpr int32_t kAlternate = 13;
    constexpr int32_t kLigature = 14;
    constexpr int32_t kChainedContext = 15;
    if (NumberedTag(aFeatureTag, 's', 's', 1, 20) || OneOf(aFeatureTag, {"trad", "rand", "ornm"})) {
        return kAlternate;
    }
    if (NumberedTag(aFeatureTag, 'c', 'v', 1, 99) ||
        OneOf(aFeatureTag,
              {"fina", "flac", "unic", "c2pc", "c2sc", "sinf", "swsh", "medi", "ital", "locl", "isol",
               "titl", "tnam", "dnom", "lnum", "onum", "pnum", "tnum", "rvrn", "zero", "pcap", "smcp",
               "numr", "subs", "dtls", "sups", "init", "nalt", "salt", "expt", "hist", "ruby"})) {
        return kSingle;
    }
    if (OneOf(aFeatureTag, {"liga", "frac", "afrc", "dlig", "hlig", "rlig", "ccmp"})) {
        return kLigature;
    }
    if (OneOf(aFeatureTag, {"cswh", "ordn", "calt", "rclt"})) {
        return kChainedContext;
    }
    if (OneOf(aFeatureTag, {"mkmk"})) {
        return kMarkToMark;
    }
    if (OneOf(aFeatureTag, {"mark"})) {
        return kMarkToBase;
    }
    if (OneOf(aFeatureTag, {"kern", "vkrn"})) {
        return kPairAdjustment;
    }
    if (OneOf(aFeatureTag, {"curs"})) {
        return kCursive;
    }
    return kSingleAdjustment;
}

// Creates nothing for an ordinary tag: the caller keeps it and passes it to ItemAddLanguageNext,
// so leaving the wizard on the language page adds no script without a language.
std::u16string ItemAddScriptNext(TOpenTypeFeatureSet& aSet, std::optional<uint32_t> aTag, bool& aFinished,
                                 TOpenTypeFeatureScript*& aScript, TOpenTypeFeatureLanguage*& aLanguage) {
    aFinished = false;
    if (!aTag) {
        return u"Please provide a valid script.";
    }
    if (aSet.Scripts()->FindByEnum(*aTag) != nullptr) {
        return u"This script already exists. Please provide another script.";
    }
    // DFLT takes a default language and no other, so there is nothing to ask on a language page:
    // script and language are made at once, and aFinished tells the caller so.
    if (*aTag == kDefaultScriptTag) {
        aScript = aSet.AddScript(TOpenTypeScriptTag(*aTag));
        aSet.Scripts()->SortByName();
        aLanguage = aScript->AddLanguage(DefaultLanguageTag);
        aFinished = true;
    }
    return {};
}

std::u16string ItemAddLanguageNext(TOpenTypeFeatureSet& aSet, uint32_t aNewScriptTag,
                                   std::optional<uint32_t> aTag, TOpenTypeFeatureScript*& aScript,
                                   TOpenTypeFeatureLanguage*& aLanguage) {
    if (!aTag) {
        return u"Please provide a valid language.";
    }
    // A null aScript means the script from the page before is still to be made. It has no
    // languages yet, so no duplicate test is needed, and the DFLT rule does not arise because
    // ItemAddScriptNext completes that script itself.
    if (aScript == nullptr) {
        aScript = aSet.AddScript(TOpenTypeScriptTag(aNewScriptTag));
        aSet.Scripts()->SortByName();
        aLanguage = aScript->AddLanguage(*aTag);
        aScript->Languages()->SortByName();
        return {};
    }
    if (*aTag == DefaultLanguageTag && aScript->DefaultLanguage() != nullptr) {
        return u"The default language already exists. Please provide another language.";
    }
    if (*aTag != DefaultLanguageTag && aScript->Languages()->FindByEnum(*aTag) != nullptr) {
        return u"This language already exists. Please provide another language.";
    }
    if (*aTag != DefaultLanguageTag && aScript->Tag().Signature == kDefaultScriptTag) {
        return u"The default script is only allowed in combination with a default language. No other "
               u"languages "
               u"are allowed.";
    }
    aLanguage = aScript->AddLanguage(*aTag);
    aScript->Languages()->SortByName();
    return {};
}

std::vector<TOpenTypeFeature*> ItemAddFeatureCandidates(const TOpenTypeFeatureSet& aSet,
                                                        const TOpenTypeFeatureLanguage* aLanguage) {
    std::vector<TOpenTypeFeature*> list;
    for (TOpenTypeFeature* feature : *aSet.Features()) {
        // Compared by tag, not by object: for a language that has a kern feature, no other kern
        // feature is listed. Without a language, for an unlinked feature, the whole set is listed.
        if (aLanguage == nullptr || aLanguage->Features()->FindByTag(feature->Tag()) == nullptr) {
            list.push_back(feature);
        }
    }
    std::stable_sort(list.begin(), list.end(), [](const TOpenTypeFeature* a, const TOpenTypeFeature* b) {
        return AnsiCompareText(a->DisplayName(), b->DisplayName()) < 0;
    });
    return list;
}

std::u16string ItemAddFeatureNext(TOpenTypeFeatureSet& aSet, TOpenTypeFeatureLanguage* aLanguage,
                                  TOpenTypeFeature* aExisting, std::optional<uint32_t> aTag,
                                  TOpenTypeFeature*& aFeature) {
    TOpenTypeFeature* feature = aExisting;
    if (feature == nullptr) {
        if (!aTag) {
            return u"Please provide a valid feature.";
        }
        const TOpenTypeFeatureTagRec tag(*aTag);
        // Only this language is searched, so the set may get a second feature with the same tag,
        // for instance kern for another script; ForceUniqueName then keeps their names apart.
        if (aLanguage != nullptr && aLanguage->Features()->FindByTag(tag) != nullptr) {
            return u"This feature already exists. Please provide another feature.";
        }
        feature = aSet.AddFeature(tag);
        aSet.Features()->ForceUniqueName(feature);
        aSet.Features()->SortByNaturalName();
    }
    if (aLanguage != nullptr) {
        aLanguage->Features()->Add(feature);
    }
    aFeature = feature;
    return {};
}

std::vector<TAbstractFeatureSetLookup*> ItemAddLookupCandidates(const TOpenTypeFeatureSet& aSet,
                                                                const TOpenTypeFeature* aFeature) {
    std::vector<TAbstractFeatureSetLookup*> list;
    for (TAbstractFeatureSetLookup* lookup : *aSet.Lookups()) {
        // Here the object itself counts: a lookup already linked to this feature is left out, one
        // linked to other features is still offered.
        if (aFeature == nullptr || !aFeature->Lookups()->Contains(lookup)) {
            list.push_back(lookup);
        }
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const TAbstractFeatureSetLookup* a, const TAbstractFeatureSetLookup* b) {
                         return AnsiCompareText(a->DisplayName(), b->DisplayName()) < 0;
                     });
    return list;
}

TAbstractFeatureSetLookup* ItemAddLookupFinish(TOpenTypeFeatureSet& aSet, TOpenTypeFeature* aFeature,
                                               TAbstractFeatureSetLookup* aExisting, int32_t aKind,
                                               int32_t aSelectedIndex) {
    TAbstractFeatureSetLookup* lookup = aExisting;
    if (lookup == nullptr) {
        lookup = aSet.AddLookup(aKind);
        aSet.Lookups()->InitForFirstUse(lookup);
        // The new lookup is last in the list and is moved to just behind the selected one, as
        // lookups are applied in list order. With six lookups now and 1 selected, it goes from 5
        // to 2; with 4 selected, or none (-1), it stays.
        const int32_t last = aSet.Lookups()->Count() - 1;
        if (aSelectedIndex >= 0 && aSelectedIndex + 1 < last) {
            aSet.Lookups()->Move(last, aSelectedIndex + 1);
        }
    }
    if (aFeature != nullptr) {
        aFeature->Lookups()->Add(lookup);
        // Asked after the lookup is linked, and also for an existing lookup. The flag is added to
        // those already set, so the others survive.
        if (aSet.FeatureInRTL(aFeature)) {
            lookup->SetFlags(static_cast<TOTLFLookupFlags>(lookup->Flags() | lfRightToLeft));
        }
    }
    return lookup;
}

std::u16string RenameFeatureSetItem(TOpenTypeFeatureSet& aSet, TOpenTypeFeature* aFeature,
                                    TAbstractFeatureSetLookup* aLookup, std::u16string_view aText,
                                    const std::u16string& aOriginalName) {
    const std::u16string name = Trim(aText);
    // HasUniqueName judges the item under its new name, so the name is set first and taken back on
    // a clash. If both items are given, the lookup is renamed and the feature left alone.
    if (aLookup != nullptr) {
        aLookup->SetName(name);
        if (aSet.Lookups()->HasUniqueName(aLookup)) {
            return {};
        }
        aLookup->SetName(aOriginalName);
        return std::u16string(kUniqueNameMessage);
    }
    if (aFeature == nullptr) {
        return {};
    }
    aFeature->SetName(name);
    if (aSet.Features()->HasUniqueName(aFeature)) {
        // Features are listed by name and change place with it; lookups keep theirs, since their
        // order has a meaning.
        aSet.Features()->SortByNaturalName();
        return {};
    }
    aFeature->SetName(aOriginalName);
    return std::u16string(kUniqueNameMessage);
}

} // namespace qm
