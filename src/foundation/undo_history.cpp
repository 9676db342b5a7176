/*
 * Keeps undo, redo and repeat history as named groups of items, each pairing a procedure with a
 * memory stream that it later reads back. UndoBeginUpdate opens a group, Add and AddRepeat hand
 * out streams to fill, and UndoEndUpdate finalizes the items and applies the limits. Perform runs
 * a group's procedures, which call Add again to record the opposite step. fUndoRedoRepeatState
 * decides where Add records and which calls are refused, while fModifiedIndex marks the undo depth
 * of the saved state.
 */
#include "foundation/undo_history.h"

#include "foundation/crc32.h"
#include "foundation/stream_compression.h"
#include "rtl/streams.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace qm {

namespace {

// Snapshots shorter than this stay as written: small edits cost no compression.
constexpr int64_t kUndoCompressFrom = 256;
// The compressed form stores the length as a signed 32-bit value; a larger snapshot stays as written.
constexpr int64_t kUndoCompressUpTo = std::numeric_limits<int32_t>::max();
// UpdateCRC32 counts in 32 bits; larger stores are fed to it in pieces.
constexpr int64_t kUndoCrcPiece = int64_t(1) << 30;

constexpr char16_t kUndoCannotPerform[] = u"Can't perform this operation.";
constexpr char16_t kUndoCorruptedData[] = u"CRC32 check: corrupted data encountered!";

// Puts the history back to idle when an operation ends, normally or by an exception.
class TUndoStateGuard {
public:
    // The state always returns to urrsNone, not to its earlier value, so guards must not be
    // nested.
    TUndoStateGuard(TUndoRedoRepeatState& state, TUndoRedoRepeatState during) : fState(state) {
        fState = during;
    }
    TUndoStateGuard(const TUndoStateGuard&) = delete;
    TUndoStateGuard& operator=(const TUndoStateGuard&) = delete;
    ~TUndoStateGuard() { fState = TUndoRedoRepeatState::urrsNone; }

private:
    TUndoRedoRepeatState& fState;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TUndoRedoRepeatItem

TUndoRedoRepeatItem::TUndoRedoRepeatItem(TOnUndoRedoRepeat TheUndoRedoRepeatProcedure,
                                         std::unique_ptr<TMemoryStream> TheUndoRedoRepeatMemoryStream)
    : fUndoRedoRepeatProcedure(std::move(TheUndoRedoRepeatProcedure)),
      fUndoRedoRepeatMemoryStream(TheUndoRedoRepeatMemoryStream ? std::move(TheUndoRedoRepeatMemoryStream)
                                                                : std::make_unique<TMemoryStream>()) {}

TUndoRedoRepeatItem::~TUndoRedoRepeatItem() = default;

// Counts the bytes as held: the written length at first, the compressed length once Finalize has
// compressed them.
int64_t TUndoRedoRepeatItem::Size() const {
    return fUndoRedoRepeatMemoryStream->Size();
}

// A store of 2.5 GiB is fed as pieces of 1, 1 and 0.5 GiB, each continuing from the previous
// value. An empty store never enters the loop and gives the start value. The result is only
// compared with another from this method.
uint32_t TUndoRedoRepeatItem::StoredCRC32() const {
    const uint8_t* data = fUndoRedoRepeatMemoryStream->Memory();
    int64_t remaining = fUndoRedoRepeatMemoryStream->Size();
    uint32_t value = 0xFFFFFFFFu;
    while (remaining > 0) {
        int64_t piece = std::min(remaining, kUndoCrcPiece);
        value = UpdateCRC32(data, static_cast<uint32_t>(piece), value);
        data += piece;
        remaining -= piece;
    }
    return value;
}

// Must take effect once only: a merged group is finalized again at each UndoEndUpdate, and Process
// calls this too. Without the flag the compressed bytes would be compressed a second time, while
// Process decompresses once.
void TUndoRedoRepeatItem::Finalize() {
    if (fIsFinalized) {
        return;
    }
    TMemoryStream& stream = *fUndoRedoRepeatMemoryStream;
    const int64_t size = stream.Size();
    if (size >= kUndoCompressFrom && size <= kUndoCompressUpTo) {
        // Snapshots live in memory only: libdeflate's deflate bytes, quicker than zlib's, are as good.
        CompressMemoryStreamQuick(stream);
        fIsCompressed = true;
    }
    stream.SetPosition(0);
    // Taken over the bytes as stored, after compression, so Process can detect a change before it
    // decompresses anything. The stream must not be written from here on, or Process raises.
    fCheckValue = StoredCRC32();
    fIsFinalized = true;
}

// Finalizes first, so an item never closed by an update still has a checksum to compare with.
void TUndoRedoRepeatItem::Process() {
    Finalize();
    if (StoredCRC32() != fCheckValue) {
        throw EztcUndoRedoRepeatStreamerError(kUndoCorruptedData);
    }
    // The procedure reads (and may change) its own copy: the stored bytes must survive for a repeat.
    TMemoryStream written;
    const int64_t stored = fUndoRedoRepeatMemoryStream->Size();
    if (stored > 0) {
        written.WriteBuffer(fUndoRedoRepeatMemoryStream->Memory(), stored);
    }
    if (fIsCompressed) {
        DecompressMemoryStream(written);
    }
    // Writing left the position at the end; the procedure expects to read from the start.
    written.SetPosition(0);
    if (fUndoRedoRepeatProcedure) {
        fUndoRedoRepeatProcedure(*this, written);
    }
}

// ---------------------------------------------------------------------------------------------------------
// TUndoRedoRepeatItemList, TUndoRedoList

TUndoRedoRepeatItemList::TUndoRedoRepeatItemList(std::u16string name)
    : fUndoRedoRepeatName(std::move(name)) {}

int64_t TUndoRedoRepeatItemList::Size() const {
    int64_t total = 0;
    for (const TUndoRedoRepeatItem* item : *this) {
        total += item->Size();
    }
    return total;
}

// The item owns the returned stream, so the pointer is good only while the item stays in its
// group. Moving the item's unique_ptr into the list does not move the stream. The caller must
// finish writing before the group is finalized.
TMemoryStream* TUndoRedoRepeatItemList::AddItem(TOnUndoRedoRepeat UndoRedoRepeatProcedure) {
    auto item = std::make_unique<TUndoRedoRepeatItem>(std::move(UndoRedoRepeatProcedure),
                                                      std::make_unique<TMemoryStream>());
    TMemoryStream* stream = &item->UndoRedoRepeatMemoryStream();
    Add(std::move(item));
    return stream;
}

void TUndoRedoRepeatItemList::Finalize() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        Items(i)->Finalize();
    }
}

