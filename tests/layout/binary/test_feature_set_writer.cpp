// The GSUB/GPOS and GDEF writers and the lookup plan: the tables of models built here, framed into a
// small font, pass ots-sanitize, decompile in fontTools to what the model holds and shape in hb-shape as
// the model says; the plan's duplicates, extension choice and overrun; the 16-bit offsets that never
// wrap; GDEF's versions, classes, carets and mark glyph sets.

#include "layout/gpos_test_font.h"
#include "layout/gsub_test_font.h"

#include "fontdata/streams/font_streams.h"
#include "layout/binary/feature_set_writer.h"
#include "layout/binary/gdef_writer.h"
#include "layout/binary/lookup_order.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/model/class_definition.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/gdef_records.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_table_records.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable_records.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The script lies in the support directory next to the test data directory, and QM_TEST_DATA has
// to be a string the build defines.
const std::string kOracle = std::string(QM_TEST_DATA) + "/../support/otl_write_oracle.py";

// Packs a tag with its first character in the lowest byte: "kern" gives 0x6E72656B. The parameter
// is an array of five, four characters and the terminator, so a three-letter language has to be
// written with its space, as in "DEU ". The cast to uint8_t comes first so that a negative char
// does not spread its sign over the higher bytes.
constexpr uint32_t Sig(const char (&aTag)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(aTag[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(aTag[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(aTag[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(aTag[3])) << 24;
}

std::string HexOf(const std::vector<uint8_t>& aBytes) {
    return layout_test::Hex(aBytes);
}

uint16_t U16(const std::vector<uint8_t>& aBytes, size_t aAt) {
    return TBoundedReader(aBytes).Read<uint16_t>(static_cast<int64_t>(aAt), u"word");
}

// The uint16 field of a record that starts at aAt, found by its layout's name.
template <class Layout>
uint16_t Field(const std::vector<uint8_t>& aBytes, size_t aAt, const Layout& aLayout,
               std::u16string_view aName) {
    // The position comes from the writer's own record layout, so a test names the field it means
    // and does not repeat a byte offset.
    return U16(aBytes, aAt + aLayout.OffsetOf(aName));
}
// Good for version 1.0 and 1.1 alike: 1.1 adds its featureVariationsOffset behind the fields of
// 1.0, so the shared fields keep their places.
uint16_t HeaderField(const std::vector<uint8_t>& aTable, std::u16string_view aName) {
    return Field(aTable, 0, kLayoutTableHeaderLayout, aName);
}
// The table an Offset16 of the array at aArrayAt leads to, counted from aBase.
size_t OffsetTarget(const std::vector<uint8_t>& aBytes, size_t aBase, size_t aArrayAt, size_t aIndex) {
    // Base and array are given apart because offsets count from the start of the table while the
    // array stands behind its head. For entry 1 of a LookupList the word at lookupList + 2 + 2 is
    // read and its value added to lookupList.
    return aBase + U16(aBytes, aArrayAt + 2 * aIndex);
}

// What the oracle said about a framed font.
struct TVerdict {
    // Holds "ok" when ots-sanitize accepts the font. It stays empty when the oracle gives no such
    // line, so the comparison with "ok" fails then too.
    std::string Ots;
    nlohmann::json Canonical;
    // Keyed by table tag. It shows the tables as they are stored, with extension lookups as type 7
    // and feature indices as numbers, whereas Canonical shows what the lookups do.
    std::map<std::string, nlohmann::json> Raw;
    // In the order of the shape requests, so Shapes[i] answers aShapes[i].
    std::vector<std::string> Shapes;
};

// Describes the font to the oracle line by line on its standard input and sorts the answer lines
// by their first word. aAxes goes in front unchanged, so it must bring its own line end.
TVerdict Judge(const TFontContainer& aFont, const std::map<std::string, std::vector<uint8_t>>& aTables,
               const std::vector<std::string>& aShapes = {}, const std::string& aAxes = {}) {
    std::string input = aAxes;
    for (int32_t i = 0; i < aFont.Count(); ++i) {
        const TGlyphContainer* glyph = aFont.Items(i);
        const std::string name = Utf16ToUtf8(glyph->fName);
        // A glyph whose name is one character gets that character as its code point, "a" being 97.
        // The others get -1, so text cannot reach them directly and a name such as a.1 in a
        // shaping result shows that a substitution took place. The advance of 500 explains the
        // +500 in those results.
        const int32_t cp = name.size() == 1 ? static_cast<unsigned char>(name[0]) : -1;
        input += "glyph " + name + " " + std::to_string(cp) + " 500\n";
    }
    for (const auto& [tag, bytes] : aTables) {
        input += "table " + tag + " " + HexOf(bytes) + "\n";
    }
    for (const std::string& shape : aShapes) {
        input += "shape " + shape + "\n";
    }
    TVerdict verdict;
    for (const std::string& line :
         qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kOracle, {}, input))) {
        if (line.rfind("ots ", 0) == 0) {
            verdict.Ots = line.substr(4);
        } else if (line.rfind("canonical ", 0) == 0) {
            verdict.Canonical = nlohmann::json::parse(line.substr(10));
        } else if (line.rfind("raw ", 0) == 0) {
            // In "raw GSUB {...}" the tag takes the characters 4 to 7 and the JSON starts at 9,
            // behind the space. This holds because a table tag has exactly four characters.
            verdict.Raw[line.substr(4, 4)] = nlohmann::json::parse(line.substr(9));
        } else if (line.rfind("shape ", 0) == 0) {
            verdict.Shapes.push_back(line.substr(6));
        }
    }
    return verdict;
}

// The set is not const because writing changes it: equal features are merged and the filter
// classes that lookups use are entered in FilterClasses. Pointers to features taken before may no
// longer belong to the set.
std::vector<uint8_t> WriteTable(TOpenTypeFeatureSet& aSet, bool aCompress = false) {
    TMemoryStream stream;
    aSet.SaveToFontStream(stream, aCompress);
    return stream.ToBytes();
}

// Where lookups have filter classes this has to come after WriteTable, which fills the
// FilterClasses that become the mark glyph sets.
std::vector<uint8_t> WriteGDEF(TOpenTypeFeatureSet& aSet) {
    TMemoryStream stream;
    aSet.SaveToFontGDEFStream(stream);
    return stream.ToBytes();
}

// A substitution model on the small GSUB font.
class GSUBWriter : public ::testing::Test {
protected:
    using TPositions = gsub_test::TPositions;

    // Makes a lookup with a single subtable of the given input and output rows. The cast is
    // unchecked, so aClass must be a lookup class whose subtables derive from
    // TAbstractGSUBSimpleLookupSub. The rows are sorted once they are all in, so a caller may list
    // them in an order of its choice.
    TAbstractFeatureSetLookup* Lookup(TFeatureSetLookupClass aClass,
                                      const std::vector<std::pair<TPositions, TPositions>>& aItems) {
        TAbstractFeatureSetLookup* lookup = F.Set->AddLookup(aClass);
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        for (const auto& [input, output] : aItems) {
            F.AddItem(sub->Items(), input, output);
        }
        sub->SortItems();
        return lookup;
    }
    TOpenTypeFeature* Feature(const char (&aTag)[5],
                              std::initializer_list<TAbstractFeatureSetLookup*> aLookups) {
        TOpenTypeFeature* feature = F.Set->AddFeature(TOpenTypeFeatureTagRec(Sig(aTag)));
        for (TAbstractFeatureSetLookup* lookup : aLookups) {
            feature->Lookups()->Add(lookup);
        }
        return feature;
    }
    // Finds the script by its tag before adding one, so several calls for "cyrl" or "latn" build
    // one script with several languages. The language is added without such a search: call this
    // once for each pair of script and language.
    TOpenTypeFeatureLanguage* Language(const char (&aScript)[5], uint32_t aLanguage,
                                       std::initializer_list<TOpenTypeFeature*> aFeatures) {
        TOpenTypeFeatureScript* script = F.Set->Scripts()->FindByEnum(Sig(aScript));
        if (script == nullptr) {
            script = F.Set->AddScript(TOpenTypeScriptTag(Sig(aScript)));
        }
        TOpenTypeFeatureLanguage* language = F.Set->AddLanguage(script, TOpenTypeLanguageTag(aLanguage));
        for (TOpenTypeFeature* feature : aFeatures) {
            language->Features()->Add(feature);
        }
        return language;
    }

    // GoogleTest makes a new fixture for each test, so the lookups and features one test adds do
    // not show in the next.
    gsub_test::TGSUBTestFont F;
};

TEST_F(GSUBWriter, ScriptsFeaturesAndLookupsDecompileAndShapeAsTheModelSays) {
    TAbstractFeatureSetLookup* alt =
        Lookup(&TGSUBSingleLookup::Create, {{{{u"a"}}, {{u"a.1"}}}, {{{u"b"}}, {{u"b.1"}}}});
    TAbstractFeatureSetLookup* liga =
        Lookup(&TGSUBLigatureLookup::Create,
               {{{{u"f"}, {u"f"}, {u"i"}}, {{u"f_f_i"}}}, {{{u"f"}, {u"i"}}, {{u"f_i"}}}});
    // The same rows as alt in a lookup of its own, used by another feature. It must keep its own
    // lookup index and yet share alt's bytes.
    TAbstractFeatureSetLookup* twin =
        Lookup(&TGSUBSingleLookup::Create, {{{{u"a"}}, {{u"a.1"}}}, {{{u"b"}}, {{u"b.1"}}}});
    TAbstractFeatureSetLookup* local = Lookup(&TGSUBSingleLookup::Create, {{{{u"c"}}, {{u"c.1"}}}});
    TOpenTypeFeature* fLiga = Feature("liga", {liga});
    TOpenTypeFeature* fSs01 = Feature("ss01", {alt});
    const uint8_t params[] = {0, 0, 1, 0}; // version 0, UINameID 256
    fSs01->FeatureParams()->WriteBuffer(params, sizeof params);
    TOpenTypeFeature* fSs02 = Feature("ss02", {twin});
    TOpenTypeFeature* fLocl = Feature("locl", {local});
    // DFLT and cyrl have the same default, and TRK and AZE repeat it, so neither language needs a
    // LangSys record. In latn, DEU differs from the default and has to keep its own.
    Language("DFLT", DefaultLanguageTag, {fLiga});
    Language("cyrl", DefaultLanguageTag, {fLiga});
    Language("cyrl", Sig("TRK "), {fLiga});
    Language("cyrl", Sig("AZE "), {fLiga});
    Language("latn", DefaultLanguageTag, {fLiga, fSs01, fSs02});
    TOpenTypeFeatureLanguage* deu = Language("latn", Sig("DEU "), {fLocl, fLiga});
    // The feature is also in the language's ordinary list at this point, so the writer has to take
    // it out of the featureIndices.
    deu->SetRequiredFeature(TLayoutTableKind::ltkGSUB, fLocl);

    const std::vector<uint8_t> gsub = WriteTable(*F.Set);
    // A version 1.0 header is 10 bytes long: two version words and three offsets. The field reads
    // below rely on it.
    ASSERT_GE(gsub.size(), 10u);
    EXPECT_EQ(HeaderField(gsub, u"majorVersion"), 1);
    EXPECT_EQ(HeaderField(gsub, u"minorVersion"), 0);
    EXPECT_EQ(HeaderField(gsub, u"scriptListOffset"), kLayoutTableHeaderLayout.Size);
    // DFLT and cyrl (whose languages say what its default says) share one Script table.
    const size_t scriptList = HeaderField(gsub, u"scriptListOffset");
    ASSERT_EQ(Field(gsub, scriptList, kScriptListHeadLayout, u"scriptCount"), 3);
    // Script records stand in order of their tags, and capitals sort before small letters: 0 is
    // DFLT, 1 is cyrl and 2 is latn.
    auto scriptRecord = [&](size_t aIndex) {
        return scriptList + kScriptListHeadLayout.Size + kScriptRecordLayout.Size * aIndex;
    };
    EXPECT_EQ(Field(gsub, scriptRecord(0), kScriptRecordLayout, u"scriptOffset"),
              Field(gsub, scriptRecord(1), kScriptRecordLayout, u"scriptOffset"));
    EXPECT_EQ(Field(gsub, scriptList + Field(gsub, scriptRecord(1), kScriptRecordLayout, u"scriptOffset"),
                    kScriptTableHeadLayout, u"langSysCount"),
              0)
        << "cyrl keeps no LangSys records";
    // The second single substitution is the first one again: both LookupList entries point to one table.
    const size_t lookupList = HeaderField(gsub, u"lookupListOffset");
    // Sharing saves bytes, not indices: the count stays at four, so the lookup numbers that
    // features hold remain valid.
    ASSERT_EQ(Field(gsub, lookupList, kLookupListHeadLayout, u"lookupCount"), 4);
    const size_t lookupOffsets = lookupList + kLookupListHeadLayout.Size;
    // The entries are two bytes wide, so + 4 is the third lookup, twin, and + 2 is the second,
    // liga, which must have a table of its own.
    EXPECT_EQ(U16(gsub, lookupOffsets), U16(gsub, lookupOffsets + 4));
    EXPECT_NE(U16(gsub, lookupOffsets), U16(gsub, lookupOffsets + 2));
    // ss01's FeatureParams follow its one lookup index: featureParamsOffset 4 + 2 x 1.
    const size_t featureList = HeaderField(gsub, u"featureListOffset");
    // Shows that the loop came across ss01. Without it a lost feature would let the check in the
    // loop be skipped silently.
    bool sawParams = false;
    for (size_t i = 0; i < Field(gsub, featureList, kFeatureListHeadLayout, u"featureCount"); ++i) {
        const size_t record = featureList + kFeatureListHeadLayout.Size + kFeatureRecordLayout.Size * i;
        const size_t tag = record + kFeatureRecordLayout.OffsetOf(u"featureTag");
        if (std::string(gsub.begin() + static_cast<long>(tag), gsub.begin() + static_cast<long>(tag) + 4) ==
            "ss01") {
            // The head of a Feature table takes 4 bytes and the one lookup index 2 more, so the
            // parameters start at 6, counted from the Feature table itself.
            EXPECT_EQ(Field(gsub, featureList + Field(gsub, record, kFeatureRecordLayout, u"featureOffset"),
                            kFeatureTableHeadLayout, u"featureParamsOffset"),
                      kFeatureTableHeadLayout.Size + 2);
            sawParams = true;
        }
    }
    EXPECT_TRUE(sawParams);

    // The first two runs differ in language alone: German selects DEU with its required locl,
    // English falls back to the default of latn, which lacks locl. The ss02 run goes through the
    // shared lookup by its second index, and "ffifi" tests that f f i wins over f i where both
    // could start.
    const TVerdict verdict = Judge(F.Font, {{"GSUB", gsub}},
                                   {"--script=latn --language=de -- c", "--script=latn --language=en -- c",
                                    "--features=ss01 -- ab", "--features=ss02 -- ba", "-- ffifi"});
    EXPECT_EQ(verdict.Ots, "ok");
    const nlohmann::json& raw = verdict.Raw.at("GSUB");
    // The required feature is the LangSys's requiredFeatureIndex, and not again in its featureIndices.
    const nlohmann::json& latn = raw["scripts"]["latn"];
    const int locl = 1; // features by tag: liga, locl, ss01, ss02
    EXPECT_EQ(raw["features"][locl][0], "locl");
    EXPECT_EQ(latn[1]["DEU "][0], locl);
    // A LangSys appears as its required feature and its list of feature indices. DEU requires 1,
    // locl, and lists just 0, liga; the default below has 0xFFFF, which stands for no required
    // feature.
    EXPECT_EQ(latn[1]["DEU "][1], nlohmann::json::array({0}));
    EXPECT_EQ(latn[0][0], 0xFFFF);
    EXPECT_EQ(raw["scripts"]["cyrl"][1].size(), 0u);
    const nlohmann::json& lookups = verdict.Canonical["GSUB"]["lookups"];
    ASSERT_EQ(lookups.size(), 4u);
    EXPECT_EQ(lookups[0]["glyphs"], nlohmann::json::parse(R"({"a":"a.1","b":"b.1"})"));
    EXPECT_EQ(lookups[1]["glyphs"]["f"], nlohmann::json::parse(R"([[["f","i"],"f_f_i"],[["i"],"f_i"]])"));
    // fontTools reads both entries as lookups of the same content, although the table holds the
    // bytes once.
    EXPECT_EQ(lookups[2], lookups[0]);
    ASSERT_EQ(verdict.Shapes.size(), 5u);
    EXPECT_EQ(verdict.Shapes[0], "[c.1+500]");
    EXPECT_EQ(verdict.Shapes[1], "[c+500]");
    EXPECT_EQ(verdict.Shapes[2], "[a.1+500|b.1+500]");
    EXPECT_EQ(verdict.Shapes[3], "[b.1+500|a.1+500]");
    // Five letters give two ligatures: the first three become f_f_i and the remaining two f_i.
    EXPECT_EQ(verdict.Shapes[4], "[f_f_i+500|f_i+500]");
}

// Two locl features with the same lookup are merged into one on writing. The language's required
// feature then has to be moved to the one that stays, or DEU would lose it or point to a feature
// no longer in the set.
TEST_F(GSUBWriter, ARequiredFeatureThatDuplicatesAnotherStaysRequired) {
    TAbstractFeatureSetLookup* local = Lookup(&TGSUBSingleLookup::Create, {{{{u"c"}}, {{u"c.1"}}}});
    TOpenTypeFeature* first = Feature("locl", {local});
    TOpenTypeFeature* second = Feature("locl", {local});
    Language("latn", DefaultLanguageTag, {first});
    TOpenTypeFeatureLanguage* deu = Language("latn", Sig("DEU "), {second});
    deu->SetRequiredFeature(TLayoutTableKind::ltkGSUB, second);
    const std::vector<uint8_t> gsub = WriteTable(*F.Set);
    ASSERT_EQ(F.Set->Features()->Count(), 1);
    // Compared with the set's feature and not with first or second, since one of those two has
    // been dropped by the merge.
    EXPECT_EQ(deu->RequiredFeature(TLayoutTableKind::ltkGSUB), F.Set->Features()->Items(0));
    const TVerdict verdict = Judge(F.Font, {{"GSUB", gsub}});
    EXPECT_EQ(verdict.Ots, "ok");
    // Required feature 0 and an empty list: the merged feature is not listed a second time among
    // the ordinary ones.
    EXPECT_EQ(verdict.Raw.at("GSUB")["scripts"]["latn"][1]["DEU "], nlohmann::json::parse("[0, []]"));
}

// A subtable that writes one byte more each time it is written.
class TGrowingSubTable : public TGSUBSingleLookupSub {
public:
    using TGSUBSingleLookupSub::TGSUBSingleLookupSub;
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override {
        TGSUBSingleLookupSub::SaveToFontStream(aStream, aOptimizer);
        // The count goes up after the loop, so the first write adds nothing and gives a normal
        // subtable, the second adds one byte and the third two. A second write thus shows in the
        // length.
        for (int32_t i = 0; i < fWrites; ++i) {
            WriteUInt8(aStream, 0);
        }
        ++fWrites;
    }

private:
    int32_t fWrites = 0;
};

// The writer takes over the bytes and sub-tables measured for the plan: a subtable is not written again,
// so the table holds what it wrote when it was measured.
TEST_F(GSUBWriter, TheTableHoldsTheSubtableBytesMeasuredForThePlan) {
    TAbstractFeatureSetLookup* lookup = F.Set->AddLookup(&TGSUBSingleLookup::Create);
    // Built by hand because AddSubTable would make the lookup's usual subtable. Ownership passes
    // to the lookup with the move below.
    auto sub = std::make_unique<TGrowingSubTable>(F.Set.get(), lookup);
    F.AddItem(sub->Items(), {{u"a"}}, {{u"a.1"}});
    lookup->SubTables().Add(std::move(sub));
    Language("latn", DefaultLanguageTag, {Feature("ss01", {lookup})});
    // The writer is a named object here, since its plan with the measured streams is looked at
    // after the table has been written.
    TOpenTypeFeatureSetWriter writer(F.Set.get());
    TMemoryStream stream;
    writer.SaveToStream(stream);
    const std::vector<uint8_t> gsub = stream.ToBytes();
    ASSERT_EQ(writer.Helper()->Count(), 1);
    TLookupSub& measured = *writer.Helper()->Items(0)->Items(0);
    const std::vector<uint8_t> bytes = measured.Stream().ToBytes();
    // The LookupList, the Lookup table and its one subtable offset.
    const size_t lookupList = HeaderField(gsub, u"lookupListOffset");
    // Two steps with two bases: the Lookup table is counted from the LookupList, the subtable from
    // the Lookup table. This direct path holds for an ordinary lookup; an extension lookup would
    // have another table in between.
    const size_t lookupTable = OffsetTarget(gsub, lookupList, lookupList + kLookupListHeadLayout.Size, 0);
    const size_t subTable = OffsetTarget(gsub, lookupTable, lookupTable + kLookupTableHeadLayout.Size, 0);
    ASSERT_LE(subTable + bytes.size(), gsub.size());
    // One replaced glyph means one constant difference, hence format 1, where deltaGlyphID follows
    // the format and the coverage offset.
    const size_t delta = kSingleSubstFormat1Layout.OffsetOf(u"deltaGlyphID");
    // Makes sure there is something left to compare from deltaGlyphID on; two empty ranges would
    // be equal too.
    ASSERT_GT(bytes.size(), delta);
    // From deltaGlyphID on: the coverage offset is patched in the table.
    EXPECT_EQ(
        HexOf(std::vector<uint8_t>(gsub.begin() + static_cast<std::ptrdiff_t>(subTable + delta),
                                   gsub.begin() + static_cast<std::ptrdiff_t>(subTable + bytes.size()))),
        HexOf(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(delta), bytes.end())));
}

// Lookups far larger than 64 KB together: the plan makes the ones that save most extension lookups,
// the table stays readable, and a set whose Lookup tables alone pass 64 KB raises.
class LargeGSUB : public ::testing::Test {
protected:
    LargeGSUB() {
        for (int32_t i = 0; i < kGlyphs; ++i) {
            // The name repeats the glyph index, so g5 is glyph 5 and the results in JSON can be
            // checked by arithmetic.
            Font.AddGlyph()->fName = u"g" + Utf8ToUtf16(std::to_string(i));
        }
        Set = std::make_unique<TOpenTypeFeatureSet>(&Font);
    }
    // A single substitution of aCount glyphs from aFirst, each to a glyph aShift * (i + 1) further on
    // (so no constant delta: format 2).
    TAbstractFeatureSetLookup* Single(int32_t aFirst, int32_t aCount, int32_t aShift) {
        // From glyph 1 with shift 1, g1 goes to g2 and g2 to g4: the distance grows by the shift
        // with each glyph, which rules out a common delta. The remainder by kGlyphs keeps the
        // targets inside the font. With aCount 1 there is just one distance, so the growth has no
        // effect.
        TAbstractFeatureSetLookup* lookup = Set->AddLookup(&TGSUBSingleLookup::Create);
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        for (int32_t i = 0; i < aCount; ++i) {
            TGSUBSimpleItem* item = sub->Items().AddItem();
            item->Input().Add(Set->GlyphClasses()->ForceByGlyphId(aFirst + i));
            item->Output().Add(
                Set->GlyphClasses()->ForceByGlyphId((aFirst + i + aShift * (i + 1)) % kGlyphs));
        }
        sub->SortItems();
        return lookup;
    }
    // The default language system of DFLT, with a feature of each aFeatureCount lookups of aLookups
    // (tags s100, s101, ...).
    TOpenTypeFeatureLanguage* Wire(const std::vector<TAbstractFeatureSetLookup*>& aLookups,
                                   int32_t aFeatureCount = 1) {
        TOpenTypeFeatureLanguage* language = Set->AddLanguage(Set->AddScript(TOpenTypeScriptTag(Sig("DFLT"))),
                                                              TOpenTypeLanguageTag(DefaultLanguageTag));
        for (int32_t f = 0; f < aFeatureCount; ++f) {
            const std::string tag = "s" + std::to_string(100 + f);
            // The number must keep three digits for the tag to have four characters, which limits
            // aFeatureCount to 900. The braces build the array of five that Sig takes, with the
            // terminator.
            TOpenTypeFeature* feature =
                Set->AddFeature(TOpenTypeFeatureTagRec(Sig({tag[0], tag[1], tag[2], tag[3], 0})));
            for (TAbstractFeatureSetLookup* lookup : aLookups) {
                feature->Lookups()->Add(lookup);
            }
            language->Features()->Add(feature);
        }
        return language;
    }

    static constexpr int32_t kGlyphs = 3000;
    // Font stands before Set because the set is given a pointer to it: members are destroyed in
    // reverse order, so the set goes first.
    TFontContainer Font;
    std::unique_ptr<TOpenTypeFeatureSet> Set;
};

TEST_F(LargeGSUB, TheLookupsThatSaveMostBecomeExtensionLookups) {
    std::vector<TAbstractFeatureSetLookup*> lookups;
    for (int32_t i = 0; i < 24; ++i) {
        // Every other lookup is small: the large ones become extensions first.
        lookups.push_back(Single(1, i % 2 == 0 ? 2900 : 20, i + 1));
    }
    Wire(lookups);
    TOpenTypeFeatureSetWriter writer(Set.get());
    TMemoryStream stream;
    writer.SaveToStream(stream);
    int32_t extended = 0;
    for (const TLookup* lookup : *writer.Helper()) {
        extended += lookup->fExtended ? 1 : 0;
        if (lookup->fExtended) {
            // The limit of 1,000 lies far from both sizes, so it tells the two kinds apart without
            // depending on an exact byte count.
            EXPECT_GT(lookup->fSize, 1000) << "a small lookup became an extension lookup";
        }
    }
    EXPECT_GT(extended, 0);
    const TVerdict verdict = Judge(Font, {{"GSUB", stream.ToBytes()}});
    EXPECT_EQ(verdict.Ots, "ok");
    const nlohmann::json& raw = verdict.Raw.at("GSUB");
    int32_t typeSeven = 0;
    for (const nlohmann::json& lookup : raw["lookups"]) {
        typeSeven += lookup[0] == 7 ? 1 : 0;
    }
    // The number of type 7 lookups in the file must be what the plan decided. The canonical form
    // below looks through the extension and shows type 1 for all 24.
    EXPECT_EQ(typeSeven, extended);
    const nlohmann::json& canonical = verdict.Canonical["GSUB"]["lookups"];
    ASSERT_EQ(canonical.size(), 24u);
    for (size_t i = 0; i < canonical.size(); ++i) {
        EXPECT_EQ(canonical[i]["type"], 1);
        EXPECT_EQ(canonical[i]["glyphs"].size(), i % 2 == 0 ? 2900u : 20u);
    }
    // Lookup 4 was made with shift 5, so g1 goes to glyph 1 + 5 x 1 = 6. This shows that the
    // lookups kept their order and content.
    EXPECT_EQ(canonical[4]["glyphs"]["g1"], "g6");
}

TEST_F(LargeGSUB, LookupTablesBeyond64KBRaiseTheOverflowError) {
    // 11,000 Lookup tables of 8 bytes: even as extension lookups the first subtable is too far. (Their
    // flags differ so that the search for duplicates stays short.)
    for (int32_t i = 0; i < 11000; ++i) {
        // Glyphs run from 1 to 100 and shifts from 1 to 110, so no two lookups have the same pair
        // and none can be dropped as a duplicate. The flag is i % 64 moved into the high byte, as
        // % binds tighter than the shift.
        Single(i % 100 + 1, 1, i / 100 + 1)->SetFlags(static_cast<uint16_t>(i % 64 << 8));
    }
    TLookupObjectList plan;
    plan.Build(Set.get());
    // A Lookup table is 6 bytes of head and one 2-byte subtable offset, and 11,000 x 8 = 88,000.
    // Extension lookups move subtables away but leave these tables where they are, so the plan
    // cannot bring the total down.
    EXPECT_EQ(plan.fLookupHeaderSize, 88000);
    EXPECT_EQ(plan.fOverrunPercentage, 35);
    TMemoryStream stream;
    try {
        // The writer makes its own plan from the same set, and the message must carry the
        // percentage checked above. ADD_FAILURE is reached when nothing was thrown.
        TOpenTypeFeatureSetWriter(Set.get()).SaveToStream(stream);
        ADD_FAILURE() << "no overflow error";
    } catch (const Exception& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Message()),
                  "The font contains too many OpenType features. Try to reduce the number of lookups, "
                  "subtables, and rules by 35 percent.");
    }
}

