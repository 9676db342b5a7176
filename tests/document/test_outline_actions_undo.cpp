// The outline actions run through the font manager: each action on each target performs, undoes,
// redoes and undoes again, and the font's project stream must come back byte for byte (coordinates
// within 1e-9 where a transform is undone through its inverse). Judged on DejaVu Sans and on a
// two-master font built here with a compatible glyph, an incompatible one, one without the second
// master's layer and a composite. Also the record's header and kind bytes, the layer list checks, the
// rollback of a failing layer, and the edge cases of adding and moving points.

#include "actions/outline_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "foundation/stream_compression.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/composite_member.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/system_font_paths.h"
#include "support/test_actions.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;
using AT = TActionType;
using ST = TSelectionTarget;

// The path points of every layer of every glyph, in order: x, y, on-curve.
std::vector<double> AllPoints(TFontContainer& aFont) {
    std::vector<double> values;
    for (int32_t g = 0; g < aFont.Count(); ++g) {
        TGlyphLayers* layers = aFont.Items(g)->Layers();
        // A glyph without a layer container adds nothing, and below, an element that is not a
        // path, such as a composite member, is passed over.
        for (int32_t l = 0; layers != nullptr && l < layers->Count(); ++l) {
            TOutlineElements& elements = layers->Items(l)->Outline()->Elements();
            for (int32_t e = 0; e < elements.Count(); ++e) {
                if (TOutlinePath* path = elements[e]->AsPath()) {
                    for (int32_t p = 0; p < path->Contour().Count(); ++p) {
                        values.push_back(path->Contour()[p]->Coordinate.X);
                        values.push_back(path->Contour()[p]->Coordinate.Y);
                        values.push_back(path->Contour()[p]->OnCurve ? 1 : 0);
                    }
                }
            }
        }
    }
    return values;
}

// An initially empty font in a manager with its own settings and history, plus what the tests need
// to choose glyphs, set selections and read back the font's bytes and the newest undo record. The
// derived classes fill the font in their constructors.
class TActionDoc {
public:
    TActionDoc() { fManager.SetAppSettings(&fSettings); }
    TFontContainer& Font() { return *fManager.FontContainer(); }
    TztcUndoRedoRepeatStreamer& History() { return *fManager.UndoRedoRepeat(); }
    std::vector<uint8_t> ProjectBytes() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    void Select(const std::vector<int32_t>& aGlyphs) {
        // The glyphs are listed in the order given, and the tests rely on that to vary which glyph
        // an action meets first.
        fManager.SelectedGlyphList()->Clear();
        for (int32_t g : aGlyphs) {
            fManager.SelectedGlyphList()->fIntegerList.Add(g);
        }
    }
    void SetActiveMaster(TFontMaster* aMaster) { fManager.SelectedLayerInstance()->SetLayer(aMaster); }
    // Random elements and points of every layer of the glyphs, from aRandom.
    void RandomSelections(const std::vector<int32_t>& aGlyphs, std::mt19937& aRandom) {
        for (int32_t g : aGlyphs) {
            TGlyphLayers* layers = Font().Items(g)->Layers();
            for (int32_t l = 0; l < layers->Count(); ++l) {
                TGlyphLayerMaster* layer = layers->Items(l);
                TGlyphLayerSelection* selection = layer->Selection();
                // Cleared first, so that a selection holds this draw only and not what earlier
                // rounds or actions left.
                selection->ClearSelections();
                TOutlineElements& elements = layer->Outline()->Elements();
                for (int32_t e = 0; e < elements.Count(); ++e) {
                    // One number is drawn for each element and, below, for each path point,
                    // whether or not it gets selected. The sequence of std::mt19937 is fixed by
                    // the standard, so the same seed on the same outlines gives the same
                    // selections.
                    if (aRandom() % 2 == 0) {
                        selection->AddElementSelection(e);
                    }
                    if (TOutlinePath* path = elements[e]->AsPath()) {
                        for (int32_t p = 0; p < path->Contour().Count(); ++p) {
                            if (aRandom() % 3 == 0) {
                                selection->AddPointSelection(e, p);
                            }
                        }
                    }
                }
            }
        }
    }
    // The newest undo item's bytes.
    std::vector<uint8_t> NewestUndoItem() {
        // The last item of the last group. At least one action must have been recorded, since an
        // empty list would be indexed at -1.
        const TUndoRedoList& list = History().UndoList();
        TUndoRedoRepeatItemList* group = list.Items(list.Count() - 1);
        TUndoRedoRepeatItem* item = group->GetUndoRedoRepeatItem(group->Count() - 1);
        TMemoryStream written;
        // Works on a copy, so that decompressing does not touch the stream the history still needs
        // for its undo.
        written.CopyFrom(item->UndoRedoRepeatMemoryStream(), 0);
        if (item->IsCompressed()) {
            DecompressMemoryStream(written);
        }
        return written.ToBytes();
    }

    // Declared before the manager so that it is destroyed after it, as the manager holds a pointer
    // to it.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
};

