// The glyph edit controller on real fonts, judged by fontTools: the centre-and-zoom fit of DejaVu Sans
// "a" in a 800 x 600 window, a one-point move of "a" through the selection helper (exported, only that
// point differs from an unedited export; undo gives the glyph's project stream back byte for byte,
// redo the move), and "a" of Inter at wght 550, slnt 0: an interpolated layer that is no master, within
// half a unit of fontTools' instancer, on which an edit of the active layer records nothing.

#include "glyph_edit_fixture.h"

#include "document/project.h"
#include "document/project_settings_records.h"
#include "fontio/sfnt_importer.h"
#include "geometry/outline_contours.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/layer_selection.h"
#include "rtl/strings.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "ui/glyphedit/drag_data.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Drives the glyph window's controller over fonts installed on the system and compares the results
// with what fontTools reads from the same files. A test loads a font through the importer, points
// the controller at a layer and a glyph, then acts through the controller's mouse calls or
// directly through the selection helper. Results come back by three paths: the live layer, the
// undo list, and a font exported to a temporary file that a Python script reads. The base layer is
// chosen before the glyph where a test needs a certain layer, and the plain export is made before
// the edit it is compared with.
constexpr char kInterVariablePath[] = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

// Bundles settings, font manager, importer and fake window for one test. The importer stays alive
// after loading because Export hands it to the exporter together with the edited font.
class TOracleDocument {
public:
    // The import comes before the window, so the window is built on a manager whose container
    // already holds the font. A failed import is not reported here; the tests notice it through
    // their own assertions on glyphs and layers.
    explicit TOracleDocument(const char* aPath) : fImporter(fManager.FontContainer()) {
        fImporter.ImportFromFile(Utf8ToUtf16(aPath));
        fManager.SetAppSettings(&fSettings);
        fWindow = std::make_unique<qm::testing::TFakeGlyphWindow>(fManager);
    }
    // The window was built on fManager, so it has to go first. The explicit reset keeps that order
    // even if the members below are rearranged.
    ~TOracleDocument() { fWindow.reset(); }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TControllerGlyph& Controller() { return fWindow->Controller(); }
    int32_t GlyphOf(int32_t aGlyphId) { return aGlyphId; }
    // Serialises one glyph in the project format. Comparing two of these streams checks whatever
    // the format stores for the glyph, not just the coordinates a test thinks of.
    std::vector<uint8_t> GlyphStream(int32_t aGlyph) {
        TMemoryStream stream;
        Font().Items(aGlyph)->SaveGlyphToStreamQM14(stream);
        return stream.ToBytes();
    }
    // Writes the font in its present state, edits included, and returns the path. The process id
    // keeps parallel test runs apart, while aName has to differ between two exports of one
    // process, or the second overwrites the first. The stream closes on return, so the file is
    // complete when the script opens it. Removing it is up to the caller.
    std::filesystem::path Export(const std::string& aName) {
        const std::vector<uint8_t> bytes = qm::testing::ExportImportedFont(fImporter, Font());
        const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                           ("qm-ctrl-" + std::to_string(::getpid()) + "-" + aName + ".ttf");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Declaration order matters: fImporter is initialised from fManager.FontContainer(), so
    // fManager has to stand before it, and fSettings, whose address the manager is given, is
    // destroyed after the manager.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    TOpenTypeImporter fImporter;
    std::unique_ptr<qm::testing::TFakeGlyphWindow> fWindow;
};

// Flattens the script's output into one list, so line breaks are lost and the tests address values
// by position. Output of "2 3" followed by "7 8 9" becomes five numbers, with the 7 at index 2.
std::vector<double> Numbers(const std::string& aText) {
    std::vector<double> numbers;
    for (const std::string& line : qm::testing::OracleOutputLines(aText)) {
        for (double value : qm::testing::OracleNumbers(line)) {
            numbers.push_back(value);
        }
    }
    return numbers;
}

// The points of the layer's contours, in glyf order.
std::vector<TCoordinatePoint> LayerPoints(TGlyphLayerNew* aLayer) {
    std::vector<TCoordinatePoint> points;
    TOutlineElements& elements = aLayer->Outline()->Elements();
    for (int32_t e = 0; e < elements.Count(); ++e) {
        // Elements that are not paths yield null here and are skipped, so they add no points to
        // the list.
        if (TOutlinePath* path = elements[e]->AsPath()) {
            for (int32_t i = 0; i < path->Contour().Count(); ++i) {
                points.push_back(path->Contour().Items(i)->Coordinate);
            }
        }
    }
    return points;
}

TEST(ControllerGlyphOracle, CentringDejaVuAFitsItsBoundsAndTheWindowsClippingMetrics) {
    const std::vector<double> v = Numbers(qm::testing::RunPythonScript(R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
glyf = font['glyf']
a = glyf['a']
a.recalcBounds(glyf)
print(font.getGlyphID('a'), a.xMin, a.xMax, a.yMin, a.yMax, font['OS/2'].usWinAscent, font['OS/2'].usWinDescent)
)",
                                                                       {qm::testing::kDejaVuSansPath}));
    // The script prints seven values in a fixed order: glyph id, xMin, xMax, yMin, yMax,
    // usWinAscent, usWinDescent. Stopping here on any other count keeps the indexing below within
    // bounds.
    ASSERT_EQ(v.size(), 7u);
    TOracleDocument doc(qm::testing::kDejaVuSansPath);
    // The id comes from fontTools, so this lookup relies on the container holding the glyphs in
    // the font's own order.
    doc.Controller().SetGlyphContainer(doc.Font().Items(static_cast<int32_t>(v[0])));
    ASSERT_NE(doc.Controller().ActiveLayer(), nullptr);
    doc.Controller().CenterAndZoomGlyph();

