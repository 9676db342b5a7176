// The font manager's outline operations: which action type, class, target, parameters and caption
// each one hands the runner (judged by recording actions of the classes the operations fill in), the
// operations that add nothing, and the layer snapshot and generic outline items with their replay, on
// a small font made here: glyphs with one triangle each, glyph 3 a composite of glyph 2, instructions
// on glyphs 2 and 3.

#include "actions/composite_actions.h"
#include "actions/outline_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "geometry/outline_contours_list.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/test_actions.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;

// What an operation handed the runner, taken when the runner calls Perform.
struct TTaken {
    // Zero means the runner was never reached. The other members then hold their defaults, which
    // is why the tests look at this count before they trust the rest.
    int32_t Calls = 0;
    TActionType Type{};
    TSelectionTarget Target{};
    std::u16string Name;
    // Copied from the action because the flag travels beside the parameters of the class. Among
    // the operations in the table, the union case is the one that expects it set.
    bool AlwaysSelectAll = false;
    // The parameters are turned into text while the action is being performed, so a case can
    // compare them after the operation has returned without holding on to the action or to the
    // lists it points at.
    std::string Fields;
};

// Default stream formatting drops a zero fraction, so a point made from 3 and 4 reads "(3,4)" and
// a margin of 1.5 stays "1.5". The expected strings in the table rely on this.
std::string PointText(const TCoordinatePoint& aPoint) {
    std::ostringstream out;
    out << "(" << aPoint.X << "," << aPoint.Y << ")";
    return out.str();
}

// Writes the set as 14 digits, one for each enumerator in order of its value, the lowest first. A
// set with just paKeepG1 gives "10000000000000", and one with just paForceAlign has its single 1
// in the seventh place, so that value is 6. An enumerator of 14 or more would not show up in the
// text.
std::string ActionsText(TPointActions aActions) {
    std::string text;
    for (int32_t i = 0; i < 14; ++i) {
        text += aActions.Contains(static_cast<TPointAction>(i)) ? '1' : '0';
    }
    return text;
}

// The parameters of the outline action classes, as text.
std::string FieldsOf(TActionBase& aAction) {
    // The casts are tried from top to bottom and the first match decides the text. A dynamic_cast
    // also succeeds for derived classes, so a class derived from one already listed has to be
    // tested above its base, or it would be reported with the fields of the base.
    std::ostringstream out;
    if (auto* a = dynamic_cast<TActionOutlineTransformElements*>(&aAction)) {
        // Elements 0 and 4 are the x and y scale, 2 and 5 the x and y shift. Moving the selected
        // elements by (5,-2) therefore reads "matrix 1 1 5 -2", and a pure scale by 2 and 3 reads
        // "matrix 2 3 0 0".
        out << "matrix " << a->fMatrix[0] << " " << a->fMatrix[4] << " " << a->fMatrix[2] << " "
            << a->fMatrix[5];
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineTransformPoints*>(&aAction)) {
        // Just the two scale factors are written here, so a shift leaves no trace in the text: the
        // case that passes a translation by (5,-2) expects "points matrix 1 1".
        out << "points matrix " << a->fMatrix[0] << " " << a->fMatrix[4];
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineMovePoints*>(&aAction)) {
        out << "actions " << ActionsText(a->fActions) << " offset " << PointText(a->fOffset);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineContourSplitSegment*>(&aAction)) {
        out << "pos " << PointText(a->fPos) << " margin " << a->fMargin;
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineContourMoveSegment*>(&aAction)) {
        out << "segment " << PointText(a->fPosStart) << PointText(a->fPosEnd) << " margin " << a->fMargin;
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineContourKnifeOperation*>(&aAction)) {
        out << "knife " << PointText(a->fPosStart) << PointText(a->fPosEnd) << " margin " << a->fMargin;
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineContoursOperation*>(&aAction)) {
        // Enumerators are written as their numbers here and in the branches below, so the expected
        // strings depend on the declaration order of the enums: union is 0, intersection 1,
        // exclusion 2. Inserting an enumerator in front of these changes the expected texts.
        out << "operation " << static_cast<int>(a->fOperation);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineDeletePoints*>(&aAction)) {
        out << "smart " << a->fSmart;
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineAddElements*>(&aAction)) {
        // A missing list is written as -1 to tell it from a list that is there but empty, which
        // gives 0. The count is read through the pointer, so the list must still be alive when the
        // action is performed. The two flags are written as 0 or 1.
        out << "elements " << (a->fOutlineElements != nullptr ? a->fOutlineElements->Count() : -1)
            << " format " << static_cast<int>(a->fPreferredOutlineFormat) << " fix "
            << a->fFixContourDirection << " exchange " << a->fPerformExchangeTransform;
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineDuplicateElements*>(&aAction)) {
        out << "offset " << PointText(a->fOffset);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineAddComponents*>(&aAction)) {
        // As for added elements, -1 stands for no list at all. The number is how many glyphs the
        // list has, not a glyph index.
        out << "members " << (a->fGlyphList != nullptr ? a->fGlyphList->Count() : -1);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineElementsOrder*>(&aAction)) {
        out << "order " << static_cast<int>(a->fOrderAction);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineElementsAlign*>(&aAction)) {
        out << "align elements " << static_cast<int>(a->fAlignAction);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlinePointsAlign*>(&aAction)) {
        out << "align points " << static_cast<int>(a->fAlignAction);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineElementsDistribute*>(&aAction)) {
        out << "distribute elements " << static_cast<int>(a->fDistributeAction);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlinePointsDistribute*>(&aAction)) {
        out << "distribute points " << static_cast<int>(a->fDistributeAction);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionOutlineConvertCurves*>(&aAction)) {
        out << "convert " << static_cast<int>(a->fConvertTo);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionFontTurnElementsIntoComponent*>(&aAction)) {
        out << "component " << Utf16ToUtf8(a->fGlyphName);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionFontCompleteComposites*>(&aAction)) {
        out << "complete " << static_cast<int>(a->fAction);
        return out.str();
    }
    if (auto* a = dynamic_cast<TActionGlyphAutoAttach*>(&aAction)) {
        out << "auto attach " << a->fAutoAttach;
    }
    // Reached by the auto attach branch, which does not return by itself, and by an action that
    // matched no class. The latter gives an empty string, which is what the cases of operations
    // without parameters expect.
    return out.str();
}

