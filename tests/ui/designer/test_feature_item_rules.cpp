// The rules of the add wizard, the rename dialog, the tag dialog and the delete dialog over the small
// layout model of the feature tree's tests.

#include "ui/designer/feature_item_rules.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/naming_helpers.h"
#include "rtl/streams.h"
#include "ui/designer/featuresettree/feature_tree_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace feature_tree_test;

// Checks the rules behind the designer's dialogs directly on a small layout model, with no widgets
// involved. A rule takes the model and the user's input, and answers with a message, a result code
// or a list. An empty message means the input was accepted, and otherwise the model has to stay as
// it was, which several tests check by comparing its serialised bytes before and after. Most tests
// build their own TTreeSet, but steps within a test build on each other, so their order matters.
std::vector<uint8_t> Bytes(TOpenTypeFeatureSet& aSet) {
    TMemoryStream stream;
    aSet.SaveToProjectStreamEx(stream);
    return stream.ToBytes();
}

// Lists the tags in their stored order. The default language system is kept in a slot of its own
// and does not appear here, so a script with a default, DEU and TRK yields two tags.
std::vector<std::u16string> LanguageTags(const TOpenTypeFeatureScript* aScript) {
    std::vector<std::u16string> tags;
    for (const TOpenTypeFeatureLanguage* language : *aScript->Languages()) {
        tags.push_back(language->Tag().ToWideString());
    }
    return tags;
}

TEST(FeatureItemRules, ATypedTagHasOneToFourPrintableCharactersNotAllBlankAndIsPadded) {
    const struct {
        std::u16string_view Text;
        bool Valid;
        uint32_t Tag;
    } cases[] = {{u"ab", true, FeatureTag("ab  ")},
                 {u"abcd", true, FeatureTag("abcd")},
                 {u"a~ ", true, FeatureTag("a~  ")},
                 {u" x", true, FeatureTag(" x  ")},
                 {u"", false, 0},
                 {u"    ", false, 0},
                 {u"abcde", false, 0},
                 {u"\u00e9", false, 0},
                 {u"a\tb", false, 0}};
    // Short tags are filled up with blanks at the end, so "ab" equals "ab  ", while a leading
    // blank is kept as typed. Four blanks, five characters, a tab and a letter beyond ASCII give
    // no tag at all.
    for (const auto& c : cases) {
        const std::optional<uint32_t> tag = CustomTag(c.Text);
        EXPECT_EQ(tag.has_value(), c.Valid) << Utf16ToUtf8(c.Text);
        // The zeros in the refused rows are placeholders and are not compared.
        if (c.Valid && tag) {
            EXPECT_EQ(*tag, c.Tag) << Utf16ToUtf8(c.Text);
        }
    }
}

