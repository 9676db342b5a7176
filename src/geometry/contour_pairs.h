#pragma once
// How the contours of one outline relate to each other: one lies inside another, or two cross. The
// contour list and the glyph outline model record these relations to order contours for SVG output and
// to decide, per contour, whether it should run as an outer contour or as a hole.
//
// A pair refers to its two contours without owning them; contours are compared by identity (the same
// object), never by shape.

#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TContour;

enum class TContourMatch : uint8_t {
    // The contours do not cross and fContour1 lies inside fContour2.
    cmInside,
    // The contours cross; fContour1 runs as an outer contour and fContour2 as a hole, so the directions
    // say which encloses which.
    cmThroughDir,
    // The contours cross and both run as outer contours; recorded in both orders.
    cmThroughMaybe,
    // A cmThroughMaybe relation that FixCertains confirmed.
    cmThroughFine,
};

class TContourPair {
public:
    TContourPair(TContour* aContour1, TContour* aContour2, TContourMatch aContourMatch);

    // Pairs so marked are deleted by TContourPairs::RemoveMarked.
    void MarkForRemoval() { fMarkedForRemoval = true; }

    TContour* fContour1;
    TContour* fContour2;
    TContourMatch fContourMatch;
    bool fMarkedForRemoval = false;
};

struct TContourPairCount {
    int32_t CountSure = 0;
    int32_t CountMaybe = 0;
};

// Owns its pairs, never the contours.
class TContourPairs : public TObjectList<TContourPair> {
public:
    void AddPair(TContour* aContour1, TContour* aContour2, TContourMatch aContourMatch);
    // Some pair, marked ones included until they are removed, has aContour as its second contour.
    bool SecondContains(const TContour* aContour) const;
    void MarkForRemovalFirstContains(const TContour* aContour);
    void RemoveMarked();
    // Over the pairs whose first contour is aContour: CountMaybe counts the cmThroughMaybe ones,
    // CountSure all others.
    TContourPairCount CountAsContour1(const TContour* aContour) const;
    // With no cmInside pair in the list, every cmThroughDir pair becomes cmThroughMaybe. Otherwise the
    // cmThroughDir pairs stay, and for a cmThroughDir pair (A, B) and a cmInside pair (B, C), every
    // cmThroughMaybe pair (A, C) becomes cmThroughFine. Pairs are never added or removed.
    void FixCertains();
};

} // namespace qm
