// File > Export Settings as a user meets it, then the real export with what the dialog stored, judged by
// fontTools and OTS: "CFF (PostScript)" writes CFF outlines and no glyf; Inter's variable roman as
// "Statics from Instances" writes one static font per named instance; a variable font cut in the
// dialog's Subsets... to weights 400 to 700 keeps the axis as fontTools' instancer keeps it.

#include "app/main_form.h"

#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "platform/dialog_hooks.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "ui/dialogs/export_settings_form.h"
#include "ui/dialogs/subsets_form.h"
#include "ui/shell/qt_dialogs.h"
#include "variation/variable_font_subsets.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;
using enum TExportSettingsRow;

// An absolute path that the window and the fontTools script both read, so both sides of the axis
// comparison start from the same bytes. The font has to be installed there: the tests that open it
// do not skip themselves when it is absent.
constexpr char kInterRoman[] = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

// The tables of a font, one tag a line.
constexpr char kTables[] = R"PY(
import sys
from fontTools.ttLib import TTFont
print("\n".join(sorted(TTFont(sys.argv[1]).keys())))
)PY";

// "axis tag min default max" and the sorted weights of the named instances, of a written font, or
// (with limits) of the original cut by fontTools' instancer; the outline and layout variations go
// first, which leaves the instancer only the axes and instances to cut.
constexpr char kAxisAndInstances[] = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
font = TTFont(sys.argv[1])
if len(sys.argv) > 2:
    for tag in ("gvar", "cvar", "HVAR", "VVAR", "MVAR", "GDEF", "GSUB", "GPOS"):
        if tag in font:
            del font[tag]
    limits = instancer.AxisLimits({"wght": (float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]))})
    font = instancer.instantiateVariableFont(font, limits)
for a in font["fvar"].axes:
    print("axis %s %g %g %g" % (a.axisTag, a.minValue, a.defaultValue, a.maxValue))
print("instances " + " ".join("%g" % v for v in sorted(i.coordinates["wght"] for i in font["fvar"].instances)))
)PY";

// Runs aAct on the next modal dialog of the class once it is up.
template <class TForm> void OnNextForm(std::function<void(TForm&)> aAct) {
    // Call this before the action that opens the dialog, because a modal dialog blocks its caller.
    // The timer then fires inside the dialog's own event loop. It has no parent and keeps polling
    // until a matching form turns up.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(aAct)] {
        // The cast passes over modal dialogs of another class, so a wait for the Subsets dialog
        // can be pending while the Export Settings dialog is the active one.
        auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
        if (form == nullptr || !form->isVisible()) {
            return;
        }
        // Stopped before act runs, since act may open a further dialog whose event loop would fire
        // this timer again and run act twice. Qt holds the deferred delete back until control
        // returns to the present loop, so the lambda that owns act outlives the call.
        timer->stop();
        timer->deleteLater();
        act(*form);
    });
    timer->start();
}

// Matches the whole caption, and findText gives -1 when it is not in the list. The fatal assertion
// returns from this helper alone: the calling test records the failure and carries on.
void Choose(QComboBox* aCombo, const char* aText) {
    const int index = aCombo->findText(QString::fromUtf8(aText));
    ASSERT_GE(index, 0) << aText;
    aCombo->setCurrentIndex(index);
}

// Sends real key events instead of calling setText, so validators and textEdited handlers take
// part as they do for a user. The old text is selected and deleted first, otherwise the new text
// would be added to it.
void Type(QLineEdit* aEdit, const char* aText) {
    aEdit->selectAll();
    QTest::keyClick(aEdit, Qt::Key_Delete);
    QTest::keyClicks(aEdit, QString::fromUtf8(aText));
}

