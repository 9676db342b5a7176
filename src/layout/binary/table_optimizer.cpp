#include "layout/binary/table_optimizer.h"

#include "fontdata/font_streams.h"
#include "layout/model/class_definition.h"
#include "layout/model/coverage_table.h"
#include "rtl/format.h"
#include "rtl/streams.h"

namespace qm {

namespace {

std::vector<uint8_t> CoverageTableBytes(const TOpenTypeCoverageTable& aCoverage) {
    TMemoryStream bytes;
    aCoverage.SaveToStream(bytes);
    return bytes.ToBytes();
}

std::vector<uint8_t> ClassDefinitionBytes(TOTClassDef& aClassDef) {
    TMemoryStream bytes;
    aClassDef.SaveToStream(bytes);
    return bytes.ToBytes();
}

void WriteOffsetPlaceholder(TStream& aStream, TOffsetFormat aOffsetFormat) {
    if (aOffsetFormat == TOffsetFormat::ofuint16) {
        WriteUInt16BE(aStream, TTableOptimizer::kPlaceholder16);
    } else {
        StreamWriteULongBigEndian(aStream, TTableOptimizer::kPlaceholder32);
    }
}

} // namespace

TTableOptimizer::TTableOptimizer() = default;

TTableOptimizer::TTableOptimizer(TStream* aStreamDest, int32_t aOffset)
    : fStreamDest(aStreamDest), fOffset(aOffset) {}

TTableOptimizer::~TTableOptimizer() = default;

void TTableOptimizer::CheckStream(const TStream& aStream) const {
    if (fStreamDest != nullptr && fStreamDest != &aStream) {
        RaiseError(u"TTableOptimizer.CheckStream Mismatch!");
    }
}

uint32_t TTableOptimizer::StoreEntry(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                     std::vector<uint8_t> aBytes) {
    CheckStream(aStream);
    TPlainEntry entry;
    entry.Bytes = std::move(aBytes);
    entry.OffsetFormat = aOffsetFormat;
    entry.Position = aPosition;
    entry.SubOffset = fSubOffset;
    fEntries.push_back(std::move(entry));
    return aOffsetFormat == TOffsetFormat::ofuint16 ? kPlaceholder16 : kPlaceholder32;
}

uint32_t TTableOptimizer::OptStoreCoverage(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                           const TOpenTypeCoverageTable* aCoverage) {
    if (aCoverage == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreCoverage: no coverage table");
    }
    return StoreEntry(aStream, aPosition, aOffsetFormat, CoverageTableBytes(*aCoverage));
}

uint32_t TTableOptimizer::OptStoreClassDefinition(TStream& aStream, int64_t aPosition,
                                                  TOffsetFormat aOffsetFormat, TOTClassDef* aClassDef) {
    if (aClassDef == nullptr) {
        RaiseError(u"TTableOptimizer.OptStoreClassDefinition: no class definition");
    }
    return StoreEntry(aStream, aPosition, aOffsetFormat, ClassDefinitionBytes(*aClassDef));
}

void TTableOptimizer::OptStoreInstantCoverage(TStream& aStream, const TOpenTypeCoverageTable* aCoverage) {
    OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, aCoverage);
    WriteOffsetPlaceholder(aStream, TOffsetFormat::ofuint16);
}

void TTableOptimizer::OptStoreInstantClassDefinition(TStream& aStream, TOTClassDef* aClassDef) {
    OptStoreClassDefinition(aStream, aStream.Position(), TOffsetFormat::ofuint16, aClassDef);
    WriteOffsetPlaceholder(aStream, TOffsetFormat::ofuint16);
}

void TTableOptimizer::StoreOffset(TStream& aStream, const TPlainEntry& aEntry, bool aDummyMode) const {
    const int64_t value = aEntry.LaidOutAt - (aEntry.SubOffset != 0 ? aEntry.SubOffset : fOffset);
    aStream.SetPosition(aEntry.Position);
    if (aDummyMode) {
        return;
    }
    if (aEntry.OffsetFormat == TOffsetFormat::ofuint16) {
        if (value < 0 || value > 0xFFFF) {
            throw TableOptimizerOffsetException(
                Format(u"%s Offset out of ofuint16 bounds (%d)!", {ClassName(), value}));
        }
        WriteUInt16BE(aStream, static_cast<uint16_t>(value));
    } else {
        if (value < 0 || value > 0xFFFFFFFFll) {
            throw TableOptimizerOffsetException(
                Format(u"%s Offset out of ofuint32 bounds (%d)!", {ClassName(), value}));
        }
        StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(value));
    }
}

void TTableOptimizer::ProcessAll(TStream& aStreamDest, int32_t aOffset) {
    (void)aOffset;
    fStreamDest = &aStreamDest;
    if (fEntries.empty()) {
        return;
    }
    for (TPlainEntry& entry : fEntries) {
        if (entry.LaidOutAt >= 0) {
            continue;
        }
        aStreamDest.Seek(0, TSeekOrigin::soEnd);
        entry.LaidOutAt = aStreamDest.Position();
        if (!entry.Bytes.empty()) {
            aStreamDest.WriteBuffer(entry.Bytes.data(), static_cast<int64_t>(entry.Bytes.size()));
        }
    }
    for (const TPlainEntry& entry : fEntries) {
        StoreOffset(aStreamDest, entry, fDummyMode);
    }
    aStreamDest.Seek(0, TSeekOrigin::soEnd);
}

void TTableOptimizer::ClearFull() {
    fEntries.clear();
}

int64_t TTableOptimizer::StreamSize() {
    TMemoryStream measured;
    TStream* const destination = fStreamDest;
    fDummyMode = true;
    try {
        ProcessAll(measured, fOffset);
    } catch (...) {
        fDummyMode = false;
        fStreamDest = destination;
        throw;
    }
    fDummyMode = false;
    fStreamDest = destination;
    return measured.Size();
}

} // namespace qm
