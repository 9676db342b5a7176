/*
 * Shows a fixed-size start window and brings up five modules in a set order, driven by a 10 ms
 * timer. A tick asks CreateNextModule for one module and returns, which lets the event loop
 * repaint the progress bar in between. The slots of the shared TShellModules record how far the
 * start has come, so there is no separate step counter. When nothing is left to make, ticks wait
 * for the minimum show time and then accept the dialog. An exception from a step ends the dialog
 * with reject after an error message, and the caller tells the two endings apart by the result of
 * exec.
 */
#include "app/splash_form.h"

#include "fontdata/unicode/global_font_data.h"
#include "outline/direct_drawing.h"
#include "platform/build_stamp.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/global_module.h"
#include "ui/shell/image_module.h"
#include "ui/shell/indicator_module.h"
#include "ui/shell/media_module.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/resource_module.h"
#include "ui/shell/shell_modules.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace qm {

namespace {

constexpr TSnippetRec kLoadingData{u"GlobalText.LoadingData", u"Loading data"};
constexpr TSnippetRec kDone{u"GlobalText.Done", u"Done"};
constexpr TSnippetRec kStartupFailed{u"GlobalText.StartupFailed", u"Quillmoor could not start: %s"};

constexpr int kHeaderHeight = 200;
constexpr int kBottomPanelHeight = 36;

QPixmap HeaderPicture() {
    QPixmap pixmap(kSplashClientWidth, kHeaderHeight);
    // A new QPixmap has undefined content, so it is cleared before the SVG is drawn over it.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/qm/icons/splash_header.svg"));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

// The form keeps a reference to the modules, so they must outlive it; the options are moved into
// its own copy.
TSplashForm::TSplashForm(TShellModules& aModules, TSplashOptions aOptions)
    : fModules(aModules), fOptions(std::move(aOptions)) {
    setObjectName(QStringLiteral("SplashForm"));
    // CustomizeWindowHint drops the default title bar buttons, leaving a title without a close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ApplySystemFontAndColor(this, 0);
    setWindowTitle(QStringLiteral("Quillmoor"));

    imgHeader = new QLabel(this);
    imgHeader->setObjectName(QStringLiteral("imgHeader"));
    imgHeader->setPixmap(HeaderPicture());
    imgHeader->setGeometry(0, 0, kSplashClientWidth, kHeaderHeight);

    pcState = new QStackedWidget(this);
    pcState->setObjectName(QStringLiteral("pcState"));
    tsInit = new QWidget(pcState);
    tsInit->setObjectName(QStringLiteral("tsInit"));
    auto* layout = new QVBoxLayout(tsInit);
    layout->setContentsMargins(40, 28, 40, 24);
    imLogo = new QLabel(tsInit);
    imLogo->setObjectName(QStringLiteral("imLogo"));
    imLogo->setAlignment(Qt::AlignCenter);
    lblProgress = new QLabel(tsInit);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    pbProgress = new QProgressBar(tsInit);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);
    pbProgress->setFixedHeight(8);
    layout->addWidget(imLogo);
    layout->addStretch(1);
    layout->addWidget(lblProgress);
    layout->addWidget(pbProgress);
    pcState->addWidget(tsInit);
    pcState->setCurrentWidget(tsInit);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    const TBuildVersion version = BuildVersion();
    lblVersion->setText(
        QStringLiteral("Version %1.%2.%3").arg(version.Major).arg(version.Minor).arg(version.Release));
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersion->setContentsMargins(0, 0, 16, 0);
    QPalette muted = lblVersion->palette();
    muted.setColor(QPalette::WindowText, muted.color(QPalette::Disabled, QPalette::WindowText));
    lblVersion->setPalette(muted);

    // The page control's width is the client width; it fills the height between the header and the
    // bottom panel.
    setFixedSize(kSplashClientWidth, kSplashClientHeight);
    // The pages get what the header and the bottom panel leave: 480 - 200 - 36 = 244 px.
    pcState->setGeometry(0, kHeaderHeight, kSplashClientWidth,
                         kSplashClientHeight - kHeaderHeight - kBottomPanelHeight);
    lblVersion->setGeometry(0, kSplashClientHeight - kBottomPanelHeight, kSplashClientWidth,
                            kBottomPanelHeight);
    lblProgress->clear();
    setAutoFillBackground(true);

    // Centres the window in the area free of panels and docks: an area of 1920 x 1040 at 0,0 puts
    // it at 680,280. Without a primary screen the position is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - kSplashClientWidth) / 2,
             area.top() + (area.height() - kSplashClientHeight) / 2);
    }
    // Until showEvent starts the stopwatch it is invalid, and the default clock reports 0 rather
    // than a meaningless time.
    if (!fOptions.Elapsed) {
        fOptions.Elapsed = [this] { return fStopwatch.isValid() ? fStopwatch.elapsed() : 0; };
    }
    tmrInit.setInterval(10);
    // The timer starts here, but a timeout needs a running event loop, so the first module is made
    // once the dialog is being executed.
    QObject::connect(&tmrInit, &QTimer::timeout, this, [this] { Tick(); });
    tmrInit.start();
}

