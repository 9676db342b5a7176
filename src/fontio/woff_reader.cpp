/*
 * Decodes a web font held in memory into a list of sfnt tables, then writes that list out as an
 * ordinary font. Loading reads the header first, because the container version found there selects
 * the table routine and later decides how the font is saved. The WOFF 1.0 path finishes one table
 * at a time; the WOFF2 path reads the directory, decompresses all table data in one go, cuts it up
 * and then rebuilds the transformed tables. In that last step glyf must come before hmtx, since
 * rebuilding glyf leaves behind the xMin values that hmtx may need. Saving works on the tables of
 * a previous load.
 */
#include "fontio/woff_reader.h"

#include "fontio/woff2_glyf_transform.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace qm {

namespace {

// Nothing larger is decoded from a WOFF2 file.
constexpr uint64_t kMaxWOFF2DataSize = uint64_t{512} << 20;
// deflate cannot expand data more than 1032 times (a zlib stream adds 6 bytes of its own).
constexpr uint64_t kMaxDeflateRatio = 1032;

// Replaces a table's bytes and rewinds its stream. Emptying the stream first matters when a
// rebuilt table is shorter than the stored one, whose tail would otherwise remain. aBytes must not
// point into the same table's stream, which is cleared before the copy.
void SetWOFFTableBytes(TTrueTypeTableInfo& aTable, const uint8_t* aBytes, size_t aCount) {
    TMemoryStream& stream = aTable.Stream();
    stream.SetSize(0);
    stream.WriteBuffer(aBytes, static_cast<int64_t>(aCount));
    stream.SetPosition(0);
}

// The checksum of a table over its length padded with zero bytes to a multiple of 4.
uint32_t PaddedChecksum(const uint8_t* aBytes, size_t aCount) {
    // The sum wraps modulo 2^32, as sfnt checksums do. The six bytes 00 01 00 00 80 00 give
    // 0x00010000 + 0x80000000 = 0x80010000.
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 4 <= aCount; i += 4) {
        sum += LoadBigEndian<uint32_t>(aBytes + i);
    }
    // The last one to three bytes go through a zeroed word, so nothing is read past the end of the
    // table.
    if (i < aCount) {
        uint8_t last[4] = {0, 0, 0, 0};
        std::memcpy(last, aBytes + i, aCount - i);
        sum += LoadBigEndian<uint32_t>(last);
    }
    return sum;
}

} // namespace

TWOFFImporter::TWOFFImporter() = default;
TWOFFImporter::~TWOFFImporter() = default;

void TWOFFImporter::LoadWOFFFromFile(const std::u16string& aFileName) {
    TMemoryStream memory;
    memory.LoadFromFile(aFileName);
    LoadWOFFFromStream(memory);
}

void TWOFFImporter::LoadWOFFFromStream(TStream& aStream) {
    const int64_t start = aStream.Position();
    // A position beyond the end counts as no data, which ReadHeader then rejects.
    const int64_t available = std::max<int64_t>(aStream.Size() - start, 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(available));
    aStream.ReadBuffer(bytes.data(), available);
    // Must run before the branch: it sets fWoffVersion and the header record that the table
    // routines take numTables from.
    ReadHeader(bytes.data(), bytes.size());
    if (fWoffVersion == 1) {
        ReadTablesWoff(bytes.data(), bytes.size());
    } else {
        ReadTablesWoff2(bytes.data(), bytes.size());
    }
}

void TWOFFImporter::ReadHeader(const uint8_t* aData, size_t aSize) {
    // Input shorter than a signature yields 0, which matches neither container and ends in the
    // last error below.
    const uint32_t signature = aSize >= 4 ? LoadBigEndian<uint32_t>(aData) : 0;
    if (signature == kWOFF2Signature) {
        // The header reader takes a bare pointer and cannot check the length itself, so the size
        // is tested before the call.
        if (aSize < static_cast<size_t>(kWOFF2HeaderSize)) {
            RaiseError(u"Not a valid WOFF file: the file ends inside the 48-byte WOFF2 header");
        }
        fHeaderWOFF2 = ReadWOFF2Header(aData + 4);
        const uint32_t flavor = LoadBigEndian<uint32_t>(fHeaderWOFF2.Flavor);
        if (flavor == 0x74746366 || flavor == 0x66637474) { // 'ttcf' in either byte order
            RaiseError(u"WOFF2 collections not supported");
        }
        fWoffVersion = 2;
        fFontLight.SetHeaderFields(fHeaderWOFF2.Flavor, fHeaderWOFF2.numTables);
    } else if (signature == kWOFF1Signature) {
        if (aSize < static_cast<size_t>(kWOFF1HeaderSize)) {
            RaiseError(u"Not a valid WOFF file: the file ends inside the 44-byte WOFF header");
        }
        fHeaderWOFF1 = ReadWOFF1Header(aData + 4);
        fWoffVersion = 1;
        fFontLight.SetHeaderFields(fHeaderWOFF1.Flavor, fHeaderWOFF1.numTables);
    } else {
        RaiseError(u"Not a valid WOFF file");
    }
}

