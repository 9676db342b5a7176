// Feature parameters: the project form and its older form, reading cvNN tables, collecting name records
// (ProcessNaming), the stylistic set and character variant holders, the name ids of a writing pass and
// the parsers' parameter blocks.

#include "layout/model/feature_params.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/character_selection.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include "layout/layout_test_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace qm;
using qm::layout_test::Int32Bytes;
using qm::layout_test::Words;

namespace QM_UNITY_ID {
namespace {

std::vector<uint8_t> FeatureParamsStreamBytes(TMemoryStream& aStream) {
    return aStream.ToBytes();
}

// Two parameter sets count as equal in these tests when this form is equal byte for byte. What the
// form leaves out, such as the name ids, therefore has to be checked field by field.
std::vector<uint8_t> SavedFeatureParams(const TFeatureParams& aParams) {
    TMemoryStream stream;
    aParams.SaveToProjectStream(stream);
    return FeatureParamsStreamBytes(stream);
}

void AppendFeatureParamsBytes(std::vector<uint8_t>& aTo, const std::vector<uint8_t>& aBytes) {
    aTo.insert(aTo.end(), aBytes.begin(), aBytes.end());
}

// A name list record of the project form with the text's UTF-16 code units.
std::vector<uint8_t> NameListRecord(const std::vector<TNameInfo>& aEntries) {
    // The list takes over a new copy of each entry, so the caller's entries can be temporaries.
    // With no entries this still yields the record of an empty list.
    TNameInfoList list;
    for (const TNameInfo& entry : aEntries) {
        list.Add(std::make_unique<TNameInfo>(entry.LanguageID, entry.NameID, entry.NameString));
    }
    TMemoryStream stream;
    list.SaveToStream(stream);
    return stream.ToBytes();
}

// Parameters with every stored part filled: size values and two menu names, two set names, and names
// and characters on cv01 and cv99.
void FillFeatureParams(TFeatureParams& aParams) {
    // The size values are distinct, so a swapped pair of fields shows up in the saved words.
    TFeatureParamOpticalSize& size = *aParams.OTLFFeatureParamOpticalSize();
    size.DesignSize = 100;
    size.SubfamilyValue = 3;
    size.RangeStartAfter = 80;
    size.RangeEndAt = 139;
    // The size has just one kind of name, and the second argument is not kept: the entry is stored
    // with NameID 0. The sets below use the same argument as the set number.
    size.AddNaming(1033, 0, u"Caption");
    size.AddNaming(1031, 0, u"Beschriftung");
    aParams.OTLFFeatureParamStylisticSets()->AddNaming(1033, 1, u"Alternate a");
    aParams.OTLFFeatureParamStylisticSets()->AddNaming(1031, 20, u"Anderes z");
    TCharacterVariants& variants = *aParams.OTLFFeatureParamCharacterVariants()->Items();
    // Items counts from 0, so Items(0) is cv01 and Items(98) is cv99. In a variant's names the
    // NameID is a role: 1 for the label, 100 + k for parameter label k, so 100 is the first
    // parameter.
    variants.Items(0)->Names()->AddName(1033, 1, u"Label");
    variants.Items(0)->Names()->AddName(1033, 100, u"First");
    variants.Items(0)->Characters()->Add(0x61);
    // The highest Unicode code point needs three bytes in the font table, so it also shows whether
    // a character is cut to 16 bits.
    variants.Items(98)->Characters()->Add(0x10FFFF);
}

TEST(FeatureParamsProject, RoundTripsTheStoredContentWithBigEndianSizeValues) {
    TFeatureParams params;
    FillFeatureParams(params);
    // Neither the name ids nor the reading state are stored.
    params.OTLFFeatureParamOpticalSize()->UISubfamilyNameID = 300;
    params.OTLFFeatureParamStylisticSets()->Ids()->SetItems(0, 400);
    params.OTLFFeatureParamCharacterVariants()->Items()->Items(0)->FeatUiLabelNameId = 500;
    params.OTLFFeatureParamCharacterVariants()->Items()->Items(0)->IsAvailable = true;

    const std::vector<uint8_t> saved = SavedFeatureParams(params);
    ASSERT_GE(saved.size(), 8u);
    // The project form opens with four 16-bit words, high byte first: 100 is 00 64 and 139 is 00
    // 8B. The subfamily name id, which the font table has between the subfamily and the range, is
    // absent here.
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 8), Words({100, 3, 80, 139}));

