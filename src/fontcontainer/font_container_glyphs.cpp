// The glyphs and characters of the font document: the character map's font-level operations, glyph
// insertion and order, and the lookups by index, name, code point and free text.
#include "fontcontainer/character_list.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_dict_by_name.h"
#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "fontdata/unicode/unicode_names.h"
#include "foundation/integer_list.h"
#include "foundation/performance_manager.h"
#include "languages/framework/glyph_range_text.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "rtl/format.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <cmath>
#include <optional>

namespace qm {

namespace {

// The hexadecimal digits after a prefix of a glyph name, when there are between aMin and aMax of
// them; -1 otherwise.
int32_t HexDigitsAfterPrefix(const std::u16string& aText, std::u16string_view aPrefix, size_t aMin,
                             size_t aMax) {
    // Only the number of characters after the prefix is checked here. "uni0041" with the prefix
    // "uni" and limits 4 and 4 leaves "0041", which gives 65.
    if (aText.size() < aPrefix.size() || std::u16string_view(aText).substr(0, aPrefix.size()) != aPrefix) {
        return -1;
    }
    const std::u16string_view digits = std::u16string_view(aText).substr(aPrefix.size());
    if (digits.size() < aMin || digits.size() > aMax) {
        return -1;
    }
    return static_cast<int32_t>(HexDigitsToInt(digits));
}

} // namespace

// ---- characters

void TFontContainer::AddCharacter(int32_t aCodepoint, int32_t aGlyphIndex) {
    fCharacters->Add(aCodepoint, aGlyphIndex);
}

void TFontContainer::AddCharacters(const TIntegerList& aCodepoints, int32_t aGlyphIndex) {
    for (int32_t codepoint : aCodepoints) {
        AddCharacter(codepoint, aGlyphIndex);
    }
}

// Works only while fDeletedCharacters exists, which is during an open update. Extract hands over
// ownership of the entry, and the entry moves on to the deleted list instead of being freed. An
// entry that the character map does not hold is ignored.
void TFontContainer::RemoveCharacter(TCharacterContainer* aCharacterContainer) {
    if (!fDeletedCharacters) {
        RaiseError(u"RemoveCharacter needs an open update");
    }
    std::unique_ptr<TCharacterContainer> entry = fCharacters->Extract(aCharacterContainer);
    if (!entry) {
        return;
    }
    // Detached while this method still owns the entry; after the move below, entry is null.
    entry->Detach();
    fDeletedCharacters->Add(std::move(entry));
}

void TFontContainer::DeleteByGlyph(TGlyphContainer* aGlyph) {
    const TPerformanceTimerScope timer(u"TFontContainerList.DeleteByGlyph");
    fCharacters->DeleteByGlyph(aGlyph);
}

void TFontContainer::DeleteCharactersByCodepoint(const TIntegerList& aCodepoints) {
    const TPerformanceTimerScope timer(u"TCharacterList.DeleteByCodepoint");
    for (int32_t codepoint : aCodepoints) {
        // The position is looked up afresh for every code point, because each removal shifts the
        // entries behind it. Code points without an entry are skipped.
        int32_t index = 0;
        if (fCharacters->Find(codepoint, index)) {
            RemoveCharacter(fCharacters->Items(index));
        }
    }
}

// ---- insertion and order

int32_t TFontContainer::EmFraction(double aFactor) const {
    // A share of the em in font units, so that default widths scale with the font: 0.6 gives 600
    // at 1000 units per em and 1229 at 2048.
    return RoundToInt(fGlobalMetrics->fUnitsPerEm * aFactor);
}

TGlyphContainer* TFontContainer::AddGlyph() {
    return InsertGlyph(Count());
}

TGlyphContainer* TFontContainer::InsertGlyph(int32_t aGlyphIndex) {
    // Count() itself is a valid position and means append, which is why the error reports Count()
    // + 1 possible positions.
    if (aGlyphIndex < 0 || aGlyphIndex > Count()) {
        RaiseListIndexError(aGlyphIndex, Count() + 1);
    }
    auto owned = std::make_unique<TGlyphContainer>(this, false);
    TGlyphContainer* glyph = owned.get();
    // Insert gets the raw pointer, and owned lets go only after it has returned. If Insert raises,
    // the unique_ptr still frees the glyph.
    Insert(aGlyphIndex, glyph);
    owned.release();
    // A font without masters (a reader still filling it) has no layer to give.
    if (TFontMaster* master = fFontMasters->DefaultMaster()) {
        glyph->Layers()->AddMaster(master);
    }
    // Count() already includes the new glyph. Inserted at 10 into a font of 10 glyphs, it is now
    // the last of 11 and no other index has moved, so setting its own index is enough. Anywhere
    // else the glyphs behind it have shifted, and all indexes are marked as out of date.
    if (aGlyphIndex == Count() - 1) {
        glyph->SetGlyphIndex(aGlyphIndex);
    } else {
        SetDirtyGlyphIndexes();
    }
    return glyph;
}

TGlyphContainer* TFontContainer::InsertGlyphEx(int32_t aGlyphIndex) {
    TGlyphContainer* glyph = InsertGlyph(aGlyphIndex);
    glyph->SetName(Format(u"_%d", {aGlyphIndex}));
    if (TOutlineMetrics* metrics = glyph->DefaultMetrics()) {
        metrics->InitAW(EmFraction(0.6));
    }
    return glyph;
}

// With aNew a glyph is inserted at aIndex and named; otherwise the glyph already there is
// redefined and keeps its name. In both cases the default master's outline is rebuilt from the
// components of the definition.
void TFontContainer::DoAddGlyphByDefinition(const std::u16string& aDefinition, int32_t aIndex, bool aNew) {
    const TLigatureDefinition definition(aDefinition);
    const bool hasComponents = definition.Components().Count() > 0;
    TGlyphContainer* glyph = nullptr;
    if (aNew) {
        glyph = InsertGlyph(aIndex);
        glyph->SetName(definition.GlyphName());
        glyph->SetAutoAttach(hasComponents);
        const int32_t codepoint =
            GlobalGlyphNames != nullptr ? GlobalGlyphNames->GetUnicodeValue(definition.GlyphName()) : -1;
        // The character is mapped only when no glyph has it yet, so a new glyph does not take a
        // code point away from an existing one. In that case the name is also replaced by the one
        // that belongs to the code point.
        if (codepoint >= 0 && GlyphIndexByCodepoint(codepoint) < 0) {
            glyph->SetName(GlyphNameForCodePointDef(codepoint, definition.GlyphName()));
            AddCharacter(codepoint, aIndex);
        }
    } else {
        glyph = Items(aIndex);
    }
    TGlyphLayerMaster* main = glyph->Layers() != nullptr ? glyph->Layers()->DefaultMaster() : nullptr;
    if (main != nullptr) {
        // Cleared even when the definition has no components, so redefining a glyph with a plain
        // name empties its outline.
        main->Outline()->Elements().Clear();
        if (hasComponents) {
            for (int32_t i = 0; i < definition.Components().Count(); ++i) {
                TGlyphContainer* member = nullptr;
                // A component that cannot be resolved is left out and the others are still added.
                if (GlyphFromDefinition(definition.Components().Strings(i), member)) {
                    main->Outline()->AddGlyphMember(member);
                }
            }
            // These three steps work on the members, so they come after the loop that adds them.
            glyph->SetOTType2BasedOnCompositeMembers();
            glyph->DoPositionGlyphMembers();
            glyph->UpdateLinkedMetrics(false);
        }
    }
    TOutlineBase* outline = glyph->MainOutline();
    // Also reached when the definition lists components but none of them was found. Such a glyph
    // has nothing to take its width from and gets 0.8 em if it is a base or a ligature, for
    // example 800 at 1000 units per em.
    if (outline != nullptr && outline->NumberOfComponentsElements() == 0) {
        glyph->InitOTTypeCalc(true);
        const TGlyphOpenTypeType used = glyph->OTTypeUsed();
        if (used == TGlyphOpenTypeType::gotBase || used == TGlyphOpenTypeType::gotLigature) {
            if (TOutlineMetrics* metrics = glyph->DefaultMetrics()) {
                metrics->InitAW(EmFraction(0.8));
            }
        }
    }
}

// Counts the definitions whose glyph name is missing from the font when aKeepMissing is true, and
// those whose name is present when it is false. A definition without a glyph name is counted in
// both cases.
int32_t TFontContainer::CheckGlyphDefinitions(TStringList& aStrings, bool aUpdateInput, bool aKeepMissing,
                                              bool aRanges) {
    TStringList definitions;
    // The expansion stands first in the condition because it must run whatever aUpdateInput says:
    // it fills definitions. The caller's text is rewritten only when the expansion returns false
    // and an update was asked for.
    if (!ExpandGlyphNameText(aStrings, definitions, aRanges) && aUpdateInput) {
        aStrings.SetText(CompressGlyphNameList(definitions));
    }
    int32_t result = 0;
    for (int32_t i = 0; i < definitions.Count(); ++i) {
        const TLigatureDefinition definition(definitions.Strings(i));
        if (definition.GlyphName().empty()) {
            ++result;
            continue;
        }
        TGlyphContainer* found = nullptr;
        if (GlyphByName(definition.GlyphName(), found) != aKeepMissing) {
            ++result;
        }
    }
    return result;
}

// Appends a glyph for the code point, names it and maps it. In a symbol font the name is just the
// number, such as "uf021" for 0xF021, and neither type nor width is set. Otherwise the Unicode
// category decides: a nonspacing mark becomes a mark and gets no default width, anything else a
// base of 0.6 em. Without Unicode data for the code point, both stay as they were.
TGlyphContainer* TFontContainer::AddCharacterEx(int32_t aCodepoint) {
    TGlyphContainer* glyph = AddGlyph();
    if (fIsSymbol) {
        glyph->SetName(LowerCase(Format(u"u%.4x", {aCodepoint})));
    } else {
        glyph->SetName(GlyphNameForCodePointDef(aCodepoint, u""));
        const TUnicodeMapping* mapping =
            GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(aCodepoint) : nullptr;
        if (mapping != nullptr) {
            if (mapping->GeneralCategory == TGeneralCategory::gcNonspacingMark) {
                glyph->SetOTType(TGlyphOpenTypeType::gotMark);
            } else {
                glyph->SetOTType(TGlyphOpenTypeType::gotBase);
                if (TOutlineMetrics* metrics = glyph->DefaultMetrics()) {
                    metrics->InitAW(EmFraction(0.6));
                }
            }
        }
    }
    // AddGlyph appended the glyph, so its index is the last one.
    AddCharacter(aCodepoint, Count() - 1);
    return glyph;
}

void TFontContainer::SetGlyphCount(int32_t aCount) {
    if (aCount < 0) {
        RaiseError(u"Invalid glyph count %d", {aCount});
    }
    // Deleting from the end leaves the positions of the remaining glyphs unchanged.
    while (Count() > aCount) {
        Delete(Count() - 1);
    }
    const int32_t first = Count();
    SetCapacity(first + aCount);
    for (int32_t i = 0; i < aCount; ++i) {
        auto glyph = std::make_unique<TGlyphContainer>(this, false);
        glyph->SetGlyphIndex(first + i);
        Add(std::move(glyph));
    }
    fDirtyGlyphIndexes = false;
}

void TFontContainer::MoveGlyph(int32_t CurIndex, int32_t NewIndex) {
    Move(CurIndex, NewIndex);
    // The move shifts every glyph between the two positions, so their stored indexes no longer
    // match.
    fDirtyGlyphIndexes = true;
}

// Writes each glyph's position into the glyph. It does not touch fDirtyGlyphIndexes.
void TFontContainer::UpdateGlyphIndexes() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SetGlyphIndex(i);
    }
}