// Runs the newest item first, since later changes may rest on earlier ones. If an edit recorded A
// then B, undo runs B then A; their counterparts are recorded in that order, so redo runs them
// reversed again, A's before B's.
void TUndoRedoRepeatItemList::Process() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        Items(i)->Process();
    }
}

int64_t TUndoRedoList::Size() const {
    int64_t total = 0;
    for (const TUndoRedoRepeatItemList* group : *this) {
        total += group->Size();
    }
    return total;
}

// ---------------------------------------------------------------------------------------------------------
// TztcUndoRedoRepeatStreamer

TztcUndoRedoRepeatStreamer::TztcUndoRedoRepeatStreamer() = default;

TztcUndoRedoRepeatStreamer::~TztcUndoRedoRepeatStreamer() = default;

void TztcUndoRedoRepeatStreamer::RaiseCannotPerform() const {
    throw EztcUndoRedoRepeatStreamerError(kUndoCannotPerform);
}

void TztcUndoRedoRepeatStreamer::ClearRedo() {
    if (fUndoRedoRepeatState != TUndoRedoRepeatState::urrsNone) {
        RaiseCannotPerform();
    }
    fRedoList.Clear();
    // An index at or past the undo count means the saved state could be reached only by redo.
    // Saved at three groups the index is 2; after one undo the count is 2, and clearing the redo
    // list loses that state. With -1 and a true flag, Modified answers true at every depth.
    if (fModifiedIndex >= fUndoList.Count()) {
        fModifiedIndex = -1;
        fModifiedFlag = true;
    }
}

// Looks only at the newest group of each list, where an update or a Perform that recorded nothing
// leaves an empty group.
void TztcUndoRedoRepeatStreamer::DropEmptyLastGroups() {
    if (fUndoRedoRepeatState != TUndoRedoRepeatState::urrsNone) {
        RaiseCannotPerform();
    }
    if (!fRedoList.IsEmpty() && fRedoList.Last()->Count() == 0) {
        fRedoList.Delete(fRedoList.Count() - 1);
    }
    if (!fUndoList.IsEmpty() && fUndoList.Last()->Count() == 0) {
        fUndoList.Delete(fUndoList.Count() - 1);
    }
}

