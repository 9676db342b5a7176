// The overview's selection helper between a real grid and a real font manager: the selection pushed to the
// manager, the store and restore around a rebuild of the grid, the commands that check the selection or
// the clipboard first, and the selections by criteria.

#include "ui/overview/overview_selection_helper.h"

#include "actions/outline_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/character_ranges.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/color_tags.h"
#include "foundation/application_settings.h"
#include "platform/clipboard.h"
#include "support/test_actions.h"
#include "ui/overview/categories.h"
#include "ui/overview/category_frame.h"
#include "ui/overview/glyph_categories.h"
#include "ui/overview/glyph_list_view.h"
#include "ui/overview/overview_test_font.h"
#include "ui/overview/result_set.h"
#include "ui/shell/base_frame.h"
#include "ui/shell/qt_test_application.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace overview_test;

// Stands in for the import action and copies the glyphs it was given before the inherited Perform
// runs. fGlyphs belongs to the test and must be set before Perform, which the factory's callback
// does.
class TRecordedImport : public qm::testing::TTestRecordingActionOf<TActionOutlineImportFromFiles> {
public:
    using qm::testing::TTestRecordingActionOf<TActionOutlineImportFromFiles>::TTestRecordingActionOf;
    bool Perform() override {
        for (int32_t i = 0; i < SelectedGlyphList()->Count(); ++i) {
            fGlyphs->push_back(SelectedGlyphList()->Items(i));
        }
        return TTestRecordingActionOf::Perform();
    }
    std::vector<int32_t>* fGlyphs = nullptr;
};

// Connects a grid, a font manager and the helper without the surrounding window. Tests change the
// grid, call the helper, and then read back either the grid or the manager.
class OverviewSelectionHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        qm::testing::TestApplication();
        fManager.SetAppSettings(&fSettings);
        FillOverviewTestFont(*Font(), true);
        fCategories = CreateCategoryTree();
        fCategories->RecalculateCategories(*Font(), true);
        fGrid = std::make_unique<TGlyphListView>();
        fGrid->resize(600, 400);
        fGrid->AssignFont(Font());
        // The counter is connected before the first Rebuild, so it may already have moved when a
        // test begins. Tests that count notices set it to 0 first.
        fGrid->fOnItemSelectionsChanged = [this] { ++fNotices; };
        Rebuild();
        // The helper gets no category frame here. The test that has to switch categories builds a
        // helper of its own with one.
        fHelper = std::make_unique<TFontOverViewFrmSelectionHelper>(nullptr, &fManager, fGrid.get());
    }

    TFontContainer* Font() const { return fManager.FontContainer(); }

    // A fresh result set of every glyph, as after an edit.
    void Rebuild() {
        // The new set replaces the rows and clears the selection. Glyph indexes survive this,
        // while cell numbers need not, which is why the tests compare glyphs.
        fGrid->SetResultSet(ExecuteCategory(fCategories->RootItem()->FindByName(u"Glyphs"), *Font()));
    }

    // Selects exactly the cells of these glyphs; the first one is focused.
    void SelectGlyphs(const std::vector<int32_t>& aGlyphs) {
        fGrid->ClearSelection();
        for (size_t i = 0; i < aGlyphs.size(); ++i) {
            // The first click replaces the selection and the later ones add to it. FindGlyph gives
            // -1 for a glyph that is not in the grid, so the glyphs asked for must be shown.
            fGrid->ClickItem(fGrid->FindGlyph(aGlyphs[i]), false, i > 0);
        }
        if (!aGlyphs.empty()) {
            // Each click moves the focus, so after the loop it is on the last glyph and has to be
            // put back on the first.
            fGrid->SetFocusedItem(fGrid->FindGlyph(aGlyphs[0]));
        }
    }

    // The glyph indexes of the selected cells, in cell order.
    std::vector<int32_t> SelectedGlyphs() const {
        std::vector<int32_t> glyphs;
        for (const int32_t item : fGrid->SelectedItems()) {
            glyphs.push_back(fGrid->RowOf(item)->GlyphIndex());
        }
        return glyphs;
    }

    int32_t FocusedGlyph() const {
        return fGrid->FocusedItem() < 0 ? -1 : fGrid->RowOf(fGrid->FocusedItem())->GlyphIndex();
    }

    std::vector<int32_t> ManagerSelection() const {
        std::vector<int32_t> glyphs;
        for (int32_t i = 0; i < fManager.SelectedGlyphList()->Count(); ++i) {
            glyphs.push_back(fManager.SelectedGlyphList()->Items(i));
        }
        return glyphs;
    }

    // The manager is given a pointer to these settings. They are declared before it and so are
    // destroyed after it.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::unique_ptr<TCategoryManager> fCategories;
    std::unique_ptr<TGlyphListView> fGrid;
    std::unique_ptr<TFontOverViewFrmSelectionHelper> fHelper;
    int32_t fNotices = 0;
};

