/*
 * Turns the 'name' table of a font into a tree of platforms, languages and name fields, offers
 * edits on that tree and writes it back. Loading walks the records, decodes each accepted string
 * and places it through TNameTreeReadIndex; where the text alone would not reproduce the bytes,
 * the field keeps them beside it. Saving flattens the tree into a TExtendedNameFieldList, whose
 * CalculateOffsets must run before any offset is used, because it sorts the records and lets
 * strings share bytes. The whole table is built in memory and written in one piece.
 */
#include "fontdata/names/name_table.h"

#include "fontdata/names/name_table_encodings.h"
#include "fontdata/streams/font_record_layout.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm {

namespace {

constexpr std::u16string_view kNameStringNotFound = u"Name string not found!";

// The table's header (format 0) and one name record, as the reader and the writer both see them.
struct TNameTableHeader {
    uint16_t version = 0;
    uint16_t count = 0;
    // Bytes from the start of the table to the string storage. The writer puts the storage right
    // behind the records: with 3 records, 6 + 12 * 3 = 42.
    uint16_t storageOffset = 0;
};

struct TNameTableRecord {
    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint16_t languageID = 0;
    uint16_t nameID = 0;
    // In bytes, not characters: a text of 5 UTF-16 units has length 10.
    uint16_t length = 0;
    // Counted from the string storage, not from the start of the table.
    uint16_t stringOffset = 0;
};

constexpr TRecordLayout kNameTableHeaderLayout{
    TRecordField{u"version", &TNameTableHeader::version},
    TRecordField{u"count", &TNameTableHeader::count},
    TRecordField{u"storageOffset", &TNameTableHeader::storageOffset},
};
constexpr TRecordLayout kNameTableRecordLayout{
    TRecordField{u"platformID", &TNameTableRecord::platformID},
    TRecordField{u"encodingID", &TNameTableRecord::encodingID},
    TRecordField{u"languageID", &TNameTableRecord::languageID},
    TRecordField{u"nameID", &TNameTableRecord::nameID},
    TRecordField{u"length", &TNameTableRecord::length},
    TRecordField{u"stringOffset", &TNameTableRecord::stringOffset},
};
// The reader seeks to records and the writer lays them out by these sizes, so a field added to or
// dropped from a layout must stop the build.
static_assert(kNameTableHeaderLayout.Size == 6);
static_assert(kNameTableRecordLayout.Size == 12);

constexpr int64_t kNameTableHeaderSize = kNameTableHeaderLayout.Size;
constexpr int64_t kNameTableRecordSize = kNameTableRecordLayout.Size;

std::u16string CutAtFirstNul(std::u16string_view text) {
    // Without a NUL, find returns npos and the minimum falls back to the whole length.
    return std::u16string(text.substr(0, std::min(text.find(u'\0'), text.size())));
}

// The names a light load keeps: family, subfamily, full name and PostScript name, and the
// typographic family and subfamily.
bool IsFontIdentifyingNameID(uint16_t nameID) {
    return nameID == 1 || nameID == 2 || nameID == 4 || nameID == 6 || nameID == 16 || nameID == 17;
}

// length bytes at the stream's position (the caller has checked that they are there).
std::string ReadByteString(TStream& stream, uint16_t length) {
    std::string bytes(length, '\0');
    stream.ReadBuffer(bytes.data(), length);
    return bytes;
}

// The bytes a field is written as: those it was read as while it holds their text, else its text encoded.
std::string StoredBytesOfNameField(const TNamePlatformList& platform, const TNameLanguageList& language,
                                   const TNameField& field) {
    // The bytes count only while the text and all three identifiers are still those they were read
    // with. Because this is compared at writing time, an edit of the text or a changed encoding
    // needs no extra step to drop them, and restoring the old text brings the old bytes back.
    if (const std::optional<TNameStringBytes>& read = field.ReadBytes;
        read && read->Text == field.NameString && read->PlatformID == platform.PlatformID &&
        read->EncodingID == platform.PlatformSpecificEncodingID && read->LanguageID == language.LanguageID) {
        return read->Bytes;
    }
    return EncodeNameStringText(platform.PlatformID, platform.PlatformSpecificEncodingID, language.LanguageID,
                                field.NameString);
}

} // namespace