    TFeatureParams loaded;
    // Loading must replace the held names. If it added to them, the sets would end up with three
    // entries instead of the two counted below.
    loaded.OTLFFeatureParamStylisticSets()->AddNaming(1033, 5, u"dropped by the load");
    TBytesStream stream(saved);
    loaded.LoadFromProjectStream(stream);
    // The load has to stop exactly where the save stopped, or anything stored behind the block
    // would be read from the wrong place.
    EXPECT_EQ(stream.Position(), stream.Size());
    // Saving the loaded set again covers the texts and characters that the single checks below
    // leave out.
    EXPECT_EQ(SavedFeatureParams(loaded), saved);

    const TFeatureParamOpticalSize& size = *loaded.OTLFFeatureParamOpticalSize();
    EXPECT_EQ(size.DesignSize, 100);
    EXPECT_EQ(size.SubfamilyValue, 3);
    EXPECT_EQ(size.RangeStartAfter, 80);
    EXPECT_EQ(size.RangeEndAt, 139);
    EXPECT_EQ(size.UISubfamilyNameID, 0);
    ASSERT_EQ(size.Names()->Count(), 2);
    EXPECT_EQ(size.Names()->Items(1)->NameString, u"Beschriftung");
    EXPECT_EQ(loaded.OTLFFeatureParamStylisticSets()->Names()->Count(), 2);
    // An id of -1 means that the set has no id yet. The 400 set before saving must not come back.
    EXPECT_EQ(loaded.OTLFFeatureParamStylisticSets()->Ids()->Items(0), -1);
    const TCharacterVariant& cv01 = *loaded.OTLFFeatureParamCharacterVariants()->Items()->Items(0);
    EXPECT_EQ(cv01.Names()->Count(), 2);
    EXPECT_EQ(cv01.FeatUiLabelNameId, 0);
    EXPECT_FALSE(cv01.IsAvailable);
    EXPECT_EQ(loaded.OTLFFeatureParamCharacterVariants()->Items()->Items(98)->Characters()->Items(0),
              0x10FFFF);
}

TEST(FeatureParamsProject, AssignCopiesAndClearEmptiesEveryStoredPart) {
    TFeatureParams params;
    FillFeatureParams(params);
    // The name id belongs to one font, so Assign leaves it behind: the copy keeps its own 0 while
    // the source holds 300.
    params.OTLFFeatureParamOpticalSize()->UISubfamilyNameID = 300;
    TFeatureParams copy;
    copy.Assign(params);
    EXPECT_EQ(SavedFeatureParams(copy), SavedFeatureParams(params));
    EXPECT_EQ(copy.OTLFFeatureParamOpticalSize()->UISubfamilyNameID, 0);
    // Self-assignment must not clear the target before reading from it, which would lose the
    // content.
    copy.Assign(copy);
    EXPECT_EQ(SavedFeatureParams(copy), SavedFeatureParams(params));
    params.Clear();
    // After Clear the saved form equals that of a new object, although the name id, which is not
    // stored, survives with its 300.
    EXPECT_EQ(SavedFeatureParams(params), SavedFeatureParams(TFeatureParams()));
    EXPECT_EQ(params.OTLFFeatureParamOpticalSize()->UISubfamilyNameID, 300);
}

TEST(FeatureParamsProject, ABlockCutShortOrAHostileCountRaisesAReadError) {
    TFeatureParams params;
    FillFeatureParams(params);
    const std::vector<uint8_t> saved = SavedFeatureParams(params);
    // The cuts fall at different depths: 0 and 1 inside the first size value, 7 inside the fourth,
    // and 12 just behind the 32-bit count of the size names, which then promises two entries with
    // no bytes left. The last cut lacks a single byte.
    for (size_t cut : {size_t(0), size_t(1), size_t(7), size_t(12), saved.size() / 2, saved.size() - 1}) {
        SCOPED_TRACE(cut);
        TFeatureParams loaded;
        TBytesStream stream(std::vector<uint8_t>(saved.begin(), saved.begin() + cut));
        EXPECT_THROW(loaded.LoadFromProjectStream(stream), EReadError);
    }
    // The size values are valid, but the name count that follows claims 2147483647 entries and
    // only two more numbers exist. The load has to end in the same read error as a short block,
    // not in an attempt to make room for that many entries.
    std::vector<uint8_t> hostile = Words({100, 3, 80, 139});
    AppendFeatureParamsBytes(hostile, Int32Bytes({0x7FFFFFFF, 1033, 0}));
    TFeatureParams loaded;
    TBytesStream stream(hostile);
    EXPECT_THROW(loaded.LoadFromProjectStream(stream), EReadError);
}

