// libFuzzer entry for the otlfd tokenizer; the input format and what counts as a finding are in
// fuzz_otlfd_tokenizer_body.h, which the replay test of the normal build shares.
#include "fuzz_otlfd_tokenizer_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_otlfd_tokenizer", qm::fuzz::FuzzOTLFDTokenizerInput(data, size));
}
