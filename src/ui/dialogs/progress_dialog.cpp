#include "ui/dialogs/progress_dialog.h"

#include "foundation/exception_handler.h"
#include "platform/shell_services.h"
#include "shell/language_manager.h"
#include "ui/dialogs/global_texts.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/qt_text.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <memory>

namespace qm {

namespace {

// The bar's chunk in the paused and in the error state.
const QColor kPausedBarColor(0xD8, 0xA8, 0x10);
const QColor kErrorBarColor(0xD0, 0x30, 0x30);

std::u16string CloseButtonCaption() {
    const TButtonCaptions captions =
        LanguageManager().GetCustomButtonCaptions(TMsgDlgButtons{TMsgDlgBtn::mbClose});
    return captions.empty() ? std::u16string(u"&Close") : captions.front();
}

// A handler of the button or the window must not let an exception into the event loop: it is reported
// as one the program continues after.
template <class F> void GuardedDialogCall(TProgressDialog* aDialog, F&& aCall) noexcept {
    try {
        aCall();
    } catch (const std::exception& e) {
        try {
            TExceptionHandler::HandleApplicationException(aDialog, e);
        } catch (...) {
        }
    } catch (...) {
    }
}

} // namespace

TProgressDialog::TProgressDialog(QWidget* aOwner, TApplicationProgress& aApplicationProgress,
                                 TProgressThreadEx& aProgressThread)
    : TZtBaseForm<QDialog>(aOwner), fApplicationProgress(&aApplicationProgress), fThread(&aProgressThread) {
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(QStringLiteral("Progress"));
    // A dialog border without border icons: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kClientWidth, kClientHeight);
    ApplySystemFontAndColor(this, 0);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 408, 107);
    Bevel2 = new QFrame(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::StyledPanel);
    Bevel2->setFrameShadow(QFrame::Sunken);
    Bevel2->setGeometry(20, 20, 384, 62);
    lblAction = new QLabel(QStringLiteral("Message"), this);
    lblAction->setObjectName(QStringLiteral("lblAction"));
    // Ampersands are shown as they are.
    lblAction->setTextFormat(Qt::PlainText);
    lblAction->setWordWrap(true);
    lblAction->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblAction->setGeometry(28, 26, 377, 50);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(20, 90, 384, 17);
    fNormalBarPalette = ProgressBar1->palette();
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnCancel->setGeometry(178, 125, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { GuardedDialogCall(this, [this] { btnCancelClick(); }); });

    fApplicationProgress->AddListener(this);
}

TProgressDialog::~TProgressDialog() {
    fApplicationProgress->RemoveListener(this);
    fThread->SetOnFinished({});
    fThread->SetOnProgress({});
    // The modal loop never ran (the worker's Init failed): the progress begun here ends here.
    if (fInProgress) {
        fInProgress = false;
        try {
            fApplicationProgress->EndProgress();
        } catch (...) {
        }
    }
}

int TProgressDialog::Execute() {
    fApplicationProgress->BeginProgress();
    fInProgress = true;
    fThread->SetOnFinished([this](TObjectEx* aSender, TProgressThreadState aState,
                                  const std::u16string& aText) { ThreadFinished(aSender, aState, aText); });
    fThread->SetOnProgress([this](TObjectEx* aSender, const std::u16string& aTitle, int32_t aPercentage) {
        ThreadProgress(aSender, aTitle, aPercentage);
    });
    fThread->Init();
    // The worker's synchronised calls wait for the modal loop below, which shows the dialog first.
    fThread->Resume();
    fWorkerStarted = true;
    return exec();
}

void TProgressDialog::ProgressBegin(TApplicationProgress* /*aSender*/) {
    SetBarState(TApplicationProgressState::apsNormal);
    ProgressBar1->setValue(0);
    lblAction->clear();
    setCursor(Qt::WaitCursor);
}

void TProgressDialog::ProgressEnd(TApplicationProgress* /*aSender*/) {}

void TProgressDialog::ProgressChanged(TApplicationProgress* /*aSender*/, const std::u16string& aAction,
                                      int32_t aProgress) {
    lblAction->setText(ToQString(aAction));
    ProgressBar1->setValue(aProgress);
}