// Each test drives the real main window with real dialogs. Handlers for the dialogs are queued
// first, then a menu action is triggered, which blocks until the handlers have closed them. The
// written files in fRoot/out are then given to the Python and OTS checks.
class MainWindowExportSettings : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        // The application object has to exist before the form, as Qt allows no widget without it.
        qm::testing::TestApplication();
        fSettings.FactoryDefaults = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 800);
        fForm->show();
        QApplication::setActiveWindow(fForm.get());
        qm::testing::ProcessEventsUntilIdle();
        // Collects message texts and answers OK, so that a message box cannot stop the run waiting
        // for a click.
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return mrOk;
        });
        fs::create_directories(fRoot / "out");
    }
    void TearDown() override {
        // The hook captures this, so it is taken out before the fixture goes away. The form is
        // destroyed ahead of the base class teardown.
        SetShowMessageDialogHook({});
        fForm.reset();
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    TTrueTypeFontManager& Open(const char* aFileName) {
        fForm->OpenFontFile(Utf8ToUtf16(aFileName), -1);
        // A non-fatal check, because a fatal one cannot be used in a function that returns a
        // value. The returned manager belongs to the first panel and is valid while that font
        // stays open.
        EXPECT_EQ(fForm->FontPanels().Count(), 1);
        return *fForm->FontPanels().Items(0)->FontManager();
    }
    // File > Export Settings, the desktop page set by aSet and pointed at the output folder, OK.
    void ExportSettings(const std::function<void(TExportSettingsForm&)>& aSet) {
        bool shown = false;
        // The handler refers to shown and aSet by reference, which relies on the dialog opening
        // and closing within the trigger() call below.
        OnNextForm<TExportSettingsForm>([&](TExportSettingsForm& aForm) {
            shown = true;
            aSet(aForm);
            // Set after aSet has run, so the stored path is the output folder whatever aSet did.
            // ExportDesktop needs that path in order to run without a question.
            aForm.fDesktop.edPath->setText(QString::fromStdString((fRoot / "out").string()));
            QTest::mouseClick(aForm.btnOK, Qt::LeftButton);
        });
        fForm->Action(QStringLiteral("miFileExportSettings"))->trigger();
        EXPECT_TRUE(shown) << "the real dialog answers the main window";
    }
    // Export Desktop Font with the stored settings: the folder is set, nothing is asked.
    std::vector<fs::path> ExportDesktop() {
        // The folder is read straight after the trigger, so the export has to finish inside it.
        // Everything found in the folder is returned, which lets the tests' size checks catch a
        // stray file as well as a lacking one.
        fForm->Action(QStringLiteral("miFileExportTTF"))->trigger();
        std::vector<fs::path> written;
        for (const std::string& name : qm::testing::NamesInFolder(fRoot / "out")) {
            written.push_back(fRoot / "out" / name);
        }
        return written;
    }
    // Tags keep their full four characters, so CFF is looked up with its trailing blank. fontTools
    // also lists its own GlyphOrder entry among the keys, so the size of the set is not the table
    // count.
    static std::set<std::string> Tables(const fs::path& aFont) {
        const std::vector<std::string> lines =
            qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kTables, {aFont.string()}));
        return {lines.begin(), lines.end()};
    }
    static bool Sanitizes(const fs::path& aFont) {
        // True only for exit status 0; a missing ots-sanitize therefore reads as a rejected font.
        // The single quotes keep a name with a blank, such as "Inter Text.ttf", in one argument.
        return std::system(("ots-sanitize '" + aFont.string() + "' > /dev/null 2>&1").c_str()) == 0;
    }

    // Declared first and so destroyed last: the real Qt dialogs stay hooked up for the whole life
    // of the form.
    TShowDialogHookScope fDialogs{ShowQtDialog};
    // The form is built from these settings, so they stand before it here and outlive it.
    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
    std::vector<std::u16string> fMessages;
};

TEST_F(MainWindowExportSettings, CFFChosenInTheDialogWritesCFFOutlinesAndNoGlyf) {
    TTrueTypeFontManager* manager = fForm->NewFontFromTemplate(QStringLiteral("UnicodeRegular.ttf"), 0, true);
    ASSERT_NE(manager, nullptr);
    ExportSettings([](TExportSettingsForm& aForm) {
        Choose(aForm.fDesktop.Combo(esrOutlineFormat), "CFF (PostScript)");
        // Picking CFF has to switch the components row off at once, while the dialog is still
        // open.
        EXPECT_FALSE(aForm.fDesktop.Combo(esrComponents)->isEnabled());
    });
    // The dialog stores the choice in the project as 1. The default of -1 tells a key that was not
    // written from a wrong value.
    EXPECT_EQ(manager->Project()->ExportSettings().ReadInteger(u"options.ttf", u"outlinefmt", -1), 1);
    const std::vector<fs::path> written = ExportDesktop();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".otf");
    const std::set<std::string> tables = Tables(written[0]);
    EXPECT_TRUE(tables.count("CFF ")) << written[0];
    EXPECT_FALSE(tables.count("glyf"));
    EXPECT_FALSE(tables.count("loca"));
    EXPECT_TRUE(Sanitizes(written[0])) << written[0];
}