// The reader's look-ups: every platform, language and field it made, by identity, with the record that
// made or last replaced a field. The tree it builds is the one the tree's own operations would: the
// reader starts from an empty table and only appends. (Used here only; the tree's classes name it to let
// it append.)
class TNameTreeReadIndex {
public:
    struct TFoundField {
        TNameField* Field;
        int64_t Record;
    };

    TNameTreeReadIndex(TNameList& names, size_t recordCount) : fNames(names) { fFields.reserve(recordCount); }

    TNamePlatformList* Platform(uint16_t platformID, uint16_t encodingID) {
        // Platform 3 with encoding 1 has the key 0x00030001. A slot seen for the first time holds
        // a null pointer, and the reference lets the new platform be stored in it without a second
        // look-up.
        TNamePlatformList*& platform = fPlatforms[uint32_t{platformID} << 16 | encodingID];
        if (!platform) {
            platform = fNames.AddPlatform(platformID, encodingID);
        }
        return platform;
    }

    // Null the first time the identity is seen.
    TFoundField* Field(const TNameTableRecord& record) {
        auto found = fFields.find(FieldKey(record));
        // The pointer goes into the map itself; an unordered_map keeps its elements in place when
        // it grows, so it stays valid while further fields are added.
        return found != fFields.end() ? &found->second : nullptr;
    }

    // The field a record's string goes to: the one an earlier record of that identity made, else a new
    // one at the end of its language list (made at the end of its platform when new).
    TNameField* AppendField(const TNameTableRecord& record, int64_t recordIndex) {
        // Shifting the name ID out leaves platform, encoding and language: (3, 1, 0x0409, 4) has
        // the field key 0x0003000104090004 and the language key 0x000300010409.
        TNameLanguageList*& language = fLanguages[FieldKey(record) >> 16];
        if (!language) {
            TObjectList<TNameLanguageList>& languages =
                Platform(record.platformID, record.encodingID)->fNameLanguageList;
            languages.Add(std::make_unique<TNameLanguageList>(record.languageID));
            language = languages.Last();
        }
        language->fNameLanguageList.Add(std::make_unique<TNameField>(record.nameID, std::u16string()));
        TNameField* field = language->fNameLanguageList.Last();
        // An existing key would not be replaced, while the tree would already have a second field
        // of the same identity. Callers therefore ask Field first and append only when it returns
        // null.
        fFields.emplace(FieldKey(record), TFoundField{field, recordIndex});
        return field;
    }

private:
    static uint64_t FieldKey(const TNameTableRecord& record) {
        // Each part is widened before it is shifted; a 16-bit value would otherwise be promoted to
        // int, which is too narrow for a shift by 48.
        return uint64_t{record.platformID} << 48 | uint64_t{record.encodingID} << 32 |
               uint64_t{record.languageID} << 16 | record.nameID;
    }

    TNameList& fNames;
    std::unordered_map<uint32_t, TNamePlatformList*> fPlatforms;
    std::unordered_map<uint64_t, TNameLanguageList*> fLanguages;
    std::unordered_map<uint64_t, TFoundField> fFields;
};

