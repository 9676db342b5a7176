// The project container: writing and reading blocks, the paged form of compressed blocks, the checks of
// every directory entry and page table, the version dialogs, and the outside judge
// (tests/oracles/qmp_file.py) reading our files and writing files we read.

#include "document/project_container.h"
#include "document/project_meta.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using Bytes = std::vector<uint8_t>;

const std::string kJudge = std::string(QM_TEST_DATA) + "/../oracles/qmp_file.py";

// Writes v least significant byte first, so 1,024 becomes 00 04 00 00. It overwrites in place and
// checks no bounds: the caller must have sized b to at least at + 4 bytes.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
// The top byte is cast to unsigned before the shift, because a value of 0x80 or more shifted by 24
// does not fit a signed int. The cast also makes the whole OR unsigned. As in Put32, at + 4 must
// lie within b.
uint32_t Get32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The standard fixes the sequence mt19937 gives for a seed, so a call with the same arguments
// returns the same bytes in every run. Deflate cannot shrink such data, which lets the tests
// predict compressed sizes from n.
Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& c : out) {
        c = static_cast<uint8_t>(rng());
    }
    return out;
}

// Text-like bytes that deflate well, with matches reaching back across 1 MiB boundaries.
Bytes CompressibleBytes(size_t n) {
    std::mt19937 rng(17);
    Bytes out;
    while (out.size() < n) {
        const std::string line =
            "glyph " + std::to_string(rng() % 5000) + " point " + std::to_string(rng() % 97) + "\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    // The loop stops at the first line that reaches or passes n, so the surplus is cut off here
    // and the last line may end in the middle.
    out.resize(n);
    return out;
}

Bytes TextBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Level 0 stores the data without compressing it. For the small inputs used here that adds exactly
// 11 bytes: 2 of zlib header, 5 of block header and 4 of Adler-32, so 5,000 bytes become 5,011.
Bytes Zlib(const Bytes& data, int level) {
    // size goes in as the capacity of the buffer, at zlib's worst case, and comes back as the
    // length really used, which is why out is trimmed afterwards.
    uLongf size = compressBound(data.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), level), Z_OK);
    out.resize(size);
    return out;
}

