// The layout code editor window on DejaVu Sans, offscreen: the whole layout in the stored language, a
// broken rule refused on OK with the message and the caret on the first error, the language switch and
// its question, imported files by extension, Ctrl+wheel within its bounds and saved at once, lookup
// compiles that leave no superseded lookup in the working copy, completion, search and replace, and a
// feature file compiled in the editor that shapes as feaLib's build of the same text (hb-shape).

#include "ui/designer/codeeditor/code_editor_form.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_lists.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/designer/codeeditor/feature_editor_settings.h"
#include "ui/shell/qt_test_application.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QStringListModel>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Kerning, a ligature and mark positioning over DejaVu Sans' glyphs.
constexpr const char* kFeatureText = R"FEA(languagesystem DFLT dflt;
languagesystem latn dflt;
markClass acutecomb <anchor 0 1400> @TOP;
feature liga { sub f i by fi; } liga;
feature kern { pos A V -100; pos V A -80; } kern;
feature mark { pos base x <anchor 600 1100> mark @TOP; } mark;
)FEA";

// Run with the source font path, the output path and the feature text on standard input. Both
// layout tables are deleted before the build, so DejaVu Sans' own rules cannot leak into the
// result and only those of the text shape. The script's other tables are left as they were loaded.
constexpr const char* kBuildFeatureFont = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
font = TTFont(sys.argv[1])
for tag in ("GSUB", "GPOS"):
    if tag in font:
        del font[tag]
addOpenTypeFeaturesFromString(font, sys.stdin.read(), tables=["GSUB", "GPOS"])
font.save(sys.argv[2])
)PY";

// Fixture with a loaded font, a working copy of its layout and at most one open window. The window
// edits fCopy, so the font's own feature set stays as loaded until a test assigns to it. Message
// dialogs are replaced by a hook that records the text in fMessages and answers with fAnswer, so a
// test sets fAnswer before the step that asks.
class CodeEditor : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        testing::TestApplication();
        // The queue belongs to the process rather than to the fixture, so it is set up by the
        // first test that finds none.
        if (!TMainThreadQueue::HasMainThread()) {
            TMainThreadQueue::InitMainThread();
        }
        // The manager is given the address of fSettings, which is declared before it and so is
        // destroyed after it.
        fManager.SetAppSettings(&fSettings);
        ASSERT_TRUE(fManager.LoadFontFromFileEx(Utf8ToUtf16(testing::kDejaVuSansPath)).Succeeded());
        fCopy = std::make_unique<TOpenTypeFeatureSet>(Font());
        fCopy->AssignQM14(Font()->FeatureSet());
        // The hook captures this, so it must not outlive the fixture object; TearDown takes it out
        // again.
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return fAnswer;
        });
        // The search state is shared by the windows and outlives them. Without the reset, a test
        // would start with the regular expression or letter case choice of the one before.
        CodeEditorSearchState() = TCodeEditorSearchState();
    }
    void TearDown() override {
        // The window goes first, because on its way out it stores its language in fSettings and
        // removes an untaken lookup from fCopy.
        fForm.reset();
        SetShowMessageDialogHook({});
        TTempHomeFolderTest::TearDown();
    }
    TFontContainer* Font() { return fManager.FontContainer(); }
    // Replaces the open window. The new form is built first, the assignment then destroys the old
    // one, and Initialize runs last, so a language stored by the old window is already in the
    // settings by then. References to the earlier form dangle after this call.
    TCodeEditorForm& Open(TAbstractFeatureSetLookup* aLookup = nullptr, const std::u16string& aFile = {}) {
        fForm = CreateZtForm<TCodeEditorForm>(nullptr, &fManager, fCopy.get());
        // The lookup and the file name decide which text is loaded, so both are set before
        // Initialize. With neither, the window shows the whole layout.
        fForm->fActiveLookup = aLookup;
        fForm->fFilename = aFile;
        fForm->Initialize();
        return *fForm;
    }
    void SetText(const char* aText) { fForm->mmoSource->setPlainText(QString::fromUtf8(aText)); }
    std::string Text() { return fForm->mmoSource->toPlainText().toStdString(); }
    // Lines count from 1, as in the positions of the compiler messages.
    int32_t CaretLine() {
        int32_t line = 0;
        int32_t col = 0;
        fForm->CaretPosition(line, col);
        return line;
    }
    // The first pair lookup of the working copy that has items.
    TAbstractFeatureSetLookup* PairLookup() {
        for (int32_t i = 0; i < fCopy->Lookups()->Count(); ++i) {
            TAbstractFeatureSetLookup* lookup = fCopy->Lookups()->Items(i);
            // Lookups without items are skipped because their source text is empty, which would
            // leave a test nothing to compile.
            if (lookup->GetLookupType() == 2 && !lookup->Empty()) {
                return lookup;
            }
        }
        return nullptr;
    }
    std::filesystem::path WriteFile(const char* aName, const char* aText) {
        const std::filesystem::path path = fRoot / aName;
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before the path is returned.
        std::ofstream(path) << aText;
        return path;
    }

    // Members are destroyed in reverse order: the window, then the working copy, then the manager,
    // then the settings. Keep this order, since each of them is built on ones declared above it.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::unique_ptr<TOpenTypeFeatureSet> fCopy;
    std::unique_ptr<TCodeEditorForm> fForm;
    std::vector<std::u16string> fMessages;
    TModalResult fAnswer = mrOk;
};

