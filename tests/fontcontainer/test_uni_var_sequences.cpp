// The Unicode variation sequences of a font: queries, order, the glyphs marked for deletion, copies
// between fonts, the stream form as bytes, and the text file in every code notation, with the lines the
// reader skips and the save that never leaves half a file.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "foundation/code_and_number_text.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using TEntry = std::tuple<int32_t, int32_t, std::u16string>;

// Restores the process-wide code notation when a test changed it.
class TCodeModeScope {
public:
    // The mode is read at construction and put back by the destructor, so it returns even when a
    // fatal assertion or an exception leaves the test early. Declare the scope before the first
    // SetCodeDisplayMode call.
    TCodeModeScope() : fMode(CodeDisplayMode()) {}
    ~TCodeModeScope() { SetCodeDisplayMode(fMode); }

private:
    uint8_t fMode;
};

class UniVarSequences : public testing::TTempFolderTest {
protected:
    // The tests address glyphs by their place in this list, 0 to 4. Index 3 ends in U+00E9, which
    // Windows-1252 holds as the single byte E9; index 4 ends in U+0436, which that code page
    // lacks.
    UniVarSequences() {
        for (const char16_t* name : {u"a", u"b", u"c", u"e\u00E9", u"zhe\u0436"}) {
            fFont.AddGlyph()->SetName(name);
        }
    }
    TGlyphContainer* Glyph(int32_t aIndex) { return fFont.Items(aIndex); }
    TUniVarSequences& List() { return *fFont.UniVarSequences(); }
    // Flattens a list to values, so lists of different fonts, or a saved and a reloaded one,
    // compare by content instead of by pointer. A null glyph becomes an empty name and looks like
    // a glyph without one.
    static std::vector<TEntry> Entries(const TUniVarSequences& aList) {
        std::vector<TEntry> entries;
        for (const TUniVarSequence* sequence : aList) {
            entries.emplace_back(sequence->Base, sequence->Selector,
                                 sequence->Glyph != nullptr ? sequence->Glyph->Name() : u"");
        }
        return entries;
    }
    std::u16string File(const char* aName) const { return Utf8ToUtf16((fRoot / aName).string()); }
    // Binary mode keeps the line ends as the test spells them, and the temporary stream closes
    // with the statement, before a reader opens the file.
    void WriteFile(const char* aName, const std::string& aBytes) const {
        std::ofstream(fRoot / aName, std::ios::binary) << aBytes;
    }

    TFontContainer fFont;
};

TEST_F(UniVarSequences, ExistsSortAndDeletedGlyphs) {
    List().AddSequence(0x82A6, 0xE0101, Glyph(2));
    List().AddSequence(0x4E08, 0xFE00, Glyph(0));
    List().AddSequence(0x82A6, 0xE0100, Glyph(1));
    List().AddSequence(0x4E08, 0xFE00, Glyph(1)); // duplicates are the caller's business
    EXPECT_TRUE(List().Exists(0x82A6, 0xE0100));
    EXPECT_FALSE(List().Exists(0x82A6, 0xFE00));
    EXPECT_FALSE(List().Exists(0xE0100, 0x82A6));

    List().SortByBase();
    const std::vector<TEntry> sorted = Entries(List());
    ASSERT_EQ(sorted.size(), 4u);
    // These two entries tie on base and selector and differ just in the glyph, so their relative
    // order is left open and the bases alone are compared.
    EXPECT_EQ(std::get<0>(sorted[0]), 0x4E08);
    EXPECT_EQ(std::get<0>(sorted[1]), 0x4E08);
    EXPECT_EQ(sorted[2], (TEntry{0x82A6, 0xE0100, u"b"}));
    EXPECT_EQ(sorted[3], (TEntry{0x82A6, 0xE0101, u"c"}));

    // Glyph 1 serves two of the four sequences, 0x82A6 with 0xE0100 and the second 0x4E08 entry.
    // Both must go, which leaves a and c.
    Glyph(1)->DoStateChange({TGlyphContainerState::gsDeletePending}, {});
    List().DeleteMarkedGlyphs();
    EXPECT_EQ(Entries(List()), (std::vector<TEntry>{{0x4E08, 0xFE00, u"a"}, {0x82A6, 0xE0101, u"c"}}));
}

