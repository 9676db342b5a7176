// Feature parameters written before a font is: the name ids each kind takes,
// the name records and the FeatureParams bytes every feature with the tag gets,
// and the ids that one pass keeps apart.

#include "layout/model/feature_params.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "fontdata/unicode/character_selection.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "rtl/streams.h"

#include "layout/layout_test_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace qm;
using qm::layout_test::Words;

namespace QM_UNITY_ID {
namespace {

// One name record: platform, encoding, language, name id, text.
using TParamNameRecord = std::tuple<int32_t, int32_t, int32_t, int32_t, std::u16string>;

// Flattens the table into a set, so tests compare contents without depending on the order of
// platforms, languages or fields. Records equal in all five parts collapse into one, so size()
// counts distinct records.
std::set<TParamNameRecord> ParamNameRecords(const TNameList& aTable) {
    std::set<TParamNameRecord> records;
    for (const TNamePlatformList* platform : aTable.NamePlatformList()) {
        for (int32_t l = 0; l < platform->Count(); ++l) {
            const TNameLanguageList* language = platform->Get(l);
            for (int32_t f = 0; f < language->Count(); ++f) {
                const TNameField* field = language->Get(f);
                records.emplace(platform->PlatformID, platform->PlatformSpecificEncodingID,
                                language->LanguageID, field->NameID, field->NameString);
            }
        }
    }
    return records;
}

// Fixes platform 3 and encoding 1, the pair the tests also use for the font's own names. Comparing
// a whole table with a set of these therefore also shows that the pass wrote no record for another
// platform.
TParamNameRecord WindowsRecord(int32_t aLanguage, int32_t aNameId, std::u16string aText) {
    return {3, 1, aLanguage, aNameId, std::move(aText)};
}

std::vector<uint8_t> ParamsOf(const TOpenTypeFeature* aFeature) {
    return aFeature->FeatureParams()->ToBytes();
}

// A test fills fParams, adds features and perhaps font names, calls Write() once, then reads ids
// from fParams, records from fNames and bytes from the features. Everything must be in place
// before Write(), because the ids handed out depend on which features exist and which ids the font
// already uses.
class FeatureParamsWriting : public ::testing::Test {
protected:
    // A feature with the tag whose FeatureParams hold aBytes.
    TOpenTypeFeature* AddFeature(uint32_t aTag, const std::vector<uint8_t>& aBytes = {0xAA, 0xBB}) {
        // The default bytes 0xAA 0xBB are a marker: a feature that still holds them after the pass
        // was not written to.
        auto feature = std::make_unique<TOpenTypeFeature>(&fSet, TOpenTypeFeatureTagRec(aTag));
        feature->FeatureParams()->WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
        // The pointer must be taken before the move, which leaves the unique_ptr null. It stays
        // usable while fFeatures holds the feature.
        TOpenTypeFeature* result = feature.get();
        fFeatures.Add(std::move(feature));
        return result;
    }
    TFeatureParamOpticalSize& Size() { return *fParams.OTLFFeatureParamOpticalSize(); }
    TFeatureParamStylisticSets& Sets() { return *fParams.OTLFFeatureParamStylisticSets(); }
    // Variants are numbered from 1, as in the tags cv01 and cv02, while the list counts from 0, so
    // Variant(1) is item 0.
    TCharacterVariant& Variant(int32_t aNumber) {
        return *fParams.OTLFFeatureParamCharacterVariants()->Items()->Items(aNumber - 1);
    }
    void Write() { fParams.AddToName(fNames, &fFeatures); }

