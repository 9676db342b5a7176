/*
 * Fills the image lists and picks among them by scale percentage. Tdm's constructor builds the
 * indicator lists, sets up the icon theme and then adds one icon per row of kIconSources to each
 * of the four icon lists. ReinitDPIAwareness later reads a control's scale, hands its controls the
 * fitting lists and sets the message font.
 */
#include "ui/shell/image_module.h"

#include "fontdata/records/font_data_types.h"
#include "ui/dialogs/system_font.h"

#include <QtCore/QDir>
#include <QtWidgets/QWidget>

#include <array>

namespace qm {

namespace {

// Each row of the table sets exactly one of the two names and leaves the other null; IconOfSource
// tests ThemeName first.
struct TIconSource {
    // A freedesktop icon name of the theme, else the name of our own picture (resources/icons).
    const char* ThemeName;
    const char* OwnName;
};

// The rows must stay in the order of TIconIndex: iiNew is row 0 and iiGlyph, row 23, the first of
// our own pictures. A new enum value without a row still compiles, but its entry then has two null
// names.
constexpr std::array<TIconSource, static_cast<size_t>(TIconIndex::iiCount)> kIconSources = {{
    {"document-new", nullptr},     {"document-open", nullptr},    {"document-save", nullptr},
    {"document-save-as", nullptr}, {"document-close", nullptr},   {"document-export", nullptr},
    {"document-import", nullptr},  {"document-print", nullptr},   {"edit-undo", nullptr},
    {"edit-redo", nullptr},        {"edit-cut", nullptr},         {"edit-copy", nullptr},
    {"edit-paste", nullptr},       {"edit-delete", nullptr},      {"edit-select-all", nullptr},
    {"edit-find", nullptr},        {"zoom-in", nullptr},          {"zoom-out", nullptr},
    {"zoom-fit-best", nullptr},    {"configure", nullptr},        {"help-contents", nullptr},
    {"help-about", nullptr},       {"application-exit", nullptr}, {nullptr, "tool_glyph"},
    {nullptr, "tool_overview"},    {nullptr, "tool_kerning"},     {nullptr, "tool_metrics"},
    {nullptr, "tool_contour"},     {nullptr, "tool_component"},   {nullptr, "tool_opentype"},
    {nullptr, "tool_transform"},   {nullptr, "tool_validate"},    {nullptr, "tool_preview"},
}};

QIcon OwnIcon(const QString& aName) {
    return QIcon(QStringLiteral(":/qm/icons/%1.svg").arg(aName));
}

QIcon IconOfSource(const TIconSource& aSource) {
    if (aSource.ThemeName != nullptr) {
        return QIcon::fromTheme(QString::fromLatin1(aSource.ThemeName));
    }
    return OwnIcon(QString::fromLatin1(aSource.OwnName));
}

// Blank pictures hold the place of an index, so the ones after it do not shift. Index 13 is blank
// at every size; index 15 has a picture in the 16 pixel list and is blank in the 24 and 32 pixel
// ones.
bool IsBlankIndicator(int32_t aIndex, int32_t aSize) {
    // The metrics-line handles (15, 16) are drawn at 16 pixels only.
    return (aIndex >= 12 && aIndex <= 14) || (aSize > 16 && (aIndex == 15 || aIndex == 16));
}

} // namespace

void EnsureIconTheme() {
    // Qt looks for themes only in its resources when the desktop does not say where they are.
    QStringList paths = QIcon::themeSearchPaths();
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    const QString folders =
        dataDirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : QString::fromLocal8Bit(dataDirs);
    for (const QString& folder : folders.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString icons = folder + QStringLiteral("/icons");
        // Folders already searched or not on disk are left out, so a second call adds no
        // duplicates.
        if (!paths.contains(icons) && QDir(icons).exists()) {
            paths << icons;
        }
    }
    QIcon::setThemeSearchPaths(paths);
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("breeze"));
    }
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
}

TImageList BuildIndicatorList(int32_t aSize) {
    TImageList list(QStringLiteral("ilIndicators%1").arg(aSize), aSize);
    for (int32_t i = 0; i < kIndicatorCount; ++i) {
        // The number in the file name is padded to two digits: index 7 loads indicator_07.
        list.Add(IsBlankIndicator(i, aSize)
                     ? OwnIcon(QStringLiteral("indicator_blank"))
                     : OwnIcon(QStringLiteral("indicator_%1").arg(i, 2, 10, QLatin1Char('0'))));
    }
    return list;
}

int32_t ScalePercentOfDpi(int32_t aPixelsPerInch) {
    // 96 pixels per inch give 100, 120 give 125 and 144 give 150.
    return MulDivRounded(aPixelsPerInch, 100, 96);
}

Tdm::Tdm()
    : ilIndicators16(BuildIndicatorList(16)), ilIndicators24(BuildIndicatorList(24)),
      ilIndicators32(BuildIndicatorList(32)) {
    // Comes before the loop, whose theme icons are looked up through the paths and theme names set
    // here.
    EnsureIconTheme();
    for (const TIconSource& source : kIconSources) {
        const QIcon icon = IconOfSource(source);
        // The same icon goes into all four lists; the list's own size applies only when Pixmap
        // draws it. Adding to the four together keeps their indexes equal.
        for (TImageList* list : {&ilIcons16, &ilIcons24, &ilIcons32, &ilIcons48}) {
            list->Add(icon);
        }
    }
}

// The thresholds are tested from the top down, so the first match wins: at 150 % a menu gets 24
// pixels and a toolbar 32.
const TImageList& Tdm::GetScaledIcons(int32_t aScalePercent, bool aMenu) const {
    if (aScalePercent >= 175) {
        return aMenu ? ilIcons32 : ilIcons48;
    }
    if (aScalePercent >= 125) {
        return aMenu ? ilIcons24 : ilIcons32;
    }
    return aMenu ? ilIcons16 : ilIcons24;
}

// The steps lie higher than those of the icons: at 175 % the icons are at their largest, while the
// indicators are still at 24 pixels.
const TImageList& Tdm::GetScaledIndicators(int32_t aScalePercent) const {
    if (aScalePercent >= 200) {
        return ilIndicators32;
    }
    if (aScalePercent >= 150) {
        return ilIndicators24;
    }
    return ilIndicators16;
}

void Tdm::ReinitDPIAwareness(QWidget* aControl) const {
    if (aControl == nullptr) {
        return;
    }
    // Lists and font both follow the density of this control, not one value for the whole program,
    // so windows on screens of different density can differ.
    const int32_t scale = ControlScalePercent(aControl);
    AssignImageListsToControls(aControl, GetScaledIcons(scale, true), GetScaledIcons(scale, false));
    QFont font;
    QColor color;
    AssignScaledSystemMessageFont(font, color, aControl->logicalDpiY());
    aControl->setFont(font);
}

} // namespace qm