TEST_F(UniVarSequences, StreamFormAndBinaryEquality) {
    List().AddSequence(0x4E08, 0xFE00, Glyph(2));
    List().AddSequence(0x1F600, 0xE01EF, Glyph(0));
    TMemoryStream stream;
    List().SaveToStream(stream);
    // A big-endian count of 2, then base, selector and glyph index in 4 bytes apiece for each
    // entry: 4 + 2 × 12 = 28 bytes. The base 0x1F600 becomes 0, 1, F6, 0.
    const std::vector<uint8_t> expected = {0, 0, 0, 2, 0,    0,    0x4E, 0x08, 0,    0,    0xFE, 0x00, 0, 0,
                                           0, 2, 0, 1, 0xF6, 0x00, 0,    0x0E, 0x01, 0xEF, 0,    0,    0, 0};
    EXPECT_EQ(stream.ToBytes(), expected);

    TUniVarSequences same(&fFont);
    same.AddSequence(0x4E08, 0xFE00, Glyph(2));
    same.AddSequence(0x1F600, 0xE01EF, Glyph(0));
    EXPECT_TRUE(List().EqualsBinary(same));
    // The same entries in another order are not equal, so sorting a list can change the result.
    TUniVarSequences reversed(&fFont);
    reversed.AddSequence(0x1F600, 0xE01EF, Glyph(0));
    reversed.AddSequence(0x4E08, 0xFE00, Glyph(2));
    EXPECT_FALSE(List().EqualsBinary(reversed));
    // Base and selector stay while the glyph moves from index 0 to 1, which shows that the glyph
    // counts too.
    same.Items(1)->Glyph = Glyph(1);
    EXPECT_FALSE(List().EqualsBinary(same));
    EXPECT_TRUE(TUniVarSequences(&fFont).EqualsBinary(TUniVarSequences(nullptr)));
}

TEST_F(UniVarSequences, AssignTakesTheGlyphsOfItsOwnFontByIndex) {
    List().AddSequence(0x4E08, 0xFE00, Glyph(2));
    List().AddSequence(0x4E09, 0xFE01, Glyph(0));

    TFontContainer other;
    for (const char16_t* name : {u"x", u"y", u"z"}) {
        other.AddGlyph()->SetName(name);
    }
    TUniVarSequences& copy = *other.UniVarSequences();
    // An entry that Assign has to replace; were it kept, the list below would hold three.
    copy.AddSequence(1, 2, other.Items(1));
    copy.Assign(List());
    EXPECT_EQ(Entries(copy), (std::vector<TEntry>{{0x4E08, 0xFE00, u"z"}, {0x4E09, 0xFE01, u"x"}}));
    // Source index 2 is c in its own font and z here. The pointer check makes sure the entry
    // refers to this font's glyph and not to the source's.
    EXPECT_EQ(copy.Items(0)->Glyph, other.Items(2));

    // A glyph index the font lacks raises and keeps the list.
    List().AddSequence(0x4E0A, 0xFE02, Glyph(4));
    // The other font has indexes 0 to 2, so index 4 cannot be resolved. The count stays at the two
    // entries of the previous Assign.
    EXPECT_THROW(copy.Assign(List()), EArgumentOutOfRangeException);
    EXPECT_EQ(copy.Count(), 2);
}

