// The action base: the type table, default captions, the registry and the selections an action takes.

#include "actions/action_base.h"
#include "actions/action_types.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "support/test_actions.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;
using testing::Pt;

// The ordinals are written as plain numbers and cast, so moving an enumerator breaks the test.
// Using the enumerators themselves would let the expectations move along with them.
TEST(ActionTypes, TableOrdinalsNamesAndClasses) {
    struct Case {
        int ordinal;
        const char16_t* name;
        const char16_t* className;
        // Empty when the type has no caption of its own. A %s stands for the word of the target
        // and is still unreplaced at this level.
        const char16_t* caption;
    };
    const Case cases[] = {
        {0, u"atFontPropertyChange", u"TActionFontPropertyChange", u""},
        {14, u"atFontMastersAdd", u"TActionFontMastersAdd", u"Add Master"},
        {27, u"atFontGaspRange", u"TActionFontMastersGaspRange", u"Gasp Range"},
        {34, u"atFontAddCharacters", u"TActionFontAddCharacters", u""},
        {40, u"atGlyphCodePointsChange", u"TActionGlyphCodePointsChange", u"Change Code-point(s)"},
        {50, u"atTagChange", u"TActionTagChange", u"Set %s Tag Color"},
        {51, u"atOutlineAutoMetrics", u"TActionLayerAutoMetrics", u"%s - Auto Metrics"},
        {55, u"atOutlineDecomposeComponents", u"TActionOutlineGeneric", u"Decompose Components"},
        {56, u"atOutlineOutlineContoursOperation", u"TActionOutlineContoursOperation", u""},
        {72, u"atOutlineValidationRemoveMarginalElements", u"TActionOutlineGeneric",
         u"Remove Empty Components and Flat Contours"},
        {73, u"atOutlineFirstPoint", u"TActionOutlineChangeFirstPoint", u"Set First Point"},
        {80, u"atOutlineExtendCorner", u"TActionOutlineAddPointsGeneric", u"Extend Corner"},
        {81, u"atOutlineAddOverlap", u"TActionOutlineGeneric", u"Add Overlap"},
        {90, u"atOutlineAddGlyphMembers", u"TActionOutlineAddComponents", u"Add Glyph Members"},
        {93, u"atOutlineAddToMask", u"TActionOutlineMaskGeneric", u"%s - Add to Mask"},
        {95, u"atOutlineSwapWithMask", u"TActionOutlineSwapWithMask", u"%s - Swap with Mask"},
    };
    // The valid ordinals are therefore 0 to 95, and the last row above sits on the upper end.
    EXPECT_EQ(kActionTypeCount, 96);
    for (const Case& c : cases) {
        const auto type = static_cast<TActionType>(c.ordinal);
        EXPECT_EQ(ActionTypeName(type), c.name) << c.ordinal;
        EXPECT_EQ(ActionTypeClassName(type), c.className) << c.ordinal;
        EXPECT_EQ(ActionTypeCaption(type), c.caption) << c.ordinal;
    }
}

// Covers the three sources of a name: a name that was set, else the type's caption with the target
// word filled in, else the class name when the caption is empty.
TEST(ActionBase, DefaultNames) {
    struct Case {
        TActionType type;
        TSelectionTarget target;
        const char16_t* set;
        const char16_t* expected;
    };
    // The target stFontGlyphs has an empty word, so "%s - Clear" turns into " - Clear" with the
    // leading blank kept.
    const Case cases[] = {
        {TActionType::atOutlineMakeEmpty, TSelectionTarget::stAllLayers, u"", u"All Layers - Clear"},
        {TActionType::atOutlineMakeEmpty, TSelectionTarget::stFontGlyphs, u"", u" - Clear"},
        {TActionType::atOutlineDecompose, TSelectionTarget::stGlyphs, u"", u"Decompose Glyph"},
        {TActionType::atTagChange, TSelectionTarget::stActiveLayer, u"", u"Set Layer Tag Color"},
        {TActionType::atFontMastersAdd, TSelectionTarget::stFont, u"", u"Add Master"},
        {TActionType::atOutlineAddElements, TSelectionTarget::stAllLayers, u"", u"TActionOutlineAddElements"},
        {TActionType::atOutlineSwapWithMask, TSelectionTarget::stVisibleLayers, u"",
         u"Visible Layers - Swap with Mask"},
        {TActionType::atOutlineMakeEmpty, TSelectionTarget::stAllLayers, u"Paste", u"Paste"},
    };
    for (const Case& c : cases) {
        TActionBase action(nullptr, c.type, c.target);
        // Most rows set an empty name, which must count as no name at all. The last row shows that
        // a non-empty one replaces the caption.
        action.SetName(c.set);
        EXPECT_EQ(action.Name(), c.expected) << Utf16ToUtf8(c.expected);
    }
}