// Three separate passes, because a chain of composites can lead through any glyph: recursion can
// be judged only once all glyphs are connected, and the gsLoading state changes only after that.
void TFontContainer::InitCompositeConnections() {
    for (TGlyphContainer* glyph : *this) {
        glyph->InitCompositeConnections();
    }
    for (TGlyphContainer* glyph : *this) {
        glyph->FixCompositeRecursion();
    }
    for (TGlyphContainer* glyph : *this) {
        glyph->DoStateChange({}, {TGlyphContainerState::gsLoading});
    }
}

void TFontContainer::InitOTTypeCalc(bool aRecalcOTType) {
    // Only the recalculation looks glyphs up by name.
    std::optional<TFastGlyphNameSearchScope> fastNames;
    // The scope sits in an optional declared outside this block, so it lasts through the loop
    // below and is closed on return or when a glyph raises.
    if (aRecalcOTType) {
        fastNames.emplace(*this);
    }
    for (TGlyphContainer* glyph : *this) {
        glyph->InitOTTypeCalc(aRecalcOTType);
    }
}

bool TFontContainer::ValidGlyphId(int32_t aGlyphIndex) const {
    return aGlyphIndex >= 0 && aGlyphIndex < Count();
}

// ---- lookups

void TFontContainer::FillGlyphNameSearcher() {
    // The dictionary keeps its room between periods: a pass over the whole font runs again without
    // allocating.
    fGlyphNameSearcher2->Clear();
    fGlyphNameSearcher2->Reserve(static_cast<size_t>(Count()));
    // The first glyph of a name is the lowest index.
    fGlyphNameSearcher2->AddAll(Vector());
}

