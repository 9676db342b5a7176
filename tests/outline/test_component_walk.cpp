// The guard of component walks: a glyph already on the path and a seventeenth level are refused with a
// warning, and leaving a level makes room again.

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/warning_collector.h"
#include "outline/component_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qm;

// Constructs guard objects in nested scopes and in a vector, and reads the shared path through the
// static queries; a walk that enters holds its level until it is destroyed.
TEST(ComponentWalk, RefusesAGlyphOnThePathAndWarns) {
    TWarningCollector::Clear();
    TGlyphContainer a(u"a");
    TGlyphContainer b(u"b");
    {
        TComponentWalk outer(&a);
        ASSERT_TRUE(outer.Entered());
        TComponentWalk inner(&b);
        ASSERT_TRUE(inner.Entered());
        TComponentWalk again(&a);
        EXPECT_FALSE(again.Entered());
        // The refused walk adds no level, and its destruction must not take one away either, so
        // the depth ends at exactly 0.
        EXPECT_EQ(TComponentWalk::Depth(), 2);
        EXPECT_TRUE(TComponentWalk::OnPath(&b));
    }
    EXPECT_EQ(TComponentWalk::Depth(), 0);
    EXPECT_FALSE(TComponentWalk::OnPath(&a));
    ASSERT_EQ(TWarningCollector::Warnings().Count(), 1);
    EXPECT_NE(TWarningCollector::Warnings()[0].find(u"\"a\""), std::u16string::npos);
}

TEST(ComponentWalk, GoesAtMostSixteenDeep) {
    TWarningCollector::Clear();
    std::vector<std::unique_ptr<TGlyphContainer>> glyphs;
    std::vector<std::unique_ptr<TComponentWalk>> walks;
    for (int32_t i = 0; i < TComponentWalk::kMaxComponentDepth + 1; ++i) {
        // The names are all equal, so the path must tell glyphs apart by object.
        glyphs.push_back(std::make_unique<TGlyphContainer>(u"g"));
        walks.push_back(std::make_unique<TComponentWalk>(glyphs.back().get()));
        EXPECT_EQ(walks.back()->Entered(), i < TComponentWalk::kMaxComponentDepth) << i;
    }
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 1);
    // Popping from the back leaves the innermost level first, an order that destroying the vector
    // would not promise.
    while (!walks.empty()) {
        walks.pop_back();
    }
    EXPECT_EQ(TComponentWalk::Depth(), 0);
}
