/*
 * Edits the source text of OpenType layout features in one of three syntaxes, compiles it and
 * holds the result until the caller takes it. Initialize comes first, after fields such as
 * fFilename are set: it picks the syntax, applies the settings, loads the text and fills the
 * completion list. The editor widget paints its own line numbers and offers its keys and
 * Ctrl+wheel to the form through callbacks. RunCompiler serves both compiling and checking, and OK
 * compiles once more through done before the window closes. Search options live in
 * CodeEditorSearchState, which the dialogs fill and RunSearch reads.
 */
#include "ui/designer/codeeditor/code_editor_form.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "foundation/colors.h"
#include "foundation/exception_handler.h"
#include "foundation/garbage_collector.h"
#include "foundation/stream_helpers.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/designer/codeeditor/feature_editor_settings.h"
#include "ui/designer/layout_highlighters.h"
#include "ui/designer/layout_syntax_highlighter.h"
#include "ui/dialogs/compiler_thread.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/dialog_scaling.h"
#include "ui/dialogs/progress_thread.h"
#include "ui/dialogs/system_font.h"
#include "ui/dialogs/text_search_dialogs.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/window_placement.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace qm {

namespace {

constexpr std::u16string_view kCodeEditorPlacementKey = u"OTLCE";
constexpr int32_t kCodeEditorHelpContext = 306;
constexpr int kCaretTimerInterval = 40;
constexpr std::u16string_view kSwitchSyntaxQuestion =
    u"When you switch to another syntax, that code will be regenerated from the visual OpenType layout "
    u"features. Any changes in the code editor will be lost. Do you want to continue?";
constexpr std::u16string_view kCompileFailed =
    u"Failed to compile the code. See the output for more information.";
constexpr int kCompletionInsertRole = Qt::UserRole + 1;

// The static inside the function is built on first use, so the hook can be set at any point of
// program start without depending on the order in which globals are initialised.
TCodeEditorSettingsDialog& SettingsDialogHook() {
    static TCodeEditorSettingsDialog hook;
    return hook;
}

// TColor keeps red in its lowest byte and Qt's QRgb keeps blue there, so the two are swapped and
// full alpha is added: 0x000000FF, pure red, becomes 0xFFFF0000.
QColor QColorOf(TColor aColor) {
    return QColor::fromRgb(SwapRedBlue(static_cast<uint32_t>(aColor)) | 0xFF000000u);
}

// Qt's plain text keeps paragraphs apart by LF alone.
QString EditorTextOf(const std::u16string& aText) {
    // The pairs must go first. Were a lone CR replaced before them, CR LF would turn into two line
    // feeds and each such line would gain an empty one after it, which would also shift the line
    // numbers that JumpToPosition counts.
    QString text = ToQString(aText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Characters outside the break list, such as a full stop, an underscore or @, belong to the word,
// so a glyph name like a.alt is completed as a whole.
bool IsCompletionWordChar(QChar aChar) {
    static const QString kBreaks = QStringLiteral("()[]{};,<>'\"=");
    return !aChar.isSpace() && !kBreaks.contains(aChar);
}

// A bare file name without a directory gives an empty string.
std::u16string FolderOf(const std::u16string& aFileName) {
    return Utf8ToUtf16(std::filesystem::path(Utf16ToUtf8(aFileName)).parent_path().string());
}

// A child of the editor and not of its viewport, so it can sit in the margin beside the text.
// Painting goes back to the editor because the block geometry it needs is protected in
// QPlainTextEdit.
class TGutterWidget : public QWidget {
public:
    explicit TGutterWidget(TCodeEditorEdit* aEditor) : QWidget(aEditor), fEditor(aEditor) {}
    QSize sizeHint() const override { return {fEditor->GutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* aEvent) override { fEditor->PaintGutter(aEvent); }

private:
    TCodeEditorEdit* fEditor;
};

} // namespace

// Has to run before a TCodeEditorForm is constructed: the constructor enables or disables the
// Settings action once, by whether a dialog is registered at that moment.
void SetCodeEditorSettingsDialog(TCodeEditorSettingsDialog aDialog) {
    SettingsDialogHook() = std::move(aDialog);
}

// ---- the source editor

TCodeEditorEdit::TCodeEditorEdit(QWidget* aParent)
    : QPlainTextEdit(aParent), fGutter(new TGutterWidget(this)), fGutterFore(QColor(0x80, 0x80, 0x80)),
      fGutterBack(QColor(0xF4, 0xF4, 0xF4)) {
    // The gutter grows and shrinks with the number of digits, so a change in the block count can
    // change its width. The updateRequest signal keeps it in step with scrolling and repainting of
    // the text.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateGutterWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this,
            [this](const QRect& aRect, int aDy) { UpdateGutter(aRect, aDy); });
    // An empty document does not report a change of its block count, so the first width is set by
    // hand.
    UpdateGutterWidth();
}

void TCodeEditorEdit::SetShowLineNumbers(bool aValue) {
    fShowLineNumbers = aValue;
    fGutter->setVisible(aValue);
    UpdateGutterWidth();
}

void TCodeEditorEdit::SetGutterColors(const QColor& aFore, const QColor& aBack) {
    fGutterFore = aFore;
    fGutterBack = aBack;
    fGutter->update();
}

int TCodeEditorEdit::GutterWidth() const {
    if (!fShowLineNumbers) {
        return 0;
    }
    int digits = 1;
    for (int count = std::max(1, blockCount()); count >= 10; count /= 10) {
        ++digits;
    }
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2);
}

// The viewport margin and the gutter's own rectangle must take the same width. If they differed,
// the gutter would cover text or leave a gap.
void TCodeEditorEdit::UpdateGutterWidth() {
    setViewportMargins(GutterWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    fGutter->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void TCodeEditorEdit::UpdateGutter(const QRect& aRect, int aDy) {
    // After a scroll the pixels already painted are shifted and only the uncovered strip is
    // redrawn; without one, the rows that changed in the text are repainted in the gutter.
    if (aDy != 0) {
        fGutter->scroll(0, aDy);
    } else {
        fGutter->update(0, aRect.y(), fGutter->width(), aRect.height());
    }
    // A request that spans the whole viewport can follow a change such as a new font, which alters
    // the digit width, so the margin is worked out again.
    if (aRect.contains(viewport()->rect())) {
        UpdateGutterWidth();
    }
}

void TCodeEditorEdit::resizeEvent(QResizeEvent* aEvent) {
    QPlainTextEdit::resizeEvent(aEvent);
    UpdateGutterWidth();
}

void TCodeEditorEdit::PaintGutter(QPaintEvent* aEvent) {
    QPainter painter(fGutter);
    const QRect area = aEvent->rect();
    // A white gutter is drawn with a gradient, as the editor's default look.
    if (fGutterBack == QColor(Qt::white)) {
        QLinearGradient gradient(0, 0, fGutter->width(), 0);
        gradient.setColorAt(0, QColor(0xF0, 0xF0, 0xF0));
        gradient.setColorAt(1, Qt::white);
        painter.fillRect(area, gradient);
    } else {
        painter.fillRect(area, fGutterBack);
    }
    painter.setPen(fGutterFore);
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    // Block geometry is in document coordinates; contentOffset turns it into viewport ones. The
    // gutter starts at the same height as the viewport, so the value fits both.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= area.bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        // Blocks that are hidden or end above the area to repaint get no number but still add
        // their height, so the ones below stay aligned. A wrapped line is a single block and thus
        // has one number, at its first row.
        if (block.isVisible() && top + height >= area.top()) {
            painter.drawText(0, top, fGutter->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        top += height;
        block = block.next();
    }
}

// With Ctrl held the event is accepted even when the vertical delta is zero or no callback is set,
// so the editor does not scroll while the user means to change the text size.
void TCodeEditorEdit::wheelEvent(QWheelEvent* aEvent) {
    if ((aEvent->modifiers() & Qt::ControlModifier) != 0) {
        const int delta = aEvent->angleDelta().y();
        if (delta != 0 && fOnCtrlWheel) {
            fOnCtrlWheel(delta);
        }
        aEvent->accept();
        return;
    }
    QPlainTextEdit::wheelEvent(aEvent);
}

// The first callback may swallow the key by returning true. The second runs after the base class
// has changed the text, because refreshing the completion prefix has to read the word with the new
// character in it.
void TCodeEditorEdit::keyPressEvent(QKeyEvent* aEvent) {
    if (fOnKeyFirst && fOnKeyFirst(aEvent)) {
        return;
    }
    QPlainTextEdit::keyPressEvent(aEvent);
    if (fOnKeyAfter) {
        fOnKeyAfter();
    }
}

// ---- the window

TCodeEditorForm::TCodeEditorForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager,
                                 TOpenTypeFeatureSet* aFeatureSet)
    : TZtBaseForm<QDialog>(aOwner), fFontManager(aFontManager), fFeatureSet(aFeatureSet),
      fLookupOutput(nullptr, TDeleteLookupFromSet{aFeatureSet}),
      fCodeSettings(std::make_unique<TOpenTypeFeatureEditorSettings>()),
      fOTLFDSyn(std::make_unique<TSynOTLFDSyn>()), fFEASyn(std::make_unique<TSynFEASyn>()),
      fVOLTSyn(std::make_unique<TSynVoltSyn>()) {
    setObjectName(QStringLiteral("CodeEditorForm"));
    setWindowTitle(ToQString(CodeEditorCaption(fCompilerType)));
    setSizeGripEnabled(true);
    resize(800, 620);

    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cbCompilerSyntax = new QComboBox(tbMain);
    cbCompilerSyntax->setObjectName(QStringLiteral("cbCompilerSyntax"));
    // The rows must stand in the order of TOpenTypeCompilerType, since Initialize and
    // CompilerSyntaxChange cast between the row number and the enum value.
    for (std::u16string_view name : kCompilerTypeNames) {
        cbCompilerSyntax->addItem(ToQString(name));
    }
    // A widget placed in a toolbar is shown and hidden through the action that addWidget returns,
    // not through the widget, so this action is kept for Initialize.
    acCompilerSyntax = tbMain->addWidget(cbCompilerSyntax);

    mmoSource = new TCodeEditorEdit(this);
    mmoSource->setObjectName(QStringLiteral("mmoSource"));
    mmoSource->setTabChangesFocus(false);

    acCut =
        AddAction("acCut", QStringLiteral("Cu&t"), TCodeEditorCommand::cecCut, [this] { mmoSource->cut(); });
    acCopy = AddAction("acCopy", QStringLiteral("&Copy"), TCodeEditorCommand::cecCopy,
                       [this] { mmoSource->copy(); });
    acPaste = AddAction("acPaste", QStringLiteral("&Paste"), TCodeEditorCommand::cecPaste,
                        [this] { mmoSource->paste(); });
    acDelete = AddAction("acDelete", QStringLiteral("&Delete"),
                         [this] { mmoSource->textCursor().removeSelectedText(); });
    acUndo = AddAction("acUndo", QStringLiteral("&Undo"), TCodeEditorCommand::cecUndo,
                       [this] { mmoSource->undo(); });
    acSyntaxCheck = AddAction("acSyntaxCheck", QStringLiteral("&Syntax Check"),
                              TCodeEditorCommand::cecSyntaxCheck, [this] { SyntaxCheck(); });
    acCompile = AddAction("acCompile", QStringLiteral("&Compile"), TCodeEditorCommand::cecCompile,
                          [this] { Compile(); });
    acFind =
        AddAction("acFind", QStringLiteral("&Find..."), TCodeEditorCommand::cecFind, [this] { ShowFind(); });
    acFindNext = AddAction("acFindNext", QStringLiteral("Find &Next"), TCodeEditorCommand::cecFindNext,
                           [this] { FindNext(); });
    acFindPrevious = AddAction("acFindPrevious", QStringLiteral("Find &Previous"),
                               TCodeEditorCommand::cecFindPrevious, [this] { FindPrevious(); });
    acReplace = AddAction("acReplace", QStringLiteral("&Replace..."), TCodeEditorCommand::cecReplace,
                          [this] { ShowReplace(); });
    acIgnoreUnknownGlyphs = AddAction("acIgnoreUnknownGlyphs", QStringLiteral("Ignore Unknown Glyphs"), {});
    acIgnoreUnknownGlyphs->setCheckable(true);
    acCaseSensitive = AddAction("acCaseSensitive", QStringLiteral("Case Sensitive"), {});
    acCaseSensitive->setCheckable(true);
    acCaseSensitive->setToolTip(QStringLiteral("Treat groups in VOLT case sensitive"));
    acSettings = AddAction("acSettings", QStringLiteral("&Settings"), [this] { ShowSettings(); });
    acSettings->setEnabled(static_cast<bool>(SettingsDialogHook()));
    acCopyOutput = AddAction("acCopyOutput", QStringLiteral("&Copy output to clipboard"),
                             [this] { CopyOutputToClipboard(); });
    // The edit commands act on the editor alone: their keys are the editor's own.
    for (QAction* action : {acCut, acCopy, acPaste}) {
        // Replaces the window-wide scope that AddAction has just set. The actions must also be
        // added to mmoSource, because a widget shortcut works only for the widgets the action
        // belongs to.
        action->setShortcutContext(Qt::WidgetShortcut);
        mmoSource->addAction(action);
    }

    for (QAction* action : {acCut, acCopy, acPaste, acDelete, acUndo}) {
        tbMain->addAction(action);
    }
    tbMain->addSeparator();
    tbMain->addAction(acSyntaxCheck);
    tbMain->addSeparator();
    tbMain->addAction(acFind);
    tbMain->addAction(acReplace);
    tbMain->addSeparator();
    tbMain->addAction(acIgnoreUnknownGlyphs);
    tbMain->addAction(acCaseSensitive);
    cbUseGlyphIds = new QCheckBox(QStringLiteral("Debug: VOLT.UseGlyphIds"), tbMain);
    cbUseGlyphIds->setObjectName(QStringLiteral("cbUseGlyphIds"));
    cbUseGlyphIds->setEnabled(false);
    // The box is hidden through its toolbar action and disabled, yet RunCompiler still passes its
    // checked state to the compiler.
    tbMain->addWidget(cbUseGlyphIds)->setVisible(false);
    auto* spacer = new QWidget(tbMain);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbMain->addWidget(spacer);
    tbMain->addAction(acSettings);

    // The editor's context menu: the edit commands (above), then the search commands.
    mmoSource->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction* action : {acFind, acFindNext, acFindPrevious, acReplace}) {
        mmoSource->addAction(action);
    }

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    lblCaretPosition = new QLabel(StatusBar);
    lblCaretPosition->setObjectName(QStringLiteral("lblCaretPosition"));
    StatusBar->addWidget(lblCaretPosition);

    lbOutput = new QListWidget(this);
    lbOutput->setObjectName(QStringLiteral("lbOutput"));
    lbOutput->setContextMenuPolicy(Qt::ActionsContextMenu);
    lbOutput->addAction(acCopyOutput);
    gbOutput = new QGroupBox(QStringLiteral(" Output "), this);
    gbOutput->setObjectName(QStringLiteral("gbOutput"));
    auto* outputLayout = new QVBoxLayout(gbOutput);
    outputLayout->addWidget(lbOutput);

    auto* editorPane = new QWidget(this);
    auto* editorLayout = new QVBoxLayout(editorPane);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    editorLayout->addWidget(mmoSource, 1);
    editorLayout->addWidget(StatusBar);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(editorPane);
    Splitter->addWidget(gbOutput);
    Splitter->setStretchFactor(0, 4);
    Splitter->setStretchFactor(1, 1);

    const TDialogButtonRow buttonRow =
        MakeDialogButtonRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), kCodeEditorHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;
    // Keeps Enter pressed elsewhere in the dialog from triggering OK, which would compile the text
    // and close the window.
    btnOK->setAutoDefault(false);
    btnOK->setDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbMain);
    layout->addWidget(Splitter, 1);
    layout->addLayout(buttonRow.Row);

