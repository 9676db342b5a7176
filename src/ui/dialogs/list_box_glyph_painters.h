#pragma once
// The list-box glyph painters: a painter takes over the drawing of a QListView and draws every row as
// one or more glyph pictures with a caption. The list itself holds only a row count; for each row the
// painter asks its owner, through the data event of its kind, for the glyph, class, pair or
// substitution behind it. Every row is composed in one reused image and copied to the list.
//
// A typed digit or ASCII letter selects the first row whose glyph carries that character (and fires the
// list's clicked signal); a letter no row matches beeps. A row's hint is its tool tip.

#include "foundation/base_object.h"
#include "rtl/geometry_types.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QListView;
class QPainter;
class QStyleOptionViewItem;

namespace qm {

class TBaseLayer;
class TBaseLayerInstance;
class TFontContainer;
class TGPOSPair;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphContainer;
class TOTGPOSValue;
class TQtCanvas;
class TGlyphPainterDelegate;

// The rows of a painted list: a count and nothing else.
class TGlyphPainterRowModel : public QAbstractListModel {
public:
    explicit TGlyphPainterRowModel(QObject* aParent = nullptr) : QAbstractListModel(aParent) {}
    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole) const override;
    void SetRowCount(int32_t aCount);

private:
    int32_t fRowCount = 0;
};

class TAbstractGlyphPainter : public TObjectEx {
    QM_CLASS(TAbstractGlyphPainter, TObjectEx)
public:
    // Takes over the drawing, the hints and the type-ahead of aListBox; a list without a model gets a
    // row model of the painter's. aLayer is the master or instance layer drawn (nil: the default master).
    TAbstractGlyphPainter(QListView& aListBox, TFontContainer& aFontContainer, TBaseLayer* aLayer);
    TAbstractGlyphPainter(const TAbstractGlyphPainter&) = delete;
    TAbstractGlyphPainter& operator=(const TAbstractGlyphPainter&) = delete;
    // Gives the list its own drawing back.
    ~TAbstractGlyphPainter() override;

    bool ShowCaption() const { return fShowCaption; }
    void SetShowCaption(bool aValue) { fShowCaption = aValue; }
    TBaseLayer* Layer() const;
    QListView& ListBox() const { return *fListBox; }
    TFontContainer& fontcontainer() const { return *fFontContainer; }
    // The list's row count (through the painter's row model) and the fixed row height.
    void SetItemCount(int32_t aCount);
    int32_t ItemCount() const;
    void SetItemHeight(int32_t aHeight);
    int32_t ItemHeight() const { return fItemHeight; }
    // What sounds when a typed key selects nothing (QApplication::beep unless set).
    void SetOnBeep(std::function<void()> aOnBeep) { fOnBeep = std::move(aOnBeep); }

    // The hint of row aIndex; empty for no row or a row without data.
    std::u16string HintAt(int32_t aIndex);
    // The type-ahead for a typed character; true when a row was selected.
    bool ListBoxKeyPress(char16_t aKey);
    // Composes row aIndex in the reused image and copies it onto aPainter at aItemRect.
    void ListBoxDrawItem(QPainter& aPainter, const TRect& aItemRect, int32_t aIndex, bool aSelected);

protected:
    virtual std::u16string GetHintText();
    virtual void DrawCaption(TQtCanvas& aCanvas, int32_t aIndex, const TRect& aItemRect);
    virtual void DrawGlyphs(TQtCanvas& aCanvas, int32_t aIndex, const TRect& aCellRect, bool aSelected);
    virtual void PrepareItem(int32_t aIndex);
    virtual bool MatchesKey(int32_t aIndex, char16_t aChar);

    // Pixels per font unit at row height aHeight.
    double GlyphScale(int32_t aHeight) const;
    int32_t UnitsPerEm() const;
    // Draws the painter's layer of aGlyph filled with aFillColor (ARGB), its origin at aOrigin.
    void DrawGlyph(TQtCanvas& aCanvas, const TRect& aCellRect, TGlyphContainer* aGlyph, TPoint aOrigin,
                   double aScale, uint32_t aFillColor);
    // The centred picture of aGlyph in the row's left square.
    void DrawCenteredGlyph(TQtCanvas& aCanvas, const TRect& aCellRect, TGlyphContainer* aGlyph,
                           uint32_t aFillColor);
    // One caption line with its top left at aPlace; red for a class that is not a single-glyph class.
    void DrawCaptionText(TQtCanvas& aCanvas, TPoint aPlace, const std::u16string& aText, bool aRed,
                         int32_t aItemHeight);

    bool fValid = false;

private:
    bool fShowCaption = true;
    std::unique_ptr<TBaseLayerInstance> fLayerInstance;
    QListView* fListBox;
    TFontContainer* fFontContainer;
    QImage fSmoothBitmap;
    std::unique_ptr<TGlyphPainterRowModel> fRowModel;
    TGlyphPainterDelegate* fDelegate = nullptr;
    int32_t fItemHeight = 40;
    int32_t fOldIndex = 0;
    bool fPaintErrorLogged = false;
    std::function<void()> fOnBeep;
};

using TOnListBoxGlyphPainterGetSingle =
    std::function<void(TAbstractGlyphPainter& aPainter, int32_t aIndex, TGlyphContainer*& aGlyph,
                       TOTGPOSValue*& aValue, bool& aFound)>;
