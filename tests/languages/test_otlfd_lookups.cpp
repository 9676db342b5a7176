// otlfd lookup blocks and their rules: flags, sections, options, substitution, single and pair
// positioning, mark and cursive attachment. Sources parse into a small font's feature set; lookups are
// compared as the otlfd writer gives them back, model details directly, and messages as
// "level line:col text".
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/otlfd/otlfd_compiler.h"
#include "languages/otlfd/otlfd_parser.h"
#include "languages/writers/otlfd_writer.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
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

// For sources that name a missing glyph on purpose; without it zz stops the parse with an error.
constexpr auto kMissingWarn = TOTLFCompilerOption::loMissingGlyphIsWarning;

// Fixture that runs the tokenizer and parser directly, so the tests see the model as the parse
// leaves it. Parse writes into the font's own feature set, and Lookup, Written and Anchor read
// from there. The set lasts for the whole test, and Parse itself doesn't clear it.
class OTLFDLookupsTest : public ::testing::Test {
protected:
    // The output is given a pointer to fBaseOptions, which has to be declared before fOutput so
    // that it is built first.
    OTLFDLookupsTest() : fOutput(&fBaseOptions) {
        fFont = std::make_unique<TFontContainer>();
        fFont->FontMasters()->AddDefault();
        // The order gives the glyph indexes, and one test fetches b as Items(2), so new names
        // belong at the end.
        for (const char16_t* name : {u".notdef", u"a", u"b", u"c", u"d", u"f", u"i", u"f_i", u"f_f_i",
                                     u"a.sc", u"b.sc", u"acute", u"grave", u"dot", u"alef", u"beh"}) {
            fFont->AddGlyph()->fName = name;
        }
        fOutput.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                    int32_t aLine, int32_t aCol, const std::u16string&) {
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
    }

    TOpenTypeFeatureSet* Set() { return fFont->FeatureSet(); }

    // Returns false both when the parser reports failure and when it throws. The exception's text
    // can be dropped because the message reaches fMessages through fOutput. The list is cleared
    // first, so it covers the last call only.
    bool Parse(const std::string& aSource, TOTLFCompilerOptions aOptions = {}) {
        fMessages.clear();
        TTokenList<TOTLFDToken> tokens;
        TOTLFDTokenizer().Tokenize(Utf8ToUtf16(aSource), &tokens);
        TOTLFDParser parser(&tokens, &fOutput);
        parser.fOptions = aOptions;
        try {
            return parser.ParseFeatureSet(&tokens, Set());
        } catch (const EParserException&) {
            return false;
        }
    }

    bool HasMessage(const std::string& aText) const {
        return std::find(fMessages.begin(), fMessages.end(), aText) != fMessages.end();
    }

    TAbstractFeatureSetLookup* Lookup(const std::u16string& aName) {
        return Set()->Lookups()->FindByName(aName);
    }

    // The lookup as the otlfd writer gives it back, line ends as "\n".
    std::string Written(const std::u16string& aName) {
        TAbstractFeatureSetLookup* lookup = Lookup(aName);
        if (lookup == nullptr) {
            return "<none>";
        }
        // This runs on the font's own lookup and not on a copy, so a test of the subtable names as
        // parsed has to check them before it calls Written.
        lookup->CreatePrettySubTableNames(false);
        TOTLFDDecompiler writer(Set(), u"", u"");
        std::string text = Utf16ToUtf8(writer.DecompileLookup(lookup));
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }

    // Finds the default master's anchor for a glyph, class, side and ligature component. A null
    // aClass picks the cursive entry and exit class, with aMark true for the entry and false for
    // the exit. aComponent counts from 0 and the source from 1, so "index 2" is component 1. The
    // result is null if there is no anchor, while one written as NULL is found with fIsNULL set.
    const TOTGPOSAnchor* Anchor(const char16_t* aGlyph, const char16_t* aClass, bool aMark,
                                int32_t aComponent) {
        TGlyphContainer* glyph = nullptr;
        fFont->GlyphByNameView(aGlyph, nullptr, glyph);
        TAnchorClass* anchorClass = aClass != nullptr ? Set()->AnchorClasses()->ForceClass(aClass)
                                                      : Set()->AnchorClasses()->EntryExitClass();
        return Set()->Anchors()->FindAnchor(glyph, anchorClass, aMark, aComponent,
                                            fFont->FontMasters()->DefaultMaster());
    }

    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TCompilerOutput<TOTLFDToken> fOutput;
    std::unique_ptr<TFontContainer> fFont;
    std::vector<std::string> fMessages;
};

