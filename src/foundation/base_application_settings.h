#pragma once
// The base of the application settings: the public fields that reach settings.json and the load and
// save of that file.
//
// settings.json is a JSON object with one member per setting, named as the field. Loading assigns each
// member to the field of its name; a member that names no field, or whose value has the wrong type or
// lies outside the field's range, is skipped and the rest still loads. Text that is not a JSON object
// leaves every field as it was and skips AfterLoad. Saving writes the file whole (UTF-8 with a
// byte-order mark) to a temporary file in the same folder and renames it over the old one, so a failed
// save never leaves half a file; a symbolic link in its place stays a link to the replaced file. Neither
// operation raises: a save that fails is logged as a warning and returns false, the file as it was.

#include "foundation/colors.h"
#include "foundation/enum_ordinals.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace qm {

// Walks the settings that reach the file: one call per field, with the field's name in the file.
class TSettingsVisitor {
public:
    virtual ~TSettingsVisitor() = default;
    virtual void Visit(const char* aName, bool& aValue) = 0;
    virtual void Visit(const char* aName, int32_t& aValue) = 0;
    // A 32-bit ARGB colour.
    virtual void Visit(const char* aName, TAlphaColor& aValue) = 0;
    virtual void Visit(const char* aName, double& aValue) = 0;
    virtual void Visit(const char* aName, std::u16string& aValue) = 0;
    // One UTF-16 code unit; the file holds it as a one-character string.
    virtual void Visit(const char* aName, char16_t& aValue) = 0;
    // An enumeration by its ordinal, which lies in 0 .. aCount - 1; the file holds the ordinal.
    virtual void VisitOrdinal(const char* aName, uint8_t& aOrdinal, uint8_t aCount) = 0;

    template <class E> void VisitEnum(const char* aName, E& aValue, E aLast) {
        static_assert(sizeof(E) == 1, "settings store enumerations of one byte");
        uint8_t ordinal = static_cast<uint8_t>(aValue);
        VisitOrdinal(aName, ordinal, static_cast<uint8_t>(static_cast<uint8_t>(aLast) + 1));
        aValue = static_cast<E>(ordinal);
    }

    // A field of a settings list: an enumeration by its ordinal, up to the last value its header states;
    // any other field by its type.
    template <class T> void VisitField(const char* aName, T& aValue) {
        if constexpr (std::is_enum_v<T>) {
            VisitEnum(aName, aValue, static_cast<T>(TEnumTraits<T>::Count - 1));
        } else {
            Visit(aName, aValue);
        }
    }
};

// The settings of the base, first in settings.json: X(type, name, default), as QM_APP_SETTINGS.
#define QM_BASE_APP_SETTINGS(X)                                                                              \
    /* Days between update checks; 0 or less: never. */                                                      \
    X(int32_t, UpdateCheckInterval, 7)                                                                       \
    /* Set when the user asked at start-up to reset the settings; the next save clears it. */                \
    X(bool, FactoryDefaults, false)

class TBaseAppSettings {
public:
    static constexpr const char16_t* kSettingsFileName = u"settings.json";

    TBaseAppSettings() = default;
    TBaseAppSettings(const TBaseAppSettings&) = delete;
    TBaseAppSettings& operator=(const TBaseAppSettings&) = delete;
    virtual ~TBaseAppSettings();

    // The fields of QM_BASE_APP_SETTINGS, with their defaults.
#define QM_BASE_APP_SETTING_FIELD(Type, Name, Default) Type Name = Default;
    QM_BASE_APP_SETTINGS(QM_BASE_APP_SETTING_FIELD)
#undef QM_BASE_APP_SETTING_FIELD

    // settings.json in the settings folder.
    static std::u16string SettingsFileName();
    void LoadFromFile();
    // True when the file was written.
    bool SaveToFile();
    // The same with another file; the save creates the file's folder when the file does not exist.
    void LoadFromFile(const std::u16string& aFileName);
    bool SaveToFile(const std::u16string& aFileName);

    // Every field that reaches the file; a subclass calls the base first, then adds its own.
    virtual void VisitSettings(TSettingsVisitor& aVisitor);

protected:
    // Runs at the end of a load that could read the file (or found none).
    virtual void AfterLoad();
    // Runs before the fields are written.
    virtual void BeforeSave();
};

} // namespace qm
