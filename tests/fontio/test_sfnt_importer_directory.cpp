// The importer's table directory: record offsets, lengths past the end, duplicate tags, the two passes,
// dropped and unknown tables, and the directory itself running past the data.

#include "sfnt_import_test_support.h"

#include "fontcontainer/font_tables.h"
#include "fontcontainer/table_stream.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/exceptions.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/font_table_list.h"
#include "sfnt/metrics_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::fontio_test;

// Lists the tags in the order the font holds its unknown tables, so the tests can compare the
// whole list and notice a table too many.
std::vector<std::string> UnknownTags(const TFontContainer& aFont) {
    std::vector<std::string> tags;
    for (int32_t i = 0; i < aFont.UnknownTables()->Count(); ++i) {
        tags.push_back(std::string(aFont.UnknownTables()->Items(i)->TableTag().Bytes()));
    }
    return tags;
}

TEST(SfntImporterDirectory, OffsetBelow96IsSkippedWithItsOffsetAnd96IsRead) {
    auto imported = ImportFile(SfntFixturePath("offsets_95_96.ttf"));
    // The warnings are fetched once and both counts use that copy. Offset 95 is the last refused
    // value and 96 the first accepted one, and the refused record does not stop the import.
    const std::vector<std::string> warnings = ImportWarnings();
    EXPECT_EQ(CountOf(warnings, "Invalid table offset: 95"), 1);
    EXPECT_EQ(CountOf(warnings, "Invalid table offset: 96"), 0);
    EXPECT_EQ(UnknownTags(*imported->Font), std::vector<std::string>{"zzz2"});
}

TEST(SfntImporterDirectory, FirstOfTwoRecordsOfATagWinsWithOneWarning) {
    auto imported = ImportFile(SfntFixturePath("duplicate_name.ttf"));
    EXPECT_EQ(CountOf(ImportWarnings(), "Duplicate font table: name"), 1);
    TTableName* name = imported->Importer->FontTableName();
    ASSERT_NE(name, nullptr);
    // Name ID 1 is the family name. The two name tables of the fixture are told apart by it, so
    // the text shows which record was used.
    TSingleNameList family;
    name->FillSingleNameList(family, 1, false);
    EXPECT_EQ(Utf16ToUtf8(family.DefaultName()), "First");
}

TEST(SfntImporterDirectory, HmtxBeforeHheaStillGetsNumberOfHMetrics) {
    auto imported = ImportFile(SfntFixturePath("hmtx_before_hhea.ttf"));
    TTableHmtx* hmtx = imported->Importer->FontTableHmtx();
    ASSERT_NE(hmtx, nullptr);
    EXPECT_EQ(hmtx->numberOfHMetrics(), 2);
    ASSERT_EQ(hmtx->Count(), 4);
    // Glyph 3 lies beyond the two full metrics, so it takes the advance width of the last one,
    // while its left side bearing comes from the list behind them. Reading hmtx without the count
    // from hhea could not tell the two parts apart.
    EXPECT_EQ(hmtx->GetHorizontalMetricsWidth(3), 600);
    EXPECT_EQ(hmtx->GetHorizontalMetricsLeftSide(3), 60);
}

TEST(SfntImporterDirectory, SignatureIsDroppedAndAnUnknownTagIsHandedToTheFont) {
    auto imported = ImportFile(SfntFixturePath("zzzz_dsig.ttf"));
    // The signature must be missing in both places: the importer has no such table, and the list
    // of unknown tables below holds zzzz alone.
    EXPECT_EQ(imported->Importer->FontTableByTag(Tag("DSIG")), nullptr);
    EXPECT_EQ(UnknownTags(*imported->Font), std::vector<std::string>{"zzzz"});
    const TTableUnknown* zzzz = imported->Font->UnknownTables()->TableByTag(Tag("zzzz"));
    ASSERT_NE(zzzz, nullptr);
    EXPECT_EQ(zzzz->Stream().Size(), 8);
}

TEST(SfntImporterDirectory, UnknownTablesAreDroppedWhenNotAllowed) {
    // The same fixture gives zzzz to the font in the test before, so the empty list here is the
    // work of the option, which the callback sets on the importer ahead of the import.
    auto imported =
        ImportFile(SfntFixturePath("zzzz_dsig.ttf"), TImportContext::Normal,
                   [](TOpenTypeImporter& aImporter) { aImporter.SetOptionAllowUnknownTables(false); });
    EXPECT_TRUE(UnknownTags(*imported->Font).empty());
}