// Two masters on "wght" (default and bold), units per em 1000. Glyph 0: a cubic square and a
// quadratic triangle, compatible in both masters; glyph 1: incompatible (the bold triangle has a point
// more); glyph 2: the default master's layer only; glyph 3: a member of glyph 0 and a contour.
class TTwoMasterDoc : public TActionDoc {
public:
    TTwoMasterDoc() {
        TFontContainer& font = Font();
        TVariationAxis* axis = font.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        font.VariationAxes()->RebuildIds();
        fDefault = font.FontMasters()->AddDefault();
        // The bold master sits at 1.0 on the axis, which leaves 0.5 free for an intermediate one.
        fBold = font.FontMasters()->AddMasterEx(TVarTuple{1.0}, false);
        font.GlobalMetrics()->fUnitsPerEm = 1000;
        for (int32_t g = 0; g < 4; ++g) {
            TGlyphContainer* glyph = font.AddGlyph();
            glyph->fName = u"g" + std::u16string(1, char16_t(u'0' + g));
            // Drops whatever layers a new glyph starts with, so that the layer counts the tests
            // check come from the loop below alone.
            glyph->Layers()->Clear();
            for (TFontMaster* master : {fDefault, fBold}) {
                if (g == 2 && master == fBold) {
                    continue;
                }
                // The default layer gets weight 0 and the bold one 20; only the bold layer of
                // glyph 1 gets the extra point, which gives its triangle four points against
                // three.
                AddLayer(g, master, master == fBold ? 20 : 0, g == 1 && master == fBold);
            }
        }
        SetActiveMaster(fDefault);
    }
    // The layer of glyph aGlyph for aMaster, its off-curve points aWeight further right; aExtraPoint
    // gives the triangle a point more.
    void AddLayer(int32_t aGlyph, TFontMaster* aMaster, double aWeight, bool aExtraPoint) {
        TFontContainer& font = Font();
        const double w = aWeight;
        TOutlineElements& elements = font.Items(aGlyph)->Layers()->AddMaster(aMaster)->Outline()->Elements();
        // The member goes in first, so in glyph 3 the cubic contour is element 1 and the triangle
        // element 2, while in the other glyphs they are 0 and 1. Glyph 0 must already exist, which
        // the ascending loop in the constructor sees to.
        if (aGlyph == 3) {
            elements.AddComponent()->CompositeMember().SetGlyphAndIndex(font.Items(0));
        }
        // The leftmost x is 10 whatever the weight, and the record test counts on that for its
        // left edge.
        elements.AddPath(Make(TBezierCurve::bcCubicCFF, {{10, 0, true},
                                                         {10, 40, false},
                                                         {60 + w, 90, false},
                                                         {100 + w, 100, true},
                                                         {140 + w, 50, true},
                                                         {120 + w, 0, false},
                                                         {60, 0, false}}));
        if (aExtraPoint) {
            elements.AddPath(Make(TBezierCurve::bcQuadraticTTF,
                                  {{200, 0, true}, {250, 80, false}, {300, 0, true}, {260, -20, true}}));
        } else {
            elements.AddPath(
                Make(TBezierCurve::bcQuadraticTTF, {{200, 0, true}, {250 + w, 80, false}, {300, 0, true}}));
        }
    }
    TFontMaster* fDefault = nullptr;
    TFontMaster* fBold = nullptr;
};

// The two masters and an intermediate master half-way, with a compatible layer in glyphs 0 and 3.
class TIntermediateDoc : public TTwoMasterDoc {
public:
    TIntermediateDoc() {
        // Runs after the base constructor, so both masters and the four glyphs are there already.
        fMiddle = Font().FontMasters()->AddMasterEx(TVarTuple{0.5}, true);
        Font().FontMasters()->ForceIntermediate(fMiddle);
        // Weight 10 lies half-way between the 0 of the default and the 20 of the bold layer, as
        // 0.5 does on the axis. Glyphs 1 and 2 get no such layer, so a run with this master active
        // also meets glyphs that lack it.
        AddLayer(0, fMiddle, 10, false);
        AddLayer(3, fMiddle, 10, false);
    }
    TFontMaster* fMiddle = nullptr;
};

// One action to try. Setup receives the freshly created action and casts it to a concrete class,
// so Type has to name an action of that class.
struct TActionCase {
    const char* Label;
    AT Type;
    std::function<void(TActionBase&)> Setup;
    // Undone through an inverse matrix: coordinates within 1e-9 instead of bytes.
    bool Inexact = false;
};

// The singular entries have no inverse: the first sends every x to 0, the second every y to 1.
// Their undo cannot compute the old points and must take them from the record, which is why they
// are held to exact bytes and not marked Inexact.
std::vector<TActionCase> ActionCases() {
    // x' = xx x + xy y + dx, y' = yx x + yy y + dy.
    auto matrix = [](double xx, double yx, double xy, double yy, double dx, double dy) {
        // Captures by value, because the returned function is called after this one has ended.
        return [=](TActionBase& aAction) {
            TCM m;
            // The order here differs from the helper's own: translation, then the two scales, then
            // yx and xy. For "elements translate" the point (10, 0) becomes (17, -3).
            MakeMatrix(m, dx, dy, xx, yy, yx, xy);
            // One helper serves both transform classes; whatever is not the element transform is
            // taken to be the point transform, so it must not be used for other types.
            if (auto* elements = dynamic_cast<TActionOutlineTransformElements*>(&aAction)) {
                elements->fMatrix = m;
            } else {
                static_cast<TActionOutlineTransformPoints&>(aAction).fMatrix = m;
            }
        };
    };
    // The products of this sine and cosine are rounded in floating point, so turning back does not
    // land exactly on the starting coordinates; hence the tolerance for the rotation.
    const double c = std::cos(0.3);
    const double s = std::sin(0.3);
    auto move = [](TPointActions aActions, double aX, double aY) {
        return [=](TActionBase& aAction) {
            auto& m = static_cast<TActionOutlineMovePoints&>(aAction);
            m.fActions = aActions;
            m.fOffset = TCoordinatePoint{aX, aY};
        };
    };
    // Integer translations first, while every coordinate is still an integer.
    return {
        {"elements translate", AT::atOutlineTransformElements, matrix(1, 0, 0, 1, 7, -3)},
        {"elements singular", AT::atOutlineTransformElements, matrix(0, 0, 0, 1, 0, 0)},
        {"points translate", AT::atOutlineTransformPoints, matrix(1, 0, 0, 1, -5, 11)},
        {"points singular", AT::atOutlineTransformPoints, matrix(2, 0, 0, 0, 1, 1)},
        {"delete elements", AT::atOutlineDeleteElements, [](TActionBase&) {}},
        {"delete points", AT::atOutlineDeletePoints, [](TActionBase&) {}},
        {"delete points smart", AT::atOutlineDeletePoints,
         [](TActionBase& a) { static_cast<TActionOutlineDeletePoints&>(a).fSmart = true; }},
        {"move points", AT::atOutlineMovePoints, move({}, 0.4, -0.6)},
        {"move points keep", AT::atOutlineMovePoints, move({TPointAction::paKeepG1}, 12, 5)},
        {"points on-curve", AT::atOutlineMovePoints, move({TPointAction::paSetOnCurve}, 0, 0)},
        {"points off-curve", AT::atOutlineMovePoints, move({TPointAction::paSetOffCurve}, 0, 0)},
        {"round all", AT::atOutlineMovePoints, move({TPointAction::paSetForceRound}, 0, 0)},
        {"add points", AT::atOutlineAddPoints, [](TActionBase&) {}},
        {"extend corner", AT::atOutlineExtendCorner, [](TActionBase&) {}},
        // Last: what an inverse leaves behind is below 1e-9 but no longer integer.
        {"elements rotate", AT::atOutlineTransformElements, matrix(c, s, -s, c, 3, 4), true},
        {"points skew", AT::atOutlineTransformPoints, matrix(1, 0, 0.25, 1, 0, 0), true},
    };
}

