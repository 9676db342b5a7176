// The font's palettes and colour glyphs: the palette selection and its resets, palette and entry edits
// that keep every colour layer on its colour, colour layers by glyph index and the font-wide colour
// queries, and the conversions of colour layers into SVG documents (their exact texts; their XML read
// by pugixml; their paths against fontTools' drawing of the same glyphs of DejaVu Sans) and into plain
// composites.
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontdata/records/global_metrics.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using S = TGlyphContainerState;

// Counts the FontChanged events that carry fsSettings.
class TSettingsListener : public IFontContainerEventListener {
public:
    void BeginDispatch(TFontContainerEventManager*) override {}
    void EndDispatch(TFontContainerEventManager*) override {}
    void FontChanged(TFontContainerEventManager*, TFontChangeStates aStates) override {
        // The font reports other kinds of change through the same call, so the state is tested
        // before counting. An event without fsSettings leaves the count alone.
        if (aStates.Contains(TFontChangeState::fsSettings)) {
            ++SettingsChanges;
        }
    }
    void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphSyncSelection(TFontContainerEventManager*) override {}

    int32_t SettingsChanges = 0;
};

// A font with a default master and the glyphs "base", "red", "green", "blue", "ink", each but "base"
// with a square outline of its own size, and the default palette.
class ColorFont : public ::testing::Test {
protected:
    // The default master has to be added before the glyphs: a glyph added to a font without
    // masters has a null MainOutline(), and the loop below dereferences it.
    ColorFont() {
        fFont.FontMasters()->AddDefault();
        for (const char16_t* name : {u"base", u"red", u"green", u"blue", u"ink"}) {
            TGlyphContainer* glyph = fFont.AddGlyph();
            glyph->SetName(name);
        }
        // Starts at 1 so that glyph 0 stays without a contour. The sides are 100, 200, 300 and 400
        // for glyphs 1 to 4, so the path text of one layer glyph cannot be taken for that of
        // another.
        for (int32_t i = 1; i < fFont.Count(); ++i) {
            const double s = 100.0 * i;
            fFont.Items(i)->MainOutline()->Elements().AddPath(testing::Make(
                TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {0, s, true}, {s, s, true}, {s, 0, true}}));
        }
        // The default palette has 19 colours, so the tests treat 0 to 18 as its entries and 19 as
        // the first index past the end.
        fFont.AddDefaultPalette();
    }
    TGlyphContainer* Glyph(int32_t aIndex) { return fFont.Items(aIndex); }
    // Returns the stored entry indexes in layer order, without resolving them to colours. 0xFFFF
    // therefore shows up as itself, and one comparison covers both the values and the order of the
    // layers.
    std::vector<int32_t> Entries(int32_t aGlyphIndex) {
        std::vector<int32_t> entries;
        const TColorGlyphs& layers = *Glyph(aGlyphIndex)->ColorGlyphs();
        for (int32_t i = 0; i < layers.Count(); ++i) {
            entries.push_back(layers.Items(i)->PaletteEntryIndex());
        }
        return entries;
    }
    std::vector<TAlphaColor> Colors(int32_t aPalette) {
        std::vector<TAlphaColor> colors;
        for (const TFontColor* color : *fFont.Palettes()->Items(aPalette)) {
            colors.push_back(color->Color());
        }
        return colors;
    }
    // ToBytes gives the whole stream wherever its position is, so this also works right after a
    // WriteBuffer, which leaves the position at the end.
    std::string Document(int32_t aGlyphIndex) {
        const std::vector<uint8_t> bytes = Glyph(aGlyphIndex)->SVGDocument().ToBytes();
        return std::string(bytes.begin(), bytes.end());
    }
    // The path line ToPath makes of a glyph's outline with these attributes.
    std::string PathLine(int32_t aGlyphIndex, const std::string& aAttributes) {
        std::string bare = Utf16ToUtf8(Glyph(aGlyphIndex)->MainOutline()->ToPath(false, u""));
        // The cut in the next line relies on this exact ending. If ToPath wrote its end
        // differently, the failure would show here with the text, not just as a puzzling mismatch
        // in a document.
        EXPECT_TRUE(bare.starts_with("<path d=\"") && bare.ends_with("\" />")) << bare;
        // Dropping two characters takes off the slash and the bracket but leaves the space before
        // them. That space separates the d value from the attributes, which are then closed
        // without a space.
        return bare.substr(0, bare.size() - 2) + aAttributes + "/>";
    }

    TFontContainer fFont;
};

