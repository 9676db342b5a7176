// The rules of the export settings and variable-font subsets dialogs, without their windows: the
// "instances" item against its stored value, a page read from and written to the store, the rows the
// outline format and the export kind force, and a subset's texts and edits.

#include "ui/dialogs/export_settings_rules.h"
#include "ui/dialogs/variable_font_subset_rules.h"

#include "fontio/export_options.h"
#include "rtl/ini_store.h"
#include "variation/variable_font_subsets.h"

#include <gtest/gtest.h>

#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using enum TExportSettingsRow;

// The combo box order and the stored numbers differ in two places: item 3 is stored as 4 and item
// 4 as 3, while 0 to 2 are stored as they stand. The exporter works from the stored number, so a
// page that wrote its item index straight to the store would export item 3 as evSingleInstance.
TEST(ExportSettingsRules, InstancesItemsThreeAndFourAreStoredSwapped) {
    const struct {
        int32_t Item;
        int32_t Stored;
        TExportVar Exported;
    } cases[] = {
        {0, 0, TExportVar::evVariable},       {1, 1, TExportVar::evAllMasters},
        {2, 2, TExportVar::evAllInstances},   {3, 4, TExportVar::evFromAxisValues},
        {4, 3, TExportVar::evSingleInstance},
    };
    for (const auto& c : cases) {
        // Both directions are checked from the same row, so the two functions must remain inverses
        // over 0 to 4.
        EXPECT_EQ(ExportInstancesStored(c.Item), c.Stored) << c.Item;
        EXPECT_EQ(ExportInstancesItem(c.Stored), c.Item) << c.Stored;
        // What the exporter reads from the stored value is what the item says.
        EXPECT_EQ(IntToExportVar(ExportInstancesStored(c.Item)), c.Exported) << c.Item;
    }
    // The captions tie the swap to what the user reads. Reordering the list without changing the
    // mapping breaks here, although the number pairs above would still agree.
    EXPECT_EQ(ExportSettingsRowDef(esrInstances).Items[3], u"Statics from Axis Values");
    EXPECT_EQ(ExportSettingsRowDef(esrInstances).Items[4], u"Current layer");
    // Numbers on both sides of the valid range fall back to 0, the variable font item, in either
    // direction; 5 is the first one past the end.
    for (const int32_t other : {-1, 5, 99}) {
        EXPECT_EQ(ExportInstancesStored(other), 0) << other;
        EXPECT_EQ(ExportInstancesItem(other), 0) << other;
    }
}

TEST(ExportSettingsRules, AnEmptyStoreShowsTheDefaultsAndTheLastSaveFolder) {
    const TMemIniFile store;
    for (std::u16string_view section : {kExportSettingsDesktopSection, kExportSettingsWebSection}) {
        const TExportSettingsPage page = ReadExportSettingsPage(store, section, u"/last/save");
        const std::u16string_view expected[] = {u"Variable font",
                                                u"TrueType",
                                                u"Decompose scaled (recommended)",
                                                u"No change",
                                                u"No",
                                                u"No",
                                                u"No",
                                                u"Close (recommended)",
                                                u"Rename existing files",
                                                u"V. 1 and 2"};
        // The row enum is cast from the loop index, so the expected captions must stand in enum
        // order. Comparing captions instead of indexes also catches a default that points at the
        // wrong item: the components row defaults to item 2, not 0.
        for (int32_t i = 0; i < kExportSettingsRowCount; ++i) {
            const auto row = static_cast<TExportSettingsRow>(i);
            EXPECT_EQ(ExportSettingsRowDef(row).Items[static_cast<size_t>(page.Item(row))], expected[i]) << i;
        }
        // With no stored path the page takes the folder passed in by the caller.
        EXPECT_EQ(page.Path, u"/last/save");
    }
}

