// One fuzz input through the glyph-name list text: the bytes as UTF-8 text (lines of names and runs),
// expanded with the Adobe glyph list as the process-wide glyph-name list.
//
// Nothing raises. The expansion holds at most 10,000 names, exactly 10,000 when it reports false, and
// every name is trimmed and not empty. Compressing the names and expanding that text again gives the
// same names in the same order, unless a name holds a comma: a run of characters can make one (!-/
// holds ","), and the text form reads every comma as a blank. Then the first 64 names become the names of the
// glyphs of a small font (made once): the run search over those glyphs finds what the search over the names
// finds, except that it finds no hexadecimal runs. A finding is any exception, a crash or hang, a broken
// round trip or two searches that disagree.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontdata/names/glyph_name_lists.h"
#include "languages/framework/glyph_range_text.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::fuzz {

namespace glyph_range_text {

constexpr int32_t kGlyphCount = 64;

struct TRangeFont {
    TRangeFont() {
        for (int32_t i = 0; i < kGlyphCount; ++i) {
            Glyphs.Add(Font.AddGlyph());
        }
    }
    TFontContainer Font;
    TGlyphContainerList Glyphs;
};

// A font costs more to make than a text to expand: one serves every input.
inline TRangeFont& SharedFont() {
    static TRangeFont* font = new TRangeFont();
    return *font;
}

inline TGlyphNames& SharedGlyphNames() {
    static TGlyphNames* names = [] {
        auto* made = new TGlyphNames();
        LoadBuiltinAdobeGlyphList(*made);
        made->SortByCodepoint();
        return made;
    }();
    return *names;
}

// The process-wide glyph-name list for the length of one input (other bodies of the replay test
// expect it as they found it).
class TGlyphNamesInPlace {
public:
    TGlyphNamesInPlace() : fSaved(GlobalGlyphNames) { GlobalGlyphNames = &SharedGlyphNames(); }
    ~TGlyphNamesInPlace() { GlobalGlyphNames = fSaved; }
    TGlyphNamesInPlace(const TGlyphNamesInPlace&) = delete;
    TGlyphNamesInPlace& operator=(const TGlyphNamesInPlace&) = delete;

private:
    TGlyphNames* fSaved;
};

inline std::string Shown(std::u16string_view aText) {
    return "\"" + Utf16ToUtf8(aText.substr(0, 80)) + "\"";
}

inline std::string CheckNames(const TStringList& aNames, bool aComplete) {
    if (aNames.Count() > 10000 || (!aComplete && aNames.Count() != 10000)) {
        return "the expansion holds " + std::to_string(aNames.Count()) + " names and reports " +
               (aComplete ? "true" : "false");
    }
    for (int32_t i = 0; i < aNames.Count(); ++i) {
        if (aNames[i].empty() || Trim(aNames[i]) != aNames[i]) {
            return "name " + std::to_string(i) + " " + Shown(aNames[i]) + " is empty or untrimmed";
        }
    }
    return {};
}

inline std::string CheckRoundTrip(const TStringList& aNames) {
    for (int32_t i = 0; i < aNames.Count(); ++i) {
        if (aNames[i].find(u',') != std::u16string::npos) {
            return {};
        }
    }
    const std::u16string text = CompressGlyphNameList(aNames);
    TStringList source;
    source.Add(text);
    TStringList again;
    ExpandGlyphNameText(source, again, true);
    if (again.Count() != aNames.Count()) {
        return "the compressed text " + Shown(text) + " expands to " + std::to_string(again.Count()) +
               " names, not " + std::to_string(aNames.Count());
    }
    for (int32_t i = 0; i < aNames.Count(); ++i) {
        if (again[i] != aNames[i]) {
            return "the compressed text " + Shown(text) + " gives " + Shown(again[i]) + " for name " +
                   std::to_string(i) + " " + Shown(aNames[i]);
        }
    }
    return {};
}

inline std::string CheckGlyphRuns(const TStringList& aNames) {
    TRangeFont& font = SharedFont();
    TStringList glyphNames;
    for (int32_t i = 0; i < kGlyphCount; ++i) {
        font.Glyphs.Items(i)->fName = i < aNames.Count() ? aNames[i] : std::u16string();
        glyphNames.Add(font.Glyphs.Items(i)->fName);
    }
    for (int32_t i = 0; i < kGlyphCount; ++i) {
        int32_t nameEnd = 0;
        int32_t glyphEnd = 0;
        const TLoopType byName = FindNameRangeEnd(glyphNames, i, nameEnd);
        const TLoopType byGlyph = FindGlyphRangeEnd(font.Glyphs, i, glyphEnd);
        const bool agree = byName == TLoopType::ltHex ? byGlyph != TLoopType::ltHex
                                                      : byGlyph == byName && glyphEnd == nameEnd;
        if (!agree) {
            return "at glyph " + std::to_string(i) + " the glyph search finds kind " +
                   std::to_string(static_cast<int>(byGlyph)) + " to " + std::to_string(glyphEnd) +
                   ", the name search kind " + std::to_string(static_cast<int>(byName)) + " to " +
                   std::to_string(nameEnd);
        }
    }
    return {};
}

inline std::string Judge(const uint8_t* data, size_t size) {
    const TGlyphNamesInPlace names;
    TStringList source;
    source.SetText(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    TStringList expanded;
    const bool complete = ExpandGlyphNameText(source, expanded, true);
    std::string finding = CheckNames(expanded, complete);
    if (finding.empty()) {
        finding = CheckRoundTrip(expanded);
    }
    if (finding.empty()) {
        finding = CheckGlyphRuns(expanded);
    }
    return finding;
}

} // namespace glyph_range_text

inline std::string FuzzGlyphRangeTextInput(const uint8_t* data, size_t size) {
    try {
        return glyph_range_text::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
