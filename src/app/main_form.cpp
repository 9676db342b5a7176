/*
 * Builds the editor's main window and ties its tabs, document pages, dock panels and commands to
 * the open fonts. An open document is a page in fDocuments whose widget pointer is also stored as
 * the data of a tab in fTabs, so tab and page are matched by pointer and not by index. Selecting a
 * tab updates fActiveFormInfo, from which captions, command states and panels are then refreshed.
 * Changes reported by the frames arrive in NotifyModelChange, which refreshes at once or, for a
 * lone glyph selection change, leaves the work for later. Closing drops the window's own
 * references to a document before the panel is deleted.
 */
#include "app/main_form.h"

#include "app/document_tab_bar.h"

#include "document/clipboard_utils.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/color_tags.h"
#include "foundation/application_settings.h"
#include "foundation/initializer.h"
#include "foundation/undo_history.h"
#include "platform/clipboard.h"
#include "platform/snippets.h"
#include "shell/dock_rects.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/shell/image_module.h"
#include "ui/shell/media_module.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/shell_modules.h"
#include "ui/shell/window_placement.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QVBoxLayout>

#include <exception>
#include <memory>

namespace qm {

// Null until the constructor has built everything. The destructor clears it only after the
// remaining fonts are closed, so code that runs during those closes can still reach the window.
TMainFormQuillmoor* MainFormQuillmoor = nullptr;

namespace {

// The first member is the key of the text, the second the English wording. An ampersand marks the
// access key in a menu: "E&xit" reacts to X.
constexpr TSnippetRec kMenuFile{u"MainForm.MenuFile", u"&File"};
constexpr TSnippetRec kMenuEdit{u"MainForm.MenuEdit", u"&Edit"};
constexpr TSnippetRec kMenuView{u"MainForm.MenuView", u"&View"};
constexpr TSnippetRec kMenuPanels{u"MainForm.MenuPanels", u"&Panels"};
constexpr TSnippetRec kMenuOpen{u"MainForm.MenuOpen", u"&Open..."};
constexpr TSnippetRec kMenuExit{u"MainForm.MenuExit", u"E&xit"};
constexpr TSnippetRec kMenuClose{u"MainForm.MenuClose", u"&Close"};
constexpr TSnippetRec kMenuCloseAll{u"MainForm.MenuCloseAll", u"Close A&ll"};
constexpr TSnippetRec kMenuSave{u"MainForm.MenuSave", u"&Save Project"};
constexpr TSnippetRec kMenuSaveAs{u"MainForm.MenuSaveAs", u"Save Project &As..."};
constexpr TSnippetRec kMenuSaveAll{u"MainForm.MenuSaveAll", u"Save A&ll"};
constexpr TSnippetRec kMenuNextTab{u"MainForm.MenuNextTab", u"Next Tab"};
constexpr TSnippetRec kMenuPreviousTab{u"MainForm.MenuPreviousTab", u"Previous Tab"};
constexpr TSnippetRec kWelcome{u"MainForm.Welcome", u"Open a font or start a new project to begin."};
constexpr TSnippetRec kReady{u"MainForm.Ready", u"Ready"};

// Name becomes the dock's object name and its key in fPanels, and lookups elsewhere spell it out
// as a literal, so a renamed panel has to be renamed in those places too.
struct TPanelSpec {
    const char* Name;
    TSnippetRec Caption;
};
// The thirteen tool panels, in the order of the Panels menu.
const TPanelSpec kPanels[] = {
    {"dpFontProperties", {u"MainForm.dpFontProperties", u"Font Properties"}},
    {"dpMasters", {u"MainForm.dpMasters", u"Masters and Layers"}},
    {"dpVariations", {u"MainForm.dpVariations", u"Variations"}},
    {"dpGlyphProperties", {u"MainForm.dpGlyphProperties", u"Glyph Properties"}},
    {"dpTransform", {u"MainForm.dpTransform", u"Transform"}},
    {"dpValidation", {u"MainForm.dpValidation", u"Validation"}},
    {"dpPreview", {u"MainForm.dpPreview", u"Preview"}},
    {"dpBackground", {u"MainForm.dpBackground", u"Background"}},
    {"dpSamples", {u"MainForm.dpSamples", u"Samples"}},
    {"dpAnchors", {u"MainForm.dpAnchors", u"Anchors"}},
    {"dpPalette", {u"MainForm.dpPalette", u"Palette"}},
    {"dpGlyphMembers", {u"MainForm.dpGlyphMembers", u"Glyph Members"}},
    {"dpFind", {u"MainForm.dpFind", u"Find"}},
};

// The panels hidden on a first show without a stored layout.
const char* const kHiddenAtFirstShow[] = {"dpMasters", "dpVariations", "dpBackground",    "dpValidation",
                                          "dpPalette", "dpSamples",    "dpFontProperties"};

TPlacementRect PlacementOf(const QRect& aRect) {
    return {aRect.left(), aRect.top(), aRect.width(), aRect.height()};
}

QRect QRectOf(const TPlacementRect& aRect) {
    return QRect(aRect.Left, aRect.Top, aRect.Width, aRect.Height);
}

// The product logo of the resources, drawn on the window colour.
QPixmap RenderLogoPixmap(int aWidth, int aHeight, const QColor& aBackground) {
    QPixmap pixmap(aWidth, aHeight);
    // A new QPixmap holds undefined pixels, so it is filled before the logo is drawn over it.
    pixmap.fill(aBackground);
    QSvgRenderer renderer(QStringLiteral(":/qm/icons/logo.svg"));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

// The parts are built in order of need. The status labels and the dpFind panel must exist before
// the first UpdateMenuItems, which writes to the labels and looks the panel up; that call comes
// from AfterConstruction.
TMainFormQuillmoor::TMainFormQuillmoor(TAppSettings& aSettings) : fSettings(aSettings) {
    setObjectName(QStringLiteral("MainFormQuillmoor"));
    setProperty("qmMainWindow", true);
    fCaptionBase = QStringLiteral("Quillmoor");
    setWindowTitle(fCaptionBase);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                   QMainWindow::AllowTabbedDocks);
    // The menu bar shows its menus in the order they are added: File and Edit come from
    // BuildMenus, View from BuildPanels.
    BuildMenus();
    BuildFileCommands();
    BuildDocumentArea();
    BuildPanels();
    BuildToolbars();
    BuildPasteSpecialCommand();
    BuildExportCommands();
    fSbp1 = new QLabel(statusBar());
    fSbp1->setObjectName(QStringLiteral("sbp1"));
    fSbp2 = new QLabel(statusBar());
    fSbp2->setObjectName(QStringLiteral("sbp2"));
    fSbp3 = new QLabel(statusBar());
    fSbp3->setObjectName(QStringLiteral("sbp3"));
    fSbp3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->setObjectName(QStringLiteral("sb"));
    // The first two labels share the spare width two to one. The permanent widget stays at the
    // right end, where temporary status messages do not cover it.
    statusBar()->addWidget(fSbp1, 2);
    statusBar()->addWidget(fSbp2, 1);
    statusBar()->addPermanentWidget(fSbp3);
    fSbp1->setText(ToQString(SnippetText(kReady)));
    fOpenFilesTimer = new QTimer(this);
    fOpenFilesTimer->setObjectName(QStringLiteral("tmrOpenFiles"));
    fOpenFilesTimer->setInterval(kOpenFilesTimerInterval);
    QObject::connect(fOpenFilesTimer, &QTimer::timeout, this, [this] { OpenFilesTimer(); });
    ConnectFocusTracking();
    ConnectIdle();
    MainFormQuillmoor = this;
}

// The connections are cut first, so that none of these signals calls into the window while its
// fonts are being closed and its members go away.
TMainFormQuillmoor::~TMainFormQuillmoor() {
    QObject::disconnect(fIdleConnection);
    QObject::disconnect(fFocusConnection);
    QObject::disconnect(fClipboardConnection);
    // The child controls are deleted by the base class, after the members of this class are gone.
    // A handler still connected to their destroyed signal would then run on dead members.
    for (const auto& [control, commit] : fControlCommits) {
        QObject::disconnect(control, &QObject::destroyed, this, nullptr);
    }
    fControlCommits.clear();
    // Whatever is left closes without a Cancel.
    CloseFontPanels(false, true);
    MainFormQuillmoor = nullptr;
    // The forced close above passes false for aRemember, so the file list that closeEvent stored
    // is not replaced before the settings are written.
    fSettings.SaveToFile();
    if (TUnitInitializer::State() == TInitializerState::isInitialized) {
        TUnitInitializer::Finalize();
    }
}

// With factory defaults neither the stored window placement nor the files of the last session are
// used. The commands get their first states here, before the window is shown.
void TMainFormQuillmoor::AfterConstruction() {
    TZtBaseForm<QMainWindow>::AfterConstruction();
    if (fSettings.FactoryDefaults) {
        PlaceWindowDefault(this);
    } else {
        RestoreWindowPlacementEx(this, kMainWindowPlacementName, true, true);
        QueueFilesFromLastTime();
    }
    UpdateMenuItems();
}

// The entries only join fOpenQueue; no font is opened here. closeEvent leaves an older list in
// place while the setting is off, and the check below keeps that list from being queued at the
// next start.
void TMainFormQuillmoor::QueueFilesFromLastTime() {
    if (!fSettings.OnStartupOpenFonts) {
        return;
    }
    for (std::u16string& entry : SplitFilesFromLastTime(fSettings.FilesFromLastTime2)) {
        fOpenQueue.Append(std::move(entry));
    }
}

// The commit comes before the fonts are closed, because it may still write to one of them. An
// exception from it is swallowed, so a rejected entry does not stop the program from closing.
// Placement and window state are stored only after every font has closed.
void TMainFormQuillmoor::closeEvent(QCloseEvent* aEvent) {
    // A box still being typed into commits first.
    try {
        ClearActiveControl();
    } catch (...) {
    }
    // The setting serves as aRemember: the stored file list is replaced only when those files are
    // meant to open again at the next start.
    if (!CloseFontPanels(fSettings.OnStartupOpenFonts, false)) {
        // A Cancel keeps the window and the fonts still open.
        aEvent->ignore();
        return;
    }
    fAvailable = false;
    StoreWindowPlacementEx(this, kMainWindowPlacementName, true);
    SaveWindowState();
    TZtBaseForm<QMainWindow>::closeEvent(aEvent);
}

// The layout work belongs to the first show only. The flag is set before that work starts, so a
// show event raised during it does not run it a second time.
void TMainFormQuillmoor::showEvent(QShowEvent* aEvent) {
    TZtBaseForm<QMainWindow>::showEvent(aEvent);
    if (!fNotFirstShow) {
        fNotFirstShow = true;
        if (!LoadDockLayout()) {
            ApplyFirstShowLayout();
        }
        RestoreToolbars();
        RefreshUserInterface({TModelChange::mcAny});
    }
}

// Creates an action, registers it in fActions under its name and attaches it to the menu.
// UpdateMenuItems finds the state and text of a command by that name, so it must match the key
// used by ComputeCommandStates. A second action with the same name would replace the first in the
// map.
QAction* TMainFormQuillmoor::AddAction(QMenu* aMenu, const char* aName, const QString& aCaption,
                                       const QKeySequence& aShortcut) {
    auto* action = new QAction(aCaption, this);
    action->setObjectName(QString::fromLatin1(aName));
    if (!aShortcut.isEmpty()) {
        action->setShortcut(aShortcut);
    }
    if (aMenu != nullptr) {
        aMenu->addAction(action);
    } else {
        // A shortcut works only when its action belongs to a widget. Without a menu the window
        // itself takes the action, which gives a shortcut that no menu shows.
        addAction(action);
    }
    fActions[action->objectName()] = action;
    return action;
}

void TMainFormQuillmoor::BuildMenus() {
    QMenu* file = menuBar()->addMenu(ToQString(SnippetText(kMenuFile)));
    file->setObjectName(QStringLiteral("miFile"));
    QAction* open = AddAction(file, "miFileOpenFont", ToQString(SnippetText(kMenuOpen)), QKeySequence::Open);
    QObject::connect(open, &QAction::triggered, this, [this] {
        // Qt does not support exceptions that pass through its signal delivery, so a failure ends
        // here as a hint in the status bar.
        try {
            ShowOpenFontDialog();
        } catch (const std::exception& e) {
            fSbp1->setText(QString::fromUtf8(e.what()));
        }
    });
    QAction* closeDocument =
        AddAction(file, "miFileClose", ToQString(SnippetText(kMenuClose)), QKeySequence());
    QObject::connect(closeDocument, &QAction::triggered, this, [this] { CloseActiveFont(); });
    QAction* closeAll =
        AddAction(file, "miFileCloseAll", ToQString(SnippetText(kMenuCloseAll)), QKeySequence());
    // Fonts can still refuse here, and the first refusal leaves that font and those to its left
    // open. The stored file list is not touched.
    QObject::connect(closeAll, &QAction::triggered, this, [this] { CloseFontPanels(false, false); });
    QAction* save =
        AddAction(file, "miFileSaveProject", ToQString(SnippetText(kMenuSave)), QKeySequence::Save);
    QObject::connect(save, &QAction::triggered, this, [this] {
        // Without a font frame to act on, the command does nothing.
        if (TFrameFont* frame = fActiveFormInfo.FrameFont()) {
            SaveToProject(*frame, false);
        }
    });
    QAction* saveAs =
        AddAction(file, "miFileSaveProjectAs", ToQString(SnippetText(kMenuSaveAs)), QKeySequence());
    QObject::connect(saveAs, &QAction::triggered, this, [this] {
        if (TFrameFont* frame = fActiveFormInfo.FrameFont()) {
            SaveToProject(*frame, true);
        }
    });
    QAction* saveAll = AddAction(file, "miFileSaveAll", ToQString(SnippetText(kMenuSaveAll)),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QObject::connect(saveAll, &QAction::triggered, this, [this] { SaveAll(); });
    file->addSeparator();
    QAction* exit = AddAction(file, "acExit", ToQString(SnippetText(kMenuExit)), QKeySequence::Quit);
    if (dm != nullptr) {
        exit->setIcon(dm->ilIcons16.Icon(static_cast<int32_t>(TIconIndex::iiExit)));
    }
    // Exit goes through close(), so it passes closeEvent and can be cancelled like any other way
    // of closing the window.
    QObject::connect(exit, &QAction::triggered, this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(ToQString(SnippetText(kMenuEdit)));
    edit->setObjectName(QStringLiteral("miEdit"));
    QAction* undo = AddAction(edit, "miEditUndo", QStringLiteral("&Undo"), QKeySequence::Undo);
    QObject::connect(undo, &QAction::triggered, this, [this] {
        try {
            PerformUndoRedoSteps(false, 1);
        } catch (const std::exception& e) {
            ReportError(e);
        }
    });
    QAction* redo =
        AddAction(edit, "miEditRedo", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    QObject::connect(redo, &QAction::triggered, this, [this] {
        try {
            PerformUndoRedoSteps(true, 1);
        } catch (const std::exception& e) {
            ReportError(e);
        }
    });

    edit->addSeparator();
    // Pairs the name and shortcut of a command with the member function that runs it, so that one
    // loop gives all the rows of the table the same connection and the same error handling.
    struct TEditCommand {
        const char* Name;
        const char16_t* Caption;
        QKeySequence Shortcut;
        void (TMainFormQuillmoor::*Handler)();
    };
    const TEditCommand commands[] = {
        {"miEditCut", u"Cu&t", QKeySequence::Cut, &TMainFormQuillmoor::EditCut},
        {"acEditCopy", u"&Copy", QKeySequence::Copy, &TMainFormQuillmoor::EditCopy},
        {"miEditPaste", u"&Paste", QKeySequence::Paste, &TMainFormQuillmoor::EditPaste},
        {"miEditDelete", u"&Delete", QKeySequence(Qt::Key_Delete), &TMainFormQuillmoor::EditDelete},
        {"miEditSelectAll", u"Select &All", QKeySequence::SelectAll, &TMainFormQuillmoor::EditSelectAll},
        {"miEditClearSelection", u"C&lear Selection", QKeySequence(Qt::CTRL | Qt::Key_U),
         &TMainFormQuillmoor::EditClearSelection},
        {"miEditInvertSelection", u"I&nvert Selection", QKeySequence(Qt::CTRL | Qt::Key_T),
         &TMainFormQuillmoor::EditInvertSelection},
    };
    for (const TEditCommand& command : commands) {
        QAction* action =
            AddAction(edit, command.Name, QString::fromUtf16(command.Caption), command.Shortcut);
        // A focused text box keeps the shortcut of its own.
        action->setShortcutContext(Qt::WindowShortcut);
        // The handler is copied out of the row because the lambda outlives the local table; a
        // captured reference to command would dangle after this method returns.
        const auto handler = command.Handler;
        QObject::connect(action, &QAction::triggered, this, [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception& e) {
                fSbp1->setText(QString::fromUtf8(e.what()));
                QApplication::beep();
            }
        });
    }

    // Hidden shortcuts: Ctrl+W closes the active document; Ctrl(+Shift)+Tab walks the tabs.
    QAction* closeTab = AddAction(nullptr, "miHSWindowsClose", QString(), QKeySequence(Qt::CTRL | Qt::Key_W));
    QObject::connect(closeTab, &QAction::triggered, this, [this] { CloseActiveDocument(); });
    QAction* next = AddAction(nullptr, "acNextTab", ToQString(SnippetText(kMenuNextTab)),
                              QKeySequence(Qt::CTRL | Qt::Key_Tab));
    QObject::connect(next, &QAction::triggered, this, [this] { NextDocumentTab(false); });
    // Qt reports Shift+Tab as Key_Backtab, so the backward shortcut is registered with that key
    // and not with Key_Tab.
    QAction* previous = AddAction(nullptr, "acPreviousTab", ToQString(SnippetText(kMenuPreviousTab)),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab));
    QObject::connect(previous, &QAction::triggered, this, [this] { NextDocumentTab(true); });
}

void TMainFormQuillmoor::BuildDocumentArea() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("Site"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The callback holds a plain pointer to the bar, which is sound because the bar itself owns
    // the callback. It runs at each paint, so a changed tag shows after the next fTabs->update(),
    // which RefreshUserInterface calls.
    auto* tabs = new TDocumentTabBar(area);
    // A glyph window of a tagged glyph shows the tag's colour under its tab.
    tabs->fTagColor = [tabs](int aTab) {
        // The page of a font fails this cast and so gets no bar.
        auto* glyph = dynamic_cast<TDockPanelGlyph*>(tabs->tabData(aTab).value<QWidget*>());
        const TFrameGlyph* frame = glyph != nullptr ? glyph->FrameGlyph() : nullptr;
        // The validity check has to come before Items below, which is called with the glyph's
        // index.
        if (frame == nullptr || !frame->GetValidGlyph()) {
            return QColor();
        }
        const TTagObject* tag =
            frame->fFontManager->FontContainer()->Items(frame->GetGlyphIndex())->TagObject();
        if (tag == nullptr || tag->TagType() == TTagType::ttNone) {
            return QColor();
        }
        return QColor::fromRgba(tag->TagColor());
    };
    fTabs = tabs;
    fTabs->setObjectName(QStringLiteral("ChromeTabs1"));
    fTabs->setTabsClosable(true);
    fTabs->setMovable(false);
    fTabs->setExpanding(false);
    fTabs->setDocumentMode(true);
    fTabs->setElideMode(Qt::ElideRight);
    fDocuments = new QStackedWidget(area);
    fDocuments->setObjectName(QStringLiteral("Documents"));

    auto* welcome = new QWidget(fDocuments);
    welcome->setObjectName(QStringLiteral("pnlWelcome"));
    auto* welcomeLayout = new QVBoxLayout(welcome);
    welcomeLayout->addStretch(2);
    auto* logo = new QLabel(welcome);
    logo->setObjectName(QStringLiteral("imLogo"));
    logo->setAlignment(Qt::AlignCenter);
    // The size test covers the access to index 3. A module whose list is not filled takes the
    // other branch, just as a missing module does.
    if (dmMedia != nullptr && dmMedia->icLogo.size() == 4) {
        logo->setPixmap(dmMedia->icLogo[3]);
    } else {
        // Without the media module (a window made on its own) the logo comes from the resources.
        logo->setPixmap(RenderLogoPixmap(400, 86, palette().color(QPalette::Window)));
    }
    auto* text = new QLabel(ToQString(SnippetText(kWelcome)), welcome);
    text->setObjectName(QStringLiteral("lblWelcome"));
    text->setAlignment(Qt::AlignCenter);
    welcomeLayout->addWidget(logo);
    welcomeLayout->addSpacing(16);
    welcomeLayout->addWidget(text);
    welcomeLayout->addStretch(3);
    // The welcome page must stay the first page added: RemoveDocumentTab returns to it as index 0
    // when the last tab is gone.
    fDocuments->addWidget(welcome);

    layout->addWidget(fTabs);
    layout->addWidget(fDocuments, 1);
    setCentralWidget(area);
    // The bar stays hidden while there is no document. AddFontPanel and InsertDocumentTab show it,
    // RemoveDocumentTab hides it again.
    fTabs->hide();

    // QTabBar also emits this signal when the first tab is added or the current one is removed, so
    // ActivateDocument can run in the middle of opening or closing a document.
    QObject::connect(fTabs, &QTabBar::currentChanged, this, [this](int aTab) { ActivateDocument(aTab); });
    QObject::connect(fTabs, &QTabBar::tabCloseRequested, this, [this](int aTab) {
        // The close button may belong to a tab that is not the current one, so the page is taken
        // from the tab that was clicked.
        auto* page = fTabs->tabData(aTab).value<QWidget*>();
        if (auto* font = dynamic_cast<TDockPanelFont*>(page)) {
            CloseFontPanel(font, false);
        } else if (auto* glyph = dynamic_cast<TDockPanelGlyph*>(page)) {
            CloseGlyphWindow(glyph);
        }
    });
}

// Creates the docks with empty content widgets, places them by side and stacks some of them as
// tabs. This is the starting arrangement; the first show replaces it with the stored layout or
// adjusts it in ApplyFirstShowLayout.
void TMainFormQuillmoor::BuildPanels() {
    QMenu* view = menuBar()->addMenu(ToQString(SnippetText(kMenuView)));
    view->setObjectName(QStringLiteral("miView"));
    QMenu* panels = view->addMenu(ToQString(SnippetText(kMenuPanels)));
    panels->setObjectName(QStringLiteral("miViewPanels"));
    for (const TPanelSpec& spec : kPanels) {
        auto* panel = new QDockWidget(ToQString(SnippetText(spec.Caption)), this);
        const QString name = QString::fromLatin1(spec.Name);
        panel->setObjectName(name);
        auto* content = new QWidget(panel);
        content->setObjectName(name + QStringLiteral("Content"));
        content->setMinimumSize(160, 80);
        panel->setWidget(content);
        fPanels[name] = panel;
        if (name == QLatin1String("dpFind")) {
            // Find floats only.
            panel->setAllowedAreas(Qt::NoDockWidgetArea);
            panel->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                               QDockWidget::DockWidgetFloatable);
            // The dock is added to an area first so that it belongs to the main window's layout,
            // and only then made to float. The continue below skips the toggle action, so this
            // loop gives Find no entry in the Panels menu.
            addDockWidget(Qt::RightDockWidgetArea, panel);
            panel->setFloating(true);
            panel->hide();
            continue;
        }
        const bool left = name == QLatin1String("dpFontProperties") || name == QLatin1String("dpMasters") ||
                          name == QLatin1String("dpVariations") || name == QLatin1String("dpSamples");
        const bool bottom = name == QLatin1String("dpPreview") || name == QLatin1String("dpValidation");
        // Panels not named as left or bottom go to the right: Glyph Properties, Transform,
        // Background, Anchors, Palette and Glyph Members.
        addDockWidget(left     ? Qt::LeftDockWidgetArea
                      : bottom ? Qt::BottomDockWidgetArea
                               : Qt::RightDockWidgetArea,
                      panel);
        QAction* toggle = panel->toggleViewAction();
        // mid(2) drops the "dp" prefix, so "dpAnchors" gives "acPanelsAnchors". The toggle is not
        // entered in fActions; the dock itself keeps its check mark in step with its visibility.
        toggle->setObjectName(QStringLiteral("acPanels") + name.mid(2));
        panels->addAction(toggle);
    }
    // Panels of one side share their place as tabs, as the design layout has them.
    tabifyDockWidget(fPanels[QStringLiteral("dpGlyphProperties")], fPanels[QStringLiteral("dpAnchors")]);
    tabifyDockWidget(fPanels[QStringLiteral("dpGlyphProperties")], fPanels[QStringLiteral("dpGlyphMembers")]);
    tabifyDockWidget(fPanels[QStringLiteral("dpTransform")], fPanels[QStringLiteral("dpBackground")]);
    tabifyDockWidget(fPanels[QStringLiteral("dpTransform")], fPanels[QStringLiteral("dpPalette")]);
    tabifyDockWidget(fPanels[QStringLiteral("dpPreview")], fPanels[QStringLiteral("dpValidation")]);
    // tabifyDockWidget lays the second dock over the first, so the panel meant to be in front of
    // each group is raised once the groups are complete.
    fPanels[QStringLiteral("dpGlyphProperties")]->raise();
    fPanels[QStringLiteral("dpTransform")]->raise();
    fPanels[QStringLiteral("dpPreview")]->raise();
}

// Runs only when LoadDockLayout finds nothing to use. It starts from the arrangement made by
// BuildPanels, hides part of it and places the two floating panels.
void TMainFormQuillmoor::ApplyFirstShowLayout() {
    for (const char* name : kHiddenAtFirstShow) {
        // The names must also occur in kPanels: operator[] adds a null entry for an unknown name,
        // and hide() would then be called on a null pointer.
        fPanels[QString::fromLatin1(name)]->hide();
    }
    // The window's own screen is preferred, then the primary one. With neither, a work area of
    // 1024 by 768 at the origin stands in, so the placement still has a rectangle to work from.
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const TPlacementRect work =
        screen != nullptr ? PlacementOf(screen->availableGeometry()) : TPlacementRect{0, 0, 1024, 768};
    QDockWidget* properties = fPanels[QStringLiteral("dpFontProperties")];
    // This panel was hidden above. It still gets its floating state and size now, ahead of the
    // first time it is opened.
    properties->setFloating(true);
    // The frame's preferred-family button sets the width; until the frame is built, a 120 px button at 8 px.
    properties->setGeometry(QRectOf(FirstShowFontPropertiesRect(work, 8, 120)));
    QDockWidget* find = fPanels[QStringLiteral("dpFind")];
    const QRect findRect = QRectOf(FirstShowFindRect(0, 320, 96));
    find->setGeometry(findRect);
    // A hidden floating window is placed by the platform when it first shows; it goes where it belongs.
    auto placed = std::make_shared<QMetaObject::Connection>();
    *placed = QObject::connect(find, &QDockWidget::visibilityChanged, find,
                               [find, findRect, placed](bool aVisible) {
                                   if (aVisible) {
                                       // The handler cuts its own connection through the shared
                                       // pointer, so it places the panel once. Left connected, it
                                       // would move the panel back each time it becomes visible
                                       // and undo the user's own placement.
                                       QObject::disconnect(*placed);
                                       find->setGeometry(findRect);
                                   }
                               });
}

// Unlike the operator[] lookups, find leaves the map unchanged for an unknown name. The result is
// then null, which callers have to test.
QDockWidget* TMainFormQuillmoor::Panel(const QString& aName) const {
    const auto it = fPanels.find(aName);
    return it == fPanels.end() ? nullptr : it->second;
}

QAction* TMainFormQuillmoor::Action(const QString& aName) const {
    const auto it = fActions.find(aName);
    return it == fActions.end() ? nullptr : it->second;
}

// Opens a tab for a font and takes over its manager. The callbacks, the page and the tab are all
// in place before Initialize, so anything the frame reports while it starts up finds its receiver.
// The returned panel stays owned by the window, and CloseFontPanel deletes it.
TDockPanelFont* TMainFormQuillmoor::AddFontPanel(std::unique_ptr<TTrueTypeFontManager> aFontManager,
                                                 bool aTemplate) {
    auto* panel = new TDockPanelFont(fDocuments);
    TFrameFont* frame = panel->CreateFrameFont();
    fFontPanels.Add(panel);
    // This has to precede the next line, after which aFontManager has been moved from and is null.
    aFontManager->SetAppSettings(&fSettings);
    panel->SetFontManager(std::move(aFontManager));
    frame->fIsTemplate = aTemplate;
    // A lone glyph selection change is not refreshed at once but held back in NotifyModelChange,
    // so selecting many glyphs in a row does not refill the panels each time.
    frame->fGlyphSelectionChanged = [this] { NotifyModelChange({TModelChange::mcGlyphSelection}); };
    frame->fElementSelectionChanged = [this] { NotifyModelChange({TModelChange::mcElementSelection}); };
    frame->fUpdateStatusBar = [this](const std::u16string& aHint, const std::u16string& aInfo) {
        fSbp1->setText(ToQString(NormalizeHintText(aHint)));
        fSbp2->setText(ToQString(NormalizeHintText(aInfo)));
    };
    frame->fUpdateAllOverviewForms = [this] {
        fFontPanels.UpdateFrameFonts();
        // mcMenu alone renews captions and command states and stops before the panels are filled.
        RefreshUserInterface({TModelChange::mcMenu});
    };
    frame->fOnFontChanged = [this](const TModelChanges& aChanges) { NotifyModelChange(aChanges); };
    frame->fOnGlyphChanged = [this] { NotifyModelChange({TModelChange::mcGlyph}); };
    // Dropped files join the same queue as the files of the last session; nothing is opened during
    // the drop itself.
    frame->fDragFontFiles = [this](const std::vector<std::u16string>& aFiles) {
        for (const std::u16string& file : aFiles) {
            fOpenQueue.Append(file);
        }
    };
    frame->fCaptionChanged = [this](TFrameFont& aFrame) { UpdateTabCaption(aFrame); };
    frame->fSaveToProject = [this](TFrameFont& aFrame, bool aSaveAs) {
        return SaveToProject(aFrame, aSaveAs);
    };
    // Takes in a glyph window made by the font's frame. It is listed in fGlyphPanels, wired up and
    // given its page and tab before its frame is initialised, in the same order as a font.
    frame->fDockGlyphWindow = [this, panel](TDockPanelGlyph* aGlyphPanel, QWidget* aParentPanel,
                                            int32_t aIndex) {
        // The new tab goes right after the parent's (the font's when none is named), plus aIndex.
        fGlyphPanels.push_back(aGlyphPanel);
        TFrameGlyph* glyphFrame = aGlyphPanel->FrameGlyph();
        glyphFrame->fCaptionChanged = [this, aGlyphPanel](TFrameGlyph& aFrame) {
            // Tab indexes shift as other documents open and close, so the tab is looked up at each
            // call. A negative result means the window has no tab, and no text is written.
            const int32_t at = TabOfPage(aGlyphPanel);
            if (at >= 0) {
                fTabs->setTabText(at, aFrame.Caption());
                fTabs->setTabToolTip(at, aFrame.LongCaption());
            }
        };
        glyphFrame->fOnInputDone = [this](TFrameGlyph&) { NotifyModelChange({TModelChange::mcMenu}); };
        glyphFrame->FDragFontFiles = [this](const std::vector<std::u16string>& aFiles) {
            for (const std::u16string& file : aFiles) {
                fOpenQueue.Append(file);
            }
        };
        DockAsTabbedDoc(aGlyphPanel);
        // With the parent at tab 2 and an aIndex of 1, the new tab is requested at 2 + 1 + 1 = 4.
        // A parent without a tab sends it to the end of the bar.
        const int32_t parentTab = TabOfPage(aParentPanel != nullptr ? aParentPanel : panel);
        const int tab = InsertDocumentTab(parentTab < 0 ? fTabs->count() : parentTab + 1 + aIndex,
                                          aGlyphPanel, glyphFrame->Caption());
        glyphFrame->fChromeTab = tab;
        glyphFrame->Initialize();
        fTabs->setCurrentIndex(tab);
        ActivateDocument(tab);
    };
    frame->fCloseGlyphWindow = [this](TDockPanelGlyph* aGlyphPanel) {
        // A window that was not registered by fDockGlyphWindow has no tab or list entry to clear,
        // so deleting it is enough.
        if (std::find(fGlyphPanels.begin(), fGlyphPanels.end(), aGlyphPanel) != fGlyphPanels.end()) {
            CloseGlyphWindow(aGlyphPanel);
        } else {
            delete aGlyphPanel;
        }
    };

    fDocuments->addWidget(panel);
    const int tab = fTabs->addTab(QString());
    fTabs->setTabData(tab, QVariant::fromValue<QWidget*>(panel));
    frame->fChromeTab = tab;
    frame->Initialize();
    fTabs->show();
    fTabs->setCurrentIndex(tab);
    // The first tab in an empty bar is already current, so setCurrentIndex emits nothing and this
    // call brings up the page. For later tabs it repeats the activation that the signal has just
    // made.
    ActivateDocument(tab);
    return panel;
}

// Accepts indexes from 0 to Count() - 1, so 0 to 199 in a font of 200 glyphs. Anything else, or a
// frame without a font, gives null.
TDockPanelGlyph* TMainFormQuillmoor::OpenGlyphWindow(TFrameFont* aFrameFont, int32_t aGlyphIndex) {
    if (aFrameFont == nullptr || aFrameFont->fFontManager == nullptr) {
        return nullptr;
    }
    TFontContainer* font = aFrameFont->fFontManager->FontContainer();
    if (font == nullptr || aGlyphIndex < 0 || aGlyphIndex >= font->Count()) {
        return nullptr;
    }
    return aFrameFont->OpenGlyphWindow(font->Items(aGlyphIndex), nullptr, 0);
}

// Adds only the page; the tab is made separately by InsertDocumentTab. The indexOf test makes a
// repeated call for the same panel harmless.
void TMainFormQuillmoor::DockAsTabbedDoc(QWidget* aPanel) {
    if (aPanel != nullptr && fDocuments->indexOf(aPanel) < 0) {
        fDocuments->addWidget(aPanel);
    }
}

// The position is clamped to the bar: with three tabs, a request for 5 becomes 3. Callers should
// go on with the returned index and not with the one they asked for.
int32_t TMainFormQuillmoor::InsertDocumentTab(int32_t aPosition, QWidget* aPanel, const QString& aCaption) {
    // Painting is held back until the tab has its page, so the bar is not drawn with a half-made
    // tab.
    fTabs->setUpdatesEnabled(false);
    const int tab = fTabs->insertTab(qBound(0, aPosition, fTabs->count()), aCaption);
    fTabs->setTabData(tab, QVariant::fromValue<QWidget*>(aPanel));
    fTabs->show();
    fTabs->setUpdatesEnabled(true);
    fTabs->update();
    return tab;
}

// Takes the page off the bar and the stack but does not delete it; that is left to the caller.
// Once no tab remains, the welcome page returns and the active document is reset, so the commands
// and panels are refreshed without a font.
void TMainFormQuillmoor::RemoveDocumentTab(QWidget* aPage) {
    for (int i = 0; i < fTabs->count(); ++i) {
        if (fTabs->tabData(i).value<QWidget*>() == aPage) {
            // Removing the current tab emits currentChanged, which can activate a neighbour before
            // this call returns. The loop ends right away, since the later indexes have moved down
            // by one.
            fTabs->removeTab(i);
            break;
        }
    }
    fDocuments->removeWidget(aPage);
    if (fTabs->count() == 0) {
        fTabs->hide();
        fDocuments->setCurrentIndex(0);
        fActiveFormInfo = TActiveDocumentInfo();
        RefreshUserInterface({TModelChange::mcAny});
    }
}

// The frame is reported as closed and the panel leaves the list before its tab goes, because
// removing the tab may already activate another document. The delete comes last, when neither bar
// nor stack refers to the panel.
void TMainFormQuillmoor::CloseGlyphWindow(TDockPanelGlyph* aPanel) {
    fActiveFormInfo.Closed(aPanel->FrameGlyph());
    std::erase(fGlyphPanels, aPanel);
    RemoveDocumentTab(aPanel);
    delete aPanel;
    // After the last tab is gone currentIndex() is -1, and ActivateDocument returns without doing
    // anything.
    ActivateDocument(fTabs->currentIndex());
    PostActiveFormChange();
}

// Asks the panel before anything is changed, so a false result means that the font and its glyph
// windows are all still open. After a true result the pointer is dead and must not be used again.
bool TMainFormQuillmoor::CloseFontPanel(TDockPanelFont* aPanel, bool aForce) {
    if (aPanel == nullptr || !aPanel->CanClose(aForce)) {
        return false;
    }
    TFrameFont* frame = aPanel->FrameFont();
    // The font's glyph windows go with it.
    const std::vector<TDockPanelGlyph*> glyphs = fGlyphPanels;
    // The loop runs over a copy because CloseGlyphWindow erases from fGlyphPanels. These windows
    // have to go before the font, since their frames point to the frame of the font.
    for (TDockPanelGlyph* glyph : glyphs) {
        if (glyph->FrameGlyph()->fFrameFont == frame) {
            CloseGlyphWindow(glyph);
        }
    }
    fActiveFormInfo.Closed(frame);
    fFontPanels.Remove(aPanel);
    RemoveDocumentTab(aPanel);
    delete aPanel;
    ActivateDocument(fTabs->currentIndex());
    PostActiveFormChange();
    return true;
}

// Closes the fonts from right to left and stops at the first refusal. With fonts A, B and C, C
// closes first; a Cancel at B leaves A and B open, with only C in the list. The result is true
// only if all of them closed.
bool TMainFormQuillmoor::CloseFontPanels(bool aRemember, bool aForce) {
    // The fonts in tab order, left to right.
    std::vector<TDockPanelFont*> fonts;
    // The panels are collected first because each close removes tabs, glyph windows included, and
    // would upset a loop over tab indexes.
    for (int i = 0; i < fTabs->count(); ++i) {
        if (auto* font = dynamic_cast<TDockPanelFont*>(fTabs->tabData(i).value<QWidget*>())) {
            fonts.push_back(font);
        }
    }
    std::vector<std::u16string> closed;
    bool all = true;
    for (auto it = fonts.rbegin(); it != fonts.rend(); ++it) {
        TDockPanelFont* panel = *it;
        const bool isTemplate = panel->FrameFont() != nullptr && panel->FrameFont()->fIsTemplate;
        std::u16string entry;
        // The entry is put together before the close, which deletes the panel and its font manager
        // with it.
        if (panel->FontManager() != nullptr) {
            entry = FormatOpenQueueEntry(panel->FontManager()->Filename(), panel->FontManager()->FontIndex());
        }
        if (!CloseFontPanel(panel, aForce)) {
            all = false;
            break;
        }
        if (!isTemplate && !entry.empty()) {
            // Inserting at the front turns the right-to-left walk back into tab order. Templates
            // and panels without a font manager are closed but not remembered.
            closed.insert(closed.begin(), entry);
        }
    }
    if (aRemember) {
        // A refusal stores what was closed so far.
        fSettings.FilesFromLastTime2 = JoinFilesFromLastTime(closed);
    }
    return all;
}

// Works on the current tab, whichever kind of document it holds. A font may refuse to close, while
// a glyph window is closed without a question.
void TMainFormQuillmoor::CloseActiveDocument() {
    const int tab = fTabs->currentIndex();
    if (tab < 0) {
        return;
    }
    auto* page = fTabs->tabData(tab).value<QWidget*>();
    if (auto* font = dynamic_cast<TDockPanelFont*>(page)) {
        CloseFontPanel(font, false);
    } else if (auto* glyph = dynamic_cast<TDockPanelGlyph*>(page)) {
        CloseGlyphWindow(glyph);
    }
}

void TMainFormQuillmoor::NextDocumentTab(bool aBackwards) {
    const int count = fTabs->count();
    if (count < 2) {
        return;
    }
    const int current = fTabs->currentIndex();
    // Adding count before the subtraction keeps the left operand of % from going negative. With
    // four tabs, going back from 0 gives (0 + 4 - 1) % 4 = 3, and going forward from 3 gives 0.
    fTabs->setCurrentIndex(aBackwards ? (current + count - 1) % count : (current + 1) % count);
}

// Brings the page of a tab to the front and makes its frame the active one. It is called by the
// tab bar's signal as well as directly, often twice for one switch, so the interface is refreshed
// only when Activate reports a change.
void TMainFormQuillmoor::ActivateDocument(int32_t aTab) {
    if (aTab < 0 || aTab >= fTabs->count()) {
        return;
    }
    auto* page = fTabs->tabData(aTab).value<QWidget*>();
    // When the first tab is added to an empty bar, the signal arrives before the tab's data is
    // set. Such a tab has no page yet and is skipped; the opening code calls again once the page
    // is stored.
    if (page == nullptr) {
        return;
    }
    fDocuments->setCurrentWidget(page);
    bool changed = false;
    if (auto* font = dynamic_cast<TDockPanelFont*>(page)) {
        changed = fActiveFormInfo.Activate(font->FrameFont());
    } else if (auto* glyph = dynamic_cast<TDockPanelGlyph*>(page)) {
        changed = fActiveFormInfo.Activate(glyph->FrameGlyph());
    }
    if (changed) {
        // Moving between documents of the same font refreshes only what depends on the glyph; a
        // change of font refreshes everything.
        RefreshUserInterface({fActiveFormInfo.SameFont() ? TModelChange::mcGlyph : TModelChange::mcAny});
    }
}

// Rewrites the caption and tooltip of a font's tab. A modified font is marked with a star, so
// "Sans" becomes "*Sans". The window title is updated only when the frame belongs to the active
// font.
void TMainFormQuillmoor::UpdateTabCaption(TFrameFont& aFrame) {
    TDockPanelFont* panel = fFontPanels.FindByFrame(&aFrame);
    for (int i = 0; i < fTabs->count(); ++i) {
        if (fTabs->tabData(i).value<QWidget*>() == panel) {
            QString caption = ToQString(aFrame.Caption());
            if (aFrame.Modified()) {
                caption = QStringLiteral("*") + caption;
            }
            fTabs->setTabText(i, caption);
            fTabs->setTabToolTip(i, ToQString(aFrame.fFontManager != nullptr ? aFrame.fFontManager->Filename()
                                                                             : std::u16string()));
        }
    }
    if (fActiveFormInfo.FrameFont() == &aFrame) {
        UpdateCaption();
    }
}

// The entry point for changes reported by the frames. The sets are compared as a whole, so a glyph
// selection change that arrives together with another change is not held back but refreshed at
// once.
void TMainFormQuillmoor::NotifyModelChange(const TModelChanges& aChanges) {
    if (aChanges == TModelChanges{TModelChange::mcGlyphSelection}) {
        // A lone selection change waits for idle; several arriving meanwhile give one refresh.
        fSelectionUpdateRequired = true;
        fSelectionUpdateChanges += aChanges;
        fActiveFormInfo.Invalidate();
        return;
    }
    // A change of the element selection alone leaves the active document's information as it is;
    // other changes invalidate it, so that Update in the refresh below works from a fresh start.
    if (aChanges != TModelChanges{TModelChange::mcElementSelection}) {
        fActiveFormInfo.Invalidate();
    }
    RefreshUserInterface(aChanges);
}

// The active document is brought up to date first, because captions, command states and panel
// fillers all read from it. A set holding only mcMenu ends before the panels, and a held-back
// selection change then stays pending.
void TMainFormQuillmoor::RefreshUserInterface(const TModelChanges& aChanges) {
    try {
        fTabs->update();
        fActiveFormInfo.Update();
        if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
            UpdateTabCaption(*fActiveFormInfo.FrameFont());
        }
        UpdateMenuItems();
        UpdateCaption();
        if (aChanges == TModelChanges{TModelChange::mcMenu}) {
            return;
        }
        {
            // Filling a box never writes it back to the font.
            fUpdatingPanels = true;
            // The destructor resets the flag on every way out of the block, including an exception
            // from a filler. Otherwise the panels would be taken as being filled for good.
            struct TClear {
                bool& Flag;
                ~TClear() { Flag = false; }
            } clear{fUpdatingPanels};
            // The loop uses a copy of the list, so a filler that adds or removes fillers does not
            // invalidate the iteration.
            const auto fillers = fPanelFillers;
            for (const auto& filler : fillers) {
                filler(aChanges);
            }
        }
        // Any refresh that gets through all the fillers also covers a held-back selection change.
        // After an exception these lines are skipped and the change remains pending.
        fSelectionUpdateRequired = false;
        fSelectionUpdateChanges = {};
    } catch (const std::exception& e) {
        // The window stays usable; the hint tells what went wrong.
        ReportError(e);
    }
}

// Collects what ComputeCommandStates needs, without changing the window. The settings and the
// state of all open fonts are filled in every time; without an available font the remaining fields
// keep their defaults.
TCommandStateInput TMainFormQuillmoor::CommandStateInput() const {
    TCommandStateInput in;
    in.ThemeMode = fSettings.ThemeMode;
    in.CompleteCompositesAction = fSettings.CompleteCompositesAction;
    in.FilledOutline = fSettings.FilledOutline;
    in.ShowRulers = fSettings.ShowRulers;
    const QDockWidget* find = Panel(QStringLiteral("dpFind"));
    in.FindPanelVisible = find != nullptr && find->isVisible();
    // Looks at every open font, not just the active one, so a change in a background tab counts as
    // well.
    for (int32_t i = 0; i < fFontPanels.Count(); ++i) {
        const TFrameFont* frame = fFontPanels.Items(i)->FrameFont();
        if (frame != nullptr && frame->Modified()) {
            in.AnyProjectModified = true;
        }
    }
    in.ActiveForm = fActiveFormInfo.ActiveForm();
    in.FontAvailable = fActiveFormInfo.IsAvailable();
    TTrueTypeFontManager* manager = fActiveFormInfo.FontManager();
    if (!in.FontAvailable || manager == nullptr) {
        return in;
    }
    if (manager->FontContainer() != nullptr) {
        in.GlyphCount = manager->FontContainer()->Count();
    }
    if (const TztcUndoRedoRepeatStreamer* history = manager->UndoRedoRepeat()) {
        in.CanUndo = history->CanUndo();
        in.CanRedo = history->CanRedo();
        if (in.CanUndo) {
            in.UndoName = history->GetCurrentUndoName();
        }
        if (in.CanRedo) {
            in.RedoName = history->GetCurrentRedoName();
        }
    }
    if (fActiveFormInfo.IsFont() && fActiveFormInfo.FrameFont() != nullptr) {
        in.SelectedGlyphs = fActiveFormInfo.FrameFont()->fSelection;
        in.AllowAddCompositeMember = fActiveFormInfo.FrameFont()->AllowAddCompositeGlyphMember();
        in.AllowCut = in.AllowCopy = in.SelectedGlyphs > 0;
        // A font window relies on the remembered clipboard check from UpdateMenuItems, whereas a
        // glyph window asks its frame through CanPaste.
        in.AllowPaste = in.AllowPasteSpecial = fClipboardHasGlyphs;
    } else if (const TFrameGlyph* glyph = fActiveFormInfo.FrameGlyph()) {
        in.GlyphValid = glyph->GetValidGlyph();
        in.LayerValid = glyph->GetValidLayer();
        in.ColorEditMode = glyph->GetInColorEditMode();
        in.SelectionMode = 1;
        in.ActiveLayerIsMaster = glyph->GetActiveLayerIsMaster();
        in.GlyphMode = glyph->GetGlyphMode();
        in.HasSelection = glyph->HasSelection();
        in.IsFirstGlyph = glyph->GetGlyphIndex() == 0;
        // With ten glyphs, index 9 is the last. The >= also gives true when the glyph count is 0.
        in.IsLastGlyph = glyph->GetGlyphIndex() >= in.GlyphCount - 1;
        in.CanDelete = glyph->CanDeleteSelection();
        in.AllowCut = in.AllowCopy = glyph->CanCopySelection();
        in.AllowPaste = glyph->CanPaste();
    }
    return in;
}

// Applies the computed states to the actions in fActions, the status bar and the Find panel. The
// flag stops a nested call, as hiding a panel or changing an action can emit signals that lead
// back here.
void TMainFormQuillmoor::UpdateMenuItems() {
    if (fInUpdateMenuItems) {
        return;
    }
    fInUpdateMenuItems = true;
    try {
        // The clipboard is queried only when the flag asks for it, and the answer is kept in
        // fClipboardHasGlyphs. The flag is cleared first, so a query that throws is not repeated
        // at every update.
        if (fCheckPasteFromClipboard) {
            fCheckPasteFromClipboard = false;
            fClipboardHasGlyphs = ClipboardHasFormat(kClipGlyphData);
        }
        const TCommandStates states = ComputeCommandStates(CommandStateInput());
        // An action without an entry in Commands keeps its enabled and checked state, and one
        // without an entry in Texts keeps its caption. The two lookups are independent, so an
        // action may get just one of them.
        for (const auto& [name, action] : fActions) {
            const std::string key = name.toStdString();
            const auto it = states.Commands.find(key);
            if (it != states.Commands.end()) {
                action->setEnabled(it->second.Enabled);
                if (action->isCheckable()) {
                    action->setChecked(it->second.Checked);
                }
            }
            const auto text = states.Texts.find(key);
            if (text != states.Texts.end()) {
                action->setText(ToQString(text->second));
            }
        }
        // Without this mark the three labels are left alone, which keeps a hint that a frame or an
        // error has put there.
        if (states.StatusBarSet) {
            fSbp1->setText(ToQString(states.Hint));
            fSbp2->setText(ToQString(states.Detail));
            fSbp3->setText(ToQString(states.Mode));
        }
        if (states.CloseFindPanel) {
            fPanels[QStringLiteral("dpFind")]->hide();
        }
        // Counts only the updates that ran to the end; nested and failed ones are left out.
        ++fMenuUpdateCount;
    } catch (const std::exception& e) {
        // The states stay as they were; the hint tells what went wrong.
        fSbp1->setText(QString::fromUtf8(e.what()));
        QApplication::beep();
    }
    // Reset after the catch, so an update that failed with an error does not block the next one.
    fInUpdateMenuItems = false;
}

} // namespace qm
