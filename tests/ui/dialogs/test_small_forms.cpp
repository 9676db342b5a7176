// The gasp range, naming text, Unicode range and character dialogs as a user meets them: each opens on
// what its caller set, and OK hands back what the controls show.

#include "ui/dialogs/add_character_mapping_form.h"
#include "ui/dialogs/add_gasp_form.h"
#include "ui/dialogs/advanced_edit_form.h"
#include "ui/dialogs/unicode_range_form.h"

#include "ui/shell/qt_test_application.h"

#include "support/six_glyph_font.h"
#include "support/temp_folder.h"

#include "fontcontainer/font_tables.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "fontdata/unicode/unicode_names.h"
#include "foundation/application_settings.h"
#include "foundation/code_and_number_text.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTreeWidget>

#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Drives the real dialogs through their controls: a fixture creates the form, the test fills its
// public fields, calls Initialize where the form has one, clicks or types, and reads the fields
// back. exec blocks until the dialog closes, so the closing click or key is queued on a timer
// beforehand. The gasp and character forms hand their result back in Finalize, while the Unicode
// range form stores it in its OK handler. The character tests replace the global Unicode tables
// for their duration, and the naming text tests answer file dialogs through a hook.
void ClickButton(QPushButton* aButton) {
    QTest::mouseClick(aButton, Qt::LeftButton);
}

// ---- gasp range

class AddGaspFormTest : public ::testing::Test {
protected:
    // The Qt application has to exist before the first widget is created, so it is requested ahead
    // of the form.
    void SetUp() override {
        qm::testing::TestApplication();
        fForm = CreateZtForm<TAddGaspForm>();
        fForm->GaspRanges = &fRanges;
    }
    // Shows the form and clicks OK; Finalize as the caller calls it.
    void AcceptWithOK() {
        fForm->show();
        // A zero timer fires once exec has started its event loop. Clicking before exec would come
        // too early to close it.
        QTimer::singleShot(0, fForm.get(), [this] { ClickButton(fForm->btnOK); });
        // On failure ASSERT leaves this helper only, skipping Finalize; the calling test still
        // runs on.
        ASSERT_EQ(fForm->exec(), mrOk);
        fForm->Finalize();
    }

    // Declared before the form, so it is destroyed after it and the form's pointer to it stays
    // valid.
    TGaspRanges fRanges;
    std::unique_ptr<TAddGaspForm> fForm;
};