    // The fitted height is the union of the ink and the clipping metrics, so a glyph reaching
    // beyond either still fits. usWinDescent counts downwards as a positive number, hence the
    // minus sign in the next line.
    const double top = std::max(v[4], v[5]);
    const double bottom = std::min(v[3], -v[6]);
    EXPECT_EQ(top - bottom, 2384);
    // The smaller of the two ratios wins, so the box fits in both directions, and 0.92 leaves a
    // margin of 8 percent along the deciding one.
    const double expected = 0.92 * std::min(800 / (v[2] - v[1]), 600 / (top - bottom));
    // Here the height decides: 0.92 * 600 / 2384 is about 0.2315. Together with the next check
    // this shows that the width ratio was the larger one and that the fit did not use it.
    EXPECT_FLOAT_EQ(doc.Controller().ActualZoomFactor(), static_cast<float>(0.92 * 600 / 2384));
    EXPECT_FLOAT_EQ(doc.Controller().ActualZoomFactor(), static_cast<float>(expected));
    // The centre of the fitted box lies in the middle of the surface, to a pixel (and the ink box to
    // fontTools' point box).
    const double pixel = 1 / doc.Controller().ActualZoomFactor();
    // The window measures 800 x 600, so (400, 300) is its middle. One pixel is about 4.3 units at
    // this zoom, which makes the horizontal tolerance about 8.6 units and the vertical one 4.3.
    EXPECT_NEAR(doc.fWindow->fView.CanvasToUnitsX(400), (v[1] + v[2]) / 2, 2 * pixel);
    EXPECT_NEAR(doc.fWindow->fView.CanvasToUnitsY(300), (top + bottom) / 2, pixel);
    EXPECT_TRUE(doc.Controller().AutoCenterAndZoomGlyph);
}

