// The WOFF writer's containers, byte by byte where the format leaves a choice, and the reader's answers
// to damaged and hostile files: each refused with EWOFFException naming what broke, nothing decoded
// beyond what the directory announces.
#include "fontio/woff2_glyf_transform.h"
#include "fontio/woff_data_types.h"
#include "fontio/woff_reader.h"
#include "fontio/woff_writer.h"

#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Builds a small TrueType font with a Python script, saves it as WOFF or WOFF2 through the
// exporter, and checks the bytes written and the importer's reading of them. For WOFF2, the file
// can be split into header, directory and compressed rest, a directory field changed and the file
// put together again, so a refusal can be tied to one lie. Further tests feed glyf transforms
// assembled by hand straight to the rebuild step, with no container around them. Refusals are
// compared by message, so rewording an exception in the reader or writer breaks tests here.
// Fixture tests share one exporter, and its transformed glyf can be inspected only after a WOFF2
// save has made it.
std::filesystem::path FixtureScript() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "support" / "woff_fixture_font.py";
}

// One WOFF2 directory entry as read back.
struct TWOFF2Entry {
    // The low six bits are the known-tag index, with 63 meaning that a four-byte tag follows; the
    // top two are the transform version. For example 202 = 3 * 64 + 10 is glyf, version 3.
    uint8_t Flags = 0;
    uint32_t Tag = 0;
    uint32_t OrigLength = 0;
    // The value -1 says that the entry has no transformLength. Zero cannot say so, because a
    // transformed loca carries a real transformLength of 0.
    int64_t TransformLength = -1;
};

// A WOFF2 file taken apart: header bytes, directory, the rest (compressed data and padding).
struct TWOFF2Parts {
    std::vector<uint8_t> Header;
    std::vector<TWOFF2Entry> Entries;
    // Kept as raw bytes and never decompressed, so a changed directory entry meets the compressed
    // data it no longer describes.
    std::vector<uint8_t> Rest;

    // Meant for well-formed files: the 48 header bytes must be there, and the directory is walked
    // by the numTables field at offset 12. Entries vary in length, so the start of the compressed
    // data is known only once the last entry has been read.
    static TWOFF2Parts Parse(const std::vector<uint8_t>& aFile) {
        TWOFF2Parts parts;
        parts.Header.assign(aFile.begin(), aFile.begin() + kWOFF2HeaderSize);
        TBytesStream in(aFile);
        in.SetPosition(kWOFF2HeaderSize);
        const uint16_t count = LoadBigEndian<uint16_t>(aFile.data() + 12);
        for (int i = 0; i < count; ++i) {
            TWOFF2Entry e;
            e.Flags = ReadUInt8(in);
            const int index = e.Flags & 63;
            e.Tag = index == 63 ? StreamReadULongBigEndian(in) : TagTextToNumber(GetWOFF2KnownTag(index));
            e.OrigLength = StreamReadUIntBase128(in);
            const std::u16string tag = TagNumberToText(e.Tag);
            const int version = e.Flags >> 6;
            // The version bits mean opposite things by table: for glyf and loca, 3 is the plain
            // form, while for hmtx it is 0. The second length is in the file only for a
            // transformed table; a wrong choice here would shift the reading of the entries that
            // follow.
            if (((tag == u"glyf" || tag == u"loca") && version != 3) || (tag == u"hmtx" && version != 0)) {
                e.TransformLength = StreamReadUIntBase128(in);
            }
            parts.Entries.push_back(e);
        }
        parts.Rest.assign(aFile.begin() + in.Position(), aFile.end());
        return parts;
    }
    // Inverse of Parse for unchanged parts. The header goes out as it was read, so Length and
    // totalCompressedSize keep their old values even when an edited length takes more or fewer
    // base-128 bytes.
    std::vector<uint8_t> Bytes() const {
        TMemoryStream out;
        out.WriteBuffer(Header.data(), static_cast<int64_t>(Header.size()));
        for (const TWOFF2Entry& e : Entries) {
            WriteUInt8(out, e.Flags);
            if ((e.Flags & 63) == 63) {
                StreamWriteULongBigEndian(out, e.Tag);
            }
            StreamWriteUIntBase128(out, e.OrigLength);
            // Presence follows TransformLength alone, not the version bits, so a test that changes
            // the version in Flags must also set or clear this field to keep the entry readable.
            if (e.TransformLength >= 0) {
                StreamWriteUIntBase128(out, static_cast<uint32_t>(e.TransformLength));
            }
        }
        out.WriteBuffer(Rest.data(), static_cast<int64_t>(Rest.size()));
        return out.ToBytes();
    }
    // Returns a reference into Entries so that tests can edit the entry in place. A tag that is
    // missing raises, which fails the test rather than editing nothing.
    TWOFF2Entry& Entry(std::u16string_view aTag) {
        for (TWOFF2Entry& e : Entries) {
            if (TagNumberToText(e.Tag) == aTag) {
                return e;
            }
        }
        throw std::runtime_error("no such table");
    }
};

