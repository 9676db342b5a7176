#pragma once
// TUnicodeScripts: the Unicode Script property as ranges of code points, read from a file in the layout
// of Scripts.txt. The global font-data module loads it once at start-up; afterwards it is only read,
// from any thread. The ranges are sorted when they are loaded, never on a look-up, so look-ups (binary
// searches) need no lock.

#include "fontdata/unicode/content_serial.h"
#include "fontdata/unicode/script_tags.h"
#include "rtl/lists.h"

#include <cstdint>
#include <string>

namespace qm {

class TStream;
class TStringList;

class TUnicodeScript {
public:
    int32_t StartCode = 0;
    int32_t EndCode = 0;
    // The script's name for display: "_" written as a blank, and "Phags_Pa" as "Phags-Pa".
    std::u16string Name;
    TOpenTypeScriptTag Script;
};

// One distinct script code of a loaded table.
class TUnicodeScriptItem {
public:
    TUnicodeScriptItem() = default;
    explicit TUnicodeScriptItem(TOpenTypeScriptTag script) : Script(script) {}
    TOpenTypeScriptTag Script;
};

// The distinct script codes of a table, in order of first occurrence; never holds a code twice.
class TScriptList : public TObjectList<TUnicodeScriptItem> {
public:
    bool Contains(TOpenTypeScriptTag script) const;
    // Appends the code unless it is there already.
    void AddUnique(TOpenTypeScriptTag script);
};

class TUnicodeScripts : public TObjectList<TUnicodeScript> {
public:
    TUnicodeScripts() = default;

    // Empties the list and reads the file when it exists (byte-order-mark detection). Lines that do not
    // parse are skipped.
    void LoadFromFile(const std::u16string& fileName);
    void LoadFromStream(TStream& stream);
    // The range that holds the code point, or nullptr.
    const TUnicodeScript* GetScriptBlock(int32_t codePoint) const;
    // The script code of the range that holds the code point; 0 (no script) when none does.
    TOpenTypeScriptTag GetScript(int32_t codePoint) const;
    // The distinct script codes met by every load so far: loading again empties the ranges but keeps
    // the codes, so a reload never repeats one.
    const TScriptList& Scripts() const { return fScripts; }
    // Renewed (NextContentSerial) by every load and every range added or removed.
    uint64_t ContentSerial() const { return fContentSerial; }

protected:
    void Notify(TUnicodeScript* const& item, TCollectionNotification action) override;

private:
    void LoadFromLines(const TStringList& lines);

    TScriptList fScripts;
    uint64_t fContentSerial = NextContentSerial();
};

} // namespace qm
