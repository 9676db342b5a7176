// Window placement: the stored text, the rules that put a window back onto a monitor that exists, and
// the round trip of a real window through the registry store.

#include "ui/shell/placement_rules.h"
#include "ui/shell/window_placement.h"

#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <QtWidgets/QDialog>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

const std::vector<TMonitorArea> kTwoMonitors = {
    {{0, 0, 1920, 1080}, {0, 40, 1920, 1040}},
    {{1920, 0, 1280, 1024}, {1920, 0, 1280, 984}},
};

TEST(PlacementRules, FieldsAreReadOneAfterAnother) {
    struct TCase {
        std::u16string_view text;
        std::vector<std::optional<int32_t>> fields;
    };
    const TCase cases[] = {
        {u"1,0,10,20,300,400", {1, 0, 10, 20, 300, 400}},
        // A field that is no integer is missing; the rest still read.
        {u"1,x,10,20,300,400", {1, std::nullopt, 10, 20, 300, 400}},
        // A leading comma gives a missing field and stays, so every later field is missing too.
        {u"1,,10,20,300,400", {1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        // The text without a comma is the field whole, again and again.
        {u"7", {7, 7, 7, 7, 7, 7}},
        {u"1,0,10", {1, 0, 10, 10, 10, 10}},
        {u"", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const TCase& c : cases) {
        const TStoredPlacement parsed = ParseWindowPlacement(c.text);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(parsed.Fields[i], c.fields[i]) << "field " << i + 1;
        }
    }
    EXPECT_EQ(FormatWindowPlacement(true, false, {-5, 20, 300, 400}), u"1,0,-5,20,300,400");
}

TEST(PlacementRules, DialogOnARemovedMonitorIsCentredOnTheMainWindowsMonitor) {
    const TPlacementRect current{0, 0, 500, 300};
    const TDialogPlacement placement = RestoreDialogPlacement(u"1,1,3300,100,400,200", current, true,
                                                              kTwoMonitors, kTwoMonitors[0].WorkArea);
    EXPECT_FALSE(placement.Restored);
    EXPECT_FALSE(placement.Maximized);
    EXPECT_EQ(placement.Bounds, (TPlacementRect{710, 410, 500, 300}));
    // Nothing stored: the same centring; a dialog wider than the work area keeps its left edge there.
    EXPECT_EQ(
        RestoreDialogPlacement(std::nullopt, {0, 0, 2500, 300}, true, kTwoMonitors, kTwoMonitors[0].WorkArea)
            .Bounds,
        (TPlacementRect{0, 410, 2500, 300}));
}

TEST(PlacementRules, DialogAboveTheWorkAreaMovesDown) {
    const TDialogPlacement placement = RestoreDialogPlacement(u"1,0,100,10,400,200", {0, 0, 1, 1}, true,
                                                              kTwoMonitors, kTwoMonitors[0].WorkArea);
    EXPECT_TRUE(placement.Restored);
    EXPECT_EQ(placement.Bounds, (TPlacementRect{100, 40, 400, 200}));
    // Maximised only when the caller allows it; the second monitor holds the centre.
    const TDialogPlacement second = RestoreDialogPlacement(u"1,1,2000,100,400,200", {0, 0, 1, 1}, false,
                                                           kTwoMonitors, kTwoMonitors[0].WorkArea);
    EXPECT_TRUE(second.Restored);
    EXPECT_FALSE(second.Maximized);
    // Numbers at the ends of the 32-bit range put the centre on no monitor.
    EXPECT_FALSE(RestoreDialogPlacement(u"1,0,2147483647,2147483647,2147483647,2147483647", {0, 0, 1, 1},
                                        true, kTwoMonitors, kTwoMonitors[0].WorkArea)
                     .Restored);
    EXPECT_FALSE(RestoreMainWindowPlacement(u"1,0,2147483647,-2147483648,2147483647,-2147483648", true, true,
                                            kTwoMonitors)
                     .Restored);
    // The centre in the monitor's task bar (outside its work area): not restored.
    EXPECT_FALSE(RestoreDialogPlacement(u"1,0,100,-80,400,100", {0, 0, 1, 1}, true, kTwoMonitors,
                                        kTwoMonitors[0].WorkArea)
                     .Restored);
}

TEST(PlacementRules, MainWindowNeedsAllSixFieldsElseTakesNinetyPercent) {
    const TMainWindowPlacement restored =
        RestoreMainWindowPlacement(u"1,1,2000,50,800,600", true, true, kTwoMonitors);
    EXPECT_TRUE(restored.Restored);
    EXPECT_TRUE(restored.Maximized);
    EXPECT_EQ(restored.Bounds, (TPlacementRect{2000, 50, 800, 600}));
    EXPECT_FALSE(RestoreMainWindowPlacement(u"1,1,,50,800,600", true, true, kTwoMonitors).Restored);
    // A short text repeats its last field: "800" is the width and the height.
    EXPECT_EQ(RestoreMainWindowPlacement(u"1,0,2000,50,800", true, true, kTwoMonitors).Bounds,
              (TPlacementRect{2000, 50, 800, 800}));
    EXPECT_FALSE(RestoreMainWindowPlacement(u"1,0,9000,50,800,600", true, true, kTwoMonitors).Restored);
    // 5 % of 1920 is 96, of 1040 is 52; 90 %: 1728 and 936.
    EXPECT_EQ(DefaultWindowPlacement(10, 10, kTwoMonitors), (TPlacementRect{96, 92, 1728, 936}));
    // The nearest monitor to a corner off every monitor; halves go to the even integer (0.05 * 1250).
    const std::vector<TMonitorArea> odd = {{{0, 0, 1250, 1000}, {0, 0, 1250, 1000}}};
    EXPECT_EQ(DefaultWindowPlacement(5000, -300, odd), (TPlacementRect{62, 50, 1125, 900}));
}

class WindowPlacementStore : public qm::testing::TTempHomeFolderTest {};

TEST_F(WindowPlacementStore, DialogRoundTripsThroughTheRegistryStore) {
    qm::testing::TestApplication();
    QDialog dialog;
    dialog.setGeometry(120, 130, 420, 310);
    StoreWindowPlacement(&dialog, u"Select Composite", true);
    const TRegistryStore store(WindowPlacementStoreFileName());
    std::u16string text;
    ASSERT_TRUE(store.ReadString(TRegistryRoot::rrCurrentUser,
                                 u"Software\\Zantrel\\Quillmoor\\15.0\\Position\\Select Composite",
                                 u"Position", text));
    EXPECT_EQ(text, u"0,0,120,130,420,310");

    QDialog other;
    other.resize(200, 100);
    EXPECT_TRUE(RestoreWindowPlacement(&other, u"Select Composite", true));
    EXPECT_EQ(other.geometry(), QRect(120, 130, 420, 310));
    // Nothing stored under another name: not restored, size kept.
    QDialog fresh;
    fresh.resize(200, 100);
    EXPECT_FALSE(RestoreWindowPlacement(&fresh, u"OTLD", true));
    EXPECT_EQ(fresh.size(), QSize(200, 100));
}

TEST_F(WindowPlacementStore, MainWindowWithoutStoredValueTakesTheDefault) {
    qm::testing::TestApplication();
    QWidget window;
    EXPECT_FALSE(RestoreWindowPlacementEx(&window, u"Main Window", true, true));
    const std::vector<TMonitorArea> monitors = DesktopMonitors();
    ASSERT_FALSE(monitors.empty());
    const TPlacementRect expected = DefaultWindowPlacement(0, 0, monitors);
    EXPECT_EQ(window.geometry().size(), QSize(expected.Width, expected.Height));
}

} // namespace
} // namespace QM_UNITY_ID
