// libFuzzer entry for the clipboard record readers; the input format and what counts as a finding are
// in fuzz_clipboard_records_body.h, which the replay test of the normal build shares.
#include "fuzz_clipboard_records_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_clipboard_records",
                                     qm::fuzz::FuzzClipboardRecordsInput(data, size));
}