namespace {

// Decodes one string and stores it in its field. A record that repeats an identity overwrites the
// field of the earlier one, which keeps its place in the tree; aWarn is false for light loads and
// silences both messages.
void ReadNameRecordString(TNameTreeReadIndex& index, const TNameTableRecord& record, int64_t recordIndex,
                          std::string bytes, bool aWarn) {
    TNameStringText decoded =
        DecodeNameStringBytes(record.platformID, record.encodingID, record.languageID, bytes);
    if (!decoded.Valid && aWarn) {
        LogFontWarningFmt(u"(Warning level: medium) 'name' record %d (platform %d, encoding %d, language %d, "
                          u"name %d) is not valid in its encoding; its bytes are kept as they are",
                          {static_cast<int>(recordIndex), static_cast<int>(record.platformID),
                           static_cast<int>(record.encodingID), static_cast<int>(record.languageID),
                           static_cast<int>(record.nameID)});
    }
    TNameField* field = nullptr;
    if (TNameTreeReadIndex::TFoundField* found = index.Field(record)) {
        if (aWarn) {
            LogFontWarningFmt(
                u"(Warning level: low) 'name' record %d (platform %d, encoding %d, language %d, "
                u"name %d) repeats record %d; the later one is kept",
                {static_cast<int>(recordIndex), static_cast<int>(record.platformID),
                 static_cast<int>(record.encodingID), static_cast<int>(record.languageID),
                 static_cast<int>(record.nameID), static_cast<int>(found->Record)});
        }
        // Updated so that a third record of the same identity is reported against the second one
        // and not the first.
        found->Record = recordIndex;
        field = found->Field;
    } else {
        field = index.AppendField(record, recordIndex);
    }
    const size_t nul = decoded.Text.find(u'\0');
    const bool cut = nul != std::u16string::npos;
    // The same cut at the first NUL that SetNameString makes, so loaded and edited texts follow
    // one rule.
    if (cut) {
        decoded.Text.resize(nul);
    }
    field->NameString = std::move(decoded.Text);
    // A repeated record may find bytes left here by the earlier one, and those no longer belong to
    // the field.
    field->ReadBytes.reset();
    // The encoding is only tried when the text was cut or the decoder says that it may not write
    // back, which spares the ordinary record the work. For example "Arial" with a trailing NUL in
    // a two-byte encoding is 12 bytes; the cut text encodes to 10, so the 12 are kept and written
    // again on saving.
    if ((cut || !decoded.WritesBack) && EncodeNameStringText(record.platformID, record.encodingID,
                                                             record.languageID, field->NameString) != bytes) {
        field->ReadBytes = TNameStringBytes{std::move(bytes), field->NameString, record.platformID,
                                            record.encodingID, record.languageID};
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TNameLanguageList

TNameField* TNameLanguageList::FindNameField(uint16_t NameID) const {
    // Searches from the end, so of several fields with one name ID the last answers. The look-ups
    // of languages and platforms follow the same rule.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (fNameLanguageList[i]->NameID == NameID) {
            return fNameLanguageList[i];
        }
    }
    return nullptr;
}

void TNameLanguageList::SetNameString(uint16_t NameID, std::u16string_view NameString) {
    TNameField* field = FindNameField(NameID);
    if (!field) {
        auto created = std::make_unique<TNameField>();
        created->NameID = NameID;
        field = created.get();
        fNameLanguageList.Add(std::move(created));
    }
    // Any bytes kept from reading stay on the field; StoredBytesOfNameField ignores them once the
    // text differs.
    field->NameString = CutAtFirstNul(NameString);
}

// Leaves NameString as it was when the name is missing, so the result must be tested before the
// text is used.
bool TNameLanguageList::GetNameString(uint16_t NameID, std::u16string& NameString) const {
    if (TNameField* field = FindNameField(NameID)) {
        NameString = field->NameString;
        return true;
    }
    return false;
}

void TNameLanguageList::DeleteNameString(uint16_t NameID) {
    TNameField* field = FindNameField(NameID);
    // A missing name raises here, unlike in DeletePlatform, which passes over a missing platform.
    // Deleting the last field leaves an empty language list behind, which RemoveEmptyLanguageLists
    // takes away.
    if (!field) {
        RaiseFontException(kNameStringNotFound);
    }
    fNameLanguageList.Delete(fNameLanguageList.IndexOf(field));
}

void TNameLanguageList::Assign(const TNameLanguageList& Source, uint16_t SourcePlatformID,
                               uint16_t DestPlatformID) {
    (void)SourcePlatformID;
    (void)DestPlatformID;
    if (&Source == this) {
        return;
    }
    Clear();
    for (const TNameField* field : Source.fNameLanguageList) {
        // Only the text is copied, not the bytes it was read from, so a copied name is encoded
        // afresh for its new platform on saving. Through SetNameString a repeated name ID also
        // ends as one field with the last text.
        SetNameString(field->NameID, field->NameString);
    }
}

// ---------------------------------------------------------------------------------------------------
// TNamePlatformList

void TNamePlatformList::SetNameStringEx(uint16_t LanguageID, uint16_t NameID,
                                        std::u16string_view NameString) {
    // Creates the language list when there is none, so setting a name never fails for want of a
    // language.
    AddLanguage(LanguageID)->SetNameString(NameID, NameString);
}

bool TNamePlatformList::GetNameStringEx(uint16_t LanguageID, uint16_t NameID,
                                        std::u16string& NameString) const {
    TNameLanguageList* language = GetNameLanguageList(LanguageID);
    return language && language->GetNameString(NameID, NameString);
}

void TNamePlatformList::DeleteNameString(uint16_t LanguageID, uint16_t NameID) {
    TNameLanguageList* language = GetNameLanguageList(LanguageID);
    if (!language) {
        RaiseFontException(kNameStringNotFound);
    }
    language->DeleteNameString(NameID);
}

TNameLanguageList* TNamePlatformList::GetNameLanguageList(uint16_t LanguageID) const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (fNameLanguageList[i]->LanguageID == LanguageID) {
            return fNameLanguageList[i];
        }
    }
    return nullptr;
}