void TWOFFImporter::ReadTablesWoff(const uint8_t* aData, size_t aSize) {
    const uint16_t count = fHeaderWOFF1.numTables;
    // Checked once for the whole directory, so the loop can read its entries without further
    // tests. Ten tables need 44 + 10 * 20 = 244 bytes.
    const uint64_t directoryEnd = kWOFF1HeaderSize + uint64_t{count} * kWOFF1TableEntrySize;
    if (directoryEnd > aSize) {
        RaiseError(u"WOFF table directory: numTables %d needs %u bytes, the file has %d",
                   {int32_t{count}, directoryEnd, static_cast<int64_t>(aSize)});
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = aData + kWOFF1HeaderSize + static_cast<size_t>(i) * kWOFF1TableEntrySize;
        TTrueTypeTableInfo& table = TTrueTypeTableInfo::Create(fFontLight.Tables());
        table.Entry.Tag = LoadBigEndian<uint32_t>(e);
        const uint32_t offset = LoadBigEndian<uint32_t>(e + 4);
        const uint32_t compLength = LoadBigEndian<uint32_t>(e + 8);
        const uint32_t origLength = LoadBigEndian<uint32_t>(e + 12);
        table.Entry.CheckSum = LoadBigEndian<uint32_t>(e + 16);
        table.Entry.Length = origLength;
        // Added in 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits and
        // pass the test.
        if (uint64_t{offset} + compLength > aSize) {
            RaiseError(u"WOFF table '%s': offset %u and compLength %u reach beyond the file of %d bytes",
                       {table.Tag(), offset, compLength, static_cast<int64_t>(aSize)});
        }
        const uint8_t* source = aData + offset;
        // Equal lengths are the format's only sign that a table is stored uncompressed, so these
        // bytes must not go through zlib.
        if (compLength == origLength) {
            SetWOFFTableBytes(table, source, origLength);
            continue;
        }
        // Tested before the output is allocated, so a tiny table cannot demand gigabytes: 100
        // compressed bytes allow an original length of at most 103200.
        if (uint64_t{origLength} > uint64_t{compLength} * kMaxDeflateRatio) {
            RaiseError(u"Compressed size does not match decompressed size");
        }
        TMemoryStream& stream = table.Stream();
        // The size is known in advance, so zlib writes straight into the table's stream without a
        // second buffer.
        stream.SetSize(origLength);
        z_stream z{};
        if (inflateInit(&z) != Z_OK) {
            RaiseError(u"WOFF table '%s': zlib could not start", {table.Tag()});
        }
        z.next_in = const_cast<Bytef*>(source);
        z.avail_in = compLength;
        z.next_out = stream.Memory();
        z.avail_out = origLength;
        // All input and the full output space are given at once, so a single call has to reach
        // Z_STREAM_END. A stream that is cut short or longer than origLength stops with another
        // status and is refused below.
        const int status = inflate(&z, Z_FINISH);
        const uLong produced = z.total_out;
        // Releases zlib's state before the checks, since each of them may leave by an exception.
        // total_out has been copied by then.
        inflateEnd(&z);
        if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR) {
            RaiseError(u"WOFF table '%s': invalid zlib data", {table.Tag()});
        }
        if (status != Z_STREAM_END || produced != origLength) {
            RaiseError(u"Compressed size does not match decompressed size");
        }
        stream.SetPosition(0);
    }
}

