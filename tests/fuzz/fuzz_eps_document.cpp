// libFuzzer entry for the EPS reader; the input format and what counts as a finding are in
// fuzz_eps_document_body.h, which the replay test of the normal build shares.
#include "fuzz_eps_document_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_eps_document", qm::fuzz::FuzzEpsDocumentInput(data, size));
}