class WOFFTest : public qm::testing::TTempFolderTest {
protected:
    void SetUp() override {
        // The base class goes first because fRoot, used for the fixture's path, belongs to it.
        TTempFolderTest::SetUp();
        fFixture = (fRoot / "fixture.ttf").string();
        qm::testing::RunPythonFile(FixtureScript(), {fFixture});
        fWriter.LoadTTFFromFile(Utf8ToUtf16(fFixture));
    }
    // Any version but 1 gives WOFF2. Each call saves through the same exporter, so a WOFF2 save
    // also replaces what TransformedGlyf returns.
    std::vector<uint8_t> Woff(int aVersion) {
        TMemoryStream out;
        if (aVersion == 1) {
            fWriter.SaveWOFFToStreamWoff(out);
        } else {
            fWriter.SaveWOFFToStreamWoff2(out);
        }
        return out.ToBytes();
    }
    // Gives the refusal's message, or "(read)" when the file loads, which matches no expected
    // refusal. Only EWOFFException is caught: any other exception escapes and fails the test, so
    // damage has to be reported by the reader itself.
    static std::string ReadError(const std::vector<uint8_t>& aFile) {
        TBytesStream in(aFile);
        TWOFFImporter reader;
        try {
            reader.LoadWOFFFromStream(in);
        } catch (const EWOFFException& e) {
            return e.what();
        }
        return "(read)";
    }

    std::string fFixture;
    TWOFFExporter fWriter;
};

TEST_F(WOFFTest, WOFF1KeepsTheDirectoryOrderAndStoresWhatZlibCannotShrink) {
    const std::vector<uint8_t> file = Woff(1);
    ASSERT_EQ(LoadBigEndian<uint32_t>(file.data()), kWOFF1Signature);
    const TWOFF1Header header = ReadWOFF1Header(file.data() + 4);
    EXPECT_EQ(header.Length, file.size());
    EXPECT_EQ(header.majorVersion, 1);
    EXPECT_EQ(header.minorVersion, 32768);
    TSimpleTrueTypeFont source;
    source.LoadFromFile(Utf8ToUtf16(fFixture));
    EXPECT_EQ(header.totalSfntSize, source.Size());
    ASSERT_EQ(header.numTables, source.Tables().Count());
    for (int i = 0; i < header.numTables; ++i) {
        // A WOFF 1.0 entry is five big-endian 32-bit numbers: tag at 0, offset at 4, compLength at
        // 8, origLength at 12 and the original checksum at 16. The loop pairs entry i with source
        // table i, which is what proves that the order is kept.
        const uint8_t* e = file.data() + kWOFF1HeaderSize + kWOFF1TableEntrySize * i;
        const TTrueTypeTableInfo& table = *source.Tables().Items(i);
        EXPECT_EQ(LoadBigEndian<uint32_t>(e), table.Entry.Tag) << i;
        EXPECT_EQ(LoadBigEndian<uint32_t>(e + 4) % 4, 0u);
        EXPECT_EQ(LoadBigEndian<uint32_t>(e + 12), table.Entry.Length);
        EXPECT_EQ(LoadBigEndian<uint32_t>(e + 16), table.Entry.CheckSum);
        if (TagNumberToText(table.Entry.Tag) == u"zzzz") {
            // Four bytes: zlib's six of its own make it longer, so the table is stored as it is.
            EXPECT_EQ(LoadBigEndian<uint32_t>(e + 8), 4u);
            const uint32_t at = LoadBigEndian<uint32_t>(e + 4);
            EXPECT_EQ(std::vector<uint8_t>(file.begin() + at, file.begin() + at + 4),
                      (std::vector<uint8_t>{1, 2, 3, 4}));
        }
    }
}

TEST_F(WOFFTest, WOFF2ListsTagsInOrderWithKnownIndexesPrivateTagsAndTheGlyfTransform) {
    const std::vector<uint8_t> file = Woff(2);
    const TWOFF2Header header = ReadWOFF2Header(file.data() + 4);
    EXPECT_EQ(header.Length, file.size());
    EXPECT_EQ(file.size() % 4, 0u);
    EXPECT_EQ(header.majorVersion, 1);
    EXPECT_EQ(header.minorVersion, 32768);
    TWOFF2Parts parts = TWOFF2Parts::Parse(file);
    // Strictly less, so a duplicate tag fails as well as a wrong order. Tags compare as big-endian
    // numbers, which puts OS/2 before cmap because capitals come before small letters.
    for (size_t i = 1; i < parts.Entries.size(); ++i) {
        EXPECT_LT(parts.Entries[i - 1].Tag, parts.Entries[i].Tag);
    }
    EXPECT_EQ(parts.Entry(u"cmap").Flags, 0);
    EXPECT_EQ(parts.Entry(u"OS/2").Flags, 6);
    EXPECT_EQ(parts.Entry(u"zzzz").Flags, 63);
    // Index 10 with version bits 0 means that the transform was applied; the plain form would be
    // 10 + 192 = 202. The same holds for loca, whose transformed length is 0 because its offsets
    // are rebuilt along with glyf.
    EXPECT_EQ(parts.Entry(u"glyf").Flags, 10);
    EXPECT_EQ(parts.Entry(u"loca").Flags, 11);
    EXPECT_EQ(parts.Entry(u"loca").TransformLength, 0);
    EXPECT_EQ(parts.Entry(u"glyf").TransformLength, fWriter.TransformedGlyf().Size());
    // The brotli stream's window: a first bit 1 and three bits 7 give 2^24 bytes (window 30 is outside RFC
    // 7932: browsers and woff2_decompress refuse it).
    EXPECT_EQ(parts.Rest[0] & 0x0F, 0x0F);
    // Saved again, the transform is made afresh: the same file.
    EXPECT_EQ(Woff(2), file);
}

