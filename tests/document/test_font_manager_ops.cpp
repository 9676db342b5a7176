// The font manager's font-wide and glyph operations on a small font made here: the action each one
// builds (type, target, caption, parameters), the edits that change nothing and so record nothing, and
// the undo items of the operations that write their own, replayed through the history.

#include "actions/font_actions.h"
#include "actions/glyph_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "support/temp_folder.h"
#include "support/test_actions.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;
using testing::TCapturedAction;

// What is kept of an action when it reports itself. The values are copied out, so a test can check
// them without holding on to the action.
struct TSeen {
    TActionType Type;
    TSelectionTarget Target;
    // The action's own parameters as text, made by fFields; empty when no formatter is set.
    std::string Fields;
};

// Narrows each UTF-16 unit to one char, so it is right for ASCII alone. That is enough for the
// tags, formulas and names that the cases use.
std::string U8(const std::u16string& aText) {
    return std::string(aText.begin(), aText.end());
}

// Builds a font of 40 triangles inside the manager and registers recording classes for the action
// types under test. An operation of the manager then leaves two traces to check: an entry in fSeen
// and a group in the undo history.
class FontManagerOpsTest : public testing::TTempFolderTest {
protected:
    static constexpr int32_t kGlyphCount = 40;

    void SetUp() override {
        TTempFolderTest::SetUp();
        TFontContainer& font = Font();
        font.Init(false, 0);
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        // Counts the glyphs instead of adding a fixed number, so the font ends at 40 whatever Init
        // has put into it.
        while (font.Count() < kGlyphCount) {
            font.AddGlyph();
        }
        for (int32_t i = 0; i < font.Count(); ++i) {
            TGlyphContainer* glyph = font.Items(i);
            // The name is "g", a letter for i % 26 and a digit for i / 26. Glyph 0 is gA0, glyph
            // 25 is gZ0, glyph 27 is gB1 and glyph 35 is gJ1, so no two glyphs share a name.
            glyph->SetName(u"g" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26));
            // A triangle whose base is 100 + i wide, so the outlines differ from glyph to glyph.
            // All of them start at x = 0, which the combined side bearings rely on.
            glyph->Layers()
                ->ForceMaster(master, false)
                ->Outline()
                ->Elements()
                .AddPath(
                    Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100.0 + i, 0, true}, {0, 100, true}}));
        }
        // Would have been gK1. The short name shows up in the captions as "Glyph 36 (a)", and it
        // sorts before the names that begin with "g", which the sorting test uses.
        font.Items(36)->SetName(u"a");
        font.BeginUpdate();
        // Maps 0x41 to 0x5E onto glyphs 0 to 29, so the code point of a glyph here is 0x41 plus
        // its index. Glyphs 30 to 39 stay unmapped for the tests that need such glyphs.
        for (int32_t i = 0; i < 30; ++i) {
            font.AddCharacter(0x41 + i, i);
        }
        font.EndUpdate(true);
        // Points the manager's selected layer at the default master, the one whose outlines were
        // made above.
        fManager.SelectedLayerInstance()->SetLayer(master);
        fManager.SetAppSettings(&fSettings);
        // Registered with their own classes, so that a formatter can cast the action and read its
        // parameters.
        Capture<TActionFontPropertyChange>(TActionType::atFontPropertyChange);
        Capture<TActionFontAxesPropertyChange>(TActionType::atFontAxesPropertyChange);
        Capture<TActionFontAxisValuesPropertyChange>(TActionType::atFontAxisValuesPropertyChange);
        Capture<TActionFontMastersPropertyChange>(TActionType::atFontMastersPropertyChange);
        Capture<TActionFontInstancesPropertyChange>(TActionType::atFontInstancesPropertyChange);
        Capture<TActionFontSetSingleName>(TActionType::atFontSetSingleName);
        Capture<TActionFontMastersSetSingleName>(TActionType::atFontMastersSetSingleName);
        Capture<TActionFontInstancesSetSingleName>(TActionType::atFontInstancesSetSingleName);
        Capture<TActionFontMastersGaspRange>(TActionType::atFontGaspRange);
        Capture<TActionFontGlyphNew>(TActionType::atFontGlyphNew);
        Capture<TActionFontFormulaNew>(TActionType::atFontFormulaNew);
        Capture<TActionFontGlyphsFromStream>(TActionType::atFontGlyphsFromStream);
        Capture<TActionFontInstancesAdd>(TActionType::atFontInstancesAdd);
        Capture<TActionFontMastersAdd>(TActionType::atFontMastersAdd);
        Capture<TActionFontMastersAddLayer>(TActionType::atFontMastersAddLayer);
        Capture<TActionFontMastersCalc>(TActionType::atFontMastersCalc);
        Capture<TActionFontAutoMetrics>(TActionType::atFontAutoMetrics);
        Capture<TActionFontAxesAdd>(TActionType::atFontAxesAdd);
        Capture<TActionFontAxisOrder>(TActionType::atFontAxisOrder);
        Capture<TActionFontAxisValuesAdd>(TActionType::atFontAxisValuesAdd);
        Capture<TActionFontAxisValuesGenerate>(TActionType::atFontAxisValuesGenerate);
        Capture<TActionFontAxisValuesMultiAdd>(TActionType::atFontAxisValuesMultiAdd);
        Capture<TActionFontAxisValuesMultiChange>(TActionType::atFontAxisValuesMultiChange);
        Capture<TActionFontAxisValuesMultiDelete>(TActionType::atFontAxisValuesMultiDelete);
        Capture<TActionFontAddCharacters>(TActionType::atFontAddCharacters);
        Capture<TActionGlyphPropertyChange>(TActionType::atGlyphPropertyChange);
        Capture<TActionLayerPropertyChange>(TActionType::atLayerPropertyChange);
        Capture<TActionGlyphTypeChange>(TActionType::atGlyphTypeChange);
        Capture<TActionGlyphCodePointsChange>(TActionType::atGlyphCodePointsChange);
        Capture<TActionTagChange>(TActionType::atTagChange);
        Capture<TActionGlyphCustomFormula>(TActionType::atGlyphCustomFormula);
        // The cases for these types read nothing beyond type and target, so the recorder is built
        // on the base class. They check what the manager asks for, not what the usual class for
        // the type would do.
        for (TActionType type :
             {TActionType::atFontInstancesDelete, TActionType::atFontInstancesGenerate,
              TActionType::atFontMastersDelete, TActionType::atFontMastersDeleteLayer,
              TActionType::atFontMastersInterpolate, TActionType::atFontMastersMakeCompatible,
              TActionType::atFontMastersSetAsDefault, TActionType::atFontAxesDelete,
              TActionType::atFontAxisValuesDelete, TActionType::atOutlineMakeEmpty,
              TActionType::atOutlineDecompose, TActionType::atFontDeleteGlyphs}) {
            Capture<TActionBase>(type);
        }
    }

    // Registers a factory that wraps T in a recorder for this type. The callback looks up fFields
    // when the action reports, not when it is registered, so a test can change the formatter
    // between two operations.
    template <class T> void Capture(TActionType aType) {
        fScope.Register(aType, [this, aType](TFontContainer* aFont, TSelectionTarget aTarget) {
            return std::unique_ptr<TActionBase>(
                std::make_unique<TCapturedAction<T>>(aFont, aType, aTarget, [this](TActionBase& a) {
                    // An unset formatter is tested for first, since calling an empty std::function
                    // would throw.
                    fSeen.push_back({a.ActionType(), a.Target(), fFields ? fFields(a) : std::string()});
                }));
        });
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TztcUndoRedoRepeatStreamer& History() { return *fManager.UndoRedoRepeat(); }
    TGlyphLayerMaster* Layer(int32_t aGlyph) { return Font().Items(aGlyph)->Layers()->DefaultMaster(); }
    TFontMaster* DefaultMaster() { return Font().FontMasters()->DefaultMaster(); }
    // Replaces the selection instead of adding to it; an empty list leaves no glyph selected.
    void Select(std::initializer_list<int32_t> aGlyphs) {
        fManager.SelectedGlyphList()->Clear();
        for (int32_t g : aGlyphs) {
            fManager.SelectedGlyphList()->fIntegerList.Add(g);
        }
    }
    // The whole font as the bytes of its project stream. Two states count as equal when these
    // bytes are, so something the stream does not carry, such as the glyph selection held by the
    // manager, has to be checked separately.
    std::vector<uint8_t> State() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    // The operation recorded one group: undo gives back the state before it, redo the state after it.
    void ExpectUndoRedo(const std::vector<uint8_t>& aBefore) {
        const std::vector<uint8_t> after = State();
        // Without this an operation that did nothing would pass, since undo and redo would then
        // agree trivially.
        EXPECT_NE(after, aBefore);
        fManager.PerformUndo();
        EXPECT_EQ(State(), aBefore);
        fManager.PerformRedo();
        EXPECT_EQ(State(), after);
        // The second undo shows that redo left the group fit to be undone again. It also means
        // that the font is back in aBefore on return, so a test that goes on from the result has
        // to call PerformRedo first.
        fManager.PerformUndo();
        EXPECT_EQ(State(), aBefore);
    }

    // Declared before the manager that is given its address, so it is destroyed after it.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    TActionClassScope fScope;
    std::vector<TSeen> fSeen;
    // Turns the parameters of a reported action into TSeen::Fields. It belongs to the test in
    // progress and may be empty.
    std::function<std::string(TActionBase&)> fFields;
};

