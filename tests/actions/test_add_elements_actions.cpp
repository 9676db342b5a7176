// Adding elements to layers through the font manager: pasted contours, duplicated elements and imported
// files are appended and become the selection, and one undo step takes exactly them away, giving the
// font back byte for byte; redo adds them again. An SVG drawing is judged against fontTools' own reading
// of the file; a file that cannot be read stops the import and names the file.

#include "actions/outline_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/tracing_settings.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/six_glyph_font.h"
#include "support/temp_folder.h"
#include "support/test_contours.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;

// The import tests rely on this drawing giving four elements, and one of them on its box being 80
// units high, so a change to the file has to be matched there.
const std::filesystem::path kSvgPaths =
    std::filesystem::path(QM_TEST_DATA) / "gen" / "svg_import" / "paths.svg";
// This glyph file has to add exactly one contour for the test at the end to hold.
const std::filesystem::path kGlyphFile =
    std::filesystem::path(QM_TEST_DATA) / "ufo" / "basic.ufo" / "glyphs" / "B_.glif";

// Plain corners with MinY as the smaller value, so that heights can be taken as MaxY - MinY
// without asking which way a rectangle's Top and Bottom run.
struct TBox {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
};

// The tight box of the elements from aFrom on.
TBox BoxFrom(const TOutlineElements& aElements, int32_t aFrom) {
    // The box starts inside out, so the first element replaces all four sides. With no element
    // from aFrom on, it comes back in that state and its width and height are negative.
    TBox box{1e300, 1e300, -1e300, -1e300};
    for (int32_t i = aFrom; i < aElements.Count(); ++i) {
        const TDoubleRect r = aElements[i]->VisualBoundingBox();
        box.MinX = std::min(box.MinX, r.Left);
        box.MaxX = std::max(box.MaxX, r.Right);
        // Top and Bottom both go into the minimum and the maximum, so the result does not depend
        // on which of them is the larger.
        box.MinY = std::min({box.MinY, r.Top, r.Bottom});
        box.MaxY = std::max({box.MaxY, r.Top, r.Bottom});
    }
    return box;
}

// Fixture with a six glyph font inside a real font manager. Tests pick glyphs with Select, run one
// manager action, then look at the elements, the element selection and the bytes of the saved
// project. Message boxes are caught and kept in fMessages, so a test can demand silence or check
// the text.
class AddElements : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        testing::TTempHomeFolderTest::SetUp();
        fMaster = testing::MakeSixGlyphFont(Font());
        // A known cap height: the first import after a reset scales the drawing to it, and the SVG
        // test computes its expected numbers from this 700.
        fMaster->Metrics()->f_cpht = 700;
        fManager.SelectedLayerInstance()->SetLayer(fMaster);
        fManager.SetAppSettings(&fSettings);
        // The hook stands in for the message box, so a failing import cannot stop the run waiting
        // for a click. It records the text and answers No.
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return mrNo;
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and is installed outside it, so it must go
        // before the fixture does.
        SetShowMessageDialogHook({});
        testing::TTempHomeFolderTest::TearDown();
    }
    TFontContainer& Font() { return *fManager.FontContainer(); }
    TGlyphLayerMaster& Layer(int32_t aGlyph) { return *Font().Items(aGlyph)->Layers()->DefaultMaster(); }
    // Looks the elements up again on each call, so a test can go on using it after an undo or redo
    // without holding a reference across the change.
    TOutlineElements& Elements(int32_t aGlyph) { return Layer(aGlyph).Outline()->Elements(); }
    // Copies the selected element indices into a vector, which can be compared with a literal list
    // and is printed when the comparison fails.
    std::vector<int32_t> Selected(int32_t aGlyph) {
        const TElementSelection& selection = *Layer(aGlyph).Selection()->ElementSelection();
        return std::vector<int32_t>(selection.begin(), selection.end());
    }
    // Replaces the glyph selection rather than adding to it. The numbers go straight into the
    // list, in the order given.
    void Select(std::initializer_list<int32_t> aGlyphs) {
        fManager.SelectedGlyphList()->Clear();
        for (int32_t glyph : aGlyphs) {
            fManager.SelectedGlyphList()->fIntegerList.Add(glyph);
        }
    }
    // Saves the whole font as a project. Comparing two such results shows a difference anywhere in
    // the saved data, not just in the glyph under test.
    std::vector<uint8_t> ProjectBytes() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    std::u16string WriteFile(const std::string& aName, const std::string& aText) {
        const std::filesystem::path path = fRoot / aName;
        // Binary mode keeps the line ends as written. The stream is a temporary, closed at the end
        // of the statement, so the file is complete before its path is handed out.
        std::ofstream(path, std::ios::binary) << aText;
        return Utf8ToUtf16(path.string());
    }
    // Perform, then undo, redo and undo again: each undo gives back the bytes from before, the redo
    // those after.
    void ExpectUndoRedoExact(const std::vector<uint8_t>& aBefore) {
        const std::vector<uint8_t> after = ProjectBytes();
        // Without this check an action that did nothing would pass all the comparisons below.
        EXPECT_NE(after, aBefore);
        fManager.PerformUndo(1);
        EXPECT_EQ(ProjectBytes(), aBefore) << "undo";
        fManager.PerformRedo(1);
        EXPECT_EQ(ProjectBytes(), after) << "redo";
        fManager.PerformUndo(1);
        EXPECT_EQ(ProjectBytes(), aBefore) << "undo after redo";
    }

    // The manager is given a pointer to the settings, so they are declared before it and destroyed
    // after it.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    // Set in SetUp; tests change the cap height through it.
    TFontMaster* fMaster = nullptr;
    std::vector<std::u16string> fMessages;
};

