/*
 * Runs one table of short VOLT sources through two judges. The first test compiles each source and
 * compares the status and the exact messages; the second writes the same sources to files, has the
 * Python library voltLib parse them in one run and compares its verdicts. Both take their text
 * from SourceOf, so a position means the same place for either. The table also records where the
 * two disagree, which makes a change in either of them visible, and the second test counts the
 * texts that both refuse at the same token.
 */
#include "volt_test_support.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace QM_UNITY_ID {
namespace {

using qm::TCompileStatus;
using qm::testing::TVOLTTestCompile;

// voltLib's verdict on each file named on the command line: "ok", "LINE:COLUMN" of its VoltLibError,
// or "refused" (voltLib stops on an assertion or another exception).
constexpr const char* kVoltLibVerdicts = R"PY(
import sys
from fontTools.voltLib.parser import Parser
from fontTools.voltLib.error import VoltLibError
for path in sys.argv[1:]:
    try:
        Parser(path).parse()
        print("ok")
    except VoltLibError as e:
        print("%d:%d" % (e.location[1], e.location[2]))
    except Exception:
        print("refused")
)PY";

// One row of the table. A source has to stay on a single line, since a line break in it would move
// the positions that follow. Columns count from 1 and name the start of a token: in DEF_GLYPH "a"
// ID 70000 the keyword takes columns 1 to 9, the name 11 to 13 and ID 15 to 16, so the number is
// at 18:18.
struct TMessageCase {
    // After the glyph definitions of every test glyph (17 lines), so the case's text is line 18.
    // "<EMPTY>" stands for the empty text.
    const char* Source;
    // Warnings and hints do not affect it: in this table a source fails exactly when an error is
    // among its messages.
    TCompileStatus Status;
    // Every message but the information and the status line, "level line:col text", joined by " | ".
    const char* Messages;
    // voltLib's verdict on the same text.
    const char* VoltLib;
};

