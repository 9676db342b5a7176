/*
 * Splits a page description into numbers and operators, and keeps the matrices that place its
 * points. GoToNextOperator gathers bytes in fToken until whitespace or a delimiter ends the token;
 * ProcessToken then pushes a number or records an operator, and the Skip methods swallow comments,
 * strings and names. Operands last until the next GoToNextOperator call, so a caller has to Pop
 * them before it scans on. TTransformStack works independently of the scanner.
 */
#include "graphicsimport/content_stack.h"

#include "foundation/code_and_number_text.h"
#include "graphicsimport/pdf_lexical.h"
#include "rtl/streams.h"

#include <string_view>
#include <unordered_map>

namespace qm {

namespace {

// Built on first use and shared by the scanners. Keys are case-sensitive: "m" is a move, "M" a
// graphics-state operator. "C" is left out because its meaning depends on the scanner's
// ProcessRelativeCurve; ProcessToken decides it.
const std::unordered_map<std::string_view, TOperatorType>& OperatorTable() {
    using enum TOperatorType;
    static const std::unordered_map<std::string_view, TOperatorType> table = {
        {"cm", otConcat},
        {"concat", otConcat},
        {"translate", otTranslate},
        {"scale", otScale},
        {"rotate", otRotate},
        {"re", otRectangle},
        {"m", otMove},
        {"mo", otMove},
        {"moveto", otMove},
        {"l", otLine},
        {"L", otLine},
        {"li", otLine},
        {"lineto", otLine},
        {"c", otCurve},
        {"cv", otCurve},
        {"curveto", otCurve},
        {"rcurveto", otRCurve},
        {"v", otCurveV},
        {"V", otCurveV},
        {"y", otCurveY},
        {"Y", otCurveY},
        {"clp", otClip},
        {"W", otClip},
        {"W*", otClip},
        {"h", otClosePath},
        {"cp", otClosePath},
        {"closepath", otClosePath},
        {"s", otFillPath},
        {"S", otFillPath},
        {"stroke", otFillPath},
        {"f", otFillPath},
        {"F", otFillPath},
        {"f*", otFillPath},
        {"B", otFillPath},
        {"B*", otFillPath},
        {"b", otFillPath},
        {"b*", otFillPath},
        {"n", otPathPaintingOther},
        {"q", otGraphicsStateSave},
        {"gsave", otGraphicsStateSave},
        {"Q", otGraphicsStateRestore},
        {"grestore", otGraphicsStateRestore},
        {"w", otGraphicsStateOther},
        {"J", otGraphicsStateOther},
        {"j", otGraphicsStateOther},
        {"M", otGraphicsStateOther},
        {"d", otGraphicsStateOther},
        {"ri", otGraphicsStateOther},
        {"i", otGraphicsStateOther},
        {"gs", otGraphicsStateOther},
        {"BT", otBeginTextObject},
        {"ET", otEndTextObject},
        {"CS", otColorOther},
        {"cs", otColorOther},
        {"SC", otColorOther},
        {"SCN", otColorOther},
        {"sc", otColorOther},
        {"scn", otColorOther},
        {"G", otColorOther},
        {"g", otColorOther},
        {"RG", otColorOther},
        {"rg", otColorOther},
        {"K", otColorOther},
        {"k", otColorOther},
        {"MP", otMarkedContentOther},
        {"DP", otMarkedContentOther},
        {"BMC", otMarkedContentOther},
        {"BDC", otMarkedContentOther},
        {"EMC", otMarkedContentOther},
        {"Do", otDo},
        {"sh", otsh},
    };
    return table;
}

// Tells operators from numbers by the first byte alone. Digits, signs and the decimal point give
// false, so "-3" and ".5" go to the number branch of ProcessToken.
bool StartsOperator(uint8_t c) {
    const uint8_t lower = c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
    return (lower >= 'a' && lower <= 'z') || c == '"' || c == '\'' || c == '*' || c == '@' || c == '_';
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Transform stack

TTransformStack::TTransformStack() : CurrentMatrix(IdentityMatrix()) {}

void TTransformStack::PushMatrix() {
    MatrixStack.push_back(CurrentMatrix);
}

void TTransformStack::PopMatrix() {
    if (!MatrixStack.empty()) {
        CurrentMatrix = MatrixStack.back();
        MatrixStack.pop_back();
    }
}

void TTransformStack::ConcatMatrix(const TCM& M) {
    // The order of the factors matters: after "2 2 scale 10 0 translate" the point (1, 0) first
    // moves to (11, 0) and is then scaled to (22, 0).
    CurrentMatrix = MultiplyMatrix(CurrentMatrix, M);
}

TCoordinatePoint TTransformStack::TransformCoordinate(const TCoordinatePoint& P) const {
    return TransformCoordinatePoint(CurrentMatrix, P);
}

TCoordinatePoint TTransformStack::TransformXY(double x, double y) const {
    return TransformCoordinatePoint(CurrentMatrix, {x, y});
}

TCoordinatePoint TTransformStack::TransformDisplacement(double dx, double dy) const {
    const TCM& m = CurrentMatrix;
    // m[2] and m[5] play no part. Under a pure move by (5, 0) the displacement (1, 0) stays (1,
    // 0), while TransformXY would give (6, 0).
    return {m[0] * dx + m[1] * dy, m[3] * dx + m[4] * dy};
}

// ---------------------------------------------------------------------------------------------------
// Scanner

void TContentStack::SetStream(const TMemoryStream& TheStream) {
    Clear();
    Stream = &TheStream;
    // Points straight into the stream's memory, so the stream must outlive the scan and must not
    // be resized during it.
    Location = TheStream.Memory();
    Offset = 0;
    fSize = StreamSize(TheStream);
}

// Does no bounds check; callers test EndOfStream first. Location and Offset must move together,
// since reads use the one and the end test uses the other.
uint8_t TContentStack::GetNextChar() {
    const uint8_t c = *Location;
    ++Location;
    ++Offset;
    return c;
}

void TContentStack::LeftTrim() {
    while (!EndOfStream() && (*Location == 10 || *Location == 13 || *Location == 32)) {
        GetNextChar();
    }
}

std::string TContentStack::GoToEOL() {
    const uint8_t* start = Location;
    while (!EndOfStream() && *Location != 10 && *Location != 13) {
        GetNextChar();
    }
    std::string line(reinterpret_cast<const char*>(start), static_cast<size_t>(Location - start));
    // Takes a single byte of the line end: after CR LF the LF stays behind, and the callers pass
    // over it as whitespace.
    if (!EndOfStream()) {
        GetNextChar();
    }
    return line;
}

void TContentStack::Push(double Value) {
    if (NumberOfItems == kMaxOperands) {
        NumberOfItems = 0;
        return;
    }
    Items[NumberOfItems++] = Value;
}

double TContentStack::Pop() {
    // If a line operator has the single operand 10, it reads y = 10 and x = 0.
    return NumberOfItems > 0 ? Items[--NumberOfItems] : 0.0;
}

void TContentStack::ProcessToken() {
    size_t first = 0;
    size_t last = fToken.size();
    while (first < last && static_cast<uint8_t>(fToken[first]) <= 32) {
        ++first;
    }
    while (last > first && static_cast<uint8_t>(fToken[last - 1]) <= 32) {
        --last;
    }
    if (first == last) {
        fToken.clear();
        return;
    }
    // A view into fToken, so fToken may be cleared only after the last use of token.
    const std::string_view token(fToken.data() + first, last - first);
    if (StartsOperator(static_cast<uint8_t>(token[0]))) {
        TheOperator.assign(token);
        const auto& table = OperatorTable();
        const auto found = table.find(token);
        TheOperatorType = found != table.end() ? found->second : TOperatorType::otNotSupported;
        if (token == "C") {
            TheOperatorType = ProcessRelativeCurve ? TOperatorType::otRCurve : TOperatorType::otCurve;
        }
    } else {
        // Bytes map one to one onto characters.
        std::u16string text(token.begin(), token.end());
        // Plain char may be signed: byte 0xE9 could widen to 0xFFE9 above, and the cast through
        // uint8_t makes it 0x00E9.
        for (size_t i = 0; i < token.size(); ++i) {
            text[i] = static_cast<char16_t>(static_cast<uint8_t>(token[i]));
        }
        double value = 0;
        if (TryStrToFloatInvariant(text, value)) {
            Push(value);
        }
    }
    fToken.clear();
}

void TContentStack::SkipString() {
    // Nested parentheses are counted; a backslash takes the byte after it into the string.
    int64_t depth = 1;
    // The opening parenthesis is already consumed and counts as depth 1. In "(a(b)c)" the depth
    // goes 1, 2, 1, 0, and the last parenthesis ends the string.
    while (!EndOfStream()) {
        const uint8_t c = GetNextChar();
        if (c == '\\') {
            if (!EndOfStream()) {
                GetNextChar();
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return;
        }
    }
}

// Consumes the whitespace after the name as well, so in "/GS0 gs" the next token is the operator.
void TContentStack::SkipName() {
    while (!EndOfStream()) {
        if (IsPdfWhitespace(GetNextChar())) {
            return;
        }
    }
}

// Runs after the first '<' is consumed. "<>" ends at once and "<~" runs to "~>". Anything else
// runs to the next '>', which also takes in the start of a dictionary; the second '>' of its end
// then reaches GoToNextOperator as a plain delimiter.
void TContentStack::SkipAngleBracketString() {
    if (EndOfStream()) {
        return;
    }
    if (PeekNextChar() == '>') {
        GetNextChar();
        return;
    }
    if (PeekNextChar() == '~') {
        GetNextChar();
        while (!EndOfStream()) {
            if (GetNextChar() == '~' && !EndOfStream() && PeekNextChar() == '>') {
                GetNextChar();
                return;
            }
        }
        return;
    }
    while (!EndOfStream() && GetNextChar() != '>') {
    }
}

void TContentStack::SkipComment() {
    const std::string rest = GoToEOL();
    // The first percent sign is already consumed, so this marker is tested with one sign, while
    // the end marker below, read as part of a whole line, has two. The data between them is
    // skipped because its bytes could look like operators.
    if (!rest.starts_with("%BeginBinary")) {
        return;
    }
    while (!EndOfStream()) {
        // Passes over the LF that GoToEOL leaves after a CR, so the line tested next starts at its
        // first visible byte.
        while (!EndOfStream() && IsPdfWhitespace(PeekNextChar())) {
            GetNextChar();
        }
        const std::string line = GoToEOL();
        if (line.starts_with("%%EndBinary")) {
            return;
        }
    }
}

bool TContentStack::GoToNextOperator() {
    Clear();
    LeftTrim();
    TheOperator.clear();
    TheOperatorType = TOperatorType::otUnknown;
    fToken.clear();
    // For "10 20 m" the two numbers are pushed, the whitespace after m completes the operator, and
    // the loop ends with two operands waiting.
    while (!EndOfStream() && TheOperator.empty()) {
        const uint8_t c = GetNextChar();
        if (IsPdfWhitespace(c)) {
            ProcessToken();
        } else if (IsPdfDelimiter(c)) {
            // A delimiter also ends the token before it: "f%note" yields f, and the comment is
            // still consumed before the loop stops.
            ProcessToken();
            switch (c) {
            case '%':
                SkipComment();
                break;
            case '(':
                SkipString();
                break;
            case '/':
                SkipName();
                break;
            case '<':
                SkipAngleBracketString();
                break;
            case '[':
                // An array's numbers are operands of their own: the operator found just before keeps its
                // operands (the next scan empties the stack anyway).
                if (TheOperator.empty()) {
                    Clear();
                }
                break;
            default:
                break;
            }
        } else {
            fToken.push_back(static_cast<char>(c));
        }
    }
    // The last token may stop at the end of the data, with no byte after it to complete it.
    if (TheOperator.empty() && !fToken.empty()) {
        ProcessToken();
    }
    return !TheOperator.empty();
}

} // namespace qm
