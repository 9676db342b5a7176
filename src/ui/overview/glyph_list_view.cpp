/*
 * Lays out, paints and operates a scrolling grid of glyph cells in captioned groups. The sorter
 * supplies groups and items; each notice from it runs Relayout, which flattens them into one row
 * list with the start index and top pixel of each group. Selection, focus, anchor, painting and
 * input all work on that flat index, so an index is good only until the next layout. Mouse and
 * keyboard end in ClickItem, which batches its selection changes into one callback. Zoom changes
 * go through UpdateCellSize, which measures the cells and lays out again. While Busy() holds,
 * painting repeats the last finished frame and presses, keys and wheel turns are swallowed.
 */
#include "ui/overview/glyph_list_view.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "fontdata/unicode/unicode_names.h"
#include "foundation/performance_manager.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/overview/glyph_cell_geometry.h"
#include "ui/overview/glyph_cell_painter.h"
#include "ui/shell/qt_text.h"
#include "variation/layer_instances.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QFocusEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_set>

namespace qm {

namespace {

// Qt's coordinates are logical: a screen of any density lays cells out at 96 pixels per inch.
constexpr int32_t kLogicalPixelsPerInch = 96;
// Font zoom stays within these limits whichever way it is set: SetFontZoomFactor and
// ChangeFontZoomKeepingCell both clamp to them.
constexpr int32_t kMinFontZoom = 12;
constexpr int32_t kMaxFontZoom = 128;
constexpr int32_t kDefaultFontZoom = 48;
// Applied to the UTF-16 length of the whole code point line of the hint, its label included.
constexpr size_t kMaxHintCodePoints = 512;

// The virtual-key codes the grid's own keys are stated in.
constexpr int32_t vkDigit0 = 48;
constexpr int32_t vkNumpad0 = 96;
constexpr int32_t vkAdd = 107;
constexpr int32_t vkSubtract = 109;
constexpr int32_t vkOemPlus = 187;
constexpr int32_t vkOemMinus = 189;

// One pair of the lookup that VirtualKeyOfQtKey falls back on after its ranges of digits, letters
// and function keys. Several Qt keys may share one code, as plus and equal do.
struct TKeyEntry {
    int QtKey;
    int32_t VirtualKey;
};

// Keys whose code is not their Latin letter or digit; the numeric pad's own codes come from aKeypad.
constexpr TKeyEntry kKeyTable[] = {
    {Qt::Key_Backspace, 8},      {Qt::Key_Tab, 9},
    {Qt::Key_Return, 13},        {Qt::Key_Enter, 13},
    {Qt::Key_Escape, 27},        {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},        {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},           {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},          {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},         {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},        {Qt::Key_Delete, 46},
    {Qt::Key_Plus, vkOemPlus},   {Qt::Key_Equal, vkOemPlus},
    {Qt::Key_Minus, vkOemMinus}, {Qt::Key_Underscore, vkOemMinus},
    {Qt::Key_Comma, 188},        {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},
};

// Runs a callback of the owner and logs what it throws. The callers sit inside Qt event handlers,
// and Qt does not support exceptions passing through its event delivery. An unset callback is
// skipped.
void SafeCall(const std::function<void()>& aCall) {
    if (!aCall) {
        return;
    }
    try {
        aCall();
    } catch (const std::exception& e) {
        qWarning("glyph grid: %s", e.what());
    } catch (...) {
        qWarning("glyph grid: unknown failure");
    }
}

} // namespace

int32_t VirtualKeyOfQtKey(int aKey, bool aKeypad) {
    // The pad is tested first, because Qt reports the same key value for both places and only the
    // modifier tells them apart: a 5 on the pad gives 96 + 5 = 101, on the main row 48 + 5 = 53.
    // Pad keys without a case here, such as Enter, go on to the common tests below.
    if (aKeypad) {
        if (aKey >= Qt::Key_0 && aKey <= Qt::Key_9) {
            return vkNumpad0 + (aKey - Qt::Key_0);
        }
        if (aKey == Qt::Key_Plus) {
            return vkAdd;
        }
        if (aKey == Qt::Key_Minus) {
            return vkSubtract;
        }
        if (aKey == Qt::Key_Asterisk) {
            return 106;
        }
        if (aKey == Qt::Key_Slash) {
            return 111;
        }
    }
    if (aKey >= Qt::Key_0 && aKey <= Qt::Key_9) {
        return vkDigit0 + (aKey - Qt::Key_0);
    }
    if (aKey >= Qt::Key_A && aKey <= Qt::Key_Z) {
        return 65 + (aKey - Qt::Key_A);
    }
    if (aKey >= Qt::Key_F1 && aKey <= Qt::Key_F24) {
        return 112 + (aKey - Qt::Key_F1);
    }
    for (const TKeyEntry& entry : kKeyTable) {
        if (entry.QtKey == aKey) {
            return entry.VirtualKey;
        }
    }
    // Zero stands for a key without a code; it matches none of the zoom keys and is still passed
    // on to fOnKeyAction.
    return 0;
}

std::array<std::u16string, 6> GlyphHintLines(const TRow& aRow, bool aSymbol) {
    // Each line has a fixed place: name, block, description, glyph index, code points, and
    // category or notice. A line without a value stays empty instead of moving the others up.
    std::array<std::u16string, 6> lines;
    const TAbstractRowData& data = *aRow.RowData();
    const int32_t codePoint = data.CodePoint();
    lines[0] = aRow.Name();
    // A negative code point means the glyph has none, so block and description are left out. The
    // global tables are optional and tested before use.
    if (codePoint >= 0 && GlobalUnicodeBlocks != nullptr) {
        if (const TUnicodeBlock* block = GlobalUnicodeBlocks->GetUnicodeBlock(codePoint)) {
            lines[1] = block->BlockName;
        }
    }
    if (codePoint >= 0 && GlobalUnicodeNames != nullptr) {
        lines[2] = GlobalUnicodeNames->GetCharacterDescription(codePoint, aSymbol);
    }
    lines[3] = u"Index: " + IntToStr(aRow.GlyphIndex());
    std::u16string codePoints = data.CodePointsAsString();
    if (!codePoints.empty()) {
        codePoints = u"Code-point(s): " + codePoints;
        // A glyph may be mapped from many code points; the cut keeps the text to be measured and
        // elided short.
        if (codePoints.size() > kMaxHintCodePoints) {
            codePoints.resize(kMaxHintCodePoints);
        }
    }
    lines[4] = codePoints;
    TCharacterContainer* character = data.CharacterContainer();
    // The notice about an undefined character takes the place of the category, since both share
    // the last line.
    if (character != nullptr && character->IsUndefined()) {
        lines[5] = Format(u"Character %s is undefined.", {data.CodePointsAsString()});
    } else if (codePoint > 0 && GlobalUnicodeNames != nullptr) {
        lines[5] = GlobalUnicodeNames->GetCharacterGeneralCategory(codePoint, aSymbol);
    }
    return lines;
}

// ---- TGlyphListViewHintWindow

TGlyphListViewHintWindow::TGlyphListViewHintWindow(QWidget* aParent) : QWidget(aParent, Qt::ToolTip) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
}