TEST_F(AddElements, PastedContoursBecomeTheSelectionAndOneUndoStepTakesThemAway) {
    Select({1});
    ASSERT_EQ(Elements(1).Count(), 1);
    // Element 0 is selected beforehand, so that the expected {1, 2} proves the selection is
    // replaced and not extended.
    Layer(1).Selection()->AddElementSelection(0);
    TOutlineContours contours;
    contours.Add(Make(TBezierCurve::bcQuadraticTTF, {{200, 0, true}, {300, 0, true}, {250, 80, true}}));
    contours.Add(Make(TBezierCurve::bcQuadraticTTF, {{400, 0, true}, {500, 0, true}, {450, 80, true}}));
    const std::vector<uint8_t> before = ProjectBytes();
    const int32_t undo = fManager.UndoRedoRepeat()->UndoCount();

    ASSERT_TRUE(
        fManager.ActionOutlineAddContours(u"Paste", contours, false, false, TSelectionTarget::stActiveLayer));
    // Two contours, but a single step: undoing once has to remove both.
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), undo + 1);
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Paste");
    ASSERT_EQ(Elements(1).Count(), 3);
    EXPECT_EQ(Selected(1), (std::vector<int32_t>{1, 2}));
    // The second contour keeps its place at x = 400, so the order of the list is kept and nothing
    // is moved on the way in.
    EXPECT_EQ(Elements(1)[2]->VisualBoundingBox().Left, 400);
    ExpectUndoRedoExact(before);
    EXPECT_EQ(Elements(1).Count(), 1);
}

TEST_F(AddElements, ContoursOfAnotherGlyphArriveInThePreferredCurveKindAndTheSourceKeepsItsOwn) {
    // With this value the added contour is expected as bcCubicCFF below.
    fSettings.ExchangeOutlineFormat = 3;
    TGlyphLayerMaster& source = Layer(2);
    // The source must start out quadratic, or the conversion checked below would prove nothing.
    ASSERT_EQ(source.Outline()->Elements()[0]->AsPath()->Contour().BezierCurve(),
              TBezierCurve::bcQuadraticTTF);
    Select({1});
    ASSERT_TRUE(fManager.AddContoursToGlyphEx(&source, u"Add Contours"));
    ASSERT_EQ(Elements(1).Count(), 2);
    EXPECT_EQ(Elements(1)[1]->AsPath()->Contour().BezierCurve(), TBezierCurve::bcCubicCFF);
    EXPECT_EQ(source.Outline()->Elements()[0]->AsPath()->Contour().BezierCurve(),
              TBezierCurve::bcQuadraticTTF)
        << "the glyph the contours came from is not converted";
}