TEST_F(OverviewSelectionHelperTest, SyncPushesTheSelectedGlyphsAndTheLocation) {
    Font()->LayerInstance()->SetLayer(Font()->FontMasters()->DefaultMaster());
    SelectGlyphs({kMark, kA, kSpace});
    EXPECT_EQ(fHelper->Count(), 3);
    // A leftover in the manager's list. The sync must replace the list, not add to it, or kLast
    // would show up in the comparison.
    fManager.SelectedGlyphList()->SetSelected(kLast, true);
    fHelper->SyncNeeded();
    EXPECT_EQ(ManagerSelection(), (std::vector<int32_t>{kSpace, kA, kMark}));
    EXPECT_EQ(fManager.SelectedLayerInstance()->Layer(), Font()->FontMasters()->DefaultMaster());
}

TEST_F(OverviewSelectionHelperTest, SelectedCharactersOfGlyphAndCharacterCells) {
    // A glyph cell gives every character of its glyph.
    SelectGlyphs({kHybrid, kSpace, kFirst});
    TCharacterRange range;
    fHelper->GetSelectedCharacters(range);
    std::vector<int64_t> codepoints;
    for (TCharacterContainer* character : range.Vector()) {
        codepoints.push_back(character->Codepoint());
    }
    // Sorted so that the comparison does not depend on the order within the range. The hybrid
    // glyph alone accounts for three of the four code points.
    std::sort(codepoints.begin(), codepoints.end());
    EXPECT_EQ(codepoints, (std::vector<int64_t>{0x20, 0x100, 0x101, 0xFDD0}));

    // A character cell gives its own character only.
    auto rows = std::make_unique<TResultSet>(true);
    TCharacterList& characters = *Font()->Characters();
    for (int32_t i = 0; i < characters.Count(); ++i) {
        if (characters.Items(i)->Glyph() == Font()->Items(kHybrid)) {
            TRow::Create(*rows, characters.Items(i));
        }
    }
    fGrid->SetResultSet(std::move(rows));
    ASSERT_EQ(fGrid->ItemCount(), 3);
    fGrid->ClickItem(1, false, false);
    fHelper->GetSelectedCharacters(range);
    // The range still held four characters from the first part. A count of 1 shows that the call
    // replaces the content instead of appending.
    ASSERT_EQ(range.Count(), 1);
    EXPECT_EQ(range.Items(0), fGrid->RowOf(1)->RowData()->CharacterContainer());
}