// ---- palette selection

TEST_F(ColorFont, ThePaletteSelectionResetsWhatItCannotShow) {
    // Palettes is how many default palettes the font gets, the next two fields are what is set,
    // and the two Read fields are what the getters must return afterwards.
    struct Case {
        int32_t Palettes;
        int32_t PaletteIndex;
        int32_t EntryIndex;
        int32_t PaletteIndexRead;
        int32_t EntryIndexRead;
    };
    // With one palette, entry 18 is the last and is kept, while 19 goes back to 0. The value
    // 0xFFFF is kept when there is a palette but becomes 0 in a font without any. 0xFFFE has no
    // such special meaning and is reset like any index past the end.
    const Case cases[] = {
        {0, 3, 5, 0, 0},           {0, 0, 0xFFFF, 0, 0}, {1, 0, 18, 0, 18},    {1, 1, 19, 0, 0},
        {2, 1, 0xFFFF, 1, 0xFFFF}, {2, -1, -1, 0, 0},    {3, 2, 0xFFFE, 2, 0},
    };
    for (const Case& c : cases) {
        // The number tells the cases apart in a failure message: two palettes with index 1 give
        // 201, two with index -1 give 199.
        SCOPED_TRACE(c.Palettes * 100 + c.PaletteIndex);
        TFontContainer font;
        for (int32_t i = 0; i < c.Palettes; ++i) {
            font.AddDefaultPalette();
        }
        font.SetColorPaletteIndex(c.PaletteIndex);
        font.SetColorPaletteEntryIndex(c.EntryIndex);
        // The setter stores the index unchecked; the getter does the reset. This check of the
        // field must therefore come before the first call of ColorPaletteIndex(), which would
        // already have replaced a bad value.
        EXPECT_EQ(font.fColorPaletteIndex, c.PaletteIndex);
        EXPECT_EQ(font.ColorPaletteIndex(), c.PaletteIndexRead);
        EXPECT_EQ(font.fColorPaletteIndex, c.PaletteIndexRead); // reset, not only read
        // The entry index is reset in the same way, when it is read. For the case with three
        // palettes, 0xFFFE reads as 0 and the field below is then 0 too.
        EXPECT_EQ(font.ColorPaletteEntryIndex(), c.EntryIndexRead);
        EXPECT_EQ(font.fColorPaletteEntryIndex, c.EntryIndexRead);
    }
}

TEST_F(ColorFont, ChoosingAnotherPaletteIsASettingsChange) {
    fFont.AddDefaultPalette();
    TSettingsListener listener;
    // Registered after the second palette is added, so whatever that reports is not in the count.
    fFont.AddListener(&listener);
    fFont.SetColorPaletteIndex(1);
    EXPECT_EQ(listener.SettingsChanges, 1);
    // The change must have closed any update it opened; a font left updating would hold this state
    // beyond the call.
    EXPECT_FALSE(fFont.IsUpdating());
    // Setting the index it already has is no change and must not raise a second event.
    fFont.SetColorPaletteIndex(1);
    EXPECT_EQ(listener.SettingsChanges, 1);
    fFont.SetColorPaletteEntryIndex(4); // no notification
    EXPECT_EQ(listener.SettingsChanges, 1);
    // The listener is a local that dies before the fixture's font, so it has to be taken out of
    // the font first.
    fFont.RemoveListener(&listener);
}

// The argument is checked as an entry index, not as the index of a palette: the fixture's single
// palette accepts 0 to 18. 0xFFFF is valid even in a font without palettes, although the selection
// getter resets it to 0 there.
TEST_F(ColorFont, ValidPaletteId) {
    TFontContainer none;
    EXPECT_TRUE(none.ValidPaletteId(0xFFFF));
    EXPECT_FALSE(none.ValidPaletteId(0));
    const std::pair<int32_t, bool> cases[] = {{-1, false}, {0, true},      {18, true},
                                              {19, false}, {0xFFFF, true}, {0x10000, false}};
    for (const auto& [id, valid] : cases) {
        EXPECT_EQ(fFont.ValidPaletteId(id), valid) << id;
    }
}

