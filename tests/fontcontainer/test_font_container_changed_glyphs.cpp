// The list of changed glyphs the outermost end of an update works from: what goes on it, what leaves
// it, and random edits after which the events, the usage flags, the linked metrics and the outlines
// equal those of a font whose ends walk every glyph.
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/streams/warning_collector.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

std::string GlyphNames(const TGlyphListEx* aGlyphs) {
    std::string result;
    for (const TGlyphContainer* glyph : *aGlyphs) {
        result += (result.empty() ? "" : ",") + Utf16ToUtf8(glyph->fName);
    }
    return result;
}

class TEventLog : public IFontContainerEventListener {
public:
    void BeginDispatch(TFontContainerEventManager*) override {}
    void EndDispatch(TFontContainerEventManager*) override {}
    void FontChanged(TFontContainerEventManager*, TFontChangeStates) override { Log.push_back("Font"); }
    void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Log.push_back("Inserted:" + GlyphNames(aGlyphs));
    }
    void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Log.push_back("Changed:" + GlyphNames(aGlyphs));
    }
    void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Log.push_back("Deleted:" + GlyphNames(aGlyphs));
    }
    void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Log.push_back("Properties:" + GlyphNames(aGlyphs));
    }
    void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Log.push_back("Selection:" + GlyphNames(aGlyphs));
    }
    void GlyphSyncSelection(TFontContainerEventManager*) override { Log.push_back("Sync"); }

    std::vector<std::string> Log;
};

void AddSquare(TGlyphContainer* aGlyph, int32_t aSize) {
    TOutlineBase* outline = aGlyph->MainOutline();
    TContour& contour = outline->Elements().AddPath(TBezierCurve::bcQuadraticTTF)->Contour();
    contour.AddNewPoint(0, 0, true);
    contour.AddNewPoint(0, aSize, true);
    contour.AddNewPoint(aSize, aSize, true);
    contour.AddNewPoint(aSize, 0, true);
    outline->Changed();
}

void AddMember(TOutlineBase* aOutline, TGlyphContainer* aGlyph) {
    aOutline->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(aGlyph);
}

// Thirty glyphs g0 .. g29 with a square each at a default master and a second one; g20 .. g29 use
// lower glyphs as components; g20 takes its bearing and width from its base, g10 its bearing from g3,
// g12 names a glyph that does not exist, g13 has a layer expression, and g15 uses g4 only at the second
// master. The construction is behind it.
struct TEditedFont {
    explicit TEditedFont(bool aIncremental) {
        Font.SetIncrementalUpdates(aIncremental);
        Default = Font.FontMasters()->AddDefault();
        Second = Font.FontMasters()->AddMaster();
        Font.BeginUpdate();
        for (int i = 0; i < 30; ++i) {
            TGlyphContainer* glyph = Font.AddGlyph();
            glyph->SetName(Utf8ToUtf16("g" + std::to_string(i)));
            Font.Items(i)->Layers()->ForceMaster(Default, false);
            AddSquare(glyph, 10 + i);
            TGlyphLayerMaster* second = glyph->Layers()->ForceMaster(Second, false);
            TContour& contour =
                second->Outline()->Elements().AddPath(TBezierCurve::bcQuadraticTTF)->Contour();
            contour.AddNewPoint(5, 5, true);
            contour.AddNewPoint(5, 20 + i, true);
            contour.AddNewPoint(20 + i, 5, true);
        }
        for (int i = 20; i < 30; ++i) {
            AddMember(G(i)->MainOutline(), G(i - 20));
            if (i % 3 == 0) {
                AddMember(G(i)->MainOutline(), G(i - 1));
            }
        }
        G(20)->SetExpressionLSB(u"base()");
        G(20)->SetExpressionAW(u"base()");
        G(20)->DefaultMetrics()->SetTargetLSB(TExpressionTarget::etGlyph);
        G(20)->DefaultMetrics()->SetTargetAW(TExpressionTarget::etGlyph);
        LinkBearing(10, "g3");
        LinkBearing(12, "nosuchglyph");
        G(13)->DefaultMetrics()->SetExpressionLSB(u"g5");
        G(13)->DefaultMetrics()->SetTargetLSB(TExpressionTarget::etLayer);
        AddMember(G(15)->Layers()->FindByMaster(Second)->Outline(), G(4));
        Font.EndUpdate(false);
        Font.AddListener(&Events);
    }
    ~TEditedFont() { Font.RemoveListener(&Events); }