TEST_F(AddGaspFormTest, TheFirstRangeReachesTheEndAndItsBoxesGiveTheBehaviour) {
    // -1 means insert. With the list still empty the new range is the first, so its limit is fixed
    // at 65535.
    fForm->GaspRangeIndex = -1;
    fForm->Initialize();
    EXPECT_EQ(fForm->windowTitle(), QStringLiteral("Insert Range"));
    EXPECT_EQ(fForm->seUpperLimit->value(), 65535);
    EXPECT_FALSE(fForm->seUpperLimit->isEnabled());
    for (QCheckBox* box : fForm->cbBehavior) {
        EXPECT_FALSE(box->isChecked());
    }
    fForm->show();
    // Aims near the corner, at the tick mark. The default aim is the widget's centre, which can
    // lie beyond the label, where a check box does not react.
    QTest::mouseClick(fForm->cbBehavior[1], Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    QTest::mouseClick(fForm->cbBehavior[3], Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    AcceptWithOK();
    EXPECT_EQ(fForm->RangeMaxPPEM, 65535);
    // Boxes 1 and 3 give 2 + 8.
    EXPECT_EQ(fForm->RangeGaspBehavior, 10);
}

TEST_F(AddGaspFormTest, InsertingIntoRangesStartsFromTheCallersLimit) {
    fRanges.AddGaspRange(65535, 15);
    // RangeMaxPPEM works both ways: Initialize reads it as the starting limit, and Finalize
    // overwrites it with the spin box value, here 12 in and 17 out. The index is left at its
    // default, which acts as insert.
    fForm->RangeMaxPPEM = 12;
    fForm->Initialize();
    EXPECT_TRUE(fForm->seUpperLimit->isEnabled());
    EXPECT_EQ(fForm->seUpperLimit->value(), 12);
    fForm->seUpperLimit->setValue(17);
    fForm->cbBehavior[0]->setChecked(true);
    AcceptWithOK();
    EXPECT_EQ(fForm->RangeMaxPPEM, 17);
    EXPECT_EQ(fForm->RangeGaspBehavior, 1);
}

TEST_F(AddGaspFormTest, EditingShowsTheRangeAndKeepsTheLastLimit) {
    fRanges.AddGaspRange(8, 2);
    fRanges.AddGaspRange(65535, 10);
    fForm->GaspRangeIndex = 1;
    fForm->Initialize();
    EXPECT_EQ(fForm->windowTitle(), QStringLiteral("Edit Range"));
    // Range 1 is the last one and must keep reaching the end, so its limit is shown but cannot be
    // edited.
    EXPECT_FALSE(fForm->seUpperLimit->isEnabled());
    EXPECT_EQ(fForm->seUpperLimit->value(), 65535);
    // Behaviour 10 is bits 1 and 3.
    EXPECT_FALSE(fForm->cbBehavior[0]->isChecked());
    EXPECT_TRUE(fForm->cbBehavior[1]->isChecked());
    EXPECT_FALSE(fForm->cbBehavior[2]->isChecked());
    EXPECT_TRUE(fForm->cbBehavior[3]->isChecked());
    EXPECT_EQ(fForm->cbBehavior[1]->text(), QStringLiteral("Gray&scale rendering"));
    EXPECT_EQ(fForm->cbBehavior[3]->text(), QStringLiteral("S&moothing"));

    // A second form on the same list edits the first range, whose limit is free to change.
    auto first = CreateZtForm<TAddGaspForm>();
    first->GaspRanges = &fRanges;
    first->GaspRangeIndex = 0;
    first->Initialize();
    EXPECT_TRUE(first->seUpperLimit->isEnabled());
    EXPECT_EQ(first->seUpperLimit->value(), 8);
    first->seUpperLimit->setValue(9);
    first->cbBehavior[1]->setChecked(false);
    // Finalize reads the controls directly, so it works without showing or executing the form.
    first->Finalize();
    EXPECT_EQ(first->RangeMaxPPEM, 9);
    // Behaviour 2 is bit 1 alone; with that box cleared, 0 is left.
    EXPECT_EQ(first->RangeGaspBehavior, 0);
}

// ---- Unicode ranges

class UnicodeRangeFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        qm::testing::TestApplication();
        fForm = CreateZtForm<TUnicodeRangeForm>();
    }
    // Finds a row by the bit number stored in its user data, not by its position, so it works for
    // sorted lists too. If no row has the bit, the test is marked failed and null is returned.
    QListWidgetItem* RowOfBit(int32_t aBit) {
        for (int i = 0; i < fForm->clbRanges->count(); ++i) {
            if (fForm->clbRanges->item(i)->data(Qt::UserRole).toInt() == aBit) {
                return fForm->clbRanges->item(i);
            }
        }
        ADD_FAILURE() << "no row for bit " << aBit;
        return nullptr;
    }
    // Clicks the row's check box, as the user ticks it.
    void Tick(QListWidgetItem* aRow) {
        QListWidget* list = fForm->clbRanges;
        // A row outside the visible part has a rectangle outside the viewport, and a click there
        // would miss it, so it is scrolled into view before the rectangle is taken.
        list->scrollToItem(aRow);
        const QRect rect = list->visualItemRect(aRow);
        // Item views take mouse events on their viewport, and the rectangle is in its coordinates.
        // Ten pixels from the left edge hits the check box and not the text.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 10, rect.center().y()));
    }
    // No Finalize follows: OK itself writes the ticks into UnicodeRanges.
    void AcceptWithOK() {
        QTimer::singleShot(0, fForm.get(), [this] { ClickButton(fForm->btnOK); });
        ASSERT_EQ(fForm->exec(), mrOk);
    }

    std::unique_ptr<TUnicodeRangeForm> fForm;
};

