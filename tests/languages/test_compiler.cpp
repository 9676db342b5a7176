// The compiler base: a whole source into a new feature set (through the otlfd compiler) and one lookup
// recompiled into the font's set (through a test language whose source "KIND NAME" makes a lookup of
// that kind number and name; a third word "error" or "crash" stops the parse after the lookup is made).
#include "test_language.h"
#include "test_lookup_compiler.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_compiler.h"
#include "languages/framework/compiler.h"
#include "languages/otlfd/otlfd_compiler.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using qm::testing::TTestCompiler;

class CompilerTest : public ::testing::Test {
protected:
    CompilerTest() {
        // These are the only glyphs the sources can name; another one, such as zz, is a syntax
        // error.
        for (const char16_t* name : {u".notdef", u"a", u"b"}) {
            fFont.AddGlyph()->fName = name;
        }
    }

    // Messages as "level text"; the elapsed time is masked.
    void Listen(TAbstractOTLFCompiler<TAbstractToken>& aCompiler) {
        // The handler writes into this fixture's list and drops line and column, so a compiler
        // listened to must not compile after the fixture is gone.
        aCompiler.Output()->SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                                int32_t, int32_t, const std::u16string&) {
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            std::string text = Utf16ToUtf8(aMessage);
            // The time differs from run to run, so "Elapsed time: 00:00:00.012" becomes "Elapsed
            // time: T" and whole message lists can be compared. The pattern is anchored at both
            // ends: a message in another form stays as it is and fails the comparison.
            text = std::regex_replace(text, std::regex("^Elapsed time: \\d\\d:\\d\\d:\\d\\d\\.\\d+$"),
                                      "Elapsed time: T");
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + text);
        });
    }

    TFontContainer fFont;
    std::vector<std::string> fMessages;
};

TEST_F(CompilerTest, FeatureSetCompileReportsTheOutcomeLast) {
    {
        TOTLFDCompiler compiler(fFont.FeatureSet());
        Listen(compiler);
        std::unique_ptr<TOpenTypeFeatureSet> set;
        compiler.CompileFeatureSet(u"class @x [a b];", set);
        EXPECT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
        ASSERT_NE(set, nullptr);
        // The result is a set of its own, owned by the caller. The class x must be in it and must
        // not appear in the font's set, which the compiler was only given to start from.
        EXPECT_NE(set.get(), fFont.FeatureSet());
        EXPECT_NE(set->GlyphClasses()->GetClassByName(u"x"), nullptr);
        EXPECT_EQ(fFont.FeatureSet()->GlyphClasses()->GetClassByName(u"x"), nullptr);
        // The order is part of the check: the parser's messages come first, then the time, then
        // the status.
        EXPECT_EQ(fMessages, (std::vector<std::string>{"hint Unreferenced class \"x\"",
                                                       "info Elapsed time: T", "status Succeeded"}));
    }
    fMessages.clear();
    {
        TOTLFDCompiler compiler(fFont.FeatureSet());
        Listen(compiler);
        std::unique_ptr<TOpenTypeFeatureSet> set;
        compiler.CompileFeatureSet(u"class @x [zz];", set);
        EXPECT_EQ(compiler.Status(), TCompileStatus::csFailed);
        // A failed compile hands out no set, not even a partly filled one.
        EXPECT_EQ(set, nullptr);
        EXPECT_EQ(fMessages, (std::vector<std::string>{"error Syntax error: Glyph \"zz\" not found",
                                                       "info Elapsed time: T", "status Failed"}));
    }
    // Without a message handler a compile still runs.
    TOTLFDCompiler quiet(fFont.FeatureSet());
    std::unique_ptr<TOpenTypeFeatureSet> set;
    quiet.CompileFeatureSet(u"class @x [a];", set);
    EXPECT_EQ(quiet.Status(), TCompileStatus::csSucceeded);
    EXPECT_NE(set, nullptr);
}

TEST_F(CompilerTest, AnAbortThroughTheQueryIsCancelled) {
    TOTLFDCompiler compiler(fFont.FeatureSet());
    Listen(compiler);
    int32_t calls = 0;
    // The second query throws, so the compile stops partway through the three statements.
    compiler.fOnCheckAbort = [&calls]() {
        if (++calls == 2) {
            throw ECompilerAborted(u"aborted");
        }
    };
    std::vector<int32_t> progress;
    compiler.fOnUpdateProgress = [&progress](TObjectEx*, const std::u16string& aTitle, int32_t aPercent) {
        EXPECT_EQ(aTitle, u"Parsing");
        progress.push_back(aPercent);
    };
    std::unique_ptr<TOpenTypeFeatureSet> set;
    compiler.CompileFeatureSet(u"class @x [a];\nclass @y [b];\nclass @z [a];", set);
    EXPECT_EQ(compiler.Status(), TCompileStatus::csCancelled);
    EXPECT_EQ(set, nullptr);
    // An abort is not an error: the exception stays inside the compiler, no error line is written,
    // and the time and status still close the list.
    EXPECT_EQ(fMessages, (std::vector<std::string>{"info Elapsed time: T", "status Cancelled"}));
    // Progress was reported once before the abort, at one of three equal statements: 100 / 3 gives
    // 33.
    EXPECT_EQ(progress, (std::vector<int32_t>{33}));
}

