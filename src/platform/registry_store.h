#pragma once
// TRegistryStore: the registry of other systems as a JSON file, "registry.json" in the settings folder
// (TSystemUtils opens it there).
//
// The file is one JSON object whose member names are key paths, a root and its sub-keys joined by "\"
// ("HKEY_LOCAL_MACHINE\SOFTWARE\Zantrel\Quillmoor"), and whose members are objects of named values:
// strings, or integers for 32-bit values. Key paths and value names compare ignoring ASCII letter case,
// as registry keys do. There is a single view of the registry: 32- and 64-bit lookups read the same.
//
// A missing file is an empty registry. A file that is not such JSON reads as empty too, and writing to
// it raises instead of replacing what is there. Writes save the whole file at once (a temporary file
// renamed over it), so a reader never sees half a file. An object belongs to one thread at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr std::u16string_view kRegistryStoreFileName = u"registry.json";

enum class TRegistryRoot : uint8_t { rrCurrentUser, rrLocalMachine };

class TRegistryStore {
public:
    // Reads the store in the given file.
    explicit TRegistryStore(std::u16string fileName);
    ~TRegistryStore();
    TRegistryStore(const TRegistryStore&) = delete;
    TRegistryStore& operator=(const TRegistryStore&) = delete;

    // "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
    static std::u16string RootName(TRegistryRoot root);
    // The key path as stored: the root's name, then the key's non-empty parts joined by "\".
    static std::u16string KeyPath(TRegistryRoot root, std::u16string_view key);

    const std::u16string& FileName() const { return fFileName; }
    // False when the file exists but could not be read as a registry.
    bool IsValid() const { return !fDamaged; }
    // Reads the file again.
    void Reload();

    bool KeyExists(TRegistryRoot root, std::u16string_view key) const;
    bool ValueExists(TRegistryRoot root, std::u16string_view key, std::u16string_view name) const;
    // False when the key or the value is missing or the value is not a string.
    bool ReadString(TRegistryRoot root, std::u16string_view key, std::u16string_view name,
                    std::u16string& value) const;
    // False when the key or the value is missing or the value is not a 32-bit integer.
    bool ReadInteger(TRegistryRoot root, std::u16string_view key, std::u16string_view name,
                     int32_t& value) const;
    std::vector<std::u16string> GetValueNames(TRegistryRoot root, std::u16string_view key) const;

    // The writers create the key when missing and save the file; they raise EInOutError when the file
    // cannot be written or holds something else than a registry.
    void WriteString(TRegistryRoot root, std::u16string_view key, std::u16string_view name,
                     std::u16string_view value);
    void WriteInteger(TRegistryRoot root, std::u16string_view key, std::u16string_view name, int32_t value);
    // True when there was such a value.
    bool DeleteValue(TRegistryRoot root, std::u16string_view key, std::u16string_view name);
    // Deletes the key with its sub-keys; true when there was such a key.
    bool DeleteKey(TRegistryRoot root, std::u16string_view key);

private:
    struct TValue {
        std::u16string Name;
        bool IsInteger = false;
        std::u16string Text;
        int32_t Number = 0;
    };
    struct TKey {
        std::u16string Path;
        std::vector<TValue> Values;
    };

    const TKey* FindKey(std::u16string_view path) const;
    TKey* FindKey(std::u16string_view path);
    const TValue* FindValue(TRegistryRoot root, std::u16string_view key, std::u16string_view name) const;
    TValue& ProvideValue(TRegistryRoot root, std::u16string_view key, std::u16string_view name);
    void CheckWritable() const;
    void Save() const;

    std::u16string fFileName;
    bool fDamaged = false;
    // In file order, searched ignoring case (a registry holds few keys).
    std::vector<TKey> fKeys;
};

} // namespace qm
