#pragma once
// TCodeEditorForm: the modal window in which the user edits OpenType layout as source text, one lookup,
// the whole layout of the designer's working copy, or a layout source file being imported. The text is
// written from the model in otlfd, FEA or VOLT, highlighted, syntax-checked or compiled on the compiler
// thread under the progress dialog, and compiled once more when the window closes with OK, which it does
// only after a compile that succeeded.
//
// Use: create it (CreateZtForm) on the font manager and the working copy, set fActiveLookup (a lookup with
// at least one subtable) or fFilename, or neither, call Initialize and exec(). After OK take the output of
// the mode: TakeLookupOutput (the lookup is in the working copy and belongs to the caller) or
// TakeFeatureSetOutput. What is not taken goes with the window: a compiled lookup is deleted from the
// working copy, the feature set goes to the garbage collector.

#include "languages/fea/compiler_front.h"
#include "languages/framework/compiler_output.h"
#include "languages/framework/compiler_type.h"
#include "rtl/string_list.h"
#include "ui/designer/codeeditor/code_editor_rules.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QPlainTextEdit>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QCompleter;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class QStatusBar;
class QStandardItemModel;
class QTimer;
class QToolBar;

namespace qm {

class TAbstractFeatureSetLookup;
class TLayoutSyntaxHighlighter;
class TOpenTypeFeatureEditorSettings;
class TOpenTypeFeatureSet;
class TSynLayoutHighlighter;
class TTextSearchDialog;
class TTrueTypeFontManager;
enum class TCompilerAction : uint8_t;

// The source editor: line numbers in a gutter, Ctrl+wheel reported instead of zooming, Ctrl+Space
// reported for the completion list.
class TCodeEditorEdit : public QPlainTextEdit {
public:
    explicit TCodeEditorEdit(QWidget* aParent = nullptr);

    // Wheel steps with Ctrl held (positive: away from the user); the event is consumed.
    std::function<void(int aDelta)> fOnCtrlWheel;
    // A key the completion list may want first; true when it took the key.
    std::function<bool(QKeyEvent* aEvent)> fOnKeyFirst;
    // After the editor handled a key.
    std::function<void()> fOnKeyAfter;

    void SetShowLineNumbers(bool aValue);
    bool ShowLineNumbers() const { return fShowLineNumbers; }
    void SetGutterColors(const QColor& aFore, const QColor& aBack);
    int GutterWidth() const;
    QWidget* Gutter() const { return fGutter; }
    // The gutter's own painting (the gutter widget forwards its paint events).
    void PaintGutter(QPaintEvent* aEvent);

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    void wheelEvent(QWheelEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    void UpdateGutterWidth();
    void UpdateGutter(const QRect& aRect, int aDy);

    QWidget* fGutter;
    bool fShowLineNumbers = true;
    QColor fGutterFore;
    QColor fGutterBack;
};

// The designer's settings dialog on its code-editor page: on OK it saves its settings and copies them into
// aSettings, and returns true. Installed by the dialog's own module; without one the editor's Settings
// command is disabled.
using TCodeEditorSettingsDialog =
    std::function<bool(QWidget* aOwner, TOpenTypeFeatureEditorSettings& aSettings)>;
void SetCodeEditorSettingsDialog(TCodeEditorSettingsDialog aDialog);

class TCodeEditorForm : public TZtBaseForm<QDialog> {
public:
    TCodeEditorForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager, TOpenTypeFeatureSet* aFeatureSet);
    // Stores the language in OpenTypeCompilerType and the placement; the outputs not taken go.
    ~TCodeEditorForm() override;

    void Initialize();
    void Finalize() {}

    // The lookup of the last successful lookup compile, in the working copy; the caller owns it now.
    TAbstractFeatureSetLookup* TakeLookupOutput();
    TAbstractFeatureSetLookup* LookupOutput() const { return fLookupOutput.get(); }
    // The feature set of the last successful whole-layout compile, with the font edits it asks for (a
    // VOLT source's glyph names and types), to be made once the set is taken.
    std::unique_ptr<TOpenTypeFeatureSet> TakeFeatureSetOutput();
    TOpenTypeFeatureSet* FeatureSetOutput() const { return fFeatureSetOutput.get(); }
    std::vector<TOpenTypeCompiler::TLanguageCompiler::TFontEdit> TakeFontEditsOutput();

    // Compiles the text in the mode's way; true when it succeeded (the output of the mode is replaced).
    bool Compile();
    // Checks the text; the window's outputs stay as they are.
    bool SyntaxCheck();
    // Loads the text for the model in the current language.
    void LoadSource();
    // The language box's choice; asks first when the text was edited.
    void CompilerSyntaxChange();
    void ApplySettings();

