// The glyph container's own properties: its name, display name, code points and what derives from them,
// the special ranks and name order of the glyph sorting, the properties that mark a change, the draw
// mode, and the SVG document's stream form.
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "outline/glyph_layers.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using S = TGlyphContainerState;

// SCOPED_TRACE and the string joins below need narrow text, so the UTF-16 names are converted
// first.
std::string Utf8(const std::u16string& s) {
    return Utf16ToUtf8(s);
}

TEST(GlyphContainerName, IsCutAtNulLineFeedAndCarriageReturn) {
    struct Case {
        std::u16string Value;
        std::u16string Stored;
    };
    // The name ends at whichever of the three characters comes first, and blanks are kept. The NUL
    // row passes its length, 10, because a string built from the bare literal would already stop
    // at the NUL and leave SetName nothing to cut.
    const Case cases[] = {
        {u"Aacute", u"Aacute"},
        {u"two\nlines", u"two"},
        {u"old\rmac", u"old"},
        {u"crlf\r\nnext", u"crlf"},
        {u"lf\nthen\rcr", u"lf"},
        {u"cr\rthen\nlf", u"cr"},
        {std::u16string(u"nul\0rest\nx", 10), u"nul"},
        {u"\nleading", u""},
        {u"trailing\r", u"trailing"},
        {u"  blanks stay  ", u"  blanks stay  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.Value));
        // The starting name differs from each stored result, the empty one included, so every row
        // is a real change and must mark it.
        TGlyphContainer glyph(u"before");
        glyph.SetName(c.Value);
        EXPECT_EQ(glyph.Name(), c.Stored);
        EXPECT_TRUE(glyph.fStates.Contains(S::gsPropertyChanged));
        EXPECT_TRUE(glyph.fNameChanged);
    }
}

TEST(GlyphContainerName, TheSameNameMarksNothingButIsStillNoted) {
    TGlyphContainer glyph(u"a");
    // The cut comes before the comparison: the value shrinks to "a", equals the current name and
    // marks no property change. fNameChanged is set regardless, so it tells that a name was
    // assigned, not that it differs.
    glyph.SetName(u"a\nignored");
    EXPECT_EQ(glyph.Name(), u"a");
    EXPECT_FALSE(glyph.fStates.Contains(S::gsPropertyChanged));
    EXPECT_TRUE(glyph.fNameChanged);
}

TEST(GlyphContainerName, DisplayNameShowsIndexAndName) {
    struct Case {
        int32_t Index;
        std::u16string Name;
        std::u16string Display;
    };
    // A negative index drops the number but keeps the "#", and the blank is written only when a
    // name follows. So -1 with "A" gives "# A", and 0 without a name gives "#0".
    const Case cases[] = {{12, u"A", u"#12 A"}, {0, u"", u"#0"}, {-1, u"A", u"# A"}, {-1, u"", u"#"}};
    for (const Case& c : cases) {
        TGlyphContainer glyph(c.Name);
        glyph.SetGlyphIndex(c.Index);
        EXPECT_EQ(glyph.DisplayName(), c.Display);
    }
}

TEST(GlyphContainerCodePoints, PreferredAndFirstCodePoint) {
    struct Case {
        std::vector<int32_t> CodePoints;
        int32_t Preferred;
        int32_t First;
    };
    // First is the lowest value. Preferred passes over private-use values and most low control
    // codes when something better exists: {0xE001, 0x41} gives 0x41, and {0xF8FF, 0xF900} gives
    // 0xF900, just past the private-use range. The codes 0, 9 and 10 are accepted, unlike 3, 5 and
    // 7. If nothing qualifies, the highest value is taken, as {5, 7} gives 7. Without code points
    // both are -1.
    const Case cases[] = {
        {{0x41, 0xE001}, 0x41, 0x41},
        {{0xE001, 0x41}, 0x41, 0x41},
        {{0xE001, 0xE005}, 0xE005, 0xE001},
        {{13, 9}, 9, 9},
        {{5, 7}, 7, 5},
        {{0, 5}, 0, 0},
        {{10, 31}, 10, 10},
        {{3, 0xE000, 0xF8FF}, 0xF8FF, 3},
        {{0xF8FF, 0xF900}, 0xF900, 0xF8FF},
        {{0x20}, 0x20, 0x20},
        {{}, -1, -1},
    };
    for (const Case& c : cases) {
        TGlyphContainer glyph;
        for (int32_t cp : c.CodePoints) {
            glyph.fCodepoints.Add(cp);
        }
        SCOPED_TRACE(Utf8(glyph.fCodepoints.ToCommaSeparated()));
        // These getters reorder the stored code points, so they have to run before the sort check
        // below.
        EXPECT_EQ(glyph.FirstCodePoint(), c.First);
        EXPECT_EQ(glyph.PreferredCodePoint(), c.Preferred);
        EXPECT_EQ(glyph.MapCount(), static_cast<int32_t>(c.CodePoints.size()));
        EXPECT_EQ(glyph.IsMapped(), !c.CodePoints.empty());
        // The search leaves the code points sorted.
        for (int32_t i = 1; i < glyph.fCodepoints.Count(); ++i) {
            // Strictly less, so a code point stored twice would fail here too.
            EXPECT_LT(glyph.fCodepoints.Items(i - 1), glyph.fCodepoints.Items(i));
        }
    }
}

TEST(GlyphContainerCodePoints, UsedAndAccessible) {
    struct Case {
        const char* What;
        int32_t Index;
        std::u16string Name;
        std::vector<int32_t> CodePoints;
        TGlyphContainerFlags Flags;
        bool Used;
        bool Accessible;
    };
    // Used and accessible are separate answers. A component or colour layer is used but cannot be
    // reached by text, while substitution and variation sequences count for both and positioning
    // for neither. Index 0 is used only when the name is ".notdef" or empty. A glyph mapped to
    // code point 0 alone is the reverse case: accessible, yet not used.
    const Case cases[] = {
        {"notdef at 0", 0, u".notdef", {}, {}, true, false},
        {"unnamed at 0", 0, u"", {}, {}, true, false},
        {"other name at 0", 0, u"A", {}, {}, false, false},
        {"notdef elsewhere", 5, u".notdef", {}, {}, false, false},
        {"unmapped at 5", 5, u"a.alt", {}, {}, false, false},
        {"substituted", 5, u"a.alt", {}, {TGlyphContainerFlag::gfOTLFGSUB}, true, true},
        {"component", 5, u"acutecomb", {}, {TGlyphContainerFlag::gfIsCompositeGlyphMember}, true, false},
        {"colour layer", 5, u"layer", {}, {TGlyphContainerFlag::gfIsColorGlyphMember}, true, false},
        {"variation sequence", 5, u"v", {}, {TGlyphContainerFlag::gfUVS}, true, true},
        {"positioning only", 5, u"p", {}, {TGlyphContainerFlag::gfOTLFGPOS}, false, false},
        {"mapped", 5, u"A", {0x41}, {}, true, true},
        {"mapped to 0 only", 5, u"null", {0}, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TGlyphContainer glyph(c.Name);
        glyph.SetGlyphIndex(c.Index);
        for (int32_t cp : c.CodePoints) {
            glyph.fCodepoints.Add(cp);
        }
        // The flags are entered directly, so no font has to be built to work them out.
        glyph.DoFlagChange(c.Flags, {});
        EXPECT_EQ(glyph.IsUsed(), c.Used);
        EXPECT_EQ(glyph.IsAccessible(), c.Accessible);
    }
}

TEST(GlyphContainerSorting, SpecialGlyphRanks) {
    struct Case {
        std::u16string Name;
        int32_t Index;
        std::vector<int32_t> CodePoints;
        int32_t Rank;
    };
    // The name is looked at first, ignoring case and needing a full match: ".NotDef" mapped to 65
    // is still rank 0, and "spaces" has no rank. Next come the code points, where 0 gives 1 and 13
    // gives 2, the lower rank winning for {0, 13}. Index 0 gives rank 0 only while the glyph is
    // unmapped. A glyph that is not special gets -1.
    const Case cases[] = {
        {u".notdef", 7, {}, 0},
        {u".NotDef", 7, {65}, 0},
        {u".null", 7, {}, 1},
        {u"NULL", 7, {}, 1},
        {u"nonmarkingreturn", 7, {}, 2},
        {u"Space", 7, {}, 3},
        {u"SPACE", 7, {0x20}, 3},
        {u"glyph0", 0, {}, 0},
        {u"glyph0", 0, {65}, -1},
        {u"x", 7, {}, -1},
        {u"x", 7, {0}, 1},
        {u"x", 7, {65, 13}, 2},
        {u"x", 7, {0, 13}, 1},
        {u"x", 7, {65}, -1},
        {u"spaces", 7, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.Name) + " #" + std::to_string(c.Index));
        TGlyphContainer glyph(c.Name);
        glyph.SetGlyphIndex(c.Index);
        for (int32_t cp : c.CodePoints) {
            glyph.fCodepoints.Add(cp);
        }
        EXPECT_EQ(glyph.SpecialGlyphRank(), c.Rank);
    }
}

TEST(GlyphContainerSorting, CompareSpecialGlyphsAndNames) {
    // The glyphs are held by the unique pointers below, while the table keeps raw pointers to
    // them. They must stay alive until the loop ends.
    auto make = [](std::u16string name, int32_t index) {
        auto glyph = std::make_unique<TGlyphContainer>(std::move(name));
        glyph->SetGlyphIndex(index);
        return glyph;
    };
    const auto notdef = make(u".notdef", 3);
    const auto space = make(u"space", 1);
    const auto space2 = make(u"Space", 0);
    const auto a = make(u"a", 2);
    const auto b = make(u"B", 4);
    const auto unnamed = make(u"", 5);
    const auto a2 = make(u"a", 6);
    // Decides is the return value of CompareSpecialGlyphs, and Special is compared only when it is
    // true. Names is the result of the plain name comparison, which is checked for every pair.
    struct Case {
        const TGlyphContainer* Left;
        const TGlyphContainer* Right;
        bool Decides;
        int32_t Special;
        int32_t Names;
    };
    // For "space" against "Space" both ranks are 3, so the indices decide: 1 against 0 gives 1.
    // Two glyphs without a rank are left undecided for a later criterion, but a glyph compared
    // with itself is decided as equal.
    const Case cases[] = {
        {notdef.get(), space.get(), true, -1, -1}, // ".notdef" < "space" by code unit too
        {space.get(), notdef.get(), true, 1, 1},
        {space.get(), space2.get(), true, 1, 1}, // equal ranks: by index; "space" > "Space"
        {a.get(), space.get(), true, 1, -1},     // a non-special glyph after a special one
        {space.get(), a.get(), true, -1, 1},
        {a.get(), b.get(), false, 0, 1},        // case-sensitive: 'a' > 'B'
        {a.get(), a2.get(), false, 0, -1},      // equal names: by index
        {a.get(), unnamed.get(), false, 0, -1}, // a named glyph before an unnamed one
        {unnamed.get(), a.get(), false, 0, 1},
        {a.get(), a.get(), true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.Left->DisplayName()) + " vs " + Utf8(c.Right->DisplayName()));
        // No row expects 99, so a call that returns true without writing the result is caught.
        int32_t result = 99;
        EXPECT_EQ(c.Left->CompareSpecialGlyphs(c.Right, result), c.Decides);
        if (c.Decides) {
            EXPECT_EQ(result, c.Special);
        }
        EXPECT_EQ(c.Left->CompareGlyphNames(c.Right), c.Names);
    }
}

