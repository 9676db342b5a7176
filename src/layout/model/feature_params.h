#pragma once
// Feature parameters: the editable content of the FeatureParams tables of the size feature (optical size
// range and subfamily menu name), of ss01 to ss20 (a user-interface name per stylistic set) and of cv01 to
// cv99 (label, tooltip, sample text, parameter labels and the characters a character variant affects).
//
// The feature set keeps all three kinds in one TFeatureParams, keyed by feature number and language, not
// by name id: name ids are allocated only when a font is written (AddToName), which writes the texts into
// the name table (platform 3, encoding 1) and the tables into the FeatureParams bytes of every feature
// with the tag. Reading a font fills the raw parameters (the five size values, the UINameID of each
// stylistic set in Ids, the cvNN tables through LoadFeatureParamsFromStream); the importer then offers
// every name record to ProcessNaming, which keeps the texts that belong to a parameter.
//
// One writing pass hands out name ids through TFeatureParamNameIds: the smallest id from 256 up that the
// name table does not hold and that no table written earlier in the pass names. A size table names its
// id even when it has no menu names, so the id stays taken for the later sets; the parameter labels of a
// character variant take a run of consecutive free ids, since the table names only the first of them.
//
// Font form (big-endian), declared below as record layouts:
//   size   DesignSize, SubfamilyValue, UISubfamilyNameID, RangeStartAfter, RangeEndAt (uint16 each)
//   ssNN   uint16 version 0, uint16 UINameID
//   cvNN   uint16 format 0, FeatUiLabelNameId, FeatUiTooltipNameId, SampleTextNameId,
//          NumberOfNamedParameters, FirstParamUiLabelNamedId, character count (uint16 each), then each
//          character as a uint24
// Project form of TFeatureParams (the name and integer lists little-endian):
//   DesignSize, SubfamilyValue, RangeStartAfter, RangeEndAt (uint16 big-endian each), the size names,
//   the set names, then for cv01 to cv99 the variant's names and its characters.
// The older project form: a byte, the four size values and the size names, a byte, the set names, a
// byte, then a big-endian uint16; only when it is 0x04DC the 99 variant records follow.
//
// TFeatureParam and TFeatureParamList are the named parameter blocks of the layout-language parsers,
// copied into the feature set's TFeatureParams when a feature refers to them.

#include "fontdata/streams/font_record_layout.h"
#include "layout/model/feature_set_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TCharacterSelection;
class TIntegerList;
class TNameInfoList;
class TNameList;
class TOpenTypeFeatureList;
class TStream;

// The marker word of the older project form after which the 99 character variants follow.
inline constexpr uint16_t kFeatureParamsVariantsMarker = 0x04DC;
inline constexpr int32_t kStylisticSetCount = 20;
inline constexpr int32_t kCharacterVariantCount = 99;
// The name-list role of the first parameter label of a character variant; label k has role 100 + k.
inline constexpr int32_t kFirstParamLabelRole = 100;

// The name ids of one writing pass (see above). Raises FontException when no id up to 65535 is free.
class TFeatureParamNameIds {
public:
    explicit TFeatureParamNameIds(TNameList& aNameTable) : fNameTable(aNameTable) {}

    TNameList& NameTable() const { return fNameTable; }
    // The smallest free id from 256 up.
    uint16_t Next() const;
    // The first of aCount consecutive free ids from 256 up (Next for a count of 1 or less).
    uint16_t NextRun(int32_t aCount) const;
    // The id is named by a table written in this pass: no later allocation of the pass returns it.
    void Reserve(uint16_t aId);
    bool Reserved(uint16_t aId) const;
    // The id is in the name table or reserved.
    bool Used(uint16_t aId) const;

private:
    TNameList& fNameTable;
    std::vector<uint16_t> fReserved; // sorted
};

class TFeatureParamOpticalSize : public TObjectEx {
    QM_CLASS(TFeatureParamOpticalSize, TObjectEx)
public:
    TFeatureParamOpticalSize();
    TFeatureParamOpticalSize(const TFeatureParamOpticalSize&) = delete;
    TFeatureParamOpticalSize& operator=(const TFeatureParamOpticalSize&) = delete;
    ~TFeatureParamOpticalSize() override;