// The format's CRC covers a block's content before compression, so the tests call this on the
// plain bytes and not on the stored form. Empty data gives 0.
uint32_t Crc(const Bytes& data) {
    return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// A paged block's stored form: N, P, the table, then logical page table[i] at stored position i.
Bytes PagedForm(const Bytes& compressed, uint32_t pageSize, const std::vector<uint32_t>& table) {
    Bytes out(8 + 4 * table.size());
    Put32(out, 0, static_cast<uint32_t>(table.size()));
    Put32(out, 4, pageSize);
    for (size_t i = 0; i < table.size(); ++i) {
        Put32(out, 8 + 4 * i, table[i]);
    }
    // The table is written as given, even when it is wrong, so that tests can build damaged
    // blocks. An index past the data adds no bytes: with 5,011 bytes and pages of 1,024, page 5
    // would start at 5,120 and is skipped. A page size of 0 adds no pages at all.
    for (uint32_t k : table) {
        if (pageSize != 0 && size_t(k) * pageSize < compressed.size()) {
            // Only the page holding the end of the data can be short: page 4 of 5,011 bytes runs
            // from 4,096 to 5,011 and has 915 bytes.
            const size_t end = std::min(compressed.size(), (size_t(k) + 1) * pageSize);
            out.insert(out.end(), compressed.begin() + k * pageSize, compressed.begin() + end);
        }
    }
    return out;
}

// One directory entry together with the bytes it points at. Container copies these values without
// checking them, so a test can pair any flags, CRC and stored bytes. Flags is 1 for a paged,
// compressed block and 0 for a plain one.
struct TRawBlock {
    std::string Tag;
    uint8_t Flags;
    Bytes Stored;
    uint32_t CRC;
};

// Builds a file by hand, independently of the writer under test. The header is 20 bytes: signature
// at 0, major version at 12, minor at 14, block count at 16. The default version, 20.0, is the one
// the writer produces and opens without a dialog.
Bytes Container(const std::vector<TRawBlock>& blocks, uint16_t major = 20, uint16_t minor = 0) {
    Bytes out = {0x89, 0x51, 0x4D, 0x50, 0x0D, 0x0A, 0x1A, 0x0A, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out[12] = static_cast<uint8_t>(major);
    out[13] = static_cast<uint8_t>(major >> 8);
    out[14] = static_cast<uint8_t>(minor);
    out[15] = static_cast<uint8_t>(minor >> 8);
    Put32(out, 16, static_cast<uint32_t>(blocks.size()));
    const size_t dir = out.size();
    // Room for the whole directory is made before the first block is appended, so out.size() in
    // the loop is already the absolute offset of the next block. With two blocks the directory
    // ends at 20 + 34 = 54, and the first block starts there.
    out.resize(dir + 17 * blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        // An entry is 17 bytes: tag at 0, CRC at 4, flags at 8, stored size at 9, offset at 13. It
        // is kept as an index and not as a pointer because the insert below may move the buffer.
        const size_t e = dir + 17 * i;
        // Copies exactly four characters, so every Tag must have at least four; longer ones are
        // cut.
        std::memcpy(&out[e], blocks[i].Tag.data(), 4);
        Put32(out, e + 4, blocks[i].CRC);
        out[e + 8] = blocks[i].Flags;
        Put32(out, e + 9, static_cast<uint32_t>(blocks[i].Stored.size()));
        Put32(out, e + 13, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), blocks[i].Stored.begin(), blocks[i].Stored.end());
    }
    return out;
}

// A null stream gives an empty result, the same as an empty stream. Callers that must tell the two
// apart test the pointer first, as ReadContainer does.
Bytes StreamBytes(TStream* stream) {
    if (stream == nullptr) {
        return {};
    }
    Bytes out(static_cast<size_t>(stream->Size()));
    // Size leaves the position to the stream, so it is rewound to copy the content from its start,
    // wherever an earlier reader stopped.
    stream->SetPosition(0);
    if (!out.empty()) {
        stream->ReadBuffer(out.data(), static_cast<int64_t>(out.size()));
    }
    return out;
}

// Installs a dialog hook for the test's lifetime, recording the dialogs and answering as told.
class TDialogHook {
public:
    // Both lambdas hold this, so the object must stay where it was built until its destructor
    // clears them.
    explicit TDialogHook(TModalResult aAnswer) {
        SetShowMessageDialogHook(
            [this, aAnswer](std::u16string_view text, TMsgDlgType type, TMsgDlgButtons, int32_t) {
                Texts.emplace_back(text);
                Types.push_back(type);
                return aAnswer;
            });
        TQuillmoorProjectFile::SetOpenWebsiteHook(
            [this](const std::u16string& address) { Opened.push_back(address); });
    }
    // Puts in empty hooks and does not bring back earlier ones. Two of these objects must
    // therefore not overlap: the first to go would also switch off the other. The tests give each
    // one its own scope.
    ~TDialogHook() {
        SetShowMessageDialogHook({});
        TQuillmoorProjectFile::SetOpenWebsiteHook({});
    }
    // Texts and Types grow together, one entry per dialog, so the same index in both belongs to
    // the same dialog. Opened has an entry only when a website was asked for.
    std::vector<std::u16string> Texts;
    std::vector<TMsgDlgType> Types;
    std::vector<std::u16string> Opened;
};

// Each requested tag ends up either in Streams or in Missing. A block that exists but is empty is
// in Streams with no bytes. Reading an absent tag with operator[] also yields empty bytes, so
// tests expecting an empty block use at(), which throws instead.
struct TReadResult {
    bool Ok = false;
    std::u16string LastError;
    std::vector<std::u16string> Warnings;
    std::map<std::string, Bytes> Streams;
    std::vector<std::string> Missing;
};

TReadResult ReadContainer(const Bytes& file, std::vector<std::string> tags) {
    TBytesStream stream(file);
    TQuillmoorProjectFile project;
    TReadResult result;
    // A false result does not end the function: the tags are still asked for, because a file with
    // one damaged block reports failure while its other blocks remain readable.
    result.Ok = project.LoadFromStream(stream);
    result.LastError = project.LastError();
    for (int32_t i = 0; i < project.Warnings().Count(); ++i) {
        result.Warnings.push_back(project.Warnings()[i]);
    }
    for (const std::string& tag : tags) {
        TStream* s = project.GetStream(tag);
        if (s == nullptr) {
            result.Missing.push_back(tag);
        } else {
            // The bytes are copied out while the project is still open, so the result does not
            // depend on any stream after Close.
            result.Streams[tag] = StreamBytes(s);
        }
    }
    project.Close();
    return result;
}

Bytes WriteProject(const std::vector<std::pair<std::string, Bytes>>& blocks, uint32_t seed = 1) {
    // The project is given references to these streams, so they are kept until after saving.
    // Holding them by pointer keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<TBytesStream>> streams;
    TQuillmoorProjectFile project;
    // The engine is shared so that copies of the callback draw from one sequence instead of each
    // restarting it. The seed thus fixes the page order of the written file.
    auto engine = std::make_shared<std::mt19937>(seed);
    // Returns a number from 0 to range - 1; range must not be 0.
    project.SetRandomSource([engine](uint32_t range) { return static_cast<uint32_t>((*engine)() % range); });
    for (const auto& [tag, content] : blocks) {
        streams.push_back(std::make_unique<TBytesStream>(content));
        project.AddFileFromStream(TBlockTagRec(tag), *streams.back());
    }
    TMemoryStream out;
    project.SaveToStream(out);
    project.Close();
    return out.ToBytes();
}

const std::u16string kDamagedFont = u"Block \"FONT\" is damaged and was not read";

TEST(TQuillmoorProjectFileTest, WritesTheExactHeaderAndDirectoryAndReadsItsBlocksBack) {
    const Bytes font = RandomBytes(300000, 7);
    const Bytes glyf = CompressibleBytes(5 << 20);
    const Bytes xprt = TextBytes("export settings");
    // Entries keep the order in which blocks were added, so they start at 20, 37, 54 and 71 for
    // FONT, XPRT, GLYF and ZZZZ. The offsets below rely on this.
    const Bytes file = WriteProject({{"FONT", font}, {"XPRT", xprt}, {"GLYF", glyf}, {"ZZZZ", {}}});
    ASSERT_GE(file.size(), 20u + 4 * 17);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x89, 0x51, 0x4D, 0x50, 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(file[12] | (file[13] << 8), 20);
    EXPECT_EQ(file[14] | (file[15] << 8), 0);
    EXPECT_EQ(Get32(file, 16), 4u);
    // Flags by tag: FONT and GLYF paged even though added as plain streams.
    EXPECT_EQ(std::string(file.begin() + 20, file.begin() + 24), "FONT");
    EXPECT_EQ(file[20 + 8], 1);
    EXPECT_EQ(file[20 + 17 + 8], 0);
    EXPECT_EQ(file[20 + 34 + 8], 1);
    // The same rule holds for both kinds of block: XPRT is stored plain and FONT is compressed and
    // paged, yet each CRC is that of the content that was added.
    EXPECT_EQ(Get32(file, 20 + 17 + 4), Crc(xprt));
    EXPECT_EQ(Get32(file, 20 + 4), Crc(font));
    // Blocks back to back after the directory.
    EXPECT_EQ(Get32(file, 20 + 13), 20u + 4 * 17);
    // The second block must start where the first one ends, at its offset plus its stored size,
    // with no gap between them.
    EXPECT_EQ(Get32(file, 20 + 17 + 13), Get32(file, 20 + 13) + Get32(file, 20 + 9));

    TReadResult read = ReadContainer(file, {"FONT", "XPRT", "GLYF", "ZZZZ", "NONE"});
    EXPECT_TRUE(read.Ok);
    EXPECT_TRUE(read.Warnings.empty());
    EXPECT_EQ(read.Streams.at("FONT"), font);
    EXPECT_EQ(read.Streams.at("XPRT"), xprt);
    EXPECT_EQ(read.Streams.at("GLYF"), glyf);
    // An empty block must come back as an existing stream of no bytes, unlike NONE, which was
    // never written and has no stream.
    EXPECT_TRUE(read.Streams.at("ZZZZ").empty());
    EXPECT_EQ(read.Missing, std::vector<std::string>{"NONE"});
}

// Blocks that inflate to far more than 16 times their compressed size (a run of zero bytes) take the
// streaming inflate; they read back the same.
TEST(TQuillmoorProjectFileTest, ABlockInflatingFarBeyondItsCompressedSizeReadsBack) {
    const Bytes zeros(8 << 20, 0);
    // Puts ordinary text and a long run of zeros into one stream, so the ratio of output to input
    // changes sharply partway through the inflate.
    Bytes mixed = CompressibleBytes(3 << 20);
    mixed.insert(mixed.end(), zeros.begin(), zeros.end());
    const Bytes file = WriteProject({{"FONT", zeros}, {"GLYF", mixed}});
    const TReadResult read = ReadContainer(file, {"FONT", "GLYF"});
    EXPECT_TRUE(read.Ok);
    EXPECT_EQ(read.Streams.at("FONT"), zeros);
    EXPECT_EQ(read.Streams.at("GLYF"), mixed);
}

TEST(TQuillmoorProjectFileTest, PageSizesFollowTheCompressedSize) {
    // The sizes stand on both sides of each limit: a limit itself already takes the larger page.
    // For example, 10,239 gives 1,024 and 10,240 gives 2,048.
    const std::vector<std::pair<int64_t, uint32_t>> cases = {
        {1, 1024},      {10239, 1024},   {10240, 2048},    {51199, 2048},     {51200, 8192},
        {102399, 8192}, {102400, 32768}, {1023999, 32768}, {1024000, 524288}, {50000000, 524288}};
    for (const auto& [size, page] : cases) {
        EXPECT_EQ(QMPPageSize(size), page) << size;
    }
}

TEST(TQuillmoorProjectFileTest, PageTableIsAPermutationEndingInTheLastPage) {
    // 300,000 random bytes compress to about as many: 10 pages of 32 KiB.
    const Bytes font = RandomBytes(300000, 3);
    for (uint32_t seed : {1u, 2u, 3u}) {
        const Bytes file = WriteProject({{"FONT", font}}, seed);
        const size_t block = Get32(file, 20 + 13);
        const uint32_t n = Get32(file, block);
        // About 300,000 compressed bytes lie between the limits 102,400 and 1,024,000, so the page
        // size must be 32,768.
        ASSERT_EQ(Get32(file, block + 4), 32768u);
        ASSERT_GE(n, 9u);
        std::vector<uint32_t> table;
        for (uint32_t i = 0; i < n; ++i) {
            table.push_back(Get32(file, block + 8 + 4 * i));
        }
        // Only the last page may be shorter than the rest. Keeping it at the end means every other
        // stored page starts at a multiple of the page size.
        EXPECT_EQ(table.back(), n - 1);
        // If the sorted table reads 0, 1, 2 up to n - 1, no page is missing and none occurs twice.
        // The original order stays in table.
        std::vector<uint32_t> sorted = table;
        std::sort(sorted.begin(), sorted.end());
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(sorted[i], i);
        }
    }
    // With one or two pages the table stays the identity.
    for (size_t size : {100u, 1500u}) {
        // 100 random bytes fit one page of 1,024, and 1,500 need two. As the last page must stay
        // last, two pages leave only the order 0, 1.
        const Bytes small = RandomBytes(size, 5);
        const Bytes file = WriteProject({{"META", small}});
        const size_t block = Get32(file, 20 + 13);
        const uint32_t n = Get32(file, block);
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(Get32(file, block + 8 + 4 * i), i);
        }
        EXPECT_EQ(ReadContainer(file, {"META"}).Streams["META"], small);
    }
}