TEST(ControllerGlyphOracle, MovingOnePointOfDejaVuAChangesThatPointAloneAndUndoesByteForByte) {
    TOracleDocument doc(qm::testing::kDejaVuSansPath);
    const int32_t a = doc.Font().GlyphIndexByName(u"a");
    ASSERT_GE(a, 0);
    // Exported before anything is edited, through the same exporter as the later file, so
    // differences caused by import and export alone cancel out of the comparison.
    const std::filesystem::path plain = doc.Export("plain");
    // The default master is chosen before the glyph is set, so the active layer becomes a master
    // layer, which is the kind that accepts edits.
    doc.Controller().BaseLayerInstance()->SetLayer(doc.Font().FontMasters()->DefaultMaster());
    doc.Controller().SetGlyphContainer(doc.Font().Items(a));
    TGlyphLayerNew* layer = doc.Controller().ActiveLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(doc.Controller().ActiveLayerEditable());
    // The first on-curve point of the second contour.
    TOutlinePath* path = layer->Outline()->Elements()[1]->AsPath();
    ASSERT_NE(path, nullptr);
    int32_t index = 0;
    // The search has no upper bound and relies on the contour having an on-curve point.
    while (!path->Contour().Items(index)->OnCurve) {
        ++index;
    }
    // In glyf order the points are numbered through all contours, so the first contour's count is
    // added. With 10 points there and index 2 in the second contour, the flat index would be 12.
    const int32_t flat = layer->Outline()->Elements()[0]->AsPath()->Contour().Count() + index;
    // A copy, because the move changes the point in place and the old position is still needed for
    // the expected values.
    const TCoordinatePoint at = path->Contour().Items(index)->Coordinate;
    const std::vector<uint8_t> before = doc.GlyphStream(a);

    doc.Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    // The pointer has to survive the mode change, because the selection below is put on this layer
    // while the helper moves what is selected on the controller's active one.
    ASSERT_EQ(doc.Controller().ActiveLayer(), layer) << "a master layer is the glyph's own";
    layer->Selection()->AddPointSelection(1, index);
    doc.fWindow->fSelection.GlyphMoveSelectedPoints(7, -5, {});
    EXPECT_EQ(doc.fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Move Points");
    const std::vector<uint8_t> moved = doc.GlyphStream(a);
    // Without a real difference here, the undo check at the end would pass even if undo did
    // nothing.
    ASSERT_NE(moved, before);

    const std::filesystem::path edited = doc.Export("edited");
    // The script prints both point counts, then five numbers for a point that differs: index, old
    // x and y, new x and y. One changed point therefore gives 2 + 5 = 7 numbers, none gives 2 and
    // two give 12. The counts are compared separately because zip stops at the shorter list and
    // would hide added points.
    const std::vector<double> diff = Numbers(qm::testing::RunPythonScript(R"(
import sys
from fontTools.ttLib import TTFont
def points(path):
    font = TTFont(path)
    glyf = font['glyf']
    return list(glyf['a'].getCoordinates(glyf)[0])
plain, edited = points(sys.argv[1]), points(sys.argv[2])
print(len(plain), len(edited))
for i, (p, e) in enumerate(zip(plain, edited)):
    if p != e:
        print(i, p[0], p[1], e[0], e[1])
)",
                                                                          {plain.string(), edited.string()}));
    // The files are removed before the assertions, since a failing ASSERT leaves the test at once
    // and would leave them behind.
    std::filesystem::remove(plain);
    std::filesystem::remove(edited);
    ASSERT_EQ(diff.size(), 7u) << "one point differs";
    EXPECT_EQ(diff[0], diff[1]);
    EXPECT_EQ(diff[2], flat);
    EXPECT_EQ(diff[3], at.X);
    EXPECT_EQ(diff[4], at.Y);
    EXPECT_EQ(diff[5], at.X + 7);
    EXPECT_EQ(diff[6], at.Y - 5);

    doc.fManager.PerformUndo(1);
    EXPECT_EQ(doc.GlyphStream(a), before);
    doc.fManager.PerformRedo(1);
    EXPECT_EQ(doc.GlyphStream(a), moved);
}

