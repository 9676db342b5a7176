// otlfd contextual, chained and reverse chaining rules: the lookups, subtables
// and rules a run makes (dumped after the compile settles their table), and the
// messages (text and position) of malformed runs.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/lookup_kinds.h"
#include "languages/fea/compiler_front.h"
#include "languages/otlfd/otlfd_parser.h"
#include "languages/writers/otlfd_writer.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Fixture that compiles otlfd source against a ten-glyph font. Compile or CompileText fills fSet
// and fMessages; a test then compares Dump's text of a lookup or searches for a message. Dump
// reads fSet without a null check, so a test has to assert first that the compile succeeded.
class OTLFDContextTest : public ::testing::Test {
protected:
    OTLFDContextTest() {
        for (const char16_t* name :
             {u".notdef", u"a", u"b", u"c", u"d", u"x", u"y", u"a.sc", u"b.sc", u"c.sc"}) {
            fFont.AddGlyph()->fName = name;
        }
        fFont.FontMasters()->AddDefault();
    }

    // Info and status messages are dropped, so fMessages holds hints, warnings and errors. The
    // tests compare whole entries, for example "warning 1:31 Possible sequence index out of
    // bounds".
    void OnMessage(TCompilerMessageLevel aLevel, const std::u16string& aMessage, int32_t aLine,
                   int32_t aCol) {
        // Indexed by the numeric value of the level, so the words must stay in the order of the
        // enumerators.
        static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
        if (aLevel == TCompilerMessageLevel::cmlInfo || aLevel == TCompilerMessageLevel::cmlStatus) {
            return;
        }
        fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                            ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
    }

    // The lookups Sc (a b c to their small capitals) and Move (a positioning) are
    // declared after the source, which references them first.
    bool Compile(const std::string& aSource, bool aMissingAsWarning = false) {
        // The added text begins with a line break and follows the source, so it doesn't shift the
        // positions reported for the source. A source passed to Compile can't declare Sc or Move
        // itself.
        return CompileText(Utf8ToUtf16(aSource +
                                       "\nlookup Sc { sub a -> a.sc; sub b -> b.sc; sub c -> c.sc; }\n"
                                       "lookup Move { pos a <10>; }\n"),
                           aMissingAsWarning);
    }

    // Each call uses a new compiler and puts its result in fSet, so pointers into an earlier
    // result must not be kept across a call.
    bool CompileText(const std::u16string& aSource, bool aMissingAsWarning = false) {
        fMessages.clear();
        TOpenTypeCompiler front(fFont.FeatureSet());
        front.fFontContainer = &fFont;
        if (aMissingAsWarning) {
            front.fOptions.Include(TOTLFCompilerOption::loMissingGlyphIsWarning);
        }
        front.Output()->SetOnMessage(
            [this](TCompilerMessageLevel aLevel, const std::u16string& aMessage, int32_t aLine, int32_t aCol,
                   const std::u16string&) { OnMessage(aLevel, aMessage, aLine, aCol); });
        front.CompileFeatureSet(TOpenTypeCompilerType::dcOTLFD, aSource, fSet);
        return front.CompileStatus() == TCompileStatus::csSucceeded && fSet != nullptr;
    }

    bool HasMessage(const std::string& aMessage) const {
        return std::find(fMessages.begin(), fMessages.end(), aMessage) != fMessages.end();
    }