void TGlyphListViewHintWindow::SetLines(const std::array<std::u16string, 6>& aLines) {
    fLines = aLines;
    const QFontMetrics metrics(font());
    // One height, measured on a sample with an ascender and a descender, serves all lines, so the
    // spacing does not change with the text.
    fLineHeight = metrics.boundingRect(QStringLiteral("Ty")).height();
    int32_t width = 0;
    for (const std::u16string& line : fLines) {
        width = std::max(width, static_cast<int32_t>(metrics.horizontalAdvance(ToQString(line))));
    }
    constexpr int32_t kMargin = 3;
    // The width follows the longest line with a margin on both sides and two pixels for the frame,
    // held between 200 and 800: a text of 100 pixels gives 108 and so 200, one of 900 gives 800
    // and is elided in paintEvent. The height leaves room for seven lines although six are drawn.
    resize(std::clamp(width + 2 * kMargin + 2, 200, 800), 7 * fLineHeight + 6);
    update();
}

void TGlyphListViewHintWindow::paintEvent(QPaintEvent* /*aEvent*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height, so
    // the frame is drawn one smaller to keep its right and bottom edges inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect area = rect().adjusted(3, 3, -3, -3);
    int32_t top = area.top();
    for (const std::u16string& line : fLines) {
        const QRect lineRect(area.left(), top, area.width(), fLineHeight);
        painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(ToQString(line), Qt::ElideRight, area.width()));
        top += fLineHeight;
    }
}

// ---- TGlyphListView

TGlyphListView::TGlyphListView(QWidget* aParent)
    : QAbstractScrollArea(aParent), fSorter(std::make_unique<TGlyphListViewSorter>()),
      fLayerInstance(std::make_unique<TBaseLayerInstance>()) {
    // The painter has to exist before ResetFontSize below, because UpdateCellSize works through
    // it.
    fPainter = std::make_unique<TGlyphListViewPainter>(*this);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // From here on each rebuild or sort of the sorter ends in a new layout of this grid.
    fSorter->fOnChange = [this] { SorterChanged(); };
    UpdateGroupHeaderHeight();
    ResetFontSize();
}

TGlyphListView::~TGlyphListView() {
    // The groups point at the rows: they go first.
    fSorter->SetResultSet(nullptr);
}

int32_t TGlyphListView::PixelsPerInch() const {
    return kLogicalPixelsPerInch;
}

void TGlyphListView::AssignFont(TFontContainer* aFontContainer) {
    fFontContainer = aFontContainer;
    // The grid works on its own layer instance, filled from the font's. Without a font or without
    // an instance in it, the previous values stay.
    if (aFontContainer != nullptr && aFontContainer->LayerInstance() != nullptr) {
        fLayerInstance->Assign(*aFontContainer->LayerInstance());
    }
    // The painter caches font-wide values between paints, so a new font has to make it read them
    // again.
    fPainter->SetFirstPaint();
    viewport()->update();
}

void TGlyphListView::SetResultSet(std::unique_ptr<TResultSet> aResultSet) {
    const TPerformanceTimerScope timer(u"TGlyphListView.init_and_cleanup");
    // Cells, the hot cell and the hint stand for rows of the old set: none survives it.
    fSelected.clear();
    // The count must be zero before the sorter reports back: SorterChanged asks SelectedItems,
    // which stops at the count and so never reads the flags just cleared.
    fSelectedCount = 0;
    fFocused = -1;
    fAnchor = -1;
    fHotItem = -1;
    fHotHint.clear();
    setToolTip(QString());
    // The sorter lets go of the old rows while they still exist, and its notice empties the
    // layout. Only then may the next line destroy the old result set; the other order would leave
    // groups pointing at freed rows.
    fSorter->SetResultSet(nullptr);
    fResultSet = std::move(aResultSet);
    if (fResultSet != nullptr) {
        const TPerformanceTimerScope refresh(u"SetResultSet.SorterRefresh");
        fSorter->SetResultSet(fResultSet.get());
    }
    // The font-wide values are read again by the first cell painted from the new set.
    fPainter->SetFirstPaint();
}

// ---- Layout

int32_t TGlyphListView::GroupItemCount(int32_t aGroup) const {
    return fSorter->Groups().Items(aGroup)->Items.Count();
}

int32_t TGlyphListView::GroupRows(int32_t aGroup) const {
    const int32_t count = GroupItemCount(aGroup);
    // Rounds up to whole rows: 10 items in 4 columns give (10 + 3) / 4 = 3 rows, and an empty
    // group gives 3 / 4 = 0. fColumns is at least 1 after each layout.
    return (count + fColumns - 1) / fColumns;
}

void TGlyphListView::SorterChanged() {
    // A new order puts other rows at the selected positions: selection, focus and anchor follow their rows.
    std::unordered_set<const TRow*> selected;
    for (int32_t i : SelectedItems()) {
        selected.insert(fLayoutRows[static_cast<size_t>(i)]);
    }
    // These pointers and the set above must be taken before Relayout, which replaces fLayoutRows
    // and so the meaning of every index. They are only compared afterwards, never followed.
    const TRow* focused = RowOf(fFocused);
    const TRow* anchor = RowOf(fAnchor);
    Relayout();
    // Relayout clears the flags only when the number of items changes. After a mere re-sort they
    // would still mark the old positions, so they are cleared here and set again row by row.
    std::fill(fSelected.begin(), fSelected.end(), false);
    fSelectedCount = 0;
    fFocused = -1;
    fAnchor = -1;
    for (int32_t i = 0; i < fItemCount; ++i) {
        const TRow* row = fLayoutRows[static_cast<size_t>(i)];
        // A row that is no longer in the layout simply loses its selection. The flags are written
        // directly, so the selection callback does not run for this carry-over.
        if (!selected.empty() && selected.contains(row)) {
            fSelected[static_cast<size_t>(i)] = true;
            ++fSelectedCount;
        }
        // Without a focused cell the pointer is null and matches no row, so fFocused stays -1; the
        // anchor test below works the same way.
        if (row == focused) {
            fFocused = i;
        }
        if (row == anchor) {
            fAnchor = i;
        }
    }
}

// Computes the whole layout from the sorter's groups, the viewport width and the cell size. It
// must run after a change to any of them, since hit tests, painting and scrolling read only its
// results.
void TGlyphListView::Relayout() {
    const auto& groups = fSorter->Groups();
    const int32_t width = std::max(1, viewport()->width());
    // Both limits keep the column count at 1 or more, because it is used as a divisor: a width of
    // 500 with cells of 60 gives 8 columns, and a viewport narrower than a cell still gives one.
    fColumns = std::max(1, width / std::max(1, fCellWidth));
    fGroupStart.assign(static_cast<size_t>(groups.Count()), 0);
    fGroupTop.assign(static_cast<size_t>(groups.Count()), 0);
    int32_t flat = 0;
    int32_t top = 0;
    for (int32_t g = 0; g < groups.Count(); ++g) {
        fGroupStart[static_cast<size_t>(g)] = flat;
        fGroupTop[static_cast<size_t>(g)] = top;
        flat += GroupItemCount(g);
        // With 8 columns, a header of 20 and cells 50 high, groups of 10 and 3 items get the
        // starts 0 and 10 and the tops 0 and 20 + 2 * 50 = 120; the content ends at 120 + 20 + 50
        // = 190.
        top += fHeaderHeight + GroupRows(g) * fCellHeight;
    }
    fItemCount = flat;
    fContentHeight = top;
    fLayoutRows.clear();
    fLayoutRows.reserve(static_cast<size_t>(flat));
    for (const TGlyphListViewGroup* group : groups.Vector()) {
        fLayoutRows.insert(fLayoutRows.end(), group->Items.Vector().begin(), group->Items.Vector().end());
    }
    // Flags for another number of items cannot be kept by position. Focus and anchor are pulled
    // back to the last item, which is -1 for an empty grid. With an unchanged count, as after a
    // resize, the selection stays.
    if (static_cast<int32_t>(fSelected.size()) != fItemCount) {
        fSelected.assign(static_cast<size_t>(fItemCount), false);
        fSelectedCount = 0;
        fFocused = std::min(fFocused, fItemCount - 1);
        fAnchor = std::min(fAnchor, fItemCount - 1);
    }
    QScrollBar* bar = verticalScrollBar();
    // The range ends where the last content pixel meets the bottom of the viewport. QScrollBar
    // pulls its value into the new range, so a shrinking layout never stays scrolled past its end.
    bar->setRange(0, std::max(0, fContentHeight - viewport()->height()));
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setSingleStep(std::max(1, fCellHeight / 2));
    viewport()->update();
}

int32_t TGlyphListView::FlatIndex(TGlyphCellRef aCell) const {
    // The item limit also rejects the blank places to the right of a group's last item, which
    // ItemAt can compute from a point.
    if (aCell.Group < 0 || aCell.Group >= GroupCount() || aCell.Item < 0 ||
        aCell.Item >= GroupItemCount(aCell.Group)) {
        return -1;
    }
    return fGroupStart[static_cast<size_t>(aCell.Group)] + aCell.Item;
}

TGlyphCellRef TGlyphListView::CellOf(int32_t aFlatIndex) const {
    if (aFlatIndex < 0 || aFlatIndex >= fItemCount) {
        return {};
    }
    // Finds the last group that starts at or before the index. With starts 0 and 10, index 9
    // belongs to group 0 and index 10 to group 1. The first start is 0, so the iterator is never
    // at the beginning and the group never -1.
    const auto it = std::upper_bound(fGroupStart.begin(), fGroupStart.end(), aFlatIndex);
    int32_t group = static_cast<int32_t>(it - fGroupStart.begin()) - 1;
    // Empty groups share their start with the next group: take the one that holds the cell.
    while (group < GroupCount() - 1 &&
           aFlatIndex - fGroupStart[static_cast<size_t>(group)] >= GroupItemCount(group)) {
        ++group;
    }
    return {group, aFlatIndex - fGroupStart[static_cast<size_t>(group)]};
}

TRow* TGlyphListView::RowOf(int32_t aFlatIndex) const {
    return aFlatIndex >= 0 && aFlatIndex < fItemCount ? fLayoutRows[static_cast<size_t>(aFlatIndex)]
                                                      : nullptr;
}

// Searches in layout order and returns the first match, or -1. The result holds only until the
// next layout.
int32_t TGlyphListView::FindGlyph(int32_t aGlyphIndex) const {
    for (int32_t i = 0; i < fItemCount; ++i) {
        if (RowOf(i)->GlyphIndex() == aGlyphIndex) {
            return i;
        }
    }
    return -1;
}

QRect TGlyphListView::ItemRect(int32_t aFlatIndex) const {
    const TGlyphCellRef cell = CellOf(aFlatIndex);
    if (!cell.Valid()) {
        return {};
    }
    // The rectangle is in viewport coordinates: the scroll position is taken off, so a cell above
    // the visible part has a negative top. With 8 columns, item 10 of a group lies in row 1,
    // column 2.
    const int32_t top = GroupTop(cell.Group) + fHeaderHeight + (cell.Item / fColumns) * fCellHeight -
                        verticalScrollBar()->value();
    return {(cell.Item % fColumns) * fCellWidth, top, fCellWidth, fCellHeight};
}

int32_t TGlyphListView::ItemAt(QPoint aPoint) const {
    if (aPoint.x() < 0 || aPoint.x() >= fColumns * fCellWidth || fItemCount == 0) {
        return -1;
    }
    // Group tops are content coordinates, so the scroll position is added back before the search.
    const int32_t y = aPoint.y() + verticalScrollBar()->value();
    const auto it = std::upper_bound(fGroupTop.begin(), fGroupTop.end(), y);
    if (it == fGroupTop.begin()) {
        return -1;
    }
    const int32_t group = static_cast<int32_t>(it - fGroupTop.begin()) - 1;
    const int32_t inGroup = y - GroupTop(group) - fHeaderHeight;
    // A point on a group header belongs to no cell.
    if (inGroup < 0) {
        return -1;
    }
    // Points below the last row, or right of the last item in it, give an item number past the
    // group's end, which FlatIndex turns into -1.
    const int32_t item = (inGroup / fCellHeight) * fColumns + aPoint.x() / fCellWidth;
    return FlatIndex({group, item});
}

int32_t TGlyphListView::ItemNear(QPoint aPoint) const {
    const int32_t item = ItemAt(aPoint);
    if (item >= 0) {
        return item;
    }
    const int32_t y = aPoint.y() + verticalScrollBar()->value();
    const auto it = std::upper_bound(fGroupTop.begin(), fGroupTop.end(), y);
    if (it == fGroupTop.begin()) {
        return -1;
    }
    const int32_t group = static_cast<int32_t>(it - fGroupTop.begin()) - 1;
    // A point on a header is moved down by one header height, which lands in the group's first
    // row. The result counts only if it still lies in the same group; an empty group must not
    // answer with a cell of the next one.
    const int32_t lower = ItemAt(QPoint(aPoint.x(), aPoint.y() + fHeaderHeight));
    return CellOf(lower).Group == group ? lower : -1;
}

std::pair<int32_t, int32_t> TGlyphListView::VisibleRange() const {
    int32_t first = -1;
    int32_t last = -1;
    const int32_t top = verticalScrollBar()->value();
    const int32_t bottom = top + viewport()->height();
    for (int32_t g = 0; g < GroupCount(); ++g) {
        const int32_t rowsTop = GroupTop(g) + fHeaderHeight;
        const int32_t rows = GroupRows(g);
        // The visible part is the half-open range from top to bottom, so rows that only touch an
        // edge are skipped, as are groups without rows.
        if (rows == 0 || rowsTop + rows * fCellHeight <= top || rowsTop >= bottom) {
            continue;
        }
        const int32_t firstRow = std::max(0, (top - rowsTop) / fCellHeight);
        // The last visible pixel is bottom - 1. With rows starting at 20, cells 50 high and a view
        // from 100 to 300, the rows run from 80 / 50 = 1 to 279 / 50 = 5. Rows that are only
        // partly visible count.
        const int32_t lastRow = std::min(rows - 1, (bottom - 1 - rowsTop) / fCellHeight);
        const int32_t start = fGroupStart[static_cast<size_t>(g)];
        if (first < 0) {
            first = start + firstRow * fColumns;
        }
        last = start + std::min(GroupItemCount(g) - 1, lastRow * fColumns + fColumns - 1);
    }
    return {first, last};
}

void TGlyphListView::UpdateCellSize() {
    fPainter->InvalidateCaptionHeight();
    const TGlyphCellSize size = CalcGlyphCellSize(PixelsPerInch(), fFontZoomFactor, fGridZoomFactor,
                                                  fCaptionsVisible ? fPainter->CaptionHeight() : 0);
    // Stored before the early return, so a grid zoom that leaves the cell size as it was still
    // counts as applied when SetFontZoomFactor compares the two factors.
    fLastGridZoomFactor = fGridZoomFactor;
    // The unrounded sizes are compared and kept; the rounded ones below are those that layout and
    // painting use.
    if (!CellSizeNeedsUpdate({fCellWidthF, fCellHeightF}, size)) {
        return;
    }
    fCellWidthF = size.Width;
    fCellHeightF = size.Height;
    fCellWidth = static_cast<int32_t>(std::lround(size.Width));
    // The height is a divisor in the hit test, the visible range and the page step, so it never
    // falls below 1.
    fCellHeight = std::max(1, static_cast<int32_t>(std::lround(size.Height)));
    fPainter->InvalidateGlobalHeight();
    Relayout();
    const std::vector<int32_t> selected = SelectedItems();
    // The old scroll position means nothing in the new layout, so the first selected cell, or else
    // the focused one, is brought to the top. This has to follow Relayout, which sets the new
    // scroll range and columns.
    const int32_t keep = selected.empty() ? fFocused : selected.front();
    if (keep >= 0) {
        verticalScrollBar()->setValue(ItemRect(keep).top() + verticalScrollBar()->value());
    }
}

void TGlyphListView::UpdateGroupHeaderHeight() {
    const int32_t textHeight = fontMetrics().boundingRect(ToQString(kGroupHeaderMeasureText)).height();
    fHeaderHeight = CalcGroupHeaderHeight(fShowGroupHeaders, textHeight);
    Relayout();
}

void TGlyphListView::resizeEvent(QResizeEvent* aEvent) {
    QAbstractScrollArea::resizeEvent(aEvent);
    // A new width can change the number of columns, and a new height changes the scroll range,
    // even when the cells stay the same size.
    Relayout();
}

void TGlyphListView::changeEvent(QEvent* aEvent) {
    QAbstractScrollArea::changeEvent(aEvent);
    if (aEvent->type() == QEvent::FontChange) {
        // Both heights depend on measured text. The header comes first, so that the layout made
        // for new cell sizes already uses it.
        UpdateGroupHeaderHeight();
        UpdateCellSize();
    }
}

// ---- Painting

void TGlyphListView::paintEvent(QPaintEvent* /*aEvent*/) {
    QPainter target(viewport());
    // Rows and fonts are left alone while busy: the last finished frame is shown again, or the
    // plain background if there is none yet.
    if (Busy()) {
        if (!fLastFrame.isNull()) {
            target.drawImage(QPoint(0, 0), fLastFrame);
        } else {
            target.fillRect(viewport()->rect(), palette().color(QPalette::Base));
        }
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize size = viewport()->size() * ratio;
    // The frame is kept in device pixels: a viewport of 800 x 600 at a ratio of 1.5 needs an image
    // of 1200 x 900. The ratio set on the image lets PaintCells go on in logical coordinates.
    if (fLastFrame.size() != size || fLastFrame.devicePixelRatio() != ratio) {
        fLastFrame = QImage(size, QImage::Format_ARGB32_Premultiplied);
        fLastFrame.setDevicePixelRatio(ratio);
    }
    {
        // The inner block ends this painter before the image is drawn to the viewport. The whole
        // visible part is rendered each time, whatever region the event names.
        QPainter painter(&fLastFrame);
        PaintCells(painter);
    }
    target.drawImage(QPoint(0, 0), fLastFrame);
}

void TGlyphListView::PaintCells(QPainter& painter) {
    try {
        const QPalette& colors = palette();
        // Covers the entire frame first, because a new QImage has undefined contents and a reused
        // one still holds the previous picture.
        painter.fillRect(viewport()->rect(), colors.color(QPalette::Base));
        const int32_t top = verticalScrollBar()->value();
        const int32_t bottom = top + viewport()->height();
        const bool focused = hasFocus();
        for (int32_t g = 0; g < GroupCount(); ++g) {
            const int32_t groupTop = GroupTop(g);
            const int32_t rows = GroupRows(g);
            const int32_t groupBottom = groupTop + fHeaderHeight + rows * fCellHeight;
            // Groups wholly above or below the viewport are skipped, which keeps the cost of a
            // paint tied to what is visible.
            if (groupBottom <= top || groupTop >= bottom) {
                continue;
            }
            if (fHeaderHeight > 0) {
                const QRect header(0, groupTop - top, viewport()->width() + 1, fHeaderHeight);
                painter.fillRect(header, colors.color(QPalette::Button));
                painter.setPen(colors.color(QPalette::Light));
                painter.drawLine(header.topLeft(), header.topRight());
                painter.setPen(colors.color(QPalette::Mid));
                painter.drawLine(header.bottomLeft(), header.bottomRight());
                QColor text = colors.color(QPalette::ButtonText);
                if (text == QColor(255, 255, 255)) {
                    text = QColor(254, 254, 254);
                }
                painter.setPen(text);
                painter.drawText(header.adjusted(6, 0, -6, 0),
                                 Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                                 ToQString(fSorter->Groups().Items(g)->Caption));
            }
            const int32_t rowsTop = groupTop + fHeaderHeight;
            const int32_t firstRow = std::max(0, (top - rowsTop) / fCellHeight);
            const int32_t lastRow = std::min(rows - 1, (bottom - 1 - rowsTop) / fCellHeight);
            const TGlyphListViewGroup& group = *fSorter->Groups().Items(g);
            for (int32_t row = firstRow; row <= lastRow; ++row) {
                for (int32_t col = 0; col < fColumns; ++col) {
                    const int32_t item = row * fColumns + col;
                    // The last row of a group may be partly filled; nothing is painted past its
                    // last item.
                    if (item >= group.Items.Count()) {
                        break;
                    }
                    const int32_t flat = fGroupStart[static_cast<size_t>(g)] + item;
                    const QRect cell(col * fCellWidth, rowsTop + row * fCellHeight - top, fCellWidth,
                                     fCellHeight);
                    TCellSelectionState state = TCellSelectionState::csNone;
                    if (fSelected[static_cast<size_t>(flat)]) {
                        state = focused ? TCellSelectionState::csFocused : TCellSelectionState::csUnfocused;
                    }
                    // The focus frame is asked for only while the grid has the keyboard focus,
                    // whereas a selected cell stays marked without it, in its unfocused state.
                    fPainter->PaintCell(painter, cell, *group.Items.Items(item), state,
                                        flat == fFocused && focused);
                }
            }
        }
    } catch (const std::exception& e) {
        // An exception ends this paint only. The cells drawn before it stay in the frame, which
        // paintEvent then shows as it is.
        qWarning("glyph grid paint: %s", e.what());
    } catch (...) {
        qWarning("glyph grid paint: unknown failure");
    }
}

void TGlyphListView::focusInEvent(QFocusEvent* aEvent) {
    QAbstractScrollArea::focusInEvent(aEvent);
    // Selected cells and the focus frame look different with and without keyboard focus, so the
    // whole view is painted again.
    viewport()->update();
}

void TGlyphListView::focusOutEvent(QFocusEvent* aEvent) {
    QAbstractScrollArea::focusOutEvent(aEvent);
    viewport()->update();
}

// ---- Selection

bool TGlyphListView::IsSelected(int32_t aFlatIndex) const {
    return aFlatIndex >= 0 && aFlatIndex < fItemCount && fSelected[static_cast<size_t>(aFlatIndex)];
}

std::vector<int32_t> TGlyphListView::SelectedItems() const {
    std::vector<int32_t> items;
    items.reserve(static_cast<size_t>(fSelectedCount));
    // Returns the indexes in ascending order and stops once fSelectedCount of them are found.
    // Flags and count must therefore change together, or the tail of the selection would be
    // missed.
    for (int32_t i = 0; i < fItemCount && static_cast<int32_t>(items.size()) < fSelectedCount; ++i) {
        if (fSelected[static_cast<size_t>(i)]) {
            items.push_back(i);
        }
    }
    return items;
}

void TGlyphListView::SetSelected(int32_t aFlatIndex, bool aValue) {
    // Setting the state a cell already has does nothing and reports nothing. This keeps the count
    // right and lets ClickItem run over all items while only real changes are noted.
    if (aFlatIndex < 0 || aFlatIndex >= fItemCount || fSelected[static_cast<size_t>(aFlatIndex)] == aValue) {
        return;
    }
    fSelected[static_cast<size_t>(aFlatIndex)] = aValue;
    fSelectedCount += aValue ? 1 : -1;
    viewport()->update(ItemRect(aFlatIndex));
    SelectionChanged();
}

void TGlyphListView::ClearSelection() {
    if (fSelectedCount == 0) {
        return;
    }
    std::fill(fSelected.begin(), fSelected.end(), false);
    fSelectedCount = 0;
    viewport()->update();
    SelectionChanged();
}

void TGlyphListView::SelectionChanged() {
    // Inside an update the change is only counted; EndUpdate then sends one callback for all of
    // them.
    if (fUpdateCount > 0) {
        ++fSelUpdateCount;
        return;
    }
    SafeCall(fOnItemSelectionsChanged);
}

void TGlyphListView::BeginUpdate() {
    // Only the outermost call resets the counter. A nested one must keep the changes noted so far.
    if (fUpdateCount == 0) {
        fSelUpdateCount = 0;
    }
    ++fUpdateCount;
    fPainter->SetFirstPaint();
}

void TGlyphListView::EndUpdate() {
    if (fUpdateCount == 0) {
        return;
    }
    // The counter is cleared before the callback, so a callback that changes the selection in an
    // update of its own starts from zero. An update without changes sends nothing.
    if (--fUpdateCount == 0 && fSelUpdateCount > 0) {
        fSelUpdateCount = 0;
        SafeCall(fOnItemSelectionsChanged);
    }
}

void TGlyphListView::SetFocusedItem(int32_t aFlatIndex) {
    // Index -1 is allowed and removes the focus. Selection and anchor are left as they are.
    if (aFlatIndex < -1 || aFlatIndex >= fItemCount || aFlatIndex == fFocused) {
        return;
    }
    if (fFocused >= 0) {
        // The old cell has to be marked for painting before fFocused moves on, or its frame would
        // stay on screen.
        viewport()->update(ItemRect(fFocused));
    }
    fFocused = aFlatIndex;
    if (fFocused >= 0) {
        ScrollNodeIntoView(fFocused);
        viewport()->update(ItemRect(fFocused));
    }
}

void TGlyphListView::SelectFirst() {
    if (fItemCount == 0) {
        return;
    }
    // The batch turns the clearing and the new selection into one callback. It is sent even if
    // cell 0 was the only one selected before, because both steps count as changes.
    BeginUpdate();
    ClearSelection();
    SetSelected(0, true);
    SetFocusedItem(0);
    fAnchor = 0;
    EndUpdate();
}

void TGlyphListView::ClickItem(int32_t aFlatIndex, bool aExtend, bool aToggle) {
    if (aFlatIndex < 0 || aFlatIndex >= fItemCount) {
        return;
    }
    BeginUpdate();
    // Toggling wins when both flags are set. The clicked cell becomes the anchor even if it was
    // just deselected.
    if (aToggle) {
        SetSelected(aFlatIndex, !IsSelected(aFlatIndex));
        fAnchor = aFlatIndex;
    } else if (aExtend && fAnchor >= 0) {
        // Selects exactly the range between anchor and cell: with the anchor at 3, a click on 7
        // selects 3 to 7 and drops the rest. The anchor does not move, so a following click on 1
        // gives 1 to 3.
        const int32_t from = std::min(fAnchor, aFlatIndex);
        const int32_t to = std::max(fAnchor, aFlatIndex);
        for (int32_t i = 0; i < fItemCount; ++i) {
            SetSelected(i, i >= from && i <= to);
        }
    } else {
        // Only the other cells are deselected. Clicking the one cell that is already selected
        // therefore changes nothing and sends no callback. SelectedItems returns a list of its
        // own, so the flags may change during the loop.
        for (int32_t i : SelectedItems()) {
            if (i != aFlatIndex) {
                SetSelected(i, false);
            }
        }
        SetSelected(aFlatIndex, true);
        fAnchor = aFlatIndex;
    }
    SetFocusedItem(aFlatIndex);
    EndUpdate();
}

void TGlyphListView::ScrollNodeIntoView(int32_t aFlatIndex) {
    // A negative index stands for the focused cell; if there is none either, the cell is invalid
    // and nothing scrolls.
    const int32_t index = aFlatIndex >= 0 ? aFlatIndex : fFocused;
    const TGlyphCellRef cell = CellOf(index);
    if (!cell.Valid()) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const QRect rect = ItemRect(index);
    if (rect.top() < 0) {
        bar->setValue(bar->value() + rect.top());
    } else if (rect.bottom() >= viewport()->height()) {
        // Scrolls just far enough. QRect::bottom() is the last pixel inside the rectangle, hence
        // the + 1: a cell reaching to pixel 429 in a viewport 400 high scrolls by 429 + 1 - 400 =
        // 30.
        bar->setValue(bar->value() + rect.bottom() + 1 - viewport()->height());
    }
    // A cell of the group's first row brings the header along when it is less than a cell away.
    if (cell.Item < fColumns && std::abs(bar->value() - GroupTop(cell.Group)) < fCellHeight) {
        bar->setValue(GroupTop(cell.Group));
    }
}

void TGlyphListView::ForceNodeIntoViewByPosition(int32_t aFlatIndex, TViewPosition aPosition,
                                                 int32_t aOffset) {
    if (aPosition != TViewPosition::vpTop) {
        throw Exception(u"ForceNodeIntoViewByPosition: Only \"top\" is supported for now");
    }
    const QRect rect = ItemRect(aFlatIndex);
    if (rect.isValid() && rect.intersects(viewport()->rect())) {
        // ItemRect is relative to the viewport, so adding its top to the scroll value moves the
        // cell to the upper edge. A positive aOffset scrolls further by that many pixels.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top() + aOffset);
    }
}

void TGlyphListView::SetActiveGroupIndex(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= GroupCount() || GroupItemCount(aIndex) == 0) {
        return;
    }
    verticalScrollBar()->setValue(GroupTop(aIndex));
    const int32_t first = fGroupStart[static_cast<size_t>(aIndex)];
    BeginUpdate();
    ClearSelection();
    SetSelected(first, true);
    // Set directly instead of through SetFocusedItem, whose scrolling could move the group's
    // header away from the top again. The full repaint below takes care of the focus frame.
    fFocused = first;
    fAnchor = first;
    viewport()->update();
    EndUpdate();
}