TEST(ControllerGlyphOracle, InterAtWeight550IsAnInterpolatedLayerThatEditsLeaveAlone) {
    const std::string out = qm::testing::RunPythonScript(R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
font = TTFont(sys.argv[1])
gid = font.getGlyphID(font.getBestCmap()[0x61])
instance = instancer.instantiateVariableFont(font, {"wght": 550, "slnt": 0})
glyf = instance['glyf']
name = instance.getGlyphOrder()[gid]
print(gid)
for x, y in glyf[name].getCoordinates(glyf)[0]:
    print(x, y)
)",
                                                         {kInterVariablePath});
    const std::vector<double> v = Numbers(out);
    // At least the glyph id and one point are needed. After the id the numbers come in pairs, with
    // x of point i at 1 + 2 * i and y at 2 + 2 * i.
    ASSERT_GE(v.size(), 3u);
    TOracleDocument doc(kInterVariablePath);
    TVariationAxes* axes = doc.Font().VariationAxes();
    ASSERT_NE(axes, nullptr);
    TVarTuple location;
    for (int32_t i = 0; i < axes->Count(); ++i) {
        TVariationAxis* axis = axes->Axes(i);
        // The tuple takes one coordinate per axis, in the font's axis order, already normalised.
        // The user value is 550 for wght and 0 for whatever other axis the font has, which matches
        // the location given to the instancer.
        location.Add(axis->AxisTag == Tag("wght") ? axis->UserToNormalized(550) : axis->UserToNormalized(0));
    }
    doc.Controller().BaseLayerInstance()->SetInstance(location);
    doc.Controller().SelectGlyph(doc.Font().Items(static_cast<int32_t>(v[0])));
    TGlyphLayerNew* layer = doc.Controller().ActiveLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(doc.Controller().ActiveLayerIsMaster());
    EXPECT_FALSE(doc.Controller().ActiveLayerEditable());
    EXPECT_EQ(doc.Controller().ActiveLayerMaster(), nullptr);

    const std::vector<TCoordinatePoint> points = LayerPoints(layer);
    // Checked before the loop, which indexes v by the layer's points. With 30 points the script
    // would have printed 61 numbers.
    ASSERT_EQ(points.size() * 2, v.size() - 1);
    for (size_t i = 0; i < points.size(); ++i) {
        // The instancer rounds glyf coordinates to whole units, while the interpolated layer may
        // hold fractions, so up to half a unit of difference is expected.
        EXPECT_NEAR(points[i].X, v[1 + 2 * i], 0.5) << i;
        EXPECT_NEAR(points[i].Y, v[2 + 2 * i], 0.5) << i;
    }

    // Taken as a baseline instead of assuming an empty undo list; both attempts below have to
    // leave it unchanged.
    const int32_t undo = doc.fManager.UndoRedoRepeat()->UndoCount();
    // A drag on a point of the instance selects it and moves nothing.
    doc.Controller().CenterAndZoomGlyph();
    doc.Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    {
        // The layer is fetched from the controller again because the mode change may have replaced
        // the one held in layer. The enclosing block keeps path from being used after the next
        // replacement.
        TOutlinePath* path = doc.Controller().ActiveLayer()->Outline()->Elements()[0]->AsPath();
        const TCoordinatePoint at = path->Contour().Items(0)->Coordinate;
        const int32_t x =
            static_cast<int32_t>(std::lround(doc.fWindow->fView.UnitsToCanvasX(static_cast<float>(at.X))));
        const int32_t y =
            static_cast<int32_t>(std::lround(doc.fWindow->fView.UnitsToCanvasY(static_cast<float>(at.Y))));
        const TShiftState held{TShiftStateItem::ssLeft};
        doc.Controller().MouseDown(TMouseButton::mbLeft, held, x, y);
        EXPECT_EQ(doc.Controller().GlyphMode(), TGlyphMode::GM_MovePointsStart);
        doc.Controller().MouseMove(held, x + 10, y);
        // The pointer is now 50 pixels from the press (40 across, 30 up or down), so the missing
        // drag is not a matter of too short a movement. On a master the mode would go on to
        // GM_MovePointsStarted.
        doc.Controller().MouseMove(held, x + 40, y - 30);
        EXPECT_EQ(doc.Controller().GlyphMode(), TGlyphMode::GM_MovePointsStart) << "no drag off the masters";
        doc.Controller().MouseUp(TMouseButton::mbLeft, {}, x + 40, y - 30);
        EXPECT_EQ(doc.Controller().GlyphMode(), TGlyphMode::GM_None);
        // The press still selects the point; what is refused is the move, so both the undo count
        // and the coordinates stay as they were.
        EXPECT_TRUE(doc.Controller().ActiveLayer()->Selection()->PointSelectionExists(0, 0));
        EXPECT_EQ(doc.fManager.UndoRedoRepeat()->UndoCount(), undo);
        EXPECT_EQ(LayerPoints(doc.Controller().ActiveLayer()), points);
        doc.Controller().ActiveLayer()->Selection()->ClearSelections();
    }
    // The mode change refreshes the window, which makes the interpolated layer anew.
    doc.Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    doc.Controller().ActiveLayer()->Selection()->AddPointSelection(0, 0);
    // The second attempt bypasses the mouse handling and calls the helper directly, so the helper
    // itself has to refuse a layer that is no master.
    doc.fWindow->fSelection.GlyphMoveSelectedPoints(9, 9, {});
    EXPECT_EQ(doc.fManager.UndoRedoRepeat()->UndoCount(), undo);
    EXPECT_EQ(LayerPoints(doc.Controller().ActiveLayer()), points);
}

