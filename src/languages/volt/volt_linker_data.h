#pragma once
// The glyph table of one VOLT parse: one entry per DEF_GLYPH, in declaration order, with the VOLT name,
// the declared id, code point, type and component count, and the font glyph the entry stands for once
// it is resolved. The parser answers its type questions (is this glyph a mark, a ligature) from here,
// builds RANGE references from the entries in glyph-id order, and, after a compile that succeeded,
// the declared data are written into the font in one update bracket (ApplyVOLTGlyphData): never while
// parsing, so a failed compile or a syntax check leaves the font as it was.

#include "layout/model/feature_set_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TStringList;
enum class TGlyphOpenTypeType : uint8_t;

class TVOLTLinkerEntry : public TAbstractFeatureSetObject {
    QM_CLASS(TVOLTLinkerEntry, TAbstractFeatureSetObject)
public:
    explicit TVOLTLinkerEntry(TOpenTypeFeatureSet* aFeatureSet);

    bool IsLigatureGlyph() const;
    bool IsMarkGlyph() const;

    // The font glyph this entry stands for (not owned); none until resolved.
    TGlyphContainer* Glyph = nullptr;
    int32_t VoltGlyphId = 0;
    std::u16string VoltName;
    // 0 when none was declared.
    int32_t VoltUnicode = 0;
    TGlyphOpenTypeType VoltType{};
    int32_t Components = 0;
};

enum class TSortField : uint8_t { sfNone, sfGlyphId };

// Non-owning: the entries of a range.
class TVOLTLinkerReferenceList : public TList<TVOLTLinkerEntry*> {};

// Names compare exactly (code unit by code unit).
class TVOLTLinkerData : public TObjectList<TVOLTLinkerEntry> {
public:
    TVOLTLinkerData() : TObjectList<TVOLTLinkerEntry>(true) {}

    // Appends the entry; the list is then no longer known to be in glyph-id order.
    TVOLTLinkerEntry* AddEntry(std::unique_ptr<TVOLTLinkerEntry> aEntry);

    bool FindByVoltName(std::u16string_view aName, TVOLTLinkerEntry*& aEntry) const;
    bool FindByFontName(std::u16string_view aName, TVOLTLinkerEntry*& aEntry) const;
    bool FindByFontGlyph(const TGlyphContainer* aGlyph, TVOLTLinkerEntry*& aEntry) const;
    int32_t IndexOfVoltName(std::u16string_view aName) const;
    // Ascending declared ids (stable), unless already in that order.
    void SortByGlyphId();
    // The entries from the first name's to the last name's in glyph-id order; false (nothing appended)
    // when either is missing or the last comes before the first.
    bool GetRange(std::u16string_view aFirst, std::u16string_view aLast, TVOLTLinkerReferenceList& aList);
    bool GetRange(std::u16string_view aFirst, std::u16string_view aLast, TStringList& aList);

    bool IsGlyphMarkGlyph(const TGlyphContainer* aGlyph) const;
    bool IsGlyphLigatureGlyph(const TGlyphContainer* aGlyph) const;
    bool IsGlyphMarkGlyphByFontName(std::u16string_view aName) const;
    bool IsGlyphMarkGlyphByVoltName(std::u16string_view aName) const;

    TSortField SortedField() const { return fSortedField; }

private:
    // The first entry of each VOLT name in list order, brought up to date at each look-up with the
    // entries appended since (an entry's name is set before the next look-up); a sort starts it anew.
    void IndexNames() const;

    TSortField fSortedField = TSortField::sfNone;
    mutable std::unordered_map<std::u16string, TVOLTLinkerEntry*> fByName;
    mutable int32_t fNamesIndexed = 0;
};

// What a compile leaves to be written into the font: per resolved entry its glyph and declared data.
struct TVOLTGlyphEdit {
    TGlyphContainer* Glyph = nullptr;
    std::u16string VoltName;
    TGlyphOpenTypeType VoltType{};
    int32_t Components = 0;
};
using TVOLTGlyphEdits = std::vector<TVOLTGlyphEdit>;

TVOLTGlyphEdits CollectVOLTGlyphEdits(const TVOLTLinkerData& aData);
// In one update bracket of the font (closed on every exit): with aCopyNames every glyph gets its VOLT
// name, then the font's names are made unique again; every glyph gets its type and component count.
void ApplyVOLTGlyphData(TFontContainer& aFont, const TVOLTGlyphEdits& aEdits, bool aCopyNames);

} // namespace qm