TEST_F(CodeEditor, ShowsTheWholeLayoutInTheStoredLanguage) {
    TCodeEditorForm& form = Open();
    EXPECT_EQ(form.windowTitle().toStdString(), "OpenType Layout Feature Code Editor - FEA");
    EXPECT_EQ(form.cbCompilerSyntax->currentText().toStdString(), "FEA");
    EXPECT_NE(Text().find("feature kern"), std::string::npos);
    // Loading the text must not count as an edit, or a switch of language would ask about text
    // nobody typed.
    EXPECT_FALSE(form.mmoSource->document()->isModified());
    EXPECT_TRUE(form.acCompilerSyntax->isVisible());
    // The window is freed before the setting changes; freed later, it would write its own
    // language, 1, over the 0.
    fForm.reset();
    fSettings.OpenTypeCompilerType = 0;
    Open();
    EXPECT_EQ(fForm->windowTitle().toStdString(), "OpenType Layout Feature Code Editor - OTLFD");
    // Freeing the window stores its language.
    fForm->cbCompilerSyntax->setCurrentIndex(2);
    // The index is set from code here, so the test calls the change handler itself, as after a
    // choice by the user.
    fForm->CompilerSyntaxChange();
    fForm.reset();
    EXPECT_EQ(fSettings.OpenTypeCompilerType, 2);
}

TEST_F(CodeEditor, ABrokenRuleIsRefusedOnOkWithTheCaretOnTheFirstError) {
    TCodeEditorForm& form = Open();
    SetText("languagesystem DFLT dflt;\nfeature liga {\n  sub f i by fi;\n  sub f f by nosuchglyph;\n"
            "  sub f l by nosuchglyph2;\n} liga;\n");
    form.mmoSource->moveCursor(QTextCursor::Start);
    form.done(mrOk);
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_FALSE(fMessages.empty());
    EXPECT_EQ(fMessages.back(), u"Failed to compile the code. See the output for more information.");
    // A refused compile leaves no set behind for a caller to take.
    EXPECT_EQ(form.FeatureSetOutput(), nullptr);
    // The list shows the messages; the caret is on the first positioned error, not a later one.
    int32_t firstError = -1;
    // Looks for the first entry that is both an error and positioned; an error without a position
    // cannot place the caret and is passed over.
    for (int32_t i = 0; i < form.OutputLog().Count(); ++i) {
        if (form.OutputLog().Position(i) != nullptr && StartsText(u"[Error]", form.OutputLog().Line(i))) {
            firstError = i;
            break;
        }
    }
    ASSERT_GE(firstError, 0);
    // List rows and log entries run in parallel, which is what lets a row number serve as the
    // index of a position.
    EXPECT_EQ(form.lbOutput->count(), form.OutputLog().Count());
    EXPECT_EQ(CaretLine(), form.OutputLog().Position(firstError)->fLine);
    EXPECT_EQ(CaretLine(), 4);
    // A double click on a positioned line takes the caret there again; the list goes to the clipboard.
    form.mmoSource->moveCursor(QTextCursor::Start);
    // The signal is emitted directly, so the jump is tested without mouse coordinates.
    emit form.lbOutput->itemDoubleClicked(form.lbOutput->item(firstError));
    EXPECT_EQ(CaretLine(), 4);
    form.CopyOutputToClipboard();
    EXPECT_EQ(FromQString(QGuiApplication::clipboard()->text()), form.OutputLog().Text());

    // Mended, OK compiles and closes; the set holds the new kerning and ligature.
    SetText(kFeatureText);
    // Drops the refusal recorded above, so that an empty list afterwards means the second OK
    // showed no message.
    fMessages.clear();
    form.done(mrOk);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(fMessages.empty());
    ASSERT_NE(form.FeatureSetOutput(), nullptr);
    // One lookup for the ligature, one shared by the two kerning pairs and one for the mark.
    EXPECT_EQ(form.FeatureSetOutput()->Lookups()->Count(), 3);
}

