/*
 * Keeps relations between contours as a flat list of pairs and answers questions by scanning it.
 * Removal takes two steps: MarkForRemovalFirstContains sets a flag, and RemoveMarked deletes the
 * flagged pairs, which until then still count in the queries and in FixCertains. FixCertains
 * rewrites fContourMatch in place, so CountAsContour1 can answer differently before and after it.
 */
#include "geometry/contour_pairs.h"

namespace qm {

TContourPair::TContourPair(TContour* aContour1, TContour* aContour2, TContourMatch aContourMatch)
    : fContour1(aContour1), fContour2(aContour2), fContourMatch(aContourMatch) {}

void TContourPairs::AddPair(TContour* aContour1, TContour* aContour2, TContourMatch aContourMatch) {
    Add(std::make_unique<TContourPair>(aContour1, aContour2, aContourMatch));
}

bool TContourPairs::SecondContains(const TContour* aContour) const {
    for (const TContourPair* pair : *this) {
        if (pair->fContour2 == aContour) {
            return true;
        }
    }
    return false;
}

void TContourPairs::MarkForRemovalFirstContains(const TContour* aContour) {
    for (TContourPair* pair : *this) {
        if (pair->fContour1 == aContour) {
            pair->MarkForRemoval();
        }
    }
}

void TContourPairs::RemoveMarked() {
    // Runs from the end because Delete moves the later pairs down by one; going forward, the pair
    // after a deleted one would be skipped.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->fMarkedForRemoval) {
            Delete(i);
        }
    }
}

TContourPairCount TContourPairs::CountAsContour1(const TContour* aContour) const {
    TContourPairCount result;
    for (const TContourPair* pair : *this) {
        if (pair->fContour1 != aContour) {
            continue;
        }
        if (pair->fContourMatch == TContourMatch::cmThroughMaybe) {
            ++result.CountMaybe;
        } else {
            ++result.CountSure;
        }
    }
    return result;
}

void TContourPairs::FixCertains() {
    for (TContourPair* pair : *this) {
        if (pair->fContourMatch != TContourMatch::cmThroughDir) {
            continue;
        }
        // Holds unless some cmInside pair turns up below. Of the pairs (A, B) cmThroughDir, (B, C)
        // cmInside and (A, C) cmThroughMaybe, the first stays as it is and the third becomes
        // cmThroughFine.
        TContourMatch newMatch = TContourMatch::cmThroughMaybe;
        for (const TContourPair* inside : *this) {
            if (inside->fContourMatch != TContourMatch::cmInside) {
                continue;
            }
            newMatch = TContourMatch::cmThroughDir;
            // The hole of the crossing lies inside a further contour: a crossing of the outer contour
            // with that one is confirmed.
            if (pair->fContour2 != inside->fContour1) {
                continue;
            }
            for (TContourPair* maybe : *this) {
                if (maybe->fContourMatch == TContourMatch::cmThroughMaybe &&
                    maybe->fContour1 == pair->fContour1 && maybe->fContour2 == inside->fContour2) {
                    maybe->fContourMatch = TContourMatch::cmThroughFine;
                }
            }
        }
        pair->fContourMatch = newMatch;
    }
}

} // namespace qm
