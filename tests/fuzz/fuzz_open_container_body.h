// One fuzz input through the font manager's opening of containers: the first byte chooses how the rest
// is opened, the second (as a signed byte) is a collection member's index.
//   0: the bytes as a collection held in a stream (LoadFontFromCollectionStream);
//   1: the bytes as a collection file (LoadFontFromCollection);
//   2: the bytes as an old backup ".bak" file, whose font begins at the offset stored at byte 4;
//   3: the bytes as a ".ttf" file, told apart from a WOFF file by its signature and length.
//
// Every header field is checked against the data before the stream moves: a hostile collection leaves
// the status at arInit or gives an error or a failed load, never an exception out of the stream
// operation; the file operations turn every failure into a status. A finding is any exception that
// comes out, a success with a member index other than the one asked for, or a success without a
// default master.
#pragma once

#include "fuzz_reader_support.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "variation/font_masters.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

namespace open_container {

inline std::string CheckStatus(const TActionStatus& aStatus, TTrueTypeFontManager& aManager, int32_t aIndex,
                               bool aCollection) {
    if (!aStatus.Succeeded()) {
        return {};
    }
    if (aCollection && aManager.FontIndex() != aIndex) {
        return "a collection member opened under another index";
    }
    if (aManager.FontContainer()->FontMasters()->DefaultMaster() == nullptr) {
        return "a font opened without a default master";
    }
    return {};
}

} // namespace open_container

inline std::string FuzzOpenContainerInput(const uint8_t* data, size_t size) {
    using namespace open_container;
    static const bool initialised = [] {
        TMainThreadQueue::InitMainThread();
        return true;
    }();
    (void)initialised;
    if (size < 2) {
        return {};
    }
    const uint8_t mode = data[0] % 4;
    const int32_t index = static_cast<int8_t>(data[1]);
    const uint8_t* body = data + 2;
    const size_t length = size - 2;
    try {
        TTrueTypeFontManager manager;
        switch (mode) {
        case 0: {
            TFuzzSpanStream stream(body, length);
            return CheckStatus(manager.LoadFontFromCollectionStream(stream, index), manager, index, true);
        }
        case 1: {
            const std::u16string file =
                Utf8ToUtf16(TFuzzFolder::WriteFile("open.ttc", body, length).string());
            return CheckStatus(manager.LoadFontFromCollection(file, index), manager, index, true);
        }
        case 2: {
            const std::u16string file =
                Utf8ToUtf16(TFuzzFolder::WriteFile("open.bak", body, length).string());
            return CheckStatus(manager.LoadFontFromFileEx(file), manager, index, false);
        }
        default: {
            const std::u16string file =
                Utf8ToUtf16(TFuzzFolder::WriteFile("open.ttf", body, length).string());
            return CheckStatus(manager.LoadFontFromFileEx(file), manager, index, false);
        }
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