    // The four values become 0 and Names is emptied; UISubfamilyNameID stays.
    void Clear();
    // The four values and Names; not UISubfamilyNameID.
    void Assign(const TFeatureParamOpticalSize& aSource);
    // DesignSize is not 0.
    bool IncludesContent() const { return DesignSize != 0; }
    // Adds (aLanguageID, 0, aNameString) when Names has no entry of the language; true when added.
    bool AddNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);
    // AddNaming when SubfamilyValue is not 0 and aNameID is UISubfamilyNameID; else false.
    bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);
    // Writes the menu names and the size table of every size feature (nothing without one).
    void AddToName(TNameList& aNameTable, TOpenTypeFeatureList* aFeatures);
    void AddToName(TFeatureParamNameIds& aNameIds, TOpenTypeFeatureList* aFeatures);
    // The 10-byte size table of the five fields.
    std::vector<uint8_t> FontTable() const;

    TNameInfoList* Names() const { return fNames.get(); }

    // Decipoints; 0 means no size parameters.
    uint16_t DesignSize = 0;
    // 0 means no range and no menu name.
    uint16_t SubfamilyValue = 0;
    // Assigned when a font is written, read from a font.
    uint16_t UISubfamilyNameID = 0;
    // The size range: exclusive small end, inclusive large end.
    uint16_t RangeStartAfter = 0;
    uint16_t RangeEndAt = 0;

private:
    // The menu name per language: LanguageID, NameID 0, NameString.
    std::unique_ptr<TNameInfoList> fNames;
};

// The FeatureParams table of the size feature, read into and written from the parameters' own fields.
inline constexpr TRecordLayout kFeatureParamsSizeLayout{
    TRecordField{u"designSize", &TFeatureParamOpticalSize::DesignSize},
    TRecordField{u"subfamilyIdentifier", &TFeatureParamOpticalSize::SubfamilyValue},
    TRecordField{u"subfamilyNameID", &TFeatureParamOpticalSize::UISubfamilyNameID},
    TRecordField{u"rangeStart", &TFeatureParamOpticalSize::RangeStartAfter},
    TRecordField{u"rangeEnd", &TFeatureParamOpticalSize::RangeEndAt}};
static_assert(kFeatureParamsSizeLayout.Size == 10);

// The FeatureParams table of a stylistic set.
struct TFeatureParamsStylisticSet {
    uint16_t version = 0;
    uint16_t uiNameID = 0;
};
inline constexpr TRecordLayout kFeatureParamsStylisticSetLayout{
    TRecordField{u"version", &TFeatureParamsStylisticSet::version},
    TRecordField{u"uiNameID", &TFeatureParamsStylisticSet::uiNameID}};
static_assert(kFeatureParamsStylisticSetLayout.Size == 4);

class TFeatureParamStylisticSets : public TObjectEx {
    QM_CLASS(TFeatureParamStylisticSets, TObjectEx)
public:
    TFeatureParamStylisticSets();
    TFeatureParamStylisticSets(const TFeatureParamStylisticSets&) = delete;
    TFeatureParamStylisticSets& operator=(const TFeatureParamStylisticSets&) = delete;
    ~TFeatureParamStylisticSets() override;

    // Empties Names; Ids stay.
    void Clear();
    // Names only.
    void Assign(const TFeatureParamStylisticSets& aSource);
    // aNameID is a set number 1-20: adds the entry unless one of that language and set is there; true
    // when added.
    bool AddNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);
    // AddNaming (entry's language, aIndex, entry's text) for every entry of aNames in order.
    void AddSet(int32_t aIndex, const TNameInfoList& aNames);
    // aNames stops owning and holds the very entries of Names of set aIndex, in order.
    void GetNamesByStylisticSet(int32_t aIndex, TNameInfoList& aNames) const;
    bool IncludesStylisticSet(int32_t aIndex) const;
    // For every set n whose Ids entry is aNameID, AddNaming (aLanguageID, n, aNameString); the result of
    // the last such call, false when no set has that id.
    bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);
    void AddToName(TNameList& aNameTable, TOpenTypeFeatureList* aFeatures);
    void AddToName(TFeatureParamNameIds& aNameIds, TOpenTypeFeatureList* aFeatures);

    // 20 entries, one per set: the UINameID of ss01 ... ss20 in the font read last, or -1.
    TIntegerList* Ids() const { return fIds.get(); }
    // LanguageID, NameID = set number 1-20, NameString.
    TNameInfoList* Names() const { return fNames.get(); }