TEST(GlyphContainerProperties, SettersMarkOnlyAChange) {
    TGlyphContainer glyph;
    // These four values are the defaults of a new glyph, so none of the setters may mark anything.
    // Changing a default means changing this block as well.
    glyph.SetAutoAttach(false);
    glyph.SetExportOptions({TGlyphExportOption::eoAll});
    glyph.SetLigaCompCount(2);
    glyph.SetOTType(TGlyphOpenTypeType::gotAuto);
    EXPECT_FALSE(glyph.fStates.Contains(S::gsPropertyChanged));
    EXPECT_FALSE(glyph.Layers()->fCalcCompatibleLayers);

    // The lambdas share one glyph and run in this order. Each passes a value different from the
    // current one, and the values left at the end are checked after the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"AutoAttach", [&] { glyph.SetAutoAttach(true); }},
        {"ExportOptions", [&] { glyph.SetExportOptions({TGlyphExportOption::eoWeb}); }},
        {"LigaCompCount", [&] { glyph.SetLigaCompCount(3); }},
        {"OTType", [&] { glyph.SetOTType(TGlyphOpenTypeType::gotMark); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        glyph.fStates = {};
        // The flag stays set once raised, so it is lowered before each change to show which setter
        // raises it.
        glyph.Layers()->fCalcCompatibleLayers = false;
        change();
        EXPECT_TRUE(glyph.fStates.Contains(S::gsPropertyChanged));
        // Only the ligature component count and the OpenType class also request that the layer
        // compatibility be worked out again. The labels are turned into std::string because
        // comparing two char pointers would compare addresses.
        const bool classChange = std::string(what) == "LigaCompCount" || std::string(what) == "OTType";
        EXPECT_EQ(glyph.Layers()->fCalcCompatibleLayers, classChange);
    }
    EXPECT_TRUE(glyph.AutoAttach());
    EXPECT_EQ(glyph.ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoWeb});
    EXPECT_EQ(glyph.LigaCompCount(), 3);
    EXPECT_EQ(glyph.OTType(), TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(glyph.OTTypeUsed(), TGlyphOpenTypeType::gotMark);
}

TEST(GlyphContainerProperties, NewGlyphDefaults) {
    TGlyphContainer glyph;
    EXPECT_EQ(glyph.OTType(), TGlyphOpenTypeType::gotAuto);
    EXPECT_EQ(glyph.LigaCompCount(), 2);
    EXPECT_EQ(glyph.ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoAll});
    EXPECT_EQ(glyph.fFallbackCodePoint, -1);
    EXPECT_EQ(glyph.TagObject()->TagType(), TTagType::ttNone);
    EXPECT_FALSE(glyph.HasColor());
    EXPECT_EQ(glyph.ColorGlyphs()->Count(), 0);
    EXPECT_EQ(TEnumTraits<TGlyphExportOption>::Count, 9);
    // Nine options occupy the bits 0 to 8, so the last one has the mask 1 << 8 = 0x100.
    EXPECT_EQ(TGlyphExportOptions{TGlyphExportOption::eoReserved8}.ToMask(), 0x100u);
}

