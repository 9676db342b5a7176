/*
 * Moves whole memory streams to and from the clipboard under format names and tests which drawing
 * formats it holds. The tests and GetFirstClipboardStream walk the format lists of the header,
 * whose order decides which format is read when several are present.
 */
#include "document/clipboard_utils.h"

#include "platform/clipboard.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <vector>

namespace qm {

namespace {

template <size_t N> bool HasAny(const std::u16string_view (&aFormats)[N]) {
    for (std::u16string_view format : aFormats) {
        if (ClipboardHasFormat(format)) {
            return true;
        }
    }
    return false;
}

} // namespace

void OpenClipboardWithRetry() {
    ClipboardOpen();
}

// Fit for cleanup while another exception is on its way, since nothing escapes from here.
void CloseClipboardQuietly() {
    try {
        ClipboardClose();
    } catch (...) {
        // Closing must not hide what the operation did or raised.
    }
}

void PutClipboardStream(TMemoryStream& aStream, std::u16string_view aFormat) {
    if (aStream.Size() == 0) {
        return;
    }
    aStream.SetPosition(0);
    const uint8_t* data = aStream.Memory();
    ClipboardSetFormat(aFormat, std::vector<uint8_t>(data, data + aStream.Size()));
}

// The data is fetched before the stream is cleared, so an exception while reading leaves the old
// content in place. A format with no bytes leaves the stream empty.
void GetClipboardStream(TMemoryStream& aStream, std::u16string_view aFormat) {
    if (!ClipboardHasFormat(aFormat)) {
        return;
    }
    const std::vector<uint8_t> data = ClipboardGetFormat(aFormat);
    aStream.Clear();
    if (!data.empty()) {
        aStream.Write(data.data(), static_cast<int64_t>(data.size()));
    }
    aStream.SetPosition(0);
}

// True means that a format was present, not that it had content; the stream may still be empty.
bool GetFirstClipboardStream(TMemoryStream& aStream, const std::u16string_view* aFormats, size_t aCount) {
    for (size_t i = 0; i < aCount; ++i) {
        if (ClipboardHasFormat(aFormats[i])) {
            GetClipboardStream(aStream, aFormats[i]);
            return true;
        }
    }
    return false;
}

bool ClipboardHasSvgData() {
    return HasAny(kClipSvgFormats);
}

bool ClipboardHasPdfData() {
    return HasAny(kClipPdfFormats);
}

bool ClipboardHasEpsData() {
    return HasAny(kClipEpsTestFormats);
}

bool ClipboardHasGraphicData() {
    return ClipboardHasPicture() || ClipboardHasSvgData() || ClipboardHasPdfData() || ClipboardHasEpsData();
}

} // namespace qm