// The older form: flag byte, size values, size names, flag byte, set names, flag byte, marker word.
std::vector<uint8_t> OlderFeatureParamsBlock(uint16_t aMarker, bool aWithVariants) {
    // A flag byte of 1 stands in front of the size, the sets and the variants. The marker word
    // comes after the third flag and decides whether variant data follows.
    std::vector<uint8_t> bytes{1};
    AppendFeatureParamsBytes(bytes, Words({120, 2, 90, 140}));
    AppendFeatureParamsBytes(bytes, NameListRecord({TNameInfo(1033, 0, u"Text")}));
    bytes.push_back(1);
    AppendFeatureParamsBytes(bytes, NameListRecord({TNameInfo(1033, 4, u"Set four")}));
    bytes.push_back(1);
    AppendFeatureParamsBytes(bytes, Words({aMarker}));
    if (aWithVariants) {
        // The variants have no count of their own, so each of the 99 must be written. Each one is
        // a name list, a character count of 1 and one character that tells the variants apart:
        // 0x100 + i, so cv05 with index 4 gets 0x104.
        for (int32_t i = 0; i < kCharacterVariantCount; ++i) {
            AppendFeatureParamsBytes(bytes, NameListRecord({TNameInfo(1033, 1, u"cv")}));
            AppendFeatureParamsBytes(bytes, Int32Bytes({1, 0x100 + i}));
        }
    }
    return bytes;
}

TEST(FeatureParamsProject, TheOlderFormReadsTheVariantsOnlyAfterItsMarker) {
    struct Case {
        uint16_t Marker;
        bool WithVariants;
        int32_t ExpectedCv05Characters; // what cv05 holds afterwards
    };
    // The first case has the marker and the variant data. The other two have a different word,
    // once zero and once not, and the stream ends right behind it, so trying to read variants
    // there would run out of bytes.
    for (const Case& c :
         {Case{kFeatureParamsVariantsMarker, true, 1}, Case{0x0000, false, 2}, Case{0x04DD, false, 2}}) {
        SCOPED_TRACE(c.Marker);
        TFeatureParams params;
        // Without the marker the variants keep what they held.
        TCharacterVariant& cv05 = *params.OTLFFeatureParamCharacterVariants()->Items()->Items(4);
        // Two characters are put in beforehand and the stream brings one, so the count alone tells
        // the outcomes apart: 1 means replaced, 2 means left as it was.
        cv05.Characters()->Add(7);
        cv05.Characters()->Add(8);
        params.OTLFFeatureParamStylisticSets()->AddNaming(1033, 9, u"replaced");
        TBytesStream stream(OlderFeatureParamsBlock(c.Marker, c.WithVariants));
        params.LoadFromProjectStreamQM13(stream);
        // This holds for each case: a word that is not the marker is still consumed.
        EXPECT_EQ(stream.Position(), stream.Size());
        EXPECT_EQ(params.OTLFFeatureParamOpticalSize()->DesignSize, 120);
        EXPECT_EQ(params.OTLFFeatureParamOpticalSize()->RangeEndAt, 140);
        // Unlike the variants, the set names are replaced whatever the marker is: set 9 from above
        // is gone and only set 4 from the stream remains.
        ASSERT_EQ(params.OTLFFeatureParamStylisticSets()->Names()->Count(), 1);
        EXPECT_EQ(params.OTLFFeatureParamStylisticSets()->Names()->Items(0)->NameID, 4);
        EXPECT_EQ(cv05.Characters()->Count(), c.ExpectedCv05Characters);
        if (c.WithVariants) {
            EXPECT_EQ(cv05.Characters()->Items(0), 0x104);
        }
    }
    // A new set read without the marker has 99 empty variants.
    TFeatureParams fresh;
    TBytesStream stream(OlderFeatureParamsBlock(0, false));
    fresh.LoadFromProjectStreamQM13(stream);
    for (int32_t i = 0; i < kCharacterVariantCount; ++i) {
        EXPECT_FALSE(fresh.OTLFFeatureParamCharacterVariants()->IncludesCharacterVariant(i));
    }
    // The marker word itself may not be cut off.
    std::vector<uint8_t> cut = OlderFeatureParamsBlock(0, false);
    // One byte of the two-byte marker is left. That has to raise an error and must not pass for a
    // block without variants.
    cut.pop_back();
    TBytesStream cutStream(cut);
    EXPECT_THROW(fresh.LoadFromProjectStreamQM13(cutStream), EReadError);
}