TEST(ExportSettingsRules, APageGoesToItsSectionAndComesBackAsItWas) {
    TMemIniFile store;
    TExportSettingsPage page;
    // The ten items follow the row order, from instances to versions. They are mostly non-zero, so
    // a row that is not written or not read back does not pass as a default.
    page.Items = {4, 1, 0, 1, 3, 2, 1, 3, 2, 1};
    page.Path = u"/out";
    WriteExportSettingsPage(store, kExportSettingsWebSection, page);
    TExportSettingsPage desktop = page;
    // The two pages differ in this one row, which shows that neither section overwrites the other:
    // the web page stores 4 as 3, the desktop page stores 3 as 4.
    desktop.Item(esrInstances) = 3;
    WriteExportSettingsPage(store, kExportSettingsDesktopSection, desktop);

    const struct {
        std::u16string_view Key;
        int32_t Web;
        int32_t Desktop;
    } stored[] = {{u"instances", 3, 4}, {u"outlinefmt", 1, 1},   {u"components", 0, 0},
                  {u"contours", 1, 1},  {u"color", 3, 3},        {u"psnames", 2, 2},
                  {u"hinting", 1, 1},   {u"opencontours", 3, 3}, {u"files", 2, 2}};
    for (const auto& s : stored) {
        // A missing key reads as -1, which is no expected value, so a key that was not written
        // cannot pass.
        EXPECT_EQ(store.ReadInteger(kExportSettingsWebSection, s.Key, -1), s.Web)
            << std::string(s.Key.begin(), s.Key.end());
        EXPECT_EQ(store.ReadInteger(kExportSettingsDesktopSection, s.Key, -1), s.Desktop);
    }
    EXPECT_EQ(store.ReadInteger(kExportSettingsWebSection, u"versions", -1), 1);
    // The versions row is written for the web section only, although the desktop page carries the
    // same item value.
    EXPECT_FALSE(store.ValueExists(kExportSettingsDesktopSection, u"versions"));
    EXPECT_EQ(store.ReadString(kExportSettingsDesktopSection, u"path", u""), u"/out");

    // A stored path wins over the fallback folder.
    const TExportSettingsPage read = ReadExportSettingsPage(store, kExportSettingsWebSection, u"/unused");
    // The instances item is stored as 3 and has to come back as 4, so this comparison covers the
    // swap in both directions.
    EXPECT_EQ(read.Items, page.Items);
    EXPECT_EQ(read.Path, u"/out");
    EXPECT_EQ(ReadExportSettingsPage(store, kExportSettingsDesktopSection, u"").Item(esrInstances), 3);
}

TEST(ExportSettingsRules, AStoredValueThatNamesNoItemShowsTheDefault) {
    TMemIniFile store;
    // One bad value of each sort: past the last item, negative, text where a number belongs, and a
    // stored instances number with no item.
    store.WriteInteger(kExportSettingsDesktopSection, u"components", 9);
    store.WriteInteger(kExportSettingsDesktopSection, u"color", -1);
    store.WriteString(kExportSettingsDesktopSection, u"files", u"many");
    store.WriteInteger(kExportSettingsDesktopSection, u"instances", 7);
    const TExportSettingsPage page = ReadExportSettingsPage(store, kExportSettingsDesktopSection, u"");
    // The fallback is the default of the row itself. Here that is 2, so neither 0 nor the nearest
    // valid item would do.
    EXPECT_EQ(page.Item(esrComponents), 2);
    EXPECT_EQ(page.Item(esrColor), 0);
    EXPECT_EQ(page.Item(esrExistingFiles), 0);
    EXPECT_EQ(page.Item(esrInstances), 0);
}

