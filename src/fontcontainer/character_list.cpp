/*
 * Keeps two records of the character map in step: the entries, and on each glyph the list of code
 * points it shows. A code point normally changes through SetCodepoint, which edits both sides and
 * marks the cached tests stale until they are next asked for. Removals take entries out of the
 * list first and then detach them. Searches rely on the sorted flag, which SetCodepoint leaves
 * alone, so changing a listed entry in place must be followed by MarkUnsorted.
 */
#include "fontcontainer/character_list.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "fontdata/unicode/unicode_names.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"

#include <algorithm>
#include <climits>

namespace qm {

namespace {

// Takes out one occurrence and stops: when two entries map the same code point to this glyph, it
// is listed twice and the other entry still needs its own.
void RemoveFirstCodePointOfGlyph(TGlyphContainer* aGlyph, int64_t aCodepoint) {
    TIntegerList& codepoints = aGlyph->fCodepoints;
    for (int32_t i = 0; i < codepoints.Count(); ++i) {
        if (codepoints.Items(i) == aCodepoint) {
            codepoints.Delete(i);
            return;
        }
    }
}

void MarkGlyphPropertyChanged(TGlyphContainer* aGlyph) {
    aGlyph->DoStateChange({TGlyphContainerState::gsPropertyChanged}, {});
}

// The Unicode services take 32-bit code points; a value beyond them is as far outside Unicode as the
// largest one.
int32_t CodePointForServices(int64_t aCodepoint) {
    // Clamping comes before the narrowing: a plain cast would turn 0x100000041 into 0x41 and have
    // it judged as the letter A.
    return static_cast<int32_t>(std::clamp<int64_t>(aCodepoint, INT32_MIN, INT32_MAX));
}

// Control characters that fonts map on purpose (NUL, backspace, tab, line feed, carriage return and
// the group separator), so that a character map holding them is not reported as odd.
bool IsExpectedControlCharacter(int64_t aCodepoint) {
    switch (aCodepoint) {
    case 0x0000:
    case 0x0008:
    case 0x0009:
    case 0x000A:
    case 0x000D:
    case 0x001D:
        return true;
    default:
        return false;
    }
}

constexpr int64_t kSymbolFirstCodePoint = 0xF000;
constexpr int64_t kSymbolLastCodePoint = 0xF100;
constexpr int64_t kSymbolSpace = 0xF020;

} // namespace

TCharacterContainer::TCharacterContainer(int32_t aCodepoint, TGlyphContainer* aGlyph) : fGlyph(aGlyph) {
    if (aGlyph == nullptr) {
        RaiseError(u"A character entry needs a glyph");
    }
    aGlyph->fCodepoints.Add(aCodepoint);
    fCodepoint = aCodepoint;
    MarkGlyphPropertyChanged(aGlyph);
    fUpdateRequired = true;
}

TCharacterContainer::~TCharacterContainer() = default;

void TCharacterContainer::SetCodepoint(int64_t aValue) {
    if (aValue == fCodepoint) {
        return;
    }
    if (fCodepoint >= 0) {
        RemoveFirstCodePointOfGlyph(fGlyph, fCodepoint);
    }
    fCodepoint = aValue;
    GlyphDataChanged();
    if (aValue >= 0) {
        fGlyph->fCodepoints.Add(static_cast<int32_t>(aValue));
    }
    MarkGlyphPropertyChanged(fGlyph);
    fUpdateRequired = true;
}

// The cached answers depend on the font's encoding as well as on the code point. SetCodepoint
// marks them stale by itself, but a change of IsSymbol needs InvalidateStates. An entry whose
// glyph has no font is judged by the Unicode rules.
void TCharacterContainer::UpdateStates() {
    if (!fUpdateRequired) {
        return;
    }
    fUpdateRequired = false;
    fIsNonVisualChar = false;
    fIsInvalid = false;
    fIsUndefined = false;
    const TFontContainer* font = fGlyph->FontContainer();
    if (font != nullptr && font->IsSymbol()) {
        fIsInvalid = fCodepoint < kSymbolFirstCodePoint || fCodepoint > kSymbolLastCodePoint;
        if (!fIsInvalid) {
            fIsNonVisualChar = fCodepoint == kSymbolSpace;
        }
        return;
    }
    const int32_t cp = CodePointForServices(fCodepoint);
    fIsInvalid = IsNonCharacterCodePoint(cp);
    fIsUndefined = !IsExpectedControlCharacter(fCodepoint) && IsControlOrUnassignedCodePoint(cp);
    fIsNonVisualChar = IsInvisibleCodePoint(cp);
}

bool TCharacterContainer::IsInvalid() {
    UpdateStates();
    return fIsInvalid;
}

bool TCharacterContainer::IsUndefined() {
    UpdateStates();
    return fIsUndefined;
}

bool TCharacterContainer::IsNonVisualChar() {
    UpdateStates();
    return fIsNonVisualChar;
}

bool TCharacterContainer::MissingOutlines() {
    return !IsNonVisualChar();
}

bool TCharacterContainer::IsIncomplete() {
    // Asked before the character is looked at, so a glyph without layers is incomplete even for a
    // space.
    if (fGlyph->Layers()->Count() == 0) {
        return true;
    }
    TOutlineBase* outline = fGlyph->MainOutline();
    // Contours of its own are outlines; only without them do the members have to be walked. The overview
    // asks this of every character of the font after each edit.
    if (outline != nullptr && (outline->HasContours() || outline->HasOutlines())) {
        return false;
    }
    return !IsNonVisualChar();
}

bool TCharacterContainer::IsOvercomplete() {
    TOutlineBase* outline = fGlyph->MainOutline();
    return outline != nullptr && outline->GlyphType() != TGlyphType::gtEmpty && IsNonVisualChar();
}

// ---- TCharacterList

TCharacterList::TCharacterList(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}

TCharacterList::~TCharacterList() = default;

void TCharacterList::QuickSort() {
    // Which of several entries of one code point a search meets first may change.
    GlyphDataChanged();
    fCharacterList.Sort([](TCharacterContainer* const& a, TCharacterContainer* const& b) {
        return a->fCodepoint < b->fCodepoint ? -1 : (a->fCodepoint > b->fCodepoint ? 1 : 0);
    });
}

void TCharacterList::SortIfNeeded() {
    if (fSortedByCodepoint) {
        return;
    }
    fSortedByCodepoint = true;
    QuickSort();
}

// On a match high drops below low at once, which ends the loop at whichever equal entry was hit:
// among 0x20, 0x41, 0x41, 0x42, 0x43 a search for 0x41 probes index 2 first and returns it, though
// index 1 matches too. Searching 0x30 among 0x20, 0x41, 0x42 ends with low at 1. An empty list
// gives false and index 0.
bool TCharacterList::Find(int64_t aCodepoint, int32_t& aIndex) {
    SortIfNeeded();
    int32_t low = 0;
    int32_t high = Count() - 1;
    bool found = false;
    const std::vector<TCharacterContainer*>& items = fCharacterList.Vector();
    while (high >= low) {
        const int32_t middle = (low + high) / 2;
        const int64_t codepoint = items[static_cast<size_t>(middle)]->fCodepoint;
        if (codepoint < aCodepoint) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (codepoint == aCodepoint) {
                found = true;
                low = middle;
            }
        }
    }
    aIndex = low;
    return found;
}