TEST_F(UniVarSequences, TheFileReadsBackInEveryCodeNotation) {
    TCodeModeScope restore;
    List().AddSequence(0x41, 0xFE00, Glyph(0));
    List().AddSequence(0x1F600, 0xE0100, Glyph(1));
    List().AddSequence(0x4E08, 0xFE0F, Glyph(3));
    struct Case {
        uint8_t Mode;
        std::string Lines;
    };
    // Hexadecimal values are padded to an even number of digits: 0x1F600 is written as 01F600,
    // 0x41 as 41. Modes 2 and 3 give the same file.
    const Case cases[] = {
        {1, "$41 $FE00 a\r\n$01F600 $0E0100 b\r\n$4E08 $FE0F e\xE9\r\n"},
        {0, "65 65024 a\r\n128512 917760 b\r\n19976 65039 e\xE9\r\n"},
        {2, "0x41 0xFE00 a\r\n0x01F600 0x0E0100 b\r\n0x4E08 0xFE0F e\xE9\r\n"},
        {3, "0x41 0xFE00 a\r\n0x01F600 0x0E0100 b\r\n0x4E08 0xFE0F e\xE9\r\n"}, // bare digits would read as
                                                                                // decimal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        SetCodeDisplayMode(c.Mode);
        List().SaveToFile(File("uvs.txt"));
        // Every name fits the ANSI code page: no byte-order mark, Windows-1252 bytes.
        EXPECT_EQ(testing::ReadWholeFile(fRoot / "uvs.txt"),
                  "# Unicode Variation Sequences\r\n# Base Selector GlyphName\r\n" + c.Lines);
        TUniVarSequences loaded(&fFont);
        // Loading must drop this entry, or the comparison with the saved list fails.
        loaded.AddSequence(9, 9, Glyph(2));
        loaded.LoadFromFile(File("uvs.txt"));
        EXPECT_EQ(Entries(loaded), Entries(List()));
        EXPECT_EQ(testing::NamesInFolder(fRoot), (std::set<std::string>{"uvs.txt"})); // no temporary left
    }
}

TEST_F(UniVarSequences, ANameOutsideTheAnsiCodePageIsSavedAsUtf8) {
    TCodeModeScope restore;
    SetCodeDisplayMode(1);
    // One name beyond the code page switches the whole file to UTF-8 with the mark EF BB BF;
    // U+0436 becomes D0 B6.
    List().AddSequence(0x416, 0xFE00, Glyph(4));
    WriteFile("uvs.txt", "an older file");
    List().SaveToFile(File("uvs.txt"));
    EXPECT_EQ(testing::ReadWholeFile(fRoot / "uvs.txt"),
              "\xEF\xBB\xBF# Unicode Variation Sequences\r\n# Base Selector GlyphName\r\n$0416 $FE00 "
              "zhe\xD0\xB6\r\n");
    TUniVarSequences loaded(&fFont);
    loaded.LoadFromFile(File("uvs.txt"));
    EXPECT_EQ(Entries(loaded), Entries(List()));
}

TEST_F(UniVarSequences, TheReaderSkipsTheLinesItCannotUse) {
    WriteFile("uvs.txt", "# Unicode Variation Sequences\n"
                         "#65 65024 a\n"
                         "\n"
                         " 65 65024 a\n"           // begins with a blank
                         "65 65024\n"              // no glyph name
                         "65 65024 \n"             // an empty glyph name
                         "66 $FE00 missing\n"      // a name the font lacks
                         "$43 0xFE01 b and more\n" // text after the third field
                         "-1 65024 a\n"            // negative
                         "67 -5 a\n"
                         "x41 65024 a\n" // no number
                         "68 65024x a\n"
                         "69  65025 a\n" // two blanks: an empty selector
                         "70 65026 c\r\n"
                         "70 65026 c\n"); // no check for duplicates
    List().AddSequence(1, 2, Glyph(0));
    List().LoadFromFile(File("uvs.txt"));
    // Three of the fifteen lines yield an entry: the one with $43 and both with 70. The first
    // mixes two notations, so the prefix of each number decides how it is read. The line ending in
    // CR LF shows that the CR does not become part of the name c. The entry added before the load
    // is gone.
    EXPECT_EQ(Entries(List()),
              (std::vector<TEntry>{{0x43, 0xFE01, u"b"}, {70, 65026, u"c"}, {70, 65026, u"c"}}));

    // A file that cannot be read raises and keeps the entries.
    EXPECT_THROW(List().LoadFromFile(File("absent.txt")), EFOpenError);
    // Opening has to fail before the list is emptied for the three entries of the last load to
    // remain.
    EXPECT_EQ(List().Count(), 3);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
