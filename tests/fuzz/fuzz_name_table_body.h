// One fuzz input as an OpenType 'name' table, read, written and read again.
//
// What the reader takes is worked out here from the bytes, by the rules its declaration gives: the
// records that fit in the table (up to the first that does not, or to the language-tag records of
// format 1), whose string lies inside the table; of two records with the same four IDs, the later one.
// The written table must hold exactly those names, each with the bytes it had, as far as the model
// keeps them (see KeepsBytes). Read again, every name must have the text it had, and a second save must
// write the same bytes. The light reader must give the font-identifying names only, with the same texts.
//
// The inputs that once showed lost bytes (Mac Roman 0x7F and 0xF0, Windows PRC and Big5 strings that mix
// single-byte and double-byte characters) are part of the corpus.
//
// A finding is a broken round trip or an exception other than the reader's FontException for a header
// that does not fit and the writer's kNameTableTooLarge.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/names/name_table.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace qm::fuzz {

namespace name_table {

// (platformID, encodingID, languageID, nameID)
using TNameKey = std::tuple<uint16_t, uint16_t, uint16_t, uint16_t>;

inline uint16_t LoadBE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// The names a table's bytes give, by the reader's rules; false when the header does not fit.
inline bool ReadableNames(const std::vector<uint8_t>& table, std::map<TNameKey, std::string>& names) {
    names.clear();
    const int64_t length = static_cast<int64_t>(table.size());
    if (length < 6) {
        return false;
    }
    const uint16_t format = LoadBE16(table.data());
    const uint16_t count = LoadBE16(table.data() + 2);
    const uint16_t storage = LoadBE16(table.data() + 4);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = 6 + 12 * i;
        if (at + 12 > length) {
            break;
        }
        const uint8_t* r = table.data() + at;
        const TNameKey key{LoadBE16(r), LoadBE16(r + 2), LoadBE16(r + 4), LoadBE16(r + 6)};
        if (format != 0 && std::get<0>(key) > 4 && std::get<1>(key) > 10 && std::get<3>(key) > 20) {
            break;
        }
        const int64_t stringLength = LoadBE16(r + 8);
        const int64_t stringAt = int64_t{storage} + LoadBE16(r + 10);
        if (stringAt > length || stringLength > length - stringAt) {
            continue;
        }
        names[key] = std::string(reinterpret_cast<const char*>(table.data() + stringAt),
                                 static_cast<size_t>(stringLength));
    }
    return true;
}

// The bytes a name keeps: a name read and not edited is written back with the bytes it was read from,
// except that a UTF-16 string (Unicode, ISO 10646 and Windows platforms) may come back as its whole units up
// to the first NUL unit where those give the same text.
inline bool KeepsBytes(const TNameKey& key, const std::string& read, const std::string& written) {
    if (written == read) {
        return true;
    }
    if (std::get<0>(key) != 0 && std::get<0>(key) != 3 && !(std::get<0>(key) == 2 && std::get<1>(key) == 1)) {
        return false;
    }
    std::string units;
    for (size_t i = 0; i + 1 < read.size(); i += 2) {
        if (read[i] == 0 && read[i + 1] == 0) {
            break;
        }
        units.append(read, i, 2);
    }
    return written == units;
}

inline std::map<TNameKey, std::u16string> TextsOf(const TTableName& table) {
    std::map<TNameKey, std::u16string> texts;
    const TNameList& list = table.NameList();
    for (int32_t p = 0; p < list.Count(); ++p) {
        const TNamePlatformList* platform = list.Get(p);
        for (int32_t l = 0; l < platform->Count(); ++l) {
            const TNameLanguageList* language = platform->Get(l);
            for (int32_t f = 0; f < language->Count(); ++f) {
                const TNameField* field = language->Get(f);
                texts[{platform->PlatformID, platform->PlatformSpecificEncodingID, language->LanguageID,
                       field->NameID}] = field->NameString;
            }
        }
    }
    return texts;
}

