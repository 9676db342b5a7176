#pragma once
// The two low-level pieces under the import of PDF, EPS and Illustrator drawings: the transform stack of
// one conversion, and TContentStack, the scanner that reads a page description (a decoded PDF content
// stream, or the page section of an EPS or Illustrator file) and returns one operator at a time with the
// numeric operands before it.
//
// The scanner follows the lexical rules PDF content streams and PostScript page descriptions share
// (whitespace, delimiters, comments, strings, names, hexadecimal and ASCII85 strings, arrays, dictionaries)
// and knows the PDF operators, the PostScript names of the same operations and a few short forms ("mo",
// "li", "cv", "cp", "clp"). What is neither a number nor an operator is consumed and dropped; nothing is
// raised: malformed numbers are dropped, unterminated constructs end at the end of the data.

#include "fontdata/records/font_data_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class TMemoryStream;

// The current transformation of one conversion and the matrices saved by its graphics-state saves; the
// stack grows as deep as the saves go. Matrices act on column vectors: x' = m00 x + m01 y + m02.
class TTransformStack {
public:
    TTransformStack();

    TCM CurrentMatrix;
    std::vector<TCM> MatrixStack;

    void PushMatrix();
    // The top matrix becomes current; on an empty stack nothing happens.
    void PopMatrix();
    // CurrentMatrix := CurrentMatrix x M: the new matrix acts first on a point.
    void ConcatMatrix(const TCM& M);
    TCoordinatePoint TransformCoordinate(const TCoordinatePoint& P) const;
    TCoordinatePoint TransformXY(double x, double y) const;
    // A displacement mapped by the linear part of the current matrix (its translation left out).
    TCoordinatePoint TransformDisplacement(double dx, double dy) const;
};

enum class TOperatorType : uint8_t {
    otUnknown,
    otNotSupported,
    otBeginTextObject,
    otEndTextObject,
    otDo,
    otsh,
    otClip,
    otGraphicsStateSave,
    otGraphicsStateRestore,
    otGraphicsStateOther,
    otColorOther,
    otMarkedContentOther,
    otTranslate,
    otScale,
    otRotate,
    otConcat,
    otRectangle,
    otMove,
    otLine,
    otCurve,
    otRCurve,
    otCurveV,
    otCurveY,
    otClosePath,
    otFillPath,
    otPathPaintingOther
};

class TContentStack {
public:
    static constexpr int32_t kMaxOperands = 48;

    // Empties the operand stack and starts scanning the stream (not owned) at its first byte.
    void SetStream(const TMemoryStream& TheStream);
    void Clear() { NumberOfItems = 0; }
    bool EndOfStream() const { return Offset >= fSize; }
    uint8_t GetNextChar();
    // Only valid when not at the end.
    uint8_t PeekNextChar() const { return *Location; }
    // Skips LF, CR and space bytes.
    void LeftTrim();
    // The bytes up to the next CR or LF (consumed, not part of the result) or the end.
    std::string GoToEOL();
    // Appends an operand; a 49th empties the operand stack instead and is dropped.
    void Push(double Value);
    // The top operand, removed; 0 on an empty stack.
    double Pop();
    // Scans to the next operator; false at the end of the data. The operands are those read during this
    // call, taken with Pop (last operand first).
    bool GoToNextOperator();

    const TMemoryStream* Stream = nullptr;
    const uint8_t* Location = nullptr;
    int64_t Offset = 0;
    int32_t NumberOfItems = 0;
    double Items[kMaxOperands] = {};
    std::string TheOperator;
    TOperatorType TheOperatorType = TOperatorType::otUnknown;
    // When set, the operator "C" is a relative curve (the EPS prolog defines it so).
    bool ProcessRelativeCurve = false;

private:
    void ProcessToken();
    void SkipString();
    void SkipName();
    void SkipAngleBracketString();
    void SkipComment();

    int64_t fSize = 0;
    std::string fToken;
};

} // namespace qm
