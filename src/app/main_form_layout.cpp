// The main window's arrangement between runs: the dock layout in layout.xml (the window's own state,
// base64, in a small XML file of the settings folder), the toolbars' places under the Toolbars key (a
// record "area,order,visible" per toolbar), the toolbar lock, the panels shown and hidden from the View
// menu, and the themes.

#include "app/main_form.h"

#include "foundation/application_settings.h"
#include "foundation/system_utils.h"
#include "platform/registry_store.h"
#include "platform/snippets.h"
#include "platform/xml_dom.h"
#include "shell/dock_rects.h"
#include "ui/shell/image_module.h"
#include "ui/shell/media_module.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/shell_modules.h"
#include "ui/shell/window_placement.h"

#include <QtCore/QByteArray>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qm {

namespace {

// Builds the toolbars, the View menu's toggles, the panel shortcuts and the theme choice, and
// carries the arrangement from one run to the next. BuildToolbars fills fToolbars, keyed by object
// name, and restoring, saving and locking all work from that map, so it has to run first.
// SaveWindowState writes the toolbar records and then the dock layout; RestoreToolbars and
// LoadDockLayout read them back. The object names tie a stored entry to its widget, so changing
// one loses the stored place. With FactoryDefaults set, the stored arrangement is ignored.
constexpr TSnippetRec kMenuToolbars{u"MainForm.MenuToolbars", u"&Toolbars"};
constexpr TSnippetRec kMenuTheme{u"MainForm.MenuTheme", u"T&heme"};

// Name serves as the object name, the key in fToolbars and the name of the stored record; Action
// is the object name of the menu command that toggles the bar.
struct TToolbarSpec {
    const char* Name;
    TSnippetRec Caption;
    const char* Action;
    TSnippetRec ActionCaption;
    // The commands it shows (actions of the menus), in order; null ends, "-" separates.
    std::vector<const char*> Commands;
};

// The table is built on the first call and shared afterwards. Its order is the order in which the
// bars are first placed along the top.
const std::vector<TToolbarSpec>& ToolbarSpecs() {
    static const std::vector<TToolbarSpec> specs = {
        {"tbStandard",
         {u"MainForm.tbStandard", u"Standard"},
         "acToolbarsStandard",
         {u"MainForm.acToolbarsStandard", u"&Standard"},
         {"miFileOpenFont", "miFileSaveProject", "miFileSaveAll", "-", "miEditUndo", "miEditRedo", "-",
          "miEditCut", "acEditCopy", "miEditPaste"}},
        {"tbTools",
         {u"MainForm.tbTools", u"Tools"},
         "acToolbarsTools",
         {u"MainForm.acToolbarsTools", u"&Tools"},
         {}},
        {"tbDrawing",
         {u"MainForm.tbDrawing", u"Drawing"},
         "acToolbarsDrawing",
         {u"MainForm.acToolbarsDrawing", u"&Drawing"},
         {}},
        {"tbOverview",
         {u"MainForm.tbOverview", u"Overview"},
         "acToolbarsOverview",
         {u"MainForm.acToolbarsOverview", u"&Overview"},
         {"miEditSelectAll", "miEditClearSelection", "miEditInvertSelection"}},
        {"tbGlyph",
         {u"MainForm.tbGlyph", u"Glyph"},
         "acToolbarsGlyph",
         {u"MainForm.acToolbarsGlyph", u"&Glyph"},
         {}},
        {"tbGrid",
         {u"MainForm.tbGrid", u"Grid"},
         "acToolbarsGrid",
         {u"MainForm.acToolbarsGrid", u"G&rid"},
         {}},
        {"tbAlignment",
         {u"MainForm.tbAlignment", u"Align or Distribute"},
         "acToolbarsAlignment",
         {u"MainForm.acToolbarsAlignment", u"&Align or Distribute"},
         {}},
    };
    return specs;
}

// Action is the name a command is looked up by; an entry whose command doesn't exist is skipped.
struct TCommandIcon {
    const char* Action;
    TIconIndex Icon;
};
// The pictures of the toolbar commands (the menus show them too).
const TCommandIcon kCommandIcons[] = {
    {"miFileOpenFont", TIconIndex::iiOpen},
    {"miFileSaveProject", TIconIndex::iiSave},
    {"miFileSaveProjectAs", TIconIndex::iiSaveAs},
    {"miEditUndo", TIconIndex::iiUndo},
    {"miEditRedo", TIconIndex::iiRedo},
    {"miEditCut", TIconIndex::iiCut},
    {"acEditCopy", TIconIndex::iiCopy},
    {"miEditPaste", TIconIndex::iiPaste},
    {"miEditDelete", TIconIndex::iiDelete},
    {"miEditSelectAll", TIconIndex::iiSelectAll},
};

struct TPanelShortcut {
    const char* Panel;
    QKeyCombination Key;
};
// Each key combination may appear only once, because Qt triggers neither of two actions sharing a
// shortcut. A panel missing from this table also misses the step that brings it back on the screen
// when its command shows it.
const TPanelShortcut kPanelShortcuts[] = {
    {"dpFontProperties", Qt::CTRL | Qt::Key_F2},  {"dpMasters", Qt::CTRL | Qt::Key_F6},
    {"dpVariations", Qt::CTRL | Qt::Key_F7},      {"dpGlyphProperties", QKeyCombination(Qt::Key_F4)},
    {"dpTransform", QKeyCombination(Qt::Key_F6)}, {"dpValidation", QKeyCombination(Qt::Key_F7)},
    {"dpPreview", QKeyCombination(Qt::Key_F8)},   {"dpBackground", QKeyCombination(Qt::Key_F9)},
    {"dpSamples", QKeyCombination(Qt::Key_F12)},  {"dpAnchors", Qt::SHIFT | Qt::Key_F4},
    {"dpPalette", Qt::SHIFT | Qt::Key_F2},        {"dpGlyphMembers", Qt::SHIFT | Qt::Key_F8},
};

struct TThemeSpec {
    const char* Name;
    TSnippetRec Caption;
};
// The position is the number kept in fSettings.ThemeMode: 0 for Auto, 1 Light, 2 Dark, 3 Windows.
// New themes belong at the end, or stored settings would select another theme.
const TThemeSpec kThemes[] = {
    {"acThemeAuto", {u"MainForm.acThemeAuto", u"&Auto"}},
    {"acThemeLight", {u"MainForm.acThemeLight", u"&Light"}},
    {"acThemeDark", {u"MainForm.acThemeDark", u"&Dark"}},
    {"acThemeWindows", {u"MainForm.acThemeWindows", u"Windows"}},
};

// Width and height are passed instead of the right and bottom edges, since QRect::right() is left
// + width - 1.
TPlacementRect LayoutRectOf(const QRect& aRect) {
    return {aRect.left(), aRect.top(), aRect.width(), aRect.height()};
}

// "area,order,visible" of a toolbar; false when the text is not such a record.
bool ParseToolbarRecord(const std::u16string& aText, int& aArea, int& aOrder, bool& aVisible) {
    // "4,1,0" gives the top area, second place, hidden; "4,1" has two parts and is refused.
    const QStringList parts = ToQString(aText).split(QLatin1Char(','));
    if (parts.size() != 3) {
        return false;
    }
    bool ok1 = false;
    bool ok2 = false;
    bool ok3 = false;
    aArea = parts[0].toInt(&ok1);
    aOrder = parts[1].toInt(&ok2);
    const int visible = parts[2].toInt(&ok3);
    // The number is Qt's own area value (left 1, right 2, top 4, bottom 8), which RestoreToolbars
    // casts straight back. A combination such as 3 is refused here, so the cast only meets real
    // areas.
    const bool knownArea = aArea == Qt::LeftToolBarArea || aArea == Qt::RightToolBarArea ||
                           aArea == Qt::TopToolBarArea || aArea == Qt::BottomToolBarArea;
    aVisible = visible != 0;
    // The outputs have been written by now even for a bad record, so the caller may use them only
    // when this is true.
    return ok1 && ok2 && ok3 && knownArea && aOrder >= 0;
}

} // namespace