// The cvNN table feaLib builds for a label, two parameter labels and the characters U+0061, U+10FFFF.
const std::vector<uint8_t> kCharacterVariantTable = {0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00,
                                                     0x00, 0x00, 0x02, 0x01, 0x03, 0x00, 0x02,
                                                     0x00, 0x00, 0x61, 0x10, 0xff, 0xff};

TEST(FeatureParamsFont, ACharacterVariantTableIsReadIntoItsItem) {
    TFeatureParamCharacterVariants variants;
    std::vector<uint8_t> bytes = kCharacterVariantTable;
    bytes.push_back(0xEE); // what follows the table stays unread
    TOpenTypeFeatureFontStream stream(bytes);
    // The index counts from 0, so 6 is cv07. The table is seven 16-bit words, 14 bytes, followed
    // by three bytes per character: 14 + 2 * 3 = 20, which is where the stream must stop.
    variants.LoadFeatureParamsFromStream(6, stream);
    EXPECT_EQ(stream.Position(), 20);
    const TCharacterVariant& cv07 = *variants.Items()->Items(6);
    EXPECT_TRUE(cv07.IsAvailable);
    EXPECT_EQ(cv07.FeatUiLabelNameId, 0x102);
    EXPECT_EQ(cv07.FeatUiTooltipNameId, 0);
    EXPECT_EQ(cv07.SampleTextNameId, 0);
    EXPECT_EQ(cv07.NumberOfNamedParameters, 2);
    // Only the first parameter id is stored. The others follow it without a gap, so two parameters
    // from 0x103 use 0x103 and 0x104.
    EXPECT_EQ(cv07.FirstParamUiLabelNamedId, 0x103);
    EXPECT_TRUE(cv07.Characters()->Matches(TIntegerList({0x61, 0x10FFFF})));
    // Writing the item gives back the same 20 bytes, without the extra byte that stood behind the
    // table.
    EXPECT_EQ(cv07.FontTable(), kCharacterVariantTable);
}

TEST(FeatureParamsFont, ACutCharacterVariantTableRaisesAndLeavesTheItemAlone) {
    // 0 and 1 cut the format word, 9 the parameter count and 13 the character count. 14 leaves a
    // complete head that announces two characters with none following, 16 stops inside the first
    // character and 19 one byte before the end of the second.
    for (size_t cut : {size_t(0), size_t(1), size_t(9), size_t(13), size_t(14), size_t(16), size_t(19)}) {
        SCOPED_TRACE(cut);
        TFeatureParamCharacterVariants variants;
        TOpenTypeFeatureFontStream stream(std::span<const uint8_t>(kCharacterVariantTable.data(), cut));
        EXPECT_THROW(variants.LoadFeatureParamsFromStream(0, stream), EOTLFTableReaderException);
        // The item may only change once the whole table has been read. A label id kept from a
        // broken table would make the item collect name records later on.
        const TCharacterVariant& cv01 = *variants.Items()->Items(0);
        EXPECT_FALSE(cv01.IsAvailable);
        EXPECT_EQ(cv01.FeatUiLabelNameId, 0);
        EXPECT_TRUE(cv01.IsEmpty());
    }
    // A character count far beyond the bytes is refused before anything is read.
    std::vector<uint8_t> hostile = Words({0, 256, 0, 0, 0, 0, 0xFFFF});
    TFeatureParamCharacterVariants variants;
    TOpenTypeFeatureFontStream stream(hostile);
    // The message is compared too, which EXPECT_THROW cannot do. It names the feature by number,
    // so index 11 appears as cv12.
    try {
        variants.LoadFeatureParamsFromStream(11, stream);
        ADD_FAILURE() << "a character count beyond the table was read";
    } catch (const EOTLFTableReaderException& e) {
        EXPECT_EQ(e.Message(),
                  u"Failed to read FeatureParams of cv12: CharCount 65535 exceeds the 0 bytes left");
    }
    // Valid indexes run from 0 to 98. An index outside them raises an argument error, which
    // differs from the error for a bad table.
    EXPECT_THROW(variants.LoadFeatureParamsFromStream(99, stream), EArgumentOutOfRangeException);
}

