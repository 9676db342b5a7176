#pragma once
// Glyph files (.glif, formats 1 and 2) of a UFO layer. Every file of a layer is read into an intermediate
// outline first: components may name glyphs read later, and the curve kind of contours without curves is
// decided from the whole layer. The outlines are then laid into their glyphs, each glyph after the glyphs
// its components use.

#include "fontdata/kinds/bezier_curves.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TOutlineElements;
class TUFOGlyphOutline;
class TUFOGlyphOutlines;

enum class UFOPointType : uint8_t { ufo_pt_move, ufo_pt_line, ufo_pt_offcurve, ufo_pt_curve, ufo_pt_qcurve };

class TUFOPoint : public TObjectEx {
    QM_CLASS(TUFOPoint, TObjectEx)
public:
    // The type of a point's type attribute; raises "Unknown point type: %s" for any other text.
    void TypeFromString(std::string_view aText);
    // "yes" or "no"; raises "Unknown point smooth: %s" for any other text.
    void SmoothFromString(std::string_view aText);

    double x = 0;
    double y = 0;
    UFOPointType tp = UFOPointType::ufo_pt_offcurve;
    bool smooth = false;
    std::u16string name;
};

class TUFOPointList : public TObjectList<TUFOPoint> {
public:
    // The number of off-curve points right before the point at aIndex, looking back round the contour
    // (from the first point on to the last).
    int32_t OffCurveSequenceBefore(int32_t aIndex) const;
};

// A contour or a component of a glyph file.
class TUFOGlyphPart : public TObjectEx {
    QM_CLASS(TUFOGlyphPart, TObjectEx)
public:
    explicit TUFOGlyphPart(TUFOGlyphOutlines* aRoot) : Root(aRoot) {}

    virtual void AddToGlyph(int32_t aGlyphIndex);
    virtual void AddToContours(TOutlineElements& aElements);
    virtual void PreProcess();
    virtual bool IsReady();

    TUFOGlyphOutlines* Root;
    TBezierCurves fBezierCurves;

protected:
    // The outline the part goes to: the glyph's default-master outline, or its background in the
    // background layer.
    TOutlineElements& TargetElements(TGlyphContainer& aGlyph) const;
};

class TUFOGlyphContour : public TUFOGlyphPart {
    QM_CLASS(TUFOGlyphContour, TUFOGlyphPart)
public:
    using TUFOGlyphPart::TUFOGlyphPart;

    TUFOPoint* AddPoint();

    void AddToGlyph(int32_t aGlyphIndex) override;
    void AddToContours(TOutlineElements& aElements) override;
    void PreProcess() override;
    bool IsReady() override { return true; }

    TUFOPointList fPoints;
};

class TUFOGlyphComponent : public TUFOGlyphPart {
    QM_CLASS(TUFOGlyphComponent, TUFOGlyphPart)
public:
    using TUFOGlyphPart::TUFOGlyphPart;

    void AddToGlyph(int32_t aGlyphIndex) override;
    void AddToContours(TOutlineElements& aElements) override;
    void PreProcess() override {}
    bool IsReady() override;

    TUFOGlyphOutline* GlyphOutline = nullptr;
    double xScale = 1;
    double yScale = 1;
    double xyScale = 0;
    double yxScale = 0;
    double xOffset = 0;
    double yOffset = 0;
};

// The parts of one glyph file, in file order.
class TUFOGlyphOutline : public TObjectList<TUFOGlyphPart> {
public:
    explicit TUFOGlyphOutline(TUFOGlyphOutlines* aParent) : Parent(aParent) {}

    TUFOGlyphContour* AddContour();
    TUFOGlyphComponent* AddComponent();
    void PreProcess();
    bool TryProcessing();
    void AddToContours(TOutlineElements& aElements);

    TUFOGlyphOutlines* Parent;
    int32_t fGlyphIndex = -1;
    TBezierCurves fBezierCurves;
    bool Processed = false;
    int32_t AdvanceWidth = 0;
    int32_t AdvanceHeight = 0;
};

// One outline per glyph file of the layer, in contents order.
class TUFOGlyphOutlines : public TObjectEx, public TObjectList<TUFOGlyphOutline> {
    QM_CLASS(TUFOGlyphOutlines, TObjectEx)
public:
    explicit TUFOGlyphOutlines(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}

    // Appends that many fresh outlines.
    void Init(int32_t aCount);
    // The first outline whose font glyph is named exactly aName; -1 when none.
    int32_t IndexByName(std::u16string_view aName) const;
    // Analyses every outline's curve kinds and decides the preferred kind unless the caller fixed it.
    void PreProcess();
    // The outline's glyph is known to IndexByName from now on (outlines may take their glyphs while a
    // layer is read).
    void NoteGlyphOf(int32_t aIndex);
    void CheckRecursion();
    // A named single point as a layout anchor of the glyph (mark and ligature-component names decoded).
    void ApplyAnchor(TGlyphContainer& aGlyph, std::u16string_view aName, double x, double y) const;

    TFontContainer* fFontContainer;
    bool fBezierCurveIsKnown = false;
    TBezierCurve fPreferredBezierCurve = TBezierCurve::bcCubicCFF;
    bool fIsBackground = false;

private:
    // The first outline of each glyph name, made on the first search after Init.
    mutable std::unordered_map<std::u16string, int32_t> fIndexOfName;
    mutable bool fIndexOfNameValid = false;
};

class TUFOGlyphAnchor : public TObjectEx {
    QM_CLASS(TUFOGlyphAnchor, TObjectEx)
public:
    int32_t GlyphIndex = 0;
    double x = 0;
    double y = 0;
    std::u16string name;
};

class TUFOGlyphAnchors : public TObjectList<TUFOGlyphAnchor> {};

} // namespace qm

#include "sources/ufo_plist.h"

namespace qm {

// The lib dict of a glyph file: the mark colour and the vertical origin.
class TDictGlyphLib : public TBaseDictUFO {
    QM_CLASS(TDictGlyphLib, TBaseDictUFO)
public:
    TDictGlyphLib(TUFOImporter* aUFOImporter, TGlyphContainer* aGlyph)
        : TBaseDictUFO(aUFOImporter), fGlyph(aGlyph) {}

protected:
    void EndProcess() override {}
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override;

    TGlyphContainer* fGlyph;
};

} // namespace qm