void TGlyphListView::MoveFocus(int32_t aTarget, bool aExtend) {
    // There must be at least one item: std::clamp needs its lower limit not to exceed the upper
    // one. The only caller here, keyPressEvent, tests this first.
    aTarget = std::clamp(aTarget, 0, fItemCount - 1);
    if (aExtend) {
        // Extending without an anchor starts at the focused cell, or at the first cell if nothing
        // has the focus.
        if (fAnchor < 0) {
            fAnchor = std::max(0, fFocused);
        }
        ClickItem(aTarget, true, false);
    } else {
        ClickItem(aTarget, false, false);
    }
}

// ---- Zoom

void TGlyphListView::SetGridZoomFactor(double aValue) {
    if (aValue != fGridZoomFactor) {
        // Only stores the factor. The cell size follows in SetFontZoomFactor, which notices the
        // pending change by comparing with fLastGridZoomFactor.
        fGridZoomFactor = aValue;
        viewport()->update();
    }
}

void TGlyphListView::SetFontZoomFactor(int32_t aValue) {
    // An unchanged font zoom is no reason to stop while a new grid zoom waits to be applied.
    if (aValue == fFontZoomFactor && fGridZoomFactor == fLastGridZoomFactor) {
        return;
    }
    fFontZoomFactor = std::clamp(aValue, kMinFontZoom, kMaxFontZoom);
    UpdateCellSize();
    viewport()->update();
}