// A single substitution subtable that counts its writes.
class TCountingSubTable : public TGSUBSingleLookupSub {
public:
    using TGSUBSingleLookupSub::TGSUBSingleLookupSub;
    // Writes exactly what the base class writes and just counts the calls, so the table still
    // reads back normally.
    void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override {
        TGSUBSingleLookupSub::SaveToFontStream(aStream, aOptimizer);
        ++fWrites;
    }
    int32_t fWrites = 0;
};

// Fourteen subtables of 2,900 glyphs in one extension lookup: laid out behind all of them, the first
// coverages would lie beyond their subtables' 16-bit offsets, so each coverage goes right behind its
// subtable. The subtables are written once, when measured, and the table reads back as built.
TEST_F(LargeGSUB, AnExtensionLookupLaidOutPerSubtableWritesEachSubtableOnce) {
    // Subtable s covers the glyphs 1 + s to 2,900 + s, so the coverages overlap but no two are
    // equal. At 5,806 bytes each, fourteen subtables take 81,284 bytes, which makes this single
    // lookup too large for ordinary offsets.
    TAbstractFeatureSetLookup* lookup = Set->AddLookup(&TGSUBSingleLookup::Create);
    std::vector<TCountingSubTable*> subs;
    for (int32_t s = 0; s < 14; ++s) {
        auto sub = std::make_unique<TCountingSubTable>(Set.get(), lookup);
        for (int32_t i = 0; i < 2900; ++i) {
            TGSUBSimpleItem* item = sub->Items().AddItem();
            item->Input().Add(Set->GlyphClasses()->ForceByGlyphId(1 + s + i));
            item->Output().Add(
                Set->GlyphClasses()->ForceByGlyphId((1 + s + i + (s + 1) * (i + 1)) % kGlyphs));
        }
        sub->SortItems();
        // The plain pointer is taken before the move. It stays valid because the lookup then owns
        // the subtable, and it is needed for reading the counter after writing.
        subs.push_back(sub.get());
        lookup->SubTables().Add(std::move(sub));
    }
    Wire({lookup});
    TOpenTypeFeatureSetWriter writer(Set.get());
    TMemoryStream stream;
    writer.SaveToStream(stream);
    ASSERT_EQ(writer.Helper()->Count(), 1);
    EXPECT_TRUE(writer.Helper()->Items(0)->fExtended);
    for (const TCountingSubTable* sub : subs) {
        // One write is the measuring; the layout per subtable has to reuse those bytes. This font
        // has no variations that would call for a second write.
        EXPECT_EQ(sub->fWrites, 1);
    }
    const TVerdict verdict = Judge(Font, {{"GSUB", stream.ToBytes()}});
    EXPECT_EQ(verdict.Ots, "ok");
    EXPECT_EQ(verdict.Raw.at("GSUB")["lookups"][0][0], 7);
    const nlohmann::json& canonical = verdict.Canonical["GSUB"]["lookups"];
    ASSERT_EQ(canonical.size(), 1u);
    // Only the first subtable covers g1, only the last one g2913 ((2913 + 14 * 2900) % 3000 = 1513).
    EXPECT_EQ(canonical[0]["glyphs"]["g1"], "g2");
    EXPECT_EQ(canonical[0]["glyphs"]["g2913"], "g1513");
}