// A set as a font read leaves it: cv02 with label 300, tooltip 301, sample 302 and three parameter
// labels from 310; ss05 with UINameID 300 too; a size menu name 320.
void ReadFeatureParamsIds(TFeatureParams& aParams) {
    TCharacterVariant& cv02 = *aParams.OTLFFeatureParamCharacterVariants()->Items()->Items(1);
    cv02.FeatUiLabelNameId = 300;
    cv02.FeatUiTooltipNameId = 301;
    cv02.SampleTextNameId = 302;
    // Three parameters from 310 claim the ids 310, 311 and 312.
    cv02.NumberOfNamedParameters = 3;
    cv02.FirstParamUiLabelNamedId = 310;
    cv02.IsAvailable = true;
    aParams.OTLFFeatureParamStylisticSets()->Ids()->SetItems(4, 300);
    // A subfamily other than 0 is needed here, since the size refuses menu names without one even
    // when the id matches.
    aParams.OTLFFeatureParamOpticalSize()->SubfamilyValue = 1;
    aParams.OTLFFeatureParamOpticalSize()->UISubfamilyNameID = 320;
}

TEST(FeatureParamsNaming, EveryHolderCollectsTheRecordsItsIdsName) {
    struct Case {
        int32_t NameID;
        bool Taken;
        int32_t Cv02Role;  // 0: not added to cv02
        int32_t SetNumber; // 0: not added to the sets
        // Whether the size collects the record as a menu name.
        bool BySize;
    };
    // Id 300 belongs to both cv02 and ss05, and both must get the text. 312 becomes role 100 +
    // (312 - 310) = 102, while 309 and 313 lie just outside the run. 0 must not match the ids left
    // at 0, and 65535 must not match the -1 of a set without an id, which has the same low 16
    // bits.
    const Case cases[] = {
        {300, true, 1, 5, false},    {301, true, 2, 0, false},   {302, true, 3, 0, false},
        {310, true, 100, 0, false},  {312, true, 102, 0, false}, {313, false, 0, 0, false},
        {309, false, 0, 0, false},   {320, true, 0, 0, true},    {0, false, 0, 0, false},
        {65535, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.NameID);
        TFeatureParams params;
        ReadFeatureParamsIds(params);
        EXPECT_EQ(params.ProcessNaming(1036, c.NameID, u"texte"), c.Taken);
        const TNameInfoList& cv02 = *params.OTLFFeatureParamCharacterVariants()->Items()->Items(1)->Names();
        ASSERT_EQ(cv02.Count(), c.Cv02Role != 0 ? 1 : 0);
        if (c.Cv02Role != 0) {
            // The font's name id is replaced by the role on collecting, so the entry no longer
            // depends on the font's numbering. Language and text are kept as they came.
            EXPECT_EQ(cv02.Items(0)->NameID, c.Cv02Role);
            EXPECT_EQ(cv02.Items(0)->LanguageID, 1036);
            EXPECT_EQ(cv02.Items(0)->NameString, u"texte");
        }
        EXPECT_EQ(params.OTLFFeatureParamStylisticSets()->IncludesStylisticSet(5), c.SetNumber == 5);
        EXPECT_EQ(params.OTLFFeatureParamStylisticSets()->Names()->Count(), c.SetNumber != 0 ? 1 : 0);
        EXPECT_EQ(params.OTLFFeatureParamOpticalSize()->Names()->Count(), c.BySize ? 1 : 0);
        // The other 98 variants still have their ids at 0 and must stay empty, also for the record
        // with id 0.
        for (int32_t i = 0; i < kCharacterVariantCount; ++i) {
            if (i != 1) {
                EXPECT_TRUE(params.OTLFFeatureParamCharacterVariants()->Items()->Items(i)->IsEmpty());
            }
        }
    }
}

