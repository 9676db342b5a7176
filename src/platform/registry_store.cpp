#include "platform/registry_store.h"
#include "rtl/files.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// A registry of a few keys is a few kilobytes; anything far larger is not ours.
constexpr int64_t kRegistryMaxFileSize = 16 * 1024 * 1024;

constexpr std::u16string_view kRegistryCannotWrite = u"Cannot write the registry file \"%s\". %s";
constexpr std::u16string_view kRegistryDamaged = u"The registry file \"%s\" is damaged; it is left as it is.";

// Reads the whole file; false when it does not exist. Raises EInOutError when it cannot be read.
bool ReadRegistryFile(const std::u16string& fileName, std::string& bytes, bool& tooLarge) {
    tooLarge = false;
    const int fd = ::open(NativePath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kRegistryMaxFileSize) {
        ::close(fd);
        tooLarge = true;
        return true;
    }
    bytes.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        if (static_cast<int64_t>(n) > kRegistryMaxFileSize - static_cast<int64_t>(bytes.size())) {
            tooLarge = true;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// A JSON number that a 32-bit value holds (unsigned numbers are compared as such, never wrapped).
bool JsonFitsInt32(const nlohmann::ordered_json& value) {
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    }
    return value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
           value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
}

} // namespace

TRegistryStore::TRegistryStore(std::u16string fileName) : fFileName(std::move(fileName)) {
    Reload();
}

TRegistryStore::~TRegistryStore() = default;

std::u16string TRegistryStore::RootName(TRegistryRoot root) {
    return root == TRegistryRoot::rrLocalMachine ? u"HKEY_LOCAL_MACHINE" : u"HKEY_CURRENT_USER";
}

std::u16string TRegistryStore::KeyPath(TRegistryRoot root, std::u16string_view key) {
    std::u16string path = RootName(root);
    for (const std::u16string& part : SplitString(key, u'\\')) {
        if (!part.empty()) {
            path += u'\\';
            path += part;
        }
    }
    return path;
}

void TRegistryStore::Reload() {
    fKeys.clear();
    fDamaged = false;
    std::string bytes;
    bool tooLarge = false;
    if (!ReadRegistryFile(fFileName, bytes, tooLarge)) {
        return;
    }
    if (tooLarge) {
        fDamaged = true;
        return;
    }
    const nlohmann::ordered_json root = nlohmann::ordered_json::parse(bytes, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        fDamaged = true;
        return;
    }
    for (const auto& [keyName, values] : root.items()) {
        if (!values.is_object()) {
            fDamaged = true;
            continue;
        }
        const std::u16string path = Utf8ToUtf16(keyName);
        TKey* key = FindKey(path);
        if (key == nullptr) {
            fKeys.push_back(TKey{path, {}});
            key = &fKeys.back();
        }
        for (const auto& [valueName, value] : values.items()) {
            TValue item;
            item.Name = Utf8ToUtf16(valueName);
            if (value.is_string()) {
                item.Text = Utf8ToUtf16(value.get_ref<const std::string&>());
            } else if (JsonFitsInt32(value)) {
                item.IsInteger = true;
                item.Number = static_cast<int32_t>(value.get<int64_t>());
            } else {
                // Kept out of reach rather than guessed at; writing would lose it, so writing is refused.
                fDamaged = true;
                continue;
            }
            bool known = false;
            for (const TValue& existing : key->Values) {
                known = known || SameText(existing.Name, item.Name);
            }
            if (!known) {
                key->Values.push_back(std::move(item));
            }
        }
    }
}

const TRegistryStore::TKey* TRegistryStore::FindKey(std::u16string_view path) const {
    for (const TKey& key : fKeys) {
        if (SameText(key.Path, path)) {
            return &key;
        }
    }
    return nullptr;
}

TRegistryStore::TKey* TRegistryStore::FindKey(std::u16string_view path) {
    return const_cast<TKey*>(static_cast<const TRegistryStore*>(this)->FindKey(path));
}

const TRegistryStore::TValue* TRegistryStore::FindValue(TRegistryRoot root, std::u16string_view key,
                                                        std::u16string_view name) const {
    const TKey* found = FindKey(KeyPath(root, key));
    if (found == nullptr) {
        return nullptr;
    }
    for (const TValue& value : found->Values) {
        if (SameText(value.Name, name)) {
            return &value;
        }
    }
    return nullptr;
}

bool TRegistryStore::KeyExists(TRegistryRoot root, std::u16string_view key) const {
    return FindKey(KeyPath(root, key)) != nullptr;
}