// The streams follow the 36-byte header without gaps, in the order of their sizes: contour counts,
// point counts, flags, glyph data, composites, boxes, instructions. A stream is therefore found by
// adding up the sizes before it, and one wrong size would misplace those after it.
TEST_F(WOFFTest, TheTransformEncodesTripletsBoxesAndTheBitmapOfNineGlyphs) {
    // Run for its side effect: the save fills the transform that is read next.
    Woff(2);
    TMemoryStream& t = fWriter.TransformedGlyf();
    const uint8_t* h = t.Memory();
    EXPECT_EQ(LoadBigEndian<uint16_t>(h + 2), 0); // no overlap bitmap
    EXPECT_EQ(LoadBigEndian<uint16_t>(h + 4), 9); // glyphs
    EXPECT_EQ(LoadBigEndian<uint16_t>(h + 6), 0); // short loca
    uint32_t sizes[7];
    for (int k = 0; k < 7; ++k) {
        sizes[k] = LoadBigEndian<uint32_t>(h + 8 + 4 * k);
    }
    const uint8_t* contours = h + kWOFF2GlyfHeaderSize;
    // One signed count per glyph: 0 is an empty glyph and -1 a composite. Nine counts of two bytes
    // make the 18 bytes expected of the first stream.
    const std::vector<int16_t> counts = {1, 0, 1, 1, -1, 0, 1, 1, 1};
    ASSERT_EQ(sizes[0], 18u);
    for (size_t i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(LoadBigEndian<int16_t>(contours + 2 * i), counts[i]) << i;
    }
    const uint8_t* flags = contours + sizes[0] + sizes[1];
    const uint8_t* glyphData = flags + sizes[2];
    // .notdef and A: four points each from (50, 0); B starts at 0,0: triplet 0 and a data byte 0.
    EXPECT_EQ(flags[8], 0);
    // The bitmap is padded to whole 32-bit words, so nine glyphs take 4 bytes. Bits run from the
    // highest down: glyph 4 is 0x80 >> 4 = 0x08 and glyph 6 is 0x80 >> 6 = 0x02. Their 8-byte
    // boxes follow in glyph order, so E's box starts after the bitmap and C's box.
    const uint8_t* bitmap = glyphData + sizes[3] + sizes[4];
    // C (composite) and E (stored box wider than its points) carry boxes; glyph 8 would be bit 7 of byte 1.
    EXPECT_EQ(sizes[5], 4u + 2 * 8u);
    EXPECT_EQ(bitmap[0], 0x80 >> 4 | 0x80 >> 6);
    EXPECT_EQ(bitmap[1], 0);
    EXPECT_EQ(LoadBigEndian<int16_t>(bitmap + 4 + 8), -100); // E's xMin
    // An off-curve point adds 128 to its flag: .notdef's third point is the only one.
    EXPECT_EQ(flags[0] & 0x80, 0);
    EXPECT_EQ(flags[2] & 0x80, 0x80);
}