TEST_F(LargeGSUB, AFeatureListBeyond64KBRaisesInsteadOfWrapping) {
    // 600 features of 60 lookup indices each: 74 KB of Feature tables.
    Wire(std::vector<TAbstractFeatureSetLookup*>(60, Single(1, 1, 1)), 600);
    TMemoryStream stream;
    EXPECT_THROW(TOpenTypeFeatureSetWriter(Set.get()).SaveToStream(stream), TableOptimizerOffsetException);
}

TEST(CheckedOffset, SixteenBitOffsetsFitOrRaise) {
    TMemoryStream stream;
    // 65,535 is the largest value that fits. Cut to 16 bits, 65,536 would become 0 and read as a
    // null offset, and -1 would become 65,535 and look valid, so both must raise.
    WriteCheckedOffset16(stream, 65535, u"featureOffset");
    EXPECT_EQ(stream.ToBytes(), (std::vector<uint8_t>{0xFF, 0xFF}));
    for (const int64_t bad : {int64_t{65536}, int64_t{-1}}) {
        try {
            WriteCheckedOffset16(stream, bad, u"featureOffset");
            ADD_FAILURE() << bad;
        } catch (const TableOptimizerOffsetException& e) {
            EXPECT_EQ(Utf16ToUtf8(e.Message()),
                      "featureOffset Offset out of ofuint16 bounds (" + std::to_string(bad) + ")!");
        }
    }
}

