/*
 * Reads a font's anchors from their binary block and hands them to the feature set. TAnchorManager
 * checks the version, has the old classes deleted, then loads the class list and after it the
 * entries, because an entry names its class by its place in that list. Entries only carry data
 * during a load: they are read from the stream, their anchors go into the feature set's anchor
 * lists, and the entry list is emptied. Its other methods find, remove and number entries by plain
 * scans.
 */
#include "outline/anchor_manager.h"

#include "fontcontainer/font_container.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "rtl/streams.h"

namespace qm {

namespace {

constexpr uint32_t kAnchorBlockVersion1 = 1;
constexpr uint32_t kAnchorBlockVersion2 = 2;
// Marks a version-1 record that carries a list of anchors instead of exactly one.
constexpr int32_t kAnchorListMarker = -2;
// Smallest entry records: version 1 (glyph index, one OpenType Anchor table, class reference, flags) and
// version 2 (glyph index, an empty anchor list, class reference, flags).
constexpr int64_t kSmallestEntryV1 = 18;
// Glyph index, class reference and flags are three int32 values, 12 bytes together. That leaves 4
// bytes for the empty list here, and 6 in version 1 for an Anchor table of format, x and y.
constexpr int64_t kSmallestEntryV2 = 16;

} // namespace

// TAnchorClassManagerEntry

TAnchorClassManagerEntry::TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent,
                                                   TGlyphContainer* aGlyph, bool aMark, TAnchorClass* aClass)
    : fGlyph(aGlyph), fAnchors(std::make_unique<TOTGPOSAnchorList>()), fMark(aMark), fParent(aParent),
      fClass(aClass) {}

TAnchorClassManagerEntry::TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent,
                                                   TGlyphContainer* aGlyph, bool aMark, int16_t aX,
                                                   int16_t aY, TAnchorClass* aClass)
    : TAnchorClassManagerEntry(aParent, aGlyph, aMark, aClass) {
    TOTGPOSAnchor* anchor = fAnchors->ForceAnchor(0);
    anchor->fXCoord = aX;
    anchor->fYCoord = aY;
}

// Without an anchor the entry still gets one, at (0, 0), and does not stay empty. Of a given
// anchor only the two coordinates are taken over.
TAnchorClassManagerEntry::TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent,
                                                   TGlyphContainer* aGlyph, bool aMark,
                                                   const TOTGPOSAnchor* aAnchor, TAnchorClass* aClass)
    : TAnchorClassManagerEntry(aParent, aGlyph, aMark, aAnchor != nullptr ? aAnchor->fXCoord : int16_t{0},
                               aAnchor != nullptr ? aAnchor->fYCoord : int16_t{0}, aClass) {}

TAnchorClassManagerEntry::~TAnchorClassManagerEntry() = default;

// Count() would not do here: DeleteAnchor keeps the slot, so a list can have slots and yet no
// anchor.
bool TAnchorClassManagerEntry::Empty() const {
    return !fAnchors->ContainsExistingAnchors();
}

void TAnchorClassManagerEntry::LockAnchors(bool aLock) {
    fAnchors->LockAnchors(aLock);
}

void TAnchorClassManagerEntry::RemoveInheritedAnchors() {
    // Runs backwards, so that inherited slots at the end are really removed one after another,
    // while one with a kept slot behind it is only blanked. With slots 0 to 3 and 1 and 3
    // inherited, 3 goes, 1 stays as a blank, and 2 keeps its component index.
    for (int32_t i = fAnchors->Count() - 1; i >= 0; --i) {
        if (!fAnchors->Items(i)->WasInherited()) {
            continue;
        }
        if (i == fAnchors->Count() - 1) {
            fAnchors->Delete(i);
        } else {
            fAnchors->DeleteAnchor(i);
        }
    }
}

void TAnchorClassManagerEntry::DeleteAnchor(int32_t aAnchorIndex) {
    // The slot stays so that the component indexes behind it keep their places.
    fAnchors->DeleteAnchor(aAnchorIndex);
}

void TAnchorClassManagerEntry::TakeGlyph(int32_t aGlyphIndex) {
    fGlyph = fParent->Parent()->FontContainer()->Items(aGlyphIndex);
}

void TAnchorClassManagerEntry::ReadClassAndFlags(TStream& aStream) {
    const int32_t reference = StreamReadInteger(aStream);
    if (reference < 0) {
        RaiseError(u"Failed to read anchor entry: class reference %d is negative", {reference});
    }
    TAnchorClassList* classes = fParent->Parent()->FontContainer()->FeatureSet()->AnchorClasses();
    // References follow the records of the class stream, where record 0 is the cursive class's
    // place: reference 3 is the item at position 2.
    fClass = reference == 0 ? classes->EntryExitClass() : classes->Items(reference - 1);
    fMark = (StreamReadInteger(aStream) & 1) != 0;
}