// Works in three passes: the directory gives each table's stored length, brotli decodes all of
// them into one buffer, and the buffer is cut up in directory order. Only then are transformed
// tables rebuilt, because hmtx depends on other tables wherever they stand in the directory.
void TWOFFImporter::ReadTablesWoff2(const uint8_t* aData, size_t aSize) {
    TMemoryStream directory;
    // Reading the entries through a stream makes one that runs past the end raise EReadError,
    // which the catch below turns into this reader's own error. The entries vary in length, so
    // their total cannot be checked beforehand.
    directory.WriteBuffer(aData, static_cast<int64_t>(aSize));
    directory.SetPosition(kWOFF2HeaderSize);
    const uint16_t count = fHeaderWOFF2.numTables;
    TTrueTypeTableInfo* glyf = nullptr;
    TTrueTypeTableInfo* loca = nullptr;
    TTrueTypeTableInfo* hmtx = nullptr;
    uint64_t total = 0;
    std::vector<TTrueTypeTableInfo*> tables;
    for (int32_t i = 0; i < count; ++i) {
        TTrueTypeTableInfo* table = nullptr;
        try {
            const uint8_t flags = ReadUInt8(directory);
            // For example, 0x0A is index 10 (glyf) with version 0, while 0xCA is the same index
            // with version 3.
            const int32_t index = flags & 0x3F;
            const int32_t version = flags >> 6;
            const uint32_t tag = index == kWOFF2KnownTagCount ? StreamReadULongBigEndian(directory)
                                                              : TagTextToNumber(GetWOFF2KnownTag(index));
            const uint32_t origLength = StreamReadUIntBase128(directory);
            const std::u16string tagText = TagNumberToText(tag);
            const bool isGlyfOrLoca = tagText == u"glyf" || tagText == u"loca";
            // The version numbers run in opposite senses: for glyf and loca 3 means stored as is,
            // for hmtx 0 does. Only a transformed table has a second length in the directory, so a
            // wrong answer here would misread every entry after this one.
            const bool transformed = (isGlyfOrLoca && version != 3) || (tagText == u"hmtx" && version != 0);
            // -1 marks an untransformed table; 0 is a real value, as loca's transformed length is
            // normally 0.
            int32_t transformLength = -1;
            if (transformed) {
                const uint32_t length = StreamReadUIntBase128(directory);
                // The limit also keeps the cast below in range, 2^29 being well within int32_t.
                if (length > kMaxWOFF2DataSize) {
                    RaiseError(u"WOFF2 table '%s': transformLength %u exceeds 512 MiB", {tagText, length});
                }
                transformLength = static_cast<int32_t>(length);
            }
            table = &TTrueTypeTableInfo::Create(fFontLight.Tables());
            table->Entry.Tag = tag;
            table->Entry.Length = origLength;
            table->TransformLength = transformLength;
            // Counts the bytes a table takes up in the brotli stream, not its final size. A glyf
            // of 1000 bytes transformed to 600, a loca transformed to 0 and a head of 54 add up to
            // 654.
            total += transformLength >= 0 ? uint64_t(transformLength) : uint64_t{origLength};
            if (transformed && tagText == u"glyf") {
                glyf = table;
            } else if (transformed && tagText == u"loca") {
                loca = table;
            } else if (transformed) {
                hmtx = table;
            }
        } catch (const EReadError&) {
            RaiseError(u"WOFF2 table directory: the file ends inside entry %d", {i});
        }
        tables.push_back(table);
    }
    // Has to precede the allocation of the output buffer, whose size comes straight from the file.
    if (total > kMaxWOFF2DataSize) {
        RaiseError(u"WOFF2 table directory: the tables' %u bytes exceed 512 MiB", {total});
    }
    // The compressed data follows the last directory entry directly, so the position reached here
    // is its only locator.
    const int64_t compressedAt = directory.Position();
    const uint32_t compressedSize = fHeaderWOFF2.totalCompressedSize;
    if (uint64_t(compressedAt) + compressedSize > aSize) {
        RaiseError(u"WOFF2 totalCompressedSize %u reaches beyond the file of %d bytes",
                   {compressedSize, static_cast<int64_t>(aSize)});
    }
    std::vector<uint8_t> data(static_cast<size_t>(total));
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (decoder == nullptr) {
        RaiseError(u"brotli could not start");
    }
    size_t availableIn = compressedSize;
    const uint8_t* nextIn = aData + compressedAt;
    size_t availableOut = data.size();
    uint8_t* nextOut = data.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    // Freed before the result is examined, so that none of the errors below leaks the decoder.
    BrotliDecoderDestroyInstance(decoder);
    if (result == BROTLI_DECODER_RESULT_ERROR) {
        RaiseError(u"WOFF2: the table data is not a valid brotli stream");
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        RaiseError(u"WOFF2: the brotli stream holds more than the directory's %u bytes", {total});
    }
    // Covers a stream that ends early and one that decodes to fewer bytes than the directory
    // announced.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || availableOut != 0) {
        RaiseError(u"Compressed size does not match decompressed size");
    }
    // The slices cannot run past the buffer, because its size is the sum of these same lengths.
    size_t at = 0;
    for (TTrueTypeTableInfo* table : tables) {
        const size_t stored = table->TransformLength >= 0 ? static_cast<size_t>(table->TransformLength)
                                                          : static_cast<size_t>(table->Entry.Length);
        SetWOFFTableBytes(*table, data.data() + at, stored);
        at += stored;
    }
    // Both tables are rebuilt from the transformed glyf data, so one transformed without the other
    // is refused. Neither being transformed is fine.
    if ((glyf == nullptr) != (loca == nullptr)) {
        RaiseError(u"Invalid transformed table combination");
    }
    if (glyf != nullptr) {
        RebuildGlyfAndLoca(*glyf, *loca);
    }
    if (hmtx != nullptr) {
        RebuildHmtx(*hmtx);
    }
}