TEST(FeatureItemRules, TheKnownTagListsHoldTheTablesInTheirOrders) {
    const std::vector<TTagListEntry> scripts = WizardKnownScripts();
    const std::vector<TTagListEntry> languages = WizardKnownLanguages();
    const std::vector<TTagListEntry> features = WizardKnownFeatures();
    EXPECT_EQ(scripts.size(), 174u);
    EXPECT_EQ(languages.size(), 634u);
    const auto deprecated = std::count_if(KnownFeatureTable().begin(), KnownFeatureTable().end(),
                                          [](const TOpenTypeFeatureDesc& d) { return d.Deprecated; });
    EXPECT_GT(deprecated, 0);
    // The wizard leaves deprecated features out, so its list is the table's 250 entries less the
    // deprecated ones. The loop below makes sure that those left out are the right ones.
    EXPECT_EQ(features.size(), 250u - static_cast<size_t>(deprecated));
    for (const TTagListEntry& entry : features) {
        EXPECT_FALSE(IsFeatureDeprecated(entry.Tag)) << Utf16ToUtf8(entry.Text);
    }
    // Neighbours are compared the other way round by is_sorted, so entries that compare equal are
    // allowed next to each other.
    auto sortedBy = [](const std::vector<TTagListEntry>& aList, auto aCompare) {
        return std::is_sorted(
            aList.begin(), aList.end(),
            [&](const TTagListEntry& a, const TTagListEntry& b) { return aCompare(a.Text, b.Text) < 0; });
    };
    EXPECT_TRUE(sortedBy(scripts, AnsiCompareText));
    EXPECT_TRUE(sortedBy(languages, AnsiCompareText));
    // Features are ordered with a different comparison from scripts and languages. Sorting all
    // three lists alike would break one of these checks.
    EXPECT_TRUE(sortedBy(features, CompareStrLogical));
    EXPECT_EQ(scripts[static_cast<size_t>(IndexOfTag(scripts, ScriptTag("arab")))].Text, u"Arabic (arab)");

    // The tag dialog's lists differ from the wizard's: they keep the order of the tables instead
    // of sorting by text. The script list omits DFLT, which makes 173 out of 174.
    const std::vector<TTagListEntry> tagScripts = ChangeTagScripts();
    EXPECT_EQ(tagScripts.size(), 173u);
    EXPECT_EQ(IndexOfTag(tagScripts, ScriptTag("DFLT")), -1);
    std::vector<uint32_t> tableOrder;
    for (const TOpenTypeScriptDesc& desc : KnownScripts) {
        if (desc.Script.Signature != ScriptTag("DFLT")) {
            tableOrder.push_back(desc.Script.Signature);
        }
    }
    std::vector<uint32_t> listOrder;
    for (const TTagListEntry& entry : tagScripts) {
        listOrder.push_back(entry.Tag);
    }
    EXPECT_EQ(listOrder, tableOrder);
    const std::vector<TTagListEntry> tagLanguages = ChangeTagLanguages();
    ASSERT_EQ(tagLanguages.size(), 634u);
    EXPECT_EQ(tagLanguages.front().Tag, static_cast<uint32_t>(KnownLanguageTable().front().Language));
    const std::vector<TTagListEntry> tagFeatures = ChangeTagFeatures();
    // All 250 features are offered here, the deprecated ones included, unlike in the wizard.
    ASSERT_EQ(tagFeatures.size(), 250u);
    EXPECT_EQ(tagFeatures.back().Tag, static_cast<uint32_t>(KnownFeatureTable().back().Feature));
}

TEST(FeatureItemRules, TheWizardStartsOnThePageTheSelectionCallsFor) {
    // The start page is the one for the level below the deepest selected item: a feature leads to
    // lookups, a language to features, a script to languages, and no selection to scripts.
    // Unlinked items count too, and where an unlinked feature and an unlinked lookup are both
    // flagged, the lookup page wins.
    const struct {
        bool Script, Language, Feature, UnlinkedFeature, UnlinkedLookup;
        TItemAddPage Page;
        std::u16string_view Caption;
    } cases[] = {
        {true, true, true, false, false, TItemAddPage::ipLookup, u"Add Lookup"},
        {false, false, false, true, true, TItemAddPage::ipLookup, u"Add Lookup"},
        {true, true, false, false, false, TItemAddPage::ipFeature, u"Add Feature"},
        {false, false, false, true, false, TItemAddPage::ipFeature, u"Add Feature"},
        {true, false, false, false, false, TItemAddPage::ipLanguage, u"Add Language"},
        {false, false, false, false, false, TItemAddPage::ipScript, u"Add Script"},
    };
    for (const auto& c : cases) {
        const TItemAddPage page =
            ItemAddStartPage(c.Script, c.Language, c.Feature, c.UnlinkedFeature, c.UnlinkedLookup);
        EXPECT_EQ(page, c.Page);
        EXPECT_EQ(ItemAddCaption(page), c.Caption);
    }
}

TEST(FeatureItemRules, TheFeatureTagProposesTheLookupKind) {
    const struct {
        // A reference to an array of five accepts only literals of four characters plus the
        // terminating zero, so a tag of the wrong length does not compile.
        const char (&Tag)[5];
        int32_t Kind;
    } cases[] = {{"ss01", 13}, {"ss20", 13}, {"ss21", 1},  {"ornm", 13}, {"cv01", 11}, {"cv99", 11},
                 {"cv00", 1},  {"smcp", 11}, {"ruby", 11}, {"locl", 11}, {"liga", 14}, {"ccmp", 14},
                 {"calt", 15}, {"rclt", 15}, {"mkmk", 4},  {"mark", 3},  {"kern", 2},  {"vkrn", 2},
                 {"curs", 7},  {"cpsp", 1},  {"abcd", 1}};
    // The numbered families have exact bounds: ss01 to ss20 give 13 and cv01 to cv99 give 11,
    // while ss21 and cv00 fall through to 1, the same answer an unknown tag such as abcd gets.
    for (const auto& c : cases) {
        EXPECT_EQ(PreselectedLookupKind(FeatureTag(c.Tag)), c.Kind) << c.Tag;
    }
}

