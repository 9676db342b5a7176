// Colour glyphs and palettes: the layer list of a glyph with its events and selection, its bounding box
// against fontTools' BoundsPen, and the palettes with their colours, nearest colour and project records.
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "outline/glyph_layers.h"
#include "platform/system_colors.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

std::vector<uint8_t> BytesOf(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

void FillStream(TMemoryStream& aStream, const std::vector<uint8_t>& aBytes) {
    aStream.Clear();
    aStream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
    aStream.SetPosition(0);
}

// ---- TColorGlyphs

class ColorGlyphLayers : public ::testing::Test {
protected:
    ColorGlyphLayers() {
        fLayers.SetOnChange([this](TObjectEx* sender) {
            EXPECT_EQ(sender, &fLayers);
            ++fChanges;
        });
        fLayers.SetOnSelectionChange([this](TObjectEx*) { ++fSelectionChanges; });
    }
    std::vector<std::pair<TGlyphContainer*, int32_t>> Content() const {
        std::vector<std::pair<TGlyphContainer*, int32_t>> result;
        for (int32_t i = 0; i < fLayers.Count(); ++i) {
            result.emplace_back(fLayers.Items(i)->Glyph(), fLayers.Items(i)->PaletteEntryIndex());
        }
        return result;
    }

    TGlyphContainer fA{u"a"}, fB{u"b"}, fC{u"c"};
    TColorGlyphs fLayers;
    int32_t fChanges = 0;
    int32_t fSelectionChanges = 0;
};

TEST_F(ColorGlyphLayers, EveryEditCallsOnChangeOnce) {
    using TContent = std::vector<std::pair<TGlyphContainer*, int32_t>>;
    struct Case {
        const char* What;
        std::function<void()> Edit;
        TContent After;
    };
    const Case cases[] = {
        {"Add", [&] { fLayers.Add(&fA, 1); }, {{&fA, 1}}},
        {"Add again", [&] { fLayers.Add(&fB, kForegroundPaletteEntry); }, {{&fA, 1}, {&fB, 0xFFFF}}},
        {"Insert at 0", [&] { fLayers.Insert(0, &fC, 3); }, {{&fC, 3}, {&fA, 1}, {&fB, 0xFFFF}}},
        {"Insert at the end",
         [&] { fLayers.Insert(3, &fA, 4); },
         {{&fC, 3}, {&fA, 1}, {&fB, 0xFFFF}, {&fA, 4}}},
        {"ChangeGlyphOrder",
         [&] { fLayers.ChangeGlyphOrder(0, 2); },
         {{&fA, 1}, {&fB, 0xFFFF}, {&fC, 3}, {&fA, 4}}},
        {"SetPaletteEntryIndex",
         [&] { fLayers.SetPaletteEntryIndex(1, 7); },
         {{&fA, 1}, {&fB, 7}, {&fC, 3}, {&fA, 4}}},
        {"Delete", [&] { fLayers.Delete(3); }, {{&fA, 1}, {&fB, 7}, {&fC, 3}}},
        {"Clear", [&] { fLayers.Clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fChanges = 0;
        c.Edit();
        EXPECT_EQ(fChanges, 1);
        EXPECT_EQ(Content(), c.After);
    }
    EXPECT_EQ(fSelectionChanges, 0);
}

TEST_F(ColorGlyphLayers, AnIndexOutsideTheListRaisesAndChangesNothing) {
    fLayers.Add(&fA, 1);
    fLayers.Add(&fB, 2);
    fChanges = 0;
    const std::vector<std::function<void()>> edits = {
        [&] { fLayers.Insert(3, &fC, 0); },
        [&] { fLayers.Insert(-1, &fC, 0); },
        [&] { fLayers.Delete(2); },
        [&] { fLayers.Delete(-1); },
        [&] { fLayers.ChangeGlyphOrder(0, 2); },
        [&] { fLayers.ChangeGlyphOrder(5, 0); },
        [&] { fLayers.SetPaletteEntryIndex(2, 0); },
        [&] { fLayers.GetItem(2); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        EXPECT_THROW(edits[i](), EArgumentOutOfRangeException) << i;
    }
    EXPECT_EQ(fChanges, 0);
    EXPECT_EQ(Content(), (std::vector<std::pair<TGlyphContainer*, int32_t>>{{&fA, 1}, {&fB, 2}}));
}

TEST_F(ColorGlyphLayers, QueriesAndAssign) {
    fLayers.Add(&fA, 1);
    fLayers.Add(&fB, kForegroundPaletteEntry);
    EXPECT_TRUE(fLayers.Contains(&fA));
    EXPECT_FALSE(fLayers.Contains(&fC));
    EXPECT_TRUE(fLayers.UsesColor(0xFFFF));
    EXPECT_FALSE(fLayers.UsesColor(2));
    EXPECT_TRUE(fLayers.ValidIndex(1));
    EXPECT_FALSE(fLayers.ValidIndex(2));
    EXPECT_FALSE(fLayers.ValidIndex(-1));

    EXPECT_FALSE(fLayers.ContainsMarkedComponent());
    fB.DoFlagChange({TGlyphContainerFlag::gfUsedBy}, {});
    EXPECT_TRUE(fLayers.ContainsMarkedComponent());
    EXPECT_FALSE(fLayers.HasMemberChanges());
    fA.DoStateChange({TGlyphContainerState::gsOutlineChanged}, {});
    EXPECT_TRUE(fLayers.HasMemberChanges());

    TColorGlyphs copy;
    int32_t copyChanges = 0;
    copy.SetOnChange([&](TObjectEx*) { ++copyChanges; });
    copy.Add(&fC, 9);
    copyChanges = 0;
    copy.Assign(fLayers);
    EXPECT_EQ(copyChanges, 1);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0)->Glyph(), &fA);
    EXPECT_EQ(copy.Items(1)->PaletteEntryIndex(), 0xFFFF);
    EXPECT_NE(copy.Items(0), fLayers.Items(0)); // own layer objects
}

TEST_F(ColorGlyphLayers, SelectionChangesAreReportedAndResetClearsTheState) {
    fLayers.Add(&fA, 1);
    fLayers.ColorGlyphSelection().AddSelection(0);
    EXPECT_EQ(fSelectionChanges, 1);
    EXPECT_TRUE(fLayers.States().Contains(TLayerState::lsSelectionChanged));
    fLayers.ResetStates();
    EXPECT_TRUE(fLayers.States().IsEmpty());
    fLayers.ColorGlyphSelection().Clear();
    EXPECT_EQ(fSelectionChanges, 2);

    // Without a handler the state is still noted.
    TColorGlyphs quiet;
    quiet.ColorGlyphSelection().AddSelection(3);
    EXPECT_TRUE(quiet.States().Contains(TLayerState::lsSelectionChanged));
}

TEST_F(ColorGlyphLayers, FreeingRaisesNoEvent) {
    auto layers = std::make_unique<TColorGlyphs>();
    int32_t events = 0;
    layers->SetOnChange([&](TObjectEx*) { ++events; });
    layers->SetOnSelectionChange([&](TObjectEx*) { ++events; });
    layers->Add(&fA, 1);
    layers->ColorGlyphSelection().AddSelection(0);
    events = 0;
    layers.reset();
    EXPECT_EQ(events, 0);
}

TEST(ColorGlyphBoundingBox, WithoutLayersIsEmpty) {
    TColorGlyphs layers;
    EXPECT_EQ(layers.GetBoundingBox(nullptr), (TDoubleRect{0, 0, 0, 0}));
}

// The layers' box is the union of the layer glyphs' ink boxes: fontTools' BoundsPen over the same glyphs
// of DejaVu Sans judges it, composites among them.
TEST(ColorGlyphBoundingBox, IsTheUnionOfTheLayerGlyphsInkBoxes) {
    const std::vector<std::vector<std::string>> layerSets = {{"A"},
                                                             {"A", "acute"},
                                                             {"O", "period", "comma"},
                                                             {"Aacute", "Ccedilla"},
                                                             {"space", "o"},
                                                             {"uni0416", "ae", "Oslash"}};
    const char* script = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
font = TTFont(sys.argv[1])
glyphs = font.getGlyphSet()
for line in sys.stdin.read().splitlines():
    box = None
    for name in line.split():
        pen = BoundsPen(glyphs)
        glyphs[name].draw(pen)
        b = pen.bounds
        if b is None:
            b = (0, 0, 0, 0)
        box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]), max(box[2], b[2]), max(box[3], b[3]))
    print("%.9f %.9f %.9f %.9f" % box)
)";
    std::string input;
    for (const auto& set : layerSets) {
        for (const std::string& name : set) {
            input += name + " ";
        }
        input += "\n";
    }
    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonScript(script, {testing::kDejaVuSansPath}, input));
    ASSERT_EQ(lines.size(), layerSets.size());

    testing::TFontOutlineFixture fixture = testing::LoadFontOutlineFixture(testing::kDejaVuSansPath);
    ASSERT_NE(fixture.font, nullptr);
    TFontContainer& font = *fixture.font;
    for (size_t i = 0; i < layerSets.size(); ++i) {
        TColorGlyphs layers;
        for (const std::string& name : layerSets[i]) {
            TGlyphContainer* glyph = nullptr;
            ASSERT_TRUE(font.GlyphByName(Utf8ToUtf16(name), glyph)) << name;
            layers.Add(glyph, 0);
        }
        std::istringstream expected(lines[i]);
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        expected >> xMin >> yMin >> xMax >> yMax;
        const TDoubleRect box = layers.GetBoundingBox(nullptr);
        SCOPED_TRACE(lines[i]);
        EXPECT_NEAR(box.Left, xMin, 1e-6);
        EXPECT_NEAR(box.Top, yMin, 1e-6);
        EXPECT_NEAR(box.Right, xMax, 1e-6);
        EXPECT_NEAR(box.Bottom, yMax, 1e-6);
    }
}