// A recording action of class T that reports what it was given when the runner performs it.
template <class T> class TTakingAction : public testing::TTestRecordingActionOf<T> {
public:
    using testing::TTestRecordingActionOf<T>::TTestRecordingActionOf;
    // Must be set before the runner performs the action, since Perform writes through it without a
    // check. The factory made by RegisterTaking does this for each action it creates, and a test
    // that registers its own subclass has to do the same.
    TTaken* fTaken = nullptr;
    bool Perform() override {
        // Adds to the count rather than setting it to one, so an operation that runs its action
        // twice is caught.
        ++fTaken->Calls;
        // The base class depends on T, so the compiler does not look into it for a plain name.
        // Members inherited from it have to be reached through this-> here.
        fTaken->Type = this->ActionType();
        fTaken->Target = this->Target();
        fTaken->Name = this->Name();
        fTaken->AlwaysSelectAll = this->fAlwaysSelectAll;
        fTaken->Fields = FieldsOf(*this);
        // The recording base still does its own work and its result is handed back, so the runner
        // goes on as it does with a plain recording action. The table counts on that: each case
        // expects one new entry in the undo history.
        return testing::TTestRecordingActionOf<T>::Perform();
    }
};

// Builds a fresh six-glyph font for each test and replaces the action classes with ones that
// report to fTaken. The tests of the operations read that report, while the tests of replacing
// contours and of generic outline items work on the outlines of this font directly and compare
// saved bytes.
class FontManagerOutlineOpsTest : public ::testing::Test {
protected:
    // The glyph names are built from a single digit, so this must stay at ten or below. Several
    // tests also rely on glyph 5 being the last one.
    static constexpr int32_t kGlyphCount = 6;

    void SetUp() override {
        TFontContainer& font = Font();
        font.Init(false, 0);
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        // All glyphs are added before any outline is made, so the component of glyph 3 can point
        // at glyph 2 whatever the order of the loop below.
        while (font.Count() < kGlyphCount) {
            font.AddGlyph();
        }
        for (int32_t i = 0; i < font.Count(); ++i) {
            TGlyphContainer* glyph = font.Items(i);
            glyph->SetName(u"g" + std::u16string(1, char16_t(u'0' + i)));
            TGlyphLayerMaster* layer = glyph->Layers()->ForceMaster(master, false);
            if (i == 3) {
                TOutlineComponent* component = layer->Outline()->Elements().AddComponent();
                // This reference makes glyph 3 a user of glyph 2. Three tests lean on it: changing
                // glyph 2 must also take the instructions out of glyph 3, glyph 3 is the one
                // composite to be found, and it may not be offered as a member of glyph 2.
                component->CompositeMember().SetGlyphAndIndex(font.Items(2));
            } else {
                // The second point moves with the index, from x = 100 for glyph 0 to x = 105 for
                // glyph 5, so no two triangles are equal and a comparison of outline bytes can
                // tell from which glyph an outline came.
                layer->Outline()->Elements().AddPath(
                    Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100.0 + i, 0, true}, {0, 100, true}}));
            }
            if (i == 4) {
                // A second contour gives glyph 4 two elements. That tells "the selected element"
                // from "every element" in the select-all test, and lets the add-elements case
                // expect a count of 2 where glyph 1 gives 1.
                layer->Outline()->Elements().AddPath(
                    Make(TBezierCurve::bcQuadraticTTF, {{10, 10, true}, {50, 10, true}, {10, 50, true}}));
            }
        }
        // Both the base glyph and its composite get instructions, so a test can see whether an
        // edit of glyph 2 reaches the glyph that uses it. The two byte strings differ, and undo
        // has to bring each back to its own glyph.
        SetInstructions(Layer(2), {0xB0, 0x01, 0x2F});
        SetInstructions(Layer(3), {0xB0, 0x02});
        // Selects the master for which each glyph has just been given a layer, so an operation on
        // the active layer finds one in whichever glyphs a test selects.
        fManager.SelectedLayerInstance()->SetLayer(master);
        fManager.SetAppSettings(&fSettings);
        // Comes back as "format 3" in the three cases that add elements or contours, which shows
        // that those operations take the preferred format from the settings and not from the data
        // they are given.
        fSettings.ExchangeOutlineFormat = 3;
        // An operation fills in the fields of its own action class, so each type with parameters
        // is registered with that exact class as the base of the recording one. A plain recording
        // action in its place makes the operation raise, as a later test shows for deleting
        // points.
        RegisterTaking<TActionOutlineTransformElements>(TActionType::atOutlineTransformElements);
        RegisterTaking<TActionOutlineTransformPoints>(TActionType::atOutlineTransformPoints);
        RegisterTaking<TActionOutlineMovePoints>(TActionType::atOutlineMovePoints);
        RegisterTaking<TActionOutlineDeletePoints>(TActionType::atOutlineDeletePoints);
        RegisterTaking<TActionOutlineDuplicateElements>(TActionType::atOutlineDuplicateElements);
        RegisterTaking<TActionOutlineContoursOperation>(TActionType::atOutlineOutlineContoursOperation);
        RegisterTaking<TActionOutlineContourKnifeOperation>(TActionType::atOutlineContourKnifeOperation);
        RegisterTaking<TActionOutlineContourMoveSegment>(TActionType::atOutlineContourMoveSegment);
        RegisterTaking<TActionOutlineContourSplitSegment>(TActionType::atOutlineContourSplitSegment);
        RegisterTaking<TActionOutlineConvertCurves>(TActionType::atOutlineConvertCurves);
        RegisterTaking<TActionFontTurnElementsIntoComponent>(TActionType::atFontTurnElementsIntoComponent);
        RegisterTaking<TActionFontCompleteComposites>(TActionType::atFontCompleteComposites);
        RegisterTaking<TActionGlyphAutoAttach>(TActionType::atGlyphAutoAttach);
        RegisterTaking<TActionOutlineAddComponents>(TActionType::atOutlineAddGlyphMembers);
        RegisterTaking<TActionOutlineAddElements>(TActionType::atOutlineAddElements);
        RegisterTaking<TActionOutlineElementsOrder>(TActionType::atOutlineElementsOrder);
        RegisterTaking<TActionOutlineElementsAlign>(TActionType::atOutlineElementsAlign);
        RegisterTaking<TActionOutlinePointsAlign>(TActionType::atOutlinePointsAlign);
        RegisterTaking<TActionOutlineElementsDistribute>(TActionType::atOutlineElementsDistribute);
        RegisterTaking<TActionOutlinePointsDistribute>(TActionType::atOutlinePointsDistribute);
        // These operations set no parameters of their own, so the common base class is enough.
        // FieldsOf finds no match for them and their cases expect an empty string.
        for (TActionType type : {TActionType::atOutlineAddPoints,
                                 TActionType::atOutlineExtendCorner,
                                 TActionType::atOutlineAddOverlap,
                                 TActionType::atOutlineDeleteElements,
                                 TActionType::atOutlineJoinContours,
                                 TActionType::atOutlineSplitContours,
                                 TActionType::atOutlineSplitSelfIntersectingContours,
                                 TActionType::atOutlineContoursDirection,
                                 TActionType::atOutlineFirstPoint,
                                 TActionType::atOutlineOptimizeContours,
                                 TActionType::atOutlineValidationAddOnCurveExtremes,
                                 TActionType::atOutlineValidationFixDuplicateKnots,
                                 TActionType::atOutlineValidationRemoveRedundantPoints,
                                 TActionType::atOutlineValidationRemoveDuplicateElements,
                                 TActionType::atOutlineValidationCorrectContourDirections,
                                 TActionType::atOutlineValidationRemoveMarginalElements,
                                 TActionType::atOutlineClearMask,
                                 TActionType::atOutlineAddToMask,
                                 TActionType::atOutlineSetAsMask,
                                 TActionType::atOutlineSwapWithMask,
                                 TActionType::atOutlineAutoMetrics,
                                 TActionType::atOutlineDecomposeComponents}) {
            RegisterTaking<TActionBase>(type);
        }
    }

    // The hook runs on each action the factory creates and points it at the fixture's fTaken. The
    // factory captures the fixture itself, so it may not be used after the fixture is gone.
    // Registering the same type again inside a test puts another factory in place of this one.
    template <class T> void RegisterTaking(TActionType aType) {
        fScope.Register(aType, testing::TestActionFactory<TTakingAction<T>>(
                                   aType, [this](TTakingAction<T>& a) { a.fTaken = &fTaken; }));
    }

    // Builds the form the outline loads: the length as four big-endian bytes, then the
    // instructions. Three bytes of instructions thus make a stream of seven bytes that begins with
    // 0, 0, 0, 3.
    static void SetInstructions(TGlyphLayerMaster* aLayer, const std::vector<uint8_t>& aBytes) {
        TMemoryStream stream;
        StreamWriteULongBigEndian(stream, static_cast<uint32_t>(aBytes.size()));
        stream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
        // Writing leaves the position at the end of the stream. Without going back to the start,
        // the load would find no length to read.
        stream.SetPosition(0);
        aLayer->Outline()->LoadHintingDataFromStream(stream);
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TztcUndoRedoRepeatStreamer& History() { return *fManager.UndoRedoRepeat(); }
    TGlyphLayerMaster* Layer(int32_t aGlyph) { return Font().Items(aGlyph)->Layers()->DefaultMaster(); }
    // Replaces the selection instead of adding to it, so a test does not depend on what was
    // selected before. How many glyphs are chosen matters for captions: a glyph action on a single
    // one names it.
    void Select(std::initializer_list<int32_t> aGlyphs) {
        fManager.SelectedGlyphList()->Clear();
        for (int32_t g : aGlyphs) {
            fManager.SelectedGlyphList()->fIntegerList.Add(g);
        }
    }
    // The project stream of the whole font, so an equal result speaks for each glyph and for
    // whatever else the project saves, not just for the glyph under test. Use OutlineBytes where
    // other parts, such as metrics, are expected to differ.
    std::vector<uint8_t> State() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    // Covers the outline of one layer alone. It can therefore be compared between two different
    // glyphs, which their names would make impossible with State.
    std::vector<uint8_t> OutlineBytes(int32_t aGlyph) {
        TMemoryStream stream;
        Layer(aGlyph)->SaveOutlineToStream(stream);
        return stream.ToBytes();
    }

    // Declared before the manager, so it is destroyed after it: the manager is given the address
    // of these settings in SetUp.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    TActionClassScope fScope;
    // The registered factories keep the address of this member. A test may assign a new value to
    // it, but must not put another object in its place.
    TTaken fTaken;
};

