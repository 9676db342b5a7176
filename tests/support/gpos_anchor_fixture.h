/*
 * Parses the text dump into glyph names, anchors and hex strings, builds a variable font from it
 * and stores the anchors in that font's masters. The stages run in a fixed order:
 * ParseGposAnchorDump, BuildGposAnchorFont, then ForceDumpedAnchors, or ResolveDumpedAnchors
 * followed by ForceResolvedAnchors. TGposAnchorFont carries the state between them, above all the
 * ByName map that turns the dump's glyph names into glyphs.
 */
#pragma once
// The GPOS anchors of a real font (dumped by gpos_anchor_dump.py) in a font of two masters: one "wght"
// axis, the default master "Regular" with the font's anchors and the master "Bold" with every anchor
// moved by (+10, +10). The glyphs are the font's, in its glyph order, with its cmap.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::testing {

// The script has to stay in the same folder as this header, because its path is derived from
// __FILE__.
inline std::filesystem::path GposAnchorDumpScript() {
    return std::filesystem::path(__FILE__).parent_path() / "gpos_anchor_dump.py";
}

struct TDumpedAnchor {
    std::string Glyph;
    std::string Class;
    bool Mark = false;
    int32_t Component = 0;
    bool IsNull = false;
    int32_t X = 0;
    int32_t Y = 0;
};

struct TDumpedFormat2 {
    std::string Hex;
    int32_t X = 0;
    int32_t Y = 0;
};

struct TGposAnchorDump {
    std::vector<std::string> Glyphs;
    std::vector<std::pair<int32_t, std::string>> Chars;
    std::vector<TDumpedAnchor> Anchors;
    std::string Format1Hex;
    std::vector<TDumpedFormat2> Format2;
};

// Reads one record per line, chosen by its first word. Blank lines are skipped and an unknown word
// throws, so a changed dump format is noticed. The order of the glyph lines matters: it becomes
// the glyph order of the built font.
inline TGposAnchorDump ParseGposAnchorDump(const std::string& aText) {
    TGposAnchorDump dump;
    std::istringstream in(aText);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "glyph") {
            dump.Glyphs.emplace_back();
            fields >> dump.Glyphs.back();
        } else if (kind == "char") {
            std::string code, name;
            fields >> code >> name;
            // The code is read as hexadecimal, so "0041" gives 65.
            dump.Chars.emplace_back(static_cast<int32_t>(std::stol(code, nullptr, 16)), name);
        } else if (kind == "anchor") {
            TDumpedAnchor a;
            // The flags go through int because extracting a bool accepts just 0 and 1; another
            // number would set the stream's fail state and leave the fields after it unread.
            int mark = 0, isNull = 0;
            fields >> a.Glyph >> a.Class >> mark >> a.Component >> isNull >> a.X >> a.Y;
            a.Mark = mark != 0;
            a.IsNull = isNull != 0;
            dump.Anchors.push_back(a);
        } else if (kind == "format1") {
            fields >> dump.Format1Hex;
        } else if (kind == "format2") {
            TDumpedFormat2 f;
            fields >> f.Hex >> f.X >> f.Y;
            dump.Format2.push_back(f);
        } else if (!kind.empty()) {
            throw std::runtime_error("gpos anchor dump: unknown record " + kind);
        }
    }
    return dump;
}

// The x (or y) the Bold master holds for a dumped coordinate.
inline int16_t BoldCoordinate(int32_t aValue) {
    // Widening to 64 bits first keeps the addition from overflowing. A value of 100 gives 110,
    // while 32760 gives 32770, which no longer fits int16_t and needs the clamp.
    return ClampToInt16(int64_t{aValue} + 10);
}

// Font owns everything; the masters and the glyphs in ByName are plain pointers into it and die
// with it. Moving the struct keeps them valid, since the container itself stays where it is on the
// heap.
struct TGposAnchorFont {
    std::unique_ptr<TFontContainer> Font = std::make_unique<TFontContainer>();
    TFontMaster* Regular = nullptr;
    TFontMaster* Bold = nullptr;
    std::map<std::string, TGlyphContainer*> ByName;

    TGlyphAnchors& Anchors() const { return *Font->FeatureSet()->Anchors(); }
    TAnchorClassList& Classes() const { return *Font->FeatureSet()->AnchorClasses(); }
    // "Cursive" is the dump's word for the entry/exit class and is not looked up by name.
    // ResolveDumpedAnchors makes the same distinction, so the two must change together.
    TAnchorClass* ClassOf(const std::string& aName) const {
        return aName == "Cursive" ? Classes().EntryExitClass() : Classes().FindClass(Utf8ToUtf16(aName));
    }
};

