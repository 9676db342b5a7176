/*
 * Fills the vendor list from text lines held in a file, a stream or the built-in bytes, all of
 * which end up in LoadFromStream. Each usable line goes through trimming, ID padding and name
 * clean-up before AddVendor inserts it or renames the row already there. The list is unsorted
 * while rows arrive, so IndexOf scans it, and the sort comes last.
 */
#include "fontdata/names/font_vendors.h"

#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <vector>

namespace qm {

TFontVendors* GlobalFontVendors = nullptr;

namespace {

struct TBuiltinVendorRow {
    const char16_t* Id;
    const char16_t* Name;
};

// The program's own rows, applied after every load in this order.
constexpr TBuiltinVendorRow kBuiltinVendorRows[] = {
    {u"AIM ", u"Association for Insight Meditation"},
    {u"DP  ", u"Individual type designer"},
    {u"DTPS", u"DTP-Software / Made with Type-Designer"},
    {u"Zt  ", u"Zantrel / Made with Quillmoor"},
    {u"PFED", u"FontForge / Made with  FontForge"},
    {u"PYRS", u"Fontlab Ltd. / Made with FontLab"},
    {u"SFT ", u"Softy / Made with Softy"},
};

constexpr size_t kMaxVendorNameLength = 255;

// IndexOf needs this padded form: "DP" becomes "DP  " and "ABCDE" is cut to "ABCD".
std::u16string PaddedVendorId(std::u16string_view idText) {
    // The text with four blanks appended, cut to four characters.
    std::u16string id(4, u' ');
    for (size_t i = 0; i < id.size() && i < idText.size(); ++i) {
        id[i] = idText[i];
    }
    return id;
}

// At most the first kMaxVendorNameLength code units, never ending inside a surrogate pair.
std::u16string_view CutVendorName(std::u16string_view name) {
    if (name.size() <= kMaxVendorNameLength) {
        return name;
    }
    size_t length = kMaxVendorNameLength;
    // name[length] exists because the text is longer than the limit. With a surrogate pair at
    // indexes 254 and 255 the cut moves to 254 units, so the pair is dropped whole.
    if (IsHighSurrogate(name[length - 1]) && IsLowSurrogate(name[length])) {
        --length;
    }
    return name.substr(0, length);
}

std::u16string ReplaceFirstAmpersand(std::u16string_view name) {
    constexpr std::u16string_view entity = u"&amp;";
    const size_t pos = name.find(entity);
    if (pos == std::u16string_view::npos) {
        return std::u16string(name);
    }
    std::u16string result(name.substr(0, pos));
    result.push_back(u'&');
    result.append(name.substr(pos + entity.size()));
    return result;
}

} // namespace

int32_t TFontVendors::IndexOf(std::u16string_view id) const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (TheFontVendorList[i]->Id == id) {
            return i;
        }
    }
    return -1;
}

void TFontVendors::AddVendor(std::u16string_view idText, std::u16string_view name) {
    if (Trim(idText).empty()) {
        return;
    }
    const std::u16string key = PaddedVendorId(idText);
    const int32_t index = IndexOf(key);
    if (index >= 0) {
        // A later row with the same ID replaces the name and keeps its position, which is how
        // kBuiltinVendorRows win over loaded rows.
        TheFontVendorList[index]->Name = std::u16string(name);
    } else {
        TheFontVendorList.Add(std::make_unique<TFontVendor>(key, name));
    }
}

void TFontVendors::LoadFromFile(const std::u16string& fileName) {
    // Opening comes before LoadFromStream clears the list, so a failed open leaves the old rows in
    // place.
    TFileStream file(fileName, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

void TFontVendors::LoadFromStream(TStream& stream) {
    Clear();
    TStringList lines;
    lines.LoadFromStream(stream, TEncoding::UTF8());
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::u16string line = Trim(lines[i]);
        if (!line.empty() && line[0] == u';') {
            continue;
        }
        size_t separator = line.find(u'\t');
        if (separator == std::u16string::npos) {
            separator = line.find(u' ');
        }
        if (separator == std::u16string::npos) {
            continue;
        }
        const std::u16string idText = PaddedVendorId(std::u16string_view(line).substr(0, separator));
        // The cut comes first, so the limit counts the raw text, including blanks after the
        // separator and all five characters of an entity.
        const std::u16string name =
            Trim(ReplaceFirstAmpersand(CutVendorName(std::u16string_view(line).substr(separator + 1))));
        AddVendor(Trim(idText), name);
    }
    for (const TBuiltinVendorRow& row : kBuiltinVendorRows) {
        AddVendor(Trim(row.Id), row.Name);
    }
    // The order ignores case but IndexOf does not, so "abcd" and "ABCD" stay two rows.
    TheFontVendorList.Sort(
        [](TFontVendor* const& a, TFontVendor* const& b) { return CompareText(a->Id, b->Id); });
}

void LoadBuiltinFontVendors(TFontVendors& vendors) {
    TBytesStream stream(std::vector<uint8_t>(kBuiltinVendors.begin(), kBuiltinVendors.end()));
    vendors.LoadFromStream(stream);
}

} // namespace qm