    // The model holds the text shown in each row and, under a separate role, the text to insert.
    // Attached to a plain text edit, the completer does not follow the typing by itself:
    // ShowCompletion opens it and RefreshCompletionPrefix updates it.
    fCompletionModel = new QStandardItemModel(this);
    fCompleter = new QCompleter(fCompletionModel, this);
    fCompleter->setWidget(mmoSource);
    fCompleter->setCaseSensitivity(Qt::CaseSensitive);
    fCompleter->setCompletionMode(QCompleter::PopupCompletion);
    fCompleter->setMaxVisibleItems(kCompletionRows);
    connect(fCompleter, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
            [this](const QModelIndex& aIndex) {
                RunReportingExceptions(
                    [&] { ApplyCompletion(aIndex.data(kCompletionInsertRole).toString()); });
            });
    mmoSource->fOnKeyFirst = [this](QKeyEvent* aEvent) { return CompletionKey(aEvent); };
    mmoSource->fOnKeyAfter = [this] { RefreshCompletionPrefix(); };
    mmoSource->fOnCtrlWheel = [this](int aDelta) {
        RunReportingExceptions([&] { SetTextSize(WheelTextSize(TextSize(), aDelta)); });
    };

    fHighlighter = new TLayoutSyntaxHighlighter(nullptr, mmoSource->document());