// Adapts a formatter for one action class to the common signature. The cast is to a reference, so
// an action of another class throws std::bad_cast and is never read as the wrong type.
template <class T> std::function<std::string(TActionBase&)> Fields(std::function<std::string(T&)> aFormat) {
    return [aFormat](TActionBase& a) { return aFormat(dynamic_cast<T&>(a)); };
}

std::string N(double aValue) {
    return U8(FloatToStr(aValue));
}

// ---- the actions the operations build

TEST_F(FontManagerOpsTest, EachOperationRunsItsActionWithItsCaptionAndFields) {
    using A = TActionType;
    using S = TSelectionTarget;
    // Left empty: the cases check that these objects reach the action, not what they hold.
    TSingleNameList names;
    TVarTuple tuple;
    // An empty glyph block: no glyph, the name list and the four position lists empty.
    TMemoryStream glyphData;
    // The first six numbers are 24 bytes, so the five positions 24, 28, 32, 36 and 40 name the
    // five zeros that follow, each an empty list. The block is 44 bytes long.
    for (int32_t value : {0, 24, 28, 32, 36, 40, 0, 0, 0, 0, 0}) {
        glyphData.Write(&value, 4);
    }
    // Writing left the position at the end, so it goes back to the start for whoever reads the
    // block.
    glyphData.SetPosition(0);
    // One row per operation. A null formatter goes with an empty expected text, because the
    // recorder then stores an empty string.
    struct Case {
        const char* what;
        std::function<void()> run;
        A type;
        S target;
        std::u16string caption;
        std::function<std::string(TActionBase&)> fields;
        std::string expected;
    };
    auto gasp = Fields<TActionFontMastersGaspRange>([](auto& a) {
        return std::to_string(int(a.fRangeAction)) + " " + std::to_string(a.fRangeIndex) + " " +
               std::to_string(a.fRangeMaxPPEM) + " " + std::to_string(a.fRangeGaspBehavior);
    });
    // The appended " global" separates the global axis from a custom one, as both have an empty
    // tag. A tag that is too long is cut to four characters before the action is built: "abcdef"
    // arrives as "abcd", in the caption too.
    auto axisTag =
        Fields<TActionFontAxesAdd>([](auto& a) { return U8(a.fAxisTag) + (a.fIsGlobal ? " global" : ""); });
    // Reads the base class that adding, changing and deleting share, so one formatter serves all
    // three. Passing no axis gives the index 0, and a deletion leaves index and value at 0: "4 0
    // 0".
    auto multi = Fields<TActionFontAxisValuesMulti>([](auto& a) {
        return std::to_string(a.fStatAxisValueIndex) + " " + std::to_string(a.fAxisIndex) + " " + N(a.fValue);
    });
    TChangedFontData upm;
    upm.FontProperty = TUniversalFontProperty::ufpFontUnitsPerEm;
    upm.ValueInteger = 1234;
    TChangedFontData masterName;
    masterName.FontProperty = TUniversalFontProperty::ufpMasterName;
    masterName.ValueText = u"Bold";
    TAutoMetricsData metrics;
    metrics.AdvanceWidth = 600;
    TStringList formulas;
    formulas.Add(u"x=a+b");
    TUnicodeBlock block(u"Test", 0x41, 0x60);
    // Works on the common base, because the manager picks the action class from the property:
    // units per em goes to the font's action, the master name to the one for masters. The text
    // comes last, so the units case ends in a space: "3 1234 ".
    auto changed = Fields<TActionFontPropertyChangeBase>([](auto& a) {
        return std::to_string(int(a.fChangedFontData.FontProperty)) + " " +
               std::to_string(a.fChangedFontData.ValueInteger) + " " + U8(a.fChangedFontData.ValueText);
    });
    auto& m = fManager;
    // Operations on glyphs put the selected glyph's index and name before their caption. The loop
    // selects glyph 36 for each case, so this prefix is the same throughout.
    const std::u16string glyphA = u"Glyph 36 (a) - ";
    // The rows run in this order on one font with one history, so a row may depend on what those
    // before it left behind. Keep that in mind when moving or adding one.
    const Case cases[] = {
        {"units per em", [&] { m.ActionFontPropertyChange(upm); }, A::atFontPropertyChange, S::stFont,
         u"Set " + UniversalFontPropertyName(upm.FontProperty), changed, "3 1234 "},
        {"master name", [&] { m.ActionFontPropertyChange(masterName); }, A::atFontMastersPropertyChange,
         S::stFont, u"Set " + UniversalFontPropertyName(masterName.FontProperty), changed, "48 0 Bold"},
        {"single name", [&] { m.ActionFontSetSingleName(TUniversalFontProperty::ufpInstanceName, &names); },
         A::atFontInstancesSetSingleName, S::stFont,
         u"Set " + UniversalFontPropertyName(TUniversalFontProperty::ufpInstanceName),
         Fields<TActionFontSetSingleNameBase>([&](auto& a) {
             // Compares addresses, so the action has to carry the very list the caller passed, not
             // a copy of it.
             return std::to_string(int(a.fFontProperty)) + (a.fSingleNameList == &names ? " caller's" : "");
         }),
         "86 caller's"},
        {"gasp add", [&] { m.ActionFontGaspRangeAdd(8, 2); }, A::atFontGaspRange, S::stFont, u"Gasp Range",
         gasp, "0 0 8 2"},
        {"gasp change", [&] { m.ActionFontGaspRangeChange(1, 16, 3); }, A::atFontGaspRange, S::stFont,
         u"Gasp Range", gasp, "2 1 16 3"},
        {"gasp delete", [&] { m.ActionFontGaspRangeDelete(); }, A::atFontGaspRange, S::stFont, u"Gasp Range",
         gasp, "1 0 0 0"},
        {"gasp generate", [&] { m.ActionFontGaspRangesGenerate(); }, A::atFontGaspRange, S::stFont,
         u"Gasp Range", gasp, "3 0 0 0"},
        {"glyph new", [&] { m.ActionFontGlyphNew(TInsertGlyphTarget::igtAfter, 3); }, A::atFontGlyphNew,
         S::stFont, u"Insert Glyphs by Number", Fields<TActionFontGlyphNew>([](auto& a) {
             return std::to_string(int(a.fInsertGlyphTarget)) + " " + std::to_string(a.fCount);
         }),
         "3 3"},
        {"formula new", [&] { m.ActionFontFormulaNew(5, formulas); }, A::atFontFormulaNew, S::stFont,
         u"Insert Glyphs by Name", Fields<TActionFontFormulaNew>([](auto& a) {
             return std::to_string(a.fStartIndex) + " " + U8(a.fFormulas[0]);
         }),
         "5 x=a+b"},
        {"from stream",
         [&] {
             m.ActionFontGlyphsFromStream(u"Paste Glyphs", &glyphData, true, 2,
                                          TPasteDestination::pdNewGlyphs, {}, {},
                                          TCharacterPropertyFlag::cpfAdd);
         },
         A::atFontGlyphsFromStream, S::stFont, u"Paste Glyphs",
         Fields<TActionFontGlyphsFromStream>([&](auto& a) {
             // The stream is recognised by its address, so the caller's block has to reach the
             // action itself. The scale 2 comes out as "2", since whole numbers are printed
             // without decimals.
             return std::string(a.fStreamGlyphData == &glyphData ? "data " : "") + N(a.fScale) + " " +
                    std::to_string(int(a.fPasteDestination)) + " " +
                    std::to_string(int(a.fCharacterPropertyFlag));
         }),
         "data 2 3 3"},
        {"instance add", [&] { m.ActionFontInstancesAdd(DefaultMaster()); }, A::atFontInstancesAdd, S::stFont,
         u"Add Instance", nullptr, ""},
        {"instances delete", [&] { m.ActionFontInstancesDelete(); }, A::atFontInstancesDelete, S::stFont,
         u"Delete Instances", nullptr, ""},
        {"instances generate", [&] { m.ActionFontInstancesGenerate(); }, A::atFontInstancesGenerate,
         S::stFont, u"Generate Instances", nullptr, ""},
        {"master add", [&] { m.ActionFontMastersAdd(&Font(), DefaultMaster(), tuple); }, A::atFontMastersAdd,
         S::stFont, u"Add Master", Fields<TActionFontMastersAdd>([&](auto& a) {
             // Both pointers have to match for "src" to appear; a wrong source font or a wrong
             // source master leaves the text empty.
             return std::string(a.fFontContainerSrc == &Font() && a.fFontMasterSrc == DefaultMaster() ? "src"
                                                                                                      : "");
         }),
         "src"},
        {"add layer", [&] { m.ActionFontMastersAddLayer(DefaultMaster()); }, A::atFontMastersAddLayer,
         S::stGlyphs, glyphA + u"Add Layer", nullptr, ""},
        {"calc", [&] { m.ActionFontMastersCalc(TCalcProperty::cpMetricsCapx); }, A::atFontMastersCalc,
         S::stFont, u"Calculate " + MetricsGroupName(TCalcProperty::cpMetricsCapx), nullptr, ""},
        {"master delete", [&] { m.ActionFontMastersDelete(); }, A::atFontMastersDelete, S::stFont,
         u"Delete Master", nullptr, ""},
        {"delete layer", [&] { m.ActionFontMastersDeleteLayer(); }, A::atFontMastersDeleteLayer, S::stGlyphs,
         glyphA + u"Delete Layer", nullptr, ""},
        {"interpolate", [&] { m.ActionFontMastersInterpolate(); }, A::atFontMastersInterpolate, S::stGlyphs,
         glyphA + u"Interpolate Master", nullptr, ""},
        {"compatible", [&] { m.ActionFontMastersMakeCompatible(); }, A::atFontMastersMakeCompatible,
         S::stGlyphs, glyphA + u"Make Masters Compatible", nullptr, ""},
        {"default", [&] { m.ActionFontMastersSetAsDefault(); }, A::atFontMastersSetAsDefault, S::stFont,
         u"Set Default Master", nullptr, ""},
        {"auto metrics",
         [&] { m.ActionFontAutoMetrics(true, S::stAllLayers, TAutoMetricsOption::amoFixedWidth, metrics); },
         A::atFontAutoMetrics, S::stFontGlyphs, u"Auto Metrics", Fields<TActionFontAutoMetrics>([](auto& a) {
             return std::string(a.fWholeFont ? "whole " : "") + std::to_string(int(a.fApplyTo)) + " " +
                    std::to_string(int(a.fAutoMetricsOption)) + " " +
                    std::to_string(a.fAutoMetricsData.AdvanceWidth);
         }),
         "whole " + std::to_string(int(S::stAllLayers)) + " 2 600"},
        {"axis wdth", [&] { m.ActionFontAxesAdd(u"wdth"); }, A::atFontAxesAdd, S::stFont, u"Add Axis wdth",
         axisTag, "wdth"},
        {"axis long tag", [&] { m.ActionFontAxesAdd(u"abcdef"); }, A::atFontAxesAdd, S::stFont,
         u"Add Axis abcd", axisTag, "abcd"},
        {"axis custom", [&] { m.ActionFontAxesAdd(u""); }, A::atFontAxesAdd, S::stFont, u"Add Custom Axis",
         axisTag, ""},
        {"axis global", [&] { m.ActionFontAxesAddGlobal(); }, A::atFontAxesAdd, S::stFont, u"Add Global Axis",
         axisTag, " global"},
        {"axes delete", [&] { m.ActionFontAxesDelete(); }, A::atFontAxesDelete, S::stFont, u"Delete Axes",
         nullptr, ""},
        {"axis move", [&] { m.ActionFontAxisMove(TOrderAction::oaSendToBack); }, A::atFontAxisOrder,
         S::stFont, u"Axis " + GetOrderActionName(TOrderAction::oaSendToBack), nullptr, ""},
        {"axis value add", [&] { m.ActionFontAxisValuesAdd(3); }, A::atFontAxisValuesAdd, S::stFont,
         u"Add Axis Value",
         Fields<TActionFontAxisValuesAdd>([](auto& a) { return std::to_string(a.fFormat); }), "3"},
        {"axis values delete", [&] { m.ActionFontAxisValuesDelete(); }, A::atFontAxisValuesDelete, S::stFont,
         u"Delete Axis Values", nullptr, ""},
        {"axis values generate", [&] { m.ActionFontAxisValuesGenerate(true); }, A::atFontAxisValuesGenerate,
         S::stFont, u"Generate Axis Values", Fields<TActionFontAxisValuesGenerate>([](auto& a) {
             return std::string(a.fFromInstances ? "yes" : "no");
         }),
         "yes"},
        {"multi add", [&] { m.ActionFontAxisValuesMultiAdd(2, nullptr, 0.5); }, A::atFontAxisValuesMultiAdd,
         S::stFont, u"Add Axis Value Combination", multi, "2 0 0.5"},
        {"multi change", [&] { m.ActionFontAxisValuesMultiChange(1, nullptr, 300); },
         A::atFontAxisValuesMultiChange, S::stFont, u"Change Axis Value Combination", multi, "1 0 300"},
        {"multi delete", [&] { m.ActionFontAxisValuesMultiDelete(4); }, A::atFontAxisValuesMultiDelete,
         S::stFont, u"Delete Axis Value Combinations", multi, "4 0 0"},
        {"note", [&] { m.ActionGlyphPropertyChange(TGlyphProperty::gpNote, std::u16string(u"n")); },
         A::atGlyphPropertyChange, S::stGlyphs, glyphA + u"Set Glyph Note",
         Fields<TActionGlyphPropertyChange>(
             [](auto& a) { return std::to_string(int(a.fGlyphProperty)) + " " + U8(a.fValueStr); }),
         "1 n"},
        {"name", [&] { m.ActionGlyphPropertyChange(TGlyphProperty::gpName, std::u16string(u"b")); },
         A::atGlyphPropertyChange, S::stGlyphs, glyphA + u"Set Glyph Name", nullptr, ""},
        {"ligature count", [&] { m.ActionGlyphPropertyChange(TGlyphProperty::gpLigaCount, 3); },
         A::atGlyphPropertyChange, S::stGlyphs, glyphA + u"Set Glyph Property",
         Fields<TActionGlyphPropertyChange>([](auto& a) { return std::to_string(a.fValueInt); }), "3"},
        // The automatic metrics above gave every glyph the advance 600 already.
        {"advance width", [&] { m.ActionLayerPropertyChange(TGlyphProperty::gpAW, u"610"); },
         A::atLayerPropertyChange, S::stFontGlyphs, u"Set Advance Width",
         Fields<TActionLayerPropertyChange>([](auto& a) { return U8(a.fValueStr); }), "610"},
        {"layer other", [&] { m.ActionLayerPropertyChange(TGlyphProperty::gpNote, u"x"); },
         A::atLayerPropertyChange, S::stFontGlyphs, u"Set Layer Property", nullptr, ""},
        {"type", [&] { m.ActionGlyphType(TGlyphOpenTypeType::gotMark); }, A::atGlyphTypeChange, S::stGlyphs,
         glyphA + u"Set Type",
         Fields<TActionGlyphTypeChange>([](auto& a) { return std::to_string(int(a.fOpenTypeType)); }),
         std::to_string(int(TGlyphOpenTypeType::gotMark))},
        {"tag index", [&] { m.ActionGlyphTagIndex(2, true, S::stAllLayers); }, A::atTagChange, S::stAllLayers,
         u"Set All Layers Tag Color", Fields<TActionTagChange>([](auto& a) {
             // Reads the tag through its index, while the custom case reads its colour. Both
             // operations build the same action type and differ in the kind of tag they hand over.
             return std::to_string(a.fTag->TagIndex()) + (a.fToggle ? " toggle" : "");
         }),
         "2 toggle"},
        {"tag custom", [&] { m.ActionGlyphTagCustom(0xFF112233u, S::stActiveLayer); }, A::atTagChange,
         S::stActiveLayer, u"Set Layer Tag Color",
         Fields<TActionTagChange>([](auto& a) { return std::to_string(a.fTag->TagColor()); }),
         std::to_string(0xFF112233u)},
        {"formula", [&] { m.ActionGlyphCustomFormula(u"a+b"); }, A::atGlyphCustomFormula, S::stGlyphs,
         glyphA + u"Custom Formula",
         Fields<TActionGlyphCustomFormula>([](auto& a) { return U8(a.fFormula); }), "a+b"},
        {"make empty", [&] { m.ActionGlyphMakeEmpty(S::stActiveLayer); }, A::atOutlineMakeEmpty,
         S::stActiveLayer, u"Layer - Clear", nullptr, ""},
        {"decompose", [&] { m.ActionGlyphDecompose(S::stGlyphs); }, A::atOutlineDecompose, S::stGlyphs,
         glyphA + u"Decompose Glyph", nullptr, ""},
        {"complete block", [&] { m.CompleteUnicodeBlock(block); }, A::atFontAddCharacters, S::stFont,
         u"Complete Category", Fields<TActionFontAddCharacters>([](auto& a) {
             // The block runs from 0x41 to 0x60 and the font maps 0x41 to 0x5E. The action should
             // therefore hold just the two missing code points, 0x5F and 0x60, with 0x5F = 95
             // first.
             return std::to_string(a.fCodePoints.Count()) + " " + std::to_string(a.fCodePoints.Items(0));
         }),
         "2 95"},
        {"delete glyphs", [&] { m.DeleteSelectedGlyphs(); }, A::atFontDeleteGlyphs, S::stFont,
         u"Delete Glyphs", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selected afresh for each case, since the captions name glyph 36 and an earlier operation
        // may have left another selection.
        Select({36});
        fSeen.clear();
        // Set before the run, because the fields are formatted while the operation is under way.
        fFields = c.fields;
        const int32_t before = History().UndoCount();
        c.run();
        // One call, one action. The assertion also protects the accesses to fSeen[0] below.
        ASSERT_EQ(fSeen.size(), 1u);
        EXPECT_EQ(fSeen[0].Type, c.type);
        EXPECT_EQ(fSeen[0].Target, c.target);
        EXPECT_EQ(fSeen[0].Fields, c.expected);
        // The comparison is with the count before this case, so the groups of earlier rows do not
        // matter.
        EXPECT_EQ(History().UndoCount(), before + 1);
        EXPECT_EQ(History().GetCurrentUndoName(), c.caption);
    }
}

// ---- edits that change nothing record nothing

TEST_F(FontManagerOpsTest, VoidChangesRecordNothingAndOthersRun) {
    TFontMasters& masters = *Font().FontMasters();
    // With a second master, both selected, a property can have two values at once. Whether an edit
    // changes anything then depends on both of them.
    TFontMaster* bold = masters.AddMaster();
    DefaultMaster()->fName = u"Regular";
    bold->fName = u"Bold";
    DefaultMaster()->SetNote(u"x");
    bold->SetNote(u"y");
    DefaultMaster()->SetSelected(true);
    bold->SetSelected(true);
    // Takes the selection away from the instances the font already has, so that the new one alone
    // decides the instance cases.
    for (TVarInstance* other : *Font().VarInstances()) {
        other->fSelected = false;
    }
    TVarInstance* instance = Font().VarInstances()->AddInstance();
    instance->fSelected = true;
    // The class is in the high byte and the subclass in the low one: 8 * 256 + 1 = 2049 is class
    // 8, subclass 1.
    instance->fFamilyClass = 8 * 256 + 1;
    Font().GlobalMetrics()->fUnitsPerEm = 1000;
    Font().GlobalMetrics()->FontName().SetDefaultName(u"Quill");
    Font().Items(5)->SetGlyphNote(u"x");
    Font().Items(6)->SetGlyphNote(u"y");

    // Sets the property and nothing else. A case that gives no value therefore asks for the
    // default one, which is how the rows with an empty name or note are made.
    auto property = [](TUniversalFontProperty aProperty) {
        TChangedFontData data;
        data.FontProperty = aProperty;
        return data;
    };
    using P = TUniversalFontProperty;
    struct Case {
        const char* what;
        std::function<void()> run;
        bool records;
    };
    auto& m = fManager;
    // These rows run in order on one font too. Where the masters differ, the result depends on the
    // property: an empty name records nothing, since a name cannot be cleared that way, while an
    // empty note clears both and is recorded. Of the two enumerators that mark no real property,
    // ufpUndefined is dropped and ufpFontFirst goes through.
    const Case cases[] = {
        {"same units per em",
         [&] {
             auto d = property(P::ufpFontUnitsPerEm);
             d.ValueInteger = 1000;
             m.ActionFontPropertyChange(d);
         },
         false},
        {"same font name",
         [&] {
             auto d = property(P::ufpFontName);
             d.ValueText = u"Quill";
             m.ActionFontPropertyChange(d);
         },
         false},
        {"font name in another case",
         [&] {
             auto d = property(P::ufpFontName);
             // The comparison minds case: "quill" against the stored "Quill" is a change.
             d.ValueText = u"quill";
             m.ActionFontPropertyChange(d);
         },
         true},
        {"undefined property", [&] { m.ActionFontPropertyChange(property(P::ufpUndefined)); }, false},
        {"first marker", [&] { m.ActionFontPropertyChange(property(P::ufpFontFirst)); }, true},
        {"empty name over differing masters", [&] { m.ActionFontPropertyChange(property(P::ufpMasterName)); },
         false},
        {"empty note over differing masters", [&] { m.ActionFontPropertyChange(property(P::ufpMasterNote)); },
         true},
        {"same master name",
         [&] {
             // Until here the masters are "Regular" and "Bold". Giving both the same name makes
             // "Bold" the current value of the whole selection, and so a void change. The row with
             // differing masters has to come before this one.
             DefaultMaster()->fName = u"Bold";
             auto d = property(P::ufpMasterName);
             d.ValueText = u"Bold";
             m.ActionFontPropertyChange(d);
         },
         false},
        {"panose digit 11",
         [&] {
             auto d = property(P::ufpInstancePanoseField);
             // PANOSE has ten digits, so 11 names none of them. There is no current value to be
             // equal to, and the edit is recorded.
             d.Index = 11;
             m.ActionFontPropertyChange(d);
         },
         true},
        {"family class with any subclass",
         [&] {
             auto d = property(P::ufpInstanceFamilyClassification);
             // A subclass of -1 matches whatever is set. Class 8 is already there, so nothing
             // would change.
             d.ValueRanges = {8, -1, 0, 0};
             m.ActionFontPropertyChange(d);
         },
         false},
        {"family class with another subclass",
         [&] {
             auto d = property(P::ufpInstanceFamilyClassification);
             // The same class, but subclass 2 where the instance has 1: 2050 against 2049, so this
             // is a change.
             d.ValueRanges = {8, 2, 0, 0};
             m.ActionFontPropertyChange(d);
         },
         true},
        {"no single name for ordinal 0", [&] { m.ActionFontSetSingleName(P::ufpUndefined, nullptr); }, false},
        {"empty note over differing glyphs",
         [&] {
             // The notes "x" and "y" have no common value. The empty text is then not taken for
             // the current state but as a wish to clear both notes.
             Select({5, 6});
             m.ActionGlyphPropertyChange(TGlyphProperty::gpNote, std::u16string());
         },
         true},
        {"same note",
         [&] {
             Select({5});
             m.ActionGlyphPropertyChange(TGlyphProperty::gpNote, std::u16string(u"x"));
         },
         false},
        {"name of two glyphs",
         [&] {
             // A glyph name belongs to one glyph, so naming two at once is dropped without a
             // record.
             Select({5, 6});
             m.ActionGlyphPropertyChange(TGlyphProperty::gpName, std::u16string(u"q"));
         },
         false},
        {"same name",
         [&] {
             Select({36});
             m.ActionGlyphPropertyChange(TGlyphProperty::gpName, std::u16string(u"a"));
         },
         false},
        {"same ligature count",
         [&] {
             // The current count is read from the glyph when the case runs, so the row holds
             // whatever number the font gives.
             Select({5});
             m.ActionGlyphPropertyChange(TGlyphProperty::gpLigaCount, Font().Items(5)->LigaCompCountUsed());
         },
         false},
        {"empty layer value", [&] { m.ActionLayerPropertyChange(TGlyphProperty::gpAW, u""); }, false},
        {"same advance width text",
         [&] {
             // The operation takes text, so the current advance width is turned into text in order
             // to ask for what is already there.
             Select({5});
             m.ActionLayerPropertyChange(TGlyphProperty::gpAW, IntToStr(Layer(5)->Metrics()->IntValueAW()));
         },
         false},
        {"code points of two glyphs",
         [&] {
             // As with names, code points are edited for a single glyph; with two selected the
             // text is not applied to either.
             Select({5, 6});
             m.ActionGlyphCodepointsChange(u"0x100");
         },
         false},
        {"same code points",
         [&] {
             // Glyph 5 is mapped to 0x41 + 5 = 0x46, so the text says what already holds.
             Select({5});
             m.ActionGlyphCodepointsChange(u"0x46");
         },
         false},
        {"no code points to delete", [&] { m.DeleteCodepoints(TIntegerList()); }, false},
        {"block fully mapped", [&] { m.CompleteUnicodeBlock(TUnicodeBlock(u"Latin", 0x41, 0x50)); }, false},
        {"no glyph to delete",
         [&] {
             // An empty selection has to end the operation before an action is built. The block
             // case above ends early for a similar reason: 0x41 to 0x50 lies wholly within the
             // mapped 0x41 to 0x5E.
             Select({});
             m.DeleteSelectedGlyphs();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = History().UndoCount();
        c.run();
        EXPECT_EQ(History().UndoCount(), before + (c.records ? 1 : 0));
    }
    Select({5});
    // The advance width belongs to the layers and is set through ActionLayerPropertyChange. Asking
    // for it as a glyph property raises an exception, where the void edits above end quietly.
    EXPECT_THROW(fManager.ActionGlyphPropertyChange(TGlyphProperty::gpAW, std::u16string(u"1")),
                 EFontManagerException);
}

TEST_F(FontManagerOpsTest, CodePointsTakenFromOtherGlyphsAndATextWithErrors) {
    std::vector<std::vector<int32_t>> lists;
    // Prints the added code points, a slash and the removed ones, in decimal: "72 / 72" adds and
    // removes 0x48, and a line that ends in the slash removes nothing.
    fFields = Fields<TActionGlyphCodePointsChange>([](auto& a) {
        std::string text;
        for (int32_t i = 0; i < a.fCodePointsAdd.Count(); ++i) {
            text += std::to_string(a.fCodePointsAdd.Items(i)) + " ";
        }
        text += "/";
        for (int32_t i = 0; i < a.fCodePointsDelete.Count(); ++i) {
            text += " " + std::to_string(a.fCodePointsDelete.Items(i));
        }
        return text;
    });
    Select({9});
    // U+0048 belongs to glyph 7: it is added to glyph 9 and taken from glyph 7.
    fManager.ActionGlyphCodepointsChange(u"0x48");
    // Asserted and not merely expected, because the next line indexes the list.
    ASSERT_EQ(fSeen.size(), 1u);
    EXPECT_EQ(fSeen[0].Fields, "72 / 72");
    // The valid code points of a text with an error, sorted and each once.
    fManager.ActionGlyphCodepointsChange(u"0x200,0x100,0x200,zz");
    ASSERT_EQ(fSeen.size(), 2u);
    // 0x100 is 256 and 0x200 is 512. The second 0x200 and the unreadable "zz" leave no trace, and
    // the rest of the text is still used. Neither code point is mapped in the font, so nothing
    // follows the slash.
    EXPECT_EQ(fSeen[1].Fields, "256 512 /");
}

// ---- the preview text

TEST_F(FontManagerOpsTest, PreviewTextOfTheSelectedGlyphs) {
    // Adds the special cases to glyphs that SetUp left unmapped: a space, a slash and a character
    // beyond U+FFFF. Glyph 34 stays unmapped and gets just a name.
    Font().BeginUpdate();
    Font().AddCharacter(0x20, 31);
    Font().AddCharacter(0x2F, 32);
    Font().AddCharacter(0x1F600, 33);
    Font().EndUpdate(true);
    Font().Items(32)->SetName(u"slash");
    Font().Items(34)->SetName(u"f_i");
    Select({0, 31, 32, 34, 33});
    // The text follows the order of selection. "A" and the space stand for themselves. The slash
    // introduces glyph names in this text, so its own glyph is written by name, as "/slash". Glyph
    // 34 has no character and becomes "/f_i". The last glyph comes out as its character, which
    // takes two UTF-16 units.
    EXPECT_EQ(fManager.SelectedGlyphsPreviewText(), u"A /slash/f_i\U0001F600");

    while (Font().Count() < 300) {
        Font().AddGlyph();
    }
    Font().BeginUpdate();
    // Glyphs 40 to 299 get ideographs from 0x4E28 upwards, each a single UTF-16 unit, so the
    // length of the text can be compared with the number of glyphs.
    for (int32_t g = 40; g < 300; ++g) {
        Font().AddCharacter(0x4E00 + g, g);
    }
    Font().EndUpdate(true);
    // Each glyph mapped to a printable character below U+FFFF is one character of the text.
    fManager.SelectedGlyphList()->Clear();
    for (int32_t g = 0; g < 300; ++g) {
        // Leaves out glyphs 30 to 39, which are unmapped or hold the special cases above and may
        // take more than one unit. That leaves 30 + 260 = 290 glyphs.
        if (g < 30 || g >= 40) {
            fManager.SelectedGlyphList()->fIntegerList.Add(g);
        }
    }
    ASSERT_EQ(fManager.SelectedGlyphList()->Count(), 290);
    // The 290 selected glyphs would give 290 characters; the text stops at 255.
    EXPECT_EQ(fManager.SelectedGlyphsPreviewText().size(), 255u);
}

// ---- combined properties

TEST_F(FontManagerOpsTest, CombinedPropertiesOfGlyphsAndLayers) {
    Font().Items(5)->SetGlyphNote(u"x");
    Font().Items(6)->SetGlyphNote(u"y");
    Select({5, 6});
    TCombinedGlyphProperties combined = fManager.CalcCombinedGlyphProperties();
    EXPECT_EQ(combined.fNote.fCombined, TCombinedProperty::cpMultiple);
    // When the glyphs disagree the value is left empty, so neither note is shown as if it were the
    // common one.
    EXPECT_EQ(combined.fNote.fValue, u"");
    EXPECT_EQ(combined.fInterpolated.fCombined, TCombinedProperty::cpSame);
    // Both triangles start at x = 0, so their left side bearings agree even though their widths do
    // not.
    EXPECT_EQ(combined.fLSB.fCombined, TCombinedProperty::cpSame);

    // A layer whose advance width target is its value shows the number, whatever the glyph's
    // expression.
    Layer(5)->Metrics()->InitAW(600);
    Layer(5)->Metrics()->SetTargetAW(TExpressionTarget::etValue);
    Font().Items(5)->SetExpressionAW(u"gB0");
    Select({5});
    combined = fManager.CalcCombinedGlyphProperties();
    EXPECT_EQ(combined.fAW.fValStr.fValue, u"600");
    EXPECT_EQ(combined.fAW.fValInt.fValue, 600);
    // Nothing but the target changes; the width 600 and the expression are as before. The same
    // property now shows the expression's text instead of the number.
    Layer(5)->Metrics()->SetTargetAW(TExpressionTarget::etGlyph);
    EXPECT_EQ(fManager.CalcCombinedGlyphProperties().fAW.fValStr.fValue, u"gB0");

    // Across layers one glyph combines both masters' layers.
    TFontMaster* bold = Font().FontMasters()->AddMaster();
    TGlyphLayerMaster* boldLayer = Font().Items(5)->Layers()->ForceMaster(bold, false);
    boldLayer->Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{60, 0, true}, {200, 0, true}, {60, 100, true}}));
    // The triangle from SetUp starts at x = 0 and would hold the left edge there. It has to go
    // before the new one can give a side bearing of 50, against 60 in the other master.
    Layer(5)->Outline()->Elements().Clear();
    Layer(5)->Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{50, 0, true}, {200, 0, true}, {50, 100, true}}));
    // The manager holds a pointer to these settings, so changing the field is enough: the next
    // calculation sees it.
    fSettings.EditAcrossLayers = true;
    combined = fManager.CalcCombinedGlyphProperties();
    EXPECT_EQ(combined.fLSB.fCombined, TCombinedProperty::cpMultiple);
    fSettings.EditAcrossLayers = false;
    combined = fManager.CalcCombinedGlyphProperties();
    // With the setting off, the default master's layer counts alone, and the two bearings give way
    // to its 50.
    EXPECT_EQ(combined.fLSB.fValInt.fValue, 50);
}