struct TRefusal {
    const char* Source;
    // The blamed token can come after the cause: in "<1 2 3>" it is the closing ">" at column 24,
    // as only there is it known that no fourth number follows. Types mixed across two sections are
    // reported at the lookup's name, column 8.
    const char* Message;
};

// Each source stops the parse with the message (line:column of the token it blames).
const TRefusal kRefusals[] = {
    {"lookup L { }", "error 1:12 Syntax error: Cannot declare empty lookup tables"},
    {"lookup L { lookupflags IgnoreMarks; }", "error 1:37 Syntax error: Cannot declare empty lookup tables"},
    {"lookup L { lookupflags IgnoreMarks IgnoreMarks; sub a -> b; }",
     "error 1:36 Syntax error: Lookup flag \"IgnoreMarks\" already used"},
    {"lookup L { lookupflags ignoremarks; sub a -> b; }",
     "error 1:24 Syntax error: \"ignoremarks\" is not a known lookup flag"},
    {"class @M [acute];\nlookup L { lookupflags UseMarkFilteringSet @M UseMarkFilteringSet @M; sub a -> b; }",
     "error 2:47 Syntax error: Lookup flag \"MarkFilteringSet\" already used"},
    {"class @M [acute];\nlookup L { lookupflags MarkAttachmentType @M MarkAttachmentType @M; sub a -> b; }",
     "error 2:46 Syntax error: Lookup flag \"MarkAttachmentType\" already used"},
    {"lookup L { lookupflags UseMarkFilteringSet M; sub a -> b; }",
     "error 1:44 Syntax error: \"@\" expected but \"M\" found"},
    {"lookup L { sub a -> b; lookupflags IgnoreMarks; }",
     "error 1:24 Syntax error: Lookup flag declarations must be the first entry in a lookup table"},
    {"lookup L { subtable { sub a -> b; } subtable { pos a b <1>; } }",
     "error 1:8 Syntax error: Cannot mix different lookup types"},
    {"lookup L { sub a -> b; pos a b <1>; }", "error 1:24 Syntax error: Unexpected keyword \"pos\""},
    {"lookup L { subtable { sub a -> b; } sub b -> c; }",
     "error 1:37 Syntax error: Declaration not allowed outside subtable section"},
    {"lookup L { subtable { subtable { sub a -> b; } } }",
     "error 1:23 Syntax error: Subtables cannot be nested"},
    {"lookup L { subtable a,b { sub a -> b; } }",
     "error 1:21 Syntax error: \"a,b\" is not a valid subtable name"},
    {"lookup a,b { sub a -> b; }", "error 1:8 Syntax error: \"a,b\" is not a valid lookup name"},
    {"lookup L { option PairPosFormat2; pos a b <1>; }",
     "error 1:19 Syntax error: \"PairPosFormat2\" is not a known option"},
    {"lookup L { option; pos a b <1>; }", "error 1:12 Syntax error: \"option\" is not a known option"},
    {"lookup L { sub a -> b; }\nlookup L { sub b -> c; }",
     "error 2:8 Syntax error: Duplicate declaration of lookup \"L\""},
    {"lookup L { sub a b; }", "error 1:19 Syntax error: \"->\" expected but \";\" found"},
    {"lookup L { sub a -> zz; }", "error 1:21 Syntax error: Glyph \"zz\" not found"},
    {"lookup L { sub @class0 -> b; }", "error 1:16 Syntax error: Class0 reference not allowed here"},
    {"lookup L { pos a <1 2 3>; }", "error 1:24 Syntax error: Expecting 1, 2 or 4 values"},
    {"lookup L { pos a <>; }", "error 1:19 Syntax error: Unexpected \">\""},
    {"lookup L { pos a <32768>; }", "error 1:19 Syntax error: Value out of bounds (-32768..32767)"},
    {"lookup L { pos a <1>; pos a b <1>; }", "error 1:29 Syntax error: \"<\" expected but \"b\" found"},
    {"lookup L { mark acute 1 2; pos a mark 3 4; pos mark b mark 1 1; }",
     "error 1:48 Syntax error: Unexpected keyword \"mark\""},
    {"lookup L { mark acute 1 2; pos mark grave mark 3 4; pos b mark 1 1; }",
     "error 1:57 Syntax error: \"mark\" expected but \"b\" found"},
    {"lookup L { mark acute 1 2; pos f_i index 1 mark 3 4; pos a mark 1 1; }",
     "error 1:60 Syntax error: \"index\" expected but keyword \"mark\" found"},
    {"lookup L { mark acute 1 2; pos f_i index 256 mark 3 4; }",
     "error 1:42 Syntax error: Value out of bounds (1..255)"},
    {"lookup L { mark acute 1 2; pos f_i index 0 mark 3 4; }",
     "error 1:42 Syntax error: Value out of bounds (1..255)"},
    // The first component of a ligature comes first: without it the glyph would never become a base.
    {"lookup L { mark acute 1 2; pos f_i index 2 mark 3 4; }", "error 1:42 Syntax error: Unexpected \"2\""},
    {"lookup L { mark acute 1 2; pos f_i index 1 mark 3 4; pos f_f_i index 2 mark 3 4; }",
     "error 1:70 Syntax error: Unexpected glyph \"f_f_i\", expecting \"f_i\""},
    {"lookup L { mark acute 1 2; pos a mark 3 4; pos b mark 1 1;\n"
     "anchor top; mark grave 1 2; pos b mark 3 4; pos a mark 1 1; }",
     "error 2:33 Syntax error: Unexpected glyph \"b\", expecting \"a\""},
    {"lookup L { subtable { mark acute 1 2; pos a mark 3 4; sub a -> b; } }",
     "error 1:55 Syntax error: \"mark\" expected but keyword \"sub\" found"},
    {"lookup L { cursive a middle 1 2; }",
     "error 1:22 Syntax error: \"keyword\" expected but \"middle\" found"},
    {"lookup L { cursive a mark 1 2; }", "error 1:22 Syntax error: Unexpected keyword \"mark\""},
    {"lookup L { cursive a entry 1 2; sub a -> b; }",
     "error 1:33 Syntax error: Declaration not allowed outside subtable section"},
};