TNameLanguageList* TNamePlatformList::AddLanguage(uint16_t LanguageId) {
    // Looks first, so a language added through here stays unique within its platform.
    if (TNameLanguageList* found = GetNameLanguageList(LanguageId)) {
        return found;
    }
    auto created = std::make_unique<TNameLanguageList>(LanguageId);
    TNameLanguageList* result = created.get();
    fNameLanguageList.Add(std::move(created));
    return result;
}

void TNamePlatformList::Remove(TNameLanguageList* aLanguageList) {
    int32_t index = fNameLanguageList.IndexOf(aLanguageList);
    // A list that does not belong to this platform is ignored. A found one is deleted and not
    // handed back, so the caller's pointer must not be used afterwards.
    if (index >= 0) {
        fNameLanguageList.Delete(index);
    }
}

bool TNamePlatformList::ContainsNameId(uint16_t aNameId) const {
    return std::any_of(
        fNameLanguageList.begin(), fNameLanguageList.end(),
        [aNameId](const TNameLanguageList* language) { return language->ContainsNameId(aNameId); });
}

// Replaces the languages and their names but keeps this platform's own PlatformID and encoding, so
// names can be carried over from one platform to another.
void TNamePlatformList::Assign(const TNamePlatformList& Source) {
    if (&Source == this) {
        return;
    }
    Clear();
    for (const TNameLanguageList* language : Source.fNameLanguageList) {
        AddLanguage(language->LanguageID)->Assign(*language, Source.PlatformID, PlatformID);
    }
}

// ---------------------------------------------------------------------------------------------------
// TNameList

TNamePlatformList* TNameList::AddPlatform(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID) {
    // Appends without looking for an existing platform of the same identity. SetNameString and the
    // read index look first; with a duplicate, GetNamePlatformList would find the later one only.
    auto created = std::make_unique<TNamePlatformList>(PlatformID, PlatformSpecificEncodingID);
    TNamePlatformList* result = created.get();
    fNamePlatformList.Add(std::move(created));
    return result;
}

TNamePlatformList* TNameList::GetNamePlatformList(uint16_t PlatformID,
                                                  uint16_t PlatformSpecificEncodingID) const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TNamePlatformList* platform = fNamePlatformList[i];
        if (platform->PlatformID == PlatformID &&
            platform->PlatformSpecificEncodingID == PlatformSpecificEncodingID) {
            return platform;
        }
    }
    return nullptr;
}

void TNameList::DeletePlatform(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID) {
    if (TNamePlatformList* platform = GetNamePlatformList(PlatformID, PlatformSpecificEncodingID)) {
        fNamePlatformList.Delete(fNamePlatformList.IndexOf(platform));
    }
}

void TNameList::SetNameString(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID, uint16_t LanguageID,
                              uint16_t NameID, std::u16string_view TheNameString) {
    TNamePlatformList* platform = GetNamePlatformList(PlatformID, PlatformSpecificEncodingID);
    if (!platform) {
        // Together with SetNameStringEx this builds whatever is missing on the path, platform,
        // language and field, where DeleteNameString raises at the first missing step.
        platform = AddPlatform(PlatformID, PlatformSpecificEncodingID);
    }
    platform->SetNameStringEx(LanguageID, NameID, TheNameString);
}

void TNameList::DeleteNameString(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID,
                                 uint16_t LanguageID, uint16_t NameID) {
    TNamePlatformList* platform = GetNamePlatformList(PlatformID, PlatformSpecificEncodingID);
    if (!platform) {
        RaiseFontException(kNameStringNotFound);
    }
    platform->DeleteNameString(LanguageID, NameID);
}

// ---------------------------------------------------------------------------------------------------
// TExtendedNameField

TExtendedNameField::TExtendedNameField(uint16_t aPlatformID, uint16_t aPlatformSpecificEncodingID,
                                       uint16_t aLanguageID, uint16_t aNameID, std::u16string aNameString)
    : PlatformSpecificEncodingID(aPlatformSpecificEncodingID), LanguageID(aLanguageID), NameID(aNameID),
      FNameString(std::move(aNameString)), FPlatformID(aPlatformID) {
    StoreUnits();
}