// ---- operations with their own undo items

TEST_F(FontManagerOpsTest, ExportOptionsUndoAndRedo) {
    Select({4, 9});
    const std::vector<uint8_t> before = State();
    fManager.ActionGlyphExportChange(1);
    EXPECT_EQ(History().GetCurrentUndoName(), u"Include in Exports");
    // Kind 1 has to put eoNone into the options. The second of the two selected glyphs is looked
    // at, so an operation that stopped after the first would fail.
    EXPECT_TRUE(Font().Items(9)->ExportOptions().Contains(TGlyphExportOption::eoNone));
    ExpectUndoRedo(before);
    // An unknown kind is recorded and changes nothing, undone or not.
    fManager.ActionGlyphExportChange(5);
    // One and not two: ExpectUndoRedo ended with an undo, which took the earlier group off the
    // undo side.
    EXPECT_EQ(History().UndoCount(), 1);
    EXPECT_EQ(State(), before);
    fManager.PerformUndo();
    EXPECT_EQ(State(), before);
}

TEST_F(FontManagerOpsTest, RemovedCodePointsComeBackOnUndo) {
    TIntegerList codepoints;
    // 0x42 belongs to glyph 1 and 0x45 to glyph 4. The unmapped code point below must neither stop
    // the operation nor appear in what undo restores.
    codepoints.Add(0x42);
    codepoints.Add(0x45);
    codepoints.Add(0x3000); // mapped to no glyph
    const std::vector<uint8_t> before = State();
    fManager.DeleteCodepoints(codepoints);
    EXPECT_EQ(History().GetCurrentUndoName(), u"Remove Codepoints");
    EXPECT_EQ(Font().CharacterByCodepoint(0x42), nullptr);
    ExpectUndoRedo(before);
    // The helper has undone the removal, so 0x45 has to be mapped to its old glyph again, 0x45 -
    // 0x41 = 4.
    EXPECT_EQ(Font().CharacterByCodepoint(0x45)->Glyph(), Font().Items(4));
}

