/*
 * Keeps a list of text lines with attached objects and converts it to and from plain text,
 * delimited text, name and value pairs, and encoded bytes. Loading passes the stream's bytes
 * through GetBufferEncoding, which settles the encoding and how many bytes to skip, then through
 * GetString and SetText; saving goes back through Text and EncodedText. The parsers add their
 * lines with Add, so a sorted list orders its input and applies its duplicate setting while it
 * loads. Sort, Find and the name lookup share CompareStrings, and binary search depends on the
 * lines standing in that order.
 */
#include "rtl/string_list.h"

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr std::u16string_view kStringListSortedError = u"Operation not allowed on sorted list";
constexpr std::u16string_view kStringListDuplicateError = u"String list does not allow duplicates";

class TUtf8Encoding final : public TEncoding {
public:
    std::u16string_view EncodingName() const override { return u"Unicode (UTF-8)"; }
    std::vector<uint8_t> GetPreamble() const override { return {0xEF, 0xBB, 0xBF}; }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        const std::string bytes = Utf16ToUtf8(text);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
};

class TUtf16Encoding final : public TEncoding {
public:
    explicit TUtf16Encoding(bool bigEndian) : fBigEndian(bigEndian) {}
    std::u16string_view EncodingName() const override {
        return fBigEndian ? u"Unicode (UTF-16 big endian)" : u"Unicode (UTF-16)";
    }
    std::vector<uint8_t> GetPreamble() const override {
        return fBigEndian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
    }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        return Utf16ToBytes(text, fBigEndian);
    }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        std::u16string text = BytesToUtf16(bytes.data(), bytes.size(), fBigEndian);
        // An odd byte count ends in half a code unit, which is shown as one U+FFFD replacement
        // character.
        if (bytes.size() % 2 != 0) {
            text.push_back(0xFFFD);
        }
        return text;
    }

private:
    bool fBigEndian;
};

class TAnsiEncoding final : public TEncoding {
public:
    std::u16string_view EncodingName() const override { return u"Western European (Windows)"; }
    // Without a preamble this encoding cannot be detected from the data, so it applies when the
    // caller passes it or when it is the default.
    std::vector<uint8_t> GetPreamble() const override { return {}; }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        const std::string bytes = UnicodeToAnsi(text);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        return AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
};

// 7-bit ASCII: every code point above U+007F is written as one "?" and every byte above 0x7F reads as "?".
class TAsciiEncoding final : public TEncoding {
public:
    std::u16string_view EncodingName() const override { return u"US-ASCII"; }
    std::vector<uint8_t> GetPreamble() const override { return {}; }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        std::vector<uint8_t> bytes;
        bytes.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            // A valid surrogate pair is one code point, so its second half is skipped and the pair
            // yields one "?": "A", U+1F600, "B" becomes "A?B". An unpaired surrogate also gives
            // one "?".
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF) {
                ++i;
            }
            bytes.push_back(c < 0x80 ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?'));
        }
        return bytes;
    }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        std::u16string text;
        text.reserve(bytes.size());
        for (uint8_t b : bytes) {
            text.push_back(b < 0x80 ? static_cast<char16_t>(b) : u'?');
        }
        return text;
    }
};

[[noreturn]] void RaiseStringListIndexError(int32_t index) {
    throw EListError(Format(SListIndexError, {index}));
}

// An empty preamble counts as no match; otherwise it would fit any buffer. The size test must come
// before std::equal, which reads as many buffer bytes as the prefix has.
bool BufferStartsWithPreamble(std::span<const uint8_t> buffer, const std::vector<uint8_t>& prefix) {
    return !prefix.empty() && buffer.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), buffer.begin());
}

// NUL is not a blank here. SetDelimitedText cuts its text at the first NUL, so the scan does not
// meet one.
bool IsDelimitedTextBlank(char16_t c) {
    return c >= 1 && c <= u' ';
}

