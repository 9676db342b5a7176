/*
 * Brings up the program's settings and look. The constructor may offer a reset, then loads the
 * settings, applies the theme, renders the logos and loads the languages, in that order, because
 * the theme mode comes from the settings and the logos' background from the palette. ChooseTheme
 * only decides on names; HandleThemes turns them into a Qt style and palette. The functions in the
 * environment supply the Ctrl key, the desktop's preference and the language loading, so they can
 * be replaced.
 */
#include "ui/shell/media_module.h"

#include "foundation/application_settings.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/strings.h"

#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

namespace qm {

namespace {

constexpr TSnippetRec kResetSettingsText{
    u"Media.ResetSettings", u"Holding down the CTRL key on starting Quillmoor allows you to reset several "
                            u"settings like window and tool bar positions and recent file lists."};
constexpr TSnippetRec kResetSettingsQuestion{u"Media.ResetSettingsQuestion",
                                             u"Do you want to reset these settings?"};
constexpr TSnippetRec kStyleNotSet{u"Media.StyleNotSet", u"The style \"%s\" could not be set."};

// The platform's own style, recorded before the first change of style.
QString& PlatformStyleName() {
    // Static, so the name outlives a TdmMedia object and a later one finds it recorded.
    static QString name;
    return name;
}

// The disabled colours come last: setColor without a group writes to every group and would
// overwrite them.
QPalette LightPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(239, 240, 241));
    palette.setColor(QPalette::WindowText, QColor(35, 38, 41));
    palette.setColor(QPalette::Base, QColor(252, 252, 252));
    palette.setColor(QPalette::AlternateBase, QColor(239, 240, 241));
    palette.setColor(QPalette::Text, QColor(35, 38, 41));
    palette.setColor(QPalette::Button, QColor(239, 240, 241));
    palette.setColor(QPalette::ButtonText, QColor(35, 38, 41));
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    palette.setColor(QPalette::ToolTipBase, QColor(247, 247, 247));
    palette.setColor(QPalette::ToolTipText, QColor(35, 38, 41));
    palette.setColor(QPalette::Link, QColor(41, 128, 185));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(160, 162, 162));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(160, 162, 162));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(160, 162, 162));
    return palette;
}

// Sets the same roles as LightPalette, so that a switch leaves no colour of the other look behind;
// a role added to one belongs in both.
QPalette DarkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(42, 46, 50));
    palette.setColor(QPalette::WindowText, QColor(252, 252, 252));
    palette.setColor(QPalette::Base, QColor(27, 30, 32));
    palette.setColor(QPalette::AlternateBase, QColor(35, 38, 41));
    palette.setColor(QPalette::Text, QColor(252, 252, 252));
    palette.setColor(QPalette::Button, QColor(49, 54, 59));
    palette.setColor(QPalette::ButtonText, QColor(252, 252, 252));
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    palette.setColor(QPalette::ToolTipBase, QColor(49, 54, 59));
    palette.setColor(QPalette::ToolTipText, QColor(252, 252, 252));
    palette.setColor(QPalette::Link, QColor(29, 153, 243));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 113, 115));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 113, 115));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 113, 115));
    return palette;
}

QPixmap RenderSvg(const QString& aFile, int aWidth, int aHeight, const QColor& aBackground) {
    QPixmap pixmap(aWidth, aHeight);
    // A new pixmap has undefined content, and the transparent parts of the drawing show this
    // colour.
    pixmap.fill(aBackground);
    QSvgRenderer renderer(aFile);
    QPainter painter(&pixmap);
    // Without a target rectangle the drawing is fitted to the whole pixmap, so the width and
    // height passed in decide its proportions.
    renderer.render(&painter);
    return pixmap;
}

} // namespace

// Mode 0 follows the desktop, 2 is dark, 3 is classic, and other numbers, 1 among them, are light.
// The desktop is asked in mode 0 only, as the query may start a process; an empty function counts
// as no preference for dark.
TThemeChoice ChooseTheme(int32_t aThemeMode, const std::function<bool()>& aDesktopPrefersDark) {
    const TThemeChoice light{std::u16string(kStyleLight), std::u16string(kDockStyleLight)};
    const TThemeChoice dark{std::u16string(kStyleDark), std::u16string(kDockStyleDark)};
    switch (aThemeMode) {
    case 0:
        return aDesktopPrefersDark && aDesktopPrefersDark() ? dark : light;
    case 2:
        return dark;
    case 3:
        return {std::u16string(kStyleClassic), std::u16string(kDockStyleClassic)};
    default:
        return light;
    }
}

// gsettings prints the value in single quotes with a line end. "'prefer-dark'\n" loses the line
// end and matches, quotes included; "'default'" and empty output do not.
bool IsPreferDarkColorScheme(std::string_view aGsettingsOutput) {
    while (!aGsettingsOutput.empty() && (aGsettingsOutput.back() == '\n' || aGsettingsOutput.back() == ' ' ||
                                         aGsettingsOutput.back() == '\r')) {
        aGsettingsOutput.remove_suffix(1);
    }
    return aGsettingsOutput == "'prefer-dark'";
}