TEST_F(OTLFDLookupsTest, RefusedSourcesStopAtTheBlamedToken) {
    for (const TRefusal& refusal : kRefusals) {
        // All sources are checked by the same two lines, so the trace tells which one failed.
        // EXPECT lets the remaining sources run after a failure.
        SCOPED_TRACE(refusal.Source);
        // The sources reuse the names L and M, so leftovers of one could make the next stop at a
        // duplicate declaration instead of the expected message.
        fFont->FeatureSet()->Clear(true);
        EXPECT_FALSE(Parse(refusal.Source));
        EXPECT_TRUE(HasMessage(refusal.Message)) << ::testing::PrintToString(fMessages);
    }
}

// The shape of the rule decides the type: one glyph to one gives 11, one to several 12, one to a
// bracketed list 13 even with a single alternate, several to one 14. A deletion has the type of
// one to several, 12.
TEST_F(OTLFDLookupsTest, SubstitutionFormsSettleTheirType) {
    ASSERT_TRUE(Parse("lookup Single { sub a -> a.sc; sub b -> b.sc; }\n"
                      "lookup Multiple { sub f_i -> f i; }\n"
                      "lookup Alternate { sub a -> [a.sc]; }\n"
                      "lookup Ligature { sub f f i -> f_f_i; sub f i -> f_i; }\n"
                      "lookup Deletion { sub acute -> \"<delete>\"; }\n"))
        << ::testing::PrintToString(fMessages);
    EXPECT_EQ(Lookup(u"Single")->GetLookupType(), 11);
    EXPECT_EQ(Lookup(u"Multiple")->GetLookupType(), 12);
    EXPECT_EQ(Lookup(u"Alternate")->GetLookupType(), 13);
    EXPECT_EQ(Lookup(u"Ligature")->GetLookupType(), 14);
    EXPECT_EQ(Lookup(u"Deletion")->GetLookupType(), 12);
    EXPECT_EQ(Written(u"Ligature"), "lookup Ligature {\n  sub f f i -> f_f_i;\n  sub f i -> f_i;\n}");
    EXPECT_EQ(Written(u"Deletion"), "lookup Deletion {\n  sub acute -> \"<delete>\";\n}");
}

