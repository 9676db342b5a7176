// Contour keys, recent-contour caches and point boxes.
//
// Several costly answers about a contour (its direction, its outline cut into segments, its points
// prepared for location tests) are asked for again and again about the same few contours. Each is kept
// in a small per-thread ring cache keyed by what the answer reads: the curve kind and every point's
// coordinates bit for bit (so -0 and +0 differ, and a NaN matches only the same NaN) and on-curve state,
// plus whichever of the closing, the point flags, the virtual state and the very contour object the
// answer depends on. A cached answer is reused only while all of these are unchanged, so it is exactly
// what a fresh one would be.
#pragma once

#include "fontdata/records/font_data_types.h"
#include "geometry/outline_contours.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace qm {

// What a contour key compares besides the curve kind and every compared point's coordinates and
// on-curve state; combined as a bit mask.
enum TContourKeyField : unsigned {
    ckfClosed = 1,         // whether the contour is closed
    ckfFlags = 2,          // every point's flags
    ckfVirtual = 4,        // whether each point is virtual
    ckfRealPointsOnly = 8, // virtual points are left out of the key altogether
    ckfSameObject = 16,    // only the very contour object the key was taken from matches
};

// The bit pattern of a coordinate.
inline uint64_t ContourKeyBits(double aValue) {
    uint64_t bits = 0;
    std::memcpy(&bits, &aValue, sizeof bits);
    return bits;
}

// A point as a contour key holds it.
struct TContourKeyPoint {
    uint64_t X = 0;
    uint64_t Y = 0;
    TTrueTypePointFlags Flags;
    bool OnCurve = false;
    bool Virtual = false;
};

// The key of one contour (TContour or TContourMSI) under the fields of aFields. A key that was never
// assigned matches nothing.
template <unsigned aFields> class TContourKey {
public:
    // A quick summary of what the key compares, so that most keys that differ are told apart without
    // reading their points; the object's address for keys of the same object, so that keys of other
    // objects are told apart by it at once.
    template <class TContourType> static uint64_t HashOf(const TContourType& aContour) {
        if constexpr ((aFields & ckfSameObject) != 0) {
            return static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(&aContour));
        } else {
            uint64_t hash = Mix(1469598103934665603ULL, static_cast<uint64_t>(aContour.BezierCurve()));
            if constexpr ((aFields & ckfClosed) != 0) {
                hash = Mix(hash, aContour.Closed() ? 1 : 0);
            }
            for (const auto* point : aContour) {
                if ((aFields & ckfRealPointsOnly) != 0 && point->IsVirtual()) {
                    continue;
                }
                // The point's fields are folded into one value first, apart from the running hash, so
                // that only one step per point waits for the one before.
                hash = Mix(hash, ContourKeyBits(point->Coordinate.X) * 0x9e3779b97f4a7c15ULL ^
                                     (ContourKeyBits(point->Coordinate.Y) + (point->OnCurve ? 1 : 0)) *
                                         0xc2b2ae3d27d4eb4fULL);
            }
            return hash;
        }
    }

    // Takes the key of aContour, whose hash (HashOf) is aHash.
    template <class TContourType> void Assign(const TContourType& aContour, uint64_t aHash) {
        fAssigned = true;
        fSource = &aContour;
        fHash = aHash;
        fKind = aContour.BezierCurve();
        if constexpr ((aFields & ckfClosed) != 0) {
            fClosed = aContour.Closed();
        }
        fPoints.clear();
        fPoints.reserve(static_cast<std::size_t>(aContour.Count()));
        for (const auto* point : aContour) {
            if ((aFields & ckfRealPointsOnly) != 0 && point->IsVirtual()) {
                continue;
            }
            TContourKeyPoint k;
            k.X = ContourKeyBits(point->Coordinate.X);
            k.Y = ContourKeyBits(point->Coordinate.Y);
            if constexpr ((aFields & ckfFlags) != 0) {
                k.Flags = point->Flags;
            }
            k.OnCurve = point->OnCurve;
            if constexpr ((aFields & ckfVirtual) != 0) {
                k.Virtual = point->IsVirtual();
            }
            fPoints.push_back(k);
        }
    }

    // True when aContour, whose hash (HashOf) is aHash, has this key. Reads the contour in place.
    template <class TContourType> bool Matches(const TContourType& aContour, uint64_t aHash) const {
        if (!fAssigned || fHash != aHash || fKind != aContour.BezierCurve()) {
            return false;
        }
        if constexpr ((aFields & ckfSameObject) != 0) {
            if (fSource != static_cast<const void*>(&aContour)) {
                return false;
            }
        }
        if constexpr ((aFields & ckfClosed) != 0) {
            if (fClosed != aContour.Closed()) {
                return false;
            }
        }
        if constexpr ((aFields & ckfRealPointsOnly) == 0) {
            if (fPoints.size() != static_cast<std::size_t>(aContour.Count())) {
                return false;
            }
        }
        std::size_t k = 0;
        for (const auto* point : aContour) {
            if ((aFields & ckfRealPointsOnly) != 0 && point->IsVirtual()) {
                continue;
            }
            if (k == fPoints.size()) {
                return false;
            }
            const TContourKeyPoint& was = fPoints[k++];
            if (was.X != ContourKeyBits(point->Coordinate.X) ||
                was.Y != ContourKeyBits(point->Coordinate.Y) || was.OnCurve != point->OnCurve) {
                return false;
            }
            if constexpr ((aFields & ckfFlags) != 0) {
                if (!(was.Flags == point->Flags)) {
                    return false;
                }
            }
            if constexpr ((aFields & ckfVirtual) != 0) {
                if (was.Virtual != point->IsVirtual()) {
                    return false;
                }
            }
        }
        return k == fPoints.size();
    }

