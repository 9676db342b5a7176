// Collections: the member list and its registry name, the header tests, extraction of chosen members
// with its progress, and the standalone font a member becomes.

#include "fontio/collection_test_fonts.h"

#include "fontdata/records/table_records.h"
#include "fontio/font_collection.h"
#include "rtl/strings.h"
#include "support/temp_folder.h"
#include "ui/dialogs/progress_thread.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::TinyCollectionBytes;
using testing::TinyFontBytes;
using testing::TTinyFontSpec;

// Family and full name get the same text, so a test can tell a member by one letter. The sfnt
// version and the outline tables change together: glyf and loca go with 0x00010000, CFF with the
// other value. A spec that mixed them would describe neither of the two kinds the tests tell
// apart.
TTinyFontSpec SpecNamed(const std::u16string& aFullName, bool aTrueType) {
    TTinyFontSpec spec;
    spec.Family = aFullName;
    spec.FullName = aFullName;
    spec.Version = aTrueType ? 0x00010000 : 0x4F54544F;
    spec.RawTags = aTrueType ? std::vector<const char*>{"glyf", "loca"} : std::vector<const char*>{"CFF "};
    return spec;
}

// Member 0 is A with TrueType outlines and member 1 is B with CFF. Tests below patch bytes by this
// order: the offset at byte 12 leads to A and the one at byte 16 to B.
std::vector<uint8_t> CollectionAB() {
    return TinyCollectionBytes({TinyFontBytes(SpecNamed(u"A", true)), TinyFontBytes(SpecNamed(u"B", false))});
}

