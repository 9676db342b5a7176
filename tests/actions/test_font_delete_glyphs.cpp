// Deleting glyphs through the font manager: the glyphs leave the list, their characters go, a glyph that
// used one of them as a component is decomposed; undo puts every glyph back at its index with its
// character and the component reference, redo deletes the same glyphs again.

#include "actions/font_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "support/six_glyph_font.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Fixture with the six glyphs g0 to g5, in which g3 uses g2 as a component. Each test deletes
// through the glyph selection and then checks names, code points and outlines by glyph index,
// which shifts as glyphs leave and return.
class FontDeleteGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        TFontContainer& font = Font();
        TFontMaster* master = testing::MakeSixGlyphFont(font);
        // Glyph i gets the code point 0x41 + i, so 0x41 to 0x46 tell which glyph a character leads
        // to after the indices have moved.
        for (int32_t i = 0; i < font.Count(); ++i) {
            font.AddCharacter(0x41 + i, i);
        }
        fManager.SelectedLayerInstance()->SetLayer(master);
        fManager.SetAppSettings(&fSettings);
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    // Takes the glyph's present index: once g2 is deleted, the outline of g3 is found at 2.
    TOutlineBase& Outline(int32_t aGlyph) {
        return *Font().Items(aGlyph)->Layers()->DefaultMaster()->Outline();
    }
    std::vector<std::u16string> Names() {
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < Font().Count(); ++i) {
            names.push_back(Font().Items(i)->Name());
            // Each glyph also stores its own index, which has to agree with its place in the list
            // after every deletion and undo.
            EXPECT_EQ(Font().Items(i)->GlyphIndex(), i);
        }
        return names;
    }
    // The state expected after g2 and g4 are deleted, shared by the first deletion and the redo.
    void ExpectDeleted() {
        EXPECT_EQ(Names(), (std::vector<std::u16string>{u"g0", u"g1", u"g3", u"g5"}));
        // The characters of deleted glyphs lead nowhere, which the lookup reports as -1.
        EXPECT_EQ(Font().GlyphIndexByCodepoint(0x41 + 2), -1);
        EXPECT_EQ(Font().GlyphIndexByCodepoint(0x41 + 4), -1);
        // The character of g5 follows its glyph from index 5 to 3, as two glyphs before it are
        // gone.
        EXPECT_EQ(Font().GlyphIndexByCodepoint(0x41 + 5), 3);
        // g3 drew g2 as a component: it keeps the shape as its own contour.
        EXPECT_FALSE(Outline(2).HasComposites());
        EXPECT_TRUE(Outline(2).HasContours());
        EXPECT_EQ(fManager.SelectedGlyphList()->Count(), 0);
    }

    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
};

TEST_F(FontDeleteGlyphs, DeletesDecomposesTheUsersAndUndoPutsEveryGlyphBack) {
    // Glyph 4 is picked before glyph 2, so the picks are not made in ascending order.
    fManager.SelectedGlyphList()->SetSelected(4, true);
    fManager.SelectedGlyphList()->SetSelected(2, true);
    fManager.DeleteSelectedGlyphs();
    ExpectDeleted();
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Delete Glyphs");

    fManager.PerformUndo(1);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"g0", u"g1", u"g2", u"g3", u"g4", u"g5"}));
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Font().GlyphIndexByCodepoint(0x41 + i), i) << i;
    }
    EXPECT_TRUE(Outline(3).HasComposites());
    // Having components again is not enough: the reference must point to the restored g2.
    EXPECT_TRUE(Font().Items(3)->UsesGlyph(2));
    EXPECT_TRUE(Outline(2).HasContours());
    // Undo also brings back the selection of the two glyphs.
    EXPECT_EQ(fManager.SelectedGlyphList()->Count(), 2);

    fManager.PerformRedo(1);
    ExpectDeleted();
    // A second undo shows that the redo kept all that is needed to restore the glyphs once more.
    fManager.PerformUndo(1);
    EXPECT_EQ(Font().Count(), 6);
    EXPECT_TRUE(Font().Items(3)->UsesGlyph(2));
}

TEST_F(FontDeleteGlyphs, TheLastGlyphsAndTheFirstComeBackAtTheirPlaces) {
    // Both ends of the list: glyph 0 shifts every index when it goes, and glyph 5 has to come back
    // behind the last one.
    for (int32_t glyph : {0, 5}) {
        fManager.SelectedGlyphList()->SetSelected(glyph, true);
    }
    fManager.DeleteSelectedGlyphs();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"g1", u"g2", u"g3", u"g4"}));
    // With g0 gone, g3 sits at 2 and g2 at 1, so the component reference has to follow the shift
    // from 2 to 1.
    EXPECT_TRUE(Font().Items(2)->UsesGlyph(1)) << "a component of a kept glyph stays";
    fManager.PerformUndo(1);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"g0", u"g1", u"g2", u"g3", u"g4", u"g5"}));
    EXPECT_EQ(Font().GlyphIndexByCodepoint(0x41), 0);
    EXPECT_EQ(Font().GlyphIndexByCodepoint(0x46), 5);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
