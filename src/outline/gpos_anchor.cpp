/*
 * Keeps glyph attachment points as int16 coordinates and moves, transforms, compares, loads and
 * saves them singly or as indexed lists. Computed coordinates and stored singles pass through
 * RoundToAnchorCoord, while OpenType fields are taken as they are. List loaders that read a count
 * have it checked by ReadAnchorRecordCount before they build anchors. Emptying a slot sets fIsNULL
 * and leaves its coordinates in place. Inheritance takes two steps: ClearInternalFlags turns
 * afInherited into afWasInherited, and RemoveInheritedAnchors then empties the slots so marked.
 */
#include "outline/gpos_anchor.h"

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"

#include <cmath>

namespace qm {

namespace {

// The OpenType Anchor table's format 1 and the one format with a field more (anchorPoint).
constexpr uint16_t kAnchorFormatCoordinates = 1;
constexpr uint16_t kAnchorFormatContourPoint = 2;

// Smallest record of each list form: QM14 (NULL byte, two singles), legacy project (NULL byte and an
// OpenType format 1 table) and OpenType (format 1).
constexpr int64_t kQM14AnchorBytes = 9;
// One NULL byte and three 16-bit fields: 1 + 3 * 2 = 7. A format 2 record is two bytes longer, so
// a count that passes the check can still run out of data later.
constexpr int64_t kProjectAnchorBytes = 7;
constexpr int64_t kOpenTypeAnchorBytes = 6;

// A stored single of another tool may be NaN or infinite: such a coordinate has no place to go.
int16_t ReadQM14Coordinate(TStream& aStream, const char16_t* aAxis) {
    // Read before the test, so a rejected value still uses up its four bytes and the next field
    // starts at the right place.
    const float value = StreamReadSingle(aStream);
    if (!std::isfinite(value)) {
        LogFontWarningFmt(u"Anchor %s coordinate is not a finite number; read as 0", {aAxis});
        return 0;
    }
    return RoundToAnchorCoord(value);
}

} // namespace

int16_t RoundToAnchorCoord(double aValue) {
    // Must come before the clamp: fmax and fmin return the other operand for a NaN, which would
    // end up as -32768 instead of 0.
    if (std::isnan(aValue)) {
        return 0;
    }
    // Clamped before rounding so that no value overflows the conversion; nearbyint rounds ties to even.
    const double clamped = std::fmin(std::fmax(aValue, -40000.0), 40000.0);
    // The limits of 40000 lie outside int16, so they do not alter the outcome: 32767.6 rounds to
    // 32768 and saturates to 32767. Ties go to even (2.5 gives 2, 3.5 gives 4) under the default
    // floating-point rounding mode, which nearbyint follows.
    return ClampToInt16(static_cast<int64_t>(std::nearbyint(clamped)));
}

int32_t ReadAnchorRecordCount(TStream& aStream, int64_t aSmallestRecord, const char16_t* aWhat) {
    const int32_t count = StreamReadInteger(aStream);
    const int64_t left = aStream.Remaining();
    // Dividing the bytes left avoids a product that might overflow. With 20 bytes left and records
    // of 9, two fit and a count of 3 raises. Remaining is taken after the count itself was read.
    if (count < 0 || count > left / aSmallestRecord) {
        RaiseFontExceptionFmt(u"Failed to read %s: %d records do not fit the %d bytes left",
                              {aWhat, count, left});
    }
    return count;
}

bool IsAnchorValid(const TOTGPOSAnchor* aAnchor) {
    return aAnchor != nullptr && !aAnchor->fIsNULL;
}

// TOTGPOSAnchor

void TOTGPOSAnchor::Assign(const TOTGPOSAnchor& aSource) {
    // The coordinates of a NULL source are copied as well, and a locked target is overwritten,
    // since the lock is not consulted here.
    fIsNULL = aSource.fIsNULL;
    fXCoord = aSource.fXCoord;
    fYCoord = aSource.fYCoord;
}

// Coordinates left in NULL anchors are ignored: NULL at (10, 20) matches NULL at (0, 0). Flags and
// reference counts play no part.
bool TOTGPOSAnchor::Matches(const TOTGPOSAnchor* aOther) const {
    if (aOther == nullptr) {
        return false;
    }
    if (fIsNULL) {
        return aOther->fIsNULL;
    }
    return !aOther->fIsNULL && fXCoord == aOther->fXCoord && fYCoord == aOther->fYCoord;
}

bool TOTGPOSAnchor::SameCoord(int16_t aXCoord, int16_t aYCoord) const {
    return !fIsNULL && fXCoord == aXCoord && fYCoord == aYCoord;
}

// Each call rounds, so small moves do not add up: from 10, two moves of 0.4 stay at 10, while one
// of 0.8 gives 11.
void TOTGPOSAnchor::Move(double aDiffX, double aDiffY) {
    if (Locked()) {
        return;
    }
    fXCoord = RoundToAnchorCoord(fXCoord + aDiffX);
    fYCoord = RoundToAnchorCoord(fYCoord + aDiffY);
}

void TOTGPOSAnchor::Move(TPoint aDiff) {
    Move(static_cast<double>(aDiff.X), static_cast<double>(aDiff.Y));
}

// The vector from aAnchor to this anchor: (120, 700) against (100, 650) gives (20, 50). The
// subtraction is done in int, so opposite int16 extremes do not overflow.
TPoint TOTGPOSAnchor::Diff(const TOTGPOSAnchor& aAnchor) const {
    return {fXCoord - aAnchor.fXCoord, fYCoord - aAnchor.fYCoord};
}

void TOTGPOSAnchor::TransMatrix(const TCM& aMatrix, bool aInheritedOnly) {
    if (Locked() || (aInheritedOnly && !AutoAttach())) {
        return;
    }
    // Both old values are needed for both results. A quarter turn (m1 = -1, m3 = 1, the rest 0)
    // takes (100, 50) to (-50, 100); with x already overwritten, y would become -50.
    const double x = fXCoord;
    const double y = fYCoord;
    fXCoord = RoundToAnchorCoord(aMatrix[0] * x + aMatrix[1] * y + aMatrix[2]);
    fYCoord = RoundToAnchorCoord(aMatrix[3] * x + aMatrix[4] * y + aMatrix[5]);
}

void TOTGPOSAnchor::Lock(bool aLock) {
    if (aLock) {
        fFlags.Include(TAnchorFlag::afLocked);
    } else {
        fFlags.Exclude(TAnchorFlag::afLocked);
    }
}

void TOTGPOSAnchor::ClearInternalFlags() {
    // The lock and the used-by mark are dropped too. A second call in a row also loses
    // afWasInherited, because afInherited is gone by then, so RemoveInheritedAnchors has to run
    // between the two.
    fFlags = AutoAttach() ? TAnchorFlags{TAnchorFlag::afWasInherited} : TAnchorFlags{};
}

// Leaves fIsNULL alone, so a newly made anchor loaded this way counts as valid.
void TOTGPOSAnchor::LoadFromStreamInternal(TStream& aStream) {
    const auto format = static_cast<uint16_t>(ReadInt16BE(aStream));
    fXCoord = ReadInt16BE(aStream);
    fYCoord = ReadInt16BE(aStream);
    if (format == kAnchorFormatContourPoint) {
        ReadInt16BE(aStream); // anchorPoint
    }
}

void TOTGPOSAnchor::LoadFromStreamProject(TStream& aStream) {
    fIsNULL = StreamReadBoolean(aStream);
    LoadFromStreamInternal(aStream);
}

// This form has no place for the NULL state: a NULL anchor is written with its stored coordinates
// like any other.
void TOTGPOSAnchor::SaveToStream(TStream& aStream) const {
    WriteUInt16BE(aStream, kAnchorFormatCoordinates);
    WriteInt16BE(aStream, fXCoord);
    WriteInt16BE(aStream, fYCoord);
}

void TOTGPOSAnchor::LoadFromStreamQM14(TStream& aStream) {
    fIsNULL = StreamReadBoolean(aStream);
    fXCoord = ReadQM14Coordinate(aStream, u"x");
    fYCoord = ReadQM14Coordinate(aStream, u"y");
}

// A single holds every int16 exactly, so saving and loading gives the same coordinates back.
void TOTGPOSAnchor::SaveToStreamQM14(TStream& aStream) const {
    StreamWriteBoolean(aStream, fIsNULL);
    StreamWriteSingle(aStream, static_cast<float>(fXCoord));
    StreamWriteSingle(aStream, static_cast<float>(fYCoord));
}

// TOTGPOSAnchorList

bool TOTGPOSAnchorList::ValidAnchor(int32_t aIndex, TOTGPOSAnchor*& aAnchor) const {
    aAnchor = FindAnchor(aIndex);
    return IsAnchorValid(aAnchor);
}

bool TOTGPOSAnchorList::ValidAnchor(int32_t aIndex) const {
    return IsAnchorValid(FindAnchor(aIndex));
}

TOTGPOSAnchor* TOTGPOSAnchorList::FindAnchor(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < Count() ? Items(aIndex) : nullptr;
}

// On an empty list, index 2 creates NULL slots 0 and 1 and a valid slot 2 at (0, 0). A slot that
// was NULL already comes back with the coordinates it still holds.
TOTGPOSAnchor* TOTGPOSAnchorList::ForceAnchor(int32_t aIndex) {
    if (aIndex < 0) {
        Items(aIndex); // the list's range error
    }
    while (Count() <= aIndex) {
        auto slot = std::make_unique<TOTGPOSAnchor>();
        slot->fIsNULL = true;
        Add(std::move(slot));
    }
    TOTGPOSAnchor* anchor = Items(aIndex);
    anchor->fIsNULL = false;
    return anchor;
}

// An index outside the list is ignored.
void TOTGPOSAnchorList::DeleteAnchor(int32_t aIndex) {
    if (TOTGPOSAnchor* anchor = FindAnchor(aIndex)) {
        anchor->fIsNULL = true;
    }
}

// Valid, NULL, valid, NULL, NULL shrinks to three slots; a list of NULL anchors alone becomes
// empty. Deleting from the end keeps the remaining indexes unchanged.
void TOTGPOSAnchorList::Compact() {
    while (Count() > 0 && Last()->fIsNULL) {
        Delete(Count() - 1);
    }
}

bool TOTGPOSAnchorList::ContainsExistingAnchors() const {
    for (const TOTGPOSAnchor* anchor : *this) {
        if (IsAnchorValid(anchor)) {
            return true;
        }
    }
    return false;
}

bool TOTGPOSAnchorList::Matches(const TOTGPOSAnchorList& aOther) const {
    // Trailing NULL slots count, so a list with one extra NULL slot differs until it is compacted.
    if (Count() != aOther.Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (!Items(i)->Matches(aOther.Items(i))) {
            return false;
        }
    }
    return true;
}

void TOTGPOSAnchorList::ReferenceAnchor(int32_t aComponentIndex) {
    TOTGPOSAnchor* anchor = nullptr;
    if (ValidAnchor(aComponentIndex, anchor)) {
        anchor->Ref();
    }
}

// Tests afWasInherited, not afInherited: an anchor newly marked by AutoAttached is affected once
// ClearInternalFlags has run.
void TOTGPOSAnchorList::RemoveInheritedAnchors() {
    for (TOTGPOSAnchor* anchor : *this) {
        if (anchor->WasInherited()) {
            anchor->fIsNULL = true;
        }
    }
}

void TOTGPOSAnchorList::LockAnchors(bool aLock) {
    for (TOTGPOSAnchor* anchor : *this) {
        anchor->Lock(aLock);
    }
}

void TOTGPOSAnchorList::ClearInternalFlags() {
    for (TOTGPOSAnchor* anchor : *this) {
        anchor->ClearInternalFlags();
    }
}

void TOTGPOSAnchorList::ClearReferences() {
    for (TOTGPOSAnchor* anchor : *this) {
        anchor->ClearReferences();
    }
}

void TOTGPOSAnchorList::TransMatrix(const TCM& aMatrix, bool aInheritedOnly) {
    for (TOTGPOSAnchor* anchor : *this) {
        anchor->TransMatrix(aMatrix, aInheritedOnly);
    }
}

void TOTGPOSAnchorList::Assign(const TOTGPOSAnchorList& aSource) {
    // Clear would otherwise empty the source before it is copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    SetCapacity(aSource.Count());
    for (const TOTGPOSAnchor* source : aSource) {
        // The copies start with no flags and a zero reference count, as the anchor's Assign does
        // not carry these over.
        auto copy = std::make_unique<TOTGPOSAnchor>();
        copy->Assign(*source);
        Add(std::move(copy));
    }
}

void TOTGPOSAnchorList::LoadFromStream(TStream& aStream) {
    // Emptied before the count is checked, so a rejected count leaves an empty list, not the old
    // one.
    Clear();
    const int32_t count = ReadAnchorRecordCount(aStream, kProjectAnchorBytes, u"project anchor list");
    for (int32_t i = 0; i < count; ++i) {
        auto anchor = std::make_unique<TOTGPOSAnchor>();
        anchor->LoadFromStreamProject(aStream);
        Add(std::move(anchor));
    }
}

// Does not clear the list, which lets the V2 loader call it once per record.
void TOTGPOSAnchorList::LoadFromStreamLegacyV1(TStream& aStream) {
    auto anchor = std::make_unique<TOTGPOSAnchor>();
    anchor->LoadFromStreamInternal(aStream);
    Add(std::move(anchor));
}

void TOTGPOSAnchorList::LoadFromStreamLegacyV2(TStream& aStream) {
    Clear();
    const int32_t count = ReadAnchorRecordCount(aStream, kOpenTypeAnchorBytes, u"legacy anchor list");
    for (int32_t i = 0; i < count; ++i) {
        LoadFromStreamLegacyV1(aStream);
    }
}

void TOTGPOSAnchorList::LoadFromStreamQM14(TStream& aStream) {
    const int32_t count = ReadAnchorRecordCount(aStream, kQM14AnchorBytes, u"anchor list");
    // Room is for old and new anchors together: 3 held and 2 read make 5. The count has passed its
    // check by now, so a damaged one cannot ask for a huge capacity.
    SetCapacity(Count() + count);
    for (int32_t i = 0; i < count; ++i) {
        auto anchor = std::make_unique<TOTGPOSAnchor>();
        anchor->LoadFromStreamQM14(aStream);
        Add(std::move(anchor));
    }
}

// NULL slots are written too, so component indexes survive a reload. Flags and reference counts
// are not stored.
void TOTGPOSAnchorList::SaveToStreamQM14(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TOTGPOSAnchor* anchor : *this) {
        anchor->SaveToStreamQM14(aStream);
    }
}

} // namespace qm
