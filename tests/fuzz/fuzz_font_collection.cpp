// libFuzzer entry for the collection reader and member writer; the input format and what counts as a
// finding are in fuzz_font_collection_body.h, which the replay test of the normal build shares.
#include "fuzz_font_collection_body.h"

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::FuzzEntryResult("fuzz_font_collection", qm::fuzz::FuzzFontCollectionInput(data, size));
}