void TGlyphListView::ChangeFontZoomKeepingCell(int32_t aValue) {
    aValue = std::clamp(aValue, kMinFontZoom, kMaxFontZoom);
    // Keeps the product of both factors constant: going from font zoom 48 to 64 at grid zoom 1.0
    // gives 1.0 * 48 / 64 = 0.75. The glyph grows while its cell is meant to stay the same.
    const double grid = fGridZoomFactor * fFontZoomFactor / aValue;
    if (grid >= 0.2 && grid <= 5) {
        // The grid factor goes first, since the font zoom call measures the cells with both. A
        // grid factor outside 0.2 .. 5 changes neither of them.
        SetGridZoomFactor(grid);
        SetFontZoomFactor(aValue);
    }
}

void TGlyphListView::DoZoomChanged() {
    if (fOnZoomChanged) {
        SafeCall([this] { fOnZoomChanged(*this); });
    }
}

void TGlyphListView::ZoomFont(TZoomAction aAction) {
    if (!fZoomEnabled) {
        return;
    }
    switch (aAction) {
    case TZoomAction::zaZoomIn:
        ChangeFontZoomKeepingCell(fFontZoomFactor + 1);
        break;
    case TZoomAction::zaZoomOut:
        ChangeFontZoomKeepingCell(fFontZoomFactor - 1);
        break;
    case TZoomAction::zaZoomReset:
        ResetFontSize();
        break;
    }
    DoZoomChanged();
}