// The stream is a temporary, destroyed at the end of the statement, so the file is closed before
// the caller opens it. An existing file is truncated, which lets one path serve several cases of
// different length.
void WriteBytes(const std::filesystem::path& aPath, const std::vector<uint8_t>& aBytes) {
    std::ofstream(aPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& aPath) {
    const std::string text = testing::ReadWholeFile(aPath);
    // The braces still pick the iterator pair constructor, because string iterators do not convert
    // to uint8_t; the result holds one element per character.
    return {text.begin(), text.end()};
}

std::u16string U16(const std::filesystem::path& aPath) {
    return Utf8ToUtf16(aPath.string());
}

// Each collection is at least 200 bytes, as the header test asks.
std::vector<uint8_t> PaddedTo200(std::vector<uint8_t> aBytes) {
    // Only shorter input grows, and the zeros go after the last byte, so the member and table
    // offsets stay right.
    if (aBytes.size() < 200) {
        aBytes.resize(200);
    }
    return aBytes;
}

TEST(FontCollectionTest, MembersGetTheirNamesKindsAndTheJoinedRegistryName) {
    TBytesStream stream(CollectionAB());
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromStream(stream);
    ASSERT_EQ(collection.TheGeneralFontInfoList.Count(), 2);
    const TGeneralFontInfoItem& a = *collection.TheGeneralFontInfoList.GetGeneralFontInfo(0);
    const TGeneralFontInfoItem& b = *collection.TheGeneralFontInfoList.GetGeneralFontInfo(1);
    EXPECT_EQ(a.FullFontName(), u"A");
    EXPECT_EQ(b.FullFontName(), u"B");
    // Both members carry one name for the whole collection, joined in member order, and its suffix
    // is (TrueType) even though B has CFF outlines.
    EXPECT_EQ(a.FontNameForRegistry(), u"A & B (TrueType)");
    EXPECT_EQ(b.FontNameForRegistry(), u"A & B (TrueType)");
    EXPECT_EQ(a.FVFontType, TFontDataType::fdtTrueTypeCollectionTT);
    EXPECT_EQ(b.FVFontType, TFontDataType::fdtTrueTypeCollectionCFF);
    EXPECT_EQ(a.Weight, 400);
    EXPECT_TRUE(a.IsRegular);
    // The size is that of the whole collection stream, not of one member.
    EXPECT_EQ(collection.FontDataSize(), static_cast<int32_t>(stream.Size()));
}

TEST(FontCollectionTest, AStreamThatIsNoCollectionLeavesTheListEmpty) {
    // A standalone font lacks the collection tag, the four bytes have the tag but no header after
    // it, and the last stream is empty. None of them may raise: the list just stays empty, unlike
    // the damaged members further down, which throw.
    for (std::vector<uint8_t> bytes :
         {TinyFontBytes(TTinyFontSpec{}), std::vector<uint8_t>{'t', 't', 'c', 'f'}, std::vector<uint8_t>{}}) {
        TBytesStream stream(bytes);
        TTrueTypeCollection collection;
        collection.ExtractFontInfoFromStream(stream);
        EXPECT_EQ(collection.TheGeneralFontInfoList.Count(), 0);
    }
    // Version 3.0 is not a collection version.
    std::vector<uint8_t> bytes = CollectionAB();
    // Byte 5 is the low byte of the big-endian major version at offset 4.
    bytes[5] = 3;
    TBytesStream stream(bytes);
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromStream(stream);
    EXPECT_EQ(collection.TheGeneralFontInfoList.Count(), 0);
}

TEST(FontCollectionTest, AMemberTableBeyondTheEndIsNotAValidFontFile) {
    std::vector<uint8_t> bytes = CollectionAB();
    // The second member's first table record: its length reaches past the end.
    const uint32_t member = LoadBigEndian<uint32_t>(bytes.data() + 16);
    // The first 12 skips the member's offset table, the second the tag, checksum and offset of the
    // record, which leads to its length field. 0x7FFFFFF0 is still positive as a signed 32-bit
    // value, so it is the size and not the sign that is wrong.
    StoreBigEndian<uint32_t>(bytes.data() + member + 12 + 12, 0x7FFFFFF0);
    TBytesStream stream(bytes);
    TTrueTypeCollection collection;
    try {
        collection.ExtractFontInfoFromStream(stream);
        // FAIL returns from the test, so the count at the end is checked only after the exception
        // was caught.
        FAIL() << "no exception";
    } catch (const FontException& e) {
        EXPECT_EQ(e.Message(), u"This is not a valid font file.");
    }
    // The member read before the failure is listed.
    EXPECT_EQ(collection.TheGeneralFontInfoList.Count(), 1);
}

class FontCollectionFileTest : public testing::TTempFolderTest {};

TEST_F(FontCollectionFileTest, TheHeaderTestNeeds200BytesAVersionAndOffsetsInsideTheFile) {
    struct TCase {
        const char* What;
        std::vector<uint8_t> Bytes;
        bool Valid;
        // The value the out parameter must hold afterwards, checked for refused files too.
        uint32_t NumFonts;
    };
    const std::vector<uint8_t> valid = PaddedTo200(CollectionAB());
    std::vector<uint8_t> short199 = valid;
    // One byte under the limit: the count comes back as 0 although the bytes that hold it are
    // still there.
    short199.resize(199);
    std::vector<uint8_t> lastBeyond = valid;
    // The second offset points one byte past the end; in a file of 200 bytes it would be 201. The
    // case expects the count of 2 together with a false result.
    StoreBigEndian<uint32_t>(lastBeyond.data() + 16, static_cast<uint32_t>(valid.size()) + 1);
    std::vector<uint8_t> version2 = valid;
    version2[5] = 2;
    std::vector<uint8_t> version11 = valid;
    // Byte 7 is the low byte of the minor version. A major version of 2 is accepted, as the case
    // before shows, but a minor version of 1 is not.
    version11[7] = 1;
    // A count whose offsets could not all be in the file: refused before they are read.
    std::vector<uint8_t> hugeCount = valid;
    // Each offset takes four bytes, and 0x40000000 * 4 is exactly 2^32, which is 0 in 32-bit
    // arithmetic. A size check made in 32 bits would accept this count.
    StoreBigEndian<uint32_t>(hugeCount.data() + 8, 0x40000000);
    const TCase cases[] = {
        {"valid", valid, true, 2},
        {"199 bytes", short199, false, 0},
        {"last offset beyond", lastBeyond, false, 2},
        {"version 2.0", version2, true, 2},
        {"version 1.1", version11, false, 0},
        {"count beyond the file", hugeCount, false, 0x40000000},
    };
    for (const TCase& c : cases) {
        const std::filesystem::path path = fRoot / "c.ttc";
        WriteBytes(path, c.Bytes);
        // No case expects 99, so an out parameter left unwritten would show.
        uint32_t numFonts = 99;
        EXPECT_EQ(TTrueTypeCollection::IsValidTrueTypeCollection(U16(path), numFonts), c.Valid) << c.What;
        EXPECT_EQ(numFonts, c.NumFonts) << c.What;
    }
    uint32_t numFonts = 99;
    // A missing file gives false and a count of 0; an exception would fail the test.
    EXPECT_FALSE(TTrueTypeCollection::IsValidTrueTypeCollection(U16(fRoot / "missing.ttc"), numFonts));
    EXPECT_EQ(numFonts, 0u);
}

TEST_F(FontCollectionFileTest, ACountBeyondTheFileRaisesNamingNumFontsAndTheFile) {
    std::vector<uint8_t> bytes = PaddedTo200(CollectionAB());
    // The largest 32-bit count. Where the header test answers false for a count beyond the file,
    // reading the members must raise.
    StoreBigEndian<uint32_t>(bytes.data() + 8, 0xFFFFFFFF);
    const std::filesystem::path path = fRoot / "huge.ttc";
    WriteBytes(path, bytes);
    TTrueTypeCollection collection;
    try {
        collection.ExtractFontInfoFromFile(U16(path));
        FAIL() << "no exception";
    } catch (const FontException& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("numFonts"), std::string::npos) << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    }
    // Saving is checked apart from listing, with no member selected, and has to raise without
    // leaving any output: the folder must hold only the input.
    EXPECT_THROW(collection.SaveExtractedTrueTypeFontsToFileFromFile(U16(path), U16(fRoot), u"X"),
                 FontException);
    EXPECT_EQ(testing::NamesInFolder(fRoot), std::set<std::string>{"huge.ttc"});
}