TEST_F(FontManagerOpsTest, GlyphNamesGeneratedAndClearedUndoAndRedo) {
    const std::vector<uint8_t> before = State();
    fManager.ClearGlyphNames();
    EXPECT_EQ(History().GetCurrentUndoName(), u"Clear Glyph Names");
    EXPECT_EQ(Font().Items(0)->Name(), u"");
    ExpectUndoRedo(before);
    // The helper left the clearing undone. It is redone here so that names are generated for a
    // font that has none.
    fManager.PerformRedo();
    const std::vector<uint8_t> cleared = State();
    fManager.GenerateGlyphNames();
    EXPECT_EQ(History().GetCurrentUndoName(), u"Generate Glyph Names");
    // Glyph 35 has no code point to take a name from, so its name is made of "glyph" and its
    // index.
    EXPECT_EQ(Font().Items(35)->Name(), u"glyph35");
    ExpectUndoRedo(cleared);
}

TEST_F(FontManagerOpsTest, SortsUndoAndRedo) {
    const std::vector<uint8_t> before = State();
    fManager.SortGlyphs(TGlyphSortBy::gsbName);
    EXPECT_EQ(History().GetCurrentUndoName(), u"Sort Glyphs");
    // "a" sorts before the names that begin with "g", so glyph 36 moves to the front.
    EXPECT_EQ(Font().Items(0)->Name(), u"a");
    ExpectUndoRedo(before);

    // One glyph name a line, trimmed: the named glyphs first in file order, the others as they were;
    // a line naming no glyph counts for nothing.
    const std::string text = (fRoot / "order.txt").string();
    // The first line has spaces before the name and the last a space after it, so both ends are
    // trimmed. The temporary stream closes the file at the end of the statement, before the
    // manager reads it.
    std::ofstream(text) << "  gC0\nnothing\ngA1 \n";
    fManager.PerformSortGlyphsFromFile(Utf8ToUtf16(text));
    EXPECT_EQ(Font().Items(0)->Name(), u"gC0");
    EXPECT_EQ(Font().Items(1)->Name(), u"gA1");
    // gA0 led the font before, so it leads the glyphs that the file does not name.
    EXPECT_EQ(Font().Items(2)->Name(), u"gA0");
    // The same starting state serves all three sorts, since each check ends with the sort undone.
    ExpectUndoRedo(before);

    // A property list, whatever the case of its extension, gives its public.glyphOrder.
    const std::string plist = (fRoot / "lib.PLIST").string();
    std::ofstream(plist)
        << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>public.glyphOrder</key>"
           "<array><string>a</string><string>gB0</string></array></dict></plist>\n";
    // The list names two glyphs; the rest follow in their old order, so gA0 comes third.
    fManager.PerformSortGlyphsFromFile(Utf8ToUtf16(plist));
    EXPECT_EQ(Font().Items(0)->Name(), u"a");
    EXPECT_EQ(Font().Items(1)->Name(), u"gB0");
    EXPECT_EQ(Font().Items(2)->Name(), u"gA0");
    ExpectUndoRedo(before);
}