int32_t TCharacterList::Add(std::unique_ptr<TCharacterContainer> aValue) {
    // Adding code points in ascending order takes this path and needs no search. The sorted flag
    // is tested first, since in an unsorted list the last entry says nothing about the largest
    // code point.
    if (!fSortedByCodepoint || (Count() > 0 && Last()->fCodepoint < aValue->fCodepoint)) {
        fCharacterList.Add(std::move(aValue));
        return Count() - 1;
    }
    int32_t index = 0;
    Find(aValue->fCodepoint, index);
    fCharacterList.Insert(index, aValue.get());
    // Ownership is given up after Insert has returned; released earlier, the entry would leak if
    // Insert raised.
    aValue.release();
    return index;
}

int32_t TCharacterList::Add(int64_t aCodepoint, int32_t aGlyphIndex) {
    TGlyphContainer* glyph = fFontContainer->Items(aGlyphIndex);
    return Add(std::make_unique<TCharacterContainer>(static_cast<int32_t>(aCodepoint), glyph));
}

void TCharacterList::Assign(const TCharacterList& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    for (int32_t i = 0; i < aSource.Count(); ++i) {
        const TCharacterContainer* entry = aSource.Items(i);
        Add(entry->fCodepoint, entry->fGlyph->GlyphIndex());
    }
}