// Messages stand in the order in which they are reported, not by position: the hint about an
// unreferenced lookup points at 18:12 but follows the warnings from inside that lookup. In the
// failing rows the one error comes last, as the compile stops there. A number in brackets after
// "out of bounds" is the limit: with two FIRST entries, the pair 3 1 gives "Column ID is out of
// bounds (2)", and with one SECOND entry, 1 2 gives "Row ID is out of bounds (1)".
const TMessageCase kMessageCases[] = {
    {"END", TCompileStatus::csSucceeded, "", "ok"},
    {"<EMPTY>", TCompileStatus::csFailed,
     "error 1:1 Syntax error: Declaration expected but end of file found", "ok"},
    {"GRID_PPEM 20 DEF_GLYPH \"zz\" ID 1 END_GLYPH END", TCompileStatus::csSucceeded, "", "ok"},
    {"DEF_GLYPH \"a\" ID 70000 END_GLYPH END", TCompileStatus::csFailed,
     "error 18:18 Syntax error: \"Glyph ID\" expected but \"70000\" found", "ok"},
    {"DEF_GLYPH \"a\" ID x END_GLYPH END", TCompileStatus::csFailed,
     "error 18:18 Syntax error: \"Glyph ID\" expected but \"x\" found", "18:18"},
    {"DEF_GLYPH \"q\" ID 1 UNICODE $41 END_GLYPH END", TCompileStatus::csSucceeded,
     "warning 18:18 Glyph \"q\" not found", "18:28"},
    {"DEF_GLYPH \"a\" ID 1 UNICODE x END_GLYPH END", TCompileStatus::csFailed,
     "error 18:28 Syntax error: \"Unicode Index\" expected but \"x\" found", "18:28"},
    {"DEF_GLYPH \"a\" ID 1 TYPE BASE COMPONENTS 2 END_GLYPH END", TCompileStatus::csSucceeded,
     "warning 18:41 Declared glyph is not of type 'LIGATURE', ignoring components", "ok"},
    {"DEF_GLYPH \"a\" ID 1 TYPE LTR END_GLYPH END", TCompileStatus::csFailed,
     "error 18:25 Syntax error: Unexpected keyword \"LTR\"", "refused"},
    {"DEF_GLYPH \"a\" ID 1 COMPONENTS x END_GLYPH END", TCompileStatus::csFailed,
     "error 18:31 Syntax error: \"Component Count\" expected but \"x\" found", "18:31"},
    {"DEF_SCRIPT NAME \"Latin\" TAG \"latn\" DEF_LANGSYS NAME \"Default\" TAG \"dflt\" END_LANGSYS "
     "END_SCRIPT END",
     TCompileStatus::csSucceeded, "", "ok"},
    {"DEF_SCRIPT NAME \"X\" TAG \"xyzw\" END_SCRIPT END", TCompileStatus::csSucceeded,
     "warning 18:25 \"xyzw\" is not a known script tag", "ok"},
    {"DEF_SCRIPT NAME \"X\" TAG \"toolong\" END_SCRIPT END", TCompileStatus::csFailed,
     "error 18:25 Syntax error: \"toolong\" is not a valid <script tag> identifier", "ok"},
    {"DEF_SCRIPT NAME \"Latin\" TAG \"latn\" DEF_LANGSYS NAME \"T\" TAG \"QQQ\" END_LANGSYS END_SCRIPT END",
     TCompileStatus::csSucceeded, "warning 18:61 \"QQQ\" is not a known language tag", "ok"},
    {"DEF_SCRIPT NAME \"Latin\" TAG \"latn\" DEF_LANGSYS NAME \"D\" TAG \"dflt\" DEF_FEATURE NAME \"K\" TAG "
     "\"zzzz\" END_FEATURE END_LANGSYS END_SCRIPT END",
     TCompileStatus::csSucceeded, "warning 18:93 \"zzzz\" is not a known feature tag", "ok"},
    {"DEF_SCRIPT NAME \"Latin\" TAG \"latn\" DEF_LANGSYS NAME \"D\" TAG \"dflt\" DEF_FEATURE NAME \"K\" TAG "
     "\"kern\" LOOKUP \"k\" LOOKUP \"k\" END_FEATURE END_LANGSYS END_SCRIPT END",
     TCompileStatus::csFailed, "error 18:118 Syntax error: Duplicate reference to lookup \"k\"", "ok"},
    {"DEF_SCRIPT NAME \"Latin\" TAG \"latn\" DEF_LANGSYS NAME \"D\" TAG \"dflt\" DEF_FEATURE NAME \"K\" TAG "
     "\"kern\" LOOKUP \"k\" END_FEATURE END_LANGSYS END_SCRIPT END",
     TCompileStatus::csFailed, "error 18:107 Syntax error: Undeclared lookup \"k\"", "ok"},
    {"DEF_SCRIPT NAME \"Latin\" TAG \"latn\" END END", TCompileStatus::csFailed,
     "error 18:36 Syntax error: \"END_SCRIPT\" expected but keyword \"END\" found", "refused"},
    {"DEF_GROUP \"g\" END_GROUP END", TCompileStatus::csSucceeded, "warning 18:11 Empty group declaration",
     "ok"},
    {"DEF_GROUP \"g\" ENUM GLYPH \"a\" END_ENUM END_GROUP DEF_GROUP \"G\" ENUM GLYPH \"b\" END_ENUM "
     "END_GROUP END",
     TCompileStatus::csFailed, "error 18:59 Syntax error: Group \"G\" already declared.", "18:49"},
    {"DEF_GROUP \"g\" ENUM GLYPH \"a\" GROUP \"later\" END_ENUM END_GROUP END", TCompileStatus::csFailed,
     "hint 18:11 Unreferenced class \"g\" | error 18:36 Syntax error: Undeclared class \"later\"", "ok"},
    {"DEF_GROUP \"g\" ENUM GLYPH \"a\" ENUM GLYPH \"b\" GLYPH \"b\" END_ENUM END_ENUM END_GROUP DEF_LOOKUP "
     "\"l\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_POSITION ADJUST_SINGLE GROUP \"g\" BY POS ADV 1 "
     "END_POS END_ADJUST END_POSITION END",
     TCompileStatus::csSucceeded,
     "warning 18:11 Duplicate glyph in class: b | hint 18:94 Unreferenced lookup \"l\"", "ok"},
    {"DEF_GROUP \"g\" ENUM GLYPH \"a\" 12 END_ENUM END_GROUP END", TCompileStatus::csFailed,
     "error 18:30 Syntax error: \"END_ENUM\" expected but \"12\" found", "18:30"},
    {"DEF_GROUP \"g\" ENUM RANGE \"c\" TO \"a\" END_ENUM END_GROUP END", TCompileStatus::csFailed,
     "error 18:26 Syntax error: Range is invalid", "ok"},
    {"DEF_GROUP \"g\" ENUM GLYPH \"zzz\" END_ENUM END_GROUP END", TCompileStatus::csFailed,
     "error 18:26 Syntax error: Glyph \"zzz\" not found", "ok"},
    {"DEF_GROUP \"g\" ENUM GROUP \"class0\" END_ENUM END_GROUP END", TCompileStatus::csFailed,
     "hint 18:11 Unreferenced class \"g\" | error 18:26 Syntax error: Undeclared class \"class0\"", "ok"},
    {"DEF_ANCHOR \"MARK_top\" ON 9 GLYPH acute COMPONENT 2 AT POS DX 100 DY 500 END_POS END_ANCHOR END",
     TCompileStatus::csSucceeded, "warning 18:50 Mark glyphs cannot have multiple components - Ignored",
     "ok"},
    {"DEF_ANCHOR \"top\" ON 9 GLYPH acute COMPONENT 0 AT POS DX 100 DY 500 END_POS END_ANCHOR END",
     TCompileStatus::csFailed, "error 18:45 Syntax error: Value out of bounds (1..256)", "ok"},
    {"DEF_ANCHOR \"top\" ON 9 GLYPH acute COMPONENT 1 AT POS DX 0x1F DY 99999999999 END_POS END_ANCHOR END",
     TCompileStatus::csFailed, "error 18:65 Syntax error: Unexpected \"99999999999\"", "18:58"},
    {"DEF_ANCHOR \"top\" ON 9 GLYPH acute COMPONENT 1 AT POS DX 40000 END_POS END_ANCHOR END",
     TCompileStatus::csFailed, "error 18:57 Syntax error: Value out of bounds (-32768..32767)", "ok"},
    {"DEF_LOOKUP \"l\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION UP AS_SUBSTITUTION END_SUBSTITUTION END",
     TCompileStatus::csFailed, "error 18:57 Syntax error: \"LTR or RTL\" expected but \"UP\" found",
     "refused"},
    {"DEF_LOOKUP \"l\" BASE PROCESS_MARKS ALL DIRECTION LTR AS_SUBSTITUTION END_SUBSTITUTION END",
     TCompileStatus::csFailed,
     "error 18:16 Syntax error: \"PROCESS_BASE or SKIP_BASE\" expected but keyword \"BASE\" found", "18:1"},
    {"DEF_LOOKUP \"l\" PROCESS_BASE MARK ALL DIRECTION LTR AS_SUBSTITUTION END_SUBSTITUTION END",
     TCompileStatus::csFailed,
     "error 18:29 Syntax error: \"PROCESS_MARKS or SKIP_MARKS\" expected but keyword \"MARK\" found", "18:1"},
    {"DEF_LOOKUP \"l\" PROCESS_BASE PROCESS_MARKS \"nope\" DIRECTION LTR AS_SUBSTITUTION END_SUBSTITUTION "
     "END",
     TCompileStatus::csFailed, "error 18:43 Syntax error: Class \"nope\" not found", "18:64"},
    {"DEF_LOOKUP \"l\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_SOMETHING END",
     TCompileStatus::csFailed, "error 18:61 Syntax error: \"<keyword>\" expected but \"AS_SOMETHING\" found",
     "18:1"},
    {"DEF_LOOKUP \"l\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_SUBSTITUTION SUB WITH GLYPH \"a\" "
     "END_SUB SUB WITH END_SUB SUB GLYPH \"a\" WITH END_SUB SUB GLYPH \"a\" WITH GLYPH \"a\" END_SUB "
     "END_SUBSTITUTION END",
     TCompileStatus::csSucceeded,
     "warning 18:77 Incomplete substitution declaration | hint 18:104 Empty substitution declaration | hint "
     "18:121 Glyph deletion is not recommended | warning 18:148 Possible useless entry as input and output "
     "are the same: a | hint 18:12 Unreferenced lookup \"l\"",
     "ok"},
    {"DEF_LOOKUP \"l\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_SUBSTITUTION END_SUBSTITUTION "
     "DEF_LOOKUP \"l\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_SUBSTITUTION END_SUBSTITUTION END",
     TCompileStatus::csFailed, "error 18:105 Syntax error: Duplicate declaration of lookup \"l\"", "18:61"},
    {"DEF_LOOKUP \"k\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_POSITION ADJUST_PAIR FIRST GLYPH "
     "\"a\" FIRST GLYPH \"b\" SECOND GLYPH \"c\" 3 1 BY POS END_POS POS END_POS END_ADJUST END_POSITION END",
     TCompileStatus::csFailed, "error 18:134 Syntax error: Column ID is out of bounds (2)", "ok"},
    {"DEF_LOOKUP \"k\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_POSITION ADJUST_PAIR FIRST GLYPH "
     "\"a\" SECOND GLYPH \"c\" 1 2 BY POS END_POS POS END_POS END_ADJUST END_POSITION END",
     TCompileStatus::csFailed, "error 18:120 Syntax error: Row ID is out of bounds (1)", "ok"},
    {"DEF_LOOKUP \"k\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_POSITION ADJUST_PAIR FIRST EMPTY "
     "FIRST GLYPH \"a\" SECOND GLYPH \"c\" 1 1 BY POS END_POS POS END_POS 2 1 BY POS ADV 5 END_POS POS "
     "END_POS END_ADJUST END_POSITION END",
     TCompileStatus::csSucceeded,
     "warning 18:130 Pair row selects an EMPTY entry - Ignored | hint 18:12 Unreferenced lookup \"k\"",
     "18:91"},
    {"DEF_LOOKUP \"k\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_POSITION ADJUST_PAIR FIRST ENUM GLYPH "
     "\"a\" GLYPH \"b\" END_ENUM FIRST GLYPH \"a\" SECOND GLYPH \"c\" 1 1 BY POS END_POS POS END_POS 2 1 BY "
     "POS ADV 5 END_POS POS END_POS END_ADJUST END_POSITION END",
     TCompileStatus::csSucceeded,
     "warning 18:181 Class overlap detected in first of pair \"a\", \"@Enum1\" | hint 18:12 Unreferenced "
     "lookup \"k\"",
     "ok"},
    {"DEF_LOOKUP \"c\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_POSITION ATTACH_CURSIVE EXIT GLYPH "
     "\"a\" EXIT GLYPH \"a\" ENTER GLYPH \"b\" END_ATTACH END_POSITION END",
     TCompileStatus::csSucceeded,
     "warning 18:114 Duplicate glyph entry - Ignored | hint 18:12 Unreferenced lookup \"c\"", "ok"},
    {"DEF_LOOKUP \"m\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_POSITION ATTACH GLYPH \"a\" GLYPH "
     "\"a\" ENUM GLYPH \"a\" GLYPH \"b\" END_ENUM TO GLYPH \"acute\" AT ANCHOR \"top\" END_ATTACH "
     "END_POSITION END",
     TCompileStatus::csSucceeded,
     "warning 18:96 Duplicate glyph entry - Ignored | warning 18:125 Duplicate glyph entry in groups | hint "
     "18:12 Unreferenced lookup \"m\"",
     "ok"},
    {"DEF_LOOKUP \"m\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_POSITION WRONG END_POSITION END",
     TCompileStatus::csFailed, "error 18:12 Syntax error: Unexpected \"m\"", "18:61"},
    {"DEF_LOOKUP \"x\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR IN_CONTEXT LEFT GLYPH \"a\" END_CONTEXT "
     "AS_SUBSTITUTION END_SUBSTITUTION END",
     TCompileStatus::csFailed, "error 18:12 Syntax error: No context items", "18:99"},
    {"DEF_LOOKUP \"x\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR IN_CONTEXT UP GLYPH \"a\" END_CONTEXT "
     "AS_SUBSTITUTION END_SUBSTITUTION END",
     TCompileStatus::csFailed, "error 18:72 Syntax error: \"<keyword>\" expected but \"UP\" found", "18:72"},
    {"DEF_LOOKUP \"x\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR REVERSAL IN_CONTEXT RIGHT GLYPH \"b\" "
     "END_CONTEXT AS_SUBSTITUTION SUB GLYPH \"a\" WITH GLYPH \"f\" GLYPH \"i\" END_SUB END_SUBSTITUTION END",
     TCompileStatus::csSucceeded,
     "warning 18:12 Reverse Chaining Context does not contain single substitutions - Ignoring | hint 18:12 "
     "Unreferenced lookup \"x\"",
     "18:109"},
    {"DEF_SCRIPT NAME \"Latin\" TAG \"latn\" DEF_LANGSYS NAME \"D\" TAG \"dflt\" DEF_FEATURE NAME \"K\" TAG "
     "\"kern\" LOOKUP \"car\" END_FEATURE END_LANGSYS END_SCRIPT DEF_LOOKUP \"car\" PROCESS_BASE "
     "PROCESS_MARKS ALL DIRECTION LTR AS_POSITION ATTACH_CARET_ON GLYPH \"f_i\" END_ATTACH END_POSITION END",
     TCompileStatus::csFailed, "error 18:107 Syntax error: Undeclared lookup \"car\"", "18:210"},
    {"DEF_GROUP \"g\" ENUM GLYPH \"a\" GLYPH \"a\" END_ENUM END_GROUP DEF_LOOKUP \"l\" PROCESS_BASE "
     "PROCESS_MARKS ALL DIRECTION LTR AS_POSITION ADJUST_SINGLE GROUP \"g\" BY POS ADV 1 END_POS END_ADJUST "
     "END_POSITION END",
     TCompileStatus::csSucceeded,
     "warning 18:11 Duplicate glyph in class: a | hint 18:70 Unreferenced lookup \"l\"", "ok"},
    {"DEF_LOOKUP \"l\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_POSITION ADJUST_SINGLE GROUP "
     "\"undefined\" BY POS ADV 1 END_POS END_ADJUST END_POSITION END",
     TCompileStatus::csFailed, "error 18:93 Syntax error: Undeclared class \"undefined\"", "ok"},
    {"DEF_GLYPH \"a\" ID 1 END_GLYPH DEF_GLYPH \"b\"", TCompileStatus::csFailed,
     "error 18:43 Syntax error: Declaration expected but end of file found", "18:40"},
};

