// libFuzzer entry for the inline resource group; the input format and what counts as a finding are in
// fuzz_inline_resource_group_body.h, which the replay test of the normal build shares.
#include "fuzz_inline_resource_group_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_inline_resource_group",
                                     qm::fuzz::FuzzInlineResourceGroupInput(data, size));
}
