// Quick font information: the file test with its strict mode, the preferred Windows encoding, the kind
// of font and the registry name.

#include "fontio/collection_test_fonts.h"

#include "fontio/quick_font_info.h"
#include "rtl/strings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::TinyFontBytes;
using testing::TTinyFontSpec;

constexpr uint32_t kOTTO = 0x4F54544F;

// Gives each test a way to place a font under a name of its choice in the test's own folder, since
// the file check depends on the extension as well as the bytes.
class QuickFontInfoFileTest : public testing::TTempFolderTest {
protected:
    std::u16string Write(const std::string& aName, const std::vector<uint8_t>& aBytes) {
        const std::filesystem::path path = fRoot / aName;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before its path is returned. Binary mode keeps bytes that look like
        // line ends unchanged.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
        return Utf8ToUtf16(path.string());
    }
};

TEST_F(QuickFontInfoFileTest, OtherExtensionsAreTestedStrictly) {
    TTinyFontSpec five; // head, name, OS/2, glyf, loca
    five.RawTags = {"glyf", "loca"};
    TTinyFontSpec six = five;
    six.RawTags.push_back("maxp");
    TTinyFontSpec badVersion = six;
    badVersion.Version = 0x00020000;
    const std::vector<uint8_t> fiveBytes = TinyFontBytes(five);
    // The cut to 199 bytes below must shorten the font; from a smaller one, resize would append
    // zeros instead.
    ASSERT_GE(fiveBytes.size(), 200u);
    std::vector<uint8_t> headBeyond = fiveBytes;
    // head is the third record (after OS/2 and glyf) in tag order; its length now reaches past the end.
    StoreBigEndian<uint32_t>(headBeyond.data() + 12 + 32 + 12, static_cast<uint32_t>(fiveBytes.size()));
    // Byte 44 is the 12-byte header plus two records of 16, where the third record starts; its
    // length field lies 12 bytes further on, at 56. This guards the patch above, which would alter
    // some other table's length if the record order changed.
    ASSERT_EQ(TTag::FromBytes(std::string_view(reinterpret_cast<const char*>(headBeyond.data()) + 44, 4)),
              Tag("head"));
    // 40 and 41 tables: head, name, OS/2 and raw ones.
    static const std::vector<std::string> rawTags = [] {
        std::vector<std::string> tags;
        for (int i = 0; i < 38; ++i) {
            // Counting from 100 keeps every tag at four characters, t100 to t137.
            tags.push_back("t" + std::to_string(100 + i));
        }
        return tags;
    }();
    TTinyFontSpec forty;
    // The list is emptied first so that the totals are exact: 37 raw tags and the three fixed
    // tables make 40, and one more makes 41.
    forty.RawTags.clear();
    for (int i = 0; i < 37; ++i) {
        // RawTags holds bare pointers, so the strings must outlive the specs and rawTags must not
        // change while they are in use.
        forty.RawTags.push_back(rawTags[static_cast<size_t>(i)].c_str());
    }
    TTinyFontSpec fortyOne = forty;
    fortyOne.RawTags.push_back(rawTags[37].c_str());
    std::vector<uint8_t> tooShort = fiveBytes;
    tooShort.resize(199);

    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool Valid;
    };
    // The same bytes recur under several names to separate the strict test from the plain one.
    // Under .dat a font needs at least six tables, at most 40 and a known version; under .ttf five
    // tables, 41 tables or the odd version all pass. A table past the end fails even as .ttf.
    const TCase cases[] = {
        {"five.dat", fiveBytes, false},
        {"five.ttf", fiveBytes, true},
        {"five.TTF", fiveBytes, true},
        {"five.otf", fiveBytes, true},
        {"six.dat", TinyFontBytes(six), true},
        {"bad.dat", TinyFontBytes(badVersion), false},
        {"bad.ttf", TinyFontBytes(badVersion), true},
        {"beyond.ttf", headBeyond, false},
        {"short.ttf", tooShort, false},
        {"forty.dat", TinyFontBytes(forty), true},
        {"fortyone.dat", TinyFontBytes(fortyOne), false},
        {"fortyone.ttf", TinyFontBytes(fortyOne), true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TOpenTypeLight::IsValidOpenTypeFont(Write(c.Name, c.Bytes)), c.Valid) << c.Name;
    }
    // A file that does not exist gives false; an exception here would fail the test.
    EXPECT_FALSE(TOpenTypeLight::IsValidOpenTypeFont(Utf8ToUtf16((fRoot / "missing.ttf").string())));
}

TEST_F(QuickFontInfoFileTest, TheFileIsReadLikeAStream) {
    TTinyFontSpec spec;
    spec.FullName = u"Tiny Bold";
    spec.Style = u"Bold";
    spec.Weight = 700;
    spec.Selection = 0x20;
    TOpenTypeLight light;
    light.ExtractFontInfoFromFile(Write("t.ttf", TinyFontBytes(spec)));
    const TGeneralFontInfoItem& item = light.GeneralFontInfoItem();
    EXPECT_EQ(item.FontFamilyName(), u"Tiny");
    EXPECT_EQ(item.FontStyle(), u"Bold");
    EXPECT_EQ(item.Weight, 700);
    EXPECT_FALSE(item.IsRegular);
    // The size is that of the whole file, not the sum of the tables read.
    EXPECT_EQ(light.FontDataSize(), static_cast<int32_t>(TinyFontBytes(spec).size()));
    // The tiny font does contain a head table, but after extraction only the name and OS/2 tables
    // are still to be had from the reader.
    EXPECT_EQ(light.FontTableHead(), nullptr);
    EXPECT_NE(light.FontTableName(), nullptr);
    EXPECT_NE(light.FontTableOS_2(), nullptr);
}