// The menu commands and the dock panels must exist already, since both are looked up by name here
// and missing ones are passed over.
void TMainFormQuillmoor::BuildToolbars() {
    QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("miView"));
    QMenu* toolbars = view != nullptr ? view->addMenu(ToQString(SnippetText(kMenuToolbars))) : nullptr;
    if (toolbars != nullptr) {
        toolbars->setObjectName(QStringLiteral("miViewToolbars"));
    }
    if (dm != nullptr) {
        for (const TCommandIcon& entry : kCommandIcons) {
            if (QAction* action = Action(QString::fromLatin1(entry.Action))) {
                // The icon starts from the 24 pixel list and gets the 16 pixel pictures added, so
                // Qt can choose a sharp one for the toolbar and for the menu without scaling.
                QIcon icon = dm->ilIcons24.Icon(static_cast<int32_t>(entry.Icon));
                for (const QSize& size :
                     dm->ilIcons16.Icon(static_cast<int32_t>(entry.Icon)).availableSizes()) {
                    icon.addPixmap(dm->ilIcons16.Icon(static_cast<int32_t>(entry.Icon)).pixmap(size));
                }
                action->setIcon(icon);
            }
        }
    }
    for (const TToolbarSpec& spec : ToolbarSpecs()) {
        auto* bar = new QToolBar(ToQString(SnippetText(spec.Caption)), this);
        // saveState and restoreState recognise a toolbar by its object name, so it is set before
        // anything is saved or restored.
        bar->setObjectName(QString::fromLatin1(spec.Name));
        bar->setIconSize(QSize(24, 24));
        for (const char* command : spec.Commands) {
            // The string_view makes this a comparison of characters; two char pointers would be
            // compared by address.
            if (std::string_view(command) == "-") {
                bar->addSeparator();
            } else if (QAction* action = Action(QString::fromLatin1(command))) {
                bar->addAction(action);
            }
        }
        addToolBar(Qt::TopToolBarArea, bar);
        // The commands of the empty ones come with the glyph window; until then they stay out of sight.
        bar->setVisible(!spec.Commands.empty());
        fToolbars[bar->objectName()] = bar;
        QAction* toggle =
            AddAction(toolbars, spec.Action, ToQString(SnippetText(spec.ActionCaption)), QKeySequence());
        toggle->setCheckable(true);
        // triggered fires when the user picks the command, not when setChecked changes the mark,
        // so bringing the marks up to date as the menu opens doesn't toggle the bars.
        QObject::connect(toggle, &QAction::triggered, this, [this, bar] { ToggleToolbar(bar); });
    }
    CreateUndoRedoList(false);
    CreateUndoRedoList(true);
    BuildCompositeCommands();
    if (toolbars != nullptr) {
        toolbars->addSeparator();
    }
    QAction* statusBarToggle =
        AddAction(toolbars, "acToolbarsStatusbar", QStringLiteral("Stat&us bar"), QKeySequence());
    statusBarToggle->setCheckable(true);
    QObject::connect(statusBarToggle, &QAction::triggered, this,
                     [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    QAction* tabBarToggle =
        AddAction(toolbars, "acToolbarsTabbar", QStringLiteral("Ta&b bar"), QKeySequence());
    tabBarToggle->setCheckable(true);
    QObject::connect(tabBarToggle, &QAction::triggered, this,
                     [this] { fTabs->setVisible(!fTabs->isVisible()); });
    if (toolbars != nullptr) {
        toolbars->addSeparator();
    }
    QAction* lock =
        AddAction(toolbars, "acToolbarsLock", QStringLiteral("&Lock Docked Toolbars"), QKeySequence());
    lock->setCheckable(true);
    // The setting is flipped first, because ApplyToolbarLock reads it.
    QObject::connect(lock, &QAction::triggered, this, [this] {
        fSettings.LockToolbars = !fSettings.LockToolbars;
        ApplyToolbarLock();
    });
    if (toolbars != nullptr) {
        // The check marks follow what is shown when the menu opens.
        QObject::connect(toolbars, &QMenu::aboutToShow, this, [this, statusBarToggle, tabBarToggle, lock] {
            for (const TToolbarSpec& spec : ToolbarSpecs()) {
                if (QAction* toggle = Action(QString::fromLatin1(spec.Action))) {
                    // The loop above has entered a bar for each spec, so the lookup finds one. A
                    // spec without a bar would yield null here.
                    toggle->setChecked(fToolbars[QString::fromLatin1(spec.Name)]->isVisible());
                }
            }
            statusBarToggle->setChecked(statusBar()->isVisible());
            tabBarToggle->setChecked(fTabs->isVisible());
            lock->setChecked(fSettings.LockToolbars);
        });
    }

    // The panels' own commands keep a floating panel on the screen; Alt+Enter always shows Font Properties.
    for (const TPanelShortcut& entry : kPanelShortcuts) {
        QDockWidget* panel = Panel(QString::fromLatin1(entry.Panel));
        if (panel == nullptr) {
            continue;
        }
        QAction* toggle = panel->toggleViewAction();
        toggle->setShortcut(QKeySequence(entry.Key));
        // The dock widget connected its own show and hide to this action when it was created, and
        // slots run in the order of connection. The panel is therefore already visible when its
        // frame is measured here.
        QObject::connect(toggle, &QAction::triggered, this, [this, panel](bool aChecked) {
            if (aChecked && panel->isFloating()) {
                QScreen* screen =
                    panel->screen() != nullptr ? panel->screen() : QGuiApplication::primaryScreen();
                if (screen != nullptr) {
                    // The available geometry leaves out the taskbar. Only the corrected position
                    // is used; the panel keeps its size.
                    const TPlacementRect kept = KeepFloatingPanelOnScreen(
                        LayoutRectOf(panel->frameGeometry()), LayoutRectOf(screen->availableGeometry()),
                        static_cast<int32_t>(screen->logicalDotsPerInch()));
                    panel->move(kept.Left, kept.Top);
                }
            }
            // Hiding this panel hands the focus to the main window; for the others it is left to
            // Qt.
            if (!aChecked && panel->objectName() == QLatin1String("dpPreview")) {
                setFocus(Qt::OtherFocusReason);
            }
        });
    }
    if (QAction* properties = AddAction(view, "miFormatSettings", QStringLiteral("&Properties..."),
                                        QKeySequence(Qt::ALT | Qt::Key_Return))) {
        QObject::connect(properties, &QAction::triggered, this,
                         [this] { TogglePanel(Panel(QStringLiteral("dpFontProperties")), true); });
    }

    QMenu* themes = view != nullptr ? view->addMenu(ToQString(SnippetText(kMenuTheme))) : nullptr;
    if (themes != nullptr) {
        themes->setObjectName(QStringLiteral("miViewTheme"));
    }
    // An action group is exclusive by default, so choosing one theme clears the mark of the
    // others.
    auto* group = new QActionGroup(this);
    int32_t mode = 0;
    for (const TThemeSpec& spec : kThemes) {
        QAction* action = AddAction(themes, spec.Name, ToQString(SnippetText(spec.Caption)), QKeySequence());
        action->setCheckable(true);
        // A stored number outside 0 to 3 matches no entry, and then no theme is marked.
        action->setChecked(fSettings.ThemeMode == mode);
        group->addAction(action);
        // mode is captured by value, so each action keeps its own number, such as 2 for
        // acThemeDark, while the counter moves on.
        QObject::connect(action, &QAction::triggered, this, [this, mode] {
            fSettings.ThemeMode = mode;
            ApplyTheme();
        });
        ++mode;
    }
}

// Looks up with find, since operator[] would insert a null bar for an unknown name, and the loops
// over fToolbars would then trip over it.
QToolBar* TMainFormQuillmoor::Toolbar(const QString& aName) const {
    const auto it = fToolbars.find(aName);
    return it == fToolbars.end() ? nullptr : it->second;
}

// With aForce the panel is only ever shown, even if it is visible already; without it the call
// switches between shown and hidden.
void TMainFormQuillmoor::TogglePanel(QDockWidget* aPanel, bool aForce) {
    if (aPanel == nullptr) {
        return;
    }
    if (aPanel->isHidden() || aForce) {
        if (aPanel->isFloating()) {
            QScreen* screen =
                aPanel->screen() != nullptr ? aPanel->screen() : QGuiApplication::primaryScreen();
            if (screen != nullptr) {
                const TPlacementRect kept = KeepFloatingPanelOnScreen(
                    LayoutRectOf(aPanel->frameGeometry()), LayoutRectOf(screen->availableGeometry()),
                    static_cast<int32_t>(screen->logicalDotsPerInch()));
                // The position is corrected before the panel is shown, so it appears at its final
                // place.
                aPanel->move(kept.Left, kept.Top);
            }
        }
        aPanel->show();
        // Brings a panel tabbed behind another to the front, which show() alone doesn't do.
        aPanel->raise();
    } else {
        aPanel->hide();
    }
}

void TMainFormQuillmoor::ToggleToolbar(QToolBar* aToolbar) {
    if (aToolbar != nullptr) {
        aToolbar->setVisible(!aToolbar->isVisible());
    }
}

// SaveWindowState makes the bars movable on its own, so after a save the lock is back only once
// this has run.
void TMainFormQuillmoor::ApplyToolbarLock() {
    for (const auto& [name, bar] : fToolbars) {
        bar->setMovable(!fSettings.LockToolbars);
    }
}

void TMainFormQuillmoor::ApplyTheme() {
    // Moving the focus away first commits a pending edit before the font frames are updated for
    // the new theme.
    ClearActiveControl();
    if (dmMedia != nullptr) {
        dmMedia->HandleThemes();
    }
    fFontPanels.UpdateFrameFonts();
    RefreshUserInterface({TModelChange::mcMenu});
}

// An empty result means no path could be had; saving then does nothing and loading returns false.
std::u16string TMainFormQuillmoor::DockLayoutFileName() {
    std::u16string path;
    if (!TSystemUtils::GetDataPath(u"", std::u16string(kDockLayoutFileName), path, false)) {
        return {};
    }
    return path;
}

void TMainFormQuillmoor::SaveDockLayout() {
    try {
        const std::u16string path = DockLayoutFileName();
        if (path.empty()) {
            return;
        }
        TXmlDocument document;
        document.CreateNew();
        const TXmlNode root = document.ForceDocumentElement("layout");
        root.SetAttribute("version", u"1");
        // The window state is binary. Base64 makes it plain ASCII, which fits an XML text node and
        // survives the Latin-1 conversion unchanged.
        const QByteArray state = saveState().toBase64();
        root.AppendElement("state").AppendText(FromQString(QString::fromLatin1(state)));
        // The floating panels as they stood: the toolkit fits what it restores to the screen, the repair
        // on loading wants to see what was stored.
        for (const auto& [name, panel] : fPanels) {
            // Docked panels need no entry of their own, because the state above already describes
            // them.
            if (!panel->isFloating()) {
                continue;
            }
            const TXmlNode site = root.AppendElement("site");
            // Two sizes are kept: frameGeometry includes the title bar and borders, while width()
            // and height() don't. Loading needs the frame for the position and the inner size for
            // resize().
            const QRect frame = panel->frameGeometry();
            site.SetAttribute("name", FromQString(name));
            site.SetAttribute("left", FromQString(QString::number(frame.left())));
            site.SetAttribute("top", FromQString(QString::number(frame.top())));
            site.SetAttribute("width", FromQString(QString::number(frame.width())));
            site.SetAttribute("height", FromQString(QString::number(frame.height())));
            site.SetAttribute("clientWidth", FromQString(QString::number(panel->width())));
            site.SetAttribute("clientHeight", FromQString(QString::number(panel->height())));
        }
        document.SaveToFile(path);
    } catch (...) {
        // The layout is a convenience: a failing save keeps the old file and bothers no one.
    }
}

// True means the stored state was applied and the floating panels were checked; a missing file or
// an unusable state gives false.
bool TMainFormQuillmoor::LoadDockLayout() {
    if (fSettings.FactoryDefaults) {
        return false;
    }
    // Declared outside the try block because the repair further down still needs the stored
    // rectangles.
    std::map<QString, TDockSiteRect> stored;
    try {
        const std::u16string path = DockLayoutFileName();
        TXmlDocument document;
        if (path.empty() || !document.LoadFromFileIfExists(path)) {
            return false;
        }
        const TXmlNode root = document.DocumentElement();
        if (!root.NameIs("layout")) {
            return false;
        }
        const QByteArray state =
            QByteArray::fromBase64(QByteArray::fromStdString(root.ChildByName("state").TextUtf8()));
        // The state is applied before the sites are read, since it decides which panels float. If
        // Qt refuses it, the sites are not used either.
        if (state.isEmpty() || !restoreState(state)) {
            return false;
        }
        for (TXmlNode node = root.FirstChild(); node; node = node.NextSibling()) {
            if (!node.NameIs("site")) {
                continue;
            }
            bool ok = true;
            // Each call also clears ok when its text is no whole number. One bad value, say a
            // width of "abc", thus discards the whole record, and the panel falls back to its
            // measured geometry below.
            auto number = [&node, &ok](std::string_view aName) {
                bool valid = false;
                const int value = ToQString(node.Attribute(aName)).toInt(&valid);
                ok = ok && valid;
                return value;
            };
            TDockSiteRect site;
            site.Floating = true;
            site.Window = {number("left"), number("top"), number("width"), number("height")};
            site.ClientWidth = number("clientWidth");
            site.ClientHeight = number("clientHeight");
            if (ok) {
                stored[ToQString(node.Attribute("name"))] = site;
            }
        }
    } catch (...) {
        return false;
    }
    // The floating panels, as dock sites (as stored where the file has them: the toolkit fits what it
    // restores to the screen): one grown absurdly large or lying off every monitor comes back.
    std::vector<QDockWidget*> floating;
    // Entry i here belongs to entry i of floating. Writing the results back relies on the repair
    // keeping the number and the order of the entries.
    std::vector<TDockSiteRect> sites;
    for (const auto& [name, panel] : fPanels) {
        // A stored site whose panel is docked now is ignored.
        if (!panel->isFloating()) {
            continue;
        }
        TDockSiteRect site;
        const auto it = stored.find(name);
        if (it != stored.end()) {
            site = it->second;
        } else {
            // Without a usable stored record, the panel is checked as it stands on the screen now.
            site.Floating = true;
            site.Window = LayoutRectOf(panel->frameGeometry());
            site.ClientWidth = panel->width();
            site.ClientHeight = panel->height();
        }
        floating.push_back(panel);
        sites.push_back(site);
    }
    RepairFloatingDockSites(sites, DesktopMonitors());
    for (size_t i = 0; i < floating.size(); ++i) {
        // resize() takes the size without the frame and move() the position with it, which is why
        // the client size goes with the window's corner.
        floating[i]->resize(sites[i].ClientWidth, sites[i].ClientHeight);
        floating[i]->move(sites[i].Window.Left, sites[i].Window.Top);
    }
    return true;
}

// Bars without a readable record stay where they are. The status bar and the lock are set at the
// end in every case, also with factory defaults.
void TMainFormQuillmoor::RestoreToolbars() {
    if (!fSettings.FactoryDefaults) {
        try {
            const TRegistryStore store(WindowPlacementStoreFileName());
            struct TPlace {
                int Area = 0;
                int Order = 0;
                bool Visible = true;
                QToolBar* Bar = nullptr;
            };
            std::vector<TPlace> places;
            for (const auto& [name, bar] : fToolbars) {
                std::u16string text;
                TPlace place;
                place.Bar = bar;
                if (store.ReadString(TRegistryRoot::rrCurrentUser, kToolbarsKey, FromQString(name), text) &&
                    ParseToolbarRecord(text, place.Area, place.Order, place.Visible)) {
                    places.push_back(place);
                }
            }
            // addToolBar appends to the end of an area, so the bars must be added in their stored
            // order. Of "4,1,1" and "4,0,1" the second is added first and ends up on the left.
            std::stable_sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) {
                return a.Area != b.Area ? a.Area < b.Area : a.Order < b.Order;
            });
            for (const TPlace& place : places) {
                // Taking a bar out of the layout also hides it, so its visibility has to be set
                // after it is back in place.
                removeToolBar(place.Bar);
                addToolBar(static_cast<Qt::ToolBarArea>(place.Area), place.Bar);
                place.Bar->setVisible(place.Visible);
            }
        } catch (...) {
            // A damaged store leaves the toolbars where they are.
        }
    }
    statusBar()->setVisible(fSettings.ShowToolbarStatus);
    ApplyToolbarLock();
}