TEST(FeatureParamsNaming, LanguagesAddUpPerHolderAndOnlyTheVariantsTakeRepeats) {
    TFeatureParams params;
    ReadFeatureParamsIds(params);
    // 1033 comes twice, so a holder that refuses repeats ends with two entries and one that takes
    // them ends with three.
    for (int32_t language : {1033, 1031, 1033}) {
        params.ProcessNaming(language, 300, u"name");
        params.ProcessNaming(language, 320, u"menu");
    }
    // The variants have no duplicate check; a set keeps one text per language and set, the size one
    // per language.
    EXPECT_EQ(params.OTLFFeatureParamCharacterVariants()->Items()->Items(1)->Names()->Count(), 3);
    EXPECT_EQ(params.OTLFFeatureParamStylisticSets()->Names()->Count(), 2);
    EXPECT_EQ(params.OTLFFeatureParamOpticalSize()->Names()->Count(), 2);
    // The size takes no menu name without a subfamily.
    params.OTLFFeatureParamOpticalSize()->SubfamilyValue = 0;
    // 1036 has no menu name yet and 320 is the right id, so the refusal can only come from the
    // subfamily being 0.
    EXPECT_FALSE(params.OTLFFeatureParamOpticalSize()->ProcessNaming(1036, 320, u"menu"));
    // Each set whose id the record carries gets it; the result is the last set's.
    TFeatureParamStylisticSets sets;
    // The indexes 2 and 7 stand for the sets 3 and 8, which share one id.
    sets.Ids()->SetItems(2, 400);
    sets.Ids()->SetItems(7, 400);
    EXPECT_TRUE(sets.ProcessNaming(1033, 400, u"shared"));
    EXPECT_TRUE(sets.IncludesStylisticSet(3));
    EXPECT_TRUE(sets.IncludesStylisticSet(8));
    // Only set 3 loses its text. In the next call it takes the new one, then set 8 refuses its
    // repeat and makes the result false. A false result therefore does not prove that nothing was
    // stored.
    sets.Names()->DeleteByLanguageName(1033, 3);
    EXPECT_FALSE(sets.ProcessNaming(1033, 400, u"again")); // set 8 refuses it, set 3 takes it
    EXPECT_TRUE(sets.IncludesStylisticSet(3));
    EXPECT_FALSE(sets.ProcessNaming(1033, 401, u"")); // no set has this id
}

TEST(FeatureParamsHolders, StylisticSetsKeepTheirIdsAndHandOutTheirNamesByReference) {
    TFeatureParamStylisticSets sets;
    ASSERT_EQ(sets.Ids()->Count(), kStylisticSetCount);
    for (int32_t i = 0; i < kStylisticSetCount; ++i) {
        // The unused value is -1 and not 0, so an id of 0 read from a font can be told from no id
        // at all.
        EXPECT_EQ(sets.Ids()->Items(i), -1);
    }
    TNameInfoList block;
    block.AddName(1033, 0, u"Round");
    block.AddName(1031, 0, u"Rund");
    block.AddName(1033, 7, u"Round again");
    // The entries are filed under the set number given here, and their own NameIDs 0 and 7 are
    // ignored. For that reason the third entry counts as a second 1033 text of set 2.
    sets.AddSet(2, block);
    sets.AddNaming(1033, 3, u"Other");
    EXPECT_EQ(sets.Names()->Count(), 3); // the second 1033 text of set 2 is refused

    TNameInfoList byReference;
    sets.GetNamesByStylisticSet(2, byReference);
    // The list must not own its entries, because they belong to the sets and would otherwise be
    // deleted twice. They are usable only as long as the sets keep them, so they are not touched
    // after the Clear below.
    EXPECT_FALSE(byReference.OwnsObjects());
    ASSERT_EQ(byReference.Count(), 2);
    EXPECT_EQ(byReference.Items(0), sets.Names()->Items(0));
    EXPECT_EQ(byReference.Items(1)->NameString, u"Rund");
    EXPECT_FALSE(sets.IncludesStylisticSet(4));

    sets.Ids()->SetItems(0, 300);
    TFeatureParamStylisticSets copy;
    copy.Assign(sets);
    EXPECT_EQ(copy.Names()->Count(), 3);
    // Assign and Clear both deal with names only: the copy keeps its -1 and the cleared holder its
    // 300.
    EXPECT_EQ(copy.Ids()->Items(0), -1);
    sets.Clear();
    EXPECT_EQ(sets.Names()->Count(), 0);
    EXPECT_EQ(sets.Ids()->Items(0), 300);
}

