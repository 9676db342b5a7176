/*
 * Reads an SVG document and turns its shapes into contours. LoadFromText parses the text, walks
 * the elements from the root and collects contours in user units, each with the transformation in
 * force when it was drawn. Only after the walk are the contours run through those matrices and
 * then through one reposition matrix, which turns the y axis upwards and comes from the Inkscape
 * clipboard element, the viewBox or the height, in that order of preference. ProcessElement is the
 * recursive centre: groups and use elements lead back to it, and it restores the matrix on
 * leaving.
 */
#include "graphicsimport/svg_converter.h"

#include "geometry/contour_editing.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/svg_numbers.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/svg_table.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace qm {

using namespace svgnumbers;

namespace {

// Touches ASCII letters alone and is independent of the locale; the bytes of multi-byte UTF-8
// characters pass unchanged.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Element and attribute names are compared without regard to case; aLowerName is in lower case.
bool NameEquals(std::string_view aName, std::string_view aLowerName) {
    if (aName.size() != aLowerName.size()) {
        return false;
    }
    for (size_t i = 0; i < aName.size(); ++i) {
        if (AsciiLower(aName[i]) != aLowerName[i]) {
            return false;
        }
    }
    return true;
}

bool ElementIs(const TXmlNode& aNode, std::string_view aLowerName) {
    return aNode.IsElement() && NameEquals(aNode.NodeNameUtf8(), aLowerName);
}

// The first attribute of that name, or none.
TXmlAttribute FindAttribute(const TXmlNode& aNode, std::string_view aLowerName) {
    for (TXmlAttribute attribute = aNode.FirstAttribute(); attribute; attribute = attribute.Next()) {
        if (NameEquals(attribute.NameUtf8(), aLowerName)) {
            return attribute;
        }
    }
    return {};
}

std::string_view TrimBlanks(std::string_view aText) {
    while (!aText.empty() && IsBlank(aText.front())) {
        aText.remove_prefix(1);
    }
    while (!aText.empty() && IsBlank(aText.back())) {
        aText.remove_suffix(1);
    }
    return aText;
}

// User units (pixels at 96 per inch) per unit of a length; 0 for a unit that is not absolute.
double UnitScale(std::string_view aUnit) {
    struct TUnit {
        std::string_view Name;
        double Scale;
    };
    // The empty name stands for a bare number. An inch is 96 units, so "72pt" and "1in" both come
    // out as 96.
    static constexpr TUnit kUnits[] = {{"", 1},          {"px", 1},         {"pt", 96.0 / 72},
                                       {"pc", 96.0 / 6}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54},
                                       {"in", 96}};
    for (const TUnit& unit : kUnits) {
        if (NameEquals(aUnit, unit.Name)) {
            return unit.Scale;
        }
    }
    return 0;
}

// The length aText (a number with an optional absolute unit) in user units; false for anything else.
bool TryLengthValue(std::string_view aText, double& aValue) {
    TSVGValueCursor cursor{TrimBlanks(aText), 0};
    const std::string_view number = ReadNumber(cursor, false);
    // All that follows the number must be the unit. "12pt" gives 12 * 96 / 72 = 16, while "50%",
    // "2em" and "12 pt" with a blank between fail, because no entry matches the rest.
    const double scale = UnitScale(cursor.Text.substr(cursor.Position));
    if (scale == 0 || !TryNumberValue(number, aValue)) {
        return false;
    }
    aValue *= scale;
    return true;
}

// Matrices hold two rows of three: x' = m[0]x + m[1]y + m[2] and y' = m[3]x + m[4]y + m[5]. The
// shifts are therefore at 2 and 5.
TCM TranslationMatrix(double dx, double dy) {
    TCM m = IdentityMatrix();
    m[2] = dx;
    m[5] = dy;
    return m;
}

} // namespace

TSVGConverter::TSVGConverter()
    : fContours(std::make_unique<TOutlineContours>()), fTransformationMatrix(IdentityMatrix()),
      fTransformationMatrixList(std::make_unique<TTransformationMatrixList>()),
      fRepositionMatrix(IdentityMatrix()) {}

TSVGConverter::~TSVGConverter() = default;

void TSVGConverter::LoadFromFile(const std::u16string& aFileName) {
    TFileStream stream(aFileName, TFileMode::fmOpenRead);
    LoadFromStream(stream, aFileName);
}

