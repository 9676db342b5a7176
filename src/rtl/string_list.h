#pragma once
// TStringList, the runtime's list of text lines, and TEncoding, the text encodings it loads and saves.
//
// Lines may carry an untyped object pointer the list never frees. A sorted list keeps its lines in order
// (by CompareStrings: ignoring letter case unless CaseSensitive) and finds them by binary search. Text
// joins the lines with LineBreak; DelimitedText and CommaText follow the runtime's quoting rules.
// Index errors raise EListError "List index out of bounds (%d)".

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TStream;

class TEncoding {
public:
    TEncoding() = default;
    TEncoding(const TEncoding&) = delete;
    TEncoding& operator=(const TEncoding&) = delete;
    virtual ~TEncoding();

    virtual std::u16string_view EncodingName() const = 0;
    // The byte-order mark (empty for ANSI).
    virtual std::vector<uint8_t> GetPreamble() const = 0;
    virtual std::vector<uint8_t> GetBytes(std::u16string_view text) const = 0;
    // Malformed input becomes U+FFFD; a UTF-16 text of an odd byte count ends in U+FFFD.
    virtual std::u16string GetString(std::span<const uint8_t> bytes) const = 0;

    static const TEncoding* UTF8();
    // UTF-16 little-endian.
    static const TEncoding* Unicode();
    static const TEncoding* BigEndianUnicode();
    // Windows-1252.
    static const TEncoding* ANSI();
    // 7-bit ASCII; what it cannot hold becomes "?".
    static const TEncoding* ASCII();
    static const TEncoding* Default() { return ANSI(); }

    // With encoding null: finds the encoding whose byte-order mark starts the buffer (UTF-8, UTF-16 LE or
    // BE), else takes defaultEncoding. With an encoding given: keeps it. Returns the length of the
    // byte-order mark found (0 when there is none).
    static size_t GetBufferEncoding(std::span<const uint8_t> buffer, const TEncoding*& encoding,
                                    const TEncoding* defaultEncoding);
};

