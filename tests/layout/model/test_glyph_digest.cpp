// A run pass whose subtables hold none of the segment's glyphs is passed over at once: the glyphs of the
// subtables and those of the segment are summed up in digests, which tell disjoint sets apart. A digest
// must never miss a glyph the two sets share, however the segment came by it.

#include "layout/gsub_test_font.h"

#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_digest.h"
#include "layout/shaping/run/otlf_debug_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::gsub_test;

namespace QM_UNITY_ID {
namespace {

using Names = std::vector<std::u16string>;

TEST(GlyphDigest, SetsWithAGlyphInCommonAlwaysMeetAndFarApartOnesMostlyMiss) {
    std::mt19937 random(7);
    int32_t disjoint = 0;
    int32_t missed = 0;
    for (int32_t trial = 0; trial < 2000; ++trial) {
        // Serial numbers from a font of a few thousand glyphs, in runs as a lookup's glyphs often are.
        std::vector<uint32_t> sets[2];
        for (std::vector<uint32_t>& set : sets) {
            const uint32_t start = random() % 4000;
            const uint32_t size = random() % 24;
            for (uint32_t k = 0; k < size; ++k) {
                set.push_back(start + (random() % 3 == 0 ? random() % 200 : k));
            }
        }
        TGlyphDigest digests[2];
        for (int32_t i = 0; i < 2; ++i) {
            for (const uint32_t serial : sets[i]) {
                digests[i].Add(serial);
            }
        }
        const bool shared = std::any_of(sets[0].begin(), sets[0].end(), [&](uint32_t aSerial) {
            return std::find(sets[1].begin(), sets[1].end(), aSerial) != sets[1].end();
        });
        EXPECT_EQ(digests[0].MayMeet(digests[1]), digests[1].MayMeet(digests[0]));
        if (shared) {
            EXPECT_TRUE(digests[0].MayMeet(digests[1])) << "trial " << trial;
        } else {
            ++disjoint;
            missed += digests[0].MayMeet(digests[1]) ? 0 : 1;
        }
        EXPECT_FALSE(TGlyphDigest().MayMeet(digests[0]));
    }
    // Worth asking: most sets without a glyph in common are told apart.
    EXPECT_GT(missed * 2, disjoint);
}

class GlyphDigestPasses : public ::testing::Test {
protected:
    template <class Lookup>
    TAbstractFeatureSetLookup* Add(const std::vector<std::pair<TPositions, TPositions>>& aItems) {
        TAbstractFeatureSetLookup* lookup = fFont.Set->AddLookup(&Lookup::Create);
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        for (const auto& [input, output] : aItems) {
            fFont.AddItem(sub->Items(), input, output);
        }
        return lookup;
    }

    TGSUBTestFont fFont;
};

TEST_F(GlyphDigestPasses, AGlyphAnEarlierLookupGaveTheSegmentIsFoundByTheLaterOnes) {
    // Each case: a first lookup whose output the second lookup alone takes as input. The segment sums
    // up its glyphs in the first lookup's pass, before the first lookup changes any.
    struct TCase {
        const char* Name;
        TAbstractFeatureSetLookup* First;
        Names Input;
        Names Expected;
    };
    TAbstractFeatureSetLookup* second =
        Add<TGSUBSingleLookup>({{{{u"b"}}, {{u"z"}}}, {{{u"f_i"}}, {{u"x"}}}, {{{u"c.1"}}, {{u"y"}}}});
    const TCase cases[] = {
        {"single, in place",
         Add<TGSUBSingleLookup>({{{{u"a"}}, {{u"b"}}}}),
         {u"a", u"e", u"a"},
         {u"z", u"e", u"z"}},
        {"ligature, a new record",
         Add<TGSUBLigatureLookup>({{{{u"f"}, {u"i"}}, {{u"f_i"}}}}),
         {u"e", u"f", u"i"},
         {u"e", u"x"}},
        {"multiple, records inserted",
         Add<TGSUBMultipleLookup>({{{{u"c"}}, {{u"d"}, {u"c.1"}}}}),
         {u"c", u"e"},
         {u"d", u"y", u"e"}},
    };
    for (const bool trace : {false, true}) {
        for (const TCase& test : cases) {
            std::unique_ptr<TScriptSegment> segment = fFont.Segment(test.Input);
            segment->DebugData()->SetRecordsEnabled(trace);
            // The second lookup finds none of its glyphs before the first one ran: it is passed over.
            second->ApplyToRunFull(segment.get(), 0);
            EXPECT_EQ(TGSUBTestFont::GlyphNames(*segment), test.Input) << test.Name << ", trace " << trace;
            test.First->ApplyToRunFull(segment.get(), 0);
            second->ApplyToRunFull(segment.get(), 0);
            EXPECT_EQ(TGSUBTestFont::GlyphNames(*segment), test.Expected) << test.Name << ", trace " << trace;
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
