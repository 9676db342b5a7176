/*
 * Checks the composite recipes, which say which member glyphs, metrics and alignments make up a
 * glyph. The first half covers the set derived from Unicode decompositions, along with lookups and
 * name fallbacks. The second half writes small XML files to a temporary folder and loads them,
 * then reads the shipped data file. Recipes are mostly compared through Members, which reduces one
 * to the first code point of each member. Names and decompositions come from the globals
 * GlobalUnicodeNames and GlobalGlyphNames, so tests that depend on them use a fixture that
 * installs both, or swap a pointer and put it back before the local table goes out of scope.
 */
#include "autobuild/composites/common_composites.h"

#include "composer_test_font.h"
#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/unicode/unicode_names.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// A null recipe gives an empty list, so a failed lookup shows up as a mismatch in the caller's
// EXPECT_EQ instead of a crash.
std::vector<int32_t> Members(const TCommonComposite* aRecipe) {
    std::vector<int32_t> codePoints;
    for (int32_t i = 0; aRecipe != nullptr && i < aRecipe->Count(); ++i) {
        codePoints.push_back(aRecipe->Get(i)->FirstCodePoint());
    }
    return codePoints;
}

// Both scopes are members, so the global tables are in place before a test body runs and stay
// until the fixture is destroyed after it.
class DecompositionSetTest : public ::testing::Test {
protected:
    layout_test::TShapingUnicodeScope fUnicode;
    composer_test::TGlyphNamesScope fNames;
};

// The expected members show where the set departs from plain Unicode decomposition. Decomposition
// is followed to the end: U+01D8 is U+00FC plus an acute, and U+00FC is u plus a diaeresis, giving
// three members. An i below a mark turns into dotless U+0131, the cedilla of U+0122 becomes a
// comma below (U+0326), and the caron of U+013D and U+0165 becomes U+0315, while U+010E keeps its
// real caron. U+00D8 has a recipe although Unicode gives it no decomposition.
TEST_F(DecompositionSetTest, HoldsLatinAndCyrillicLettersWithTheirMarks) {
    TCommonCompositesInstance2 set;
    const struct {
        int32_t CodePoint;
        std::vector<int32_t> Members;
    } cases[] = {
        {0x00C0, {0x0041, 0x0300}}, {0x00ED, {0x0131, 0x0301}},         {0x0122, {0x0047, 0x0326}},
        {0x013D, {0x004C, 0x0315}}, {0x0165, {0x0074, 0x0315}},         {0x010E, {0x0044, 0x030C}},
        {0x0419, {0x0418, 0x0306}}, {0x01D8, {0x0075, 0x0308, 0x0301}}, {0x1E2F, {0x0131, 0x0308, 0x0301}},
        {0x0123, {0x0067, 0x0312}}, {0x010F, {0x0064, 0x0315}},         {0x0457, {0x0131, 0x0308}},
        {0x00D8, {0x004F, 0x0338}}, {0x1E9A, {0x0061, 0x0357}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Members(set.GetByGlyphCodePoint(c.CodePoint)), c.Members) << std::hex << c.CodePoint;
    }
    // U+03AC and U+2260 do decompose in Unicode, but a Greek letter and a math sign are outside
    // the Latin and Cyrillic letters this set covers.
    for (int32_t absent : {0x03AC, 0x2260, 0x00A8}) {
        EXPECT_EQ(set.GetByGlyphCodePoint(absent), nullptr) << std::hex << absent;
    }
    // Recipes without code point store -1, which is never looked up.
    EXPECT_EQ(set.GetByGlyphCodePoint(-1), nullptr);

    // Code points ascending, then the named recipes by suffix and base.
    std::vector<std::string> named;
    // Starting at -1 lets any real code point pass first. The strict comparison below then rejects
    // duplicates as well as a wrong order, and the check that named is still empty rejects a coded
    // recipe placed after a named one.
    int32_t previous = -1;
    for (int32_t i = 0; i < set.Count(); ++i) {
        const TCommonComposite* recipe = set.Get(i);
        if (recipe->CodePoint() >= 0) {
            EXPECT_TRUE(named.empty());
            EXPECT_GT(recipe->CodePoint(), previous);
            previous = recipe->CodePoint();
        } else {
            named.push_back(Utf16ToUtf8(recipe->GlyphName()));
        }
    }
    EXPECT_EQ(named,
              (std::vector<std::string>{"idotaccent", "jdotaccent", "ibar.dotless", "idotbelow.dotless",
                                        "iogonek.dotless", "itildebelow.dotless", "jbar.dotless"}));
    EXPECT_EQ(Members(set.GetByGlyphName(u"jbar.dotless")), (std::vector<int32_t>{0x0237, 0x0335}));
}