// The plan alone.
TEST_F(LargeGSUB, ThePlanSharesDuplicatesRanksStablyAndCountsEmptyLookups) {
    TAbstractFeatureSetLookup* a = Single(1, 50, 1);
    Single(1, 50, 1); // a duplicate of a
    TAbstractFeatureSetLookup* empty = Set->AddLookup(&TGSUBSingleLookup::Create);
    // The lookup has no subtables but still gets a Lookup table, and its filter class adds a
    // markFilteringSet field that the header size has to include.
    empty->SetFilterClass(Set->GlyphClasses()->ForceByGlyphId(5));
    TLookupObjectList plan;
    plan.Build(Set.get());
    ASSERT_EQ(plan.Count(), 3);
    // The duplicate keeps its place in the plan and refers to the first lookup of the same
    // content, so the positions in the plan go on matching the lookup indices.
    EXPECT_EQ(plan[1]->fDupe, plan[0]);
    EXPECT_EQ(plan[1]->Count(), 0) << "a duplicate is not measured";
    EXPECT_EQ(plan[0]->fLookup, a);
    // Two Lookup tables: 6 + 2 for a, 6 + 2 (markFilteringSet) for the empty one.
    EXPECT_EQ(plan.fLookupHeaderSize, 16);
    // With no subtables there is nothing an extension could move out of the way.
    EXPECT_EQ(plan[2]->ExtensionSavings(), 0);
    // Zero or less means that the offsets reach without extension lookups, so none is marked.
    EXPECT_LE(plan.fOverrunPercentage, 0);
    EXPECT_FALSE(plan[0]->fExtended);
    // The other two entries contribute nothing: the duplicate is not measured and the empty lookup
    // has no subtables.
    EXPECT_EQ(plan.fOptimizerOffset, plan[0]->fSize);

    // Stand-alone entries with no lookup behind them, holding just a size. They live on the stack,
    // so the list refers to them and must not delete them.
    TLookup x(nullptr), y(nullptr), z(nullptr);
    x.fSize = 10;
    y.fSize = 10;
    z.fSize = 5;
    TLookupRefList ranked;
    for (TLookup* lookup : {&x, &y, &z}) {
        ranked.Add(lookup);
    }
    ranked.SortByStreamSize();
    // The order is ascending: z with 5 comes before the two with 10. Of these x was added first
    // and has to stay ahead of y, so that the same model gives the same plan.
    EXPECT_EQ(ranked[0], &z);
    EXPECT_EQ(ranked[1], &x) << "equal keys keep their order";
    EXPECT_EQ(ranked[2], &y);
}

