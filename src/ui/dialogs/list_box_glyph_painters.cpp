/*
 * Draws the rows of a Qt list view as glyph pictures with captions, and supplies their tool tips
 * and type-ahead. A delegate on the view forwards paint, tool tip and key press events to its
 * painter, which first calls PrepareItem to load one row's data into its fields and set fValid,
 * and then draws, matches or describes that row. Those fields always describe the row prepared
 * last, so nothing may use them for another row without a new PrepareItem. While drawing,
 * DrawGlyphs runs before DrawCaption, because the substitution painter places its caption by the
 * width its glyphs took. The concrete painters differ in the data they ask their owner for and in
 * how they arrange the glyphs.
 */
#include "ui/dialogs/list_box_glyph_painters.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/canvas/qt_canvas.h"
#include "ui/designer/activedata/active_data.h"
#include "ui/dialogs/glyph_painter_geometry.h"
#include "ui/shell/qt_text.h"
#include "variation/layer_instances.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolTip>

#include <exception>
#include <vector>

namespace qm {

// Hands a list view's drawing, tool tips and key presses to its painter.
class TGlyphPainterDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps only a reference, so it must not outlive the painter; the painter's
    // destructor deletes it for that reason.
    TGlyphPainterDelegate(TAbstractGlyphPainter& aPainter, QObject* aParent)
        : QStyledItemDelegate(aParent), fPainter(aPainter) {}

    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        // QRect::right() is left + width - 1, so the exclusive edges are computed from the size: a
        // row at left 0 with width 200 gives Right 200, not 199.
        const QRect r = aOption.rect;
        fPainter.ListBoxDrawItem(*aPainter,
                                 TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                                 aIndex.row(), (aOption.state & QStyle::State_Selected) != 0);
    }
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex&) const override {
        // Each row reports the same height, which is what allows the list to be switched to
        // uniform item sizes.
        return {aOption.rect.width(), fPainter.ItemHeight()};
    }
    bool helpEvent(QHelpEvent* aEvent, QAbstractItemView* aView, const QStyleOptionViewItem&,
                   const QModelIndex& aIndex) override {
        // Other kinds of help event are reported as not handled.
        if (aEvent == nullptr || aEvent->type() != QEvent::ToolTip) {
            return false;
        }
        std::u16string hint;
        // The data event of the owner runs inside HintAt. An exception from it must not travel
        // through Qt's event dispatch, so it is logged and the row is treated as having no hint.
        try {
            hint = aIndex.isValid() ? fPainter.HintAt(aIndex.row()) : std::u16string();
        } catch (const std::exception& e) {
            fPainter.LogError(u"The hint of a list item failed: " + Utf8ToUtf16(e.what()));
        }
        if (hint.empty()) {
            // Moving from a row with a hint to one without takes the old tip away instead of
            // leaving it on screen.
            QToolTip::hideText();
        } else {
            QToolTip::showText(aEvent->globalPos(), ToQString(hint), aView);
        }
        return true;
    }
    bool eventFilter(QObject* aObject, QEvent* aEvent) override {
        // The list is no editor: of its events only the key presses are the painter's, and every event
        // goes on to the list unchanged.
        if (aObject == &fPainter.ListBox()) {
            if (aEvent->type() == QEvent::KeyPress) {
                // Arrow and function keys give an empty text and a character outside the BMP gives
                // two code units, so the length test below leaves exactly the keys that yield one
                // UTF-16 unit.
                const QString text = static_cast<QKeyEvent*>(aEvent)->text();
                try {
                    if (text.size() == 1) {
                        fPainter.ListBoxKeyPress(text.at(0).unicode());
                    }
                } catch (const std::exception& e) {
                    fPainter.LogError(u"The type-ahead of a list failed: " + Utf8ToUtf16(e.what()));
                }
            }
            // The base filter is passed over because it takes the watched object for an open
            // editor and would act on Tab, Enter, Escape and loss of focus.
            return false;
        }
        return QStyledItemDelegate::eventFilter(aObject, aEvent);
    }

private:
    TAbstractGlyphPainter& fPainter;
};