    // Cuts the six characters of "error " and leaves position and text as the error table writes
    // them. Hints and warnings before the first error are passed over.
    std::string FirstError() const {
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ")) {
                return message.substr(6);
            }
        }
        return "none";
    }

    // A single glyph is shown by its name and a named class with "@", so a dump tells a from @a.
    // Null and empty classes get words of their own, so a broken rule fails the comparison instead
    // of crashing the test.
    static std::string ClassText(const TGlyphClass* aClass) {
        if (aClass == nullptr) {
            return "<none>";
        }
        if (!aClass->IsSingleClass()) {
            return "@" + Utf16ToUtf8(aClass->Name());
        }
        return aClass->GlyphCount() > 0 ? Utf16ToUtf8(aClass->Glyphs()[0]->fName) : "<empty>";
    }

    static std::string ListText(const TGlyphClassReferenceList& aList) {
        std::string text;
        for (const TGlyphClass* glyphClass : aList) {
            text += (text.empty() ? "" : " ") + ClassText(glyphClass);
        }
        return "[" + text + "]";
    }

    // Gives backtrack, input and lookahead, then one "index:lookup" per call in stored order, such
    // as "[b a] [c] [d @class0] 0:Sc". A rule without calls ends after the third list.
    static std::string RuleText(const TContextRule& aRule) {
        std::string text =
            ListText(aRule.BackTrack()) + " " + ListText(aRule.Input()) + " " + ListText(aRule.LookAhead());
        for (const TContextSubstTable* record : aRule.SubstTables()) {
            text += " " + std::to_string(record->Sequence()) + ":" +
                    (record->Table() != nullptr ? Utf16ToUtf8(record->Table()->Name()) : "<none>");
        }
        return text;
    }

    // The lookup's kind, then per subtable its exclusion lists and rules, one a
    // line.
    std::string Dump(const char16_t* aName) const {
        const TAbstractFeatureSetLookup* lookup = fSet->Lookups()->FindByName(aName);
        if (lookup == nullptr) {
            return "<no lookup>";
        }
        std::string dump = Utf16ToUtf8(LookupKindName(lookup->GetLookupType())) + "\n";
        const TFeatureSetLookupSubList& subTables = lookup->SubTables();
        for (int32_t i = 0; i < subTables.Count(); ++i) {
            // A reverse chaining subtable is a type of its own with a single rule, so the two
            // casts choose the form of the line. A subtable that is neither adds nothing to the
            // dump.
            if (const auto* context =
                    dynamic_cast<const TAbstractContextBaseLookupSub*>(subTables.Items(i))) {
                dump += "sub " + Utf16ToUtf8(context->Name()) + " excl " +
                        ListText(context->BackTrackExcl()) + " " + ListText(context->InputExcl()) + " " +
                        ListText(context->LookAheadExcl()) + "\n";
                for (const TContextRule* rule : context->Rules()) {
                    dump += "  " + RuleText(*rule) + "\n";
                }
            } else if (const auto* reverse =
                           dynamic_cast<const TGSUBRevChainingContextLookupSub*>(subTables.Items(i))) {
                dump += "rev " + RuleText(reverse->Rule()) + "\n";
            }
        }
        return dump;
    }

    // Declared before fSet and so destroyed after it, since the classes in the set point to glyphs
    // of this font.
    TFontContainer fFont;
    std::unique_ptr<TOpenTypeFeatureSet> fSet;
    std::vector<std::string> fMessages;
};

// In the source (a b) is in reading order with b next to the input, so it dumps as [b a]; the
// exclusion list x @ab keeps its order. Classes without parentheses are input, calls stay as
// written (1 before 0), and quoted names work like bare ones.
TEST_F(OTLFDContextTest, ChainedRulesStoreTheBacktrackNearestFirst) {
    ASSERT_TRUE(Compile("class @ab [a b];\n"
                        "lookup Ctx {\n"
                        "  include backtrack x @ab;\n"
                        "  include lookahead y;\n"
                        "  context (a b) c (d @class0); sub 0 Sc;\n"
                        "  context @ab c; sub 1 Sc; sub 0 Sc;\n"
                        "  ignore context (x) a;\n"
                        "  context (@class0) \"b\"; sub 0 \"Sc\";\n"
                        "}\n"))
        << ::testing::PrintToString(fMessages);
    EXPECT_EQ(Dump(u"Ctx"), "ChainingContext\n"
                            "sub Subtable 1 excl [x @ab] [] [y]\n"
                            "  [b a] [c] [d @class0] 0:Sc\n"
                            "  [] [@ab c] [] 1:Sc 0:Sc\n"
                            "  [x] [a] []\n"
                            "  [@class0] [b] [] 0:Sc\n")
        << Dump(u"Ctx");
}

// The kind follows the called lookup, and Move is declared only after this source, so it can't be
// settled while the rule is being read. The unnamed section is named after its place, 2, though it
// is the first without a name.
TEST_F(OTLFDContextTest, CallsToPositioningMakeAPositioningLookup) {
    ASSERT_TRUE(Compile("lookup Ctx { subtable One { context (x) a; sub 0 Move; "
                        "} subtable { context a (y); sub 0 "
                        "Move; } }\n"))
        << ::testing::PrintToString(fMessages);
    EXPECT_EQ(Dump(u"Ctx"), "ChainedContextPositioning\n"
                            "sub One excl [] [] []\n"
                            "  [x] [a] [] 0:Move\n"
                            "sub Subtable 2 excl [] [] []\n"
                            "  [] [a] [y] 0:Move\n")
        << Dump(u"Ctx");
}

// The two groups are backtrack and lookahead, so the input list is empty and the call has sequence
// -1. The backtrack is turned round here too, and each rule becomes a subtable of its own.
TEST_F(OTLFDContextTest, ReverseRulesCallWithoutAnIndex) {
    ASSERT_TRUE(Compile("lookup Rev { reverse context (a b) (c); sub Sc; reverse "
                        "context () (d); sub Sc; }\n"))
        << ::testing::PrintToString(fMessages);
    EXPECT_EQ(Dump(u"Rev"), "ReverseChainingContext\n"
                            "rev [b a] [] [c] -1:Sc\n"
                            "rev [] [] [d] -1:Sc\n")
        << Dump(u"Rev");
}

