#pragma once
// The metadata table ('meta'): the design languages ("dlng") and supported languages ("slng") of a
// font, each a UTF-8 text. Other data maps are read and dropped. A table holding neither text is empty
// and is dropped after reading.
//
// Byte form (big-endian, version 1): version, flags, a reserved data offset, dataMapsCount (uint32),
// then per map a tag, dataOffset (from the table start) and dataLength (uint32); written with "dlng"
// first and "slng" second (a map only for a text that is not empty), the texts after the records.
// Reading never raises: an unknown version reads no map; a map record or data beyond the table's end,
// or data above 10,000 bytes, are left out, each with a warning.

#include "fontdata/records/font_data_types.h"
#include "fontdata/records/table_base.h"
#include "fontdata/streams/font_record_layout.h"

#include <cstdint>
#include <string>

namespace qm {

class TStream;
class TGlobalMetrics;

struct TMetaHeader {
    uint32_t version = 0;
    uint32_t flags = 0;
    uint32_t dataOffset = 0;
    uint32_t dataMapsCount = 0;
};
constexpr TRecordLayout kMetaHeaderLayout{
    TRecordField{u"version", &TMetaHeader::version},
    TRecordField{u"flags", &TMetaHeader::flags},
    TRecordField{u"dataOffset", &TMetaHeader::dataOffset},
    TRecordField{u"dataMapsCount", &TMetaHeader::dataMapsCount},
};
static_assert(kMetaHeaderLayout.Size == 16);

struct TMetaDataMap {
    TTag tag;
    uint32_t dataOffset = 0;
    uint32_t dataLength = 0;
};
constexpr TRecordLayout kMetaDataMapLayout{
    TRecordField{u"tag", &TMetaDataMap::tag},
    TRecordField{u"dataOffset", &TMetaDataMap::dataOffset},
    TRecordField{u"dataLength", &TMetaDataMap::dataLength},
};
static_assert(kMetaDataMapLayout.Size == 12);

class TTableMeta : public TFontTable {
    QM_CLASS(TTableMeta, TFontTable, .LogTagName = u"TTableMeta")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("meta");
    // Data maps longer than this are not read.
    static constexpr uint32_t kMaxDataLength = 10000;

    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "meta".
    explicit TTableMeta(const TTag& aTableTag);
    ~TTableMeta() override;

    // 1 for each text that is not empty.
    uint32_t NumDataMaps() const;
    bool IsEmpty() override { return NumDataMaps() == 0; }

    // Held as version 1 with flags 0 whatever was read.
    void LoadFromStream(TStream& aStream) override;
    void SaveToStream(TStream& aStream) override;

    void GlobalMetricsExport(const TGlobalMetrics& aGlobalMetrics);
    void GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const;

    std::u16string fDataDlng;
    std::u16string fDataSlng;

private:
    // The map record at aRecordAt, its data read from aStart + dataOffset.
    void ReadDataMap(TStream& aStream, int64_t aStart, int64_t aRecordAt);

    uint32_t fVersion = 1;
    uint32_t fFlags = 0;
};

} // namespace qm
