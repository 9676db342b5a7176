/*
 * Checks how the names, ids and Unicode values of DEF_GLYPH find glyphs in a test font, and when
 * the declared types, component counts and names are written to that font. A compile collects the
 * glyph data as edits; they reach the font at the end of a suitable compile, or later when the
 * owner applies them. The tests compare GlyphDump before and after, or look at single glyphs.
 * Others cover ranges over the declared ids, cancelling, the refusal to compile a single lookup,
 * and the way through the compiler thread.
 */
#include "volt_test_support.h"

#include "languages/framework/parser_error_handler.h"
#include "rtl/string_list.h"
#include "rtl/threading.h"
#include "ui/dialogs/compiler_thread.h"

#include <gtest/gtest.h>

#include <set>

namespace QM_UNITY_ID {
namespace {

using qm::TCompileStatus;
using qm::TVOLTParserOption;
using qm::TVOLTParserOptions;
using qm::testing::TVOLTTestCompile;

// The feature lists lookup "l", the name that SingleLookup gives, so a source with this script
// needs that lookup to compile.
const std::string kScript =
    "DEF_SCRIPT NAME \"Latin\" TAG \"latn\" DEF_LANGSYS NAME \"Default\" TAG \"dflt\" "
    "DEF_FEATURE NAME \"F\" TAG \"smcp\" LOOKUP \"l\" END_FEATURE END_LANGSYS END_SCRIPT\n";

// The name is fixed, so a source can hold one such lookup; a second would be a duplicate
// declaration. Tests that need another write it out under a different name.
std::string SingleLookup(const std::string& aIn, const std::string& aOut) {
    return "DEF_LOOKUP \"l\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_SUBSTITUTION SUB GLYPH \"" +
           aIn + "\" WITH GLYPH \"" + aOut + "\" END_SUB END_SUBSTITUTION\n";
}

// The VOLT names differ from the font's: "one" is declared at id 2 (the font's "b") and "alef" with
// U+0041 (the font's "A" at 11); "a" is both a VOLT and a font name but declared at id 3 ("c").
const std::string kRenamed = "DEF_GLYPH \"a\" ID 3 TYPE BASE END_GLYPH\n"
                             "DEF_GLYPH \"one\" ID 2 TYPE MARK END_GLYPH\n"
                             "DEF_GLYPH \"alef\" ID 11 UNICODE 65 TYPE LIGATURE COMPONENTS 3 END_GLYPH\n";

TEST(VOLTGlyphs, NameModeAndIdModeBindDifferentGlyphs) {
    // One source for both modes. Lookup "l" tells the modes apart through "a", and lookup "m" uses
    // "one", which can be found by its id alone.
    const std::string source =
        kRenamed + SingleLookup("a", "alef") +
        "DEF_LOOKUP \"m\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_SUBSTITUTION SUB "
        "GLYPH \"one\" WITH GLYPH \"alef\" END_SUB END_SUBSTITUTION\nEND";
    TVOLTTestCompile byName;
    // By name the font's own "a" wins over the declared id; "one" is nowhere in the font.
    EXPECT_EQ(byName.Compile(source), TCompileStatus::csFailed);
    // "alef" gets the same warning as "one", yet does not fail the compile: its UNICODE 65 still
    // leads to the font's "A", as the next compile shows. "one" has no Unicode value to fall back
    // on, so its use in a rule is an error.
    EXPECT_EQ(byName.Messages(),
              "warning 2:20 Glyph \"one\" not found | warning 3:21 Glyph \"alef\" not found | "
              "error 5:87 Syntax error: Glyph \"one\" not found");
    // Without lookup "m" nothing uses "one", and the compile succeeds in spite of the warnings.
    TVOLTTestCompile byNameOnly;
    EXPECT_EQ(byNameOnly.Compile(kRenamed + SingleLookup("a", "alef") + "END"), TCompileStatus::csSucceeded);
    EXPECT_EQ(byNameOnly.LookupDump(), "l 11 0\n sub Subtable 1: a > A;\n");
    TVOLTTestCompile byId;
    EXPECT_EQ(byId.Compile(source, TVOLTParserOptions{TVOLTParserOption::vpoUseGlyphIds}),
              TCompileStatus::csSucceeded)
        << byId.Messages();
    // By id, "a" is glyph 3 (c), "one" glyph 2 (b) and "alef" glyph 11 (A), whatever the font
    // calls them.
    EXPECT_EQ(byId.LookupDump(), "l 11 0\n sub Subtable 1: c > A;\nm 11 0\n sub Subtable 1: b > A;\n");
}

TEST(VOLTGlyphs, AnIdOutsideTheFontIsReportedOnce) {
    TVOLTTestCompile t;
    // Nothing uses "x", so the bad id costs a warning and not the compile. Column 18 is where the
    // id itself stands.
    EXPECT_EQ(t.Compile("DEF_GLYPH \"x\" ID 17 END_GLYPH END",
                        TVOLTParserOptions{TVOLTParserOption::vpoUseGlyphIds}),
              TCompileStatus::csSucceeded);
    EXPECT_EQ(t.Messages(), "warning 1:18 Glyph \"x\" not found");
}

TEST(VOLTGlyphs, RangesFollowTheDeclaredIdsAndSortAgainAfterAnAddition) {
    // Declared before data and therefore destroyed after it, so the font outlives the entries
    // built with its feature set.
    qm::TFontContainer font;
    qm::TVOLTLinkerData data;
    const auto add = [&](const char16_t* aName, int32_t aId) {
        auto entry = std::make_unique<qm::TVOLTLinkerEntry>(font.FeatureSet());
        entry->VoltName = aName;
        entry->VoltGlyphId = aId;
        // The linker data take over the entry, so it must be filled in before this call.
        data.AddEntry(std::move(entry));
    };
    // Added out of id order and with "a" twice, so neither the order of addition nor the names
    // alone can give the right range.
    add(u"c", 30);
    add(u"a", 10);
    add(u"a", 99);
    add(u"b", 20);
    qm::TStringList names;
    EXPECT_TRUE(data.GetRange(u"a", u"c", names));
    // From id 10 to id 30 lie a, b and c; the second "a" at 99 is outside.
    EXPECT_EQ(names.Count(), 3);
    EXPECT_EQ(names.Strings(1), u"b");
    qm::TVOLTLinkerEntry* first = nullptr;
    ASSERT_TRUE(data.FindByVoltName(u"a", first));
    // Of two entries with one name, the search returns the one added first, which also decides
    // where a range starts.
    EXPECT_EQ(first->VoltGlyphId, 10);
    // The start has id 30 and the end id 10. A range that runs backwards is refused, as is one
    // with an unknown end.
    EXPECT_FALSE(data.GetRange(u"c", u"a", names));
    EXPECT_FALSE(data.GetRange(u"a", u"zz", names));
    qm::TStringList one;
    EXPECT_TRUE(data.GetRange(u"b", u"b", one));
    EXPECT_EQ(one.Count(), 1);
    // An entry declared after a range was resolved still takes its place by id.
    add(u"ab", 15);
    qm::TStringList again;
    EXPECT_TRUE(data.GetRange(u"a", u"b", again));
    // The range now covers the ids 10, 15 and 20, so "ab" comes second although it was added last.
    EXPECT_EQ(again.Count(), 3);
    EXPECT_EQ(again.Strings(1), u"ab");
}

// Types, component counts and names reach the font only after a compile that succeeded with a script,
// never from a syntax check or a failed compile.
TEST(VOLTGlyphs, GlyphDataReachTheFontOnlyAfterASucceededCompileWithAScript) {
    // Taken from a fixture of its own; the comparison relies on each new fixture starting with the
    // same font.
    const std::string unchanged = TVOLTTestCompile().GlyphDump();
    const std::string declarations = "DEF_GLYPH \"a\" ID 1 TYPE MARK END_GLYPH\n"
                                     "DEF_GLYPH \"f_i\" ID 8 TYPE LIGATURE COMPONENTS 3 END_GLYPH\n";
    struct TCase {
        const char* What;
        std::string Source;
        bool SyntaxCheck;
        bool Changed;
    };
    // Every later row differs from the first in one respect: no script, a syntax check, or a
    // lookup that names a glyph the font lacks.
    const TCase cases[] = {
        {"with a script", declarations + kScript + SingleLookup("a", "b") + "END", false, true},
        {"without a script", declarations + SingleLookup("a", "b") + "END", false, false},
        {"a syntax check", declarations + kScript + SingleLookup("a", "b") + "END", true, false},
        {"a failed compile", declarations + kScript + SingleLookup("a", "zz") + "END", false, false},
    };
    for (const TCase& c : cases) {
        TVOLTTestCompile t;
        // Has to be set before Compile, which reads it.
        t.fSyntaxCheck = c.SyntaxCheck;
        t.Compile(c.Source);
        const std::string dump = t.GlyphDump();
        EXPECT_EQ(dump != unchanged, c.Changed) << c.What << ": " << dump;
        if (c.Changed) {
            // An entry reads name:type:components, so the mark shows as 3 with no components and
            // the ligature as 2 with 3. The spaces around it keep the search from matching the end
            // of a longer name.
            EXPECT_NE(dump.find(" a:3:0 "), std::string::npos) << dump;
            EXPECT_NE(dump.find(" f_i:2:3 "), std::string::npos) << dump;
        }
    }
}

TEST(VOLTGlyphs, AnOwnerThatAppliesLaterGetsTheEdits) {
    TVOLTTestCompile t;
    // The compile then keeps its hands off the font and leaves the edits with the compiler.
    t.fApplyGlyphData = false;
    const std::string unchanged = t.GlyphDump();
    EXPECT_EQ(
        t.Compile(
            "DEF_GLYPH \"x\" ID 1 TYPE MARK END_GLYPH DEF_GLYPH \"y\" ID 2 END_GLYPH\n" + kScript +
                "DEF_LOOKUP \"l\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_SUBSTITUTION SUB GLYPH "
                "\"x\" WITH GLYPH \"y\" END_SUB END_SUBSTITUTION END",
            TVOLTParserOptions{TVOLTParserOption::vpoUseGlyphIds, TVOLTParserOption::vpoCopyGlyphNames}),
        TCompileStatus::csSucceeded);
    EXPECT_EQ(t.GlyphDump(), unchanged);
    // "y" declares no type but still counts, as its name is to be copied too.
    ASSERT_EQ(t.fCompiler->GlyphEdits().size(), 2u);
    qm::ApplyVOLTGlyphData(t.fFont, t.fCompiler->GlyphEdits(), true);
    EXPECT_EQ(t.fFont.Items(1)->fName, u"x");
    EXPECT_EQ(t.fFont.Items(1)->OTType(), qm::TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(t.fFont.Items(2)->fName, u"y");
}

TEST(VOLTGlyphs, CopiedNamesStayUnique) {
    TVOLTTestCompile t;
    EXPECT_EQ(
        t.Compile(
            "DEF_GLYPH \"dup\" ID 1 END_GLYPH DEF_GLYPH \"dup\" ID 2 END_GLYPH "
            "DEF_GLYPH \"c\" ID 4 END_GLYPH\n" +
                kScript +
                "DEF_LOOKUP \"l\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR AS_SUBSTITUTION SUB GLYPH "
                "\"dup\" WITH GLYPH \"c\" END_SUB END_SUBSTITUTION END",
            TVOLTParserOptions{TVOLTParserOption::vpoUseGlyphIds, TVOLTParserOption::vpoCopyGlyphNames}),
        TCompileStatus::csSucceeded)
        << t.Messages();
    std::set<std::u16string> names;
    // A failed insert means that the name was already taken, so this finds a clash between any two
    // glyphs of the font, renamed or not.
    for (int32_t i = 0; i < t.fFont.Count(); ++i) {
        EXPECT_TRUE(names.insert(t.fFont.Items(i)->fName).second) << qm::Utf16ToUtf8(t.fFont.Items(i)->fName);
    }
    // The glyph declared first keeps the plain name; what the second one is called is left open,
    // as long as it is unique.
    EXPECT_EQ(t.fFont.Items(1)->fName, u"dup");
    // The font's own "c" (index 3) and the renamed glyph 4 are told apart too.
    EXPECT_EQ(t.fFont.Items(4)->fName.substr(0, 1), u"c");
}

TEST(VOLTGlyphs, AnAbortCancelsTheCompile) {
    TVOLTTestCompile t;
    t.fAbortAfter = 0;
    // The script lists a lookup that the source does not define, so a compile that ran to its end
    // would fail rather than be cancelled.
    EXPECT_EQ(t.Compile("DEF_GLYPH \"a\" ID 1 END_GLYPH\n" + kScript + "END"), TCompileStatus::csCancelled);
    EXPECT_EQ(t.fResult, nullptr);
    // The status line comes last and has position 0:0, as it belongs to no place in the source.
    EXPECT_EQ(t.fMessages.back(), "status 0:0 Cancelled");
}

TEST(VOLTGlyphs, SingleLookupsAreRefused) {
    TVOLTTestCompile t;
    // The smallest source; it serves to have a compiler and a font ready for the call below.
    t.Compile("END");
    qm::TAbstractFeatureSetLookup* org = t.fFont.FeatureSet()->AddLookup(11);
    org->SetName(u"org");
    qm::TAbstractFeatureSetLookup* lookup = nullptr;
    // The refusal has to come both ways, as an exception and as a reported message, and must leave
    // the output pointer null.
    EXPECT_THROW(t.fCompiler->CompileLookup(u"DEF_LOOKUP", lookup, org), qm::EInternalParserError);
    EXPECT_EQ(lookup, nullptr);
    bool reported = false;
    for (const std::string& m : t.fMessages) {
        reported = reported ||
                   m.find("Internal error: Compiling single lookups is not supported for VOLT scripts") !=
                       std::string::npos;
    }
    EXPECT_TRUE(reported);
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// Through the compiler front on the compiler thread: the glyph data come back with the set and reach the
// font only when the owner makes the handed-back edits.
TEST(VOLTGlyphs, TheCompilerThreadHandsTheGlyphDataBack) {
    qm::TMainThreadQueue::InitMainThread();
    // The thread picks its compiler by type, so the VOLT compiler must be registered before it
    // runs. It is taken out again at the end so that the registration does not reach other tests.
    qm::RegisterVOLTCompiler();
    TVOLTTestCompile t;
    const std::string unchanged = t.GlyphDump();
    {
        // The scope ends the thread object before the last check, so the edits must be in the font
        // itself by then.
        qm::TOpenTypeCompilerThread thread(t.fFont.FeatureSet(), &t.fFont);
        thread.fCompilerAction = qm::TCompilerAction::caCompileScript;
        thread.fCompilerType = qm::TOpenTypeCompilerType::dcVOLT;
        thread.fScript = qm::Utf8ToUtf16("DEF_GLYPH \"a\" ID 1 TYPE MARK END_GLYPH\n" + kScript +
                                         SingleLookup("a", "b") + "END");
        thread.ExecuteDirect();
        EXPECT_EQ(thread.CompilerStatus(), TCompileStatus::csSucceeded);
        ASSERT_NE(thread.fFeatureSetOutput, nullptr);
        // The compile succeeded with a script, the case that changes the font in a direct compile,
        // yet here the font must still be untouched.
        EXPECT_EQ(t.GlyphDump(), unchanged);
        thread.ApplyFontEdits();
    }
    EXPECT_EQ(t.fFont.Items(1)->OTType(), qm::TGlyphOpenTypeType::gotMark);
    qm::UnregisterVOLTCompiler();
}

} // namespace
} // namespace QM_UNITY_ID