void ExpectSameState(TActionDoc& aDoc, const std::vector<uint8_t>& aBytes, const std::vector<double>& aPoints,
                     bool aInexact, const char* aWhen) {
    SCOPED_TRACE(aWhen);
    // An exact case is judged on the bytes alone and returns here; the points are compared only
    // when an inverse was used.
    if (!aInexact) {
        const std::vector<uint8_t> now = aDoc.ProjectBytes();
        if (now != aBytes) {
            // Finds the first differing byte, so that the failure shows a short window of old/new
            // pairs instead of two whole streams.
            size_t i = 0;
            while (i < now.size() && i < aBytes.size() && now[i] == aBytes[i]) {
                ++i;
            }
            std::string around;
            // The window begins eight bytes before the difference, so a difference at byte 100
            // shows from 92. Near the start it begins at 0, since the unsigned subtraction would
            // wrap round.
            for (size_t k = i > 8 ? i - 8 : 0; k < i + 16 && k < now.size(); ++k) {
                around += std::to_string(aBytes[k]) + "/" + std::to_string(now[k]) + " ";
            }
            ADD_FAILURE() << "streams differ at byte " << i << " of " << aBytes.size() << " / " << now.size()
                          << ": " << around;
        }
        return;
    }
    const std::vector<double> points = AllPoints(aDoc.Font());
    // The sizes must agree before the loop indexes both vectors. A failed ASSERT leaves only this
    // function, so the caller has to check for it.
    ASSERT_EQ(points.size(), aPoints.size());
    for (size_t i = 0; i < points.size(); ++i) {
        ASSERT_NEAR(points[i], aPoints[i], 1e-9) << i;
    }
}