// The test language fails on this source without saying why. The compiler then adds an error of
// its own, so that the user does not see a failed status with no reason.
TEST_F(CompilerTest, AParserFailingWithoutMessageIsReported) {
    TTestCompiler compiler(fFont.FeatureSet());
    Listen(compiler);
    std::unique_ptr<TOpenTypeFeatureSet> set;
    compiler.CompileFeatureSet(u"anything", set);
    EXPECT_EQ(compiler.Status(), TCompileStatus::csFailed);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(fMessages, (std::vector<std::string>{"error Parser failed, but without an error message",
                                                   "info Elapsed time: T", "status Failed"}));
}

// One recompile of a lookup. OrgKind is the kind of the lookup being replaced, and the first word
// of Source is the kind of the new one. In the numbers used here 2 is PairAdjustment, 3
// MarkToBase, 4 MarkToMark, 11 SingleSubstitution and 14 Ligature.
struct TLookupCase {
    const char* Name;
    int32_t OrgKind;
    std::u16string Source;
    TCompileStatus Status;
    std::vector<std::string> Messages;
};

TEST_F(CompilerTest, LookupCompileChecksTypeAndName) {
    // A change of kind within positioning (3 to 4) or within substitution (11 to 14) passes with a
    // warning, while a change from substitution to positioning (11 to 2) is refused. The new
    // lookup may keep the name of the one it replaces, but may not take the name of another lookup
    // in the set.
    const std::vector<TLookupCase> cases = {
        {"same kind and name",
         11,
         u"11 org",
         TCompileStatus::csSucceeded,
         {"info Elapsed time: T", "status Succeeded"}},
        {"mark to base becomes mark to mark",
         3,
         u"4 org",
         TCompileStatus::csSucceeded,
         {"warning Lookuptype has changed from \"MarkToBase\" to \"MarkToMark\"", "info Elapsed time: T",
          "status Succeeded"}},
        {"single becomes ligature",
         11,
         u"14 org",
         TCompileStatus::csSucceeded,
         {"warning Lookuptype has changed from \"SingleSubstitution\" to \"Ligature\"",
          "info Elapsed time: T", "status Succeeded"}},
        {"single becomes pair positioning",
         11,
         u"2 org",
         TCompileStatus::csFailed,
         {"error Cannot change lookuptype from \"SingleSubstitution\" to \"PairAdjustment\"",
          "info Elapsed time: T", "status Failed"}},
        {"renamed to another lookup's name",
         11,
         u"11 other",
         TCompileStatus::csFailed,
         {"error Lookup name \"other\" is not unique", "info Elapsed time: T", "status Failed"}},
        {"renamed to a new name",
         11,
         u"11 fresh",
         TCompileStatus::csSucceeded,
         {"info Elapsed time: T", "status Succeeded"}},
        {"a syntax error after the lookup was made",
         11,
         u"11 org error",
         TCompileStatus::csFailed,
         {"error Syntax error: Stop", "info Elapsed time: T", "status Failed"}},
    };
    for (const TLookupCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fMessages.clear();
        // Each case gets a new font, because a successful compile leaves one more lookup in the
        // set and would upset the counts and names of the next case.
        TFontContainer font;
        TOpenTypeFeatureSet* featureSet = font.FeatureSet();
        TAbstractFeatureSetLookup* org = featureSet->AddLookup(c.OrgKind);
        org->SetName(u"org");
        featureSet->AddLookup(11)->SetName(u"other");
        TTestCompiler compiler(featureSet);
        Listen(compiler);
        TAbstractFeatureSetLookup* lookup = nullptr;
        // The original lookup is passed along for the checks of kind and name and stays in the set
        // during the compile. This is why "org" has to be exempt from the check for unique names.
        compiler.CompileLookup(c.Source, lookup, org);
        EXPECT_EQ(compiler.Status(), c.Status);
        EXPECT_EQ(fMessages, c.Messages);
        const bool succeeded = c.Status == TCompileStatus::csSucceeded;
        EXPECT_EQ(lookup != nullptr, succeeded);
        // The set starts with two lookups, org and other. Success adds the new one beside them and
        // does not remove org, which makes 3; failure takes the new one out again, which leaves 2.
        EXPECT_EQ(featureSet->Lookups()->Count(), succeeded ? 3 : 2);
        if (lookup != nullptr) {
            // A lookup handed to the caller must not carry leftover user data from the compile.
            EXPECT_EQ(lookup->UserData(), nullptr);
        }
    }
}