TEST_F(CodeEditor, SwitchingTheLanguageAsksWhenTheTextWasEdited) {
    TCodeEditorForm& form = Open();
    form.mmoSource->moveCursor(QTextCursor::Start);
    form.mmoSource->selectAll();
    // Inserting over the selection replaces the text the way typing does and marks the document as
    // modified, which is what makes the switch ask.
    form.mmoSource->insertPlainText(QStringLiteral("# mine\n"));
    fAnswer = mrNo;
    form.cbCompilerSyntax->setCurrentIndex(2);
    form.CompilerSyntaxChange();
    ASSERT_EQ(fMessages.size(), 1u);
    // Answering no puts the combo box back to FEA, index 1, and keeps text and language, so the
    // three never disagree.
    EXPECT_EQ(form.cbCompilerSyntax->currentIndex(), 1);
    EXPECT_EQ(Text(), "# mine\n");
    EXPECT_EQ(form.fCompilerType, TOpenTypeCompilerType::dcFEA);
    fAnswer = mrYes;
    form.cbCompilerSyntax->setCurrentIndex(2);
    // Answering yes gives up the edit: the text is written anew from the working copy, now in
    // VOLT.
    form.CompilerSyntaxChange();
    EXPECT_EQ(form.fCompilerType, TOpenTypeCompilerType::dcVOLT);
    EXPECT_NE(Text().find("DEF_LOOKUP"), std::string::npos);
    EXPECT_EQ(form.windowTitle().toStdString(), "OpenType Layout Feature Code Editor - VOLT");
    // Unedited text switches without asking.
    form.cbCompilerSyntax->setCurrentIndex(0);
    // The text written by the last switch is unmodified, so the count of messages stays at the two
    // questions already asked.
    form.CompilerSyntaxChange();
    EXPECT_EQ(fMessages.size(), 2u);
    EXPECT_EQ(form.fCompilerType, TOpenTypeCompilerType::dcOTLFD);
}

TEST_F(CodeEditor, AnImportedFileTakesItsLanguageFromItsExtension) {
    struct TCase {
        const char* Name;
        TOpenTypeCompilerType Type;
    };
    // The upper case VTP shows that letter case does not matter. The extension txt names no
    // language, so that file takes the stored one, FEA.
    for (const TCase& c : std::vector<TCase>{{"project.VTP", TOpenTypeCompilerType::dcVOLT},
                                             {"layout.otlfd", TOpenTypeCompilerType::dcOTLFD},
                                             {"features.txt", TOpenTypeCompilerType::dcFEA}}) {
        const std::filesystem::path path = WriteFile(c.Name, "# imported \xC3\xA9\n");
        // The window before stores its language when it goes.
        fForm.reset();
        // Set after the reset, since the window just freed has stored its own language. Otherwise
        // the 0 left by layout.otlfd would open features.txt as OTLFD.
        fSettings.OpenTypeCompilerType = 1;
        TCodeEditorForm& form = Open(nullptr, Utf8ToUtf16(path.string()));
        EXPECT_EQ(form.fCompilerType, c.Type) << c.Name;
        // The file has decided the language, so the choice of another is not offered.
        EXPECT_FALSE(form.acCompilerSyntax->isVisible()) << c.Name;
        // The bytes C3 A9 are one accented letter in UTF-8; they come back unchanged only if the
        // file is read as UTF-8.
        EXPECT_EQ(Text(), "# imported \xC3\xA9\n") << c.Name;
    }
    // An otlfd file compiles as otlfd: an empty layout compiles.
    const std::filesystem::path path = WriteFile("empty.otlfd", "script latn {\n}\n");
    TCodeEditorForm& form = Open(nullptr, Utf8ToUtf16(path.string()));
    EXPECT_TRUE(form.Compile()) << Utf16ToUtf8(form.OutputLog().Text());
}