TEST(SfntImporterDirectory, ALengthPastTheEndIsCutToTheData) {
    auto imported = ImportFile(SfntFixturePath("length_past_end.ttf"));
    const TTableUnknown* zzzz = imported->Font->UnknownTables()->TableByTag(Tag("zzzz"));
    ASSERT_NE(zzzz, nullptr);
    // The record claims more than the data hold, and the table gets the 4 bytes that are there.
    // The import is lenient here, whereas IsValidTrueType, tested below, refuses a record that
    // runs past the end.
    EXPECT_EQ(zzzz->Stream().Size(), 4);
}

TEST(SfntImporterDirectory, MissingRequiredTablesRaiseTheirMessages) {
    struct TCase {
        const char* Fixture;
        const char* Message;
    };
    // These three tables are needed to open a font, so their absence raises instead of giving a
    // warning. The whole message is compared, so each case must name its own table.
    const TCase cases[] = {
        {"no_maxp.ttf", "The font is not valid, as the maxp table is missing."},
        {"no_hhea.ttf", "The font is not valid, as the hhea table is missing."},
        {"no_hmtx.ttf", "The font is not valid, as the hmtx table is missing."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fixture);
        try {
            ImportFile(SfntFixturePath(c.Fixture));
            ADD_FAILURE() << "no exception";
        } catch (const FontException& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
}

TEST(SfntImporterDirectory, AVmtxWithoutVheaIsIgnoredWithAWarningAndTheFontOpens) {
    auto imported = ImportFile(SfntFixturePath("vmtx_no_vhea.ttf"));
    EXPECT_EQ(CountOf(ImportWarnings(), "The vmtx table is ignored, as the vhea table is missing."), 1);
    // Vertical metrics are optional: without vhea the table is left out, while the four glyphs and
    // their horizontal metrics are still read.
    EXPECT_EQ(imported->Importer->FontTableVmtx(), nullptr);
    EXPECT_EQ(imported->Font->Count(), 4);
    EXPECT_EQ(imported->Importer->FontTableHmtx()->GetHorizontalMetricsWidth(1), 600);
}

TEST(SfntImporterDirectory, ALocaTooShortForOneOffsetCountsNoGlyph) {
    auto imported = ImportFile(SfntFixturePath("loca_short.ttf"));
    EXPECT_EQ(CountOf(ImportWarnings(), "numglyphs loca (0) and maxp (4) are different."), 1);
    ASSERT_EQ(imported->Font->Count(), 4);
    // A loca table holds one offset more than there are glyphs, so the count is offsets minus one.
    // With no complete offset it must stop at 0 and not fall to -1. The font still has the 4
    // glyphs maxp announces.
    EXPECT_EQ(imported->Importer->FontTableLoca()->NumGlyphs, 0);
}

TEST(SfntImporterDirectory, LayoutTablesOfAFontWithoutGlyphsAreIgnoredWithAWarning) {
    auto imported = ImportFile(SfntFixturePath("no_glyphs_with_layout.ttf"));
    EXPECT_EQ(
        CountOf(ImportWarnings(),
                "The font has no glyphs (maxp numGlyphs is 0); its GDEF, GSUB and GPOS tables are ignored."),
        1);
    // The font opens empty, and no lookup may be left in the feature set, as there is no glyph it
    // could refer to.
    EXPECT_EQ(imported->Font->Count(), 0);
    EXPECT_EQ(imported->Font->FeatureSet()->Lookups()->Count(), 0);
}

// The offset table of a font of numTables records, each pointing at nothing useful.
std::vector<uint8_t> DirectoryOnly(uint16_t aNumTables, size_t aBytes) {
    // The bytes start as zeros, so records that fit into aBytes are all zero. The size is
    // independent of aNumTables, which lets a test announce more tables than the data can hold. It
    // must be at least the 12 bytes of the offset table.
    std::vector<uint8_t> bytes(aBytes, 0);
    TOffsetTable offsetTable;
    offsetTable.sfntVersion = 0x00010000;
    offsetTable.numTables = aNumTables;
    kOffsetTableLayout.Store(bytes, offsetTable);
    return bytes;
}

TEST(SfntImporterDirectory, ADirectoryPastTheStreamRaisesAndAnEmptyStreamToo) {
    struct TCase {
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    // Two tables need 12 + 2 * 16 = 44 bytes but get 28, and 65535 tables would need 1048572 but
    // get 64. A directory of no tables fits its 12 bytes, so that case gets as far as the missing
    // head table.
    const TCase cases[] = {
        {DirectoryOnly(2, 12 + 16), "The table directory of 2 tables runs past the end of the font data."},
        {DirectoryOnly(0xFFFF, 64),
         "The table directory of 65535 tables runs past the end of the font data."},
        {{}, "Stream is empty!"},
        {DirectoryOnly(0, 12), "The font is not valid, as the head table is missing."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        TImportedFont imported;
        TMemoryStream stream;
        if (!c.Bytes.empty()) {
            stream.WriteBuffer(c.Bytes.data(), static_cast<int64_t>(c.Bytes.size()));
        }
        // Writing leaves the position at the end, and the import starts reading at the current
        // position.
        stream.SetPosition(0);
        try {
            imported.Importer->ImportFromStream(stream);
            ADD_FAILURE() << "no exception";
        } catch (const FontException& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        // A failed import must end the update it began on the font; otherwise the font would stay
        // in its updating state after the exception.
        EXPECT_FALSE(imported.Font->IsUpdating());
    }
}

// A collection whose first member's directory is itself a collection header.
std::vector<uint8_t> CollectionInCollection() {
    // A complete header of 16 bytes: the tag, version 1.0, one font, and the offset 16, which
    // points right behind this header to where the second one stands.
    std::vector<uint8_t> bytes = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
    bytes.insert(bytes.end(), bytes.begin(), bytes.end());
    bytes.resize(64, 0);
    return bytes;
}

// Files that hold no sfnt font of their own, and fonts of bitmaps without outlines, are refused with what
// they are, not with a table the directory seemed to lack.
TEST(SfntImporterDirectory, WebFontsCollectionsAndBitmapOnlyFontsAreRefusedByWhatTheyAre) {
    const std::string bitmapsOnly =
        " and no outlines (glyf, CFF or CFF2 table); a font of bitmaps only cannot be opened.";
    const std::string decompress = ", not a single TrueType or OpenType font; decompress it to a TrueType or "
                                   "OpenType font first.";
    // A case takes its data from the fixture when it names one and from Bytes otherwise.
    struct TCase {
        std::string Fixture;
        std::vector<uint8_t> Bytes;
        std::string Message;
    };
    const TCase cases[] = {
        {"cbdt_only.ttf", {}, "The font holds bitmaps only (CBDT, CBLC table)" + bitmapsOnly},
        {"sbix_only.ttf", {}, "The font holds bitmaps only (sbix table)" + bitmapsOnly},
        {"ebdt_only.ttf", {}, "The font holds bitmaps only (EBDT, EBLC table)" + bitmapsOnly},
        {"base.woff", {}, "The font data are a WOFF web font ('wOFF')" + decompress},
        {"base.woff2", {}, "The font data are a WOFF2 web font ('wOF2')" + decompress},
        {"", CollectionInCollection(),
         "The font data are a font collection ('ttcf'), not a single TrueType or OpenType font; open one of "
         "its fonts first."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        TImportedFont imported;
        // Held by pointer, as the fixture cases replace the stream with the one FileStream
        // returns.
        std::unique_ptr<TMemoryStream> stream = std::make_unique<TMemoryStream>();
        if (c.Fixture.empty()) {
            stream->WriteBuffer(c.Bytes.data(), static_cast<int64_t>(c.Bytes.size()));
            stream->SetPosition(0);
        } else {
            stream = FileStream(SfntFixturePath(c.Fixture));
        }
        try {
            imported.Importer->ImportFromStream(*stream);
            ADD_FAILURE() << "no exception";
        } catch (const FontException& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        EXPECT_FALSE(imported.Font->IsUpdating());
    }
}

TEST(SfntImporterDirectory, AStreamEndingInsideSfntVersionOrNumTablesFailsAsTheStreamReadsDo) {
    struct TCase {
        size_t Bytes;
        const char* Message;
    };
    // Three bytes are too few for the uint32 version. With exactly four the version is complete
    // and the absent numTables counts as no tables, so the missing head is reported. Five leave
    // one byte of a uint16, which is a read error again.
    const TCase cases[] = {
        {3, "Stream read error: uint32 needs 4 bytes, 3 left"},
        {4, "The font is not valid, as the head table is missing."},
        {5, "Stream read error: uint16 needs 2 bytes, 1 left"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bytes);
        TImportedFont imported;
        // The offset table is built whole, and each case writes just its first bytes to the
        // stream.
        const std::vector<uint8_t> bytes = DirectoryOnly(1, kOffsetTableLayout.Size);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(c.Bytes));
        stream.SetPosition(0);
        try {
            imported.Importer->ImportFromStream(stream);
            // Catches the general Exception, wider than the FontException of the other tests, as
            // the stream's own read errors are expected here beside a font error.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
}

TEST(SfntImporterDirectory, TheErrorReportHookSeesTheExceptionBeforeItIsRaisedAgain) {
    std::string seen;
    // The hook is set on the class, not on one importer, so it stays in force for later imports.
    // It holds a reference to the local string and must be taken off before that goes out of
    // scope.
    TOpenTypeImporter::SetImportExceptionHook([&seen](const std::exception& e) { seen = e.what(); });
    TImportedFont imported;
    TMemoryStream stream;
    // EXPECT_THROW lets the test go on after a failure, so the hook is removed in that case too.
    EXPECT_THROW(imported.Importer->ImportFromStream(stream), FontException);
    TOpenTypeImporter::SetImportExceptionHook(nullptr);
    EXPECT_EQ(seen, "Stream is empty!");
}

// A file of two records: one at aOffset with aLength, then head at 44 with the magic number.
std::vector<uint8_t> RecordThenHead(uint32_t aOffset, uint32_t aLength) {
    // The directory of two records ends at 12 + 2 * 16 = 44, where the 54 bytes of head follow, so
    // the file has 98 bytes.
    std::vector<uint8_t> bytes = DirectoryOnly(2, 44 + 54);
    const std::span<uint8_t> records = std::span<uint8_t>(bytes).subspan(kOffsetTableLayout.Size);
    // The first record is the one under test and may point anywhere; the head record behind it
    // stays valid, so a refusal can be put down to the first.
    kTableRecordLayout.Store(records, TTableRecord{Tag("aaaa"), 0, aOffset, aLength});
    kTableRecordLayout.Store(records.subspan(kTableRecordLayout.Size), TTableRecord{Tag("head"), 0, 44, 54});
    // The magic number is the one head field filled in; the others stay zero.
    StoreBigEndian(&bytes[44 + TTableHead::TFields::Layout.OffsetOf(u"magicNumber")],
                   TTableHead::kMagicNumber);
    return bytes;
}

TEST(SfntImporterDirectory, IsValidTrueTypeWantsRecordsInsideAndTheHeadMagic) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    struct TCase {
        std::vector<uint8_t> Bytes;
        bool Valid;
    };
    // A record at 44 with length 4 overlaps head and is accepted, so overlap is no ground for
    // refusal. Length 200 would end at 244 of 98 bytes. The directory without tables fails for
    // want of a head.
    const TCase cases[] = {
        {RecordThenHead(44, 4), true},
        {RecordThenHead(44, 200), false},
        // In 32 bits the end would wrap round to 16 and look inside the file.
        {RecordThenHead(0xFFFFFFF0u, 0x20), false},
        {DirectoryOnly(0, 12), false},
    };
    int n = 0;
    for (const TCase& c : cases) {
        std::filesystem::path path = dir / "qm_valid_tt_";
        path += std::to_string(n++);
        // The temporary stream is closed at the end of the statement, so the check reads a
        // finished file. Binary mode keeps bytes that look like line ends unchanged.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.Bytes.data()),
                   static_cast<std::streamsize>(c.Bytes.size()));
        // The number shown on failure is one higher than the one in the file name, as n has
        // already been counted up.
        EXPECT_EQ(TOpenTypeImporter::IsValidTrueType(Utf8ToUtf16(path.string())), c.Valid) << n;
        std::filesystem::remove(path);
    }
    EXPECT_TRUE(TOpenTypeImporter::IsValidTrueType(Utf8ToUtf16(SfntFixturePath("base.ttf"))));
    // A file that does not exist gives false, not an exception.
    EXPECT_FALSE(TOpenTypeImporter::IsValidTrueType(Utf8ToUtf16(SfntFixturePath("missing.ttf"))));
}

// The family name (name ID 1) the import read.
std::string FamilyName(const TImportedFont& aImported) {
    TSingleNameList family;
    aImported.Importer->FontTableName()->FillSingleNameList(family, 1, false);
    return Utf16ToUtf8(family.DefaultName());
}

TEST(SfntImporterDirectory, ABareCollectionOpensItsFirstMemberAndAPlacedStreamAnyMember) {
    const std::unique_ptr<TMemoryStream> stream = FileStream(SfntFixturePath("collection.ttc"));
    TCollectionDirectory collection;
    ASSERT_TRUE(IsCollectionAt(*stream));
    // Asking whether a collection starts here must not move the stream, or a following read would
    // begin in the wrong place.
    EXPECT_EQ(stream->Position(), 0);
    // The directory reader returns its error as text, and an empty result means success.
    ASSERT_TRUE(ReadCollectionDirectory(*stream, collection).empty());
    ASSERT_TRUE(collection.Complete());
    ASSERT_EQ(collection.TableDirectoryOffsets.size(), 2u);
    struct TCase {
        int64_t Position;
        const char* Family;
        int Warnings;
    };
    // At position 0 the collection header is found, so the first font is opened and a warning
    // tells of the choice. At a member's own directory the caller has already chosen, and no
    // warning is due.
    const TCase cases[] = {
        {0, "Member Zero", 1},
        {collection.TableDirectoryOffsets[0], "Member Zero", 0},
        {collection.TableDirectoryOffsets[1], "Member One", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        TImportedFont imported;
        // The whole collection is passed with just the position moved, as table offsets in a
        // collection count from the start of the file, not from the member's directory.
        stream->SetPosition(c.Position);
        imported.Importer->ImportFromStream(*stream);
        EXPECT_EQ(FamilyName(imported), c.Family);
        EXPECT_EQ(imported.Font->Count(), 4);
        EXPECT_EQ(imported.Importer->FontTableHmtx()->GetHorizontalMetricsWidth(1), 600);
        // One stream serves all the cases, yet the expected counts are 1, 0 and 0, so a warning of
        // one import must not show up in the next.
        EXPECT_EQ(
            CountOf(ImportWarnings(), "The file is a font collection of 2 fonts; its first font is opened."),
            c.Warnings);
    }
    auto fromFile = ImportFile(SfntFixturePath("collection.ttc"));
    EXPECT_EQ(FamilyName(*fromFile), "Member Zero");
}

// A collection header ('ttcf', version 1.0, aNumFonts) and the offsets, cut to aBytes bytes (all of it
// when aBytes is 0).
std::vector<uint8_t> CollectionBytes(uint32_t aNumFonts, std::vector<uint32_t> aOffsets, size_t aBytes = 0) {
    // The font count and the offsets are given separately and may disagree, which is how a header
    // with missing offsets is made.
    std::vector<uint8_t> bytes;
    kCollectionHeaderLayout.Append(bytes, TCollectionHeader{Tag("ttcf"), 1, 0, aNumFonts});
    for (uint32_t offset : aOffsets) {
        AppendBigEndian(bytes, offset);
    }
    if (aBytes != 0) {
        // Also lengthens: the header alone has 12 bytes, so a size of 14 adds two zero bytes, half
        // an offset.
        bytes.resize(aBytes);
    }
    return bytes;
}

TEST(SfntImporterDirectory, ABrokenCollectionHeaderRaisesNamingItsField) {
    struct TCase {
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    // Five bytes stop inside majorVersion at 4 to 5, and ten inside numFonts at 8 to 11. Three
    // fonts need 12 bytes of offsets and find none. In the last case the file is 12 + 4 = 16 bytes
    // long, so offset 16 is the first position past the end and already refused.
    const TCase cases[] = {
        {CollectionBytes(1, {}, 5), "The font collection header ends in its majorVersion field."},
        {CollectionBytes(1, {}, 10), "The font collection header ends in its numFonts field."},
        {CollectionBytes(0, {}), "The font collection holds no font (numFonts is 0)."},
        {CollectionBytes(3, {}),
         "The font collection's offsets of 3 fonts run past the end of the font data."},
        {CollectionBytes(0xFFFFFFFFu, {}, 14),
         "The font collection's offsets of 4294967295 fonts run past the end of the font data."},
        {CollectionBytes(1, {16}),
         "The font collection's tableDirectoryOffsets[0] (16) lies past the end of the font data."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        TImportedFont imported;
        TMemoryStream stream;
        stream.WriteBuffer(c.Bytes.data(), static_cast<int64_t>(c.Bytes.size()));
        stream.SetPosition(0);
        try {
            imported.Importer->ImportFromStream(stream);
            ADD_FAILURE() << "no exception";
        } catch (const FontException& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        EXPECT_FALSE(imported.Font->IsUpdating());
    }
}

} // namespace
} // namespace QM_UNITY_ID
