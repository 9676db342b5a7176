// libFuzzer entry for the sfnt importer on whole font files; the input format and what counts as a
// finding are in fuzz_sfnt_import_body.h, which the replay test of the normal build shares.
#include "fuzz_sfnt_import_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_sfnt_import", qm::fuzz::FuzzSfntImportInput(data, size));
}
