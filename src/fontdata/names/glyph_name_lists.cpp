/*
 * Keeps lists that pair code points with glyph names, and legacy names with new ones, loaded from
 * semicolon-separated text. TGlyphNames holds its entries in one list with two maps beside it,
 * from name to code point and from code point to first entry. Loading runs through ParseLines and
 * AddNameUnindexed, which append or rename; a rename leaves the name map stale until
 * RebuildIndexes runs after the batch. SortByCodepoint switches code point lookups from the map to
 * a binary search.
 */
#include "fontdata/names/glyph_name_lists.h"

#include "fontdata/records/font_vocabulary.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>
#include <vector>

namespace qm {

TGlyphNames* GlobalAdobeGlyphList = nullptr;
TGlyphNames* GlobalGlyphNames = nullptr;
TLegacyGlyphNameList* GlobalLegacyGlyphNames = nullptr;

namespace {

// Reads the lines of a file; false (and no lines) when it is missing or cannot be read.
bool ReadGlyphListFileLines(const std::u16string& fileName, const TEncoding* encoding, TStringList& lines) {
    if (!FileExists(fileName)) {
        return false;
    }
    try {
        lines.LoadFromFile(fileName, encoding);
        return true;
    } catch (const Exception&) {
        // Lines read before the failure are dropped, and the caller sees the same result as for a
        // missing file.
        lines.Clear();
        return false;
    }
}

bool ReadGlyphListStreamLines(TStream& stream, TStringList& lines) {
    try {
        lines.LoadFromStream(stream, TEncoding::UTF8());
        return true;
    } catch (const Exception&) {
        lines.Clear();
        return false;
    }
}

// Case is not folded here: SearchPartOfName passes both sides in upper case when case is to be
// ignored. An empty text is found in every name unless whole names are compared.
bool GlyphNameMatches(std::u16string_view name, std::u16string_view text, bool wholeNameOnly) {
    return wholeNameOnly ? name == text : name.find(text) != std::u16string_view::npos;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TGlyphNames

void TGlyphNames::Clear() {
    fGlyphNames.Clear();
    fCodepointOfName.clear();
    // This map holds bare pointers to entries the list owns, so it has to be emptied together with
    // the list.
    fFirstOfCodepoint.clear();
    fNameIndexOutdated = false;
}

void TGlyphNames::RebuildIndexes() {
    fCodepointOfName.clear();
    fFirstOfCodepoint.clear();
    fCodepointOfName.reserve(static_cast<size_t>(Count()));
    fFirstOfCodepoint.reserve(static_cast<size_t>(Count()));
    // emplace keeps what is there: the first entry in list order wins.
    for (TGlyphName* item : fGlyphNames) {
        fCodepointOfName.emplace(item->GlyphName, item->Codepoint);
        fFirstOfCodepoint.emplace(item->Codepoint, item);
    }
    fNameIndexOutdated = false;
}

// A rename rebuilds both maps at once, which walks the whole list; ParseLines avoids that cost per
// row by calling AddNameUnindexed and rebuilding once at the end.
void TGlyphNames::AddName(int32_t codepoint, std::u16string_view name, bool override) {
    AddNameUnindexed(codepoint, name, override);
    if (fNameIndexOutdated) {
        RebuildIndexes();
    }
}

void TGlyphNames::AddNameUnindexed(int32_t codepoint, std::u16string_view name, bool override) {
    if (override) {
        if (TGlyphName* existing = GetItemByCodepoint(codepoint)) {
            // The code point map stays valid because the same object is renamed. The name map
            // needs a rebuild: with "A" on both 0x41 and 0x391, renaming 0x41 must make "A" lead
            // to 0x391.
            existing->GlyphName = std::u16string(name);
            // Another entry may now be the first of the old name, or this one the first of the new.
            fNameIndexOutdated = true;
            return;
        }
    }
    TGlyphName* added = fGlyphNames.Items(fGlyphNames.Add(std::make_unique<TGlyphName>(codepoint, name)));
    fCodepointOfName.emplace(added->GlyphName, codepoint);
    fFirstOfCodepoint.emplace(codepoint, added);
}

TGlyphName* TGlyphNames::GetItemByCodepoint(int32_t codepoint) const {
    if (!fSortedByCodepoint) {
        const auto it = fFirstOfCodepoint.find(codepoint);
        return it != fFirstOfCodepoint.end() ? it->second : nullptr;
    }
    // Both ends are inclusive, so an empty list starts with high = -1 and skips the loop.
    int32_t low = 0;
    int32_t high = Count() - 1;
    const std::vector<TGlyphName*>& items = fGlyphNames.Vector();
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        TGlyphName* item = items[static_cast<size_t>(middle)];
        if (item->Codepoint < codepoint) {
            low = middle + 1;
        } else {
            if (item->Codepoint == codepoint) {
                return item;
            }
            high = middle - 1;
        }
    }
    return nullptr;
}

std::u16string TGlyphNames::GetGlyphName(int32_t codepoint) const {
    const TGlyphName* item = GetItemByCodepoint(codepoint);
    return item ? item->GlyphName : std::u16string();
}

std::u16string TGlyphNames::GetGlyphNameEx(int32_t codepoint) const {
    std::u16string name = GetGlyphName(codepoint);
    // An entry with an empty name is treated like a missing one. 0x41 gives "u0041" and 0x10400
    // gives "u10400"; surrogates and values above 0x10FFFF stay empty.
    if (name.empty() && IsUnicodeScalarValue(codepoint)) {
        name = Format(u"u%.4x", {codepoint});
    }
    return name;
}

int32_t TGlyphNames::GetUnicodeValueBasic(std::u16string_view name) const {
    const auto it = fCodepointOfName.find(std::u16string(name));
    return it != fCodepointOfName.end() ? it->second : -1;
}

int32_t TGlyphNames::GetUnicodeValue(std::u16string_view name) const {
    const int32_t cp = GetUnicodeValueBasic(name);
    // A listed name wins; the text is read as a code point only when the list does not have it.
    return cp != -1 ? cp : ParseCodePointText(name);
}

// Returns the first hit in list order beyond previous, not the nearest code point, so stepping
// from hit to hit relies on a list sorted by code point. A forward search starts with -1, a
// backward one with a value above the last code point. The comparison is strict, so entries
// sharing a code point count as one hit.
int32_t TGlyphNames::SearchPartOfName(std::u16string_view searchText, int32_t previous, bool matchCase,
                                      bool wholeNameOnly, bool searchBackward) const {
    const std::u16string text = matchCase ? std::u16string(searchText) : AnsiUpperCase(searchText);
    auto matches = [&](const TGlyphName* item) {
        return matchCase ? GlyphNameMatches(item->GlyphName, text, wholeNameOnly)
                         : GlyphNameMatches(AnsiUpperCase(item->GlyphName), text, wholeNameOnly);
    };
    const std::vector<TGlyphName*>& items = fGlyphNames.Vector();
    if (searchBackward) {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if ((*it)->Codepoint < previous && matches(*it)) {
                return (*it)->Codepoint;
            }
        }
    } else {
        for (const TGlyphName* item : items) {
            if (item->Codepoint > previous && matches(item)) {
                return item->Codepoint;
            }
        }
    }
    return -1;
}

void TGlyphNames::ParseLines(const TStringList& lines, bool override) {
    for (int32_t i = 0; i < lines.Count(); ++i) {
        std::u16string rest = lines[i];
        const std::u16string field1 = CutFirstPart(rest, u";");
        if (field1.empty() || field1[0] == u'#') {
            continue;
        }
        int32_t codepoint = -1;
        // The "$" marks hexadecimal: for "0041;A;LATIN CAPITAL LETTER A" the result is 65, and the
        // text after the name is ignored. A field that is not a single number skips the row.
        if (!TryStrToInt(u"$" + field1, codepoint) || codepoint < 0) {
            continue;
        }
        const std::u16string field2 = CutFirstPart(rest, u";");
        // The name is not checked, so an empty second field is stored as an empty name.
        AddNameUnindexed(codepoint, field2, override);
    }
    fSortedByCodepoint = false;
    if (fNameIndexOutdated) {
        RebuildIndexes();
    }
}

// Clearing comes first, so a missing or unreadable file leaves an empty list and raises no error.
void TGlyphNames::LoadFromFile(const std::u16string& fileName) {
    Clear();
    TStringList lines;
    if (ReadGlyphListFileLines(fileName, nullptr, lines)) {
        ParseLines(lines, false);
    }
}

void TGlyphNames::LoadFromStream(TStream& stream) {
    Clear();
    TStringList lines;
    if (ReadGlyphListStreamLines(stream, lines)) {
        ParseLines(lines, false);
    }
}

// Keeps the existing entries and lays the file's rows over them; a file that cannot be read
// changes nothing.
void TGlyphNames::OverrideFromFile(const std::u16string& fileName) {
    TStringList lines;
    if (ReadGlyphListFileLines(fileName, TEncoding::UTF8(), lines)) {
        ParseLines(lines, true);
    }
}

void TGlyphNames::SortByCodepoint() {
    if (fSortedByCodepoint) {
        return;
    }
    fGlyphNames.Sort([](TGlyphName* const& a, TGlyphName* const& b) {
        return a->Codepoint < b->Codepoint ? -1 : (a->Codepoint > b->Codepoint ? 1 : 0);
    });
    fSortedByCodepoint = true;
    // The first entry of a repeated name or code point may have moved.
    RebuildIndexes();
}

// ---------------------------------------------------------------------------------------------------
// TLegacyGlyphNameList

void TLegacyGlyphNameList::ParseLines(const TStringList& lines) {
    for (int32_t i = 0; i < lines.Count(); ++i) {
        std::u16string rest = lines[i];
        const std::u16string field1 = CutFirstPart(rest, u";");
        const std::u16string field2 = CutFirstPart(rest, u";");
        // Both names are required, so for loaded rows an empty result from GetNewGlyphName means
        // that no row matched.
        if (field1.empty() || field1[0] == u'#' || field2.empty()) {
            continue;
        }
        Add(std::make_unique<TLegacyGlyphName>(field1, field2));
    }
}

void TLegacyGlyphNameList::LoadFromFile(const std::u16string& fileName) {
    Clear();
    TStringList lines;
    if (ReadGlyphListFileLines(fileName, nullptr, lines)) {
        ParseLines(lines);
    }
}

void TLegacyGlyphNameList::LoadFromStream(TStream& stream) {
    Clear();
    TStringList lines;
    if (ReadGlyphListStreamLines(stream, lines)) {
        ParseLines(lines);
    }
}

// Scans from the front with a case-sensitive comparison; if an old name occurs twice, the first
// row wins.
std::u16string TLegacyGlyphNameList::GetNewGlyphName(std::u16string_view legacyName) const {
    for (const TLegacyGlyphName* item : *this) {
        if (item->GlyphNameOld == legacyName) {
            return item->GlyphNameNew;
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------

void LoadBuiltinAdobeGlyphList(TGlyphNames& list) {
    // The stream gets its own copy of the bytes, and LoadFromStream replaces whatever the list
    // held.
    TBytesStream stream(std::vector<uint8_t>(kBuiltinAdobeGlyphList.begin(), kBuiltinAdobeGlyphList.end()));
    list.LoadFromStream(stream);
}

void LoadBuiltinLegacyGlyphNames(TLegacyGlyphNameList& list) {
    TBytesStream stream(
        std::vector<uint8_t>(kBuiltinLegacyGlyphNames.begin(), kBuiltinLegacyGlyphNames.end()));
    list.LoadFromStream(stream);
}

} // namespace qm