TEST_F(ColorFont, InitPaletteAddsTheDefaultOnlyToAFontWithout) {
    TFontContainer font;
    // An index that no palette backs yet. InitPalette has to bring it back to 0, or it would point
    // past the one palette it adds.
    font.SetColorPaletteIndex(2);
    font.InitPalette();
    ASSERT_EQ(font.Palettes()->Count(), 1);
    EXPECT_EQ(font.PaletteColorsCount(), 19);
    EXPECT_EQ(font.fColorPaletteIndex, 0);
    EXPECT_EQ(font.ColorPaletteEntryIndex(), 14); // 0xFF0040FF, nearest to opaque blue
    // A second call must find the palette of the first one and add nothing.
    font.InitPalette();
    EXPECT_EQ(font.Palettes()->Count(), 1);

    TFontContainer custom;
    // A palette with a single colour is enough to keep the default out. The entry nearest to blue
    // can then only be 0, however far its colour is from blue.
    custom.InsertPalette(0)->AddColor(0xFF000001);
    custom.InitPalette();
    ASSERT_EQ(custom.Palettes()->Count(), 1);
    EXPECT_EQ(custom.PaletteColorsCount(), 1);
    EXPECT_EQ(custom.ColorPaletteEntryIndex(), 0);
}

TEST_F(ColorFont, InsertAndDeletePalettes) {
    // Inserting at 0 moves the default palette to index 1. The new palette is empty; it does not
    // take over the colour count of the others.
    TFontPalette* first = fFont.InsertPalette(0);
    EXPECT_EQ(first->Count(), 0);
    // Two palettes exist at this point, so index 2 equals the count and appends.
    TFontPalette* last = fFont.InsertPalette(2);
    ASSERT_EQ(fFont.Palettes()->Count(), 3);
    EXPECT_EQ(fFont.Palettes()->Items(0), first);
    EXPECT_EQ(fFont.Palettes()->Items(2), last);
    EXPECT_EQ(fFont.PaletteColorsCount(), 0); // palette 0 counts
    // With three palettes an insertion may go at 0 to 3, so 4 is the first index refused at the
    // upper end.
    EXPECT_THROW(fFont.InsertPalette(4), EArgumentOutOfRangeException);
    EXPECT_THROW(fFont.InsertPalette(-1), EArgumentOutOfRangeException);
    // The default palette becomes palette 0 again, which is why the colour count goes from 0 back
    // to 19.
    fFont.DeletePalette(0);
    EXPECT_EQ(fFont.PaletteColorsCount(), 19);
    // Two palettes are left, so 2 is past the last one. Unlike an insertion, a deletion cannot use
    // the count as its index.
    EXPECT_THROW(fFont.DeletePalette(2), EArgumentOutOfRangeException);
    EXPECT_EQ(fFont.Palettes()->Count(), 2);
}

// ---- palette entries and the layers that use them

TEST_F(ColorFont, InsertingAndDeletingAColourKeepsEveryLayerOnItsColour) {
    TFontPalette* second = fFont.AddDefaultPalette();
    // Gives the second palette a colour at entry 3 that the first lacks, so an edit that reached
    // only the first palette would show up in the checks on Colors(1).
    second->Items(3)->SetColor(0xFF333333);
    // The arguments are the glyph that gets the layer, the glyph the layer draws, and the palette
    // entry. Entries 2, 3 and 4 lie just before, on and just after the place edited below.
    fFont.AddColorLayer(0, 1, 2);
    fFont.AddColorLayer(0, 2, 3);
    fFont.AddColorLayer(0, 3, 4);
    // 0xFFFF stands for the foreground colour and is not a position in a palette, so no insertion
    // or deletion may shift it.
    fFont.AddColorLayer(0, 4, 0xFFFF);
    fFont.AddColorLayer(4, 1, 18);

    // Entries at or above the insertion point move up by one: 2 stays, 3 becomes 4, 4 becomes 5
    // and 18 becomes 19. The layer that was on 3 must move as well, because its colour now sits at
    // 4.
    fFont.InsertPaletteColor(3, 0xFF123456);
    EXPECT_EQ(Entries(0), (std::vector<int32_t>{2, 4, 5, 0xFFFF}));
    EXPECT_EQ(Entries(4), (std::vector<int32_t>{19}));
    EXPECT_EQ(fFont.PaletteColorsCount(), 20);
    EXPECT_EQ(Colors(0)[3], 0xFF123456u);
    EXPECT_EQ(Colors(1)[3], 0xFF123456u);
    EXPECT_EQ(Colors(1)[4], 0xFF333333u); // the colour the layer named before
    EXPECT_EQ(Glyph(0)->ColorGlyphs()->Items(1)->PaletteEntryIndex(), 4);

    // Appending at the end is an insertion too.
    fFont.InsertPaletteColor(20, 0xFF0000AA);
    EXPECT_EQ(Entries(4), (std::vector<int32_t>{19}));
    EXPECT_EQ(Colors(1).back(), 0xFF0000AAu);
    fFont.DeletePaletteColor(20);

    // Layers on the deleted entry keep it (now the next colour); later ones move down.
    fFont.DeletePaletteColor(3);
    EXPECT_EQ(Entries(0), (std::vector<int32_t>{2, 3, 4, 0xFFFF}));
    EXPECT_EQ(Colors(1)[3], 0xFF333333u);
    // Now a layer sits on the deleted entry itself. It stays at 3 while the next one comes down
    // from 4 to 3, so two layers share an entry. The layer of glyph 4 has gone from 19 to 18 to 17
    // over the two deletions.
    fFont.DeletePaletteColor(3);
    EXPECT_EQ(Entries(0), (std::vector<int32_t>{2, 3, 3, 0xFFFF}));
    EXPECT_EQ(Entries(4), (std::vector<int32_t>{17}));
    EXPECT_EQ(fFont.PaletteColorsCount(), 18);
}

