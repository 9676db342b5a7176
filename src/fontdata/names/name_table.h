#pragma once
// The OpenType 'name' table as a tree: platforms (platformID, encodingID) own language lists (languageID),
// which own the name strings (nameID). Lookups by identity scan the whole list and return the last match;
// the adding operations look first and reuse what they find, so only AddPlatform makes duplicates.
//
// Platforms 0 (Unicode) and 3 (Windows) store UTF-16BE, two bytes per character, except for the
// Windows double-byte encodings; every other platform stores bytes in its encoding. Windows encodings 3,
// 4 and 5 (PRC, Big5, Wansung) are written with each code-page byte as one 16-bit unit; that form and
// the bytes as other tools write them are both read.
//
// Reading is bounded by the stream: a record that does not fit is not read, a string that would end past
// the stream is skipped. Strings are read in their encoding (see name_table_encodings.h), and the bytes
// of one whose text does not write back to them are kept with it. Writing builds the whole table first
// and shares the storage of strings found inside longer strings of the same width; a table that does not
// fit the 16-bit lengths and offsets of format 0 is refused before a byte is written.
//
// The exchange with localised name lists (import, export, shared name IDs) and the quick font-information
// fill are here too.

#include "fontdata/records/table_base.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class TStream;
class TSingleNameList;
class TGeneralFontInfoItem;
class TNameTreeReadIndex;

// The message of the writer's oversize error.
inline constexpr std::u16string_view kNameTableTooLarge =
    u"One or more naming fields too large. Check fields in Font Properties dialog.";
// The most records whose string-storage offset (6 + 12 x count) fits 16 bits.
inline constexpr int32_t kNameTableMaxRecords = 5460;

// Which existing name IDs ForceNameString may reuse.
enum class TValidNameIds : uint8_t {
    vniAll,          // any
    vniFontSpecific, // 256 and above
    vniSubfamily,    // 256 and above, 2 or 17
    vniPostScript,   // 256 and above, or 6
};

// The bytes a string was read as, kept when writing its text would not give them back (a byte the
// encoding has no character for, an odd byte of UTF-16, what follows a NUL, a form other than the one
// this system writes). The writer stores them in the text's place while the field holds the text they
// were read as, under the platform, encoding and language they were read with.
struct TNameStringBytes {
    std::string Bytes;
    std::u16string Text;
    uint16_t PlatformID = 0;
    uint16_t EncodingID = 0;
    uint16_t LanguageID = 0;
};

class TNameField {
public:
    TNameField() = default;
    TNameField(uint16_t aNameID, std::u16string aNameString)
        : NameID(aNameID), NameString(std::move(aNameString)) {}

    uint16_t NameID = 0;
    std::u16string NameString;
    std::optional<TNameStringBytes> ReadBytes;
};

class TNameLanguageList {
public:
    explicit TNameLanguageList(uint16_t aLanguageID = 0) : LanguageID(aLanguageID) {}
    TNameLanguageList(const TNameLanguageList&) = delete;
    TNameLanguageList& operator=(const TNameLanguageList&) = delete;

    // The last field with that ID, or null.
    TNameField* FindNameField(uint16_t NameID) const;
    // Finds or appends the field, then stores the string cut at its first NUL.
    void SetNameString(uint16_t NameID, std::u16string_view NameString);
    // True and the string when the field exists; NameString stays untouched otherwise.
    bool GetNameString(uint16_t NameID, std::u16string& NameString) const;
    // Raises FontException "Name string not found!" when there is no such field.
    void DeleteNameString(uint16_t NameID);
    bool ContainsNameId(uint16_t aNameId) const { return FindNameField(aNameId) != nullptr; }
    TNameField* Get(int32_t Index) const { return fNameLanguageList.Items(Index); }
    int32_t Count() const { return fNameLanguageList.Count(); }
    void Delete(int32_t Index) { fNameLanguageList.Delete(Index); }
    void Clear() { fNameLanguageList.Clear(); }
    // Clears, then copies every field through SetNameString; the platform IDs do not change the copy.
    void Assign(const TNameLanguageList& Source, uint16_t SourcePlatformID, uint16_t DestPlatformID);

    const TObjectList<TNameField>& NameLanguageList() const { return fNameLanguageList; }

    uint16_t LanguageID = 0;

private:
    friend class TNameTreeReadIndex; // the reader appends what its own index has not found

    TObjectList<TNameField> fNameLanguageList;
};

class TNamePlatformList {
public:
    TNamePlatformList(uint16_t aPlatformID, uint16_t aPlatformSpecificEncodingID)
        : PlatformID(aPlatformID), PlatformSpecificEncodingID(aPlatformSpecificEncodingID) {}
    TNamePlatformList(const TNamePlatformList&) = delete;
    TNamePlatformList& operator=(const TNamePlatformList&) = delete;