private:
    static uint64_t Mix(uint64_t aHash, uint64_t aValue) {
        return aHash ^ (aValue + 0x9e3779b97f4a7c15ULL + (aHash << 6) + (aHash >> 2));
    }

    bool fAssigned = false;
    bool fClosed = false;
    const void* fSource = nullptr;
    uint64_t fHash = 0;
    TBezierCurve fKind = TBezierCurve::bcQuadraticTTF;
    std::vector<TContourKeyPoint> fPoints;
};

// The aSize answers taken most recently, each under its contour's key; a new answer replaces the
// oldest. Meant to be held thread_local, one per kind of answer.
template <unsigned aFields, class TValue, std::size_t aSize> class TRecentContourCache {
public:
    // The answer kept for aContour, or nullptr.
    template <class TContourType> TValue* Find(const TContourType& aContour) {
        const uint64_t hash = TContourKey<aFields>::HashOf(aContour);
        for (std::size_t e = 0; e < fUsed; ++e) {
            if (fEntries[e].Key.Matches(aContour, hash)) {
                return &fEntries[e].Value;
            }
        }
        return nullptr;
    }

    // The place for aContour's answer: the oldest entry, now under aContour's key, with whatever value
    // it held (the caller sets it, and may reuse what it holds, such as a vector's storage).
    template <class TContourType> TValue& Add(const TContourType& aContour) {
        TEntry& entry = fEntries[fNext];
        entry.Key.Assign(aContour, TContourKey<aFields>::HashOf(aContour));
        fNext = (fNext + 1) % aSize;
        if (fUsed < aSize) {
            ++fUsed;
        }
        return entry.Value;
    }

private:
    struct TEntry {
        TContourKey<aFields> Key;
        TValue Value{};
    };
    std::array<TEntry, aSize> fEntries;
    std::size_t fUsed = 0;
    std::size_t fNext = 0;
};

// Numbers for the keys of the contours asked about: contours with equal keys get one number, new keys
// the next free one (0, 1, ...). The keys are held until they would hold more than aMaxKeptPoints
// points; then all are forgotten at once (rather than kept in an order of use: the answers kept by
// number are cheap to find again compared with holding them for ever), the numbering starts again at
// 0 and Generation() grows, so that whatever was kept by number is dropped with them. Meant for answers
// kept per thread, by contour or by pair of contours.
template <unsigned aFields> class TContourKeyNumbers {
public:
    static_assert((aFields & ckfSameObject) == 0, "numbers are for contents, not for objects");

    explicit TContourKeyNumbers(std::size_t aMaxKeptPoints) : fMaxKeptPoints(aMaxKeptPoints) {}

    // Starts at 1, so that a generation of 0 can stand for "never numbered".
    uint64_t Generation() const { return fGeneration; }

    // The number of aContour's key, whose hash (TContourKey<aFields>::HashOf) is aHash.
    template <class TContourType> uint32_t NumberOf(const TContourType& aContour, uint64_t aHash) {
        std::vector<uint32_t>& candidates = fByHash[aHash];
        for (const uint32_t k : candidates) {
            if (fKeys[k].Matches(aContour, aHash)) {
                return k;
            }
        }
        const std::size_t points = static_cast<std::size_t>(aContour.Count());
        if (fPoints + points > fMaxKeptPoints && !fKeys.empty()) {
            fByHash.clear();
            fKeys.clear();
            fPoints = 0;
            ++fGeneration;
            return NumberOf(aContour, aHash);
        }
        fPoints += points;
        fKeys.emplace_back();
        fKeys.back().Assign(aContour, aHash);
        const uint32_t k = static_cast<uint32_t>(fKeys.size() - 1);
        candidates.push_back(k);
        return k;
    }

private:
    std::size_t fMaxKeptPoints;
    uint64_t fGeneration = 1;
    std::size_t fPoints = 0;
    std::unordered_map<uint64_t, std::vector<uint32_t>> fByHash;
    std::deque<TContourKey<aFields>> fKeys;
};

// The box of a list of points (each with a Coordinate) or coordinates: Low and High are the least and
// greatest y. Not Valid, and all zero, for an empty list. min/max keep the box's side when a
// comparison with NaN fails.
struct TContourPointBox {
    bool Valid = false;
    double Left = 0;
    double Right = 0;
    double Low = 0;
    double High = 0;
};

template <class TPoints> TContourPointBox ContourPointBox(const TPoints& aPoints) {
    TContourPointBox box;
    for (const auto& item : aPoints) {
        const TCoordinatePoint* p = nullptr;
        if constexpr (std::is_pointer_v<std::decay_t<decltype(item)>>) {
            p = &item->Coordinate;
        } else {
            p = &item;
        }
        if (!box.Valid) {
            box = {true, p->X, p->X, p->Y, p->Y};
            continue;
        }
        box.Left = std::min(box.Left, p->X);
        box.Right = std::max(box.Right, p->X);
        box.Low = std::min(box.Low, p->Y);
        box.High = std::max(box.High, p->Y);
    }
    return box;
}

} // namespace qm