// Two input glyphs allow the indexes 0 and 1, so 2 is one too far. The warning points at the
// index: the run starts at column 14, "context a b; " takes 13 columns and "sub " 4, which gives
// 31.
TEST_F(OTLFDContextTest, AnIndexBeyondTheInputWarnsAndIsKept) {
    ASSERT_TRUE(Compile("lookup Ctx { context a b; sub 2 Sc; }\n")) << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 1:31 Possible sequence index out of bounds"))
        << ::testing::PrintToString(fMessages);
    EXPECT_EQ(Dump(u"Ctx"), "ChainingContext\nsub Subtable 1 excl [] [] []\n  [] [a b] [] 2:Sc\n");
}

// The true argument turns the missing glyph zz into a warning. A rule naming it in its input or
// backtrack is dropped whole, as a shortened rule would match other text. The warnings stand at
// the context keywords, columns 34 and 58.
TEST_F(OTLFDContextTest, RulesWithAMissingGlyphAreDroppedAndExclusionsLeaveItOut) {
    ASSERT_TRUE(Compile("lookup Ctx { include input zz a; context a zz; sub 0 "
                        "Sc; context (zz) b; sub 0 Sc; "
                        "context c; sub 0 Sc; }\n",
                        true))
        << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 1:34 Skipping entry, as rule is not complete"))
        << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 1:58 Skipping entry, as rule is not complete"))
        << ::testing::PrintToString(fMessages);
    EXPECT_EQ(Dump(u"Ctx"), "ChainingContext\nsub Subtable 1 excl [] [a] []\n  [] [c] [] 0:Sc\n");
}

// Our otlfd writer's text of the compiled rules compiles to the same rules.
TEST_F(OTLFDContextTest, TheWrittenRulesReadBackAlike) {
    ASSERT_TRUE(
        Compile("class @ab [a b];\n"
                "lookup Ctx { include backtrack x @ab; include input y; include lookahead @ab;\n"
                "  context (a b) c (d @class0); sub 0 Sc; context @ab c; sub 1 Sc; sub 0 Sc;\n"
                "  ignore context (x) a; ignore context () (y x); }\n"
                "lookup Placed { subtable One { context (x) a; sub 0 Move; } subtable { context a (y); sub 0 "
                "Move; } }\n"
                "lookup Rev { reverse context (a b) (c); sub Sc; reverse context () (d); sub Sc; }\n"))
        << ::testing::PrintToString(fMessages);
    // The dumps and the written text have to be taken before the next compile, which replaces
    // fSet.
    const std::string before = Dump(u"Ctx") + Dump(u"Placed") + Dump(u"Rev");
    const std::u16string text = TOTLFDDecompiler(fSet.get(), u"", u"").DecompileAll();
    // CompileText and not Compile, because the written text already contains Sc and Move and would
    // otherwise declare them twice.
    ASSERT_TRUE(CompileText(text)) << ::testing::PrintToString(fMessages) << Utf16ToUtf8(text);
    EXPECT_EQ(Dump(u"Ctx") + Dump(u"Placed") + Dump(u"Rev"), before) << Utf16ToUtf8(text);
}

// The source of one lookup, edited as text: a call may only name a lookup the font already has.
TEST_F(OTLFDContextTest, ALookupCompiledAloneCallsOnlyLookupsOfTheFont) {
    ASSERT_TRUE(Compile("lookup Ctx { context a; sub 0 Sc; }\n")) << ::testing::PrintToString(fMessages);
    // CompileLookup works on a lookup of the font, so the compiled rules first go into the font's
    // own set.
    fFont.FeatureSet()->AssignQM14(fSet.get());
    TAbstractFeatureSetLookup* original = fFont.FeatureSet()->Lookups()->FindByName(u"Ctx");
    ASSERT_NE(original, nullptr);
    TOpenTypeCompiler front(fFont.FeatureSet());
    front.fFontContainer = &fFont;
    front.Output()->SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                        int32_t aLine, int32_t aCol,
                                        const std::u16string&) { OnMessage(aLevel, aMessage, aLine, aCol); });
    fMessages.clear();
    // Later is declared in the same text and is still refused, while a compile of a whole set
    // accepts a call ahead of its declaration. The column is that of the name: 14 + 11 for
    // "context b; " + 6 for "sub 0 " = 31.
    EXPECT_EQ(front.CompileLookup(TOpenTypeCompilerType::dcOTLFD, original,
                                  u"lookup Ctx { context b; sub 0 Later; }\nlookup Later { sub b -> b.sc; }"),
              nullptr);
    EXPECT_EQ(FirstError(), "1:31 Syntax error: Undeclared lookup \"Later\"")
        << ::testing::PrintToString(fMessages);
    TAbstractFeatureSetLookup* made = front.CompileLookup(TOpenTypeCompilerType::dcOTLFD, original,
                                                          u"lookup Ctx { context b c; sub 1 Sc; }");
    ASSERT_NE(made, nullptr) << ::testing::PrintToString(fMessages);
    EXPECT_EQ(LookupKindName(made->GetLookupType()), u"ChainingContext");
}