// One row of the table: Run calls the operation, and the remaining members are what the runner
// must have been handed. Run also has to return true, so operations that are expected to do
// nothing belong in a test of their own.
struct TOperationCase {
    const char* Label;
    std::function<bool(TTrueTypeFontManager&)> Run;
    TActionType Type;
    TSelectionTarget Target;
    std::u16string Caption;
    std::string Fields;
    bool AlwaysSelectAll = false;
};

TEST_F(FontManagerOutlineOpsTest, EachOperationHandsTheRunnerItsTypeClassTargetParametersAndCaption) {
    using AT = TActionType;
    using ST = TSelectionTarget;
    using PA = TPointAction;
    TCM rotate;
    // Scales x by 2 and y by 3 with no shift. The factors differ so that swapped axes would show
    // up in the text.
    MakeMatrix(rotate, 0, 0, 2, 3, 0, 0);
    TCM move;
    InitTranslationMatrix(move, 5, -2);
    // Glyphs 2 and 5 are picked as members. The case expects "members 2" because there are two of
    // them, not because of glyph 2.
    TSelectedGlyphList members;
    members.fIntegerList.Add(2);
    members.fIntegerList.Add(5);
    // These contours are cubic while the glyphs of the font are quadratic. The list holds two of
    // them, which the import case expects to arrive as two elements.
    TOutlineContours contours;
    contours.Add(Make(TBezierCurve::bcCubicCFF, {{0, 0, true}, {10, 0, true}, {0, 10, true}}));
    contours.Add(Make(TBezierCurve::bcCubicCFF, {{5, 5, true}, {8, 5, true}, {5, 8, true}}));
    // The lambdas keep references to the matrices, the member list and the contours above, so
    // those must outlive the table. In the three ApplyPointPosition rows the digit for value 9 is
    // set each time, 10 follows the first flag and 11 the second. The third flag turns on 12 or
    // 13, chosen by the last argument: (true, false, true, 1, 2, true) sets 9, 10 and 12 and so
    // reads "00000000011010".
    const std::vector<TOperationCase> cases = {
        {"transform elements", [&](auto& m) { return m.ActionOutlineTransformElements(u"Rotate", rotate); },
         AT::atOutlineTransformElements, ST::stActiveLayer, u"Rotate", "matrix 2 3 0 0"},
        {"transform selected elements",
         [&](auto& m) { return m.GlyphTransformSelectedElements(u"Scale", rotate); },
         AT::atOutlineTransformElements, ST::stActiveLayer, u"Scale", "matrix 2 3 0 0"},
        {"move selected elements", [](auto& m) { return m.GlyphMoveSelectedElements(5, -2); },
         AT::atOutlineTransformElements, ST::stActiveLayer, u"Move Selection", "matrix 1 1 5 -2"},
        {"transform points", [&](auto& m) { return m.ActionOutlineTransformPoints(u"Skew", rotate); },
         AT::atOutlineTransformPoints, ST::stActiveLayer, u"Skew", "points matrix 2 3"},
        {"transform selected points", [&](auto& m) { return m.GlyphTransformSelectedPoints(u"Flip", move); },
         AT::atOutlineTransformPoints, ST::stActiveLayer, u"Flip", "points matrix 1 1"},
        {"move points", [](auto& m) { return m.GlyphMoveSelectedPoints(3, 4, {PA::paKeepG1}); },
         AT::atOutlineMovePoints, ST::stActiveLayer, u"Move Points", "actions 10000000000000 offset (3,4)"},
        {"smooth and align", [](auto& m) { return m.GlyphMoveSelectedPoints(0, 0, {PA::paForceAlign}); },
         AT::atOutlineMovePoints, ST::stActiveLayer, u"Smooth and Align Curves",
         "actions 00000010000000 offset (0,0)"},
        {"smooth", [](auto& m) { return m.GlyphMoveSelectedPoints(0, 0, {PA::paSetForceG1}); },
         AT::atOutlineMovePoints, ST::stActiveLayer, u"Smooth Curves", "actions 00000100000000 offset (0,0)"},
        {"point y only", [](auto& m) { return m.ApplyPointPosition(false, true, false, 10, 20, true); },
         AT::atOutlineMovePoints, ST::stActiveLayer, u"Move Points", "actions 00000000010100 offset (10,20)"},
        {"point off-curve", [](auto& m) { return m.ApplyPointPosition(false, false, true, 1, 2, false); },
         AT::atOutlineMovePoints, ST::stActiveLayer, u"Off-Curve Points",
         "actions 00000000010001 offset (1,2)"},
        {"point x on-curve", [](auto& m) { return m.ApplyPointPosition(true, false, true, 1, 2, true); },
         AT::atOutlineMovePoints, ST::stActiveLayer, u"Move Points", "actions 00000000011010 offset (1,2)"},
        {"curve kind on", [](auto& m) { return m.GlyphSelectedPointsChangeCurveKind(true); },
         AT::atOutlineMovePoints, ST::stAllLayers, u"On-Curve Points", "actions 00000000000010 offset (0,0)"},
        {"curve kind off", [](auto& m) { return m.GlyphSelectedPointsChangeCurveKind(false); },
         AT::atOutlineMovePoints, ST::stAllLayers, u"Off-Curve Points",
         "actions 00000000000001 offset (0,0)"},
        {"delete points", [](auto& m) { return m.DeleteSelectedPoints(true); }, AT::atOutlineDeletePoints,
         ST::stAllLayers, u"Delete Points", "smart 1"},
        {"add points", [](auto& m) { return m.AddSelectedPoints(); }, AT::atOutlineAddPoints, ST::stAllLayers,
         u"Add Points", ""},
        {"extend corner", [](auto& m) { return m.ExtendCorner(); }, AT::atOutlineExtendCorner,
         ST::stAllLayers, u"Extend Corner", ""},
        {"add overlap", [](auto& m) { return m.AddOverlap(); }, AT::atOutlineAddOverlap, ST::stAllLayers,
         u"Add Overlap", ""},
        {"delete elements", [](auto& m) { return m.DeleteSelectedElements(); }, AT::atOutlineDeleteElements,
         ST::stAllLayers, u"Delete Elements", ""},
        {"duplicate", [](auto& m) { return m.GlyphDuplicateSelectedElements(10, 12); },
         AT::atOutlineDuplicateElements, ST::stAllLayers, u"Duplicate Elements", "offset (10,12)"},
        {"union", [](auto& m) { return m.ContoursOperation(TMSIOperation::opUnion, ST::stAllLayers, true); },
         AT::atOutlineOutlineContoursOperation, ST::stAllLayers, u"Union of Contours", "operation 0", true},
        {"intersection",
         [](auto& m) { return m.ContoursOperation(TMSIOperation::opIntersection, ST::stActiveLayer, false); },
         AT::atOutlineOutlineContoursOperation, ST::stActiveLayer, u"Intersection of Contours",
         "operation 1"},
        {"exclusion",
         [](auto& m) { return m.ContoursOperation(TMSIOperation::opExclusion, ST::stGlyphs, false); },
         AT::atOutlineOutlineContoursOperation, ST::stGlyphs, u"Exclusion of Contours", "operation 2"},
        {"knife",
         [](auto& m) {
             // The operation takes no margin, and the case expects the action's margin to be 0.
             // The two segment operations below do take one and must pass it on unchanged.
             return m.KnifeOperation({1, 2}, {3, 4});
         },
         AT::atOutlineContourKnifeOperation, ST::stActiveLayer, u"Slice Contours",
         "knife (1,2)(3,4) margin 0"},
        {"segment move",
         [](auto& m) {
             return m.SegmentMove({1, 2}, {3, 4}, 1.5);
         },
         AT::atOutlineContourMoveSegment, ST::stActiveLayer, u"Move Segment",
         "segment (1,2)(3,4) margin 1.5"},
        {"split segment",
         [](auto& m) {
             return m.SplitContourSegmentAtPos({7, 8}, 2);
         },
         AT::atOutlineContourSplitSegment, ST::stActiveLayer, u"Split Segment", "pos (7,8) margin 2"},
        {"join", [](auto& m) { return m.JoinContours(); }, AT::atOutlineJoinContours, ST::stAllLayers,
         u"Join Contours", ""},
        {"split", [](auto& m) { return m.SplitContours(); }, AT::atOutlineSplitContours, ST::stAllLayers,
         u"Split Contours", ""},
        {"split self", [](auto& m) { return m.SplitSelfIntersectingContours(); },
         AT::atOutlineSplitSelfIntersectingContours, ST::stActiveLayer, u"Split Self Intersecting Contours",
         ""},
        {"direction", [](auto& m) { return m.ActionOutlineContoursDirection(); },
         AT::atOutlineContoursDirection, ST::stAllLayers, u"Change Contour Direction", ""},
        {"first point", [](auto& m) { return m.SetFirstPoint(); }, AT::atOutlineFirstPoint, ST::stActiveLayer,
         u"Set First Point", ""},
        {"optimize", [](auto& m) { return m.OptimizeContours(); }, AT::atOutlineOptimizeContours,
         ST::stAllLayers, u"Optimize Contours", ""},
        {"extremes", [](auto& m) { return m.ActionOutlineAddOnCurveExtremes(); },
         AT::atOutlineValidationAddOnCurveExtremes, ST::stAllLayers, u"Add On-Curve Extremes", ""},
        {"knots", [](auto& m) { return m.ActionOutlineFixDuplicateKnots(); },
         AT::atOutlineValidationFixDuplicateKnots, ST::stAllLayers, u"Fix Duplicate Knots", ""},
        {"redundant", [](auto& m) { return m.ActionOutlineRemoveRedundantPoints(); },
         AT::atOutlineValidationRemoveRedundantPoints, ST::stAllLayers, u"Remove Redundant Points", ""},
        {"duplicates", [](auto& m) { return m.ActionOutlineRemoveDuplicateElements(); },
         AT::atOutlineValidationRemoveDuplicateElements, ST::stAllLayers, u"Remove Duplicate Elements", ""},
        {"directions", [](auto& m) { return m.ActionOutlineCorrectContourDirections(); },
         AT::atOutlineValidationCorrectContourDirections, ST::stAllLayers, u"Correct Contour Directions", ""},
        {"marginal", [](auto& m) { return m.ActionOutlineRemoveMarginalElements(); },
         AT::atOutlineValidationRemoveMarginalElements, ST::stAllLayers,
         u"Remove Empty Components and Flat Contours", ""},
        {"clear mask", [](auto& m) { return m.ActionOutlineClearMask(ST::stActiveLayer); },
         AT::atOutlineClearMask, ST::stActiveLayer, u"Layer - Clear Mask", ""},
        {"add to mask", [](auto& m) { return m.ActionOutlineAddToMask(ST::stAllLayers); },
         AT::atOutlineAddToMask, ST::stAllLayers, u"All Layers - Add to Mask", ""},
        {"set as mask", [](auto& m) { return m.ActionOutlineSetAsMask(ST::stGlyphs); },
         AT::atOutlineSetAsMask, ST::stGlyphs, u"Glyph - Set as Mask", ""},
        {"swap mask", [](auto& m) { return m.ActionOutlineSwapWithMask(ST::stGlyphs); },
         AT::atOutlineSwapWithMask, ST::stGlyphs, u"Glyph - Swap with Mask", ""},
        {"to quadratic",
         [](auto& m) { return m.ActionConvertCurves(TBezierCurve::bcQuadraticTTF, ST::stAllLayers); },
         AT::atOutlineConvertCurves, ST::stAllLayers, u"Curves to Quadratic", "convert 0"},
        {"to cubic", [](auto& m) { return m.ActionConvertCurves(TBezierCurve::bcCubicCFF, ST::stFont); },
         AT::atOutlineConvertCurves, ST::stFont, u"Curves to Cubic", "convert 1"},
        {"auto metrics", [](auto& m) { return m.ActionOutlineAutoSideBearings(); }, AT::atOutlineAutoMetrics,
         ST::stAllLayers, u"All Layers - Auto Metrics", ""},
        {"into component", [](auto& m) { return m.ActionTurnIntoComponent(u"part.1"); },
         AT::atFontTurnElementsIntoComponent, ST::stFont, u"Turn Elements into Component",
         "component part.1"},
        {"decompose", [](auto& m) { return m.ActionDecomposeComponents(); }, AT::atOutlineDecomposeComponents,
         ST::stAllLayers, u"Decompose Components", ""},
        {"to front", [](auto& m) { return m.ActionOutlineElementsOrder(TOrderAction::oaBringToFront); },
         AT::atOutlineElementsOrder, ST::stAllLayers, u"Bring To Front", "order 0"},
        {"down", [](auto& m) { return m.ActionOutlineElementsOrder(TOrderAction::oaDown); },
         AT::atOutlineElementsOrder, ST::stAllLayers, u"Move Down", "order 5"},
        {"align elements", [](auto& m) { return m.ActionOutlineElementsAlign(TAlignAction::aaAlignMiddle); },
         AT::atOutlineElementsAlign, ST::stAllLayers, u"Align Middle", "align elements 4"},
        {"align points", [](auto& m) { return m.ActionOutlinePointsAlign(TAlignAction::aaAlignLeft); },
         AT::atOutlinePointsAlign, ST::stAllLayers, u"Align Left", "align points 0"},
        {"distribute elements",
         [](auto& m) { return m.ActionOutlineElementsDistribute(TDistributeAction::daVertically); },
         AT::atOutlineElementsDistribute, ST::stAllLayers, u"Distribute Vertically", "distribute elements 1"},
        {"distribute points",
         [](auto& m) { return m.ActionOutlinePointsDistribute(TDistributeAction::daHorizontally); },
         AT::atOutlinePointsDistribute, ST::stAllLayers, u"Distribute Horizontally", "distribute points 0"},
        {"complete auto", [](auto& m) { return m.CompleteComposites(TCompleteCompositesAction::ccAuto); },
         AT::atFontCompleteComposites, ST::stFont, u"Complete Composites - Auto", "complete 0"},
        {"complete reposition",
         [](auto& m) { return m.CompleteComposites(TCompleteCompositesAction::ccAnchorBasedReposition); },
         AT::atFontCompleteComposites, ST::stFont, u"Complete Composites - Anchor Based Reposition",
         "complete 2"},
        {"complete data",
         [](auto& m) { return m.CompleteComposites(TCompleteCompositesAction::ccCompositeData); },
         AT::atFontCompleteComposites, ST::stFont, u"Complete Composites - Composite Data", "complete 3"},
        {"auto attach", [](auto& m) { return m.CompositesAutoAttach(true); }, AT::atGlyphAutoAttach,
         ST::stGlyphs, u"Auto Attach", "auto attach 1"},
        {"glyph members",
         [&](auto& m) { return m.ActionOutlineAddGlyphMembers(&members, u"Paste Glyph Members"); },
         AT::atOutlineAddGlyphMembers, ST::stAllLayers, u"Paste Glyph Members", "members 2"},
        {"add elements",
         [&](auto& m) {
             // The flag after the elements must arrive as the contour direction fix ("fix 1"),
             // while the exchange transform stays off. The count of 2 also shows that the cases
             // run before this one, deletion among them, left the outline of glyph 4 as SetUp made
             // it.
             return m.ActionOutlineAddElements(u"Paste", &Layer(4)->Outline()->Elements(), true,
                                               ST::stActiveLayer);
         },
         AT::atOutlineAddElements, ST::stActiveLayer, u"Paste", "elements 2 format 3 fix 1 exchange 0"},
        {"add contours",
         [&](auto& m) {
             // The two flags have to end up in different fields: the first one, true, as "exchange
             // 1" and the second one, false, as "fix 0". Unequal values are passed so that a
             // mix-up of the two cannot go unnoticed.
             return m.ActionOutlineAddContours(u"Import", contours, true, false, ST::stAllLayers);
         },
         AT::atOutlineAddElements, ST::stAllLayers, u"Import", "elements 2 format 3 fix 0 exchange 1"},
        {"add from layer", [&](auto& m) { return m.AddContoursToGlyphEx(Layer(1), u"Add Contours"); },
         AT::atOutlineAddElements, ST::stActiveLayer, u"Add Contours",
         "elements 1 format 3 fix 0 exchange 0"},
    };
    // Two glyphs are selected on purpose. With one, the caption of a glyph action such as Auto
    // Attach would start with that glyph's index and name, and the plain captions in the table
    // would not match.
    Select({1, 4});
    for (const TOperationCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Clears what the previous case left, so an operation that never reaches the runner shows
        // zero calls instead of old values. Assigning keeps the address that the registered
        // factories hold.
        fTaken = TTaken{};
        const int32_t before = History().UndoCount();
        EXPECT_TRUE(c.Run(fManager));
        // A fatal check, since after a missing call the values below would be mere defaults. It
        // ends the whole test, so the cases that follow the failing one are not run.
        ASSERT_EQ(fTaken.Calls, 1);
        // Types are compared by name so that a failure prints something readable instead of a bare
        // number.
        EXPECT_EQ(ActionTypeName(fTaken.Type), ActionTypeName(c.Type));
        EXPECT_EQ(static_cast<int>(fTaken.Target), static_cast<int>(c.Target));
        EXPECT_EQ(Utf16ToUtf8(fTaken.Name), Utf16ToUtf8(c.Caption));
        EXPECT_EQ(fTaken.Fields, c.Fields);
        EXPECT_EQ(fTaken.AlwaysSelectAll, c.AlwaysSelectAll);
        // Exactly one entry for each operation, so that a single undo takes back a single command,
        // and the history must show the same caption that the action was given.
        EXPECT_EQ(History().UndoCount(), before + 1);
        EXPECT_EQ(Utf16ToUtf8(History().GetCurrentUndoName()), Utf16ToUtf8(c.Caption));
    }
}

