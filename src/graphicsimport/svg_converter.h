#pragma once
// SVG documents turned into cubic contours: paths, rectangles, circles, ellipses and polygons, inside
// groups and reused definitions, each under the transformations that apply to it. Coordinates stay as
// drawn while a contour is built; each contour is mapped by the transformation that was current when it
// was started, then by the reposition matrix that turns the drawing upright (chosen from the view box, the
// height, or the position that Inkscape puts on the clipboard).
//
// Errors in the document (a number that is no number, an unknown unit, a malformed path, a document
// that expands to too many elements) raise ESVGImportError with the file, line and column of the element
// and the attribute that holds the fault. Text that is no well-formed XML raises EXmlDocumentError.

#include "fontdata/records/font_data_types.h"
#include "platform/xml_dom.h"
#include "rtl/exceptions.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

class TContour;
class TOutlineContours;
class TStream;
struct TSVGValueCursor;

QM_DECLARE_EXCEPTION(ESVGImportError, EConvertError)

enum class TInitialCoordinateSystem : uint8_t {
    icsNone,
    icsBasedOnViewBox,
    icsBasedOnHeight,
    icsBasedOnInkscapeClipboard
};

// The transformation that was current when its contour was started.
class TTransformationMatrix {
public:
    explicit TTransformationMatrix(const TCM& aMatrix) : fTransformationMatrix(aMatrix) {}
    TCM fTransformationMatrix;
};

class TTransformationMatrixList : public TObjectList<TTransformationMatrix> {};

class TSVGConverter {
public:
    // An element is processed while at most this many elements (references expanded) enclose it below
    // the document element, 17 levels in all, so that a chain of references leading back to itself ends.
    static constexpr int32_t kMaxElementDepth = 16;
    // A document that expands (through references) to more elements than this is refused.
    static constexpr int64_t kMaxExpandedElements = 1000000;
    // So is one that draws more points than this (about 200 MB of them): a long path used through
    // references a million times would otherwise take all memory.
    static constexpr int64_t kMaxDrawnPoints = 4000000;

    TSVGConverter();
    ~TSVGConverter();
    TSVGConverter(const TSVGConverter&) = delete;
    TSVGConverter& operator=(const TSVGConverter&) = delete;

    void LoadFromFile(const std::u16string& aFileName);
    // aName names the data in error messages.
    void LoadFromStream(TStream& aStream, std::u16string_view aName = u"SVG data");
    // The document's text as UTF-8.
    void LoadFromText(std::string_view aText, std::u16string_view aName = u"SVG data");

    // The result, owned by the converter.
    TOutlineContours& Contours() { return *fContours; }

    // The contours of one path's "d" value, in the path's own coordinates (no transformation): what the
    // path element adds. Raises ESVGImportError naming the character of a malformed operand.
    void ParsePathData(std::string_view aText);

private:
    void ProcessRoot();
    void ApplyRootAttributes();
    void ApplyViewBox(std::string_view aText);
    void ApplyHeight(std::string_view aText);
    void ProcessChildren(const TXmlNode& aNode);
    void ProcessInkscapeClipboard(const TXmlNode& aNode);
    void ProcessElement(const TXmlNode& aNode);
    void ApplyTransformAttribute(const TXmlNode& aNode);
    void ParseTransformList(std::string_view aText);
    void ParseSingleTransform(TSVGValueCursor& aCursor);
    void ApplyMatrix(const TCM& aMatrix);
    void ProcessPath(const TXmlNode& aNode);
    void ProcessRect(const TXmlNode& aNode);
    void ProcessCircle(const TXmlNode& aNode);
    void ProcessEllipse(const TXmlNode& aNode);
    void ProcessPolygon(const TXmlNode& aNode);
    void ProcessUse(const TXmlNode& aNode);
    TXmlNode FindDefinition(std::string_view aReference);
    void IndexIds();

    // A length attribute (a number with an optional unit) or aDefault when the attribute is absent.
    double AttributeLength(const TXmlNode& aNode, std::string_view aName, double aDefault) const;

    void NewContour();
    void EnsureContour();
    TCoordinatePoint CurrentPoint() const;
    void ClosePath();

    // Drawing, in untransformed coordinates.
    void AddPoint(const TCoordinatePoint& aPoint, bool aOnCurve);
    void CountDrawnPoints(int64_t aCount);
    void MoveTo(const TCoordinatePoint& aPoint);
    void LineTo(const TCoordinatePoint& aPoint);
    void CurveTo(const TCoordinatePoint& c1, const TCoordinatePoint& c2, const TCoordinatePoint& p);
    void QuadraticCurveTo(const TCoordinatePoint& c, const TCoordinatePoint& p);
    void EllipticalArcTo(const TCoordinatePoint& aStart, double rx, double ry, double aRotation,
                         bool aLargeArc, bool aSweep, const TCoordinatePoint& aEnd);
    void ParsePathCommands(TSVGValueCursor& aCursor);

    // Operands of the value being read (fCurrentNode, fCurrentAttribute); a missing or malformed one
    // raises ESVGImportError naming its character.
    double NumberValue(std::string_view aToken, size_t aStart) const;
    double ReadOperand(TSVGValueCursor& aCursor);
    double ReadSingle(TSVGValueCursor& aCursor);
    TCoordinatePoint ReadCoordinate(TSVGValueCursor& aCursor);
    bool ReadFlag(TSVGValueCursor& aCursor);
    [[noreturn]] void RaiseInValue(size_t aPosition, std::u16string_view aMessage) const;

    [[noreturn]] void RaiseAt(const TXmlNode& aNode, std::u16string_view aMessage) const;

    std::unique_ptr<TOutlineContours> fContours;
    std::unique_ptr<TXmlDocument> fDocument;
    char fPrevCommand = '-';
    TInitialCoordinateSystem fInitialCoordinateSystem = TInitialCoordinateSystem::icsNone;
    TCM fTransformationMatrix;
    TContour* fCurrentContour = nullptr;
    bool fCurrentContourClosed = false;
    std::unique_ptr<TTransformationMatrixList> fTransformationMatrixList;
    TCM fRepositionMatrix;
    int32_t fDepth = 0;

    // The control point of the last quadratic segment, reflected by a smooth quadratic one.
    TCoordinatePoint fLastQuadraticControl;
    // Elements processed and points drawn so far in this load, references expanded.
    int64_t fExpandedElements = 0;
    int64_t fDrawnPoints = 0;
    // The element being processed, innermost.
    const TXmlNode* fCurrentElement = nullptr;
    // The attribute whose value is being read, for error messages.
    const TXmlNode* fCurrentNode = nullptr;
    std::string_view fCurrentAttribute;
    // Elements by id: those directly inside a "defs" element win over the others; each keeps the first
    // element of its id in document order.
    bool fIdsIndexed = false;
    std::unordered_map<std::string_view, TXmlNode> fDefinitionIds;
    std::unordered_map<std::string_view, TXmlNode> fOtherIds;
};

} // namespace qm