TEST_F(CompilerTest, LookupCompileDeletesTheHalfMadeLookupOnAnyException) {
    TOpenTypeFeatureSet* featureSet = fFont.FeatureSet();
    TAbstractFeatureSetLookup* org = featureSet->AddLookup(11);
    org->SetName(u"org");
    TTestCompiler compiler(featureSet);
    Listen(compiler);
    TAbstractFeatureSetLookup* lookup = nullptr;
    // Unlike the parser's own syntax error, which ends as a failed status, a foreign exception is
    // passed on to the caller. The compiler must clean up first: the new lookup is removed, the
    // caller's pointer is null and only org is left in the set.
    EXPECT_THROW(compiler.CompileLookup(u"11 org crash", lookup, org), std::runtime_error);
    EXPECT_EQ(lookup, nullptr);
    EXPECT_EQ(featureSet->Lookups()->Count(), 1);
    EXPECT_EQ(compiler.Status(), TCompileStatus::csFailed);
    // The closing messages are written even while the exception is on its way out. There is no
    // error line, since the exception itself carries the reason.
    EXPECT_EQ(fMessages, (std::vector<std::string>{"info Elapsed time: T", "status Failed"}));
}

// One compiler object used for a second source, whole or of one lookup, reads that source alone.
TEST_F(CompilerTest, AReusedCompilerReadsTheNewSourceAlone) {
    using TMake = std::unique_ptr<TAbstractOTLFCompiler<TAbstractToken>> (*)(TOpenTypeFeatureSet*);
    // Make is a plain function pointer, which the lambdas below can become because they capture
    // nothing. Each must spell out the base class pointer as its return type, as make_unique would
    // otherwise give a pointer to the derived class and the conversion would not compile.
    struct TReuseCase {
        const char* Language;
        TMake Make;
        std::u16string First;
        std::u16string Second;
    };
    const std::vector<TReuseCase> cases = {
        {"otlfd",
         [](TOpenTypeFeatureSet* aSet) -> std::unique_ptr<TAbstractOTLFCompiler<TAbstractToken>> {
             return std::make_unique<TOTLFDCompiler>(aSet);
         },
         u"lookup M { sub a -> b; }", u"lookup N { sub b -> a; }"},
        {"fea",
         [](TOpenTypeFeatureSet* aSet) -> std::unique_ptr<TAbstractOTLFCompiler<TAbstractToken>> {
             return std::make_unique<TFEACompiler>(aSet);
         },
         u"lookup M { sub a by b; } M;", u"lookup N { sub b by a; } N;"},
    };
    // A failed assertion ends the language's case alone.
    const auto check = [](const TReuseCase& c) {
        TFontContainer font;
        for (const char16_t* name : {u".notdef", u"a", u"b"}) {
            font.AddGlyph()->fName = name;
        }
        std::unique_ptr<TAbstractOTLFCompiler<TAbstractToken>> compiler = c.Make(font.FeatureSet());
        std::unique_ptr<TOpenTypeFeatureSet> set;
        compiler->CompileFeatureSet(c.First, set);
        ASSERT_EQ(compiler->Status(), TCompileStatus::csSucceeded);
        // The variable still holds the first set here, so the second compile has to replace it.
        // Had tokens of the first source been kept, the new set would contain M beside N.
        compiler->CompileFeatureSet(c.Second, set);
        ASSERT_EQ(compiler->Status(), TCompileStatus::csSucceeded);
        ASSERT_NE(set, nullptr);
        EXPECT_NE(set->Lookups()->FindByName(u"N"), nullptr);
        EXPECT_EQ(set->Lookups()->FindByName(u"M"), nullptr);

        // Kind 11, a single substitution, matches what both sources define, so no change of kind
        // gets in the way.
        TAbstractFeatureSetLookup* org = font.FeatureSet()->AddLookup(11);
        org->SetName(u"org");
        TAbstractFeatureSetLookup* lookup = nullptr;
        // The earlier compiles built sets of their own, so M is still a free name in the font's
        // set.
        compiler->CompileLookup(c.First, lookup, org);
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(lookup->Name(), u"M");
        // The pointer goes in holding the lookup M and must come back with the new one. The name N
        // shows that the second source was read and not the first again.
        compiler->CompileLookup(c.Second, lookup, org);
        EXPECT_EQ(compiler->Status(), TCompileStatus::csSucceeded);
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(lookup->Name(), u"N");
    };
    for (const TReuseCase& c : cases) {
        SCOPED_TRACE(c.Language);
        check(c);
    }
}

} // namespace
} // namespace QM_UNITY_ID