    // The caret label is refreshed by polling, so it follows every way the caret can move without
    // a call from each of them.
    tmrCaret = new QTimer(this);
    tmrCaret->setInterval(kCaretTimerInterval);
    connect(tmrCaret, &QTimer::timeout, this, [this] { UpdateCaretPosition(); });
    tmrCaret->start();

    // The activated signal comes from a choice by the user, so the setCurrentIndex calls in
    // Initialize and CompilerSyntaxChange do not start a switch of syntax.
    connect(cbCompilerSyntax, QOverload<int>::of(&QComboBox::activated), this,
            [this] { RunReportingExceptions([this] { CompilerSyntaxChange(); }); });
    connect(lbOutput, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* aItem) { RunReportingExceptions([&] { OutputDoubleClicked(aItem); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ApplySystemFontAndColor(this, 0);
    RestoreWindowPlacement(this, kCodeEditorPlacementKey, true);
}

TCodeEditorForm::~TCodeEditorForm() {
    tmrCaret->stop();
    // An exception must not leave a destructor, so a failure to store the placement ends as a
    // warning and the remaining clean-up still runs.
    try {
        StoreWindowPlacement(this, kCodeEditorPlacementKey, true);
    } catch (const std::exception& e) {
        qWarning("code editor placement: %s", e.what());
    }
    if (fFontManager != nullptr) {
        fFontManager->MutableAppSettings().OpenTypeCompilerType = static_cast<int32_t>(fCompilerType);
    }
    // The highlighter points at the language highlighters, which go before the document does.
    delete fHighlighter;
    fHighlighter = nullptr;
    // A compiled set nobody has taken goes to the collector. A lookup still held in fLookupOutput
    // is removed from the feature set by its deleter when the members are destroyed, so the
    // feature set has to outlive this form.
    if (fFeatureSetOutput != nullptr) {
        TGarbageCollector::Collect(std::move(fFeatureSetOutput));
    }
}

QAction* TCodeEditorForm::AddAction(const char* aName, const QString& aCaption, TCodeEditorCommand aCommand,
                                    std::function<void()> aHandler) {
    // Builds on the overload without a command and adds the shortcut. The action is also added to
    // the form itself, so its key works even for commands that have no toolbar button.
    QAction* action = AddAction(aName, aCaption, std::move(aHandler));
    action->setShortcut(QKeySequence(ToQString(CodeEditorShortcut(aCommand))));
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
}

QAction* TCodeEditorForm::AddAction(const char* aName, const QString& aCaption,
                                    std::function<void()> aHandler) {
    auto* action = new QAction(aCaption, this);
    action->setObjectName(QString::fromLatin1(aName));
    // An empty handler leaves the action unconnected; the checkable ones use this, as RunCompiler
    // simply reads their state. Other handlers are wrapped so that an exception is reported
    // instead of passing into Qt's event loop.
    if (aHandler) {
        connect(action, &QAction::triggered, this,
                [handler = std::move(aHandler)] { RunReportingExceptions([&] { handler(); }); });
    }
    return action;
}

// The order matters. The stored syntax is read first so that the file name can replace it, the
// combo box is set when the syntax is final, and the settings are loaded before ApplySettings uses
// them.
void TCodeEditorForm::Initialize() {
    if (fFontManager != nullptr) {
        fCompilerType =
            CompilerTypeOfSetting(fFontManager->AppSettings().OpenTypeCompilerType, fCompilerType);
    }
    CodeEditorSearchState().TextAtCaret = true;
    if (!fFilename.empty()) {
        LoadStringListUTF8(fActiveScript, fFilename);
        CompilerTypeOfFileName(fFilename, fCompilerType);
        // A file's language cannot be changed.
        acCompilerSyntax->setVisible(false);
    }
    cbCompilerSyntax->setCurrentIndex(static_cast<int>(fCompilerType));
    LoadSettings();
    ApplySettings();
    LoadSource();
    FillCompletionList();
    // The search text can be left over from an earlier search, in which case Find Next and Find
    // Previous work without opening the dialog first.
    const bool searchText = !CodeEditorSearchState().SearchText.empty();
    acFindNext->setEnabled(searchText);
    acFindPrevious->setEnabled(searchText);
}

void TCodeEditorForm::LoadSettings() {
    if (fFontManager != nullptr) {
        fCodeSettings->LoadFromSettings(fFontManager->AppSettings());
    } else {
        fCodeSettings->LoadFromText({});
    }
}

// With a file name the text comes from the file that Initialize has read; otherwise it is
// generated from the feature set, or for the active lookup if there is one, in the current syntax.
// What the editor held before is replaced.
void TCodeEditorForm::LoadSource() {
    std::u16string text;
    if (!fFilename.empty()) {
        text = fActiveScript.Text();
    } else {
        TFontContainer* font = fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;
        text = ModelSourceText(fCompilerType, fFeatureSet, font, fActiveLookup);
    }
    mmoSource->setPlainText(EditorTextOf(text));
    // Marks the loaded text as the unmodified state. CompilerSyntaxChange checks this flag to ask
    // its question only when there are edits to lose.
    mmoSource->document()->setModified(false);
    setWindowTitle(ToQString(CodeEditorCaption(fCompilerType)));
    AssignHighlighter();
}

void TCodeEditorForm::AssignHighlighter() {
    TSynLayoutHighlighter* highlighter = nullptr;
    switch (fCompilerType) {
    case TOpenTypeCompilerType::dcOTLFD:
        highlighter = fOTLFDSyn.get();
        break;
    case TOpenTypeCompilerType::dcFEA:
        highlighter = fFEASyn.get();
        break;
    case TOpenTypeCompilerType::dcVOLT:
        highlighter = fVOLTSyn.get();
        break;
    }
    // The language highlighters belong to the form and are merely pointed at here, so switching
    // between them does not build anything new.
    fHighlighter->SetHighlighter(highlighter);
}

void TCodeEditorForm::CompilerSyntaxChange() {
    const int chosen = cbCompilerSyntax->currentIndex();
    // The combo box already shows the new choice at this point while fCompilerType still holds the
    // old one. That difference detects a real change, and it lets a No put the box back to the old
    // row.
    if (chosen < 0 || chosen == static_cast<int>(fCompilerType)) {
        return;
    }
    if (mmoSource->document()->isModified() &&
        ShowMessageDialog(kSwitchSyntaxQuestion, TMsgDlgType::mtConfirmation,
                          TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0) != mrYes) {
        cbCompilerSyntax->setCurrentIndex(static_cast<int>(fCompilerType));
        return;
    }
    fCompilerType = static_cast<TOpenTypeCompilerType>(chosen);
    LoadSource();
}

void TCodeEditorForm::ApplySettings() {
    const TOpenTypeFeatureEditorSettings& settings = *fCodeSettings;
    mmoSource->SetShowLineNumbers(settings.fShowLineNumbers);
    mmoSource->setLineWrapMode(settings.fUseLineWrapping ? QPlainTextEdit::WidgetWidth
                                                         : QPlainTextEdit::NoWrap);
    QFont editorFont(ToQString(settings.fEditorFont.Name));
    editorFont.setStyleHint(QFont::TypeWriter);
    editorFont.setFixedPitch(true);
    // A size of zero or less is not passed on; the font then keeps its default size.
    if (settings.fEditorFont.Size > 0) {
        editorFont.setPointSize(settings.fEditorFont.Size);
    }
    mmoSource->setFont(editorFont);
    // The tab stop is a pixel distance that does not follow the font, so it has to be set again
    // with each new font or size. With spaces 8 pixels wide, a tab reaches 16 pixels.
    mmoSource->setTabStopDistance(2 * QFontMetricsF(editorFont).horizontalAdvance(QLatin1Char(' ')));
    QPalette palette = mmoSource->palette();
    palette.setColor(QPalette::Text, QColorOf(settings.fEditorForeColor));
    palette.setColor(QPalette::Base, QColorOf(settings.fEditorBackColor));
    mmoSource->setPalette(palette);
    QPalette outputPalette = lbOutput->palette();
    outputPalette.setColor(QPalette::Text, QColorOf(settings.fEditorForeColor));
    outputPalette.setColor(QPalette::Base, QColorOf(settings.fEditorBackColor));
    lbOutput->setPalette(outputPalette);
    mmoSource->SetGutterColors(QColorOf(settings.fLineForeColor), QColorOf(settings.fLineBackColor));
}

int32_t TCodeEditorForm::TextSize() const {
    return fCodeSettings->fEditorFont.Size;
}

// AcceptsTextSize compares the old and the new value and can turn the change down. An accepted
// size is written to the application settings at once, then ApplySettings brings the font, the tab
// stops and the colours up to date.
void TCodeEditorForm::SetTextSize(int32_t aValue) {
    if (!AcceptsTextSize(TextSize(), aValue)) {
        return;
    }
    fCodeSettings->fEditorFont.Size = aValue;
    if (fFontManager != nullptr) {
        fCodeSettings->SaveToSettings(fFontManager->MutableAppSettings());
    }
    ApplySettings();
}

void TCodeEditorForm::ShowSettings() {
    const TCodeEditorSettingsDialog& dialog = SettingsDialogHook();
    if (!dialog) {
        return;
    }
    // The dialog works on a copy, so when it returns false the settings in use are untouched.
    TOpenTypeFeatureEditorSettings chosen;
    chosen.Assign(*fCodeSettings);
    if (dialog(this, chosen)) {
        fCodeSettings->Assign(chosen);
        ApplySettings();
    }
}

// ---- compiling

void TCodeEditorForm::ClearOutput() {
    // The log and the list are cleared together because row n of the list belongs to entry n of
    // the log; OutputDoubleClicked looks up positions by row.
    fOutputLog.Clear();
    lbOutput->clear();
}

// An active lookup limits the run to that lookup; without one the whole script is compiled.
// SyntaxCheck makes the same choice.
bool TCodeEditorForm::Compile() {
    return RunCompiler(fActiveLookup != nullptr ? TCompilerAction::caCompileLookup
                                                : TCompilerAction::caCompileScript,
                       fActiveLookup != nullptr ? u"Compiling lookup" : u"Compiling script");
}

bool TCodeEditorForm::SyntaxCheck() {
    return RunCompiler(fActiveLookup != nullptr ? TCompilerAction::caSyntaxCheckLookup
                                                : TCompilerAction::caSyntaxCheckScript,
                       fActiveLookup != nullptr ? u"Syntax check lookup" : u"Syntax check script");
}

// Runs one compile or check of the text now in the editor, behind a progress dialog. Output is
// kept only for a successful compile action, so a syntax check or a failed run leaves the result
// of an earlier compile in place. The messages, in contrast, always replace the earlier ones.
bool TCodeEditorForm::RunCompiler(TCompilerAction aAction, const std::u16string& aCaption) {
    ClearOutput();
    TFontContainer* font = fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;
    TOpenTypeCompilerThread thread(fFeatureSet, font);
    thread.fCompilerAction = aAction;
    thread.fCompilerType = fCompilerType;
    if (!fFilename.empty()) {
        thread.fFEAPath = FolderOf(fFilename);
    }
    thread.fScript = FromQString(mmoSource->toPlainText());
    thread.fOnMessage = [this](TCompilerMessageLevel aLevel, const std::u16string& aText, int32_t aLine,
                               int32_t aCol, const std::u16string& aFileName) {
        OutputMessage(aLevel, aText, aLine, aCol, aFileName);
    };
    thread.fUseGlyphIds = cbUseGlyphIds->isChecked();
    thread.fIgnoreUnknownGlyphs = acIgnoreUnknownGlyphs->isChecked();
    thread.fCaseSensitive = acCaseSensitive->isChecked();
    thread.fLookupInput = fActiveLookup;
    const TActionStatus status = RunWithProgressDialog(nullptr, thread, aCaption);
    // Whatever the run left in the working copy is owned here from now on, so a lookup that is not kept
    // leaves the set again.
    TCompiledLookup lookup(thread.fLookupOutput, TDeleteLookupFromSet{fFeatureSet});
    // The pointer now has a single owner. The thread object lives until the end of the method and
    // must not hold on to a lookup that may be gone by then.
    thread.fLookupOutput = nullptr;
    // Both have to agree: the run can end normally while the compiler itself reports that the
    // source did not compile.
    const bool succeeded = status.Succeeded() && thread.CompilerStatus() == TCompileStatus::csSucceeded;
    if (succeeded && aAction == TCompilerAction::caCompileLookup) {
        // The assignment disposes of the lookup kept from an earlier compile, which thereby leaves
        // the feature set, so repeated compiling does not pile up lookups there.
        fLookupOutput = std::move(lookup);
    } else if (succeeded && aAction == TCompilerAction::caCompileScript &&
               thread.fFeatureSetOutput != nullptr) {
        if (fFeatureSetOutput != nullptr) {
            TGarbageCollector::Collect(std::move(fFeatureSetOutput));
        }
        fFeatureSetOutput = std::move(thread.fFeatureSetOutput);
        // The font edits belong to the feature set of the same run, so both are replaced together.
        fFontEditsOutput = std::move(thread.fFontEditsOutput);
    }
    // Picks up what was not kept, such as the set built by a check or a failed run. After the move
    // above the thread's pointer is null, so a kept set is not collected here.
    if (thread.fFeatureSetOutput != nullptr) {
        TGarbageCollector::Collect(std::move(thread.fFeatureSetOutput));
    }
    return succeeded;
}

// Ownership ends here without running the deleter: the lookup stays in the feature set and the
// form will not remove it any more. A second call returns null.
TAbstractFeatureSetLookup* TCodeEditorForm::TakeLookupOutput() {
    return fLookupOutput.release();
}

// Leaves fFeatureSetOutput null, so the destructor has nothing to collect. It returns null if no
// script was compiled successfully.
std::unique_ptr<TOpenTypeFeatureSet> TCodeEditorForm::TakeFeatureSetOutput() {
    return std::move(fFeatureSetOutput);
}

std::vector<TOpenTypeCompiler::TLanguageCompiler::TFontEdit> TCodeEditorForm::TakeFontEditsOutput() {
    return std::move(fFontEditsOutput);
}

// OK compiles again even after a successful Compile, because the text may have been edited since
// and the output must match it. If the compile fails or throws, the window stays open with the
// output on view. Other results, such as Cancel, close without compiling.
void TCodeEditorForm::done(int aResult) {
    if (aResult == mrOk) {
        bool compiled = false;
        try {
            compiled = Compile();
        } catch (const std::exception& e) {
            TExceptionHandler::HandleApplicationException(nullptr, e);
        }
        if (!compiled) {
            ShowMessageDialog(kCompileFailed, TMsgDlgType::mtCustom, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
            return;
        }
    }
    TZtBaseForm<QDialog>::done(aResult);
}

void TCodeEditorForm::OutputMessage(TCompilerMessageLevel aLevel, const std::u16string& aText, int32_t aLine,
                                    int32_t aCol, const std::u16string& aFileName) {
    const TCompilerOutputLog::TAdded added = fOutputLog.Add(aLevel, aText, aLine, aCol, aFileName);
    auto* item = new QListWidgetItem(ToQString(added.Text), lbOutput);
    // The log decides which message moves the caret; when it sets JumpTo, the entry must carry a
    // position, as it is dereferenced directly.
    if (added.JumpTo) {
        JumpToPosition(added.Position->fLine, added.Position->fCol);
    }
    lbOutput->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void TCodeEditorForm::OutputDoubleClicked(QListWidgetItem* aItem) {
    const TLineColItem* position = fOutputLog.Position(lbOutput->row(aItem));
    // Messages that carry no position give null, and a double click on them does nothing.
    if (position != nullptr) {
        JumpToPosition(position->fLine, position->fCol);
    }
}

void TCodeEditorForm::JumpToPosition(int32_t aLine, int32_t aCol) {
    QTextDocument* document = mmoSource->document();
    QTextBlock block = document->findBlockByNumber(std::max(0, aLine - 1));
    if (!block.isValid()) {
        block = document->lastBlock();
    }
    QTextCursor cursor(block);
    // The length of a block includes its paragraph separator, hence the minus one. On a line
    // "abcd" the length is 5, so column 10 is clamped from 9 to 4 and the caret lands behind the
    // d.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                        std::clamp(aCol - 1, 0, std::max(0, block.length() - 1)));
    mmoSource->setFocus();
    mmoSource->setTextCursor(cursor);
    mmoSource->centerCursor();
}

// The reverse of JumpToPosition, counting from 1. A tab counts as one column, however wide it is
// drawn.
void TCodeEditorForm::CaretPosition(int32_t& aLine, int32_t& aCol) const {
    const QTextCursor cursor = mmoSource->textCursor();
    aLine = cursor.blockNumber() + 1;
    aCol = cursor.positionInBlock() + 1;
}

void TCodeEditorForm::UpdateCaretPosition() {
    int32_t line = 0;
    int32_t col = 0;
    CaretPosition(line, col);
    const QString text = ToQString(CaretPositionText(line, col));
    // The timer fires 25 times a second; comparing first avoids repainting the label while the
    // caret rests.
    if (lblCaretPosition->text() != text) {
        lblCaretPosition->setText(text);
    }
}

void TCodeEditorForm::CopyOutputToClipboard() {
    QGuiApplication::clipboard()->setText(ToQString(fOutputLog.Text()));
}

// ---- completion

void TCodeEditorForm::FillCompletionList() {
    TFontContainer* fontContainer = fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;
    fCompletionEntries = CompletionEntries(fontContainer, fFeatureSet);
    fCompletionModel->clear();
    for (const TCompletionEntry& entry : fCompletionEntries) {
        auto* item = new QStandardItem(ToQString(entry.Display));
        // Both ways of accepting an entry, through the completer and through an end character,
        // read this role, so the row can show more than the text it inserts.
        item->setData(ToQString(entry.Insert), kCompletionInsertRole);
        item->setEditable(false);
        fCompletionModel->appendRow(item);
    }
    fCompleter->popup()->setFont(font());
}

// Walks back from the caret to the nearest break character or the start of the line, and returns
// the start as a position in the document. If the line begins at 100 and reads "sub a.al" with the
// caret behind it, the result is "a.al" and aStart is 104.
QString TCodeEditorForm::WordBeforeCaret(int& aStart) const {
    const QTextCursor cursor = mmoSource->textCursor();
    const QString text = cursor.block().text();
    const int caret = cursor.positionInBlock();
    int start = caret;
    while (start > 0 && IsCompletionWordChar(text.at(start - 1))) {
        --start;
    }
    aStart = cursor.block().position() + start;
    return text.mid(start, caret - start);
}

void TCodeEditorForm::ShowCompletion() {
    int start = 0;
    fCompleter->setCompletionPrefix(WordBeforeCaret(start));
    QRect rect = mmoSource->cursorRect();
    rect.setWidth(ScaleFrom96DPI(kCompletionWidth, logicalDpiX()));
    fCompleter->complete(rect);
    // The first row is made current so that Enter or an end character accepts it without an arrow
    // key being pressed. The prefix has to be set before, because it decides which rows there are.
    fCompleter->popup()->setCurrentIndex(fCompleter->completionModel()->index(0, 0));
}

void TCodeEditorForm::ApplyCompletion(const QString& aInsert) {
    if (aInsert.isEmpty()) {
        return;
    }
    int start = 0;
    WordBeforeCaret(start);
    QTextCursor cursor = mmoSource->textCursor();
    // With no selection the anchor stays at the caret while the position moves back to the start
    // of the word, so insertText replaces the typed part. Text behind the caret is left alone.
    cursor.setPosition(start, QTextCursor::KeepAnchor);
    cursor.insertText(aInsert);
    mmoSource->setTextCursor(cursor);
    fCompleter->popup()->hide();
}

// Called before the editor handles a key; true means the editor must not see it. Ctrl+Space opens
// the list at any time, and the rest matters only while the list is showing.
bool TCodeEditorForm::CompletionKey(QKeyEvent* aEvent) {
    if (aEvent->key() == Qt::Key_Space && (aEvent->modifiers() & Qt::ControlModifier) != 0) {
        RunReportingExceptions([this] { ShowCompletion(); });
        return true;
    }
    if (!fCompleter->popup()->isVisible()) {
        return false;
    }
    switch (aEvent->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The list completes or closes itself.
        aEvent->ignore();
        return true;
    default:
        break;
    }
    const QString text = aEvent->text();
    // An end character accepts the current row and is then typed as usual, because the method
    // returns false and the editor inserts it behind the completed word.
    if (text.size() == 1 && ToQString(kCompletionEndCharacters).contains(text.at(0))) {
        const QModelIndex current = fCompleter->popup()->currentIndex();
        RunReportingExceptions([&] {
            if (current.isValid()) {
                ApplyCompletion(current.data(kCompletionInsertRole).toString());
            }
        });
        fCompleter->popup()->hide();
    }
    return false;
}

void TCodeEditorForm::RefreshCompletionPrefix() {
    if (!fCompleter->popup()->isVisible()) {
        return;
    }
    int start = 0;
    const QString prefix = WordBeforeCaret(start);
    // The selection returns to the first row only when the word has changed, so a key that leaves
    // the word as it was does not undo the user's choice in the list.
    if (prefix != fCompleter->completionPrefix()) {
        fCompleter->setCompletionPrefix(prefix);
        fCompleter->popup()->setCurrentIndex(fCompleter->completionModel()->index(0, 0));
    }
}

// ---- search and replace

void TCodeEditorForm::ShowFind() {
    auto dialog = CreateZtForm<TTextSearchDialog>(this);
    ExecuteSearchDialog(*dialog, false);
}

void TCodeEditorForm::ShowReplace() {
    auto dialog = CreateZtForm<TTextReplaceDialog>(this);
    // ExecuteSearchDialog sees the dialog through its base class, so the replace fields are filled
    // before it is called.
    dialog->SetReplaceText(CodeEditorSearchState().ReplaceText);
    dialog->SetReplaceTextHistory(CodeEditorSearchState().ReplaceTextHistory);
    ExecuteSearchDialog(*dialog, true);
}

void TCodeEditorForm::ExecuteSearchDialog(TTextSearchDialog& aDialog, bool aReplace) {
    TCodeEditorSearchState& state = CodeEditorSearchState();
    aDialog.SetSearchBackwards(state.Backwards);
    aDialog.SetSearchCaseSensitive(state.CaseSensitive);
    aDialog.SetSearchFromCursor(state.FromCursor);
    aDialog.SetSearchInSelectionOnly(state.SelectionOnly);
    aDialog.SetSearchWholeWords(state.WholeWords);
    aDialog.SetSearchRegularExpression(state.RegularExpression);
    std::u16string text = state.SearchText;
    if (state.TextAtCaret) {
        const QTextCursor cursor = mmoSource->textCursor();
        // Works on copies of the cursor, so finding the word and the ends of the selection does
        // not disturb the selection in the editor. Equal block numbers at both ends tell
        // InitialSearchText that the selection lies within one line.
        QTextCursor word = cursor;
        word.select(QTextCursor::WordUnderCursor);
        QTextCursor start = cursor;
        start.setPosition(cursor.selectionStart());
        QTextCursor end = cursor;
        end.setPosition(cursor.selectionEnd());
        text = InitialSearchText(FromQString(cursor.selectedText()), start.blockNumber() == end.blockNumber(),
                                 FromQString(word.selectedText()), state.SearchText);
    }
    aDialog.SetSearchText(text);
    aDialog.SetSearchTextHistory(state.SearchTextHistory);
    // The shared state is written only after the dialog is accepted; cancelling leaves the last
    // search as it was for Find Next.
    if (aDialog.exec() != QDialog::Accepted) {
        return;
    }
    state.Backwards = aDialog.SearchBackwards();
    state.CaseSensitive = aDialog.SearchCaseSensitive();
    state.FromCursor = aDialog.SearchFromCursor();
    state.SelectionOnly = aDialog.SearchInSelectionOnly();
    state.WholeWords = aDialog.SearchWholeWords();
    state.RegularExpression = aDialog.SearchRegularExpression();
    state.SearchText = aDialog.SearchText();
    state.SearchTextHistory = aDialog.SearchTextHistory();
    if (const auto* replace = dynamic_cast<const TTextReplaceDialog*>(&aDialog); replace != nullptr) {
        state.ReplaceText = replace->ReplaceText();
        state.ReplaceTextHistory = replace->ReplaceTextHistory();
    }
    // The first search obeys the option in the dialog. Afterwards the flag is set to true so that
    // Find Next goes on from the caret; with the option off it would otherwise start at the edge
    // of the document again and find the same match.
    fSearchFromCaret = state.FromCursor;
    const bool searchText = !state.SearchText.empty();
    acFindNext->setEnabled(searchText);
    acFindPrevious->setEnabled(searchText);
    if (searchText) {
        RunSearch(state.Backwards, aReplace);
        fSearchFromCaret = true;
    }
}

// Searches forward whatever direction was chosen in the dialog, as FindPrevious searches backward.
void TCodeEditorForm::FindNext() {
    RunSearch(false, false);
}

void TCodeEditorForm::FindPrevious() {
    RunSearch(true, false);
}

bool TCodeEditorForm::RunSearch(bool aBackwards, bool aReplace) {
    const TCodeEditorSearchState& state = CodeEditorSearchState();
    if (state.SearchText.empty()) {
        return false;
    }
    QTextDocument* document = mmoSource->document();
    QTextDocument::FindFlags flags;
    if (state.CaseSensitive) {
        flags |= QTextDocument::FindCaseSensitively;
    }
    if (state.WholeWords) {
        flags |= QTextDocument::FindWholeWords;
    }
    if (aBackwards) {
        flags |= QTextDocument::FindBackward;
    }
    QRegularExpression expression;
    if (state.RegularExpression) {
        expression.setPattern(ToQString(state.SearchText));
        if (!state.CaseSensitive) {
            expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        }
        // A pattern that cannot be parsed is reported here, before any search starts or the
        // editor's updates are switched off.
        if (!expression.isValid()) {
            ShowMessageDialog(FromQString(expression.errorString()), TMsgDlgType::mtError,
                              TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
            return false;
        }
    }
    const QString plain = ToQString(state.SearchText);
    const auto findFrom = [&](const QTextCursor& aFrom) {
        return state.RegularExpression ? document->find(expression, aFrom, flags)
                                       : document->find(plain, aFrom, flags);
    };

    QTextCursor current = mmoSource->textCursor();
    int rangeStart = 0;
    // The character count includes the final paragraph separator: a document holding "abc" counts
    // 4, and its text ends at position 3.
    int rangeEnd = document->characterCount() - 1;
    if (state.SelectionOnly && current.hasSelection()) {
        rangeStart = current.selectionStart();
        rangeEnd = current.selectionEnd();
    }
    QTextCursor from(document);
    if (fSearchFromCaret && !(state.SelectionOnly && current.hasSelection())) {
        // Starts beyond the current selection, seen in the search direction, so the match just
        // found is skipped. With positions 10 to 14 selected, a forward search starts at 14 and a
        // backward one at 10.
        from.setPosition(aBackwards ? current.selectionStart() : current.selectionEnd());
    } else {
        from.setPosition(aBackwards ? rangeEnd : rangeStart);
    }
    // Ends the replace loop as well as rejecting a single match: a null cursor means nothing was
    // found, and a match reaching over either limit does not count.
    const auto inRange = [&](const QTextCursor& aFound) {
        return !aFound.isNull() && aFound.selectionStart() >= rangeStart && aFound.selectionEnd() <= rangeEnd;
    };

    int found = 0;
    mmoSource->setUpdatesEnabled(false);
    if (!aReplace) {
        const QTextCursor match = findFrom(from);
        if (inRange(match)) {
            mmoSource->setTextCursor(match);
            found = 1;
        }
    } else {
        const QString replacement = ToQString(state.ReplaceText);
        QTextCursor edit(document);
        // Puts all replacements into one edit block, so a single Undo takes them back together.
        edit.beginEditBlock();
        for (QTextCursor match = findFrom(from); inRange(match); match = findFrom(from)) {
            // The length and the start must be read before insertText, which replaces the
            // selection and leaves the cursor behind the new text.
            const int length = match.selectionEnd() - match.selectionStart();
            const int start = match.selectionStart();
            match.insertText(replacement);
            // The end of the range moves with the text. Replacing three characters by six moves an
            // end at 50 to 53; without this, matches near the end of a selection would be missed,
            // or text behind it changed.
            rangeEnd += replacement.size() - length;
            ++found;
            // Going on behind the inserted text keeps the replacement from being searched again,
            // so replacing "a" with "aa" comes to an end.
            from = match;
            if (aBackwards) {
                // Going backward, the next search must start before the replaced text, not behind
                // it. At position 0 nothing is left to search.
                if (start == 0) {
                    break;
                }
                from.setPosition(start);
            } else if (length == 0) {
                // An empty match does not advance by itself.
                if (from.position() >= rangeEnd) {
                    break;
                }
                from.setPosition(from.position() + 1);
            }
        }
        edit.endEditBlock();
    }
    mmoSource->setUpdatesEnabled(true);
    if (found == 0) {
        ShowMessageDialog(Format(u"Search string '%s' not found.", {state.SearchText}),
                          TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
        // Removes the selection after the message and leaves the caret at the end of it that lies
        // in the search direction.
        QTextCursor collapsed = mmoSource->textCursor();
        collapsed.setPosition(aBackwards ? collapsed.selectionStart() : collapsed.selectionEnd());
        mmoSource->setTextCursor(collapsed);
        return false;
    }
    mmoSource->ensureCursorVisible();
    return true;
}

} // namespace qm
