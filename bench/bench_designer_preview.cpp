// The designer's preview pane on Qt's offscreen platform at 1100 x 220, medians of 5 rounds of 40
// keystrokes each: a keystroke changes the preview text and the pane reshapes and draws it (the default
// features, the text's script with its default language system), timed to the picture made.
// - 100 Latin characters in DejaVu Sans: target under 16 ms a keystroke;
// - 100 Arabic characters in Noto Naskh Arabic: target under 40 ms a keystroke.
// Beside each, in the same run, the peer: Qt's own text engine (HarfBuzz shaping, its glyph cache) laying
// out and drawing the same texts in the same font file at the pane's size into an image of the pane's
// size, keystroke for keystroke; the ratio is ours over it.
// Then the designer's shaping on its working copy of the layout (made as the designer makes it) beside the
// font's own set: 10,000 lines of the text through the designer's one shaping routine on each, alternating
// rounds; the working copy's time over the set's (target: at most 1.1).
//
// Usage: bench_designer_preview

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/glyph_run.h"
#include "median_timing.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "shaping_test_font.h"
#include "ui/designer/designer_preview.h"
#include "ui/designer/proof/designer_run_shaping.h"
#include "ui/shell/qt_text.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qm;
using Clock = std::chrono::steady_clock;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kNotoNaskhArabic[] = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";
constexpr int kRounds = 5;
constexpr int kKeystrokes = 40;
constexpr int kCharacters = 100;
constexpr int kLines = 10000;

std::u16string LatinText() {
    const std::u16string words = u"The office flew AVAT waffles; quick brown foxes jump over lazy dogs. ";
    std::u16string text;
    while (text.size() < kCharacters) {
        text += words;
    }
    return text.substr(0, kCharacters);
}

// Letters U+0628 .. U+064A with a space after every sixth.
std::u16string ArabicText() {
    std::u16string text;
    uint32_t seed = 27;
    for (int i = 0; i < kCharacters; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += i % 7 == 6 ? u' ' : static_cast<char16_t>(0x0628 + (seed >> 16) % 35);
    }
    return text;
}

// The median over kRounds rounds of kKeystrokes keystrokes, in milliseconds a keystroke.
double MedianOfRounds(const std::function<void(int)>& aKeystroke) {
    const double round = bench::MedianRoundMs(kRounds, [&aKeystroke](int) {
        for (int key = 0; key < kKeystrokes; ++key) {
            aKeystroke(key);
        }
    });
    return round / kKeystrokes;
}

// The peer: Qt lays out and draws the texts of the keystrokes in the font file at aPixelSize.
double QtTextMs(const char* aPath, const std::u16string& aText, int aPixelSize, bool aRightToLeft) {
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(aPath));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        return 0;
    }
    QFont font(families.front());
    font.setPixelSize(aPixelSize);
    QImage image(1100, 220, QImage::Format_ARGB32_Premultiplied);
    const QString longer = ToQString(aText);
    const QString shorter = ToQString(aText.substr(0, aText.size() - 1));
    QTextOption option;
    option.setTextDirection(aRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return MedianOfRounds([&](int aKey) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        painter.drawText(QRectF(4, 3, 1092, 214), aKey % 2 == 0 ? shorter : longer, option);
    });
}

int Bench(const char* aPath, uint32_t aScript, const std::u16string& aText, const char* aLabel,
          double aTarget) {
    layout_test::TShapingUnicodeScope unicode;
    TAppSettings settings;
    TTrueTypeFontManager manager;
    manager.SetAppSettings(&settings);
    const TActionStatus status = manager.LoadFontFromFileEx(Utf8ToUtf16(aPath));
    if (!status.Succeeded()) {
        std::fprintf(stderr, "bench_designer_preview: cannot open %s: %s\n", aPath,
                     Utf16ToUtf8(status.fInfo).c_str());
        return 1;
    }
    TFontContainer& font = *manager.FontContainer();
    TBaseLayerInstance layer;
    layer.SetLayer(font.FontMasters()->DefaultMaster());
    TOpenTypeFeatureTagRecList features;
    TDesignerPreviewPane pane(nullptr, &manager, &settings, &layer, &features);
    pane.resize(1100, 220);
    pane.SetFeatureSet(font.FeatureSet());
    TOpenTypeFeatureScript* script = font.FeatureSet()->Scripts()->FindByEnum(aScript);
    pane.FillPreviewScripts(font.FeatureSet(), script != nullptr ? script->DisplayName() : u"", u"");
    pane.SetFeatureChoice(TPreviewFeatureChoice::pfcDefault);
    pane.SetReadyToRock(true);
    pane.show();
    QApplication::processEvents();
    pane.SetPreviewText(aText);
    pane.FlushPreview();

    const double median = MedianOfRounds([&](int aKey) {
        // A keystroke: the last character typed again or taken back.
        pane.SetPreviewText(aKey % 2 == 0 ? aText.substr(0, aText.size() - 1) : aText);
        pane.FlushPreview();
    });
    const int reshapes = pane.ReshapeCount();
    const double peer = QtTextMs(aPath, aText, pane.PreviewSize(), aScript == ScriptTag("arab"));
    // The working copy against the font's own set.
    TOpenTypeFeatureSet copy(&font);
    copy.AssignQM14(font.FeatureSet());
    const auto shapeLines = [&](TOpenTypeFeatureSet* aSet) {
        TDesignerRunInput input;
        input.FeatureSet = aSet;
        input.Script = aSet->Scripts()->FindByEnum(aScript);
        input.Language = input.Script != nullptr ? input.Script->DefaultLanguage() : nullptr;
        input.FeatureTags.AddDefaultFeatures();
        TGlyphRun run(&font);
        const Clock::time_point start = Clock::now();
        for (int line = 0; line < kLines; ++line) {
            input.Text = line % 2 == 0 ? aText : aText.substr(0, aText.size() - 1);
            ShapeDesignerRun(run, input, false);
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::vector<double> own;
    std::vector<double> working;
    for (int round = 0; round < kRounds; ++round) {
        own.push_back(shapeLines(font.FeatureSet()));
        working.push_back(shapeLines(&copy));
    }
    std::sort(own.begin(), own.end());
    std::sort(working.begin(), working.end());
    const double ownMs = own[kRounds / 2];
    const double workingMs = working[kRounds / 2];
    std::printf(
        "%-34s %d lines: working copy %8.1f ms, the font's set %8.1f ms, ratio %5.2f (target <= 1.1) %s\n",
        aLabel, kLines, workingMs, ownMs, ownMs > 0 ? workingMs / ownMs : 0.0,
        ownMs > 0 && workingMs / ownMs <= 1.1 ? "ok" : "SLOW");
    std::printf("%-34s %8.3f ms a keystroke (target < %.0f ms) %s; %d reshapes; Qt text engine %8.3f ms, "
                "ratio %5.2f\n",
                aLabel, median, aTarget, median < aTarget ? "ok" : "SLOW", reshapes, peer,
                peer > 0 ? median / peer : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    TMainThreadQueue::InitMainThread();
    int failures = 0;
    failures += Bench(kDejaVuSans, ScriptTag("latn"), LatinText(), "100 Latin characters, DejaVu Sans", 16);
    failures +=
        Bench(kNotoNaskhArabic, ScriptTag("arab"), ArabicText(), "100 Arabic characters, Noto Naskh", 40);
    return failures == 0 ? 0 : 1;
}