// Perform, undo, redo, undo: each step must give back the stream of the step it returns to.
void RunCycles(TActionDoc& aDoc, const std::vector<int32_t>& aGlyphs, uint32_t aSeed,
               const std::vector<std::pair<ST, bool>>& aTargets, const std::vector<TActionCase>& aCases) {
    // One generator serves the whole run: each case and target gets a different selection, yet the
    // seed is enough to repeat them all.
    std::mt19937 random(aSeed);
    for (const TActionCase& c : aCases) {
        for (const auto& [target, across] : aTargets) {
            SCOPED_TRACE(::testing::Message()
                         << c.Label << " target " << static_cast<int>(target) << " across " << across);
            // Set before the action is created, so that it holds from creation through the
            // perform.
            aDoc.fSettings.EditAcrossLayers = across;
            aDoc.Select(aGlyphs);
            aDoc.RandomSelections(aGlyphs, random);
            // Taken after the glyphs and selections are in place, so that nothing but the action
            // lies between this state and the one the undo must return to. It is read afresh each
            // round because an inexact case may leave tiny differences behind.
            const std::vector<uint8_t> before = aDoc.ProjectBytes();
            const std::vector<double> pointsBefore = AllPoints(aDoc.Font());
            std::unique_ptr<TActionBase> action = aDoc.fManager.CreateAction(c.Type, target);
            c.Setup(*action);
            const int32_t undoCount = aDoc.History().UndoCount();
            aDoc.fManager.PerformSelectionAction(*action);
            // Exactly one new step must appear, even when several glyphs and layers were changed;
            // otherwise PerformUndo(1) would not take back this whole action.
            ASSERT_EQ(aDoc.History().UndoCount(), undoCount + 1);
            const std::vector<uint8_t> after = aDoc.ProjectBytes();
            const std::vector<double> pointsAfter = AllPoints(aDoc.Font());
            aDoc.fManager.PerformUndo(1);
            ExpectSameState(aDoc, before, pointsBefore, c.Inexact, "undo");
            // The redo is checked against the state after the action, and the second undo shows
            // that the redo left a record that can itself be undone. The round ends on an undo, so
            // the next case starts from the earlier outlines.
            aDoc.fManager.PerformRedo(1);
            ExpectSameState(aDoc, after, pointsAfter, c.Inexact, "redo");
            aDoc.fManager.PerformUndo(1);
            ExpectSameState(aDoc, before, pointsBefore, c.Inexact, "undo again");
            // A fatal failure inside ExpectSameState does not stop this function by itself. Going
            // on would run the remaining cases on a font already known to be wrong.
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

// Pairs of a target and the EditAcrossLayers setting. The stAllLayers target appears with both
// values because the setting decides there whether the other layers of a compatible glyph follow.
const std::vector<std::pair<ST, bool>> kAllTargets = {
    {ST::stActiveLayer, false}, {ST::stAllLayers, false}, {ST::stAllLayers, true}, {ST::stGlyphs, true}};

TEST(OutlineActionsUndo, EveryActionAndTargetOnTwoMastersComesBack) {
    {
        TTwoMasterDoc doc;
        RunCycles(doc, {0, 1, 2, 3}, 75, kAllTargets, ActionCases());
    }
    // The bold master active: glyph 2 has no layer for it.
    TTwoMasterDoc doc;
    doc.SetActiveMaster(doc.fBold);
    // The reverse order puts glyph 3 before glyph 0, the glyph it has as a member, so the outcome
    // must not depend on the base coming first.
    RunCycles(doc, {3, 2, 1, 0}, 76, kAllTargets, ActionCases());
}

TEST(OutlineActionsUndo, EveryActionAndTargetWithAnIntermediateLayerComesBack) {
    {
        TIntermediateDoc doc;
        // Confirms that the intermediate layer really was added beside the other two, as the run
        // would otherwise just repeat the previous test.
        ASSERT_EQ(doc.Font().Items(0)->Layers()->Count(), 3);
        RunCycles(doc, {0, 1, 2, 3}, 77, kAllTargets, ActionCases());
    }
    // The intermediate master active: glyphs 1 and 2 have no layer for it.
    TIntermediateDoc doc;
    doc.SetActiveMaster(doc.fMiddle);
    // Glyphs 3 and 0, which have the intermediate layer, come before the two that lack it.
    RunCycles(doc, {3, 0, 1, 2}, 78, kAllTargets, ActionCases());
}

TEST(OutlineActionsUndo, EveryActionAndTargetOnDejaVuSansComesBack) {
    TActionDoc doc;
    TOpenTypeImporter importer(&doc.Font());
    importer.ImportFromFile(Utf8ToUtf16(testing::kDejaVuSansPath));
    doc.SetActiveMaster(doc.Font().FontMasters()->DefaultMaster());
    std::vector<int32_t> glyphs;
    // A fixed seed with a plain remainder picks the same glyphs on every platform, which the
    // standard distributions would not promise.
    std::mt19937 pick(7);
    while (glyphs.size() < 4) {
        const int32_t g = static_cast<int32_t>(pick() % static_cast<uint32_t>(doc.Font().Count()));
        TGlyphLayers* layers = doc.Font().Items(g)->Layers();
        // Glyphs such as a space, with no elements, are drawn again: they would leave the actions
        // nothing to work on.
        if (layers != nullptr && layers->Count() > 0 && layers->Items(0)->Outline()->Elements().Count() > 0) {
            glyphs.push_back(g);
        }
    }
    // One case of each class, to keep the font's streams few.
    std::vector<TActionCase> cases;
    for (const TActionCase& c : ActionCases()) {
        // A std::string, so that the comparisons below look at the text and not at pointers. The
        // labels have to match those in ActionCases, or the case is left out.
        const std::string label = c.Label;
        if (label == "elements translate" || label == "points singular" || label == "delete elements" ||
            label == "delete points smart" || label == "move points" || label == "add points" ||
            label == "extend corner" || label == "elements rotate") {
            cases.push_back(c);
        }
    }
    RunCycles(doc, glyphs, 3, {{ST::stAllLayers, true}}, cases);
}

// A point move that raises in its hook on one layer of one glyph, before it changes anything there.
class TRaisingMove : public TActionOutlineMovePoints {
public:
    using TActionOutlineMovePoints::TActionOutlineMovePoints;
    void PerformLayerHook(TGlyphLayerMaster* aLayer, TStream& aStream) override {
        // Identifies the layer by glyph and by position in its glyph. Raising before the base hook
        // leaves this layer untouched, so what has to be rolled back is the work done on the
        // layers before it.
        if (aLayer->GlyphIndex() == fGlyph && aLayer->Owner()->IndexOf(aLayer) == fLayer) {
            throw EAbort(u"failing on purpose");
        }
        TActionOutlineMovePoints::PerformLayerHook(aLayer, aStream);
    }
    // At -1 no layer matches and the class behaves as a plain move; the factory callback in the
    // test fills in the real position.
    int32_t fGlyph = -1;
    int32_t fLayer = -1;
};

TEST(OutlineActionsUndo, AFailingLayerOrGlyphLeavesTheStreamAndTheHistoryAsBefore) {
    struct Case {
        ST Target;
        int32_t Glyph;
        int32_t Layer;
    };
    // The second layer of a two-master glyph; the first layer of the third glyph.
    for (const Case& c : {Case{ST::stGlyphs, 0, 1}, Case{ST::stGlyphs, 3, 0}, Case{ST::stAllLayers, 3, 1}}) {
        TTwoMasterDoc doc;
        doc.fSettings.EditAcrossLayers = true;
        // Declared inside the loop and after the document, so the replacement class is registered
        // for one case only and the scope ends before the document does.
        TActionClassScope scope;
        scope.Register(AT::atOutlineMovePoints, testing::TestActionFactory<TRaisingMove>(
                                                    AT::atOutlineMovePoints, [&](TRaisingMove& a) {
                                                        a.fGlyph = c.Glyph;
                                                        a.fLayer = c.Layer;
                                                        a.fOffset = TCoordinatePoint{5, 5};
                                                    }));
        // One move recorded first, so that the history has something to keep.
        doc.Select({1});
        // Glyph 1 is not the failing glyph in any case, so this move goes through even when the
        // replacement class performs it.
        ASSERT_TRUE(doc.fManager.GlyphMoveSelectedPoints(1, 1, {TPointAction::paSetForceRound}));
        // Selects points in every layer, so that the layers handled before the failing one really
        // are changed and have something to be put back.
        for (int32_t g = 0; g < 4; ++g) {
            TGlyphLayers* layers = doc.Font().Items(g)->Layers();
            for (int32_t l = 0; l < layers->Count(); ++l) {
                layers->Items(l)->Selection()->SelectAllPoints();
            }
        }
        // Glyph 1 stands ahead of both failing glyphs, 0 and 3, so there is finished work to roll
        // back in each case.
        doc.Select({1, 0, 3, 2});
        const std::vector<uint8_t> before = doc.ProjectBytes();
        const int32_t undoCount = doc.History().UndoCount();
        std::unique_ptr<TActionBase> action = doc.fManager.CreateAction(AT::atOutlineMovePoints, c.Target);
        EXPECT_THROW(doc.fManager.PerformSelectionAction(*action), EAbort);
        EXPECT_TRUE(doc.ProjectBytes() == before) << c.Glyph << " " << c.Layer;
        // The failed action must not leave a step of its own, while the move recorded earlier must
        // still be there.
        EXPECT_EQ(doc.History().UndoCount(), undoCount);
        EXPECT_EQ(doc.History().RedoCount(), 0);
    }
}

// An undo that fails part-way puts back what it restored: the font and the history stay as they were.
TEST(OutlineActionsUndo, AFailingUndoPutsBackWhatItRestored) {
    TCM move;
    InitTranslationMatrix(move, 7, -3);
    {
        // The bold layer of the last glyph is gone since: its data cannot be skipped, the undo raises,
        // and the glyphs before it are moved again.
        TTwoMasterDoc doc;
        doc.SetActiveMaster(doc.fBold);
        // Glyph 2 is left out because it has no bold layer. Glyph 3 comes last, so the undo has
        // restored two glyphs by the time it fails.
        doc.Select({0, 1, 3});
        std::unique_ptr<TActionBase> action =
            doc.fManager.CreateAction(AT::atOutlineTransformElements, ST::stActiveLayer);
        static_cast<TActionOutlineTransformElements&>(*action).fMatrix = move;
        action->fAlwaysSelectAll = true;
        ASSERT_TRUE(doc.fManager.PerformSelectionAction(*action));
        doc.Font().Items(3)->Layers()->DeleteMaster(doc.fBold);
        // Taken after the layer was removed: the failing undo must return to this state, not to
        // the one before the action.
        const std::vector<uint8_t> before = doc.ProjectBytes();
        EXPECT_THROW(doc.fManager.PerformUndo(1), EReadError);
        EXPECT_TRUE(doc.ProjectBytes() == before);
        EXPECT_EQ(doc.History().UndoCount(), 1);
        EXPECT_EQ(doc.History().RedoCount(), 0);
    }
    {
        // A whole glyph: its second layer cannot take its elements back, so its first goes back too.
        TTwoMasterDoc doc;
        doc.fSettings.EditAcrossLayers = true;
        doc.Select({3, 0});
        // Element 1 is the cubic contour in glyph 3, behind its member, and the triangle in glyph
        // 0. Only the default layers get a selection; the bold ones are reached through
        // EditAcrossLayers.
        for (TGlyphContainer* glyph : {doc.Font().Items(3), doc.Font().Items(0)}) {
            glyph->Layers()->DefaultMaster()->Selection()->ClearSelections();
            glyph->Layers()->DefaultMaster()->Selection()->AddElementSelection(1);
        }
        ASSERT_TRUE(doc.fManager.PerformActionByType(AT::atOutlineDeleteElements, ST::stGlyphs, u""));
        TOutlineElements& bold = doc.Font().Items(0)->Layers()->FindByLayer(doc.fBold)->Outline()->Elements();
        // Two elements less the deleted triangle: this shows that the bold layer took part,
        // although nothing was selected on it directly.
        ASSERT_EQ(bold.Count(), 1);
        // Edits the outline behind the history's back. The record expects one remaining element to
        // fit the deleted one beside, and now there is none.
        bold.Delete(0);
        const std::vector<uint8_t> before = doc.ProjectBytes();
        EXPECT_THROW(doc.fManager.PerformUndo(1), EReadError);
        EXPECT_TRUE(doc.ProjectBytes() == before);
        EXPECT_EQ(doc.History().UndoCount(), 1);
        EXPECT_EQ(doc.History().RedoCount(), 0);
    }
}

// Selected anchors follow the element transform and come back on undo: through the inverse, or from
// their stored data for a singular matrix.
TEST(OutlineActionsUndo, SelectedAnchorsFollowTheElementTransform) {
    TTwoMasterDoc doc;
    TGlyphContainer* glyph = doc.Font().Items(0);
    TOpenTypeFeatureSet& features = *doc.Font().FeatureSet();
    TAnchorClass* top = features.AnchorClasses()->CreateClass(u"top");
    TAnchorClass* bottom = features.AnchorClasses()->CreateClass(u"bottom");
    // Two anchors on the same glyph and master, so that one can be selected while the other shows
    // that unselected anchors stay put.
    TOTGPOSAnchor* moved = features.Anchors()->ForceAnchor(glyph, top, false, 0, doc.fDefault);
    moved->fXCoord = 100;
    moved->fYCoord = 700;
    TOTGPOSAnchor* other = features.Anchors()->ForceAnchor(glyph, bottom, false, 0, doc.fDefault);
    other->fXCoord = 50;
    doc.Select({0});
    struct Case {
        TCM Matrix;
        int16_t X;
        int16_t Y;
    };
    TCM translate;
    InitTranslationMatrix(translate, 7, -3);
    TCM flatten;
    // This matrix gives x' = 2x + 5 and y' = 0, so (100, 700) becomes (205, 0). The old y cannot
    // be computed from that, so undo depends on the stored anchor data. The translation gives
    // (107, 697) and can be inverted.
    MakeMatrix(flatten, 5, 0, 2, 0, 0, 0);
    for (const Case& c : {Case{translate, 107, 697}, Case{flatten, 205, 0}}) {
        glyph->AnchorSelection()->Clear();
        // This entry picks the anchor called moved; the next one matches no anchor and must
        // neither raise nor disturb the record.
        glyph->AnchorSelection()->AddSelection(0, false, 0);
        glyph->AnchorSelection()->AddSelection(1, true, 0); // no such anchor
        const std::vector<uint8_t> before = doc.ProjectBytes();
        std::unique_ptr<TActionBase> action =
            doc.fManager.CreateAction(AT::atOutlineTransformElements, ST::stActiveLayer);
        static_cast<TActionOutlineTransformElements&>(*action).fMatrix = c.Matrix;
        // Takes in all the outline elements, but anchors still go by their own selection, which is
        // why the other anchor is expected to stay at 50.
        action->fAlwaysSelectAll = true;
        ASSERT_TRUE(doc.fManager.PerformSelectionAction(*action));
        EXPECT_EQ(moved->fXCoord, c.X);
        EXPECT_EQ(moved->fYCoord, c.Y);
        EXPECT_EQ(other->fXCoord, 50); // not selected
        const std::vector<uint8_t> after = doc.ProjectBytes();
        doc.fManager.PerformUndo(1);
        EXPECT_EQ(moved->fXCoord, 100);
        EXPECT_EQ(moved->fYCoord, 700);
        EXPECT_TRUE(doc.ProjectBytes() == before);
        doc.fManager.PerformRedo(1);
        EXPECT_TRUE(doc.ProjectBytes() == after);
        // Brings the anchor back to (100, 700), the point from which the second case's expected
        // values are worked out.
        doc.fManager.PerformUndo(1);
        EXPECT_TRUE(doc.ProjectBytes() == before);
    }
}

// Stops at the end of the bytes, so a record that is too short gives a shorter text and a failed
// comparison instead of a read past the end.
std::string Hex(const std::vector<uint8_t>& aBytes, size_t aFrom, size_t aCount) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = aFrom; i < aFrom + aCount && i < aBytes.size(); ++i) {
        text += kDigits[aBytes[i] >> 4];
        text += kDigits[aBytes[i] & 15];
    }
    return text;
}

// Reads four bytes with the lowest first: 12 00 00 00 in hex gives 18. The top byte is made
// unsigned before its shift, since a byte of 0x80 or more would not fit a signed int there. The
// caller must make sure that four bytes follow aAt.
int32_t Int32At(const std::vector<uint8_t>& aBytes, size_t aAt) {
    return static_cast<int32_t>(aBytes[aAt] | aBytes[aAt + 1] << 8 | aBytes[aAt + 2] << 16 |
                                static_cast<uint32_t>(aBytes[aAt + 3]) << 24);
}

// Counts the layers the runner passes over.
class TSkipCountingTransform : public TActionOutlineTransformElements {
public:
    using TActionOutlineTransformElements::TActionOutlineTransformElements;
    // Called by the runner when a glyph has no layer to act on.
    void SkipLayer() override { ++fSkipped; }
    int32_t fSkipped = 0;
};

TEST(OutlineActionsUndo, RecordHeaderKindAndIncludedBytesPerTarget) {
    struct Case {
        ST Target;
        bool Across;
        bool BoldActive;
        int32_t Glyph;
        // Twelve hex digits for six bytes: the type takes the first two and the other four fields
        // one each. In "3e0002010101" the target is 2, and the setting, the data flag and the undo
        // flag are all 1.
        std::string Head; // type, target, across, has data, is undo
        int32_t Kind;     // the kind byte, -1 when the target writes none
        // Expected to be 1 when the glyph has a layer for the active master, and 0 when it is
        // passed over. The record then has no layer data to check.
        int32_t Included;
    };
    const Case cases[] = {
        {ST::stActiveLayer, false, false, 0, "3e0003000101", -1, 1},
        {ST::stGlyphs, true, false, 0, "3e0002010101", -1, 1},
        {ST::stAllLayers, true, false, 0, "3e0004010101", 2, 1},
        {ST::stAllLayers, false, false, 0, "3e0004000101", 3, 1},
        // Incompatible layers: the active layer only, whatever the setting.
        {ST::stAllLayers, true, false, 1, "3e0004010101", 3, 1},
        // No layer for the bold master.
        {ST::stAllLayers, false, true, 2, "3e0004000101", 3, 0},
        {ST::stActiveLayer, false, true, 2, "3e0003000101", -1, 0},
    };
    for (const Case& c : cases) {
        TTwoMasterDoc doc;
        doc.fSettings.EditAcrossLayers = c.Across;
        doc.SetActiveMaster(c.BoldActive ? doc.fBold : doc.fDefault);
        doc.Select({c.Glyph});
        TCM move;
        InitTranslationMatrix(move, 7, 0);
        // Built directly instead of through the manager's CreateAction, so that the counter can be
        // read from the object afterwards.
        TSkipCountingTransform action(&doc.Font(), AT::atOutlineTransformElements, c.Target);
        action.fMatrix = move;
        action.fAlwaysSelectAll = true;
        ASSERT_TRUE(doc.fManager.PerformSelectionAction(action));
        const std::vector<uint8_t> record = doc.NewestUndoItem();
        SCOPED_TRACE(c.Head + " glyph " + std::to_string(c.Glyph));
        // With one glyph selected, a missing layer must be reported exactly once, and an existing
        // one not at all.
        EXPECT_EQ(action.fSkipped, c.Included == 0 ? 1 : 0);
        EXPECT_EQ(Hex(record, 0, 6), c.Head);
        // The six header bytes and three four-byte positions at 6, 10 and 14 add up to 18.
        EXPECT_EQ(Int32At(record, 6), 18); // the selection block follows the positions
        EXPECT_EQ(Int32At(record, 10), 0); // no instructions were taken out
        // The third position leads to the glyph's data. From there the offset walks forward: first
        // the kind byte, for targets that write one, then the included byte, then the layer data.
        size_t at = static_cast<size_t>(Int32At(record, 14));
        if (c.Kind >= 0) {
            EXPECT_EQ(record[at++], c.Kind);
        }
        EXPECT_EQ(record[at++], c.Included);
        // Two doubles of eight bytes, lowest byte first: 10.0 ends in 24 40 and 17.0 in 31 40. The
        // cubic contour starts at x = 10 and the translation adds 7.
        if (c.Included == 1 && (c.Kind == 3 || c.Target == ST::stActiveLayer)) {
            // The layer record: left edge before and after, 10 and 17.
            EXPECT_EQ(Hex(record, at, 16), "00000000000024400000000000003140");
        }
        // The list holds a count and one offset per layer, measured from the start of the list.
        // With two layers it takes 4 + 2 * 4 = 12 bytes, so 12 is the first offset that lies
        // behind it.
        if (c.Included == 1 && (c.Kind == 2 || c.Target == ST::stGlyphs)) {
            // Two layers, the first right after the list, the second after it.
            EXPECT_EQ(Int32At(record, at), 2);
            EXPECT_EQ(Int32At(record, at + 4), 12);
            EXPECT_GT(Int32At(record, at + 8), 12);
        }
    }
}

TEST(OutlineActionsUndo, AGlyphRecordWhoseLayerListDoesNotMatchChangesNothing) {
    TTwoMasterDoc doc;
    TGlyphContainer* glyph = doc.Font().Items(0);
    const std::vector<uint8_t> before = doc.ProjectBytes();
    TActionOutlineMovePoints action(&doc.Font(), AT::atOutlineMovePoints, ST::stGlyphs);
    struct Case {
        std::vector<int32_t> List;
    };
    // Three layers for two; an offset beyond the record; an offset into the list itself.
    for (const Case& c : {Case{{3, 16, 16, 16}}, Case{{2, 12, 4000}}, Case{{2, 4, 12}}}) {
        // Builds the record by hand and feeds it straight to UndoGlyph, without the manager or the
        // history. The list of three is well formed, as 16 = 4 + 3 * 4, but the glyph has two
        // layers.
        TMemoryStream in;
        for (int32_t v : c.List) {
            WriteLittleEndian<int32_t>(in, v);
        }
        // Gives 32 bytes of content behind the list, so that the record is not refused merely for
        // being empty. The second record is then 12 + 32 = 44 bytes long and 4000 lies far outside
        // it; in the third, offset 4 falls inside the 12 bytes of the list.
        for (int i = 0; i < 8; ++i) {
            WriteLittleEndian<int32_t>(in, 0);
        }
        // Writing left the position at the end, and the undo reads from the current position.
        in.SetPosition(0);
        TMemoryStream out;
        EXPECT_THROW(action.UndoGlyph(glyph, in, out), EReadError);
        EXPECT_TRUE(doc.ProjectBytes() == before);
    }
}

TEST(OutlineActionsUndo, MovesRoundAndAddedPointsBecomeTheSelection) {
    TTwoMasterDoc doc;
    TGlyphLayerMaster* layer = doc.Font().Items(2)->Layers()->DefaultMaster();
    TOutlineElements& elements = layer->Outline()->Elements();
    // Becomes element 2 of glyph 2, behind the two contours it was built with. It goes in before
    // the first snapshot, so the final comparison includes it.
    elements.AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100, 0, true}, {100, 100, true}}, false));
    doc.Select({2});
    // (0.4, -0.6) moves by (0, -1).
    layer->Selection()->ClearSelections();
    layer->Selection()->AddPointSelection(2, 1);
    ASSERT_TRUE(doc.fManager.GlyphMoveSelectedPoints(0.4, -0.6, {}));
    // The point started at (100, 0): the x offset 0.4 rounds to 0 and the y offset -0.6 to -1.
    EXPECT_EQ(elements[2]->AsPath()->Contour()[1]->Coordinate.X, 100);
    EXPECT_EQ(elements[2]->AsPath()->Contour()[1]->Coordinate.Y, -1);
    doc.fManager.PerformUndo(1);
    // The last point of an open contour has no next point: only the first gets a new one.
    layer->Selection()->ClearSelections();
    layer->Selection()->AddPointSelection(2, 2);
    layer->Selection()->AddPointSelection(2, 0);
    const std::vector<uint8_t> before = doc.ProjectBytes();
    ASSERT_TRUE(doc.fManager.AddSelectedPoints());
    const TContour& contour = elements[2]->AsPath()->Contour();
    // Three points become four although two were selected. The new one lies half-way between (0,
    // 0) and (100, 0), at x = 50.
    ASSERT_EQ(contour.Count(), 4);
    EXPECT_EQ(contour[1]->Coordinate.X, 50);
    EXPECT_TRUE(contour[1]->OnCurve);
    // The points that were selected before are replaced by the new one, so index 1 is the inserted
    // point and not an old entry shifted along.
    const TPointSelection& selected = *layer->Selection()->PointSelection();
    ASSERT_EQ(selected.Count(), 1);
    EXPECT_EQ(selected[0].ElementIndex, 2);
    EXPECT_EQ(selected[0].PointIndex, 1);
    // A cubic contour's lone handle is doubled beside the new point.
    layer->Selection()->ClearSelections();
    elements.AddPath(Make(TBezierCurve::bcCubicCFF, {{0, 0, true}, {50, 80, false}, {100, 0, true}}, false));
    layer->Selection()->AddPointSelection(3, 1);
    ASSERT_TRUE(doc.fManager.AddSelectedPoints());
    // Two points are added to the three, and the selection afterwards holds two.
    EXPECT_EQ(elements[3]->AsPath()->Contour().Count(), 5);
    EXPECT_EQ(layer->Selection()->PointSelection()->Count(), 2);
    doc.fManager.PerformUndo(1);
    EXPECT_EQ(elements[3]->AsPath()->Contour().Count(), 3);
    // This contour was added directly to the outline and has no history record, so it is removed
    // by hand before the undo returns to a snapshot that never contained it.
    elements.Delete(3);
    doc.fManager.PerformUndo(1);
    EXPECT_TRUE(doc.ProjectBytes() == before);
}