// Answers only within a fast name search period. Outside one it returns null, so null alone does
// not prove that a name is unique.
TGlyphContainer* TFontContainer::SecondGlyphNamed(std::u16string_view aName) const {
    if (fFastGlyphNameSearchCount == 0) {
        return nullptr;
    }
    return fGlyphNameSearcher2->Second(aName);
}

// Periods nest: the outermost one fills the dictionary and the inner ones only count, so each call
// needs its matching EndFastGlyphNameSearch.
void TFontContainer::BeginFastGlyphNameSearch() {
    if (fFastGlyphNameSearchCount == 0) {
        FillGlyphNameSearcher();
    }
    ++fFastGlyphNameSearchCount;
}

void TFontContainer::EndFastGlyphNameSearch() {
    // A surplus call leaves the count at 0 instead of making it negative, which would keep the
    // next period from filling the dictionary.
    if (fFastGlyphNameSearchCount > 0) {
        --fFastGlyphNameSearchCount;
    }
    if (fFastGlyphNameSearchCount == 0) {
        fGlyphNameSearcher2->Clear();
    }
}

bool TFontContainer::GlyphByNameEx(const std::u16string& aName, const TGlyphContainer* aCurrentGlyph,
                                   TGlyphContainer*& aGlyph) {
    return GlyphByNameView(aName, aCurrentGlyph, aGlyph);
}

