/*
 * Checks the tree of scripts and language systems in a feature set: building, searching, removing
 * features, sorting, copying, and writing and reading project streams. A script keeps its default
 * language system in a slot of its own, apart from its list of languages, and many tests check
 * that both places are handled. Language systems point at features of the set, while stream
 * records and copies between sets carry the feature's position instead. The fixture therefore
 * renumbers the features after each one it adds, and tests add their features before they save,
 * load or assign.
 */
#include "layout/layout_test_bytes.h"

#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using layout_test::Int32Bytes;

// Copies the whole content from the start, whatever the current position, so a stream can be
// compared right after writing.
std::vector<uint8_t> StreamBytes(TMemoryStream& aStream) {
    return {aStream.Memory(), aStream.Memory() + aStream.Size()};
}

void AppendBytes(std::vector<uint8_t>& aBytes, const std::vector<uint8_t>& aMore) {
    aBytes.insert(aBytes.end(), aMore.begin(), aMore.end());
}

// The bytes, positioned at the start.
void FillStream(TMemoryStream& aStream, const std::vector<uint8_t>& aBytes) {
    // An empty vector may return a null data pointer, so nothing is written for it.
    if (!aBytes.empty()) {
        aStream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    }
    // Writing leaves the position at the end, where a loader would find nothing to read.
    aStream.SetPosition(0);
}