// Selecting just glyph 4 puts its index and name in front of the caption. The same operation with
// two glyphs selected is called plain "Auto Attach" in the table above.
TEST_F(FontManagerOutlineOpsTest, AGlyphActionOnOneGlyphNamesTheGlyphInItsCaption) {
    Select({4});
    ASSERT_TRUE(fManager.CompositesAutoAttach(false));
    EXPECT_EQ(fTaken.Fields, "auto attach 0");
    EXPECT_EQ(Utf16ToUtf8(History().GetCurrentUndoName()), "Glyph 4 (g4) - Auto Attach");
}

TEST_F(FontManagerOutlineOpsTest, AddingNothingRunsNoActionAndRecordsNothing) {
    Select({1});
    TOutlineContours none;
    const std::vector<uint8_t> start = State();
    // A glyph outside the font whose layer has no elements. The layer belongs to it, so it has to
    // stay alive for as long as emptyLayer is used. The state was saved before it was made, so the
    // last check also shows that creating it leaves the project stream alone.
    std::unique_ptr<TGlyphContainer> empty = Font().CreateTempGlyph();
    TGlyphLayerMaster* emptyLayer = empty->Layers()->AddMaster(Font().FontMasters()->DefaultMaster());
    EXPECT_FALSE(fManager.ActionOutlineAddElements(u"Paste", &emptyLayer->Outline()->Elements(), false,
                                                   TSelectionTarget::stActiveLayer));
    // No list, an empty list, no layer and an empty layer are all treated alike: the operation
    // returns false before an action is performed.
    EXPECT_FALSE(
        fManager.ActionOutlineAddElements(u"Paste", nullptr, false, TSelectionTarget::stActiveLayer));
    EXPECT_FALSE(fManager.AddContoursToGlyphEx(emptyLayer, u"Add"));
    EXPECT_FALSE(
        fManager.ActionOutlineAddContours(u"Import", none, false, false, TSelectionTarget::stAllLayers));
    EXPECT_FALSE(fManager.AddContoursToGlyphEx(nullptr, u"Add"));
    // Replacing returns no result to check, so the untouched history and state below are what show
    // that a missing target or a missing source does nothing.
    fManager.ReplaceContoursInGlyph(nullptr, Layer(1), u"Replace");
    fManager.ReplaceContoursInGlyph(Layer(1), nullptr, u"Replace");
    EXPECT_EQ(fTaken.Calls, 0);
    EXPECT_EQ(History().UndoCount(), 0);
    EXPECT_EQ(State(), start);
}