void TztcUndoRedoRepeatStreamer::UndoBeginUpdate(const std::u16string& TheName) {
    if (fUndoRedoRepeatState != TUndoRedoRepeatState::urrsNone) {
        RaiseCannotPerform();
    }
    // Set without a guard because it must outlast this call: the state stays urrsUpdating until
    // UndoEndUpdate. Updates do not nest; a second UndoBeginUpdate raises.
    fUndoRedoRepeatState = TUndoRedoRepeatState::urrsUpdating;
    fRedoList.Clear();
    fRepeatItem.Clear();
    if (fModifiedIndex >= fUndoList.Count()) {
        // The saved state lay in the redo list just emptied: no undo count can lead back to it.
        fModifiedIndex = -1;
        fModifiedFlag = true;
    }
    // The repeat group always carries the name of what it repeats, merged into an older group or not.
    fRepeatItem.fUndoRedoRepeatName = TheName;
    // When merging, new items join the last group, so one undo reverts both edits. Only the newest
    // group is compared: after "Type", "Delete", another "Type" opens a new group.
    const bool merge =
        fAllowGroupUndo && !fUndoList.IsEmpty() && fUndoList.Last()->fUndoRedoRepeatName == TheName;
    if (!merge) {
        fUndoList.Add(std::make_unique<TUndoRedoRepeatItemList>(TheName));
    }
}

// Records into the newest group of the list that the running operation fills: the redo list during
// an undo, the undo list otherwise. Outside an operation there is no such group and the call
// raises.
TMemoryStream* TztcUndoRedoRepeatStreamer::Add(TOnUndoRedoRepeat UndoRedoRepeatProcedure) {
    TUndoRedoList* target = nullptr;
    switch (fUndoRedoRepeatState) {
    case TUndoRedoRepeatState::urrsNone:
        break;
    case TUndoRedoRepeatState::urrsUndo:
        target = &fRedoList;
        break;
    case TUndoRedoRepeatState::urrsUpdating:
    case TUndoRedoRepeatState::urrsRedo:
    case TUndoRedoRepeatState::urrsRepeat:
        target = &fUndoList;
        break;
    }
    if (target == nullptr || target->IsEmpty()) {
        RaiseCannotPerform();
    }
    return target->Last()->AddItem(std::move(UndoRedoRepeatProcedure));
}

// Returns nullptr during a redo or a repeat, where the existing repeat group is kept, so callers
// must test the result before writing. This also keeps fRepeatItem from growing while a repeat
// runs through it.
TMemoryStream* TztcUndoRedoRepeatStreamer::AddRepeat(TOnUndoRedoRepeat UndoRedoRepeatProcedure) {
    switch (fUndoRedoRepeatState) {
    case TUndoRedoRepeatState::urrsUpdating:
        return fRepeatItem.AddItem(std::move(UndoRedoRepeatProcedure));
    case TUndoRedoRepeatState::urrsRedo:
    case TUndoRedoRepeatState::urrsRepeat:
        return nullptr;
    case TUndoRedoRepeatState::urrsNone:
    case TUndoRedoRepeatState::urrsUndo:
        break;
    }
    RaiseCannotPerform();
}

void TztcUndoRedoRepeatStreamer::UndoEndUpdate() {
    if (fUndoRedoRepeatState != TUndoRedoRepeatState::urrsUpdating) {
        RaiseCannotPerform();
    }
    // The state is already urrsUpdating; the guard is here to reset it even if finalizing raises.
    TUndoStateGuard guard(fUndoRedoRepeatState, TUndoRedoRepeatState::urrsUpdating);
    if (!fUndoList.IsEmpty()) {
        fUndoList.Last()->Finalize();
    }
    fRepeatItem.Finalize();
    ApplyLimits();
}