// The quoted form of a part: the text between quote characters, each quote character inside doubled.
std::u16string QuotedPart(std::u16string_view text, char16_t quote) {
    // With a double quote as the quote character, a"b becomes "a""b".
    std::u16string result(1, quote);
    for (char16_t c : text) {
        result += c;
        if (c == quote) {
            result += quote;
        }
    }
    result += quote;
    return result;
}

[[noreturn]] void RaiseCreateFileError(const std::u16string& fileName, int error) {
    throw EFCreateError(Format(SFCreateError, {fileName, SysErrorMessage(error)}));
}

} // namespace

TEncoding::~TEncoding() = default;

// The encoding objects are function-local statics: each is built once on first use and lives until
// the program ends, so a list can keep the plain pointer without owning it.
const TEncoding* TEncoding::UTF8() {
    static const TUtf8Encoding encoding;
    return &encoding;
}

const TEncoding* TEncoding::Unicode() {
    static const TUtf16Encoding encoding(false);
    return &encoding;
}

const TEncoding* TEncoding::BigEndianUnicode() {
    static const TUtf16Encoding encoding(true);
    return &encoding;
}

const TEncoding* TEncoding::ANSI() {
    static const TAnsiEncoding encoding;
    return &encoding;
}

const TEncoding* TEncoding::ASCII() {
    static const TAsciiEncoding encoding;
    return &encoding;
}

// Returns how many leading bytes to skip. The encoding is both input and output: a null pointer
// asks for detection and is replaced by the choice made.
size_t TEncoding::GetBufferEncoding(std::span<const uint8_t> buffer, const TEncoding*& encoding,
                                    const TEncoding* defaultEncoding) {
    // A given encoding is kept whatever the data starts with, and just its own preamble is
    // skipped. The mark of another encoding stays in the data and is decoded as text.
    if (encoding != nullptr) {
        const std::vector<uint8_t> preamble = encoding->GetPreamble();
        return BufferStartsWithPreamble(buffer, preamble) ? preamble.size() : 0;
    }
    // The three preambles start with different bytes (EF, FF and FE), so at most one can match and
    // their order does not affect the result.
    for (const TEncoding* candidate : {UTF8(), Unicode(), BigEndianUnicode()}) {
        const std::vector<uint8_t> preamble = candidate->GetPreamble();
        if (BufferStartsWithPreamble(buffer, preamble)) {
            encoding = candidate;
            return preamble.size();
        }
    }
    encoding = defaultEncoding ? defaultEncoding : Default();
    return 0;
}

TStringList::~TStringList() = default;

void TStringList::CheckIndex(int32_t index) const {
    if (index < 0 || index >= Count()) {
        RaiseStringListIndexError(index);
    }
}

void TStringList::CheckNotSorted() const {
    if (fSorted) {
        throw EListError(std::u16string(kStringListSortedError));
    }
}

const std::u16string& TStringList::Strings(int32_t index) const {
    CheckIndex(index);
    return fItems[static_cast<size_t>(index)].Text;
}

// Replacing a line could break the sort order that Find depends on, so a sorted list refuses it.
void TStringList::SetStrings(int32_t index, std::u16string_view text) {
    CheckNotSorted();
    CheckIndex(index);
    fItems[static_cast<size_t>(index)].Text = text;
}

void* TStringList::Objects(int32_t index) const {
    CheckIndex(index);
    return fItems[static_cast<size_t>(index)].Object;
}

// Allowed on a sorted list too, because objects play no part in the order.
void TStringList::SetObjects(int32_t index, void* object) {
    CheckIndex(index);
    fItems[static_cast<size_t>(index)].Object = object;
}

int32_t TStringList::Add(std::u16string_view text) {
    return AddObject(text, nullptr);
}

int32_t TStringList::AddObject(std::u16string_view text, void* object) {
    // The count is the append position for an unsorted list. For a sorted one, Find overwrites it
    // with the insertion point, whether or not the text was found.
    int32_t index = Count();
    if (fSorted) {
        if (Find(text, index)) {
            // An ignored duplicate returns the index of the existing line and leaves that line's
            // object as it was; the new object is not stored.
            if (fDuplicates == TDuplicates::dupIgnore) {
                return index;
            }
            if (fDuplicates == TDuplicates::dupError) {
                throw EListError(std::u16string(kStringListDuplicateError));
            }
        }
    }
    // When duplicates are accepted, the new line goes in front of the equal ones, since Find gives
    // the first of them.
    fItems.insert(fItems.begin() + index, TItem{std::u16string(text), object});
    return index;
}

