#include "ui/overview/font_overview.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "foundation/undo_history.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

constexpr TSnippetRec kSaveChanges{u"Frames.FrameFont.SaveChanges",
                                   u"Do you want to save changes you made to project \u201c%s\u201d?"};

// The project's name; before the project has a file, the font file's name without its folder.
std::u16string DocumentName(const TTrueTypeFontManager& aManager) {
    const TQuillmoorProject* project = aManager.Project();
    std::u16string name = project != nullptr ? project->Name() : std::u16string();
    if (name.empty()) {
        name = aManager.Filename();
        const size_t slash = name.find_last_of(u"/\\");
        if (slash != std::u16string::npos) {
            name.erase(0, slash + 1);
        }
    }
    return name;
}

// The name the question shows: a project opened from a font file is named without the extension.
std::u16string ProjectNameForQuestion(const TTrueTypeFontManager& aManager) {
    const TQuillmoorProject* project = aManager.Project();
    std::u16string name = DocumentName(aManager);
    if (project != nullptr && project->State() == TQMProjectState::psProjectFromFont) {
        const size_t slash = name.find_last_of(u"/\\");
        const size_t dot = name.rfind(u'.');
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) {
            name.resize(dot);
        }
    }
    return name;
}

} // namespace

// The rows of the overview: glyph index and name, in the font's order.
class TGlyphRowsModel : public QAbstractListModel {
public:
    explicit TGlyphRowsModel(QObject* aParent) : QAbstractListModel(aParent) {}

    void SetFont(TFontContainer* aFont) {
        beginResetModel();
        fFont = aFont;
        endResetModel();
    }
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& aParent) const override {
        return aParent.isValid() || fFont == nullptr ? 0 : fFont->Count();
    }
    QVariant data(const QModelIndex& aIndex, int aRole) const override {
        if (fFont == nullptr || !aIndex.isValid() || aIndex.row() >= fFont->Count()) {
            return {};
        }
        if (aRole == Qt::DisplayRole) {
            const TGlyphContainer* glyph = fFont->Items(aIndex.row());
            return QStringLiteral("%1\t%2").arg(aIndex.row()).arg(ToQString(glyph->Name()));
        }
        return {};
    }

private:
    TFontContainer* fFont = nullptr;
};