void TGlyphListView::ZoomGrid(TZoomAction aAction) {
    if (!fZoomEnabled) {
        return;
    }
    switch (aAction) {
    case TZoomAction::zaZoomIn:
        // Here the grid factor stays as it is and only the font zoom moves by one step, so the
        // cells change size along with the glyphs.
        SetFontZoomFactor(fFontZoomFactor + 1);
        DoZoomChanged();
        break;
    case TZoomAction::zaZoomOut:
        SetFontZoomFactor(fFontZoomFactor - 1);
        DoZoomChanged();
        break;
    case TZoomAction::zaZoomReset:
        // ZoomFont sends the zoom notice itself, so this case does not send a second one.
        ZoomFont(TZoomAction::zaZoomReset);
        break;
    }
}

void TGlyphListView::ResetFontSize() {
    // The order matters: the grid factor is only stored, and the font zoom call that follows
    // applies both.
    SetGridZoomFactor(1.0);
    SetFontZoomFactor(kDefaultFontZoom);
}

// ---- What the cells show

void TGlyphListView::SetCaptionsVisible(bool aValue) {
    if (aValue != fCaptionsVisible) {
        fCaptionsVisible = aValue;
        // The caption strip is part of the cell height, so hiding or showing it needs a new layout
        // and not just a repaint.
        UpdateCellSize();
        viewport()->update();
    }
}