TEST(FeatureItemRules, AScriptTagChangeIsCheckedAgainstTheModel) {
    TTreeSet model;
    TOpenTypeFeatureScript* cyrl = model.Set->AddScript(TOpenTypeScriptTag(ScriptTag("cyrl")));
    // Two scripts that may not become DFLT, for different reasons: cyrl has a default language
    // system but also SRB, and grek has only ELL and no default.
    model.Set->AddLanguage(cyrl, TOpenTypeLanguageTag(DefaultLanguageTag));
    model.Set->AddLanguage(cyrl, TOpenTypeLanguageTag(FeatureTag("SRB ")));
    TOpenTypeFeatureScript* grek = model.Set->AddScript(TOpenTypeScriptTag(ScriptTag("grek")));
    model.Set->AddLanguage(grek, TOpenTypeLanguageTag(FeatureTag("ELL ")));
    const struct {
        TOpenTypeFeatureScript* Script;
        const char (&Tag)[5];
        TTagChangeResult Result;
        std::u16string_view Message;
    } refusals[] = {
        {model.Latn, "latn", TTagChangeResult::tcUnchanged, u""},
        {model.Latn, "DFLT", TTagChangeResult::tcRefused,
         u"A script with this tag already exist. Please provide a unique tag."},
        {model.Latn, "cyrl", TTagChangeResult::tcRefused,
         u"A script with this tag already exist. Please provide a unique tag."},
    };
    // A script's own tag counts as unchanged, not as a duplicate of itself, and comes without a
    // message. DFLT is refused here merely because the model already has that script.
    for (const auto& c : refusals) {
        const TTagChangeOutcome outcome = ChangeScriptTag(*model.Set, *c.Script, ScriptTag(c.Tag));
        EXPECT_EQ(outcome.Result, c.Result) << c.Tag;
        EXPECT_EQ(outcome.Message, c.Message) << c.Tag;
    }
    // With the existing DFLT gone the tag is free, so the refusals below can only come from the
    // rule about languages.
    model.Set->DeleteScript(model.Dflt);
    const std::u16string dfltMessage =
        u"The default script is only allowed in combination with a default language. No other languages are "
        u"allowed, so please first ensure the language requirement is fixed.";
    // A default language system and one other; no default language system.
    for (TOpenTypeFeatureScript* script : {cyrl, grek}) {
        const std::vector<uint8_t> kept = Bytes(*model.Set);
        const TTagChangeOutcome outcome = ChangeScriptTag(*model.Set, *script, ScriptTag("DFLT"));
        EXPECT_EQ(outcome.Result, TTagChangeResult::tcRefused);
        EXPECT_EQ(outcome.Message, dfltMessage);
        // A refusal must leave no trace, so the whole serialised model is compared and not just
        // the tag.
        EXPECT_EQ(Bytes(*model.Set), kept);
    }
    EXPECT_EQ(ChangeScriptTag(*model.Set, *model.Latn, ScriptTag("arab")).Result,
              TTagChangeResult::tcChanged);
    EXPECT_EQ(model.Latn->Tag().Signature, ScriptTag("arab"));
    // The changed script also moves to its sorted place: as arab it now stands before cyrl and
    // grek.
    EXPECT_EQ(model.Set->Scripts()->Items(0), model.Latn);
}