TExtendedNameField::TExtendedNameField(uint16_t aPlatformID, uint16_t aPlatformSpecificEncodingID,
                                       uint16_t aLanguageID, uint16_t aNameID, std::string aStoredBytes)
    : PlatformSpecificEncodingID(aPlatformSpecificEncodingID), LanguageID(aLanguageID), NameID(aNameID),
      FStoredBytes(std::move(aStoredBytes)), FPlatformID(aPlatformID) {
    // Two bytes are joined only when the count is even, which also keeps the access to i + 1
    // inside the string. The bytes 00 41 00 42 become "AB"; an odd count such as 00 41 00 is shown
    // as three single characters, while the stored bytes stay unchanged.
    const bool pairs = ByteWidth() == 2 && FStoredBytes.size() % 2 == 0;
    for (size_t i = 0; i < FStoredBytes.size(); i += pairs ? 2 : 1) {
        const auto high = static_cast<uint8_t>(FStoredBytes[i]);
        FNameString += pairs ? static_cast<char16_t>(high << 8 | static_cast<uint8_t>(FStoredBytes[i + 1]))
                             : static_cast<char16_t>(high);
    }
    UpdateStringLength();
}

void TExtendedNameField::SetNameString(std::u16string aValue) {
    FNameString = std::move(aValue);
    // From here on the field's bytes come from its text; bytes handed to the constructor are given
    // up.
    StoreUnits();
}

void TExtendedNameField::StoreUnits() {
    FStoredBytes.clear();
    FStoredBytes.reserve(FNameString.size() * static_cast<size_t>(ByteWidth()));
    for (char16_t unit : FNameString) {
        // The high byte goes first, as the font format is big-endian: U+0416 is stored as 04 16.
        // With one-byte units only the low byte, 16, is kept.
        if (ByteWidth() == 2) {
            FStoredBytes += static_cast<char>(unit >> 8);
        }
        FStoredBytes += static_cast<char>(unit & 0xFF);
    }
    UpdateStringLength();
}

void TExtendedNameField::SetPlatformID(uint16_t aValue) {
    FPlatformID = aValue;
    // The units are stored again because the bytes must match the ByteWidth that holds after the
    // change.
    StoreUnits();
}

void TExtendedNameField::UpdateStringLength() {
    // Strings are cut far below 2^31 bytes long before they get here: a name string comes from 16-bit
    // lengths or from the user's fields, and the writer refuses anything above 0xFFFF bytes.
    StringLength = static_cast<int32_t>(std::min<size_t>(FStoredBytes.size(), INT32_MAX));
}

int32_t TExtendedNameField::GetEmbeddedFieldStringOffset() const {
    // Iterative so that a long chain of hosts costs no stack.
    int64_t offset = 0;
    const TExtendedNameField* field = this;
    // EmbeddedOffset counts units, so it is scaled to bytes at each step, and only the outermost
    // host has a StringOffset of its own. A two-byte guest at unit 3 of a host that starts at byte
    // 100 lies at 3 * 2 + 100 = 106.
    while (field->EmbeddedField) {
        offset += static_cast<int64_t>(field->EmbeddedOffset) * field->ByteWidth();
        field = field->EmbeddedField;
    }
    offset += field->StringOffset;
    return static_cast<int32_t>(std::min<int64_t>(offset, INT32_MAX));
}

// ---------------------------------------------------------------------------------------------------
// TExtendedNameFieldList

TExtendedNameFieldList::TExtendedNameFieldList(const TNameList& aNameList) {
    // The records take copies of the tree's values, so the sorting and sharing done for a save
    // never touch the tree.
    for (const TNamePlatformList* platform : aNameList.NamePlatformList()) {
        for (int32_t l = 0; l < platform->Count(); ++l) {
            const TNameLanguageList* language = platform->Get(l);
            for (const TNameField* field : language->NameLanguageList()) {
                AddExtendedNameField(*platform, *language, *field);
            }
        }
    }
}

void TExtendedNameFieldList::AddExtendedNameField(const TNamePlatformList& aPlatform,
                                                  const TNameLanguageList& aLanguage,
                                                  const TNameField& aField) {
    // Handing over a byte string selects the constructor that keeps the bytes as they are, so text
    // that cannot be encoded back still reaches the file unchanged.
    TheExtendedNameFields.Add(std::make_unique<TExtendedNameField>(
        aPlatform.PlatformID, aPlatform.PlatformSpecificEncodingID, aLanguage.LanguageID, aField.NameID,
        StoredBytesOfNameField(aPlatform, aLanguage, aField)));
}

