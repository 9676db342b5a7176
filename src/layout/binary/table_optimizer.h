#pragma once
// Lays out the sub-tables of a layout table that are reached through offsets. A writer emits the head
// of its table at once and hands every sub-table to the optimizer, which stores its bytes and writes
// the value the caller puts into the offset field for now (a placeholder); ProcessAll then appends
// the sub-tables behind the data and patches every offset field with the real distance, checked
// against the field's width.

#include "fontdata/table_records.h"
#include "foundation/base_object.h"
#include "rtl/exceptions.h"

#include <cstdint>
#include <vector>

namespace qm {

class TStream;
class TOpenTypeCoverageTable;
class TOTClassDef;

// An offset that does not fit its field.
QM_DECLARE_EXCEPTION(TableOptimizerOffsetException, Exception)

class TTableOptimizer : public TObjectEx {
    QM_CLASS(TTableOptimizer, TObjectEx)
public:
    // What a store operation returns for the caller to write until ProcessAll patches the field.
    static constexpr uint16_t kPlaceholder16 = 0x7337;
    static constexpr uint32_t kPlaceholder32 = 0x19730810;

    // Without a destination and with base 0: for measuring (StreamSize).
    TTableOptimizer();
    // Writing into aStreamDest (not owned); offsets count from aOffset unless a sub-offset is set.
    TTableOptimizer(TStream* aStreamDest, int32_t aOffset);
    ~TTableOptimizer() override;

    int32_t Offset() const { return fOffset; }
    // The absolute start of the table being written, from which the offsets of the sub-tables stored
    // next count; 0 means the optimizer's base offset.
    int32_t SubOffset() const { return fSubOffset; }
    void SetSubOffset(int32_t aSubOffset) { fSubOffset = aSubOffset; }
    int32_t EntryCount() const { return static_cast<int32_t>(fEntries.size()); }

    // Store a sub-table for the offset field at aPosition (absolute, in aStream) of the given width and
    // return the placeholder for that width, which the caller writes at aPosition.
    uint32_t OptStoreCoverage(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                              const TOpenTypeCoverageTable* aCoverage);
    uint32_t OptStoreClassDefinition(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                     TOTClassDef* aClassDef);
    // The same for a 16-bit offset field at the stream's position, which they write themselves.
    void OptStoreInstantCoverage(TStream& aStream, const TOpenTypeCoverageTable* aCoverage);
    void OptStoreInstantClassDefinition(TStream& aStream, TOTClassDef* aClassDef);

    // Appends every stored sub-table to aStreamDest in the order stored and patches the offset
    // fields; aOffset is not used (offsets count from the sub-offsets or the base offset). The stream
    // is positioned at its end afterwards. An offset out of its field's range raises
    // TableOptimizerOffsetException.
    void ProcessAll(TStream& aStreamDest, int32_t aOffset);
    // Removes every stored sub-table.
    void ClearFull();
    // The bytes the stored sub-tables take when laid out; they count as laid out afterwards.
    int64_t StreamSize();

private:
    struct TPlainEntry {
        std::vector<uint8_t> Bytes;
        TOffsetFormat OffsetFormat = TOffsetFormat::ofuint16;
        int64_t Position = 0;
        int32_t SubOffset = 0;
        int64_t LaidOutAt = -1;
    };

    void CheckStream(const TStream& aStream) const;
    uint32_t StoreEntry(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                        std::vector<uint8_t> aBytes);
    void StoreOffset(TStream& aStream, const TPlainEntry& aEntry, bool aDummyMode) const;

    TStream* fStreamDest = nullptr;
    int32_t fOffset = 0;
    int32_t fSubOffset = 0;
    bool fDummyMode = false;
    std::vector<TPlainEntry> fEntries;
};

} // namespace qm
