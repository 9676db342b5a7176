/*
 * Converts a meta table between its byte form and two UTF-16 texts, and copies these texts to and
 * from the global metrics. Loading works out how many map records fit and hands each one to
 * ReadDataMap, which checks the data's place before reading it. Saving converts the texts first,
 * because the records that precede the data need their byte lengths.
 */
#include "sfnt/meta_table.h"

#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/table_fields.h"

#include <string>
#include <vector>

namespace qm {

namespace {

// Signed 64-bit sizes let the subtraction in LoadFromStream fall below zero, where it is caught,
// instead of wrapping.
constexpr int64_t kMetaHeaderSize = kMetaHeaderLayout.Size;
constexpr int64_t kMetaDataMapSize = kMetaDataMapLayout.Size;

} // namespace

TTableMeta::TTableMeta(const TTag& aTableTag) : TFontTable(aTableTag) {
    CheckTableTag(aTableTag, kTableTag, StaticClass().ClassName());
}

TTableMeta::~TTableMeta() = default;

uint32_t TTableMeta::NumDataMaps() const {
    return (fDataDlng.empty() ? 0 : 1) + (fDataSlng.empty() ? 0 : 1);
}

void TTableMeta::LoadFromStream(TStream& aStream) {
    // Taken before the header is read, because data offsets count from the table's first byte.
    const int64_t start = aStream.Position();
    TMetaHeader header;
    TTableFieldReader(aStream, u"meta").Read(kMetaHeaderLayout, header);
    const uint32_t version = header.version;
    const uint32_t dataMapsCount = header.dataMapsCount;
    if (version == 1) {
        // A table of 50 bytes that declares 4 maps has room for (50 - 16) / 12 = 2, so two are
        // read and a warning is logged.
        const int64_t fitting = (aStream.Size() - start - kMetaHeaderSize) / kMetaDataMapSize;
        const int64_t count = fitting < static_cast<int64_t>(dataMapsCount)
                                  ? (fitting < 0 ? 0 : fitting)
                                  : static_cast<int64_t>(dataMapsCount);
        if (count < dataMapsCount) {
            LogFontWarningFmt(u"'meta' table holds %d of its %d data map records", {count, dataMapsCount});
        }
        for (int64_t i = 0; i < count; ++i) {
            // Each record's position is computed afresh, since ReadDataMap leaves the stream
            // wherever the previous data ended.
            ReadDataMap(aStream, start, start + kMetaHeaderSize + kMetaDataMapSize * i);
        }
    } else {
        LogFontWarningFmt(u"Unknown meta table version (%d)", {version});
    }
    fVersion = 1;
    fFlags = 0;
}

void TTableMeta::ReadDataMap(TStream& aStream, int64_t aStart, int64_t aRecordAt) {
    aStream.SetPosition(aRecordAt);
    // The caller counts only the records the table holds whole.
    TMetaDataMap map;
    kMetaDataMapLayout.Read(aStream, map);
    const TTag tag = map.tag;
    const uint32_t dataOffset = map.dataOffset;
    const uint32_t dataLength = map.dataLength;
    const std::u16string tagText = TagToString(tag);
    // Checked before the buffer is allocated, so a record cannot ask for more than kMaxDataLength
    // bytes; exactly 10000 is accepted.
    if (dataLength > kMaxDataLength) {
        LogFontWarningFmt(u"'meta' data map %s of %d bytes is longer than %d bytes and is skipped",
                          {tagText, dataLength, kMaxDataLength});
        return;
    }
    const int64_t tableSize = aStream.Size() - aStart;
    // The first test keeps the subtraction from going negative. Adding the two 32-bit fields
    // instead could wrap: 0xFFFFFFF0 + 0x20 gives 0x10.
    if (dataOffset > tableSize || dataLength > tableSize - dataOffset) {
        LogFontWarningFmt(u"'meta' data map %s lies beyond the table's end and is skipped", {tagText});
        return;
    }
    std::string data(dataLength, '\0');
    aStream.SetPosition(aStart + dataOffset);
    if (dataLength > 0) {
        aStream.ReadBuffer(data.data(), dataLength);
    }
    // If a tag occurs twice, the later map replaces the earlier text.
    if (tag == Tag("dlng")) {
        fDataDlng = Utf8ToUtf16(data);
    } else if (tag == Tag("slng")) {
        fDataSlng = Utf8ToUtf16(data);
    }
}

void TTableMeta::SaveToStream(TStream& aStream) {
    std::vector<std::pair<TTag, std::string>> maps;
    if (!fDataDlng.empty()) {
        maps.emplace_back(Tag("dlng"), Utf16ToUtf8(fDataDlng));
    }
    if (!fDataSlng.empty()) {
        maps.emplace_back(Tag("slng"), Utf16ToUtf8(fDataSlng));
    }
    // With both texts this is 16 + 2 * 12 = 40; a "dlng" text of 2 bytes then lies at 40 and the
    // "slng" text at 42.
    const uint32_t dataStart =
        static_cast<uint32_t>(kMetaHeaderSize + kMetaDataMapSize * static_cast<int64_t>(maps.size()));
    // The data right after the records.
    kMetaHeaderLayout.Write(aStream,
                            TMetaHeader{fVersion, fFlags, dataStart, static_cast<uint32_t>(maps.size())});
    uint32_t offset = dataStart;
    for (const auto& [tag, data] : maps) {
        kMetaDataMapLayout.Write(aStream, TMetaDataMap{tag, offset, static_cast<uint32_t>(data.size())});
        offset += static_cast<uint32_t>(data.size());
    }
    // Must run through the maps in the same order as the loop above, which assigned their offsets.
    for (const auto& map : maps) {
        aStream.WriteBuffer(map.second.data(), static_cast<int64_t>(map.second.size()));
    }
}

void TTableMeta::GlobalMetricsExport(const TGlobalMetrics& aGlobalMetrics) {
    fDataDlng = aGlobalMetrics.fDataDlng;
    fDataSlng = aGlobalMetrics.fDataSlng;
}

void TTableMeta::GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const {
    aGlobalMetrics.fDataDlng = fDataDlng;
    aGlobalMetrics.fDataSlng = fDataSlng;
}

} // namespace qm