namespace {

// The first position of aGuest inside aHost that starts on a unit of aWidth bytes (a two-byte string
// starts on a unit of its host). Only unit starts are tried: a byte search would stop at every zero
// high byte of a Latin UTF-16 text and fail there.
size_t FindOnUnitBoundary(const std::string& aHost, const std::string& aGuest, size_t aWidth) {
    // With one-byte units every position is a unit start, so the plain search will do.
    if (aWidth <= 1) {
        return aHost.find(aGuest);
    }
    const size_t length = aGuest.size();
    // An empty guest is found at 0, as std::string::find would report it; a longer guest than host
    // is ruled out here, before the loop.
    if (length == 0 || length > aHost.size()) {
        return length == 0 ? 0 : std::string::npos;
    }
    const char* host = aHost.data();
    const char* guest = aGuest.data();
    // The first unit's second byte tells most positions apart: its first one is 0 all through Latin
    // text.
    const size_t probe = length > 1 ? 1 : 0;
    // The bound keeps both the probe and the memcmp inside the host. In the bytes 00 41 00 42 the
    // guest 41 00 is not found, since it would start at byte 1, in the middle of a unit.
    for (size_t at = 0; at + length <= aHost.size(); at += aWidth) {
        if (host[at + probe] == guest[probe] && std::memcmp(host + at, guest, length) == 0) {
            return at;
        }
    }
    return std::string::npos;
}

} // namespace

// Works in four steps: sort by length, place strings inside longer or equal ones, sort into record
// order, then give offsets to the strings that remain on their own. The order of the records in
// the list is therefore a result of this call.
void TExtendedNameFieldList::CalculateOffsets() {
    TObjectList<TExtendedNameField>& fields = TheExtendedNameFields;
    // Stable sorts keep the outcome independent of the library's sort.
    fields.StableSort([](TExtendedNameField* const& a, TExtendedNameField* const& b) {
        // Longest first, so any string that could contain another stands before it, or beside it
        // when the two are equally long. Lengths are never negative, so the subtraction cannot
        // overflow.
        return b->StringLength - a->StringLength;
    });
    const int32_t count = fields.Count();
    for (int32_t i = 0; i < count; ++i) {
        TExtendedNameField* host = fields[i];
        // Guests are taken only from behind the host, so hosts can never form a ring and the walk
        // in GetEmbeddedFieldStringOffset comes to an end. Identical strings share one copy this
        // way too.
        for (int32_t j = i + 1; j < count; ++j) {
            TExtendedNameField* guest = fields[j];
            // A guest that has a host keeps the first one found. Empty strings need no host, as
            // they take up no bytes, and strings of different unit widths are not mixed, because
            // EmbeddedOffset is counted in units.
            if (guest->EmbeddedField || guest->StoredBytes().empty() ||
                guest->ByteWidth() != host->ByteWidth()) {
                continue;
            }
            const size_t width = static_cast<size_t>(host->ByteWidth());
            const size_t at = FindOnUnitBoundary(host->StoredBytes(), guest->StoredBytes(), width);
            if (at != std::string::npos) {
                guest->EmbeddedField = host;
                // From bytes to units: with two-byte units "Bold" is found at byte 12 of "Arial
                // Bold", which gives 6.
                guest->EmbeddedOffset = static_cast<int32_t>(at / width);
            }
        }
    }
    fields.StableSort([](TExtendedNameField* const& a, TExtendedNameField* const& b) {
        // The format wants its records ordered by platform, encoding, language and name ID. The
        // 16-bit values are subtracted as int, so the differences keep their sign. Host pointers
        // survive the sort, because it moves pointers and not the fields.
        if (a->PlatformID() != b->PlatformID()) {
            return a->PlatformID() - b->PlatformID();
        }
        if (a->PlatformSpecificEncodingID != b->PlatformSpecificEncodingID) {
            return a->PlatformSpecificEncodingID - b->PlatformSpecificEncodingID;
        }
        if (a->LanguageID != b->LanguageID) {
            return a->LanguageID - b->LanguageID;
        }
        return a->NameID - b->NameID;
    });
    // Offsets are given after the second sort, so the strings lie in the storage in the order of
    // their records. An empty string gets the current offset and adds nothing to it.
    int64_t running = 0;
    for (TExtendedNameField* field : fields) {
        if (!field->EmbeddedField) {
            field->StringOffset = static_cast<int32_t>(std::min<int64_t>(running, INT32_MAX));
            running += field->StringLength;
        }
    }
}