// Positioning, with a filter class that GDEF then writes as a mark glyph set.
class GPOSWriter : public layout_test::GPOSTestFont {};

TEST_F(GPOSWriter, FilterClassesBecomeMarkGlyphSetsOfTheGDEFWrittenAfter) {
    // The number selects the lookup's class, and the casts here and for the single lookup rely on
    // 2 being pairs and 1 being single adjustments.
    auto* pairs = static_cast<TGPOSPairLookup*>(Set()->AddLookup(2));
    auto* pairSub = static_cast<TGPOSPairLookupSub*>(pairs->AddSubTable());
    auto pair = std::make_unique<TGPOSPair>(Set(), ClassOf({u"a"}), ClassOf({u"b"}));
    pair->fLayersFirst->AddMaster(F.Default)->fValue->fXAdvance = -50;
    // The second glyph gets a master although nothing is set in it; it shows up as the record of
    // four zeros in the expected pair.
    pair->fLayersSecond->AddMaster(F.Default);
    pairSub->Items().Add(std::move(pair));
    auto* single = static_cast<TGPOSSingleLookup*>(Set()->AddLookup(1));
    auto* singleSub = static_cast<TGPOSSingleLookupSub*>(single->AddSubTable());
    auto item = std::make_unique<TGPOSSingle>(Set(), ClassOf({u"c"}));
    item->fLayers->AddMaster(F.Default)->fValue->fXAdvance = 100;
    singleSub->Items().Add(std::move(item));
    // The class has a mark and a base. The lookup still reaches c, since a filtering set makes
    // shaping skip marks outside it and c is no mark.
    single->SetFilterClass(ClassOf({u"acute", u"b"}));
    TOpenTypeFeature* kern = Set()->AddFeature(TOpenTypeFeatureTagRec(Sig("kern")));
    kern->Lookups()->Add(pairs);
    kern->Lookups()->Add(single);
    Set()
        ->AddLanguage(Set()->AddScript(TOpenTypeScriptTag(Sig("latn"))),
                      TOpenTypeLanguageTag(DefaultLanguageTag))
        ->Features()
        ->Add(kern);
    ASSERT_EQ(Set()->FilterClasses()->Count(), 0);

    // Writing GPOS enters the filter class in the set, as the counts before and after show. In the
    // reverse order the GDEF would be written without the mark glyph set to which the lookup's
    // index leads.
    const std::vector<uint8_t> gpos = WriteTable(*Set());
    ASSERT_EQ(Set()->FilterClasses()->Count(), 1);
    const std::vector<uint8_t> gdef = WriteGDEF(*Set());
    ASSERT_GE(gdef.size(), 14u);
    EXPECT_EQ(Field(gdef, 0, kGDEFHeaderV12Layout, u"minorVersion"), 2) << "mark glyph sets make GDEF 1.2";

    const TVerdict verdict = Judge(F.Font, {{"GPOS", gpos}, {"GDEF", gdef}}, {"--script=latn -- abc"});
    EXPECT_EQ(verdict.Ots, "ok");
    const nlohmann::json& lookups = verdict.Raw.at("GPOS")["lookups"];
    // Type 1 with flag 16, the bit that says the lookup uses a mark filtering set.
    EXPECT_EQ(lookups[1], nlohmann::json::parse("[1, 16, 0, 1]"));
    EXPECT_EQ(verdict.Raw.at("GDEF")["marksets"], nlohmann::json::parse(R"([["acute","b"]])"));
    EXPECT_EQ(verdict.Canonical["GDEF"]["classes"]["acute"], 3);
    EXPECT_EQ(verdict.Canonical["GPOS"]["lookups"][0]["pairs"]["a"]["b"],
              nlohmann::json::parse("[[0,0,-50,0],[0,0,0,0]]"));
    EXPECT_EQ(verdict.Canonical["GPOS"]["lookups"][1]["marks"], nlohmann::json::parse(R"(["acute","b"])"));
    ASSERT_EQ(verdict.Shapes.size(), 1u);
    // The kerning takes 50 from a before b, 500 to 450, and the single adjustment adds 100 to c,
    // 500 to 600.
    EXPECT_EQ(verdict.Shapes[0], "[a+450|b+500|c+600]");
}

