#include "rtl/ini_file.h"

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>

namespace qm {

TMemIniFile::TMemIniFile(const std::u16string& aFileName) : fFileName(aFileName) {
    if (!FileExists(aFileName)) {
        return;
    }
    TStringList lines;
    lines.SetDefaultEncoding(TEncoding::UTF8());
    try {
        lines.LoadFromFile(aFileName);
    } catch (const Exception&) {
        // An unreadable file gives the defaults, as a missing one does.
        return;
    }
    std::u16string section;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::u16string_view line = TrimView(lines[i]);
        if (line.empty() || line.front() == u';' || line.front() == u'#') {
            continue;
        }
        if (line.front() == u'[' && line.back() == u']') {
            section = Trim(line.substr(1, line.size() - 2));
            fSections.push_back(section);
            continue;
        }
        const size_t equals = line.find(u'=');
        if (equals == std::u16string_view::npos) {
            continue;
        }
        fValues.push_back({section, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
    }
}

bool TMemIniFile::SectionExists(std::u16string_view aSection) const {
    return std::any_of(fSections.begin(), fSections.end(),
                       [&](const std::u16string& section) { return SameText(section, aSection); });
}

const TMemIniFile::TIniValue* TMemIniFile::Find(std::u16string_view aSection,
                                                std::u16string_view aIdent) const {
    for (const TIniValue& value : fValues) {
        if (SameText(value.Section, aSection) && SameText(value.Ident, aIdent)) {
            return &value;
        }
    }
    return nullptr;
}

bool TMemIniFile::ValueExists(std::u16string_view aSection, std::u16string_view aIdent) const {
    return Find(aSection, aIdent) != nullptr;
}

std::u16string TMemIniFile::ReadString(std::u16string_view aSection, std::u16string_view aIdent,
                                       std::u16string_view aDefault) const {
    const TIniValue* value = Find(aSection, aIdent);
    return value != nullptr ? value->Value : std::u16string(aDefault);
}

int32_t TMemIniFile::ReadInteger(std::u16string_view aSection, std::u16string_view aIdent,
                                 int32_t aDefault) const {
    const TIniValue* value = Find(aSection, aIdent);
    return value != nullptr ? StrToIntDef(value->Value, aDefault) : aDefault;
}

} // namespace qm
