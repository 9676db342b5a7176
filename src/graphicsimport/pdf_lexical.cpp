/*
 * Scans single tokens and short fixed sequences of PDF syntax out of bytes in memory. No state is
 * kept between calls: the position passed by reference is the only cursor, so callers chain the
 * routines in the order the grammar expects. Simple readers scan with a local end offset and move
 * the cursor last, and the composite ones, ReadReference and ReadObjectHeader, run on a copy of
 * it. Absence of a token is reported as false, but a digit run too large for 32 bits throws from
 * DigitsToInteger, through every reader built on it.
 */
#include "graphicsimport/pdf_lexical.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace qm {

namespace {

const uint8_t* BytesOf(const TMemoryStream& stream) {
    return stream.Memory();
}

bool IsPdfDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// The message quotes the whole run, although the conversion stops at the digit that overflows.
[[noreturn]] void RaiseInvalidDigitRun(const uint8_t* first, const uint8_t* last) {
    throw EConvertError(Format(
        SInvalidInteger,
        {Utf8ToUtf16(std::string(reinterpret_cast<const char*>(first), static_cast<size_t>(last - first)))}));
}

// The value of a run of decimal digits; more than 32 bits raise EConvertError.
int32_t DigitsToInteger(const uint8_t* first, const uint8_t* last) {
    // The limit is checked after each digit, so the 64-bit value cannot overflow however long the
    // run is. 2147483647 passes, while 2147483648 throws at its tenth digit. Callers must pass
    // digits only, since no byte is checked here.
    int64_t value = 0;
    for (const uint8_t* p = first; p != last; ++p) {
        value = value * 10 + (*p - '0');
        if (value > std::numeric_limits<int32_t>::max()) {
            RaiseInvalidDigitRun(first, last);
        }
    }
    return static_cast<int32_t>(value);
}

} // namespace

int64_t StreamSize(const TMemoryStream& stream) {
    return const_cast<TMemoryStream&>(stream).Size();
}