// In a variable font the subtables are written again after measuring (storing an anchor or a value
// record adds its deltas to the item variation store): one that writes other bytes raises.
TEST_F(GPOSWriter, ASubtableWrittenAgainWithOtherBytesThanMeasuredRaisesLookupSizeMismatch) {
    // The second master makes the font variable, and that is what leads to the second write. In a
    // static font the measured bytes are taken over and this subtable would go unnoticed.
    AddBoldMaster();
    TAbstractFeatureSetLookup* lookup = Set()->AddLookup(&TGSUBSingleLookup::Create);
    auto sub = std::make_unique<TGrowingSubTable>(Set(), lookup);
    TGSUBSimpleItem* item = sub->Items().AddItem();
    item->Input().Add(ClassOf({u"a"}));
    item->Output().Add(ClassOf({u"c"}));
    lookup->SubTables().Add(std::move(sub));
    TOpenTypeFeature* feature = Set()->AddFeature(TOpenTypeFeatureTagRec(Sig("ss01")));
    feature->Lookups()->Add(lookup);
    Set()
        ->AddLanguage(Set()->AddScript(TOpenTypeScriptTag(Sig("latn"))),
                      TOpenTypeLanguageTag(DefaultLanguageTag))
        ->Features()
        ->Add(feature);
    ASSERT_TRUE(F.Font.IsVariable());
    TMemoryStream stream;
    try {
        Set()->SaveToFontStream(stream);
        // The growing subtable is one byte longer when written than when measured. The offsets
        // were planned with the measured size, so the writer has to stop and not write a table
        // whose offsets are wrong.
        ADD_FAILURE() << "no error";
    } catch (const FontException& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Message()), "Lookup Size Mismatch!");
    }
}

