#include "app/main_form.h"

#include "foundation/application_settings.h"
#include "foundation/initializer.h"
#include "platform/snippets.h"
#include "ui/shell/image_module.h"
#include "ui/shell/media_module.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/shell_modules.h"
#include "ui/shell/window_placement.h"

#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

namespace qm {

TMainFormQuillmoor* MainFormQuillmoor = nullptr;

namespace {

constexpr TSnippetRec kMenuFile{u"MainForm.MenuFile", u"&File"};
constexpr TSnippetRec kMenuExit{u"MainForm.MenuExit", u"E&xit"};
constexpr TSnippetRec kWelcome{u"MainForm.Welcome", u"Open a font or start a new project to begin."};
constexpr TSnippetRec kReady{u"MainForm.Ready", u"Ready"};

} // namespace

TMainFormQuillmoor::TMainFormQuillmoor(TAppSettings& aSettings) : fSettings(aSettings) {
    setObjectName(QStringLiteral("MainFormQuillmoor"));
    setProperty("qmMainWindow", true);
    setWindowTitle(QStringLiteral("Quillmoor"));
    BuildMenus();
    setCentralWidget(BuildWelcome());
    statusBar()->showMessage(ToQString(SnippetText(kReady)));
    MainFormQuillmoor = this;
}

TMainFormQuillmoor::~TMainFormQuillmoor() {
    MainFormQuillmoor = nullptr;
    fSettings.SaveToFile();
    if (TUnitInitializer::State() == TInitializerState::isInitialized) {
        TUnitInitializer::Finalize();
    }
}

void TMainFormQuillmoor::AfterConstruction() {
    TZtBaseForm<QMainWindow>::AfterConstruction();
    if (fSettings.FactoryDefaults) {
        PlaceWindowDefault(this);
    } else {
        RestoreWindowPlacementEx(this, kMainWindowPlacementName, true, true);
    }
}

void TMainFormQuillmoor::closeEvent(QCloseEvent* aEvent) {
    StoreWindowPlacementEx(this, kMainWindowPlacementName, true);
    TZtBaseForm<QMainWindow>::closeEvent(aEvent);
}

void TMainFormQuillmoor::BuildMenus() {
    QMenu* file = menuBar()->addMenu(ToQString(SnippetText(kMenuFile)));
    file->setObjectName(QStringLiteral("miFile"));
    QAction* exit = file->addAction(ToQString(SnippetText(kMenuExit)));
    exit->setObjectName(QStringLiteral("acExit"));
    exit->setShortcut(QKeySequence::Quit);
    if (dm != nullptr) {
        exit->setIcon(dm->ilIcons16.Icon(static_cast<int32_t>(TIconIndex::iiExit)));
    }
    QObject::connect(exit, &QAction::triggered, this, [this] { close(); });
}

QWidget* TMainFormQuillmoor::BuildWelcome() {
    auto* welcome = new QWidget(this);
    welcome->setObjectName(QStringLiteral("pnlWelcome"));
    auto* layout = new QVBoxLayout(welcome);
    layout->addStretch(2);
    auto* logo = new QLabel(welcome);
    logo->setObjectName(QStringLiteral("imLogo"));
    logo->setAlignment(Qt::AlignCenter);
    if (dmMedia != nullptr && dmMedia->icLogo.size() == 4) {
        logo->setPixmap(dmMedia->icLogo[3]);
    }
    auto* text = new QLabel(ToQString(SnippetText(kWelcome)), welcome);
    text->setObjectName(QStringLiteral("lblWelcome"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    layout->addSpacing(16);
    layout->addWidget(text);
    layout->addStretch(3);
    return welcome;
}

} // namespace qm