TEST_F(AddElements, AnEmptyListAddsNothingButClearsTheSelection) {
    Select({1});
    Layer(1).Selection()->AddElementSelection(0);
    // Declared before the action, which only gets a pointer to it, so the list outlives the
    // action.
    TOutlineElements none(nullptr);
    auto action = CreateAction(&Font(), TActionType::atOutlineAddElements, TSelectionTarget::stActiveLayer);
    // The cast relies on CreateAction having been asked for atOutlineAddElements just above; the
    // two have to be changed together.
    static_cast<TActionOutlineAddElements&>(*action).fOutlineElements = &none;
    action->SetName(u"Add Nothing");
    // An empty list still counts as performed: the call returns true and its visible effect is the
    // cleared selection.
    ASSERT_TRUE(fManager.PerformSelectionAction(*action));
    EXPECT_EQ(Elements(1).Count(), 1);
    EXPECT_TRUE(Selected(1).empty());
    fManager.PerformUndo(1);
    EXPECT_EQ(Elements(1).Count(), 1);
}

TEST_F(AddElements, DuplicatingTwoElementsAppendsTwoMovedCopiesThatUndoRemoves) {
    // A second element at x = 300, away from the first, so that each copy can be told by its left
    // edge.
    Elements(1).AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{300, 0, true}, {400, 0, true}, {300, 90, true}}));
    Select({1});
    Layer(1).Selection()->AddElementSelection(0);
    Layer(1).Selection()->AddElementSelection(1);
    const std::vector<uint8_t> before = ProjectBytes();

    ASSERT_TRUE(fManager.GlyphDuplicateSelectedElements(50, 0));
    ASSERT_EQ(Elements(1).Count(), 4);
    // The originals keep indices 0 and 1 and the copies follow in the same order. Moved by 50, the
    // left edges 0 and 300 become 50 and 350.
    EXPECT_EQ(Selected(1), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Elements(1)[2]->VisualBoundingBox().Left, 50);
    EXPECT_EQ(Elements(1)[3]->VisualBoundingBox().Left, 350);
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Duplicate Elements");
    ExpectUndoRedoExact(before);
    EXPECT_EQ(Elements(1).Count(), 2);
}

