#include "rtl/ini_store.h"

#include "rtl/files.h"
#include "rtl/number_format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qm {

namespace {

void CheckSingleLine(std::u16string_view aText, std::u16string_view aWhat) {
    if (aText.find_first_of(u"\r\n") != std::u16string_view::npos) {
        throw EIniStoreError(u"An INI " + std::u16string(aWhat) + u" may not hold a line break: \"" +
                             std::u16string(aText.substr(0, std::min<size_t>(aText.size(), 40))) + u"\"");
    }
}

} // namespace

TMemIniFile::TMemIniFile() = default;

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
    std::u16string text;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        text += lines[i];
        text += u"\n";
    }
    Parse(text);
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Parse(std::u16string_view aText) {
    TSection* section = nullptr;
    size_t start = 0;
    while (start <= aText.size()) {
        size_t end = aText.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) {
            end = aText.size();
        }
        const std::u16string_view line = TrimView(aText.substr(start, end - start));
        start = end + 1;
        if (end < aText.size() && aText[end] == u'\r' && end + 1 < aText.size() && aText[end + 1] == u'\n') {
            ++start;
        }
        if (line.empty() || line.front() == u';' || line.front() == u'#') {
            continue;
        }
        if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
            const std::u16string name = Trim(line.substr(1, line.size() - 2));
            section = FindSection(name);
            if (section == nullptr) {
                fSections.push_back({name, {}});
                section = &fSections.back();
            }
            continue;
        }
        const size_t equals = line.find(u'=');
        if (equals == std::u16string_view::npos) {
            continue;
        }
        if (section == nullptr) {
            // Keys before any section belong to the section without a name.
            section = FindSection(u"");
            if (section == nullptr) {
                fSections.push_back({u"", {}});
                section = &fSections.back();
            }
        }
        section->Values.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
}

const TMemIniFile::TSection* TMemIniFile::FindSection(std::u16string_view aSection) const {
    for (const TSection& section : fSections) {
        if (SameText(section.Name, aSection)) {
            return &section;
        }
    }
    return nullptr;
}

TMemIniFile::TSection* TMemIniFile::FindSection(std::u16string_view aSection) {
    return const_cast<TSection*>(static_cast<const TMemIniFile*>(this)->FindSection(aSection));
}

const std::u16string* TMemIniFile::FindValue(std::u16string_view aSection, std::u16string_view aIdent) const {
    const TSection* section = FindSection(aSection);
    if (section == nullptr) {
        return nullptr;
    }
    for (const auto& [key, value] : section->Values) {
        if (SameText(key, aIdent)) {
            return &value;
        }
    }
    return nullptr;
}

bool TMemIniFile::SectionExists(std::u16string_view aSection) const {
    return FindSection(aSection) != nullptr;
}

bool TMemIniFile::ValueExists(std::u16string_view aSection, std::u16string_view aIdent) const {
    return FindValue(aSection, aIdent) != nullptr;
}

std::u16string TMemIniFile::ReadString(std::u16string_view aSection, std::u16string_view aIdent,
                                       std::u16string_view aDefault) const {
    const std::u16string* value = FindValue(aSection, aIdent);
    return value != nullptr ? *value : std::u16string(aDefault);
}

int32_t TMemIniFile::ReadInteger(std::u16string_view aSection, std::u16string_view aIdent,
                                 int32_t aDefault) const {
    const std::u16string* value = FindValue(aSection, aIdent);
    return value != nullptr ? StrToIntDef(*value, aDefault) : aDefault;
}

int64_t TMemIniFile::ReadInt64(std::u16string_view aSection, std::u16string_view aIdent,
                               int64_t aDefault) const {
    const std::u16string* value = FindValue(aSection, aIdent);
    int64_t result = 0;
    return value != nullptr && TryStrToInt64(*value, result) ? result : aDefault;
}

bool TMemIniFile::ReadBool(std::u16string_view aSection, std::u16string_view aIdent, bool aDefault) const {
    return ReadInteger(aSection, aIdent, aDefault ? 1 : 0) != 0;
}