// Qt offers no index of a toolbar within its area, so the order is worked out from the positions
// on the screen.
void TMainFormQuillmoor::SaveToolbars() {
    const std::u16string file = WindowPlacementStoreFileName();
    if (file.empty()) {
        return;
    }
    // Per area, the toolbars from left to right (top to bottom at the sides).
    std::vector<QToolBar*> bars;
    for (const auto& [name, bar] : fToolbars) {
        bars.push_back(bar);
    }
    std::stable_sort(bars.begin(), bars.end(), [this](QToolBar* a, QToolBar* b) {
        const int areaA = toolBarArea(a);
        const int areaB = toolBarArea(b);
        if (areaA != areaB) {
            return areaA < areaB;
        }
        // At the sides the column counts before the height, at the top and bottom the row before
        // the column. Top bars at (200,0), (0,30) and (0,0) sort as (0,0), (200,0), (0,30) and get
        // the orders 0, 1 and 2.
        const bool vertical = areaA == Qt::LeftToolBarArea || areaA == Qt::RightToolBarArea;
        const QPoint pa = a->pos();
        const QPoint pb = b->pos();
        return vertical ? std::pair(pa.x(), pa.y()) < std::pair(pb.x(), pb.y())
                        : std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    TRegistryStore store(file);
    int order = 0;
    // No Qt area has the value -1, so the first bar always starts a new area.
    int area = -1;
    for (QToolBar* bar : bars) {
        // The sort has put the bars of one area together, so the count can restart at 0 whenever
        // the area changes.
        if (toolBarArea(bar) != area) {
            area = toolBarArea(bar);
            order = 0;
        }
        // isHidden() reports the bar's own state, whereas isVisible() is also false while the main
        // window is not shown. The second bar at the top, hidden, becomes "4,1,0".
        const QString record = QStringLiteral("%1,%2,%3").arg(area).arg(order++).arg(bar->isHidden() ? 0 : 1);
        store.WriteString(TRegistryRoot::rrCurrentUser, kToolbarsKey, FromQString(bar->objectName()),
                          FromQString(record));
    }
}

// The toolbars' places are read from the live window, so this has to run while the bars are still
// in it.
void TMainFormQuillmoor::SaveWindowState() {
    // Stored as they stand, unlocked: the lock is the setting's and comes back with it.
    for (const auto& [name, bar] : fToolbars) {
        bar->setMovable(true);
    }
    // Hidden before the layout is taken, so the find panel is not stored as open.
    if (QDockWidget* find = Panel(QStringLiteral("dpFind"))) {
        find->hide();
    }
    // A failure here is reported but doesn't stop the rest: the status bar setting and the dock
    // layout are still saved.
    try {
        SaveToolbars();
    } catch (const std::exception& e) {
        ReportError(e);
    }
    // RestoreToolbars reads this setting back. As with the toolbars, isHidden() doesn't depend on
    // the main window being visible.
    fSettings.ShowToolbarStatus = !statusBar()->isHidden();
    SaveDockLayout();
}

} // namespace qm
