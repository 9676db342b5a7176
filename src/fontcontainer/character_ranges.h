#pragma once
// How well a font covers a stretch of code points: the counts of its defined and undefined characters
// there (TCharRangeInfo), and the list of those characters (TCharacterRange) that the overview's Unicode
// block entries show.

#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TCharacterContainer;

struct TCharRangeInfo {
    int32_t CountDefined = 0;
    int32_t CountUndefined = 0;
};

// The characters of a range; it does not own them.
class TCharacterRange : public TList<TCharacterContainer*> {};

} // namespace qm
