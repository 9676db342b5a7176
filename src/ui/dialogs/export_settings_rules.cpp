/*
 * Moves one page of export settings between the store and the dialog's combo items, and settles
 * which rows force or disable others. A single static table supplies the key, texts and default of
 * a row, and reading and writing both look rows up in it by enumeration value. Reading leaves the
 * rows enabled; the forcing rules are a separate step that changes the page in place and has to
 * run after the items are filled in. The instances row alone is translated between item and stored
 * value, the other rows store their item index as it is.
 */
#include "ui/dialogs/export_settings_rules.h"

#include "fontio/export_options.h"
#include "rtl/ini_store.h"

namespace qm {

namespace {

// These are positions in the item lists below, so they must follow when those lists are reordered.
// kNoChange serves both the contours and the components row, which each have "No change" first.
constexpr int32_t kTrueType = 0;
constexpr int32_t kNoChange = 0;
constexpr int32_t kVariableFont = 0;

// Indexed by the numeric value of TExportSettingsRow, so the entries must keep the enumeration's
// order. An item's position is what the store keeps, so a text inserted in the middle of a list
// changes the meaning of settings already saved.
const std::array<TExportSettingsRowDef, kExportSettingsRowCount>& RowDefs() {
    static const std::array<TExportSettingsRowDef, kExportSettingsRowCount> defs{{
        {u"instances",
         u"Export",
         0,
         {u"Variable font", u"Statics from Masters", u"Statics from Instances", u"Statics from Axis Values",
          u"Current layer"}},
        {u"outlinefmt", u"Outline Format", 0, {u"TrueType", u"CFF (PostScript)"}},
        {u"components",
         u"Components",
         2,
         {u"No change", u"Decompose overlapping", u"Decompose scaled (recommended)",
          u"Decompose overlapping and scaled", u"Decompose all"}},
        {u"contours", u"Contours", 0, {u"No change", u"Remove overlap"}},
        {u"color",
         u"Color",
         0,
         {u"No", u"COLR (layered glyphs)", u"SVG without color palettes", u"SVG with color palettes",
          u"Both COLR and SVG"}},
        {u"psnames", u"Glyph Names", 0, {u"No", u"Regenerate for release", u"Use current glyph names"}},
        {u"hinting", u"Hinting", 0, {u"No", u"Auto hinting", u"Keep original"}},
        {u"opencontours",
         u"Open Contours",
         0,
         {u"Close (recommended)", u"Exclude", u"Single stroke", u"Double stroke"}},
        {u"files",
         u"Existing Files",
         0,
         {u"Rename existing files", u"Overwrite existing files", u"Skip export if existing file found",
          u"Force unique file names"}},
        {u"versions", u"WOFF Version", 0, {u"V. 1 and 2", u"Version 1", u"Version 2"}},
    }};
    return defs;
}

bool IsWebSection(std::u16string_view aSection) {
    return aSection == kExportSettingsWebSection;
}

} // namespace

const TExportSettingsRowDef& ExportSettingsRowDef(TExportSettingsRow aRow) {
    return RowDefs()[static_cast<size_t>(aRow)];
}

int32_t ExportInstancesItem(int32_t aStored) {
    return static_cast<int32_t>(IntToExportVar(aStored));
}

int32_t ExportInstancesStored(int32_t aItem) {
    // The range is tested before the cast, so the -1 of a combo without a selection is stored as 0
    // instead of becoming a variant that does not exist.
    if (aItem < 0 || aItem > static_cast<int32_t>(TExportVar::evSingleInstance)) {
        return 0;
    }
    return ExportVarToInt(static_cast<TExportVar>(aItem));
}

TExportSettingsPage ReadExportSettingsPage(const TMemIniFile& aStore, std::u16string_view aSection,
                                           const std::u16string& aEmptyPathFolder) {
    TExportSettingsPage page;
    for (int32_t i = 0; i < kExportSettingsRowCount; ++i) {
        const auto row = static_cast<TExportSettingsRow>(i);
        const TExportSettingsRowDef& def = ExportSettingsRowDef(row);
        int32_t item = 0;
        if (row == TExportSettingsRow::esrInstances) {
            item = ExportInstancesItem(aStore.ReadInteger(aSection, def.Key, 0));
        } else {
            item = aStore.ReadInteger(aSection, def.Key, def.DefaultItem);
            // The store can hold any integer. Components has five items, so a stored 4 is kept,
            // while 5 or -1 falls back to its default 2.
            if (item < 0 || item >= static_cast<int32_t>(def.Items.size())) {
                item = def.DefaultItem;
            }
        }
        page.Items[static_cast<size_t>(i)] = item;
        page.Enabled[static_cast<size_t>(i)] = true;
    }
    page.Path = aStore.ReadString(aSection, u"path", u"");
    // A missing key and an empty stored path end up the same here. Writing the page back stores
    // the substituted folder as the path.
    if (page.Path.empty()) {
        page.Path = aEmptyPathFolder;
    }
    return page;
}

void WriteExportSettingsPage(TMemIniFile& aStore, std::u16string_view aSection,
                             const TExportSettingsPage& aPage) {
    for (int32_t i = 0; i < kExportSettingsRowCount; ++i) {
        const auto row = static_cast<TExportSettingsRow>(i);
        // Reading makes no such exception, so a desktop page also carries an item for this row; it
        // is dropped here.
        if (row == TExportSettingsRow::esrWoffVersions && !IsWebSection(aSection)) {
            continue;
        }
        const int32_t item = aPage.Item(row);
        aStore.WriteInteger(aSection, ExportSettingsRowDef(row).Key,
                            row == TExportSettingsRow::esrInstances ? ExportInstancesStored(item) : item);
    }
    aStore.WriteString(aSection, u"path", aPage.Path);
}

void ApplyExportSettingsRules(TExportSettingsPage& aPage, bool aIsVariable, bool aIsSymbol) {
    using enum TExportSettingsRow;
    const auto enable = [&](TExportSettingsRow aRow, bool aEnabled) {
        aPage.Enabled[static_cast<size_t>(aRow)] = aEnabled;
    };
    // This comes before the outline format is tested below. With CFF (item 1) chosen for a
    // variable font, the format first becomes 0, and the components, glyph names and hinting rows
    // are then enabled as for TrueType.
    const bool oneVariableFont = aIsVariable && aPage.Item(esrInstances) == kVariableFont;
    if (oneVariableFont) {
        aPage.Item(esrOutlineFormat) = kTrueType;
        aPage.Item(esrContours) = kNoChange;
    }
    enable(esrOutlineFormat, !oneVariableFont);
    enable(esrContours, !oneVariableFont);
    const bool trueType = aPage.Item(esrOutlineFormat) == kTrueType;
    // The forced item replaces the earlier choice: after a change to CFF and back to TrueType the
    // row is enabled again but still holds 0, not its default 2.
    if (!trueType) {
        aPage.Item(esrComponents) = kNoChange;
    }
    enable(esrComponents, trueType);
    enable(esrGlyphNames, trueType);
    enable(esrHinting, trueType || aIsSymbol);
}

} // namespace qm
