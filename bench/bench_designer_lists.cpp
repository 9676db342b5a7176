// The designer's glyph lists on Qt's offscreen platform, medians of 5 in one run: a page scroll of a
// 10,000-row pair list drawn by the pair painter over DejaVu Sans (target: under 16 ms), beside a plain
// QListView of as many text rows of the same height, scrolled and repainted alike in the same run.
//
// Usage: bench_designer_lists [FONT]

#include "ui/dialogs/list_box_glyph_painters.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/application_settings.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/gpos_values.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "variation/font_masters.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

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
constexpr int kRounds = 5;
constexpr int kRows = 10000;
constexpr int kRowHeight = 40;

double MedianMs(const std::function<void()>& aRound) {
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        const Clock::time_point start = Clock::now();
        aRound();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[kRounds / 2];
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
    return 0;
}