void TCharacterList::Clear() {
    // The list is already empty when the entries are detached. Detaching writes to the glyphs, so
    // they must still exist here.
    for (std::unique_ptr<TCharacterContainer>& entry :
         fCharacterList.ExtractAll([](auto*) { return true; })) {
        entry->Detach();
    }
    fSortedByCodepoint = true;
}

void TCharacterList::Delete(int32_t aIndex) {
    // Taken out before detaching: an entry left in place with code point -1 would break the
    // ascending order Find relies on.
    std::unique_ptr<TCharacterContainer> entry = fCharacterList.ExtractItem(aIndex);
    entry->Detach();
}

std::unique_ptr<TCharacterContainer> TCharacterList::Extract(TCharacterContainer* aEntry) {
    const int32_t index = fCharacterList.IndexOf(aEntry);
    if (index < 0) {
        return nullptr;
    }
    return fCharacterList.ExtractItem(index);
}

// Removing distinct entries in any order leaves the glyphs' code-point lists the same, so one pass
// takes them all out instead of moving the list once per entry.
void TCharacterList::DeleteMarkedForDeletion() {
    auto marked =
        fCharacterList.ExtractAll([](const TCharacterContainer* entry) { return entry->fMarkedForDeletion; });
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        (*it)->Detach();
    }
}

void TCharacterList::DeleteMarkedGlyphs() {
    // Must run while the pending glyphs still exist, because both the state test and Detach reach
    // into them.
    auto marked = fCharacterList.ExtractAll([](const TCharacterContainer* entry) {
        return entry->fGlyph->fStates.Contains(TGlyphContainerState::gsDeletePending);
    });
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        (*it)->Detach();
    }
}

void TCharacterList::DeleteByGlyph(TGlyphContainer* aGlyph) {
    for (TCharacterContainer* entry : fCharacterList) {
        if (entry->fGlyph == aGlyph) {
            entry->MarkForDeletion();
            // Its code point leaves with the emptied list below, so it needs no detaching.
            entry->fCodepoint = -1;
            GlyphDataChanged();
        }
    }
    aGlyph->fCodepoints.Clear();
    // Takes out entries of other glyphs as well if they were marked earlier; those are detached
    // normally. For this glyph's entries Detach finds -1 already set and returns early, so it does
    // not mark the glyph property-changed.
    DeleteMarkedForDeletion();
}

bool TCharacterList::RemoveDuplicates() {
    SortIfNeeded();
    bool result = false;
    int64_t previous = -1;
    int32_t i = 0;
    while (i < Count()) {
        const int64_t codepoint = Items(i)->fCodepoint;
        if (codepoint == previous) {
            // i stays put because the next entry moves into this position: with 0x41, 0x41, 0x42
            // the second entry goes and index 1 then holds 0x42.
            Delete(i);
            result = true;
        } else {
            previous = codepoint;
            ++i;
        }
    }
    return result;
}

} // namespace qm