// An index some palette cannot take is refused before any palette or layer changes: a failed edit
// that shifted the layers first would leave them on the wrong colours.
TEST_F(ColorFont, AnEntryIndexOutsideSomePaletteChangesNothing) {
    fFont.AddDefaultPalette()->Delete(18); // the second palette is one entry short
    fFont.AddColorLayer(0, 1, 3);
    fFont.AddColorLayer(0, 2, 18);
    fFont.AddColorLayer(0, 3, 0xFFFF);
    // One snapshot serves the whole loop, since each edit is expected to change nothing and the
    // next one starts from the same state.
    const std::vector<int32_t> entries = Entries(0);
    const std::vector<TAlphaColor> first = Colors(0);
    const std::vector<TAlphaColor> second = Colors(1);
    // The first palette has 19 entries and the second 18. Inserting at 19 would append to the
    // first but is past the end of the second, which takes 0 to 18. Deleting 18 fits the first but
    // not the second, which ends at 17. 0xFFFF and -1 fit neither, although a layer may hold
    // 0xFFFF.
    const std::vector<std::function<void()>> edits = {
        [&] { fFont.InsertPaletteColor(0xFFFF, 0xFF000000); }, [&] { fFont.DeletePaletteColor(0xFFFF); },
        [&] { fFont.InsertPaletteColor(19, 0xFF000000); },     [&] { fFont.DeletePaletteColor(18); },
        [&] { fFont.InsertPaletteColor(-1, 0xFF000000); },     [&] { fFont.DeletePaletteColor(-1); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        EXPECT_THROW(edits[i](), EArgumentOutOfRangeException) << i;
        EXPECT_EQ(Entries(0), entries) << i;
        EXPECT_EQ(Colors(0), first) << i;
        EXPECT_EQ(Colors(1), second) << i;
    }
}

TEST_F(ColorFont, ColourLayersByGlyphIndexAndTheBestColour) {
    // The font has glyphs 0 to 4, so 5 is the first index past them. Both the glyph that gets the
    // layer and the glyph it draws are checked, and neither failed call may leave a layer behind.
    EXPECT_THROW(fFont.AddColorLayer(5, 1, 0), EArgumentOutOfRangeException);
    EXPECT_THROW(fFont.AddColorLayer(0, -1, 0), EArgumentOutOfRangeException);
    EXPECT_EQ(Glyph(0)->ColorGlyphs()->Count(), 0);

    EXPECT_EQ(fFont.GetBestColorIndex(2), 14); // no layer paints it: nearest to opaque blue
    // Glyph 4 gets its layer before glyph 0 does, so the answer 4 below can only come from
    // searching by glyph index and not by the time of adding.
    fFont.AddColorLayer(4, 2, 7);
    fFont.AddColorLayer(0, 2, 4);
    fFont.AddColorLayer(0, 3, 5);
    EXPECT_EQ(Glyph(0)->ColorGlyphs()->Items(0)->Glyph(), Glyph(2));
    EXPECT_EQ(fFont.GetBestColorIndex(2), 4); // glyph 0's layer comes first in glyph order
    EXPECT_EQ(fFont.GetBestColorIndex(3), 5);
    // An index that belongs to no glyph is not an error here. No layer draws it, so it takes the
    // same fallback as an unused glyph.
    EXPECT_EQ(fFont.GetBestColorIndex(99), 14);

    TFontContainer none;
    none.FontMasters()->AddDefault();
    none.AddGlyph();
    // The glyph index exists, but without a palette there is no colour for the fallback to choose
    // from, and the call raises.
    EXPECT_THROW(none.GetBestColorIndex(0), EArgumentOutOfRangeException);
}

TEST_F(ColorFont, ColorInUseAppendsTheGlyphsInGlyphOrder) {
    // The layers are added to glyph 4 first, so that the expected order, 0 then 4, differs from
    // the order of adding.
    fFont.AddColorLayer(4, 1, 6);
    fFont.AddColorLayer(0, 2, 6);
    fFont.AddColorLayer(0, 3, 0xFFFF);

    TGlyphContainerList glyphs;
    EXPECT_TRUE(fFont.ColorInUse(6, glyphs));
    ASSERT_EQ(glyphs.Count(), 2);
    EXPECT_EQ(glyphs.Items(0), Glyph(0));
    EXPECT_EQ(glyphs.Items(1), Glyph(4));

    TGlyphContainerList empty;
    EXPECT_FALSE(fFont.ColorInUse(7, empty));
    // The list is not cleared: with a glyph in it the answer is true though no layer uses the entry.
    EXPECT_TRUE(fFont.ColorInUse(7, glyphs));
    EXPECT_EQ(glyphs.Count(), 2);
    // The foreground value is searched for like any other entry. The list is still empty from the
    // failed search above, so its first item comes from this call.
    EXPECT_TRUE(fFont.ColorInUse(0xFFFF, empty));
    EXPECT_EQ(empty.Items(0), Glyph(0));
}

TEST_F(ColorFont, ClearingAndRemovingDeletedLayerGlyphs) {
    fFont.AddColorLayer(0, 1, 1);
    // This layer lies between two that draw glyph 1. Taking out the first must not make the loop
    // skip a layer or stop before the last.
    fFont.AddColorLayer(0, 2, 2);
    fFont.AddColorLayer(0, 1, 3);
    fFont.AddColorLayer(4, 3, 4);
    fFont.AddColorLayer(4, 1, 5);
    // This only marks the glyph. It stays in the font, so the indexes used below keep their
    // meaning, and its layers go only with the next call.
    Glyph(1)->DoStateChange({S::gsDeletePending}, {});
    fFont.RemoveDeletedGlyphsFromColor();
    // The layers with entries 1 and 3 drew the marked glyph; the one with entry 2 drew glyph 2 and
    // stays. In glyph 4, entry 5 goes for the same reason and 4 stays.
    EXPECT_EQ(Entries(0), (std::vector<int32_t>{2}));
    EXPECT_EQ(Entries(4), (std::vector<int32_t>{4}));

    Glyph(4)->SVGDocument().WriteBuffer("<svg/>", 6);
    fFont.ClearColorGlyphs();
    for (const TGlyphContainer* glyph : fFont) {
        EXPECT_EQ(glyph->ColorGlyphs()->Count(), 0) << Utf16ToUtf8(glyph->Name());
    }
    // The colour layers go; an SVG document is another kind of colour data and stays.
    EXPECT_EQ(Glyph(4)->SVGDocument().Size(), 6);
}

// ---- SVG documents

// The document of these path lines: the root and the group first, the end last, CR LF between lines.
std::string DocumentOf(const std::vector<std::string>& aPathLines) {
    std::string document =
        "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"scale(1,-1)\">";
    for (const std::string& line : aPathLines) {
        document.append("\r\n").append(line);
    }
    document.append("\r\n</g></svg>");
    return document;
}

TEST_F(ColorFont, TheColourAttributesOfALayer) {
    TFontPalette& palette = *fFont.Palettes()->Items(0);
    // The top byte is the alpha. 0x80 is 128, and 128 / 255 gives the 0.50196078 expected as
    // opacity.
    palette.Items(1)->SetColor(0x80FF0000);
    palette.Items(2)->SetColor(0xFF00FF00);
    // Alpha 0 must still be written as an opacity of 0.00000000. Only a full alpha of 0xFF leaves
    // the opacity attribute out.
    palette.Items(3)->SetColor(0x000A0B0C);
    struct Case {
        int32_t Entry;
        bool IncludeCPAL;
        bool SingleLine;
        std::string Attributes;
    };
    // IncludeCPAL wraps the colour in a variable named after the entry and keeps the hex value as
    // its fallback. Entry 0xFFFF gives currentColor with or without it. SingleLine turns the fill
    // off and puts the same colour and opacity on a stroke of the given width.
    const Case cases[] = {
        {1, false, false, "fill=\"#FF0000\" fill-opacity=\"0.50196078\""},
        {2, true, false, "fill=\"var(--color2, #00FF00)\""},
        {2, false, false, "fill=\"#00FF00\""},
        {3, true, false, "fill=\"var(--color3, #0A0B0C)\" fill-opacity=\"0.00000000\""},
        {0xFFFF, true, false, "fill=\"currentColor\""},
        {1, false, true,
         "fill=\"none\" stroke=\"#FF0000\" stroke-opacity=\"0.50196078\" stroke-width=\"31\" "
         "stroke-linecap=\"round\" stroke-linejoin=\"round\""},
        {0xFFFF, false, true,
         "fill=\"none\" stroke=\"currentColor\" stroke-width=\"31\" stroke-linecap=\"round\" "
         "stroke-linejoin=\"round\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Attributes);
        // Without this the layers of the earlier cases would add their own path lines. The
        // document itself needs no clearing, as a conversion replaces it.
        Glyph(0)->ColorGlyphs()->Clear();
        fFont.AddColorLayer(0, 2, c.Entry);
        Glyph(0)->ConvertCOLRtoSVG(c.IncludeCPAL, c.SingleLine, 31, 0);
        EXPECT_EQ(Document(0), DocumentOf({PathLine(2, c.Attributes)}));
    }
}

TEST_F(ColorFont, ADocumentHasOneLinePerLayerWithAnOutline) {
    // "ink" without any layer: made in a font without masters, so it has no outline at all.
    TFontContainer plain;
    plain.AddDefaultPalette();
    // No master has been added to this font, which is what makes MainOutline() null for both
    // glyphs.
    TGlyphContainer* bare = plain.AddGlyph();
    TGlyphContainer* composite = plain.AddGlyph();
    composite->ColorGlyphs()->Add(bare, 3);
    ASSERT_EQ(bare->MainOutline(), nullptr);
    // The layer is passed over instead of raising or writing an empty path, so just the frame of
    // the document remains.
    composite->ConvertCOLRtoSVG(false, false, 10, 0);
    const std::vector<uint8_t> twoLines = composite->SVGDocument().ToBytes();
    EXPECT_EQ(std::string(twoLines.begin(), twoLines.end()), DocumentOf({}));

    // The layers draw glyphs 1, 3 and 2. The lines must follow this layer order, because later
    // paths are painted over earlier ones.
    fFont.AddColorLayer(0, 1, 4);
    fFont.AddColorLayer(0, 3, 0xFFFF);
    fFont.AddColorLayer(0, 2, 14);
    Glyph(0)->ConvertCOLRtoSVG(false, false, 31, 0);
    EXPECT_EQ(Document(0), DocumentOf({PathLine(1, "fill=\"#FF0000\""), PathLine(3, "fill=\"currentColor\""),
                                       PathLine(2, "fill=\"#0040FF\"")}));
    // The stream is left at its start, so that whoever reads it next gets the document from its
    // first byte.
    EXPECT_EQ(Glyph(0)->SVGDocument().Position(), 0);
}

TEST_F(ColorFont, ABadPaletteRaisesAndKeepsTheDocument) {
    fFont.AddColorLayer(0, 1, 4);
    Glyph(0)->SVGDocument().WriteBuffer("<svg/>", 6);
    // The font has one palette, so index 1 is past the end.
    EXPECT_THROW(Glyph(0)->ConvertCOLRtoSVG(false, false, 31, 1), EArgumentOutOfRangeException);
    // AddColorLayer accepts 19 although the palette ends at 18; the conversion is what checks it.
    // The bad layer follows a good one, so the old document survives only if nothing is written
    // before all layers have been turned into text.
    fFont.AddColorLayer(0, 2, 19);
    EXPECT_THROW(Glyph(0)->ConvertCOLRtoSVG(false, false, 31, 0), EArgumentOutOfRangeException);
    EXPECT_EQ(Document(0), "<svg/>");
}

TEST_F(ColorFont, TheFontConvertsTheGlyphsWithoutADocument) {
    // The font's conversion takes no stroke width, unlike the glyph's. The width of 31 expected
    // below belongs to a font of 1000 units per em.
    fFont.GlobalMetrics()->fUnitsPerEm = 1000;
    // Entry 4 is red in the first palette and blue in this one, so the colour in the document
    // shows that the selected palette was used.
    fFont.AddDefaultPalette()->Items(4)->SetColor(0xFF0000FF);
    fFont.SetColorPaletteIndex(1);
    fFont.AddColorLayer(0, 1, 4);
    fFont.AddColorLayer(4, 2, 4);
    // Glyph 4 has a colour layer as well, so it is this document alone that keeps it from being
    // converted.
    Glyph(4)->SVGDocument().WriteBuffer("<svg/>", 6);
    // The setup may have set gsPropertyChanged already. After this reset, the flag can only come
    // from the conversion.
    for (TGlyphContainer* glyph : fFont) {
        glyph->ResetStates();
    }

    fFont.ConvertCOLRtoSVG(true, true);
    EXPECT_EQ(Document(0), DocumentOf({PathLine(1, "fill=\"none\" stroke=\"var(--color4, #0000FF)\" "
                                                   "stroke-width=\"31\" stroke-linecap=\"round\" "
                                                   "stroke-linejoin=\"round\"")}));
    EXPECT_EQ(Document(4), "<svg/>");
    // Every converted glyph reports a property change, also one without layers.
    EXPECT_TRUE(Glyph(0)->fStates.Contains(S::gsPropertyChanged));
    EXPECT_TRUE(Glyph(1)->fStates.Contains(S::gsPropertyChanged));
    // Glyph 1 is reported as changed but gets no document at all, not even the empty frame that a
    // layer without an outline leads to.
    EXPECT_EQ(Glyph(1)->SVGDocument().Size(), 0);
    EXPECT_FALSE(Glyph(4)->fStates.Contains(S::gsPropertyChanged));
}

// The document of a colour glyph made of glyphs of DejaVu Sans, composites among them, is XML as SVG
// has it, and each path draws its layer glyph: fontTools reads the path data (svgLib) and compares its
// segment end points, contour count and bounds with the glyph as fontTools draws it, components
// decomposed and quadratic runs split at their implied points.
TEST(ColorGlyphSvg, TheDocumentIsSvgAndEachPathDrawsItsLayerGlyph) {
    testing::TFontOutlineFixture fixture = testing::LoadFontOutlineFixture(testing::kDejaVuSansPath);
    ASSERT_NE(fixture.font, nullptr);
    TFontContainer& font = *fixture.font;
    font.InitPalette();
    const std::vector<std::string> layerNames = {"O", "Aacute", "period", "uni0416", "ae", "percent"};
    TGlyphContainer* base = nullptr;
    ASSERT_TRUE(font.GlyphByName(u"A", base));
    for (size_t i = 0; i < layerNames.size(); ++i) {
        TGlyphContainer* layer = nullptr;
        ASSERT_TRUE(font.GlyphByName(Utf8ToUtf16(layerNames[i]), layer)) << layerNames[i];
        // The entries come out as 3, 4, foreground, 6, 7 and 8. This is why the last fill below
        // names color8 and the third one is currentColor.
        base->ColorGlyphs()->Add(layer, i == 2 ? kForegroundPaletteEntry : static_cast<int32_t>(i) + 3);
    }
    base->ConvertCOLRtoSVG(true, false, 64, 0);
    const std::vector<uint8_t> bytes = base->SVGDocument().ToBytes();

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
    ASSERT_TRUE(parsed) << parsed.description();
    const pugi::xml_node svg = document.document_element();
    EXPECT_STREQ(svg.name(), "svg");
    EXPECT_STREQ(svg.attribute("version").value(), "1.1");
    EXPECT_STREQ(svg.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
    const pugi::xml_node group = svg.child("g");
    EXPECT_STREQ(group.attribute("transform").value(), "scale(1,-1)");
    std::string input;
    std::vector<std::string> fills;
    for (const pugi::xml_node path : group.children()) {
        EXPECT_STREQ(path.name(), "path");
        fills.emplace_back(path.attribute("fill").value());
        // The fill has just been added, so size() - 1 is the index of the current path, and the
        // layer order gives it its name. Each line is the name, a tab and the path data, as the
        // script splits it.
        input += layerNames[fills.size() - 1] + "\t" + path.attribute("d").value() + "\n";
    }
    ASSERT_EQ(fills.size(), layerNames.size());
    EXPECT_EQ(fills[0], "var(--color3, #FFFFFF)");
    EXPECT_EQ(fills[2], "currentColor");
    EXPECT_EQ(fills[5], "var(--color8, #08FF00)");

    // For both drawings, shape collects the rounded end points of the segments as a set, so start
    // point and direction do not matter. It also counts contours and takes the bounds, where a
    // difference in the control points can show. Each printed line holds the name, 1 or 0 for
    // equal sets, both point counts, both contour counts and the two boxes, the glyph's own
    // drawing first.
    const char* script = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen, DecomposingRecordingPen, replayRecording
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.basePen import decomposeQuadraticSegment
from fontTools.svgLib.path import parse_path
glyphs = TTFont(sys.argv[1]).getGlyphSet()
def rounded(p):
    return (round(p[0]), round(p[1]))
def shape(recording):
    points, contours = set(), 0
    for op, args in recording:
        if op == "moveTo" or op == "lineTo":
            points.add(rounded(args[0]))
        elif op == "curveTo":
            points.add(rounded(args[-1]))
        elif op == "qCurveTo":
            for _, on in decomposeQuadraticSegment(args):
                points.add(rounded(on))
        elif op in ("closePath", "endPath"):
            contours += 1
    bounds = BoundsPen(None)
    replayRecording(recording, bounds)
    return points, contours, bounds.bounds
for line in sys.stdin.read().splitlines():
    name, d = line.split("\t")
    drawn = DecomposingRecordingPen(glyphs)
    glyphs[name].draw(drawn)
    read = RecordingPen()
    parse_path(d, read)
    p1, c1, b1 = shape(drawn.value)
    p2, c2, b2 = shape(read.value)
    print(name, int(p1 == p2), len(p1), len(p2), c1, c2, *["%.3f" % v for v in b1 + b2])
)";
    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonScript(script, {testing::kDejaVuSansPath}, input));
    ASSERT_EQ(lines.size(), layerNames.size());
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        std::string name;
        // Declared and read in the order the script prints them; a change to its print call has to
        // be repeated here.
        int samePoints = 0, drawnPoints = 0, readPoints = 0, drawnContours = 0, readContours = 0;
        double drawnBox[4] = {}, readBox[4] = {};
        fields >> name >> samePoints >> drawnPoints >> readPoints >> drawnContours >> readContours;
        for (double& v : drawnBox) {
            fields >> v;
        }
        for (double& v : readBox) {
            fields >> v;
        }
        EXPECT_EQ(samePoints, 1);
        // Two empty drawings would also count as equal, so the glyph must really have points.
        EXPECT_GT(drawnPoints, 3);
        EXPECT_EQ(drawnContours, readContours);
        for (int i = 0; i < 4; ++i) {
            // Allows one font unit, because the points are compared after rounding while the
            // bounds are not rounded to whole units.
            EXPECT_NEAR(drawnBox[i], readBox[i], 1.0) << i;
        }
    }
}

