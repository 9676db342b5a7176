// One fuzz input as registry.json, read by the registry store.
//
// A file the store does not take as a registry must refuse every write and stay as it was. A file it
// takes must keep, through a write of one more value, every key and value the file held (names compared
// ignoring ASCII letter case, as the store does); the saved file must read as a registry with that value,
// and writing the value again must save the same bytes. A finding is a broken round trip or an
// exception other than the writers' EInOutError on a damaged file.
#pragma once

#include "fuzz_reader_support.h"

#include "platform/registry_store.h"
#include "rtl/strings.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace qm::fuzz {

namespace registry {

inline constexpr std::u16string_view kProbeKey = u"Software\\Quillmoor\\Fuzz";
inline constexpr std::u16string_view kProbeName = u"Probe";
inline constexpr int32_t kProbeValue = 7;

inline bool HoldsRegistryValue(const nlohmann::ordered_json& value) {
    if (value.is_string()) {
        return true;
    }
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    }
    return value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
           value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
}

inline const nlohmann::ordered_json* FindIgnoringCase(const nlohmann::ordered_json& object,
                                                      const std::string& name) {
    const std::u16string wanted = Utf8ToUtf16(name);
    for (const auto& [key, value] : object.items()) {
        if (SameText(Utf8ToUtf16(key), wanted)) {
            return &value;
        }
    }
    return nullptr;
}

// Empty when every string or 32-bit value of the input is in the saved file.
inline std::string CheckKept(const std::string& input, const std::string& saved) {
    const auto original = nlohmann::ordered_json::parse(input, nullptr, false);
    const auto written = nlohmann::ordered_json::parse(saved, nullptr, false);
    if (written.is_discarded() || !written.is_object()) {
        return "the saved file is not a JSON object";
    }
    for (const auto& [keyPath, values] : original.items()) {
        const nlohmann::ordered_json* key = FindIgnoringCase(written, keyPath);
        if (key == nullptr || !key->is_object()) {
            return "the key \"" + keyPath + "\" was lost";
        }
        for (const auto& [name, value] : values.items()) {
            if (HoldsRegistryValue(value) && FindIgnoringCase(*key, name) == nullptr) {
                return "the value \"" + name + "\" of \"" + keyPath + "\" was lost";
            }
        }
    }
    return {};
}

inline std::string CheckDamaged(TRegistryStore& store, const std::filesystem::path& file, const uint8_t* data,
                                size_t size) {
    try {
        store.WriteInteger(TRegistryRoot::rrCurrentUser, kProbeKey, kProbeName, kProbeValue);
        return "a write to a damaged registry did not raise";
    } catch (const EInOutError&) {
    }
    if (TFuzzFolder::ReadFile(file) != std::string(reinterpret_cast<const char*>(data), size)) {
        return "a refused write changed the file";
    }
    return {};
}

inline std::string CheckRoundTrip(TRegistryStore& store, const std::filesystem::path& file,
                                  const uint8_t* data, size_t size) {
    store.WriteInteger(TRegistryRoot::rrCurrentUser, kProbeKey, kProbeName, kProbeValue);
    const std::string first = TFuzzFolder::ReadFile(file);
    if (std::string finding = CheckKept(std::string(reinterpret_cast<const char*>(data), size), first);
        !finding.empty()) {
        return finding;
    }
    TRegistryStore reread(Utf8ToUtf16(file.string()));
    int32_t value = 0;
    if (!reread.IsValid() ||
        !reread.ReadInteger(TRegistryRoot::rrCurrentUser, kProbeKey, kProbeName, value) ||
        value != kProbeValue) {
        return "the saved registry does not read back with the written value";
    }
    reread.WriteInteger(TRegistryRoot::rrCurrentUser, kProbeKey, kProbeName, kProbeValue);
    if (TFuzzFolder::ReadFile(file) != first) {
        return "a second save differs from the first";
    }
    return {};
}

} // namespace registry

inline std::string FuzzRegistryInput(const uint8_t* data, size_t size) {
    using namespace registry;
    const std::filesystem::path file = TFuzzFolder::WriteFile("registry.json", data, size);
    try {
        TRegistryStore store(Utf8ToUtf16(file.string()));
        return store.IsValid() ? CheckRoundTrip(store, file, data, size)
                               : CheckDamaged(store, file, data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
