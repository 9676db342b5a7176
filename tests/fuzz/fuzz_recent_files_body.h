// One fuzz input as the stream form of the recent-file lists (projects, then fonts).
//
// The entries that load, all of them or those before a damaged one, must save to a stream that loads
// whole to lists that save the same bytes again, each list trimmed to its most entries. A finding is a
// broken round trip, a list longer than its most, or an exception other than EReadError.
#pragma once

#include "fuzz_reader_support.h"

#include "foundation/recent_files.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

inline std::string FuzzRecentFilesInput(const uint8_t* data, size_t size) {
    TMemoryStream in;
    FuzzFillMemoryStream(in, data, size);
    TRecentFiles loaded;
    try {
        loaded.LoadFromStream(in);
    } catch (const Exception& e) {
        if (!FuzzIsExactly<EReadError>(e)) {
            return FuzzUnexpected(e);
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (loaded.Projects().Count() > TRecentFiles::kMaxRecentProjects ||
        loaded.Fonts().Count() > TRecentFiles::kMaxRecentFonts) {
        return "a list holds more entries than its most";
    }
    try {
        TMemoryStream saved;
        loaded.SaveToStream(saved);
        saved.SetPosition(0);
        TRecentFiles reloaded;
        reloaded.LoadFromStream(saved);
        if (saved.Position() != saved.Size()) {
            return "the saved lists do not load to their end";
        }
        TMemoryStream savedAgain;
        reloaded.SaveToStream(savedAgain);
        if (saved.ToBytes() != savedAgain.ToBytes()) {
            return "a second save differs from the first";
        }
    } catch (const std::exception& e) {
        return "saving and loading again: " + FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
