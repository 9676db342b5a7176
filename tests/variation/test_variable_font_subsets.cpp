// Variable-font definitions: the subset values and their includes, lookups, copies, the project stream
// byte for byte and its reader on bad input; and the master reference list.

#include "variation/variable_font_subsets.h"

#include "fontdata/records/var_tuples.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// One definition "VF" → "a.ttf" with the weight axis narrowed to 300 ... 700 and the width axis pinned
// at -12.5.
void FillSampleVariableFonts(TVFVariableFonts& aFonts) {
    // The definition is built completely before it is moved into the list. The pointers from
    // AddSubset point to subsets the definition owns, so nothing here has to delete them.
    auto font = std::make_unique<TVFVariableFont>();
    font->fName = u"VF";
    font->fFileName = u"a.ttf";
    TVFSubset* weight = font->AddSubset();
    weight->fName = u"Wt";
    // Setting a value also marks it as included, which is where the includes of 6 here and of 1
    // for the width axis come from. The default is never set and so stays unmarked.
    weight->SetUserMinimum(300);
    weight->SetUserMaximum(700);
    TVFSubset* width = font->AddSubset();
    width->fName = u"W";
    width->SetUserValue(-12.5);
    aFonts.Add(std::move(font));
}

// Numbers are little-endian. A text is a 32-bit count of UTF-16 units followed by two bytes for
// each, so "VF" takes 4 + 4 bytes. All four doubles of a subset are written whether included or
// not, and the bits at its end tell which of them count. In total this makes 34 bytes up to the
// subset count, 44 for "Wt" and 42 for "W", 120 altogether.
std::vector<uint8_t> SampleVariableFontsBytes() {
    return {
        0x01, 0, 0, 0,                                                // version
        0x01, 0, 0, 0,                                                // font count
        0x02, 0, 0, 0, 'V', 0,    'F',  0,                            // name
        0x05, 0, 0, 0, 'a', 0,    '.',  0,    't', 0, 't', 0, 'f', 0, // file name
        0x02, 0, 0, 0,                                                // subset count
        0x02, 0, 0, 0, 'W', 0,    't',  0,                            // axis name
        0,    0, 0, 0, 0,   0,    0,    0,                            // user value 0
        0,    0, 0, 0, 0,   0xC0, 0x72, 0x40,                         // minimum 300
        0,    0, 0, 0, 0,   0xE0, 0x85, 0x40,                         // maximum 700
        0,    0, 0, 0, 0,   0,    0,    0,                            // default 0
        0x06, 0, 0, 0,                                                // includes: minimum, maximum
        0x01, 0, 0, 0, 'W', 0,                                        // axis name
        0,    0, 0, 0, 0,   0,    0x29, 0xC0,                         // user value -12.5
        0,    0, 0, 0, 0,   0,    0,    0,                            // minimum
        0,    0, 0, 0, 0,   0,    0,    0,                            // maximum
        0,    0, 0, 0, 0,   0,    0,    0,                            // default
        0x01, 0, 0, 0,                                                // includes: user value
    };
}

void LoadVariableFontsFromBytes(TVFVariableFonts& aFonts, const std::vector<uint8_t>& aBytes) {
    TBytesStream stream(aBytes);
    aFonts.LoadFromStream(stream);
}