namespace {

// Only ASCII digits and letters count. Space, Enter, Escape and the like fail here, so they
// neither search the rows nor beep.
bool IsTypeAheadKey(char16_t aKey) {
    return (aKey >= u'0' && aKey <= u'9') || (aKey >= u'A' && aKey <= u'Z') || (aKey >= u'a' && aKey <= u'z');
}

// aClass must not be null; the callers test that first.
bool IsSystemClass(const TGlyphClass* aClass) {
    return aClass->Source() == TGlyphClassSource::gcsSystem;
}

// A class that is shown and whose primary glyph carries aChar as its first code point.
bool ClassMatchesKey(const TGlyphClass* aClass, char16_t aChar) {
    // The null test has to come first, since IsSystemClass dereferences its argument.
    if (aClass == nullptr || IsSystemClass(aClass)) {
        return false;
    }
    const TGlyphContainer* glyph = PrimaryGlyphOf(aClass);
    // The comparison is by exact code point and therefore case-sensitive: typing a (0x61) does not
    // find a glyph for A (0x41).
    return glyph != nullptr && glyph->FirstCodePoint() == static_cast<int32_t>(aChar);
}

// Needs a class that is not null. The same two colours tell single-glyph classes from real classes
// in the captions.
uint32_t ClassFillColor(const TGlyphClass* aClass) {
    return aClass->IsSingleClass() ? kPainterSingleGlyphColor : kPainterClassColor;
}

TPainterValue PainterValueOf(const TOTGPOSValue* aValue) {
    if (aValue == nullptr) {
        return {};
    }
    // The members are filled by position: both placements first, then both advances.
    return {aValue->fXPlacement, aValue->fYPlacement, aValue->fXAdvance, aValue->fYAdvance};
}

// The value of a pair side at aLayer; the default master's for the default layer.
TPainterValue ValueAtLayer(TGPOSValueLayers& aLayers, TBaseLayer* aLayer) {
    // The instance owns access to the layer and must stay alive while its value is read; the
    // result is a copy, so it may outlive the instance.
    const std::unique_ptr<TGPOSLayerInstance> instance = aLayers.InstanceNeededEx(aLayer);
    if (instance != nullptr && instance->Layer() != nullptr) {
        return PainterValueOf(instance->Layer()->Value());
    }
    // Reached when the requested layer yields no instance or an instance without a layer.
    const TGPOSValueLayerMasterPrimary* master = aLayers.DefaultMaster();
    return master != nullptr ? PainterValueOf(master->Value()) : TPainterValue{};
}

// A null list and an index out of range both give null, so callers may ask for class 0 of an empty
// list without testing it first.
const TGlyphClass* ListClass(const TGlyphClassReferenceList* aList, int32_t aIndex) {
    return aList != nullptr && aIndex >= 0 && aIndex < aList->Count() ? aList->Items(aIndex) : nullptr;
}

int32_t ListCount(const TGlyphClassReferenceList* aList) {
    return aList != nullptr ? aList->Count() : 0;
}

std::u16string CaptionNameOf(const TGlyphClass* aClass) {
    // A missing class still gets a visible text, so a caption or hint line does not silently
    // vanish.
    return aClass != nullptr ? aClass->DisplayName() : std::u16string(u"<empty>");
}

// The display names of the list's classes from aFirst on, joined by aSeparator.
std::u16string JoinedNames(const TGlyphClassReferenceList* aList, int32_t aFirst,
                           std::u16string_view aSeparator) {
    std::u16string text;
    // Separators go only between names: classes a, b, c from index 0 with a comma and a space give
    // "a, b, c". A start at or past the end gives an empty string.
    for (int32_t i = aFirst; i < ListCount(aList); ++i) {
        if (i > aFirst) {
            text += aSeparator;
        }
        text += CaptionNameOf(ListClass(aList, i));
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

int TGlyphPainterRowModel::rowCount(const QModelIndex& aParent) const {
    // The model is flat: only the invisible root has rows, and a valid parent is a row, which has
    // no children.
    return aParent.isValid() ? 0 : fRowCount;
}

QVariant TGlyphPainterRowModel::data(const QModelIndex&, int) const {
    // No role returns anything, because the delegate draws the row from the painter's data and not
    // from the model.
    return {};
}

void TGlyphPainterRowModel::SetRowCount(int32_t aCount) {
    // The change is announced as a full reset, so attached views drop their current index and
    // selection even when the count stays the same.
    beginResetModel();
    // A negative count becomes an empty list.
    fRowCount = std::max(0, aCount);
    endResetModel();
}

// ---------------------------------------------------------------------------------------------------

TAbstractGlyphPainter::TAbstractGlyphPainter(QListView& aListBox, TFontContainer& aFontContainer,
                                             TBaseLayer* aLayer)
    : fLayerInstance(std::make_unique<TBaseLayerInstance>()), fListBox(&aListBox),
      fFontContainer(&aFontContainer) {
    if (aLayer != nullptr) {
        fLayerInstance->SetLayer(aLayer);
    }
    QPalette palette = aListBox.palette();
    // The area below the last row is painted with Base. Giving it the Window colour makes it match
    // the background that ListBoxDrawItem uses for unselected rows.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    aListBox.setPalette(palette);
    // Lets the view measure one row and use that size for the rest; it holds only as long as
    // sizeHint does not depend on the row.
    aListBox.setUniformItemSizes(true);
    // A model the owner has already set is kept. fRowModel then stays null, and SetItemCount
    // cannot change the number of rows.
    if (aListBox.model() == nullptr) {
        fRowModel = std::make_unique<TGlyphPainterRowModel>();
        aListBox.setModel(fRowModel.get());
    }
    // A view does not take ownership of its delegate. The list is its QObject parent, but the
    // painter's destructor normally deletes it earlier.
    fDelegate = new TGlyphPainterDelegate(*this, &aListBox);
    aListBox.setItemDelegate(fDelegate);
    aListBox.installEventFilter(fDelegate);
}

// The list must still exist at this point. The delegate is detached as filter and as delegate
// before it is deleted, so that no later event or paint reaches a painter that is gone.
TAbstractGlyphPainter::~TAbstractGlyphPainter() {
    fListBox->removeEventFilter(fDelegate);
    fListBox->setItemDelegate(nullptr);
    delete fDelegate;
    // Only the painter's own model is withdrawn, before fRowModel destroys it; a model set by
    // somebody else stays in place.
    if (fRowModel != nullptr && fListBox->model() == fRowModel.get()) {
        fListBox->setModel(nullptr);
    }
}

TBaseLayer* TAbstractGlyphPainter::Layer() const {
    return fLayerInstance->Layer();
}

void TAbstractGlyphPainter::SetItemCount(int32_t aCount) {
    if (fRowModel != nullptr) {
        fRowModel->SetRowCount(aCount);
    }
    // Repaints even if the count is unchanged or the model is not the painter's, so this also
    // serves to show changed data behind the same rows.
    fListBox->viewport()->update();
}

int32_t TAbstractGlyphPainter::ItemCount() const {
    // Counts the rows of whichever model the list has, so the painter also works with a model of
    // the owner's.
    return fListBox->model() != nullptr ? fListBox->model()->rowCount() : 0;
}

void TAbstractGlyphPainter::SetItemHeight(int32_t aHeight) {
    // A height of at least one pixel keeps rows from collapsing; the new layout then makes the
    // view pick up the changed size hint.
    fItemHeight = std::max(1, aHeight);
    fListBox->doItemsLayout();
}

std::u16string TAbstractGlyphPainter::GetHintText() {
    return {};
}

void TAbstractGlyphPainter::DrawCaption(TQtCanvas&, int32_t, const TRect&) {
    // A painter kind must override this. ListBoxDrawItem catches the exception, so a missing
    // override shows up as a log entry and an undrawn part of the row.
    throw Exception(u"Implement me in ancestor TAbstractGlyphPainter.DrawCaption");
}

void TAbstractGlyphPainter::DrawGlyphs(TQtCanvas&, int32_t, const TRect&, bool) {
    throw Exception(u"Implement me in ancestor TAbstractGlyphPainter.DrawGlyphs");
}

void TAbstractGlyphPainter::PrepareItem(int32_t) {
    // Each path through the painter starts here, so a kind without an override can neither draw,
    // hint nor match. An override must set fValid and the fields that the kind's other methods
    // read.
    throw Exception(u"Implement me in ancestor TAbstractGlyphPainter.PrepareItem");
}

bool TAbstractGlyphPainter::MatchesKey(int32_t, char16_t) {
    // A kind that does not override this never matches, so its type-ahead always ends in the beep.
    return false;
}

double TAbstractGlyphPainter::GlyphScale(int32_t aHeight) const {
    return GlyphPainterScale(aHeight, UnitsPerEm());
}

int32_t TAbstractGlyphPainter::UnitsPerEm() const {
    // Zero stands for a font without global metrics and is passed on as such to the scale and
    // advance calculations.
    return fFontContainer->GlobalMetrics() != nullptr ? fFontContainer->GlobalMetrics()->fUnitsPerEm : 0;
}

std::u16string TAbstractGlyphPainter::HintAt(int32_t aIndex) {
    if (aIndex != fOldIndex) {
        fOldIndex = aIndex;
    }
    // The range is tested before PrepareItem, so the owner is not asked for a row that the list
    // does not have.
    if (aIndex < 0 || aIndex >= ItemCount()) {
        return {};
    }
    PrepareItem(aIndex);
    return fValid ? GetHintText() : std::u16string();
}

bool TAbstractGlyphPainter::ListBoxKeyPress(char16_t aKey) {
    if (!IsTypeAheadKey(aKey)) {
        return false;
    }
    const int32_t count = ItemCount();
    // The search always starts at the top, so pressing a key again selects the same row and does
    // not step to the next match. Each row passed is prepared, which calls the owner's data event
    // once per row up to the match.
    for (int32_t i = 0; i < count; ++i) {
        PrepareItem(i);
        if (fValid && MatchesKey(i, aKey)) {
            const QModelIndex index = fListBox->model()->index(i, 0);
            fListBox->setCurrentIndex(index);
            // Setting the current index alone emits no clicked signal; it is sent by hand so that
            // the owner reacts as it does to a mouse click.
            emit fListBox->clicked(index);
            return true;
        }
    }
    // Reached only for a valid type-ahead key without a match, since other keys return at the top.
    if (fOnBeep) {
        fOnBeep();
    } else {
        QApplication::beep();
    }
    return false;
}

void TAbstractGlyphPainter::ListBoxDrawItem(QPainter& aPainter, const TRect& aItemRect, int32_t aIndex,
                                            bool aSelected) {
    // QImage is null at a width or height of zero, so an empty row rectangle is raised to one
    // pixel.
    const int32_t width = std::max(1, aItemRect.Width());
    const int32_t height = std::max(1, aItemRect.Height());
    // A new image is allocated only when the row size changes, so rows of equal size share one
    // buffer.
    if (fSmoothBitmap.width() != width || fSmoothBitmap.height() != height) {
        fSmoothBitmap = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    }
    const uint32_t background =
        aSelected ? kPainterSelectionColor : fListBox->palette().color(QPalette::Window).rgba();
    {
        // The canvas lives only in this block, so it has finished with the image before the image
        // is copied to the list.
        TQtCanvas canvas(fSmoothBitmap);
        canvas.BeginScene();
        // The reused image still holds the row drawn before, so the whole of it is overwritten
        // first.
        canvas.Clear(background);
        // Neither the data nor the drawing of one row may take the list's painting down: what was drawn
        // before a failure stays, and the first failure is logged.
        try {
            PrepareItem(aIndex);
            if (fValid) {
                // The glyphs are drawn in image coordinates, where the row starts at 0, 0 wherever
                // it stands in the list.
                DrawGlyphs(canvas, aIndex, TRect{0, 0, width, height}, aSelected);
            }
        } catch (const std::exception& e) {
            // The flag is not reset, so a painter logs one drawing failure in its lifetime and
            // repeated repaints cannot flood the log.
            if (!fPaintErrorLogged) {
                fPaintErrorLogged = true;
                LogError(u"Drawing list item " + IntToStr(aIndex) + u" failed: " + Utf8ToUtf16(e.what()));
            }
        } catch (...) {
            if (!fPaintErrorLogged) {
                fPaintErrorLogged = true;
                LogError(u"Drawing list item " + IntToStr(aIndex) + u" failed");
            }
        }
        // Comes after DrawGlyphs because the substitution caption needs the offset computed there.
        // It has its own try block, so a row whose glyphs failed can still show its name.
        if (fValid && fShowCaption) {
            try {
                DrawCaption(canvas, aIndex, aItemRect);
            } catch (const std::exception& e) {
                if (!fPaintErrorLogged) {
                    fPaintErrorLogged = true;
                    LogError(u"Drawing list item " + IntToStr(aIndex) + u" failed: " + Utf8ToUtf16(e.what()));
                }
            } catch (...) {
                if (!fPaintErrorLogged) {
                    fPaintErrorLogged = true;
                    LogError(u"Drawing list item " + IntToStr(aIndex) + u" failed");
                }
            }
        }
        // Both try blocks swallow every exception, so the scene is closed after a failure too.
        canvas.EndScene();
    }
    aPainter.drawImage(QPoint(aItemRect.Left, aItemRect.Top), fSmoothBitmap);
}

void TAbstractGlyphPainter::DrawGlyph(TQtCanvas& aCanvas, const TRect& aCellRect, TGlyphContainer* aGlyph,
                                      TPoint aOrigin, double aScale, uint32_t aFillColor) {
    if (aGlyph == nullptr || aGlyph->Layers() == nullptr) {
        return;
    }
    // The layer pointer comes from this instance, so the instance is held in a local until the
    // drawing is done.
    const std::unique_ptr<TLayerInstance> instance = aGlyph->Layers()->InstanceNeededEx(Layer());
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    if (layer == nullptr) {
        return;
    }
    TOutlineDrawOptions options;
    fFontContainer->InitOutlineDrawOptions(options, fListBox->logicalDpiY(),
                                           TGlyphDrawMode::gdmColorIfAvailable,
                                           TGlyphOutlineMode::gomFMX_Winding, true, false);
    // These settings follow InitOutlineDrawOptions so that they win over what it filled in: the
    // glyph is filled with the caller's colour and its contour is not stroked.
    options.LineColor = 0xFF000000u;
    options.PenWidth = 1.0f;
    options.DrawLine = false;
    options.FillOutline = true;
    options.FillColor = aFillColor;
    TOutlinePositionScaleTransformData transform;
    transform.Layer = layer;
    transform.Origin = TPointF{static_cast<float>(aOrigin.X), static_cast<float>(aOrigin.Y)};
    transform.Scale = aScale;
    layer->DrawCanvas(aCanvas, aCellRect, options, transform);
}

void TAbstractGlyphPainter::DrawCenteredGlyph(TQtCanvas& aCanvas, const TRect& aCellRect,
                                              TGlyphContainer* aGlyph, uint32_t aFillColor) {
    if (aGlyph == nullptr || aGlyph->Layers() == nullptr) {
        return;
    }
    const std::unique_ptr<TLayerInstance> instance = aGlyph->Layers()->InstanceNeededEx(Layer());
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    if (layer == nullptr) {
        return;
    }
    const int32_t h = aCellRect.Height();
    const double scale = GlyphScale(h);
    // The box is measured in the same draw mode that DrawGlyph uses, so the centring fits what is
    // really drawn. Only its left and right edges are needed, as the vertical place follows from
    // the row height.
    const TDoubleRect box = layer->BoundingBoxByMode(TGlyphDrawMode::gdmColorIfAvailable);
    DrawGlyph(aCanvas, aCellRect, aGlyph, CenteredGlyphOrigin(h, scale, box.Left, box.Right), scale,
              aFillColor);
}

void TAbstractGlyphPainter::DrawCaptionText(TQtCanvas& aCanvas, TPoint aPlace, const std::u16string& aText,
                                            bool aRed, int32_t aItemHeight) {
    QPainter* painter = aCanvas.Painter();
    if (painter == nullptr) {
        return;
    }
    // The painter belongs to the canvas and is used again for the next line, so font, pen and
    // background mode are restored afterwards.
    painter->save();
    QFont font = fListBox->font();
    // Qt accepts only pixel sizes above zero, hence the lower bound for very low rows.
    font.setPixelSize(std::max(1, CaptionTextHeight(aItemHeight)));
    painter->setFont(font);
    painter->setPen(QColor::fromRgba(aRed ? kPainterClassColor : kPainterSingleGlyphColor));
    painter->setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(font);
    // drawText takes the baseline, while aPlace is the top left corner. With Y 4 and an ascent of
    // 11 the baseline lies at 15.
    painter->drawText(QPoint(aPlace.X, aPlace.Y + metrics.ascent()), ToQString(aText));
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------

void TListBoxGlyphPainterSingle::PrepareItem(int32_t aIndex) {
    fGlyph = nullptr;
    fValue = nullptr;
    // Without a handler the row index is used directly as the glyph index of the font.
    if (!fOnGetSingle) {
        // The owner's row count may lag behind the font's glyphs: a row past them has no glyph.
        fValid = aIndex >= 0 && aIndex < fontcontainer().Count();
        if (fValid) {
            fGlyph = fontcontainer().Items(aIndex);
        }
        return;
    }
    bool found = false;
    TGlyphContainer* glyph = nullptr;
    TOTGPOSValue* value = nullptr;
    fOnGetSingle(*this, aIndex, glyph, value, found);
    // A handler that reports success but delivers no glyph counts as having no data.
    fValid = found && glyph != nullptr;
    if (fValid) {
        fGlyph = glyph;
        fValue = value;
    }
}

std::u16string TListBoxGlyphPainterSingle::GetHintText() {
    return fValid ? fGlyph->fName : std::u16string();
}

void TListBoxGlyphPainterSingle::DrawCaption(TQtCanvas& aCanvas, int32_t, const TRect& aItemRect) {
    if (fValid) {
        // A single glyph is no class, so its name is never drawn in the class colour.
        DrawCaptionText(aCanvas, SingleCaptionPlace(aItemRect.Height()), fGlyph->fName, false,
                        aItemRect.Height());
    }
}

void TListBoxGlyphPainterSingle::DrawGlyphs(TQtCanvas& aCanvas, int32_t, const TRect& aCellRect, bool) {
    if (fValid) {
        DrawCenteredGlyph(aCanvas, aCellRect, fGlyph, kPainterSingleGlyphColor);
    }
}

bool TListBoxGlyphPainterSingle::MatchesKey(int32_t, char16_t aChar) {
    return fValid && fGlyph->FirstCodePoint() == static_cast<int32_t>(aChar);
}

// ---------------------------------------------------------------------------------------------------

void TListBoxGlyphPainterSingleGroup::PrepareItem(int32_t aIndex) {
    // The state is cleared before the handler runs. If the handler throws, the row stays invalid
    // and only its background is drawn.
    fGroup = nullptr;
    fValid = false;
    // There is no fallback to the font's own data here: without a handler each row is empty.
    if (!fOnGetSingleGroup) {
        return;
    }
    bool found = false;
    TGlyphClass* group = nullptr;
    fOnGetSingleGroup(*this, aIndex, group, found);
    fValid = found && group != nullptr;
    if (fValid) {
        fGroup = group;
    }
}

std::u16string TListBoxGlyphPainterSingleGroup::GetHintText() {
    return fValid ? fGroup->DisplayName() : std::u16string();
}

void TListBoxGlyphPainterSingleGroup::DrawCaption(TQtCanvas& aCanvas, int32_t, const TRect& aItemRect) {
    if (fValid) {
        DrawCaptionText(aCanvas, SingleCaptionPlace(aItemRect.Height()), fGroup->DisplayName(),
                        !fGroup->IsSingleClass(), aItemRect.Height());
    }
}

void TListBoxGlyphPainterSingleGroup::DrawGlyphs(TQtCanvas& aCanvas, int32_t, const TRect& aCellRect, bool) {
    // A system class gets its name as caption but no picture, and ClassMatchesKey leaves it out of
    // the type-ahead as well.
    if (fValid && !IsSystemClass(fGroup)) {
        DrawCenteredGlyph(aCanvas, aCellRect, PrimaryGlyphOf(fGroup), ClassFillColor(fGroup));
    }
}

bool TListBoxGlyphPainterSingleGroup::MatchesKey(int32_t, char16_t aChar) {
    return fValid && ClassMatchesKey(fGroup, aChar);
}

// ---------------------------------------------------------------------------------------------------

void TListBoxGlyphPainterPairGroup::PrepareItem(int32_t aIndex) {
    fGPOSPair = nullptr;
    fRTL = false;
    fValid = false;
    if (!fOnGetPairGroup) {
        return;
    }
    bool found = false;
    bool rtl = false;
    TGPOSPair* pair = nullptr;
    fOnGetPairGroup(*this, aIndex, pair, rtl, found);
    // Both classes are required because the hint, the caption, the drawing and the key match
    // dereference them with no further test.
    fValid = found && pair != nullptr && pair->ClassFirst() != nullptr && pair->ClassSecond() != nullptr;
    if (fValid) {
        fGPOSPair = pair;
        fRTL = rtl;
    }
}

std::u16string TListBoxGlyphPainterPairGroup::GetHintText() {
    if (!fValid) {
        return {};
    }
    // The line break puts the two names on separate lines of the tool tip.
    return fGPOSPair->ClassFirst()->DisplayName() + u"\r\n" + fGPOSPair->ClassSecond()->DisplayName();
}

void TListBoxGlyphPainterPairGroup::DrawCaption(TQtCanvas& aCanvas, int32_t, const TRect& aItemRect) {
    if (!fValid) {
        return;
    }
    const int32_t h = aItemRect.Height();
    const std::array<TPoint, 2> places = PairCaptionPlaces(h);
    const TGlyphClass* first = fGPOSPair->ClassFirst();
    const TGlyphClass* second = fGPOSPair->ClassSecond();
    // Each name takes its colour from its own class, so a glyph paired with a real class gives one
    // line in each colour.
    DrawCaptionText(aCanvas, places[0], first->DisplayName(), !first->IsSingleClass(), h);
    DrawCaptionText(aCanvas, places[1], second->DisplayName(), !second->IsSingleClass(), h);
}

void TListBoxGlyphPainterPairGroup::DrawGlyphs(TQtCanvas& aCanvas, int32_t, const TRect& aCellRect, bool) {
    if (!fValid) {
        return;
    }
    TGlyphContainer* firstGlyph = PrimaryGlyphOf(fGPOSPair->ClassFirst());
    TGlyphContainer* secondGlyph = PrimaryGlyphOf(fGPOSPair->ClassSecond());
    if (firstGlyph == nullptr || secondGlyph == nullptr || firstGlyph->Layers() == nullptr) {
        return;
    }
    const TPainterValue firstValue = ValueAtLayer(*fGPOSPair->fLayersFirst, Layer());
    const TPainterValue secondValue = ValueAtLayer(*fGPOSPair->fLayersSecond, Layer());
    // In a right-to-left pair the first glyph stands on the right. Glyphs and values must be
    // swapped together, or each glyph would be moved by its partner's value.
    TGlyphContainer* leftGlyph = fRTL ? secondGlyph : firstGlyph;
    TGlyphContainer* rightGlyph = fRTL ? firstGlyph : secondGlyph;
    const TPainterValue& leftValue = fRTL ? secondValue : firstValue;
    const TPainterValue& rightValue = fRTL ? firstValue : secondValue;

    const std::unique_ptr<TLayerInstance> instance = leftGlyph->Layers()->InstanceNeededEx(Layer());
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    if (layer == nullptr) {
        return;
    }
    // Only the left glyph is measured; both origins are derived from its metrics and the two
    // values. Whatever the layer lacks keeps its default.
    TPainterGlyphMetrics metrics;
    if (layer->Outline() != nullptr) {
        metrics.InkLeft = layer->Outline()->BoundingBoxInk().Left;
    }
    if (layer->Metrics() != nullptr) {
        metrics.LeftSideBearing = layer->Metrics()->IntValueLSB();
        metrics.AdvanceWidth = layer->Metrics()->IntValueAW();
    }
    const int32_t h = aCellRect.Height();
    const double scale = GlyphScale(h);
    const TPairGlyphOrigins origins = PairGlyphOrigins(h, scale, metrics, leftValue, rightValue);
    // The colour is worked out from the values in first and second order plus the direction flag,
    // not from the swapped left and right values used for the origins.
    const uint32_t color = PairPainterColor(firstValue, secondValue, fRTL);
    DrawGlyph(aCanvas, aCellRect, leftGlyph, origins.Left, scale, color);
    DrawGlyph(aCanvas, aCellRect, rightGlyph, origins.Right, scale, color);
}

bool TListBoxGlyphPainterPairGroup::MatchesKey(int32_t, char16_t aChar) {
    // Type-ahead looks at the first class of the pair, even when right-to-left drawing puts it on
    // the right.
    return fValid && ClassMatchesKey(fGPOSPair->ClassFirst(), aChar);
}

// ---------------------------------------------------------------------------------------------------

void TListBoxGlyphPainterSubSingle::PrepareItem(int32_t aIndex) {
    fGlyphClassRef1 = nullptr;
    fGlyphClassRef2 = nullptr;
    fRightToLeft = false;
    fValid = false;
    if (!fOnGetSubSingle) {
        return;
    }
    bool found = false;
    bool rtl = false;
    TGlyphClassReferenceList* input = nullptr;
    TGlyphClassReferenceList* output = nullptr;
    fOnGetSubSingle(*this, aIndex, input, output, rtl, found);
    // Unlike the other kinds, a found row is valid even if a list is null; ListClass and ListCount
    // turn that into an empty list.
    fValid = found;
    if (fValid) {
        fGlyphClassRef1 = input;
        fGlyphClassRef2 = output;
        fRightToLeft = rtl;
    }
}

std::u16string TListBoxGlyphPainterSubSingle::GetHintText() {
    if (!fValid) {
        return {};
    }
    // Start with the first class on each side; the switch then replaces the side that can hold
    // several classes for the lookup kind.
    std::u16string input = CaptionNameOf(ListClass(fGlyphClassRef1, 0));
    std::u16string output = CaptionNameOf(ListClass(fGlyphClassRef2, 0));
    switch (fLookupType) {
    case 12:
        // A multiple substitution without output removes the glyph, which the hint spells out
        // instead of showing "<empty>".
        output = ListCount(fGlyphClassRef2) > 0 ? JoinedNames(fGlyphClassRef2, 0, u" ") : u"<delete>";
        break;
    case 13:
        output = JoinedNames(fGlyphClassRef2, 0, u", ");
        break;
    case 14:
        // The test keeps the "<empty>" text for a list without classes, which JoinedNames would
        // replace by nothing. Inputs f and i with output fi give "f i" above "fi".
        if (ListCount(fGlyphClassRef1) > 0) {
            input = JoinedNames(fGlyphClassRef1, 0, u" ");
        }
        break;
    default:
        break;
    }
    return input + u"\r\n" + output;
}

void TListBoxGlyphPainterSubSingle::DrawCaption(TQtCanvas& aCanvas, int32_t, const TRect& aItemRect) {
    if (!fValid) {
        return;
    }
    const int32_t h = aItemRect.Height();
    std::u16string input = CaptionNameOf(ListClass(fGlyphClassRef1, 0));
    std::u16string output = CaptionNameOf(ListClass(fGlyphClassRef2, 0));
    // The first name is already in place, so the loops start at 1 and put the separator before
    // each further name; for a list of one or none they add nothing.
    switch (fLookupType) {
    case 12:
        for (int32_t i = 1; i < ListCount(fGlyphClassRef2); ++i) {
            output += u" " + CaptionNameOf(ListClass(fGlyphClassRef2, i));
        }
        break;
    case 13:
        for (int32_t i = 1; i < ListCount(fGlyphClassRef2); ++i) {
            output += u", " + CaptionNameOf(ListClass(fGlyphClassRef2, i));
        }
        break;
    case 14:
        for (int32_t i = 1; i < ListCount(fGlyphClassRef1); ++i) {
            input += u" " + CaptionNameOf(ListClass(fGlyphClassRef1, i));
        }
        break;
    default:
        break;
    }
    // fOffsetX was left by DrawGlyphs for this same row. Drawing the caption first would place it
    // by the width of the row drawn before.
    const int32_t x = SubstitutionCaptionX(fLookupType, h, fOffsetX);
    const std::array<int32_t, 2> lines = SubstitutionCaptionLines(h);
    DrawCaptionText(aCanvas, TPoint{x, lines[0]}, input, false, h);
    DrawCaptionText(aCanvas, TPoint{x, lines[1]}, output, false, h);
}

void TListBoxGlyphPainterSubSingle::DrawGlyphs(TQtCanvas& aCanvas, int32_t, const TRect& aCellRect, bool) {
    if (!fValid) {
        return;
    }
    std::vector<TGlyphClass*> input;
    std::vector<TGlyphClass*> output;
    // Collects either all classes or only the one at index 0. Null entries are dropped, so
    // DrawClassGlyph can rely on a class being there.
    auto take = [](const TGlyphClassReferenceList* aList, bool aAll, std::vector<TGlyphClass*>& aTo) {
        for (int32_t i = 0; i < ListCount(aList) && (aAll || i < 1); ++i) {
            if (aList->Items(i) != nullptr) {
                aTo.push_back(aList->Items(i));
            }
        }
    };
    switch (fLookupType) {
    case 11:
        take(fGlyphClassRef1, false, input);
        take(fGlyphClassRef2, false, output);
        break;
    case 12:
        take(fGlyphClassRef1, false, input);
        take(fGlyphClassRef2, true, output);
        break;
    // The alternates are not drawn as glyphs; their names appear in the caption.
    case 13:
        take(fGlyphClassRef1, false, input);
        break;
    case 14:
        take(fGlyphClassRef1, true, input);
        take(fGlyphClassRef2, false, output);
        break;
    default:
        break;
    }
    const int32_t h = aCellRect.Height();
    // The pen is a pixel position that DrawClassGlyph and DrawArrow move on by reference, so the
    // order of the calls below is the order on screen from left to right.
    int32_t pen = SubstitutionMargin(h);
    if (!fRightToLeft) {
        for (TGlyphClass* glyphClass : input) {
            DrawClassGlyph(aCanvas, aCellRect, glyphClass, pen);
        }
        if (!output.empty()) {
            DrawArrow(aCanvas, pen, h);
            for (TGlyphClass* glyphClass : output) {
                DrawClassGlyph(aCanvas, aCellRect, glyphClass, pen);
            }
        }
    } else {
        // For right-to-left text the whole row is mirrored: inputs a, b with output c are drawn
        // from the left as c, arrow, b, a, which reads a, b, c from the right.
        for (auto it = output.rbegin(); it != output.rend(); ++it) {
            DrawClassGlyph(aCanvas, aCellRect, *it, pen);
        }
        if (!input.empty()) {
            DrawArrow(aCanvas, pen, h);
            for (auto it = input.rbegin(); it != input.rend(); ++it) {
                DrawClassGlyph(aCanvas, aCellRect, *it, pen);
            }
        }
    }
    // One more margin separates the last glyph from the caption.
    fOffsetX = pen + SubstitutionMargin(h);
}

bool TListBoxGlyphPainterSubSingle::MatchesKey(int32_t, char16_t aChar) {
    // For a ligature only the first component is compared, so its row is found by the character
    // the sequence begins with.
    return fValid && ClassMatchesKey(ListClass(fGlyphClassRef1, 0), aChar);
}

void TListBoxGlyphPainterSubSingle::DrawClassGlyph(TQtCanvas& aCanvas, const TRect& aCellRect,
                                                   TGlyphClass* aClass, int32_t& aPenX) {
    // Each early return leaves the pen where it was, so a class that cannot be drawn takes no room
    // in the row.
    if (IsSystemClass(aClass)) {
        return;
    }
    TGlyphContainer* glyph = PrimaryGlyphOf(aClass);
    if (glyph == nullptr || glyph->Layers() == nullptr) {
        return;
    }
    const std::unique_ptr<TLayerInstance> instance = glyph->Layers()->InstanceNeededEx(Layer());
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    if (layer == nullptr) {
        return;
    }
    const int32_t h = aCellRect.Height();
    const double scale = GlyphScale(h);
    // The side bearing goes into the origin calculation along with the pen; a layer without
    // metrics counts as having none.
    const int32_t lsb = layer->Metrics() != nullptr ? layer->Metrics()->IntValueLSB() : 0;
    const TDoubleRect box = layer->BoundingBoxByMode(TGlyphDrawMode::gdmColorIfAvailable);
    DrawGlyph(aCanvas, aCellRect, glyph,
              TPoint{SubstitutionGlyphOriginX(aPenX, scale, lsb), GlyphPainterBaseline(h)}, scale,
              ClassFillColor(aClass));
    // The step is based on the width of the drawn box, not on the glyph's advance width, so marks
    // with zero advance still get room of their own.
    aPenX += SubstitutionGlyphAdvance(scale, box.Right - box.Left, UnitsPerEm());
}

void TListBoxGlyphPainterSubSingle::DrawArrow(TQtCanvas& aCanvas, int32_t& aPenX, int32_t aItemHeight) {
    if (QPainter* painter = aCanvas.Painter(); painter != nullptr) {
        // The pen gives the arrow's place and fRightToLeft its direction, so it points from the
        // inputs to the outputs in either layout.
        const std::array<TPoint, 7> points = SubstitutionArrow(aPenX, aItemHeight, fRightToLeft);
        QPolygon polygon;
        for (const TPoint& p : points) {
            polygon << QPoint(p.X, p.Y);
        }
        painter->save();
        // Antialiasing is off so that the small arrow keeps hard edges; restore() gives the glyphs
        // drawn after it their old settings back.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::black);
        painter->setBrush(Qt::black);
        painter->drawPolygon(polygon);
        painter->restore();
    }
    // The pen moves on even when there is no painter, so the caption offset does not depend on
    // whether the arrow could be drawn.
    aPenX += kSubstitutionArrowAdvance;
}

} // namespace qm