TEST(ExportSettingsRules, TheExportKindAndTheOutlineFormatForceAndDisableRows) {
    const struct {
        const char* Name;
        // The export kind counts only together with this flag. The first case and "static CFF"
        // both start with instances 0 and outline 1, yet only the first is forced back to
        // TrueType, since a variable font export is chosen there.
        bool Variable;
        bool Symbol;
        int32_t Instances;
        int32_t Outline;
        int32_t Contours;
        // Expected.
        int32_t OutlineAfter;
        int32_t ContoursAfter;
        // A result in CFF forces components to 0 and disables the row; a result in TrueType leaves
        // the 3 set below.
        int32_t ComponentsAfter;
        bool OutlineEnabled;
        bool ComponentsEnabled;
        bool GlyphNamesEnabled;
        // Among the results in CFF, hinting stays enabled in the symbol cases only, while glyph
        // names are disabled with or without the symbol flag.
        bool HintingEnabled;
    } cases[] = {
        {"variable font, CFF chosen", true, false, 0, 1, 1, 0, 0, 3, false, true, true, true},
        {"variable statics in CFF", true, false, 2, 1, 1, 1, 1, 0, true, false, false, false},
        {"variable statics in CFF, symbol", true, true, 1, 1, 0, 1, 0, 0, true, false, false, true},
        {"static TrueType", false, false, 0, 0, 1, 0, 1, 3, true, true, true, true},
        {"static CFF", false, false, 0, 1, 1, 1, 1, 0, true, false, false, false},
        {"static CFF, symbol", false, true, 0, 1, 0, 1, 0, 0, true, false, false, true},
    };
    for (const auto& c : cases) {
        TExportSettingsPage page;
        page.Item(esrInstances) = c.Instances;
        page.Item(esrOutlineFormat) = c.Outline;
        page.Item(esrContours) = c.Contours;
        // Neither the default 2 nor the forced 0, so a kept value and a forced one can be told
        // apart.
        page.Item(esrComponents) = 3;
        // The rules change the page in place: they may overwrite items as well as set the enabled
        // flags. In the first case outline and contours both go from 1 to 0.
        ApplyExportSettingsRules(page, c.Variable, c.Symbol);
        EXPECT_EQ(page.Item(esrOutlineFormat), c.OutlineAfter) << c.Name;
        EXPECT_EQ(page.Item(esrContours), c.ContoursAfter) << c.Name;
        EXPECT_EQ(page.Item(esrComponents), c.ComponentsAfter) << c.Name;
        EXPECT_EQ(page.IsEnabled(esrOutlineFormat), c.OutlineEnabled) << c.Name;
        // The contours row is enabled and disabled together with the outline row, hence the shared
        // expectation.
        EXPECT_EQ(page.IsEnabled(esrContours), c.OutlineEnabled) << c.Name;
        EXPECT_EQ(page.IsEnabled(esrComponents), c.ComponentsEnabled) << c.Name;
        EXPECT_EQ(page.IsEnabled(esrGlyphNames), c.GlyphNamesEnabled) << c.Name;
        EXPECT_EQ(page.IsEnabled(esrHinting), c.HintingEnabled) << c.Name;
    }
}

// Fills in the four values whatever the bits say, so a test can tell a member that is absent from
// one that is merely zero. The bits are 1 user value, 2 minimum, 4 maximum and 8 default; note
// that the arguments run minimum, default, maximum. Returns the same object, so the call can stand
// inside another call.
TVFSubset& With(TVFSubset& aSubset, int32_t aBits, double aValue, double aMin, double aDefault, double aMax) {
    aSubset.fUserValue = aValue;
    aSubset.fUserMinimum = aMin;
    aSubset.fUserDefault = aDefault;
    aSubset.fUserMaximum = aMax;
    aSubset.fIncludes = VFSubsetIncludesFromBits(aBits);
    return aSubset;
}

// The text runs minimum, default, maximum, which is not the order of the bits. A user value
// suppresses the rest: bits 15 give only "user=450.5".
TEST(VariableFontSubsetRules, TheRowTextNamesTheMembersPresentInOrder) {
    const struct {
        int32_t Bits;
        const char16_t* Text;
    } cases[] = {
        {2 | 8 | 4, u"min=200 default=400 max=700"},
        {4, u"max=700"},
        {2, u"min=200"},
        {8 | 4, u"default=400 max=700"},
        {1 | 2 | 4 | 8, u"user=450.5"},
        {1, u"user=450.5"},
        {0, u""},
    };
    for (const auto& c : cases) {
        TVFSubset subset;
        EXPECT_EQ(VFSubsetText(With(subset, c.Bits, 450.5, 200, 400, 700)), c.Text) << c.Bits;
    }
}

