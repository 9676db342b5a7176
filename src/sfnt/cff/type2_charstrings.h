#pragma once
// Type 2 charstrings: the interpreter that draws a glyph's charstring into a glyph layer (through
// TCFFFontEntry::GetGlyphOutline) and the encoder that turns a layer's cubic outline into a charstring.
//
// Reading handles the drawing, hinting, subroutine and flex operators, abs, put and get; the other
// arithmetic and the conditional operators raise FontException. Subroutines nest at most 10 deep: the
// 11th nested call raises, as do a subroutine index outside its INDEX and a put or get outside the 32
// entries of the transient array. The advance width operand is dropped (widths come from hmtx). Every
// contour is closed at the next moveto and at endchar, where a last point equal to the first is removed
// and the font matrix applied; reading goes on after endchar.
//
// Writing produces unhinted, unsubroutinised charstrings of moveto, lineto and rrcurveto operators,
// merged where the format allows, with the advance width as the first operand when it differs from
// the default width. Each contour must be cubic and start on-curve (after the first three points are
// tried as starts), else FontException.

#include "sfnt/cff/cff_data_structures.h"

#include "fontdata/records/font_data_types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TBaseGlyphLayer;
class TContour;
class TOutlineElement;
class TOutlineElements;
class TTableCmap;

enum class TType2Operator : uint8_t {
    tt2hstem,
    tt2vstem,
    tt2vmoveto,
    tt2rlineto,
    tt2hlineto,
    tt2vlineto,
    tt2rrcurveto,
    tt2callsubr,
    tt2return,
    tt2endchar,
    tt2hstemhm,
    tt2hintmask,
    tt2cntrmask,
    tt2rmoveto,
    tt2hmoveto,
    tt2vstemhm,
    tt2rcurveline,
    tt2rlinecurve,
    tt2vvcurveto,
    tt2hhcurveto,
    tt2callgsubr,
    tt2vhcurveto,
    tt2hvcurveto,
    tt2dotsection,
    tt2and,
    tt2or,
    tt2not,
    tt2abs,
    tt2add,
    tt2sub,
    tt2div,
    tt2neg,
    tt2eq,
    tt2drop,
    tt2put,
    tt2get,
    tt2ifelse,
    tt2random,
    tt2mul,
    tt2sqrt,
    tt2dup,
    tt2exch,
    tt2index,
    tt2roll,
    tt2hflex,
    tt2flex,
    tt2hflex1,
    tt2flex1,
    tt2NoOperator,
    tt2Reserved
};

// The CharStrings INDEX of a font entry, and the interpreter state reused for every glyph.
class TCFFCharStrings : public TCFFStreamIndex {
    QM_CLASS(TCFFCharStrings, TCFFStreamIndex)
public:
    TCFFCharStrings(TCFFFont* aParent, TCFFFontEntry* aEntry);
    ~TCFFCharStrings() override;

    // Runs one charstring from the stream's position to its end with a fresh operand stack, the given
    // local subroutines (may be null) and the font set's global ones, drawing into fLayer.
    void LoadGlyphFromStream(TStream& aStream, TCFFSubroutines* aSubroutines);
    // Draws glyph aIndex into aLayer (whose outline is empty); aCMAPTable resolves the standard-encoding
    // codes of an accented glyph (may be null when the font has none).
    void DrawGlyph(int32_t aIndex, const TTableCmap* aCMAPTable, TBaseGlyphLayer* aLayer);
    // Encodes every glyph of the entry's font container at the font set's layer, then writes the INDEX.
    void SaveToStream(TStream& aStream) override;

    double fTransientArray[32] = {};
    TBaseGlyphLayer* fLayer = nullptr;
    TCoordinatePoint CurrentCoordinate;
    TCoordinatePoint fCoordinateA;
    TCoordinatePoint fCoordinateB;
    TCoordinatePoint fCoordinateC;
    bool fIsComposite = false;
    int32_t fCompositeCharacterCodeA = 0;
    int32_t fCompositeCharacterCodeB = 0;
    int32_t fCompositeCharacterCodeAOffsetX = 0;
    int32_t fCompositeCharacterCodeAOffsetY = 0;

private:
    void Execute(const uint8_t* aData, int64_t aSize, TCFFSubroutines* aLocal, int32_t aDepth);
    void CallSubroutine(TCFFSubroutines* aSubroutines, TCFFSubroutines* aLocal, int32_t aDepth, bool aGlobal);
    void AppendOpenPoint(const TCoordinatePoint& aCoordinate, bool aOnCurve);
    void AppendPoint();
    void AppendBezierCurve();
    void CloseContour();
    void FlushLayer();

    TCFFOperandStack fStack;
    TOutlineElements* fElements = nullptr;
    // The open contour, gathered before it becomes a TContour.
    struct TOpenPoint {
        TCoordinatePoint Coordinate;
        bool OnCurve = true;
    };
    // Grown, never shrunk: the first fPointCount entries are the open contour's points.
    std::vector<TOpenPoint> fPoints;
    size_t fPointCount = 0;
    std::vector<std::unique_ptr<TOutlineElement>> fBuilt;
    TCM fMatrix;
    bool fApplyMatrix = false;
};

// Encodes one layer.
class TCFFCharString : public TCFFObject {
    QM_CLASS(TCFFCharString, TCFFObject)
public:
    TCFFCharString(TCFFFont* aParent, TCFFFontEntry* aEntry, TBaseGlyphLayer* aLayer);

    void SaveToStream(TStream& aStream) override;

    TBaseGlyphLayer* fLayer = nullptr;
    TType2Operator fCurrentOperator = TType2Operator::tt2NoOperator;
    int32_t fArgumentCount = 0;
    int32_t fActualArgumentCount = 0;
    int32_t fSaveCount = 0;
    int32_t fNumberOfProcessedOperators = 0;
    bool fNeedToStoreWidth = true;

private:
    void BeginSaveOperator(TStream& aStream, TType2Operator aOperator, int32_t aCount);
    void WriteOperand(TStream& aStream, int32_t aValue);
    void EndSaveOperator(TStream& aStream);
    void FlushOperator(TStream& aStream);
    void SaveMoveTo(TStream& aStream, int32_t aDX, int32_t aDY);
    void SaveLineTo(TStream& aStream, int32_t aDX, int32_t aDY);
    void SaveCurveTo(TStream& aStream, const int32_t (&aDeltas)[6]);
};

// The byte code of an operator (escaped ones as 12 * 256 + second byte); -1 for none.
int32_t Type2OperatorCode(TType2Operator aOperator);

} // namespace qm