TEST(FeatureItemRules, ALanguageTagChangeMovesItInAndOutOfTheDefaultSlot) {
    TTreeSet model;
    const std::u16string exists = u"A language with this tag already exist. Please provide a unique tag.";
    EXPECT_EQ(ChangeLanguageTag(*model.Latn, *model.Deu, FeatureTag("DEU ")).Result,
              TTagChangeResult::tcUnchanged);
    // The default slot counts as a tag in use. It is occupied in this script, so DEU cannot become
    // the default until the slot has been emptied further down.
    EXPECT_EQ(ChangeLanguageTag(*model.Latn, *model.Deu, DefaultLanguageTag).Message, exists);
    EXPECT_EQ(ChangeLanguageTag(*model.Latn, *model.Deu, FeatureTag("TRK ")).Message, exists);
    EXPECT_EQ(ChangeLanguageTag(*model.Dflt, *model.DfltDefault, FeatureTag("URD ")).Message,
              u"The default script is only allowed in combination with a default language.");
    // The refused change must not have taken the language system out of its slot.
    EXPECT_EQ(model.Dflt->DefaultLanguage(), model.DfltDefault);

    // The default language system becomes "ABC ": into the list, sorted, the slot empty.
    EXPECT_EQ(ChangeLanguageTag(*model.Latn, *model.LatnDefault, FeatureTag("ABC ")).Result,
              TTagChangeResult::tcChanged);
    EXPECT_EQ(model.Latn->DefaultLanguage(), nullptr);
    EXPECT_EQ(LanguageTags(model.Latn), (std::vector<std::u16string>{u"ABC ", u"DEU ", u"TRK "}));
    // The language system is moved, not created anew, so its two features come along.
    EXPECT_EQ(model.LatnDefault->Features()->Count(), 2);
    // And "TRK " becomes the default one.
    EXPECT_EQ(ChangeLanguageTag(*model.Latn, *model.Trk, DefaultLanguageTag).Result,
              TTagChangeResult::tcChanged);
    EXPECT_EQ(model.Latn->DefaultLanguage(), model.Trk);
    EXPECT_TRUE(model.Trk->IsDefault());
    EXPECT_EQ(LanguageTags(model.Latn), (std::vector<std::u16string>{u"ABC ", u"DEU "}));
    // A plain change of another language system.
    EXPECT_EQ(ChangeLanguageTag(*model.Latn, *model.Deu, FeatureTag("URD ")).Result,
              TTagChangeResult::tcChanged);
    EXPECT_EQ(model.Deu->Tag().Signature, FeatureTag("URD "));
    // No expectation follows this call; it only has to complete on the model after all the moves
    // above.
    model.Set->UpdateReferenceCounters();
}

TEST(FeatureItemRules, AFeatureTagChangeRenamesOnlyForAKnownTag) {
    TTreeSet model;
    EXPECT_EQ(ChangeFeatureTag(*model.Set, *model.Ornm, FeatureTag("kern")).Message,
              u"A feature with this tag already exists. Please provide a unique tag.");
    EXPECT_EQ(ChangeFeatureTag(*model.Set, *model.Ornm, FeatureTag("ornm")).Result,
              TTagChangeResult::tcUnchanged);
    // A name of the user's own, to tell the two cases apart: the unknown tag zz01 leaves it alone,
    // while the known tag smcp replaces it with a name built from the tag, smcp1.
    model.Ornm->SetName(u"Mine");
    EXPECT_EQ(ChangeFeatureTag(*model.Set, *model.Ornm, FeatureTag("zz01")).Result,
              TTagChangeResult::tcChanged);
    EXPECT_EQ(model.Ornm->Name(), u"Mine");
    EXPECT_EQ(ChangeFeatureTag(*model.Set, *model.Ornm, FeatureTag("smcp")).Result,
              TTagChangeResult::tcChanged);
    EXPECT_EQ(model.Ornm->Name(), u"smcp1");
    EXPECT_TRUE(model.Set->Features()->HasUniqueName(model.Ornm));
}

