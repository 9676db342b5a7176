// Deleted glyphs are freed on the garbage collector's thread while the main thread goes on editing the
// font. Their destructors may reach nothing the main thread touches (the font, its masters and tags,
// the glyphs they use as components, the listeners): this test runs under the ThreadSanitizer preset,
// which reports any such touch as a race, and under the address sanitizer, which reports a touch of
// what was freed.
#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/color_tags.h"
#include "foundation/garbage_collector.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

void AddSquareToOutline(TOutlineBase& aOutline, int32_t aSize) {
    TContour& contour = aOutline.Elements().AddPath(TBezierCurve::bcQuadraticTTF)->Contour();
    contour.AddNewPoint(0, 0, true);
    contour.AddNewPoint(0, aSize, true);
    contour.AddNewPoint(aSize, aSize, true);
    contour.AddNewPoint(aSize, 0, true);
}

// Counts the glyphs it is told were deleted; it lives on the main thread only.
class TDeletedGlyphCounter : public IFontContainerEventListener {
public:
    void BeginDispatch(TFontContainerEventManager*) override {}
    void EndDispatch(TFontContainerEventManager*) override {}
    void FontChanged(TFontContainerEventManager*, TFontChangeStates) override {}
    void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Deleted += aGlyphs->Count();
    }
    void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphSyncSelection(TFontContainerEventManager*) override {}
    int32_t Deleted = 0;
};

TEST(FontContainerCollector, ThousandDeletedGlyphsAreFreedOnTheActiveCollectorWhileTheMainThreadEdits) {
    constexpr int32_t kKept = 200;
    constexpr int32_t kDeleted = 1000;
    SetGarbageCollectorActive(true);

    TFontContainer font;
    TFontMaster* def = font.FontMasters()->AddDefault();
    TFontMaster* bold = font.FontMasters()->AddMaster();
    TDeletedGlyphCounter counter;
    font.AddListener(&counter);
    font.BeginUpdate();
    for (int32_t i = 0; i < kKept + kDeleted; ++i) {
        TGlyphContainer* glyph = font.AddGlyph();
        glyph->fName = u"g" + Utf8ToUtf16(std::to_string(i));
        AddSquareToOutline(*glyph->MainOutline(), 100 + i % 50);
        AddSquareToOutline(*glyph->Layers()->AddMaster(bold)->Outline(), 120 + i % 50);
        if (i >= kKept) {
            // The deleted glyphs use kept glyphs as components and have characters.
            TCompositeMember& member = glyph->MainOutline()->Elements().AddComponent()->CompositeMember();
            member.SetGlyphAndIndex(font.Items(i % kKept));
            font.AddCharacter(0xE000 + i, i);
        }
    }
    font.EndUpdate();

    font.BeginUpdate();
    for (int32_t i = kKept; i < kKept + kDeleted; ++i) {
        font.Items(i)->DoStateChange({TGlyphContainerState::gsDeletePending}, {});
    }
    const uint32_t collectedBefore = TGarbageCollector::Instance().Total();
    font.EndUpdate(); // hands the thousand glyphs, then their characters, to the collector
    EXPECT_EQ(TGarbageCollector::Instance().Total(), collectedBefore + 2);
    ASSERT_EQ(font.Count(), kKept);
    EXPECT_EQ(counter.Deleted, kDeleted);
    EXPECT_EQ(font.Characters()->Count(), 0);

    // The main thread edits the glyphs the deleted ones used, the masters and the tags meanwhile.
    for (int32_t round = 0; round < 20; ++round) {
        font.BeginUpdate();
        for (TGlyphContainer* glyph : font) {
            glyph->fName += u"x";
            AddSquareToOutline(*glyph->MainOutline(), 10 + round);
            glyph->Reference();
        }
        def->Metrics()->f_hasc = 800 + round;
        bold->SetName(u"Bold " + Utf8ToUtf16(std::to_string(round)));
        font.Tags()->AddTag();
        font.AddGlyph()->fName = u"new";
        font.EndUpdate();
    }

    SetGarbageCollectorActive(false); // waits until the collector has freed everything it was given
    SetGarbageCollectorActive(true);
    EXPECT_EQ(font.Count(), kKept + 20);
}

// A closed font goes to the collector whole, with a listener that is still registered; the view the
// listener belongs to closes on the main thread meanwhile, and another font is edited.
TEST(FontContainerCollector, AClosedFontIsFreedOnTheCollectorWhileItsListenerAndAnotherFontGoOn) {
    SetGarbageCollectorActive(true);
    auto closed = std::make_unique<TFontContainer>();
    TFontMaster* master = closed->FontMasters()->AddDefault();
    closed->BeginUpdate();
    for (int32_t i = 0; i < 500; ++i) {
        TGlyphContainer* glyph = closed->AddGlyph();
        AddSquareToOutline(*glyph->MainOutline(), 50 + i % 7);
        glyph->MainOutline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(closed->Items(0));
        closed->AddCharacter(0x100 + i, i);
    }
    closed->EndUpdate();
    auto view = std::make_unique<TDeletedGlyphCounter>();
    closed->AddListener(view.get());
    ASSERT_NE(master, nullptr);

    TFontContainer open;
    open.FontMasters()->AddDefault();
    TGarbageCollector::Collect(std::move(closed));
    view.reset(); // leaves the listener list it shares with the font being freed
    for (int32_t round = 0; round < 200; ++round) {
        open.BeginUpdate();
        TGlyphContainer* glyph = open.AddGlyph();
        AddSquareToOutline(*glyph->MainOutline(), round);
        open.AddCharacter(0x41 + round, glyph->GlyphIndex());
        if (round % 3 == 0) {
            glyph->DoStateChange({TGlyphContainerState::gsDeletePending}, {});
        }
        open.EndUpdate();
    }
    SetGarbageCollectorActive(false);
    SetGarbageCollectorActive(true);
    EXPECT_EQ(open.Count(), 200 - 67);
    EXPECT_EQ(open.Characters()->Count(), 200 - 67);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