// The 42 bytes are the 36-byte header, one 2-byte contour count and a 4-byte box bitmap, against 4
// bytes for the plain glyf and loca together.
TEST_F(WOFFTest, ATransformLargerThanGlyfAndLocaIsNotUsed) {
    // A font of one empty glyph: glyf 0 bytes, loca 4; the transform takes 42.
    const std::string script = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib.tables._g_l_y_f import Glyph
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder([".notdef"])
fb.setupCharacterMap({})
fb.setupGlyf({".notdef": Glyph()})
fb.setupHorizontalMetrics({".notdef": (500, 0)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Empty", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost()
fb.save(sys.argv[1])
)PY";
    const std::string path = (fRoot / "empty.ttf").string();
    qm::testing::RunPythonScript(script, {path});
    TWOFFExporter writer;
    writer.LoadTTFFromFile(Utf8ToUtf16(path));
    TMemoryStream out;
    writer.SaveWOFFToStreamWoff2(out);
    TWOFF2Parts parts = TWOFF2Parts::Parse(out.ToBytes());
    // Adding 192 sets both version bits, which is version 3, the plain form. glyf and loca must
    // switch together, since the reader refuses a pair with only one transformed.
    EXPECT_EQ(parts.Entry(u"glyf").Flags, 10 + 192);
    EXPECT_EQ(parts.Entry(u"loca").Flags, 11 + 192);
    EXPECT_EQ(parts.Entry(u"glyf").TransformLength, -1);
    // Read back, tables stored as they are stay so: nothing is rebuilt.
    out.SetPosition(0);
    TWOFFImporter reader;
    reader.LoadWOFFFromStream(out);
    TSimpleTrueTypeFont source;
    source.LoadFromFile(Utf8ToUtf16(path));
    for (const char16_t* tag : {u"glyf", u"loca"}) {
        EXPECT_EQ(reader.FontLight().Tables().GetTableByTag(tag)->Stream().ToBytes(),
                  source.Tables().GetTableByTag(tag)->Stream().ToBytes());
    }
}

// An sfnt of the given tables, each of the given bytes.
std::vector<uint8_t> RawFont(const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& aTables) {
    // Tables are written in the order given and nothing is added, so a caller can leave out or
    // shorten a required table. The header's table count has to agree with the tables created in
    // the loop.
    TSimpleTrueTypeFont font;
    const uint8_t version[4] = {0, 1, 0, 0};
    font.SetHeaderFields(version, static_cast<uint16_t>(aTables.size()));
    for (const auto& [tag, bytes] : aTables) {
        TTrueTypeTableInfo& table = TTrueTypeTableInfo::Create(font.Tables());
        table.Entry.Tag = TagTextToNumber(tag);
        table.Stream().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    TMemoryStream out;
    font.SaveToStream(out);
    return out.ToBytes();
}

TEST(WOFFWriterTest, FontsWithoutAValidHeadOrLocaAreRefused) {
    // A head table is 54 bytes, and byte 51 is the low byte of indexToLocFormat. In maxp, byte 5
    // is the low byte of numGlyphs.
    std::vector<uint8_t> head(54, 0);
    head[51] = 1; // long loca
    std::vector<uint8_t> maxp(6, 0);
    maxp[5] = 3; // three glyphs: loca needs 16 bytes
    struct TCase {
        std::vector<std::pair<std::u16string, std::vector<uint8_t>>> Tables;
        int Version;
        const char* Error;
    };
    // The 53-byte head is one byte short. In the last case three glyphs need four offsets, so a
    // long loca takes 4 * 4 = 16 bytes and the 12 given hold only three.
    const TCase cases[] = {
        {{{u"name", {1, 2, 3, 4}}}, 1, "Input font does not contain a (valid) HEAD table"},
        {{{u"head", std::vector<uint8_t>(53, 0)}}, 2, "Input font does not contain a (valid) HEAD table"},
        {{{u"head", head}, {u"maxp", maxp}, {u"glyf", {}}, {u"loca", std::vector<uint8_t>(12, 0)}},
         2,
         "Input font does not contain a (valid) loca table"},
    };
    for (const TCase& c : cases) {
        TBytesStream in(RawFont(c.Tables));
        TWOFFExporter writer;
        writer.LoadTTFFromStream(in);
        TMemoryStream out;
        try {
            if (c.Version == 1) {
                writer.SaveWOFFToStreamWoff(out);
            } else {
                writer.SaveWOFFToStreamWoff2(out);
            }
            ADD_FAILURE() << "saved " << c.Error;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.Error);
        }
    }
}

// Abort is called once, before either save, and both saves must raise: the first does not use up
// the request. The files are looked for afterwards because a partly written one must not remain
// either.
TEST_F(WOFFTest, AbortedSavesRaiseAndLeaveNoFile) {
    fWriter.Abort();
    const std::filesystem::path target = fRoot / "aborted.woff2";
    EXPECT_THROW(fWriter.SaveWOFFToFileWoff2(Utf8ToUtf16(target.string())), EWOFFExportAborted);
    EXPECT_THROW(fWriter.SaveWOFFToFileWoff(Utf8ToUtf16((fRoot / "aborted.woff").string())),
                 EWOFFExportAborted);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(fRoot / "aborted.woff"));
}

TEST_F(WOFFTest, IsWOFFFileLooksAtTheSignatureOfFilesOfAHundredBytes) {
    const auto write = [&](const char* name, std::vector<uint8_t> bytes) {
        const std::filesystem::path path = fRoot / name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the path is handed to IsWOFFFile.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Utf8ToUtf16(path.string());
    };
    EXPECT_TRUE(IsWOFFFile(write("a.woff2", Woff(2))));
    EXPECT_TRUE(IsWOFFFile(write("a.woff", Woff(1))));
    std::vector<uint8_t> shortFile = Woff(2);
    // The signature is still intact here; the size of 99 bytes alone makes the answer false. A
    // missing file must also answer false rather than raise.
    shortFile.resize(99);
    EXPECT_FALSE(IsWOFFFile(write("short.woff2", shortFile)));
    EXPECT_FALSE(IsWOFFFile(Utf8ToUtf16(fFixture)));
    EXPECT_FALSE(IsWOFFFile(Utf8ToUtf16((fRoot / "missing.woff").string())));
}