int32_t TExtendedNameFieldList::TotalStringBytes() const {
    int64_t total = 0;
    for (const TExtendedNameField* field : TheExtendedNameFields) {
        // Counts the same strings that CalculateOffsets gave an offset to, so after that call the
        // sum is the size of the string storage. Before it nothing is embedded and each string
        // counts in full.
        if (!field->EmbeddedField) {
            total += field->StringLength;
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// ---------------------------------------------------------------------------------------------------
// TTableName

TTableName::TTableName(const TTag& TheTableTag)
    : TFontTable(TheTableTag), fNameList(std::make_unique<TNameList>()) {
    if (!SameTag(TheTableTag, kTableTag)) {
        RaiseFontExceptionFmt(u"Creating Fonttable %s with tag %s",
                              {StaticClass().ClassName(), TagToString(TheTableTag)});
    }
}

TTableName::~TTableName() = default;

TNamePlatformList* TTableName::GetPlatform(int32_t PlatformID, int32_t PlatformSpecificEncodingID) const {
    // The range is checked before the casts, which would otherwise turn 65537 into platform 1; -1
    // and the like simply find nothing.
    if (PlatformID < 0 || PlatformSpecificEncodingID < 0 || PlatformID > 0xFFFF ||
        PlatformSpecificEncodingID > 0xFFFF) {
        return nullptr;
    }
    return fNameList->GetNamePlatformList(static_cast<uint16_t>(PlatformID),
                                          static_cast<uint16_t>(PlatformSpecificEncodingID));
}

void TTableName::ChangePlatform(uint16_t PlatformID, uint16_t SourcePlatformSpecificEncodingID,
                                uint16_t DestPlatformSpecificEncodingID) {
    if (TNamePlatformList* platform =
            fNameList->GetNamePlatformList(PlatformID, SourcePlatformSpecificEncodingID)) {
        // Only the identifier changes, the texts stay. Bytes kept from reading no longer match the
        // encoding, so the names are encoded for the new one on saving.
        platform->PlatformSpecificEncodingID = DestPlatformSpecificEncodingID;
    }
}

void TTableName::RemoveEmptyLanguageLists() {
    for (TNamePlatformList* platform : fNameList->NamePlatformList()) {
        // Platforms themselves stay, even when their last language list goes.
        for (int32_t i = platform->Count() - 1; i >= 0; --i) {
            if (platform->Get(i)->Count() == 0) {
                platform->Delete(i);
            }
        }
    }
}

void TTableName::LoadFromStream(TStream& StreamData) {
    LoadNames(StreamData, false);
}

void TTableName::LoadFromStreamLight(TStream& StreamData) {
    LoadNames(StreamData, true);
}

void TTableName::LoadNames(TStream& StreamData, bool aLight) {
    // Comes before anything is read, so when the header fails and raises, the table is left empty
    // and not with its former names.
    Clear();
    const int64_t start = StreamData.Position();
    const int64_t size = StreamData.Size();
    // The table is taken to run from the stream's current position to its end, so the caller
    // positions the stream and ends it with the table.
    const int64_t tableLength = size > start ? size - start : 0;
    TNameTableHeader header;
    if (std::u16string_view failedField = kNameTableHeaderLayout.Read(StreamData, header);
        !failedField.empty()) {
        RaiseFontExceptionFmt(u"Failed to read 'name' header: %s", {failedField});
    }
    if (header.version != 0 && !aLight) {
        TWarningCollector::AddFmt(u"(Warning level: low) FormatSelector is supposed to be zero but is %d",
                                  {static_cast<int>(header.version)});
    }
    // Sized by the records the table can hold, not by the count it claims: a hostile count would
    // otherwise cost a large index for a handful of records.
    const int64_t recordsThatFit =
        tableLength > kNameTableHeaderSize ? (tableLength - kNameTableHeaderSize) / kNameTableRecordSize : 0;
    // A table of 100 bytes has room for (100 - 6) / 12 = 7 records, so a claimed count of 65535
    // reserves space for 7.
    TNameTreeReadIndex index(*fNameList,
                             static_cast<size_t>(std::min<int64_t>(header.count, recordsThatFit)));
    for (int64_t i = 0; i < header.count; ++i) {
        // Set anew for each record, because reading the previous string has moved the stream into
        // the storage.
        StreamData.SetPosition(start + kNameTableHeaderSize + kNameTableRecordSize * i);
        TNameTableRecord record;
        if (std::u16string_view failedField = kNameTableRecordLayout.Read(StreamData, record);
            !failedField.empty()) {
            // Given in light loads too. Later records would lie even further out, so the loop
            // ends, and the names read until then are kept.
            TWarningCollector::AddFmt(u"(Warning level: high) Failed to read 'name' record %d: %s",
                                      {static_cast<int>(i), failedField});
            break;
        }
        // Format 1 ends its name records where language-tag records would begin; these values tell them
        // apart.
        if (header.version != 0 && record.platformID > 4 && record.encodingID > 10 && record.nameID > 20) {
            break;
        }
        // Filtered before the string is touched, so a light load neither reads nor decodes the
        // other names.
        if (aLight && !IsFontIdentifyingNameID(record.nameID)) {
            continue;
        }
        const int64_t stringAt = int64_t{header.storageOffset} + record.stringOffset;
        // A string that reaches beyond the table is skipped and the loop goes on. With a table of
        // 100 bytes and a string at 42 + 50 = 92, a length of 8 passes and 9 does not; an empty
        // string exactly at the end passes.
        if (stringAt > tableLength || record.length > tableLength - stringAt) {
            continue;
        }
        StreamData.SetPosition(start + stringAt);
        ReadNameRecordString(index, record, i, ReadByteString(StreamData, record.length), !aLight);
    }
}

void TTableName::SaveToStream(TStream& StreamData) {
    TExtendedNameFieldList records(*fNameList);
    const int32_t count = records.Count();
    // Tested before CalculateOffsets, whose pairwise search grows with the square of the count.
    // The storage offset must also fit its 16-bit field, which it does up to 5460 records: 6 + 12
    // * 5460 = 65526.
    if (count > kNameTableMaxRecords) {
        throw Exception(std::u16string(kNameTableTooLarge));
    }
    records.CalculateOffsets();
    const int64_t storageOffset = kNameTableHeaderSize + kNameTableRecordSize * count;
    // All lengths and offsets are checked before the buffer is built, so the casts to 16 bits
    // further down lose nothing, and a table that is too large raises without a byte written.
    for (const TExtendedNameField* record : records.TheExtendedNameFields) {
        const int32_t offset =
            record->EmbeddedField ? record->GetEmbeddedFieldStringOffset() : record->StringOffset;
        if (record->StringLength > 0xFFFF || offset > 0xFFFF) {
            throw Exception(std::u16string(kNameTableTooLarge));
        }
    }

    const int64_t totalStrings = records.TotalStringBytes();
    std::vector<uint8_t> out(static_cast<size_t>(storageOffset + totalStrings), 0);
    kNameTableHeaderLayout.Store(out, {.version = 0,
                                       .count = static_cast<uint16_t>(count),
                                       .storageOffset = static_cast<uint16_t>(storageOffset)});
    // The list is in the order CalculateOffsets left it in, so records are stored by their index.
    for (int32_t i = 0; i < count; ++i) {
        const TExtendedNameField* record = records.Get(i);
        const size_t at = static_cast<size_t>(kNameTableHeaderSize + kNameTableRecordSize * i);
        const int32_t offset =
            record->EmbeddedField ? record->GetEmbeddedFieldStringOffset() : record->StringOffset;
        kNameTableRecordLayout.Store(std::span<uint8_t>(out).subspan(at),
                                     {.platformID = record->PlatformID(),
                                      .encodingID = record->PlatformSpecificEncodingID,
                                      .languageID = record->LanguageID,
                                      .nameID = record->NameID,
                                      .length = static_cast<uint16_t>(record->StringLength),
                                      .stringOffset = static_cast<uint16_t>(offset)});
        // The bytes of an embedded string are already part of its host's, so only the record is
        // written.
        if (record->EmbeddedField) {
            continue;
        }
        std::copy(record->StoredBytes().begin(), record->StoredBytes().end(),
                  out.begin() + static_cast<std::ptrdiff_t>(storageOffset + offset));
    }
    StreamData.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    // When the stream reaches beyond the written table, the position moves to its end, so that
    // whatever is written next goes behind the existing data.
    if (StreamData.Position() != StreamData.Size()) {
        StreamData.Seek(0, TSeekOrigin::soEnd);
    }
}

} // namespace qm