TEST(FeatureItemRules, TheDeleteChoicesKeepTheirCodesWithoutTheSingleReference) {
    const TDeleteConfirmationOpts none;
    // With this option the first choice, deleting a single reference, is dropped from the list, so
    // every later choice moves up one position.
    const TDeleteConfirmationOpts noSingle{TDeleteConfirmationOpt::dcoNoSingleRefDelete};
    const TDeleteChoices lookup = DeleteChoices(TDeleteConfirmationType::dctLookup, none);
    EXPECT_EQ(lookup.Caption, u"How to delete lookup?");
    ASSERT_EQ(lookup.Items.size(), 3u);
    EXPECT_EQ(lookup.Items[0], u"Delete reference from feature");
    EXPECT_EQ(lookup.Preselected, 0);
    const TDeleteChoices lonely = DeleteChoices(TDeleteConfirmationType::dctLookup, noSingle);
    ASSERT_EQ(lonely.Items.size(), 2u);
    // Read through the preselected index, because that index refers to the shortened list and not
    // to the full one.
    EXPECT_EQ(lonely.Items[static_cast<size_t>(lonely.Preselected)],
              u"Delete lookup (Note: this will also remove all Chained Context subtables referencing this "
              u"lookup!)");
    const TDeleteChoices feature = DeleteChoices(TDeleteConfirmationType::dctFeature, none);
    EXPECT_EQ(feature.Caption, u"How to delete feature?");
    EXPECT_EQ(feature.Items,
              (std::vector<std::u16string>{u"Delete reference from language",
                                           u"Delete reference from all languages", u"Delete feature"}));
    const struct {
        int32_t Chosen;
        bool NoSingle;
        int32_t Decision;
    } cases[] = {{0, false, 0}, {1, false, 1},   {2, false, 2}, {0, true, 1},
                 {1, true, 2},  {-1, false, -1}, {-1, true, -1}};
    // The decision codes stay those of the full list. In the shortened list position 0 becomes
    // code 1 and position 1 becomes code 2. No choice, -1, must stay -1 in both lists; adding one
    // to it blindly would turn it into 0, the deletion of a reference.
    for (const auto& c : cases) {
        EXPECT_EQ(DeleteDecision(c.Chosen, c.NoSingle ? noSingle : none), c.Decision) << c.Chosen;
    }
}

TEST(FeatureItemRules, TheScriptAndLanguagePagesAddOnlyWhenTheyFinish) {
    TTreeSet model;
    TOpenTypeFeatureScript* script = nullptr;
    TOpenTypeFeatureLanguage* language = nullptr;
    // Starts as true so that the accepted arab script below has to clear it.
    bool finished = true;
    const std::vector<uint8_t> before = Bytes(*model.Set);
    EXPECT_EQ(ItemAddScriptNext(*model.Set, std::nullopt, finished, script, language),
              u"Please provide a valid script.");
    EXPECT_EQ(ItemAddScriptNext(*model.Set, ScriptTag("DFLT"), finished, script, language),
              u"This script already exists. Please provide another script.");
    // The script is accepted but not yet created: finished is false and the bytes are unchanged.
    // Leaving the wizard at this point therefore leaves no script without languages behind.
    EXPECT_EQ(ItemAddScriptNext(*model.Set, ScriptTag("arab"), finished, script, language), u"");
    EXPECT_FALSE(finished);
    EXPECT_EQ(Bytes(*model.Set), before);
    EXPECT_EQ(ItemAddLanguageNext(*model.Set, ScriptTag("arab"), std::nullopt, script, language),
              u"Please provide a valid language.");
    // This second step creates both the script and its language. The script pointer is null on
    // entry, so the script comes from the tag and is handed back through the pointer.
    EXPECT_EQ(ItemAddLanguageNext(*model.Set, ScriptTag("arab"), FeatureTag("URD "), script, language), u"");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->Tag().Signature, ScriptTag("arab"));
    EXPECT_EQ(model.Set->Scripts()->FindByEnum(ScriptTag("arab")), script);
    EXPECT_EQ(LanguageTags(script), std::vector<std::u16string>{u"URD "});
    // Only the requested language is added; a default language system is not created along with
    // it.
    EXPECT_EQ(script->DefaultLanguage(), nullptr);

    // Into a given script.
    const struct {
        TOpenTypeFeatureScript* Script;
        uint32_t Tag;
        std::u16string_view Message;
    } cases[] = {
        {model.Latn, DefaultLanguageTag,
         u"The default language already exists. Please provide another language."},
        {model.Latn, FeatureTag("DEU "), u"This language already exists. Please provide another language."},
        {model.Dflt, FeatureTag("URD "),
         u"The default script is only allowed in combination with a default language. No other languages are "
         u"allowed."},
        {script, DefaultLanguageTag, u""},
        {model.Latn, FeatureTag("AAA "), u""},
    };
    // The rows share the model, and one of them uses the arab script added above. There the
    // default language is accepted, because the slot is still empty.
    for (const auto& c : cases) {
        // The rule takes the script pointer by reference and could replace it, so a copy is passed
        // and compared afterwards.
        TOpenTypeFeatureScript* given = c.Script;
        TOpenTypeFeatureLanguage* added = nullptr;
        // The script tag is 0 because the given script decides where the language goes.
        EXPECT_EQ(ItemAddLanguageNext(*model.Set, 0, c.Tag, given, added), c.Message);
        EXPECT_EQ(given, c.Script);
        EXPECT_EQ(added != nullptr, c.Message.empty());
    }
    EXPECT_NE(script->DefaultLanguage(), nullptr);
    EXPECT_EQ(LanguageTags(model.Latn), (std::vector<std::u16string>{u"AAA ", u"DEU ", u"TRK "}));

    // DFLT completes at once, with its default language system.
    TTreeSet other;
    // The model's own DFLT must go first, or the tag would be refused as already existing.
    other.Set->DeleteScript(other.Dflt);
    script = nullptr;
    EXPECT_EQ(ItemAddScriptNext(*other.Set, ScriptTag("DFLT"), finished, script, language), u"");
    // DFLT may only hold the default language, so there is nothing left to ask and the language
    // page is skipped. Script and language are both handed back by this one call.
    EXPECT_TRUE(finished);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->DefaultLanguage(), language);
    EXPECT_EQ(other.Set->Scripts()->Items(0), script);
}