    int32_t TextSize() const;
    // Nothing when equal, below 5 or above 63; otherwise the size changes, is saved and applied.
    void SetTextSize(int32_t aValue);

    // The search dialogs and the searches they start.
    void ShowFind();
    void ShowReplace();
    void FindNext();
    void FindPrevious();
    // The search with the module's options; aBackwards for this run. Replacing replaces every match.
    bool RunSearch(bool aBackwards, bool aReplace);

    // The caret goes to the 1-based line and column, centred in the view.
    void JumpToPosition(int32_t aLine, int32_t aCol);
    // The output handler: one list line, its position, and the caret on the run's first error.
    void OutputMessage(TCompilerMessageLevel aLevel, const std::u16string& aText, int32_t aLine, int32_t aCol,
                       const std::u16string& aFileName);
    void CopyOutputToClipboard();
    void ShowSettings();
    // Completion list at the caret.
    void ShowCompletion();

    const TCompilerOutputLog& OutputLog() const { return fOutputLog; }
    TOpenTypeFeatureEditorSettings& CodeSettings() const { return *fCodeSettings; }
    QCompleter* Completer() const { return fCompleter; }
    // The caret's line and column, 1-based.
    void CaretPosition(int32_t& aLine, int32_t& aCol) const;

    // Input set by the caller before Initialize.
    std::u16string fFilename;
    TAbstractFeatureSetLookup* fActiveLookup = nullptr;

    TTrueTypeFontManager* fFontManager;
    TOpenTypeFeatureSet* fFeatureSet;
    TOpenTypeCompilerType fCompilerType = TOpenTypeCompilerType::dcOTLFD;
    TStringList fActiveScript;
    bool fSearchFromCaret = false;

    QToolBar* tbMain = nullptr;
    QComboBox* cbCompilerSyntax = nullptr;
    // The language box's place on the tool bar, hidden for an imported file.
    QAction* acCompilerSyntax = nullptr;
    QAction* acCut = nullptr;
    QAction* acCopy = nullptr;
    QAction* acPaste = nullptr;
    QAction* acDelete = nullptr;
    QAction* acUndo = nullptr;
    QAction* acSyntaxCheck = nullptr;
    QAction* acCompile = nullptr;
    QAction* acFind = nullptr;
    QAction* acFindNext = nullptr;
    QAction* acFindPrevious = nullptr;
    QAction* acReplace = nullptr;
    QAction* acIgnoreUnknownGlyphs = nullptr;
    QAction* acCaseSensitive = nullptr;
    QAction* acSettings = nullptr;
    QAction* acCopyOutput = nullptr;
    QCheckBox* cbUseGlyphIds = nullptr;
    TCodeEditorEdit* mmoSource = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* lblCaretPosition = nullptr;
    QSplitter* Splitter = nullptr;
    QGroupBox* gbOutput = nullptr;
    QListWidget* lbOutput = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QTimer* tmrCaret = nullptr;

    // Closing with OK compiles; a failed compile keeps the window open with its message.
    void done(int aResult) override;

private:
    void ExecuteSearchDialog(TTextSearchDialog& aDialog, bool aReplace);
    bool RunCompiler(TCompilerAction aAction, const std::u16string& aCaption);
    void ClearOutput();
    void LoadSettings();
    void FillCompletionList();
    void ApplyCompletion(const QString& aInsert);
    bool CompletionKey(QKeyEvent* aEvent);
    void RefreshCompletionPrefix();
    // The text from the start of the word before the caret up to the caret, and where it starts.
    QString WordBeforeCaret(int& aStart) const;
    void UpdateCaretPosition();
    void AssignHighlighter();
    void OutputDoubleClicked(QListWidgetItem* aItem);
    QAction* AddAction(const char* aName, const QString& aCaption, TCodeEditorCommand aCommand,
                       std::function<void()> aHandler);
    QAction* AddAction(const char* aName, const QString& aCaption, std::function<void()> aHandler);

    TCompiledLookup fLookupOutput;
    std::unique_ptr<TOpenTypeFeatureSet> fFeatureSetOutput;
    std::vector<TOpenTypeCompiler::TLanguageCompiler::TFontEdit> fFontEditsOutput;
    std::unique_ptr<TOpenTypeFeatureEditorSettings> fCodeSettings;
    TCompilerOutputLog fOutputLog;
    std::unique_ptr<TSynLayoutHighlighter> fOTLFDSyn;
    std::unique_ptr<TSynLayoutHighlighter> fFEASyn;
    std::unique_ptr<TSynLayoutHighlighter> fVOLTSyn;
    TLayoutSyntaxHighlighter* fHighlighter = nullptr;
    QCompleter* fCompleter = nullptr;
    QStandardItemModel* fCompletionModel = nullptr;
    std::vector<TCompletionEntry> fCompletionEntries;
};

} // namespace qm