TEST_F(FontManagerOpsTest, InvertGlyphSelection) {
    Select({0, 2});
    fManager.InvertGlyphSelection();
    // All 40 glyphs but the two that were selected.
    EXPECT_EQ(fManager.SelectedGlyphList()->Count(), kGlyphCount - 2);
    EXPECT_FALSE(fManager.SelectedGlyphList()->GetSelected(2));
    EXPECT_TRUE(fManager.SelectedGlyphList()->GetSelected(1));
}

TEST_F(FontManagerOpsTest, AnchorsAddedMovedAndDeletedUndoAndRedo) {
    // The class is made before the first state is taken, so it is no part of the operation and is
    // still there after an undo.
    TAnchorClass* top = Font().FeatureSet()->AnchorClasses()->CreateClass(u"top");
    TGlyphContainer* glyph = Font().Items(7);
    TGlyphAnchors& anchors = *Font().FeatureSet()->Anchors();
    const std::vector<uint8_t> start = State();

    fManager.AddAnchor(glyph, DefaultMaster(), top, false, 0, 120, 700);
    EXPECT_EQ(History().GetCurrentUndoName(), u"Glyph 7 - Add Anchor");
    // The anchor is looked up by glyph, class and master, and looked up again after later
    // operations, because a replay may replace the object behind the pointer.
    TOTGPOSAnchor* anchor = anchors.FindAnchor(glyph, top, false, 0, DefaultMaster());
    ASSERT_TRUE(IsAnchorValid(anchor));
    EXPECT_EQ(anchor->fXCoord, 120);
    // Adding an anchor also selects it.
    EXPECT_EQ(glyph->AnchorSelection()->Count(), 1);
    ExpectUndoRedo(start);
    // Brings the anchor back after the helper's last undo; the state with it is the starting point
    // for the steps below.
    fManager.PerformRedo();
    const std::vector<uint8_t> added = State();

    // Adding it again only moves it: undo keeps the anchor where it was.
    fManager.AddAnchor(glyph, DefaultMaster(), top, false, 0, 10, 20);
    ExpectUndoRedo(added);

    // A move beyond 16 bits is held at the limit, and undo gives back the old place.
    fManager.ModifyAnchor(glyph, DefaultMaster(), 0, false, 0, 40000, -40000);
    EXPECT_EQ(History().GetCurrentUndoName(), u"Glyph 7 - Modify Anchor");
    anchor = anchors.FindAnchor(glyph, top, false, 0, DefaultMaster());
    EXPECT_EQ(anchor->fXCoord, 32767);
    EXPECT_EQ(anchor->fYCoord, -32768);
    ExpectUndoRedo(added);

    // A missing anchor leaves an empty group.
    const int32_t groups = History().UndoCount();
    fManager.ModifyAnchor(glyph, DefaultMaster(), 0, true, 0, 1, 1);
    EXPECT_EQ(History().UndoCount(), groups + 1);
    EXPECT_EQ(State(), added);
    // Takes the empty group off the undo side again, so the deletion below starts from the added
    // anchor.
    fManager.PerformUndo();

    // DeleteAnchors works on the glyph's selected anchors. Earlier steps have selected some, so
    // the selection is emptied and the wanted anchor added alone.
    glyph->AnchorSelection()->Clear();
    glyph->AnchorSelection()->AddSelection(0, false, 0);
    ASSERT_TRUE(fManager.DeleteAnchors(glyph, DefaultMaster()));
    EXPECT_EQ(History().GetCurrentUndoName(), u"Delete Anchors");
    EXPECT_FALSE(IsAnchorValid(anchors.FindAnchor(glyph, top, false, 0, DefaultMaster())));
    ExpectUndoRedo(added);
    // After the helper's last undo the anchor is back with the height it was added with, not
    // merely present.
    EXPECT_EQ(anchors.FindAnchor(glyph, top, false, 0, DefaultMaster())->fYCoord, 700);

    // A referenced anchor is deleted only when the user agrees.
    anchors.FindAnchor(glyph, top, false, 0, DefaultMaster())->Ref();
    glyph->AnchorSelection()->AddSelection(0, false, 0);
    // The user says no: the call returns false, and no group, not even an empty one, may be left
    // in the history.
    fManager.fOnConfirmDeleteAnchor = [](TGlyphContainer*) { return false; };
    const int32_t count = History().UndoCount();
    EXPECT_FALSE(fManager.DeleteAnchors(glyph, DefaultMaster()));
    EXPECT_EQ(History().UndoCount(), count);
}