// One paged FONT block (stored form given) next to a plain XPRT block that must still be read.
TReadResult ReadWithFont(const Bytes& fontStored, uint32_t fontCRC) {
    const Bytes xprt = TextBytes("x");
    // XPRT always gets its correct CRC, so any failure seen in the result comes from the FONT
    // block.
    return ReadContainer(Container({{"FONT", 1, fontStored, fontCRC}, {"XPRT", 0, xprt, Crc(xprt)}}),
                         {"FONT", "XPRT"});
}

TEST(TQuillmoorProjectFileTest, PageTablesAreCheckedWholeAndADamagedBlockLeavesTheOthersReadable) {
    const Bytes content = RandomBytes(5000, 11);
    const Bytes z = Zlib(content, 0); // stored deflate: 5,011 bytes, 5 pages of 1,024
    ASSERT_EQ(z.size(), 5011u);
    // Every case passes the CRC of the true content, so none is turned down merely because a wrong
    // CRC was supplied.
    const uint32_t crc = Crc(content);
    struct TCase {
        const char* Name;
        Bytes Stored;
        bool Good;
    };
    // Takes 100 bytes off the last page, leaving 815 of its 915.
    Bytes cutShort = PagedForm(z, 1024, {2, 0, 3, 1, 4});
    cutShort.resize(cutShort.size() - 100);
    Bytes onePageMissing = PagedForm(z, 1024, {2, 0, 3, 1, 4});
    // Removing 1,024 bytes takes the whole last page of 915 and also 109 bytes of the page stored
    // before it.
    onePageMissing.resize(onePageMissing.size() - 1024);
    // Two cases are less plain than their names. "Too few pages" has a valid table, but two pages
    // of 2,048 hold only 4,096 of the 5,011 bytes, so the deflate data is cut off. "N past the
    // block" has N = 0x3FFFFFFF in a block of 8 bytes: 8 + 4 * N is 0x100000004, which would wrap
    // to 4 in 32 bits and look as if it fitted.
    const std::vector<TCase> cases = {
        {"shuffled", PagedForm(z, 1024, {2, 0, 3, 1, 4}), true},
        {"identity", PagedForm(z, 1024, {0, 1, 2, 3, 4}), true},
        {"P = 0", PagedForm(z, 0, {0, 1, 2, 3, 4}), false},
        {"P = 3", PagedForm(z, 3, {0, 1, 2, 3, 4}), false},
        {"index N first", PagedForm(z, 1024, {5, 0, 1, 2, 4}), false},
        {"index N last", PagedForm(z, 1024, {0, 1, 2, 3, 5}), false},
        {"last page not last", PagedForm(z, 1024, {4, 0, 1, 2, 3}), false},
        {"duplicates", PagedForm(z, 1024, {1, 1, 2, 3, 4}), false},
        {"short last page", cutShort, false},
        {"short pages", onePageMissing, false},
        {"too few pages", PagedForm(z, 2048, {0, 1}), false},
        {"N = 0", PagedForm({}, 1024, {}), false},
        {"N past the block", Bytes{0xFF, 0xFF, 0xFF, 0x3F, 0, 4, 0, 0}, false},
        {"shorter than N and P", Bytes{1, 0, 0}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TReadResult read = ReadWithFont(c.Stored, crc);
        // Checked for good and bad cases alike: damage in FONT, the first block, must not stop the
        // reader from reaching the one after it.
        EXPECT_EQ(read.Streams["XPRT"], TextBytes("x"));
        if (c.Good) {
            EXPECT_TRUE(read.Ok);
            EXPECT_EQ(read.Streams["FONT"], content);
            EXPECT_TRUE(read.Warnings.empty());
        } else {
            EXPECT_FALSE(read.Ok);
            // LastError carries only the general message; which block was hit is told by the
            // warning.
            EXPECT_EQ(read.LastError, u"The project file is corrupt.");
            EXPECT_EQ(read.Warnings, std::vector<std::u16string>{kDamagedFont});
            EXPECT_EQ(read.Missing, std::vector<std::string>{"FONT"});
        }
    }
}

TEST(TQuillmoorProjectFileTest, LastPageOfExactlyPBytesIsRead) {
    // A stored deflate of 2,037 bytes is 2,048 bytes long: two full pages.
    const Bytes content = RandomBytes(2037, 4);
    const Bytes z = Zlib(content, 0);
    ASSERT_EQ(z.size(), 2048u);
    // Here the compressed size is a multiple of the page size. A last page length taken as the
    // plain remainder, 2,048 mod 1,024, would be 0 instead of 1,024.
    TReadResult read = ReadWithFont(PagedForm(z, 1024, {0, 1}), Crc(content));
    EXPECT_TRUE(read.Ok);
    EXPECT_EQ(read.Streams["FONT"], content);
}

TEST(TQuillmoorProjectFileTest, EveryBlockIsCheckedAgainstItsCRC) {
    const std::vector<std::pair<std::string, Bytes>> blocks = {{"META", TextBytes("meta")},
                                                               {"FONT", RandomBytes(40000, 1)},
                                                               {"XPRT", TextBytes("xprt")},
                                                               {"PSET", TextBytes("pset")},
                                                               {"NOTE", TextBytes("note")}};
    const Bytes file = WriteProject(blocks);
    std::vector<std::string> tags;
    for (const auto& b : blocks) {
        tags.push_back(b.first);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(blocks[i].first);
        Bytes flipped = file;
        // Flips one bit of the CRC in entry i and leaves the block's bytes alone, so only the
        // comparison with the CRC can find it. For PSET, entry 3, that is byte 20 + 51 + 4 = 75.
        // The list mixes paged and plain blocks to cover both ways of reading.
        flipped[20 + 17 * i + 4] ^= 0x01;
        TReadResult read = ReadContainer(flipped, tags);
        EXPECT_FALSE(read.Ok);
        EXPECT_EQ(read.Missing, std::vector<std::string>{blocks[i].first});
        ASSERT_EQ(read.Warnings.size(), 1u);
        EXPECT_EQ(read.Warnings[0],
                  u"Block \"" + AsciiToUtf16(blocks[i].first) + u"\" is damaged and was not read");
        for (size_t j = 0; j < blocks.size(); ++j) {
            if (j != i) {
                EXPECT_EQ(read.Streams[blocks[j].first], blocks[j].second);
            }
        }
    }
}

TEST(TQuillmoorProjectFileTest, EntriesOutsideTheFileAndCorruptDeflateAreDamagedBlocks) {
    const Bytes xprt = TextBytes("settings");
    Bytes file = Container({{"XPRT", 0, xprt, Crc(xprt)}, {"PSET", 0, xprt, Crc(xprt)}});
    // The second entry starts at 37 and its offset field at 50. The new value points far behind
    // the end of this small file, while size and CRC stay correct.
    Put32(file, 20 + 17 + 13, 0xFFFFFFF0u); // PSET's offset
    TReadResult read = ReadContainer(file, {"XPRT", "PSET"});
    EXPECT_FALSE(read.Ok);
    EXPECT_EQ(read.Missing, std::vector<std::string>{"PSET"});
    EXPECT_EQ(read.Streams["XPRT"], xprt);

    Bytes z = Zlib(RandomBytes(3000, 2), 6);
    // Changes a byte in the middle of the stream and the last byte of its Adler-32 trailer. The
    // page table stays well formed, so the damage lies in the compressed data and not in the
    // paging.
    z[z.size() / 2] ^= 0xFF;
    z[z.size() - 1] ^= 0xFF;
    read = ReadWithFont(PagedForm(z, 1024, {0, 1, 2}), 0);
    EXPECT_EQ(read.Warnings, std::vector<std::u16string>{kDamagedFont});

    // Data behind the zlib stream, and a block inflating beyond the limit.
    const Bytes content = TextBytes(std::string(100000, 'a'));
    Bytes padded = Zlib(content, 6);
    // The stream before this byte is complete and the CRC passed is the right one, so the extra
    // byte is the only reason to refuse the block.
    padded.push_back(0);
    read = ReadWithFont(PagedForm(padded, 1024, {0}), Crc(content));
    EXPECT_EQ(read.Warnings, std::vector<std::u16string>{kDamagedFont});

    TBytesStream stream(Container({{"FONT", 1, PagedForm(Zlib(content, 6), 1024, {0}), Crc(content)}}));
    TQuillmoorProjectFile project;
    // The same content without the extra byte is valid, but it inflates to 100,000 bytes, twice
    // this limit. The limit has to be set before loading, since that is when blocks are inflated.
    project.SetInflateLimit(50000);
    EXPECT_FALSE(project.LoadFromStream(stream));
    EXPECT_EQ(project.GetStream("FONT"), nullptr);
    project.Close();
}

TEST(TQuillmoorProjectFileTest, HeaderAndDirectoryErrors) {
    const Bytes x = TextBytes("x");
    std::vector<TRawBlock> twelve(12, TRawBlock{"XPRT", 0, x, Crc(x)});
    for (size_t i = 0; i < twelve.size(); ++i) {
        // Gives the blocks distinct four-character tags, BLAK to BLLK, so that the count is the
        // only thing the two checks below differ in.
        twelve[i].Tag = "BL" + std::string(1, char('A' + i)) + "K";
    }
    EXPECT_TRUE(ReadContainer(Container(twelve), {}).Ok);
    std::vector<TRawBlock> thirteen = twelve;
    thirteen.push_back({"LAST", 0, x, Crc(x)});
    // Twelve blocks is the most a file may have. One more makes the whole file unacceptable, not
    // just the surplus block.
    EXPECT_EQ(ReadContainer(Container(thirteen), {}).LastError, u"File is not a Quillmoor Project File");

    Bytes wrongSignature = Container(twelve);
    wrongSignature[3] = 'Q';
    EXPECT_EQ(ReadContainer(wrongSignature, {}).LastError, u"File is not a Quillmoor Project File");
    const Bytes good = Container({{"XPRT", 0, x, Crc(x)}});
    // 19 bytes is one short of the header, and 36 on the next line is one short of the 37 that
    // header and single entry need. Both must end in the same message.
    EXPECT_EQ(ReadContainer(Bytes(good.begin(), good.begin() + 19), {}).LastError, u"Unexpected end of file");
    EXPECT_EQ(ReadContainer(Bytes(good.begin(), good.begin() + 36), {}).LastError, u"Unexpected end of file");
    const TReadResult none = ReadContainer(Container({}), {});
    // A file with no blocks counts as not loaded, yet no error text is set, so callers cannot rely
    // on LastError alone to notice the failure.
    EXPECT_FALSE(none.Ok);
    EXPECT_TRUE(none.LastError.empty());

    // The first of two blocks with one tag is the one given.
    const Bytes y = TextBytes("y");
    EXPECT_EQ(
        ReadContainer(Container({{"XPRT", 0, x, Crc(x)}, {"XPRT", 0, y, Crc(y)}}), {"XPRT"}).Streams["XPRT"],
        x);
}

TEST(TQuillmoorProjectFileTest, WriterRefusesDuplicateTagsAndMoreThanTwelveBlocks) {
    TQuillmoorProjectFile project;
    TBytesStream a(TextBytes("a"));
    project.AddFileFromStream(TBlockTagRec("XPRT"), a);
    // Caught by hand, not with EXPECT_THROW, because the message is checked too; ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        project.AddFileFromStream(TBlockTagRec("XPRT"), a);
        ADD_FAILURE() << "no error";
    } catch (const EQuillmoorProjectException& e) {
        EXPECT_EQ(e.Message(), u"A file with tag \"XPRT\" already exists!");
    }
    // Together with XPRT, still held after the refused second add, these twelve make thirteen
    // blocks. Adding them succeeds; the limit is enforced when saving.
    for (int i = 0; i < 12; ++i) {
        project.AddFileFromCallback(TBlockTagRec("C" + std::to_string(100 + i)),
                                    [](const TBlockTagRec&, TStream& s) {
                                        s.WriteBuffer("z", 1);
                                        return true;
                                    });
    }
    TMemoryStream out;
    EXPECT_THROW(project.SaveToStream(out), EQuillmoorProjectException);
    project.Close();
}