TEST_F(AddElements, TheFirstSvgImportAfterAResetFitsTheCapHeightAndLaterImportsKeepTheScale) {
    // fontTools reads the same paths: their box in the drawing's own units.
    const std::string out = testing::RunPythonScript(R"(
import sys
from fontTools.svgLib import SVGPath
from fontTools.pens.boundsPen import BoundsPen
pen = BoundsPen(None)
SVGPath(sys.argv[1]).draw(pen)
print("%r %r %r %r" % pen.bounds)
)",
                                                     {kSvgPaths.string()});
    // Python's %r writes enough digits to read back the same double, so the bounds lose nothing on
    // their way through text.
    std::istringstream words(out);
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    ASSERT_TRUE(words >> xMin >> yMin >> xMax >> yMax) << out;
    // The factor that brings the drawing's height to the cap height. For a height of 80 units it
    // is 700 / 80 = 8.75.
    const double scale = 700 / (yMax - yMin);

    // Asks the next import to choose the scale itself; the import clears the flag again, as
    // checked below.
    fSettings.VectorImageEPSReset = true;
    Select({1});
    const std::vector<uint8_t> before = ProjectBytes();
    ASSERT_TRUE(fManager.ActionOutlineImportFromFiles({Utf8ToUtf16(kSvgPaths.string())}, false, false));
    EXPECT_TRUE(fMessages.empty());
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Import from File");
    ASSERT_EQ(Elements(1).Count(), 5);
    EXPECT_EQ(Selected(1), (std::vector<int32_t>{1, 2, 3, 4}));
    // Starting at 1 leaves out the element the glyph had before the import.
    TBox box = BoxFrom(Elements(1), 1);
    EXPECT_NEAR(box.MaxY - box.MinY, 700, 1e-6);
    // The width follows the scale found from the height, so the drawing keeps its proportions.
    EXPECT_NEAR(box.MaxX - box.MinX, (xMax - xMin) * scale, 1e-6);
    // The lower left corner of the drawing's box is expected at the origin, wherever it lay in the
    // file.
    EXPECT_NEAR(box.MinX, 0, 1e-9);
    EXPECT_NEAR(box.MinY, 0, 1e-9);
    EXPECT_FALSE(fSettings.VectorImageEPSReset);
    // The chosen scale is stored as pixels per em. At a scale of 8.75, a font of 1000 units per em
    // would store about 114.3.
    EXPECT_NEAR(fSettings.VectorImageEPSPixelsPerEm, Font().GlobalMetrics()->fUnitsPerEm / scale, 1e-9);

    // The next import, with the cap height changed meanwhile, keeps the scale fixed by the first.
    fMaster->Metrics()->f_cpht = 500;
    // Taken after the cap height was changed to 500, so that undoing the second import is compared
    // with a font that has the same metrics.
    const std::vector<uint8_t> afterFirst = ProjectBytes();
    Select({2});
    ASSERT_TRUE(fManager.ActionOutlineImportFromFiles({Utf8ToUtf16(kSvgPaths.string())}, false, false));
    box = BoxFrom(Elements(2), 1);
    // A fresh fit would give 500 here; 700 shows the stored scale was used.
    EXPECT_NEAR(box.MaxY - box.MinY, 700, 1e-6);

    fManager.PerformUndo(1);
    EXPECT_EQ(ProjectBytes(), afterFirst);
    // The bytes in before were saved with a cap height of 700. The change to 500 was made
    // directly, outside the undo history, so it has to be put back by hand.
    fMaster->Metrics()->f_cpht = 700;
    // With the second import undone, the first one is the newest step again, and this checks it.
    ExpectUndoRedoExact(before);
}

TEST_F(AddElements, WithoutACapHeightTheResetKeepsTheDrawingsOwnScale) {
    // Fitting to a cap height of 0 would give a scale of 0, so the import has to fall back on the
    // stored pixels per em.
    fMaster->Metrics()->f_cpht = 0;
    fSettings.VectorImageEPSReset = true;
    fSettings.VectorImageEPSPixelsPerEm = 1000;
    Select({1});
    ASSERT_TRUE(fManager.ActionOutlineImportFromFiles({Utf8ToUtf16(kSvgPaths.string())}, false, false));
    ASSERT_EQ(Elements(1).Count(), 5);
    const TBox box = BoxFrom(Elements(1), 1);
    // Not flattened to a point: the drawing's 80 units keep the scale of 1000 pixels per em.
    EXPECT_NEAR(box.MaxY - box.MinY, 80 * Font().GlobalMetrics()->fUnitsPerEm / 1000.0, 1e-6);
}