TEST(GlyphContainerProperties, TagAndAnchorSelectionReportTheirChanges) {
    TGlyphContainer glyph;
    glyph.TagObject()->SetTagIndex(2);
    // Compares the whole set, so a tag change must not mark a property change along with it. The
    // anchor selection below is held to the same rule.
    EXPECT_EQ(glyph.fStates, TGlyphContainerStates{S::gsTagChanged});
    EXPECT_TRUE(glyph.HasTag(2));
    EXPECT_FALSE(glyph.HasTag(1));
    // Giving the tag a colour of its own replaces the index, so the glyph no longer answers to tag
    // 2.
    glyph.TagObject()->SetTagColor(0xFF112233);
    EXPECT_FALSE(glyph.HasTag(2));

    glyph.fStates = {};
    glyph.AnchorSelection()->AddSelection(1, true, 0);
    EXPECT_EQ(glyph.fStates, TGlyphContainerStates{S::gsAnchorSelectionChanged});
}

TEST(GlyphContainerProperties, MarkersEnterAndLeaveTheirStates) {
    struct Case {
        const char* What;
        void (TGlyphContainer::*Mark)();
        TGlyphContainerStates Start;
        TGlyphContainerStates End;
    };
    // The start states matter in two rows. MarkChanged begins with gsChanging to show that it
    // takes that state away, and InternalPropertyChangedAnchors begins with gsNew so that a
    // wrongly cleared state would be noticed as well as an added one.
    const Case cases[] = {
        {"AnchorsChanged", &TGlyphContainer::AnchorsChanged, {}, {S::gsAnchorChanged}},
        {"SelectionChanged", &TGlyphContainer::SelectionChanged, {}, {S::gsAnchorSelectionChanged}},
        {"ColorChanged", &TGlyphContainer::ColorChanged, {}, {S::gsPropertyChanged}},
        {"TypePropertyChanged", &TGlyphContainer::TypePropertyChanged, {}, {S::gsPropertyChanged}},
        {"MarkAnchors", &TGlyphContainer::MarkAnchors, {}, {S::gsProcessedAnchors}},
        {"MarkChanging", &TGlyphContainer::MarkChanging, {}, {S::gsChanging}},
        {"MarkChanged", &TGlyphContainer::MarkChanged, {S::gsChanging}, {S::gsChanged}},
        {"MarkForDeletion",
         &TGlyphContainer::MarkForDeletion,
         {},
         {S::gsDeletePending, S::gsStoreDataForUndo}},
        {"InternalPropertyChangedAnchors",
         &TGlyphContainer::InternalPropertyChangedAnchors,
         {S::gsNew},
         {S::gsNew}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TGlyphContainer glyph;
        glyph.fStates = c.Start;
        (glyph.*c.Mark)();
        EXPECT_EQ(glyph.fStates, c.End);
    }
}

TEST(GlyphContainerColor, ModeNormalized) {
    // Lives outside the loop, since the colour layers of each glyph below refer to it.
    TGlyphContainer layerGlyph(u"layer");
    struct Case {
        bool Layers;
        bool Svg;
        TGlyphDrawMode Mode;
        TGlyphDrawMode Normalized;
    };
    // Only gdmColorIfAvailable is resolved, by trying colour layers first, then the SVG document,
    // then falling back to monochrome. An explicit mode is returned as it is, even when the glyph
    // has no data for it, so a caller cannot conclude from the result that such data exists.
    const Case cases[] = {
        {true, true, TGlyphDrawMode::gdmColorIfAvailable, TGlyphDrawMode::gdmColorCOLR},
        {true, false, TGlyphDrawMode::gdmColorIfAvailable, TGlyphDrawMode::gdmColorCOLR},
        {false, true, TGlyphDrawMode::gdmColorIfAvailable, TGlyphDrawMode::gdmColorSVG},
        {false, false, TGlyphDrawMode::gdmColorIfAvailable, TGlyphDrawMode::gdmMonochrome},
        {true, true, TGlyphDrawMode::gdmMonochrome, TGlyphDrawMode::gdmMonochrome},
        {false, false, TGlyphDrawMode::gdmColorSVG, TGlyphDrawMode::gdmColorSVG},
        {false, false, TGlyphDrawMode::gdmColorSBIX, TGlyphDrawMode::gdmColorSBIX},
    };
    for (const Case& c : cases) {
        TGlyphContainer glyph;
        if (c.Layers) {
            glyph.ColorGlyphs()->Add(&layerGlyph, 0);
        }
        if (c.Svg) {
            // Four bytes are enough, since HasColor needs no more than a document that is not
            // empty.
            const uint8_t bytes[] = {'<', 's', '/', '>'};
            glyph.SVGDocument().WriteBuffer(bytes, sizeof bytes);
        }
        EXPECT_EQ(glyph.ModeNormalized(c.Mode), c.Normalized) << c.Layers << c.Svg;
        EXPECT_EQ(glyph.HasColor(), c.Layers || c.Svg);
        // Has to drop both the layers and the document, or the row that has both would still
        // report colour.
        glyph.ClearColor();
        EXPECT_FALSE(glyph.HasColor());
    }
}

TEST(GlyphContainerColor, ColourLayerChangesMarkThePropertyChange) {
    TGlyphContainer layerGlyph(u"layer");
    TGlyphContainer glyph;
    // The second argument is the colour index that UsesColor looks for among the layers.
    glyph.ColorGlyphs()->Add(&layerGlyph, 4);
    EXPECT_EQ(glyph.fStates, TGlyphContainerStates{S::gsPropertyChanged});
    EXPECT_TRUE(glyph.UsesColor(4));
    EXPECT_FALSE(glyph.UsesColor(3));

    // Adding the layer has already marked the change, so the states are emptied to see the mark
    // made by clearing.
    glyph.fStates = {};
    glyph.ClearColorGlyphs();
    EXPECT_EQ(glyph.fStates, TGlyphContainerStates{S::gsPropertyChanged});
    EXPECT_FALSE(glyph.UsesColor(4));
}

TEST(GlyphContainerColor, RemoveDeletedGlyphsFromColor) {
    // Declared before the glyph that refers to them, so they are destroyed after it.
    TGlyphContainer kept1(u"k1"), gone1(u"g1"), kept2(u"k2"), gone2(u"g2");
    // The glyph objects still exist at this stage. Their pending deletion state is what tells the
    // colour list to drop them, so marking must come before the removal.
    gone1.MarkForDeletion();
    gone2.MarkForDeletion();
    TGlyphContainer glyph;
    for (TGlyphContainer* layer : {&gone1, &kept1, &gone2, &kept2}) {
        glyph.ColorGlyphs()->Add(layer, 1);
    }
    glyph.RemoveDeletedGlyphsFromColor();
    // The layers were added as gone1, kept1, gone2, kept2. The survivors close up and keep their
    // relative order, which is also the order of the colour layers.
    ASSERT_EQ(glyph.ColorGlyphs()->Count(), 2);
    EXPECT_EQ(glyph.ColorGlyphs()->Items(0)->Glyph(), &kept1);
    EXPECT_EQ(glyph.ColorGlyphs()->Items(1)->Glyph(), &kept2);
}

TEST(GlyphContainerColor, SVGDocumentStreamRoundTrip) {
    TGlyphContainer source(u"s");
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    source.SVGDocument().WriteBuffer(svg.data(), static_cast<int64_t>(svg.size()));

    TMemoryStream stream;
    source.ColorSVGDocumentToStreamEx(stream);
    const std::vector<uint8_t> bytes = stream.ToBytes();
    // The stream form is a four-byte length followed by the document. The text has 41 bytes, so
    // the stream has 45, and because 41 fits into one byte the length reads 0, 0, 0, 41.
    ASSERT_EQ(bytes.size(), 4 + svg.size());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[3], svg.size()); // big-endian length

    TGlyphContainer target(u"t");
    // Earlier contents show that reading replaces the document instead of appending to it.
    target.SVGDocument().WriteBuffer("old", 3);
    // Writing left the position at the end, so reading needs a rewind first.
    stream.SetPosition(0);
    target.ColorSVGDocumentFromStreamEx(stream);
    EXPECT_EQ(target.SVGDocument().ToBytes(), std::vector<uint8_t>(svg.begin(), svg.end()));
    EXPECT_TRUE(target.fStates.Contains(S::gsPropertyChanged));
    // Reading consumes the length and the document and nothing more, so data stored behind them
    // could be read next.
    EXPECT_EQ(stream.Position(), stream.Size());

    // An empty document writes a zero length and reads back empty.
    TGlyphContainer empty(u"e");
    TMemoryStream emptyStream;
    empty.ColorSVGDocumentToStreamEx(emptyStream);
    EXPECT_EQ(emptyStream.Size(), 4);
    emptyStream.SetPosition(0);
    // The target still holds the 41 bytes read before, so a zero length has to empty it, not leave
    // it alone.
    target.ColorSVGDocumentFromStreamEx(emptyStream);
    EXPECT_EQ(target.SVGDocument().Size(), 0);
}

TEST(GlyphContainerColor, SVGDocumentLengthBeyondTheStreamRaises) {
    struct Case {
        std::vector<uint8_t> Bytes;
    };
    // Each row promises more than it holds: the first declares 0xFFFFFFFF bytes and has one, the
    // second declares 5 and has 2, and the third has only two of the four length bytes.
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 'a'}}, // a hostile length
        {{0, 0, 0, 5, 'a', 'b'}},        // cut short
        {{0, 0}},                        // no whole length
    };
    for (const Case& c : cases) {
        TGlyphContainer glyph(u"g");
        glyph.SVGDocument().WriteBuffer("old", 3);
        TMemoryStream stream;
        stream.WriteBuffer(c.Bytes.data(), static_cast<int64_t>(c.Bytes.size()));
        stream.SetPosition(0);
        EXPECT_THROW(glyph.ColorSVGDocumentFromStreamEx(stream), EReadError);
        // After the failure the document may hold the old three bytes or fewer, but it must not
        // have grown towards the declared length.
        EXPECT_LE(glyph.SVGDocument().Size(), 3);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