private:
    std::unique_ptr<TIntegerList> fIds;
    std::unique_ptr<TNameInfoList> fNames;
};

class TCharacterVariant : public TObjectEx {
    QM_CLASS(TCharacterVariant, TObjectEx)
public:
    TCharacterVariant();
    TCharacterVariant(const TCharacterVariant&) = delete;
    TCharacterVariant& operator=(const TCharacterVariant&) = delete;
    ~TCharacterVariant() override;

    // Empties Names and Characters; the name ids and IsAvailable stay.
    void Clear();
    // Names and Characters only.
    void Assign(const TCharacterVariant& Source);
    // The five name ids and the parameter count become 0.
    void Init();
    bool IsEmpty() const;
    // The variant record of the project form: the name list, then the integer list.
    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;
    // The cvNN table of the fields and Characters. Raises FontException for a character count or a code
    // point that the table cannot hold.
    std::vector<uint8_t> FontTable() const;

    // By role: NameID 1 label, 2 tooltip, 3 sample text, 100 + k the label of parameter k.
    TNameInfoList* Names() const { return fNames.get(); }
    // The code points the variant affects, in order.
    TCharacterSelection* Characters() const { return fCharacters.get(); }

    uint16_t FeatUiLabelNameId = 0;
    // The parameters were read from a font.
    bool IsAvailable = false;
    uint16_t NumberOfNamedParameters = 0;
    // The first parameter label's id; the others follow it consecutively.
    uint16_t FirstParamUiLabelNamedId = 0;
    uint16_t FeatUiTooltipNameId = 0;
    uint16_t SampleTextNameId = 0;

private:
    std::unique_ptr<TNameInfoList> fNames;
    std::unique_ptr<TCharacterSelection> fCharacters;
};

// The head of the FeatureParams table of a character variant: charCount uint24 characters follow. The
// fields are named as a read that fails on them reports them.
struct TFeatureParamsCharacterVariantHead {
    uint16_t format = 0;
    uint16_t featUiLabelNameId = 0;
    uint16_t featUiTooltipTextNameId = 0;
    uint16_t sampleTextNameId = 0;
    uint16_t numNamedParameters = 0;
    uint16_t firstParamUiLabelNameId = 0;
    uint16_t charCount = 0;
};
inline constexpr TRecordLayout kFeatureParamsCharacterVariantHeadLayout{
    TRecordField{u"Format", &TFeatureParamsCharacterVariantHead::format},
    TRecordField{u"FeatUILabelNameID", &TFeatureParamsCharacterVariantHead::featUiLabelNameId},
    TRecordField{u"FeatUITooltipTextNameID", &TFeatureParamsCharacterVariantHead::featUiTooltipTextNameId},
    TRecordField{u"SampleTextNameID", &TFeatureParamsCharacterVariantHead::sampleTextNameId},
    TRecordField{u"NumNamedParameters", &TFeatureParamsCharacterVariantHead::numNamedParameters},
    TRecordField{u"FirstParamUILabelNameID", &TFeatureParamsCharacterVariantHead::firstParamUiLabelNameId},
    TRecordField{u"CharCount", &TFeatureParamsCharacterVariantHead::charCount}};
static_assert(kFeatureParamsCharacterVariantHeadLayout.Size == 14);

class TCharacterVariants : public TObjectList<TCharacterVariant> {
public:
    TCharacterVariants() = default;
};

class TFeatureParamCharacterVariants : public TObjectEx {
    QM_CLASS(TFeatureParamCharacterVariants, TObjectEx)
public:
    // 99 empty variants.
    TFeatureParamCharacterVariants();
    TFeatureParamCharacterVariants(const TFeatureParamCharacterVariants&) = delete;
    TFeatureParamCharacterVariants& operator=(const TFeatureParamCharacterVariants&) = delete;
    ~TFeatureParamCharacterVariants() override;

