// libFuzzer entry for the property-list readers of UFO packages; the input format and what counts as a
// finding are in fuzz_ufo_plist_body.h, which the replay test of the normal build shares.
#include "fuzz_ufo_plist_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_ufo_plist", qm::fuzz::FuzzUFOPlistInput(data, size));
}
