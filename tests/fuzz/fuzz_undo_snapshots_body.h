// One fuzz input through the reading back of stored undo snapshots: the check value, then the stored
// bytes as written (below 256 bytes) or expanded from the compressed form.
//
// Input: byte 0 modulo 3 picks the case.
// 0: the rest, cut in two at byte 1's share of it, are the snapshots of one edit. Undone, each procedure
//    must get exactly its bytes, last snapshot first, and record them again; redone, the procedures of
//    the redo group must get them too, first snapshot first.
// 1: byte 1 is a count of edits, each 3 bytes (a 16-bit position in the stored bytes, a byte to XOR
//    there); the rest is a snapshot. After it is stored, the edits are made: when they changed the stored
//    bytes, reading it back must raise the check-value error and call nothing; else give the bytes.
// 2: the rest stands for the stored form of a compressed snapshot, with four bytes added that give it
//    the snapshot's check value, so that it passes the check and reaches the expansion. Reading it back
//    must give some bytes or raise EZDecompressionError, the same on a second reading.
// A finding is any other outcome, or an exception other than those named.
#pragma once

#include "fuzz_reader_support.h"

#include "foundation/crc32.h"
#include "foundation/undo_history.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace undo_snapshots {

inline constexpr std::u16string_view kCorruptedMessage = u"CRC32 check: corrupted data encountered!";
// Long enough to be stored compressed.
inline constexpr size_t kCompressedSnapshotSize = 300;

inline void WriteBytes(TMemoryStream& stream, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) {
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

inline uint32_t CheckValueOf(const std::vector<uint8_t>& bytes) {
    return UpdateCRC32(bytes.data(), static_cast<uint32_t>(bytes.size()), 0xFFFFFFFFu);
}

// Four bytes that, appended to bytes, bring the check-value register to target. Four bytes w after a
// register value s leave what four zero bytes leave after s ^ w, and a zero byte's step can be undone:
// the step's table entry is the one whose top byte the new value has.
inline void AppendCheckValueBytes(std::vector<uint8_t>& bytes, uint32_t target) {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t zero = 0;
        table[i] = UpdateCRC32(&zero, 1, i);
    }
    uint32_t value = target;
    for (int step = 0; step < 4; ++step) {
        uint32_t index = 0;
        while (index < 256 && table[index] >> 24 != value >> 24) {
            ++index;
        }
        value = ((value ^ table[index]) << 8) | index;
    }
    const uint32_t w = value ^ CheckValueOf(bytes);
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
}

struct TRestored {
    int Calls = 0;
    std::vector<uint8_t> Bytes;
};

inline TOnUndoRedoRepeat Recorder(TRestored& aRestored) {
    return [&aRestored](TUndoRedoRepeatItem&, TMemoryStream& stream) {
        ++aRestored.Calls;
        aRestored.Bytes = stream.ToBytes();
    };
}

inline std::string CheckUndoRedo(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
    TztcUndoRedoRepeatStreamer history;
    std::vector<std::vector<uint8_t>> undone;
    std::vector<std::vector<uint8_t>> redone;
    auto redo = [&redone](TUndoRedoRepeatItem&, TMemoryStream& stream) {
        redone.push_back(stream.ToBytes());
    };
    auto undo = [&](TUndoRedoRepeatItem&, TMemoryStream& stream) {
        undone.push_back(stream.ToBytes());
        WriteBytes(*history.Add(redo), undone.back());
    };
    history.UndoBeginUpdate(u"Edit");
    WriteBytes(*history.Add(undo), first);
    WriteBytes(*history.Add(undo), second);
    history.UndoEndUpdate();
    const TUndoRedoRepeatItemList* group = history.UndoList().GetUndoRedoRepeatItemListItems(0);
    const std::vector<uint8_t>* written[] = {&first, &second};
    for (int32_t i = 0; i < 2; ++i) {
        if (group->GetUndoRedoRepeatItem(i)->IsCompressed() != (written[i]->size() >= 256)) {
            return "a snapshot is stored compressed or not against its size";
        }
    }
    history.PerformUndo();
    if (undone != std::vector<std::vector<uint8_t>>{second, first}) {
        return "undoing did not give back the snapshots, last first";
    }
    history.PerformRedo();
    if (redone != std::vector<std::vector<uint8_t>>{first, second}) {
        return "redoing did not give back the recorded snapshots, first first";
    }
    return {};
}