// The tag value of a four-character text.
uint32_t TagOf(const char* aTag) {
    // The first character goes into the lowest byte, so "latn" becomes 0x6E74616C. The cast to
    // uint8_t comes first because char may be signed: a byte such as 0xE9 would otherwise be
    // extended with ones and overwrite the other three characters.
    return static_cast<uint32_t>(static_cast<uint8_t>(aTag[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(aTag[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(aTag[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(aTag[3])) << 24;
}

class FeatureScripts : public ::testing::Test {
protected:
    // Static and given the set, so that a test can fill a second set in the same way.
    static TOpenTypeFeature* AddFeatureTo(TOpenTypeFeatureSet& aSet, const char* aTag) {
        auto feature = std::make_unique<TOpenTypeFeature>(&aSet, TOpenTypeFeatureTagRec(TagOf(aTag)));
        TOpenTypeFeature* result = feature.get();
        aSet.Features()->Add(std::move(feature));
        // Gives the features their current positions, on which saving and assigning rely.
        aSet.Features()->RebuildIds();
        return result;
    }
    TOpenTypeFeature* AddFeature(const char* aTag) { return AddFeatureTo(fSet, aTag); }
    // Returns the existing script if the tag is already there, so calling it twice does not make a
    // duplicate; a test that needs duplicates adds to the list directly.
    TOpenTypeFeatureScript* AddScript(const char* aTag) { return fSet.Scripts()->ForceByEnum(TagOf(aTag)); }

    TOpenTypeFeatureSet fSet{nullptr};
};

// Cleaning up goes from the inside out: the feature leaves the language system, the empty language
// system leaves the script, and the empty script leaves the list.
TEST_F(FeatureScripts, AScriptWithOnlyADefaultLanguageIsEmptyOnceItsLastFeatureGoes) {
    TOpenTypeFeature* kern = AddFeature("kern");
    TOpenTypeFeatureScript* latn = AddScript("latn");
    TOpenTypeFeatureLanguage* dflt = latn->ForceLanguage(DefaultLanguageTag);
    dflt->Features()->Add(kern);
    EXPECT_FALSE(latn->Empty());
    EXPECT_TRUE(latn->ContainsFeature(kern));

    dflt->RemoveFeature(kern);
    fSet.Scripts()->DeleteEmptyLanguages();
    EXPECT_EQ(latn->DefaultLanguage(), nullptr);
    EXPECT_TRUE(latn->Empty());
    // This deletes the script, so latn must not be used from here on.
    fSet.Scripts()->DeleteEmptyScripts();
    EXPECT_EQ(fSet.Scripts()->Count(), 0);
}

TEST_F(FeatureScripts, TheDefaultLanguageSystemIsNeverAnItemOfLanguages) {
    TOpenTypeFeatureScript* latn = AddScript("latn");
    TOpenTypeFeatureLanguage* dflt = latn->ForceLanguage(DefaultLanguageTag);
    EXPECT_EQ(latn->ForceLanguage(DefaultLanguageTag), dflt);
    // Through the list as well: a script's list hands out its script's default language system.
    EXPECT_EQ(latn->Languages()->ForceByEnum(DefaultLanguageTag), dflt);
    EXPECT_EQ(latn->Languages()->Count(), 0);
    EXPECT_TRUE(dflt->IsDefault());
    // The parent is the list although the list does not contain it. Code that goes from a language
    // system to its parent must not expect to find it among the items.
    EXPECT_EQ(dflt->Parent(), latn->Languages());
    EXPECT_EQ(dflt->Script(), latn);
    EXPECT_TRUE(latn->ContainsLanguage(DefaultLanguageTag));
    EXPECT_EQ(dflt->DisplayName(), u"Default");
}

TEST_F(FeatureScripts, ForceFindsTheFirstOfATagAndAddAppendsDuplicates) {
    TOpenTypeFeatureScript* latn = AddScript("latn");
    // Tags have four characters; shorter names are filled up with a blank, which is part of the
    // tag.
    const uint32_t trk = FeatureTag("TRK ");
    EXPECT_FALSE(latn->ContainsLanguage(trk));
    TOpenTypeFeatureLanguage* first = latn->ForceLanguage(trk);
    EXPECT_EQ(latn->ForceLanguage(trk), first);
    // Unlike ForceLanguage, this appends without looking for the tag first. The searches below
    // still return the earlier of the two.
    TOpenTypeFeatureLanguage* second = latn->AddLanguage(trk);
    EXPECT_NE(second, first);
    EXPECT_EQ(latn->Languages()->Count(), 2);
    EXPECT_EQ(latn->Languages()->FindByTag(TOpenTypeLanguageTag(trk)), first);
    EXPECT_EQ(latn->Languages()->FindByEnum(trk), first);
    EXPECT_EQ(latn->Languages()->FindByEnum(FeatureTag("DEU ")), nullptr);
    EXPECT_EQ(first->DisplayName(), u"Turkish (TRK)");
    EXPECT_EQ(latn->DisplayName(), u"Latin (latn)");
    EXPECT_EQ(AddScript("latn"), latn);
    EXPECT_EQ(fSet.Scripts()->FindByTag(TOpenTypeScriptTag(ScriptTag("latn"))), latn);
    EXPECT_EQ(fSet.Scripts()->FindByDisplayName(latn->DisplayName()), latn);
    EXPECT_EQ(latn->Languages()->FindByDisplayName(first->DisplayName()), first);
}

TEST_F(FeatureScripts, RemovingAFeatureDropsEveryReferenceToIt) {
    TOpenTypeFeature* kern = AddFeature("kern");
    TOpenTypeFeature* liga = AddFeature("liga");
    TOpenTypeFeatureScript* latn = AddScript("latn");
    TOpenTypeFeatureLanguage* trk = latn->ForceLanguage(FeatureTag("TRK "));
    // kern is entered twice with liga in between, so a removal that stops at the first match, or
    // skips an item after deleting one, would leave a reference behind.
    for (TOpenTypeFeature* feature : {kern, liga, kern}) {
        trk->Features()->Add(feature);
    }
    latn->ForceLanguage(DefaultLanguageTag)->Features()->Add(kern);
    EXPECT_TRUE(trk->ContainsFeature(TOpenTypeFeatureTagRec(FeatureTag("kern"))));

    // Called on the script list, so it has to reach the listed languages as well as the default
    // slot.
    fSet.Scripts()->RemoveFeature(kern);
    EXPECT_FALSE(latn->ContainsFeature(kern));
    ASSERT_EQ(trk->Features()->Count(), 1);
    EXPECT_EQ(trk->Features()->Items(0), liga);
    // The default language system is left in place without features; removing it is the separate
    // step DeleteEmptyLanguages.
    EXPECT_TRUE(latn->DefaultLanguage()->Empty());
}

// A language system has one required feature for each table kind. Removing rqd clears the GSUB one
// and must leave kern in GPOS untouched.
TEST_F(FeatureScripts, ARemovedFeatureIsNoLongerRequiredInEitherTable) {
    TOpenTypeFeature* rqd = AddFeature("rqd ");
    TOpenTypeFeature* kern = AddFeature("kern");
    TOpenTypeFeatureLanguage* dflt = AddScript("nko ")->ForceLanguage(DefaultLanguageTag);
    dflt->Features()->Add(rqd);
    dflt->Features()->Add(kern);
    dflt->SetRequiredFeature(TLayoutTableKind::ltkGSUB, rqd);
    dflt->SetRequiredFeature(TLayoutTableKind::ltkGPOS, kern);

    fSet.Scripts()->RemoveFeature(rqd);
    EXPECT_EQ(dflt->RequiredFeature(TLayoutTableKind::ltkGSUB), nullptr);
    EXPECT_EQ(dflt->RequiredFeature(TLayoutTableKind::ltkGPOS), kern);
}

TEST_F(FeatureScripts, ReferenceFeaturesCountsOncePerEntry) {
    TOpenTypeFeature* kern = AddFeature("kern");
    TOpenTypeFeatureScript* latn = AddScript("latn");
    latn->ForceLanguage(DefaultLanguageTag)->Features()->Add(kern);
    TOpenTypeFeatureLanguage* trk = latn->ForceLanguage(FeatureTag("TRK "));
    trk->Features()->Add(kern);
    trk->Features()->Add(kern);
    fSet.Scripts()->ReferenceFeatures();
    // One entry in the default language system plus two in TRK: the repeated entry counts again.
    EXPECT_EQ(kern->RefCount(), 3);
}

TEST_F(FeatureScripts, SortsByTagWithTheFirstCharacterMostSignificantAndKeepEqualTagsInOrder) {
    // Added directly, because ForceByEnum would return the first "arab" the second time and there
    // would be no equal tags to keep in order.
    for (const char* tag : {"latn", "arab", "DFLT", "cyrl", "arab"}) {
        fSet.Scripts()->Add(std::make_unique<TOpenTypeFeatureScript>(&fSet, TOpenTypeScriptTag(TagOf(tag))));
    }
    // The two "arab" scripts can be told apart only by address, so their pointers are kept before
    // sorting; they move from 1 and 4 to 1 and 2.
    TOpenTypeFeatureScript* firstArab = fSet.Scripts()->Items(1);
    TOpenTypeFeatureScript* secondArab = fSet.Scripts()->Items(4);
    fSet.Scripts()->SortByName();
    std::vector<std::u16string> order;
    for (TOpenTypeFeatureScript* script : *fSet.Scripts()) {
        order.push_back(ScriptCodeToTagText(script->Tag().Signature));
    }
    EXPECT_EQ(order, (std::vector<std::u16string>{u"DFLT", u"arab", u"arab", u"cyrl", u"latn"}));
    EXPECT_EQ(fSet.Scripts()->Items(1), firstArab);
    EXPECT_EQ(fSet.Scripts()->Items(2), secondArab);

    // Languages: a blank sorts before any letter, upper case before lower case; the default language
    // system stays out of the list.
    TOpenTypeFeatureScript* latn = fSet.Scripts()->FindByEnum(ScriptTag("latn"));
    TOpenTypeFeatureLanguage* dflt = latn->ForceLanguage(DefaultLanguageTag);
    // These tags show which character weighs most. Compared as plain numbers, "TRK " would come
    // before "DEU ": the last characters are equal blanks and K is below U. With the first
    // character weighed most, D comes before T.
    for (uint32_t tag : {FeatureTag("TRKa"), FeatureTag("TRK "), FeatureTag("DEU "), FeatureTag("TRKA")}) {
        latn->AddLanguage(tag);
    }
    fSet.Scripts()->SortScriptLanguagesByName();
    std::vector<uint32_t> tags;
    for (TOpenTypeFeatureLanguage* language : *latn->Languages()) {
        tags.push_back(language->Tag().Signature);
    }
    EXPECT_EQ(tags, (std::vector<uint32_t>{FeatureTag("DEU "), FeatureTag("TRK "), FeatureTag("TRKA"),
                                           FeatureTag("TRKa")}));
    EXPECT_EQ(latn->DefaultLanguage(), dflt);
}

TEST_F(FeatureScripts, FeatureFileOrderRanksDfltAndLatnBeforeSignedTagsAndTheDefaultLanguageFirst) {
    struct Entry {
        // Kept as text so that a byte of 0x80 or more can be written. The escape \xE9 ends there
        // because t is not a hex digit; a following letter from a to f would be read as part of
        // it.
        const char* script;
        uint32_t language;
    };
    // Given order, then the expected positions in feature-file order.
    // A script tag whose first byte is 0x80 or more is negative as a signed number: it comes first.
    const std::vector<Entry> given{
        {"latn", FeatureTag("TRK ")}, {"cyrl", DefaultLanguageTag},    {"DFLT", DefaultLanguageTag},
        {"arab", FeatureTag("URD ")}, {"latn", DefaultLanguageTag},    {"arab", DefaultLanguageTag},
        {"latn", FeatureTag("DEU ")}, {"\xE9tin", DefaultLanguageTag}, {"zyyy", DefaultLanguageTag}};
    // Each number is an index into given. Read out, the order is \xE9tin, DFLT, latn with default,
    // DEU and TRK, arab with default and URD, cyrl, zyyy. The negative tag precedes even DFLT, as
    // 0xE9 is -23 in a signed byte.
    const std::vector<int> expected{7, 2, 4, 6, 0, 5, 3, 1, 8};
    TLanguageSystems systems;
    for (const Entry& entry : given) {
        TOpenTypeFeatureScript* script = fSet.Scripts()->ForceByEnum(TagOf(entry.script));
        systems.Add(script->ForceLanguage(entry.language));
    }
    // Keeps the pointers in the given order, since SortByFea rearranges the list itself.
    const std::vector<TOpenTypeFeatureLanguage*> before(systems.begin(), systems.end());
    systems.SortByFea();
    ASSERT_EQ(systems.Count(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(systems.Items(static_cast<int32_t>(i)), before[static_cast<size_t>(expected[i])]) << i;
    }
}

TEST_F(FeatureScripts, ScriptInfoIsValidOnlyWithBothParts) {
    TScriptLanguageInfo info;
    EXPECT_FALSE(info.IsValid());
    info.Script = AddScript("latn");
    EXPECT_FALSE(info.IsValid());
    info.Language = info.Script->ForceLanguage(DefaultLanguageTag);
    EXPECT_TRUE(info.IsValid());
    info.Init();
    EXPECT_EQ(info.Script, nullptr);
    EXPECT_EQ(info.Language, nullptr);
}

TEST_F(FeatureScripts, AScriptRecordHoldsTheDefaultLanguageOnlyWhenThereIsOne) {
    // Comes first so that liga has position 1. At position 0 a reference that was never resolved
    // could look like a correct one.
    AddFeature("kern");
    TOpenTypeFeature* liga = AddFeature("liga");
    TOpenTypeFeatureScript* latn = AddScript("latn");
    TOpenTypeFeatureLanguage* trk = latn->ForceLanguage(FeatureTag("TRK "));
    trk->SetName(u"T");
    trk->Features()->Add(liga);

    // The language list: one language, a name of length 1, the letter T in two bytes, a 0, the
    // tag, one feature, and its position 1.
    std::vector<uint8_t> languageList = Int32Bytes({1, 1});
    AppendBytes(languageList, {u'T', 0});
    AppendBytes(languageList, Int32Bytes({0, static_cast<int32_t>(FeatureTag("TRK ")), 1, 1}));
    // The 0 after the script tag says that no default language system follows; the language list
    // comes straight after it.
    std::vector<uint8_t> without = Int32Bytes({static_cast<int32_t>(ScriptTag("latn")), 0});
    AppendBytes(without, languageList);

    TMemoryStream stream;
    latn->SaveToProjectStreamQM14(stream);
    EXPECT_EQ(StreamBytes(stream), without);

    latn->ForceLanguage(DefaultLanguageTag)->Features()->Add(liga);
    // Here the flag is 1, and the default language system sits between it and the list: two zeros,
    // its tag 0, one feature, position 1.
    std::vector<uint8_t> with = Int32Bytes({static_cast<int32_t>(ScriptTag("latn")), 1, 0, 0, 0, 1, 1});
    AppendBytes(with, languageList);
    TMemoryStream second;
    latn->SaveToProjectStreamQM14(second);
    EXPECT_EQ(StreamBytes(second), with);

    for (const std::vector<uint8_t>* bytes : {&without, &with}) {
        TMemoryStream input;
        FillStream(input, *bytes);
        // Built with an empty tag, so the tag checked below can only come from the stream.
        TOpenTypeFeatureScript read(&fSet, TOpenTypeScriptTag());
        read.LoadFromProjectStreamQM13(input, 12);
        // The record has to be read exactly to its end, because in a script list the next script
        // starts at the following byte.
        EXPECT_EQ(input.Position(), input.Size());
        EXPECT_EQ(read.Tag().Signature, ScriptTag("latn"));
        // Comparing addresses tells which of the two records this round is reading.
        EXPECT_EQ(read.DefaultLanguage() != nullptr, bytes == &with);
        ASSERT_EQ(read.Languages()->Count(), 1);
        TOpenTypeFeatureLanguage* language = read.Languages()->Items(0);
        EXPECT_EQ(language->Name(), u"T");
        EXPECT_EQ(language->Parent(), read.Languages());
        ASSERT_EQ(language->Features()->Count(), 1);
        // The script read belongs to the same set, so position 1 leads back to the very same
        // feature object.
        EXPECT_EQ(language->Features()->Items(0), liga);
        TMemoryStream again;
        read.SaveToProjectStreamQM14(again);
        EXPECT_EQ(StreamBytes(again), *bytes);
    }

    // A default language record naming another tag still gives the default language system.
    TMemoryStream odd;
    // The flag is 1 and the record names TRK, with no features and no listed languages. The place
    // in the record decides, not the tag: the result is the default language system and the list
    // stays empty.
    FillStream(odd, Int32Bytes({static_cast<int32_t>(ScriptTag("latn")), 1, 0, 0,
                                static_cast<int32_t>(FeatureTag("TRK ")), 0, 0}));
    TOpenTypeFeatureScript read(&fSet, TOpenTypeScriptTag());
    read.LoadFromProjectStreamQM13(odd, 12);
    ASSERT_NE(read.DefaultLanguage(), nullptr);
    EXPECT_TRUE(read.DefaultLanguage()->IsDefault());
    EXPECT_EQ(read.Languages()->Count(), 0);
}

TEST_F(FeatureScripts, ScriptListsRoundTripInOrder) {
    TOpenTypeFeature* kern = AddFeature("kern");
    for (const char* tag : {"latn", "arab", "DFLT"}) {
        TOpenTypeFeatureScript* script = fSet.Scripts()->ForceByEnum(TagOf(tag));
        script->ForceLanguage(FeatureTag("TRK "))->Features()->Add(kern);
        // A language system without features has to survive the round trip too.
        script->ForceLanguage(FeatureTag("DEU "));
    }
    // Gives a default language system to arab alone, so scripts with and without one stand next to
    // each other in the stream.
    fSet.Scripts()->Items(1)->ForceLanguage(DefaultLanguageTag)->Features()->Add(kern);
    TMemoryStream stream;
    fSet.Scripts()->SaveToProjectStream(stream);
    stream.SetPosition(0);
    TOpenTypeFeatureScriptList read(&fSet);
    // An item that is already there shows that loading replaces the content: the count below is 3,
    // not 4.
    read.Add(std::make_unique<TOpenTypeFeatureScript>(&fSet, TOpenTypeScriptTag(ScriptTag("cyrl"))));
    read.LoadFromProjectStream(stream, 12);
    ASSERT_EQ(read.Count(), 3);
    TMemoryStream again;
    read.SaveToProjectStream(again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(stream));
    EXPECT_EQ(read.Items(1)->Tag().Signature, ScriptTag("arab"));
    EXPECT_EQ(read.Items(1)->Languages()->Parent(), read.Items(1));
}

TEST_F(FeatureScripts, BadScriptAndLanguageRecordsRaiseClearErrors) {
    // With a single feature, 0 is the only valid position, so 1 and -1 are the nearest values
    // outside on either side.
    AddFeature("kern");
    const int32_t latn = static_cast<int32_t>(ScriptTag("latn"));
    const int32_t trk = static_cast<int32_t>(FeatureTag("TRK "));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::u16string message; // a part of the message
    };
    // The records read as script count, script tag, default flag, then language systems. The large
    // counts stand at the end of the data, so they have to be rejected by value. 0x40000000
    // entries of four bytes would come to 0 in 32-bit arithmetic and pass a size check made that
    // way.
    const std::vector<Case> cases{
        {"hostile script count", Int32Bytes({0x7FFFFFFF}), u"script count"},
        {"hostile language count", Int32Bytes({1, latn, 0, 0x40000000}), u"language count"},
        {"hostile feature count", Int32Bytes({1, latn, 0, 1, 0, 0, trk, 0x40000000}),
         u"feature reference count"},
        {"feature position 1 of 1", Int32Bytes({1, latn, 0, 1, 0, 0, trk, 1, 1}),
         u"Kerning feature index out of bounds (1)"},
        {"negative feature position", Int32Bytes({1, latn, 1, 0, 0, 0, 1, -1, 0}),
         u"Kerning feature index out of bounds (-1)"},
        {"default language in the list", Int32Bytes({1, latn, 0, 1, 0, 0, 0, 0}), u"default language system"},
        {"truncated", Int32Bytes({1, latn}), u""},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        FillStream(stream, c.bytes);
        TOpenTypeFeatureScriptList read(&fSet);
        // Reading without an exception is recorded as a failure and the loop goes on, so one bad
        // case does not hide the others.
        try {
            read.LoadFromProjectStream(stream, 12);
            ADD_FAILURE() << c.what << " was read";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(c.message), std::u16string::npos) << c.what;
        }
    }
}

TEST_F(FeatureScripts, AssignCopiesFromANumberedSetByPosition) {
    AddFeature("kern");
    TOpenTypeFeature* liga = AddFeature("liga");
    TOpenTypeFeatureScript* latn = AddScript("latn");
    latn->SetName(u"not copied");
    latn->ForceLanguage(DefaultLanguageTag)->Features()->Add(liga);
    TOpenTypeFeatureLanguage* trk = latn->ForceLanguage(FeatureTag("TRK "));
    trk->SetName(u"Turkish");
    trk->SetComment(u"c");
    trk->Features()->Add(liga);
    AddScript("arab");

    // The target needs the same features in the same order, since only positions carry over: liga
    // is item 1 in both sets.
    TOpenTypeFeatureSet target{nullptr};
    for (const char* tag : {"kern", "liga"}) {
        AddFeatureTo(target, tag);
    }
    target.Scripts()->Assign(*fSet.Scripts());
    ASSERT_EQ(target.Scripts()->Count(), 2);
    TOpenTypeFeatureScript* copy = target.Scripts()->Items(0);
    EXPECT_EQ(copy->Tag().Signature, ScriptTag("latn"));
    // The script's own name is not copied, while the name and comment of a language system are, as
    // checked below.
    EXPECT_EQ(copy->Name(), u"");
    EXPECT_EQ(target.Scripts()->Items(1)->Id234(), 1);
    ASSERT_NE(copy->DefaultLanguage(), nullptr);
    // The copy must point at the target's liga; a pointer into fSet would dangle once that set is
    // gone.
    EXPECT_EQ(copy->DefaultLanguage()->Features()->Items(0), target.Features()->Items(1));
    ASSERT_EQ(copy->Languages()->Count(), 1);
    TOpenTypeFeatureLanguage* trkCopy = copy->Languages()->Items(0);
    EXPECT_EQ(trkCopy->Name(), u"Turkish");
    EXPECT_EQ(trkCopy->Comment(), u"c");
    EXPECT_EQ(trkCopy->Parent(), copy->Languages());
    EXPECT_EQ(trkCopy->Features()->Items(0), target.Features()->Items(1));

    // Sharing by reference: the very objects, owned elsewhere.
    TOpenTypeFeatureLanguageList shared(&fSet, nullptr, true);
    shared.AssignByRef(*latn->Languages());
    // The script still holds these language systems, so an owning list would delete them a second
    // time.
    EXPECT_FALSE(shared.OwnsObjects());
    EXPECT_EQ(shared.Items(0), trk);
}

TEST_F(FeatureScripts, ALanguageSystemMovesIntoAndOutOfTheDefaultSlotWithItsFeatures) {
    TOpenTypeFeatureScript* script = AddScript("latn");
    TOpenTypeFeature* kern = AddFeature("kern");
    TOpenTypeFeatureLanguage* deu = script->AddLanguage(TagOf("DEU "));
    deu->Features()->Add(kern);
    TOpenTypeFeatureLanguage* stranger =
        fSet.Scripts()->ForceByEnum(TagOf("cyrl"))->AddLanguage(TagOf("SRB "));
    // Neither a language system of another script nor one while a default one exists moves.
    script->MakeDefaultLanguage(stranger);
    // Null is ignored in the same way, and the slot stays empty.
    script->MakeDefaultLanguage(nullptr);
    EXPECT_EQ(script->DefaultLanguage(), nullptr);
    // With no default language system there is nothing to move, and the result is null.
    EXPECT_EQ(script->DemoteDefaultLanguage(TagOf("URD ")), nullptr);
    // The object itself moves: the pointer stays the same, the list loses the item, and the slot
    // takes it.
    script->MakeDefaultLanguage(deu);
    EXPECT_EQ(script->DefaultLanguage(), deu);
    EXPECT_TRUE(deu->IsDefault());
    EXPECT_EQ(script->Languages()->Count(), 0);
    EXPECT_EQ(deu->Script(), script);
    TOpenTypeFeatureLanguage* trk = script->AddLanguage(TagOf("TRK "));
    // The slot is taken, so trk stays in the list and deu stays the default.
    script->MakeDefaultLanguage(trk);
    EXPECT_EQ(script->DefaultLanguage(), deu);
    // Back with another tag: the features stay, the slot is empty; the default tag is no tag for it.
    EXPECT_EQ(script->DemoteDefaultLanguage(DefaultLanguageTag), nullptr);
    EXPECT_EQ(script->DemoteDefaultLanguage(TagOf("URD ")), deu);
    EXPECT_EQ(script->DefaultLanguage(), nullptr);
    // Appended at the end: trk, refused earlier, is still item 0.
    EXPECT_EQ(script->Languages()->Items(1), deu);
    EXPECT_EQ(deu->Tag().Signature, TagOf("URD "));
    EXPECT_TRUE(deu->Features()->Contains(kern));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