TEST_F(UnicodeRangeFormTest, RowsShowTheFontsBitsAndTicksSetThem) {
    fForm->OS2Version = 4;
    // Range2 has its bit 28 set, which is bit 32 + 28 = 60, and the top bit of Range4 is bit 127.
    // With bit 0 that makes three ticked rows.
    fForm->UnicodeRanges = {0x00000001u, 0x10000000u, 0, 0x80000000u};
    fForm->Initialize(false);
    EXPECT_EQ(fForm->windowTitle(), QStringLiteral("Unicode Range Settings"));
    ASSERT_EQ(fForm->clbRanges->count(), 128);
    EXPECT_EQ(fForm->clbRanges->currentRow(), 0);
    EXPECT_EQ(fForm->clbRanges->item(60)->text(), QStringLiteral("Private Use Area (plane 0)"));
    for (int bit = 0; bit < 128; ++bit) {
        const bool set = bit == 0 || bit == 60 || bit == 127;
        EXPECT_EQ(fForm->clbRanges->item(bit)->checkState() == Qt::Checked, set) << bit;
    }
    fForm->show();
    // The clicks below need the list laid out on screen, so the test waits for the window first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    Tick(RowOfBit(33));
    // This bit is set at the start, so the click clears it and Range4 ends as 0.
    Tick(RowOfBit(127));
    Tick(RowOfBit(70));
    AcceptWithOK();
    EXPECT_EQ(fForm->UnicodeRanges.Range1, 0x00000001u);
    // Bit 33 is bit 1 of the second word, which adds 2 to the 0x10000000 already there. Bit 70 is
    // 64 + 6 and gives 0x40 in the third word.
    EXPECT_EQ(fForm->UnicodeRanges.Range2, 0x10000002u);
    EXPECT_EQ(fForm->UnicodeRanges.Range3, 0x00000040u);
    EXPECT_EQ(fForm->UnicodeRanges.Range4, 0u);
}

TEST_F(UnicodeRangeFormTest, SortedRowsAndUnnamedRowsKeepTheirBits) {
    // One form is initialized three times, so the count of 128 also shows that Initialize replaces
    // the old rows instead of adding to them.
    for (const int32_t version : {0, 1, 4}) {
        fForm->OS2Version = version;
        // Bits 2 and 64. In version 0 neither has a name of its own, yet both must appear ticked.
        fForm->UnicodeRanges = {0x00000004u, 0, 0x00000001u, 0};
        fForm->Initialize(true);
        ASSERT_EQ(fForm->clbRanges->count(), 128);
        EXPECT_EQ(RowOfBit(2)->checkState(), Qt::Checked) << version;
        EXPECT_EQ(RowOfBit(64)->checkState(), Qt::Checked) << version;
        if (version == 0) {
            for (int i = 0; i < 128; ++i) {
                EXPECT_EQ(fForm->clbRanges->item(i)->text(),
                          QStringLiteral("Reserved for Unicode SubRanges"));
            }
        } else {
            // Sorted by name: "Basic Latin" is not the first bit's place in the list any more.
            EXPECT_NE(fForm->clbRanges->row(RowOfBit(0)), 0);
        }
        RowOfBit(2)->setCheckState(Qt::Unchecked);
        RowOfBit(96)->setCheckState(Qt::Checked);
        // Calls the OK handler directly, without exec. Bit 64 was not touched, so Range3 must keep
        // its 1 while bit 2 goes and bit 96 arrives.
        fForm->btnOKClick();
        EXPECT_EQ(fForm->UnicodeRanges.Range1, 0u) << version;
        EXPECT_EQ(fForm->UnicodeRanges.Range3, 1u) << version;
        EXPECT_EQ(fForm->UnicodeRanges.Range4, 1u) << version;
    }
}

TEST_F(UnicodeRangeFormTest, EscapeLeavesTheWords) {
    fForm->OS2Version = 3;
    fForm->UnicodeRanges = {5u, 6u, 7u, 8u};
    fForm->Initialize(false);
    // If this tick were stored, Range1 would turn from 5 into 7.
    fForm->clbRanges->item(1)->setCheckState(Qt::Checked);
    // Esc closes it as Cancel does.
    QTimer::singleShot(0, fForm.get(), [this] { QTest::keyClick(fForm->clbRanges, Qt::Key_Escape); });
    EXPECT_EQ(fForm->exec(), mrCancel);
    EXPECT_EQ(fForm->UnicodeRanges.Range1, 5u);
    EXPECT_EQ(fForm->UnicodeRanges.Range4, 8u);
}

// ---- naming text