void TGlyphListView::SetShowGroupHeaders(bool aValue) {
    if (aValue != fShowGroupHeaders) {
        fShowGroupHeaders = aValue;
        UpdateGroupHeaderHeight();
    }
}

void TGlyphListView::SetCaptionType(TGlyphCaptionType aValue) {
    if (aValue != fCaptionType) {
        fCaptionType = aValue;
        viewport()->update();
    }
}

void TGlyphListView::SetAutoCaption(bool aValue) {
    if (aValue != fAutoCaption) {
        fAutoCaption = aValue;
        viewport()->update();
    }
}

bool TGlyphListView::ShowSamples() const {
    // A symbol font suppresses the samples without touching the stored setting, which counts again
    // for the next font.
    return fShowSamples && (fFontContainer == nullptr || !fFontContainer->IsSymbol());
}

void TGlyphListView::SetShowSamples(bool aValue) {
    if (aValue != fShowSamples) {
        fShowSamples = aValue;
        viewport()->update();
    }
}

void TGlyphListView::SetFilledOutlines(bool aValue) {
    if (aValue != fFilledOutlines) {
        fFilledOutlines = aValue;
        viewport()->update();
    }
}

void TGlyphListView::SetGlyphDrawMode(TGlyphDrawMode aValue) {
    if (aValue != fGlyphDrawMode) {
        fGlyphDrawMode = aValue;
        viewport()->update();
    }
}

void TGlyphListView::SetGlyphOutlineMode(TGlyphOutlineMode aValue) {
    if (aValue != fGlyphOutlineMode) {
        fGlyphOutlineMode = aValue;
        viewport()->update();
    }
}

void TGlyphListView::SetOpenContours(TOpenContours aValue) {
    // The two stroke variants need the outline mode that leaves contours open; any other value
    // goes back to winding. The mode follows this choice, so one set earlier through
    // SetGlyphOutlineMode is overwritten.
    if (aValue == TOpenContours::ocSingleStroke || aValue == TOpenContours::ocDoubleStroke) {
        SetGlyphOutlineMode(TGlyphOutlineMode::gomFMX_OpenContours);
    } else {
        fGlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
    }
    fPainter->SetOpenContours(aValue);
    viewport()->update();
}