TEST_F(CodeEditor, CtrlWheelChangesTheTextSizeWithinItsBoundsAndSavesAtOnce) {
    TCodeEditorForm& form = Open();
    EXPECT_EQ(form.TextSize(), 8);
    // Sends a wheel turn with Ctrl held. It goes to the viewport, the widget of a scroll area that
    // receives wheel events, and sendEvent returns after it has been handled. A delta of 120 is
    // one notch.
    const auto wheel = [&](int aDelta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, aDelta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.mmoSource->viewport(), &event);
    };
    wheel(120);
    EXPECT_EQ(form.TextSize(), 9);
    EXPECT_EQ(form.mmoSource->font().pointSize(), 9);
    // The window is still open here, so the size was saved by the wheel step itself and not on
    // closing.
    EXPECT_NE(fSettings.OTLFEditorSettings.find(u"editorfont=Courier New, 9"), std::u16string::npos);
    // From the upper bound a notch up would give 64, which is refused, and the size stays at 63.
    form.SetTextSize(63);
    wheel(120);
    EXPECT_EQ(form.TextSize(), 63);
    form.SetTextSize(5);
    wheel(-120);
    EXPECT_EQ(form.TextSize(), 5);
    // The settings hold the 5 set from code and not the 4 the wheel asked for.
    EXPECT_NE(fSettings.OTLFEditorSettings.find(u"editorfont=Courier New, 5"), std::u16string::npos);
    // The stored settings are those of the next window.
    Open();
    EXPECT_EQ(fForm->TextSize(), 5);
}

TEST_F(CodeEditor, LookupCompilesLeaveNoSupersededLookupInTheWorkingCopy) {
    TAbstractFeatureSetLookup* lookup = PairLookup();
    ASSERT_NE(lookup, nullptr);
    // Each later count is compared with this one: plus one while a compiled lookup is held or
    // after it was taken, equal once an untaken one has gone.
    const int32_t lookups = fCopy->Lookups()->Count();
    TCodeEditorForm& form = Open(lookup);
    EXPECT_FALSE(Text().empty());
    ASSERT_TRUE(form.Compile()) << Utf16ToUtf8(form.OutputLog().Text());
    TAbstractFeatureSetLookup* first = form.LookupOutput();
    ASSERT_NE(first, nullptr);
    // The compiled lookup is added beside the edited one, which stays in the working copy.
    EXPECT_EQ(fCopy->Lookups()->Count(), lookups + 1);
    ASSERT_TRUE(form.Compile());
    EXPECT_NE(form.LookupOutput(), nullptr);
    // The second compile removed the first result as it stored its own. From here first dangles;
    // the count is compared rather than the pointers, since a new lookup may get the old address.
    EXPECT_EQ(fCopy->Lookups()->Count(), lookups + 1);
    EXPECT_TRUE(form.SyntaxCheck());
    EXPECT_EQ(fCopy->Lookups()->Count(), lookups + 1);
    // A failure without a position leaves the caret where it was.
    SetText("\n\nlookup other { sub f i by fi; } other;\n");
    form.mmoSource->moveCursor(QTextCursor::End);
    EXPECT_FALSE(form.Compile());
    EXPECT_GT(form.OutputLog().Count(), 0);
    EXPECT_EQ(CaretLine(), 4);
    // The failed compile adds no lookup of its own to the set.
    EXPECT_EQ(fCopy->Lookups()->Count(), lookups + 1);
    // Not taken: it goes with the window.
    fForm.reset();
    EXPECT_EQ(fCopy->Lookups()->Count(), lookups);
    // Taken: it stays.
    TCodeEditorForm& again = Open(lookup);
    again.done(mrOk);
    ASSERT_EQ(again.result(), QDialog::Accepted);
    // Taking the output ends the window's ownership, so freeing the window no longer removes the
    // lookup from the working copy.
    TAbstractFeatureSetLookup* taken = again.TakeLookupOutput();
    ASSERT_NE(taken, nullptr);
    fForm.reset();
    EXPECT_EQ(fCopy->Lookups()->Count(), lookups + 1);
    EXPECT_EQ(fCopy->Lookups()->Items(fCopy->Lookups()->IndexOf(taken)), taken);
}