bool TRegistryStore::ValueExists(TRegistryRoot root, std::u16string_view key,
                                 std::u16string_view name) const {
    return FindValue(root, key, name) != nullptr;
}

bool TRegistryStore::ReadString(TRegistryRoot root, std::u16string_view key, std::u16string_view name,
                                std::u16string& value) const {
    const TValue* found = FindValue(root, key, name);
    if (found == nullptr || found->IsInteger) {
        return false;
    }
    value = found->Text;
    return true;
}

bool TRegistryStore::ReadInteger(TRegistryRoot root, std::u16string_view key, std::u16string_view name,
                                 int32_t& value) const {
    const TValue* found = FindValue(root, key, name);
    if (found == nullptr || !found->IsInteger) {
        return false;
    }
    value = found->Number;
    return true;
}

std::vector<std::u16string> TRegistryStore::GetValueNames(TRegistryRoot root, std::u16string_view key) const {
    std::vector<std::u16string> names;
    if (const TKey* found = FindKey(KeyPath(root, key))) {
        for (const TValue& value : found->Values) {
            names.push_back(value.Name);
        }
    }
    return names;
}

TRegistryStore::TValue& TRegistryStore::ProvideValue(TRegistryRoot root, std::u16string_view key,
                                                     std::u16string_view name) {
    const std::u16string path = KeyPath(root, key);
    TKey* found = FindKey(path);
    if (found == nullptr) {
        fKeys.push_back(TKey{path, {}});
        found = &fKeys.back();
    }
    for (TValue& value : found->Values) {
        if (SameText(value.Name, name)) {
            return value;
        }
    }
    found->Values.push_back(TValue{std::u16string(name), false, {}, 0});
    return found->Values.back();
}

void TRegistryStore::CheckWritable() const {
    if (fDamaged) {
        throw EInOutError(Format(kRegistryDamaged, {fFileName}));
    }
}

void TRegistryStore::WriteString(TRegistryRoot root, std::u16string_view key, std::u16string_view name,
                                 std::u16string_view value) {
    CheckWritable();
    TValue& item = ProvideValue(root, key, name);
    item.IsInteger = false;
    item.Text = std::u16string(value);
    item.Number = 0;
    Save();
}

void TRegistryStore::WriteInteger(TRegistryRoot root, std::u16string_view key, std::u16string_view name,
                                  int32_t value) {
    CheckWritable();
    TValue& item = ProvideValue(root, key, name);
    item.IsInteger = true;
    item.Text.clear();
    item.Number = value;
    Save();
}

bool TRegistryStore::DeleteValue(TRegistryRoot root, std::u16string_view key, std::u16string_view name) {
    CheckWritable();
    TKey* found = FindKey(KeyPath(root, key));
    if (found == nullptr) {
        return false;
    }
    const auto old = found->Values.size();
    std::erase_if(found->Values, [&](const TValue& value) { return SameText(value.Name, name); });
    if (found->Values.size() == old) {
        return false;
    }
    Save();
    return true;
}

bool TRegistryStore::DeleteKey(TRegistryRoot root, std::u16string_view key) {
    CheckWritable();
    const std::u16string path = KeyPath(root, key);
    const std::u16string prefix = path + u'\\';
    const auto old = fKeys.size();
    std::erase_if(fKeys, [&](const TKey& item) {
        return SameText(item.Path, path) ||
               (item.Path.size() > prefix.size() &&
                SameText(std::u16string_view(item.Path).substr(0, prefix.size()), prefix));
    });
    if (fKeys.size() == old) {
        return false;
    }
    Save();
    return true;
}

void TRegistryStore::Save() const {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (const TKey& key : fKeys) {
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        for (const TValue& value : key.Values) {
            if (value.IsInteger) {
                values[Utf16ToUtf8(value.Name)] = value.Number;
            } else {
                values[Utf16ToUtf8(value.Name)] = Utf16ToUtf8(value.Text);
            }
        }
        root[Utf16ToUtf8(key.Path)] = std::move(values);
    }
    const std::string text =
        root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    const std::string target = NativePath(fFileName);
    const size_t slash = target.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        ForceDirectoriesNative(target.substr(0, slash));
    }
    const int error = WriteFileReplacing(target, text, 0600);
    if (error != 0) {
        throw EInOutError(Format(kRegistryCannotWrite, {fFileName, SysErrorMessage(error)}));
    }
}

} // namespace qm