TFrameFont::TFrameFont(QWidget* aParent) : TZtBaseFrame(aParent) {
    setObjectName(QStringLiteral("FrameFont"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fGlyphListView = new QListView(this);
    fGlyphListView->setObjectName(QStringLiteral("fGlyphListView"));
    fGlyphListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fGlyphListView->setUniformItemSizes(true);
    fGlyphListView->setLayoutMode(QListView::Batched);
    fModel = new TGlyphRowsModel(this);
    fGlyphListView->setModel(fModel);
    layout->addWidget(fGlyphListView);
    QObject::connect(fGlyphListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { SelectionFromView(); });
}

TFrameFont::~TFrameFont() {
    if (fFontManager != nullptr && fFontManager->FontContainer() != nullptr) {
        fFontManager->FontContainer()->Events()->RemoveListener(this);
    }
}

void TFrameFont::SetFontManager(TTrueTypeFontManager* aFontManager) {
    if (fFontManager != nullptr && fFontManager->FontContainer() != nullptr) {
        fFontManager->FontContainer()->Events()->RemoveListener(this);
    }
    fFontManager = aFontManager;
    fModel->SetFont(fFontManager != nullptr ? fFontManager->FontContainer() : nullptr);
    if (fFontManager != nullptr && fFontManager->FontContainer() != nullptr) {
        fFontManager->FontContainer()->Events()->AddListener(this);
    }
}

void TFrameFont::Initialize() {
    fModel->Reset();
    SelectionToView();
    InvalidateCaption();
}

bool TFrameFont::Modified() const {
    if (fFontManager == nullptr) {
        return false;
    }
    const TQuillmoorProject* project = fFontManager->Project();
    const TztcUndoRedoRepeatStreamer* history = fFontManager->UndoRedoRepeat();
    return (project != nullptr && project->IsDirty()) || (history != nullptr && history->Modified());
}

bool TFrameFont::CheckFormClose(bool aForce) {
    bool answer = true;
    if (fFontManager != nullptr && Modified()) {
        const std::u16string question = FormatSnippet(kSaveChanges, {ProjectNameForQuestion(*fFontManager)});
        const TMsgDlgButtons buttons =
            aForce ? TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}
                   : TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
        const TModalResult result = ShowMessageDialog(question, TMsgDlgType::mtConfirmation, buttons, 0);
        if (result == mrYes) {
            answer = fSaveToProject ? fSaveToProject(*this, false) : false;
        } else if (result == mrNo) {
            answer = true;
        } else {
            answer = false;
        }
        if (aForce) {
            answer = true;
        }
    }
    fAvailable = !answer;
    return answer;
}

void TFrameFont::PerformUndo(int32_t aCount) {
    if (fFontManager != nullptr) {
        fFontManager->PerformUndo(aCount);
        SelectionToView();
        InvalidateFontModified();
    }
}

void TFrameFont::PerformRedo(int32_t aCount) {
    if (fFontManager != nullptr) {
        fFontManager->PerformRedo(aCount);
        SelectionToView();
        InvalidateFontModified();
    }
}

void TFrameFont::InvalidateCaption() {
    std::u16string caption;
    if (fFontManager != nullptr) {
        caption = DocumentName(*fFontManager);
        if (fFontManager->FontContainer() != nullptr) {
            const std::u16string display = fFontManager->FontContainer()->DisplayName();
            if (!display.empty()) {
                caption += u" - ";
                caption += display;
            }
        }
    }
    fCaption = caption;
    if (fCaptionChanged) {
        fCaptionChanged(*this);
    }
}

void TFrameFont::InvalidateFontModified() {
    if (fCaptionChanged) {
        fCaptionChanged(*this);
    }
}

void TFrameFont::UpdateTheOverview() {
    fGlyphListView->viewport()->update();
}

bool TFrameFont::IsLastGlyph(int32_t aGlyphIndex) const {
    const TFontContainer* font = fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;
    return font == nullptr || aGlyphIndex >= font->Count() - 1;
}

void TFrameFont::SelectGlyph(int32_t aGlyphIndex) {
    SelectRows({aGlyphIndex});
}

void TFrameFont::SelectRows(const std::vector<int32_t>& aRows) {
    QItemSelection selection;
    for (int32_t row : aRows) {
        const QModelIndex index = fModel->index(row);
        if (index.isValid()) {
            selection.select(index, index);
        }
    }
    fGlyphListView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!aRows.empty()) {
        fGlyphListView->scrollTo(fModel->index(aRows.front()));
    }
}

void TFrameFont::SelectAll() {
    fGlyphListView->selectAll();
}

void TFrameFont::DeselectSelection() {
    fGlyphListView->clearSelection();
}

void TFrameFont::Invert() {
    const int32_t count = fModel->rowCount(QModelIndex());
    if (count == 0) {
        return;
    }
    QItemSelection all(fModel->index(0), fModel->index(count - 1));
    fGlyphListView->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

void TFrameFont::Delete() {
    if (fFontManager == nullptr || fSelection == 0) {
        return;
    }
    fFontManager->DeleteSelectedGlyphs();
    fFontManager->SelectedGlyphList()->Clear();
    Refresh();
    fSelection = 0;
    if (fGlyphSelectionChanged) {
        fGlyphSelectionChanged();
    }
}

void TFrameFont::Cut() {
    if (fFontManager == nullptr || fSelection == 0) {
        return;
    }
    fFontManager->CutSelectedGlyphs();
    Refresh();
    if (fGlyphSelectionChanged) {
        fGlyphSelectionChanged();
    }
}

void TFrameFont::Copy() {
    if (fFontManager != nullptr && fSelection > 0) {
        fFontManager->CopySelectedGlyphs();
    }
}

void TFrameFont::Paste() {
    if (fFontManager == nullptr) {
        return;
    }
    fFontManager->PasteSelectedGlyphs(false);
    Refresh();
    if (fGlyphSelectionChanged) {
        fGlyphSelectionChanged();
    }
}

void TFrameFont::SelectionFromView() {
    if (fSyncingSelection || fFontManager == nullptr) {
        return;
    }
    TSelectedGlyphList* list = fFontManager->SelectedGlyphList();
    list->Clear();
    std::vector<int32_t> rows;
    for (const QModelIndex& index : fGlyphListView->selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    for (int32_t row : rows) {
        list->SetSelected(row, true);
    }
    fSelection = list->Count();
    if (fGlyphSelectionChanged) {
        fGlyphSelectionChanged();
    }
}

void TFrameFont::SelectionToView() {
    if (fFontManager == nullptr) {
        return;
    }
    fSyncingSelection = true;
    TSelectedGlyphList* list = fFontManager->SelectedGlyphList();
    QItemSelection selection;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const QModelIndex index = fModel->index(list->Items(i));
        if (index.isValid()) {
            selection.select(index, index);
        }
    }
    fGlyphListView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    fSyncingSelection = false;
    fSelection = list->Count();
}

void TFrameFont::Refresh() {
    ++fRefreshCount;
    fModel->Reset();
    SelectionToView();
}

void TFrameFont::BeginDispatch(TFontContainerEventManager*) {}

void TFrameFont::EndDispatch(TFontContainerEventManager*) {
    if (fRowsChanged) {
        fRowsChanged = false;
        Refresh();
        if (fOnFontChanged) {
            fOnFontChanged(TModelChanges{TModelChange::mcGlyph});
        }
    }
    InvalidateFontModified();
}

void TFrameFont::FontChanged(TFontContainerEventManager*, TFontChangeStates) {
    // A sort or a renumbering reorders the rows.
    fRowsChanged = true;
    InvalidateCaption();
}

void TFrameFont::GlyphsInserted(TFontContainerEventManager*, TGlyphListEx*) {
    fRowsChanged = true;
}

void TFrameFont::GlyphsChanged(TFontContainerEventManager*, TGlyphListEx*) {
    fRowsChanged = true;
}

void TFrameFont::GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx*) {
    fRowsChanged = true;
}