TEST_F(CodeEditor, TheSettingsDialogsChoiceIsApplied) {
    TCodeEditorForm& form = Open();
    // No settings dialog has been registered yet, so the command has nothing to open.
    EXPECT_FALSE(form.acSettings->isEnabled());
    EXPECT_TRUE(form.mmoSource->ShowLineNumbers());
    EXPECT_EQ(form.mmoSource->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Stands in for the dialog: it changes the settings it is handed and returns true, as a user
    // pressing OK would.
    SetCodeEditorSettingsDialog([](QWidget*, TOpenTypeFeatureEditorSettings& aSettings) {
        aSettings.SetQuickPick(TQuickPickSetting::qpsDark);
        aSettings.fShowLineNumbers = false;
        aSettings.fUseLineWrapping = false;
        aSettings.SetEditorFont({u"DejaVu Sans Mono", 12});
        return true;
    });
    // A new window is opened to pick up the registered dialog; form refers to a destroyed window
    // from here on.
    TCodeEditorForm& again = Open();
    ASSERT_TRUE(again.acSettings->isEnabled());
    again.acSettings->trigger();
    // The registration is not tied to a window, so it is withdrawn for the tests that follow.
    SetCodeEditorSettingsDialog({});
    EXPECT_FALSE(again.mmoSource->ShowLineNumbers());
    EXPECT_EQ(again.mmoSource->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(again.mmoSource->font().family().toStdString(), "DejaVu Sans Mono");
    EXPECT_EQ(again.mmoSource->font().pointSize(), 12);
    EXPECT_EQ(again.mmoSource->palette().color(QPalette::Base), QColor(Qt::black));
    // The output list takes the editor's colours too: light grey text from the dark preset.
    EXPECT_EQ(again.lbOutput->palette().color(QPalette::Text), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(again.CodeSettings().QuickPick(), TQuickPickSetting::qpsDark);
}

TEST_F(CodeEditor, CompletionListsGlyphsWithCodesAndInsertsTheName) {
    TCodeEditorForm& form = Open();
    QCompleter& completer = *form.Completer();
    // Glyph names differ by letter case alone, as Aacute and aacute do, so matching has to respect
    // it.
    EXPECT_EQ(completer.caseSensitivity(), Qt::CaseSensitive);
    EXPECT_EQ(completer.maxVisibleItems(), 16);
    // The list may be longer than the font, since glyph classes are listed after the glyphs.
    EXPECT_GE(completer.model()->rowCount(), Font()->Count());
    EXPECT_EQ(completer.model()->index(0, 0).data().toString().toStdString(), ".notdef");
    // The popup and the keyboard focus need a window that is shown.
    form.show();
    SetText("sub Aacu");
    form.mmoSource->moveCursor(QTextCursor::End);
    form.mmoSource->setFocus();
    QTest::keyClick(form.mmoSource, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(completer.popup()->isVisible());
    EXPECT_EQ(completer.currentCompletion().toStdString(), "Aacute ($C1)");
    EXPECT_GE(completer.popup()->width(), 560);
    // While the popup is open it takes the keys, so Return is sent there and not to the editor.
    QTest::keyClick(completer.popup(), Qt::Key_Return);
    EXPECT_FALSE(completer.popup()->isVisible());
    // The typed part Aacu is replaced, not added to, and the code shown in the list is left out of
    // the text.
    EXPECT_EQ(Text(), "sub Aacute");
    // The list narrows to what is typed, with letter case.
    SetText("sub aacu");
    form.mmoSource->moveCursor(QTextCursor::End);
    QTest::keyClick(form.mmoSource, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(completer.currentCompletion().toStdString(), "aacute ($E1)");
    form.hide();
}

TEST_F(CodeEditor, SearchAndReplaceThroughTheDocument) {
    TCodeEditorForm& form = Open();
    SetText("pos A V -100;\npos V A -80;\npos a v -10;\n");
    TCodeEditorSearchState& state = CodeEditorSearchState();
    state.SearchText = u"V A";
    EXPECT_TRUE(form.RunSearch(false, false));
    EXPECT_EQ(form.mmoSource->textCursor().selectedText().toStdString(), "V A");
    EXPECT_EQ(CaretLine(), 2);
    state.SearchText = u"zzz";
    EXPECT_FALSE(form.RunSearch(false, false));
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fMessages[0], u"Search string 'zzz' not found.");
    // A failed search also drops the selection left by the match before it.
    EXPECT_FALSE(form.mmoSource->textCursor().hasSelection());
    // A regular expression, without letter case, replaced all through the text.
    state.SearchText = u"pos ([a-z]) ([a-z])";
    state.RegularExpression = true;
    state.ReplaceText = u"kern";
    // Without letter case, [a-z] matches the capitals as well, so all three lines change.
    EXPECT_TRUE(form.RunSearch(false, true));
    EXPECT_EQ(Text(), "kern -100;\nkern -80;\nkern -10;\n");
    // A single undo takes back the three replacements together.
    form.mmoSource->undo();
    EXPECT_EQ(Text(), "pos A V -100;\npos V A -80;\npos a v -10;\n");
    state.CaseSensitive = true;
    EXPECT_TRUE(form.RunSearch(false, true));
    EXPECT_EQ(Text(), "pos A V -100;\npos V A -80;\nkern -10;\n");
    state.SearchText = u"(";
    // An unclosed group is no valid expression; the search reports failure instead of throwing.
    EXPECT_FALSE(form.RunSearch(false, false));
}

TEST_F(CodeEditor, AFeatureFileCompiledInTheEditorShapesAsFeaLibsBuild) {
    TCodeEditorForm& form = Open();
    SetText(kFeatureText);
    form.done(mrOk);
    ASSERT_EQ(form.result(), QDialog::Accepted) << Utf16ToUtf8(form.OutputLog().Text());
    std::unique_ptr<TOpenTypeFeatureSet> compiled = form.TakeFeatureSetOutput();
    ASSERT_NE(compiled, nullptr);
    // OK changes neither the font nor its layout, so the compiled set is copied into the font
    // before the export.
    Font()->FeatureSet()->AssignQM14(compiled.get());

    const std::filesystem::path written = fRoot / "edited.ttf";
    {
        const std::vector<uint8_t> bytes = testing::ExportFontAsSaved(*Font());
        std::ofstream(written, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::filesystem::path built = fRoot / "fealib.ttf";
    // The same text goes through feaLib on the same base font, so any difference in shaping comes
    // from the editor's compile or the export.
    testing::RunPythonScript(kBuildFeatureFont, {testing::kDejaVuSansPath, built.string()}, kFeatureText);
    // Four steps up from this source file lead to the tests folder. The path comes from __FILE__,
    // so the sources have to be reachable where the test runs.
    const std::filesystem::path oracle =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "support" /
        "sfnt_shaping_oracle.py";
    // The strings cover both kerning pairs, the ligature alone and inside a word, the acute U+0301
    // on x, and all of these in one run.
    const std::string verdict = testing::RunPythonFile(
        oracle, {built.string(), written.string(), "AVA", "fi office", "x\xCC\x81", "VAVfix\xCC\x81"});
    EXPECT_EQ(verdict, "same\n");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
