// libFuzzer entry for the quick font-information reader; the input format and what counts as a finding
// are in fuzz_quick_font_info_body.h, which the replay test of the normal build shares.
#include "fuzz_quick_font_info_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_quick_font_info", qm::fuzz::FuzzQuickFontInfoInput(data, size));
}