TEST(ControllerGlyphOracle, DraggingAnOnCurvePointOfDejaVuARecordsOneMoveAtTheRelease) {
    TOracleDocument doc(qm::testing::kDejaVuSansPath);
    const int32_t a = doc.Font().GlyphIndexByName(u"a");
    ASSERT_GE(a, 0);
    const std::filesystem::path plain = doc.Export("drag-plain");
    doc.Controller().BaseLayerInstance()->SetLayer(doc.Font().FontMasters()->DefaultMaster());
    doc.Controller().SetGlyphContainer(doc.Font().Items(a));
    doc.Controller().CenterAndZoomGlyph();
    doc.Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    TGlyphLayerNew* layer = doc.Controller().ActiveLayer();
    ASSERT_NE(layer, nullptr);
    // The first on-curve point of the first contour.
    TOutlinePath* path = layer->Outline()->Elements()[0]->AsPath();
    int32_t index = 0;
    while (!path->Contour().Items(index)->OnCurve) {
        ++index;
    }
    const TCoordinatePoint at = path->Contour().Items(index)->Coordinate;
    const int32_t x =
        static_cast<int32_t>(std::lround(doc.fWindow->fView.UnitsToCanvasX(static_cast<float>(at.X))));
    const int32_t y =
        static_cast<int32_t>(std::lround(doc.fWindow->fView.UnitsToCanvasY(static_cast<float>(at.Y))));
    const int32_t undo = doc.fManager.UndoRedoRepeat()->UndoCount();
    const TShiftState held{TShiftStateItem::ssLeft};
    doc.Controller().MouseDown(TMouseButton::mbLeft, held, x, y);
    // The offsets count from the press and do not add up: step 1 is at (3, -2) and step 10 at (30,
    // -20), the place of the release. Painting between the moves checks that redrawing in mid-drag
    // records no undo step either.
    for (int32_t step = 1; step <= 10; ++step) {
        doc.Controller().MouseMove(held, x + 3 * step, y - 2 * step);
        doc.Controller().PaintTheGlyph();
        EXPECT_EQ(doc.fManager.UndoRedoRepeat()->UndoCount(), undo);
    }
    ASSERT_EQ(doc.Controller().GlyphMode(), TGlyphMode::GM_MovePointsStarted);
    // Read while the gesture is still running, since the release ends it. The exported font is
    // later compared with exactly this displacement.
    const TPoint diff = doc.Controller().DragData()->DiffUnits();
    doc.Controller().MouseUp(TMouseButton::mbLeft, {}, x + 30, y - 20);
    EXPECT_EQ(doc.fManager.UndoRedoRepeat()->UndoCount(), undo + 1);
    EXPECT_EQ(doc.fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Move Points");
    // The drag starts at the point itself, not at the pixel pressed.
    EXPECT_NEAR(diff.X, doc.fWindow->fView.CanvasToUnitsX(static_cast<float>(x + 30)) - at.X, 1.0);
    // Mouse positions are whole pixels of about 4.3 units, so the pressed pixel may lie some 2
    // units off the point. A tolerance of 1 unit leaves room for rounding the displacement, but
    // not for a drag measured from a pixel that far off.
    EXPECT_NEAR(diff.Y, doc.fWindow->fView.CanvasToUnitsY(static_cast<float>(y - 20)) - at.Y, 1.0);

    const std::filesystem::path edited = doc.Export("drag-edited");
    // This script prints index, dx and dy for a point that differs, so one moved point gives 2 + 3
    // = 5 numbers.
    const std::vector<double> v = Numbers(qm::testing::RunPythonScript(R"(
import sys
from fontTools.ttLib import TTFont
def points(path):
    font = TTFont(path)
    glyf = font['glyf']
    return list(glyf['a'].getCoordinates(glyf)[0])
plain, edited = points(sys.argv[1]), points(sys.argv[2])
print(len(plain), len(edited))
for i, (p, e) in enumerate(zip(plain, edited)):
    if p != e:
        print(i, e[0] - p[0], e[1] - p[1])
)",
                                                                       {plain.string(), edited.string()}));
    std::filesystem::remove(plain);
    std::filesystem::remove(edited);
    ASSERT_EQ(v.size(), 5u) << "one point differs";
    EXPECT_EQ(v[0], v[1]);
    // No offset is added, because the point belongs to the first contour, where the index in the
    // contour and in the glyph agree.
    EXPECT_EQ(v[2], index);
    EXPECT_EQ(v[3], diff.X);
    EXPECT_EQ(v[4], diff.Y);
}

