/*
 * Keeps the glyph entries a VOLT source declares, finds them by VOLT name, font glyph or font
 * name, and turns them into edits for the font. List order and name index depend on each other:
 * adding an entry marks the list unsorted, sorting empties the index, and the next look-up by VOLT
 * name fills it again. Glyph ranges are runs of positions in glyph id order, so they sort first.
 */
#include "languages/volt/volt_linker_data.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "rtl/string_list.h"

namespace qm {

TVOLTLinkerEntry::TVOLTLinkerEntry(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet), VoltType(TGlyphOpenTypeType::gotUnassigned) {}

bool TVOLTLinkerEntry::IsLigatureGlyph() const {
    return VoltType == TGlyphOpenTypeType::gotLigature;
}

bool TVOLTLinkerEntry::IsMarkGlyph() const {
    return VoltType == TGlyphOpenTypeType::gotMark;
}

TVOLTLinkerEntry* TVOLTLinkerData::AddEntry(std::unique_ptr<TVOLTLinkerEntry> aEntry) {
    // The pointer is taken before the move, which leaves aEntry empty.
    TVOLTLinkerEntry* entry = aEntry.get();
    Add(std::move(aEntry));
    // A later range sorts again, so entries declared after an earlier range are found in order too.
    fSortedField = TSortField::sfNone;
    return entry;
}

// Only entries added since the last call are visited: with 3 indexed and 5 present, positions 3
// and 4. When names repeat, try_emplace keeps the entry that comes first in the list. An entry
// needs its final VoltName before the first look-up, as a later change does not reach the index.
// The const look-ups write to this cache, so calls from several threads need a lock outside.
void TVOLTLinkerData::IndexNames() const {
    for (; fNamesIndexed < Count(); ++fNamesIndexed) {
        TVOLTLinkerEntry* entry = Items(fNamesIndexed);
        fByName.try_emplace(entry->VoltName, entry);
    }
}

bool TVOLTLinkerData::FindByVoltName(std::u16string_view aName, TVOLTLinkerEntry*& aEntry) const {
    IndexNames();
    const auto found = fByName.find(std::u16string(aName));
    aEntry = found != fByName.end() ? found->second : nullptr;
    return aEntry != nullptr;
}

bool TVOLTLinkerData::FindByFontName(std::u16string_view aName, TVOLTLinkerEntry*& aEntry) const {
    for (TVOLTLinkerEntry* entry : *this) {
        // Entries without a font glyph are skipped. The glyph's present name is compared, so once
        // ApplyVOLTGlyphData has renamed a glyph, only the new name finds it.
        if (entry->Glyph != nullptr && entry->Glyph->Name() == aName) {
            aEntry = entry;
            return true;
        }
    }
    aEntry = nullptr;
    return false;
}

bool TVOLTLinkerData::FindByFontGlyph(const TGlyphContainer* aGlyph, TVOLTLinkerEntry*& aEntry) const {
    for (TVOLTLinkerEntry* entry : *this) {
        // Without the null test, a null aGlyph would match the first entry that has no font glyph.
        if (entry->Glyph == aGlyph && aGlyph != nullptr) {
            aEntry = entry;
            return true;
        }
    }
    aEntry = nullptr;
    return false;
}

// The position holds only until the next sort, which is why GetRange sorts before it asks.
int32_t TVOLTLinkerData::IndexOfVoltName(std::u16string_view aName) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->VoltName == aName) {
            return i;
        }
    }
    return -1;
}

void TVOLTLinkerData::SortByGlyphId() {
    // Repeated ranges cost no new sort until AddEntry resets the field. A VoltGlyphId changed
    // after sorting is not noticed.
    if (fSortedField == TSortField::sfGlyphId) {
        return;
    }
    // Being stable, the sort keeps entries with equal ids in their previous order. Comparing
    // instead of subtracting avoids overflow.
    StableSort([](TVOLTLinkerEntry* const& a, TVOLTLinkerEntry* const& b) {
        return a->VoltGlyphId < b->VoltGlyphId ? -1 : (a->VoltGlyphId > b->VoltGlyphId ? 1 : 0);
    });
    fSortedField = TSortField::sfGlyphId;
    // Positions have changed, and with them which of several equal names comes first, so the index
    // is rebuilt from the start.
    fByName.clear();
    fNamesIndexed = 0;
}