TEST_F(OTLFDLookupsTest, SkippedSubstitutionsWarnAndGoOn) {
    ASSERT_TRUE(
        Parse("lookup L {\n  sub zz -> a;\n  sub a -> zz;\n  sub a -> \"<delete>\";\n  sub b -> c;\n}\n",
              TOTLFCompilerOptions{kMissingWarn}))
        << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 2:3 Skipping entry, as input is empty"))
        << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 3:3 Skipping entry, as output is not complete"));
    EXPECT_EQ(Written(u"L"), "lookup L {\n  sub a -> \"<delete>\";\n  sub b -> c;\n}");
}

// One number is the horizontal advance, two are both advances, four are both placements and then
// both advances. A minus may stand apart from its number, so "- 5" is -5. The second rule for a is
// reported at its glyph, column 75, and dropped: four items remain and the first still has 10.
TEST_F(OTLFDLookupsTest, ValueRecordsTakeOneTwoOrFourNumbers) {
    ASSERT_TRUE(Parse("lookup S { pos a <10>; pos b <10 -20>; pos c <1 2 3 4>; pos d < - 5>; pos a <7>; }\n"
                      "lookup Z { pos a <0>; }\n"))
        << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 1:75 Duplicate single items detected \"a\""))
        << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 2:16 Single value is zero \"a\""));
    const auto* sub = static_cast<TGPOSSingleLookupSub*>(Lookup(u"S")->SubTables().Items(0));
    ASSERT_EQ(sub->Items().Count(), 4);
    // Lists the fields in the order of the four-number form, so <1 2 3 4> reads back as 1, 2, 3,
    // 4.
    const auto value = [&](int32_t aIndex) {
        const TOTGPOSValue& v = *sub->Items().Items(aIndex)->Layers().DefaultMaster()->Value();
        return std::vector<int>{v.fXPlacement, v.fYPlacement, v.fXAdvance, v.fYAdvance};
    };
    EXPECT_EQ(value(0), (std::vector<int>{0, 0, 10, 0}));
    EXPECT_EQ(value(1), (std::vector<int>{0, 0, 10, -20}));
    EXPECT_EQ(value(2), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(value(3), (std::vector<int>{0, 0, -5, 0}));
    // A zero value draws a warning, but its item is stored.
    EXPECT_EQ(Lookup(u"Z")->SubTables().Items(0)->ItemCount(), 1);
}

// Names, options and items belong to their section: PairPosFormat1 is set in the second and stays
// off in the first. The repeated pair a b is reported at its first glyph, column 39, and left out.
// Quotes allow a name with a space.
TEST_F(OTLFDLookupsTest, PairsSectionsAndOptions) {
    ASSERT_TRUE(Parse("lookup P {\n"
                      "  subtable First { pos a b <-30>; pos a b <-40>; pos c d <1 2> <3 4>; }\n"
                      "  subtable { option PairPosFormat1; pos a c <5>; }\n"
                      "  subtable \"Third one\" { pos b c <1 2 3 4> <5 6 7 8>; }\n"
                      "}\n"))
        << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 2:39 Duplicate pair items detected \"a\", \"b\""))
        << ::testing::PrintToString(fMessages);
    TAbstractFeatureSetLookup* lookup = Lookup(u"P");
    ASSERT_EQ(lookup->SubTables().Count(), 3);
    const auto* first = static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(0));
    const auto* second = static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(1));
    EXPECT_EQ(first->Name(), u"First");
    EXPECT_EQ(first->Items().Count(), 2);
    EXPECT_FALSE(first->PairPosFormat1());
    EXPECT_TRUE(second->PairPosFormat1());
    // Unnamed sections stay blank; the model names them by position afterwards.
    EXPECT_EQ(second->Name(), u"");
    EXPECT_EQ(lookup->SubTables().Items(2)->Name(), u"Third one");
    // With the duplicate left out, item 1 is the pair c d. Its second record, <3 4>, belongs to
    // the right glyph, and two numbers set the advances, so x is 3 and y is 4.
    const TOTGPOSValue& right = *first->Items().Items(1)->fLayersSecond->DefaultMaster()->Value();
    EXPECT_EQ(right.fXAdvance, 3);
    EXPECT_EQ(right.fYAdvance, 4);
}