TEST_F(FontManagerOutlineOpsTest, AnOperationOfAnUnregisteredTypeRaisesBeforeAnythingChanges) {
    // An empty factory stands for a type that nobody registered and replaces the one from SetUp.
    fScope.Register(TActionType::atOutlineContourKnifeOperation, {});
    // A registered class that is not the operation's class cannot take its parameters.
    fScope.Register(
        TActionType::atOutlineDeletePoints,
        testing::TestActionFactory<testing::TTestRecordingAction>(TActionType::atOutlineDeletePoints));
    Select({1});
    // Both ways of failing give the same exception, whether no action can be made or the one made
    // has the wrong class, and both happen before a history entry is opened.
    EXPECT_THROW(fManager.KnifeOperation({0, 0}, {10, 10}), EActionException);
    EXPECT_THROW(fManager.DeleteSelectedPoints(false), EActionException);
    EXPECT_EQ(History().UndoCount(), 0);
}

TEST_F(FontManagerOutlineOpsTest,
       ReplacingContoursTakesOutInstructionsOfTheGlyphAndItsUsersAndUndoSwapsBack) {
    // The two widths differ so that the copied value can be seen: glyph 2 must go from 500 to 720,
    // the width of glyph 4, and back to 500 on undo. They are set before the start state is saved
    // and so belong to it.
    Layer(2)->Metrics()->InitAW(500);
    Layer(4)->Metrics()->InitAW(720);
    const std::vector<uint8_t> start = State();
    const std::vector<uint8_t> source = OutlineBytes(4);
    Layer(2)->Selection()->SelectAllElements();
    fManager.ReplaceContoursInGlyph(Layer(2), Layer(4), u"Replace Contours");
    // This operation puts just the index in front of its caption, without the name in brackets
    // that the runner adds for a glyph action on a single glyph.
    EXPECT_EQ(Utf16ToUtf8(History().GetCurrentUndoName()), "Glyph 2 - Replace Contours");
    EXPECT_EQ(OutlineBytes(2), source);
    EXPECT_EQ(Layer(2)->Metrics()->ValueAW(), 720);
    EXPECT_FALSE(Layer(2)->Outline()->HasHintingData());
    // Glyph 3 was not edited itself, but it draws glyph 2 through its component, so its
    // instructions no longer fit the changed shape and go too. The comparison with the start state
    // after undo shows that both glyphs get theirs back.
    EXPECT_FALSE(Layer(3)->Outline()->HasHintingData());
    const std::vector<uint8_t> edited = State();

    // At this point glyph 2 has the two contours of glyph 4, and undo brings back its single
    // triangle. A selection of both elements would then name one that does not exist, so the
    // replay has to leave the selection empty.
    Layer(2)->Selection()->SelectAllElements();
    fManager.PerformUndo(1);
    // The copied metrics go back with the outline.
    EXPECT_EQ(Layer(2)->Metrics()->ValueAW(), 500);
    EXPECT_EQ(State(), start);
    EXPECT_EQ(Layer(2)->Selection()->ElementSelection()->Count(), 0);
    fManager.PerformRedo(1);
    EXPECT_EQ(State(), edited);
    EXPECT_EQ(OutlineBytes(2), source);
    // A second undo after the redo checks that each replay stores what the opposite one needs. A
    // replay that lost its data on the way would pass the first round and fail here.
    fManager.PerformUndo(1);
    EXPECT_EQ(State(), start);
}

