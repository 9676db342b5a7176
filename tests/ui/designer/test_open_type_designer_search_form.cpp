// The layout explorer window on DejaVu Sans, offscreen: what a search shows, the filters hiding lookup
// entries without a new search, no rebuild while hidden, the focused entry reported to the designer, a
// result made stale by a deletion, and the tool window's owner and stored placement.

#include "ui/designer/open_type_designer_search_form.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/layout_explorer.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"
#include "ui/shell/window_placement.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Drives a real explorer form over the feature set of a loaded font. A test types into the search
// box, then reads the result back through the tree model (which rows exist) and through the view
// (which of them are hidden or expanded). The form starts hidden, so a test that expects rows has
// to call show() first.
class OpenTypeExplorer : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        testing::TestApplication();
        // Nothing here takes the main thread queue down again, so a later test in the same process
        // finds it set up and must not initialise it twice.
        if (!TMainThreadQueue::HasMainThread()) {
            TMainThreadQueue::InitMainThread();
        }
        fManager.SetAppSettings(&fSettings);
        // A failed load ends SetUp before the form exists. The test body is then skipped but
        // TearDown still runs, where resetting an empty fForm does nothing.
        ASSERT_TRUE(fManager.LoadFontFromFileEx(Utf8ToUtf16(testing::kDejaVuSansPath)).Succeeded());
        fForm = CreateZtForm<TOpenTypeDesignerSearchForm>(nullptr, &fManager, FeatureSet());
        fForm->resize(400, 500);
    }
    void TearDown() override {
        // Destroying a form stores its window placement, so this has to happen while the test's
        // home folder is still in place. Leaving it to the member's destructor would run it after
        // the base TearDown.
        fForm.reset();
        TTempHomeFolderTest::TearDown();
    }
    TOpenTypeFeatureSet* FeatureSet() { return fManager.FontContainer()->FeatureSet(); }
    TExplorerTreeModel& Model() { return fForm->Model(); }
    QTreeView& View() { return *fForm->vstExplorer; }
    // Changing the edit text is enough to start the search: the tests read the rows straight after
    // this call, without pressing Enter or running the event loop.
    void Search(const char* aText) { fForm->edSearch->setEditText(QString::fromUtf8(aText)); }
    std::vector<std::string> TopRows() {
        std::vector<std::string> rows;
        for (int row = 0; row < Model().rowCount(); ++row) {
            rows.push_back(Model().index(row, 0).data().toString().toStdString());
        }
        return rows;
    }
    // The lookup entries under the "Lookups" group, each with whether it is a positioning lookup and
    // whether the view hides it.
    struct TLookupRow {
        TAbstractFeatureSetLookup* Lookup;
        bool Hidden;
    };
    // Finds the group by its type rather than by its row, and returns an empty list when the
    // result has no lookups. Hidden is copied at the time of the call, so the rows have to be
    // fetched again after a filter changes. EXPECT is used because ASSERT cannot return from a
    // function that has a result.
    std::vector<TLookupRow> LookupRows() {
        std::vector<TLookupRow> rows;
        for (int top = 0; top < Model().rowCount(); ++top) {
            const QModelIndex group = Model().index(top, 0);
            if (dynamic_cast<TOTLFExplorerLookups*>(Model().ObjectOf(group)) == nullptr) {
                continue;
            }
            for (int row = 0; row < Model().rowCount(group); ++row) {
                auto* entry =
                    dynamic_cast<TOTLFExplorerLookup*>(Model().ObjectOf(Model().index(row, 0, group)));
                EXPECT_NE(entry, nullptr);
                if (entry != nullptr) {
                    rows.push_back({entry->fLookup, View().isRowHidden(row, group)});
                }
            }
        }
        return rows;
    }

    // The order of these members matters: the form points to the manager and the manager to the
    // settings, and destruction runs from the last member to the first.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::unique_ptr<TOpenTypeDesignerSearchForm> fForm;
};

TEST_F(OpenTypeExplorer, FilterGPOSHidesThePositioningLookupsOfAWithoutANewSearch) {
    fForm->show();
    Search("A");
    // This also fixes the positions used later: row 0 is the glyph classes and row 1 the lookups
    // group.
    EXPECT_EQ(TopRows(), (std::vector<std::string>{"Glyph Classes", "Lookups"}));
    std::vector<TLookupRow> rows = LookupRows();
    int32_t positioning = 0;
    for (const TLookupRow& row : rows) {
        positioning += row.Lookup->IsGPOS() ? 1 : 0;
        EXPECT_FALSE(row.Hidden);
    }
    ASSERT_GT(positioning, 0);
    // Every entry is expanded.
    EXPECT_TRUE(View().isExpanded(Model().index(1, 0)));

    // The spy starts after the search, so it counts only resets caused by the filter actions. A
    // count of zero at the end shows that filtering hides rows in the view and leaves the model
    // alone.
    QSignalSpy resets(&Model(), &QAbstractItemModel::modelReset);
    fForm->acFilterGPOS->trigger();
    EXPECT_TRUE(fForm->acFilterGPOS->isChecked());
    rows = LookupRows();
    for (const TLookupRow& row : rows) {
        EXPECT_EQ(row.Hidden, row.Lookup->IsGPOS()) << Utf16ToUtf8(row.Lookup->DisplayName());
    }
    // The empty index stands for the root, so these two lines check the groups themselves: they
    // stay visible even when the filter hides entries inside them.
    EXPECT_FALSE(View().isRowHidden(0, {}));
    EXPECT_FALSE(View().isRowHidden(1, {}));
    fForm->acFilterGPOS->trigger();
    for (const TLookupRow& row : LookupRows()) {
        EXPECT_FALSE(row.Hidden);
    }
    EXPECT_EQ(resets.count(), 0);

    // A new search keeps the filter: with "Filter GSUB" on, no substitution lookup shows.
    fForm->acFilterGSUB->trigger();
    Search("f");
    int32_t shown = 0;
    for (const TLookupRow& row : LookupRows()) {
        EXPECT_EQ(row.Hidden, row.Lookup->IsGSUB()) << Utf16ToUtf8(row.Lookup->DisplayName());
        shown += row.Hidden ? 0 : 1;
    }
    EXPECT_GT(shown, 0);
}

