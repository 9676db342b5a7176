// The outline actions through the font manager's runner, processor time, medians of 5 rounds in one run:
// - Noto Sans Regular: a rotation of every element of every glyph (select all) and its undo, against
//   fontTools drawing every glyph through a TransformPen into a TTGlyphPen (timed inside its script),
//   the rounds of the two sides alternating;
//   the goal: ours at least 10 times faster;
// - a synthetic font of 65,535 glyphs of one square each: the same transform and its undo; the goal:
//   under 1 s;
// - one point move on a glyph of 1,000 points; the goal: under 1 ms.
#include "python_peer.h"

#include "actions/outline_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontio/sfnt_importer.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "rtl/strings.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char kNotoSans[] = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

void SelectAll(qm::TTrueTypeFontManager& aManager) {
    aManager.SelectedGlyphList()->Clear();
    for (int32_t g = 0; g < aManager.FontContainer()->Count(); ++g) {
        aManager.SelectedGlyphList()->fIntegerList.Add(g);
    }
    aManager.SelectedLayerInstance()->SetLayer(aManager.FontContainer()->FontMasters()->DefaultMaster());
}

// One rotation of every element of every selected glyph's active layer and its undo, in processor seconds.
double TransformAndUndoOnce(qm::TTrueTypeFontManager& aManager) {
    qm::TCM matrix;
    qm::InitIdentityMatrix(matrix);
    qm::RotateMatrix(matrix, 0.3);
    const double start = qm::bench::ProcessSeconds();
    std::unique_ptr<qm::TActionBase> action = aManager.CreateAction(
        qm::TActionType::atOutlineTransformElements, qm::TSelectionTarget::stActiveLayer);
    static_cast<qm::TActionOutlineTransformElements&>(*action).fMatrix = matrix;
    action->fAlwaysSelectAll = true;
    aManager.PerformSelectionAction(*action);
    aManager.PerformUndo(1);
    return qm::bench::ProcessSeconds() - start;
}

double TransformAndUndo(qm::TTrueTypeFontManager& aManager) {
    return qm::bench::Median5([&] { TransformAndUndoOnce(aManager); });
}

double Median(std::vector<double> aRounds) {
    std::sort(aRounds.begin(), aRounds.end());
    return aRounds[aRounds.size() / 2];
}

} // namespace

int main() {
    {
        qm::TTrueTypeFontManager manager;
        qm::TOpenTypeImporter importer(manager.FontContainer());
        importer.ImportFromFile(qm::Utf8ToUtf16(kNotoSans));
        SelectAll(manager);
        // Rounds alternate between ours and the peer's (one round per run of its script), so that a
        // change of the machine's load reaches both sides alike.
        const std::string peerCommand = std::string(QM_PYTHON) + " " + QM_BENCH_SOURCE_DIR +
                                        "/outline_actions_peer.py " + kNotoSans + " 1";
        // Like the peer's script, one untimed round first.
        TransformAndUndoOnce(manager);
        std::vector<double> ourRounds;
        std::vector<double> peerRounds;
        for (int round = 0; round < 5; ++round) {
            ourRounds.push_back(TransformAndUndoOnce(manager));
            peerRounds.push_back(qm::bench::PythonPeerSeconds(peerCommand));
        }
        const double ours = Median(ourRounds);
        const double peer = Median(peerRounds);
        std::printf("Noto Sans, transform of every element and undo: %.4f s; fontTools %.4f s; ratio %.1fx "
                    "(goal: at least 10x)\n",
                    ours, peer, ours > 0 ? peer / ours : 0);
    }
    {
        qm::TTrueTypeFontManager manager;
        qm::TFontContainer& font = *manager.FontContainer();
        font.Init(false, 0);
        qm::TFontMaster* master = font.FontMasters()->DefaultMaster();
        while (font.Count() < 65535) {
            font.AddGlyph();
        }
        for (int32_t g = 0; g < font.Count(); ++g) {
            qm::TGlyphLayerMaster* layer = font.Items(g)->Layers()->ForceMaster(master, false);
            layer->Outline()->Elements().AddPath(
                qm::testing::Make(qm::TBezierCurve::bcQuadraticTTF,
                                  {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}));
        }
        SelectAll(manager);
        std::printf("65,535 glyphs, transform of every element and undo: %.4f s (goal: under 1 s)\n",
                    TransformAndUndo(manager));
    }
    {
        qm::TTrueTypeFontManager manager;
        qm::TFontContainer& font = *manager.FontContainer();
        font.Init(false, 0);
        qm::TFontMaster* master = font.FontMasters()->DefaultMaster();
        qm::TGlyphLayerMaster* layer = font.Items(1)->Layers()->ForceMaster(master, false);
        std::vector<qm::testing::Pt> points;
        for (int i = 0; i < 1000; ++i) {
            const double angle = i * 2 * 3.14159265358979 / 1000;
            points.push_back(
                {std::round(500 * std::cos(angle)), std::round(500 * std::sin(angle)), i % 2 == 0});
        }
        layer->Outline()->Elements().AddPath(qm::testing::Make(qm::TBezierCurve::bcQuadraticTTF, points));
        manager.SelectedGlyphList()->SelectSingleGlyph(1);
        manager.SelectedLayerInstance()->SetLayer(master);
        for (int i = 0; i < 1000; i += 3) {
            layer->Selection()->AddPointSelection(0, i);
        }
        const double move = qm::bench::Median5([&] { manager.GlyphMoveSelectedPoints(3, -2, {}); },
                                               [&] { manager.PerformUndo(1); });
        std::printf("1,000-point glyph, one point move: %.6f s (goal: under 0.001 s)\n", move);
    }
    return 0;
}