// The dump's glyphs (and cmap, when aChars) in a font with the axis and both masters; no anchors.
inline TGposAnchorFont BuildGposAnchorFont(const TGposAnchorDump& aDump, bool aBold = true,
                                           bool aChars = false) {
    TGposAnchorFont f;
    TVariationAxis* axis = f.Font->VariationAxes()->AddVariationAxis(-1);
    axis->AxisTag = TTag::FromBytes("wght");
    axis->minValue = 400;
    axis->defaultValue = 400;
    axis->maxValue = 700;
    f.Font->VariationAxes()->RebuildIds();
    f.Regular = f.Font->FontMasters()->AddDefault();
    f.Regular->SetName(u"Regular");
    if (aBold) {
        // The tuple is the normalised location and 700 the same place in user units: (700 - 400) /
        // (700 - 400) = 1. With the minimum equal to the default, the axis has no negative side.
        f.Bold = f.Font->FontMasters()->AddMaster(TVarTuple{1});
        f.Bold->SetName(u"Bold");
        f.Bold->SetCoordinates(TVarCoordinates{700});
    }
    for (const std::string& name : aDump.Glyphs) {
        TGlyphContainer* glyph = f.Font->AddGlyph();
        glyph->fName = Utf8ToUtf16(name);
        f.ByName[name] = glyph;
    }
    if (aChars) {
        // Runs after the glyph loop because it needs ByName filled; a character whose glyph name
        // is not in the dump makes at() throw.
        for (const auto& [code, name] : aDump.Chars) {
            f.Font->AddCharacter(code, f.ByName.at(name)->GlyphIndex());
        }
    }
    return f;
}

// A dumped anchor with its glyph and class found in a font.
struct TResolvedAnchor {
    TGlyphContainer* Glyph = nullptr;
    TAnchorClass* Class = nullptr;
    bool Mark = false;
    int32_t Component = 0;
    bool IsNull = false;
    int16_t X = 0;
    int16_t Y = 0;
};

// The dump's anchors in aFont, their classes created where missing.
inline std::vector<TResolvedAnchor> ResolveDumpedAnchors(TGposAnchorFont& aFont,
                                                         const TGposAnchorDump& aDump) {
    std::vector<TResolvedAnchor> resolved;
    resolved.reserve(aDump.Anchors.size());
    for (const TDumpedAnchor& a : aDump.Anchors) {
        TAnchorClass* anchorClass = a.Class == "Cursive" ? aFont.Classes().EntryExitClass()
                                                         : aFont.Classes().ForceClass(Utf8ToUtf16(a.Class));
        // The braces fill TResolvedAnchor by position, so its field order must match this list;
        // swapped fields of like type would still compile.
        resolved.push_back({aFont.ByName.at(a.Glyph), anchorClass, a.Mark, a.Component, a.IsNull,
                            static_cast<int16_t>(a.X), static_cast<int16_t>(a.Y)});
    }
    return resolved;
}

// Puts the anchors into the default master and, moved by (+10, +10), into Bold.
inline void ForceResolvedAnchors(TGposAnchorFont& aFont, const std::vector<TResolvedAnchor>& aAnchors) {
    TGlyphAnchors& store = aFont.Anchors();
    for (const TResolvedAnchor& a : aAnchors) {
        for (TFontMaster* master : {aFont.Regular, aFont.Bold}) {
            // Bold is null when the font was built with aBold false, and then the default master
            // alone gets anchors.
            if (master == nullptr) {
                continue;
            }
            TOTGPOSAnchor* anchor = store.ForceAnchor(a.Glyph, a.Class, a.Mark, a.Component, master);
            const bool bold = master == aFont.Bold;
            anchor->fXCoord = bold ? BoldCoordinate(a.X) : a.X;
            anchor->fYCoord = bold ? BoldCoordinate(a.Y) : a.Y;
            anchor->fIsNULL = a.IsNull;
        }
    }
}

inline void ForceDumpedAnchors(TGposAnchorFont& aFont, const TGposAnchorDump& aDump) {
    ForceResolvedAnchors(aFont, ResolveDumpedAnchors(aFont, aDump));
}

} // namespace qm::testing