// Loca's stored bytes are not used: its offsets result from laying out the rebuilt glyphs. Both
// lengths are replaced by the real sizes, which may differ from the directory's original lengths.
void TWOFFImporter::RebuildGlyfAndLoca(TTrueTypeTableInfo& aGlyf, TTrueTypeTableInfo& aLoca) {
    TRebuiltGlyf rebuilt = RebuildGlyfRecords(aGlyf.Bytes());
    SetWOFFTableBytes(aGlyf, rebuilt.Glyf.data(), rebuilt.Glyf.size());
    SetWOFFTableBytes(aLoca, rebuilt.Loca.data(), rebuilt.Loca.size());
    aGlyf.Entry.Length = static_cast<uint32_t>(rebuilt.Glyf.size());
    aLoca.Entry.Length = static_cast<uint32_t>(rebuilt.Loca.size());
    fXMins = std::move(rebuilt.XMins);
}

// Restores the ordinary layout, an advance and a side bearing for each of the first
// numberOfHMetrics glyphs and a bare side bearing for the rest. Bearings left out of the
// transformed table are filled in from the glyphs' xMin.
void TWOFFImporter::RebuildHmtx(TTrueTypeTableInfo& aHmtx) {
    TTrueTypeTableInfoList& tables = fFontLight.Tables();
    TTrueTypeTableInfo* hhea = tables.GetTableByTag(u"hhea");
    TTrueTypeTableInfo* maxp = tables.GetTableByTag(u"maxp");
    if (hhea == nullptr || hhea->Stream().Size() < 36 || maxp == nullptr || maxp->Stream().Size() < 6) {
        RaiseError(u"Transformed hmtx: the font has no valid hhea and maxp tables");
    }
    const int32_t numberOfHMetrics = LoadBigEndian<uint16_t>(hhea->Stream().Memory() + 34);
    const int32_t numGlyphs = LoadBigEndian<uint16_t>(maxp->Stream().Memory() + 4);
    // Guarantees that numGlyphs - numberOfHMetrics, used in the sizes below, is not negative.
    if (numberOfHMetrics < 1 || numberOfHMetrics > numGlyphs) {
        RaiseError(u"Transformed hmtx: numberOfHMetrics %d does not fit numGlyphs %d",
                   {numberOfHMetrics, numGlyphs});
    }
    std::vector<int16_t> xMins = fXMins;
    // Empty when glyf was not stored transformed; the values are then read from the ordinary glyf
    // through loca, whose offset format is at byte 50 of head.
    if (xMins.empty()) {
        TTrueTypeTableInfo* glyf = tables.GetTableByTag(u"glyf");
        TTrueTypeTableInfo* loca = tables.GetTableByTag(u"loca");
        TTrueTypeTableInfo* head = tables.GetTableByTag(u"head");
        if (glyf == nullptr || loca == nullptr || head == nullptr || head->Stream().Size() < 54) {
            RaiseError(
                u"Transformed hmtx: the side bearings come from glyf, loca and head, which the font lacks");
        }
        xMins = GlyfRecordXMins(glyf->Bytes(), loca->Bytes(), numGlyphs,
                                LoadBigEndian<int16_t>(head->Stream().Memory() + 50));
    }
    // The loops below index xMins by glyph number up to numGlyphs - 1.
    if (static_cast<int32_t>(xMins.size()) < numGlyphs) {
        RaiseError(u"Transformed hmtx: numGlyphs %d is more than glyf's %d glyphs",
                   {numGlyphs, static_cast<int64_t>(xMins.size())});
    }
    const std::span<const uint8_t> data = aHmtx.Bytes();
    if (data.empty()) {
        RaiseError(u"Transformed hmtx: the table has no flags byte");
    }
    const uint8_t flags = data[0];
    // Bit 0: no lsb of the proportional glyphs, bit 1: none of the monospaced ones; a transform that
    // drops neither is not one, and bits 2-7 are reserved.
    if ((flags & 0xFC) != 0 || (flags & 3) == 0) {
        RaiseError(u"Transformed hmtx: invalid flags 0x%x", {int32_t{flags}});
    }
    const bool hasLsb = (flags & 1) == 0;
    const bool hasLeftSideBearing = (flags & 2) == 0;
    // With 5 glyphs, 3 metrics and flags 1, this is 1 + 6 + 0 + 4 = 11 bytes, and the rebuilt
    // table has 3 * 4 + 2 * 2 = 16.
    const size_t needed = 1 + 2 * size_t(numberOfHMetrics) + (hasLsb ? 2 * size_t(numberOfHMetrics) : 0) +
                          (hasLeftSideBearing ? 2 * size_t(numGlyphs - numberOfHMetrics) : 0);
    if (data.size() < needed) {
        RaiseError(u"Transformed hmtx: the table has %d bytes, its arrays need %d",
                   {static_cast<int64_t>(data.size()), static_cast<int64_t>(needed)});
    }
    const uint8_t* advances = data.data() + 1;
    const uint8_t* lsbs = advances + 2 * numberOfHMetrics;
    // When the first array is absent, the second one moves up into its place.
    const uint8_t* leftSideBearings = hasLsb ? lsbs + 2 * numberOfHMetrics : lsbs;
    // Built apart because the input pointers still refer to aHmtx's own stream, which is
    // overwritten only at the end.
    std::vector<uint8_t> out;
    out.reserve(4 * size_t(numberOfHMetrics) + 2 * size_t(numGlyphs - numberOfHMetrics));
    for (int32_t i = 0; i < numberOfHMetrics; ++i) {
        AppendBigEndian<uint16_t>(out, LoadBigEndian<uint16_t>(advances + 2 * i));
        AppendBigEndian<int16_t>(out, hasLsb ? LoadBigEndian<int16_t>(lsbs + 2 * i) : xMins[size_t(i)]);
    }
    for (int32_t i = numberOfHMetrics; i < numGlyphs; ++i) {
        AppendBigEndian<int16_t>(
            out, hasLeftSideBearing ? LoadBigEndian<int16_t>(leftSideBearings + 2 * (i - numberOfHMetrics))
                                    : xMins[size_t(i)]);
    }
    SetWOFFTableBytes(aHmtx, out.data(), out.size());
    aHmtx.Entry.Length = static_cast<uint32_t>(out.size());
}