bool TFontContainer::GlyphByNameView(std::u16string_view aName, const TGlyphContainer* aCurrentGlyph,
                                     TGlyphContainer*& aGlyph) {
    aGlyph = nullptr;
    const std::u16string_view name = TrimView(aName);
    if (name.empty()) {
        return false;
    }
    // Callers such as GlyphIndexByName read GlyphIndex() from the result, so the indexes are
    // brought up to date first.
    UpdateIndexes();
    if (fFastGlyphNameSearchCount > 0) {
        aGlyph = fGlyphNameSearcher2->First(name);
        return aGlyph != nullptr;
    }
    // Without a dictionary every lookup walks the font, so callers with many names open a fast
    // search period first. The walk compares exactly and returns the lowest index that matches.
    for (TGlyphContainer* glyph : *this) {
        if (glyph != aCurrentGlyph && glyph->fName == name) {
            aGlyph = glyph;
            return true;
        }
    }
    return false;
}

bool TFontContainer::GlyphByName(const std::u16string& aName, TGlyphContainer*& aGlyph) {
    return GlyphByNameEx(aName, nullptr, aGlyph);
}

int32_t TFontContainer::GlyphIndexByName(const std::u16string& aName) {
    TGlyphContainer* glyph = nullptr;
    return GlyphByName(aName, glyph) ? glyph->GlyphIndex() : -1;
}

bool TFontContainer::GlyphByCodepoint(int64_t aCodePoint, TGlyphContainer*& aGlyph) {
    aGlyph = nullptr;
    UpdateIndexes();
    int32_t index = 0;
    // An entry in the character map that has no glyph counts as not found.
    if (fCharacters->Find(aCodePoint, index)) {
        aGlyph = fCharacters->Items(index)->fGlyph;
    }
    return aGlyph != nullptr;
}

int32_t TFontContainer::GlyphIndexByCodepoint(int64_t aCodepoint) {
    TGlyphContainer* glyph = nullptr;
    return GlyphByCodepoint(aCodepoint, glyph) ? glyph->GlyphIndex() : -1;
}

// Resolves a text to a glyph, trying a glyph name of this font first and then reading the text as
// a character. Each later reading is tried only while no code point has been found, so the order
// decides what an ambiguous text means.
bool TFontContainer::GlyphFromDefinition(const std::u16string& aText, TGlyphContainer*& aGlyph) {
    aGlyph = nullptr;
    const std::u16string text = Trim(aText);
    if (text.empty()) {
        return false;
    }
    if (GlyphByName(text, aGlyph)) {
        return true;
    }
    int32_t codepoint = GlyphNameToCodePoint(text);
    if (codepoint < 0) {
        codepoint = GetCodePointOfGlyphName(text);
    }
    if (codepoint < 0) {
        // A plain number is a decimal code point: "65" finds the glyph of U+0041, unless a glyph
        // bears that name or an earlier reading knows it.
        codepoint = StrToIntDef(text, -1);
    }
    if (codepoint < 0) {
        codepoint = HexDigitsAfterPrefix(text, u"uni", 4, 4);
    }
    if (codepoint < 0) {
        // The "u" form also reaches beyond the first plane: "u1F600" gives 0x1F600.
        codepoint = HexDigitsAfterPrefix(text, u"u", 4, 6);
    }
    // Rejects the -1 of a failed reading, surrogates and anything above 0x10FFFF.
    if (IsUnicodeScalarValue(codepoint)) {
        GlyphByCodepoint(codepoint, aGlyph);
    }
    return aGlyph != nullptr;
}

bool TFontContainer::HasDependancy(int32_t GlyphIndex) {
    // UsesGlyph is asked by index, so the indexes must be current before the walk.
    UpdateIndexes();
    for (const TGlyphContainer* glyph : *this) {
        if (glyph->Layers()->UsesGlyph(GlyphIndex)) {
            return true;
        }
    }
    return false;
}

} // namespace qm