    void Clear();
    // Rebuilds Items from new variants holding the names and characters of aSource's (name ids 0, not
    // available).
    void Assign(const TFeatureParamCharacterVariants& aSource);
    // aIndex 0-based; false outside 0-98.
    bool IncludesCharacterVariant(int32_t aIndex) const;
    // Reads a cvNN table at the stream's position into item aIndex and marks it available. A table cut
    // short raises EOTLFTableReaderException naming the field; the item is then unchanged.
    void LoadFeatureParamsFromStream(int32_t aIndex, TStream& aStream);
    // Adds the record to every item whose label, tooltip, sample text or parameter label ids name it
    // (roles 1, 2, 3, 100 + k), without a duplicate check; true when any entry was added.
    bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);
    void AddToName(TNameList& aNameTable, TOpenTypeFeatureList* aFeatures);
    void AddToName(TFeatureParamNameIds& aNameIds, TOpenTypeFeatureList* aFeatures);

    TCharacterVariants* Items() const { return fItems.get(); }

private:
    std::unique_ptr<TCharacterVariants> fItems;
};

class TFeatureParams : public TObjectEx {
    QM_CLASS(TFeatureParams, TObjectEx)
public:
    TFeatureParams();
    TFeatureParams(const TFeatureParams&) = delete;
    TFeatureParams& operator=(const TFeatureParams&) = delete;
    ~TFeatureParams() override;

    void Clear();
    void Assign(const TFeatureParams& aSource);
    // Clear, then the current project form.
    void LoadFromProjectStream(TStream& aStream);
    // The older project form, without clearing first.
    void LoadFromProjectStreamQM13(TStream& aStream);
    void SaveToProjectStream(TStream& aStream) const;
    // Before a font is written: the character variants, the optical size when it has content, then the
    // stylistic sets, in one pass of name ids.
    void AddToName(TNameList& aNameTable, TOpenTypeFeatureList* aFeatures);
    // False for name id 0; else offers the record to all three holders and tells whether one took it.
    bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);

    TFeatureParamCharacterVariants* OTLFFeatureParamCharacterVariants() const {
        return fOTLFFeatureParamCharacterVariants.get();
    }
    TFeatureParamOpticalSize* OTLFFeatureParamOpticalSize() const {
        return fOTLFFeatureParamOpticalSize.get();
    }
    TFeatureParamStylisticSets* OTLFFeatureParamStylisticSets() const {
        return fOTLFFeatureParamStylisticSets.get();
    }

private:
    std::unique_ptr<TFeatureParamCharacterVariants> fOTLFFeatureParamCharacterVariants;
    std::unique_ptr<TFeatureParamOpticalSize> fOTLFFeatureParamOpticalSize;
    std::unique_ptr<TFeatureParamStylisticSets> fOTLFFeatureParamStylisticSets;
};

enum class TFeatureParamType : uint8_t { fptUnknown, fptsize, fptsset, fptcvar };

class TFeatureParam : public TAbstractFeatureSetObject {
    QM_CLASS(TFeatureParam, TAbstractFeatureSetObject)
public:
    // Type fptUnknown, no holder.
    TFeatureParam(TOpenTypeFeatureSet* aFeatureSet, std::u16string aName);
    ~TFeatureParam() override;

    TFeatureParamType FeatureParamType() const { return fFeatureParamType; }
    // Stores the type and creates the holder of the type (none for fptUnknown) unless it exists: setting
    // the type again keeps what the holder holds.
    void SetFeatureParamType(TFeatureParamType aValue);
    // Always false: a block counts even when it holds nothing.
    bool IsEmpty() const { return false; }

    TCharacterVariant* CharacterVariant() const { return fCharacterVariant.get(); }
    TNameInfoList* StylisticSet() const { return fStylisticSet.get(); }
    TFeatureParamOpticalSize* OpticalSize() const { return fOpticalSize.get(); }

private:
    std::unique_ptr<TCharacterVariant> fCharacterVariant;
    std::unique_ptr<TNameInfoList> fStylisticSet;
    std::unique_ptr<TFeatureParamOpticalSize> fOpticalSize;
    TFeatureParamType fFeatureParamType = TFeatureParamType::fptUnknown;
};

class TFeatureParamList : public TObjectList<TFeatureParam> {
public:
    TFeatureParamList() = default;

    // A new block named aName, appended.
    TFeatureParam* AddFeatureParam(TOpenTypeFeatureSet* aFeatureSet, std::u16string_view aName);
    // The last block of exactly that name (case-sensitive), or null.
    TFeatureParam* FindByName(std::u16string_view aName) const;
};

} // namespace qm
