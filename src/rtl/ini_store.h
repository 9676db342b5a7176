#pragma once
// TMemIniFile: an INI store held in memory, read from a file, a stream or a text.
//
// Lines "[section]" open a section, "key=value" lines follow it; blanks around the key, the "=" and the
// value are dropped, empty lines and lines starting with ";" or "#" are skipped, and other lines without
// "=" are ignored. Sections and keys compare ignoring ASCII letter case; a section named twice is one
// section, and of repeated keys the first counts (the later ones are kept as they came). Keys and sections
// keep their insertion order.
//
// Text form (GetText, SaveToStream): per section a line "[name]", its "key=value" lines, then an empty
// line; every line ends with CR LF. Streams hold it as UTF-16LE after the byte-order mark FF FE; a stream
// without the mark is read as UTF-16LE all the same. A file (the constructor with a name) is UTF-8 (or
// what its byte-order mark names); a missing or unreadable file is an empty store.
//
// A section, key or value holding CR or LF is refused (EIniStoreError): written out, it would read back
// as other lines.

#include "rtl/exceptions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class TStream;

QM_DECLARE_EXCEPTION(EIniStoreError, Exception)

class TMemIniFile {
public:
    // An empty store, bound to no file.
    TMemIniFile();
    explicit TMemIniFile(const std::u16string& aFileName);
    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;
    virtual ~TMemIniFile();

    const std::u16string& FileName() const { return fFileName; }
    bool SectionExists(std::u16string_view aSection) const;
    bool ValueExists(std::u16string_view aSection, std::u16string_view aIdent) const;
    // The value of the key, aDefault when the section or the key is missing.
    std::u16string ReadString(std::u16string_view aSection, std::u16string_view aIdent,
                              std::u16string_view aDefault) const;
    // The value as an integer (decimal, or hexadecimal after "$" or "0x"); aDefault when it is missing or
    // no such number.
    int32_t ReadInteger(std::u16string_view aSection, std::u16string_view aIdent, int32_t aDefault) const;
    int64_t ReadInt64(std::u16string_view aSection, std::u16string_view aIdent, int64_t aDefault) const;
    // An integer: 0 is false, any other true; aDefault when missing or no integer.
    bool ReadBool(std::u16string_view aSection, std::u16string_view aIdent, bool aDefault) const;
    // A number with "." as its decimal separator; aDefault when missing or no number.
    double ReadFloat(std::u16string_view aSection, std::u16string_view aIdent, double aDefault) const;

    // Sets the value of the key's first entry, or appends the key (and the section) when it is absent.
    // Every typed write comes here.
    virtual void WriteString(std::u16string_view aSection, std::u16string_view aIdent,
                             std::u16string_view aValue);
    void WriteInteger(std::u16string_view aSection, std::u16string_view aIdent, int32_t aValue);
    void WriteInt64(std::u16string_view aSection, std::u16string_view aIdent, int64_t aValue);
    // "1" or "0".
    void WriteBool(std::u16string_view aSection, std::u16string_view aIdent, bool aValue);
    // The shortest text that reads back the same, "." as decimal separator.
    void WriteFloat(std::u16string_view aSection, std::u16string_view aIdent, double aValue);

    // Section names and a section's keys, in order.
    std::vector<std::u16string> ReadSections() const;
    std::vector<std::u16string> ReadSection(std::u16string_view aSection) const;
    void EraseSection(std::u16string_view aSection);
    void DeleteKey(std::u16string_view aSection, std::u16string_view aIdent);
    void Clear();

    // Replaces the whole content by the rest of the stream, read as UTF-16LE (a leading FF FE skipped).
    void LoadFromStream(TStream& aStream);
    // Writes the text form as UTF-16LE, byte-order mark first.
    void SaveToStream(TStream& aStream) const;
    // Replaces the whole content by the text.
    void SetText(std::u16string_view aText);
    std::u16string GetText() const;

private:
    struct TSection {
        std::u16string Name;
        std::vector<std::pair<std::u16string, std::u16string>> Values;
    };

    const TSection* FindSection(std::u16string_view aSection) const;
    TSection* FindSection(std::u16string_view aSection);
    const std::u16string* FindValue(std::u16string_view aSection, std::u16string_view aIdent) const;
    void Parse(std::u16string_view aText);

    std::u16string fFileName;
    std::vector<TSection> fSections;
};

} // namespace qm