void TGlyphListView::SetSampleFont(const std::u16string& aName) {
    fPainter->SetSampleFont(aName);
}

std::u16string TGlyphListView::GetCellCaption(const TRow& aRow) const {
    const TAbstractRowData& rowData = *aRow.RowData();
    const bool symbol = fFontContainer != nullptr && fFontContainer->IsSymbol();
    const auto index = [&aRow] {
        return aRow.GlyphIndex() < 0 ? std::u16string() : u"#" + IntToStr(aRow.GlyphIndex());
    };
    // A fixed caption type applies only while automatic captions are off. Names and descriptions
    // that are not available give an empty caption.
    if (!fAutoCaption) {
        switch (fCaptionType) {
        case TGlyphCaptionType::gctGlyphName:
            return aRow.Name();
        case TGlyphCaptionType::gctGlyphIndex:
            return index();
        case TGlyphCaptionType::gctCodePoint:
            return rowData.CodePointsAsString();
        case TGlyphCaptionType::gctUnicodeName:
            return GlobalUnicodeNames != nullptr && rowData.CodePoint() >= 0
                       ? GlobalUnicodeNames->GetCharacterDescription(rowData.CodePoint(), symbol)
                       : std::u16string();
        case TGlyphCaptionType::gctCharacter:
            return rowData.CodePointsAsChar(symbol);
        }
        return {};
    }
    // An automatic caption shows the value the grid is grouped by. The sort column decides only
    // when there is no grouping, so a grid grouped by width and sorted by name shows widths.
    switch (fSorter->GroupColumn()) {
    case TGroupColumn::gcDefaultGroup:
        return rowData.CodePointsAsString();
    case TGroupColumn::gcAdvanceWidth:
        return IntToStr(aRow.Width());
    case TGroupColumn::gcLeftSideBearing:
        return IntToStr(aRow.LSB());
    case TGroupColumn::gcRightSideBearing:
        return IntToStr(aRow.RSB());
    case TGroupColumn::gcNone:
        break;
    }
    switch (fSorter->SortColumn()) {
    case TSortColumn::scGlyphIndex:
        return index();
    case TSortColumn::scCodePoint:
        return rowData.CodePointsAsString();
    case TSortColumn::scGlyphName:
        return aRow.Name();
    case TSortColumn::scAdvanceWidth:
        return IntToStr(aRow.Width());
    case TSortColumn::scLeftSideBearing:
        return IntToStr(aRow.LSB());
    case TSortColumn::scRightSideBearing:
        return IntToStr(aRow.RSB());
    }
    return {};
}

// ---- Input

void TGlyphListView::mousePressEvent(QMouseEvent* aEvent) {
    if (Busy()) {
        aEvent->accept();
        return;
    }
    const Qt::MouseButton button = aEvent->button();
    if (button != Qt::LeftButton && button != Qt::RightButton) {
        QAbstractScrollArea::mousePressEvent(aEvent);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int32_t item = ItemAt(aEvent->position().toPoint());
    const Qt::KeyboardModifiers mods = aEvent->modifiers();
    // Each press starts without a pending drag; the branches below arm one only when a cell was
    // hit with the left button.
    fDragArmed = false;
    if (item < 0) {
        // A click beside the cells clears the selection, but not with Shift or Ctrl held, so a
        // near miss while extending a selection does not lose it.
        if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier))) {
            ClearSelection();
        }
        return;
    }
    // A right click on a selected cell keeps the selection for the context menu.
    if (button == Qt::RightButton && IsSelected(item) &&
        !(mods & (Qt::ShiftModifier | Qt::ControlModifier))) {
        SetFocusedItem(item);
        return;
    }
    if (button == Qt::LeftButton && IsSelected(item) && mods == Qt::NoModifier) {
        // A press on a selection may start a drag; the click selects only that cell at release.
        fDragArmed = true;
        fPressPos = aEvent->position().toPoint();
        SetFocusedItem(item);
        return;
    }
    ClickItem(item, (mods & Qt::ShiftModifier) != 0, (mods & Qt::ControlModifier) != 0);
    if (button == Qt::LeftButton) {
        fDragArmed = true;
        fPressPos = aEvent->position().toPoint();
    }
}

void TGlyphListView::mouseDoubleClickEvent(QMouseEvent* aEvent) {
    if (Busy() || aEvent->button() != Qt::LeftButton) {
        aEvent->accept();
        return;
    }
    fDragArmed = false;
    const int32_t item = ItemAt(aEvent->position().toPoint());
    if (item >= 0 && fOnItemDblClick) {
        SafeCall([this, item] { fOnItemDblClick(item); });
    }
}

void TGlyphListView::mouseReleaseEvent(QMouseEvent* aEvent) {
    if (fDragArmed && aEvent->button() == Qt::LeftButton) {
        const int32_t item = ItemAt(aEvent->position().toPoint());
        // The click put off by mousePressEvent: a plain release on the pressed cell, with no drag
        // in between, reduces a multiple selection to that cell. A started drag has already
        // cleared fDragArmed.
        if (item >= 0 && item == fFocused && fSelectedCount > 1 && aEvent->modifiers() == Qt::NoModifier) {
            ClickItem(item, false, false);
        }
    }
    fDragArmed = false;
    QAbstractScrollArea::mouseReleaseEvent(aEvent);
}