// Expanding U+00C0 gives U+0041 and a grave, U+0041 gives U+00C0 and a grave, and so on, adding a
// mark each round. More than 2 members proves that the base was expanded at all; fewer than 40
// proves that the expansion is cut off.
TEST(DecompositionSetDataTest, ADecompositionCycleInTheUnicodeDataEnds) {
    // Two letters decomposing into each other and a mark (a damaged or hostile data file).
    const std::string lines = "0041;LATIN CAPITAL LETTER A;Lu;0;L;00C0 0300;;;;N;;;;;\n"
                              "00C0;LATIN CAPITAL LETTER A WITH GRAVE;Lu;0;L;0041 0300;;;;N;;;;;\n"
                              "0300;COMBINING GRAVE ACCENT;Mn;230;NSM;;;;;N;;;;;\n";
    TUnicodeNames names;
    TBytesStream stream(std::vector<uint8_t>(lines.begin(), lines.end()));
    names.LoadFromStream(stream);
    // The table is a local, so the global pointer is restored before the checks and before the
    // table is destroyed.
    TUnicodeNames* saved = GlobalUnicodeNames;
    GlobalUnicodeNames = &names;
    TCommonComposite recipe(nullptr);
    recipe.AddMembersFromUnicodeMapping(0x00C0, 0x0300);
    GlobalUnicodeNames = saved;
    EXPECT_GT(recipe.Count(), 2);
    EXPECT_LT(recipe.Count(), 40);
}

// Both recipes get the same code point and name, and only their marks differ. The lookups must
// return the one added second, at index 1 with U+0300, so a later recipe overrides an earlier one
// without removing it.
TEST_F(DecompositionSetTest, LooksUpTheLastRecipeOfACodePointOrExactName) {
    TCommonCompositesInstance set;
    for (int32_t mark : {0x0301, 0x0300}) {
        auto recipe = std::make_unique<TCommonComposite>(&set);
        recipe->SetCodePoint(0x00C1);
        recipe->SetGlyphName(u"Aacute");
        recipe->AddMembersFromUnicodeMapping(0x0041, mark);
        set.Add(std::move(recipe));
    }
    EXPECT_EQ(Members(set.GetByGlyphCodePoint(0x00C1)), (std::vector<int32_t>{0x0041, 0x0300}));
    EXPECT_EQ(set.GetByGlyphName(u"Aacute"), set.Get(1));
    EXPECT_EQ(set.GetByGlyphName(u"aacute"), nullptr);
    EXPECT_EQ(set.GetByGlyphName(u""), nullptr);
    EXPECT_THROW(set.Get(2), EArgumentOutOfRangeException);

    TCommonComposite* recipe = set.Get(0);
    recipe->Get(0)->FObjectId = u"m1";
    recipe->Get(1)->FObjectId = u"m2";
    // Member ids are compared trimmed and without regard to case, so "  M2 " finds "m2" at index
    // 1. Glyph names above are matched exactly, and a blank id matches no member.
    EXPECT_EQ(recipe->GetMemberCompositeGlyphMemberIndex(u"  M2 "), 1);
    EXPECT_EQ(recipe->GetMemberCompositeGlyphMemberIndex(u"  "), -1);
    EXPECT_EQ(recipe->GetMemberCompositeGlyphMemberIndex(u"m3"), -1);
    // A member made from the Unicode mapping holds a single code point, so index 1 is already out
    // of range.
    EXPECT_THROW(recipe->Get(0)->GetGlyphMappings(1), EArgumentOutOfRangeException);
    TCommonCompositeAlign align;
    EXPECT_THROW(align.GetName(), EAbstractError);
}