TEST_F(FontCollectionFileTest, ExtractingTheSecondMemberWritesPrefixOneAndReports33And66) {
    const std::vector<uint8_t> memberB = TinyFontBytes(SpecNamed(u"B", false));
    const std::vector<uint8_t> bytes = TinyCollectionBytes({TinyFontBytes(SpecNamed(u"A", true)), memberB});
    const std::filesystem::path path = fRoot / "ab.ttc";
    WriteBytes(path, bytes);
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromFile(U16(path));
    ASSERT_EQ(collection.TheGeneralFontInfoList.Count(), 2);
    // Only members marked like this are extracted. The flag sits on the listed item, so the
    // listing must come first.
    collection.TheGeneralFontInfoList.GetGeneralFontInfo(1)->Selected = true;
    std::vector<std::pair<std::u16string, int32_t>> reports;
    collection.FOnProgress = [&](TTrueTypeCollection&, const std::u16string& aText, int32_t aPercentage) {
        reports.emplace_back(aText, aPercentage);
    };
    // The folder is given without its delimiter.
    std::filesystem::create_directory(fRoot / "out");
    collection.SaveExtractedTrueTypeFontsToFileFromFile(U16(path), U16(fRoot / "out"), u"X");
    // The name is the prefix, the zero-based index in the collection and .ttf, even for a CFF
    // member.
    EXPECT_EQ(testing::NamesInFolder(fRoot / "out"), std::set<std::string>{"X1.ttf"});
    // The two reports stand at one and two thirds of a member's share. With one member selected
    // that is 100 * 1 / 3 = 33 and 100 * 2 / 3 = 66, rounded down.
    const std::vector<std::pair<std::u16string, int32_t>> expected = {{u"Extract font B", 33},
                                                                      {u"Saving font file X1.ttf", 66}};
    EXPECT_EQ(reports, expected);

    // The member written is the standalone font it was made from (its data at other offsets).
    const std::vector<uint8_t> written = FileBytes(fRoot / "out" / "X1.ttf");
    // Equal byte for byte, so the directory too must have been rebuilt with offsets for the
    // standalone file.
    EXPECT_EQ(written, memberB);
}

