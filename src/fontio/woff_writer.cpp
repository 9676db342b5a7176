/*
 * Packs the tables of a loaded sfnt font into a WOFF 1.0 or WOFF2 container. Both save routines
 * write zero bytes where the header belongs, append the table data, then go back and fill in the
 * header once the sizes are known, so the output stream must allow seeking. WOFF 1.0 compresses
 * each table by itself, whereas WOFF2 gathers them all into one brotli stream and may first
 * transform glyf and loca. A font has to be loaded before either save, and each save reorders the
 * shared table list.
 */
#include "fontio/woff_writer.h"

#include "fontio/woff2_glyf_transform.h"

#include <brotli/encode.h>
#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <vector>

namespace qm {

namespace {

// The highest quality brotli offers: slow to encode, with no matching cost when decoding.
constexpr int kWOFF2BrotliQuality = 11;
// 2^24 bytes, the largest window of RFC 7932; a large-window stream (parameter 30) is refused by browsers
// and woff2_decompress.
constexpr int kWOFF2BrotliWindow = 24;
// WOFF 1.0 tables: the zlib format (header and Adler-32) at level 9.
constexpr int kWOFF1DeflateLevel = 9;

// Lets a unique_ptr own the compressor, so it is freed even when an exception leaves the save
// routine.
struct TDeflateCompressorFree {
    void operator()(libdeflate_compressor* aCompressor) const { libdeflate_free_compressor(aCompressor); }
};

} // namespace

TWOFFExporter::TWOFFExporter() = default;

TWOFFExporter::~TWOFFExporter() = default;

void TWOFFExporter::LoadTTFFromFile(const std::u16string& aFileName) {
    TMemoryStream memory;
    memory.LoadFromFile(aFileName);
    LoadTTFFromStream(memory);
}

void TWOFFExporter::LoadTTFFromStream(TStream& aStream) {
    fFontLight.LoadFromStream(aStream);
}

void TWOFFExporter::SaveWOFFToFileWoff(const std::u16string& aFileName) {
    TMemoryStream memory;
    // An abort or error surfaces here, before the target file is touched.
    SaveWOFFToStreamWoff(memory);
    SaveBytesToFileReplacing(aFileName, memory.Memory(), memory.Size());
}

void TWOFFExporter::SaveWOFFToFileWoff2(const std::u16string& aFileName) {
    TMemoryStream memory;
    SaveWOFFToStreamWoff2(memory);
    SaveBytesToFileReplacing(aFileName, memory.Memory(), memory.Size());
}

void TWOFFExporter::CheckAborted() {
    if (fAborted) {
        // Thrown directly instead of through RaiseError, because this class does not derive from
        // FontException: a handler for font errors does not catch an abort.
        throw EWOFFExportAborted(u"");
    }
}

// Splits head's 16.16 fontRevision into the two header fields: 0x00018000 becomes major 1 and
// minor 32768. Raises an error when head is missing or too short.
void TWOFFExporter::HeadVersion(uint16_t& aMajor, uint16_t& aMinor) {
    TTrueTypeTableInfo* head = fFontLight.Tables().GetTableByTag(u"head");
    if (head == nullptr || head->Stream().Size() < 54) {
        RaiseError(u"Input font does not contain a (valid) HEAD table");
    }
    const uint32_t revision = LoadBigEndian<uint32_t>(head->Stream().Memory() + 4);
    aMajor = static_cast<uint16_t>(revision >> 16);
    aMinor = static_cast<uint16_t>(revision & 0xFFFF);
}

void TWOFFExporter::SaveWOFFToStreamWoff(TStream& aStream) {
    fStreamStartPos = aStream.Position();
    fWOFFStream = &aStream;
    TTrueTypeTableInfoList& tables = fFontLight.Tables();
    const int32_t count = tables.Count();
    // Reserves header and directory together. Ten tables take 244 bytes, and as 44 and 20 are both
    // multiples of 4, the first table needs no padding before it.
    const std::vector<uint8_t> zeros(static_cast<size_t>(kWOFF1HeaderSize + kWOFF1TableEntrySize * count));
    aStream.WriteBuffer(zeros.data(), static_cast<int64_t>(zeros.size()));
    fTableStream.SetSize(0);
    // Sized in full because the entries below are written out of sequence, each at the slot its Id
    // gives.
    fTableStream.SetSize(int64_t{kWOFF1TableEntrySize} * count);
    // Table data is laid out in the source font's order, while the directory keeps the order of
    // the Ids.
    tables.SortByOffset();
    std::vector<uint8_t> compressed;
    const std::unique_ptr<libdeflate_compressor, TDeflateCompressorFree> compressor(
        libdeflate_alloc_compressor(kWOFF1DeflateLevel));
    if (compressor == nullptr) {
        RaiseError(u"Out of memory for the WOFF table compressor");
    }
    for (TTrueTypeTableInfo* table : tables) {
        const std::span<const uint8_t> bytes = table->Bytes();
        const int64_t offset = aStream.Position();
        // Only a stream strictly smaller than the table is kept: a buffer one byte short of the table
        // tells libdeflate so (it answers 0 when the stream does not fit).
        size_t compressedSize = 0;
        // A table of one byte cannot shrink, and for an empty one size() - 1 would wrap to a huge
        // number.
        if (bytes.size() > 1) {
            compressed.resize(bytes.size() - 1);
            compressedSize = libdeflate_zlib_compress(compressor.get(), bytes.data(), bytes.size(),
                                                      compressed.data(), compressed.size());
        }
        uint32_t storedLength = 0;
        // A compressed length equal to the original would be read back as an uncompressed table,
        // so such a stream must never be kept.
        if (compressedSize != 0 && compressedSize < bytes.size()) {
            aStream.WriteBuffer(compressed.data(), static_cast<int64_t>(compressedSize));
            storedLength = static_cast<uint32_t>(compressedSize);
        } else {
            aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            storedLength = static_cast<uint32_t>(bytes.size());
        }
        WriteAlignmentPadding(aStream, 4);
        uint8_t entry[kWOFF1TableEntrySize];
        StoreBigEndian<uint32_t>(entry, table->Entry.Tag);
        // Offsets count from the start of the web font, which need not be position 0 of the
        // stream.
        StoreBigEndian<uint32_t>(entry + 4, static_cast<uint32_t>(offset - fStreamStartPos));
        StoreBigEndian<uint32_t>(entry + 8, storedLength);
        StoreBigEndian<uint32_t>(entry + 12, table->Entry.Length);
        StoreBigEndian<uint32_t>(entry + 16, table->Entry.CheckSum);
        // Ids start at 1, so table 3 has its entry at byte 40.
        fTableStream.SetPosition(int64_t{table->Id() - 1} * kWOFF1TableEntrySize);
        fTableStream.WriteBuffer(entry, kWOFF1TableEntrySize);
    }
    CheckAborted();
    const int64_t end = aStream.Position();
    TWOFF1Header header;
    std::memcpy(header.Flavor, fFontLight.Header().SFNTVersion, 4);
    header.Length = static_cast<uint32_t>(aStream.Size() - fStreamStartPos);
    header.numTables = static_cast<uint16_t>(count);
    header.totalSfntSize = fFontLight.Size();
    HeadVersion(header.majorVersion, header.minorVersion);
    // Header and directory exactly cover the zero bytes reserved at the start; afterwards the
    // position returns to the end of the font.
    aStream.SetPosition(fStreamStartPos);
    WriteWOFF1Header(aStream, header);
    aStream.WriteBuffer(fTableStream.Memory(), fTableStream.Size());
    aStream.SetPosition(end);
}

// Fills fTransformGlyf and returns true, or returns false when the two tables have to be stored as
// they are. The caller must have made sure that glyf and loca exist; an invalid head, maxp or loca
// raises an error.
bool TWOFFExporter::TransformGlyf() {
    fTransformGlyf.SetSize(0);
    TTrueTypeTableInfoList& tables = fFontLight.Tables();
    TTrueTypeTableInfo* glyf = tables.GetTableByTag(u"glyf");
    TTrueTypeTableInfo* loca = tables.GetTableByTag(u"loca");
    TTrueTypeTableInfo* head = tables.GetTableByTag(u"head");
    TTrueTypeTableInfo* maxp = tables.GetTableByTag(u"maxp");
    if (head == nullptr || head->Stream().Size() < 54) {
        RaiseError(u"Input font does not contain a (valid) HEAD table");
    }
    const int32_t indexFormat = LoadBigEndian<int16_t>(head->Stream().Memory() + 50);
    const int32_t numGlyphs = maxp != nullptr && maxp->Stream().Size() >= 6
                                  ? LoadBigEndian<uint16_t>(maxp->Stream().Memory() + 4)
                                  : -1;
    // One offset more than there are glyphs, two bytes each in format 0 and four in format 1: 100
    // glyphs need 202 or 404 bytes. A missing maxp gives -1 glyphs, which the next test rejects.
    const int64_t locaSize = int64_t{numGlyphs + 1} * (indexFormat == 0 ? 2 : 4);
    if (numGlyphs < 0 || (indexFormat != 0 && indexFormat != 1) || loca->Stream().Size() < locaSize) {
        RaiseError(u"Input font does not contain a (valid) loca table");
    }
    // A decoder rebuilds loca with exactly numGlyphs + 1 offsets: a longer one is kept as it is.
    if (loca->Stream().Size() != locaSize) {
        return false;
    }
    std::vector<uint8_t> transformed;
    if (!TransformGlyfRecords(glyf->Bytes(), loca->Bytes(), numGlyphs, indexFormat, transformed)) {
        return false;
    }
    fTransformGlyf.WriteBuffer(transformed.data(), static_cast<int64_t>(transformed.size()));
    return true;
}

void TWOFFExporter::SaveWOFFToStreamWoff2(TStream& aStream) {
    fStreamStartPos = aStream.Position();
    fWOFFStream = &aStream;
    const uint8_t zeros[kWOFF2HeaderSize] = {};
    aStream.WriteBuffer(zeros, kWOFF2HeaderSize);
    TTrueTypeTableInfoList& tables = fFontLight.Tables();
    // Must precede the loop, since directory entries and table data both follow this order and a
    // reader cuts up the data by it.
    tables.SortByWOFF2Order();
    TTrueTypeTableInfo* glyf = tables.GetTableByTag(u"glyf");
    TTrueTypeTableInfo* loca = tables.GetTableByTag(u"loca");
    fTransformGlyf.SetSize(0);
    bool transform = false;
    if (glyf != nullptr && loca != nullptr && TransformGlyf()) {
        // The transformed data replaces both tables, so it is weighed against their sum: with a
        // glyf of 5000 bytes and a loca of 202, up to 5202 is accepted.
        transform = fTransformGlyf.Size() <= glyf->Stream().Size() + loca->Stream().Size();
    }
    TMemoryStream data;
    int64_t dataSize = 0;
    for (TTrueTypeTableInfo* table : tables) {
        dataSize += table->Stream().Size();
    }
    // An upper bound for the data, as a transform is used only if it does not exceed the tables it
    // replaces.
    data.SetCapacity(dataSize);
    for (TTrueTypeTableInfo* table : tables) {
        CheckAborted();
        const bool isGlyfOrLoca = table == glyf || table == loca;
        const std::u16string tag = table->Tag();
        const int32_t index = IndexOfWOFF2KnownTag(tag);
        // Version bits left at 0 mean transformed for glyf and loca but untransformed for the
        // other tables, so only the former need a mark when stored plain: index 10 becomes 202.
        uint8_t flags = static_cast<uint8_t>(index);
        if (isGlyfOrLoca && !transform) {
            flags |= 192; // transformation version 3: stored as it is
        }
        WriteUInt8(aStream, flags);
        // Index 63 says that the tag is spelled out, so it has to come directly after the flags
        // byte.
        if (index == kWOFF2KnownTagCount) {
            StreamWriteULongBigEndian(aStream, table->Entry.Tag);
        }
        StreamWriteUIntBase128(aStream, table->Entry.Length);
        if (isGlyfOrLoca && transform) {
            if (table == glyf) {
                StreamWriteUIntBase128(aStream, static_cast<uint32_t>(fTransformGlyf.Size()));
                data.WriteBuffer(fTransformGlyf.Memory(), fTransformGlyf.Size());
            } else {
                // Loca adds no data of its own, being rebuilt from glyf, yet its entry must still
                // carry a transformed length.
                StreamWriteUIntBase128(aStream, 0);
            }
        } else {
            data.WriteBuffer(table->Stream().Memory(), table->Stream().Size());
        }
    }
    // Serves as the buffer's capacity on the way into the encoder and is the actual stream length
    // afterwards. The bound function answers 0 when it has no valid bound, hence the fallback.
    size_t compressedSize = BrotliEncoderMaxCompressedSize(static_cast<size_t>(data.Size()));
    if (compressedSize == 0) {
        compressedSize = static_cast<size_t>(data.Size()) + 1024;
    }
    std::vector<uint8_t> compressed(compressedSize);
    if (!BrotliEncoderCompress(kWOFF2BrotliQuality, kWOFF2BrotliWindow, BROTLI_MODE_FONT,
                               static_cast<size_t>(data.Size()), data.Memory(), &compressedSize,
                               compressed.data())) {
        RaiseError(u"brotli could not compress the table data");
    }
    aStream.WriteBuffer(compressed.data(), static_cast<int64_t>(compressedSize));
    WriteAlignmentPadding(aStream, 4);
    CheckAborted();
    const int64_t end = aStream.Position();
    TWOFF2Header header;
    std::memcpy(header.Flavor, fFontLight.Header().SFNTVersion, 4);
    // Includes the padding written above, whereas totalCompressedSize counts the brotli stream
    // alone.
    header.Length = static_cast<uint32_t>(aStream.Size() - fStreamStartPos);
    header.numTables = static_cast<uint16_t>(tables.Count());
    header.totalSfntSize = fFontLight.Size();
    header.totalCompressedSize = static_cast<uint32_t>(compressedSize);
    HeadVersion(header.majorVersion, header.minorVersion);
    aStream.SetPosition(fStreamStartPos);
    WriteWOFF2Header(aStream, header);
    aStream.SetPosition(end);
}

} // namespace qm
