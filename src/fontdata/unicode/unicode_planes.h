#pragma once
// TUnicodePlanes: the seventeen Unicode planes as far as the block list has blocks in them, each spanning
// the lowest start and the highest end of its blocks. Rebuilt from the blocks at start-up and only read
// afterwards.

#include "rtl/lists.h"

#include <cstdint>
#include <string>

namespace qm {

class TUnicodeBlocks;

class TUnicodePlane {
public:
    int32_t Plane = 0;
    int32_t StartCode = 0;
    int32_t EndCode = 0;
    std::u16string PlaneName;
};

class TUnicodePlanes {
public:
    TUnicodePlanes() = default;
    TUnicodePlanes(const TUnicodePlanes&) = delete;
    TUnicodePlanes& operator=(const TUnicodePlanes&) = delete;

    // Planes in order of first appearance among the blocks.
    void FromBlocks(const TUnicodeBlocks& blocks);

    int32_t Count() const { return fItems.Count(); }
    const TUnicodePlane& Items(int32_t index) const { return *fItems.Items(index); }
    // -1 and 65535 until the first plane is added.
    int32_t MaxPlane() const { return fMaxPlane; }
    int32_t MinPlane() const { return fMinPlane; }

    // The index of the (last) record of that plane number; -1 when none.
    int32_t GetPlaneIndex(int32_t plane) const;
    bool PlaneExists(int32_t plane) const { return GetPlaneIndex(plane) >= 0; }
    // "Basic Multilingual Plane" and the other names of the standard; "Plane 3" for planes without one.
    static std::u16string GetPlaneName(int32_t codePoint);

private:
    TObjectList<TUnicodePlane> fItems;
    int32_t fMaxPlane = -1;
    int32_t fMinPlane = 65535;
};

// Set once at start-up by the global font-data module, read afterwards from any thread.
extern TUnicodePlanes* GlobalUnicodePlanes;

} // namespace qm