TEST_F(FontManagerOpsTest, ExistingGlyphDefinitionsAreDropped) {
    TStringList definitions;
    // The list holds a bare name that exists, a definition of a new glyph, an empty line, another
    // name that exists and a new bare name. A definition is judged by the name before "=", so new1
    // stays although it is built from gA0 and gB0, which both exist.
    for (const char16_t* line : {u"gB0", u"new1=gA0+gB0", u"", u"a", u"new2"}) {
        definitions.Add(line);
    }
    fManager.RemoveExistingGlyphDefinitions(definitions);
    ASSERT_EQ(definitions.Count(), 2);
    EXPECT_EQ(definitions[0], u"new1=gA0+gB0");
    EXPECT_EQ(definitions[1], u"new2");
}

TEST_F(FontManagerOpsTest, GlyphsUsedByColourGlyphsAreNotDeleted) {
    // Glyph 20 uses glyph 4 and glyph 22 uses glyph 5. Two different users are needed to check
    // both the number in the message and that the lowest index is the one named.
    Font().Items(20)->ColorGlyphs()->Add(Font().Items(4), 0);
    Font().Items(22)->ColorGlyphs()->Add(Font().Items(5), 0);
    std::u16string shown;
    // The hook refers to a local variable, so it has to be taken out again before the test ends.
    SetShowMessageDialogHook([&](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
        shown = aText;
        return mrOk;
    });
    Select({4, 5});
    fManager.DeleteSelectedGlyphs();
    SetShowMessageDialogHook({});
    // The refusal comes before an action is built: nothing is reported and the history stays
    // empty.
    EXPECT_TRUE(fSeen.empty());
    EXPECT_EQ(History().UndoCount(), 0);
    EXPECT_EQ(shown,
              u"Can't perform this operation, as one or more glyphs are in use by 2 colored glyphs. First "
              u"referenced glyph has index 20.");
    // Colour glyphs inside the selection do not hold it back.
    Select({4, 5, 20, 22});
    fManager.DeleteSelectedGlyphs();
    EXPECT_EQ(fSeen.size(), 1u);
}

