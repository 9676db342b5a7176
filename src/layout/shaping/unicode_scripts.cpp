/*
 * Turns lines of the form "codes ; name # remark" into code point ranges, each with a display name
 * and a script tag, and answers which range holds a code point. Both loaders end in LoadFromLines,
 * which replaces the held ranges, adds each script tag to fScripts once and sorts by start code.
 * Lookups are binary searches that rely on that order, so a range added later must be followed by
 * a sort. The content serial is renewed whenever the list changes.
 */
#include "layout/shaping/unicode_scripts.h"

#include "rtl/files.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>
#include <memory>

namespace qm {

namespace {

std::u16string ScriptDisplayName(std::u16string_view name) {
    if (name == u"Phags_Pa") {
        return u"Phags-Pa";
    }
    return StringReplaceAll(name, u"_", u" ");
}

// "0041..005A" or "00AA"; false when the text is neither.
bool ParseCodePointRange(std::u16string_view text, int32_t& startCode, int32_t& endCode) {
    size_t dots = text.find(u"..");
    if (dots == std::u16string_view::npos) {
        // The "$" prefix makes TryStrToInt read hexadecimal: "00AA" gives 170 as both start and
        // end.
        if (!TryStrToInt(u"$" + std::u16string(text), startCode)) {
            return false;
        }
        endCode = startCode;
        return true;
    }
    return TryStrToInt(u"$" + std::u16string(text.substr(0, dots)), startCode) &&
           TryStrToInt(u"$" + std::u16string(text.substr(dots + 2)), endCode);
}

} // namespace

void TUnicodeScripts::LoadFromFile(const std::u16string& fileName) {
    TStringList lines;
    // A file that does not exist leaves the list empty, the same as loading no lines.
    if (FileExists(fileName)) {
        lines.LoadFromFile(fileName);
    }
    LoadFromLines(lines);
}

void TUnicodeScripts::LoadFromStream(TStream& stream) {
    TStringList lines;
    lines.LoadFromStream(stream);
    LoadFromLines(lines);
}

void TUnicodeScripts::LoadFromLines(const TStringList& lines) {
    Clear();
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::u16string& line = lines[i];
        size_t semicolon = line.find(u';');
        if (semicolon == std::u16string::npos) {
            continue;
        }
        std::u16string codes = Trim(std::u16string_view(line).substr(0, semicolon));
        // Catches remark lines that happen to contain a semicolon.
        if (codes.empty() || codes[0] == u'#') {
            continue;
        }
        int32_t startCode = 0;
        int32_t endCode = 0;
        if (!ParseCodePointRange(codes, startCode, endCode) || startCode < 0 || endCode < startCode) {
            continue;
        }
        std::u16string_view rest = std::u16string_view(line).substr(semicolon + 1);
        // Without a '#', find gives npos and substr takes the whole rest; " Latin # L&" gives
        // "Latin".
        std::u16string name = Trim(rest.substr(0, rest.find(u'#')));
        auto script = std::make_unique<TUnicodeScript>();
        script->StartCode = startCode;
        script->EndCode = endCode;
        script->Name = ScriptDisplayName(name);
        // The tag is looked up by the name as read, underscores included, not by the display name.
        script->Script = TOpenTypeScriptTag(ScriptCodeFromPropertyName(name));
        fScripts.AddUnique(script->Script);
        Add(std::move(script));
    }
    // GetScriptBlock needs ascending start codes, whatever the order of the lines.
    StableSort([](TUnicodeScript* const& a, TUnicodeScript* const& b) {
        return a->StartCode < b->StartCode ? -1 : (a->StartCode > b->StartCode ? 1 : 0);
    });
    // Renewed after the sort, so that the serial stands for the final order.
    fContentSerial = NextContentSerial();
}

void TUnicodeScripts::Notify(TUnicodeScript* const& item, TCollectionNotification action) {
    fContentSerial = NextContentSerial();
    TObjectList<TUnicodeScript>::Notify(item, action);
}

// Null when no range holds the code point. With 41..5A and 61..7A (hex), 5B stops the search at
// 61; the range before it ends at 5A, so the result is null. Ranges must not overlap.
const TUnicodeScript* TUnicodeScripts::GetScriptBlock(int32_t codePoint) const {
    // The last range starting at or before the code point is the only one that can hold it.
    auto it = std::upper_bound(begin(), end(), codePoint, [](int32_t value, const TUnicodeScript* range) {
        return value < range->StartCode;
    });
    if (it == begin()) {
        return nullptr;
    }
    const TUnicodeScript* range = *(it - 1);
    return codePoint <= range->EndCode ? range : nullptr;
}

TOpenTypeScriptTag TUnicodeScripts::GetScript(int32_t codePoint) const {
    const TUnicodeScript* range = GetScriptBlock(codePoint);
    return range != nullptr ? range->Script : TOpenTypeScriptTag(ScriptCodeNone);
}

bool TScriptList::Contains(TOpenTypeScriptTag script) const {
    return std::any_of(begin(), end(),
                       [script](const TUnicodeScriptItem* item) { return item->Script == script; });
}

// Tags keep the order of their first appearance; Contains scans the whole list for each call.
void TScriptList::AddUnique(TOpenTypeScriptTag script) {
    if (!Contains(script)) {
        Add(std::make_unique<TUnicodeScriptItem>(script));
    }
}

} // namespace qm