TEST_F(FontCollectionFileTest, TwoOfThreeMembersShareTheProgressRange) {
    const std::vector<uint8_t> bytes =
        TinyCollectionBytes({TinyFontBytes(SpecNamed(u"A", true)), TinyFontBytes(SpecNamed(u"B", true)),
                             TinyFontBytes(SpecNamed(u"C", true))});
    TBytesStream stream(bytes);
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromStream(stream);
    collection.TheGeneralFontInfoList.GetGeneralFontInfo(0)->Selected = true;
    collection.TheGeneralFontInfoList.GetGeneralFontInfo(2)->Selected = true;
    std::vector<int32_t> percentages;
    collection.FOnProgress = [&](TTrueTypeCollection&, const std::u16string&, int32_t aPercentage) {
        percentages.push_back(aPercentage);
    };
    // The same stream serves listing and saving and is not rewound in between. The folder ends in
    // its delimiter this time, and the files must still land in it under the plain names.
    collection.SaveExtractedTrueTypeFontsToFileFromStream(stream, U16(fRoot) + u"/", u"m");
    // The range is split between the two selected members, not the three listed: 1/6, 2/6, 4/6 and
    // 5/6 of 100, rounded down. Member 2 starts at 50 because it is the second one selected,
    // whatever its index.
    EXPECT_EQ(percentages, (std::vector<int32_t>{16, 33, 66, 83}));
    // File names keep the index in the collection, so the skipped member leaves a gap.
    EXPECT_EQ(testing::NamesInFolder(fRoot), (std::set<std::string>{"m0.ttf", "m2.ttf"}));
}

// A calling thread that was asked to end.
class TTerminatedCallingThread : public TProgressThreadEx {
public:
    // Terminated from the start, so the test does not depend on when the request arrives.
    TTerminatedCallingThread() : TProgressThreadEx(u"TTerminatedCallingThread") { Terminate(); }
    // Stopped here and not left to the base, since after this destructor a virtual call to DoWork
    // would no longer reach the override.
    ~TTerminatedCallingThread() override { StopThread(); }

protected:
    void DoWork() override {}
};

TEST_F(FontCollectionFileTest, ATerminatedCallingThreadStopsTheExtractionBetweenItsSteps) {
    TBytesStream stream(CollectionAB());
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromStream(stream);
    collection.TheGeneralFontInfoList.GetGeneralFontInfo(0)->Selected = true;
    TTerminatedCallingThread thread;
    collection.CallingThread = &thread;
    int32_t reports = 0;
    collection.FOnProgress = [&](TTrueTypeCollection&, const std::u16string&, int32_t) { ++reports; };
    collection.SaveExtractedTrueTypeFontsToFileFromStream(stream, U16(fRoot), u"X");
    // Both reports of the one selected member still arrive, yet no file is left in the folder.
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(testing::NamesInFolder(fRoot).empty());
}

// The sum of the big-endian words of the bytes, the last word padded with zeros.
uint32_t WordSum(const std::vector<uint8_t>& aBytes, size_t aFrom, size_t aLength) {
    // Unsigned, so the sum wraps modulo 2^32, as sfnt checksums do.
    uint32_t sum = 0;
    for (size_t i = 0; i < aLength; i += 4) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) {
            // Past the length a zero is shifted in, which also keeps the read inside the range.
            // Five bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304.
            word = (word << 8) | (i + b < aLength ? aBytes[aFrom + i + b] : 0);
        }
        sum += word;
    }
    return sum;
}