void TStringList::AddStrings(const TStringList& other) {
    // Adding to the list while looping over its own items would invalidate the loop's iterators,
    // so a copy is read instead.
    if (&other == this) {
        const TStringList copy(other);
        AddStrings(copy);
        return;
    }
    for (const TItem& item : other.fItems) {
        AddObject(item.Text, item.Object);
    }
}

void TStringList::Insert(int32_t index, std::u16string_view text) {
    InsertObject(index, text, nullptr);
}

void TStringList::InsertObject(int32_t index, std::u16string_view text, void* object) {
    CheckNotSorted();
    // An index equal to the count is valid and appends, which is why CheckIndex is not used here.
    if (index < 0 || index > Count()) {
        RaiseStringListIndexError(index);
    }
    fItems.insert(fItems.begin() + index, TItem{std::u16string(text), object});
}

void TStringList::Delete(int32_t index) {
    CheckIndex(index);
    fItems.erase(fItems.begin() + index);
}

void TStringList::Clear() {
    fItems.clear();
}

void TStringList::Exchange(int32_t index1, int32_t index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(fItems[static_cast<size_t>(index1)], fItems[static_cast<size_t>(index2)]);
}

void TStringList::Move(int32_t curIndex, int32_t newIndex) {
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    if (curIndex == newIndex) {
        return;
    }
    // The new index is the line's place in the finished list, after the removal. With A, B, C, D,
    // moving 1 to 3 leaves A, C, D and then gives A, C, D, B; moving 3 to 1 gives A, D, B, C.
    TItem item = std::move(fItems[static_cast<size_t>(curIndex)]);
    fItems.erase(fItems.begin() + curIndex);
    fItems.insert(fItems.begin() + newIndex, std::move(item));
}

// The one rule for equality and order among lines. A change in its result makes an existing sorted
// order stale, which is why SetCaseSensitive sorts again.
int TStringList::CompareStrings(std::u16string_view a, std::u16string_view b) const {
    return fCaseSensitive ? CompareStr(a, b) : AnsiCompareText(a, b);
}