TEST(OutlineActionsUndo, AnEmptyLayerRecordsNoLeftEdge) {
    TTwoMasterDoc doc;
    TGlyphContainer* glyph = doc.Font().AddGlyph();
    // Leaves the glyph with one layer that has no elements and therefore no left edge to measure.
    glyph->Layers()->Clear();
    glyph->Layers()->AddMaster(doc.fDefault);
    doc.Select({glyph->GlyphIndex()});
    TCM move;
    InitTranslationMatrix(move, 7, 0);
    const std::vector<uint8_t> before = doc.ProjectBytes();
    ASSERT_TRUE(doc.fManager.ActionOutlineTransformElements(u"Move", move));
    const std::vector<uint8_t> record = doc.NewestUndoItem();
    const size_t at = static_cast<size_t>(Int32At(record, 14));
    // An empty layer still counts as included, because it exists for the active master. No kind
    // byte comes before this one, as this is an active-layer record.
    EXPECT_EQ(record[at], 1);
    // Sixteen zero bytes are two doubles of 0.0, the edge before and after. The second must not
    // become 7 just because the matrix moves by that much.
    EXPECT_EQ(Hex(record, at + 1, 16), std::string(32, '0'));
    doc.fManager.PerformUndo(1);
    EXPECT_TRUE(doc.ProjectBytes() == before);
}

