// One fuzz input through the item variation store reader: a store read for an axis count, then, when
// it read, written again and read back, and its deltas evaluated at a few locations.
//
// Input: byte 0: (b & 3) + 1 axes; the rest is the store, read from a stream that is not a memory
// stream.
//
// A store may be refused with FontException or EReadError. A store that reads must write (counts of
// its own making never pass the 16-bit fields; deltas of any width are kept) and read back to the same
// regions and subtables, and GetDelta must answer for every row. Anything else is a finding.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "variation/item_variation_store.h"

#include <string>

namespace qm::fuzz {

inline std::string FuzzItemVariationStoreInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return {};
    }
    const int32_t axes = (data[0] & 3) + 1;
    TFuzzSpanStream stream(data + 1, size - 1);
    TItemVariationStore store;
    try {
        store.LoadFromStream(stream, axes);
    } catch (const Exception& e) {
        return FuzzIsExactly<FontException>(e) || FuzzIsExactly<EReadError>(e) ? std::string()
                                                                               : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    TMemoryStream written;
    TItemVariationStore reread;
    try {
        store.SaveToStream(written, nullptr);
        written.SetPosition(0);
        reread.LoadFromStream(written, store.fVariationRegionList.Count() > 0 ? axes : 0);
    } catch (const std::exception& e) {
        return "writing back: " + FuzzUnexpected(e);
    }
    if (reread.fItemVariationDataSubtables.Count() != store.fItemVariationDataSubtables.Count()) {
        return "the store read back with another subtable count";
    }
    for (int32_t i = 0; i < store.fItemVariationDataSubtables.Count(); ++i) {
        if (!store.fItemVariationDataSubtables.Items(i)->Same(*reread.fItemVariationDataSubtables.Items(i))) {
            return "subtable " + std::to_string(i) + " read back changed";
        }
    }
    if (reread.fVariationRegionList.Count() != store.fVariationRegionList.Count()) {
        return "the store read back with another region count";
    }
    TVarTuple location;
    for (int32_t a = 0; a < axes; ++a) {
        location.Add(a % 2 == 0 ? 0.5 : -1);
    }
    for (int32_t i = 0; i < store.fItemVariationDataSubtables.Count(); ++i) {
        for (int32_t j = 0; j < store.fItemVariationDataSubtables.Items(i)->DeltaSets.Count(); ++j) {
            (void)store.GetDelta(location, i, j);
        }
    }
    return {};
}

} // namespace qm::fuzz