TEST(FeatureParamsHolders, CharacterVariantsCopyNamesAndCharactersOnly) {
    TFeatureParamCharacterVariants variants;
    ASSERT_EQ(variants.Items()->Count(), kCharacterVariantCount);
    // An index outside 0 to 98 simply answers false here, while loading a table with such an index
    // raises.
    for (int32_t index : {-1, 0, 98, 99}) {
        EXPECT_FALSE(variants.IncludesCharacterVariant(index)) << index;
    }
    // This reference is used again after Clear, so Clear has to empty the items in place and not
    // replace them.
    TCharacterVariant& cv99 = *variants.Items()->Items(98);
    cv99.Characters()->Add(0x41);
    cv99.FeatUiLabelNameId = 300;
    cv99.IsAvailable = true;
    variants.Items()->Items(0)->Names()->AddName(1033, 2, u"Tip");
    EXPECT_TRUE(variants.IncludesCharacterVariant(98));
    EXPECT_TRUE(variants.IncludesCharacterVariant(0));

    TFeatureParamCharacterVariants copy;
    copy.Assign(variants);
    // Assign fills the existing 99 items and must not append to them, since an item's position is
    // its variant number.
    ASSERT_EQ(copy.Items()->Count(), kCharacterVariantCount);
    EXPECT_TRUE(copy.Items()->Items(98)->Characters()->Matches(TIntegerList({0x41})));
    EXPECT_EQ(copy.Items()->Items(98)->FeatUiLabelNameId, 0);
    EXPECT_FALSE(copy.Items()->Items(98)->IsAvailable);
    EXPECT_EQ(copy.Items()->Items(0)->Names()->Items(0)->NameString, u"Tip");
    copy.Assign(copy);
    EXPECT_TRUE(copy.IncludesCharacterVariant(98));

    variants.Clear();
    EXPECT_FALSE(variants.IncludesCharacterVariant(98));
    // Clear removes names and characters but keeps what was read from the font: the ids and the
    // availability. Init is the call that resets the ids.
    EXPECT_EQ(cv99.FeatUiLabelNameId, 300);
    EXPECT_TRUE(cv99.IsAvailable);
    cv99.Init();
    EXPECT_EQ(cv99.FeatUiLabelNameId, 0);
}

TEST(FeatureParamsHolders, ACharacterVariantTableRefusesWhatItCannotHold) {
    TCharacterVariant variant;
    // A character takes three bytes in the table, so 0xFFFFFF is the largest value that fits and
    // this is one more. A negative value has no such form either. Both must raise, as dropping the
    // high bits would write a different character.
    variant.Characters()->Add(0x1000000);
    EXPECT_THROW(variant.FontTable(), FontException);
    variant.Characters()->SetItems(0, -1);
    EXPECT_THROW(variant.FontTable(), FontException);
}

TEST(FeatureParamsHolders, TheOpticalSizeClearsAndCopiesItsValuesButNotItsNameId) {
    TFeatureParamOpticalSize size;
    size.DesignSize = 100;
    size.SubfamilyValue = 0;
    size.UISubfamilyNameID = 0;
    size.RangeStartAfter = 1;
    size.RangeEndAt = 2;
    // The font table has five words: design size, subfamily, name id, range start and range end.
    // The name id is the third, so it can be followed through Assign and Clear below.
    EXPECT_EQ(size.FontTable(), Words({100, 0, 0, 1, 2}));
    // The 999 is dropped and the entry gets NameID 0. The next call is refused because the
    // language already has a text.
    EXPECT_TRUE(size.AddNaming(1033, 999, u"Menu"));
    EXPECT_FALSE(size.AddNaming(1033, 0, u"Other"));
    EXPECT_EQ(size.Names()->Items(0)->NameID, 0);
    size.UISubfamilyNameID = 260;
    TFeatureParamOpticalSize copy;
    copy.Assign(size);
    EXPECT_EQ(copy.FontTable(), Words({100, 0, 0, 1, 2}));
    EXPECT_EQ(copy.Names()->Count(), 1);
    EXPECT_TRUE(copy.IncludesContent());
    size.Clear();
    // The values go back to 0 while the id 260 stays, and an id alone does not count as content.
    EXPECT_EQ(size.FontTable(), Words({0, 0, 260, 0, 0}));
    EXPECT_FALSE(size.IncludesContent());
    EXPECT_EQ(size.Names()->Count(), 0);
}

