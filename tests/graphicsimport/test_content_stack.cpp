// The content-stream scanner: operators with the operands before them, comments, strings, names, arrays,
// the operand limit; and the transform stack of one conversion.

#include "graphicsimport/content_stack.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Every operator of the text as "name operand operand ..." (operands in file order, %g).
std::vector<std::string> Scanned(std::string_view text, bool relativeCurve = false,
                                 std::vector<TOperatorType>* types = nullptr) {
    TMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    TContentStack scanner;
    scanner.ProcessRelativeCurve = relativeCurve;
    scanner.SetStream(stream);
    std::vector<std::string> found;
    while (scanner.GoToNextOperator()) {
        std::vector<double> operands;
        while (scanner.NumberOfItems > 0) {
            // Pop gives the last operand first, so each one is inserted at the front. For "3 2 0
            // d" the values arrive as 0, 2, 3 and end up as 3, 2, 0.
            operands.insert(operands.begin(), scanner.Pop());
        }
        std::string line = scanner.TheOperator;
        for (double v : operands) {
            // %g prints six significant digits, so even a negative number with an exponent fits
            // well within 32 characters.
            char number[32];
            std::snprintf(number, sizeof number, " %g", v);
            line += number;
        }
        found.push_back(line);
        if (types != nullptr) {
            types->push_back(scanner.TheOperatorType);
        }
    }
    return found;
}

using Ops = std::vector<std::string>;

TEST(ContentStack, OperatorsTakeTheOperandsBeforeThem) {
    struct TCase {
        std::string_view Text;
        Ops Expected;
    };
    // A slash ends the operator before it, and a name is not an operand: "BT/F1 12 Tf" gives BT
    // and then Tf with 12 alone. Strings may hold balanced or escaped parentheses, but in "(a)b) 1
    // 2 m" the string ends at the first one, so b becomes an operator. The malformed number 1.2.3
    // is dropped and the 4 after it kept. The lines between %%BeginBinary and %%EndBinary are
    // skipped even where they look like operators.
    const TCase cases[] = {
        {"0 0 m 10 0 l 10 10 l f", {"m 0 0", "l 10 0", "l 10 10", "f"}},
        {"BT/F1 12 Tf ET", {"BT", "Tf 12", "ET"}},
        {"[3 2] 0 d", {"d 3 2 0"}},
        {"% 1 2 l\n3 4 m", {"m 3 4"}},
        {"%%BeginBinary: 5\n1 2 l\n  %%EndBinary\n5 6 m", {"m 5 6"}},
        {"(a)b) 1 2 m", {"b", "m 1 2"}},
        {"(a(b)c) 1 2 m", {"m 1 2"}},
        {"(a\\) l) 1 2 m", {"m 1 2"}},
        {"1.2.3 4 l", {"l 4"}},
        {"<414243> <~87cUR~> <> 1 2 m", {"m 1 2"}},
        {"<< /Type /X >> 1 2 m", {"m 1 2"}},
        {"*u @x _y \"q 'r", {"*u", "@x", "_y", "\"q", "'r"}},
        {"-.5 +2 1e1 l", {"l -0.5 2 10"}},
        // The bracket right behind an operator leaves that operator's operands alone.
        {"1 2 l[3]0 d", {"l 1 2", "d 3 0"}},
        {"1 2 m\r\n(unterminated", {"m 1 2"}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Scanned(c.Text), c.Expected) << c.Text;
    }
}

TEST(ContentStack, OperandLimit) {
    std::string text;
    for (int i = 1; i <= 49; ++i) {
        text += std::to_string(i) + " ";
    }
    // After 49 numbers the operator finds no operands, and after 50 it finds just the last. Too
    // many operands thus empty the stack, and counting starts afresh with the next number.
    EXPECT_EQ(Scanned(text + "l"), Ops{"l"});
    EXPECT_EQ(Scanned(text + "50 l"), Ops{"l 50"});
    TContentStack scanner;
    // Pop on an empty stack gives 0, even when no stream was ever set, so an operator with too few
    // operands reads zeros.
    EXPECT_EQ(scanner.Pop(), 0.0);
}

TEST(ContentStack, OperatorClasses) {
    std::vector<TOperatorType> types;
    // Only the classes matter here, so the returned text is ignored. An operator outside the known
    // classes, such as Tj, is still reported and gets otNotSupported.
    Scanned("C c cm concat rotate re mo li cv cp clp W* y V n gsave Q gs rg BDC Do sh Tj", false, &types);
    using enum TOperatorType;
    // The short names of page descriptions and the long PostScript ones share a class, as cm and
    // concat do. The expected list is in the order of the scanned text.
    EXPECT_EQ(types, (std::vector<TOperatorType>{otCurve,
                                                 otCurve,
                                                 otConcat,
                                                 otConcat,
                                                 otRotate,
                                                 otRectangle,
                                                 otMove,
                                                 otLine,
                                                 otCurve,
                                                 otClosePath,
                                                 otClip,
                                                 otClip,
                                                 otCurveY,
                                                 otCurveV,
                                                 otPathPaintingOther,
                                                 otGraphicsStateSave,
                                                 otGraphicsStateRestore,
                                                 otGraphicsStateOther,
                                                 otColorOther,
                                                 otMarkedContentOther,
                                                 otDo,
                                                 otsh,
                                                 otNotSupported}));
    // Scanned appends to the list it is given, so the first run's classes have to go.
    types.clear();
    Scanned("C c rcurveto", true, &types);
    // The flag changes the meaning of the capital C alone; c stays an absolute curve.
    EXPECT_EQ(types, (std::vector<TOperatorType>{otRCurve, otCurve, otRCurve}));
}

TEST(TransformStack, SavesAsDeepAsTheDrawingGoes) {
    TTransformStack transform;
    for (int i = 0; i < 500; ++i) {
        transform.PushMatrix();
        transform.ConcatMatrix(TCM{{1, 0, 1, 0, 1, 0, 0, 0, 1}});
    }
    // Each round saves the matrix and moves x by one more, so 500 translations add up. The
    // matching pops below must undo all of them.
    EXPECT_EQ(transform.TransformXY(0, 0).X, 500);
    for (int i = 0; i < 500; ++i) {
        transform.PopMatrix();
    }
    EXPECT_EQ(transform.TransformXY(0, 0).X, 0);
    transform.PopMatrix(); // an empty stack leaves the matrix
    EXPECT_EQ(transform.CurrentMatrix, IdentityMatrix());
    // The new matrix acts first: scale, then translate.
    transform.ConcatMatrix(TCM{{1, 0, 10, 0, 1, 20, 0, 0, 1}});
    transform.ConcatMatrix(TCM{{2, 0, 0, 0, 3, 0, 0, 0, 1}});
    // The scale takes (1, 1) to (2, 3), and the translation then gives (12, 23). In the opposite
    // order the result would be (22, 63).
    EXPECT_EQ(transform.TransformXY(1, 1), (TCoordinatePoint{12, 23}));
    // A displacement takes the scale but not the translation.
    EXPECT_EQ(transform.TransformDisplacement(1, 1), (TCoordinatePoint{2, 3}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