TEST(FeatureItemRules, TheFeaturePageOffersAndAddsFeaturesTheLanguageLacks) {
    TTreeSet model;
    const std::vector<TOpenTypeFeature*> candidates = ItemAddFeatureCandidates(*model.Set, model.Deu);
    // The candidates are the features of the set that this language does not link yet. Its kern is
    // missing from the list, and asking for a new kern is refused below for the same reason.
    EXPECT_EQ(candidates, (std::vector<TOpenTypeFeature*>{model.Liga, model.Ornm, model.Ss01}));
    TOpenTypeFeature* feature = nullptr;
    EXPECT_EQ(ItemAddFeatureNext(*model.Set, model.Deu, nullptr, std::nullopt, feature),
              u"Please provide a valid feature.");
    EXPECT_EQ(ItemAddFeatureNext(*model.Set, model.Deu, nullptr, FeatureTag("kern"), feature),
              u"This feature already exists. Please provide another feature.");
    // Choosing an existing feature links that very object to the language and needs no tag.
    EXPECT_EQ(ItemAddFeatureNext(*model.Set, model.Deu, model.Liga, std::nullopt, feature), u"");
    EXPECT_EQ(feature, model.Liga);
    EXPECT_TRUE(model.Deu->Features()->Contains(model.Liga));
    // A second kern, unlinked, is named apart from the first.
    EXPECT_EQ(ItemAddFeatureNext(*model.Set, nullptr, nullptr, FeatureTag("kern"), feature), u"");
    EXPECT_EQ(feature->Tag().Signature, FeatureTag("kern"));
    EXPECT_TRUE(model.Set->Features()->HasUniqueName(feature));
    EXPECT_FALSE(model.Deu->Features()->Contains(feature));
    std::vector<std::u16string> names;
    for (const TOpenTypeFeature* f : *model.Set->Features()) {
        names.push_back(f->Name());
    }
    // The new feature is sorted in by name and not simply appended.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const auto& a, const auto& b) { return CompareStrLogical(a, b) < 0; }));
}

