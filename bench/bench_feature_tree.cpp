// The OpenType designer's feature tree on Qt's offscreen platform, medians of 5 in one run: a rebuild
// with states of the tree of Noto Sans Devanagari (its focus on a lookup, some nodes collapsed; target:
// under 30 ms), beside a bare QTreeView over a flat model of as many rows, reset and laid out, in the same
// run. No outside program shows a layout tree, so the peer is Qt's own view at its least work.
//
// Usage: bench_feature_tree [FONT]

#include "median_timing.h"
#include "ui/designer/featuresettree/feature_tree_widget.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <stdlib.h>

namespace {

using namespace qm;
using Clock = std::chrono::steady_clock;

constexpr char kDevanagari[] = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
constexpr int kRounds = 5;

double MedianMs(const std::function<void()>& aRound) {
    return bench::MedianRoundMs(kRounds, [&aRound](int) { aRound(); });
}

// As many rows as the feature tree holds, with a caption each.
class TFlatModel : public QAbstractListModel {
public:
    explicit TFlatModel(int aRows) : fRows(aRows) {}
    int rowCount(const QModelIndex& aParent = QModelIndex()) const override {
        return aParent.isValid() ? 0 : fRows;
    }
    QVariant data(const QModelIndex& aIndex, int aRole) const override {
        return aRole == Qt::DisplayRole ? QVariant(QStringLiteral("Row %1").arg(aIndex.row())) : QVariant();
    }
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    int fRows;
};

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    TMainThreadQueue::InitMainThread();
    const char* path = argc > 1 ? argv[1] : kDevanagari;
    TAppSettings settings;
    TTrueTypeFontManager manager;
    manager.SetAppSettings(&settings);
    if (!manager.LoadFontFromFileEx(Utf8ToUtf16(path)).Succeeded()) {
        std::fprintf(stderr, "bench_feature_tree: cannot open %s\n", path);
        return 1;
    }
    TOpenTypeFeatureSet* featureSet = manager.FontContainer()->FeatureSet();

    TFeatureTreeWidget tree(&settings);
    tree.resize(320, 600);
    tree.show();
    TVirtualKerningFeatureTree& core = tree.Tree();
    core.Rebuild(featureSet, true, false);
    // A state worth keeping: the Features view open, a language collapsed, a lookup deep in the tree
    // focused.
    TFeatureTreeNodes& nodes = core.Nodes();
    nodes.Root()->Child(1)->fExpanded = true;
    TFeatureTreeNode* focus = nullptr;
    for (TFeatureTreeNode* node = nodes.GetFirst(); node != nullptr; node = nodes.GetNext(node)) {
        if (dynamic_cast<TLookupNodeData*>(node->Data()) != nullptr && node->Level() == 5) {
            focus = node;
        }
        if (dynamic_cast<TLanguageNodeData*>(node->Data()) != nullptr && node->Index() == 1) {
            node->fExpanded = false;
        }
    }
    nodes.SelectOnly(focus);
    nodes.SetFocusedNode(focus);
    core.Rebuild(featureSet, true, true);
    const int rows = nodes.TotalCount();

    const double ours = MedianMs([&] {
        core.Rebuild(featureSet, true, false);
        QApplication::processEvents();
    });

    TFlatModel flat(rows);
    QTreeView bare;
    bare.setModel(&flat);
    bare.setUniformRowHeights(true);
    bare.resize(320, 600);
    bare.show();
    const double peer = MedianMs([&] {
        flat.Reset();
        bare.doItemsLayout();
        QApplication::processEvents();
    });

    std::printf("feature tree rebuild with states, %s (%d rows): %.2f ms (target < 30 ms)\n", path, rows,
                ours);
    std::printf("bare QTreeView reset and layout of %d flat rows: %.2f ms; ratio %.2f\n", rows, peer,
                peer > 0 ? ours / peer : 0.0);
    return 0;
}