bool TVOLTLinkerData::GetRange(std::u16string_view aFirst, std::u16string_view aLast,
                               TVOLTLinkerReferenceList& aList) {
    SortByGlyphId();
    const int32_t first = IndexOfVoltName(aFirst);
    const int32_t last = IndexOfVoltName(aLast);
    // Both ends belong to the range. With ids A 5, B 3 and C 4 the order is B, C, A: the range B
    // to A gives all three, while A to B is refused. On refusal aList is left as it was.
    if (first < 0 || last < 0 || last < first) {
        return false;
    }
    // Entries are appended, so several ranges can be gathered in one list.
    for (int32_t i = first; i <= last; ++i) {
        aList.Add(Items(i));
    }
    return true;
}

bool TVOLTLinkerData::GetRange(std::u16string_view aFirst, std::u16string_view aLast, TStringList& aList) {
    TVOLTLinkerReferenceList entries;
    if (!GetRange(aFirst, aLast, entries)) {
        return false;
    }
    for (TVOLTLinkerEntry* entry : entries) {
        aList.Add(entry->VoltName);
    }
    return true;
}

bool TVOLTLinkerData::IsGlyphMarkGlyph(const TGlyphContainer* aGlyph) const {
    TVOLTLinkerEntry* entry = nullptr;
    // A glyph without an entry counts as no mark; the look-up comes first because entry is null
    // when it fails.
    return FindByFontGlyph(aGlyph, entry) && entry->IsMarkGlyph();
}

bool TVOLTLinkerData::IsGlyphLigatureGlyph(const TGlyphContainer* aGlyph) const {
    TVOLTLinkerEntry* entry = nullptr;
    return FindByFontGlyph(aGlyph, entry) && entry->IsLigatureGlyph();
}

bool TVOLTLinkerData::IsGlyphMarkGlyphByFontName(std::u16string_view aName) const {
    TVOLTLinkerEntry* entry = nullptr;
    return FindByFontName(aName, entry) && entry->IsMarkGlyph();
}

bool TVOLTLinkerData::IsGlyphMarkGlyphByVoltName(std::u16string_view aName) const {
    TVOLTLinkerEntry* entry = nullptr;
    return FindByVoltName(aName, entry) && entry->IsMarkGlyph();
}

TVOLTGlyphEdits CollectVOLTGlyphEdits(const TVOLTLinkerData& aData) {
    TVOLTGlyphEdits edits;
    for (const TVOLTLinkerEntry* entry : aData) {
        // Entries that were not matched to a font glyph have nothing to write to and are left out.
        if (entry->Glyph != nullptr) {
            edits.push_back({entry->Glyph, entry->VoltName, entry->VoltType, entry->Components});
        }
    }
    return edits;
}

void ApplyVOLTGlyphData(TFontContainer& aFont, const TVOLTGlyphEdits& aEdits, bool aCopyNames) {
    if (aEdits.empty()) {
        return;
    }
    aFont.BeginUpdate();
    // The destructor ends the update on every way out, exceptions included. It runs after the
    // names are made unique, so that step still belongs to the same update.
    struct TEnd {
        TFontContainer& Font;
        ~TEnd() { Font.EndUpdate(); }
    } end{aFont};
    for (const TVOLTGlyphEdit& edit : aEdits) {
        if (aCopyNames) {
            edit.Glyph->SetName(edit.VoltName);
        }
        edit.Glyph->SetOTType(edit.VoltType);
        edit.Glyph->SetLigaCompCount(edit.Components);
    }
    // This waits until all names are set, because names may clash only for a moment: when A and B
    // trade names, both are called B after the first step.
    if (aCopyNames) {
        // Two VOLT names may be equal, or equal to a glyph the source does not declare.
        aFont.ForceBasicUniqueGlyphNames();
    }
}

} // namespace qm
