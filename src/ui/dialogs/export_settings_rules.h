#pragma once
// The export settings dialog without its window: the rows of a page with their keys, texts and
// defaults, how a page is read from and written to a project's export-settings store, and which rows
// the other rows force and disable.
//
// The store has the section "options.ttf" for desktop fonts and "options.woff" for web fonts, with the
// same keys; each holds a combo's item index, except "instances", whose stored values 3 and 4 are
// swapped against the items (the export variants' stored form, IntToExportVar), and "path", a folder.
// The section with the empty name holds "version", written as 2 on every OK.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TMemIniFile;

// What the dialog is shown for: exporting a desktop font now, a web font now, or the settings alone.
enum class TExportSettingsFormStyle : uint8_t { esfsExportFont, esfsExportWebfont, esfsSettings };

inline constexpr std::u16string_view kExportSettingsDesktopSection = u"options.ttf";
inline constexpr std::u16string_view kExportSettingsWebSection = u"options.woff";
inline constexpr int32_t kExportSettingsVersion = 2;

// The combos of a page, top to bottom; the WOFF versions only on the web page.
enum class TExportSettingsRow : uint8_t {
    esrInstances,
    esrOutlineFormat,
    esrComponents,
    esrContours,
    esrColor,
    esrGlyphNames,
    esrHinting,
    esrOpenContours,
    esrExistingFiles,
    esrWoffVersions
};
inline constexpr int32_t kExportSettingsRowCount = 10;

struct TExportSettingsRowDef {
    std::u16string_view Key;
    std::u16string_view Label;
    // The item shown when the key is missing.
    int32_t DefaultItem;
    std::vector<std::u16string_view> Items;
};

const TExportSettingsRowDef& ExportSettingsRowDef(TExportSettingsRow aRow);

// The "Export" combo's item of a stored "instances" value and back: items 0 to 2 are stored as they
// are, item 3 ("Statics from Axis Values") as 4 and item 4 ("Current layer") as 3; anything else is 0.
int32_t ExportInstancesItem(int32_t aStored);
int32_t ExportInstancesStored(int32_t aItem);

// One page as the dialog shows it: the item of every combo, whether it is enabled, and the folder.
struct TExportSettingsPage {
    std::array<int32_t, kExportSettingsRowCount> Items{};
    std::array<bool, kExportSettingsRowCount> Enabled{};
    std::u16string Path;

    int32_t& Item(TExportSettingsRow aRow) { return Items[static_cast<size_t>(aRow)]; }
    int32_t Item(TExportSettingsRow aRow) const { return Items[static_cast<size_t>(aRow)]; }
    bool IsEnabled(TExportSettingsRow aRow) const { return Enabled[static_cast<size_t>(aRow)]; }
};

// The page of a section: every key with its default; a stored value that names no item shows the
// default item, and an empty path shows aEmptyPathFolder. Every row enabled.
TExportSettingsPage ReadExportSettingsPage(const TMemIniFile& aStore, std::u16string_view aSection,
                                           const std::u16string& aEmptyPathFolder);
// Every row of the page under its key ("versions" only for the web section), and "path".
void WriteExportSettingsPage(TMemIniFile& aStore, std::u16string_view aSection,
                             const TExportSettingsPage& aPage);

// The rows the others decide, as the dialog applies them after loading and after every change:
// a variable font exported as one variable font is TrueType without contour changes; CFF outlines
// keep their components; glyph names only for TrueType; hinting for TrueType, and for CFF only in a
// symbol font. Forced rows take their item and are disabled; every other row is enabled.
void ApplyExportSettingsRules(TExportSettingsPage& aPage, bool aIsVariable, bool aIsSymbol);

} // namespace qm