TEST_F(OverviewSelectionHelperTest, StoreAndRestoreAcrossARebuild) {
    struct TCase {
        const char* Label;
        std::vector<int32_t> Selected;
        bool StoreFocused;
        std::vector<int32_t> Restored;
        int32_t Focused;
    };
    // In the first case the focus returns to kMark although kSpace and kA come before it in the
    // grid. In the second no focus was stored, so the first selected cell, kA, receives it. The
    // third restores an empty selection with no focus.
    const TCase cases[] = {
        {"focused kept", {kMark, kA, kSpace}, true, {kSpace, kA, kMark}, kMark},
        {"focus not stored", {kMark, kA}, false, {kA, kMark}, kA},
        {"nothing selected", {}, true, {}, -1},
    };
    for (const TCase& c : cases) {
        SelectGlyphs(c.Selected);
        fHelper->Store(c.StoreFocused);
        // An empty selection counts as stored as well, so Restore can tell it from no store at
        // all.
        EXPECT_TRUE(fHelper->IsStored());
        Rebuild();
        ASSERT_EQ(fGrid->SelectedCount(), 0) << c.Label;
        fNotices = 0;
        fHelper->Restore();
        EXPECT_EQ(SelectedGlyphs(), c.Restored) << c.Label;
        EXPECT_EQ(FocusedGlyph(), c.Focused) << c.Label;
        EXPECT_EQ(fGrid->AnchorItem(), fGrid->FocusedItem()) << c.Label;
        // Restoring several cells must be gathered into one notice. None is acceptable too, as
        // when nothing was selected before or after.
        EXPECT_LE(fNotices, 1) << c.Label;
        // Restore uses up the store. If it stayed, the next Store would be ignored and an old
        // selection would come back.
        EXPECT_FALSE(fHelper->IsStored()) << c.Label;
        EXPECT_EQ(fHelper->SelectStore().Count(), 0) << c.Label;
        EXPECT_EQ(fHelper->FocusedStore(), nullptr) << c.Label;
    }
}

TEST_F(OverviewSelectionHelperTest, TheEarlierStoreWins) {
    SelectGlyphs({kA});
    fHelper->Store(true);
    SelectGlyphs({kSpace, kMark});
    // A store already exists, so this call changes neither the stored glyphs nor the stored focus.
    fHelper->Store(true);
    Rebuild();
    fHelper->Restore();
    EXPECT_EQ(SelectedGlyphs(), (std::vector<int32_t>{kA}));
    EXPECT_EQ(FocusedGlyph(), kA);
}

TEST_F(OverviewSelectionHelperTest, InsertedGlyphsStayTheSelectionToRestore) {
    SelectGlyphs({kA});
    // These glyphs are given directly and are not selected in the grid. The Store(true) that
    // follows must not replace them with kA.
    fHelper->Store(std::vector<TGlyphContainer*>{Font()->Items(kMark), Font()->Items(kDesktop)});
    fHelper->Store(true);
    Rebuild();
    fHelper->Restore();
    EXPECT_EQ(SelectedGlyphs(), (std::vector<int32_t>{kDesktop, kMark}));
    // No focus was stored: the first selected cell takes it.
    EXPECT_EQ(FocusedGlyph(), kDesktop);

    // Glyphs added to an earlier store join it.
    SelectGlyphs({kA});
    fHelper->Store(true);
    fHelper->Store(std::vector<TGlyphContainer*>{Font()->Items(kMark)});
    Rebuild();
    fHelper->Restore();
    EXPECT_EQ(SelectedGlyphs(), (std::vector<int32_t>{kA, kMark}));
    EXPECT_EQ(FocusedGlyph(), kA);
}

TEST_F(OverviewSelectionHelperTest, AfterADeletionNothingIsSelectedOrFocused) {
    SelectGlyphs({kA, kSpace});
    // An explicitly empty store is still a store, so the following Store(true) cannot bring the
    // two glyphs back.
    fHelper->StoreEmpty();
    fHelper->Store(true);
    Rebuild();
    // Gives Restore a focus to remove; without it the -1 below could simply be the state after the
    // rebuild.
    fGrid->SetFocusedItem(3);
    fHelper->Restore();
    EXPECT_EQ(fGrid->SelectedCount(), 0);
    EXPECT_EQ(fGrid->FocusedItem(), -1);
}

TEST_F(OverviewSelectionHelperTest, ReverseSyncTakesTheManagersSelection) {
    SelectGlyphs({kA});
    // Unlike a second Store, ReverseSync overrides what is already stored: kA does not come back.
    fHelper->Store(true);
    fManager.SelectedGlyphList()->Clear();
    fManager.SelectedGlyphList()->SetSelected(kHybrid, true);
    fManager.SelectedGlyphList()->SetSelected(kAcute, true);
    // An index the font does not have is left out.
    fManager.SelectedGlyphList()->SetSelected(kGlyphCount + 5, true);
    fHelper->ReverseSync();
    EXPECT_EQ(fHelper->SelectStore().Count(), 2);
    Rebuild();
    fHelper->Restore();
    EXPECT_EQ(SelectedGlyphs(), (std::vector<int32_t>{kAcute, kHybrid}));
    EXPECT_EQ(FocusedGlyph(), kAcute);
}