    TGlyphContainer* G(int32_t aIndex) { return Font.Items(aIndex); }
    void LinkBearing(int32_t aIndex, const char* aText) {
        G(aIndex)->SetExpressionLSB(Utf8ToUtf16(aText));
        G(aIndex)->DefaultMetrics()->SetTargetLSB(TExpressionTarget::etGlyph);
    }

    // Every glyph's name, usage flags, metrics and boxes at both masters, and whether any state is left.
    std::string Signature() {
        std::string result;
        char line[256];
        for (TGlyphContainer* glyph : Font) {
            result += Utf16ToUtf8(glyph->fName) + " flags";
            for (int f = 0; f < 32; ++f) {
                result += glyph->fFlags.Contains(static_cast<TGlyphContainerFlag>(f)) ? "1" : "0";
            }
            result += glyph->fStates.IsEmpty() ? "" : " STATES";
            for (TGlyphLayerMaster* layer : *glyph->Layers()) {
                const TDoubleRect box = layer->Outline()->BoundingBox();
                const TOutlineMetrics* m = layer->Metrics();
                std::snprintf(line, sizeof line, " [%d %.3f %.3f %.3f %.3f lsb %d aw %d valid %d%d%s]",
                              layer->Outline()->Elements().Count(), box.Left, box.Top, box.Right, box.Bottom,
                              m->IntValueLSB(), m->IntValueAW(), m->ExpressionValidLSB(),
                              m->ExpressionValidAW(), layer->fStates.IsEmpty() ? "" : " STATES");
                result += line;
            }
            result += "\n";
        }
        return result;
    }

    TFontContainer Font;
    TFontMaster* Default = nullptr;
    TFontMaster* Second = nullptr;
    TEventLog Events;
};

// One random edit, the same on both fonts: the draws are made once and replayed.
struct TEdit {
    int Kind = 0;
    int Glyph = 0;
    int Other = 0;
    int Amount = 0;
};

void Apply(TEditedFont& aFont, const TEdit& aEdit) {
    const int32_t count = aFont.Font.Count();
    TGlyphContainer* glyph = aFont.G(aEdit.Glyph % count);
    TGlyphContainer* other = aFont.G(aEdit.Other % count);
    switch (aEdit.Kind) {
    case 0:
        AddSquare(glyph, 5 + aEdit.Amount);
        break;
    case 1:
        glyph->MainOutline()->MoveOutline(aEdit.Amount - 10, 0);
        break;
    case 2:
        // Components point to lower glyphs only, as a cycle would be left alone by both.
        if (other->GlyphIndex() < glyph->GlyphIndex() &&
            !other->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            AddMember(glyph->MainOutline(), other);
        }
        break;
    case 3:
        if (glyph->MainOutline()->Elements().Count() > 1) {
            glyph->MainOutline()->Elements().Delete(glyph->MainOutline()->Elements().Count() - 1);
        }
        break;
    case 4:
        glyph->DefaultMaster()->DoSelectionChange(nullptr);
        break;
    case 5:
        glyph->SetExpressionLSB(other->fName);
        glyph->DefaultMetrics()->SetTargetLSB(TExpressionTarget::etGlyph);
        break;
    case 6:
        glyph->SetExportOptions(aEdit.Amount % 2 == 0 ? TGlyphExportOptions{TGlyphExportOption::eoWeb}
                                                      : TGlyphExportOptions{TGlyphExportOption::eoAll});
        break;
    case 7:
        glyph->AnchorsChanged();
        break;
    case 8:
        if (TGlyphLayerMaster* second = glyph->Layers()->FindByMaster(aFont.Second)) {
            second->Outline()->MoveOutline(0, aEdit.Amount - 10);
        }
        break;
    case 9:
        if (glyph->GlyphIndex() >= 30) {
            // Only a glyph no other uses: taking a used one out is the deleting action's work.
            for (TGlyphContainer* user : aFont.Font) {
                if (user->Layers()->UsesGlyph(glyph->GlyphIndex())) {
                    return;
                }
            }
            glyph->MarkForDeletion();
        } else {
            AddSquare(aFont.Font.AddGlyph(), aEdit.Amount + 1);
            aFont.G(aFont.Font.Count() - 1)->SetName(Utf8ToUtf16("n" + std::to_string(aEdit.Amount)));
        }
        break;
    case 10:
        glyph->DefaultMetrics()->SetExpressionAW(aEdit.Amount % 2 == 0 ? u"" : other->fName);
        glyph->DefaultMetrics()->SetTargetAW(aEdit.Amount % 2 == 0 ? TExpressionTarget::etValue
                                                                   : TExpressionTarget::etLayer);
        break;
    default:
        break;
    }
}

