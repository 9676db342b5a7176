// The designer preview pane's arithmetic: size box, margins, drawing area, scale, line height, visible
// lines, the scroll bar and the wheel, and the feature list's items and columns.

#include "ui/designer/designer_preview_rules.h"

#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The box accepts fractions, but the size is a whole number from 4 to 2000. Halves go to the even
// neighbour, so 12.5 becomes 12 and 13.5 becomes 14. Values outside the range, negative ones
// included, move to the nearer limit.
TEST(DesignerPreviewRules, SizeBoxRoundsToEvenAndClamps) {
    struct Case {
        double Value;
        int32_t Size;
    };
    for (const Case& c :
         std::vector<Case>{{32, 32}, {12.5, 12}, {13.5, 14}, {3, 4}, {-7, 4}, {2000.4, 2000}, {5000, 2000}}) {
        EXPECT_EQ(PreviewSizeOfBox(c.Value), c.Size) << c.Value;
    }
}

// At 96 PPI the margins are 4 and 3. Above 12 points both grow by round(Size / 12): 32 / 12 is
// 2.67, which adds 3 and gives 7 and 6. Size 12 itself adds nothing, which is why 12 and 13 are
// both listed.
TEST(DesignerPreviewRules, MarginsGrowAboveTwelvePoints) {
    struct Case {
        int32_t Size;
        int32_t PPI;
        int32_t Left;
        int32_t Top;
    };
    for (const Case& c : std::vector<Case>{{4, 96, 4, 3},
                                           {12, 96, 4, 3},
                                           {13, 96, 5, 4},
                                           {18, 96, 6, 5}, // round(1.5) = 2, ties to even
                                           {30, 96, 6, 5}, // round(2.5) = 2
                                           {24, 96, 6, 5},
                                           {32, 96, 7, 6},
                                           {12, 144, 6, 5}, // 4 and 3 at 150 %: 6 and 4.5 rounded away
                                           {2000, 96, 171, 170}}) {
        const TPreviewMargins margins = PreviewMargins(c.Size, c.PPI);
        EXPECT_EQ(margins.Left, c.Left) << c.Size << " at " << c.PPI;
        EXPECT_EQ(margins.Top, c.Top) << c.Size << " at " << c.PPI;
    }
}

// The left margin is taken off both sides (400 - 6 = 394), but the top margin only off the bottom
// (150 - 5 = 145). The rectangle still starts at 0 vertically.
TEST(DesignerPreviewRules, DrawingRectangleLosesTheMargins) {
    const TRect rect = PreviewDrawingRect(400, 150, TPreviewMargins{6, 5});
    EXPECT_EQ(rect.Left, 6);
    EXPECT_EQ(rect.Top, 0);
    EXPECT_EQ(rect.Right, 394);
    EXPECT_EQ(rect.Bottom, 145);
}

// The scale is pixels per font unit: size times DPI, divided by 72 times the units per em.
// Doubling the DPI therefore doubles it.
TEST(DesignerPreviewRules, ScaleIsPointsAtTheWindowsDPI) {
    // 72 points at 96 DPI are 96 pixels per em.
    EXPECT_DOUBLE_EQ(PreviewScale(72, 2048, 96) * 2048, 96.0);
    EXPECT_DOUBLE_EQ(PreviewScale(32, 1000, 96), 32 * 96.0 / 72000.0);
    EXPECT_DOUBLE_EQ(PreviewScale(32, 1000, 192), 2 * 32 * 96.0 / 72000.0);
    // A font that reports zero units per em gets scale 0, and no division by zero takes place.
    EXPECT_EQ(PreviewScale(32, 0, 96), 0);
}

// The line height is font units times scale, rounded to a whole pixel: 2384 times 0.02083 is
// 49.67, hence 50.
TEST(DesignerPreviewRules, LineHeightAndVisibleLines) {
    EXPECT_EQ(PreviewLineHeight(2384, 32 * 96.0 / (2048 * 72.0)), 50); // 49.67
    EXPECT_EQ(PreviewLineHeight(1000, 0.0025), 2);                     // 2.5, ties to even
    struct Case {
        int32_t Height;
        int32_t Top;
        int32_t LineHeight;
        int32_t Visible;
    };
    // The top margin is taken off twice before dividing: (110 - 10) / 50 is 2, while (109 - 10) /
    // 50 falls to 1. A line height of 0 counts as one visible line, and a pane lower than its
    // margins shows none.
    for (const Case& c : std::vector<Case>{
             {150, 5, 50, 2}, {150, 5, 0, 1}, {110, 5, 50, 2}, {109, 5, 50, 1}, {8, 5, 50, 0}}) {
        EXPECT_EQ(PreviewVisibleLines(c.Height, c.Top, c.LineHeight), c.Visible) << c.Height;
    }
}

TEST(DesignerPreviewRules, ScrollBarOnlyForMoreLinesThanVisible) {
    // As many lines as are visible, or no lines at all, need no bar. The remaining values then
    // form a fixed neutral range.
    EXPECT_EQ(PreviewScrollBar(150, 2, 2, 50), (TPreviewScrollBar{false, 0, 1, 1, 1, 1}));
    EXPECT_EQ(PreviewScrollBar(150, 0, 2, 50), (TPreviewScrollBar{false, 0, 1, 1, 1, 1}));
    // Five lines with two visible leave three hidden lines of 50 pixels. The range ends at 150 + 3
    // * 50 - 1 = 299.
    const TPreviewScrollBar bar = PreviewScrollBar(150, 5, 2, 50);
    EXPECT_EQ(bar, (TPreviewScrollBar{true, 0, 150 + 3 * 50 - 1, 150, 50, 150}));
    // The thumb covers a page: the last position shows the last line.
    EXPECT_EQ(bar.LastPosition(), 150);
}