TEST_F(FontManagerOutlineOpsTest, AGenericOutlineItemSwapsTheOutlinesOfItsLayersEachWay) {
    const std::vector<uint8_t> start = State();
    fManager.UndoBeginUpdate(u"Fix Outlines");
    // Has to come before the edits and inside the update bracket, because the item keeps the
    // outlines as they are at this moment. Added after the edits, it would hold the new outlines
    // and undo would change nothing.
    fManager.AddGenericOutlineItem({Layer(1), Layer(4)});
    Layer(1)->Outline()->Elements().Clear();
    Layer(4)->Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{1, 1, true}, {9, 1, true}, {1, 9, true}}));
    fManager.UndoEndUpdate();
    const std::vector<uint8_t> edited = State();
    // Makes sure the edits really changed the font. Otherwise the undo and redo checks below would
    // pass without proving anything.
    ASSERT_NE(edited, start);
    fManager.PerformUndo(1);
    EXPECT_EQ(State(), start);
    fManager.PerformRedo(1);
    EXPECT_EQ(State(), edited);

    // No layers: the replay only registers its inverse.
    fManager.UndoBeginUpdate(u"Nothing");
    fManager.AddGenericOutlineItem({});
    fManager.UndoEndUpdate();
    fManager.PerformUndo(1);
    EXPECT_EQ(State(), edited);
    // The empty item changes no outline, yet it must still move from the undo side to the redo
    // side. If it registered no inverse, the step would vanish from the history after one undo.
    EXPECT_EQ(History().RedoCount(), 1);
    fManager.PerformRedo(1);
    EXPECT_EQ(State(), edited);
}

