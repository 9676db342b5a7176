/*
 * Loads and saves the application settings as one flat JSON object in UTF-8, with one member per
 * field. VisitSettings walks the fields and hands each one to a visitor: the writer copies fields
 * into a JSON object, the reader copies JSON members back into fields. A load runs in two stages,
 * first parsing the whole text into a map and then visiting the fields, so a syntax error leaves
 * them untouched. A save builds the full text in memory before the file is written. Neither load
 * nor save lets an exception out; a save reports through its result and the log, a failed load is
 * silent.
 */
#include "foundation/base_application_settings.h"

#include "foundation/debug_logging.h"
#include "foundation/system_utils.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

// SaveToFile puts this mark in front of the text and LoadFromFile strips it; a file without it
// loads as well.
constexpr std::string_view kSettingsFileByteOrderMark = "\xEF\xBB\xBF";
// Far beyond any real settings file; a larger one is not read, so a damaged file cannot exhaust memory.
constexpr std::uintmax_t kMaxSettingsFileSize = 64u * 1024u * 1024u;
constexpr int kSettingsJsonIndent = 2;

// A save never raises, so its failure goes to the log (and the caller learns it from the result).
void ReportSettingsNotSaved(const std::u16string& fileName, const std::u16string& reason) noexcept {
    try {
        TLogCollector::LogWarning(u"Cannot save the settings to \"%s\". %s", {fileName, reason});
    } catch (...) {
        // Logging never raises into a save.
    }
}

// On this POSIX platform a path holds plain bytes, so the UTF-8 text becomes the file name
// unchanged.
std::filesystem::path Utf16Path(const std::u16string& fileName) {
    return std::filesystem::path(Utf16ToUtf8(fileName));
}

// The top-level members of a JSON object whose values are not arrays or objects (no setting holds
// one). Nested values are walked but not kept, so the memory used follows the settings, not the file.
class TJsonTopLevelMemberCollector : public nlohmann::json_sax<nlohmann::json> {
public:
    std::unordered_map<std::string, nlohmann::json> Members;
    bool RootIsObject = false;

    bool null() override { return Scalar(nullptr); }
    bool boolean(bool val) override { return Scalar(val); }
    bool number_integer(number_integer_t val) override { return Scalar(val); }
    bool number_unsigned(number_unsigned_t val) override { return Scalar(val); }
    bool number_float(number_float_t val, const string_t&) override { return Scalar(val); }
    bool string(string_t& val) override { return Scalar(std::move(val)); }
    // JSON text has no binary values; the SAX interface requires the override all the same.
    bool binary(binary_t&) override { return fDepth > 0; }
    bool start_object(std::size_t) override {
        if (fDepth == 0) {
            RootIsObject = true;
        } else if (fDepth == 1) {
            // With a repeated key the last value wins, even when it is one that is not kept:
            // {"A":1,"A":{}} ends with no A, rather than with the stale 1.
            Members.erase(fKey);
        }
        ++fDepth;
        return true;
    }
    bool key(string_t& val) override {
        // Keys of nested objects must not replace the current top-level key, so only those at
        // depth 1 are remembered.
        if (fDepth == 1) {
            fKey = std::move(val);
        }
        return true;
    }
    bool end_object() override {
        --fDepth;
        return true;
    }
    bool start_array(std::size_t) override {
        // Returning false stops the parser, so a document whose root is an array, or a bare value
        // as in Scalar, is refused at once.
        if (fDepth == 0) {
            return false;
        }
        if (fDepth == 1) {
            Members.erase(fKey);
        }
        ++fDepth;
        return true;
    }
    bool end_array() override {
        --fDepth;
        return true;
    }
    // Returning false makes sax_parse report failure through its result instead of an exception.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Common end of the simple value callbacks. A value at depth 1 is stored under the last key,
    // replacing an earlier duplicate; a deeper one is accepted and dropped.
    template <class V> bool Scalar(V&& value) {
        if (fDepth == 0) {
            return false;
        }
        if (fDepth == 1) {
            Members.insert_or_assign(fKey, nlohmann::json(std::forward<V>(value)));
        }
        return true;
    }

    // Number of objects and arrays now open. In {"A":{"B":1},"C":2} it is 2 when the 1 arrives,
    // which is ignored, and back to 1 for the 2, which is stored under C.
    int64_t fDepth = 0;
    std::string fKey;
};

// Assigns the collected members to the fields; a member of the wrong type or range is skipped.
class TSettingsJsonReader : public TSettingsVisitor {
public:
    explicit TSettingsJsonReader(const std::unordered_map<std::string, nlohmann::json>& members)
        : fMembers(members) {}