TEST(QuickFontInfoTest, TheWindowsUnicodeEncodingWinsElseTheFirstWindowsOne) {
    struct TCase {
        std::vector<std::pair<uint16_t, uint16_t>> Encodings;
        int32_t Platform;
        int32_t Encoding;
    };
    // The pair 3, 1 wins even when listed second. Without it the first pair of platform 3 is
    // taken, so 3, 10 before 3, 0 gives 3, 10. Pairs of other platforms, or no pairs, leave both
    // fields at -1.
    const TCase cases[] = {
        {{{3, 0}, {3, 1}}, 3, 1},   {{{3, 10}}, 3, 10}, {{{3, 10}, {3, 0}}, 3, 10},
        {{{0, 3}, {1, 0}}, -1, -1}, {{}, -1, -1},
    };
    for (const TCase& c : cases) {
        TTinyFontSpec spec;
        spec.CmapEncodings = c.Encodings;
        TBytesStream stream(TinyFontBytes(spec));
        TOpenTypeLight light;
        light.ExtractFontInfoFromStream(stream);
        EXPECT_EQ(light.fPrefPlatformID, c.Platform);
        EXPECT_EQ(light.fPrefPlatformSpecificEncodingID, c.Encoding);
    }
}

TEST(QuickFontInfoTest, TheKindOfFontAndItsRegistryName) {
    struct TCase {
        uint32_t Version;
        std::vector<const char*> Tags;
        TFontDataType Type;
        const char16_t* Registry;
    };
    // The type and the registry suffix follow different rules. With glyf, one of DSIG, GPOS or
    // GSUB is enough to turn fdtTrueType into fdtOpenTypeTT, yet the name still ends in
    // (TrueType); only the fonts without glyf get (OpenType). An fvar table selects the Var form
    // of the type.
    const TCase cases[] = {
        {0x00010000, {"glyf", "loca"}, TFontDataType::fdtTrueType, u"Tiny Regular (TrueType)"},
        {0x00010000, {"glyf", "DSIG"}, TFontDataType::fdtOpenTypeTT, u"Tiny Regular (TrueType)"},
        {0x00010000, {"glyf", "GPOS"}, TFontDataType::fdtOpenTypeTT, u"Tiny Regular (TrueType)"},
        {0x00010000, {"glyf", "GSUB", "fvar"}, TFontDataType::fdtOpenTypeTTVar, u"Tiny Regular (TrueType)"},
        {kOTTO, {"CFF "}, TFontDataType::fdtOpenTypeCFF, u"Tiny Regular (OpenType)"},
        {kOTTO, {"CFF2", "fvar"}, TFontDataType::fdtOpenTypeCFFVar, u"Tiny Regular (OpenType)"},
        // Without glyf the outlines count as CFF whatever the version says.
        {0x00010000, {"CFF "}, TFontDataType::fdtOpenTypeCFF, u"Tiny Regular (OpenType)"},
    };
    for (const TCase& c : cases) {
        TTinyFontSpec spec;
        spec.Version = c.Version;
        spec.RawTags = c.Tags;
        TBytesStream stream(TinyFontBytes(spec));
        TOpenTypeLight light;
        light.ExtractFontInfoFromStream(stream);
        // The last tag labels a failure, so each case must list at least one tag.
        EXPECT_EQ(light.GeneralFontInfoItem().FVFontType, c.Type) << c.Tags.back();
        EXPECT_EQ(light.GeneralFontInfoItem().FontNameForRegistry(), c.Registry) << c.Tags.back();
    }
}

TEST(QuickFontInfoTest, ATableBeyondTheEndIsNotAValidFontFile) {
    std::vector<uint8_t> bytes = TinyFontBytes(TTinyFontSpec{});
    // Byte 20 is the offset field of the first record: 12 for the header and 8 into the record.
    // The value is so near the top of 32 bits that adding a length of 16 or more would wrap to a
    // small number.
    StoreBigEndian<uint32_t>(bytes.data() + 12 + 8, 0xFFFFFFF0);
    TBytesStream stream(bytes);
    TOpenTypeLight light;
    try {
        light.ExtractFontInfoFromStream(stream);
        // FAIL returns from the test, so the truncated directory below is tried only after the
        // first exception has been seen.
        FAIL() << "no exception";
    } catch (const FontException& e) {
        EXPECT_EQ(e.Message(), u"This is not a valid font file.");
    }
    // A directory cut short names the record it ends in.
    bytes.resize(12 + 16 + 3);
    // The 31 bytes left hold the header, one whole record and three bytes of the second, so the
    // directory breaks off inside a tag.
    TBytesStream cut(bytes);
    EXPECT_THROW(light.ExtractFontInfoFromStream(cut), FontException);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
