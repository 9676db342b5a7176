#pragma once
// TSplashForm: the window shown while the data modules come up, one module per tick of a 10 ms timer;
// it closes with OK once all exist and it has been shown long enough (1500 ms unless told otherwise).

#include "ui/shell/base_form.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace qm {

class TShellModules;

struct TSplashOptions {
    // The least time the splash stays, from its showing; 0 for none.
    int32_t MinimumShowMs = 1500;
    // Milliseconds since the splash was shown; by default its stopwatch.
    std::function<int64_t()> Elapsed;
    // Called before the module of each step (0 to 4) is made; what it raises fails that step as the
    // module's own failure would.
    std::function<void(int32_t aStep)> BeforeModule;
};

inline constexpr int kSplashClientWidth = 560;
inline constexpr int kSplashClientHeight = 480;

class TSplashForm : public TZtBaseForm<QDialog> {
public:
    TSplashForm(TShellModules& aModules, TSplashOptions aOptions = {});

    void AfterConstruction() override;

    // One step of the start-up: the next module, or the close once all exist.
    void Tick();
    // The logo for the scale (pixels per inch * 100 / 96): 0 below 125 %, 1 from 125 %, 2 from 150 %, 3 from
    // 200 %.
    static int32_t LogoIndexForScale(int32_t aScalePercent);

    QLabel* imgHeader = nullptr;
    QStackedWidget* pcState = nullptr;
    QWidget* tsInit = nullptr;
    QLabel* lblProgress = nullptr;
    QProgressBar* pbProgress = nullptr;
    QLabel* imLogo = nullptr;
    QLabel* lblVersion = nullptr;
    QTimer tmrInit;

protected:
    void showEvent(QShowEvent* aEvent) override;
    bool event(QEvent* aEvent) override;

private:
    bool CreateNextModule();
    void ChooseLogo();
    void SetProgress(const std::u16string& aText, int aPosition);
    void FailStartup(const std::u16string& aMessage);

    TShellModules& fModules;
    TSplashOptions fOptions;
    QElapsedTimer fStopwatch;
    bool fStartedMain = false;
    bool fFailed = false;
};

} // namespace qm