    // Declared before fFeatures, which is constructed with its address; members are destroyed in
    // reverse order, so the set also outlives the list.
    TOpenTypeFeatureSet fSet{nullptr};
    TOpenTypeFeatureList fFeatures{&fSet};
    TNameList fNames;
    TFeatureParams fParams;
};

// The five expected words are design size, subfamily, name id, range start and range end. With
// subfamily 0 the range 5 to 6 and the menu name are dropped and the last four words are 0. With
// subfamily 3 the id is 256, the first one handed out in an empty name table. With design size 0
// neither bytes nor records are written, even though two names are given.
TEST_F(FeatureParamsWriting, TheSizeTableFollowsItsValuesAndTakesAnIdOnlyWithASubfamily) {
    struct Case {
        uint16_t Design, Subfamily, Start, End;
        int32_t MenuNames;
        std::vector<uint8_t> Expected; // the size feature's bytes afterwards
        int32_t ExpectedRecords;
    };
    const Case cases[] = {
        {100, 0, 5, 6, 1, Words({100, 0, 0, 0, 0}), 0},
        {100, 3, 80, 139, 2, Words({100, 3, 256, 80, 139}), 2},
        {100, 3, 80, 139, 0, Words({100, 3, 256, 80, 139}), 0}, // the id is taken without a menu name
        {0, 3, 80, 139, 2, {0xAA, 0xBB}, 0},                    // no content: left as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Design << " " << c.Subfamily << " " << c.MenuNames);
        TOpenTypeFeatureSet set(nullptr);
        TOpenTypeFeatureList features(&set);
        TOpenTypeFeature* sizes[2];
        // Two features with the same tag show that the pass writes the table into both of them and
        // does not stop at the first.
        for (TOpenTypeFeature*& feature : sizes) {
            auto created =
                std::make_unique<TOpenTypeFeature>(&set, TOpenTypeFeatureTagRec(FeatureTag("size")));
            created->FeatureParams()->WriteBuffer("\xAA\xBB", 2);
            feature = created.get();
            features.Add(std::move(created));
        }
        TFeatureParams params;
        TFeatureParamOpticalSize& size = *params.OTLFFeatureParamOpticalSize();
        size.DesignSize = c.Design;
        size.SubfamilyValue = c.Subfamily;
        size.RangeStartAfter = c.Start;
        size.RangeEndAt = c.End;
        const std::u16string texts[] = {u"Caption", u"Legende"};
        for (int32_t i = 0; i < c.MenuNames; ++i) {
            // Name 0 gets language 1033 and name 1 gets 1031. Only two texts exist, so MenuNames
            // in a case must not exceed 2.
            size.AddNaming(i == 0 ? 1033 : 1031, 0, texts[i]);
        }
        TNameList table;
        params.AddToName(table, &features);
        EXPECT_EQ(ParamsOf(sizes[0]), c.Expected);
        EXPECT_EQ(ParamsOf(sizes[1]), c.Expected);
        EXPECT_EQ(static_cast<int32_t>(ParamNameRecords(table).size()), c.ExpectedRecords);
        // The languages share id 256: a menu name takes one id and adds one record per language.
        if (c.ExpectedRecords == 2) {
            EXPECT_EQ(ParamNameRecords(table),
                      (std::set<TParamNameRecord>{WindowsRecord(1033, 256, u"Caption"),
                                                  WindowsRecord(1031, 256, u"Legende")}));
        }
    }
}

TEST_F(FeatureParamsWriting, WithoutASizeFeatureTheSizeIsLeftAlone) {
    Size().DesignSize = 100;
    Size().SubfamilyValue = 3;
    // 999 is a marker. The same design size and subfamily with a size feature present would have
    // replaced it with a newly taken id.
    Size().UISubfamilyNameID = 999;
    Size().AddNaming(1033, 0, u"Caption");
    AddFeature(FeatureTag("kern"));
    Write();
    EXPECT_EQ(Size().UISubfamilyNameID, 999);
    EXPECT_TRUE(ParamNameRecords(fNames).empty());
}

// The font already uses 256 and 257, so set 2 gets 258 and set 4 gets 259, whose two languages
// share it. Set 5 has a name but no ss05 feature, so it takes no id and leaves no record. Both
// ss02 features name the same id.
TEST_F(FeatureParamsWriting, StylisticSetsWithNamesTakeTheNextIdsAndShareOnePerSet) {
    fNames.SetNameString(3, 1, 1033, 256, u"font one");
    fNames.SetNameString(3, 1, 1033, 257, u"font two");
    TNameInfoList two;
    two.AddName(1033, 0, u"Two");
    Sets().AddSet(2, two);
    Sets().AddNaming(1033, 4, u"Four");
    Sets().AddNaming(1031, 4, u"Vier");
    Sets().AddNaming(1033, 5, u"Five, without a feature");
    TOpenTypeFeature* ss02a = AddFeature(FeatureTag("ss02"));
    // Two big-endian words, 0 and 0x012C, which is 300. A valid table is used here to show that
    // even a plausible name id is left alone when the set has no names.
    TOpenTypeFeature* ss03 = AddFeature(FeatureTag("ss03"), {0x00, 0x00, 0x01, 0x2C});
    TOpenTypeFeature* ss04 = AddFeature(FeatureTag("ss04"));
    TOpenTypeFeature* ss02b = AddFeature(FeatureTag("ss02"));
    Write();
    EXPECT_EQ(ParamsOf(ss02a), Words({0, 258}));
    EXPECT_EQ(ParamsOf(ss02b), Words({0, 258}));
    EXPECT_EQ(ParamsOf(ss03), Words({0, 300})); // no names: kept as it was
    EXPECT_EQ(ParamsOf(ss04), Words({0, 259}));
    EXPECT_EQ(
        ParamNameRecords(fNames),
        (std::set<TParamNameRecord>{WindowsRecord(1033, 256, u"font one"),
                                    WindowsRecord(1033, 257, u"font two"), WindowsRecord(1033, 258, u"Two"),
                                    WindowsRecord(1033, 259, u"Four"), WindowsRecord(1031, 259, u"Vier")}));
}

// The second argument of AddName is the role: 1 is the label, 3 the sample text, and 100 upwards
// the parameter labels. The names are added out of order on purpose: 101 comes before 100, yet 100
// gets 258 and 101 gets 259, so ids follow the role and not the order of adding.
TEST_F(FeatureParamsWriting, ACharacterVariantGivesEachRoleAnIdAndItsParameterLabelsARun) {
    TCharacterVariant& cv01 = Variant(1);
    cv01.Names()->AddName(1033, 101, u"Second");
    cv01.Names()->AddName(1031, 1, u"Beschriftung");
    cv01.Names()->AddName(1033, 100, u"First");
    cv01.Names()->AddName(1033, 1, u"Label");
    cv01.Names()->AddName(1033, 3, u"Sample");
    cv01.Characters()->Add(0x61);
    cv01.FeatUiTooltipNameId = 77; // the pass starts from 0 for every variant
    Variant(2).Names()->AddName(1033, 1, u"No feature");
    TOpenTypeFeature* cv01Feature = AddFeature(FeatureTag("cv01"));
    TOpenTypeFeature* cv03Feature = AddFeature(FeatureTag("cv03"), {0x01});
    Write();
    // label 256 in both languages, sample 257, parameters 258 and 259
    EXPECT_EQ(cv01.FeatUiLabelNameId, 256);
    EXPECT_EQ(cv01.FeatUiTooltipNameId, 0);
    EXPECT_EQ(cv01.SampleTextNameId, 257);
    EXPECT_EQ(cv01.FirstParamUiLabelNamedId, 258);
    EXPECT_EQ(cv01.NumberOfNamedParameters, 2);
    // The words are format, label, tooltip, sample, parameter count, first parameter id and
    // character count. Each character follows in three bytes, so 0x61 becomes 00 00 61.
    std::vector<uint8_t> expected = Words({0, 256, 0, 257, 2, 258, 1});
    expected.insert(expected.end(), {0x00, 0x00, 0x61});
    EXPECT_EQ(ParamsOf(cv01Feature), expected);
    EXPECT_EQ(ParamsOf(cv03Feature), std::vector<uint8_t>{0x01}); // an empty variant keeps the bytes
    EXPECT_EQ(ParamNameRecords(fNames), (std::set<TParamNameRecord>{WindowsRecord(1033, 256, u"Label"),
                                                                    WindowsRecord(1031, 256, u"Beschriftung"),
                                                                    WindowsRecord(1033, 257, u"Sample"),
                                                                    WindowsRecord(1033, 258, u"First"),
                                                                    WindowsRecord(1033, 259, u"Second")}));
    // Variant 2 has a label but no cv02 feature, so it gets no id, and the exact comparison above
    // shows that it left no record either.
    EXPECT_EQ(Variant(2).FeatUiLabelNameId, 0);
}

// The ids one pass keeps apart: a size table names its id without a record; the
// parameter labels of a variant are a run named by its first id; a label above
// role 100 alone still takes a run of its own.
TEST_F(FeatureParamsWriting, IdsNamedByATableStayTakenForTheRestOfThePass) {
    // The size has a subfamily but no menu name, so its id appears in its table and nowhere in the
    // name records. A search for free ids that looked at records alone would hand it out again.
    Size().DesignSize = 100;
    Size().SubfamilyValue = 2;
    Sets().AddNaming(1033, 1, u"Set one");
    TCharacterVariant& cv01 = Variant(1);
    cv01.Names()->AddName(1033, 1, u"Label");
    cv01.Names()->AddName(1033, 100, u"P0");
    cv01.Names()->AddName(1033, 102,
                          u"P2"); // P1 has no text, its id is named all the same
    // Role 101 without role 100 still needs a run from 100 on: 262 stands for the label without
    // text and 263 for this one.
    TCharacterVariant& cv02 = Variant(2);
    cv02.Names()->AddName(1033, 101, u"Only P1");
    fNames.SetNameString(3, 1, 1033, 258, u"font's own");
    // Id 2 lies below 256 and plays no part in the numbering; the last loop has to skip this
    // record.
    fNames.SetNameString(3, 1, 1033, 2, u"Regular");
    AddFeature(FeatureTag("cv01"));
    TOpenTypeFeature* cv02Feature = AddFeature(FeatureTag("cv02"));
    TOpenTypeFeature* size = AddFeature(FeatureTag("size"));
    TOpenTypeFeature* ss01 = AddFeature(FeatureTag("ss01"));
    Write();
    // cv01: label 256; its three parameter ids must be consecutive and free: 257
    // is, 258 is the font's.
    EXPECT_EQ(cv01.FeatUiLabelNameId, 256);
    EXPECT_EQ(cv01.FirstParamUiLabelNamedId, 259);
    // Roles 100 to 102 make three parameters, although only two have a text.
    EXPECT_EQ(cv01.NumberOfNamedParameters, 3);
    // cv02: step 3's id (257) is not named by any field, so it stays free; the
    // run of two starts there.
    EXPECT_EQ(cv02.FirstParamUiLabelNamedId, 262);
    EXPECT_EQ(cv02.NumberOfNamedParameters, 2);
    EXPECT_EQ(ParamsOf(cv02Feature), Words({0, 0, 0, 0, 2, 262, 0}));
    // The ids of size and ss01 are read back instead of fixed, because the test asks only that
    // they clash with nothing else.
    const uint16_t sizeId = Size().UISubfamilyNameID;
    EXPECT_EQ(ParamsOf(size), Words({100, 2, sizeId, 0, 0}));
    const std::vector<uint8_t> ss01Bytes = ParamsOf(ss01);
    // An assertion that stops the test, since the next statement reads at an offset inside these
    // bytes.
    ASSERT_EQ(ss01Bytes.size(), kFeatureParamsStylisticSetLayout.Size);
    const auto setId =
        LoadBigEndian<uint16_t>(ss01Bytes.data() + kFeatureParamsStylisticSetLayout.OffsetOf(u"uiNameID"));
    EXPECT_NE(setId, sizeId);
    for (uint16_t id : {sizeId, setId}) {
        EXPECT_TRUE(id < 259 || id > 261) << id; // never inside cv01's run
        EXPECT_TRUE(id < 262 || id > 263) << id;
        EXPECT_NE(id, 258);
    }
    const std::set<TParamNameRecord> records = ParamNameRecords(fNames);
    EXPECT_TRUE(records.contains(WindowsRecord(1033, 258, u"font's own")));
    EXPECT_TRUE(records.contains(WindowsRecord(1033, 259, u"P0")));
    // 259 plus 2, the place of role 102 in the run; 260 belongs to role 101, which has no text.
    EXPECT_TRUE(records.contains(WindowsRecord(1033, 261, u"P2")));
    EXPECT_TRUE(records.contains(WindowsRecord(1033, 263, u"Only P1")));
    EXPECT_TRUE(records.contains(WindowsRecord(1033, setId, u"Set one")));
    for (const TParamNameRecord& record : records) {
        if (std::get<4>(record) != u"Regular") {
            EXPECT_GE(std::get<3>(record), 256) << "a parameter name below the font-specific ids";
        }
    }
}

// Roles 100 to 70100 would need 70001 consecutive ids, more than the 16 bits of a name id can
// hold. Without the exception the count would wrap to 70001 - 65536 = 4465. The cv01 feature is
// needed, because a variant without one takes no ids.
TEST_F(FeatureParamsWriting, AParameterLabelBeyondTheLastIdRaises) {
    Variant(1).Names()->AddName(1033, 100 + 70000, u"too far");
    AddFeature(FeatureTag("cv01"));
    EXPECT_THROW(Write(), FontException);
}

} // namespace

} // namespace QM_UNITY_ID