TEST_F(OverviewSelectionHelperTest, EveryCellOfAStoredGlyphIsSelectedAgain) {
    // Character cells: three of them stand for the hybrid glyph.
    auto characterRows = [this] {
        auto rows = std::make_unique<TResultSet>(true);
        TCharacterList& characters = *Font()->Characters();
        for (int32_t i = 0; i < characters.Count(); ++i) {
            TRow::Create(*rows, characters.Items(i));
        }
        return rows;
    };
    fGrid->SetResultSet(characterRows());
    int32_t hybridCells = 0;
    for (int32_t i = 0; i < fGrid->ItemCount(); ++i) {
        if (fGrid->RowOf(i)->GlyphIndex() == kHybrid) {
            ++hybridCells;
            // The second of the three cells is clicked, so the selection before the store is a
            // single cell that is not the glyph's first.
            if (hybridCells == 2) {
                fGrid->ClickItem(i, false, false);
            }
        }
    }
    ASSERT_EQ(hybridCells, 3);
    fHelper->Store(true);
    fGrid->SetResultSet(characterRows());
    fHelper->Restore();
    // The store holds glyphs and not rows, so one selected cell comes back as all three cells of
    // its glyph.
    EXPECT_EQ(SelectedGlyphs(), (std::vector<int32_t>{kHybrid, kHybrid, kHybrid}));
    // The focus goes to the first cell of the focused glyph.
    EXPECT_EQ(fGrid->RowOf(fGrid->FocusedItem())->GlyphIndex(), kHybrid);
}

TEST_F(OverviewSelectionHelperTest, CommandsThatCheckTheSelectionOrTheClipboardFirst) {
    SetClipboardText(u"A");
    // Plants kLast in the manager's list as a marker. A command that pushes the grid's selection
    // replaces it, so finding it afterwards means nothing was pushed.
    const auto untouched = [this] {
        fManager.SelectedGlyphList()->Clear();
        fManager.SelectedGlyphList()->SetSelected(kLast, true);
    };
    // Text only and two cells: no paste applies, so nothing is pushed.
    SelectGlyphs({kA, kSpace});
    untouched();
    fHelper->Paste();
    fHelper->PasteSpecial();
    fHelper->ImportImage();
    EXPECT_EQ(ManagerSelection(), (std::vector<int32_t>{kLast}));

    // While the manager is busy no edit pushes anything or runs.
    fManager.SetBusy(true);
    SelectGlyphs({kA});
    fHelper->IncludeExports(TGlyphExportOption::eoWeb);
    fHelper->Delete();
    EXPECT_FALSE(fHelper->ImportFromFiles({kA}, {u"/nonexistent.svg"}));
    EXPECT_EQ(ManagerSelection(), (std::vector<int32_t>{kLast}));
    EXPECT_FALSE(Font()->Items(kA)->fExportOptions.Contains(TGlyphExportOption::eoWeb));
    fManager.SetBusy(false);

    // An edit pushes the selection, then runs.
    fHelper->IncludeExports(TGlyphExportOption::eoWeb);
    EXPECT_EQ(ManagerSelection(), (std::vector<int32_t>{kA}));
    EXPECT_TRUE(Font()->Items(kA)->fExportOptions.Contains(TGlyphExportOption::eoWeb));
    // kSpace was selected earlier in the test but not at the time of the edit, so it must stay
    // unmarked.
    EXPECT_FALSE(Font()->Items(kSpace)->fExportOptions.Contains(TGlyphExportOption::eoWeb));

    // Import into the given glyphs, whatever the grid selects (the import's action records the glyphs
    // it is given).
    std::vector<int32_t> imported;
    TActionClassScope scope;
    // Puts the recording action in place of the import for this action type, so the helper runs it
    // without knowing the difference.
    scope.Register(
        TActionType::atOutlineImportFromFiles,
        qm::testing::TestActionFactory<TRecordedImport>(TActionType::atOutlineImportFromFiles,
                                                        [&](TRecordedImport& a) { a.fGlyphs = &imported; }));
    Font()->LayerInstance()->SetLayer(Font()->FontMasters()->DefaultMaster());
    untouched();
    EXPECT_TRUE(fHelper->ImportFromFiles({kMark, kDesktop}, {u"/tmp/a.svg"}));
    // kA is still selected in the grid and kLast in the manager, yet neither reaches the import.
    // The two given glyphs arrive in index order.
    EXPECT_EQ(imported, (std::vector<int32_t>{kDesktop, kMark}));
}

