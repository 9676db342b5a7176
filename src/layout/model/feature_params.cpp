/*
 * Keeps the names and values behind the size, stylistic set and character variant features and
 * moves them between the naming table, the features' FeatureParams bytes and the project stream.
 * On the way in, ProcessNaming compares a name record's id with the ids held so far and files the
 * text under a role or set number, so those ids must be set before it is called. On the way out,
 * AddToName gives out free name ids, writes the texts under them and stores the finished table in
 * the features with the matching tag. A TFeatureParamNameIds shared by the holders keeps their ids
 * apart.
 */
#include "layout/model/feature_params.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/character_selection.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <algorithm>

namespace qm {

namespace {

// Both ends are inclusive. They are int32_t so that a search can step past 65535 and end, where a
// uint16_t counter would wrap to 0.
constexpr int32_t kFirstFeatureParamNameId = 256;
constexpr int32_t kLastFeatureParamNameId = 0xFFFF;
// The name records of the parameters go to the Windows Unicode names.
constexpr uint16_t kFeatureParamNamePlatform = 3;
constexpr uint16_t kFeatureParamNameEncoding = 1;

// The tag of a numbered feature: two letters and the number as two digits (ss01, cv99).
uint32_t NumberedFeatureParamTag(char aFirst, char aSecond, int32_t aNumber) {
    // Holds for numbers 0 to 99: 7 gives '0' and '7', 23 gives '2' and '3'. From 100 on the
    // hundreds are dropped, so 107 would give the same tag as 7.
    const char tag[5] = {aFirst, aSecond, static_cast<char>('0' + aNumber / 10 % 10),
                         static_cast<char>('0' + aNumber % 10), 0};
    return FeatureTag(tag);
}

// True when aFeatures holds a feature with the tag.
bool FeatureListHoldsParamTag(const TOpenTypeFeatureList* aFeatures, uint32_t aTag) {
    // A null list counts as one without the feature, so the AddToName methods then write nothing.
    return aFeatures != nullptr && aFeatures->FindByTag(TOpenTypeFeatureTagRec(aTag)) != nullptr;
}

// Every feature of aFeatures with the tag gets the table as its FeatureParams bytes.
void SetFeatureParamsOfParamTag(TOpenTypeFeatureList* aFeatures, uint32_t aTag,
                                const std::vector<uint8_t>& aTable) {
    if (aFeatures == nullptr) {
        return;
    }
    // The loop does not stop at the first match, since several features of the list may carry the
    // same tag and each needs the bytes.
    for (TOpenTypeFeature* feature : *aFeatures) {
        if (feature != nullptr && feature->Tag().Signature == aTag) {
            TMemoryStream* params = feature->FeatureParams();
            // Emptied first, so that nothing of a longer former table stays behind the new bytes.
            params->Clear();
            params->WriteBuffer(aTable.data(), static_cast<int64_t>(aTable.size()));
        }
    }
}

// The id comes from the caller because the entry's own NameID is no naming table id here: it holds
// a role, a set number or 0. The language is cut to 16 bits.
void WriteFeatureParamName(TNameList& aNameTable, const TNameInfo& aEntry, uint16_t aNameId) {
    aNameTable.SetNameString(kFeatureParamNamePlatform, kFeatureParamNameEncoding,
                             static_cast<uint16_t>(aEntry.LanguageID), aNameId, aEntry.NameString);
}

// A big-endian uint16 of a project block; a block cut short raises EReadError naming the field.
uint16_t ReadFeatureParamsProjectWord(TStream& aStream, const char16_t* aField) {
    if (aStream.Remaining() < 2) {
        throw EReadError(Format(u"Failed to read feature parameters: %s", {aField}));
    }
    return ReadUInt16BE(aStream);
}

// The one-byte counterpart of ReadFeatureParamsProjectWord, with the same error when the block has
// ended.
uint8_t ReadFeatureParamsProjectByte(TStream& aStream, const char16_t* aField) {
    if (aStream.Remaining() < 1) {
        throw EReadError(Format(u"Failed to read feature parameters: %s", {aField}));
    }
    return ReadUInt8(aStream);
}

// The order of the four reads is the stream format and matches the order in which
// SaveToProjectStream writes them.
void ReadFeatureParamsSizeValues(TStream& aStream, TFeatureParamOpticalSize& aSize) {
    aSize.DesignSize = ReadFeatureParamsProjectWord(aStream, u"design size");
    aSize.SubfamilyValue = ReadFeatureParamsProjectWord(aStream, u"subfamily value");
    aSize.RangeStartAfter = ReadFeatureParamsProjectWord(aStream, u"range start");
    aSize.RangeEndAt = ReadFeatureParamsProjectWord(aStream, u"range end");
}

// The stream holds no record count: as many records are read as the list has variants. The list
// must therefore have its full length before the call, and that length is part of the format.
void ReadCharacterVariantRecords(TStream& aStream, TCharacterVariants& aItems) {
    for (TCharacterVariant* variant : aItems) {
        variant->LoadFromStream(aStream);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TFeatureParamNameIds

bool TFeatureParamNameIds::Reserved(uint16_t aId) const {
    // The binary search relies on fReserved being sorted, which Reserve maintains.
    return std::binary_search(fReserved.begin(), fReserved.end(), aId);
}

// An id is taken when it was reserved during this pass or when any platform's names already hold
// it. The reservations cover ids that a table refers to although no name was written for them.
bool TFeatureParamNameIds::Used(uint16_t aId) const {
    if (Reserved(aId)) {
        return true;
    }
    for (const TNamePlatformList* platform : fNameTable.NamePlatformList()) {
        if (platform->ContainsNameId(aId)) {
            return true;
        }
    }
    return false;
}

// Gives the lowest free id without claiming it: a second call returns the same id unless a name
// was written under it or Reserve was called in between.
uint16_t TFeatureParamNameIds::Next() const {
    return NextRun(1);
}

// Finds the lowest run of aCount consecutive free ids and returns its first one; a count below 1
// is treated as 1. With only 257 taken and a count of 3, the run from 256 breaks off at 257 and
// starts again at 258; at 260 the length 260 - 258 + 1 is 3, so 258 is returned. Like Next, it
// claims nothing.
uint16_t TFeatureParamNameIds::NextRun(int32_t aCount) const {
    const int32_t count = std::max(aCount, 1);
    int32_t runStart = kFirstFeatureParamNameId;
    for (int32_t id = kFirstFeatureParamNameId; id <= kLastFeatureParamNameId; ++id) {
        if (Used(static_cast<uint16_t>(id))) {
            // A taken id ends the current run, so the next candidate starts right after it.
            runStart = id + 1;
        } else if (id - runStart + 1 == count) {
            return static_cast<uint16_t>(runStart);
        }
    }
    // Reached when the range up to 65535 has no long enough run, even if enough single ids are
    // free.
    RaiseFontExceptionFmt(u"The naming table has no %d free font-specific name IDs left", {count});
}

// Inserts at the sorted position and ignores an id that is already there, so reserving twice does
// no harm.
void TFeatureParamNameIds::Reserve(uint16_t aId) {
    auto it = std::lower_bound(fReserved.begin(), fReserved.end(), aId);
    if (it == fReserved.end() || *it != aId) {
        fReserved.insert(it, aId);
    }
}

// ---------------------------------------------------------------------------------------------------
// TFeatureParamOpticalSize

TFeatureParamOpticalSize::TFeatureParamOpticalSize() : fNames(std::make_unique<TNameInfoList>()) {}

TFeatureParamOpticalSize::~TFeatureParamOpticalSize() = default;

void TFeatureParamOpticalSize::Clear() {
    DesignSize = 0;
    SubfamilyValue = 0;
    RangeStartAfter = 0;
    RangeEndAt = 0;
    fNames->Clear();
}

void TFeatureParamOpticalSize::Assign(const TFeatureParamOpticalSize& aSource) {
    DesignSize = aSource.DesignSize;
    SubfamilyValue = aSource.SubfamilyValue;
    RangeStartAfter = aSource.RangeStartAfter;
    RangeEndAt = aSource.RangeEndAt;
    fNames->Assign(*aSource.fNames);
}

// Keeps one name per language: the first one added stays, and a later one for the same language is
// refused with false.
bool TFeatureParamOpticalSize::AddNaming(int32_t aLanguageID, int32_t aNameID,
                                         std::u16string_view aNameString) {
    (void)aNameID;
    for (const TNameInfo* entry : *fNames) {
        if (entry->LanguageID == aLanguageID) {
            return false;
        }
    }
    // Stored with name id 0, because the id belongs to the feature as a whole: UISubfamilyNameID
    // holds it and AddToName picks a new one.
    fNames->Add(std::make_unique<TNameInfo>(aLanguageID, 0, std::u16string(aNameString)));
    return true;
}

bool TFeatureParamOpticalSize::ProcessNaming(int32_t aLanguageID, int32_t aNameID,
                                             std::u16string_view aNameString) {
    // With a subfamily value of 0 the size feature has no menu name, so the id is not compared at
    // all.
    if (SubfamilyValue != 0 && aNameID == UISubfamilyNameID) {
        return AddNaming(aLanguageID, aNameID, aNameString);
    }
    return false;
}

std::vector<uint8_t> TFeatureParamOpticalSize::FontTable() const {
    std::vector<uint8_t> table;
    kFeatureParamsSizeLayout.Append(table, *this);
    return table;
}

// Reservations made here end with the call. To keep several holders apart, pass one shared
// TFeatureParamNameIds to the other overload, as TFeatureParams::AddToName does.
void TFeatureParamOpticalSize::AddToName(TNameList& aNameTable, TOpenTypeFeatureList* aFeatures) {
    TFeatureParamNameIds nameIds(aNameTable);
    AddToName(nameIds, aFeatures);
}

void TFeatureParamOpticalSize::AddToName(TFeatureParamNameIds& aNameIds, TOpenTypeFeatureList* aFeatures) {
    const uint32_t sizeTag = FeatureTag("size");
    if (!FeatureListHoldsParamTag(aFeatures, sizeTag)) {
        return;
    }
    // A menu name id is given out only when both values are set. Otherwise the id and the range
    // become 0 in this object too, not just in the bytes, while a table is still written: design
    // size 100 with subfamily value 0 yields 100 followed by zeros.
    if (DesignSize != 0 && SubfamilyValue != 0) {
        UISubfamilyNameID = aNameIds.Next();
        // The table names the id even without a menu name; no later set of the pass may take it.
        aNameIds.Reserve(UISubfamilyNameID);
        for (const TNameInfo* entry : *fNames) {
            WriteFeatureParamName(aNameIds.NameTable(), *entry, UISubfamilyNameID);
        }
    } else {
        UISubfamilyNameID = 0;
        RangeStartAfter = 0;
        RangeEndAt = 0;
    }
    // Comes last, because FontTable serialises the fields as the branches above have left them.
    SetFeatureParamsOfParamTag(aFeatures, sizeTag, FontTable());
}

// ---------------------------------------------------------------------------------------------------
// TFeatureParamStylisticSets

TFeatureParamStylisticSets::TFeatureParamStylisticSets()
    : fIds(std::make_unique<TIntegerList>()), fNames(std::make_unique<TNameInfoList>()) {
    // Position n - 1 belongs to set n. The value -1 means that no name id is known for the set,
    // and it matches no id of a naming table.
    for (int32_t i = 0; i < kStylisticSetCount; ++i) {
        fIds->Add(-1);
    }
}

TFeatureParamStylisticSets::~TFeatureParamStylisticSets() = default;

void TFeatureParamStylisticSets::Clear() {
    fNames->Clear();
}

void TFeatureParamStylisticSets::Assign(const TFeatureParamStylisticSets& aSource) {
    fNames->Assign(*aSource.fNames);
}

// Here aNameID is the set number from 1 on, not a naming table id. Language and set number
// together are the key, and the first name for a key stays.
bool TFeatureParamStylisticSets::AddNaming(int32_t aLanguageID, int32_t aNameID,
                                           std::u16string_view aNameString) {
    if (fNames->Exists(aLanguageID, aNameID)) {
        return false;
    }
    fNames->Add(std::make_unique<TNameInfo>(aLanguageID, aNameID, std::u16string(aNameString)));
    return true;
}

// The names are copied under set number aIndex, whatever NameID they carry in aNames. A language
// the set already has keeps its present text.
void TFeatureParamStylisticSets::AddSet(int32_t aIndex, const TNameInfoList& aNames) {
    for (const TNameInfo* entry : aNames) {
        AddNaming(entry->LanguageID, aIndex, entry->NameString);
    }
}

void TFeatureParamStylisticSets::GetNamesByStylisticSet(int32_t aIndex, TNameInfoList& aNames) const {
    // Cleared before the ownership changes, so that entries the list may own are released under
    // its former setting. Afterwards it only borrows entries of fNames: they stay valid no longer
    // than fNames keeps them, and aNames must be a different list.
    aNames.Clear();
    aNames.SetOwnsObjects(false);
    for (TNameInfo* entry : *fNames) {
        if (entry->NameID == aIndex) {
            aNames.Add(entry);
        }
    }
}

// Sets are counted from 1 here, unlike IncludesCharacterVariant, which takes a position from 0.
bool TFeatureParamStylisticSets::IncludesStylisticSet(int32_t aIndex) const {
    for (const TNameInfo* entry : *fNames) {
        if (entry->NameID == aIndex) {
            return true;
        }
    }
    return false;
}

bool TFeatureParamStylisticSets::ProcessNaming(int32_t aLanguageID, int32_t aNameID,
                                               std::u16string_view aNameString) {
    bool result = false;
    // Translates the naming table id into a set number: if position 2 of fIds holds 300, a record
    // with id 300 is stored under set 3. The loop runs on after a match because several sets may
    // share one id.
    for (int32_t n = 1; n <= kStylisticSetCount; ++n) {
        if (fIds->Items(n - 1) == aNameID) {
            result = AddNaming(aLanguageID, n, aNameString);
        }
    }
    return result;
}

void TFeatureParamStylisticSets::AddToName(TNameList& aNameTable, TOpenTypeFeatureList* aFeatures) {
    TFeatureParamNameIds nameIds(aNameTable);
    AddToName(nameIds, aFeatures);
}

void TFeatureParamStylisticSets::AddToName(TFeatureParamNameIds& aNameIds, TOpenTypeFeatureList* aFeatures) {
    for (int32_t n = 1; n <= kStylisticSetCount; ++n) {
        const uint32_t tag = NumberedFeatureParamTag('s', 's', n);
        if (!FeatureListHoldsParamTag(aFeatures, tag)) {
            continue;
        }
        // Only a candidate until a name is found for the set; all languages of the set are written
        // under this one id.
        const uint16_t id = aNameIds.Next();
        bool written = false;
        for (const TNameInfo* entry : *fNames) {
            if (entry->NameID == n) {
                WriteFeatureParamName(aNameIds.NameTable(), *entry, id);
                written = true;
            }
        }
        // A set without names reserves nothing and leaves its features' bytes alone, so its
        // candidate goes to the next set. If ss01 has no name and ss02 has one, both are offered
        // 256 and ss02 gets it.
        if (written) {
            aNameIds.Reserve(id);
            std::vector<uint8_t> table;
            kFeatureParamsStylisticSetLayout.Append(table, TFeatureParamsStylisticSet{0, id});
            SetFeatureParamsOfParamTag(aFeatures, tag, table);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TCharacterVariant

TCharacterVariant::TCharacterVariant()
    : fNames(std::make_unique<TNameInfoList>()), fCharacters(std::make_unique<TCharacterSelection>()) {}

TCharacterVariant::~TCharacterVariant() = default;

void TCharacterVariant::Clear() {
    fNames->Clear();
    fCharacters->Clear();
}

void TCharacterVariant::Assign(const TCharacterVariant& Source) {
    if (&Source == this) {
        return;
    }
    // Only names and characters are copied. The name ids are tied to one naming table, and
    // AddToName gives them out anew.
    fNames->Assign(*Source.fNames);
    fCharacters->Assign(*Source.fCharacters);
}

// Zero stands for "no id given yet", which AddToName tests before it picks one. The call also
// drops ids read from a font, so the font's name records must have gone through ProcessNaming
// before.
void TCharacterVariant::Init() {
    FeatUiLabelNameId = 0;
    FeatUiTooltipNameId = 0;
    SampleTextNameId = 0;
    NumberOfNamedParameters = 0;
    FirstParamUiLabelNamedId = 0;
}

// Name ids do not count: a variant that has ids but neither names nor characters is still empty.
bool TCharacterVariant::IsEmpty() const {
    return fNames->Count() == 0 && fCharacters->Count() == 0;
}

// Names come before characters, in step with SaveToStream. The name ids are not part of the
// record.
void TCharacterVariant::LoadFromStream(TStream& aStream) {
    fNames->LoadFromStream(aStream);
    fCharacters->LoadFromStream(aStream);
}

void TCharacterVariant::SaveToStream(TStream& aStream) const {
    fNames->SaveToStream(aStream);
    fCharacters->SaveToStream(aStream);
}

std::vector<uint8_t> TCharacterVariant::FontTable() const {
    // The count field has 16 bits: 65536 characters would be written as 0, so the table is refused
    // rather than cut.
    if (fCharacters->Count() > 0xFFFF) {
        RaiseFontExceptionFmt(u"A character variant of %d characters does not fit its FeatureParams table",
                              {fCharacters->Count()});
    }
    TFeatureParamsCharacterVariantHead head;
    head.featUiLabelNameId = FeatUiLabelNameId;
    head.featUiTooltipTextNameId = FeatUiTooltipNameId;
    head.sampleTextNameId = SampleTextNameId;
    head.numNamedParameters = NumberOfNamedParameters;
    head.firstParamUiLabelNameId = FirstParamUiLabelNamedId;
    head.charCount = static_cast<uint16_t>(fCharacters->Count());
    std::vector<uint8_t> table;
    kFeatureParamsCharacterVariantHeadLayout.Append(table, head);
    for (int32_t codePoint : *fCharacters) {
        // Each character takes three bytes, high byte first: 0x1F600 becomes 01 F6 00. A value
        // outside 0 to 0xFFFFFF would lose bits and raises an error instead.
        if (codePoint < 0 || codePoint > 0xFFFFFF) {
            RaiseFontExceptionFmt(u"The character %d of a character variant does not fit 24 bits",
                                  {codePoint});
        }
        AppendUInt24BigEndian(table, static_cast<uint32_t>(codePoint));
    }
    return table;
}

// ---------------------------------------------------------------------------------------------------
// TFeatureParamCharacterVariants

TFeatureParamCharacterVariants::TFeatureParamCharacterVariants()
    : fItems(std::make_unique<TCharacterVariants>()) {
    // Every slot exists from the start, so position i stands for feature cv(i + 1) whether or not
    // it has content.
    for (int32_t i = 0; i < kCharacterVariantCount; ++i) {
        fItems->Add(std::make_unique<TCharacterVariant>());
    }
}

TFeatureParamCharacterVariants::~TFeatureParamCharacterVariants() = default;

void TFeatureParamCharacterVariants::Clear() {
    // The variants are emptied one by one and not removed, because their positions carry the
    // feature numbers.
    for (TCharacterVariant* variant : *fItems) {
        variant->Clear();
    }
}

void TFeatureParamCharacterVariants::Assign(const TFeatureParamCharacterVariants& aSource) {
    // Without this check the Clear below would empty the source before it is copied.
    if (&aSource == this) {
        return;
    }
    fItems->Clear();
    for (const TCharacterVariant* source : *aSource.fItems) {
        auto variant = std::make_unique<TCharacterVariant>();
        variant->Assign(*source);
        fItems->Add(std::move(variant));
    }
}

// aIndex counts from 0, so 0 asks for cv01. An index out of range gives false.
bool TFeatureParamCharacterVariants::IncludesCharacterVariant(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= kCharacterVariantCount || aIndex >= fItems->Count()) {
        return false;
    }
    return !fItems->Items(aIndex)->IsEmpty();
}

// aIndex must be a valid position, with 0 for cv01. The characters read are appended to those the
// variant already has.
void TFeatureParamCharacterVariants::LoadFeatureParamsFromStream(int32_t aIndex, TStream& aStream) {
    TCharacterVariant* variant = fItems->Items(aIndex);
    TFeatureParamsCharacterVariantHead head;
    const std::u16string_view missing = kFeatureParamsCharacterVariantHeadLayout.Read(aStream, head);
    if (!missing.empty()) {
        throw EOTLFTableReaderException(
            Format(u"Failed to read FeatureParams of cv%.2d: %s", {aIndex + 1, missing}));
    }
    const uint16_t charCount = head.charCount;
    // Checked before anything is stored, so a table that is cut short leaves the variant as it
    // was. A count of 5 needs 15 bytes after the head.
    if (aStream.Remaining() < int64_t(charCount) * 3) {
        throw EOTLFTableReaderException(
            Format(u"Failed to read FeatureParams of cv%.2d: CharCount %d exceeds the %d bytes left",
                   {aIndex + 1, int32_t(charCount), aStream.Remaining()}));
    }
    variant->FeatUiLabelNameId = head.featUiLabelNameId;
    variant->FeatUiTooltipNameId = head.featUiTooltipTextNameId;
    variant->SampleTextNameId = head.sampleTextNameId;
    variant->NumberOfNamedParameters = head.numNamedParameters;
    variant->FirstParamUiLabelNamedId = head.firstParamUiLabelNameId;
    for (int32_t i = 0; i < charCount; ++i) {
        variant->Characters()->Add(static_cast<int32_t>(StreamReadUInt24BigEndian(aStream)));
    }
    // Set only after the head and all characters have been read.
    variant->IsAvailable = true;
}

bool TFeatureParamCharacterVariants::ProcessNaming(int32_t aLanguageID, int32_t aNameID,
                                                   std::u16string_view aNameString) {
    // Becomes true as soon as one role of one variant takes the record. The loop goes on
    // regardless, so the same text may be filed under several roles and variants.
    bool result = false;
    auto addRole = [&](TCharacterVariant* aVariant, int32_t aRole) {
        aVariant->Names()->Add(std::make_unique<TNameInfo>(aLanguageID, aRole, std::u16string(aNameString)));
        result = true;
    };
    for (TCharacterVariant* variant : *fItems) {
        // Roles 1, 2 and 3 stand for the label, the tooltip and the sample text, and AddToName
        // reads them back with the same numbers. An id field of 0 would match a record with id 0,
        // which TFeatureParams::ProcessNaming filters out beforehand.
        if (aNameID == variant->FeatUiLabelNameId) {
            addRole(variant, 1);
        }
        if (aNameID == variant->FeatUiTooltipNameId) {
            addRole(variant, 2);
        }
        if (aNameID == variant->SampleTextNameId) {
            addRole(variant, 3);
        }
        const int32_t first = variant->FirstParamUiLabelNamedId;
        // The parameter labels form a run of ids. With first id 260 and 3 parameters, 260 to 262
        // match, and 261 gets the role kFirstParamLabelRole + 1. The count is tested because a
        // variant without parameters has no run.
        if (variant->NumberOfNamedParameters != 0 && first <= aNameID &&
            aNameID <= first + variant->NumberOfNamedParameters - 1) {
            addRole(variant, aNameID - first + kFirstParamLabelRole);
        }
    }
    return result;
}

void TFeatureParamCharacterVariants::AddToName(TNameList& aNameTable, TOpenTypeFeatureList* aFeatures) {
    TFeatureParamNameIds nameIds(aNameTable);
    AddToName(nameIds, aFeatures);
}

void TFeatureParamCharacterVariants::AddToName(TFeatureParamNameIds& aNameIds,
                                               TOpenTypeFeatureList* aFeatures) {
    for (int32_t i = 0; i < kCharacterVariantCount && i < fItems->Count(); ++i) {
        TCharacterVariant* variant = fItems->Items(i);
        const uint32_t tag = NumberedFeatureParamTag('c', 'v', i + 1);
        // Done before the tag is looked up, so a variant whose feature is absent does not keep ids
        // of an earlier pass.
        variant->Init();
        if (!FeatureListHoldsParamTag(aFeatures, tag)) {
            continue;
        }
        uint16_t id = aNameIds.Next();
        TNameInfoList* names = variant->Names();
        // Sorted by role, so the names of one role follow each other and the parameter labels come
        // in rising order; the parameter count set in the loop below depends on this.
        names->SortByNameId();
        // The parameter labels are named by the first id and their count only, so they take consecutive
        // free ids, as many as the highest role asks for.
        int32_t parameterCount = 0;
        // The highest role decides the length, gaps included: labels for the first and third
        // parameter alone still need 3 consecutive ids.
        for (const TNameInfo* entry : *names) {
            if (entry->NameID >= kFirstParamLabelRole) {
                parameterCount = std::max(parameterCount, entry->NameID - kFirstParamLabelRole + 1);
            }
        }
        // The first name of a role picks the id and further languages reuse it. As each name is
        // written before the next role is handled, Next already sees that id as taken.
        auto allocate = [&](uint16_t& aField) {
            if (aField == 0) {
                aField = aNameIds.Next();
            }
            return aField;
        };
        for (const TNameInfo* entry : *names) {
            const int32_t role = entry->NameID;
            if (role == 1) {
                id = allocate(variant->FeatUiLabelNameId);
            } else if (role == 2) {
                id = allocate(variant->FeatUiTooltipNameId);
            } else if (role == 3) {
                id = allocate(variant->SampleTextNameId);
            } else if (role >= kFirstParamLabelRole) {
                // The whole run is picked at the first parameter label, since later labels only
                // add their offset to its start.
                if (variant->FirstParamUiLabelNamedId == 0) {
                    variant->FirstParamUiLabelNamedId = aNameIds.NextRun(parameterCount);
                }
                const int32_t parameterId = variant->FirstParamUiLabelNamedId + role - kFirstParamLabelRole;
                if (parameterId > kLastFeatureParamNameId) {
                    RaiseFontExceptionFmt(u"The parameter label role %d of cv%.2d needs name ID %d",
                                          {role, i + 1, parameterId});
                }
                // Overwritten by each label. Thanks to the sorting, the last value is that of the
                // highest role and so covers the whole run.
                variant->NumberOfNamedParameters = static_cast<uint16_t>(role - kFirstParamLabelRole + 1);
                id = static_cast<uint16_t>(parameterId);
            }
            WriteFeatureParamName(aNameIds.NameTable(), *entry, id);
        }
        // Without names no id is claimed and the features keep the FeatureParams bytes they had,
        // even if the variant has characters.
        if (names->Count() == 0) {
            continue;
        }
        for (uint16_t named :
             {variant->FeatUiLabelNameId, variant->FeatUiTooltipNameId, variant->SampleTextNameId}) {
            if (named != 0) {
                aNameIds.Reserve(named);
            }
        }
        // Reserves the full run, including ids of parameters without a label. With first id 260, a
        // count of 3 and no label for the second, 261 is in no name record, yet the table's range
        // covers it and no later variant or set may take it.
        for (int32_t k = 0; variant->FirstParamUiLabelNamedId != 0 && k < variant->NumberOfNamedParameters;
             ++k) {
            aNameIds.Reserve(static_cast<uint16_t>(variant->FirstParamUiLabelNamedId + k));
        }
        // Built only now, when all ids and the parameter count are settled.
        SetFeatureParamsOfParamTag(aFeatures, tag, variant->FontTable());
    }
}

// ---------------------------------------------------------------------------------------------------
// TFeatureParams

TFeatureParams::TFeatureParams()
    : fOTLFFeatureParamCharacterVariants(std::make_unique<TFeatureParamCharacterVariants>()),
      fOTLFFeatureParamOpticalSize(std::make_unique<TFeatureParamOpticalSize>()),
      fOTLFFeatureParamStylisticSets(std::make_unique<TFeatureParamStylisticSets>()) {}

TFeatureParams::~TFeatureParams() = default;

void TFeatureParams::Clear() {
    fOTLFFeatureParamCharacterVariants->Clear();
    fOTLFFeatureParamOpticalSize->Clear();
    fOTLFFeatureParamStylisticSets->Clear();
}

void TFeatureParams::Assign(const TFeatureParams& aSource) {
    if (&aSource == this) {
        return;
    }
    fOTLFFeatureParamCharacterVariants->Assign(*aSource.fOTLFFeatureParamCharacterVariants);
    fOTLFFeatureParamOpticalSize->Assign(*aSource.fOTLFFeatureParamOpticalSize);
    fOTLFFeatureParamStylisticSets->Assign(*aSource.fOTLFFeatureParamStylisticSets);
}

// Everything held is dropped before reading, so an error partway leaves a partly filled object and
// not the former content. The order of the blocks must stay that of SaveToProjectStream.
void TFeatureParams::LoadFromProjectStream(TStream& aStream) {
    Clear();
    TFeatureParamOpticalSize& size = *fOTLFFeatureParamOpticalSize;
    ReadFeatureParamsSizeValues(aStream, size);
    size.Names()->LoadFromStream(aStream);
    fOTLFFeatureParamStylisticSets->Names()->LoadFromStream(aStream);
    ReadCharacterVariantRecords(aStream, *fOTLFFeatureParamCharacterVariants->Items());
}

// Reads a different layout from LoadFromProjectStream, with a flag byte before each of the three
// blocks. The flags are read to move past them, and their values decide nothing.
void TFeatureParams::LoadFromProjectStreamQM13(TStream& aStream) {
    TFeatureParamOpticalSize& size = *fOTLFFeatureParamOpticalSize;
    ReadFeatureParamsProjectByte(aStream, u"size flag");
    ReadFeatureParamsSizeValues(aStream, size);
    size.Names()->LoadFromStream(aStream);
    ReadFeatureParamsProjectByte(aStream, u"stylistic set flag");
    fOTLFFeatureParamStylisticSets->Names()->LoadFromStream(aStream);
    ReadFeatureParamsProjectByte(aStream, u"character variant flag");
    // The two marker bytes are consumed either way. Without the expected marker no variant records
    // are read and the variants stay as they are.
    if (ReadFeatureParamsProjectWord(aStream, u"character variant marker") == kFeatureParamsVariantsMarker) {
        ReadCharacterVariantRecords(aStream, *fOTLFFeatureParamCharacterVariants->Items());
    }
}

// Writes what LoadFromProjectStream reads, in the same order and without counts or flags of its
// own. Name ids are left out, as AddToName assigns them for each naming table.
void TFeatureParams::SaveToProjectStream(TStream& aStream) const {
    const TFeatureParamOpticalSize& size = *fOTLFFeatureParamOpticalSize;
    for (uint16_t value : {size.DesignSize, size.SubfamilyValue, size.RangeStartAfter, size.RangeEndAt}) {
        WriteUInt16BE(aStream, value);
    }
    size.Names()->SaveToStream(aStream);
    fOTLFFeatureParamStylisticSets->Names()->SaveToStream(aStream);
    for (const TCharacterVariant* variant : *fOTLFFeatureParamCharacterVariants->Items()) {
        variant->SaveToStream(aStream);
    }
}

void TFeatureParams::AddToName(TNameList& aNameTable, TOpenTypeFeatureList* aFeatures) {
    // One id source serves all three holders, so an id reserved by one is skipped by the next. The
    // order of the calls decides who gets the lowest ids: variants, then size, then stylistic
    // sets.
    TFeatureParamNameIds nameIds(aNameTable);
    fOTLFFeatureParamCharacterVariants->AddToName(nameIds, aFeatures);
    if (fOTLFFeatureParamOpticalSize->IncludesContent()) {
        fOTLFFeatureParamOpticalSize->AddToName(nameIds, aFeatures);
    }
    fOTLFFeatureParamStylisticSets->AddToName(nameIds, aFeatures);
}

bool TFeatureParams::ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString) {
    // Zero marks an unset id in the holders, so a record with id 0 would otherwise be taken by
    // every variant that has no label, tooltip or sample id.
    if (aNameID == 0) {
        return false;
    }
    // Every holder is asked, even after one took the record: one name may serve several parameters.
    const bool byVariants =
        fOTLFFeatureParamCharacterVariants->ProcessNaming(aLanguageID, aNameID, aNameString);
    const bool bySize = fOTLFFeatureParamOpticalSize->ProcessNaming(aLanguageID, aNameID, aNameString);
    const bool bySets = fOTLFFeatureParamStylisticSets->ProcessNaming(aLanguageID, aNameID, aNameString);
    return byVariants || bySize || bySets;
}

// ---------------------------------------------------------------------------------------------------
// TFeatureParam

TFeatureParam::TFeatureParam(TOpenTypeFeatureSet* aFeatureSet, std::u16string aName)
    : TAbstractFeatureSetObject(aFeatureSet) {
    fName = std::move(aName);
}

TFeatureParam::~TFeatureParam() = default;

// Creates the part that belongs to the type on first use. Parts of other types are kept, so
// switching away and back finds the earlier content again.
void TFeatureParam::SetFeatureParamType(TFeatureParamType aValue) {
    fFeatureParamType = aValue;
    switch (aValue) {
    case TFeatureParamType::fptsize:
        if (!fOpticalSize) {
            fOpticalSize = std::make_unique<TFeatureParamOpticalSize>();
        }
        break;
    case TFeatureParamType::fptsset:
        if (!fStylisticSet) {
            fStylisticSet = std::make_unique<TNameInfoList>();
        }
        break;
    case TFeatureParamType::fptcvar:
        if (!fCharacterVariant) {
            fCharacterVariant = std::make_unique<TCharacterVariant>();
        }
        break;
    case TFeatureParamType::fptUnknown:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// TFeatureParamList

TFeatureParam* TFeatureParamList::AddFeatureParam(TOpenTypeFeatureSet* aFeatureSet,
                                                  std::u16string_view aName) {
    auto param = std::make_unique<TFeatureParam>(aFeatureSet, std::u16string(aName));
    // The pointer is taken before the move, since param is empty afterwards. The list receives
    // ownership and the caller only borrows the result.
    TFeatureParam* result = param.get();
    Add(std::move(param));
    return result;
}

TFeatureParam* TFeatureParamList::FindByName(std::u16string_view aName) const {
    // Searches from the end, so among entries with the same name the one in the last position is
    // found.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->Name() == aName) {
            return Items(i);
        }
    }
    return nullptr;
}

} // namespace qm