TEST_F(FontManagerOpsTest, AnAnchorReplayWhoseClassIsGoneRaises) {
    TAnchorClassList& classes = *Font().FeatureSet()->AnchorClasses();
    TAnchorClass* top = classes.CreateClass(u"top");
    fManager.AddAnchor(Font().Items(7), DefaultMaster(), top, false, 0, 1, 2);
    // The recorded group refers to a class that no longer exists, so replaying it has nothing to
    // act on.
    classes.RemoveClass(top);
    EXPECT_THROW(fManager.PerformUndo(), EArgumentOutOfRangeException);
    // The failed undo must leave everything as if it had not been tried. The group stays on the
    // undo side and does not move to redo, the history no longer counts itself as replaying, and
    // the font's update count is back at 0, so later edits are not held up by an update that was
    // never closed.
    EXPECT_EQ(History().UndoCount(), 1);
    EXPECT_EQ(History().RedoCount(), 0);
    EXPECT_EQ(History().UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
    EXPECT_EQ(Font().UpdateCount(), 0u);
}

TEST_F(FontManagerOpsTest, TransformStepsAddMissingCharactersAndGlyphs) {
    // These steps run inside an update that the caller opens and closes; the font is checked after
    // it has ended.
    Font().BeginUpdate();
    // 0x41 has a glyph already and adds nothing. 0x3001 has none, so a glyph is added at the end,
    // index 40, and mapped to it.
    fManager.TransformGlyphInsertCharacters(u"0x41,0x3001");
    // gA0 exists and is passed over, new1 is listed twice but added once, and the formula line
    // adds a glyph under the name before "=". Together with the glyph for 0x3001 that makes 3 new
    // ones.
    fManager.TransformGlyphInsertGlyphs(u"gA0\nnew1\nnew1\nx=gA0+gB0", false);
    Font().EndUpdate(true);
    ASSERT_EQ(Font().Count(), kGlyphCount + 3);
    EXPECT_EQ(Font().CharacterByCodepoint(0x3001)->Glyph(), Font().Items(kGlyphCount));
    EXPECT_EQ(Font().Items(kGlyphCount + 1)->Name(), u"new1");
    EXPECT_EQ(Font().Items(kGlyphCount + 2)->Name(), u"x");
    // The steps leave no undo group of their own, so recording the change is up to whoever runs
    // them.
    EXPECT_EQ(History().UndoCount(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