TEST_F(WOFFTest, HeadersThatAreNoWebFontOrACollectionAreRefused) {
    std::vector<uint8_t> otto = Woff(2);
    std::memcpy(otto.data(), "OTTO", 4);
    EXPECT_EQ(ReadError(otto), "Not a valid WOFF file");
    // The signature is right, so this gets past the first check and fails on the length of the
    // header.
    EXPECT_EQ(ReadError({'w', 'O', 'F', '2', 0, 0}),
              "Not a valid WOFF file: the file ends inside the 48-byte WOFF2 header");
    // The flavor field lies at offset 4. The collection tag has to be recognised in both byte
    // orders.
    for (const char* flavor : {"ttcf", "fctt"}) {
        std::vector<uint8_t> collection = Woff(2);
        std::memcpy(collection.data() + 4, flavor, 4);
        EXPECT_EQ(ReadError(collection), "WOFF2 collections not supported");
    }
}

TEST_F(WOFFTest, WOFF1TablesOutsideTheFileOrInflatingToAnotherSizeAreRefused) {
    const std::vector<uint8_t> file = Woff(1);
    const TWOFF1Header header = ReadWOFF1Header(file.data() + 4);
    // The entry of a compressed table (the name table is one).
    int nameEntry = -1;
    for (int i = 0; i < header.numTables; ++i) {
        const uint8_t* e = file.data() + kWOFF1HeaderSize + kWOFF1TableEntrySize * i;
        if (TagNumberToText(LoadBigEndian<uint32_t>(e)) == u"name") {
            nameEntry = kWOFF1HeaderSize + kWOFF1TableEntrySize * i;
        }
    }
    ASSERT_GE(nameEntry, 0);
    // Guards the cases below, which need a table that really is compressed: they change origLength
    // and expect inflation to come out at another size.
    ASSERT_LT(LoadBigEndian<uint32_t>(file.data() + nameEntry + 8),
              LoadBigEndian<uint32_t>(file.data() + nameEntry + 12));
    struct TCase {
        int Field;
        uint32_t Value;
        const char* Error;
    };
    // In the first case offset 0xFFFFFFF0 plus any compLength of 16 or more wraps round in 32 bits
    // and would look like a place inside the file. The others claim far too much, one byte too
    // much and one byte too little, so the inflated size must match exactly.
    const TCase cases[] = {
        {4, 0xFFFFFFF0u, "WOFF table 'name': offset 4294967280 and compLength"},
        {12, 100000000u, "Compressed size does not match decompressed size"},
        {12, LoadBigEndian<uint32_t>(file.data() + nameEntry + 12) + 1,
         "Compressed size does not match decompressed size"},
        {12, LoadBigEndian<uint32_t>(file.data() + nameEntry + 12) - 1,
         "Compressed size does not match decompressed size"},
    };
    for (const TCase& c : cases) {
        std::vector<uint8_t> damaged = file;
        StoreBigEndian<uint32_t>(damaged.data() + nameEntry + c.Field, c.Value);
        EXPECT_EQ(ReadError(damaged).rfind(c.Error, 0), 0u) << ReadError(damaged);
    }
    std::vector<uint8_t> many = file;
    // Offset 12 is numTables. At 20 bytes an entry, 60000 entries would need 1,200,000 bytes of
    // directory.
    StoreBigEndian<uint16_t>(many.data() + 12, 60000);
    EXPECT_EQ(ReadError(many).rfind("WOFF table directory: numTables 60000", 0), 0u);
}

TEST_F(WOFFTest, WOFF2DataIsDecodedToTheDirectorysTotalOnly) {
    const std::vector<uint8_t> file = Woff(2);
    TWOFF2Parts parts = TWOFF2Parts::Parse(file);
    {
        TWOFF2Parts fewer = parts;
        // zzzz is not transformed, so its OrigLength counts towards the decoded total. One less
        // leaves the stream a byte too long; one more, in the next block, leaves it a byte too
        // short.
        fewer.Entry(u"zzzz").OrigLength -= 1;
        EXPECT_EQ(
            ReadError(fewer.Bytes()).rfind("WOFF2: the brotli stream holds more than the directory's", 0),
            0u);
    }
    {
        TWOFF2Parts more = parts;
        more.Entry(u"zzzz").OrigLength += 1;
        EXPECT_EQ(ReadError(more.Bytes()), "Compressed size does not match decompressed size");
    }
    {
        TWOFF2Parts huge = parts;
        // 600 << 20 is 629,145,600 bytes. The message expected is the directory's, so the claim is
        // refused on the announced sizes and not after decoding.
        huge.Entry(u"zzzz").OrigLength = 600u << 20;
        EXPECT_EQ(ReadError(huge.Bytes()).rfind("WOFF2 table directory: the tables'", 0), 0u);
    }
    {
        std::vector<uint8_t> beyond = file;
        // Offset 20 is totalCompressedSize. The whole file's size cannot fit there, because the
        // header and directory come before the compressed data.
        StoreBigEndian<uint32_t>(beyond.data() + 20, static_cast<uint32_t>(file.size()));
        EXPECT_EQ(ReadError(beyond).rfind("WOFF2 totalCompressedSize", 0), 0u);
        std::vector<uint8_t> cut(file.begin(), file.begin() + kWOFF2HeaderSize + 3);
        EXPECT_EQ(ReadError(cut).rfind("WOFF2 table directory: the file ends inside entry", 0), 0u);
    }
    {
        // glyf transformed, loca stored as it is (and empty, so the data still add up).
        TWOFF2Parts mixed = parts;
        mixed.Entry(u"loca").Flags = 11 + 192;
        mixed.Entry(u"loca").OrigLength = 0;
        // Clearing the length keeps Bytes from writing it, as the plain form has none. The
        // directory thus stays readable and the refusal comes from the mismatched pair.
        mixed.Entry(u"loca").TransformLength = -1;
        EXPECT_EQ(ReadError(mixed.Bytes()), "Invalid transformed table combination");
    }
}

