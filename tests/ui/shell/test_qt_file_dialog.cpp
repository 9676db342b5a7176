// The file dialogs as a user meets them: the core's request opens a QFileDialog with its title, filters
// and folder; the path typed into it is the answer (with the default extension for a save), and a
// cancelled dialog answers none.

#include "ui/shell/qt_file_dialog.h"

#include "ui/shell/qt_platform_hooks.h"
#include "ui/shell/qt_test_application.h"
#include "ui/shell/qt_text.h"

#include "platform/file_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Runs aAct on the next file dialog shown, once it is up.
void OnNextFileDialog(std::function<void(QFileDialog&)> aAct) {
    // Arm this before opening the dialog: the call that shows it returns only after an answer, so
    // the action has to run from the dialog's own event loop. The timer lives on the heap because
    // this function returns before it first fires.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(aAct)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Until the dialog is up the tick does nothing and the timer tries again 5 ms later.
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        // Stopped before the action, which may itself process events; a further tick would then
        // answer the dialog twice. deleteLater is needed because this code runs inside the timer's
        // own signal.
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

// Types the name into the dialog's name field and presses Enter, as a user accepts a name.
void TypeNameAndAccept(QFileDialog& aDialog, const QString& aName) {
    // The field is found by the object name it has in Qt's own dialog; a native dialog would offer
    // no such child.
    auto* edit = aDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // A save dialog opens with a suggested name, which must not mix with the typed one.
    edit->clear();
    QTest::keyClicks(edit, aName);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(QtFileDialog, NameFiltersCarryTheirPatterns) {
    // The filter alternates descriptions and patterns, separated by bars; semicolons between
    // patterns become spaces. So "Fonts|*.ttf;*.otf" gives "Fonts (*.ttf *.otf)". Without a
    // description the pattern stands in for it, without a pattern "*" does, and an empty filter
    // gives an empty list.
    const struct {
        std::u16string Filter;
        QStringList Expected;
    } cases[] = {
        {u"Fonts|*.ttf;*.otf|All files|*.*", {"Fonts (*.ttf *.otf)", "All files (*.*)"}},
        // A description naming its patterns itself is not given them twice.
        {u"Projects (*.qmp)|*.qmp|", {"Projects (*.qmp)"}},
        {u"|lib.plist", {"lib.plist (lib.plist)"}},
        {u"Anything|", {"Anything (*)"}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QtFileNameFilters(ParseFileDialogFilter(c.Filter)), c.Expected)
            << ToQString(c.Filter).toStdString();
    }
}

class QtFileDialogTest : public qm::testing::TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        qm::testing::TestApplication();
        InstallQtPlatformHooks();
    }
    // Undoes SetUp in reverse order, so the hooks are gone before the folder's own clean-up.
    void TearDown() override {
        RemoveQtPlatformHooks();
        TTempFolderTest::TearDown();
    }
    std::u16string Folder() const { return fRoot.u16string(); }
};

TEST_F(QtFileDialogTest, OpenAnswersTheTypedPath) {
    // The request below demands an existing file, so the typed name has to be on disk first.
    std::ofstream(fRoot / "Sans.ttf") << "x";
    TFileDialogRequest request;
    request.Title = u"Open font";
    request.Filter = u"Projects|*.qmp|Fonts|*.ttf;*.otf";
    // The index counts from 1: 2 selects the second pair, "Fonts", as the check of the selected
    // filter confirms.
    request.FilterIndex = 2;
    request.InitialFolder = Folder();
    request.FileMustExist = true;
    QString title;
    QString filter;
    QString folder;
    // Capturing locals by reference works because the action runs while ShowFileDialog is still on
    // the stack. The values are recorded there and compared after the dialog has closed.
    OnNextFileDialog([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        filter = dialog.selectedNameFilter();
        folder = dialog.directory().absolutePath();
        TypeNameAndAccept(dialog, QStringLiteral("Sans.ttf"));
    });
    const std::optional<std::u16string> path = ShowFileDialog(request);
    EXPECT_EQ(title, QStringLiteral("Open font"));
    EXPECT_EQ(filter, QStringLiteral("Fonts (*.ttf *.otf)"));
    EXPECT_EQ(folder, ToQString(Folder()));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, (fRoot / "Sans.ttf").u16string());
}