// A stream that claims more bytes than a project file can address; reading it gives nothing.
class THugeStream : public TStream {
public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    // 3 GiB is above the largest signed 32-bit number but below 4 GiB, so it would still fit an
    // unsigned 32-bit size field. The cast keeps the shift from overflowing int.
    int64_t Size() override { return int64_t(3) << 30; }
};

TEST(TQuillmoorProjectFileTest, WriterRefusesBlocksBeyondWhatTheFileCanAddress) {
    THugeStream huge;
    TQuillmoorProjectFile project;
    project.AddFileFromStream(TBlockTagRec("XPRT"), huge);
    TMemoryStream out;
    try {
        project.SaveToStream(out);
        ADD_FAILURE() << "no error";
    } catch (const EQuillmoorProjectException& e) {
        // The text must name the block's tag, so that the user can tell which one was too large.
        EXPECT_NE(e.Message().find(u"XPRT"), std::u16string::npos);
    }
    project.Close();
}

TEST(TQuillmoorProjectFileTest, CallbacksFillTheirBlocksAtWritingTime) {
    TQuillmoorProjectFile project;
    project.AddFileFromCallback(TBlockTagRec("META"), [](const TBlockTagRec& tag, TStream& s) {
        s.WriteBuffer(tag.Chars, 4);
        return true;
    });
    project.AddFileFromCallback(TBlockTagRec("PSET"), [](const TBlockTagRec&, TStream& s) {
        s.WriteBuffer("settings", 8);
        // Returning false does not drop the block: the eight bytes already written are expected in
        // the file all the same.
        return false;
    });
    TMemoryStream out;
    project.SaveToStream(out);
    project.Close();
    TReadResult read = ReadContainer(out.ToBytes(), {"META", "PSET"});
    EXPECT_EQ(read.Streams.at("META"), TextBytes("META"));
    EXPECT_EQ(read.Streams.at("PSET"), TextBytes("settings"));
}