// Returns the message of the read error, or a text that contains none of the words the tests look
// for, so input that loads without complaint fails their checks. Another type of exception is not
// caught and fails the calling test.
std::string VFReadErrorText(const std::vector<uint8_t>& aBytes) {
    TVFVariableFonts fonts;
    try {
        LoadVariableFontsFromBytes(fonts, aBytes);
    } catch (const EReadError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

// The includes add up as bits: minimum and maximum give 6, and the default and the user value
// bring the sum to 15. In the last check 0x31 is 0x20 + 0x10 + 0x01, and only the 0x01 belongs to
// a member, so 1 comes back.
TEST(VariableFontSubsets, WritingAValueAddsItsInclude) {
    TVFSubset subset;
    EXPECT_TRUE(subset.fIncludes.IsEmpty());
    subset.SetUserMinimum(200);
    subset.SetUserMaximum(800);
    EXPECT_EQ(VFSubsetIncludesToBits(subset.fIncludes), 6);
    EXPECT_EQ(subset.UserMinimum(), 200);
    EXPECT_EQ(subset.UserMaximum(), 800);
    subset.SetUserDefault(400);
    subset.SetUserValue(500);
    EXPECT_EQ(VFSubsetIncludesToBits(subset.fIncludes), 15);

    TVFSubset copy;
    copy.Assign(subset);
    EXPECT_EQ(VFSubsetIncludesToBits(copy.fIncludes), 15);
    EXPECT_EQ(copy.UserDefault(), 400);
    EXPECT_EQ(copy.UserValue(), 500);
    // Bits beyond the four members are not kept.
    EXPECT_EQ(VFSubsetIncludesToBits(VFSubsetIncludesFromBits(0x31)), 1);
}

// Two subsets share the name "Weight", and the one added later is returned. Case matters, and a
// name that no subset has, the empty one here, gives null. Comparing with the pointers kept from
// AddSubset also requires that later additions do not move the earlier subsets.
TEST(VariableFontSubsets, FindSubsetTakesTheLastExactMatch) {
    TVFVariableFont font;
    TVFSubset* first = font.AddSubset();
    first->fName = u"Weight";
    TVFSubset* other = font.AddSubset();
    other->fName = u"Width";
    TVFSubset* second = font.AddSubset();
    second->fName = u"Weight";
    EXPECT_EQ(font.FindSubset(u"Weight"), second);
    EXPECT_EQ(font.FindSubset(u"Width"), other);
    EXPECT_EQ(font.FindSubset(u"weight"), nullptr);
    EXPECT_EQ(font.FindSubset(u""), nullptr);
}

TEST(VariableFontSubsets, StreamBytesAndRoundTrip) {
    TVFVariableFonts fonts;
    FillSampleVariableFonts(fonts);
    TBytesStream stream;
    fonts.SaveToStream(stream);
    // Compares with the handwritten bytes rather than only reading the stream back, because a
    // change made alike in writer and reader would pass a round trip and still break stored
    // projects.
    EXPECT_EQ(stream.Bytes(), SampleVariableFontsBytes());

    // Reading appends to what the list holds.
    TVFVariableFonts read;
    LoadVariableFontsFromBytes(read, SampleVariableFontsBytes());
    LoadVariableFontsFromBytes(read, SampleVariableFontsBytes());
    ASSERT_EQ(read.Count(), 2);
    // Looks at the definition from the second load, so the checks below also show that the second
    // pass was read as fully as the first.
    const TVFVariableFont& font = *read[1];
    EXPECT_EQ(font.fName, u"VF");
    EXPECT_EQ(font.fFileName, u"a.ttf");
    ASSERT_EQ(font.Count(), 2);
    EXPECT_EQ(font[0]->fName, u"Wt");
    EXPECT_EQ(font[0]->UserMinimum(), 300);
    EXPECT_EQ(font[0]->UserMaximum(), 700);
    EXPECT_EQ(VFSubsetIncludesToBits(font[0]->fIncludes), 6);
    EXPECT_EQ(font[1]->UserValue(), -12.5);
    EXPECT_TRUE(font[1]->fIncludes.Contains(TVFSubsetInclude::siUserValue));

    // Assign clears first and copies deeply.
    TVFVariableFonts copy;
    // Puts one definition into the target beforehand. Without the clearing, Assign would leave 1 +
    // 2 = 3 definitions.
    FillSampleVariableFonts(copy);
    copy.Assign(read);
    ASSERT_EQ(copy.Count(), 2);
    // Different addresses on both levels, definition and subset, show that the copy shares no
    // objects with its source. The equal streams below show that the contents still match.
    EXPECT_NE(copy[0], read[0]);
    EXPECT_NE(copy[0]->Items(0), read[0]->Items(0));
    TBytesStream copied;
    copy.SaveToStream(copied);
    TBytesStream original;
    read.SaveToStream(original);
    EXPECT_EQ(copied.Bytes(), original.Bytes());

    // An empty list is the version and a zero count.
    TVFVariableFonts empty;
    TBytesStream emptyStream;
    empty.SaveToStream(emptyStream);
    EXPECT_EQ(emptyStream.Bytes(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(VariableFontSubsets, ReaderRaisesOnNewerVersionsAndBadInput) {
    std::vector<uint8_t> newer = SampleVariableFontsBytes();
    // Byte 0 is the low byte of the little-endian version, so this alone turns version 1 into 2.
    newer[0] = 2;
    EXPECT_NE(VFReadErrorText(newer).find("version 2"), std::string::npos) << VFReadErrorText(newer);

    // A stream cut anywhere raises, naming the field it failed on; nothing is read out of range.
    const std::vector<uint8_t> whole = SampleVariableFontsBytes();
    // Tries each length from 0 to 119 of the 120 bytes, so the cut falls on every field boundary
    // and inside every field. The full length is left out because it loads without an error.
    for (size_t size = 0; size < whole.size(); ++size) {
        const std::string text = VFReadErrorText(std::vector<uint8_t>(whole.begin(), whole.begin() + size));
        EXPECT_NE(text.find("Failed to read variable fonts: "), std::string::npos) << size << ": " << text;
    }

    // field is the part of the message that names where reading stopped. Checking it makes sure
    // that the intended count or length is refused, and not some later field.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* field;
    };
    // The counts claim far more than the bytes that follow: 0x7FFFFFFF fonts with nothing left, 16
    // subsets with 5 bytes left, and a text of 65535 units with 10 bytes left. In the last two the
    // font count of 1 is plausible, so reading gets as far as the field under test.
    const Case cases[] = {
        {"font count beyond the bytes", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}, "font count"},
        {"subset count beyond the bytes",
         {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0},
         "subset count"},
        {"text length beyond the bytes",
         {1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'V', 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "font name"},
    };
    for (const Case& c : cases) {
        const std::string text = VFReadErrorText(c.bytes);
        EXPECT_NE(text.find(c.field), std::string::npos) << c.name << ": " << text;
    }

    // A negative count reads as no definitions.
    TVFVariableFonts fonts;
    // The last four bytes are -1 as a signed 32-bit number and give an empty list without an
    // error. The large positive count in the cases above raises instead.
    LoadVariableFontsFromBytes(fonts, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(fonts.Count(), 0);
}

TEST(VariableFontSubsets, MasterReferenceList) {
    // The vector owns the masters and the list holds plain pointers to them. As the vector is
    // declared first, it is destroyed after the list.
    std::vector<std::unique_ptr<TFontMaster>> masters;
    const std::vector<std::vector<double>> tuples = {{0, 0}, {1, 0}, {0, -1}, {0.5, 0}, {0, 1}, {0, 0.5}};
    for (const std::vector<double>& tuple : tuples) {
        masters.push_back(std::make_unique<TFontMaster>(nullptr));
        for (double v : tuple) {
            masters.back()->Tuple()->Add(v);
        }
    }
    TFontMasterReferenceList list;
    for (const auto& master : masters) {
        list.AddUnique(master.get());
    }
    // Master 2 is already in the list, so adding it again must leave the count at 6.
    list.AddUnique(masters[2].get());
    ASSERT_EQ(list.Count(), 6);

    // The lookup allows a small deviation: 0.00001 beside -1 still finds master 2, while 0.1
    // beside it finds nothing. A tuple of another length matches no master.
    EXPECT_EQ(list.FindByTuple(TVarTuple{0, -1 + 1e-5}), masters[2].get());
    EXPECT_EQ(list.FindByTuple(TVarTuple{0, -0.9}), nullptr);
    EXPECT_EQ(list.FindByTuple(TVarTuple{0}), nullptr);

    // From the default: itself first, then ties in list order.
    list.SortByOrigin(*masters[0]);
    // The distances from {0, 0} are 0 for master 0, 0.5 for 3 and 5, and 1 for 1, 2 and 4. Within
    // equal distances the order of adding stays, so the sort has to be stable or break ties by
    // position.
    const int expected[] = {0, 3, 5, 1, 2, 4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list[i], masters[static_cast<size_t>(expected[i])].get()) << i;
    }
}

} // namespace QM_UNITY_ID
