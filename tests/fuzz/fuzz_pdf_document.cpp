// libFuzzer entry for the PDF reader; the input format and what counts as a finding are in
// fuzz_pdf_document_body.h, which the replay test of the normal build shares.
#include "fuzz_pdf_document_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_pdf_document", qm::fuzz::FuzzPdfDocumentInput(data, size));
}
