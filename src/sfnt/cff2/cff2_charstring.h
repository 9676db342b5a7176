#pragma once
// TCharString runs one CFF2 charstring into a glyph layer at one master's location: moves, lines and
// curves become cubic contours, blends are evaluated with the variation store at the master's tuple,
// hints are counted only to skip the mask bytes, and subroutines nest ten deep at most.
//
// Every segment first appends the current point as an on-curve point; a curve adds its two control
// points and moves the current point to its end. Closing a contour (at every move and at the end)
// appends the current point and then drops a last point equal to the first, so a contour whose last
// segment returns to its start holds that point once, as the cubic outlines of CFF fonts do.

#include "fontdata/records/font_data_types.h"
#include "sfnt/cff2/cff2_data.h"
#include "variation/item_variation_store.h"

#include <cstdint>
#include <span>

namespace qm {
class TContour;
class TFontMaster;
class TGlyphLayerMaster;
} // namespace qm

namespace qm::cff2 {

// Bytes one charstring may execute, its subroutines included: nested calls fan out, and a hostile
// table could otherwise keep the reader busy without end. Real glyphs stay far below it.
constexpr int64_t kMaxCharStringWork = 1 << 20;

class TCharString : public TDataBlock {
    QM_CLASS(TCharString, TDataBlock)
public:
    TCharString(const TIndex* aGlobalSubrINDEX, const TItemVariationStore* aItemVariationStore);

    // Runs aData into fGlyphLayer at fFontMaster's location with PrivateDICT's local subroutines and
    // variation store index. Raises Exception on broken data (the points drawn so far stay).
    void LoadFromStream(std::span<const uint8_t> aData);

    // Set before each run.
    TGlyphLayerMaster* fGlyphLayer = nullptr;
    TFontMaster* fFontMaster = nullptr;
    const TPrivateDICT* PrivateDICT = nullptr;

    const TIndex* GlobalSubrINDEX = nullptr;
    const TItemVariationStore* ItemVariationStore = nullptr;

protected:
    bool ProcessOperator(int32_t aOperator) override;

private:
    void Execute(std::span<const uint8_t> aData);
    void CallSubroutine(const TIndex& aIndex, int32_t aNumber);
    void Blend();
    void CountStems() { fNumStems += fStack->Count() / 2; }
    // aPoint moved by the next two operands (x, then y), or by the next one along x.
    TCoordinatePoint TakeOffset(const TCoordinatePoint& aPoint) {
        const double dx = Take();
        const double dy = Take();
        return {aPoint.X + dx, aPoint.Y + dy};
    }
    TCoordinatePoint TakeOffsetX(const TCoordinatePoint& aPoint) { return {aPoint.X + Take(), aPoint.Y}; }

    void AddPoint(double aX, double aY, bool aOnCurve);
    void OpenContour();
    void ClosePath();
    void MoveTo(double aX, double aY);
    void LineTo(double aX, double aY);
    void AddCurve(const TCoordinatePoint& aA, const TCoordinatePoint& aB, const TCoordinatePoint& aC);
    void Lines(bool aHorizontalFirst);
    void AlternatingCurves(bool aHorizontalFirst);
    void Flex(int32_t aOperator);

    TContour* fCurrentContour = nullptr;
    TCoordinatePoint CurrentCoordinate;
    int32_t fSubrDepth = 0;
    const TIndex* fSubrINDEX = nullptr;
    int32_t fVariationStoreIndex = 0;
    int32_t fNumStems = 0;
    // Mask bytes the last hintmask or cntrmask asks the execution loop to skip.
    int32_t fMaskBytes = 0;
    int64_t fWork = 0;
    TDeltaSet fDeltas;
};

} // namespace qm::cff2