// A contour operation that takes over each layer's selection as the outline actions do.
class TSelectingContoursOperation : public TTakingAction<TActionOutlineContoursOperation> {
public:
    using TTakingAction<TActionOutlineContoursOperation>::TTakingAction;
    // Owned by the test, which sets it in the factory hook. It gets one number for each layer the
    // operation prepares.
    std::vector<int32_t>* fSelected = nullptr;
    void PrepareLayer(TGlyphLayerMaster* aLayer) override {
        // The selection has to be taken over from the layer first, since the count that is stored
        // next is that of the action's own copy.
        AssignSelections(aLayer);
        fSelected->push_back(ElementSelection().Count());
    }
};

TEST_F(FontManagerOutlineOpsTest, TheSelectAllFlagMakesAContourOperationTakeEveryElement) {
    std::vector<int32_t> selected;
    fScope.Register(TActionType::atOutlineOutlineContoursOperation,
                    testing::TestActionFactory<TSelectingContoursOperation>(
                        TActionType::atOutlineOutlineContoursOperation, [&](TSelectingContoursOperation& a) {
                            // The inherited Perform writes through fTaken, so this registration
                            // has to set it as well as the member that the subclass adds.
                            a.fTaken = &fTaken;
                            a.fSelected = &selected;
                        }));
    Select({4});
    for (bool selectAll : {false, true}) {
        Layer(4)->Selection()->Clear();
        // Selects the second of the two contours of glyph 4, the same for both passes. Without the
        // flag the operation gets that one element, with the flag it gets both, hence the expected
        // 1 and then 2.
        Layer(4)->Selection()->ElementSelection()->AddSelection(1);
        ASSERT_TRUE(
            fManager.ContoursOperation(TMSIOperation::opUnion, TSelectionTarget::stAllLayers, selectAll));
    }
    EXPECT_EQ(selected, (std::vector<int32_t>{1, 2}));
}