// A member without code points takes its master code point from its glyph names: "Aacute.sc"
// resolves as Aacute, U+00C1, and the later name "x" does not change that. If no name resolves,
// the result is -1.
TEST_F(DecompositionSetTest, MasterCodePointAndFriendlyNameFallBackOnNames) {
    TCommonCompositeMember member;
    member.fGlyphNames.Add(u"Aacute.sc");
    member.fGlyphNames.Add(u"x");
    EXPECT_EQ(member.MasterCodePoint(), 0x00C1);
    TCommonCompositeMember unknown;
    unknown.fGlyphNames.Add(u"nothing.sc");
    EXPECT_EQ(unknown.MasterCodePoint(), -1);

    TCommonCompositesInstance set;
    TCommonComposite recipe(&set);
    recipe.SetCodePoint(0x01FA);
    EXPECT_EQ(recipe.FriendlyName(), u"Aringacute"); // the glyph-name list's name
    {
        // With an empty glyph-name list the friendly name is built from the Unicode character name
        // instead. The Latin letter is shortened to a glyph-like name that keeps "above", while
        // the Cyrillic one stays a capitalised phrase.
        TGlyphNames empty;
        TGlyphNames* saved = GlobalGlyphNames;
        GlobalGlyphNames = &empty;
        EXPECT_EQ(recipe.FriendlyName(), u"Aringaboveacute");
        recipe.SetCodePoint(0x0419); // CYRILLIC CAPITAL LETTER SHORT I
        EXPECT_EQ(recipe.FriendlyName(), u"Cyrillic Capital Letter Short I");
        GlobalGlyphNames = saved;
    }
    // Without a code point there is nothing to look up, so the recipe's own glyph name is
    // returned.
    recipe.SetCodePoint(-1);
    recipe.SetGlyphName(u"jbar.dotless");
    EXPECT_EQ(recipe.FriendlyName(), u"jbar.dotless");
}

// ---- the composites data file