// fontTools' WOFF2 of the fixture with hmtx transformed, and copies whose hmtx flags byte is replaced:
// ARGV[2:] are pairs of output file and flags value.
constexpr const char* kHmtxVariants = R"PY(
import struct, sys, brotli
from fontTools.ttLib import woff2
from fontTools.ttLib.woff2 import woff2KnownTags
woff2.compress(sys.argv[1], sys.argv[2], transform_tables={"glyf", "loca", "hmtx"})
data = open(sys.argv[2], "rb").read()
def base128(b, i):
    v = 0
    while True:
        v = (v << 7) | (b[i] & 0x7F)
        i += 1
        if not b[i - 1] & 0x80:
            return v, i
n = struct.unpack(">H", data[12:14])[0]
i, at, hmtx = 48, 0, None
for _ in range(n):
    flags = data[i]; i += 1
    tag = woff2KnownTags[flags & 63] if flags & 63 != 63 else data[i:i + 4].decode()
    if flags & 63 == 63:
        i += 4
    length, i = base128(data, i)
    version = flags >> 6
    if (tag in ("glyf", "loca") and version != 3) or (tag == "hmtx" and version != 0):
        length, i = base128(data, i)
    if tag == "hmtx":
        hmtx = at
    at += length
assert hmtx is not None
stream = bytearray(brotli.decompress(data[i:i + struct.unpack(">I", data[20:24])[0]]))
for out, value in zip(sys.argv[3::2], sys.argv[4::2]):
    stream[hmtx] = int(value)
    packed = brotli.compress(bytes(stream))
    body = data[:i] + packed + b"\0" * (-len(packed) % 4)
    body = body[:8] + struct.pack(">I", len(body)) + body[12:20] + struct.pack(">I", len(packed)) + body[24:]
    open(out, "wb").write(body)
)PY";

TEST_F(WOFFTest, ATransformedHmtxIsRebuiltFromTheGlyphsXMinAndBadFlagsAreRefused) {
    const std::string good = (fRoot / "hmtx.woff2").string();
    const std::string noLsbs = (fRoot / "none.woff2").string();
    const std::string reserved = (fRoot / "reserved.woff2").string();
    // The script recompresses the data and corrects Length and totalCompressedSize, so the copies
    // are damaged in the flags byte alone. Flags 0 claims a transform that leaves out neither
    // array of side bearings; 7 sets a reserved bit besides the two defined ones.
    qm::testing::RunPythonScript(kHmtxVariants, {fFixture, good, noLsbs, "0", reserved, "7"});
    TSimpleTrueTypeFont source;
    source.LoadFromFile(Utf8ToUtf16(fFixture));
    TWOFFImporter reader;
    reader.LoadWOFFFromFile(Utf8ToUtf16(good));
    // Equality with the source proves the rebuilt side bearings, since the good file leaves them
    // out and they have to come from the glyphs' xMin values.
    EXPECT_EQ(reader.FontLight().Tables().GetTableByTag(u"hmtx")->Stream().ToBytes(),
              source.Tables().GetTableByTag(u"hmtx")->Stream().ToBytes());
    for (const std::string& bad : {noLsbs, reserved}) {
        TWOFFImporter refusing;
        try {
            refusing.LoadWOFFFromFile(Utf8ToUtf16(bad));
            ADD_FAILURE() << bad;
        } catch (const EWOFFException& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Transformed hmtx: invalid flags", 0), 0u) << e.what();
        }
    }
}