struct TContextError {
    const char* Source;
    // The undeclared lookup and the GPOS and GSUB mix are reported at column 14, the start of the
    // run, unlike a bad token, which is reported where it stands.
    const char* Error;
};

// Every source is one line inside "lookup Ctx { ... }" (the run begins at
// column 14).
const TContextError kContextErrors[] = {
    {"context ; sub 0 Sc;", "1:22 Syntax error: \"Class reference\" expected but \";\" found"},
    {"context () (); sub 0 Sc;", "1:27 Syntax error: \"Class reference\" expected but \";\" found"},
    {"ignore context a; sub 0 Sc;", "1:32 Syntax error: Unexpected keyword \"sub\""},
    {"ignore a;", "1:21 Syntax error: \"context\" expected but \"a\" found"},
    {"context a; sub x Sc;", "1:29 Syntax error: Not a valid sequence index"},
    {"context a; sub ; Sc;", "1:29 Syntax error: \"<identifier>\" expected but \";\" found"},
    {"context a; sub 0 ;", "1:31 Syntax error: \"<identifier>\" expected but \";\" found"},
    {"context a; sub 0 Sc }", "1:34 Syntax error: \";\" expected but \"}\" found"},
    {"context a; Sc;", "1:25 Syntax error: \"sub\" expected but \"Sc\" found"},
    {"context a < b; sub 0 Sc;", "1:24 Syntax error: Unexpected \"<\""},
    {"context a; sub 0 Missing;", "1:14 Syntax error: Undeclared lookup \"Missing\""},
    {"reverse context (a) (c); sub Sc; context a; sub 0 Sc;", "1:47 Syntax error: Reverse expected"},
    {"subtable { context a; sub 0 Sc; } subtable { reverse context (a) (); sub "
     "Sc; } ",
     "1:59 Syntax error: Reverse not expected"},
    {"context a; sub 0 Sc; reverse context (a) (); sub Sc;", "1:35 Syntax error: Reverse not expected"},
    {"reverse context (a) b (c); sub Sc;", "1:34 Syntax error: \";\" expected but \"b\" found"},
    {"reverse a;", "1:22 Syntax error: \"context\" expected but \"a\" found"},
    {"include foo a;", "1:22 Syntax error: \"keyword\" expected but \"foo\" found"},
    {"include sub a;", "1:22 Syntax error: Unexpected keyword \"sub\""},
    {"include input a; }", "1:31 Syntax error: \"keyword\" expected but \"}\" found"},
    {"context @nope; sub 0 Sc;", "1:23 Syntax error: Class \"nope\" not found"},
    {"context a; sub 0 Move; context b; sub 0 Sc;",
     "1:14 Syntax error: Cannot mix GPOS and GSUB lookup table references"},
};

// Adds only the parameter interface because the fixture already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class OTLFDContextErrors : public OTLFDContextTest, public ::testing::WithParamInterface<TContextError> {};

TEST_P(OTLFDContextErrors, StopsWithThePositionedMessage) {
    // The opening text is 13 characters long, so Source starts at column 14: in "ignore a;" the a
    // is seven further on, at 21. Changing this text shifts the columns in the table.
    EXPECT_FALSE(Compile(std::string("lookup Ctx { ") + GetParam().Source + " }"));
    EXPECT_EQ(FirstError(), GetParam().Error) << ::testing::PrintToString(fMessages);
}

INSTANTIATE_TEST_SUITE_P(Table, OTLFDContextErrors, ::testing::ValuesIn(kContextErrors),
                         [](const ::testing::TestParamInfo<OTLFDContextErrors::ParamType>& aInfo) {
                             // Test names can't hold the characters of a source, so the index
                             // stands in. A row inserted in the middle renumbers those after it.
                             return "Case" + std::to_string(aInfo.index);
                         });

} // namespace
} // namespace QM_UNITY_ID
