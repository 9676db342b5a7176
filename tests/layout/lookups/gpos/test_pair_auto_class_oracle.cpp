// Flat kerning turned into class kerning keeps every pair's value: Noto Sans's kern lookup, flattened
// by fontTools into one subtable of glyph pairs over glyphs with its advances and ink boxes, goes
// through AutoClass and the preparation for writing; fontTools reads what we write back into the same
// pairs and values, OTS passes it framed as the font's one lookup, and hb-shape gives every mapped pair
// the positions the original lookup gives.

#include "layout/shaping_test_font.h"

#include "layout/context_subtable_test_helpers.h"
#include "layout/gpos_test_font.h"

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

// One font serves three uses here: the source of the flat kerning dump, one of the five fonts
// whose lookups are read back, and the font that the split models are framed in.
constexpr const char* kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// The script lies beside the test data directory, so the path climbs out of QM_TEST_DATA first.
// Its first argument picks the mode: dump, lookups and subtables feed the tests, check and model
// judge what they wrote.
std::filesystem::path KerningOracle() {
    return std::filesystem::path(QM_TEST_DATA) / "../support/pair_kerning_oracle.py";
}

// First and Second are glyph indices. Values holds two groups of four, the first glyph's and then
// the second's, each in the order x placement, y placement, x advance, y advance.
struct TFlatPair {
    int32_t First = 0;
    int32_t Second = 0;
    std::array<int16_t, 8> Values{};
};

// The dumped font's glyphs (advance, an ink box, a code point) and its flat kerning in one subtable.
class TFlatKerningFont {
public:
    // The first word of a line decides its kind and other kinds are passed over. Pairs are only
    // collected while reading and become items after the loop, so every glyph exists by the time
    // ForceByGlyphId asks for it, wherever the "p" lines stand in the dump.
    explicit TFlatKerningFont(const std::vector<std::string>& aDump) {
        for (const std::string& line : aDump) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "g") {
                AddGlyph(words);
            } else if (kind == "flag") {
                words >> fFlags;
            } else if (kind == "p") {
                TFlatPair pair;
                words >> pair.First >> pair.Second;
                for (int16_t& value : pair.Values) {
                    words >> value;
                }
                fPairs.push_back(pair);
            }
        }
        fLookup = static_cast<TGPOSPairLookup*>(Set()->AddLookup(2));
        fSub = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
        TGlyphClassList& classes = *Set()->GlyphClasses();
        classes.BeginFastGlyphId();
        for (const TFlatPair& flat : fPairs) {
            auto pair = std::make_unique<TGPOSPair>(Set(), classes.ForceByGlyphId(flat.First),
                                                    classes.ForceByGlyphId(flat.Second));
            SetValue(*pair->fLayersFirst->AddMaster(F.Default)->fValue, flat.Values.data());
            // The second glyph's four values start at index 4 of the same array.
            SetValue(*pair->fLayersSecond->AddMaster(F.Default)->fValue, flat.Values.data() + 4);
            fSub->Items().Add(std::move(pair));
        }
        classes.EndFastGlyphId();
    }
    TOpenTypeFeatureSet* Set() const { return F.Font.FeatureSet(); }

    // The advances and offsets our lookup gives the two glyphs, flags off (the oracle judges the flag).
    std::string Shaped(const TFlatPair& aPair) {
        // The segment is put together from glyph indices rather than from text, so glyphs without
        // a code point can be tested too. Both glyphs go into the result: a pair that only takes
        // 20 off the first advance reads "0,0,-20,0;0,0,0,0;", and a value that landed on the
        // wrong glyph would change the string.
        TScriptSegment segment;
        segment.DebugData()->SetRecordsEnabled(false);
        segment.AddGlyph(F.Font.Items(aPair.First));
        segment.AddGlyph(F.Font.Items(aPair.Second));
        fLookup->ApplyToRunFull(&segment, 0);
        std::string text;
        for (const TGlyphPositioning* record : segment) {
            text += std::to_string(record->XPlacementVal()) + "," + std::to_string(record->YPlacement()) +
                    "," + std::to_string(record->XAdvance()) + "," + std::to_string(record->YAdvance()) + ";";
        }
        return text;
    }

    TShapingTestFont F;
    std::vector<TFlatPair> fPairs;
    // Kept aside while the lookup is being sampled; the test sets it on the lookup only before
    // writing.
    uint16_t fFlags = 0;
    TGPOSPairLookup* fLookup = nullptr;
    TGPOSPairLookupSub* fSub = nullptr;