TEST(FontCollectionMemberTest, AWrittenMemberHasSortedRecordsBuiltInDataOrderAndChecksums) {
    for (const bool withHead : {true, false}) {
        TTinyFontSpec spec;
        spec.WithHead = withHead;
        // The tags are given in neither record order nor data order, so both orders checked below
        // must be made while the font is built.
        spec.RawTags = {"glyf", "loca", "zzzz", "DSIG", "maxp"};
        spec.CmapEncodings = {{3, 1}};
        const std::vector<uint8_t> font = TinyFontBytes(spec);
        TBytesStream stream(font);
        stream.SetPosition(0);
        TTableDirectory directory;
        ASSERT_TRUE(ReadTableDirectory(stream, directory).empty());
        ASSERT_TRUE(directory.Complete());
        const uint16_t n = directory.OffsetTable.numTables;
        // Five raw tags plus cmap, name and OS/2 make eight, and head makes nine.
        EXPECT_EQ(n, withHead ? 9 : 8);
        // Records are 16 bytes long. By the sfnt rules nine tables give a searchRange of 8 * 16 =
        // 128 and a rangeShift of 9 * 16 - 128 = 16; eight tables give 128 and 0.
        const TBinarySearchHeader search = CalcBinarySearchHeader(n, 16);
        EXPECT_EQ(directory.OffsetTable.searchRange, search.searchRange);
        EXPECT_EQ(directory.OffsetTable.rangeShift, search.rangeShift);
        std::vector<std::pair<uint32_t, std::u16string>> byOffset;
        for (size_t i = 0; i < directory.Records.size(); ++i) {
            const TTableRecord& r = directory.Records[i];
            if (i > 0) {
                // Strictly less, so a repeated tag would fail too. Capitals sort first: DSIG and
                // OS/2 come before cmap.
                EXPECT_LT(TagToString(directory.Records[i - 1].tableTag), TagToString(r.tableTag));
            }
            EXPECT_EQ(r.offset % 4, 0u);
            const uint32_t sum = WordSum(font, r.offset, r.length);
            if (TagToString(r.tableTag) == u"head") {
                // The word at offset 8 of head is the adjustment, which the table's checksum
                // counts as zero. Subtracting it gives the recorded value, modulo 2^32.
                EXPECT_EQ(sum - LoadBigEndian<uint32_t>(font.data() + r.offset + 8), r.checksum);
            } else {
                EXPECT_EQ(sum, r.checksum) << Utf16ToUtf8(TagToString(r.tableTag));
            }
            byOffset.emplace_back(r.offset, TagToString(r.tableTag));
        }
        // Pairs compare by offset first, which turns the alphabetical records into the order of
        // the data.
        std::sort(byOffset.begin(), byOffset.end());
        std::vector<std::u16string> order;
        for (const auto& [offset, tag] : byOffset) {
            order.push_back(tag);
        }
        std::vector<std::u16string> expected = {u"head", u"maxp", u"OS/2", u"cmap", u"loca",
                                                u"glyf", u"name", u"DSIG", u"zzzz"};
        if (!withHead) {
            // The front entry is head, so erasing it leaves the order of the other eight.
            expected.erase(expected.begin());
        }
        EXPECT_EQ(order, expected);
        // The whole font sums to the magic number when head carries the adjustment; without head no
        // word was patched.
        const uint32_t total = WordSum(font, 0, font.size());
        if (withHead) {
            EXPECT_EQ(total, 0xB1B0AFBAu);
        }
    }
}

TEST(FontCollectionMemberTest, ADuplicateTableOfAMemberIsRefused) {
    std::vector<uint8_t> bytes = CollectionAB();
    const uint32_t member = LoadBigEndian<uint32_t>(bytes.data() + 12);
    // The second record takes the first record's tag.
    std::copy_n(bytes.data() + member + 12, 4, bytes.data() + member + 12 + 16);
    TBytesStream stream(bytes);
    // The member's directory is read at the current position, so the stream must stand at the
    // member's start and not at the collection header.
    stream.SetPosition(member);
    TTrueTypeCollectionFont font;
    EXPECT_THROW(font.LoadFromStream(stream), FontException);
}

TEST(FontCollectionMemberTest, ATruncatedTableDirectoryRaisesNamingTheRecord) {
    std::vector<uint8_t> bytes = CollectionAB();
    const uint32_t member = LoadBigEndian<uint32_t>(bytes.data() + 16);
    // What stays of the second member is its 12-byte offset table, one whole record of 16 bytes
    // and 5 bytes of the next. Records count from zero, so the message names record 1.
    bytes.resize(member + 12 + 16 + 5);
    TBytesStream stream(bytes);
    TTrueTypeCollection collection;
    try {
        collection.ExtractFontInfoFromStream(stream);
        FAIL() << "no exception";
    } catch (const FontException& e) {
        EXPECT_NE(std::string(e.what()).find("table record 1"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
