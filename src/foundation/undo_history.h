#pragma once
// TztcUndoRedoRepeatStreamer: the Undo, Redo and Repeat history of an open font.
//
// An edit is recorded as a named group of snapshots. Each snapshot is a memory stream that the caller
// fills with the state it is about to change, paired with the restore procedure that reads it back.
// The history never captures state itself: a restore procedure first records its own counterpart
// through Add (during an undo into the new redo group, during a redo or repeat into the new undo group)
// and then restores what the stream holds.
//
// Stored form of a snapshot once its group is finalized: up to 255 bytes exactly as written; 256 bytes
// or more in the compressed form of stream_compression.h (length, then a zlib stream at the fastest
// level, deflated by libdeflate: the bytes never leave memory, so they need not be zlib's own). Every
// snapshot carries a check value, the CRC-32 register run from 0xFFFFFFFF over the stored bytes with no
// final inversion, verified before the snapshot is used.
//
// The history takes no lock; its owner serialises all calls.

#include "rtl/exceptions.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class TMemoryStream;
class TUndoRedoRepeatItem;

QM_DECLARE_EXCEPTION(EztcUndoRedoRepeatStreamerError, Exception)

enum class TUndoRedoRepeatState : uint8_t { urrsNone, urrsUpdating, urrsUndo, urrsRedo, urrsRepeat };

// A restore procedure: called with the item being processed and a stream of the written snapshot bytes,
// positioned at 0.
using TOnUndoRedoRepeat =
    std::function<void(TUndoRedoRepeatItem& Sender, TMemoryStream& UndoRedoRepeatMemoryStream)>;

// One snapshot and its restore procedure.
class TUndoRedoRepeatItem {
public:
    TUndoRedoRepeatItem(TOnUndoRedoRepeat TheUndoRedoRepeatProcedure,
                        std::unique_ptr<TMemoryStream> TheUndoRedoRepeatMemoryStream);
    TUndoRedoRepeatItem(const TUndoRedoRepeatItem&) = delete;
    TUndoRedoRepeatItem& operator=(const TUndoRedoRepeatItem&) = delete;
    ~TUndoRedoRepeatItem();

    bool IsCompressed() const { return fIsCompressed; }
    bool IsFinalized() const { return fIsFinalized; }
    uint32_t CheckValue() const { return fCheckValue; }
    const TOnUndoRedoRepeat& UndoRedoRepeatProcedure() const { return fUndoRedoRepeatProcedure; }
    // Before finalizing: the bytes written so far; afterwards: the stored bytes.
    TMemoryStream& UndoRedoRepeatMemoryStream() { return *fUndoRedoRepeatMemoryStream; }
    // Size of the stream in bytes.
    int64_t Size() const;

    // Brings the stream into its stored form and computes the check value; an item is finalized once,
    // later calls change nothing.
    void Finalize();
    // Verifies the check value (EztcUndoRedoRepeatStreamerError "CRC32 check: corrupted data
    // encountered!" and nothing called), then calls the procedure with a fresh stream of the written
    // bytes. The stored bytes stay as they are, so an item can be processed again. An item not yet
    // finalized is finalized first.
    void Process();

private:
    uint32_t StoredCRC32() const;

    bool fIsCompressed = false;
    bool fIsFinalized = false;
    uint32_t fCheckValue = 0;
    TOnUndoRedoRepeat fUndoRedoRepeatProcedure;
    std::unique_ptr<TMemoryStream> fUndoRedoRepeatMemoryStream;
};

// One group: the snapshots of one edit under the name the user sees.
class TUndoRedoRepeatItemList : public TObjectList<TUndoRedoRepeatItem> {
public:
    explicit TUndoRedoRepeatItemList(std::u16string name = {});

    std::u16string fUndoRedoRepeatName;

    const std::u16string& UndoRedoRepeatNameUI() const { return fUndoRedoRepeatName; }
    // Sum of the item streams' sizes.
    int64_t Size() const;
    // Appends an item with a new empty stream and returns that stream, which the item owns.
    TMemoryStream* AddItem(TOnUndoRedoRepeat UndoRedoRepeatProcedure);
    // Finalize and Process visit the items last to first, so snapshots are restored in the reverse
    // order of their recording.
    void Finalize();
    void Process();
    TUndoRedoRepeatItem* GetUndoRedoRepeatItem(int32_t Index) const { return Items(Index); }
};