TEST(TQuillmoorProjectFileTest, NewerFormatVersionsAskTheUser) {
    const Bytes x = TextBytes("x");
    const std::vector<TRawBlock> blocks = {{"XPRT", 0, x, Crc(x)}};
    {
        // The major version decides first: 19.7 is older than 20.0 despite its higher minor
        // number, so it loads with no dialog and no warning.
        TDialogHook hook(mrYes);
        TReadResult read = ReadContainer(Container(blocks, 19, 7), {"XPRT"});
        EXPECT_TRUE(read.Ok);
        EXPECT_TRUE(hook.Texts.empty());
        EXPECT_TRUE(read.Warnings.empty());
    }
    {
        // For a higher minor version, No means going on: the file loads in full, with a warning in
        // the list.
        TDialogHook hook(mrNo);
        TReadResult read = ReadContainer(Container(blocks, 20, 1), {"XPRT"});
        EXPECT_TRUE(read.Ok);
        ASSERT_EQ(hook.Types.size(), 1u);
        EXPECT_EQ(hook.Types[0], TMsgDlgType::mtWarning);
        EXPECT_EQ(read.Warnings,
                  std::vector<std::u16string>{
                      u"Project file is stored in a newer format and might contain unsupported features"});
        EXPECT_EQ(read.Streams["XPRT"], x);
        EXPECT_TRUE(hook.Opened.empty());
    }
    // The other two answers abandon the load. Yes opens the website as well, Cancel does not.
    for (TModalResult answer : {mrYes, mrCancel}) {
        TDialogHook hook(answer);
        TReadResult read = ReadContainer(Container(blocks, 20, 1), {"XPRT"});
        EXPECT_FALSE(read.Ok);
        EXPECT_EQ(hook.Opened.size(), answer == mrYes ? 1u : 0u);
    }
    // A higher major version cannot be loaded whatever the answer is; Yes only adds opening the
    // website. LastError stays empty, since the dialog has already told the user.
    for (TModalResult answer : {mrYes, mrNo}) {
        TDialogHook hook(answer);
        TReadResult read = ReadContainer(Container(blocks, 21, 0), {"XPRT"});
        EXPECT_FALSE(read.Ok);
        EXPECT_TRUE(read.LastError.empty());
        EXPECT_EQ(read.Missing, std::vector<std::string>{"XPRT"});
        ASSERT_EQ(hook.Types.size(), 1u);
        EXPECT_EQ(hook.Types[0], TMsgDlgType::mtError);
        EXPECT_NE(hook.Texts[0].find(u"cannot be opened"), std::u16string::npos);
        EXPECT_EQ(hook.Opened.size(), answer == mrYes ? 1u : 0u);
    }
}

