// One fuzz input through the project-stream reader of the global metrics.
//
// Input: byte 0 modulo 16 is the version of the enclosing font-container record (0 as undo snapshots
// pass it, 1 to 14 the old form without a generation, 15 a later container); the rest is the stream.
//
// A record that loads must save to bytes that load again, in the current generation, to metrics that
// are Equals and save the same bytes. A finding is a broken round trip or an exception other than
// EReadError.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/records/global_metrics.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::fuzz {

inline std::string FuzzGlobalMetricsInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    const int32_t version = data[0] % 16;
    TMemoryStream in;
    FuzzFillMemoryStream(in, data + 1, size - 1);
    TGlobalMetrics loaded;
    try {
        loaded.LoadFromStream(in, version);
    } catch (const Exception& e) {
        return FuzzIsExactly<EReadError>(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (in.Position() > in.Size()) {
        return "the reader left the stream";
    }

    try {
        TMemoryStream saved;
        loaded.SaveToStream(saved);
        saved.SetPosition(0);
        TGlobalMetrics reloaded;
        reloaded.LoadFromStream(saved, 0);
        if (saved.Position() != saved.Size()) {
            return "the saved record does not load to its end";
        }
        TMemoryStream savedAgain;
        reloaded.SaveToStream(savedAgain);
        if (saved.ToBytes() != savedAgain.ToBytes()) {
            return "a second save differs from the first";
        }
        if (!loaded.Equals(&reloaded)) {
            return "the reloaded metrics are not Equals to the loaded ones";
        }
    } catch (const std::exception& e) {
        return "saving and loading again: " + FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