double TMemIniFile::ReadFloat(std::u16string_view aSection, std::u16string_view aIdent,
                              double aDefault) const {
    const std::u16string* value = FindValue(aSection, aIdent);
    double result = 0;
    if (value == nullptr || !TryStrToFloat(*value, result, InvariantFormatSettings())) {
        return aDefault;
    }
    return result;
}

void TMemIniFile::WriteString(std::u16string_view aSection, std::u16string_view aIdent,
                              std::u16string_view aValue) {
    CheckSingleLine(aSection, u"section name");
    CheckSingleLine(aIdent, u"key");
    CheckSingleLine(aValue, u"value");
    TSection* section = FindSection(aSection);
    if (section == nullptr) {
        fSections.push_back({std::u16string(aSection), {}});
        section = &fSections.back();
    }
    for (auto& [key, value] : section->Values) {
        if (SameText(key, aIdent)) {
            value = std::u16string(aValue);
            return;
        }
    }
    section->Values.emplace_back(std::u16string(aIdent), std::u16string(aValue));
}

void TMemIniFile::WriteInteger(std::u16string_view aSection, std::u16string_view aIdent, int32_t aValue) {
    WriteString(aSection, aIdent, IntToStr(aValue));
}

void TMemIniFile::WriteInt64(std::u16string_view aSection, std::u16string_view aIdent, int64_t aValue) {
    WriteString(aSection, aIdent, IntToStr(aValue));
}

void TMemIniFile::WriteBool(std::u16string_view aSection, std::u16string_view aIdent, bool aValue) {
    WriteString(aSection, aIdent, aValue ? u"1" : u"0");
}

void TMemIniFile::WriteFloat(std::u16string_view aSection, std::u16string_view aIdent, double aValue) {
    WriteString(aSection, aIdent, FloatToStr(aValue, InvariantFormatSettings()));
}

std::vector<std::u16string> TMemIniFile::ReadSections() const {
    std::vector<std::u16string> names;
    for (const TSection& section : fSections) {
        names.push_back(section.Name);
    }
    return names;
}

std::vector<std::u16string> TMemIniFile::ReadSection(std::u16string_view aSection) const {
    std::vector<std::u16string> keys;
    if (const TSection* section = FindSection(aSection)) {
        for (const auto& entry : section->Values) {
            keys.push_back(entry.first);
        }
    }
    return keys;
}

void TMemIniFile::EraseSection(std::u16string_view aSection) {
    std::erase_if(fSections, [&](const TSection& section) { return SameText(section.Name, aSection); });
}

void TMemIniFile::DeleteKey(std::u16string_view aSection, std::u16string_view aIdent) {
    if (TSection* section = FindSection(aSection)) {
        std::erase_if(section->Values, [&](const auto& entry) { return SameText(entry.first, aIdent); });
    }
}

void TMemIniFile::Clear() {
    fSections.clear();
}

void TMemIniFile::SetText(std::u16string_view aText) {
    Clear();
    Parse(aText);
}

std::u16string TMemIniFile::GetText() const {
    std::u16string text;
    for (const TSection& section : fSections) {
        text += u"[";
        text += section.Name;
        text += u"]\r\n";
        for (const auto& [key, value] : section.Values) {
            text += key;
            text += u"=";
            text += value;
            text += u"\r\n";
        }
        text += u"\r\n";
    }
    return text;
}

void TMemIniFile::LoadFromStream(TStream& aStream) {
    const int64_t remaining = aStream.Remaining();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(remaining, 0)));
    if (!bytes.empty()) {
        aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    size_t start = 0;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        start = 2;
    }
    // An odd last byte is half a code unit: dropped.
    const size_t units = (bytes.size() - start) / 2;
    SetText(BytesToUtf16(bytes.data() + start, units * 2, false));
}

void TMemIniFile::SaveToStream(TStream& aStream) const {
    const uint8_t bom[2] = {0xFF, 0xFE};
    aStream.WriteBuffer(bom, 2);
    const std::vector<uint8_t> bytes = Utf16ToBytes(GetText(), false);
    if (!bytes.empty()) {
        aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

} // namespace qm
