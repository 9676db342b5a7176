// The outline actions judged by fontTools on DejaVu Sans: the transform of every simple glyph by a
// rotation, a skew and a scale with a translation against fontTools' TransformPointPen, point by point;
// and the instructions a point move takes out of "a" and of the glyphs using it, given back by undo
// exactly as fontTools reads them from the file.

#include "actions/outline_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Holds DejaVu Sans imported into a font manager, with the default master as the active layer, so
// that actions for the active layer reach the outlines just read from the file. Both tests build
// their own instance, so edits in one cannot reach the other.
class TOracleDoc {
public:
    TOracleDoc() {
        TOpenTypeImporter importer(fManager.FontContainer());
        importer.ImportFromFile(Utf8ToUtf16(testing::kDejaVuSansPath));
        fManager.SetAppSettings(&fSettings);
        fManager.SelectedLayerInstance()->SetLayer(Font().FontMasters()->DefaultMaster());
    }
    TFontContainer& Font() { return *fManager.FontContainer(); }
    TGlyphLayerMaster* Layer(int32_t aGlyph) { return Font().Items(aGlyph)->Layers()->DefaultMaster(); }
    std::vector<uint8_t> ProjectBytes() {
        // The project stream is taken as the full picture of the font: two equal byte vectors
        // count as the same state.
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    std::string InstructionsHex(int32_t aGlyph) {
        TMemoryStream stream;
        Layer(aGlyph)->Outline()->SaveHintingDataToStream(stream);
        std::string hex;
        // The first four bytes are left out and the rest becomes lowercase hex, the form Python's
        // hex() gives. A stream of four bytes or fewer yields an empty string, which matches what
        // the script prints for a glyph without a program.
        for (int64_t i = 4; i < stream.Size(); ++i) {
            static const char* digits = "0123456789abcdef";
            hex += digits[stream.Memory()[i] >> 4];
            hex += digits[stream.Memory()[i] & 15];
        }
        return hex;
    }

    // Declared before the manager, which is given a pointer to it: members are destroyed in
    // reverse order, so the settings outlive the manager.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
};

TEST(OutlineActionsOracle, TransformsOfEverySimpleGlyphMatchFontToolsTransformPointPen) {
    TOracleDoc doc;
    TFontContainer& font = doc.Font();
    std::vector<int32_t> simple;
    for (int32_t g = 0; g < font.Count(); ++g) {
        TOutlineBase* outline = doc.Layer(g)->Outline();
        // Composites are left out because the points lambda below uses AsPath() without a null
        // check, so a member element must not get that far.
        if (outline->HasContours() && !outline->HasComposites()) {
            simple.push_back(g);
        }
    }
    // Keeps the test from passing on a nearly empty list, should the import or the filter above
    // stop finding glyphs.
    ASSERT_GT(simple.size(), 1000u);
    std::string names;
    for (int32_t g : simple) {
        // The script splits this on whitespace and answers in the same order, so the rows are
        // later matched to glyphs by index and not by name.
        names += Utf16ToUtf8(font.Items(g)->Name()) + " ";
    }
    // Prints four lines for a glyph: the untransformed outline, then the rotation, the skew and
    // the scale with translation. A line is the name followed by x, y and an on-curve flag for
    // each point; nine decimals are finer than the tolerance used below.
    const std::string expected = testing::RunPythonScript(R"(
import math, sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPointPen
from fontTools.pens.transformPen import TransformPointPen
from fontTools.misc.transform import Transform
font = TTFont(sys.argv[1])
glyphs = font.getGlyphSet()
matrices = [Transform(), Transform().rotate(0.35), Transform().skew(0.2, -0.1), Transform(1.5, 0, 0, 0.8, 30, -20)]
out = []
for name in sys.argv[2].split():
    for m in matrices:
        pen = RecordingPointPen()
        glyphs[name].drawPoints(TransformPointPen(pen, m))
        pts = ['%.9f %.9f %d' % (a[0][0], a[0][1], 0 if a[1] is None else 1)
               for op, a, kw in pen.value if op == 'addPoint']
        out.append(name + ' ' + ' '.join(pts))
print('\n'.join(out))
)",
                                                          {testing::kDejaVuSansPath, names});
    std::vector<std::vector<std::string>> rows;
    {
        std::istringstream lines(expected);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::vector<std::string> row;
            std::string word;
            while (words >> word) {
                row.push_back(word);
            }
            rows.push_back(row);
        }
    }
    ASSERT_EQ(rows.size(), simple.size() * 4);

    TCM rotate;
    InitIdentityMatrix(rotate);
    RotateMatrix(rotate, 0.35);
    TCM skew;
    InitIdentityMatrix(skew);
    SkewMatrix(skew, 0.2, -0.1);
    TCM scaleMove;
    // The translation comes first in the argument list, then the x and y scales. The point (100,
    // 50) goes to (1.5 * 100 + 30, 0.8 * 50 - 20) = (180, 20), as with the script's last
    // Transform.
    MakeMatrix(scaleMove, 30, -20, 1.5, 0.8, 0, 0);
    const TCM matrices[] = {rotate, skew, scaleMove};
    TSelectedGlyphList* selection = doc.fManager.SelectedGlyphList();
    selection->Clear();
    for (int32_t g : simple) {
        selection->fIntegerList.Add(g);
    }
    // Flattens an outline to three numbers a point, in element and contour order, the same layout
    // as a script row after its name.
    auto points = [&](int32_t aGlyph) {
        std::vector<double> ours;
        TOutlineElements& elements = doc.Layer(aGlyph)->Outline()->Elements();
        for (int32_t e = 0; e < elements.Count(); ++e) {
            const TContour& contour = elements[e]->AsPath()->Contour();
            for (int32_t p = 0; p < contour.Count(); ++p) {
                ours.push_back(contour[p]->Coordinate.X);
                ours.push_back(contour[p]->Coordinate.Y);
                ours.push_back(contour[p]->OnCurve ? 1 : 0);
            }
        }
        return ours;
    };
    auto same = [](const std::vector<double>& aOurs, const std::vector<std::string>& aRow) {
        // The extra one is the glyph name at the front of the row: two points make six numbers
        // against seven words. The loop runs only when the sizes agree, so aRow[k + 1] stays in
        // range.
        bool equal = aOurs.size() + 1 == aRow.size();
        for (size_t k = 0; equal && k < aOurs.size(); ++k) {
            equal = std::abs(std::stod(aRow[k + 1]) - aOurs[k]) <= 1e-6;
        }
        return equal;
    };
    // A glyph the import placed apart from its glyf points (its side bearing differs from its box) has
    // nothing to compare: the rest must match point by point.
    std::vector<bool> comparable(simple.size());
    size_t compared = 0;
    for (size_t i = 0; i < simple.size(); ++i) {
        // Row i * 4 is the identity row, compared before any action has run.
        comparable[i] = same(points(simple[i]), rows[i * 4]);
        compared += comparable[i] ? 1 : 0;
    }
    EXPECT_GT(compared, simple.size() * 99 / 100);
    for (int m = 0; m < 3; ++m) {
        std::unique_ptr<TActionBase> action = doc.fManager.CreateAction(
            TActionType::atOutlineTransformElements, TSelectionTarget::stActiveLayer);
        static_cast<TActionOutlineTransformElements&>(*action).fMatrix = matrices[m];
        // No elements are selected in this test; this flag makes the action take them all.
        action->fAlwaysSelectAll = true;
        ASSERT_TRUE(doc.fManager.PerformSelectionAction(*action));
        int mismatches = 0;
        for (size_t i = 0; i < simple.size() && mismatches < 5; ++i) {
            // The one steps over the identity row: glyph 2 under matrix 1 is row 2 * 4 + 1 + 1 =
            // 10.
            const std::vector<std::string>& row = rows[i * 4 + static_cast<size_t>(m) + 1];
            if (comparable[i] && !same(points(simple[i]), row)) {
                ++mismatches;
                ADD_FAILURE() << "matrix " << m << " glyph " << row[0];
            }
        }
        // The script applies each matrix to the original outline, so the transform has to be taken
        // back before the next one runs.
        doc.fManager.PerformUndo(1);
    }
}

