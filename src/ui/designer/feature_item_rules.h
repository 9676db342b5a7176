#pragma once
// The rules of the designer's dialogs that add, rename, retag and delete the items of the feature tree,
// over the layout model and free of any window: the lists of known tags they offer, the tag a user may
// type, each check with the message it refuses with, and the change of the model it makes. The forms
// (item_add_form.h, change_tag_form.h, rename_form.h) only gather the choice and show the messages.
//
// A checking and changing function returns the refusal's message, empty when the change was made; a
// refused change leaves the model as it was.

#include "rtl/sets.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;

// One entry of a known-tag list: "description (tag)" and the tag.
struct TTagListEntry {
    std::u16string Text;
    uint32_t Tag = 0;
};

// The add wizard's lists: every known script and language system sorted by text (letter case ignored),
// the known features that are not deprecated in natural order.
std::vector<TTagListEntry> WizardKnownScripts();
std::vector<TTagListEntry> WizardKnownLanguages();
std::vector<TTagListEntry> WizardKnownFeatures();
// The tag dialog's lists, in table order: the known scripts but "DFLT", every known language system,
// every known feature (deprecated ones too).
std::vector<TTagListEntry> ChangeTagScripts();
std::vector<TTagListEntry> ChangeTagLanguages();
std::vector<TTagListEntry> ChangeTagFeatures();
// The position of the entry with the tag; -1 when none.
int32_t IndexOfTag(const std::vector<TTagListEntry>& aList, uint32_t aTag);

// A typed tag: 1 to 4 characters of 0x20-0x7E, not blank, padded with blanks; nothing otherwise.
std::optional<uint32_t> CustomTag(std::u16string_view aText);

// The tag dialog. The dialog stays open on tcUnchanged (no message) and on tcRefused (the message).
enum class TTagChangeResult : uint8_t { tcChanged, tcUnchanged, tcRefused };
struct TTagChangeOutcome {
    TTagChangeResult Result = TTagChangeResult::tcChanged;
    std::u16string Message;
};
inline constexpr std::u16string_view kInvalidTagMessage = u"The tag in invalid. Please provide a unique tag.";
TTagChangeOutcome ChangeScriptTag(TOpenTypeFeatureSet& aSet, TOpenTypeFeatureScript& aScript,
                                  uint32_t aNewTag);
// aLanguage is aScript's default language system or one of its Languages; DefaultLanguageTag makes it
// the default one.
TTagChangeOutcome ChangeLanguageTag(TOpenTypeFeatureScript& aScript, TOpenTypeFeatureLanguage& aLanguage,
                                    uint32_t aNewTag);
TTagChangeOutcome ChangeFeatureTag(TOpenTypeFeatureSet& aSet, TOpenTypeFeature& aFeature, uint32_t aNewTag);

// The delete dialog's choices and the decision: 0 the reference under the parent, 1 every reference, 2
// the item itself, -1 cancelled.
enum class TDeleteConfirmationType : uint8_t { dctLookup, dctFeature };
enum class TDeleteConfirmationOpt : uint8_t { dcoNoSingleRefDelete };
using TDeleteConfirmationOpts = TSet<TDeleteConfirmationOpt>;
struct TDeleteChoices {
    std::u16string Caption;
    std::vector<std::u16string> Items;
    int32_t Preselected = 0;
};
TDeleteChoices DeleteChoices(TDeleteConfirmationType aType, TDeleteConfirmationOpts aOptions);
// aChosen: the position among DeleteChoices' items, -1 for Cancel.
int32_t DeleteDecision(int32_t aChosen, TDeleteConfirmationOpts aOptions);

// The add wizard.
enum class TItemAddPage : uint8_t { ipScript, ipLanguage, ipFeature, ipLookup };
// The first page whose condition holds: a feature or an unlinked lookup, a language or an unlinked
// feature, a script, else the script page.
TItemAddPage ItemAddStartPage(bool aHasScript, bool aHasLanguage, bool aHasFeature, bool aUnlinkedFeature,
                              bool aUnlinkedLookup);
std::u16string ItemAddCaption(TItemAddPage aPage);
// The lookup kind the lookup page proposes for a new lookup of a feature with the tag.
int32_t PreselectedLookupKind(uint32_t aFeatureTag);

// Script page: aTag nothing for an invalid typed tag. "DFLT" is added at once with its default language
// system (aScript and aLanguage receive them, aFinished is set); another valid new tag adds nothing.
std::u16string ItemAddScriptNext(TOpenTypeFeatureSet& aSet, std::optional<uint32_t> aTag, bool& aFinished,
                                 TOpenTypeFeatureScript*& aScript, TOpenTypeFeatureLanguage*& aLanguage);
// Language page: with aScript nil the script aNewScriptTag (from the script page) is made along with
// the language; else the language joins aScript. DefaultLanguageTag is the default language system.
std::u16string ItemAddLanguageNext(TOpenTypeFeatureSet& aSet, uint32_t aNewScriptTag,
                                   std::optional<uint32_t> aTag, TOpenTypeFeatureScript*& aScript,
                                   TOpenTypeFeatureLanguage*& aLanguage);
// Feature page: the model's features whose tag aLanguage (nil: none) does not reference yet, by display
// name.
std::vector<TOpenTypeFeature*> ItemAddFeatureCandidates(const TOpenTypeFeatureSet& aSet,
                                                        const TOpenTypeFeatureLanguage* aLanguage);
// aExisting, else a new feature of aTag (nothing: an invalid typed tag); with aLanguage (a linked
// feature) the feature joins its features.
std::u16string ItemAddFeatureNext(TOpenTypeFeatureSet& aSet, TOpenTypeFeatureLanguage* aLanguage,
                                  TOpenTypeFeature* aExisting, std::optional<uint32_t> aTag,
                                  TOpenTypeFeature*& aFeature);
// Lookup page: the model's lookups that aFeature (nil: none) does not reference, by display name.
std::vector<TAbstractFeatureSetLookup*> ItemAddLookupCandidates(const TOpenTypeFeatureSet& aSet,
                                                                const TOpenTypeFeature* aFeature);
// aExisting, else a new lookup of aKind prepared for first use and put right behind position
// aSelectedIndex (when 0 or more). With aFeature (a linked lookup) the lookup joins its lookups and,
// when a right-to-left script uses the feature, takes the right-to-left flag.
TAbstractFeatureSetLookup* ItemAddLookupFinish(TOpenTypeFeatureSet& aSet, TOpenTypeFeature* aFeature,
                                               TAbstractFeatureSetLookup* aExisting, int32_t aKind,
                                               int32_t aSelectedIndex);

// Rename: the trimmed text becomes the lookup's name (or, without a lookup, the feature's); a name that
// is blank or another item's, letter case ignored, is refused and aOriginalName restored. A new feature
// name re-sorts the features.
inline constexpr std::u16string_view kUniqueNameMessage = u"Please provide a unique name.";
std::u16string RenameFeatureSetItem(TOpenTypeFeatureSet& aSet, TOpenTypeFeature* aFeature,
                                    TAbstractFeatureSetLookup* aLookup, std::u16string_view aText,
                                    const std::u16string& aOriginalName);

} // namespace qm