TEST(FeatureItemRules, ANewLookupOfAnArabicFeatureLandsBehindTheSelectedOneRightToLeft) {
    TTreeSet model;
    // The right-to-left flag depends on the script a feature is reached from, so the feature has
    // to be linked to a language of the arab script before a lookup is added.
    TOpenTypeFeatureScript* arab = model.Set->AddScript(TOpenTypeScriptTag(ScriptTag("arab")));
    TOpenTypeFeatureLanguage* arabDefault =
        model.Set->AddLanguage(arab, TOpenTypeLanguageTag(DefaultLanguageTag));
    TOpenTypeFeature* arabKern = model.Set->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    arabDefault->Features()->Add(arabKern);
    EXPECT_EQ(PreselectedLookupKind(arabKern->Tag().Signature), 2);
    const std::vector<TAbstractFeatureSetLookup*> candidates =
        ItemAddLookupCandidates(*model.Set, model.Kern);
    // Only lookups that this feature does not use yet are offered, in the order of the lookup
    // list.
    EXPECT_EQ(candidates, (std::vector<TAbstractFeatureSetLookup*>{model.Liga1, model.Other, model.Ss01a}));

    // Without an existing lookup a new one of kind 2 is made. The last argument is the index of
    // the selected lookup: with 1 the new one lands at index 2 and the lookup at 1 stays put.
    TAbstractFeatureSetLookup* added = ItemAddLookupFinish(*model.Set, arabKern, nullptr, 2, 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetLookupType(), 2);
    EXPECT_EQ(model.Set->Lookups()->IndexOf(added), 2);
    EXPECT_EQ(model.Set->Lookups()->Items(1), model.Liga1);
    EXPECT_TRUE(added->Flags() & lfRightToLeft);
    // A new lookup comes with one subtable, not empty.
    EXPECT_EQ(added->SubTables().Count(), 1);
    EXPECT_TRUE(model.Set->Lookups()->HasUniqueName(added));
    EXPECT_EQ(model.LookupsOf(arabKern), std::vector<TAbstractFeatureSetLookup*>{added});
    // An existing lookup chosen for it takes the flag too; a latin feature leaves it.
    EXPECT_EQ(ItemAddLookupFinish(*model.Set, arabKern, model.Other, 0, -2), model.Other);
    EXPECT_TRUE(model.Other->Flags() & lfRightToLeft);
    TAbstractFeatureSetLookup* latin = ItemAddLookupFinish(*model.Set, model.Liga, nullptr, 15, -2);
    EXPECT_FALSE(latin->Flags() & lfRightToLeft);
    // With -2 as the position the new lookup goes to the end of the list.
    EXPECT_EQ(model.Set->Lookups()->IndexOf(latin), model.Set->Lookups()->Count() - 1);
    EXPECT_TRUE(latin->IsChainedContext());
    // Unlinked: in the list only.
    TAbstractFeatureSetLookup* unlinked = ItemAddLookupFinish(*model.Set, nullptr, nullptr, 1, -2);
    EXPECT_EQ(unlinked->GetLookupType(), 1);
    model.Set->UpdateReferenceCounters();
}

// The typed text is trimmed first and then compared without regard to case: " Kern2 " is refused
// because of kern2, and " kernA " is stored as kernA. An item's own current name is accepted,
// since it does not clash with itself. Blank text and a taken name share one message.
TEST(FeatureItemRules, ARenameRefusesABlankOrTakenNameAndKeepsTheOldOne) {
    TTreeSet model;
    const struct {
        bool Lookup;
        std::u16string_view Text;
        bool Accepted;
        std::u16string_view Name;
    } cases[] = {
        {true, u"KERN2", false, u"kern1"}, {true, u" Kern2 ", false, u"kern1"},
        {true, u"   ", false, u"kern1"},   {true, u" kernA ", true, u"kernA"},
        {true, u"kern1", true, u"kern1"},  {false, u"LIGA", false, u"kern"},
        {false, u"", false, u"kern"},      {false, u"akern", true, u"akern"},
    };
    for (const auto& c : cases) {
        // The name before the edit is passed along as the one to keep when the text is refused.
        const std::u16string original = c.Lookup ? model.Kern1->Name() : model.Kern->Name();
        const std::u16string message =
            c.Lookup ? RenameFeatureSetItem(*model.Set, nullptr, model.Kern1, c.Text, original)
                     : RenameFeatureSetItem(*model.Set, model.Kern, nullptr, c.Text, original);
        EXPECT_EQ(message.empty(), c.Accepted) << Utf16ToUtf8(c.Text);
        EXPECT_EQ(c.Lookup ? model.Kern1->Name() : model.Kern->Name(), c.Name) << Utf16ToUtf8(c.Text);
        if (!c.Accepted) {
            EXPECT_EQ(message, kUniqueNameMessage);
        }
        // Both names are put back after each row, so that an accepted one such as kernA cannot
        // influence the next.
        model.Kern1->SetName(u"kern1");
        model.Kern->SetName(u"kern");
    }
    // A renamed feature takes its place in natural order.
    RenameFeatureSetItem(*model.Set, nullptr, nullptr, u"x", u"");
    RenameFeatureSetItem(*model.Set, model.Ornm, nullptr, u"aaa", u"ornm");
    EXPECT_EQ(model.Set->Features()->Items(0), model.Ornm);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