private:
    // The box edges are read as strings because a glyph without ink has "-" there; reading that as
    // a number would fail the stream and lose the code point after it. Only the horizontal extent
    // comes from the dump, as the box always runs from 0 to 500 in height. A code point of 0 or
    // less becomes -1.
    void AddGlyph(std::istringstream& aWords) {
        double advance = 0;
        std::string xMin;
        std::string xMax;
        int32_t codePoint = -1;
        aWords >> advance >> xMin >> xMax >> codePoint;
        // The glyph count before the addition makes each name unique.
        TGlyphContainer* glyph = F.Add(u"g" + Utf8ToUtf16(std::to_string(F.Font.Count())),
                                       codePoint > 0 ? codePoint : -1, advance);
        if (xMin != "-") {
            TShapingTestFont::AddBox(glyph, std::stod(xMin), 0, std::stod(xMax), 500);
        }
    }
    // Reads four values from aFields on, so the caller must pass a pointer with at least four
    // left.
    static void SetValue(TOTGPOSValue& aValue, const int16_t* aFields) {
        aValue.fXPlacement = aFields[0];
        aValue.fYPlacement = aFields[1];
        aValue.fXAdvance = aFields[2];
        aValue.fYAdvance = aFields[3];
    }
};

TEST(PairAutoClassOracle, NotoSansFlatKerningKeepsEveryPairsValue) {
    const std::string font = kNotoSans;
    TFlatKerningFont flat(
        qm::testing::OracleOutputLines(qm::testing::RunPythonFile(KerningOracle(), {"dump", font})));
    // A dump that came out empty or short would let the comparisons below pass on next to nothing,
    // so the test stops here.
    ASSERT_GT(flat.fPairs.size(), 30000u);
    // Our lookup before and after at every 40th pair.
    std::vector<std::string> before;
    // The samples are taken by the dumped pairs and not by the subtable's items, since AutoClass
    // replaces items while fPairs stays as it is. More than 30000 pairs give at least 751 samples.
    for (size_t i = 0; i < flat.fPairs.size(); i += 40) {
        before.push_back(flat.Shaped(flat.fPairs[i]));
    }

    // The time is only printed; no expectation depends on it.
    const auto start = std::chrono::steady_clock::now();
    flat.fSub->AutoClass();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int32_t classPairs = 0;
    for (const TGPOSPair* pair : flat.fSub->Items()) {
        // A pair counts as a class pair as soon as either side has more than a single glyph.
        classPairs += pair->ClassFirst()->IsSingleClass() && pair->ClassSecond()->IsSingleClass() ? 0 : 1;
    }
    int32_t autoClasses = 0;
    for (const TGlyphClass* glyphClass : *flat.Set()->GlyphClasses()) {
        autoClasses += glyphClass != nullptr && glyphClass->Source() == TGlyphClassSource::gcsAuto ? 1 : 0;
    }
    std::printf("AutoClass of %zu glyph pairs: %.3f s, %d pairs left, %d of them class pairs, %d automatic "
                "classes, covering %d glyph pairs\n",
                flat.fPairs.size(), seconds, flat.fSub->ItemCount(), classPairs, autoClasses,
                flat.fSub->FullItemCount());
    // Counted out into glyph pairs, the items must cover as many as went in, which shows pairs
    // lost or gained that the sampling could miss. The next check wants real compression: 30001
    // flat pairs may leave at most 14999 items.
    EXPECT_EQ(flat.fSub->FullItemCount(), static_cast<int32_t>(flat.fPairs.size()));
    EXPECT_LT(flat.fSub->ItemCount(), static_cast<int32_t>(flat.fPairs.size()) / 2);
    // The step must be the one used to fill before, so that sample number at belongs to pair 40 *
    // at.
    for (size_t i = 0, at = 0; i < flat.fPairs.size(); i += 40, ++at) {
        ASSERT_EQ(flat.Shaped(flat.fPairs[i]), before[at]) << "pair " << i;
    }

    // Both rounds of samples are done, so setting the flag can no longer affect what Shaped
    // returns.
    flat.fLookup->SetFlags(flat.fFlags);
    // Splitting works on subtables already prepared, and empty ones are dropped last, so that the
    // loop below writes only what is left after all the steps.
    flat.fLookup->PrepareForFontSave();
    flat.fLookup->SubTables().PrepareForFontSave();
    flat.fLookup->SplitOversizedSubTables();
    flat.fLookup->RemoveEmptySubTables();
    std::string subTables;
    for (TAbstractFeatureSetLookupSub* sub : flat.fLookup->SubTables()) {
        const std::vector<uint8_t> bytes = WriteSubTableAlone(sub);
        // Offsets inside a pair adjustment subtable are 16 bits wide and count from its start, so
        // 65535 is as far as they reach.
        EXPECT_LE(bytes.size(), 0xFFFFu);
        std::printf("  written subtable: %s, %d pairs, %zu bytes\n",
                    static_cast<TGPOSPairLookupSub*>(sub)->SaveFormat() == TPairLookupSaveFormat::plsfClasses
                        ? "classes"
                        : "glyph pairs",
                    sub->ItemCount(), bytes.size());
        subTables += Hex(bytes) + "\n";
    }
    const std::vector<std::string> verdicts = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(KerningOracle(), {"check", font}, subTables));
    // The three verdicts are indexed below, so a wrong count has to end the test first.
    ASSERT_EQ(verdicts.size(), 3u);
    // The whole line is compared, number included, so the oracle must have found exactly as many
    // pairs as were dumped.
    EXPECT_EQ(verdicts[0], "function same " + std::to_string(flat.fPairs.size()));
    EXPECT_EQ(verdicts[1], "ots ok");
    // Searching with rfind from position 0 is a prefix test: the count after the words may vary.
    EXPECT_EQ(verdicts[2].rfind("hb same ", 0), 0u) << verdicts[2];
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// Every pair adjustment lookup of five real fonts (Noto Sans Devanagari kerns only glyphs without a
// code point, so hb-shape has nothing to shape there): we read each subtable that fontTools compiled,
// prepare, split and write them, and the oracle judges what we wrote as the one lookup of a GPOS in a
// copy of the font: the same pairs and values for fontTools, OTS passes it, and hb-shape positions every
// mapped pair as it does with the original lookup framed the same way.
TEST(PairSubTableOracle, RealFontLookupsFramedAloneShapeAsTheOriginal) {
    const std::vector<std::string> fonts = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kNotoSans,
                                            "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                            "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
                                            "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"};
    int32_t lookups = 0;
    for (const std::string& path : fonts) {
        const std::vector<std::string> listing =
            qm::testing::OracleOutputLines(qm::testing::RunPythonFile(KerningOracle(), {"lookups", path}));
        // The first line gives the glyph count and each later one a lookup. A font that lists no
        // lookup would otherwise skip the inner loop and pass unjudged.
        ASSERT_GE(listing.size(), 2u) << path;
        const int32_t glyphCount = std::stoi(listing[0].substr(std::string("glyphs ").size()));
        for (size_t l = 1; l < listing.size(); ++l) {
            // Stays a string, as it is only handed back to the oracle and shown in messages.
            const std::string index = listing[l].substr(2);
            TFontContainer font;
            // Each lookup gets a font of its own, so no classes or subtables carry over from the
            // one before. Its glyphs are blank: they only give the glyph ids in the subtables
            // something to refer to.
            font.FontMasters()->AddDefault();
            for (int32_t i = 0; i < glyphCount; ++i) {
                font.AddGlyph();
            }
            auto* lookup = static_cast<TGPOSPairLookup*>(font.FeatureSet()->AddLookup(2));
            TGlyphClassList& classes = *font.FeatureSet()->GlyphClasses();
            classes.BeginFastGlyphId();
            for (const std::string& line : qm::testing::OracleOutputLines(
                     qm::testing::RunPythonFile(KerningOracle(), {"subtables", path, index}))) {
                std::vector<uint8_t> bytes;
                // Two leading characters are skipped, then each pair of hex digits makes one byte:
                // "00010a" gives 0, 1, 10.
                for (size_t i = 2; i + 1 < line.size(); i += 2) {
                    bytes.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
                }
                TOpenTypeFeatureFontStream stream(bytes);
                // Subtables are added in the order the oracle lists them, which matters because
                // the first one that applies to a pair wins.
                lookup->AddSubTable()->LoadFromFontStream(stream);
            }
            classes.EndFastGlyphId();
            lookup->SortItems();
            lookup->PrepareForFontSave();
            lookup->SubTables().PrepareForFontSave();
            lookup->SplitOversizedSubTables();
            lookup->RemoveEmptySubTables();
            std::string subTables;
            for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
                subTables += Hex(WriteSubTableAlone(sub)) + "\n";
            }
            const std::vector<std::string> verdicts = qm::testing::OracleOutputLines(
                qm::testing::RunPythonFile(KerningOracle(), {"check", path, index}, subTables));
            ASSERT_EQ(verdicts.size(), 3u) << path << " lookup " << index;
            // Only the prefix is compared, since the number of pairs differs from lookup to
            // lookup.
            EXPECT_EQ(verdicts[0].rfind("function same ", 0), 0u)
                << path << " lookup " << index << ": " << verdicts[0];
            EXPECT_EQ(verdicts[1], "ots ok") << path << " lookup " << index;
            EXPECT_EQ(verdicts[2].rfind("hb same ", 0), 0u)
                << path << " lookup " << index << ": " << verdicts[2];
            ++lookups;
        }
    }
    // Each of the five fonts has at least one lookup by the check above, so a total of six means
    // that exactly one font has two.
    EXPECT_EQ(lookups, 6);
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// Models too large for one subtable (values that make the PairSets differ, so that sharing them does
// not make the glyph model fit), split for writing: every subtable fits 16-bit offsets, fontTools
// reads every pair's value back, OTS passes them framed as one lookup in a copy of Noto Sans, and
// hb-shape gives every pair of mapped glyphs its kerning.
class PairSplitOracle : public ::testing::Test {
protected:
    PairSplitOracle() {
        fFont.FontMasters()->AddDefault();
        for (int32_t i = 0; i < kNotoSansGlyphs; ++i) {
            fFont.AddGlyph();
        }
        fLookup = static_cast<TGPOSPairLookup*>(fFont.FeatureSet()->AddLookup(2));
        fSub = static_cast<TGPOSPairLookupSub*>(fLookup->AddSubTable());
        // Opened here and closed in the destructor, so the bracket spans every ClassOf call of a
        // test body. All glyphs are added before it opens.
        fFont.FeatureSet()->GlyphClasses()->BeginFastGlyphId();
    }
    ~PairSplitOracle() override { fFont.FeatureSet()->GlyphClasses()->EndFastGlyphId(); }
    // Gives the class of aCount consecutive glyphs from aFirstGlyph on. One glyph goes straight to
    // its single class; a longer run is built and handed to ForceByClass, after which only found
    // may be used, as the built class has been moved away. ClassOf(801, 2) holds glyphs 801 and
    // 802 and, when ForceByClass returns true, is named "c801".
    TGlyphClass* ClassOf(int32_t aFirstGlyph, int32_t aCount) {
        TGlyphClassList& classes = *fFont.FeatureSet()->GlyphClasses();
        if (aCount == 1) {
            return classes.ForceByGlyphId(aFirstGlyph);
        }
        std::unique_ptr<TGlyphClass> glyphClass = classes.AddGlyphClass(TGlyphClassSource::gcsFont, u"");
        for (int32_t i = 0; i < aCount; ++i) {
            glyphClass->AddGlyphByID(aFirstGlyph + i);
        }
        TGlyphClass* found = nullptr;
        if (classes.ForceByClass(std::move(glyphClass), found)) {
            found->SetName(u"c" + Utf8ToUtf16(std::to_string(aFirstGlyph)));
        }
        return found;
    }
    // Stores the pair and also writes down what it should mean, one "e" line for every glyph of
    // the first class with every glyph of the second. Two classes of two glyphs give four lines,
    // such as "e 1 801 -1". Both classes must be non-null, and no glyph pair should be added twice
    // with different values, or the expectations would contradict each other.
    void Add(TGlyphClass* aFirst, TGlyphClass* aSecond, int16_t aXAdvance) {
        auto pair = std::make_unique<TGPOSPair>(fFont.FeatureSet(), aFirst, aSecond);
        pair->fLayersFirst->AddMaster(fFont.FontMasters()->DefaultMaster())->fValue->fXAdvance = aXAdvance;
        pair->fLayersSecond->AddMaster(fFont.FontMasters()->DefaultMaster());
        fSub->Items().Add(std::move(pair));
        for (const TGlyphContainer* first : aFirst->Glyphs()) {
            for (const TGlyphContainer* second : aSecond->Glyphs()) {
                fExpected += "e " + std::to_string(first->GlyphIndex()) + " " +
                             std::to_string(second->GlyphIndex()) + " " + std::to_string(aXAdvance) + "\n";
            }
        }
    }
    // Call it once all pairs are added. The minimum proves that a split really took place, since a
    // model that fitted one subtable would test nothing here. The oracle gets the written
    // subtables as "s" lines, followed by the "e" lines they are judged against.
    void SplitAndJudge(int32_t aMinSubTables) {
        fLookup->PrepareForFontSave();
        fLookup->SubTables().PrepareForFontSave();
        fLookup->SplitOversizedSubTables();
        fLookup->RemoveEmptySubTables();
        EXPECT_GE(fLookup->SubTables().Count(), aMinSubTables);
        std::string input;
        for (TAbstractFeatureSetLookupSub* sub : fLookup->SubTables()) {
            const std::vector<uint8_t> bytes = WriteSubTableAlone(sub);
            EXPECT_LE(bytes.size(), 0xFFFFu);
            input += "s " + Hex(bytes) + "\n";
        }
        const std::vector<std::string> verdicts = qm::testing::OracleOutputLines(
            qm::testing::RunPythonFile(KerningOracle(), {"model", kNotoSans}, input + fExpected));
        ASSERT_EQ(verdicts.size(), 3u);
        EXPECT_EQ(verdicts[0].rfind("function same ", 0), 0u) << verdicts[0];
        EXPECT_EQ(verdicts[1], "ots ok");
        EXPECT_EQ(verdicts[2].rfind("hb same ", 0), 0u) << verdicts[2];
        std::printf("  %d subtables; %s; %s\n", fLookup->SubTables().Count(), verdicts[0].c_str(),
                    verdicts[2].c_str());
    }

