// libFuzzer entry for reading stored undo snapshots back; the input format and what counts as a finding are
// in fuzz_undo_snapshots_body.h, which the replay test of the normal build shares.
#include "fuzz_undo_snapshots_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_undo_snapshots", qm::fuzz::FuzzUndoSnapshotsInput(data, size));
}