void TGlyphListView::mouseMoveEvent(QMouseEvent* aEvent) {
    if (Busy()) {
        fDragArmed = false;
        return;
    }
    const QPoint pos = aEvent->position().toPoint();
    // The pointer has to travel the platform's drag distance first, so a slightly shaky click does
    // not turn into a drag.
    if (fDragArmed && (aEvent->buttons() & Qt::LeftButton) &&
        (pos - fPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the call, because StartDrag blocks until the drop, and a later release
        // must not be taken for a click.
        fDragArmed = false;
        StartDrag();
        return;
    }
    const int32_t item = ItemAt(pos);
    // The hint is built only when the pointer enters another cell, not on each move. Outside the
    // cells the item is -1 and the text becomes empty.
    if (item != fHotItem) {
        fHotItem = item;
        TRow* row = RowOf(item);
        fHotHint = row != nullptr ? row->RowData()->GetHint(fLayerInstance->Layer()) : std::u16string();
        setToolTip(ToQString(fHotHint));
    }
    QAbstractScrollArea::mouseMoveEvent(aEvent);
}

bool TGlyphListView::viewportEvent(QEvent* aEvent) {
    if (aEvent->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(aEvent);
        TRow* row = RowOf(ItemAt(help->pos()));
        if (row == nullptr) {
            if (fHintWindow != nullptr) {
                fHintWindow->hide();
            }
            // Returning true ends the event here, so Qt does not show its own tooltip in addition
            // to the hint window.
            return true;
        }
        if (fHintWindow == nullptr) {
            // Created at the first hint and then reused. The grid is its parent, so Qt deletes it
            // together with the grid.
            fHintWindow = new TGlyphListViewHintWindow(this);
        }
        fHintWindow->SetLines(GlyphHintLines(*row, fFontContainer != nullptr && fFontContainer->IsSymbol()));
        fHintWindow->move(help->globalPos() + QPoint(12, 16));
        fHintWindow->show();
        return true;
    }
    if ((aEvent->type() == QEvent::Leave || aEvent->type() == QEvent::MouseButtonPress ||
         aEvent->type() == QEvent::Wheel) &&
        fHintWindow != nullptr) {
        // The window is only hidden; the event itself still goes to the base class below.
        fHintWindow->hide();
    }
    return QAbstractScrollArea::viewportEvent(aEvent);
}

void TGlyphListView::wheelEvent(QWheelEvent* aEvent) {
    if (Busy()) {
        aEvent->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = aEvent->modifiers();
    if (mods & Qt::ControlModifier) {
        const TZoomAction action =
            aEvent->angleDelta().y() > 0 ? TZoomAction::zaZoomIn : TZoomAction::zaZoomOut;
        // Ctrl alone zooms cells and glyphs together, Ctrl with Shift only the glyphs inside their
        // cells. Without Ctrl the base class scrolls.
        if (mods & Qt::ShiftModifier) {
            ZoomFont(action);
        } else {
            ZoomGrid(action);
        }
        aEvent->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(aEvent);
}

void TGlyphListView::keyPressEvent(QKeyEvent* aEvent) {
    if (Busy()) {
        aEvent->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = aEvent->modifiers();
    const int32_t key = VirtualKeyOfQtKey(aEvent->key(), (mods & Qt::KeypadModifier) != 0);
    const bool shift = (mods & Qt::ShiftModifier) != 0;
    // Zoom keys are handled before navigation and before the owner's handler, so they never reach
    // fOnKeyAction, whatever modifiers are held.
    switch (key) {
    case vkDigit0:
    case vkNumpad0:
        ZoomFont(TZoomAction::zaZoomReset);
        return;
    case vkAdd:
    case vkOemPlus:
        shift ? ZoomFont(TZoomAction::zaZoomIn) : ZoomGrid(TZoomAction::zaZoomIn);
        return;
    case vkSubtract:
    case vkOemMinus:
        shift ? ZoomFont(TZoomAction::zaZoomOut) : ZoomGrid(TZoomAction::zaZoomOut);
        return;
    default:
        break;
    }
    if (fItemCount > 0) {
        // Without a focused cell the keys start from the first one, so Right then goes to cell 1.
        const int32_t current = std::max(0, fFocused);
        const TGlyphCellRef cell = CellOf(current);
        const int32_t rowsPerPage = std::max(1, viewport()->height() / fCellHeight);
        int32_t target = -1;
        bool navigation = true;
        switch (aEvent->key()) {
        case Qt::Key_Left:
            target = current - 1;
            break;
        case Qt::Key_Right:
            target = current + 1;
            break;
        case Qt::Key_Up:
            // Within a group, one row up is one column count less. In the first row the move goes
            // on to the nearest earlier group that has items.
            if (cell.Item >= fColumns) {
                target = current - fColumns;
            } else if (cell.Group > 0) {
                // The same column of the previous group's last row.
                int32_t g = cell.Group - 1;
                while (g > 0 && GroupItemCount(g) == 0) {
                    --g;
                }
                const int32_t n = GroupItemCount(g);
                if (n > 0) {
                    // With 10 items in 4 columns the last row starts at 9 / 4 * 4 = 8. Coming from
                    // column 3, min(9, 8 + 3) gives item 9, the last one there is.
                    const int32_t lastRowStart = ((n - 1) / fColumns) * fColumns;
                    target = FlatIndex({g, std::min(n - 1, lastRowStart + cell.Item % fColumns)});
                }
            }
            break;
        case Qt::Key_Down:
            if (cell.Item + fColumns < GroupItemCount(cell.Group)) {
                target = current + fColumns;
            } else if ((cell.Item / fColumns) < GroupRows(cell.Group) - 1) {
                // The row below exists but is too short, so the move ends on its last item: with
                // 10 items in 4 columns, Down from item 7 goes to item 9.
                target = FlatIndex({cell.Group, GroupItemCount(cell.Group) - 1});
            } else if (cell.Group + 1 < GroupCount()) {
                int32_t g = cell.Group + 1;
                while (g < GroupCount() - 1 && GroupItemCount(g) == 0) {
                    ++g;
                }
                const int32_t n = GroupItemCount(g);
                if (n > 0) {
                    // Keeps the column in the first row of the next group with items, or takes its
                    // last item if that row is shorter.
                    target = FlatIndex({g, std::min(n - 1, cell.Item % fColumns)});
                }
            }
            break;
        case Qt::Key_Home:
            target = 0;
            break;
        case Qt::Key_End:
            target = fItemCount - 1;
            break;
        case Qt::Key_PageUp:
            target = current - rowsPerPage * fColumns;
            break;
        case Qt::Key_PageDown:
            // May lie past the end; MoveFocus brings it back to the last cell.
            target = current + rowsPerPage * fColumns;
            break;
        default:
            navigation = false;
            break;
        }
        if (navigation) {
            // Past the first cell the focus stays; a page up goes no further than the first cell.
            if (aEvent->key() == Qt::Key_PageUp) {
                target = std::max(0, target);
            }
            // A target of -1 means there is no cell in that direction. The key still counts as
            // handled and does not reach the owner.
            if (target >= 0) {
                MoveFocus(target, shift);
            }
            return;
        }
        if (aEvent->key() == Qt::Key_A && (mods & Qt::ControlModifier)) {
            // Selecting everything changes many flags but sends one callback. Focus and anchor
            // stay where they are.
            BeginUpdate();
            for (int32_t i = 0; i < fItemCount; ++i) {
                SetSelected(i, true);
            }
            EndUpdate();
            return;
        }
    }
    // The owner gets the remaining keys as virtual-key codes, and with an empty grid the
    // navigation keys too. With a handler set, the base class never sees them.
    if (fOnKeyAction) {
        SafeCall([this, key, mods] { fOnKeyAction(key, mods); });
        return;
    }
    QAbstractScrollArea::keyPressEvent(aEvent);
}

// ---- Dragging

QByteArray TGlyphListView::DragPayload() const {
    QByteArray payload;
    for (int32_t i : SelectedItems()) {
        const int32_t index = RowOf(i)->GlyphIndex();
        // Writes each index as four bytes, lowest first, on any platform: 258 becomes 02 01 00 00.
        // The unsigned cast gives negative indexes a defined bit pattern. The order is that of the
        // layout, and a reader can count the glyphs as length / 4.
        for (int shift = 0; shift < 32; shift += 8) {
            payload.append(static_cast<char>((static_cast<uint32_t>(index) >> shift) & 0xFF));
        }
    }
    return payload;
}

std::unique_ptr<QMimeData> TGlyphListView::CreateDragMimeData() const {
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(kGlyphDragMimeType), DragPayload());
    return mime;
}

void TGlyphListView::StartDrag() {
    if (fSelectedCount == 0) {
        return;
    }
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the mime data, hence the release. Qt also disposes of the drag
    // object itself when the drag has ended.
    drag->setMimeData(CreateDragMimeData().release());
    fIsDragging = true;
    // Runs until the drop or a cancel while events go on being handled; fIsDragging marks that
    // time. Only copying is offered.
    drag->exec(Qt::CopyAction);
    fIsDragging = false;
}

} // namespace qm
