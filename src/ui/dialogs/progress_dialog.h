#pragma once
// TProgressDialog: the modal window every long operation runs under. It follows the process-wide
// application progress (label and bar), starts the worker, lets the user cancel it, shows a failure's
// text with the bar in its error state and a Close button, and closes by itself when the worker ends
// otherwise. Only RunWithProgressDialog makes one, through the hook that InstallProgressDialog sets.

#include "foundation/app_progress.h"
#include "ui/dialogs/progress_thread.h"
#include "ui/shell/base_form.h"

#include <QtGui/QPalette>
#include <QtWidgets/QDialog>

#include <cstdint>
#include <string>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qm {

class TProgressDialog : public TZtBaseForm<QDialog>, public IApplicationProcessListener {
public:
    // Registers with the application progress; the worker is not owned and must not have been started.
    TProgressDialog(QWidget* aOwner, TApplicationProgress& aApplicationProgress,
                    TProgressThreadEx& aProgressThread);
    // Unregisters, clears the worker's handlers and ends the application progress when the dialog
    // began it and never closed.
    ~TProgressDialog() override;

    // Begins the application progress, attaches the handlers, calls the worker's Init and starts it,
    // then runs the dialog's modal loop; returns the modal result. What fails before the worker starts
    // (a progress already running: "Cannot nest Begin/EndProgress calls!", or the worker's Init) raises
    // here, outside the event loop, with the worker never started.
    int Execute();
    bool WorkerStarted() const { return fWorkerStarted; }

    // The application progress's notifications.
    void ProgressBegin(TApplicationProgress* aSender) override;
    void ProgressEnd(TApplicationProgress* aSender) override;
    void ProgressChanged(TApplicationProgress* aSender, const std::u16string& aAction,
                         int32_t aProgress) override;
    void ProgressStateChanged(TApplicationProgress* aSender, TApplicationProgressState aState) override;

    // The worker's handlers, on the main thread.
    void ThreadProgress(TObjectEx* aSender, const std::u16string& aTitle, int32_t aPercentage);
    void ThreadFinished(TObjectEx* aSender, TProgressThreadState aState, const std::u16string& aText);

    // Cancel, also the Close button after a failure and the Esc key.
    void btnCancelClick();

    // The design sizes, at 96 pixels per inch.
    static constexpr int kClientWidth = 428;
    static constexpr int kClientHeight = 158;

    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* lblAction = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnCancel = nullptr;

    // Every way of ending the modal loop passes the close rule.
    void done(int aResult) override;
    // Esc (and any other rejection) acts as the button, while it is enabled.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* aEvent) override;

private:
    // The dialog may close only with OK or after the user pressed the button.
    bool FormCloseQuery(int aResult) const;
    void FormClose();
    void SetBarState(TApplicationProgressState aState);

    bool fButtonClicked = false;
    TApplicationProgress* fApplicationProgress;
    TProgressThreadEx* fThread;
    bool fInProgress = false;
    bool fWorkerStarted = false;
    // The worker failed: the button reads Close and closes with mrClose.
    bool fFailed = false;
    QPalette fNormalBarPalette;
};

// The dialog's part of RunWithProgressDialog: the dialog over the active window, with the caption; it
// returns once the worker has ended, or raises before it starts the worker.
void ShowProgressDialog(TObjectEx* aOwner, TProgressThreadEx& aThread, const std::u16string& aCaption);

// Sets ShowProgressDialog as the progress dialog of RunWithProgressDialog and declares the shared
// texts; Remove puts the headless run back.
void InstallProgressDialog();
void RemoveProgressDialog();

} // namespace qm