TEST(ControllerGlyphOracle, AnAnchorOfDejaVuAIsGrabbedBeforeTheOutlineAndShiftTogglesIt) {
    TOracleDocument doc(qm::testing::kDejaVuSansPath);
    const int32_t a = doc.Font().GlyphIndexByName(u"a");
    ASSERT_GE(a, 0);
    doc.Controller().BaseLayerInstance()->SetLayer(doc.Font().FontMasters()->DefaultMaster());
    doc.Controller().SetGlyphContainer(doc.Font().Items(a));
    doc.Controller().CenterAndZoomGlyph();
    doc.Controller().SetSelectionMode(TElementSelectionMode::smPoint);
    TGlyphLayerNew* layer = doc.Controller().ActiveLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(doc.Font().FeatureSet(), nullptr);
    TGlyphAnchors* anchors = doc.Font().FeatureSet()->Anchors();
    ASSERT_NE(anchors, nullptr);
    TAnchorSelection all;
    // The rectangle is far larger than the glyph and serves to find whatever anchors the layer
    // has. The test takes the first, so it depends on no particular anchor class.
    ASSERT_TRUE(anchors->AnchorsInRectangle(layer, {-5000, -5000, 5000, 5000}, &all));
    const TAnchorSelectionItem item = all.Items(0);
    // An anchor is identified by its class, the mark flag and the component index; the base layer
    // then picks the coordinates that belong to the layer on screen.
    const TOTGPOSAnchor* anchor = anchors->FindAnchor(doc.Font().Items(a), item.AnchorClassIndex, item.Mark,
                                                      item.ComponentIndex, layer->BaseLayer());
    ASSERT_NE(anchor, nullptr);
    const int32_t x = static_cast<int32_t>(
        std::lround(doc.fWindow->fView.UnitsToCanvasX(static_cast<float>(anchor->fXCoord))));
    const int32_t y = static_cast<int32_t>(
        std::lround(doc.fWindow->fView.UnitsToCanvasY(static_cast<float>(anchor->fYCoord))));
    TAnchorSelection* selection = layer->Selection()->AnchorSelection();
    ASSERT_NE(selection, nullptr);
    const TShiftState held{TShiftStateItem::ssLeft};
    doc.Controller().MouseDown(TMouseButton::mbLeft, held, x, y);
    EXPECT_EQ(doc.Controller().GlyphMode(), TGlyphMode::GM_MoveAnchorStart);
    // Exact equality is meant: the start is the anchor's own coordinate, not the rounded pixel
    // converted back to units.
    EXPECT_EQ(doc.Controller().DragData()->PointStartUnits().X, anchor->fXCoord) << "the drag starts on it";
    EXPECT_EQ(doc.Controller().DragData()->PointStartUnits().Y, anchor->fYCoord);
    // Released where it was pressed, so this is a plain click, which leaves the anchor selected
    // and no outline point with it.
    doc.Controller().MouseUp(TMouseButton::mbLeft, {}, x, y);
    EXPECT_EQ(doc.Controller().GlyphMode(), TGlyphMode::GM_None);
    ASSERT_EQ(selection->Count(), 1);
    EXPECT_EQ(layer->Selection()->PointSelection()->Count(), 0);

    const TShiftState shifted{TShiftStateItem::ssLeft, TShiftStateItem::ssShift};
    doc.Controller().MouseDown(TMouseButton::mbLeft, shifted, x, y);
    // The Shift press takes the selected anchor out of the selection, so there is nothing to drag,
    // and GM_DUMMY holds until the release.
    EXPECT_EQ(doc.Controller().GlyphMode(), TGlyphMode::GM_DUMMY);
    doc.Controller().MouseUp(TMouseButton::mbLeft, {TShiftStateItem::ssShift}, x, y);
    EXPECT_EQ(doc.Controller().GlyphMode(), TGlyphMode::GM_None);
    EXPECT_EQ(selection->Count(), 0);

    // Hidden anchors are not grabbed.
    doc.fManager.Project()->Anchors()->SetVisible(false);
    // Same pixel and buttons as the first press, so visibility is what makes the difference. The
    // mode is just required to be another one, as the outline under the pixel may answer instead.
    doc.Controller().MouseDown(TMouseButton::mbLeft, held, x, y);
    EXPECT_NE(doc.Controller().GlyphMode(), TGlyphMode::GM_MoveAnchorStart);
    doc.Controller().MouseUp(TMouseButton::mbLeft, {}, x, y);
    EXPECT_EQ(selection->Count(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