    void SetNameStringEx(uint16_t LanguageID, uint16_t NameID, std::u16string_view NameString);
    bool GetNameStringEx(uint16_t LanguageID, uint16_t NameID, std::u16string& NameString) const;
    // Raises FontException "Name string not found!" when the language or the field is absent.
    void DeleteNameString(uint16_t LanguageID, uint16_t NameID);
    // The last language list with that ID, or null.
    TNameLanguageList* GetNameLanguageList(uint16_t LanguageID) const;
    // Finds or appends the language list.
    TNameLanguageList* AddLanguage(uint16_t LanguageId);
    // Removes and frees the language list when it is one of this platform's.
    void Remove(TNameLanguageList* aLanguageList);
    void Delete(int32_t Index) { fNameLanguageList.Delete(Index); }
    TNameLanguageList* Get(int32_t Index) const { return fNameLanguageList.Items(Index); }
    int32_t Count() const { return fNameLanguageList.Count(); }
    void Clear() { fNameLanguageList.Clear(); }
    // Any language holds the ID.
    bool ContainsNameId(uint16_t aNameId) const;
    // Clears and copies the language lists of Source; this platform's own IDs stay.
    void Assign(const TNamePlatformList& Source);

    bool IsUnicodeOrWindows() const { return PlatformID == 0 || PlatformID == 3; }

    uint16_t PlatformID = 0;
    uint16_t PlatformSpecificEncodingID = 0;

private:
    friend class TNameTreeReadIndex;

    TObjectList<TNameLanguageList> fNameLanguageList;
};

class TNameList {
public:
    TNameList() = default;
    TNameList(const TNameList&) = delete;
    TNameList& operator=(const TNameList&) = delete;

    // Always appends a new empty platform.
    TNamePlatformList* AddPlatform(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID);
    // The last platform with both IDs, or null.
    TNamePlatformList* GetNamePlatformList(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID) const;
    // Removes and frees the found platform; nothing when absent.
    void DeletePlatform(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID);
    TNamePlatformList* Get(int32_t Index) const { return fNamePlatformList.Items(Index); }
    int32_t Count() const { return fNamePlatformList.Count(); }
    void Clear() { fNamePlatformList.Clear(); }
    // Finds or appends the platform, then its SetNameStringEx.
    void SetNameString(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID, uint16_t LanguageID,
                       uint16_t NameID, std::u16string_view TheNameString);
    // Raises FontException "Name string not found!" when the platform, language or field is absent.
    void DeleteNameString(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID, uint16_t LanguageID,
                          uint16_t NameID);

    // (3,1), else (3,0), else null.
    TNamePlatformList* GetWindowsPlatform() const;
    // Writes the name list into the Macintosh platforms (its default name, language 0) and, unless the ID
    // is 18 or 20, into the Windows platforms (every entry with its language cut to 16 bits).
    void FromSingleNameList(const TSingleNameList& aSingleNameList, uint16_t NameID);
    // The name ID whose Windows strings are exactly aNames, reused when aValidNameIds allows it, else a
    // new font-specific ID written with FromSingleNameList. Raises FontException when the table has no
    // Windows platform or no font-specific ID is left.
    uint16_t ForceNameString(const TSingleNameList& aNames, TValidNameIds aValidNameIds);
    // The first ID from 256 up that no language list of any platform holds; FontException above 65535.
    uint16_t GetNextAvailableFontSpecificNameId() const;

    const TObjectList<TNamePlatformList>& NamePlatformList() const { return fNamePlatformList; }

private:
    TObjectList<TNamePlatformList> fNamePlatformList;
};

// One name record while the table is written. StoredBytes are the bytes written; NameString holds them as
// units: for platforms 0 and 3 each two bytes one unit (UTF-16 code units; code-page bytes as units for
// Windows encodings 3 to 5), else each byte one unit 0 to 255, as for an odd count of bytes.
class TExtendedNameField {
public:
    TExtendedNameField(uint16_t aPlatformID, uint16_t aPlatformSpecificEncodingID, uint16_t aLanguageID,
                       uint16_t aNameID, std::u16string aNameString);
    TExtendedNameField(uint16_t aPlatformID, uint16_t aPlatformSpecificEncodingID, uint16_t aLanguageID,
                       uint16_t aNameID, std::string aStoredBytes);

    const std::u16string& NameString() const { return FNameString; }
    void SetNameString(std::u16string aValue);
    const std::string& StoredBytes() const { return FStoredBytes; }
    uint16_t PlatformID() const { return FPlatformID; }
    void SetPlatformID(uint16_t aValue);
    // 2 for platforms 0 and 3, else 1.
    int32_t ByteWidth() const { return (FPlatformID == 0 || FPlatformID == 3) ? 2 : 1; }
    // The byte offset of an embedded record's string in the storage, through its chain of hosts.
    int32_t GetEmbeddedFieldStringOffset() const;

    uint16_t PlatformSpecificEncodingID = 0;
    uint16_t LanguageID = 0;
    uint16_t NameID = 0;
    int32_t StringLength = 0;
    int32_t StringOffset = 0;
    TExtendedNameField* EmbeddedField = nullptr;
    int32_t EmbeddedOffset = 0;

private:
    void UpdateStringLength();
    void StoreUnits();