void TAnchorClassManagerEntry::LoadFromStreamQM13(TStream& aStream, uint32_t aVersion) {
    if (aVersion == kAnchorBlockVersion2) {
        LoadFromStreamQM13V2(aStream);
        return;
    }
    if (aVersion != kAnchorBlockVersion1) {
        RaiseError(u"Unsupported anchor format %.8x", {aVersion});
    }
    // This integer is either the glyph index itself or the marker, which is negative and so cannot
    // be mistaken for an index. After the marker the glyph index follows separately.
    const int32_t first = StreamReadInteger(aStream);
    if (first == kAnchorListMarker) {
        TakeGlyph(StreamReadInteger(aStream));
        fAnchors->LoadFromStreamLegacyV2(aStream);
    } else {
        TakeGlyph(first);
        fAnchors->Clear();
        fAnchors->LoadFromStreamLegacyV1(aStream);
    }
    ReadClassAndFlags(aStream);
}

void TAnchorClassManagerEntry::LoadFromStreamQM13V2(TStream& aStream) {
    TakeGlyph(StreamReadInteger(aStream));
    fAnchors->LoadFromStream(aStream);
    ReadClassAndFlags(aStream);
}

// TAnchorClassManagerEntries

TAnchorClassManagerEntries::TAnchorClassManagerEntries(TAnchorManager* aParent, bool aOwnsObjects)
    : TObjectList<TAnchorClassManagerEntry>(aOwnsObjects), fParent(aParent) {}

void TAnchorClassManagerEntries::LoadFromStreamQM13(TStream& aStream, uint32_t aVersion) {
    const int32_t count = StreamReadInteger(aStream);
    if (count > 0) {
        const int64_t smallest = aVersion == kAnchorBlockVersion1 ? kSmallestEntryV1 : kSmallestEntryV2;
        const int64_t left = aStream.Remaining();
        // Checked before a record is read: 48 bytes admit 2 records of version 1 or 3 of version
        // 2.
        if (count > left / smallest) {
            RaiseFontExceptionFmt(u"Failed to read anchor entries: %d records do not fit the %d bytes left",
                                  {count, left});
        }
        for (int32_t i = 0; i < count; ++i) {
            auto entry = std::make_unique<TAnchorClassManagerEntry>(this, nullptr, false, nullptr);
            entry->LoadFromStreamQM13(aStream, aVersion);
            Add(std::move(entry));
        }
    }
    TGlyphAnchors* anchors = fParent->FontContainer()->FeatureSet()->Anchors();
    // Starts only after all records are read, so one that raises leaves the feature set's anchors
    // unchanged.
    for (const TAnchorClassManagerEntry* entry : *this) {
        TOTGPOSAnchorList* target =
            anchors->ForceAnchors(entry->Glyph(), entry->AnchorClass(), entry->Mark(), nullptr);
        // An anchor list that already has slots is kept, so the first non-empty record for a
        // glyph, class and side wins over later ones.
        if (target->Count() == 0) {
            target->Assign(*entry->Anchors());
        }
    }
    Clear();
}

TAnchorClassManagerEntry* TAnchorClassManagerEntries::FindEntry(const TGlyphContainer* aGlyph, bool aMark,
                                                                const TAnchorClass* aClass) const {
    for (TAnchorClassManagerEntry* entry : *this) {
        if (entry->Glyph() == aGlyph && entry->Mark() == aMark && entry->AnchorClass() == aClass) {
            return entry;
        }
    }
    return nullptr;
}

void TAnchorClassManagerEntries::DeleteEntry(const TGlyphContainer* aGlyph, bool aMark,
                                             const TAnchorClass* aClass) {
    if (TAnchorClassManagerEntry* entry = FindEntry(aGlyph, aMark, aClass)) {
        Remove(entry);
    }
}

void TAnchorClassManagerEntries::DeleteClassReferences(const TAnchorClass* aClass) {
    // Runs backwards, so that a deletion does not shift entries still to be checked.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->AnchorClass() == aClass) {
            Delete(i);
        }
    }
}

void TAnchorClassManagerEntries::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SetId(i);
    }
}

void TAnchorClassManagerEntries::ClearReferences() {
    for (TAnchorClassManagerEntry* entry : *this) {
        entry->ClearReferences();
    }
}

// TAnchorManager

TAnchorManager::TAnchorManager(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fEntries(std::make_unique<TAnchorClassManagerEntries>(this, true)) {}

TAnchorManager::~TAnchorManager() = default;

void TAnchorManager::LoadFromStream(TStream& aStream) {
    const uint32_t version = StreamReadLongWord(aStream);
    // Tested before anything is deleted, so an unsupported version leaves the present classes in
    // place.
    if (version != kAnchorBlockVersion1 && version != kAnchorBlockVersion2) {
        RaiseError(u"Unsupported anchor format %.8x", {version});
    }
    TOpenTypeFeatureSet* featureSet = fFontContainer->FeatureSet();
    TAnchorClassList* classes = featureSet->AnchorClasses();
    // Lookups and anchors that still use the old classes let go of them before the classes are freed.
    while (classes->Count() > 0) {
        // The loop ends only because this call takes the class out of the list. The entry/exit
        // class is not an item and is not reached.
        featureSet->DeleteAnchorClass(classes->Last());
    }
    classes->LoadFromStreamQM13(aStream);
    fEntries->LoadFromStreamQM13(aStream, version);
}

} // namespace qm