// A list of groups, oldest first.
class TUndoRedoList : public TObjectList<TUndoRedoRepeatItemList> {
public:
    int64_t Size() const;
    TUndoRedoRepeatItemList* GetUndoRedoRepeatItemListItems(int32_t Index) const { return Items(Index); }
};

class TztcUndoRedoRepeatStreamer {
public:
    TztcUndoRedoRepeatStreamer();
    TztcUndoRedoRepeatStreamer(const TztcUndoRedoRepeatStreamer&) = delete;
    TztcUndoRedoRepeatStreamer& operator=(const TztcUndoRedoRepeatStreamer&) = delete;
    ~TztcUndoRedoRepeatStreamer();

    // Opens (with AllowGroupUndo: reopens) the undo group TheName; only when idle.
    void UndoBeginUpdate(const std::u16string& TheName);
    // Appends a snapshot to the group being recorded and returns its stream (owned by the group).
    TMemoryStream* Add(TOnUndoRedoRepeat UndoRedoRepeatProcedure);
    // Appends a snapshot to the repeat group while an undo group is open; during a redo or a repeat it
    // records nothing and returns nullptr (the caller then writes nothing).
    TMemoryStream* AddRepeat(TOnUndoRedoRepeat UndoRedoRepeatProcedure);
    // Finalizes the open undo group and the repeat group and applies the limits.
    void UndoEndUpdate();

    void PerformUndo();
    void PerformRedo();
    void PerformRepeat();
    bool CanUndo() const;
    bool CanRedo() const;
    bool CanRepeat() const;

    // Index 0 is the group the next Undo (Redo) would use; out of range gives the empty string.
    std::u16string GetUndoName(int32_t Index) const;
    std::u16string GetRedoName(int32_t Index) const;
    std::u16string GetCurrentUndoName() const;
    std::u16string GetCurrentRedoName() const;
    std::u16string GetCurrentRepeatName() const;

    void Clear();
    // Drops every redo group; only when idle. An edit that failed and was undone at once leaves the
    // history as it was before the edit (save the redo groups its opening dropped).
    void ClearRedo();
    // Drops the newest undo group and the newest redo group when they hold no snapshot (a replay that
    // failed before it recorded anything); only when idle.
    void DropEmptyLastGroups();
    // Marks the present state as the saved one.
    void ClearModifiedProperty();
    bool Modified() const;

    bool AllowGroupUndo() const { return fAllowGroupUndo; }
    void SetAllowGroupUndo(bool value) { fAllowGroupUndo = value; }
    int32_t MaxCount() const { return fMaxCount; }
    void SetMaxCount(int32_t value);
    int32_t MaxSize() const { return fMaxSize; }
    void SetMaxSize(int32_t value);

    int32_t UndoCount() const { return fUndoList.Count(); }
    int32_t RedoCount() const { return fRedoList.Count(); }
    // Stored bytes over the undo list, the redo list and the repeat group; saturates at 2^31 - 1.
    int32_t Size() const;
    TUndoRedoRepeatState UndoRedoRepeatState() const { return fUndoRedoRepeatState; }
    std::u16string UndoNames(int32_t Index) const { return GetUndoName(Index); }
    std::u16string RedoNames(int32_t Index) const { return GetRedoName(Index); }

    // The stored groups, for inspection.
    const TUndoRedoList& UndoList() const { return fUndoList; }
    const TUndoRedoList& RedoList() const { return fRedoList; }
    const TUndoRedoRepeatItemList& RepeatItem() const { return fRepeatItem; }

private:
    enum class TPerformKind : uint8_t { pkUndo, pkRedo, pkRepeat };

    [[noreturn]] void RaiseCannotPerform() const;
    void Perform(TPerformKind kind);
    void ApplyLimits();
    int64_t TotalSize() const;

    TUndoRedoList fUndoList;
    TUndoRedoList fRedoList;
    TUndoRedoRepeatItemList fRepeatItem;
    int32_t fModifiedIndex = -1;
    int32_t fMaxCount = 0;
    int32_t fMaxSize = 0;
    TUndoRedoRepeatState fUndoRedoRepeatState = TUndoRedoRepeatState::urrsNone;
    bool fAllowGroupUndo = false;
    bool fModifiedFlag = false;
};

} // namespace qm
