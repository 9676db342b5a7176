#pragma once
// TUnicodeArabicShapingEntries: the joining type of each character, from a file in the layout of
// ArabicShaping.txt. The list is sorted by code point when it is loaded, never on a look-up, so
// concurrent look-ups (binary searches) need no lock.
#include "fontdata/unicode/content_serial.h"
#include "fontdata/unicode/open_type_joining_types.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <cstdint>
#include <string>

namespace qm {

class TStringList;

class TZtUnicodeArabicShapingEntry {
public:
    uint32_t CodePoint = 0;
    TOpenTypeJoiningTypes JoiningType = TOpenTypeJoiningTypes::OTJTUndefined;
};

class TUnicodeArabicShapingEntries : public TObjectList<TZtUnicodeArabicShapingEntry> {
public:
    // Empties the list, then reads the file when it exists (byte-order-mark detection, else the ANSI
    // code page).
    void LoadFromFile(const std::u16string& fileName);
    void LoadFromStream(TStream& stream);
    // OTJTUndefined for a character without an entry.
    TOpenTypeJoiningTypes GetArabicShapingEntry(uint32_t codePoint) const;
    // Renewed (NextContentSerial) by every load and every entry added or removed.
    uint64_t ContentSerial() const { return fContentSerial; }

    bool fSortedByCodepoint = false;

protected:
    void Notify(TZtUnicodeArabicShapingEntry* const& item, TCollectionNotification action) override;

private:
    void LoadFromLines(const TStringList& lines);
    bool fLoading = false;
    uint64_t fContentSerial = NextContentSerial();
};

} // namespace qm