TEST_F(MainWindowExportSettings, InterAsStaticsFromInstancesWritesNineStaticFonts) {
    TTrueTypeFontManager& manager = Open(kInterRoman);
    ExportSettings([](TExportSettingsForm& aForm) {
        Choose(aForm.fDesktop.Combo(esrInstances), "Statics from Instances");
    });
    // "Statics from Instances" is stored as 2, and the export below works from that stored number.
    EXPECT_EQ(manager.Project()->ExportSettings().ReadInteger(u"options.ttf", u"instances", -1), 2);
    const std::vector<fs::path> written = ExportDesktop();
    ASSERT_EQ(written.size(), 9u);
    for (const fs::path& font : written) {
        const std::set<std::string> tables = Tables(font);
        EXPECT_TRUE(tables.count("glyf")) << font;
        EXPECT_FALSE(tables.count("fvar")) << font;
        EXPECT_FALSE(tables.count("gvar")) << font;
        EXPECT_TRUE(Sanitizes(font)) << font;
    }
}

TEST_F(MainWindowExportSettings, AWeightSubsetKeepsTheAxisAsFontToolsInstancerCutsIt) {
    TTrueTypeFontManager& manager = Open(kInterRoman);
    ExportSettings([](TExportSettingsForm& aForm) {
        // Queued from inside the outer handler, before the click that opens Subsets. That click
        // returns once the inner handler has pressed OK, so the instances check after it sees the
        // accepted subsets.
        OnNextForm<TSubsetsForm>([](TSubsetsForm& aSubsets) {
            aSubsets.acAddVariableFont->trigger();
            Type(aSubsets.edName, "Inter Text");
            aSubsets.acAddSubset->trigger();
            Choose(aSubsets.cbAxis, "Weight");
            Type(aSubsets.edMinimum, "400");
            Type(aSubsets.edDefault, "400");
            Type(aSubsets.edMaximum, "700");
            // The summary column has to follow the three edits as they are typed, before OK is
            // pressed.
            EXPECT_EQ(aSubsets.vstSubsets->topLevelItem(0)->text(2),
                      QStringLiteral("min=400 default=400 max=700"));
            QTest::mouseClick(aSubsets.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(aForm.btnSubsets, Qt::LeftButton);
        EXPECT_EQ(aForm.fDesktop.Combo(esrInstances)->currentText(), QStringLiteral("Variable font"));
    });
    // The document has changed: closing it asks to save.
    EXPECT_TRUE(fForm->FontPanels().Items(0)->FrameFont()->Modified());
    const std::vector<fs::path> written = ExportDesktop();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].filename(), "Inter Text.ttf");
    const std::vector<std::string> ours = qm::testing::OracleOutputLines(
        qm::testing::RunPythonScript(kAxisAndInstances, {written[0].string()}));
    // Three more arguments make the script cut the original to 400:400:700 before printing; the
    // call above passes the file alone and prints it as it stands. The instancer drops instances
    // outside the limits, so one at 300 would be missing from the second line.
    const std::vector<std::string> expected = qm::testing::OracleOutputLines(
        qm::testing::RunPythonScript(kAxisAndInstances, {kInterRoman, "400", "400", "700"}));
    ASSERT_EQ(expected.size(), 2u);
    // Pins the oracle's own answer, so that the comparison below cannot pass on two equally wrong
    // outputs.
    EXPECT_EQ(expected[0], "axis wght 400 400 700");
    EXPECT_EQ(ours, expected);
    EXPECT_TRUE(Sanitizes(written[0])) << written[0];
    (void)manager;
}

TEST_F(MainWindowExportSettings, SubsetsAcceptedAndTheDialogCancelledKeepTheChangeAndOfferItsUndo) {
    TTrueTypeFontManager& manager = Open(kInterRoman);
    QAction* undo = fForm->Action(QStringLiteral("miEditUndo"));
    // Undo starts out disabled, so finding it enabled at the end has to come from the dialogs.
    ASSERT_FALSE(undo->isEnabled());
    // Queued by hand because ExportSettings ends with OK, while here the outer dialog is cancelled
    // after Subsets was accepted.
    OnNextForm<TExportSettingsForm>([](TExportSettingsForm& aForm) {
        OnNextForm<TSubsetsForm>([](TSubsetsForm& aSubsets) {
            aSubsets.acAddVariableFont->trigger();
            QTest::mouseClick(aSubsets.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(aForm.btnSubsets, Qt::LeftButton);
        QTest::mouseClick(aForm.btnCancel, Qt::LeftButton);
    });
    fForm->Action(QStringLiteral("miFileExportSettings"))->trigger();
    // The accepted Subsets dialog has changed the font by itself, and Cancel in the outer dialog
    // does not take that back.
    EXPECT_EQ(manager.FontContainer()->VariableFonts()->Count(), 1);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(undo->text().contains(QStringLiteral("Change Variable Fonts"))) << undo->text().toStdString();
}

} // namespace
} // namespace QM_UNITY_ID