TEST_F(FontManagerOutlineOpsTest, AReplayNamingAGoneGlyphRaisesBeforeAnyLayerChanges) {
    fManager.UndoBeginUpdate(u"Fix Outlines");
    // The glyph that will go missing is listed last on purpose. A replay that swapped outlines as
    // it went along would already have changed glyph 1 by the time it failed on glyph 5.
    fManager.AddGenericOutlineItem({Layer(1), Layer(5)});
    Layer(1)->Outline()->Elements().Clear();
    fManager.UndoEndUpdate();
    const std::vector<uint8_t> edited = OutlineBytes(1);
    // The last glyph goes behind the history's back: glyph 1 stays as it is.
    Font().RunInsideUpdate(true, [&] { Font().Items(5)->MarkForDeletion(); });
    // With five glyphs left, index 5 is out of range. The replay looks up all its layers before it
    // swaps any, so glyph 1 keeps its emptied outline and the entry stays on the undo side of the
    // history.
    EXPECT_THROW(fManager.PerformUndo(1), EArgumentOutOfRangeException);
    EXPECT_EQ(OutlineBytes(1), edited);
    EXPECT_EQ(History().UndoCount(), 1);

    // The same check for the item that replacing contours records. Glyph 4 is now the last glyph,
    // so after its removal no other glyph moves up to take its index.
    fManager.ReplaceContoursInGlyph(Layer(4), Layer(0), u"Replace");
    Font().RunInsideUpdate(true, [&] { Font().Items(4)->MarkForDeletion(); });
    EXPECT_THROW(fManager.PerformUndo(1), EArgumentOutOfRangeException);
    EXPECT_EQ(History().UndoCount(), 2);
    EXPECT_EQ(History().RedoCount(), 0);
    // The exceptions left the replays halfway through. A count of zero shows that each update
    // bracket opened on the font was closed again on the way out. One left open would hold for all
    // later work on the font.
    EXPECT_EQ(Font().UpdateCount(), 0u);
}

TEST_F(FontManagerOutlineOpsTest, AutoAttachRefusalAndTheCompositeSelection) {
    std::u16string shown;
    // The hook replaces the message box, so the test can run without a screen and read the text.
    // It refers to a local variable and outlives the call that sets it, so it has to be taken off
    // again before the test ends.
    SetShowMessageDialogHook([&](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
        shown = std::u16string(aText);
        return mrOk;
    });
    // A result of true means that the operation is refused. A glyph without Auto Attach gives
    // false and shows no message.
    EXPECT_FALSE(fManager.CheckAutoAttach(Font().Items(3)));
    EXPECT_TRUE(shown.empty());
    Font().Items(3)->SetAutoAttach(true);
    EXPECT_TRUE(fManager.CheckAutoAttach(Font().Items(3)));
    // The checks before this line are not fatal, so the hook is removed even when one of them
    // fails.
    SetShowMessageDialogHook({});
    EXPECT_EQ(Utf16ToUtf8(shown),
              "This operation can't be performed, as this glyph is set to Auto Attach, which "
              "takes care of glyph member positioning through anchors.");

    // Starts from glyphs that are not composites, to show that the old selection is replaced and
    // not added to.
    Select({0, 1});
    fManager.SelectComposites();
    ASSERT_EQ(fManager.SelectedGlyphList()->Count(), 1);
    EXPECT_EQ(fManager.SelectedGlyphList()->Items(0), 3);
    // Without its component glyph 3 is no longer a composite. The search then finds nothing, and
    // it must empty the selection instead of leaving the previous result in place.
    Layer(3)->Outline()->Elements().Clear();
    fManager.SelectComposites();
    EXPECT_EQ(fManager.SelectedGlyphList()->Count(), 0);
    EXPECT_EQ(History().UndoCount(), 0);
}

TEST_F(FontManagerOutlineOpsTest, TheMemberDialogOffersNoGlyphThatUsesTheGlyphAndHandsBackThePicks) {
    TSelectedGlyphList result;
    // The list starts with an entry so that the cancelled call can be seen to empty it. A caller
    // must therefore not expect its old picks to survive a cancel.
    result.fIntegerList.Add(4);
    // Headless: cancelled, nothing picked.
    EXPECT_FALSE(fManager.SelectCompositeGlyphMembers(fManager.SelectedLayerInstance(), result,
                                                      TGlyphMemberFormStyle::gmfsCompositeMemberMultiple, 2,
                                                      nullptr));
    EXPECT_EQ(result.Count(), 0);

    std::vector<int32_t> hidden;
    TGlyphMemberFormStyle style{};
    // The handler takes the place of the dialog: it gets the setup, fills the selection and
    // returns true for accepted. It copies the hidden glyphs and the style out, since the test
    // looks at them after the call.
    fManager.fOnSelectCompositeGlyphMembers = [&](const TTrueTypeFontManager::TGlyphMemberFormSetup& aSetup,
                                                  TSelectedGlyphList& aSelection) {
        hidden = aSetup.HiddenGlyphs;
        style = aSetup.Style;
        EXPECT_EQ(aSetup.FontContainer, &Font());
        aSelection.fIntegerList.Add(0);
        aSelection.fIntegerList.Add(1);
        return true;
    };
    EXPECT_TRUE(fManager.SelectCompositeGlyphMembers(fManager.SelectedLayerInstance(), result,
                                                     TGlyphMemberFormStyle::gmfsCompositeMemberSingle, 2,
                                                     nullptr));
    // Glyph 2 itself and glyph 3, which uses it, are held back. If either became a member of glyph
    // 2, the glyph would contain itself.
    EXPECT_EQ(hidden, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(style, TGlyphMemberFormStyle::gmfsCompositeMemberSingle);
    ASSERT_EQ(result.Count(), 2);
    EXPECT_EQ(result.Items(1), 1);

    TSelectedGlyphList hide;
    hide.fIntegerList.Add(5);
    // With -1 there is no glyph whose users have to be left out, so the hidden list is just what
    // the caller passed, here glyph 5.
    fManager.SelectCompositeGlyphMembers(fManager.SelectedLayerInstance(), result,
                                         TGlyphMemberFormStyle::gmfsColorSelection, -1, &hide);
    EXPECT_EQ(hidden, (std::vector<int32_t>{5}));
    fManager.SelectCompositeGlyphMembers(fManager.SelectedLayerInstance(), result,
                                         TGlyphMemberFormStyle::gmfsColorSelection, -1, nullptr);
    // The variable still held glyph 5 from the call before, so an empty list also proves that the
    // handler was called again.
    EXPECT_TRUE(hidden.empty());
    // Choosing members in the dialog is not an edit by itself. The history stays empty until an
    // operation uses the picks.
    EXPECT_EQ(History().UndoCount(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
