#pragma once
// TOTGPOSAnchor: one attachment point of OpenType positioning (mark-to-base, mark-to-ligature,
// mark-to-mark, cursive entry and exit) in whole font units, with the state that composite
// auto-attachment and the layout lookups keep on it. TOTGPOSAnchorList: the anchors of one anchor set in
// one master, one slot per ligature component (slot 0 is the only anchor of an ordinary glyph). A slot may
// hold a NULL anchor so that component indexes stay stable.
//
// Coordinates are int16. Every value that enters them (a move, a transformation, a stored single) is
// rounded to nearest with ties to even and saturated to -32768 ... 32767: keeping only the low 16 bits
// would turn 40000 into -25536 and throw the anchor across the glyph.
//
// Stream forms (the QM14 form is the only one written; the others are read from older projects):
// - OpenType Anchor table (big-endian): uint16 anchorFormat, int16 xCoordinate, int16 yCoordinate, and for
//   format 2 a uint16 anchorPoint that is skipped; SaveToStream writes format 1.
// - legacy project form: a NULL byte, then the OpenType form.
// - QM14 form (little-endian): a NULL byte (0 or 1), x and y as 32-bit IEEE singles.

#include "fontdata/kinds/state_flags.h"
#include "geometry/point_blocks.h"
#include "rtl/geometry_types.h"
#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TStream;
struct TCM;

// Rounds to nearest (ties to even) and saturates to int16; NaN gives 0.
int16_t RoundToAnchorCoord(double aValue);
// Reads the int32 count of one of the anchor stream forms and raises FontException, before anything
// is allocated, for a negative count or one whose records (each at least aSmallestRecord bytes) cannot
// fit the bytes left; aWhat names the count in the message.
int32_t ReadAnchorRecordCount(TStream& aStream, int64_t aSmallestRecord, const char16_t* aWhat);

class TOTGPOSAnchor {
public:
    TOTGPOSAnchor() = default;
    TOTGPOSAnchor(const TOTGPOSAnchor&) = delete;
    TOTGPOSAnchor& operator=(const TOTGPOSAnchor&) = delete;

    // A font's mark subtables make and free anchors by the ten thousand, a few bytes each: they take
    // the per-thread block storage of the outline points rather than one heap request each.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    bool Locked() const { return fFlags.Contains(TAnchorFlag::afLocked); }
    bool UsedBy() const { return fFlags.Contains(TAnchorFlag::afUsedBy); }
    bool AutoAttach() const { return fFlags.Contains(TAnchorFlag::afInherited); }

    // Copies the NULL state and the coordinates; the flags and the reference count stay.
    void Assign(const TOTGPOSAnchor& aSource);
    // A NULL anchor matches only a NULL anchor; otherwise both are not NULL with equal coordinates.
    bool Matches(const TOTGPOSAnchor* aOther) const;
    bool SameCoord(int16_t aXCoord, int16_t aYCoord) const;
    // Unless locked: each coordinate rounded (ties to even) and saturated.
    void Move(double aDiffX, double aDiffY);
    void Move(TPoint aDiff);
    TPoint Diff(const TOTGPOSAnchor& aAnchor) const;
    // Unless locked, and (with aInheritedOnly) only when inherited: x' = m0 x + m1 y + m2,
    // y' = m3 x + m4 y + m5, rounded and saturated. NULL anchors are transformed too.
    void TransMatrix(const TCM& aMatrix, bool aInheritedOnly);
    void Lock(bool aLock);
    void AutoAttached() { fFlags.Include(TAnchorFlag::afInherited); }
    void UsedByOther() { fFlags.Include(TAnchorFlag::afUsedBy); }
    bool WasInherited() const { return fFlags.Contains(TAnchorFlag::afWasInherited); }
    // {afWasInherited} when the anchor was inherited, else no flag at all.
    void ClearInternalFlags();
    void Ref() { ++fRefCount; }
    void ClearReferences() { fRefCount = 0; }

    // The OpenType Anchor table: formats 1 to 3 read their three fields, format 2 also skips its
    // anchorPoint (format 3's device offsets are not followed).
    void LoadFromStreamInternal(TStream& aStream);
    // A NULL byte, then the OpenType form.
    void LoadFromStreamProject(TStream& aStream);
    // Format 1.
    void SaveToStream(TStream& aStream) const;
    // A NaN or infinite single reads as 0 with a warning.
    void LoadFromStreamQM14(TStream& aStream);
    void SaveToStreamQM14(TStream& aStream) const;

    bool fIsNULL = false;
    int16_t fXCoord = 0;
    int16_t fYCoord = 0;
    TAnchorFlags fFlags;
    int32_t fRefCount = 0;
};

// Assigned and not NULL.
bool IsAnchorValid(const TOTGPOSAnchor* aAnchor);

class TOTGPOSAnchorList : public TObjectList<TOTGPOSAnchor> {
public:
    TOTGPOSAnchorList() = default;

    // aAnchor := the slot's anchor (also a NULL one) inside the list, else nullptr; true when valid.
    bool ValidAnchor(int32_t aIndex, TOTGPOSAnchor*& aAnchor) const;
    bool ValidAnchor(int32_t aIndex) const;
    // The slot's anchor, NULL or not; nullptr outside the list.
    TOTGPOSAnchor* FindAnchor(int32_t aIndex) const;
    // Pads with NULL anchors up to the slot, then makes the slot's anchor valid. A negative index raises
    // the list's range error.
    TOTGPOSAnchor* ForceAnchor(int32_t aIndex);
    // The slot's anchor becomes NULL; the slot stays.
    void DeleteAnchor(int32_t aIndex);
    // Drops the NULL anchors behind the last valid one; inner NULL slots stay.
    void Compact();
    bool ContainsExistingAnchors() const;
    bool Matches(const TOTGPOSAnchorList& aOther) const;
    void ReferenceAnchor(int32_t aComponentIndex);
    // Every anchor marked afWasInherited becomes NULL.
    void RemoveInheritedAnchors();
    void LockAnchors(bool aLock);
    void ClearInternalFlags();
    void ClearReferences();
    void TransMatrix(const TCM& aMatrix, bool aInheritedOnly);
    // Copies of the source's slots, NULL slots included.
    void Assign(const TOTGPOSAnchorList& aSource);

    // int32 count, then the anchors in the legacy project form; the list is emptied first.
    void LoadFromStream(TStream& aStream);
    // Exactly one anchor in the OpenType form, appended.
    void LoadFromStreamLegacyV1(TStream& aStream);
    // int32 count, then OpenType anchors; the list is emptied first.
    void LoadFromStreamLegacyV2(TStream& aStream);
    // int32 count, then QM14 anchors, appended to what the list holds.
    void LoadFromStreamQM14(TStream& aStream);
    void SaveToStreamQM14(TStream& aStream) const;
};

} // namespace qm