// ---- monochrome

TEST_F(ColorFont, ConvertCOLRtoMonoMakesTheLayersComponents) {
    fFont.AddColorLayer(0, 3, 1);
    fFont.AddColorLayer(0, 1, 2);
    fFont.AddColorLayer(0, 0, 3); // the glyph itself: no component of itself
    fFont.AddColorLayer(0, 3, 4);
    // A plain contour that the conversion has to replace. If it were kept, the count below would
    // be 4 and not 3.
    Glyph(0)->MainOutline()->Elements().AddPath(
        testing::Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {0, 9, true}, {9, 0, true}}));
    Glyph(0)->ConvertCOLRtoMono();
    TOutlineElements& elements = Glyph(0)->MainOutline()->Elements();
    ASSERT_EQ(elements.Count(), 3);
    // The four layers draw 3, 1, 0 and 3. Leaving out glyph 0 gives 3, 1, 3: the layer order is
    // kept and a glyph used twice becomes two components.
    const int32_t expected[] = {3, 1, 3};
    for (int32_t i = 0; i < elements.Count(); ++i) {
        // The cast gives null for a contour, so this also checks that each element is a component
        // before its glyph is read.
        const auto* component = dynamic_cast<TOutlineComponent*>(elements.Items(i));
        ASSERT_NE(component, nullptr) << i;
        EXPECT_EQ(component->CompositeMember().fGlyph, Glyph(expected[i])) << i;
    }
    // The colour layers stay, including the one that drew the glyph itself, so the colour data is
    // not used up by the conversion.
    EXPECT_EQ(Glyph(0)->ColorGlyphs()->Count(), 4);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