TEST_F(WOFFTest, WOFF2SfntGetsChecksumsAndWOFF1SfntKeepsThem) {
    TSimpleTrueTypeFont source;
    source.LoadFromFile(Utf8ToUtf16(fFixture));
    for (int version : {1, 2}) {
        TBytesStream in(Woff(version));
        TWOFFImporter reader;
        reader.LoadWOFFFromStream(in);
        TMemoryStream sfnt;
        reader.SaveTTFToStream(sfnt);
        sfnt.SetPosition(0);
        TSimpleTrueTypeFont back;
        back.LoadFromStream(sfnt);
        for (TTrueTypeTableInfo* table : back.Tables()) {
            std::vector<uint8_t> bytes = table->Stream().ToBytes();
            if (table->Tag() == u"head") {
                // Bytes 8 to 11 of head are checkSumAdjustment. The directory's checksum for head
                // is defined with this field at zero, so it has to be cleared before comparing.
                std::fill_n(bytes.begin() + 8, 4, 0);
            }
            TBytesStream padded(bytes);
            // Checksums add up 32-bit words, so the length is rounded up: a head of 54 bytes is
            // summed as 56.
            padded.SetSize((padded.Size() + 3) / 4 * 4);
            EXPECT_EQ(table->Entry.CheckSum, CalcStreamChecksum(padded, 0, padded.Size()))
                << version << " " << Utf16ToUtf8(table->Tag());
        }
        // WOFF 1.0 carries head as the source held it, its adjustment made for the source's layout.
        if (version == 2) {
            // The adjustment is this constant minus the sum of the font with the field at zero.
            // With the field filled in, the whole file therefore sums to the constant, modulo
            // 2^32.
            EXPECT_EQ(CalcStreamChecksum(sfnt, 0, sfnt.Size()), 0xB1B0AFBAu);
        }
    }
}

// A transformed glyf made by hand: the header, then the streams.
std::vector<uint8_t> TransformedGlyf(uint16_t aOptions, uint16_t aGlyphs, uint16_t aIndexFormat,
                                     const std::vector<std::vector<uint8_t>>& aStreams,
                                     const std::vector<uint8_t>& aTail = {}) {
    // Callers must pass seven streams in header order, empty ones included, because the sizes
    // complete the 36-byte header. The sizes written are true; a test that wants a false one
    // patches it afterwards. The tail is for the overlap bitmap, which has no size field of its
    // own.
    std::vector<uint8_t> out;
    AppendBigEndian<uint16_t>(out, 0);
    AppendBigEndian<uint16_t>(out, aOptions);
    AppendBigEndian<uint16_t>(out, aGlyphs);
    AppendBigEndian<uint16_t>(out, aIndexFormat);
    for (const auto& s : aStreams) {
        AppendBigEndian<uint32_t>(out, static_cast<uint32_t>(s.size()));
    }
    for (const auto& s : aStreams) {
        out.insert(out.end(), s.begin(), s.end());
    }
    out.insert(out.end(), aTail.begin(), aTail.end());
    return out;
}

// Catches only the reader's own exception, so a crash or a library error is not taken for a
// refusal. "(rebuilt)" means that the damage went unnoticed.
std::string RebuildError(const std::vector<uint8_t>& aTransformed) {
    try {
        RebuildGlyfRecords(aTransformed);
    } catch (const EWOFFException& e) {
        return e.what();
    }
    return "(rebuilt)";
}

TEST(WOFF2GlyfRebuildTest, DamagedTransformsAreRefusedByName) {
    const std::vector<uint8_t> bitmap0 = {0, 0, 0, 0};
    const std::vector<uint8_t> bitmapSet = {0x80, 0, 0, 0};
    const std::vector<uint8_t> box = {0, 0, 0, 0, 0, 1, 0, 1};
    // A composite of one component record (flags 0x0002, glyph 0, byte arguments).
    const std::vector<uint8_t> component = {0, 2, 0, 0, 0, 0};
    std::vector<uint8_t> withBox = bitmapSet;
    withBox.insert(withBox.end(), box.begin(), box.end());
    // 0xFFFE is -2, and the only negative count with a meaning is -1 for a composite.
    EXPECT_EQ(RebuildError(TransformedGlyf(0, 1, 0, {{0xFF, 0xFE}, {}, {}, {}, {}, bitmap0, {}})),
              "Invalid nContour value");
    EXPECT_EQ(RebuildError(TransformedGlyf(0, 1, 0, {{0xFF, 0xFF}, {}, {}, {}, component, bitmap0, {}})),
              "Bounding Box required for composite glyphs");
    // Flags 0x0022 announce another component after this one, and even the first lacks its two
    // argument bytes. The box is supplied so that the missing-box refusal does not come first.
    EXPECT_EQ(
        RebuildError(TransformedGlyf(0, 1, 0, {{0xFF, 0xFF}, {}, {}, {}, {0, 0x22, 0, 0}, withBox, {}})),
        "Transformed glyf: the composite stream ends inside glyph 0");
    EXPECT_EQ(RebuildError(TransformedGlyf(0, 2, 0, {{0, 0}, {}, {}, {}, {}, bitmap0, {}})),
              "Transformed glyf: the nContour stream ends inside glyph 1");
    // One contour of three points with only two flags: the third point has none.
    EXPECT_EQ(RebuildError(TransformedGlyf(0, 1, 0, {{0, 1}, {3}, {0, 0}, {0, 0, 0, 0}, {}, bitmap0, {}})),
              "Transformed glyf: the flag stream ends inside glyph 0");
    // 33 glyphs need 33 bits, which round up to two 32-bit words or 8 bytes. The 66 zero bytes are
    // 33 counts of 0, so nothing else is wrong.
    EXPECT_EQ(
        RebuildError(TransformedGlyf(0, 33, 0, {std::vector<uint8_t>(66, 0), {}, {}, {}, {}, bitmap0, {}})),
        "Transformed glyf: bboxStreamSize 4 is smaller than the bbox bitmap of 8 bytes");
    std::vector<uint8_t> tooLong = TransformedGlyf(0, 1, 0, {{0, 1}, {}, {}, {}, {}, bitmap0, {}});
    // Offset 8 + 4 * 3 = 20 holds the fourth size, the glyph stream's. It is patched after
    // assembly because the helper writes true sizes.
    StoreBigEndian<uint32_t>(tooLong.data() + 8 + 4 * 3, 0x7FFFFFFF);
    EXPECT_EQ(RebuildError(tooLong).rfind("Transformed glyf: glyphStreamSize 2147483647 reaches beyond", 0),
              0u);
    EXPECT_EQ(RebuildError({0, 0, 0}),
              "Transformed glyf: the table has 3 bytes, fewer than its 36-byte header");
}

