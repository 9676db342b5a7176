// libFuzzer entry for loading settings.json; the input format and what counts as a finding are in
// fuzz_settings_body.h, which the replay test of the normal build shares.
#include "fuzz_settings_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_settings", qm::fuzz::FuzzSettingsInput(data, size));
}
