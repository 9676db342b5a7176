#pragma once
// TUnicodeOMPL: the OpenType Mirroring Pairs List, the mirror of a character in a right-to-left run.
// The list is sorted by code point when it is loaded, never on a look-up, so concurrent look-ups (binary
// searches) need no lock.
#include "fontdata/unicode/code_point_flags.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <cstdint>

namespace qm {

class TOMPLPair {
public:
    uint32_t UnicodeValue = 0;
    uint32_t Mirror = 0;
};

class TUnicodeOMPL : public TObjectList<TOMPLPair> {
public:
    // Replaces the pairs by the lines of the stream (UTF-8: "0028; 0029 # LEFT PARENTHESIS"); lines
    // that do not parse are skipped. The list is sorted by code point afterwards.
    void LoadFromStream(TStream& stream);
    bool Exists(uint32_t codePoint, uint32_t& mirror) const;
    // False when Exists would answer False, told without a search. Pairs added count at once; pairs
    // removed, and pairs whose code point is changed in place, only from the next load.
    bool MayExist(uint32_t codePoint) const { return fCodePoints.Has(codePoint, 1); }

    bool fSortedByCodepoint = false;

protected:
    // A pair added from outside a load ends the sorted state; look-ups then search linearly.
    void Notify(TOMPLPair* const& item, TCollectionNotification action) override;

private:
    bool fLoading = false;
    // Bit 1: a pair's code point.
    TCodePointFlags fCodePoints;
};

} // namespace qm