// The base class has to accept null for the font, the glyph and the layer, because its default
// operations do no work on them.
TEST(ActionBase, BaseOperations) {
    TActionBase action(nullptr, TActionType::atGlyphColorize, TSelectionTarget::stGlyphs);
    TMemoryStream in;
    TMemoryStream out;
    EXPECT_FALSE(action.AutoSelectAll());
    EXPECT_TRUE(action.IncludeGlyph(nullptr));
    EXPECT_TRUE(action.IncludeLayer(nullptr));
    EXPECT_TRUE(action.Perform());
    // The glyph step reports False although Perform reports True, so the two defaults must not be
    // aligned with each other.
    EXPECT_FALSE(action.PerformGlyph(nullptr, out));
    action.RedoFont(in, out);
    action.RedoGlyph(nullptr, in, out);
    action.RedoLayer(nullptr, in, out);
    // Checked after PerformGlyph and the three redo calls, so it shows that none of them wrote to
    // the output stream.
    EXPECT_EQ(out.Size(), 0);
}

TEST(ActionRegistry, UnknownTypesAndScopes) {
    // Only EActionException is caught here. An exception of another type leaves the helper and
    // fails the test.
    auto expectUnknown = [](auto&& create) {
        try {
            create();
            ADD_FAILURE() << "no exception";
        } catch (const EActionException& e) {
            EXPECT_EQ(e.Message(), u"Unknown action type");
        }
    };
    // This type has a name and a caption in the type table but no class registered for it, so the
    // error is not limited to numbers out of range.
    expectUnknown([] { CreateAction(nullptr, TActionType::atFontAxesAdd, TSelectionTarget::stFont); });
    // 96 is the first number past the last type, and -1 tests the lower bound.
    for (int32_t ordinal : {96, 200, 255, -1}) {
        expectUnknown([&] { CreateActionByOrdinal(nullptr, ordinal, TSelectionTarget::stFont); });
    }
    {
        // The registration lasts until the closing brace. The action is declared after the scope,
        // so it is destroyed before the registration is undone.
        TActionClassScope scope;
        scope.Register(TActionType::atFontAxesAdd, testing::TestActionFactory<testing::TTestFontChangeAction>(
                                                       TActionType::atFontAxesAdd));
        auto action = CreateAction(nullptr, TActionType::atFontAxesAdd, TSelectionTarget::stFont);
        // A null action also gives a null cast, and ASSERT stops the test before the lines below
        // would use the pointer.
        ASSERT_NE(dynamic_cast<testing::TTestFontChangeAction*>(action.get()), nullptr);
        EXPECT_EQ(action->ActionType(), TActionType::atFontAxesAdd);
        EXPECT_EQ(action->Target(), TSelectionTarget::stFont);
        EXPECT_EQ(action->Name(), u"Add Axis");
    }
    // The scope put the registry back as it was.
    expectUnknown([] { CreateAction(nullptr, TActionType::atFontAxesAdd, TSelectionTarget::stFont); });
}

TEST(ActionBase, AssignSelectionsSelectsAllOnlyWhenAsked) {
    TFontContainer font;
    font.Init(false, 0);
    TGlyphContainer* glyph = font.Items(1);
    TGlyphLayerMaster* layer = glyph->Layers()->ForceMaster(font.FontMasters()->DefaultMaster(), false);
    // Two contours are needed so that a full selection (2) can be told from the single selected
    // element (1) used further down.
    layer->Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100, 0, true}, {0, 100, true}}));
    layer->Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {50, 0, true}, {0, 50, true}}));

    testing::TTestRecordingAction plain(&font, TActionType::atOutlineTransformElements,
                                        TSelectionTarget::stGlyphs);
    // Neither flag is set yet and the layer has no selection, so the action ends up with nothing
    // selected.
    plain.AssignSelections(layer);
    EXPECT_EQ(plain.ElementSelection().Count(), 0);

    plain.fAutoSelectAll = true;
    plain.AssignSelections(layer);
    EXPECT_EQ(plain.ElementSelection().Count(), 2);
    // Selecting everything also changes the layer's own selection, not just the one held by the
    // action. That is why it has to be cleared before the next step.
    EXPECT_EQ(layer->Selection()->ElementSelection()->Count(), 2);

    // A selection already made is kept; fAlwaysSelectAll selects everything anyway.
    layer->Selection()->ElementSelection()->Clear();
    layer->Selection()->ElementSelection()->AddSelection(1);
    // fAutoSelectAll is still on, so a count of 1 shows that it acts on an empty selection alone.
    // It also shows that the two elements from the earlier call were replaced, not added to.
    plain.AssignSelections(layer);
    EXPECT_EQ(plain.ElementSelection().Count(), 1);
    plain.fAlwaysSelectAll = true;
    plain.AssignSelections(layer);
    EXPECT_EQ(plain.ElementSelection().Count(), 2);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