class AdvancedEditFormTest : public qm::testing::TTempFolderTest {
protected:
    void SetUp() override {
        // The override hides the base version, which must still run because the tests below use
        // its temporary folder.
        qm::testing::TTempFolderTest::SetUp();
        qm::testing::TestApplication();
        fForm = CreateZtForm<TAdvancedEditForm>();
        fForm->AppSettings = &fSettings;
    }
    // Binary mode keeps the byte order mark and the CR LF pairs exactly as they are in the file.
    std::string ReadBytes(const std::filesystem::path& aPath) {
        std::ifstream in(aPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The form keeps a pointer to these settings, so they are declared first and outlive it.
    TAppSettings fSettings;
    std::unique_ptr<TAdvancedEditForm> fForm;
};

TEST_F(AdvancedEditFormTest, FixLineBreaksIsOfferedOnlyForBreaksThatAreNotCRLF) {
    EXPECT_EQ(fForm->windowTitle(), QStringLiteral("Edit Naming Field"));
    fForm->SetText(u"Copyright\r\nAll rights");
    EXPECT_FALSE(fForm->btnFixLineBreaks->isEnabled());
    fForm->SetText(u"Copyright\nAll rights\rreserved");
    EXPECT_TRUE(fForm->btnFixLineBreaks->isEnabled());
    // The editor reports each break as a line feed, whatever it was, so the need for a repair
    // cannot be read from its contents; Text() has to keep the difference.
    EXPECT_EQ(fForm->Memo1->toPlainText(), QStringLiteral("Copyright\nAll rights\nreserved"));
    fForm->show();
    ClickButton(fForm->btnFixLineBreaks);
    EXPECT_EQ(fForm->Text(), u"Copyright\r\nAll rights\r\nreserved");
    EXPECT_FALSE(fForm->btnFixLineBreaks->isEnabled());

    // Typed lines take CR LF.
    fForm->Memo1->setFocus();
    fForm->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(fForm->Memo1, Qt::Key_Return);
    QTest::keyClicks(fForm->Memo1, QStringLiteral("2024"));
    EXPECT_EQ(fForm->Text(), u"Copyright\r\nAll rights\r\nreserved\r\n2024");
    EXPECT_FALSE(fForm->btnFixLineBreaks->isEnabled());

    // A text with bare line feeds keeps needing the repair while it is edited.
    fForm->SetText(u"a\nb");
    fForm->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(fForm->Memo1, QStringLiteral("c"));
    // The bare line feed survives typing. Turning it into CR LF silently would change the text
    // without the user asking for the repair.
    EXPECT_EQ(fForm->Text(), u"a\nbc");
    EXPECT_TRUE(fForm->btnFixLineBreaks->isEnabled());
}

TEST_F(AdvancedEditFormTest, LoadTakesTheFilesLinesAndRemembersItsFolder) {
    const std::filesystem::path source = fRoot / "licence.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // form loads it.
    std::ofstream(source, std::ios::binary) << "First line\nSecond line\n";
    fSettings.OpenDialogInitialDirNamingField = u"/nowhere";
    TFileDialogRequest asked;
    // While this object lives, the hook answers in place of a real file dialog, and it keeps the
    // request so that its fields can be checked afterwards.
    const TFileDialogHookScope hook([&](const TFileDialogRequest& aRequest) -> std::optional<std::u16string> {
        asked = aRequest;
        return Utf8ToUtf16(source.string());
    });
    ClickButton(fForm->btnLoad);
    EXPECT_EQ(asked.Kind, TFileDialogKind::fdkOpen);
    EXPECT_EQ(asked.InitialFolder, u"/nowhere");
    EXPECT_EQ(asked.Filter, u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_EQ(asked.DefaultExtension, u"txt");
    // The folder of the chosen file replaces the earlier start folder.
    EXPECT_EQ(fSettings.OpenDialogInitialDirNamingField, Utf8ToUtf16(fRoot.string()));
    // The file's line feeds become CR LF, and the break after the last line does not add an empty
    // line.
    EXPECT_EQ(fForm->Text(), u"First line\r\nSecond line");
    EXPECT_FALSE(fForm->btnFixLineBreaks->isEnabled());
}

TEST_F(AdvancedEditFormTest, SaveWritesTheLinesAsUTF8) {
    const std::filesystem::path target = fRoot / "saved.txt";
    fForm->SetText(u"\u00A9 2024\nQuillmoor");
    TFileDialogRequest asked;
    const TFileDialogHookScope hook([&](const TFileDialogRequest& aRequest) -> std::optional<std::u16string> {
        asked = aRequest;
        return Utf8ToUtf16(target.string());
    });
    ClickButton(fForm->btnSave);
    EXPECT_EQ(asked.Kind, TFileDialogKind::fdkSave);
    EXPECT_EQ(ReadBytes(target), "\xEF\xBB\xBF\xC2\xA9 2024\r\nQuillmoor\r\n");
    // Nothing chosen: nothing written, the text stays.
    const TFileDialogHookScope cancel(
        [](const TFileDialogRequest&) { return std::optional<std::u16string>(); });
    // The later hook takes over from the first. Had the saved file been loaded after all, its
    // lines would have come back with CR LF and the comparison below would fail.
    ClickButton(fForm->btnLoad);
    EXPECT_EQ(fForm->Text(), u"\u00A9 2024\nQuillmoor");
}

// ---- character mapping

template <class TTable> void LoadTable(TTable& aTable, const std::string& aText) {
    TBytesStream stream(std::vector<uint8_t>(aText.begin(), aText.end()));
    aTable.LoadFromStream(stream);
}

class SelectCharacterFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        qm::testing::TestApplication();
        LoadTable(fBlocks, "0000..007F; Basic Latin\n0080..00FF; Latin-1 Supplement\n");
        LoadTable(fNames, "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
                          "0042;LATIN CAPITAL LETTER B;Lu;0;L;;;;;N;;;;0062;\n"
                          "00C0;LATIN CAPITAL LETTER A WITH GRAVE;Lu;0;L;0041 0300;;;;N;;;;00E0;\n"
                          "00C1;LATIN CAPITAL LETTER A WITH ACUTE;Lu;0;L;0041 0301;;;;N;;;;00E1;\n");
        // Swaps in the fixture's tables and keeps the old pointers, which TearDown puts back so
        // that later tests do not see pointers to destroyed objects.
        fSavedBlocks = std::exchange(GlobalUnicodeBlocks, &fBlocks);
        fSavedNames = std::exchange(GlobalUnicodeNames, &fNames);
        qm::testing::MakeSixGlyphFont(fFont);
        // A and A with acute get glyphs 1 and 4; the other two characters stay unmapped and show a
        // blank glyph column.
        fFont.AddCharacter(0x41, 1);
        fFont.AddCharacter(0xC1, 4);
        fForm = CreateZtForm<TAddCharacterToGlyphIndexMappingForm>();
    }
    void TearDown() override {
        // The form goes first, while the tables it was filled from are still the global ones.
        fForm.reset();
        GlobalUnicodeBlocks = fSavedBlocks;
        GlobalUnicodeNames = fSavedNames;
    }
    // Opens the form as its caller does: the character is set before Initialize, which selects its
    // block and row; -1 stands for none.
    void Open(int32_t aCodePoint) {
        fForm->SelectedCharacter = aCodePoint;
        fForm->Initialize(&fFont);
        fForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    }
    QStringList Row(QTreeWidget* aList, int aRow) {
        QStringList texts;
        for (int column = 0; column < aList->columnCount(); ++column) {
            texts << aList->topLevelItem(aRow)->text(column);
        }
        return texts;
    }
    // Clicks the middle of a row through the viewport. For a double click the single click comes
    // first, so the row is already selected when it arrives.
    void ClickRow(QTreeWidget* aList, int aRow, bool aDouble = false) {
        QTreeWidgetItem* item = aList->topLevelItem(aRow);
        const QPoint at = aList->visualItemRect(item).center();
        QTest::mouseClick(aList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (aDouble) {
            QTest::mouseDClick(aList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
    }

    TUnicodeBlocks fBlocks;
    TUnicodeNames fNames;
    TUnicodeBlocks* fSavedBlocks = nullptr;
    TUnicodeNames* fSavedNames = nullptr;
    TFontContainer fFont;
    std::unique_ptr<TAddCharacterToGlyphIndexMappingForm> fForm;
};

TEST_F(SelectCharacterFormTest, OpensOnTheGlyphsCharacterAndOKReturnsIt) {
    Open(0xC1);
    EXPECT_EQ(fForm->windowTitle(), QStringLiteral("Select Character"));
    ASSERT_EQ(fForm->lvBlocks->topLevelItemCount(), 2);
    // In the default notation codes carry a "$" and no leading zeros.
    EXPECT_EQ(Row(fForm->lvBlocks, 1), (QStringList{"$80", "$FF", "Latin-1 Supplement"}));
    // 0xC1 lies in 0080..00FF, so the second block is current from the start.
    EXPECT_EQ(fForm->lvBlocks->indexOfTopLevelItem(fForm->lvBlocks->currentItem()), 1);
    ASSERT_EQ(fForm->lvCharacters->topLevelItemCount(), 2);
    EXPECT_EQ(Row(fForm->lvCharacters, 1), (QStringList{"$C1", "4", "LATIN CAPITAL LETTER A WITH ACUTE"}));
    EXPECT_EQ(Row(fForm->lvCharacters, 0), (QStringList{"$C0", "", "LATIN CAPITAL LETTER A WITH GRAVE"}));
    ASSERT_EQ(fForm->lvCharacters->selectedItems().size(), 1);
    EXPECT_EQ(fForm->lvCharacters->indexOfTopLevelItem(fForm->lvCharacters->selectedItems().front()), 1);

    // Another character of another block.
    ClickRow(fForm->lvBlocks, 0);
    // Choosing a block refills the character list with that block's characters.
    ASSERT_EQ(fForm->lvCharacters->topLevelItemCount(), 2);
    EXPECT_EQ(Row(fForm->lvCharacters, 0), (QStringList{"$41", "1", "LATIN CAPITAL LETTER A"}));
    ClickRow(fForm->lvCharacters, 1);
    QTimer::singleShot(0, fForm.get(), [this] { ClickButton(fForm->btnOK); });
    ASSERT_EQ(fForm->exec(), mrOk);
    fForm->Finalize();
    // B has no glyph in the font and can be chosen all the same.
    EXPECT_EQ(fForm->SelectedCharacter, 0x42);
}

TEST_F(SelectCharacterFormTest, AGlyphWithoutCharacterSelectsNoRowAndCancelKeepsNone) {
    Open(-1);
    // Without a character the first block is still current and its characters are listed, but none
    // of them is selected.
    EXPECT_EQ(fForm->lvBlocks->indexOfTopLevelItem(fForm->lvBlocks->currentItem()), 0);
    EXPECT_EQ(fForm->lvCharacters->topLevelItemCount(), 2);
    EXPECT_TRUE(fForm->lvCharacters->selectedItems().isEmpty());
    QTimer::singleShot(0, fForm.get(), [this] { ClickButton(fForm->btnCancel); });
    EXPECT_EQ(fForm->exec(), mrCancel);
    // Finalize has not run yet, so this is the value the caller set.
    EXPECT_EQ(fForm->SelectedCharacter, -1);
    // OK without a character answers none.
    fForm->Finalize();
    EXPECT_EQ(fForm->SelectedCharacter, -1);
}

TEST_F(SelectCharacterFormTest, ADoubleClickChoosesTheCharacterInAnyNotation) {
    const uint8_t savedMode = CodeDisplayMode();
    SetCodeDisplayMode(3);
    Open(0x41);
    // Mode 3 drops the "$". The character returned at the end must not depend on how codes are
    // written in the list.
    EXPECT_EQ(Row(fForm->lvCharacters, 0).front(), QStringLiteral("41"));
    int result = -1;
    // The click waits for the event loop of exec, so the double click has a running dialog to
    // close.
    QTimer::singleShot(0, fForm.get(), [this] { ClickRow(fForm->lvCharacters, 1, true); });
    // Should the double click not close it, the test fails instead of waiting.
    QTimer::singleShot(3000, fForm.get(), [this] { fForm->done(mrCancel); });
    result = fForm->exec();
    // Restored before the ASSERT, since a failure there leaves the test and would pass the changed
    // mode on.
    SetCodeDisplayMode(savedMode);
    ASSERT_EQ(result, mrOk);
    fForm->Finalize();
    EXPECT_EQ(fForm->SelectedCharacter, 0x42);
}

// Without the Unicode tables the lists stay empty and nothing is chosen.
TEST_F(SelectCharacterFormTest, WithoutUnicodeTablesTheListsStayEmpty) {
    // TearDown still puts the saved pointers back, so clearing the globals here does not reach
    // other tests.
    GlobalUnicodeBlocks = nullptr;
    GlobalUnicodeNames = nullptr;
    Open(0x41);
    EXPECT_EQ(fForm->lvBlocks->topLevelItemCount(), 0);
    EXPECT_EQ(fForm->lvCharacters->topLevelItemCount(), 0);
    fForm->Finalize();
    // 0x41 was requested, but no row could be selected for it, so the answer is -1 and not the
    // value set before.
    EXPECT_EQ(fForm->SelectedCharacter, -1);
}

} // namespace
} // namespace QM_UNITY_ID