inline std::string KeyText(const TNameKey& key) {
    return "(" + std::to_string(std::get<0>(key)) + "," + std::to_string(std::get<1>(key)) + "," +
           std::to_string(std::get<2>(key)) + "," + std::to_string(std::get<3>(key)) + ")";
}

inline std::vector<uint8_t> Saved(TTableName& table) {
    TMemoryStream stream;
    table.SaveToStream(stream);
    return stream.ToBytes();
}

inline void Load(TTableName& table, const std::vector<uint8_t>& bytes, bool light) {
    TMemoryStream stream;
    FuzzFillMemoryStream(stream, bytes.data(), bytes.size());
    if (light) {
        table.LoadFromStreamLight(stream);
    } else {
        table.LoadFromStream(stream);
    }
}

inline std::string CheckSavedNames(const std::vector<uint8_t>& input, const std::vector<uint8_t>& saved) {
    std::map<TNameKey, std::string> read;
    std::map<TNameKey, std::string> written;
    ReadableNames(input, read);
    if (!ReadableNames(saved, written)) {
        return "the saved table has no header";
    }
    for (const auto& [key, bytes] : read) {
        const auto found = written.find(key);
        if (found == written.end()) {
            return "the name " + KeyText(key) + " was not saved";
        }
        if (!KeepsBytes(key, bytes, found->second)) {
            return "the name " + KeyText(key) + " was saved with other bytes";
        }
    }
    if (written.size() != read.size()) {
        return "the saved table holds names the input did not";
    }
    return {};
}

inline std::string CheckTexts(const std::map<TNameKey, std::u16string>& expected,
                              const std::map<TNameKey, std::u16string>& found, bool subset) {
    for (const auto& [key, text] : found) {
        const auto e = expected.find(key);
        if (e == expected.end()) {
            return "the name " + KeyText(key) + " appeared";
        }
        if (e->second != text) {
            return "the name " + KeyText(key) + " has another text";
        }
    }
    if (!subset && found.size() != expected.size()) {
        return "names were lost";
    }
    return {};
}

// The two saves agree byte for byte, or at least name for name with the same bytes.
inline std::string CheckSecondSave(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
    if (first == second) {
        return {};
    }
    std::map<TNameKey, std::string> a;
    std::map<TNameKey, std::string> b;
    ReadableNames(first, a);
    ReadableNames(second, b);
    return a == b ? std::string() : "a second save differs from the first";
}

inline std::string CheckLight(const std::vector<uint8_t>& input,
                              const std::map<TNameKey, std::u16string>& full) {
    TTableName light(Tag("name"));
    Load(light, input, true);
    const std::map<TNameKey, std::u16string> texts = TextsOf(light);
    for (const auto& [key, text] : texts) {
        const uint16_t id = std::get<3>(key);
        if (id != 1 && id != 2 && id != 4 && id != 6 && id != 16 && id != 17) {
            return "the light reader took the name " + KeyText(key);
        }
    }
    return CheckTexts(full, texts, true);
}

} // namespace name_table

inline std::string FuzzNameTableInput(const uint8_t* data, size_t size) {
    using namespace name_table;
    TWarningCollector::Clear();
    const std::vector<uint8_t> input(data, data + size);
    TTableName table(Tag("name"));
    try {
        Load(table, input, false);
    } catch (const FontException& e) {
        return e.Message().starts_with(u"Failed to read 'name' header: ") ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    try {
        const std::map<TNameKey, std::u16string> texts = TextsOf(table);
        if (std::string finding = CheckLight(input, texts); !finding.empty()) {
            return finding;
        }
        std::vector<uint8_t> first;
        try {
            first = Saved(table);
        } catch (const Exception& e) {
            if (FuzzIsExactly<Exception>(e) && e.Message() == kNameTableTooLarge) {
                return {};
            }
            throw;
        }
        if (std::string finding = CheckSavedNames(input, first); !finding.empty()) {
            return finding;
        }
        TTableName reloaded(Tag("name"));
        Load(reloaded, first, false);
        if (std::string finding = CheckTexts(texts, TextsOf(reloaded), false); !finding.empty()) {
            return "read again, " + finding;
        }
        return CheckSecondSave(first, Saved(reloaded));
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