TEST_F(QtFileDialogTest, SaveAddsTheDefaultExtensionAndCancelAnswersNone) {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdkSave;
    request.Filter = u"Projects|*.qmp";
    request.InitialFolder = Folder();
    request.FileName = u"Untitled.qmp";
    request.DefaultExtension = u"qmp";
    // The folder holds no Serif.qmp, so the prompt has nothing to ask and the dialog closes on the
    // first Enter.
    request.OverwritePrompt = true;
    QString suggested;
    OnNextFileDialog([&](QFileDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Read before the name is typed, since TypeNameAndAccept clears the field. "Serif" then
        // comes back as "Serif.qmp" through the default extension.
        suggested = edit != nullptr ? edit->text() : QString();
        TypeNameAndAccept(dialog, QStringLiteral("Serif"));
    });
    const std::optional<std::u16string> path = ShowFileDialog(request);
    EXPECT_EQ(suggested, QStringLiteral("Untitled.qmp"));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, (fRoot / "Serif.qmp").u16string());

    // Each armed action serves one dialog, so the second showing needs its own.
    OnNextFileDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(ShowFileDialog(request).has_value());
}

TEST_F(QtFileDialogTest, AMultiSelectOpenAnswersEveryChosenFileInTheDialogsOrder) {
    // Three files exist but two are chosen; Mono.ttf would expose an answer that lists the whole
    // folder.
    for (const char* name : {"Sans.ttf", "Serif.otf", "Mono.ttf"}) {
        std::ofstream(fRoot / name) << "x";
    }
    TFileDialogRequest request;
    request.Filter = u"Fonts|*.ttf;*.otf";
    request.InitialFolder = Folder();
    request.FileMustExist = true;
    request.AllowMultiSelect = true;
    // Starts with a value other than the expected one, so the check cannot pass unless the action
    // ran.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    OnNextFileDialog([&](QFileDialog& dialog) {
        mode = dialog.fileMode();
        // Two names typed at once, each in quotes, as the dialog lists a multiple choice.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // Serif comes before Sans, which is neither alphabetical nor the order of creation, so the
        // answer must keep the order of the field.
        edit->setText(QStringLiteral("\"Serif.otf\" \"Sans.ttf\""));
        // QFileDialog declares accept() protected while QDialog has it public. The cast gives
        // access, and the virtual call still runs the file dialog's version.
        static_cast<QDialog&>(dialog).accept();
    });
    const std::vector<std::u16string> files = ShowFileDialogFiles(request);
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    EXPECT_EQ(files, (std::vector<std::u16string>{(fRoot / "Serif.otf").u16string(),
                                                  (fRoot / "Sans.ttf").u16string()}));

    OnNextFileDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(ShowFileDialogFiles(request).empty());
}

TEST_F(QtFileDialogTest, TheFolderPickerAnswersTheChosenFolderOrNone) {
    // The picker chooses among existing folders; the typed "fonts" is resolved against the initial
    // folder.
    std::filesystem::create_directories(fRoot / "fonts");
    TFolderDialogRequest request;
    request.Title = u"Export folder";
    request.InitialFolder = Folder();
    QString title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    OnNextFileDialog([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        mode = dialog.fileMode();
        TypeNameAndAccept(dialog, QStringLiteral("fonts"));
    });
    const std::optional<std::u16string> folder = ShowFolderDialog(request);
    EXPECT_EQ(title, QStringLiteral("Export folder"));
    EXPECT_EQ(mode, QFileDialog::Directory);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, (fRoot / "fonts").u16string());

    OnNextFileDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(ShowFolderDialog(request).has_value());
}

} // namespace
} // namespace QM_UNITY_ID