using TOnListBoxGlyphPainterGetSingleGroup =
    std::function<void(TAbstractGlyphPainter& aPainter, int32_t aIndex, TGlyphClass*& aGroup, bool& aFound)>;
using TOnListBoxGlyphPainterGetPairGroup = std::function<void(
    TAbstractGlyphPainter& aPainter, int32_t aIndex, TGPOSPair*& aGPOSPair, bool& aRTL, bool& aFound)>;
using TOnListBoxGlyphPainterGetSubSingle =
    std::function<void(TAbstractGlyphPainter& aPainter, int32_t aIndex, TGlyphClassReferenceList*& aInput,
                       TGlyphClassReferenceList*& aOutput, bool& aRightToLeft, bool& aFound)>;

// One glyph and its name. Without a handler row i is the font's glyph i.
class TListBoxGlyphPainterSingle : public TAbstractGlyphPainter {
    QM_CLASS(TListBoxGlyphPainterSingle, TAbstractGlyphPainter)
public:
    using TAbstractGlyphPainter::TAbstractGlyphPainter;
    TOnListBoxGlyphPainterGetSingle fOnGetSingle;

protected:
    std::u16string GetHintText() override;
    void DrawCaption(TQtCanvas& aCanvas, int32_t aIndex, const TRect& aItemRect) override;
    void DrawGlyphs(TQtCanvas& aCanvas, int32_t aIndex, const TRect& aCellRect, bool aSelected) override;
    void PrepareItem(int32_t aIndex) override;
    bool MatchesKey(int32_t aIndex, char16_t aChar) override;

private:
    TGlyphContainer* fGlyph = nullptr;
    TOTGPOSValue* fValue = nullptr;
};

// The first glyph of a class and the class's name.
class TListBoxGlyphPainterSingleGroup : public TAbstractGlyphPainter {
    QM_CLASS(TListBoxGlyphPainterSingleGroup, TAbstractGlyphPainter)
public:
    using TAbstractGlyphPainter::TAbstractGlyphPainter;
    TOnListBoxGlyphPainterGetSingleGroup fOnGetSingleGroup;

protected:
    std::u16string GetHintText() override;
    void DrawCaption(TQtCanvas& aCanvas, int32_t aIndex, const TRect& aItemRect) override;
    void DrawGlyphs(TQtCanvas& aCanvas, int32_t aIndex, const TRect& aCellRect, bool aSelected) override;
    void PrepareItem(int32_t aIndex) override;
    bool MatchesKey(int32_t aIndex, char16_t aChar) override;

private:
    TGlyphClass* fGroup = nullptr;
};

// A pair positioning item: both glyphs placed with their values at the painter's layer, coloured by
// the kerning, and the two class names.
class TListBoxGlyphPainterPairGroup : public TAbstractGlyphPainter {
    QM_CLASS(TListBoxGlyphPainterPairGroup, TAbstractGlyphPainter)
public:
    using TAbstractGlyphPainter::TAbstractGlyphPainter;
    TOnListBoxGlyphPainterGetPairGroup fOnGetPairGroup;

protected:
    std::u16string GetHintText() override;
    void DrawCaption(TQtCanvas& aCanvas, int32_t aIndex, const TRect& aItemRect) override;
    void DrawGlyphs(TQtCanvas& aCanvas, int32_t aIndex, const TRect& aCellRect, bool aSelected) override;
    void PrepareItem(int32_t aIndex) override;
    bool MatchesKey(int32_t aIndex, char16_t aChar) override;

private:
    TGPOSPair* fGPOSPair = nullptr;
    bool fRTL = false;
};

// A simple substitution item: input glyphs, an arrow, output glyphs, and the names.
class TListBoxGlyphPainterSubSingle : public TAbstractGlyphPainter {
    QM_CLASS(TListBoxGlyphPainterSubSingle, TAbstractGlyphPainter)
public:
    using TAbstractGlyphPainter::TAbstractGlyphPainter;
    TOnListBoxGlyphPainterGetSubSingle fOnGetSubSingle;
    // The layout lookup kind on show (11 single, 12 multiple, 13 alternate, 14 ligature); set by the owner.
    int32_t fLookupType = 0;

protected:
    std::u16string GetHintText() override;
    void DrawCaption(TQtCanvas& aCanvas, int32_t aIndex, const TRect& aItemRect) override;
    void DrawGlyphs(TQtCanvas& aCanvas, int32_t aIndex, const TRect& aCellRect, bool aSelected) override;
    void PrepareItem(int32_t aIndex) override;
    bool MatchesKey(int32_t aIndex, char16_t aChar) override;

private:
    void DrawClassGlyph(TQtCanvas& aCanvas, const TRect& aCellRect, TGlyphClass* aClass, int32_t& aPenX);
    void DrawArrow(TQtCanvas& aCanvas, int32_t& aPenX, int32_t aItemHeight);

    int32_t fOffsetX = 0;
    TGlyphClassReferenceList* fGlyphClassRef1 = nullptr;
    TGlyphClassReferenceList* fGlyphClassRef2 = nullptr;
    bool fRightToLeft = false;
};

} // namespace qm