enum class TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    // (list, index1, index2) -> negative, zero or positive.
    using TStringListSortCompare = std::function<int(const TStringList&, int32_t, int32_t)>;

    TStringList() = default;
    TStringList(const TStringList& other) = default;
    TStringList& operator=(const TStringList& other) = default;
    virtual ~TStringList();

    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    bool IsEmpty() const { return fItems.empty(); }
    const std::u16string& Strings(int32_t index) const;
    const std::u16string& operator[](int32_t index) const { return Strings(index); }
    // Not on a sorted list (EListError "Operation not allowed on sorted list").
    void SetStrings(int32_t index, std::u16string_view text);
    void* Objects(int32_t index) const;
    void SetObjects(int32_t index, void* object);

    // On a sorted list the line goes to its place; an equal line is then ignored (returning the index of
    // the one there), accepted, or refused with EListError "String list does not allow duplicates".
    int32_t Add(std::u16string_view text);
    int32_t AddObject(std::u16string_view text, void* object);
    void AddStrings(const TStringList& other);
    // Not on a sorted list. index may be Count (appending).
    void Insert(int32_t index, std::u16string_view text);
    void InsertObject(int32_t index, std::u16string_view text, void* object);
    void Delete(int32_t index);
    void Clear();
    void Exchange(int32_t index1, int32_t index2);
    void Move(int32_t curIndex, int32_t newIndex);
    // Copies the lines, objects and all settings of the other list.
    void Assign(const TStringList& other) { *this = other; }

    // The index of the first line equal by CompareStrings, or -1.
    int32_t IndexOf(std::u16string_view text) const;
    int32_t IndexOfObject(const void* object) const;
    // Binary search for a sorted list: true when found; index is then the line's, else where it would go.
    bool Find(std::u16string_view text, int32_t& index) const;
    void Sort();
    void CustomSort(const TStringListSortCompare& compare);
    // Compares by code unit when CaseSensitive, else ignoring letter case (Unicode simple case mapping).
    virtual int CompareStrings(std::u16string_view a, std::u16string_view b) const;

    bool Sorted() const { return fSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return fDuplicates; }
    void SetDuplicates(TDuplicates value) { fDuplicates = value; }
    bool CaseSensitive() const { return fCaseSensitive; }
    void SetCaseSensitive(bool value);

    // Lines joined by LineBreak, with one after the last line unless TrailingLineBreak is false.
    std::u16string Text() const;
    // Replaces the lines: split at CR, LF and CR LF (at LineBreak itself when it is something else).
    void SetText(std::u16string_view text);
    const std::u16string& LineBreak() const { return fLineBreak; }
    void SetLineBreak(std::u16string_view value) { fLineBreak = value; }
    bool TrailingLineBreak() const { return fTrailingLineBreak; }
    void SetTrailingLineBreak(bool value) { fTrailingLineBreak = value; }

    char16_t Delimiter() const { return fDelimiter; }
    void SetDelimiter(char16_t value) { fDelimiter = value; }
    char16_t QuoteChar() const { return fQuoteChar; }
    void SetQuoteChar(char16_t value) { fQuoteChar = value; }
    // Without it, blanks and control characters also end a part and are skipped, and lines holding
    // them are quoted.
    bool StrictDelimiter() const { return fStrictDelimiter; }
    void SetStrictDelimiter(bool value) { fStrictDelimiter = value; }
    std::u16string DelimitedText() const;
    void SetDelimitedText(std::u16string_view text);
    // DelimitedText with ',' and '"'.
    std::u16string CommaText() const;
    void SetCommaText(std::u16string_view text);

    // "name=value" lines.
    char16_t NameValueSeparator() const { return fNameValueSeparator; }
    void SetNameValueSeparator(char16_t value) { fNameValueSeparator = value; }
    // The text before the first separator (empty when there is none).
    std::u16string Names(int32_t index) const;
    int32_t IndexOfName(std::u16string_view name) const;
    std::u16string Values(std::u16string_view name) const;
    // An empty value deletes the line; a new name adds "name=value".
    void SetValues(std::u16string_view name, std::u16string_view value);
    // The text after the first separator (empty when there is none).
    std::u16string ValueFromIndex(int32_t index) const;
    void SetValueFromIndex(int32_t index, std::u16string_view value);

    // Encodings: Load* with encoding null detects a byte-order mark and falls back to DefaultEncoding;
    // the encoding used is remembered (Encoding) and taken by Save* when none is given, else
    // DefaultEncoding (ANSI unless set). WriteBOM writes the byte-order mark of the encoding.
    const TEncoding* DefaultEncoding() const { return fDefaultEncoding; }
    void SetDefaultEncoding(const TEncoding* value) {
        fDefaultEncoding = value ? value : TEncoding::Default();
    }
    const TEncoding* Encoding() const { return fEncoding; }
    bool WriteBOM() const { return fWriteBOM; }
    void SetWriteBOM(bool value) { fWriteBOM = value; }

    // Reads from the stream's position to its end.
    void LoadFromStream(TStream& stream, const TEncoding* encoding = nullptr);
    void LoadFromFile(const std::u16string& fileName, const TEncoding* encoding = nullptr);
    void SaveToStream(TStream& stream, const TEncoding* encoding = nullptr) const;
    // Writes a temporary file beside the target and renames it over the target, so that a failed save
    // leaves the old file whole.
    void SaveToFile(const std::u16string& fileName, const TEncoding* encoding = nullptr) const;

    std::vector<std::u16string> ToVector() const;

private:
    struct TItem {
        std::u16string Text;
        void* Object = nullptr;
    };

    void CheckIndex(int32_t index) const;
    void CheckNotSorted() const;
    // compare(index1, index2) -> negative, zero or positive.
    template <class Compare> void QuickSortRange(int32_t left, int32_t right, const Compare& compare);
    std::vector<uint8_t> EncodedText(const TEncoding* encoding) const;

    std::vector<TItem> fItems;
    bool fSorted = false;
    TDuplicates fDuplicates = TDuplicates::dupIgnore;
    bool fCaseSensitive = false;
    std::u16string fLineBreak = u"\r\n";
    bool fTrailingLineBreak = true;
    char16_t fDelimiter = u',';
    char16_t fQuoteChar = u'"';
    bool fStrictDelimiter = false;
    char16_t fNameValueSeparator = u'=';
    const TEncoding* fDefaultEncoding = TEncoding::Default();
    const TEncoding* fEncoding = nullptr;
    bool fWriteBOM = true;
};

} // namespace qm