// A page of 150 gives steps of 50, and negative turns scroll down. From 140 a step down would
// reach 190 and is held at 150; from 20 a step up stops at 0.
TEST(DesignerPreviewRules, WheelMovesAThirdOfAPageWithinTheRange) {
    const TPreviewScrollBar bar = PreviewScrollBar(150, 5, 2, 50);
    struct Case {
        int32_t Position;
        int32_t Turns;
        int32_t After;
    };
    for (const Case& c :
         std::vector<Case>{{0, -1, 50}, {50, -2, 150}, {140, -1, 150}, {100, 1, 50}, {20, 1, 0}, {0, 1, 0}}) {
        EXPECT_EQ(PreviewWheelPosition(bar, c.Position, c.Turns), c.After) << c.Position << " " << c.Turns;
    }
}

// The result says whether the shaping engine is to be on, and here only the default choice turns
// it on. The calls share one list, so each choice starts from what the previous one left.
TEST(DesignerPreviewRules, FeatureChoiceSetsTheListAndTheLayoutMode) {
    TOpenTypeFeatureTagRecList tags;
    tags.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("smcp")));
    EXPECT_FALSE(ApplyPreviewFeatureChoice(TPreviewFeatureChoice::pfcCustom, tags));
    // Custom means the user's own list, so it has to come through unchanged.
    EXPECT_EQ(tags.SaveToString(), u"smcp");
    EXPECT_FALSE(ApplyPreviewFeatureChoice(TPreviewFeatureChoice::pfcKerning, tags));
    // The new choice replaces the list and does not add to it: smcp is gone.
    EXPECT_EQ(tags.SaveToString(), u"kern,palt");
    EXPECT_TRUE(ApplyPreviewFeatureChoice(TPreviewFeatureChoice::pfcDefault, tags));
    EXPECT_GE(tags.IndexOf(TOpenTypeFeatureTagRec(FeatureTag("liga"))), 0);
    EXPECT_LT(tags.IndexOf(TOpenTypeFeatureTagRec(FeatureTag("smcp"))), 0);
    EXPECT_FALSE(ApplyPreviewFeatureChoice(TPreviewFeatureChoice::pfcAllKnown, tags));
    EXPECT_GE(tags.IndexOf(TOpenTypeFeatureTagRec(FeatureTag("smcp"))), 0);
    EXPECT_FALSE(ApplyPreviewFeatureChoice(TPreviewFeatureChoice::pfcNone, tags));
    EXPECT_EQ(tags.Count(), 0);
}

TEST(DesignerPreviewRules, FeatureItemsAreTheShaperAndEachTagOnce) {
    TOpenTypeFeatureSet set(nullptr);
    // liga is added twice and the tags are out of order, so that both merging and sorting show in
    // the result.
    for (uint32_t tag : {FeatureTag("liga"), FeatureTag("kern"), FeatureTag("liga"), FeatureTag("aalt")}) {
        set.AddFeature(TOpenTypeFeatureTagRec(tag));
    }
    TOpenTypeFeatureTagRecList tags;
    tags.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("liga")));
    std::vector<TPreviewFeatureItem> items = PreviewFeatureItems(&set, tags, false);
    std::vector<std::u16string> texts;
    for (const TPreviewFeatureItem& item : items) {
        texts.push_back(item.Text + (item.Checked ? u"+" : u"-"));
    }
    // The shaper item leads and the tags follow alphabetically. Its mark comes from the flag
    // passed in, those of the tags from the list.
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"_shaper-", u"aalt-", u"kern-", u"liga+"}));
    // The first liga is the one listed.
    EXPECT_EQ(items[3].Feature, set.Features()->Items(0));
    EXPECT_TRUE(PreviewFeatureItems(&set, tags, true)[0].Checked);

    // Checking kern and the shaper: the list in list order, the shaping engine on.
    items[0].Checked = true;
    items[2].Checked = true;
    // Rebuilds the list from the checked items, so kern now stands before liga although liga was
    // there first. The shaper's state comes back as the result and never enters the list as a tag.
    EXPECT_TRUE(PreviewFeaturesFromItems(items, tags));
    EXPECT_EQ(tags.SaveToString(), u"kern,liga");
    items[0].Checked = false;
    EXPECT_FALSE(PreviewFeaturesFromItems(items, tags));
    // Without a feature set only the shaper item is left.
    EXPECT_EQ(PreviewFeatureItems(nullptr, tags, true).size(), 1u);
}

// A column takes 70 pixels at 96 PPI and grows with the resolution. At 144 PPI it takes 105, so
// 210 pixels hold two. Incomplete columns are dropped, and there is at least one column even for a
// zero or negative width.
TEST(DesignerPreviewRules, FeatureColumnsAreSeventyPixelsWide) {
    struct Case {
        int32_t Width;
        int32_t PPI;
        int32_t Columns;
    };
    for (const Case& c :
         std::vector<Case>{{0, 96, 1}, {69, 96, 1}, {140, 96, 2}, {209, 96, 2}, {210, 144, 2}, {-5, 96, 1}}) {
        EXPECT_EQ(PreviewFeatureColumns(c.Width, c.PPI), c.Columns) << c.Width << " at " << c.PPI;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