inline std::string CheckEdited(const uint8_t* data, size_t size) {
    const size_t edits = size > 0 ? data[0] : 0;
    const size_t snapshotAt = std::min(size, 1 + 3 * edits);
    const std::vector<uint8_t> snapshot(data + snapshotAt, data + size);
    TRestored restored;
    auto stream = std::make_unique<TMemoryStream>();
    WriteBytes(*stream, snapshot);
    TUndoRedoRepeatItem item(Recorder(restored), std::move(stream));
    item.Finalize();
    TMemoryStream& stored = item.UndoRedoRepeatMemoryStream();
    const std::vector<uint8_t> before = stored.ToBytes();
    for (size_t e = 0; e < edits && 1 + 3 * e + 3 <= size && stored.Size() > 0; ++e) {
        const uint8_t* edit = data + 1 + 3 * e;
        const size_t at = (edit[0] | size_t{edit[1]} << 8) % static_cast<size_t>(stored.Size());
        stored.Memory()[at] ^= edit[2];
    }
    const bool changed = stored.ToBytes() != before;
    try {
        item.Process();
    } catch (const EztcUndoRedoRepeatStreamerError& e) {
        if (changed && e.Message() == kCorruptedMessage && restored.Calls == 0) {
            return {};
        }
        return FuzzUnexpected(e);
    }
    if (changed) {
        return "a snapshot whose stored bytes changed passed the check";
    }
    if (restored.Calls != 1 || restored.Bytes != snapshot) {
        return "an unchanged snapshot did not read back as written";
    }
    return {};
}

// The outcome of reading back: the bytes, or nothing for EZDecompressionError.
inline std::optional<std::vector<uint8_t>> ProcessForged(TUndoRedoRepeatItem& item, TRestored& restored) {
    try {
        item.Process();
    } catch (const EZDecompressionError&) {
        return std::nullopt;
    }
    return restored.Bytes;
}

inline std::string CheckForged(const uint8_t* data, size_t size) {
    TRestored restored;
    auto stream = std::make_unique<TMemoryStream>();
    WriteBytes(*stream, std::vector<uint8_t>(kCompressedSnapshotSize, 0x5A));
    TUndoRedoRepeatItem item(Recorder(restored), std::move(stream));
    item.Finalize();
    if (!item.IsCompressed()) {
        return "a snapshot of " + std::to_string(kCompressedSnapshotSize) + " bytes is not stored compressed";
    }
    std::vector<uint8_t> forged(data, data + size);
    AppendCheckValueBytes(forged, item.CheckValue());
    if (CheckValueOf(forged) != item.CheckValue()) {
        return "the harness could not give the bytes the check value";
    }
    TMemoryStream& stored = item.UndoRedoRepeatMemoryStream();
    stored.SetSize(0);
    WriteBytes(stored, forged);
    const auto firstReading = ProcessForged(item, restored);
    const int calls = restored.Calls;
    const auto secondReading = ProcessForged(item, restored);
    if (firstReading != secondReading || calls != (firstReading ? 1 : 0)) {
        return "a second reading of a stored snapshot differs from the first";
    }
    if (stored.ToBytes() != forged) {
        return "reading a snapshot changed its stored bytes";
    }
    return {};
}

} // namespace undo_snapshots

inline std::string FuzzUndoSnapshotsInput(const uint8_t* data, size_t size) {
    using namespace undo_snapshots;
    if (size == 0) {
        return {};
    }
    try {
        switch (data[0] % 3) {
        case 0: {
            const size_t rest = size - 1;
            const size_t cut = size > 1 ? rest * data[1] / 256 : 0;
            const uint8_t* snapshots = data + std::min(size, size_t{2});
            const size_t length = size - std::min(size, size_t{2});
            const size_t firstLength = std::min(cut, length);
            return CheckUndoRedo(std::vector<uint8_t>(snapshots, snapshots + firstLength),
                                 std::vector<uint8_t>(snapshots + firstLength, snapshots + length));
        }
        case 1:
            return CheckEdited(data + 1, size - 1);
        default:
            return CheckForged(data + 1, size - 1);
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
