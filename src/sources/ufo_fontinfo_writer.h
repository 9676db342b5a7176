#pragma once
// The key/value entries of a UFO package's "metainfo.plist", "fontinfo.plist" and "lib.plist": one
// object per entry, collected in a TUFOFontInfoList that sorts them by key and writes them as plist
// lines (indented by two blanks per level, the root dict's own lines left to the caller).

#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/base_object.h"
#include "rtl/datetime.h"
#include "rtl/lists.h"
#include "sources/ufo_fontinfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TFontContainer;
class TGlobalMetrics;
class TStringList;
class TVariationMetrics;

// The plist line writer every entry shares.
class TUFOFontInfoBase : public TObjectEx {
    QM_CLASS(TUFOFontInfoBase, TObjectEx)
public:
    TUFOFontInfoBase() = default;
    explicit TUFOFontInfoBase(std::u16string aKey) : fKey(std::move(aKey)) {}
    ~TUFOFontInfoBase() override;

    // The key element, then the value.
    void ExportKeyValue(TStringList& aStrings);
    // Abstract here: raises the abstract-call error.
    virtual void ExportValue();

    const std::u16string& Key() const { return fKey; }
    TKeyFontInfo KeyFontInfo() const { return fKeyFontInfo; }
    // Also the key text: the key's name in the fontinfo key table.
    void SetKeyFontInfo(TKeyFontInfo aValue);

    TStringList* fStrings = nullptr;
    int32_t fIndent = 2;
    TKeyFontInfo fKeyFontInfo = TKeyFontInfo::kfi_unknown;
    std::u16string fKey;

protected:
    void AddLine(std::u16string_view aLine);
    void AddKey(std::u16string_view aKey);
    void AddString(std::u16string_view aText);
    void AddInteger(int64_t aValue);
    // An integer element within 1e-7 of a whole number, else a real element.
    void AddNumber(double aValue);
    void BeginArray();
    void EndArray();
    void BeginDict();
    void EndDict();
    // The numbers of the set bits of the words, word i counting from 32 * i.
    void AddBitNumbers(std::initializer_list<uint32_t> aWords);
};

class TUFOFontInfoString : public TUFOFontInfoBase {
    QM_CLASS(TUFOFontInfoString, TUFOFontInfoBase)
public:
    TUFOFontInfoString(std::u16string aKey, std::u16string aValue)
        : TUFOFontInfoBase(std::move(aKey)), Value(std::move(aValue)) {}
    void ExportValue() override;
    std::u16string Value;
};

class TUFOFontInfoInteger : public TUFOFontInfoBase {
    QM_CLASS(TUFOFontInfoInteger, TUFOFontInfoBase)
public:
    TUFOFontInfoInteger(std::u16string aKey, int64_t aValue)
        : TUFOFontInfoBase(std::move(aKey)), Value(aValue) {}
    void ExportValue() override;
    int64_t Value = 0;
};

class TUFOFontInfoDouble : public TUFOFontInfoBase {
    QM_CLASS(TUFOFontInfoDouble, TUFOFontInfoBase)
public:
    TUFOFontInfoDouble(std::u16string aKey, double aValue)
        : TUFOFontInfoBase(std::move(aKey)), Value(aValue) {}
    void ExportValue() override;
    double Value = 0;
};

class TUFOFontInfoBitNumbers : public TUFOFontInfoBase {
    QM_CLASS(TUFOFontInfoBitNumbers, TUFOFontInfoBase)
public:
    explicit TUFOFontInfoBitNumbers(std::u16string aKey) : TUFOFontInfoBase(std::move(aKey)) {}
    void ExportValue() override;
    uint32_t Value1 = 0;
    uint32_t Value2 = 0;
    uint32_t Value3 = 0;
    uint32_t Value4 = 0;
};

class TUFOFontInfoPanose : public TUFOFontInfoBase {
    QM_CLASS(TUFOFontInfoPanose, TUFOFontInfoBase)
public:
    TUFOFontInfoPanose(std::u16string aKey, const TPanose& aPanose)
        : TUFOFontInfoBase(std::move(aKey)), Panose(aPanose) {}
    void ExportValue() override;
    TPanose Panose;
};

class TUFOFontInfoFamilyClass : public TUFOFontInfoBase {
    QM_CLASS(TUFOFontInfoFamilyClass, TUFOFontInfoBase)
public:
    TUFOFontInfoFamilyClass(std::u16string aKey, int16_t aFamilyClass)
        : TUFOFontInfoBase(std::move(aKey)), FamilyClass(aFamilyClass) {}
    void ExportValue() override;
    int16_t FamilyClass = 0;
};

class TUFOFontInfoGaspRangeRecords : public TUFOFontInfoBase {
    QM_CLASS(TUFOFontInfoGaspRangeRecords, TUFOFontInfoBase)
public:
    explicit TUFOFontInfoGaspRangeRecords(std::u16string aKey) : TUFOFontInfoBase(std::move(aKey)) {}
    void ExportValue() override;
    TGaspRanges fValue;
};