// Both branches return the first matching line: the sorted one by binary search, the other by a
// scan from the start.
int32_t TStringList::IndexOf(std::u16string_view text) const {
    if (fSorted) {
        int32_t index = 0;
        return Find(text, index) ? index : -1;
    }
    for (size_t i = 0; i < fItems.size(); ++i) {
        if (CompareStrings(fItems[i].Text, text) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t TStringList::IndexOfObject(const void* object) const {
    for (size_t i = 0; i < fItems.size(); ++i) {
        if (fItems[i].Object == object) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool TStringList::Find(std::u16string_view text, int32_t& index) const {
    // The first position whose line is not less than the text.
    size_t lo = 0;
    size_t hi = fItems.size();
    // Lines before lo are less than the text, and lines from hi on are not. In a, c, c, e a search
    // for c narrows hi to 2 and then 1, moves lo to 1 and finds index 1; a search for d ends at
    // index 3 and returns false, which is where d belongs.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (CompareStrings(fItems[mid].Text, text) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    index = static_cast<int32_t>(lo);
    return lo < fItems.size() && CompareStrings(fItems[lo].Text, text) == 0;
}

// The runtime's list quicksort: the comparison reads the lines by index, so the pivot is followed by its
// index as the lines move. The scans also stop at the range's ends: a consistent comparison never takes
// them that far, and an inconsistent one must not lead them out of the list.
template <class Compare>
void TStringList::QuickSortRange(int32_t left, int32_t right, const Compare& compare) {
    while (left < right) {
        // Two lines need one comparison at most, so no partitioning is done.
        if (right - left == 1) {
            if (compare(left, right) > 0) {
                std::swap(fItems[static_cast<size_t>(left)], fItems[static_cast<size_t>(right)]);
            }
            return;
        }
        int32_t i = left;
        int32_t j = right;
        // Take 3, 1, 2: the pivot is index 1. The left scan stops at 0 and the right scan at 1,
        // the swap gives 1, 3, 2, and the pivot index follows its line to 0. The scans cross, and
        // the loop goes on with 3, 2, which the two-line case swaps.
        int32_t pivot = left + (right - left) / 2;
        do {
            // The test against the pivot index avoids comparing the pivot line with itself and
            // stops the scan there.
            while (i != pivot && i < right && compare(i, pivot) < 0) {
                ++i;
            }
            while (j != pivot && j > left && compare(j, pivot) > 0) {
                --j;
            }
            if (i <= j) {
                if (i != j) {
                    std::swap(fItems[static_cast<size_t>(i)], fItems[static_cast<size_t>(j)]);
                }
                // A swap may have moved the pivot line. If the index did not follow it, later
                // comparisons would use some other line as the pivot.
                if (pivot == i) {
                    pivot = j;
                } else if (pivot == j) {
                    pivot = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        // The left part is sorted by recursion and the right part by the next turn of the outer
        // loop. Equal lines may change their relative order.
        if (left < j) {
            QuickSortRange(left, j, compare);
        }
        left = i;
    }
}

// Does not look at fSorted, so SetSorted can call it before setting the flag and SetCaseSensitive
// while it is set.
void TStringList::Sort() {
    if (Count() > 1) {
        QuickSortRange(0, Count() - 1, [this](int32_t a, int32_t b) {
            return CompareStrings(fItems[static_cast<size_t>(a)].Text, fItems[static_cast<size_t>(b)].Text);
        });
    }
}

// The callback gets the list and two indices. Lines move between calls, so it must read them by
// index each time and not remember what an index held.
void TStringList::CustomSort(const TStringListSortCompare& compare) {
    if (Count() > 1) {
        QuickSortRange(0, Count() - 1, [&](int32_t a, int32_t b) { return compare(*this, a, b); });
    }
}

// Sorting comes before the flag is set, so binary search is not used on unordered lines. Turning
// the flag off leaves the lines where they are.
void TStringList::SetSorted(bool value) {
    if (value && !fSorted) {
        Sort();
    }
    fSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (value != fCaseSensitive) {
        fCaseSensitive = value;
        if (fSorted) {
            Sort();
        }
    }
}

std::u16string TStringList::Text() const {
    std::u16string result;
    for (size_t i = 0; i < fItems.size(); ++i) {
        result += fItems[i].Text;
        // With "\n" as the break, the lines a and b give "a\nb\n", or "a\nb" when the trailing
        // break is off.
        if (fTrailingLineBreak || i + 1 < fItems.size()) {
            result += fLineBreak;
        }
    }
    return result;
}

void TStringList::SetText(std::u16string_view text) {
    Clear();
    // With a standard break, CR LF, a lone CR and a lone LF each end a line; with a custom break
    // nothing else does. An empty break belongs to the first case, because it would match
    // everywhere with length 0 and leave the text as a single line.
    const bool anyBreak =
        fLineBreak == u"\r\n" || fLineBreak == u"\n" || fLineBreak == u"\r" || fLineBreak.empty();
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t breakLength = 0;
        if (anyBreak) {
            if (text[i] == u'\r') {
                breakLength = (i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
            } else if (text[i] == u'\n') {
                breakLength = 1;
            }
        } else if (text.substr(i).starts_with(fLineBreak)) {
            breakLength = fLineBreak.size();
        }
        if (breakLength == 0) {
            ++i;
            continue;
        }
        // "a\r\n\nb" gives a, an empty line and b: the CR LF pair counts as one break of length 2,
        // and the LF after it ends an empty line.
        Add(text.substr(start, i - start));
        i += breakLength;
        start = i;
    }
    // Text after the last break is a line of its own, but a break at the very end adds no empty
    // line, so Text with a trailing break reads back unchanged.
    if (start < text.size()) {
        Add(text.substr(start));
    }
}

std::u16string TStringList::DelimitedText() const {
    // A single empty line is written as two quote characters, since an empty result would read
    // back as a list with no lines.
    if (fItems.size() == 1 && fItems[0].Text.empty()) {
        return std::u16string(2, fQuoteChar);
    }
    std::u16string result;
    for (size_t i = 0; i < fItems.size(); ++i) {
        const std::u16string& s = fItems[i].Text;
        // In strict mode blanks are left unquoted, because the strict reader does not split at
        // them. With comma and double quote in non-strict mode, the lines "a b" and "c" give "a
        // b",c.
        const bool quote = std::any_of(s.begin(), s.end(), [this](char16_t c) {
            return c == fQuoteChar || c == fDelimiter || (fStrictDelimiter ? c == 0 : c <= u' ');
        });
        result += quote ? QuotedPart(s, fQuoteChar) : s;
        if (i + 1 < fItems.size()) {
            result += fDelimiter;
        }
    }
    return result;
}

void TStringList::SetDelimitedText(std::u16string_view text) {
    Clear();
    // The text ends at a NUL character, as the runtime's character scan does.
    text = text.substr(0, std::min(text.find(u'\0'), text.size()));
    const size_t n = text.size();
    size_t p = 0;
    // Blanks around parts are dropped in non-strict mode; in strict mode they belong to the text.
    auto skipBlanks = [&] {
        if (!fStrictDelimiter) {
            while (p < n && IsDelimitedTextBlank(text[p])) {
                ++p;
            }
        }
    };
    skipBlanks();
    while (p < n) {
        std::u16string part;
        if (text[p] == fQuoteChar) {
            // A quoted part runs to the next single quote character; a doubled one stands for itself.
            ++p;
            while (p < n) {
                if (text[p] == fQuoteChar) {
                    if (p + 1 < n && text[p + 1] == fQuoteChar) {
                        part += fQuoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                part += text[p++];
            }
        } else {
            const size_t start = p;
            // In non-strict mode a blank ends a part just as the delimiter does, so a b,c gives a,
            // b and c. Two delimiters in a row give an empty part between them.
            while (p < n && text[p] != fDelimiter && (fStrictDelimiter || text[p] > u' ')) {
                ++p;
            }
            part = text.substr(start, p - start);
        }
        Add(part);
        skipBlanks();
        if (p < n && text[p] == fDelimiter) {
            // A delimiter as the last character means that one more, empty part follows: "a,"
            // gives a and an empty line. The loop would end without adding it.
            if (p + 1 == n) {
                Add(u"");
            }
            ++p;
            skipBlanks();
        }
    }
}

std::u16string TStringList::CommaText() const {
    // The fresh list supplies its own delimiter and quote character, so this list's settings stay
    // out of the result and need not be changed in a const method. Just the lines and the strict
    // flag are carried over.
    TStringList copy;
    copy.fItems = fItems;
    copy.fStrictDelimiter = fStrictDelimiter;
    return copy.DelimitedText();
}

void TStringList::SetCommaText(std::u16string_view text) {
    const char16_t delimiter = fDelimiter;
    const char16_t quote = fQuoteChar;
    fDelimiter = u',';
    fQuoteChar = u'"';
    // Add can throw while parsing, for instance on a duplicate, so the list's own delimiter and
    // quote character are put back on that path too. The lines added up to then remain.
    try {
        SetDelimitedText(text);
    } catch (...) {
        fDelimiter = delimiter;
        fQuoteChar = quote;
        throw;
    }
    fDelimiter = delimiter;
    fQuoteChar = quote;
}

std::u16string TStringList::Names(int32_t index) const {
    const std::u16string& s = Strings(index);
    // The first separator splits the line. With "=" as separator, k=v=w has the name k, and
    // ValueFromIndex returns v=w.
    const size_t at = s.find(fNameValueSeparator);
    return at == std::u16string::npos ? std::u16string() : s.substr(0, at);
}

// Scans from the start even when the list is sorted, because Find compares whole lines and not
// names. Lines without a separator are passed over, and names follow the list's case setting.
int32_t TStringList::IndexOfName(std::u16string_view name) const {
    for (size_t i = 0; i < fItems.size(); ++i) {
        const std::u16string& s = fItems[i].Text;
        const size_t at = s.find(fNameValueSeparator);
        if (at != std::u16string::npos && CompareStrings(std::u16string_view(s).substr(0, at), name) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::u16string TStringList::Values(std::u16string_view name) const {
    const int32_t index = IndexOfName(name);
    return index < 0 ? std::u16string() : ValueFromIndex(index);
}

void TStringList::SetValues(std::u16string_view name, std::u16string_view value) {
    const int32_t index = IndexOfName(name);
    // An empty value removes the first line with that name, or does nothing when there is none.
    if (value.empty()) {
        if (index >= 0) {
            Delete(index);
        }
        return;
    }
    std::u16string line(name);
    line += fNameValueSeparator;
    line += value;
    if (index < 0) {
        Add(line);
    } else {
        fItems[static_cast<size_t>(index)].Text = std::move(line);
    }
}

std::u16string TStringList::ValueFromIndex(int32_t index) const {
    const std::u16string& s = Strings(index);
    const size_t at = s.find(fNameValueSeparator);
    return at == std::u16string::npos ? std::u16string() : s.substr(at + 1);
}

void TStringList::SetValueFromIndex(int32_t index, std::u16string_view value) {
    // Names also checks the index, so an invalid one raises before the unchecked access below.
    std::u16string line = Names(index);
    line += fNameValueSeparator;
    line += value;
    fItems[static_cast<size_t>(index)].Text = std::move(line);
}

void TStringList::LoadFromStream(TStream& stream, const TEncoding* encoding) {
    // Reads from the current position to the end, not from the start. The old lines are kept until
    // SetText, so a failed read leaves them in place.
    const int64_t size = stream.Remaining();
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    if (size > 0) {
        stream.ReadBuffer(buffer.data(), size);
    }
    const size_t preamble = TEncoding::GetBufferEncoding(buffer, encoding, fDefaultEncoding);
    // The encoding is remembered so that a later save without an explicit one writes the same
    // encoding.
    fEncoding = encoding;
    SetText(encoding->GetString(std::span<const uint8_t>(buffer).subspan(preamble)));
}

void TStringList::LoadFromFile(const std::u16string& fileName, const TEncoding* encoding) {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    LoadFromStream(file, encoding);
}

std::vector<uint8_t> TStringList::EncodedText(const TEncoding* encoding) const {
    // An encoding passed by the caller wins, then the one remembered from loading, then the list's
    // default.
    if (encoding == nullptr) {
        encoding = fEncoding ? fEncoding : fDefaultEncoding;
    }
    std::vector<uint8_t> bytes;
    // The preamble is written even for an empty list, so in UTF-8 such a list gives the three
    // bytes EF BB BF.
    if (fWriteBOM) {
        bytes = encoding->GetPreamble();
    }
    const std::vector<uint8_t> text = encoding->GetBytes(Text());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

void TStringList::SaveToStream(TStream& stream, const TEncoding* encoding) const {
    const std::vector<uint8_t> bytes = EncodedText(encoding);
    if (!bytes.empty()) {
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

void TStringList::SaveToFile(const std::u16string& fileName, const TEncoding* encoding) const {
    // The text is encoded in full before the file is touched, so an exception while encoding
    // leaves an existing file as it was.
    const std::vector<uint8_t> bytes = EncodedText(encoding);
    const int error = WriteFileReplacing(
        NativePath(fileName), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (error != 0) {
        RaiseCreateFileError(fileName, error);
    }
}

std::vector<std::u16string> TStringList::ToVector() const {
    std::vector<std::u16string> result;
    result.reserve(fItems.size());
    for (const TItem& item : fItems) {
        result.push_back(item.Text);
    }
    return result;
}

} // namespace qm