void TProgressDialog::ProgressStateChanged(TApplicationProgress* /*aSender*/,
                                           TApplicationProgressState aState) {
    SetBarState(aState);
    if (aState == TApplicationProgressState::apsNormal) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

void TProgressDialog::SetBarState(TApplicationProgressState aState) {
    QPalette palette = fNormalBarPalette;
    if (aState == TApplicationProgressState::apsPause) {
        palette.setColor(QPalette::Highlight, kPausedBarColor);
    } else if (aState == TApplicationProgressState::apsError) {
        palette.setColor(QPalette::Highlight, kErrorBarColor);
    }
    ProgressBar1->setPalette(palette);
    ProgressBar1->setProperty("qmState", static_cast<int>(aState));
}

void TProgressDialog::ThreadProgress(TObjectEx* /*aSender*/, const std::u16string& aTitle,
                                     int32_t aPercentage) {
    AssertMainThread();
    fApplicationProgress->SetProgress(aTitle, aPercentage);
}

void TProgressDialog::ThreadFinished(TObjectEx* /*aSender*/, TProgressThreadState aState,
                                     const std::u16string& aText) {
    switch (aState) {
    case TProgressThreadState::tfCompleted:
        done(mrOk);
        break;
    case TProgressThreadState::tfAbortedByUser:
        // A worker may end aborted without the button (an engine that stopped on its own): the dialog
        // must be able to close all the same.
        fButtonClicked = true;
        done(mrCancel);
        break;
    case TProgressThreadState::tfError:
        fApplicationProgress->SetProgress(aText, 100);
        fApplicationProgress->SetProgressState(TApplicationProgressState::apsError);
        fFailed = true;
        btnCancel->setText(ToQString(CloseButtonCaption()));
        btnCancel->setEnabled(true);
        break;
    case TProgressThreadState::tfBusy:
        break;
    }
}

void TProgressDialog::btnCancelClick() {
    fButtonClicked = true;
    if (fFailed) {
        // The worker has ended already: the Close button closes.
        done(mrClose);
        return;
    }
    btnCancel->setEnabled(false);
    fThread->Abort();
    fThread->Terminate();
    lblAction->setText(ToQString(SnippetText(kGlobalTextCancelling)));
}

bool TProgressDialog::FormCloseQuery(int aResult) const {
    return aResult == mrOk || fButtonClicked;
}

void TProgressDialog::FormClose() {
    if (fInProgress) {
        fInProgress = false;
        fApplicationProgress->EndProgress();
    }
}

void TProgressDialog::done(int aResult) {
    if (!FormCloseQuery(aResult)) {
        return;
    }
    FormClose();
    QDialog::done(aResult);
}

void TProgressDialog::closeEvent(QCloseEvent* aEvent) {
    // The window manager's close never closes the dialog while the worker runs and the user has not
    // cancelled; otherwise it closes with the result the dialog holds.
    aEvent->ignore();
    GuardedDialogCall(this, [this] { done(fFailed ? mrClose : mrCancel); });
}

void TProgressDialog::reject() {
    GuardedDialogCall(this, [this] {
        if (btnCancel->isEnabled()) {
            btnCancelClick();
        }
    });
}

void ShowProgressDialog(TObjectEx* /*aOwner*/, TProgressThreadEx& aThread, const std::u16string& aCaption) {
    AssertMainThread();
    bool started = false;
    {
        // The core's owners are no windows: the dialog is centred over the window the user works in.
        auto dialog = CreateZtForm<TProgressDialog>(
            QApplication::activeWindow(), TApplicationProgressManager::ApplicationProgress(), aThread);
        dialog->setWindowTitle(ToQString(aCaption));
        // What raises here has freed the dialog and left the worker unstarted.
        dialog->Execute();
        started = dialog->WorkerStarted();
    }
    // The user may have closed the dialog after Cancel, before the worker got to its end: its outcome is
    // only known once it has.
    if (started) {
        aThread.WaitFor();
    }
}

void InstallProgressDialog() {
    RegisterGlobalTexts();
    SetProgressDialogHook(ShowProgressDialog);
}

void RemoveProgressDialog() {
    SetProgressDialogHook({});
}

} // namespace qm