class TUFOFontInfoNameRecords : public TUFOFontInfoBase {
    QM_CLASS(TUFOFontInfoNameRecords, TUFOFontInfoBase)
public:
    explicit TUFOFontInfoNameRecords(std::u16string aKey) : TUFOFontInfoBase(std::move(aKey)) {}
    void ExportValue() override;
    TNameInfoList fNameInfoList;
};

class TUFOLibGlyphOrder : public TUFOFontInfoBase {
    QM_CLASS(TUFOLibGlyphOrder, TUFOFontInfoBase)
public:
    TUFOLibGlyphOrder(std::u16string aKey, TFontContainer* aFontContainer)
        : TUFOFontInfoBase(std::move(aKey)), FontContainer(aFontContainer) {}
    void ExportValue() override;
    TFontContainer* FontContainer = nullptr;
};

class TUFOLibSkipExportGlyphs : public TUFOFontInfoBase {
    QM_CLASS(TUFOLibSkipExportGlyphs, TUFOFontInfoBase)
public:
    explicit TUFOLibSkipExportGlyphs(std::u16string aKey) : TUFOFontInfoBase(std::move(aKey)) {}
    void ExportValue() override;
    // References: the glyphs belong to the font.
    TGlyphContainerList fGlyphContainerList;
};

class TUFOLibMeta : public TUFOFontInfoBase {
    QM_CLASS(TUFOLibMeta, TUFOFontInfoBase)
public:
    TUFOLibMeta(std::u16string aKey, TFontContainer* aFontContainer)
        : TUFOFontInfoBase(std::move(aKey)), FontContainer(aFontContainer) {}
    void ExportValue() override;
    TFontContainer* FontContainer = nullptr;
};

class TUFOLibUnicodeVariationSequences : public TUFOFontInfoBase {
    QM_CLASS(TUFOLibUnicodeVariationSequences, TUFOFontInfoBase)
public:
    TUFOLibUnicodeVariationSequences(std::u16string aKey, TFontContainer* aFontContainer)
        : TUFOFontInfoBase(std::move(aKey)), FontContainer(aFontContainer) {}
    void ExportValue() override;
    TFontContainer* FontContainer = nullptr;
};

// The language tags of a meta table text: split at ",", each trimmed, empty ones dropped.
std::vector<std::u16string> SplitMetaLanguageTags(std::u16string_view aText);

class TUFOFontInfoList : public TObjectList<TUFOFontInfoBase> {
public:
    TUFOFontInfoList() = default;

    // Fontinfo entries, keyed by the fontinfo key table. An empty text adds nothing.
    void AddPair(TKeyFontInfo aKey, const std::u16string& aValue);
    void AddPair(TKeyFontInfo aKey, int32_t aValue) { AddPair(aKey, int64_t{aValue}); }
    void AddPair(TKeyFontInfo aKey, int64_t aValue);
    void AddPair(TKeyFontInfo aKey, double aValue);
    // Entries of other property lists, keyed by their text; an empty text is added too.
    void AddPair(std::u16string_view aKey, const std::u16string& aValue);
    void AddPair(std::u16string_view aKey, int32_t aValue);
    void AddBitNumbers(TKeyFontInfo aKey, uint32_t aValue);
    void AddCodePageRanges(TKeyFontInfo aKey, const TGlobalMetrics& aGlobalMetrics);
    void AddUnicodeRanges(TKeyFontInfo aKey, const TGlobalMetrics& aGlobalMetrics);
    // "yyyy/mm/dd hh:nn:ss".
    void AddDateTime(TKeyFontInfo aKey, TDateTime aDateTime);
    void AddFamilyClass(TKeyFontInfo aKey, int32_t aFamilyClass);
    void AddPanose(TKeyFontInfo aKey, const TPanose& aPanose);
    // Nothing without ranges; the first ten ranges take their sizes from the metrics' gasp values.
    void AddGaspRangeRecords(TKeyFontInfo aKey, const TGaspRanges& aGaspRanges,
                             const TVariationMetrics& aMetrics);
    // Every localized name of IDs 0 to 25 in a language other than the default one.
    void AddNameRecords(TKeyFontInfo aKey, TFontContainer& aFontContainer);
    void AddGlyphOrder(TFontContainer& aFontContainer);
    // When dlng or slng holds a language tag.
    void AddMeta(TFontContainer& aFontContainer);
    // The glyphs exported neither always nor to desktop fonts; nothing when there is none.
    void AddSkipExportGlyphs(TFontContainer& aFontContainer);
    void AddUnicodeVariationSequences(TFontContainer& aFontContainer);

    // By key, comparing code units (upper-case letters before lower-case ones).
    void SortForExport();
    // SortForExport, then every entry's lines appended.
    void Export(TStringList& aStrings);
};

} // namespace qm
