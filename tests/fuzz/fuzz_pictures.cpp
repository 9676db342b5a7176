// libFuzzer entry for picture loading; the input format and what counts as a finding are in
// fuzz_pictures_body.h, which the replay test of the normal build shares.
#include "fuzz_pictures_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_pictures", qm::fuzz::FuzzPicturesInput(data, size));
}