TEST(VariableFontSubsetRules, TheEditorShowsTheUserValueOrTheThreeMembers) {
    TVFSubset subset;
    // Bit 2 is set and the minimum is 100, yet its text stays empty, because the user value puts
    // the editor in single-value mode.
    TVFSubsetEditorState state = VFSubsetEditorState(With(subset, 1 | 2, 300, 100, 0, 0));
    EXPECT_TRUE(state.SingleValue);
    EXPECT_EQ(state.DefaultLabel, u"User Value");
    EXPECT_EQ(state.DefaultHint, u"(required)");
    EXPECT_EQ(state.DefaultText, u"300");
    EXPECT_FALSE(state.LimitsEnabled);
    EXPECT_EQ(state.MinimumText, u"");

    // The same subset is reused. The old user value 300 is still in the object, but without bit 1
    // it must not appear, and the default edit is empty because bit 8 is absent.
    state = VFSubsetEditorState(With(subset, 2 | 4, 300, 100, 0, 900));
    EXPECT_FALSE(state.SingleValue);
    EXPECT_EQ(state.DefaultLabel, u"Default Value");
    EXPECT_EQ(state.DefaultHint, u"(leave empty for axis\u2019s default)");
    EXPECT_EQ(state.DefaultText, u"");
    EXPECT_EQ(state.MinimumText, u"100");
    EXPECT_EQ(state.MaximumText, u"900");
    EXPECT_TRUE(state.LimitsEnabled);
}

// A readable number sets the bit of the edited member, and empty or unreadable text clears it,
// with the other members left alone. The default edit serves two bits: clearing it from 1 | 8 | 4
// drops both the user value and the default and leaves 4.
TEST(VariableFontSubsetRules, EditsSetOrClearTheirBits) {
    const struct {
        const char* Name;
        int32_t BitsBefore;
        int32_t Edit; // 0 default edit, 1 minimum, 2 maximum
        const char16_t* Text;
        bool SingleValue;
        int32_t BitsAfter;
        double Value;
    } cases[] = {
        {"a default", 2, 0, u"400", false, 2 | 8, 400},
        {"a user value", 0, 0, u"400", true, 1, 400},
        {"the empty default edit", 1 | 8 | 4, 0, u"", true, 4, 0},
        {"a default that is no number", 8 | 2, 0, u"bold", false, 2, 0},
        {"a minimum", 0, 1, u"250.5", false, 2, 250.5},
        {"a minimum that is no number", 2 | 4, 1, u"thin", false, 4, 0},
        {"a maximum", 8, 2, u"900", false, 8 | 4, 900},
        {"an empty maximum", 4, 2, u"", false, 0, 0},
    };
    for (const auto& c : cases) {
        TVFSubset subset;
        subset.fIncludes = VFSubsetIncludesFromBits(c.BitsBefore);
        double value = 0;
        switch (c.Edit) {
        case 0:
            SetVFSubsetDefaultText(subset, c.Text, c.SingleValue);
            // The default edit writes to one of two members, so the mode decides which one to read
            // back.
            value = c.SingleValue ? subset.UserValue() : subset.UserDefault();
            break;
        case 1:
            SetVFSubsetMinimumText(subset, c.Text);
            value = subset.UserMinimum();
            break;
        default:
            SetVFSubsetMaximumText(subset, c.Text);
            value = subset.UserMaximum();
            break;
        }
        EXPECT_EQ(VFSubsetIncludesToBits(subset.fIncludes), c.BitsAfter) << c.Name;
        EXPECT_EQ(value, c.Value) << c.Name;
    }
    TVFSubset subset;
    // Switching the mode alone sets or clears the user value bit, before any text is entered, and
    // brings in no default or limit.
    SetVFSubsetSingleValue(subset, true);
    EXPECT_EQ(VFSubsetIncludesToBits(subset.fIncludes), 1);
    SetVFSubsetSingleValue(subset, false);
    EXPECT_EQ(VFSubsetIncludesToBits(subset.fIncludes), 0);
}

} // namespace
} // namespace QM_UNITY_ID