// ---- palettes

TEST(FontPalette, GetColorAndTheSpecialColours) {
    TFontPalette palette;
    EXPECT_EQ(palette.ForegroundColor(), 0xFF000000u);
    EXPECT_EQ(palette.BackgroundColor(), 0xFFFFFFFFu);
    palette.AddColor(0x80FF0000);
    palette.AddColor(0xFF00FF00);
    palette.SetForegroundColor(0xFF123456);
    struct Case {
        int32_t Index;
        TAlphaColor Color;
    };
    const Case cases[] = {{0, 0x80FF0000},      {1, 0xFF00FF00},      {2, 0xFF000000},      {-1, 0xFF000000},
                          {0xFFFF, 0xFF123456}, {0xFFFE, 0xFF000000}, {0x10000, 0xFF000000}};
    for (const Case& c : cases) {
        EXPECT_EQ(palette.GetColor(c.Index), c.Color) << c.Index;
    }
}

TEST(FontPalette, FindClosestColor) {
    TPalettesList palettes;
    const TFontPalette& standard = *palettes.AddDefaultPalette();
    ASSERT_EQ(standard.Count(), 19);
    struct Case {
        TAlphaColor Color;
        int32_t Entry;
    };
    const Case cases[] = {
        {0xFF0000FF, 14},                                   // opaque blue: 0xFF0040FF
        {0x00000000, 0},                                    // alpha does not count: black
        {0xFFFFFFFF, 3},  {0xFF808080, 1}, {0xFFFFF000, 7}, // exact beats the near 0xFFFFD438
        {0xFF7F7F7F, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(standard.FindClosestColor(c.Color), c.Entry) << std::hex << c.Color;
    }
    // The first of equally near entries wins.
    TFontPalette ties;
    ties.AddColor(0xFF000010);
    ties.AddColor(0xFF000000);
    ties.AddColor(0xFF000010);
    EXPECT_EQ(ties.FindClosestColor(0xFF000008), 0);
    EXPECT_EQ(TFontPalette().FindClosestColor(0xFF0000FF), 0);
}

TEST(PalettesList, ValidIndexesAndEntries) {
    TPalettesList palettes;
    EXPECT_FALSE(palettes.ValidEntryIndex(0));
    EXPECT_FALSE(palettes.ValidEntryIndex(0xFFFF));
    EXPECT_EQ(palettes.EntryCount(), 0);
    palettes.AddDefaultPalette();
    palettes.AddDefaultPalette();
    struct Case {
        int32_t Index;
        bool Palette;
        bool Entry;
    };
    const Case cases[] = {{-1, false, false}, {0, true, true},    {1, true, true},      {2, false, true},
                          {18, false, true},  {19, false, false}, {0xFFFF, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(palettes.ValidIndex(c.Index), c.Palette) << c.Index;
        EXPECT_EQ(palettes.ValidEntryIndex(c.Index), c.Entry) << c.Index;
    }
    EXPECT_EQ(palettes.EntryCount(), 19);
}

TEST(PalettesList, StreamRoundTripAndDeepCopy) {
    TPalettesList palettes;
    palettes.AddDefaultPalette()->SetBackgroundColor(0xFF101010);
    auto second = std::make_unique<TFontPalette>();
    second->AddColor(0x11223344);
    palettes.Add(std::move(second));

    TMemoryStream stream;
    palettes.SaveToStream(stream);
    const std::vector<uint8_t> bytes = stream.ToBytes();
    ASSERT_EQ(bytes.size(), 2u + (12 + 19 * 4) + (12 + 4));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 2); // count big-endian
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2, bytes.begin() + 14),
              BytesOf({19, 0, 0, 0, 0, 0, 0, 0xFF, 0x10, 0x10, 0x10, 0xFF}));

    TPalettesList loaded;
    loaded.AddDefaultPalette();
    stream.SetPosition(0);
    loaded.LoadFromStream(stream, 20);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Items(0)->Count(), 19);
    EXPECT_EQ(loaded.Items(0)->GetColor(14), 0xFF0040FFu);
    EXPECT_EQ(loaded.Items(0)->BackgroundColor(), 0xFF101010u);
    EXPECT_EQ(loaded.Items(1)->GetColor(0), 0x11223344u);
    EXPECT_EQ(stream.Position(), stream.Size());

    TPalettesList copy;
    copy.Assign(loaded);
    loaded.Items(1)->Items(0)->SetColor(0);
    EXPECT_EQ(copy.Items(1)->GetColor(0), 0x11223344u);
    EXPECT_EQ(copy.Items(0)->BackgroundColor(), 0xFF101010u);
}

