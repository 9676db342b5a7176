// libFuzzer entry for the mark and cursive attachment subtable readers; the input format and what counts
// as a finding are in fuzz_gpos_mark_attachment_body.h, which the replay test of the normal build shares.
#include "fuzz_gpos_mark_attachment_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_gpos_mark_attachment",
                                     qm::fuzz::FuzzGPOSMarkAttachmentInput(data, size));
}