// Replays one group while its procedures record the opposite into a new group of the target list.
// With undo groups A, B and no redo, an undo adds an empty redo group "B", runs B's items, which
// fill it through Add, then removes B, leaving undo A and redo B. The caller must have checked
// that the needed lists are not empty, because Last is used unchecked.
void TztcUndoRedoRepeatStreamer::Perform(TPerformKind kind) {
    TUndoRedoList& target = kind == TPerformKind::pkUndo ? fRedoList : fUndoList;
    TUndoRedoList* source = nullptr;
    TUndoRedoRepeatItemList* processed = nullptr;
    TUndoRedoRepeatState during = TUndoRedoRepeatState::urrsRepeat;
    switch (kind) {
    case TPerformKind::pkUndo:
        source = &fUndoList;
        processed = fUndoList.Last();
        during = TUndoRedoRepeatState::urrsUndo;
        break;
    case TPerformKind::pkRedo:
        source = &fRedoList;
        processed = fRedoList.Last();
        during = TUndoRedoRepeatState::urrsRedo;
        break;
    case TPerformKind::pkRepeat:
        processed = &fRepeatItem;
        break;
    }
    // A repeat takes the name of the newest undo group, the edit it repeats.
    const std::u16string name = kind == TPerformKind::pkRepeat ? fUndoList.Last()->fUndoRedoRepeatName
                                                               : processed->fUndoRedoRepeatName;

    // Set before the procedures run, since Add chooses its list by this state.
    TUndoStateGuard guard(fUndoRedoRepeatState, during);
    if (kind == TPerformKind::pkUndo) {
        fRepeatItem.Clear();
    }
    // Must exist before Process, because Add records into the target's last group.
    target.Add(std::make_unique<TUndoRedoRepeatItemList>(name));
    TUndoRedoRepeatItemList* counterpart = target.Last();
    try {
        processed->Process();
    } catch (...) {
        // The counterpart keeps what the procedures recorded before the failure; finalized, it can be
        // undone or redone like any other group.
        counterpart->Finalize();
        // The processed group has not been removed, so after a failure it is still in its list.
        throw;
    }
    // A repeat has no source: its group stays in fRepeatItem and can be performed again.
    if (source != nullptr) {
        source->Remove(processed);
    }
    // Finalized before the limits, so that they count compressed sizes. The counterpart must not
    // be used after ApplyLimits, which may delete it.
    counterpart->Finalize();
    ApplyLimits();
}

// Does nothing when there is nothing to undo or an operation is running, unlike Add, which raises.
void TztcUndoRedoRepeatStreamer::PerformUndo() {
    if (CanUndo()) {
        Perform(TPerformKind::pkUndo);
    }
}

void TztcUndoRedoRepeatStreamer::PerformRedo() {
    if (CanRedo()) {
        Perform(TPerformKind::pkRedo);
    }
}

void TztcUndoRedoRepeatStreamer::PerformRepeat() {
    // The undo list is tested as well because Perform takes the name from its last group; the size
    // limit can empty that list and still leave the repeat group.
    if (CanRepeat() && !fUndoList.IsEmpty()) {
        Perform(TPerformKind::pkRepeat);
    }
}

// False while an update is open or a Perform runs, so a procedure cannot start a second undo
// inside the first.
bool TztcUndoRedoRepeatStreamer::CanUndo() const {
    return fUndoRedoRepeatState == TUndoRedoRepeatState::urrsNone && !fUndoList.IsEmpty();
}

bool TztcUndoRedoRepeatStreamer::CanRedo() const {
    return fUndoRedoRepeatState == TUndoRedoRepeatState::urrsNone && !fRedoList.IsEmpty();
}

bool TztcUndoRedoRepeatStreamer::CanRepeat() const {
    return fUndoRedoRepeatState == TUndoRedoRepeatState::urrsNone && !fRepeatItem.IsEmpty();
}

namespace {

// Index 0 is the newest group, which lies last in the list: with three groups, 0 gives item 2 and
// 2 gives item 0. An index out of range gives an empty name.
std::u16string UndoGroupName(const TUndoRedoList& list, int32_t index) {
    if (index < 0 || index >= list.Count()) {
        return {};
    }
    return list.Items(list.Count() - 1 - index)->fUndoRedoRepeatName;
}

} // namespace

std::u16string TztcUndoRedoRepeatStreamer::GetUndoName(int32_t Index) const {
    return UndoGroupName(fUndoList, Index);
}

std::u16string TztcUndoRedoRepeatStreamer::GetRedoName(int32_t Index) const {
    return UndoGroupName(fRedoList, Index);
}