TEST(FontContainerChangedGlyphs, AnEditListsItsGlyphAloneAndTheEndEmptiesTheList) {
    TEditedFont f(true);
    // Dispatched once, so that the usage flags are up to date.
    f.Font.BeginUpdate();
    AddSquare(f.G(2), 40);
    f.Font.EndUpdate();
    EXPECT_EQ(f.Font.ChangedGlyphCount(), 0);

    f.Events.Log.clear();
    f.Font.BeginUpdate();
    f.G(5)->MainOutline()->MoveOutline(7, 0);
    EXPECT_EQ(f.Font.ChangedGlyphCount(), 1);
    f.Font.EndUpdate();
    EXPECT_EQ(f.Font.ChangedGlyphCount(), 0);
    // g5's users are told with it, and g13, whose layer bearing follows g5's; no other glyph.
    EXPECT_EQ(f.Events.Log, std::vector<std::string>({"Changed:g5,g13,g25"}));
    EXPECT_EQ(f.G(13)->DefaultMetrics()->IntValueLSB(), f.G(5)->DefaultMetrics()->IntValueLSB());

    // A glyph of the second master's components alone is followed there too.
    f.Events.Log.clear();
    f.Font.BeginUpdate();
    AddSquare(f.G(4), 3);
    f.Font.EndUpdate();
    EXPECT_EQ(f.Events.Log, std::vector<std::string>({"Changed:g4,g15,g24"}));
}

TEST(FontContainerChangedGlyphs, GlyphsLeavingTheFontLeaveTheList) {
    TEditedFont f(true);
    f.Font.BeginUpdate();
    {
        std::unique_ptr<TGlyphContainer> temp = f.Font.CreateTempGlyph();
        temp->TypePropertyChanged();
        EXPECT_GE(temp->ChangedListPosition(), 0);
    }
    std::unique_ptr<TGlyphContainer> taken = f.Font.ExtractItem(29);
    EXPECT_LT(taken->ChangedListPosition(), 0);
    AddSquare(taken.get(), 10); // its font is still named, but it is none of its glyphs
    AddSquare(f.G(1), 10);
    f.Events.Log.clear();
    f.Font.EndUpdate();
    EXPECT_EQ(f.Events.Log, std::vector<std::string>({"Changed:g1,g21"}));
    EXPECT_EQ(f.Font.ChangedGlyphCount(), 0);
    EXPECT_LT(taken->ChangedListPosition(), 0);
}

// Random brackets of one to three edits on two copies of a font, one ending its updates from the changed
// glyphs and one walking every glyph: after each, the same events and the same glyphs.
TEST(FontContainerChangedGlyphs, RandomEditsEqualTheWholePass) {
    TWarningCollector::Clear();
    TEditedFont incremental(true);
    TEditedFont whole(false);
    ASSERT_EQ(incremental.Signature(), whole.Signature());
    std::mt19937 random(69);
    for (int step = 0; step < 400; ++step) {
        std::vector<TEdit> edits(1 + random() % 3);
        for (TEdit& edit : edits) {
            edit.Kind = static_cast<int>(random() % 11);
            edit.Glyph = static_cast<int>(random() % 64);
            edit.Other = static_cast<int>(random() % 64);
            edit.Amount = static_cast<int>(random() % 21);
        }
        const bool dispatch = random() % 10 != 0;
        for (TEditedFont* font : {&incremental, &whole}) {
            font->Events.Log.clear();
            font->Font.BeginUpdate();
            for (const TEdit& edit : edits) {
                Apply(*font, edit);
            }
            font->Font.EndUpdate(dispatch);
        }
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(incremental.Events.Log, whole.Events.Log);
        ASSERT_EQ(incremental.Signature(), whole.Signature());
        ASSERT_EQ(incremental.Font.ChangedGlyphCount(), 0);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
