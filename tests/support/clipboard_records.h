// The glyph record a copy left on the clipboard, read back and replaced, for tests of pasting.
#pragma once

#include "document/clipboard_utils.h"
#include "platform/clipboard.h"
#include "rtl/streams.h"

#include <cstdint>
#include <vector>

namespace qm::testing {

inline std::vector<uint8_t> CopiedGlyphRecord() {
    TMemoryStream record;
    OpenClipboardWithRetry();
    GetClipboardStream(record, kClipGlyphData);
    CloseClipboardQuietly();
    return record.ToBytes();
}

// The clipboard as the copy left it, but with aRecord as its glyph record (a write replaces the whole
// content, so the font identification is written again with it).
inline void ReplaceGlyphRecord(const std::vector<uint8_t>& aRecord) {
    TMemoryStream identification;
    TMemoryStream record;
    record.Write(aRecord.data(), static_cast<int64_t>(aRecord.size()));
    OpenClipboardWithRetry();
    GetClipboardStream(identification, kClipFontIdentification);
    PutClipboardStream(identification, kClipFontIdentification);
    PutClipboardStream(record, kClipGlyphData);
    CloseClipboardQuietly();
}

} // namespace qm::testing