// Blocks the caller while the command runs, up to a second for each wait. A missing gsettings, a
// timeout, a crash and a non-zero exit code all count as not dark.
bool GnomePrefersDark() {
    QProcess process;
    process.start(QStringLiteral("gsettings"),
                  {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                   QStringLiteral("color-scheme")});
    if (!process.waitForStarted(1000) || !process.waitForFinished(1000)) {
        process.kill();
        // Gives the killed child time to end before the QProcess object is destroyed.
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return false;
    }
    return IsPreferDarkColorScheme(process.readAllStandardOutput().toStdString());
}

// Queries the keys as they are now, not as of the last event handled, because at program start no
// key event may have arrived yet.
bool QueryCtrlKeyDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

std::u16string ResetSettingsQuestion() {
    return SnippetText(kResetSettingsText) + u"\r\n\r\n" + SnippetText(kResetSettingsQuestion);
}

TdmMedia::TdmMedia(TAppSettings& aSettings, TMediaEnvironment aEnvironment)
    : fSettings(aSettings), fEnvironment(std::move(aEnvironment)) {
    // An empty function gets its default here, so the calls below need no check. LoadLanguages has
    // no default and is tested before its call.
    if (!fEnvironment.CtrlKeyDown) {
        fEnvironment.CtrlKeyDown = QueryCtrlKeyDown;
    }
    if (!fEnvironment.DesktopPrefersDark) {
        fEnvironment.DesktopPrefersDark = GnomePrefersDark;
    }
    // Has to come before HandleThemes, which replaces the style; afterwards the classic look would
    // find Fusion here. A name recorded earlier is kept for the same reason.
    if (PlatformStyleName().isEmpty() && QApplication::style() != nullptr) {
        PlatformStyleName() = QApplication::style()->name();
    }
    // The question comes before settings and theme are loaded, so it appears in the look the
    // application started with. An answer other than Yes changes nothing.
    if (fEnvironment.CtrlKeyDown()) {
        const TModalResult answer = ShowMessageDialog(ResetSettingsQuestion(), TMsgDlgType::mtWarning,
                                                      TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0);
        if (answer == mrYes) {
            fSettings.FactoryDefaults = true;
        }
    }
    // With FactoryDefaults set, the file is not read and no theme is applied; the logos and
    // languages below still follow.
    if (!fSettings.FactoryDefaults) {
        fSettings.LoadFromFile();
        HandleThemes();
    }
    // On the window colour of the look in force.
    RenderLogos();
    if (fEnvironment.LoadLanguages) {
        fEnvironment.LoadLanguages(fSettings);
    }
}

TdmMedia::~TdmMedia() {
    DataModuleDestroy();
}

void TdmMedia::RenderLogos() {
    // The colour becomes part of the pixmaps, so they must be rendered again after each change of
    // palette.
    const QColor window = QApplication::palette().color(QPalette::Window);
    const QString logo = QStringLiteral(":/qm/icons/logo.svg");
    icLogo = {RenderSvg(logo, 200, 44, window), RenderSvg(logo, 250, 55, window),
              RenderSvg(logo, 300, 66, window), RenderSvg(logo, 400, 86, window)};
    BannerWizardImage = RenderSvg(QStringLiteral(":/qm/icons/wizardimage.svg"), 164, 314, window);
}

void TdmMedia::HandleThemes() {
    const TThemeChoice choice = ChooseTheme(fSettings.ThemeMode, fEnvironment.DesktopPrefersDark);
    fDPStyle = choice.DockStyle;
    const bool classic = choice.Style == kStyleClassic;
    // Light and dark share the Fusion style and differ only in palette. Classic uses the recorded
    // platform style; with no name recorded the style is null and the message below appears.
    const QString styleName = classic ? PlatformStyleName() : QStringLiteral("Fusion");
    QStyle* style = styleName.isEmpty() ? nullptr : QStyleFactory::create(styleName);
    if (style == nullptr) {
        ShowMessageDialog(FormatSnippet(kStyleNotSet, {choice.Style}), TMsgDlgType::mtError,
                          TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
        // Leaves before the application's style, its palette and fStyle are touched, so these stay
        // as they were.
        return;
    }
    // The application takes ownership of the style, so it is not deleted here and remains valid
    // for standardPalette below.
    QApplication::setStyle(style);
    if (classic) {
        QApplication::setPalette(style->standardPalette());
    } else {
        QApplication::setPalette(choice.Style == kStyleDark ? DarkPalette() : LightPalette());
    }
    fStyle = choice.Style;
    // On the constructor's call the logos do not exist yet and are rendered right after it; on a
    // later change of theme they are redrawn here on the new window colour.
    if (!icLogo.empty()) {
        RenderLogos();
    }
}

} // namespace qm