    void Visit(const char* aName, bool& aValue) override {
        if (const nlohmann::json* v = Find(aName); v != nullptr && v->is_boolean()) {
            aValue = v->get<bool>();
        }
    }
    void Visit(const char* aName, int32_t& aValue) override {
        int64_t value = 0;
        if (GetInteger(aName, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                       value)) {
            aValue = static_cast<int32_t>(value);
        }
    }
    void Visit(const char* aName, TAlphaColor& aValue) override {
        int64_t value = 0;
        if (GetInteger(aName, 0, std::numeric_limits<uint32_t>::max(), value)) {
            aValue = static_cast<TAlphaColor>(value);
        }
    }
    void Visit(const char* aName, double& aValue) override {
        // Any JSON number will do here, so a value written as 2 still loads into a double field.
        if (const nlohmann::json* v = Find(aName); v != nullptr && v->is_number()) {
            const double value = v->get<double>();
            if (std::isfinite(value)) {
                aValue = value;
            }
        }
    }
    void Visit(const char* aName, std::u16string& aValue) override {
        if (const nlohmann::json* v = Find(aName); v != nullptr && v->is_string()) {
            aValue = Utf8ToUtf16(v->get_ref<const std::string&>());
        }
    }
    void Visit(const char* aName, char16_t& aValue) override {
        if (const nlohmann::json* v = Find(aName); v != nullptr && v->is_string()) {
            const std::u16string text = Utf8ToUtf16(v->get_ref<const std::string&>());
            // Exactly one UTF-16 unit fits the field. An empty string, or a character outside the
            // basic plane, which takes two units, leaves the old value.
            if (text.size() == 1) {
                aValue = text[0];
            }
        }
    }
    void VisitOrdinal(const char* aName, uint8_t& aOrdinal, uint8_t aCount) override {
        int64_t value = 0;
        // Valid ordinals run from 0 to aCount - 1: with a count of 3, 2 is taken and 3 is skipped.
        // A count of 0 gives an upper bound of -1, so nothing is accepted.
        if (GetInteger(aName, 0, static_cast<int64_t>(aCount) - 1, value)) {
            aOrdinal = static_cast<uint8_t>(value);
        }
    }

private:
    const nlohmann::json* Find(const char* name) const {
        auto it = fMembers.find(name);
        return it == fMembers.end() ? nullptr : &it->second;
    }
    // Succeeds only for a JSON integer within both bounds; 5.0 is a float and is refused. The
    // output may be overwritten even on failure, so callers pass a local and copy it on success.
    bool GetInteger(const char* name, int64_t lowest, int64_t highest, int64_t& value) const {
        const nlohmann::json* v = Find(name);
        if (v == nullptr) {
            return false;
        }
        // This test must come first, because is_number_integer is also true for unsigned values.
        // Values above the int64_t maximum are refused here, before the cast could turn them
        // negative.
        if (v->is_number_unsigned()) {
            const uint64_t u = v->get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                return false;
            }
            value = static_cast<int64_t>(u);
        } else if (v->is_number_integer()) {
            value = v->get<int64_t>();
        } else {
            return false;
        }
        return value >= lowest && value <= highest;
    }

    // Held by reference, so the map must outlive the reader.
    const std::unordered_map<std::string, nlohmann::json>& fMembers;
};

// Counterpart of the reader: each form written here must be one the reader accepts for the same
// field type. The ordered object keeps members in the order they are visited. A double that is not
// finite is dumped as null, which the reader skips, so the field then keeps its value.
class TSettingsJsonWriter : public TSettingsVisitor {
public:
    nlohmann::ordered_json Root = nlohmann::ordered_json::object();

    void Visit(const char* aName, bool& aValue) override { Root[aName] = aValue; }
    void Visit(const char* aName, int32_t& aValue) override { Root[aName] = aValue; }
    void Visit(const char* aName, TAlphaColor& aValue) override { Root[aName] = aValue; }
    void Visit(const char* aName, double& aValue) override { Root[aName] = aValue; }
    void Visit(const char* aName, std::u16string& aValue) override { Root[aName] = Utf16ToUtf8(aValue); }
    void Visit(const char* aName, char16_t& aValue) override {
        Root[aName] = Utf16ToUtf8(std::u16string_view(&aValue, 1));
    }
    void VisitOrdinal(const char* aName, uint8_t& aOrdinal, uint8_t) override { Root[aName] = aOrdinal; }
};

// The file's bytes, or false when it cannot be read (or is too large to be a settings file).
bool ReadSettingsFileBytes(const std::filesystem::path& path, std::string& bytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxSettingsFileSize) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // The file may have shrunk since its size was taken; the text is cut to what was really read.
    // Such a short read sets failbit but not badbit, so it still counts as success.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

} // namespace