TEST_F(OverviewSelectionHelperTest, SelectionsByCriteriaNotifyOnce) {
    // Two glyphs share tag 2 and one has tag 1, so the selection by tag must both find several
    // cells and leave one out.
    Font()->Items(kSpace)->TagObject()->SetTagIndex(2);
    Font()->Items(kMark)->TagObject()->SetTagIndex(2);
    Font()->Items(kA)->TagObject()->SetTagIndex(1);
    SelectGlyphs({kA});
    fNotices = 0;
    fHelper->SelectComposites();
    EXPECT_EQ(SelectedGlyphs(), (std::vector<int32_t>{kAacute}));
    // Dropping kA and selecting kAacute are two changes but must arrive as one notice.
    EXPECT_EQ(fNotices, 1);
    fNotices = 0;
    fHelper->SelectTaggedGlyphs(2);
    EXPECT_EQ(SelectedGlyphs(), (std::vector<int32_t>{kSpace, kMark}));
    EXPECT_EQ(fNotices, 1);
    fHelper->Invert();
    // Two cells were selected before, so inverting leaves all the others selected.
    EXPECT_EQ(fGrid->SelectedCount(), fGrid->ItemCount() - 2);
    fHelper->SelectAll();
    EXPECT_EQ(fGrid->SelectedCount(), fGrid->ItemCount());
    fHelper->DeselectSelection();
    EXPECT_EQ(fGrid->SelectedCount(), 0);
}

TEST_F(OverviewSelectionHelperTest, SelectGlyphSwitchesToGlyphs) {
    std::unique_ptr<TFrameCategory> frame(CreateZtFrame<TFrameCategory>());
    // Fills the grid whenever the category changes. SelectGlyph depends on this: after the switch
    // the glyph must already be in the grid to be found.
    frame->SetOnCategoryChange([this](TFrameCategory*, TAbstractCategory* aCategory) {
        fGrid->SetResultSet(ExecuteCategory(aCategory, *Font()));
    });
    frame->CategoryManager().RecalculateCategories(*Font(), true);
    frame->Initialize();
    TFontOverViewFrmSelectionHelper helper(frame.get(), &fManager, fGrid.get());
    // "Unmapped" does not hold "A".
    frame->Tree()->setCurrentIndex(
        frame->FindNodeByCategory(frame->CategoryManager().RootItem()->FindByName(u"Unmapped")));
    // Makes sure the glyph is out of reach in this category, so that the call below has to switch.
    ASSERT_EQ(fGrid->FindGlyph(kA), -1);
    helper.SelectGlyph(Font()->Items(kA));
    // The helper moved the tree to the glyph category, which refilled the grid through the
    // callback, and then selected the cell and gave it focus and anchor.
    EXPECT_EQ(frame->GetSelectedCategory(), frame->GetGlyphsCategory());
    EXPECT_EQ(SelectedGlyphs(), (std::vector<int32_t>{kA}));
    EXPECT_EQ(FocusedGlyph(), kA);
    EXPECT_EQ(fGrid->AnchorItem(), fGrid->FocusedItem());
    // Within "Glyphs" the category stays.
    helper.SelectGlyph(Font()->Items(kMark));
    EXPECT_EQ(SelectedGlyphs(), (std::vector<int32_t>{kMark}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
