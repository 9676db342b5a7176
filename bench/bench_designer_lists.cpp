// The designer's glyph lists on Qt's offscreen platform, medians of 5 in one run: a page scroll of a
// 10,000-row pair list drawn by the pair painter over DejaVu Sans (target: under 16 ms), beside a plain
// QListView of as many text rows of the same height, scrolled and repainted alike in the same run; and
// the shaping proof window's tree of the trace of 300 Arabic characters on Noto Sans Arabic filled and
// drawn (target: under 50 ms), beside a bare QTreeView over a QStandardItemModel of as many rows of the
// same shape and texts, filled, expanded and drawn alike.
//
// Usage: bench_designer_lists [FONT [ARABIC FONT]]

#include "median_timing.h"
#include "ui/designer/proofing_form.h"
#include "ui/dialogs/list_box_glyph_painters.h"

#include "shaping_test_font.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/application_settings.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/gpos_values.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_nodes.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "ui/designer/proof/designer_run_shaping.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <stdlib.h>

namespace {

using namespace qm;
using Clock = std::chrono::steady_clock;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kNotoSansArabic[] = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
constexpr int kArabicCharacters = 300;
constexpr int kRounds = 5;
constexpr int kRows = 10000;
constexpr int kRowHeight = 40;

double MedianMs(const std::function<void()>& aRound) {
    return bench::MedianRoundMs(kRounds, [&aRound](int) { aRound(); });
}

class TTextRows : public QAbstractListModel {
public:
    explicit TTextRows(int aRows) : fRows(aRows) {}
    int rowCount(const QModelIndex& aParent = QModelIndex()) const override {
        return aParent.isValid() ? 0 : fRows;
    }
    QVariant data(const QModelIndex& aIndex, int aRole) const override {
        if (aRole == Qt::DisplayRole) {
            return QStringLiteral("@class%1 @class%2").arg(aIndex.row()).arg(aIndex.row() + 1);
        }
        if (aRole == Qt::SizeHintRole) {
            return QSize(300, kRowHeight);
        }
        return {};
    }

private:
    int fRows;
};

// One page down, drawn before the call returns.
void ScrollPage(QListView& aView) {
    QScrollBar* bar = aView.verticalScrollBar();
    bar->setValue(bar->value() + bar->pageStep());
    aView.viewport()->repaint();
}

// The proof tree's rows as plain items: the same parents, children and texts.
void AddItems(QStandardItem& aParent, const TProofTree& aTree, const std::vector<int32_t>& aChildren,
              const std::vector<QString>& aTexts) {
    QList<QStandardItem*> row;
    for (const int32_t node : aChildren) {
        auto* item = new QStandardItem(aTexts[static_cast<size_t>(node)]);
        AddItems(*item, aTree, aTree.Node(node).Children, aTexts);
        row.push_back(item);
    }
    if (!row.isEmpty()) {
        aParent.appendRows(row);
    }
}

// 300 characters of Arabic words: letters U+0628 .. U+064A with a space after every sixth.
std::u16string ArabicText() {
    std::u16string text;
    uint32_t seed = 27;
    for (int i = 0; i < kArabicCharacters; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += i % 7 == 6 ? u' ' : static_cast<char16_t>(0x0628 + (seed >> 16) % 35);
    }
    return text;
}

// The proof window's tree of the trace of the Arabic text, against a bare tree view of as many rows.
int BenchProofTree(const char* aPath) {
    layout_test::TShapingUnicodeScope unicode;
    TAppSettings settings;
    TTrueTypeFontManager manager;
    manager.SetAppSettings(&settings);
    if (!manager.LoadFontFromFileEx(Utf8ToUtf16(aPath)).Succeeded()) {
        std::fprintf(stderr, "bench_designer_lists: cannot open %s\n", aPath);
        return 1;
    }
    TFontContainer& font = *manager.FontContainer();
    TDesignerRunInput input;
    input.FeatureSet = font.FeatureSet();
    input.Script = font.FeatureSet()->Scripts()->FindByEnum(ScriptTag("arab"));
    input.Language = input.Script != nullptr ? input.Script->DefaultLanguage() : nullptr;
    input.FeatureTags.AddDefaultFeatures();
    input.Text = ArabicText();
    TBaseLayerInstance layer;
    layer.SetLayer(font.FontMasters()->DefaultMaster());
    TGlyphRun run(&font);
    auto form = CreateZtForm<TOpenTypeDesignerProofingForm>(nullptr, &manager, &layer);
    form->resize(480, 720);
    form->acCompact->setChecked(false);
    form->show();
    QApplication::processEvents();
    // Each round the designer shapes the text again (not timed) and hands the run over: the rows are
    // made, expanded, filtered and drawn.
    const auto shape = [&] {
        ShapeDesignerRun(run, input, false, [&](TGlyphRun* aRun) { form->RunAboutToChange(aRun); });
    };
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        shape();
        const Clock::time_point start = Clock::now();
        form->UpdateGlyphRunComplete(&run);
        form->vstProofing->viewport()->repaint();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const double ours = times[kRounds / 2];
    const TProofTree& tree = form->Tree();
    const int32_t rows = tree.Count();
    std::vector<QString> texts;
    for (int32_t node = 0; node < rows; ++node) {
        texts.push_back(QString::fromStdU16String(tree.Item(node)->DisplayName()));
    }

    QTreeView bare;
    bare.setHeaderHidden(true);
    bare.setUniformRowHeights(true);
    bare.resize(480, 600);
    bare.show();
    QApplication::processEvents();
    std::vector<std::unique_ptr<QStandardItemModel>> models;
    const double peer = MedianMs([&] {
        auto model = std::make_unique<QStandardItemModel>();
        AddItems(*model->invisibleRootItem(), tree, tree.TopNodes(), texts);
        bare.setModel(model.get());
        bare.expandAll();
        bare.viewport()->repaint();
        models.push_back(std::move(model));
    });
    bare.setModel(nullptr);

    std::printf("proof tree of %d Arabic characters (%d rows): %.2f ms (target < 50 ms)\n", kArabicCharacters,
                rows, ours);
    std::printf("bare QTreeView over a QStandardItemModel, same rows: %.2f ms\n", peer);
    std::printf("ratio proof tree / bare tree: %.1f\n", peer > 0 ? ours / peer : 0.0);
    form.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    TMainThreadQueue::InitMainThread();
    const char* path = argc > 1 ? argv[1] : kDejaVuSans;
    TAppSettings settings;
    TTrueTypeFontManager manager;
    manager.SetAppSettings(&settings);
    if (!manager.LoadFontFromFileEx(Utf8ToUtf16(path)).Succeeded()) {
        std::fprintf(stderr, "bench_designer_lists: cannot open %s\n", path);
        return 1;
    }
    TFontContainer& font = *manager.FontContainer();
    TOpenTypeFeatureSet* featureSet = font.FeatureSet();
    TFontMaster* master = font.FontMasters()->DefaultMaster();

    // Pairs of the letters A-Z and a-z, kerned by -60 .. +60.
    std::vector<TGlyphClass*> letters;
    for (char16_t c : std::u16string(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
        TGlyphContainer* glyph = nullptr;
        if (font.GlyphByCodepoint(c, glyph) && glyph != nullptr) {
            letters.push_back(featureSet->GlyphClasses()->ForceByGlyph(glyph));
        }
    }
    if (letters.empty()) {
        std::fprintf(stderr, "bench_designer_lists: no letters in %s\n", path);
        return 1;
    }
    std::vector<std::unique_ptr<TGPOSPair>> pairs;
    for (int i = 0; i < kRows; ++i) {
        const auto count = static_cast<int>(letters.size());
        auto pair = std::make_unique<TGPOSPair>(featureSet, letters[i % count], letters[(i / count) % count]);
        pair->fLayersFirst->AddMaster(master)->Value()->fXAdvance = static_cast<int16_t>(i % 121 - 60);
        pair->fLayersSecond->AddMaster(master);
        pairs.push_back(std::move(pair));
    }

    QListView list;
    list.resize(320, kRowHeight * 15);
    TListBoxGlyphPainterPairGroup painter(list, font, nullptr);
    painter.SetItemHeight(kRowHeight);
    painter.fOnGetPairGroup = [&](TAbstractGlyphPainter&, int32_t aIndex, TGPOSPair*& aPair, bool&,
                                  bool& aFound) {
        if (aIndex >= 0 && aIndex < kRows) {
            aPair = pairs[aIndex].get();
            aFound = true;
        }
    };
    painter.SetItemCount(kRows);
    list.show();
    QApplication::processEvents();
    const double ours = MedianMs([&] { ScrollPage(list); });

    TTextRows rows(kRows);
    QListView bare;
    bare.setUniformItemSizes(true);
    bare.setModel(&rows);
    bare.resize(320, kRowHeight * 15);
    bare.show();
    QApplication::processEvents();
    const double peer = MedianMs([&] { ScrollPage(bare); });

    std::printf("pair list page scroll (%d rows of %d px): %.2f ms (target < 16 ms)\n", kRows, kRowHeight,
                ours);
    std::printf("plain QListView of text rows, same page:   %.2f ms\n", peer);
    std::printf("ratio painter / plain list: %.1f\n", peer > 0 ? ours / peer : 0.0);
    return BenchProofTree(argc > 2 ? argv[2] : kNotoSansArabic);
}