TEST(OutlineActionsOracle, MovingAPointOfATakesOutItsInstructionsAndUndoGivesThemBack) {
    TOracleDoc doc;
    TFontContainer& font = doc.Font();
    const int32_t a = font.GlyphIndexByName(u"a");
    ASSERT_GE(a, 0);
    std::vector<int32_t> affected{a};
    for (int32_t g = 0; g < font.Count(); ++g) {
        // A glyph using "a" that has no instructions to begin with could not show that they were
        // taken out.
        if (g != a && font.Items(g)->UsesGlyph(a) && doc.Layer(g)->Outline()->HasHintingData()) {
            affected.push_back(g);
        }
    }
    ASSERT_GE(affected.size(), 3u);
    std::string names;
    for (int32_t g : affected) {
        names += Utf16ToUtf8(font.Items(g)->Name()) + " ";
    }
    // A glyph whose glyf entry has no program prints its name, a space and nothing more; the
    // lambda below builds its text in exactly this form, final newline included.
    const std::string expected = testing::RunPythonScript(R"(
import sys
from fontTools.ttLib import TTFont
glyf = TTFont(sys.argv[1])['glyf']
for name in sys.argv[2].split():
    program = getattr(glyf[name], 'program', None)
    print(name, (program.getBytecode() if program is not None else b'').hex())
)",
                                                          {testing::kDejaVuSansPath, names});
    auto instructions = [&] {
        std::string text;
        for (int32_t g : affected) {
            text += Utf16ToUtf8(font.Items(g)->Name()) + " " + doc.InstructionsHex(g) + "\n";
        }
        return text;
    };
    // Checks the import itself first, so that a later difference can only come from the move or
    // its undo.
    ASSERT_EQ(instructions(), expected);
    const std::vector<uint8_t> start = doc.ProjectBytes();
    doc.fManager.SetSelectedGlyph(font.Items(a));
    doc.fManager.SelectedLayerInstance()->SetLayer(font.FontMasters()->DefaultMaster());
    doc.Layer(a)->Selection()->ClearSelections();
    doc.Layer(a)->Selection()->AddPointSelection(0, 0);
    ASSERT_TRUE(doc.fManager.GlyphMoveSelectedPoints(3, 0, {}));
    // Covers "a" and the glyphs built on it: changing the outline of "a" must cost the others
    // their instructions too, although their own outlines are not edited.
    auto noneLeft = [&] {
        for (int32_t g : affected) {
            EXPECT_FALSE(doc.Layer(g)->Outline()->HasHintingData()) << g;
        }
    };
    noneLeft();
    doc.fManager.PerformUndo(1);
    EXPECT_EQ(instructions(), expected);
    // The hex text covers only the instructions; the stream also shows that the point went back.
    EXPECT_TRUE(doc.ProjectBytes() == start);
    doc.fManager.PerformRedo(1);
    noneLeft();
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