// Layer records that name what the layer does not have raise before anything changes.
TEST(OutlineActionsUndo, HostileLayerRecordsRaiseBeforeAnyChange) {
    TTwoMasterDoc doc;
    TGlyphLayerMaster* layer = doc.Font().Items(0)->Layers()->DefaultMaster();
    const std::vector<uint8_t> before = doc.ProjectBytes();
    // The records begin with two doubles for the left edges. Writing valid ones lets the undo get
    // as far as the part that is wrong.
    auto edges = [](TMemoryStream& aStream) {
        StreamWriteDouble(aStream, 0);
        StreamWriteDouble(aStream, 0);
    };
    struct Case {
        const char* Label;
        AT Type;
        std::function<void(TMemoryStream&)> Write;
    };
    const Case cases[] = {
        {"deleted element beyond the list", AT::atOutlineDeleteElements,
         [](TMemoryStream& s) {
             TElementSelection selection;
             // Glyph 0 has two elements, so only the indices 0 and 1 could be meant.
             selection.AddSelection(5);
             selection.SaveToStream(s);
             WriteLittleEndian<uint8_t>(s, 0);
         }},
        {"deleted element of no kind", AT::atOutlineDeleteElements,
         [](TMemoryStream& s) {
             TElementSelection selection;
             selection.AddSelection(0);
             selection.SaveToStream(s);
             WriteLittleEndian<uint8_t>(s, 7);
         }},
        {"point deletion with a state 3", AT::atOutlineDeletePoints,
         [](TMemoryStream& s) {
             TPointSelection().SaveToStream(s);
             // The count of 2 fits the glyph, and the first state is accepted; only the second is
             // out of range, so the whole list has to be checked before an element changes.
             WriteLittleEndian<int32_t>(s, 2);
             WriteLittleEndian<uint8_t>(s, 0);
             WriteLittleEndian<uint8_t>(s, 3);
         }},
        {"point deletion for another element count", AT::atOutlineDeletePoints,
         [](TMemoryStream& s) {
             TPointSelection().SaveToStream(s);
             WriteLittleEndian<int32_t>(s, 5);
             for (int i = 0; i < 5; ++i) {
                 WriteLittleEndian<uint8_t>(s, 0);
             }
         }},
        {"moved point beyond its contour", AT::atOutlineMovePoints,
         [](TMemoryStream& s) {
             TPointSelection().SaveToStream(s);
             WriteLittleEndian<int32_t>(s, 2);
             // Point 0 exists and is given the coordinates (1, 1) instead of its own (10, 0);
             // point 40 does not exist in a contour of seven. Writing the first entry before
             // checking the second would show up in the font's bytes.
             for (int32_t point : {0, 40}) {
                 WriteLittleEndian<int32_t>(s, 0);
                 WriteLittleEndian<int32_t>(s, point);
                 StreamWriteDouble(s, 1);
                 StreamWriteDouble(s, 1);
                 WriteLittleEndian<uint8_t>(s, 1);
             }
         }},
        {"transformed element beyond the list", AT::atOutlineTransformElements,
         [](TMemoryStream& s) {
             // A leading 1 goes with the two matrices at the end of the record. The singular cases
             // below write 0 and carry stored outline data instead.
             WriteLittleEndian<uint8_t>(s, 1);
             TElementSelection selection;
             selection.AddSelection(0);
             // Follows a valid index, so that the undo cannot start transforming element 0 before
             // it has looked at the whole selection.
             selection.AddSelection(9);
             selection.SaveToStream(s);
             StreamWriteDouble(s, 0);
             StreamWriteDouble(s, 0);
             TAnchorSelection().SaveToStream(s);
             TCM m;
             InitTranslationMatrix(m, 5, 5);
             WriteMatrix(s, m);
             WriteMatrix(s, m);
         }},
        {"singular point transform with a cut outline", AT::atOutlineTransformPoints,
         [&](TMemoryStream& s) {
             WriteLittleEndian<uint8_t>(s, 0);
             TPointSelection().SaveToStream(s);
             StreamWriteDouble(s, 0);
             StreamWriteDouble(s, 0);
             TMemoryStream outline;
             layer->SaveOutlineToStream(outline);
             // Half of a real outline stream: it begins correctly and ends in the middle, so the
             // undo must read it completely before it replaces anything.
             s.WriteBuffer(outline.Memory(), outline.Size() / 2);
         }},
        {"singular element transform with a cut element", AT::atOutlineTransformElements,
         [&](TMemoryStream& s) {
             WriteLittleEndian<uint8_t>(s, 0);
             TElementSelection selection;
             selection.AddSelection(0);
             selection.AddSelection(1);
             selection.SaveToStream(s);
             StreamWriteDouble(s, 0);
             StreamWriteDouble(s, 0);
             TAnchorSelection().SaveToStream(s);
             // Saved to a stream of its own so that its last three bytes can be dropped. Element 0
             // is written whole before it, which means that the first read succeeds and the second
             // fails.
             TMemoryStream element;
             layer->Outline()->Elements()[1]->SaveToStream(element);
             layer->Outline()->Elements()[0]->SaveToStream(s);
             s.WriteBuffer(element.Memory(), element.Size() - 3);
         }},
        {"added points on an element beyond the list", AT::atOutlineAddPoints,
         [](TMemoryStream& s) {
             TElementSelection selection;
             selection.AddSelection(4);
             selection.SaveToStream(s);
         }},
    };
    for (const Case& c : cases) {
        TMemoryStream in;
        edges(in);
        c.Write(in);
        in.SetPosition(0);
        TMemoryStream out;
        // The undo of a single layer is called directly, without the manager's own rollback, so
        // the layer code itself must refuse the record before it changes anything.
        std::unique_ptr<TActionBase> action = CreateAction(&doc.Font(), c.Type, ST::stActiveLayer);
        EXPECT_THROW(action->UndoLayer(layer, in, out), EReadError) << c.Label;
        // The document is shared by all the cases and compared with the snapshot from the start,
        // so a change left by one case would also show in those after it.
        EXPECT_TRUE(doc.ProjectBytes() == before) << c.Label;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