TEST(TQuillmoorProjectFileTest, SaveToFileReplacesTheFileAndLoadFromFileReadsIt) {
    const std::filesystem::path dir = std::filesystem::path(QM_TEST_BINARY_DIR) / "qmp_save_test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "project.qmp";
    // The temporary stream closes at the end of the statement, so the old file is complete on disk
    // before SaveToFile has to replace it.
    std::ofstream(path) << "old";
    const Bytes font = RandomBytes(20000, 9);
    {
        TQuillmoorProjectFile project;
        TBytesStream s(font);
        project.AddFileFromStream(TBlockTagRec("FONT"), s);
        project.SaveToFile(path.u16string());
        project.Close();
    }
    TQuillmoorProjectFile project;
    EXPECT_TRUE(project.LoadFromFile(path.u16string()));
    EXPECT_EQ(StreamBytes(project.GetStream("FONT")), font);
    project.Close();
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++entries;
    }
    // Saving must leave nothing beside the project file, such as a temporary one. The count takes
    // in everything in the directory, so it has to come before bad.qmp is created.
    EXPECT_EQ(entries, 1u);
    // A file that is no container names itself in the error.
    std::ofstream(dir / "bad.qmp") << "not a project file at all";
    TQuillmoorProjectFile bad;
    try {
        // LoadFromFile reports a file that is no container by throwing, with name and reason in
        // one message, whereas LoadFromStream returns false and sets LastError.
        bad.LoadFromFile((dir / "bad.qmp").u16string());
        ADD_FAILURE() << "no error";
    } catch (const EQuillmoorProjectException& e) {
        EXPECT_NE(e.Message().find(u"bad.qmp"), std::u16string::npos);
        EXPECT_NE(e.Message().find(u"File is not a Quillmoor Project File"), std::u16string::npos);
    }
    bad.Close();
    std::filesystem::remove_all(dir);
}