// Mark-to-base subtables whose MarkArray equals one of an earlier lookup: the second lookup's two
// subtables share it with each other while measured, and with the first lookup's when written, so the
// MarkArray and its anchor are written once and every subtable points to it.
TEST_F(GPOSWriter, MarkArraysEqualToOneOfAnEarlierLookupShareItAndLeaveNoAnchorBehind) {
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"top");
    TGlyphClass* acute = ClassOf({u"acute"});
    Set()->Anchors()->ForceAnchor(F.G(u"acute"), top, true, 0, F.Default)->fXCoord = 123;
    // The second call finds the anchor that the first one made, so both coordinates end up in one
    // anchor, (123, 456).
    Set()->Anchors()->ForceAnchor(F.G(u"acute"), top, true, 0, F.Default)->fYCoord = 456;
    // Adds a subtable with one base and the common mark. The marks and their anchor are the same
    // each time, which makes the MarkArrays equal. The base and its anchor differ, at (500, 700)
    // for a, so the subtables themselves are no duplicates.
    auto subTable = [&](TAbstractFeatureSetLookup* aLookup, const std::u16string& aBase, int16_t aX) {
        auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(aLookup->AddSubTable());
        sub->Bases().Add(ClassOf({aBase}));
        sub->Marks().Add(acute);
        sub->Pairs().ForceAnchor(acute, top);
        auto* anchor = Set()->Anchors()->ForceAnchor(F.G(aBase), top, false, 0, F.Default);
        anchor->fXCoord = aX;
        anchor->fYCoord = static_cast<int16_t>(aX + 200);
    };
    // The number 3 is the model's own; in the file it becomes lookupType 4, mark to base, as
    // checked below.
    TAbstractFeatureSetLookup* first = Set()->AddLookup(3);
    subTable(first, u"a", 500);
    TAbstractFeatureSetLookup* second = Set()->AddLookup(3);
    subTable(second, u"b", 510);
    subTable(second, u"c", 520);
    TOpenTypeFeature* mark = Set()->AddFeature(TOpenTypeFeatureTagRec(Sig("mark")));
    mark->Lookups()->Add(first);
    mark->Lookups()->Add(second);
    Set()
        ->AddLanguage(Set()->AddScript(TOpenTypeScriptTag(Sig("latn"))),
                      TOpenTypeLanguageTag(DefaultLanguageTag))
        ->Features()
        ->Add(mark);

    const std::vector<uint8_t> gpos = WriteTable(*Set());
    // Every MarkToBase subtable's MarkArray, as an absolute position.
    const size_t lookupList = HeaderField(gpos, u"lookupListOffset");
    std::vector<size_t> markArrays;
    for (size_t l = 0; l < Field(gpos, lookupList, kLookupListHeadLayout, u"lookupCount"); ++l) {
        const size_t lookupTable = OffsetTarget(gpos, lookupList, lookupList + kLookupListHeadLayout.Size, l);
        ASSERT_EQ(Field(gpos, lookupTable, kLookupTableHeadLayout, u"lookupType"), 4);
        for (size_t k = 0; k < Field(gpos, lookupTable, kLookupTableHeadLayout, u"subTableCount"); ++k) {
            const size_t sub = OffsetTarget(gpos, lookupTable, lookupTable + kLookupTableHeadLayout.Size, k);
            // Kept as a position in the whole table, since the stored offset counts from its
            // subtable: two subtables that share one array hold different numbers.
            markArrays.push_back(sub + Field(gpos, sub, kMarkBasePosFormat1Layout, u"markArrayOffset"));
        }
    }
    // Three subtables in two lookups, and all three must lead to the same place. at() throws if no
    // subtable was found.
    EXPECT_EQ(markArrays, std::vector<size_t>(3, markArrays.at(0)));
    // A format 1 anchor: the format word 1, then x = 123 and y = 0x01C8 = 456.
    const std::string markAnchor = HexOf({0, 1, 0, 123, 0x01, 0xC8});
    const std::string hex = HexOf(gpos);
    size_t found = 0;
    for (size_t at = hex.find(markAnchor); at != std::string::npos; at = hex.find(markAnchor, at + 1)) {
        // Two hex digits make a byte, so a match at an odd position straddles bytes and is not
        // counted. A second copy left over from measuring would be found even if no offset led to
        // it.
        found += at % 2 == 0 ? 1 : 0;
    }
    EXPECT_EQ(found, 1u) << hex;

    const TVerdict verdict = Judge(F.Font, {{"GPOS", gpos}});
    EXPECT_EQ(verdict.Ots, "ok");
    const nlohmann::json& lookups = verdict.Canonical["GPOS"]["lookups"];
    ASSERT_EQ(lookups.size(), 2u);
    EXPECT_EQ(lookups[0]["attach"], nlohmann::json::parse(R"({"a acute":[[123,456],[500,700]]})"));
    EXPECT_EQ(lookups[1]["attach"],
              nlohmann::json::parse(R"({"b acute":[[123,456],[510,710]],"c acute":[[123,456],[520,720]]})"));
}

TEST_F(GPOSWriter, FeatureVariationsMakeVersionOneOneAndSwitchFeaturesAtTheirLocation) {
    AddBoldMaster();
    TOpenTypeFeatureSet& set = *Set();
    auto single = [&set, this](const char16_t* aFrom, const char16_t* aTo) {
        TAbstractFeatureSetLookup* lookup = set.AddLookup(&TGSUBSingleLookup::Create);
        // One row needs no sorting, so SortItems is not called here.
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        TGSUBSimpleItem* item = sub->Items().AddItem();
        item->Input().Add(ClassOf({aFrom}));
        item->Output().Add(ClassOf({aTo}));
        return lookup;
    };
    TOpenTypeFeature* liga = set.AddFeature(TOpenTypeFeatureTagRec(Sig("liga")));
    liga->Lookups()->Add(single(u"a", u"c"));
    // The alternate is added as a variation feature, apart from the ordinary ones, and is not
    // given to the language. Shaping gets to it through the substitution below.
    TOpenTypeFeature* heavy = set.AddVarFeature(TOpenTypeFeatureTagRec(Sig("liga")));
    heavy->Lookups()->Add(single(u"a", u"d"));
    set.AddLanguage(set.AddScript(TOpenTypeScriptTag(Sig("latn"))), TOpenTypeLanguageTag(DefaultLanguageTag))
        ->Features()
        ->Add(liga);
    TOpenTypeFeatureVariation* variation = set.Variations()->AddVariation();
    // The limits are normalized coordinates. On the axis from 400 to 700, wght 600 lies at 200 /
    // 300, about 0.67 and inside the range, while 400 lies at 0 and outside. Hence d in the second
    // run and c in the first.
    variation->AddCondition(F.Font.VariationAxes()->Items(0), 0.5, 1.0);
    variation->Substitutions()->AddSubstitution(liga, heavy);

    const std::vector<uint8_t> gsub = WriteTable(set);
    // The version 1.1 header has 14 bytes, the 10 of version 1.0 and a 32-bit
    // featureVariationsOffset. The lists start 4 bytes later than usual.
    ASSERT_GE(gsub.size(), 14u);
    EXPECT_EQ(HeaderField(gsub, u"minorVersion"), 1);
    EXPECT_EQ(HeaderField(gsub, u"scriptListOffset"), kLayoutTableHeaderV11Layout.Size);
    const TVerdict verdict =
        Judge(F.Font, {{"GSUB", gsub}}, {"--variations=wght=400 -- a", "--variations=wght=600 -- a"},
              "axis wght 400 400 700\n");
    EXPECT_EQ(verdict.Ots, "ok");
    // One variation: axis 0 from 0.5 to 1.0 replaces liga by a feature with lookup 1, the
    // substitution of a by d.
    EXPECT_EQ(verdict.Canonical["GSUB"]["variations"],
              nlohmann::json::parse(R"([[[[0,0.5,1.0]],[["liga",[1]]]]])"));
    ASSERT_EQ(verdict.Shapes.size(), 2u);
    EXPECT_EQ(verdict.Shapes[0], "[c+500]");
    EXPECT_EQ(verdict.Shapes[1], "[d+500]");
}

// GDEF alone, on the small GSUB font.
class GDEFWriter : public ::testing::Test {
protected:
    gsub_test::TGSUBTestFont F;
};

