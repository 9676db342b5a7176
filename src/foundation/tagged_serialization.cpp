/*
 * Frames values for the tagged form: a type letter, a size for some letters, the payload, then an
 * end mark. Writer and reader use the same letter test, so both agree on whether four size bytes
 * follow.
 */
#include "foundation/tagged_serialization.h"

#include <cstring>
#include <limits>

namespace qm {

namespace {

constexpr uint8_t kTaggedValueEndMark = 0x7C;

bool TypeLetterHasStoredSize(char letter) {
    return letter == 'A' || letter == 'U' || letter == 'W' || letter == 'r' || letter == 'x';
}

} // namespace

void TBinarySerializer::BeginValue(char letter, int64_t size) {
    if (!TypeLetterHasStoredSize(letter)) {
        InternalWrite(&letter, 1);
        return;
    }
    // Checked before anything is written, so a refused value leaves no partial token.
    if (size < 0 || size > int64_t(std::numeric_limits<uint32_t>::max())) {
        RaiseError(u"A value of %d bytes does not fit a 32-bit size", {size});
    }
    // The letter and size go out in one write; on a little-endian machine "U" with size 300
    // becomes 55 2C 01 00 00.
    uint8_t head[5] = {static_cast<uint8_t>(letter)};
    uint32_t stored = static_cast<uint32_t>(size);
    std::memcpy(head + 1, &stored, 4);
    InternalWrite(head, 5);
}

void TBinarySerializer::EndValue(char) {
    InternalWrite(&kTaggedValueEndMark, 1);
}

// For a letter without a stored size, size keeps the value the caller passed in.
void TBinaryDeSerializer::BeginValue(char& letter, int64_t& size) {
    InternalRead(&letter, 1);
    if (TypeLetterHasStoredSize(letter)) {
        uint32_t stored = 0;
        InternalRead(&stored, 4);
        size = stored;
    }
}

void TBinaryDeSerializer::EndValue(char) {
    uint8_t mark = 0;
    InternalRead(&mark, 1);
    if (mark != kTaggedValueEndMark) {
        RaiseFormatError(u"Expecting \"|\"", {});
    }
}

char TBinaryDeSerializer::NextTokenType() const {
    char letter = 0;
    InternalPeek(&letter, 1);
    return letter;
}

} // namespace qm
