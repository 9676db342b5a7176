// The search and replace dialogs as the code editor uses them: options in and out, the history read back
// at most 10 long, OK moving the texts to the front without duplicates, Cancel and an empty text leaving
// the histories alone.

#include "ui/dialogs/text_search_dialogs.h"

#include "platform/shell_services.h"
#include "ui/shell/qt_test_application.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Runs aAnswer on the dialog once it shows, then returns what exec gave.
int ExecAnswering(QDialog& aDialog, std::function<void()> aAnswer) {
    QTimer::singleShot(0, &aDialog, [&aDialog, answer = std::move(aAnswer)] {
        if (!QTest::qWaitForWindowExposed(&aDialog)) {
            aDialog.done(-1);
            return;
        }
        answer();
    });
    return aDialog.exec();
}

void TypeSearchText(QComboBox* aCombo, const QString& aText) {
    aCombo->lineEdit()->selectAll();
    QTest::keyClicks(aCombo->lineEdit(), aText);
}

class TextSearchDialogs : public ::testing::Test {
protected:
    void SetUp() override { testing::TestApplication(); }
};

TEST_F(TextSearchDialogs, OptionsRoundTrip) {
    auto dialog = CreateZtForm<TTextSearchDialog>();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Search Text"));
    EXPECT_FALSE(dialog->SearchBackwards());
    EXPECT_TRUE(dialog->rbForward->isChecked());
    dialog->SetSearchCaseSensitive(true);
    dialog->SetSearchRegularExpression(true);
    dialog->SetSearchBackwards(true);
    EXPECT_TRUE(dialog->SearchCaseSensitive());
    EXPECT_FALSE(dialog->SearchWholeWords());
    EXPECT_FALSE(dialog->SearchFromCursor());
    EXPECT_FALSE(dialog->SearchInSelectionOnly());
    EXPECT_TRUE(dialog->SearchRegularExpression());
    EXPECT_TRUE(dialog->rbBackward->isChecked());
    dialog->SetSearchBackwards(false);
    EXPECT_TRUE(dialog->rbForward->isChecked());

    // Setting the history keeps the text; reading gives at most 10 items, CR LF between them.
    dialog->SetSearchText(u"x");
    dialog->SetSearchTextHistory(u"1\r\n2\n3\r4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n");
    EXPECT_EQ(dialog->cbSearchText->count(), 12);
    EXPECT_EQ(dialog->SearchText(), u"x");
    EXPECT_EQ(dialog->SearchTextHistory(), u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10");
    dialog->SetSearchTextHistory(u"");
    EXPECT_EQ(dialog->SearchTextHistory(), u"");
}

TEST_F(TextSearchDialogs, OKMovesTheTextToTheFront) {
    auto dialog = CreateZtForm<TTextSearchDialog>();
    dialog->SetSearchTextHistory(u"alpha\r\nbeta\r\ngamma\r\ndelta");
    // A text third in the history goes to the top without a duplicate; Enter is OK.
    const int result = ExecAnswering(*dialog, [&] {
        TypeSearchText(dialog->cbSearchText, QStringLiteral("gamma"));
        EXPECT_EQ(dialog->cbSearchText->count(), 4);
        QTest::keyClick(dialog->cbSearchText->lineEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialog->SearchTextHistory(), u"gamma\r\nalpha\r\nbeta\r\ndelta");
    EXPECT_EQ(dialog->SearchText(), u"gamma");

    // A new text is inserted first; letter case makes a different text.
    dialog->SetSearchText(u"Beta");
    EXPECT_EQ(ExecAnswering(*dialog, [&] { QTest::mouseClick(dialog->btnOK, Qt::LeftButton); }), mrOk);
    EXPECT_EQ(dialog->SearchTextHistory(), u"Beta\r\ngamma\r\nalpha\r\nbeta\r\ndelta");

    // An empty text is never added.
    dialog->SetSearchText(u"");
    EXPECT_EQ(ExecAnswering(*dialog, [&] { QTest::mouseClick(dialog->btnOK, Qt::LeftButton); }), mrOk);
    EXPECT_EQ(dialog->SearchTextHistory(), u"Beta\r\ngamma\r\nalpha\r\nbeta\r\ndelta");
}

TEST_F(TextSearchDialogs, CancelLeavesBothHistories) {
    auto dialog = CreateZtForm<TTextReplaceDialog>();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Replace text"));
    dialog->SetSearchTextHistory(u"a\r\nb");
    dialog->SetReplaceTextHistory(u"c\r\nd");
    const int byButton = ExecAnswering(*dialog, [&] {
        TypeSearchText(dialog->cbSearchText, QStringLiteral("new"));
        TypeSearchText(dialog->cbReplaceText, QStringLiteral("d"));
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(byButton, mrCancel);
    EXPECT_EQ(dialog->SearchTextHistory(), u"a\r\nb");
    EXPECT_EQ(dialog->ReplaceTextHistory(), u"c\r\nd");
    const int byEscape = ExecAnswering(*dialog, [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); });
    EXPECT_NE(byEscape, mrOk);
    EXPECT_EQ(dialog->SearchTextHistory(), u"a\r\nb");
    EXPECT_EQ(dialog->ReplaceTextHistory(), u"c\r\nd");

    // OK: the search text first, then the replacement, each to the front of its own history.
    EXPECT_EQ(ExecAnswering(*dialog, [&] { QTest::mouseClick(dialog->btnOK, Qt::LeftButton); }), mrOk);
    EXPECT_EQ(dialog->SearchTextHistory(), u"new\r\na\r\nb");
    EXPECT_EQ(dialog->ReplaceTextHistory(), u"d\r\nc");
    EXPECT_EQ(dialog->ReplaceText(), u"d");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
