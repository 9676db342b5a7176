#pragma once
// Glyph-name lists: code point <-> glyph name tables (TGlyphNames) and the map from legacy glyph names
// to current ones (TLegacyGlyphNameList), with the three process-wide instances.
//
// Glyph-list text ("glyphlist.dat", "glyphnamesnew.dat", the built-in Adobe Glyph List For New Fonts),
// one entry per line: hexadecimal code point without prefix or blanks ";" glyph name (untrimmed, up to
// the next ";" or the line end) [";" anything]. Lines whose first field is empty, starts with "#" or is
// no hexadecimal number are ignored.
// Legacy-name text ("glyphnameslegacy.dat"): current name ";" legacy name [";" comment]. Lines whose
// first field is empty or starts with "#", or whose legacy name is empty, are ignored.

#include "rtl/lists.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

class TStream;
class TStringList;

class TGlyphName {
public:
    TGlyphName(int32_t codepoint, std::u16string_view glyphName)
        : Codepoint(codepoint), GlyphName(glyphName) {}
    int32_t Codepoint;
    std::u16string GlyphName;
};

class TGlyphNames {
public:
    TGlyphNames() = default;
    TGlyphNames(const TGlyphNames&) = delete;
    TGlyphNames& operator=(const TGlyphNames&) = delete;
    virtual ~TGlyphNames() = default;

    void Clear();
    int32_t Count() const { return fGlyphNames.Count(); }
    // An index outside the list raises EArgumentOutOfRangeException.
    TGlyphName* GetItem(int32_t index) const { return fGlyphNames.Items(index); }
    bool SortedByCodepoint() const { return fSortedByCodepoint; }

    // With override, the name of the entry GetItemByCodepoint finds is replaced; otherwise (or when
    // there is none) a new entry is appended. The sorted flag stays as it is.
    void AddName(int32_t codepoint, std::u16string_view name, bool override);
    // Sorted: binary search; unsorted: the first entry in list order. nullptr when none.
    TGlyphName* GetItemByCodepoint(int32_t codepoint) const;
    std::u16string GetGlyphName(int32_t codepoint) const;
    // GetGlyphName, else for a Unicode scalar value "u" and at least four upper-case hexadecimal digits.
    std::u16string GetGlyphNameEx(int32_t codepoint) const;
    // The code point of the first entry named exactly so; -1 when none.
    int32_t GetUnicodeValueBasic(std::u16string_view name) const;
    // GetUnicodeValueBasic, else ParseCodePointText of the name.
    int32_t GetUnicodeValue(std::u16string_view name) const;
    // Forward: the first entry in list order whose code point is above previous and whose name contains
    // (or, whole name only, equals) the search text; backward: from the end, code point below previous.
    // Without match case both sides are compared in upper case. -1 when none.
    int32_t SearchPartOfName(std::u16string_view searchText, int32_t previous, bool matchCase,
                             bool wholeNameOnly, bool searchBackward) const;

    // Clear, then the file's lines (byte-order mark detected, else Windows-1252); a missing or unreadable
    // file leaves the list empty.
    void LoadFromFile(const std::u16string& fileName);
    // Clear, then the stream's lines as UTF-8; a read error leaves the list empty.
    void LoadFromStream(TStream& stream);
    // Keeps the list; the file's lines (UTF-8) rename existing entries or add new ones. A missing or
    // unreadable file changes nothing.
    void OverrideFromFile(const std::u16string& fileName);
    void SortByCodepoint();

private:
    void ParseLines(const TStringList& lines, bool override);
    // AddName without bringing the name index up to date when an entry was renamed.
    void AddNameUnindexed(int32_t codepoint, std::u16string_view name, bool override);
    void RebuildIndexes();

    TObjectList<TGlyphName> fGlyphNames;
    bool fSortedByCodepoint = false;
    // Hashed answers of the list-order searches, so that naming a whole font does not scan the lists
    // once per glyph: the code point of the first entry of each name, and the first entry of each code
    // point (asked only while the list is not sorted; a sorted list keeps its binary search).
    std::unordered_map<std::u16string, int32_t> fCodepointOfName;
    std::unordered_map<int32_t, TGlyphName*> fFirstOfCodepoint;
    bool fNameIndexOutdated = false;
};

class TLegacyGlyphName {
public:
    TLegacyGlyphName(std::u16string_view glyphNameNew, std::u16string_view glyphNameOld)
        : GlyphNameNew(glyphNameNew), GlyphNameOld(glyphNameOld) {}
    std::u16string GlyphNameNew;
    std::u16string GlyphNameOld;
};

class TLegacyGlyphNameList : public TObjectList<TLegacyGlyphName> {
public:
    // Clear, then the file's lines (byte-order mark detected); a missing or unreadable file leaves the
    // list empty.
    void LoadFromFile(const std::u16string& fileName);
    // Clear, then the stream's lines as UTF-8.
    void LoadFromStream(TStream& stream);
    // The current name of the first entry whose legacy name is exactly the text; empty when none.
    std::u16string GetNewGlyphName(std::u16string_view legacyName) const;

private:
    void ParseLines(const TStringList& lines);
};

// The built-in copies, compiled into the program: the Adobe Glyph List For New Fonts 1.7 and the
// legacy names, both UTF-8 with byte-order mark and CR LF.
extern const std::span<const uint8_t> kBuiltinAdobeGlyphList;
extern const std::span<const uint8_t> kBuiltinLegacyGlyphNames;
// LoadFromStream over the built-in copy.
void LoadBuiltinAdobeGlyphList(TGlyphNames& list);
void LoadBuiltinLegacyGlyphNames(TLegacyGlyphNameList& list);

// Process-wide lists, created and filled at start-up by the global font-data module and only read
// afterwards; nullptr until then (a list that is not loaded).
extern TGlyphNames* GlobalAdobeGlyphList;
extern TGlyphNames* GlobalGlyphNames;
extern TLegacyGlyphNameList* GlobalLegacyGlyphNames;

} // namespace qm