TEST(PalettesList, OlderRecordsAreBigEndianWithSystemColours) {
    // One palette, 2 entries; foreground system colour 0x00332211 (red 0x11), background 0x00FFFFFF.
    const std::vector<uint8_t> bytes = BytesOf({0,    1,    0,    2,    0x00, 0x33, 0x22, 0x11, 0x00, 0xFF,
                                                0xFF, 0xFF, 0x80, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF});
    TMemoryStream stream;
    FillStream(stream, bytes);
    TPalettesList palettes;
    palettes.LoadFromStream(stream, 19);
    ASSERT_EQ(palettes.Count(), 1);
    const TFontPalette& palette = *palettes.Items(0);
    EXPECT_EQ(palette.ForegroundColor(), 0xFF112233u);
    EXPECT_EQ(palette.BackgroundColor(), 0xFFFFFFFFu);
    ASSERT_EQ(palette.Count(), 2);
    EXPECT_EQ(palette.GetColor(0), 0x80FF0000u);
    EXPECT_EQ(palette.GetColor(1), 0xFF0000FFu);

    // System colour constants (top byte 0xFF, the index below) are resolved: window text and window.
    FillStream(stream, BytesOf({0, 1, 0, 0, 0xFF, 0, 0, COLOR_WINDOWTEXT, 0xFF, 0, 0, COLOR_WINDOW}));
    palettes.LoadFromStream(stream, 18);
    const TColor windowText = static_cast<TColor>(GetSystemColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(palettes.Items(0)->ForegroundColor(), ColorToOpaqueArgb(windowText));
    EXPECT_EQ(palettes.Items(0)->ForegroundColor(), 0xFF000000u); // the headless window text is black
    EXPECT_EQ(palettes.Items(0)->BackgroundColor(), 0xFFFFFFFFu);
}

TEST(PalettesList, ABadBlockRaisesAndKeepsThePalettes) {
    struct Case {
        const char* What;
        int32_t Version;
        std::vector<uint8_t> Bytes;
    };
    const Case cases[] = {
        {"hostile palette count", 20, BytesOf({0xFF, 0xFF, 1, 0, 0, 0})},
        {"hostile entry count", 20, BytesOf({0, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"negative entry count", 20, BytesOf({0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"cut in an entry", 20, BytesOf({0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5})},
        {"older hostile entry count", 10, BytesOf({0, 1, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"no count", 20, BytesOf({0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TPalettesList palettes;
        palettes.AddDefaultPalette();
        TMemoryStream stream;
        FillStream(stream, c.Bytes);
        EXPECT_THROW(palettes.LoadFromStream(stream, c.Version), EReadError);
        ASSERT_EQ(palettes.Count(), 1);
        EXPECT_EQ(palettes.Items(0)->Count(), 19);
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