TBaseAppSettings::~TBaseAppSettings() = default;

// Each setting is stored under the name of its field.
void TBaseAppSettings::VisitSettings(TSettingsVisitor& aVisitor) {
// The field name itself becomes the JSON key, so renaming a field makes values saved under the old
// name go unread.
#define QM_VISIT_BASE_APP_SETTING(Type, Name, Default) aVisitor.VisitField(#Name, Name);
    QM_BASE_APP_SETTINGS(QM_VISIT_BASE_APP_SETTING)
#undef QM_VISIT_BASE_APP_SETTING
}

// Called at the end of a load, also when the file does not exist, but not when it is unreadable or
// is not a JSON object.
void TBaseAppSettings::AfterLoad() {}

void TBaseAppSettings::BeforeSave() {}

std::u16string TBaseAppSettings::SettingsFileName() {
    const std::filesystem::path path =
        Utf16Path(TSystemUtils::GetSettingsFolder()) / Utf16ToUtf8(kSettingsFileName);
    return Utf8ToUtf16(path.string());
}

void TBaseAppSettings::LoadFromFile() {
    try {
        LoadFromFile(SettingsFileName());
    } catch (...) {
        // A load never raises: the fields keep what they hold.
    }
}

bool TBaseAppSettings::SaveToFile() {
    try {
        return SaveToFile(SettingsFileName());
    } catch (...) {
        // A save never raises; the program goes on with the file as it was.
        return false;
    }
}

void TBaseAppSettings::LoadFromFile(const std::u16string& aFileName) {
    try {
        const std::filesystem::path path = Utf16Path(aFileName);
        std::error_code error;
        // For a missing file this returns false with no error set, and the load goes on to
        // AfterLoad with the fields as they are. A failed check, such as a denied directory, sets
        // error and ends the load.
        if (std::filesystem::exists(path, error)) {
            std::string bytes;
            if (!ReadSettingsFileBytes(path, bytes)) {
                return;
            }
            std::string_view text(bytes);
            if (text.starts_with(kSettingsFileByteOrderMark)) {
                text.remove_prefix(kSettingsFileByteOrderMark.size());
            }
            // The text is taken as UTF-8: malformed sequences become U+FFFD instead of failing the
            // whole file.
            const std::string utf8 = Utf16ToUtf8(Utf8ToUtf16(text));
            TJsonTopLevelMemberCollector collector;
            if (!nlohmann::json::sax_parse(utf8, &collector) || !collector.RootIsObject) {
                return;
            }
            // Reached only once the whole text has parsed. Fields without a usable member keep
            // their present values, so an empty object changes nothing.
            TSettingsJsonReader reader(collector.Members);
            VisitSettings(reader);
        } else if (error) {
            return;
        }
        AfterLoad();
    } catch (...) {
        // What was assigned before the failure stays.
    }
}

bool TBaseAppSettings::SaveToFile(const std::u16string& aFileName) {
    try {
        // Cleared before the write is tried, so it stays false even if the save fails.
        FactoryDefaults = false;
        const std::filesystem::path path = Utf16Path(aFileName);
        std::error_code error;
        // A bare file name has an empty parent path and needs no directory. The outcome of
        // creating one is not checked here; the write below decides the result.
        if (!std::filesystem::exists(path, error) && !path.parent_path().empty()) {
            std::filesystem::create_directories(path.parent_path(), error);
        }
        // Must run before the fields are visited, so that changes it makes to them reach the file.
        BeforeSave();
        TSettingsJsonWriter writer;
        VisitSettings(writer);
        std::string bytes(kSettingsFileByteOrderMark);
        // The replace handler turns invalid UTF-8 in a string into U+FFFD, where the default
        // handler would throw and lose the whole save.
        bytes += writer.Root.dump(kSettingsJsonIndent, ' ', false,
                                  nlohmann::ordered_json::error_handler_t::replace);
        bytes += '\n';
        // Mode 0600 allows reading and writing by the owner alone. A nonzero result is a system
        // error code, which becomes the text of the log message.
        const int writeError = WriteFileReplacing(path.string(), bytes, 0600);
        if (writeError != 0) {
            ReportSettingsNotSaved(aFileName, SysErrorMessage(writeError));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // The file stays as it was.
        ReportSettingsNotSaved(aFileName, Utf8ToUtf16(e.what()));
    } catch (...) {
        ReportSettingsNotSaved(aFileName, u"unknown error");
    }
    return false;
}

} // namespace qm