TEST(WOFF2GlyfRebuildTest, OverlapBitmapEmptyBoxesAndPaddingAreRebuilt) {
    // Glyph 0: one contour of one on-curve point at (0, 5), triplet 1 (dy +5); glyph 1: empty with a box
    // that the empty record drops; the overlap bitmap marks glyph 0.
    std::vector<uint8_t> bboxes = {0x40, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4};
    // Option bit 0 announces the overlap bitmap in the tail. In the glyph data, 5 is the point's y
    // step and 0 the instruction length. The box bitmap's 0x40 marks glyph 1 only, so glyph 0's
    // box has to be worked out from its point.
    const std::vector<uint8_t> t =
        TransformedGlyf(1, 2, 0, {{0, 1, 0, 0}, {1}, {1}, {5, 0}, {}, bboxes, {}}, {0x80});
    const TRebuiltGlyf rebuilt = RebuildGlyfRecords(t);
    // Header 10, endPts 2, instructionLength 2, one flag, one y byte: 16 bytes, already a multiple of 4.
    const std::vector<uint8_t> expected = {
        0, 1, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 0, 0x01 | 0x10 | 0x04 | 0x20 | 0x40, 5};
    // The flag byte joins on-curve 0x01, x unchanged 0x10 (so no x byte), one-byte y 0x04,
    // positive y 0x20 and overlap 0x40.
    EXPECT_EQ(rebuilt.Glyf, expected);
    // The short form stores offsets halved: 0, 16 / 2 = 8, and 8 again, since glyph 1 takes no
    // bytes.
    EXPECT_EQ(rebuilt.Loca, (std::vector<uint8_t>{0, 0, 0, 8, 0, 8}));
    // Glyph 1 reports 0, not the 1 of its dropped box.
    EXPECT_EQ(rebuilt.XMins, (std::vector<int16_t>{0, 0}));
}

TEST(WOFF2GlyfRebuildTest, AGlyfTooLongForTheShortLocaIsRefused) {
    // One glyph of 65000 points going 300 units up and right, then back: about 325,000 bytes of glyf.
    const size_t points = 65000;
    // A step of 300 does not fit a one-byte coordinate, so a point costs two bytes for x, two for
    // y and one flag. Alternating on and off the curve keeps flags from repeating, hence 65000 * 5
    // = 325,000. Going back and forth holds the coordinates at 0 and 300, within 16 bits.
    std::vector<uint8_t> flags(points), data;
    for (size_t i = 0; i < points; ++i) {
        // Triplets 84-119 carry 1-768 in two bytes; index 84 + 12 * 1 + 4 * 1 takes 257-512 in x and y,
        // plus 3 for +x +y; odd points are off-curve.
        flags[i] = static_cast<uint8_t>(84 + 12 + 4 + (i % 2 ? 128 : 3));
        data.push_back(300 - 257);
        data.push_back(300 - 257);
    }
    data.push_back(0); // no instructions
    // 253 is the prefix that says a point count follows as a full 16-bit number, needed because
    // 65000 is too large for the shorter forms.
    std::vector<uint8_t> pointCounts = {253};
    AppendBigEndian<uint16_t>(pointCounts, static_cast<uint16_t>(points));
    const std::vector<uint8_t> base =
        TransformedGlyf(0, 1, 0, {{0, 1}, pointCounts, flags, data, {}, {0, 0, 0, 0}, {}});
    EXPECT_EQ(RebuildError(base).rfind("Transformed glyf: the rebuilt glyf table of", 0), 0u)
        << RebuildError(base);
    std::vector<uint8_t> longForm = base;
    // Byte 7 is the low byte of indexFormat. A short loca reaches 65535 * 2 = 131,070 bytes; with
    // long offsets the same streams must rebuild, which shows that only the offset size was at
    // fault.
    longForm[7] = 1;
    const TRebuiltGlyf rebuilt = RebuildGlyfRecords(longForm);
    EXPECT_GT(rebuilt.Glyf.size(), 0x20000u);
    // The second loca entry is the end of the only glyph, so it must equal the table's length,
    // padding included.
    EXPECT_EQ(LoadBigEndian<uint32_t>(rebuilt.Loca.data() + 4), rebuilt.Glyf.size());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