// Two lowercase digits per byte, high half first: 0x1F gives "1f". The judge's output is compared
// as text, so its form must match exactly.
std::string Hex(const Bytes& b) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t c : b) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(TQuillmoorProjectFileOracleTest, TheJudgeReadsOurFiles) {
    TQuillmoorProjectMeta meta;
    TMemoryStream metaStream;
    meta.SaveToStream(metaStream);
    TMemIniFileEx xprt;
    xprt.WriteString(u"options.ttf", u"hinting", u"2");
    // The non-ASCII value shows that the text survives our writer and the judge's reader as UTF-8.
    xprt.WriteString(u"options", u"FileName", u"Ünïcode name");
    TMemoryStream xprtStream;
    xprt.SaveToStream(xprtStream);
    const std::vector<std::pair<std::string, Bytes>> blocks = {
        {"META", metaStream.ToBytes()},  {"FONT", RandomBytes(2500000, 21)},
        {"XPRT", xprtStream.ToBytes()},  {"PSET", RandomBytes(77, 3)},
        {"GLYF", RandomBytes(60000, 4)}, {"LUTL", CompressibleBytes(3500000)}};
    const std::filesystem::path path = std::filesystem::path(QM_TEST_BINARY_DIR) / "qmp_judge_read.qmp";
    const Bytes file = WriteProject(blocks, 99);
    // Binary mode stops the platform from translating the line feeds in the data. The unnamed
    // stream is closed when the statement ends, so the judge finds the full file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonFile(kJudge, {"read", path.string()}));
    std::filesystem::remove(path);
    std::vector<std::string> expected = {"version 20 0", "count 6"};
    for (const auto& [tag, content] : blocks) {
        // States the tags expected to be paged on their own here, instead of reading the flag from
        // the file, so a wrong flag shows up as a difference.
        const bool paged = tag == "META" || tag == "FONT" || tag == "GLYF" || tag == "LUTL";
        size_t at = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i].first == tag) {
                // Finds the entry by the block's position in the list, as the directory keeps the
                // order of adding: PSET, at index 3, has its entry at 71.
                at = 20 + 17 * i;
            }
        }
        // The size is taken from the directory because the stored length of a compressed block is
        // not known beforehand; the content itself is compared in full as hex.
        expected.push_back("block " + tag + (paged ? " 1 " : " 0 ") + std::to_string(Get32(file, at + 9)) +
                           " crc=ok " + Hex(content));
        if (tag == "META") {
            for (const char* section : {"initial", "current"}) {
                expected.push_back(std::string("ini META [") + section + "] metaversion=1");
                expected.push_back(std::string("ini META [") + section +
                                   "] qmversion=" + Utf16ToUtf8(TQuillmoorProjectMeta::VersionText()));
                // The expected value is read from the same meta object that was saved above, so
                // the test needs no fixed text for it.
                expected.push_back(std::string("ini META [") + section + "] saved=" +
                                   Utf16ToUtf8(meta.Data().ReadString(AsciiToUtf16(section), u"saved", u"")));
            }
        }
        if (tag == "XPRT") {
            expected.push_back("ini XPRT [options.ttf] hinting=2");
            expected.push_back("ini XPRT [options] FileName=Ünïcode name");
        }
    }
    EXPECT_EQ(lines, expected);
}

