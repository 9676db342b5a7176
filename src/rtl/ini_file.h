#pragma once
// TMemIniFile: an INI file read whole into memory.
//
// Lines "[section]" open a section, "key=value" lines follow it; blanks around the key, the "=" and the
// value are dropped, empty lines and lines starting with ";" or "#" are skipped. Sections and keys
// compare ignoring ASCII letter case; of repeated keys the first counts. The file is UTF-8 (or what its
// byte-order mark names). A file that is missing or cannot be read is an empty one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TMemIniFile {
public:
    explicit TMemIniFile(const std::u16string& aFileName);

    const std::u16string& FileName() const { return fFileName; }
    bool SectionExists(std::u16string_view aSection) const;
    bool ValueExists(std::u16string_view aSection, std::u16string_view aIdent) const;
    // The value of the key, aDefault when the section or the key is missing.
    std::u16string ReadString(std::u16string_view aSection, std::u16string_view aIdent,
                              std::u16string_view aDefault) const;
    // The value as an integer (decimal, or hexadecimal after "$" or "0x"); aDefault when it is missing or
    // no such number.
    int32_t ReadInteger(std::u16string_view aSection, std::u16string_view aIdent, int32_t aDefault) const;

private:
    struct TIniValue {
        std::u16string Section;
        std::u16string Ident;
        std::u16string Value;
    };

    const TIniValue* Find(std::u16string_view aSection, std::u16string_view aIdent) const;

    std::u16string fFileName;
    std::vector<std::u16string> fSections;
    std::vector<TIniValue> fValues;
};

} // namespace qm