    std::u16string FNameString;
    std::string FStoredBytes;
    uint16_t FPlatformID = 0;
};

class TExtendedNameFieldList {
public:
    // One record per field, walking platforms, languages and fields in list order, strings converted to
    // their stored form.
    explicit TExtendedNameFieldList(const TNameList& aNameList);
    TExtendedNameFieldList(const TExtendedNameFieldList&) = delete;
    TExtendedNameFieldList& operator=(const TExtendedNameFieldList&) = delete;

    // Shares storage, sorts the records into file order and gives the others their StringOffset.
    void CalculateOffsets();
    int32_t Count() const { return TheExtendedNameFields.Count(); }
    TExtendedNameField* Get(int32_t Index) const { return TheExtendedNameFields.Items(Index); }
    // The bytes of the string storage of the non-embedded records.
    int32_t TotalStringBytes() const;

    TObjectList<TExtendedNameField> TheExtendedNameFields;

private:
    void AddExtendedNameField(const TNamePlatformList& aPlatform, const TNameLanguageList& aLanguage,
                              const TNameField& aField);
};

class TTableName : public TFontTable {
    QM_CLASS(TTableName, TFontTable, .LogTagName = u"TTableName")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("name");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but 'name'.
    explicit TTableName(const TTag& TheTableTag);
    ~TTableName() override;

    TNameList& NameList() const { return *fNameList; }

    void Clear() { fNameList->Clear(); }
    TNamePlatformList* AddPlatform(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID) {
        return fNameList->AddPlatform(PlatformID, PlatformSpecificEncodingID);
    }
    void DeletePlatform(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID) {
        fNameList->DeletePlatform(PlatformID, PlatformSpecificEncodingID);
    }
    void DeleteNameString(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID, uint16_t LanguageID,
                          uint16_t NameID) {
        fNameList->DeleteNameString(PlatformID, PlatformSpecificEncodingID, LanguageID, NameID);
    }
    void SetNameString(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID, uint16_t LanguageID,
                       uint16_t NameID, std::u16string_view TheNameString) {
        fNameList->SetNameString(PlatformID, PlatformSpecificEncodingID, LanguageID, NameID, TheNameString);
    }
    // Null when either ID is negative or outside 16 bits, else the platform lookup.
    TNamePlatformList* GetPlatform(int32_t PlatformID, int32_t PlatformSpecificEncodingID) const;
    int32_t PlatformCount() const { return fNameList->Count(); }
    TNamePlatformList* GetPlatforms(int32_t Index) const { return fNameList->Get(Index); }
    // The found platform gets the new encoding ID.
    void ChangePlatform(uint16_t PlatformID, uint16_t SourcePlatformSpecificEncodingID,
                        uint16_t DestPlatformSpecificEncodingID);
    // Deletes every language list that holds no field, in every platform.
    void RemoveEmptyLanguageLists();

    // Reads the table at the stream's position; the table ends with the stream. A stream that ends inside
    // the header raises FontException naming the field ("Failed to read 'name' header: count"); one that
    // ends inside a record stops the reading with a warning naming the record and the field; a string
    // outside the table is skipped. A record with the identity of an earlier one replaces its string,
    // and a string whose bytes are not valid in its encoding keeps them, each with a warning naming
    // the record.
    void LoadFromStream(TStream& StreamData) override;
    // The same for name IDs 1, 2, 4, 6, 16 and 17 only, without the format, repeat and encoding
    // warnings.
    void LoadFromStreamLight(TStream& StreamData);
    // Writes format 0 at the stream's position. Raises Exception kNameTableTooLarge, writing nothing,
    // when a length, an offset or the record count does not fit.
    void SaveToStream(TStream& StreamData) override;

    // The first present of (3,1), (3,10), (3,0), (3,2) ... (3,6), (1,0); else the first platform; else null.
    TNamePlatformList* GetPreferredPlatform() const;
    // Copies the strings of the ID from its best platform into the list (not cleared first): Windows
    // languages keep their ID, every other platform's strings go to language 1033.
    void FillSingleNameList(TSingleNameList& aSingleNameList, uint16_t aNameID, bool aIsSymbol) const;
    void FromSingleNameList(const TSingleNameList& aSingleNameList, uint16_t aNameID) {
        fNameList->FromSingleNameList(aSingleNameList, aNameID);
    }
    // Fills the names of the item from the requested platform, else from the preferred one.
    void AddFontNameInfo(TGeneralFontInfoItem& TheGeneralFontInfoItem, int32_t PrefPlatformID,
                         int32_t PrefPlatformSpecificEncodingID) const;

private:
    void LoadNames(TStream& StreamData, bool aLight);
    // The platform that FillSingleNameList takes the ID from, or null.
    TNamePlatformList* GetBestPlatform(uint16_t aNameID, bool aIsSymbol) const;

    std::unique_ptr<TNameList> fNameList;
};

} // namespace qm