TEST(FeatureParamsNameIds, PassIdsSkipTheTableAndWhatThePassReserved) {
    TNameList table;
    for (uint16_t id : {uint16_t(2), uint16_t(256), uint16_t(258), uint16_t(259)}) {
        // The records are for platform 1, yet their ids count as used: an id is taken as soon as
        // one platform has it.
        table.SetNameString(1, 0, 0, id, u"mac");
    }
    TFeatureParamNameIds ids(table);
    // 257 is the first gap from 256 up. A run of two does not fit there because 258 is taken, so
    // it starts at 260. Neither call reserves anything, so a caller has to reserve the ids it uses
    // before asking again.
    EXPECT_EQ(ids.Next(), 257);
    EXPECT_EQ(ids.NextRun(2), 260);
    ids.Reserve(257);
    // Reserving the same id again changes nothing.
    ids.Reserve(257);
    EXPECT_TRUE(ids.Used(257));
    EXPECT_TRUE(ids.Used(2));
    EXPECT_FALSE(ids.Used(260));
    EXPECT_EQ(ids.Next(), 260);
    ids.Reserve(261);
    // With 261 reserved, 260 is free but stands alone, so a run of two moves on to 262. A run of
    // no ids still answers with the next free id, 260.
    EXPECT_EQ(ids.NextRun(2), 262);
    EXPECT_EQ(ids.NextRun(0), 260);
    EXPECT_EQ(table.GetNextAvailableFontSpecificNameId(), 257); // the table itself holds no reservation
    // Name ids have 16 bits, so 70000 in a row cannot exist. The search must end in an error and
    // not wrap around.
    EXPECT_THROW(ids.NextRun(70000), FontException);
}

TEST(FeatureParamBlocks, TheTypeCreatesItsHolderAndNamesFindTheLastBlock) {
    TFeatureParamList list;
    TFeatureParam* first = list.AddFeatureParam(nullptr, u"Names");
    TFeatureParam* other = list.AddFeatureParam(nullptr, u"names");
    TFeatureParam* last = list.AddFeatureParam(nullptr, u"Names");
    // The search respects case, and of two blocks with the same name the later one wins, though
    // the earlier one stays in the list.
    EXPECT_EQ(list.FindByName(u"Names"), last);
    EXPECT_EQ(list.FindByName(u"names"), other);
    EXPECT_EQ(list.FindByName(u"NAMES"), nullptr);
    EXPECT_NE(first, last);

    EXPECT_EQ(first->FeatureParamType(), TFeatureParamType::fptUnknown);
    // A block without a type has no holder and still does not count as empty.
    EXPECT_FALSE(first->IsEmpty());
    EXPECT_EQ(first->OpticalSize(), nullptr);
    EXPECT_EQ(first->StylisticSet(), nullptr);
    EXPECT_EQ(first->CharacterVariant(), nullptr);
    struct Case {
        TFeatureParamType Type;
        bool Size, Set, Variant;
    };
    for (const Case& c : {Case{TFeatureParamType::fptsize, true, false, false},
                          Case{TFeatureParamType::fptsset, false, true, false},
                          Case{TFeatureParamType::fptcvar, false, false, true},
                          Case{TFeatureParamType::fptUnknown, false, false, false}}) {
        TFeatureParam block(nullptr, u"b");
        block.SetFeatureParamType(c.Type);
        EXPECT_EQ(block.FeatureParamType(), c.Type);
        EXPECT_EQ(block.OpticalSize() != nullptr, c.Size);
        EXPECT_EQ(block.StylisticSet() != nullptr, c.Set);
        EXPECT_EQ(block.CharacterVariant() != nullptr, c.Variant);
    }
    // Setting the type again keeps the holder and what it holds.
    last->SetFeatureParamType(TFeatureParamType::fptsset);
    last->StylisticSet()->AddName(1033, 0, u"kept");
    last->SetFeatureParamType(TFeatureParamType::fptsset);
    EXPECT_EQ(last->StylisticSet()->Count(), 1);
}

} // namespace
} // namespace QM_UNITY_ID