// The four flags of A fill the low four bits, 0x000F, and a class sets 0x0010 with either keyword.
// In D the filtering set wins although MarkAttachmentType comes first; the losing keyword is the
// one reported, at column 24.
TEST_F(OTLFDLookupsTest, FlagsAndFilteringClass) {
    ASSERT_TRUE(Parse(
        "class @M [acute grave];\nclass @N [dot];\n"
        "lookup A { lookupflags RightToLeft IgnoreBaseGlyphs IgnoreLigatures IgnoreMarks; sub a -> b; }\n"
        "lookup B { lookupflags UseMarkFilteringSet @M; sub a -> b; }\n"
        "lookup C { lookupflags MarkAttachmentType @N; sub a -> b; }\n"
        "lookup D { lookupflags MarkAttachmentType @N UseMarkFilteringSet @M; sub a -> b; }\n"))
        << ::testing::PrintToString(fMessages);
    EXPECT_EQ(Lookup(u"A")->Flags(), 0x000F);
    EXPECT_EQ(Lookup(u"B")->Flags(), 0x0010);
    EXPECT_EQ(Lookup(u"B")->FilterClass()->Name(), u"M");
    // The attachment class alone is the filtering set, as a font's lookup of that kind reads.
    EXPECT_EQ(Lookup(u"C")->Flags(), 0x0010);
    EXPECT_EQ(Lookup(u"C")->FilterClass()->Name(), u"N");
    EXPECT_EQ(Lookup(u"D")->FilterClass()->Name(), u"M");
    EXPECT_TRUE(
        HasMessage("warning 6:24 MarkAttachmentType ignored: the lookup has a UseMarkFilteringSet class"))
        << ::testing::PrintToString(fMessages);
}

// The feature names both lookups before they are declared, and the declarations then come in the
// opposite order, so each has to find the place held for it by name.
TEST_F(OTLFDLookupsTest, ReferencedLookupTakesThePlaceholdersPlace) {
    ASSERT_TRUE(Parse("feature K kern { lookup Kern; lookup Other; }\n"
                      "lookup Other { sub a -> b; }\n"
                      "lookup Kern { pos a b <-50>; }\n"))
        << ::testing::PrintToString(fMessages);
    TAbstractFeatureSetLookup* kern = Lookup(u"Kern");
    ASSERT_NE(kern, nullptr);
    EXPECT_EQ(kern->GetLookupType(), 2);
    const TOpenTypeFeature* feature = Set()->Features()->FindByName(u"K");
    ASSERT_EQ(feature->Lookups()->Count(), 2);
    // Comparing pointers shows that the feature holds the declared lookup itself. Its order stays
    // Kern, Other, and the total of 2 below shows that no placeholder was left in the set.
    EXPECT_EQ(feature->Lookups()->Items(0), kern);
    EXPECT_EQ(feature->Lookups()->Items(1)->GetLookupType(), 11);
    EXPECT_EQ(Set()->Lookups()->Count(), 2);
}

// A mark rule after pos rules opens a new group of marks, so there are two: acute and grave under
// the anchor top, then dot without an anchor name. Both groups attach to a and b, so one base
// class serves them.
TEST_F(OTLFDLookupsTest, MarkToBaseSectionsShareTheirBases) {
    ASSERT_TRUE(Parse("lookup M {\n"
                      "  anchor top; mark acute 100 500; mark grave 110 510;\n"
                      "  pos a mark 250 600; pos b mark 260;\n"
                      "  mark dot 50 -20;\n"
                      "  pos a mark 250 -10; pos b mark NULL;\n"
                      "}\n"))
        << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 5:34 No anchor defined for glyph \"b\""))
        << ::testing::PrintToString(fMessages);
    auto* lookup = static_cast<TGPOSMarkToXXXLookup*>(Lookup(u"M"));
    EXPECT_EQ(lookup->MarkType(), TMarkType::mtMarkToBase);
    const auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(lookup->SubTables().Items(0));
    ASSERT_EQ(sub->Marks().Count(), 2);
    ASSERT_EQ(sub->Bases().Count(), 1);
    // Groups of several glyphs get classes with generated names, while the lone dot stays a single
    // class.
    EXPECT_EQ(sub->Bases().Items(0)->Name(), u"M2B_B_1");
    EXPECT_EQ(sub->Marks().Items(0)->Name(), u"M2B_M_1");
    EXPECT_TRUE(sub->Marks().Items(1)->IsSingleClass());
    // The second group needs an anchor class of its own: under top, its anchors for a and b would
    // collide with those of the first group.
    const TAnchorClass* second = sub->Pairs().FindAnchor(sub->Marks().Items(1));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->Name(), u"top");
    const TOTGPOSAnchor* top = Anchor(u"b", u"top", false, 0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->fXCoord, 260);
    // The rule "pos b mark 260" gives no second number, and the missing y is read as 0.
    EXPECT_EQ(top->fYCoord, 0);
    EXPECT_EQ(Anchor(u"acute", u"top", true, 0)->fYCoord, 500);
    // This class was found through the pairs and not by name, so the set is asked directly instead
    // of through Anchor. Item 2 is the glyph b, whose NULL was warned about and still stored as an
    // anchor.
    const TOTGPOSAnchor* null = Set()->Anchors()->FindAnchor(
        fFont->Items(2), const_cast<TAnchorClass*>(second), false, 0, fFont->FontMasters()->DefaultMaster());
    ASSERT_NE(null, nullptr);
    EXPECT_TRUE(null->fIsNULL);
}