void TFrameFont::GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx*) {
    fRowsChanged = true;
}

void TFrameFont::GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx*) {
    if (fElementSelectionChanged) {
        fElementSelectionChanged();
    }
}

void TFrameFont::GlyphSyncSelection(TFontContainerEventManager*) {
    SelectionToView();
    if (fGlyphSelectionChanged) {
        fGlyphSelectionChanged();
    }
}

TDockPanelFont::TDockPanelFont(QWidget* aOwner) : QWidget(aOwner) {
    setObjectName(QStringLiteral("DockPanelFont"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TDockPanelFont::~TDockPanelFont() {
    // The frame stops listening before the manager and its font go.
    delete fFrameFont;
    fFrameFont = nullptr;
}

TFrameFont* TDockPanelFont::CreateFrameFont() {
    if (fFrameFont == nullptr) {
        fFrameFont = CreateZtFrame<TFrameFont>(this);
        layout()->addWidget(fFrameFont);
        if (fFontManager != nullptr) {
            fFrameFont->SetFontManager(fFontManager.get());
        }
    }
    return fFrameFont;
}

void TDockPanelFont::SetFontManager(std::unique_ptr<TTrueTypeFontManager> aFontManager) {
    if (fFrameFont != nullptr) {
        fFrameFont->SetFontManager(aFontManager.get());
    }
    fFontManager = std::move(aFontManager);
}

bool TDockPanelFont::CanClose(bool aForce) {
    return fFrameFont == nullptr || fFrameFont->CheckFormClose(aForce);
}

void TFontPanels::Remove(TDockPanelFont* aPanel) {
    fItems.erase(std::remove(fItems.begin(), fItems.end(), aPanel), fItems.end());
}

int32_t TFontPanels::IndexOf(const TDockPanelFont* aPanel) const {
    const auto it = std::find(fItems.begin(), fItems.end(), aPanel);
    return it == fItems.end() ? -1 : static_cast<int32_t>(it - fItems.begin());
}

TDockPanelFont* TFontPanels::FindByFrame(const TFrameFont* aFrame) const {
    for (TDockPanelFont* panel : fItems) {
        if (panel->FrameFont() == aFrame) {
            return panel;
        }
    }
    return nullptr;
}

TDockPanelFont* TFontPanels::FindByManager(const TTrueTypeFontManager* aManager) const {
    for (TDockPanelFont* panel : fItems) {
        if (panel->FontManager() == aManager) {
            return panel;
        }
    }
    return nullptr;
}

void TFontPanels::UpdateFrameFonts() const {
    for (TDockPanelFont* panel : fItems) {
        if (panel->FrameFont() != nullptr) {
            panel->FrameFont()->UpdateTheOverview();
        }
    }
}

void TFontPanels::UpdateFrameGlyphs() const {
    for (TDockPanelFont* panel : fItems) {
        if (panel->FrameFont() != nullptr) {
            panel->FrameFont()->InvalidateGlyphWindows();
        }
    }
}

void TFontPanels::InvalidateValidationIssues() const {}

} // namespace qm