// Both tests must build their text here; if one of them left out the glyph definitions, its
// positions would no longer fit the table.
std::string SourceOf(const TMessageCase& aCase) {
    // Copied into a string so that the comparison below looks at the characters and not at the
    // pointers.
    const std::string text = aCase.Source;
    return text == "<EMPTY>" ? std::string() : qm::testing::VOLTGlyphDefinitions() + text;
}

// The row's source is printed with each failed check, as the rows have no name of their own. The
// checks do not stop the loop, so one run shows all rows that differ.
TEST(VOLTMessages, EachSourceGivesItsMessagesAndStatus) {
    for (const TMessageCase& c : kMessageCases) {
        // A new fixture for each row, so that messages, declarations and results of one source
        // cannot show up in the next.
        TVOLTTestCompile t;
        EXPECT_EQ(t.Compile(SourceOf(c)), c.Status) << c.Source;
        // The whole text is compared, so a further message, another level, a shifted column or a
        // changed order fails the row.
        EXPECT_EQ(t.Messages(), c.Messages) << c.Source;
        // A failed compile hands out nothing.
        EXPECT_EQ(t.fResult == nullptr, c.Status != TCompileStatus::csSucceeded) << c.Source;
    }
}

// Where voltLib refuses a text as well and blames a position, it is the token our first error names.
TEST(VOLTMessages, VoltLibJudgesTheSameTexts) {
    // The directory lies in the build tree of the tests and is used by this test alone, as it is
    // removed as a whole below.
    const std::filesystem::path dir = std::filesystem::path(QM_TEST_BINARY_DIR) / "volt_message_cases";
    std::filesystem::create_directories(dir);
    std::vector<std::string> paths;
    // The index of a row gives the file its name and the path its place in the list, and that
    // order ties the verdicts back to the rows.
    for (size_t i = 0; i < std::size(kMessageCases); ++i) {
        paths.push_back((dir / ("case" + std::to_string(i) + ".vtp")).string());
        // Binary mode keeps line breaks as they are on every platform. The stream is a temporary
        // that closes at the end of this statement, so the file is complete before Python opens
        // it.
        std::ofstream(paths.back(), std::ios::binary) << SourceOf(kMessageCases[i]);
    }
    // One Python process handles all files, and the script prints one line for each path in the
    // order given. It catches every ordinary exception, so a text that voltLib refuses does not
    // cost the verdicts of those after it.
    const std::vector<std::string> verdicts =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kVoltLibVerdicts, paths));
    // With an error code, remove_all reports a failure instead of throwing, so leftover files do
    // not fail the test. It runs before the checks, so the directory goes even when the next one
    // ends the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // The loop reads the table at the index of each verdict, so the counts must agree first. A
    // script that broke off early or printed something extra is caught here, before verdicts are
    // held against the wrong rows.
    ASSERT_EQ(verdicts.size(), std::size(kMessageCases));
    int samePositions = 0;
    for (size_t i = 0; i < verdicts.size(); ++i) {
        const TMessageCase& c = kMessageCases[i];
        // Checked for each row, also where the judges differ: an ID of 70000 fails here but is
        // "ok" for voltLib, while UNICODE $41 compiles here and is blamed at 18:28 there.
        EXPECT_EQ(verdicts[i], c.VoltLib) << c.Source;
        const std::string messages = c.Messages;
        // The trailing space makes this find the level at the start of a message and not the words
        // "Syntax error:", where a colon follows. Hints may come before it, so the error need not
        // be at the start of the text.
        const size_t error = messages.find("error ");
        // The status and the two verdicts without a position are sorted out first. The check for
        // npos must precede compare, since npos + 6 would wrap around to 5. The 6 skips "error ",
        // and the space after the verdict makes the position match as a whole: for the lookup with
        // BASE in place of PROCESS_BASE, voltLib says 18:1 and our error is at 18:16, which would
        // pass as equal without that space.
        if (c.Status == TCompileStatus::csFailed && verdicts[i] != "ok" && verdicts[i] != "refused" &&
            error != std::string::npos &&
            messages.compare(error + 6, verdicts[i].size() + 1, verdicts[i] + " ") == 0) {
            // A mismatch is not a failure by itself, as the two often blame different tokens: for
            // the group "G" declared twice our error names the name at 18:59, voltLib the keyword
            // at 18:49.
            ++samePositions;
        }
    }
    // The texts both refuse for the same token: ID, UNICODE and COMPONENTS values, END_ENUM, END_CONTEXT.
    EXPECT_GE(samePositions, 5);
}

} // namespace
} // namespace QM_UNITY_ID
