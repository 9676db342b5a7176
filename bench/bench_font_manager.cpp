// The font manager's action runner on whole fonts, processor time, medians of 5 rounds in one run (no
// peer: nothing outside does the same):
// - DejaVu Sans: a move of every point of every glyph on all layers (one action over the whole glyph
//   selection), its undo and its redo; the goal: each under 0.3 s;
// - member 0 of Noto Sans CJK Regular (65,535 glyphs): a move of one glyph's points, its undo and its
//   redo, where the runner clears its marks and propagates the hinting removal over every layer of the
//   font once; the goal: within 20 ms. Beside it, what the font container's update bracket costs alone
//   when one glyph changed, the floor under those figures.
// The moves are the tests' own move action (tests/support/test_actions.h), registered for the run.
#include "python_peer.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/table_records.h"
#include "fontio/sfnt_importer.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/test_actions.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kNotoSansCJK[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The font's first member (a collection's member 0) imported into the manager's font.
bool Import(qm::TTrueTypeFontManager& aManager, const char* aPath) {
    qm::TMemoryStream stream;
    stream.LoadFromFile(qm::Utf8ToUtf16(aPath));
    stream.SetPosition(0);
    int64_t offset = 0;
    if (qm::IsCollectionAt(stream)) {
        qm::TCollectionDirectory collection;
        if (!qm::ReadCollectionDirectory(stream, collection).empty() ||
            collection.TableDirectoryOffsets.empty()) {
            return false;
        }
        offset = collection.TableDirectoryOffsets[0];
    }
    qm::TOpenTypeImporter importer(aManager.FontContainer());
    importer.SetFixGlyphNames(qm::TFixGlyphNames::fgnNever);
    stream.SetPosition(offset);
    importer.ImportFromStream(stream, qm::TImportContext::Normal);
    aManager.SelectedLayerInstance()->SetLayer(aManager.FontContainer()->FontMasters()->DefaultMaster());
    return true;
}

struct TFigures {
    double Perform = 0;
    double Undo = 0;
    double Redo = 0;
};

// One round: the move, then its undo, then its redo, each timed on its own; the history is emptied
// between rounds, untimed.
TFigures Time(qm::TTrueTypeFontManager& aManager) {
    TFigures figures;
    figures.Perform = qm::bench::Median5(
        [&] {
            aManager.PerformActionByType(qm::TActionType::atOutlineMovePoints,
                                         qm::TSelectionTarget::stAllLayers, u"");
        },
        [&] {
            if (aManager.UndoRedoRepeat()->CanUndo()) {
                aManager.PerformUndo(1);
            }
        });
    figures.Undo =
        qm::bench::Median5([&] { aManager.PerformUndo(1); },
                           [&] {
                               aManager.PerformActionByType(qm::TActionType::atOutlineMovePoints,
                                                            qm::TSelectionTarget::stAllLayers, u"");
                           });
    figures.Redo =
        qm::bench::Median5([&] { aManager.PerformRedo(1); },
                           [&] {
                               aManager.PerformActionByType(qm::TActionType::atOutlineMovePoints,
                                                            qm::TSelectionTarget::stAllLayers, u"");
                               aManager.PerformUndo(1);
                           });
    return figures;
}

void Report(const char* aWhat, const TFigures& aFigures, double aGoal) {
    std::printf("%s: perform %.4f s, undo %.4f s, redo %.4f s (goal: each under %.3f s; worst/goal %.2f)\n",
                aWhat, aFigures.Perform, aFigures.Undo, aFigures.Redo, aGoal,
                std::max({aFigures.Perform, aFigures.Undo, aFigures.Redo}) / aGoal);
}

} // namespace

int main() {
    qm::TActionClassScope scope;
    scope.Register(qm::TActionType::atOutlineMovePoints,
                   qm::testing::TestActionFactory<qm::testing::TTestMovePointsAction>(
                       qm::TActionType::atOutlineMovePoints));
    {
        qm::TTrueTypeFontManager manager;
        if (!Import(manager, kDejaVuSans)) {
            std::fprintf(stderr, "cannot read %s\n", kDejaVuSans);
            return 1;
        }
        for (int32_t g = 0; g < manager.FontContainer()->Count(); ++g) {
            manager.SelectedGlyphList()->fIntegerList.Add(g);
        }
        Report("DejaVu Sans, every glyph", Time(manager), 0.3);
    }
    {
        qm::TTrueTypeFontManager manager;
        if (!Import(manager, kNotoSansCJK)) {
            std::fprintf(stderr, "cannot read %s\n", kNotoSansCJK);
            return 1;
        }
        const int32_t glyph = manager.FontContainer()->Count() / 2;
        manager.SelectedGlyphList()->SelectSingleGlyph(glyph);
        Report("Noto Sans CJK member 0, one glyph", Time(manager), 0.02);
        // What the font container's bracket costs by itself when one glyph's outline changed: the floor
        // under each of the three figures above.
        qm::TFontContainer& font = *manager.FontContainer();
        const double bracket = qm::bench::Median5([&] {
            font.BeginUpdate();
            font.Items(glyph)->Layers()->DefaultMaster()->Outline()->Changed();
            font.EndUpdate(true);
        });
        std::printf("Noto Sans CJK member 0, the container's bracket alone: %.4f s\n", bracket);
    }
    return 0;
}