TEST_F(AddElements, OneFilePerLayerPassesOverTheFileOfASkippedLayer) {
    // Writes an SVG holding one square of the given side, so the size of an imported element tells
    // which file it came from.
    auto square = [&](const std::string& aName, int aSide) {
        return WriteFile(aName,
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><rect "
                         "x=\"0\" y=\"0\" width=\"" +
                             std::to_string(aSide) + "\" height=\"" + std::to_string(aSide) + "\"/></svg>");
    };
    const std::vector<std::u16string> files = {square("a.svg", 10), square("b.svg", 20), square("c.svg", 30)};
    // Glyph 2 is left without any layer, so there is nothing to import b.svg into.
    Font().Items(2)->Layers()->Clear();
    Select({1, 2, 4});
    // The first flag asks for one file per layer: a.svg belongs to glyph 1, b.svg to glyph 2 and
    // c.svg to glyph 4.
    ASSERT_TRUE(fManager.ActionOutlineImportFromFiles(files, true, false));
    ASSERT_EQ(Elements(1).Count(), 2);
    ASSERT_EQ(Elements(4).Count(), 2);
    const TBox first = BoxFrom(Elements(1), 1);
    const TBox third = BoxFrom(Elements(4), 1);
    // Comparing the widths cancels the import scale: 30 / 10 = 3. Had glyph 4 received b.svg in
    // place of the skipped layer, the result would be 2.
    EXPECT_NEAR((third.MaxX - third.MinX) / (first.MaxX - first.MinX), 3, 1e-9) << "files 1 and 3";
}

TEST_F(AddElements, AFileThatCannotBeReadStopsTheImportAndNamesTheFile) {
    const std::u16string bad = WriteFile("bad.eps", "%!PS-Adobe-3.0 EPSF-3.0\nnothing here\n");
    Select({1});
    // The call returns true even though the file fails; the failure shows only in the message and
    // in what was not added.
    ASSERT_TRUE(fManager.ActionOutlineImportFromFiles({bad, Utf8ToUtf16(kSvgPaths.string())}, false, false));
    EXPECT_EQ(Elements(1).Count(), 1) << "the drawing after the failed file is not imported either";
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_NE(fMessages[0].find(bad), std::u16string::npos) << Utf16ToUtf8(fMessages[0]);
    EXPECT_NE(fMessages[0].find(u"Vector data format is either not valid or contains unsupported features."),
              std::u16string::npos)
        << Utf16ToUtf8(fMessages[0]);

    // Emptied so that the count below covers the second import alone.
    fMessages.clear();
    const std::u16string missing = Utf8ToUtf16((fRoot / "missing.png").string());
    ASSERT_TRUE(fManager.ActionOutlineImportFromFiles({missing}, false, false));
    EXPECT_EQ(Elements(1).Count(), 1);
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_NE(fMessages[0].find(missing), std::u16string::npos) << Utf16ToUtf8(fMessages[0]);
}

TEST_F(AddElements, ACancelledTracingDialogFailsThePictureWithoutAMessage) {
    std::vector<std::u16string> asked;
    // Returning nullopt is how the hook says that the dialog was cancelled.
    SetShowTracingDialogHook([&](const std::u16string& aFile) -> std::optional<TTracingDialogResult> {
        asked.push_back(aFile);
        return std::nullopt;
    });
    Select({1});
    // No such picture is ever written. As no message is expected either, the cancelled dialog must
    // end the import before a missing file is reported.
    const std::u16string picture = Utf8ToUtf16((fRoot / "photo.png").string());
    ASSERT_TRUE(
        fManager.ActionOutlineImportFromFiles({picture, Utf8ToUtf16(kSvgPaths.string())}, false, true));
    // The hook refers to the local list asked, so it must be removed before the test returns.
    SetShowTracingDialogHook({});
    // Asked once, for the picture alone.
    EXPECT_EQ(asked, std::vector<std::u16string>{picture});
    EXPECT_TRUE(fMessages.empty());
    EXPECT_EQ(Elements(1).Count(), 1) << "nothing of the files after it either";
}

TEST_F(AddElements, AGlyphFileAddsItsContours) {
    Select({1});
    ASSERT_TRUE(fManager.ActionOutlineImportFromFiles({Utf8ToUtf16(kGlyphFile.string())}, false, false));
    EXPECT_TRUE(fMessages.empty());
    ASSERT_EQ(Elements(1).Count(), 2);
    EXPECT_EQ(Selected(1), (std::vector<int32_t>{1}));
    fManager.PerformUndo(1);
    EXPECT_EQ(Elements(1).Count(), 1);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