void TSVGConverter::LoadFromStream(TStream& aStream, std::u16string_view aName) {
    // Counts from the current position, so a document embedded in a larger stream can be read from
    // where it starts. The limit is tested before the buffer is allocated.
    const int64_t size = aStream.Size() - aStream.Position();
    if (size > kMaxSVGDocumentSize) {
        throw ESVGImportError(Format(u"%s: the document is larger than %d bytes",
                                     {std::u16string(aName), kMaxSVGDocumentSize}));
    }
    std::string text(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    aStream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    LoadFromText(text, aName);
}

void TSVGConverter::LoadFromText(std::string_view aText, std::u16string_view aName) {
    if (aText.starts_with("\xEF\xBB\xBF")) {
        aText.remove_prefix(3);
    }
    // An XML declaration has to stand at the very start of the text, so blanks before it would
    // make the parser refuse the document.
    aText = TrimBlanks(aText);
    fDocument = std::make_unique<TXmlDocument>();
    // The id index holds nodes of the document it was built from, so it is dropped whenever the
    // document is replaced. The two counters start again as well, since their limits apply to one
    // document.
    fIdsIndexed = false;
    fDefinitionIds.clear();
    fOtherIds.clear();
    fExpandedElements = 0;
    fDrawnPoints = 0;
    // An exception in an earlier load can leave this pointing at a node that no longer exists,
    // because it is cleared only on the normal way out.
    fCurrentNode = nullptr;
    fCurrentElement = nullptr;
    fDocument->LoadFromBytes(aText, aName);
    const TXmlNode root = fDocument->DocumentElement();
    if (!root) {
        return;
    }
    // Contours from earlier loads stay in the list. Starting here keeps them from being
    // transformed a second time.
    const int32_t first = fContours->Count();
    ProcessRoot();
    for (int32_t i = first; i < fContours->Count(); ++i) {
        TContour& contour = *fContours->Items(i);
        // The matrix is looked up by the contour's own index, so both lists have to grow in step.
        // The element's transformation must come first, as it works in SVG coordinates with y
        // pointing down; the reposition matrix then flips the result. Doing this after the walk
        // lets a clipboard element found late apply to contours drawn before it.
        contour.TransMatrix(fTransformationMatrixList->Items(i)->fTransformationMatrix);
        contour.TransMatrix(fRepositionMatrix);
    }
}

[[noreturn]] void TSVGConverter::RaiseAt(const TXmlNode& aNode, std::u16string_view aMessage) const {
    throw ESVGImportError(
        Format(u"%s: %s: %s", {aNode.Location(), aNode.NodeName(), std::u16string(aMessage)}));
}

// ---------------------------------------------------------------------------------------------------
// The document element and the reposition matrix

void TSVGConverter::ProcessRoot() {
    const TXmlNode root = fDocument->DocumentElement();
    // A document with another root element yields no contours and raises no error.
    if (!ElementIs(root, "svg")) {
        return;
    }
    // Attributes come before children, so that a clipboard element further down can replace what
    // viewBox or height has set.
    ApplyRootAttributes();
    ProcessChildren(root);
}

void TSVGConverter::ApplyRootAttributes() {
    const TXmlNode root = fDocument->DocumentElement();
    // Points at a local variable, so it has to be reset before this method returns.
    fCurrentNode = &root;
    for (TXmlAttribute attribute = root.FirstAttribute(); attribute; attribute = attribute.Next()) {
        fCurrentAttribute = attribute.NameUtf8();
        if (NameEquals(attribute.NameUtf8(), "viewbox")) {
            ApplyViewBox(attribute.ValueUtf8());
        } else if (NameEquals(attribute.NameUtf8(), "height")) {
            ApplyHeight(attribute.ValueUtf8());
        }
    }
    fCurrentNode = nullptr;
}

void TSVGConverter::ApplyViewBox(std::string_view aText) {
    // The viewBox gives way to clipboard bounds but replaces a matrix taken from the height,
    // whichever of the two attributes comes first.
    if (fInitialCoordinateSystem == TInitialCoordinateSystem::icsBasedOnInkscapeClipboard) {
        return;
    }
    TSVGValueCursor cursor{aText, 0};
    std::string_view numbers[4];
    int32_t count = 0;
    while (count < 4) {
        if (count > 0) {
            SkipSeparator(cursor);
        }
        numbers[count] = ReadNumber(cursor, false);
        if (numbers[count].empty()) {
            break;
        }
        ++count;
    }
    double height = 0;
    // All four numbers must be there, but the matrix uses the last one alone. For "0 0 24 24" it
    // computes y' = 24 - y, so the top edge at 0 goes to 24 and the bottom edge at 24 goes to 0.
    // With fewer numbers nothing changes, and a height can still take effect.
    if (count == 4 && TryNumberValue(numbers[3], height)) {
        fRepositionMatrix = IdentityMatrix();
        fRepositionMatrix[4] = -1;
        fRepositionMatrix[5] = height;
        fInitialCoordinateSystem = TInitialCoordinateSystem::icsBasedOnViewBox;
    }
}

void TSVGConverter::ApplyHeight(std::string_view aText) {
    if (fInitialCoordinateSystem != TInitialCoordinateSystem::icsNone) {
        return;
    }
    // The number is what counts; an absolute unit behind it converts it, any other suffix is ignored.
    double height = 0;
    if (!TryLengthValue(aText, height)) {
        TSVGValueCursor cursor{aText, 0};
        SkipBlanks(cursor);
        const size_t start = cursor.Position;
        height = NumberValue(ReadNumber(cursor, false), start);
    }
    fRepositionMatrix = IdentityMatrix();
    fRepositionMatrix[4] = -1;
    // Half the height puts the middle of the picture at y = 0. With height="1in" the value is 96
    // and the offset 48, so y = 0 goes to 48 and y = 96 to -48.
    fRepositionMatrix[5] = 0.5 * height;
    fInitialCoordinateSystem = TInitialCoordinateSystem::icsBasedOnHeight;
}

// Serves the root and each group, so a clipboard element is found at any level the walk reaches.
// ProcessElement ignores that element in the second pass.
void TSVGConverter::ProcessChildren(const TXmlNode& aNode) {
    for (TXmlNode child = aNode.FirstChild(); child; child = child.NextSibling()) {
        if (ElementIs(child, "inkscape:clipboard")) {
            ProcessInkscapeClipboard(child);
        }
    }
    for (TXmlNode child = aNode.FirstChild(); child; child = child.NextSibling()) {
        ProcessElement(child);
    }
}

void TSVGConverter::ProcessInkscapeClipboard(const TXmlNode& aNode) {
    const TXmlAttribute minAttribute = FindAttribute(aNode, "min");
    const TXmlAttribute maxAttribute = FindAttribute(aNode, "max");
    // Both corners are needed; with one missing, the matrix set so far remains.
    if (!minAttribute || !maxAttribute) {
        return;
    }
    fCurrentNode = &aNode;
    fCurrentAttribute = "min";
    TSVGValueCursor minCursor{minAttribute.ValueUtf8(), 0};
    const TCoordinatePoint minPoint = ReadCoordinate(minCursor);
    fCurrentAttribute = "max";
    TSVGValueCursor maxCursor{maxAttribute.ValueUtf8(), 0};
    const TCoordinatePoint maxPoint = ReadCoordinate(maxCursor);
    fCurrentNode = nullptr;
    // Replaces any earlier matrix without asking where it came from. With min "10,20" and max
    // "110,220", the point (5, 20) goes to (15, 200).
    fRepositionMatrix = IdentityMatrix();
    fRepositionMatrix[2] = minPoint.X;
    fRepositionMatrix[4] = -1;
    fRepositionMatrix[5] = maxPoint.Y;
    fInitialCoordinateSystem = TInitialCoordinateSystem::icsBasedOnInkscapeClipboard;
}

// ---------------------------------------------------------------------------------------------------
// Elements

void TSVGConverter::ProcessElement(const TXmlNode& aNode) {
    // A use element can refer to itself or to a group around it, which would recurse without end.
    // Elements nested too deep are skipped silently and not counted.
    if (fDepth > kMaxElementDepth || !aNode.IsElement()) {
        return;
    }
    // The depth limit alone does not bound the work: groups that each use the next one ten times
    // grow tenfold per level. Counting each visit, repeated ones included, stops that with an
    // error. The test stands before fDepth is raised, so the exception leaves the depth correct.
    if (++fExpandedElements > kMaxExpandedElements) {
        RaiseAt(aNode, Format(u"the document expands to more than %d elements", {kMaxExpandedElements}));
    }
    ++fDepth;
    // Its destructor also runs when a shape raises an exception, so matrix, element and depth
    // return to the caller's values on every way out. Siblings therefore do not see this element's
    // transform.
    struct TRestore {
        TSVGConverter& Converter;
        const TCM Matrix;
        const TXmlNode* Element;
        ~TRestore() {
            Converter.fTransformationMatrix = Matrix;
            Converter.fCurrentElement = Element;
            --Converter.fDepth;
        }
    } restore{*this, fTransformationMatrix, fCurrentElement};
    fCurrentElement = &aNode;

    // Must come before the shape or the children are processed, since they are drawn under the
    // matrix in force at that moment.
    ApplyTransformAttribute(aNode);
    const std::string_view name = aNode.NodeNameUtf8();
    // Names not listed here are passed over with all their children. That is how the content of
    // defs stays undrawn until a use element refers to it.
    if (NameEquals(name, "path")) {
        ProcessPath(aNode);
    } else if (NameEquals(name, "rect")) {
        ProcessRect(aNode);
    } else if (NameEquals(name, "circle")) {
        ProcessCircle(aNode);
    } else if (NameEquals(name, "ellipse")) {
        ProcessEllipse(aNode);
    } else if (NameEquals(name, "polygon")) {
        ProcessPolygon(aNode);
    } else if (NameEquals(name, "g")) {
        ProcessChildren(aNode);
    } else if (NameEquals(name, "use")) {
        ProcessUse(aNode);
    }
}

// A missing attribute gives the default, but one that is present and unreadable raises an error
// instead of falling back to it. "50%" is such a case, whereas ApplyHeight would take it as 50.
double TSVGConverter::AttributeLength(const TXmlNode& aNode, std::string_view aName, double aDefault) const {
    const TXmlAttribute attribute = FindAttribute(aNode, aName);
    if (!attribute) {
        return aDefault;
    }
    double value = 0;
    if (!TryLengthValue(attribute.ValueUtf8(), value)) {
        RaiseAt(aNode,
                Format(u"attribute \"%s\": \"%s\" is no length in user units, px, pt, pc, mm, cm or in",
                       {Utf8ToUtf16(attribute.NameUtf8()), Utf8ToUtf16(attribute.ValueUtf8())}));
    }
    return value;
}

void TSVGConverter::ApplyTransformAttribute(const TXmlNode& aNode) {
    for (TXmlAttribute attribute = aNode.FirstAttribute(); attribute; attribute = attribute.Next()) {
        if (NameEquals(attribute.NameUtf8(), "transform")) {
            fCurrentNode = &aNode;
            fCurrentAttribute = attribute.NameUtf8();
            ParseTransformList(attribute.ValueUtf8());
            fCurrentNode = nullptr;
        }
    }
}

void TSVGConverter::ApplyMatrix(const TCM& aMatrix) {
    // The new matrix goes on the right, so it acts on a point first and the outer ones follow.
    // Under "translate(10,0) scale(2)" an x of 3 becomes 6 and then 16.
    fTransformationMatrix = MultiplyMatrix(fTransformationMatrix, aMatrix);
}

void TSVGConverter::ParseTransformList(std::string_view aText) {
    TSVGValueCursor cursor{aText, 0};
    while (!cursor.AtEnd()) {
        const size_t start = cursor.Position;
        ParseSingleTransform(cursor);
        // Guarantees progress: text from which nothing could be read costs one character, so the
        // loop ends on any input.
        if (cursor.Position == start) {
            ++cursor.Position;
        }
    }
}

void TSVGConverter::ParseSingleTransform(TSVGValueCursor& aCursor) {
    SkipBlanksAndCommas(aCursor);
    if (aCursor.AtEnd()) {
        return;
    }
    const size_t nameStart = aCursor.Position;
    while (!aCursor.AtEnd() && !IsBlank(aCursor.Current()) && aCursor.Current() != '(') {
        ++aCursor.Position;
    }
    const std::string_view name = aCursor.Text.substr(nameStart, aCursor.Position - nameStart);
    SkipBlanks(aCursor);
    // The "(" normally.
    aCursor.SkipOne();

    constexpr int32_t kMaxArguments = 6;
    double values[kMaxArguments] = {};
    int32_t count = 0;
    for (;;) {
        SkipBlanks(aCursor);
        const size_t start = aCursor.Position;
        const double value = NumberValue(ReadNumber(aCursor, false), start);
        // Surplus arguments are read and counted but not stored, which keeps the array within
        // bounds and leaves the cursor behind the whole list. Missing ones stay 0.
        if (count < kMaxArguments) {
            values[count] = value;
        }
        ++count;
        // Numbers are separated by blanks, a comma, or both.
        SkipSeparator(aCursor);
        if (!NumberFollows(aCursor)) {
            break;
        }
    }
    // The ")" normally.
    SkipBlanks(aCursor);
    aCursor.SkipOne();

    constexpr double kDegrees = std::numbers::pi / 180;
    TCM t = IdentityMatrix();
    // SVG lists the matrix column by column, while TCM holds it by rows, hence the crossed
    // indices. In "matrix(1 0 0 1 30 40)" the last two numbers are the shift and go to 2 and 5.
    // Function names, unlike element names, are compared with regard to case; an unknown one
    // leaves the identity, though its arguments have been consumed.
    if (name == "matrix") {
        t[0] = values[0];
        t[3] = values[1];
        t[1] = values[2];
        t[4] = values[3];
        t[2] = values[4];
        t[5] = values[5];
    } else if (name == "translate") {
        t[2] = values[0];
        t[5] = count > 1 ? values[1] : 0;
    } else if (name == "scale") {
        t[0] = values[0];
        // One factor applies to both axes: "scale(2)" equals "scale(2,2)". A single argument to
        // translate, by contrast, leaves y unshifted.
        t[4] = count > 1 ? values[1] : values[0];
    } else if (name == "rotate") {
        const double c = std::cos(values[0] * kDegrees);
        const double s = std::sin(values[0] * kDegrees);
        t[0] = c;
        t[1] = -s;
        t[3] = s;
        t[4] = c;
        // For "rotate(90 10 10)" the point (20, 10) moves to (10, 0), turns to (0, 10) and ends at
        // (10, 20).
        if (count >= 3) {
            // Turned about (cx, cy): the centre is moved to the origin, turned and moved back.
            t = MultiplyMatrix(MultiplyMatrix(TranslationMatrix(values[1], values[2]), t),
                               TranslationMatrix(-values[1], -values[2]));
        }
    } else if (name == "skewX") {
        // The tangent grows without bound towards 90 degrees, so steeper angles leave the
        // identity. "skewX(45)" gives x' = x + y.
        if (values[0] > -89.9 && values[0] < 89.9) {
            t[1] = std::tan(values[0] * kDegrees);
        }
    } else if (name == "skewY") {
        if (values[0] > -89.9 && values[0] < 89.9) {
            t[3] = std::tan(values[0] * kDegrees);
        }
    }
    ApplyMatrix(t);
}

// ---------------------------------------------------------------------------------------------------
// Shapes

void TSVGConverter::ProcessPath(const TXmlNode& aNode) {
    for (TXmlAttribute attribute = aNode.FirstAttribute(); attribute; attribute = attribute.Next()) {
        if (NameEquals(attribute.NameUtf8(), "d")) {
            fCurrentNode = &aNode;
            fCurrentAttribute = attribute.NameUtf8();
            ParsePathData(attribute.ValueUtf8());
            fCurrentNode = nullptr;
        }
    }
}

void TSVGConverter::ProcessRect(const TXmlNode& aNode) {
    const double x = AttributeLength(aNode, "x", 0);
    const double y = AttributeLength(aNode, "y", 0);
    // The default of -1 makes a missing width or height fail the test below, just as a zero or
    // negative one does, and nothing is drawn.
    const double width = AttributeLength(aNode, "width", -1);
    const double height = AttributeLength(aNode, "height", -1);
    if (width > 0 && height > 0) {
        NewContour();
        AddPoint({x, y}, true);
        AddPoint({x + width, y}, true);
        AddPoint({x + width, y + height}, true);
        AddPoint({x, y + height}, true);
    }
}

void TSVGConverter::ProcessCircle(const TXmlNode& aNode) {
    const double cx = AttributeLength(aNode, "cx", 0);
    const double cy = AttributeLength(aNode, "cy", 0);
    const double r = AttributeLength(aNode, "r", 0);
    if (r > 0) {
        NewContour();
        // AsEllipse fills the contour directly instead of going through AddPoint, so its points
        // are counted here by hand. NewContour has to come first, because the ellipse is written
        // into fCurrentContour.
        CountDrawnPoints(12);
        AsEllipse(*fCurrentContour, cx, cy, r, r);
    }
}

void TSVGConverter::ProcessEllipse(const TXmlNode& aNode) {
    const double cx = AttributeLength(aNode, "cx", 0);
    const double cy = AttributeLength(aNode, "cy", 0);
    const double rx = AttributeLength(aNode, "rx", 0);
    const double ry = AttributeLength(aNode, "ry", 0);
    if (rx > 0 && ry > 0) {
        NewContour();
        CountDrawnPoints(12);
        AsEllipse(*fCurrentContour, cx, cy, rx, ry);
    }
}

void TSVGConverter::ProcessPolygon(const TXmlNode& aNode) {
    const TXmlAttribute attribute = FindAttribute(aNode, "points");
    fCurrentNode = &aNode;
    fCurrentAttribute = "points";
    TSVGValueCursor cursor{attribute.ValueUtf8(), 0};
    MoveTo(ReadCoordinate(cursor));
    // The first pair starts the contour and each further pair adds a line, until no number
    // follows. "0,0 10,0 10,10" makes one MoveTo and two LineTo calls before the contour is
    // closed.
    while (NumberFollows(cursor)) {
        LineTo(ReadCoordinate(cursor));
    }
    ClosePath();
    fCurrentNode = nullptr;
}

void TSVGConverter::ProcessUse(const TXmlNode& aNode) {
    const double x = AttributeLength(aNode, "x", 0);
    const double y = AttributeLength(aNode, "y", 0);
    std::string_view reference;
    for (TXmlAttribute attribute = aNode.FirstAttribute(); attribute; attribute = attribute.Next()) {
        if (NameEquals(attribute.NameUtf8(), "xlink:href") || NameEquals(attribute.NameUtf8(), "href")) {
            // With both spellings present, the one later in the element wins.
            reference = attribute.ValueUtf8();
        }
    }
    const TXmlNode definition = FindDefinition(reference);
    if (definition) {
        // The element's own transform is already in force, so the shift happens inside it: with
        // scale(2) and x="5", a definition point at 1 goes to 6 and then to 12. Nothing is undone
        // here, as the enclosing ProcessElement call restores the matrix. An unknown reference
        // draws nothing.
        ApplyMatrix(TranslationMatrix(x, y));
        ProcessElement(definition);
    }
}

TXmlNode TSVGConverter::FindDefinition(std::string_view aReference) {
    // References within the same document are followed; one such as "other.svg#a" finds nothing.
    if (!aReference.starts_with('#')) {
        return {};
    }
    aReference.remove_prefix(1);
    // The index is built at the first lookup, so a document without local references is never
    // walked for it.
    if (!fIdsIndexed) {
        IndexIds();
    }
    // An id directly inside defs takes precedence over the same id elsewhere, even if the other
    // one comes first in the document.
    if (const auto found = fDefinitionIds.find(aReference); found != fDefinitionIds.end()) {
        return found->second;
    }
    if (const auto found = fOtherIds.find(aReference); found != fOtherIds.end()) {
        return found->second;
    }
    return {};
}

void TSVGConverter::IndexIds() {
    fIdsIndexed = true;
    // A walk in document order with a stack of its own, however deep the document nests.
    struct TVisit {
        TXmlNode Node;
        bool InDefs;
    };
    std::vector<TVisit> pending;
    std::vector<TXmlNode> children;
    pending.push_back({fDocument->DocumentElement(), false});
    while (!pending.empty()) {
        // A copy, not a reference, because pop_back destroys the entry on the stack.
        const TVisit visit = pending.back();
        pending.pop_back();
        if (const TXmlAttribute id = FindAttribute(visit.Node, "id")) {
            auto& ids = visit.InDefs ? fDefinitionIds : fOtherIds;
            // emplace does not replace an existing entry, so among duplicate ids in one map the
            // first in document order counts.
            ids.emplace(id.ValueUtf8(), visit.Node);
        }
        const bool isDefs = ElementIs(visit.Node, "defs");
        children.clear();
        for (TXmlNode child = visit.Node.FirstChild(); child; child = child.NextSibling()) {
            if (child.IsElement()) {
                children.push_back(child);
            }
        }
        // The stack hands back the last entry pushed, so children go on in reverse: a, b, c are
        // pushed as c, b, a, and a is visited with all its descendants before b. The flag
        // describes the direct parent alone, so a grandchild of defs is filed in fOtherIds.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.push_back({*child, isDefs});
        }
    }
}

} // namespace qm
