// The main window's idle work runs when the event loop is about to wait for the next event: what piled up
// while events were handled (selection changes, queued files) is done then, once, however many requests
// arrived meanwhile.

#include "app/main_form.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QTimer>

namespace qm {

void TMainFormQuillmoor::ConnectIdle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        return;
    }
    fIdleConnection =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { OnIdle(); });
}

void TMainFormQuillmoor::OnIdle() {
    // A refresh that shows a dialog runs a loop of its own, which would come back here.
    if (fAlreadyInOnIdle) {
        return;
    }
    fAlreadyInOnIdle = true;
    struct TLeave {
        bool& Flag;
        ~TLeave() { Flag = false; }
    } leave{fAlreadyInOnIdle};
    try {
        if (fSelectionUpdateRequired) {
            // RefreshUserInterface clears the request and the collected changes.
            const TModelChanges changes = fSelectionUpdateChanges;
            RefreshUserInterface(changes);
            fSelectionUpdateRequired = false;
            fSelectionUpdateChanges = {};
        }
        // Queued files start the open timer once nothing else is opening them.
        if (!fWeAreOpeningAFontFile && !fOpenQueue.Empty() && !fOpenFilesTimer->isActive()) {
            fOpenQueue.Idle();
            if (fOpenQueue.TimerEnabled()) {
                fOpenFilesTimer->start();
            }
        }
    } catch (const std::exception& e) {
        ReportError(e);
    }
}

} // namespace qm
