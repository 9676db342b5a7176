// The indexes the positioning rules consult instead of walking a subtable's items: on random classes
// they give the answers the walks give (the first equal item; the first item whose class differs but
// shares a glyph, the first class of a pair asked before its second).
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_parser_positioning.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Gives the tests a font with .notdef as glyph 0 and twelve more glyphs, 1 to 12, from which the
// random classes are drawn. With so few glyphs, equal and overlapping classes turn up often.
class FEAPositionIndexes : public ::testing::Test {
protected:
    FEAPositionIndexes() {
        fFont.FontMasters()->AddDefault();
        fFont.AddGlyph()->fName = u".notdef";
        for (int32_t i = 1; i <= 12; ++i) {
            // Since i starts at 1 the names run from "gb" to "gm".
            fFont.AddGlyph()->fName = u"g" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        }
    }

    // A class of one to three glyphs (repeats and orders vary, so equal and overlapping classes meet).
    TGlyphClass* RandomClass() {
        auto glyphClass = fFont.FeatureSet()->GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsFont, u"");
        const int32_t count = 1 + static_cast<int32_t>(fRandom() % 3);
        for (int32_t k = 0; k < count; ++k) {
            glyphClass->AddGlyphByID(1 + static_cast<int32_t>(fRandom() % 12));
        }
        // Taken before the move; the feature set's class list then owns the class, so the pointer
        // stays usable for the rest of the test.
        TGlyphClass* result = glyphClass.get();
        fFont.FeatureSet()->GlyphClasses()->Add(std::move(glyphClass));
        return result;
    }

    // Equal classes share glyphs too but are left out, because they count as a find and not as an
    // overlap.
    static bool Overlapping(const TGlyphClass* aNew, const TGlyphClass* aOld) {
        return !aNew->Matches(aOld) && aNew->OverlapsWith(aOld);
    }

    TFontContainer fFont;
    // The fixed seed repeats the same classes on each run, so a failing step number can be
    // reproduced.
    std::mt19937 fRandom{63};
};

TEST_F(FEAPositionIndexes, PairAnswersAreTheWalksAnswers) {
    auto* lookup = fFont.FeatureSet()->AddLookup(TGPOSPairLookup::Create);
    auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    TPairSubIndex index;
    // Each step asks first and adds afterwards, so step 0 meets an empty subtable. Items are added
    // to the subtable directly, without telling the index, which must notice them by itself at the
    // next question.
    for (int32_t step = 0; step < 600; ++step) {
        TGlyphClass* first = RandomClass();
        TGlyphClass* second = RandomClass();
        TGPOSPair* walked = nullptr;
        sub->Items().FindPair(first, second, walked);
        ASSERT_EQ(index.FindPair(sub, first, second), walked) << step;
        int32_t expected = -1;
        bool expectedFirst = false;
        // The plain walk that the index has to match. An earlier pair wins whichever side
        // overlaps, and if both sides of one pair overlap the first is reported.
        for (int32_t i = 0; i < sub->Items().Count() && expected < 0; ++i) {
            const TGPOSPair* pair = sub->Items().Items(i);
            if (Overlapping(first, pair->ClassFirst())) {
                expected = i;
                expectedFirst = true;
            } else if (Overlapping(second, pair->ClassSecond())) {
                expected = i;
            }
        }
        bool firstSide = false;
        ASSERT_EQ(index.FirstOverlap(sub, first, second, firstSide), expected) << step;
        // The side has a meaning only when an overlap was found.
        if (expected >= 0) {
            ASSERT_EQ(firstSide, expectedFirst) << step;
        }
        // Added even when an equal pair exists, so duplicates build up and the index must keep
        // answering with the earliest.
        sub->Items().Add(std::make_unique<TGPOSPair>(fFont.FeatureSet(), first, second));
    }
}

TEST_F(FEAPositionIndexes, SingleAnswersAreTheWalksAnswers) {
    auto* lookup = fFont.FeatureSet()->AddLookup(TGPOSSingleLookup::Create);
    auto* sub = static_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable());
    TSingleSubIndex index;
    // The same scheme with one class per item; walked and overlap stay null when nothing fits, and
    // the index must then return null as well.
    for (int32_t step = 0; step < 400; ++step) {
        TGlyphClass* glyphClass = RandomClass();
        TGPOSSingle* walked = nullptr;
        sub->Items().FindSingle(glyphClass, walked);
        ASSERT_EQ(index.FindSingle(sub, glyphClass), walked) << step;
        TGPOSSingle* overlap = nullptr;
        for (TGPOSSingle* single : sub->Items()) {
            if (Overlapping(glyphClass, single->fGlyphClass)) {
                overlap = single;
                break;
            }
        }
        ASSERT_EQ(index.FirstOverlap(sub, glyphClass), overlap) << step;
        sub->Items().Add(std::make_unique<TGPOSSingle>(fFont.FeatureSet(), glyphClass));
    }
}

} // namespace
} // namespace QM_UNITY_ID