    // The tests use glyph ids up to 1040 (801 + 2 * 119 + 1), well inside this range.
    static constexpr int32_t kNotoSansGlyphs = 3317;
    TFontContainer fFont;
    TGPOSPairLookup* fLookup = nullptr;
    TGPOSPairLookupSub* fSub = nullptr;
    std::string fExpected;
};

TEST_F(PairSplitOracle, AGlyphModelOf60000PairsSplitsIntoSubtablesThatKernEveryPair) {
    for (int32_t first = 1; first <= 300; ++first) {
        for (int32_t second = 1; second <= 200; ++second) {
            // The remainder is 0 to 250, so values run from -1 to -251 and no pair has zero
            // kerning. For glyphs 1 and 1 the sum is 131 + 17 + 3 = 151, giving -152. The product
            // term keeps one first glyph's row from being a plain shift of another's.
            Add(ClassOf(first, 1), ClassOf(second, 1),
                static_cast<int16_t>(-1 - (first * 131 + second * 17 + first * second * 3) % 251));
        }
    }
    // With 4 bytes for a second glyph and its advance, 60000 pairs take 240000 bytes, far beyond
    // one subtable.
    SplitAndJudge(2);
}

TEST_F(PairSplitOracle, AClassModelOf400By120ClassesSplitsByFirstClasses) {
    std::vector<TGlyphClass*> seconds;
    for (int32_t j = 0; j < 120; ++j) {
        // First classes cover glyphs 1 to 800 and second classes 801 to 1040, two glyphs each, so
        // no classes overlap. The second classes are made once and shared by all 400 first
        // classes.
        seconds.push_back(ClassOf(801 + 2 * j, 2));
    }
    for (int32_t i = 0; i < 400; ++i) {
        TGlyphClass* first = ClassOf(1 + 2 * i, 2);
        for (int32_t j = 0; j < 120; ++j) {
            // Values run from -1 to -40: i = 1 and j = 2 give 3 + 10 = 13, so -14. The matrix
            // alone, 400 by 120 advances of 2 bytes, takes 96000 bytes and cannot fit one
            // subtable.
            Add(first, seconds[static_cast<size_t>(j)], static_cast<int16_t>(-1 - (i * 3 + j * 5) % 40));
        }
    }
    SplitAndJudge(2);
}

} // namespace
} // namespace QM_UNITY_ID