// An index after the glyph makes a mark-to-ligature lookup, and the word mark before the glyph a
// mark-to-mark one. Here f_f_i gives three components, the last as NULL, and f_i gives only its
// first, which is enough to make it a base beside f_f_i.
TEST_F(OTLFDLookupsTest, MarkToLigatureAndMarkToMark) {
    ASSERT_TRUE(Parse(
        "lookup Lig {\n"
        "  anchor top; mark acute 100 500;\n"
        "  pos f_f_i index 1 mark 100 700; pos f_f_i index 2 mark 400 700; pos f_f_i index 3 mark NULL;\n"
        "  pos f_i index 1 mark 120 700;\n"
        "}\n"
        "lookup MkMk { anchor mtop; mark grave 0 800; pos mark acute mark 10 900; pos mark dot mark 5; }\n"))
        << ::testing::PrintToString(fMessages);
    auto* ligature = static_cast<TGPOSMarkToXXXLookup*>(Lookup(u"Lig"));
    EXPECT_EQ(ligature->MarkType(), TMarkType::mtMarkToLigature);
    EXPECT_EQ(ligature->GetLookupType(), 6);
    EXPECT_EQ(Anchor(u"f_f_i", u"top", false, 1)->fXCoord, 400);
    EXPECT_TRUE(Anchor(u"f_f_i", u"top", false, 2)->fIsNULL);
    const auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(ligature->SubTables().Items(0));
    ASSERT_EQ(sub->Bases().Count(), 1);
    EXPECT_EQ(sub->Bases().Items(0)->GlyphCount(), 2);
    auto* mkmk = static_cast<TGPOSMarkToXXXLookup*>(Lookup(u"MkMk"));
    EXPECT_EQ(mkmk->MarkType(), TMarkType::mtMarkToMark);
    // In the first lookup acute is a mark, but here it carries another mark, so its anchor is on
    // the base side, with aMark false.
    EXPECT_EQ(Anchor(u"acute", u"mtop", false, 0)->fYCoord, 900);
}

// A glyph takes one entry and one exit, each from its own rule. The second entry for beh is
// reported at the word entry, column 115, and ignored, so the x of 500 from the first one stays.
TEST_F(OTLFDLookupsTest, CursiveEntriesAndExits) {
    ASSERT_TRUE(Parse("lookup C { subtable Joins { cursive alef exit 10 20; cursive beh entry 500 20; "
                      "cursive beh exit 0 20; cursive beh entry 1 1; } }\n"))
        << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 1:115 Duplicate glyph entry - Ignored"))
        << ::testing::PrintToString(fMessages);
    const auto* sub = static_cast<TGPOSCursiveLookupSub*>(Lookup(u"C")->SubTables().Items(0));
    EXPECT_EQ(sub->Name(), u"Joins");
    // The exits of alef and beh are on the base side and form a class of two glyphs. The only
    // entry, that of beh, is on the mark side as a single class.
    ASSERT_EQ(sub->Bases().Count(), 1);
    EXPECT_EQ(sub->Bases().Items(0)->GlyphCount(), 2);
    EXPECT_EQ(sub->Bases().Items(0)->Name(), u"M2B_B_1");
    ASSERT_EQ(sub->Marks().Count(), 1);
    EXPECT_TRUE(sub->Marks().Items(0)->IsSingleClass());
    EXPECT_EQ(Anchor(u"beh", nullptr, true, 0)->fXCoord, 500);
    EXPECT_EQ(Anchor(u"alef", nullptr, false, 0)->fXCoord, 10);
}