TEST_F(GDEFWriter, GlyphClassesFollowTheTypesInUseAndUnassignedGlyphsStayUnclassed) {
    F.G(u"f_i")->SetOTType(TGlyphOpenTypeType::gotLigature);
    F.G(u"x")->SetOTType(TGlyphOpenTypeType::gotComponent);
    F.G(u"y")->SetOTType(TGlyphOpenTypeType::gotUnassigned);
    // With the automatic type the calculated one counts, so z is expected as a mark, class 3.
    F.G(u"z")->SetOTType(TGlyphOpenTypeType::gotAuto);
    F.G(u"z")->SetOTTypeCalc(TGlyphOpenTypeType::gotMark);
    const std::vector<uint8_t> gdef = WriteGDEF(*F.Set);
    ASSERT_GE(gdef.size(), 12u);
    EXPECT_EQ(Field(gdef, 0, kGDEFHeaderV10Layout, u"majorVersion"), 1);
    EXPECT_EQ(Field(gdef, 0, kGDEFHeaderV10Layout, u"minorVersion"), 0);
    EXPECT_EQ(Field(gdef, 0, kGDEFHeaderV10Layout, u"glyphClassDefOffset"), kGDEFHeaderV10Layout.Size)
        << "the GlyphClassDef follows the 12-byte header";
    EXPECT_EQ(Field(gdef, 0, kGDEFHeaderV10Layout, u"ligCaretListOffset"), 0)
        << "no caret list without a caret anchor class";
    const TVerdict verdict = Judge(F.Font, {{"GDEF", gdef}});
    EXPECT_EQ(verdict.Ots, "ok");
    const nlohmann::json& classes = verdict.Canonical["GDEF"]["classes"];
    EXPECT_EQ(classes["a"], 1);
    EXPECT_EQ(classes["f_i"], 2);
    EXPECT_EQ(classes["m1"], 3);
    EXPECT_EQ(classes["x"], 4);
    EXPECT_EQ(classes["z"], 3);
    // Such a glyph is left out of the class definition, and a reader then takes it as class 0.
    EXPECT_FALSE(classes.contains("y"));
}

TEST_F(GDEFWriter, NoTypedGlyphMeansNoGlyphClassDef) {
    for (int32_t i = 0; i < F.Font.Count(); ++i) {
        // The test font gives some glyphs a type, so they are all reset first. What remains is the
        // bare header of version 1.0 with its four offsets null.
        F.Font.Items(i)->SetOTType(TGlyphOpenTypeType::gotUnassigned);
    }
    EXPECT_EQ(WriteGDEF(*F.Set), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(GDEFWriter, LigaturesWithTheSameCaretsShareOneLigGlyph) {
    TAnchorClass* caret = F.Set->AnchorClasses()->CreateClass(u"caret");
    for (const char16_t* name : {u"f_i", u"f_f", u"f_f_i"}) {
        F.G(name)->SetOTType(TGlyphOpenTypeType::gotLigature);
        // A caret is an anchor of the caret class on the ligature, and just its x coordinate is
        // used. The number after the mark flag tells the carets of one glyph apart: f_f_i gets its
        // second one with 1 below.
        F.Set->Anchors()->ForceAnchor(F.G(name), caret, false, 0, nullptr)->fXCoord = 250;
    }
    F.Set->Anchors()->ForceAnchor(F.G(u"f_f_i"), caret, false, 1, nullptr)->fXCoord = 400;
    const std::vector<uint8_t> gdef = WriteGDEF(*F.Set);
    const size_t list = Field(gdef, 0, kGDEFHeaderV10Layout, u"ligCaretListOffset");
    ASSERT_GT(list, 0u);
    ASSERT_EQ(Field(gdef, list, kLigCaretListHeadLayout, u"ligGlyphCount"), 3);
    const size_t ligGlyphOffsets = list + kLigCaretListHeadLayout.Size;
    // The LigGlyph offsets follow the order of the coverage, where f_f_i is the third of the
    // three. The first two have one caret at 250 each and can share; the third has two and cannot.
    EXPECT_EQ(U16(gdef, ligGlyphOffsets), U16(gdef, ligGlyphOffsets + 2))
        << "f_i and f_f share their LigGlyph";
    EXPECT_NE(U16(gdef, ligGlyphOffsets), U16(gdef, ligGlyphOffsets + 4));
    const TVerdict verdict = Judge(F.Font, {{"GDEF", gdef}});
    EXPECT_EQ(verdict.Ots, "ok");
    EXPECT_EQ(verdict.Canonical["GDEF"]["carets"],
              nlohmann::json::parse(R"({"f_f":[250],"f_f_i":[250,400],"f_i":[250]})"));
}

TEST(GDEFWriterLarge, APartBeyond64KBRaisesInsteadOfWrapping) {
    // 34,000 glyphs of alternating classes: a 68 KB GlyphClassDef puts the caret list out of reach.
    TFontContainer font;
    font.FontMasters()->AddDefault();
    TOpenTypeFeatureSet& set = *font.FeatureSet();
    for (int32_t i = 0; i < 34000; ++i) {
        TGlyphContainer* glyph = font.AddGlyph();
        // Neighbours of different classes leave no ranges to join, so an array of one word per
        // glyph is the shortest form: 6 + 2 x 34,000 = 68,006 bytes.
        glyph->SetOTType(i % 2 == 0 ? TGlyphOpenTypeType::gotBase : TGlyphOpenTypeType::gotMark);
    }
    TAnchorClass* caret = set.AnchorClasses()->CreateClass(u"caret");
    // Without a caret there would be no list behind the class definition, and so no offset that
    // could overflow.
    set.Anchors()->ForceAnchor(font.Items(2), caret, false, 0, nullptr)->fXCoord = 100;
    TMemoryStream stream;
    EXPECT_THROW(set.SaveToFontGDEFStream(stream), TableOptimizerOffsetException);
    // The offsets must be checked before the first byte goes out, so a caller that catches the
    // error is not left with half a table in its stream.
    EXPECT_EQ(stream.Size(), 0) << "nothing is written";
}

TEST_F(GDEFWriter, ClassRulesMoveBasesAndLigaturesKeepMarksAndRefuseOthers) {
    TGDEFOpenTypeFeatureSetWriter writer(F.Set.get());
    TOTClassDef classDef;
    // This vector goes with classDef through all the calls. A glyph's earlier class has to be
    // known from them for the rules to work, so the two must be passed together.
    std::vector<uint8_t> classOf;
    writer.AddToClassDef(classDef, classOf, 7, 1);
    // A base may become a ligature, 1 to 2. A mark, class 3, stays a mark when 1 is asked for
    // afterwards, without an error.
    writer.AddToClassDef(classDef, classOf, 7, 2);
    EXPECT_EQ(classDef.ClassOf(7), 2);
    writer.AddToClassDef(classDef, classOf, 8, 3);
    writer.AddToClassDef(classDef, classOf, 8, 1);
    EXPECT_EQ(classDef.ClassOf(8), 3);
    writer.AddToClassDef(classDef, classOf, 9, 4);
    try {
        // Class 4, the component, neither gives way nor keeps its place silently: asking for
        // another class raises, and the message names the glyph and both classes.
        writer.AddToClassDef(classDef, classOf, 9, 1);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Message()),
                  "Cannot add glyphid \"9\" to class \"1\" because it is already defined in class \"4\"");
    }
}

} // namespace
} // namespace QM_UNITY_ID