class CompositeDataFileTest : public ::testing::Test {
protected:
    // The test's name is part of the folder name, so tests of this fixture do not overwrite each
    // other's CompositeData.xml.
    void SetUp() override {
        fFolder = std::filesystem::temp_directory_path() /
                  ("qm_composites_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(fFolder);
    }
    void TearDown() override { std::filesystem::remove_all(fFolder); }

    std::u16string Write(const std::string& aBody) {
        const std::filesystem::path path = fFolder / "CompositeData.xml";
        std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << aBody;
        return Utf8ToUtf16(path.string());
    }

    std::filesystem::path fFolder;
    TCommonCompositesInstance fSet;
};

// Element names match in any case (data, COMPOSITES, member). Unknown elements beside Composites
// or Composite are skipped unread: the "x" in NotAComposite would otherwise fail as an integer.
TEST_F(CompositeDataFileTest, ReadsRecipesMembersAndAlignments) {
    fSet.LoadFromFile(Write(R"(<data><Other/><COMPOSITES>
      <Composite>
        <GlyphMapping>321</GlyphMapping><GlyphName> Lslash </GlyphName>
        <InheritAdvanceWidth>76</InheritAdvanceWidth><InheritFromGlyphRSB> L </InheritFromGlyphRSB>
        <LSB>0</LSB><SwapSB>true</SwapSB><!-- a comment is skipped -->
        <Member id=" base "><GlyphMapping>76</GlyphMapping><GlyphMapping>108</GlyphMapping>
          <GlyphName>L</GlyphName><GlyphName>text<!-- c -->more</GlyphName><UseMetrics>TRUE</UseMetrics>
          <XPos>70000</XPos><YScale>1.25</YScale><Pos>Auto</Pos><Base> b </Base><TreatAsLowercase>yes</TreatAsLowercase>
        </Member>
        <member ID="x" class="y"><GlyphMapping>47</GlyphMapping><InheritRSB>True</InheritRSB></member>
        <AlignHorizontal>
          <Source><Member>a</Member><Position>baseline</Position><Offset>50%</Offset></Source>
          <Dest><Position>0</Position><Offset>1.5em</Offset></Dest>
        </AlignHorizontal>
        <AlignVertical><Dest><Position>Sideways</Position><Offset>-20</Offset></Dest></AlignVertical>
      </Composite>
      <NotAComposite><GlyphMapping>x</GlyphMapping></NotAComposite>
    </COMPOSITES></data>)"));
    ASSERT_EQ(fSet.Count(), 1);
    const TCommonComposite& recipe = *fSet.Get(0);
    EXPECT_EQ(recipe.CodePoint(), 321);
    EXPECT_EQ(recipe.GlyphName(), u"Lslash");
    EXPECT_EQ(recipe.InheritAW(), 76);
    EXPECT_EQ(recipe.InheritLSB(), -1);
    EXPECT_EQ(recipe.InheritFromGlyphRSB(), u"L");
    // A separate flag tells a given value of 0 from an absent element, as with RSB below.
    EXPECT_TRUE(recipe.SetLSB());
    EXPECT_EQ(recipe.LSB(), 0);
    EXPECT_FALSE(recipe.SetRSB());
    EXPECT_TRUE(recipe.SwapSB());

    ASSERT_EQ(recipe.Count(), 2);
    const TCommonCompositeMember& base = *recipe.Get(0);
    EXPECT_EQ(base.ObjectId(), u"base");
    EXPECT_EQ(base.GlyphMappingCount(), 2);
    EXPECT_EQ(base.GetGlyphMappings(1), 108);
    ASSERT_EQ(base.GlyphNames().Count(), 2);
    EXPECT_EQ(base.GlyphNames().Strings(1), u""); // several child nodes read as empty text
    EXPECT_TRUE(base.UseMetrics());
    // Positions are held in 16 bits, so 70000 wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(base.XPos(), static_cast<int16_t>(70000));
    EXPECT_DOUBLE_EQ(base.YScale(), 1.25);
    EXPECT_DOUBLE_EQ(base.XScale(), 1);
    EXPECT_TRUE(base.AutoPos());
    // Base keeps its surrounding blanks, unlike the member id, which is trimmed.
    EXPECT_EQ(base.Base(), u" b ");
    // "yes" does not count as true, whereas "true", "TRUE" and "True" do in this data.
    EXPECT_FALSE(base.TreatAsLowercase());
    const TCommonCompositeMember& second = *recipe.Get(1);
    EXPECT_EQ(second.ObjectId(), u""); // two attributes: no id
    EXPECT_TRUE(second.InheritRSB());

    ASSERT_EQ(recipe.AlignmentCount(), 2);
    const TCommonCompositeAlign& horizontal = *recipe.GetAlignmentItem(0);
    EXPECT_EQ(horizontal.GetName(), u"AlignHorizontal");
    EXPECT_EQ(horizontal.SourceMember(), u"a");
    EXPECT_EQ(horizontal.SourceMemberType(), TAlignmentMemberType::amtCompositeGlyphMember);
    EXPECT_EQ(horizontal.SourcePosition(), TAlignmentPosition::apBaseLine);
    // The suffix of an offset selects its type: "50%" is stored as the fraction 0.5, "1.5em" as
    // 1.5, and a bare "-20" as a plain value.
    EXPECT_EQ(horizontal.SourceOffsetType(), TAlignmentOffsetType::aotPercentage);
    EXPECT_DOUBLE_EQ(horizontal.SourceOffset(), 0.5);
    EXPECT_EQ(horizontal.DestMemberType(), TAlignmentMemberType::amtNone);
    // The position "0" is another spelling of the baseline.
    EXPECT_EQ(horizontal.DestPosition(), TAlignmentPosition::apBaseLine);
    EXPECT_EQ(horizontal.DestOffsetType(), TAlignmentOffsetType::aotEm);
    EXPECT_DOUBLE_EQ(horizontal.DestOffset(), 1.5);
    const TCommonCompositeAlign& vertical = *recipe.GetAlignmentItem(1);
    EXPECT_EQ(vertical.GetName(), u"AlignVertical");
    // An unknown position word becomes apNone without an error, unlike an unknown element name.
    EXPECT_EQ(vertical.DestPosition(), TAlignmentPosition::apNone);
    EXPECT_EQ(vertical.DestOffsetType(), TAlignmentOffsetType::aotValue);
    EXPECT_DOUBLE_EQ(vertical.DestOffset(), -20);
}

TEST_F(CompositeDataFileTest, StopsAtTheFirstBadElementKeepingEarlierRecipes) {
    const std::string good = "<Composite><GlyphMapping>65</GlyphMapping></Composite>";
    const struct {
        std::string Bad;
        std::string Message;
        std::string Line; // the line and column of the element rejected
    } cases[] = {
        {"<Composite>\n<Colour>1</Colour></Composite>", "Unknown attribute <Colour> at <Composite>", ":4:1"},
        {"<Composite>\n<Member><Glyph/></Member></Composite>", "Unknown attribute <Glyph> at <Member>",
         ":4:9"},
        {"<Composite>\n<AlignVertical><Source><Pos/></Source></AlignVertical></Composite>",
         "Unknown attribute <Pos> at <AlignVertical>", ":4:24"},
        {"<Composite>\n<AlignHorizontal><Where/></AlignHorizontal></Composite>",
         "Unknown attribute <Where> at <AlignHorizontal>", ":4:18"},
        {"<Composite>\n<GlyphMapping>sixty</GlyphMapping></Composite>",
         "'sixty' is not a valid integer value", ":4:1"},
        {"<Composite>\n<Member><XScale>1,5</XScale></Member></Composite>",
         "'1,5' is not a valid floating point value", ":4:9"},
    };
    for (const auto& c : cases) {
        TCommonCompositesInstance set;
        const std::u16string path =
            Write("<Data><Composites>" + good + "\n" + c.Bad + good + "</Composites></Data>");
        try {
            set.LoadFromFile(path);
            ADD_FAILURE() << c.Bad;
        } catch (const Exception& e) {
            EXPECT_EQ(Utf16ToUtf8(e.Message()), c.Message);
        }
        EXPECT_EQ(set.Count(), 1) << c.Bad;
        EXPECT_EQ(Utf16ToUtf8(set.LastErrorLocation()), Utf16ToUtf8(path) + c.Line) << c.Bad;
        // The data-file set swallows the error but logs where it stopped.
        TCommonCompositesInstance logged;
        EXPECT_EQ(Utf16ToUtf8(logged.LoadDataFile(path)), Utf16ToUtf8(path) + c.Line + ": " + c.Message);
    }
}

// A well-formed file with another root is not an error and just leaves the set empty. A missing or
// truncated file raises from LoadFromFile, while LoadDataFile returns a text that contains the
// path.
TEST_F(CompositeDataFileTest, OtherRootsReadNothingAndMissingFilesRaise) {
    fSet.LoadFromFile(Write("<Recipes><Composites><Composite/></Composites></Recipes>"));
    EXPECT_EQ(fSet.Count(), 0);
    EXPECT_THROW(fSet.LoadFromFile(Utf8ToUtf16((fFolder / "missing.xml").string())), Exception);
    const std::u16string broken = Write("<Data><Composites>");
    EXPECT_THROW(fSet.LoadFromFile(broken), Exception);
    EXPECT_NE(fSet.LoadDataFile(broken).find(broken), std::u16string::npos);
}

TEST(CompositeDataShippedFileTest, ReadsWholeIntoTheDataFileSet) {
    const std::u16string path = Utf8ToUtf16(
        (std::filesystem::path(QM_TEST_DATA) / "../../resources/data/Composites/CompositeData.xml").string());
    TCommonCompositesInstance set;
    EXPECT_EQ(set.LoadDataFile(path), u"");
    // A lower bound lets recipes be added to the data file without touching this test.
    EXPECT_GE(set.Count(), 10);
    const TCommonComposite* ellipsis = set.GetByGlyphCodePoint(0x2026);
    ASSERT_NE(ellipsis, nullptr);
    EXPECT_EQ(ellipsis->Count(), 3);
    EXPECT_TRUE(ellipsis->Get(2)->NextPos());
    // The singleton finds the same file in the program's data folder.
    EXPECT_EQ(TCommonComposites::Instance().Count(), set.Count());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