// Sections without rules draw a warning and the parse succeeds, whereas a block with nothing in it
// at all is refused. Either way the set gains no empty lookup.
TEST_F(OTLFDLookupsTest, BlockOfEmptySectionsMakesNoLookup) {
    ASSERT_TRUE(Parse("lookup L { subtable { } option PairPosFormat1; subtable S { } }\n"))
        << ::testing::PrintToString(fMessages);
    EXPECT_TRUE(HasMessage("warning 1:23 Empty subtable")) << ::testing::PrintToString(fMessages);
    EXPECT_EQ(Lookup(u"L"), nullptr);
    EXPECT_EQ(Set()->Lookups()->Count(), 0);

    TOTLFDCompiler compiler(Set());
    std::vector<std::string> errors;
    compiler.Output()->SetOnMessage([&errors](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                              int32_t, int32_t, const std::u16string&) {
        // Only errors are collected, so the whole list can be compared below; a warning such as
        // the one for an empty subtable would break that.
        if (aLevel == TCompilerMessageLevel::cmlError) {
            errors.push_back(Utf16ToUtf8(aMessage));
        }
    });
    ASSERT_TRUE(Parse("lookup M { sub a -> b; }\n"));
    TAbstractFeatureSetLookup* made = nullptr;
    // Compiling one lookup has to yield a lookup, so a source that the parser accepts with a
    // warning fails here. M is the lookup to replace, and it is still in the set after the
    // failure.
    compiler.CompileLookup(u"lookup M { subtable { } }", made, Lookup(u"M"));
    EXPECT_EQ(compiler.Status(), TCompileStatus::csFailed);
    EXPECT_EQ(errors, std::vector<std::string>{"Syntax error: Failed to recompile the lookup"});
    EXPECT_EQ(Set()->Lookups()->Count(), 1);
}

// A failed compile of one lookup of the open font leaves its anchors and its lookups as they were.
TEST_F(OTLFDLookupsTest, FailedLookupCompileRestoresTheFontsAnchors) {
    // Anchors are held by the feature set and not by the lookup, so a compile can touch them
    // before its outcome is known.
    ASSERT_TRUE(Parse("lookup M { anchor top; mark acute 100 500; pos a mark 250 600; }\n"));
    TAbstractFeatureSetLookup* original = Lookup(u"M");
    const int32_t lookups = Set()->Lookups()->Count();
    TOTLFDCompiler compiler(Set());
    TAbstractFeatureSetLookup* made = nullptr;
    // The third number in the last rule stops the compile only after acute, dot, a and b have been
    // given anchors, so there is something to undo.
    compiler.CompileLookup(
        u"lookup M { anchor top; mark acute 1 2; mark dot 3 4; pos a mark 5 6; pos b mark 7 8; "
        u"pos c mark 9 9 9; }",
        made, original);
    EXPECT_EQ(compiler.Status(), TCompileStatus::csFailed);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(Set()->Lookups()->Count(), lookups);
    // Two cases are checked: acute and a had anchors and must have their old coordinates back,
    // while dot and b had none and must have none again.
    EXPECT_EQ(Anchor(u"acute", u"top", true, 0)->fXCoord, 100);
    EXPECT_EQ(Anchor(u"a", u"top", false, 0)->fYCoord, 600);
    EXPECT_EQ(Anchor(u"dot", u"top", true, 0), nullptr);
    EXPECT_EQ(Anchor(u"b", u"top", false, 0), nullptr);

    // The same original is compiled again after the failure, this time from a valid source. The
    // new x of acute, 1, shows that a successful compile does change the font's anchors.
    TOTLFDCompiler again(Set());
    again.CompileLookup(u"lookup M { anchor top; mark acute 1 2; pos a mark 5 6; }", made, original);
    EXPECT_EQ(again.Status(), TCompileStatus::csSucceeded);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Anchor(u"acute", u"top", true, 0)->fXCoord, 1);
}

} // namespace
} // namespace QM_UNITY_ID