std::u16string TztcUndoRedoRepeatStreamer::GetCurrentUndoName() const {
    return CanUndo() ? fUndoList.Last()->fUndoRedoRepeatName : std::u16string();
}

std::u16string TztcUndoRedoRepeatStreamer::GetCurrentRedoName() const {
    return CanRedo() ? fRedoList.Last()->fUndoRedoRepeatName : std::u16string();
}

std::u16string TztcUndoRedoRepeatStreamer::GetCurrentRepeatName() const {
    return CanRepeat() ? fRepeatItem.fUndoRedoRepeatName : std::u16string();
}

void TztcUndoRedoRepeatStreamer::Clear() {
    if (fUndoRedoRepeatState != TUndoRedoRepeatState::urrsNone) {
        RaiseCannotPerform();
    }
    fUndoList.Clear();
    fRedoList.Clear();
    fRepeatItem.Clear();
    // With no groups, the index equals Count() - 1, so the flag alone decides and a cleared
    // history reports modified until ClearModifiedProperty is called.
    fModifiedIndex = -1;
    fModifiedFlag = true;
}

// Marks the present depth as saved. With no groups the index is -1, which stands for the state
// before the first one.
void TztcUndoRedoRepeatStreamer::ClearModifiedProperty() {
    fModifiedIndex = fUndoList.Count() - 1;
    fModifiedFlag = false;
}

// Saved at three groups, the index is 2. One undo makes Count() - 1 equal 1, so the answer is
// true; a redo brings it back to 2 and the flag, false since the save, answers.
bool TztcUndoRedoRepeatStreamer::Modified() const {
    return fModifiedIndex == fUndoList.Count() - 1 ? fModifiedFlag : true;
}

void TztcUndoRedoRepeatStreamer::SetMaxCount(int32_t value) {
    if (value == fMaxCount) {
        return;
    }
    fMaxCount = value;
    // While a group is open or a Perform runs, the groups in use must stay; the operation applies the
    // limits when it ends.
    if (fUndoRedoRepeatState == TUndoRedoRepeatState::urrsNone) {
        ApplyLimits();
    }
}

void TztcUndoRedoRepeatStreamer::SetMaxSize(int32_t value) {
    if (value == fMaxSize) {
        return;
    }
    fMaxSize = value;
    // As with the count, a limit changed during an operation is applied when that operation ends.
    if (fUndoRedoRepeatState == TUndoRedoRepeatState::urrsNone) {
        ApplyLimits();
    }
}

int64_t TztcUndoRedoRepeatStreamer::TotalSize() const {
    return fUndoList.Size() + fRedoList.Size() + fRepeatItem.Size();
}

// The total is summed in 64 bits and capped here, so a very large history reports the largest
// int32_t instead of a negative number.
int32_t TztcUndoRedoRepeatStreamer::Size() const {
    return static_cast<int32_t>(std::min<int64_t>(TotalSize(), std::numeric_limits<int32_t>::max()));
}

// A limit of zero or less means none. Space is freed from the oldest undo group on, then from the
// oldest redo group, and last from the repeat group.
void TztcUndoRedoRepeatStreamer::ApplyLimits() {
    auto dropOldestUndo = [this] {
        fUndoList.Delete(0);
        // Removing the front group shifts the others down, so the saved index follows: index 2 of
        // three groups becomes 1 of two and still matches. Once the saved state itself is dropped
        // the index falls below -1, which no count can match, so Modified stays true. The lower
        // bound prevents overflow.
        if (fModifiedIndex > std::numeric_limits<int32_t>::min()) {
            --fModifiedIndex;
        }
    };
    if (fMaxSize > 0) {
        int64_t total = TotalSize();
        // With a limit of 100, undo groups of 60 and 50, redo 20 and repeat 10, the total is 140;
        // dropping the 60 leaves 80 and the loop stops.
        while (total > fMaxSize) {
            if (!fUndoList.IsEmpty()) {
                total -= fUndoList.First()->Size();
                dropOldestUndo();
            } else if (!fRedoList.IsEmpty()) {
                total -= fRedoList.First()->Size();
                fRedoList.Delete(0);
            } else {
                fRepeatItem.Clear();
                break;
            }
        }
    }
    // Counts undo groups only; the redo list and the repeat group are not touched here.
    if (fMaxCount > 0) {
        while (fUndoList.Count() > fMaxCount) {
            dropOldestUndo();
        }
    }
}

} // namespace qm
