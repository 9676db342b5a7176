#include "fontcontainer/character_list.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"

namespace qm {

namespace {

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
    if (aValue >= 0) {
        fGlyph->fCodepoints.Add(static_cast<int32_t>(aValue));
    }
    MarkGlyphPropertyChanged(fGlyph);
    fUpdateRequired = true;
}

TCharacterList::TCharacterList(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}

TCharacterList::~TCharacterList() = default;

void TCharacterList::SortIfNeeded() {
    if (fSortedByCodepoint) {
        return;
    }
    fSortedByCodepoint = true;
    fCharacterList.Sort([](TCharacterContainer* const& a, TCharacterContainer* const& b) {
        return a->fCodepoint < b->fCodepoint ? -1 : (a->fCodepoint > b->fCodepoint ? 1 : 0);
    });
}

bool TCharacterList::Find(int64_t aCodepoint, int32_t& aIndex) {
    SortIfNeeded();
    int32_t low = 0;
    int32_t high = Count() - 1;
    bool found = false;
    while (high >= low) {
        const int32_t middle = (low + high) / 2;
        if (Items(middle)->fCodepoint < aCodepoint) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (Items(middle)->fCodepoint == aCodepoint) {
                found = true;
                low = middle;
            }
        }
    }
    aIndex = low;
    return found;
}

int32_t TCharacterList::Add(std::unique_ptr<TCharacterContainer> aValue) {
    if (!fSortedByCodepoint || (Count() > 0 && Items(Count() - 1)->fCodepoint < aValue->fCodepoint)) {
        fCharacterList.Add(std::move(aValue));
        return Count() - 1;
    }
    int32_t index = 0;
    Find(aValue->fCodepoint, index);
    fCharacterList.Insert(index, aValue.release());
    return index;
}

int32_t TCharacterList::Add(int64_t aCodepoint, int32_t aGlyphIndex) {
    TGlyphContainer* glyph = fFontContainer->Items(aGlyphIndex);
    return Add(std::make_unique<TCharacterContainer>(static_cast<int32_t>(aCodepoint), glyph));
}

void TCharacterList::Clear() {
    while (Count() > 0) {
        Delete(Count() - 1);
    }
    fSortedByCodepoint = true;
}

void TCharacterList::Delete(int32_t aIndex) {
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

void TCharacterList::DeleteMarkedForDeletion() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->fMarkedForDeletion) {
            Delete(i);
        }
    }
}

void TCharacterList::DeleteMarkedGlyphs() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->fGlyph->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            Delete(i);
        }
    }
}

void TCharacterList::DeleteByGlyph(TGlyphContainer* aGlyph) {
    for (TCharacterContainer* entry : fCharacterList) {
        if (entry->fGlyph == aGlyph) {
            entry->MarkForDeletion();
            // Its code point leaves with the emptied list below, so it needs no detaching.
            entry->fCodepoint = -1;
        }
    }
    aGlyph->fCodepoints.Clear();
    DeleteMarkedForDeletion();
}

} // namespace qm