// Any version but 2 is written with the checksums already in the table entries.
void TWOFFImporter::SaveTTFToStream(TStream& aStream) {
    if (fWoffVersion != 2) {
        fFontLight.SaveToStream(aStream);
        return;
    }
    // WOFF2 carries no checksums: each table's is computed, head's with checkSumAdjustment 0, and the
    // adjustment makes the whole font sum to 0xB1B0AFBA.
    TTrueTypeTableInfo* head = fFontLight.Tables().GetTableByTag(u"head");
    // The adjustment occupies bytes 8 to 11 of head; a shorter head is written without one.
    const bool hasAdjustment = head != nullptr && head->Stream().Size() >= 12;
    if (hasAdjustment) {
        StoreBigEndian<uint32_t>(head->Stream().Memory() + 8, 0);
    }
    for (TTrueTypeTableInfo* table : fFontLight.Tables()) {
        table->Entry.CheckSum =
            PaddedChecksum(table->Stream().Memory(), static_cast<size_t>(table->Stream().Size()));
    }
    TMemoryStream memory;
    fFontLight.SaveToStream(memory);
    // The whole-font sum can only be taken once directory and tables are laid out. It was made
    // with the field at 0, so storing the difference brings it to the constant: a sum of
    // 0xC0000000 gives 0xF1B0AFBA, wrapping modulo 2^32.
    if (hasAdjustment) {
        const uint32_t adjustment =
            0xB1B0AFBAu - PaddedChecksum(memory.Memory(), static_cast<size_t>(memory.Size()));
        StoreBigEndian<uint32_t>(head->Stream().Memory() + 8, adjustment);
        // Patches the finished copy as well as the table; Entry.Offset must by now be head's place
        // in that copy.
        StoreBigEndian<uint32_t>(memory.Memory() + head->Entry.Offset + 8, adjustment);
    }
    aStream.SetPosition(0);
    aStream.WriteBuffer(memory.Memory(), memory.Size());
}

void TWOFFImporter::SaveTTFToFile(const std::u16string& aFileName) {
    TMemoryStream memory;
    // Building in memory first means that an error leaves the target file untouched.
    SaveTTFToStream(memory);
    SaveBytesToFileReplacing(aFileName, memory.Memory(), memory.Size());
}

} // namespace qm