TEST(TQuillmoorProjectFileOracleTest, WeReadTheJudgesFiles) {
    const std::filesystem::path path = std::filesystem::path(QM_TEST_BINARY_DIR) / "qmp_judge_write.qmp";
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        // QQQQ and ABCD are tags used nowhere else in these tests, one plain and one paged, so
        // both kinds of block are also read under unfamiliar tags.
        const std::vector<std::tuple<std::string, bool, Bytes>> blocks = {
            {"FONT", true, RandomBytes(700000 + 1000 * seed, seed)},
            {"QQQQ", false, RandomBytes(50, seed)},
            {"LUTL", true, TextBytes(std::string(30000, 'L'))},
            {"XPRT", false, TextBytes("[options]")},
            {"ABCD", true, RandomBytes(12000, seed + 10)}};
        std::string input;
        for (const auto& [tag, paged, content] : blocks) {
            // The judge receives one line of text per block, with tag, paged flag and content as
            // hex, which keeps arbitrary bytes clear of line breaks.
            input += "block " + tag + (paged ? " 1 " : " 0 ") + Hex(content) + "\n";
        }
        testing::RunPythonFile(kJudge, {"write", path.string(), std::to_string(seed)}, input);
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function instead of reading the file.
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TReadResult read = ReadContainer(file, {"FONT", "QQQQ", "LUTL", "XPRT", "ABCD"});
        EXPECT_TRUE(read.Ok);
        EXPECT_TRUE(read.Warnings.empty());
        for (const auto& [tag, paged, content] : blocks) {
            // at() throws for a tag that was not read, so a missing block cannot pass as an empty
            // one.
            EXPECT_EQ(read.Streams.at(tag), content) << tag;
        }
    }
    std::filesystem::remove(path);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