bool IsPdfWhitespace(uint8_t c) {
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

bool IsPdfDelimiter(uint8_t c) {
    switch (c) {
    case '%':
    case '(':
    case ')':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

// Defined as the complement of the other two classes, so each byte belongs to exactly one of the
// three. A change to either class also changes where words and names end.
bool IsPdfRegular(uint8_t c) {
    return !IsPdfWhitespace(c) && !IsPdfDelimiter(c);
}

// ReadNumberObject sets ValueAsReal to 0 for an integer, so reading that field directly would lose
// the value.
double NumberToDouble(const TNumberObject& number) {
    return number.IsInteger ? static_cast<double>(number.ValueAsInteger) : number.ValueAsReal;
}

bool SkipWhitespace(const TMemoryStream& stream, int64_t& position) {
    const uint8_t* data = BytesOf(stream);
    const int64_t size = StreamSize(stream);
    const int64_t start = position;
    while (position >= 0 && position < size && IsPdfWhitespace(data[position])) {
        ++position;
    }
    return position != start;
}

bool ReadUnsigned(const TMemoryStream& stream, int64_t& position, int32_t& value) {
    const uint8_t* data = BytesOf(stream);
    const int64_t size = StreamSize(stream);
    if (position < 0) {
        return false;
    }
    // The cursor moves only after the conversion, so position and value are both unchanged when
    // the run is missing or the conversion throws.
    int64_t end = position;
    while (end < size && IsPdfDigit(data[end])) {
        ++end;
    }
    if (end == position) {
        return false;
    }
    value = DigitsToInteger(data + position, data + end);
    position = end;
    return true;
}

bool ReadWord(const TMemoryStream& stream, int64_t& position, std::string& word) {
    const uint8_t* data = BytesOf(stream);
    const int64_t size = StreamSize(stream);
    // Cleared before any test, so a false result always comes with an empty word and never with
    // the caller's old text.
    word.clear();
    if (position < 0) {
        return false;
    }
    int64_t end = position;
    while (end < size && IsPdfRegular(data[end])) {
        ++end;
    }
    word.assign(reinterpret_cast<const char*>(data + position), static_cast<size_t>(end - position));
    position = end;
    return !word.empty();
}

bool ReadNameToken(const TMemoryStream& stream, int64_t& position, std::string& name) {
    name.clear();
    if (position < 0 || position >= StreamSize(stream) || BytesOf(stream)[position] != '/') {
        return false;
    }
    ++position;
    // The result is ignored because a slash alone is a valid, empty name. "/Type/Page" gives
    // "Type" and stops at the second slash. An escape such as "#20" stays in the name as three
    // characters.
    ReadWord(stream, position, name);
    return true;
}

bool SkipComment(const TMemoryStream& stream, int64_t& position) {
    const uint8_t* data = BytesOf(stream);
    const int64_t size = StreamSize(stream);
    if (position < 0 || position >= size || data[position] != '%') {
        return false;
    }
    // The percent sign is not a stop byte, so a successful call moves at least one byte.
    // TDictionary::Parse relies on that to make progress when it loops over comments.
    while (position < size && data[position] != 0 && data[position] != 10 && data[position] != 13) {
        ++position;
    }
    return true;
}

bool SkipSingleSpace(const TMemoryStream& stream, int64_t& position) {
    if (position < 0 || position >= StreamSize(stream) || !IsPdfWhitespace(BytesOf(stream)[position])) {
        return false;
    }
    // Of a CR LF pair only the CR is consumed.
    ++position;
    return true;
}

bool ReadNumberObject(const TMemoryStream& stream, int64_t& position, TNumberObject& number) {
    const uint8_t* data = BytesOf(stream);
    const int64_t size = StreamSize(stream);
    if (position < 0 || position >= size) {
        return false;
    }
    int64_t end = position;
    if (data[end] == '-') {
        ++end;
    }
    // Differs from position only when a minus was read, which is how the sign is recognised
    // further down. A plus sign is not accepted.
    const int64_t digitsStart = end;
    int32_t digits = 0;
    int32_t points = 0;
    while (end < size && (IsPdfDigit(data[end]) || data[end] == '.')) {
        if (data[end] == '.') {
            ++points;
        } else {
            ++digits;
        }
        ++end;
    }
    // Rejects "-" and "." for want of a digit and "1.2.3" for its two points. Only the local end
    // has moved so far, so the caller's position is intact.
    if (digits == 0 || points > 1) {
        return false;
    }
    if (points == 0) {
        // For "-17" the digits start one byte behind position, the magnitude is 17 and the result
        // -17. The field not in use is set to 0, so a reused number object keeps no stale value.
        const int32_t magnitude = DigitsToInteger(data + digitsStart, data + end);
        number.IsInteger = true;
        number.ValueAsInteger = digitsStart != position ? -magnitude : magnitude;
        number.ValueAsReal = 0;
    } else {
        // The run is digits with one point: strtod reads it whole (".5" and "5." included).
        const std::string text(reinterpret_cast<const char*>(data + position),
                               static_cast<size_t>(end - position));
        // The text is copied into a string because strtod needs a terminating NUL, which the
        // stream's bytes do not promise.
        number.IsInteger = false;
        number.ValueAsInteger = 0;
        number.ValueAsReal = std::strtod(text.c_str(), nullptr);
    }
    position = end;
    return true;
}

bool ReadStringLiteral(const TMemoryStream& stream, int64_t& position, std::string& text) {
    const uint8_t* data = BytesOf(stream);
    const int64_t size = StreamSize(stream);
    text.clear();
    if (position < 0 || position >= size || (data[position] != '(' && data[position] != '<')) {
        return false;
    }
    const uint8_t open = data[position];
    const uint8_t close = open == '(' ? ')' : '>';
    const int64_t start = position + 1;
    int64_t p = start;
    // The opening delimiter counts as level 1. In "(a(b)c)d" the level goes 2, 1, 0, the text is
    // a(b)c and the position ends on the d.
    int64_t depth = 1;
    while (p < size) {
        const uint8_t c = data[p];
        if (open == '(' && c == '\\') {
            // The clamp matters when a backslash is the last byte: without it p would pass the end
            // and the copied length would include a byte outside the data.
            p = std::min(p + 2, size);
            continue;
        }
        if (c == open) {
            ++depth;
        } else if (c == close && --depth == 0) {
            break;
        }
        ++p;
    }
    text.assign(reinterpret_cast<const char*>(data + start), static_cast<size_t>(p - start));
    // Steps over the closing delimiter, or stays at the end of the data when there was none.
    position = p < size ? p + 1 : size;
    return true;
}

bool ReadPrintableWord(const TMemoryStream& stream, int64_t& position, std::string& word, int32_t maxCount) {
    const uint8_t* data = BytesOf(stream);
    const int64_t size = StreamSize(stream);
    word.clear();
    if (position < 0) {
        return false;
    }
    int64_t end = position;
    // Delimiters count as printable here, so "/a<b" is one word, unlike in ReadWord. With maxCount
    // 3, "obj12" gives "obj"; a maxCount of 0 always gives false.
    while (end < size && data[end] >= 33 && data[end] <= 126 && (maxCount < 0 || end - position < maxCount)) {
        ++end;
    }
    word.assign(reinterpret_cast<const char*>(data + position), static_cast<size_t>(end - position));
    position = end;
    return !word.empty();
}

bool ReadReference(const TMemoryStream& stream, int64_t& position, TObjectInfo& reference) {
    int64_t p = position;
    TObjectInfo read;
    std::string word;
    // The word is compared whole, so "5 0 R>>" is a reference and "5 0 Rx" is not. The parts go
    // into a local object, which leaves the caller's reference untouched on failure.
    if (!SkipWhitespace(stream, p) || !ReadUnsigned(stream, p, read.ObjectID) || !SkipWhitespace(stream, p) ||
        !ReadUnsigned(stream, p, read.GenerationID) || !SkipWhitespace(stream, p) ||
        !ReadWord(stream, p, word) || word != "R") {
        return false;
    }
    reference = read;
    position = p;
    return true;
}

bool ReadObjectHeader(const TMemoryStream& stream, int64_t& position, TObjectInfo& header) {
    int64_t p = position;
    TObjectInfo read;
    std::string word;
    // Unlike ReadReference this accepts no leading whitespace: the position must be on the first
    // digit of the object number.
    if (!ReadUnsigned(stream, p, read.ObjectID) || !SkipWhitespace(stream, p) ||
        !ReadUnsigned(stream, p, read.GenerationID) || !SkipWhitespace(stream, p) ||
        !ReadWord(stream, p, word) || word != "obj") {
        return false;
    }
    header = read;
    position = p;
    return true;
}

bool MatchesAt(const TMemoryStream& stream, int64_t offset, std::string_view text) {
    const int64_t size = StreamSize(stream);
    const int64_t length = static_cast<int64_t>(text.size());
    // Testing length against size first keeps size - length from going negative, and subtracting
    // avoids an overflow in offset + length.
    if (offset < 0 || length > size || offset > size - length) {
        return false;
    }
    return std::memcmp(BytesOf(stream) + offset, text.data(), text.size()) == 0;
}

int64_t FindInStream(const TMemoryStream& stream, int64_t start, std::string_view text, bool forward) {
    const int64_t size = StreamSize(stream);
    const int64_t length = static_cast<int64_t>(text.size());
    // An empty text is refused because find and rfind would report a match for it anywhere.
    if (length == 0 || length > size) {
        return -1;
    }
    const uint8_t* data = BytesOf(stream);
    const int64_t last = size - length;
    if (forward) {
        const int64_t from = std::max<int64_t>(start, 0);
        if (from > last) {
            return -1;
        }
        const std::string_view haystack(reinterpret_cast<const char*>(data) + from,
                                        static_cast<size_t>(size - from));
        const size_t found = haystack.find(text);
        // The view begins at from, so the result is relative to it: a hit at 3 in a search from 4
        // is offset 7.
        return found == std::string_view::npos ? -1 : from + static_cast<int64_t>(found);
    }
    if (start < 0) {
        return -1;
    }
    const std::string_view haystack(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    // The limit applies to where a match begins, so the match itself may reach beyond start. With
    // 5 bytes of text in 100 bytes of data, a start of 99 is cut to 95.
    const size_t found = haystack.rfind(text, static_cast<size_t>(std::min(start, last)));
    return found == std::string_view::npos ? -1 : static_cast<int64_t>(found);
}

bool FindKey(const TMemoryStream& stream, int64_t& position, std::string_view key) {
    const uint8_t* data = BytesOf(stream);
    const int64_t size = StreamSize(stream);
    if (key.empty() || position < 0) {
        return false;
    }
    const int64_t length = static_cast<int64_t>(key.size());
    // Level 0 is outside the outermost "<<", so the position belongs at or before it. Started
    // inside, an inner dictionary would count as level 1 and its keys would match. Searching
    // "<</A<</B 1>>/B 2>>" for "/B" from 0 passes over the inner one at level 2 and finds offset
    // 12.
    int32_t depth = 0;
    for (int64_t p = position; p < size; ++p) {
        const uint8_t c = data[p];
        if (c == '<' && p + 1 < size && data[p + 1] == '<') {
            ++depth;
            // Together with the loop's own step this passes both brackets, so "<<<<" opens two
            // levels and not three.
            ++p;
            continue;
        }
        if (c == '>' && p + 1 < size && data[p + 1] == '>') {
            if (depth <= 1) {
                return false;
            }
            --depth;
            ++p;
            continue;
        }
        // Comparing the first byte before calling MatchesAt keeps the scan cheap. A key that ends
        // exactly at the end of the data also counts as whole.
        if (depth <= 1 && c == static_cast<uint8_t>(key[0]) && MatchesAt(stream, p, key) &&
            (p + length >= size || !IsPdfRegular(data[p + length]))) {
            position = p;
            return true;
        }
    }
    return false;
}

} // namespace qm