void TSplashForm::AfterConstruction() {
    TZtBaseForm<QDialog>::AfterConstruction();
    ChooseLogo();
}

// The thresholds are tested from the highest down, so the first match wins: 175 fails 200, passes
// 150 and gives 2.
int32_t TSplashForm::LogoIndexForScale(int32_t aScalePercent) {
    if (aScalePercent >= 200) {
        return 3;
    }
    if (aScalePercent >= 150) {
        return 2;
    }
    if (aScalePercent >= 125) {
        return 1;
    }
    return 0;
}

void TSplashForm::showEvent(QShowEvent* aEvent) {
    // The minimum time counts from the showing, not from construction; a further show event would
    // restart it.
    fStopwatch.start();
    ChooseLogo();
    TZtBaseForm<QDialog>::showEvent(aEvent);
}

bool TSplashForm::event(QEvent* aEvent) {
    // Moving to another screen can change the DPI, so the logo is picked again. The guard leaves
    // out events that arrive before construction has finished.
    if (aEvent->type() == QEvent::ScreenChangeInternal) {
        if (Constructed()) {
            ChooseLogo();
        }
    }
    return TZtBaseForm<QDialog>::event(aEvent);
}

void TSplashForm::ChooseLogo() {
    // LogoIndexForScale returns up to 3, so all four logos must be there before one is indexed;
    // otherwise the label keeps what it has.
    if (dmMedia == nullptr || dmMedia->icLogo.size() < 4) {
        return;
    }
    const int32_t scale = ScalePercentOfDpi(logicalDpiY());
    imLogo->setPixmap(dmMedia->icLogo[static_cast<size_t>(LogoIndexForScale(scale))]);
}

void TSplashForm::SetProgress(const std::u16string& aText, int aPosition) {
    lblProgress->setText(ToQString(aText));
    pbProgress->setValue(aPosition);
}

// Makes the first module whose slot is still empty and returns true, or returns false when all
// five exist. The order of the tests is the order of creation. A step that throws leaves its slot
// empty and the progress unchanged.
bool TSplashForm::CreateNextModule() {
    const auto before = [this](int32_t aStep) {
        if (fOptions.BeforeModule) {
            fOptions.BeforeModule(aStep);
        }
    };
    if (fModules.Resources() == nullptr) {
        before(0);
        fModules.SetResources(std::make_unique<TResourceModule>());
        SetProgress(SnippetText(kLoadingData), 20);
        return true;
    }
    if (fModules.GlobalNon() == nullptr) {
        before(1);
        // The font data is loaded while the module is still local, so a failure there destroys it
        // and the slot never holds a half-prepared module.
        auto globalNon = std::make_unique<TdmGlobalNon>();
        globalNon->InitFontData();
        fModules.SetGlobalNon(std::move(globalNon));
        SetProgress(SnippetText(kLoadingData), 40);
        return true;
    }
    if (fModules.Global() == nullptr) {
        before(2);
        fModules.SetGlobal(std::make_unique<TdmGlobal>());
        WarmUpDirectDrawing();
        SetProgress(SnippetText(kLoadingData), 60);
        return true;
    }
    if (fModules.Images() == nullptr) {
        before(3);
        fModules.SetImages(std::make_unique<Tdm>());
        SetProgress(SnippetText(kLoadingData), 80);
        return true;
    }
    if (fModules.Indicators() == nullptr) {
        before(4);
        fModules.SetIndicators(std::make_unique<TDMFMX>());
        SetProgress(SnippetText(kDone), 100);
        return true;
    }
    return false;
}

// A module that cannot be made would be tried again on every tick: the error is shown once and the start
// ends without a main window.
void TSplashForm::FailStartup(const std::u16string& aMessage) {
    // The flag is set and the timer stopped before the message box opens, because the box runs its
    // own event loop in which a further tick could start the failed module again.
    fFailed = true;
    tmrInit.stop();
    ShowMessageDialog(FormatSnippet(kStartupFailed, {aMessage}), TMsgDlgType::mtError,
                      TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    reject();
}

void TSplashForm::Tick() {
    // Once the start has failed or finished, a late tick must neither make modules nor close the
    // dialog again.
    if (fFailed || fStartedMain) {
        return;
    }
    try {
        if (CreateNextModule()) {
            return;
        }
    } catch (const Exception& e) {
        // Exceptions of the program's own type carry their text in UTF-16; the handler below
        // converts the UTF-8 text of standard ones.
        FailStartup(e.Message());
        return;
    } catch (const std::exception& e) {
        FailStartup(Utf8ToUtf16(e.what()));
        return;
    }
    // The timer keeps running while this waits. If the modules are ready after 600 ms and the
    // minimum is 1500, ticks return here for another 900 ms or so; a minimum of 0 passes at once.
    if (fOptions.Elapsed() < fOptions.MinimumShowMs) {
        return;
    }
    tmrInit.stop();
    fStartedMain = true;
    accept();
}

} // namespace qm