TEST_F(OpenTypeExplorer, SearchTextsAndTheirResults) {
    fForm->show();
    struct TCase {
        const char* Text;
        std::vector<std::string> Rows;
    };
    // The cases share one window and run in this order. The empty text comes right after a search
    // with results and so proves that old rows are removed; blanks alone count as no search, not
    // as a failed one.
    const std::vector<TCase> cases = {
        {"A", {"Glyph Classes", "Lookups"}},
        {"", {}},
        {"  ", {}},
        {"nosuchglyph", {"Info: Search string not found"}},
        {"@nosuchclass", {"Info: Search string not found"}},
    };
    for (const TCase& c : cases) {
        Search(c.Text);
        EXPECT_EQ(TopRows(), c.Rows) << c.Text;
    }
}

TEST_F(OpenTypeExplorer, AHiddenWindowIsRebuiltOnlyWhenShown) {
    QSignalSpy resets(&Model(), &QAbstractItemModel::modelReset);
    Search("A");
    // Even an explicit update does nothing while the window is hidden. The typed text is kept, and
    // the show below turns both requests into a single reset.
    fForm->UpdateExplorer();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(Model().rowCount(), 0);
    fForm->show();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(TopRows(), (std::vector<std::string>{"Glyph Classes", "Lookups"}));
    fForm->hide();
    // The hidden window goes on holding the result for "A" although the search text is now empty;
    // only the next show clears it.
    Search("");
    fForm->UpdateExplorer();
    EXPECT_EQ(TopRows(), (std::vector<std::string>{"Glyph Classes", "Lookups"}));
    fForm->show();
    EXPECT_EQ(TopRows(), std::vector<std::string>{});
}

TEST_F(OpenTypeExplorer, TheFocusedEntryGoesToTheDesigner) {
    std::vector<TOTLFExplorerBase*> selected;
    fForm->fExplorerDataOnSelectItem = [&](QObject* aSender, TOTLFExplorerBase* aObject, int32_t aColumn) {
        EXPECT_EQ(aSender, fForm.get());
        EXPECT_EQ(aColumn, 0);
        selected.push_back(aObject);
    };
    fForm->show();
    // The click below is aimed at the rectangle of a row, which needs a window that is on screen
    // and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    Search("A");
    const QModelIndex lookup = Model().index(0, 0, Model().index(1, 0));
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(lookup).center());
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_NE(dynamic_cast<TOTLFExplorerLookup*>(selected[0]), nullptr);
    // The reported object is compared before the next search, while the index and the entry still
    // belong to the current result.
    EXPECT_EQ(selected[0], Model().ObjectOf(lookup));
    // A new search resets the rows: nothing is reported for the rows that went.
    Search("B");
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(OpenTypeExplorer, AResultMadeStaleByADeletionShowsNothingUntilTheNextRebuild) {
    fForm->show();
    Search("A");
    const QModelIndex lookup = Model().index(0, 0, Model().index(1, 0));
    auto* entry = dynamic_cast<TOTLFExplorerLookup*>(Model().ObjectOf(lookup));
    ASSERT_NE(entry, nullptr);
    FeatureSet()->DeleteLookup(entry->fLookup);
    // The held index still has its row and column, but no object is handed out for it any more.
    // The whole result goes blank, including the glyph classes row, which did not refer to the
    // deleted lookup.
    EXPECT_EQ(Model().ObjectOf(lookup), nullptr);
    EXPECT_FALSE(Model().data(lookup).isValid());
    EXPECT_FALSE(Model().data(Model().index(0, 0)).isValid());
    // Rendering the widget forces a paint over the stale rows, which must get by without their
    // objects.
    fForm->grab();
    fForm->UpdateExplorer();
    EXPECT_EQ(TopRows(), (std::vector<std::string>{"Glyph Classes", "Lookups"}));
}

TEST_F(OpenTypeExplorer, AToolWindowAboveItsOwnerThatKeepsItsPlace) {
    QWidget owner;
    // The form is given a nested widget but ends up parented to the top-level window around it.
    // The child itself is deleted by its Qt parent.
    QWidget* child = new QWidget(&owner);
    auto form = CreateZtForm<TOpenTypeDesignerSearchForm>(child, &fManager, FeatureSet());
    EXPECT_EQ(form->parentWidget(), &owner);
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->windowType(), Qt::Tool);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("OpenType Explorer"));
    form->setGeometry(120, 140, 333, 444);
    // Destruction writes the placement. It is read back into a plain widget, which shows that the
    // size comes from the store and not from a form.
    form.reset();
    QWidget restored;
    EXPECT_TRUE(RestoreWindowPlacement(&restored, u"OTLE", false));
    EXPECT_EQ(restored.size(), QSize(333, 444));
    // A window without an owner is a tool window of its own.
    EXPECT_EQ(fForm->parentWidget(), nullptr);
    EXPECT_EQ(fForm->windowType(), Qt::Tool);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
