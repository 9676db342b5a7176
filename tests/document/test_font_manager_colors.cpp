// The font manager's palette and colour-glyph operations on a small font made here: each operation's
// undo group and caption, the state after it, and undo, redo and undo again compared by the font's
// project stream; the refusals that open no group; and the colour conversion actions.

#include "actions/color_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "support/temp_folder.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;

class FontManagerColorsTest : public testing::TTempFolderTest {
protected:
    static constexpr int32_t kGlyphCount = 12;

    void SetUp() override {
        TTempFolderTest::SetUp();
        TFontContainer& font = Font();
        font.Init(false, 0);
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        while (font.Count() < kGlyphCount) {
            font.AddGlyph();
        }
        for (int32_t i = 0; i < font.Count(); ++i) {
            font.Items(i)->SetName(u"g" + std::u16string(1, char16_t(u'a' + i)));
            font.Items(i)
                ->Layers()
                ->ForceMaster(master, false)
                ->Outline()
                ->Elements()
                .AddPath(
                    Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100.0 + i, 0, true}, {0, 100, true}}));
        }
        fManager.SelectedLayerInstance()->SetLayer(master);
        fManager.SetAppSettings(&fSettings);
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fShown.emplace_back(aText);
            return mrOk;
        });
    }
    void TearDown() override {
        SetShowMessageDialogHook({});
        TTempFolderTest::TearDown();
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TztcUndoRedoRepeatStreamer& History() { return *fManager.UndoRedoRepeat(); }
    TPalettesList& Palettes() { return *Font().Palettes(); }
    TColorGlyphs& Members(int32_t aGlyph) { return *Font().Items(aGlyph)->ColorGlyphs(); }
    std::vector<uint8_t> State() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    std::u16string LastCaption() {
        const TUndoRedoList& list = History().UndoList();
        return list.Count() == 0 ? std::u16string() : list.Items(list.Count() - 1)->UndoRedoRepeatNameUI();
    }
    // The operation recorded one group named aCaption: undo gives back the state before it, redo the
    // state after it, and undo that again.
    void ExpectOneGroup(const std::vector<uint8_t>& aBefore, int32_t aUndoCountBefore,
                        const std::u16string& aCaption) {
        EXPECT_EQ(History().UndoCount(), aUndoCountBefore + 1);
        EXPECT_EQ(LastCaption(), aCaption);
        const std::vector<uint8_t> after = State();
        EXPECT_NE(after, aBefore);
        fManager.PerformUndo();
        EXPECT_EQ(State(), aBefore) << "undo";
        fManager.PerformRedo();
        EXPECT_EQ(State(), after) << "redo";
        fManager.PerformUndo();
        EXPECT_EQ(State(), aBefore) << "undo after redo";
        fManager.PerformRedo();
    }
    // Two palettes of three colours; members of glyph 10: glyphs 1, 2, 3, 4 in entries 0, 2, 1, 0xFFFF.
    void MakeColorFont() {
        Palettes().Clear();
        for (int p = 0; p < 2; ++p) {
            TFontPalette* palette = Font().InsertPalette(p);
            for (uint32_t c : {0xFF110000u, 0xFF002200u, 0xFF000033u}) {
                palette->AddColor(c + static_cast<uint32_t>(p));
            }
        }
        Font().ResetPaletteSelection();
        const int32_t entries[] = {0, 2, 1, kForegroundPaletteEntry};
        for (int32_t i = 0; i < 4; ++i) {
            Members(10).Add(Font().Items(1 + i), entries[i]);
        }
    }
    std::string WriteFile(const std::string& aName, const std::string& aBytes) {
        const std::string path = (fRoot / aName).string();
        std::ofstream(path, std::ios::binary) << aBytes;
        return path;
    }

    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::vector<std::u16string> fShown;
};

std::u16string U16(const std::string& aText) {
    return std::u16string(aText.begin(), aText.end());
}

std::string SvgOf(const TGlyphContainer& aGlyph) {
    TMemoryStream& document = aGlyph.SVGDocument();
    return std::string(reinterpret_cast<const char*>(document.Memory()),
                       static_cast<size_t>(document.Size()));
}

// ---- colour SVG documents

TEST_F(FontManagerColorsTest, SvgFromStreamReplacesTheDocumentAsOneAction) {
    const std::string first = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0L10 0L0 10z\"/></svg>";
    TBytesStream stream(std::vector<uint8_t>(first.begin(), first.end()));
    stream.SetPosition(stream.Size());
    std::vector<uint8_t> before = State();
    ASSERT_TRUE(fManager.ColorSVGLoadFromStream(5, stream));
    EXPECT_EQ(SvgOf(*Font().Items(5)), first) << "every byte, from the stream's start";
    EXPECT_EQ(fManager.SelectedGlyphList()->Count(), 1);
    EXPECT_EQ(fManager.SelectedGlyphList()->Items(0), 5);
    ExpectOneGroup(before, 0, u"Glyph 5 (gf) - Edit SVG");

    // A second document: undo brings the first back, not an empty one.
    const std::string second = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    const std::string path = WriteFile("second.svg", second);
    before = State();
    ASSERT_TRUE(fManager.ColorSVGLoadFromFilePerform(5, U16(path)));
    EXPECT_EQ(SvgOf(*Font().Items(5)), second);
    ExpectOneGroup(before, 1, u"Glyph 5 (gf) - Import SVG");
    fManager.PerformUndo();
    EXPECT_EQ(SvgOf(*Font().Items(5)), first);
}

TEST_F(FontManagerColorsTest, SvgFileDialogsCancelledDoNothingAndSaveWritesTheDocument) {
    EXPECT_FALSE(fManager.ColorSVGLoadFromFile(5));
    EXPECT_FALSE(fManager.ColorSVGSaveToFile(5));
    EXPECT_EQ(History().UndoCount(), 0);

    const std::string document = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    TBytesStream stream(std::vector<uint8_t>(document.begin(), document.end()));
    fManager.ColorSVGLoadFromStream(5, stream);
    std::vector<TTrueTypeFontManager::TFileDialogRequest> asked;
    const std::string target = (fRoot / "out").string() + ".svg";
    fManager.fOnFileDialog = [&](const TTrueTypeFontManager::TFileDialogRequest& aRequest,
                                 std::u16string& aFile) {
        asked.push_back(aRequest);
        aFile = U16(target);
        return true;
    };
    ASSERT_TRUE(fManager.ColorSVGSaveToFile(5));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].Save);
    EXPECT_EQ(asked[0].Title, u"Save Color SVG");
    EXPECT_EQ(asked[0].Filter, u"Scalable Vector Graphic|*.svg");
    EXPECT_EQ(asked[0].FileName, u"gf");
    EXPECT_EQ(fSettings.OpenDialogInitialDirImportImage, U16(fRoot.string()));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), document);
}

// ---- colour conversions

TEST_F(FontManagerColorsTest, ColorizeDecolorizeAndConversionsComeBackOnUndo) {
    MakeColorFont();
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    TBytesStream stream(std::vector<uint8_t>(svg.begin(), svg.end()));
    fManager.ColorSVGLoadFromStream(6, stream);
    int32_t groups = History().UndoCount();

    // Colorize of a glyph with an SVG document: the document goes, one layer of the glyph itself.
    fManager.SelectedGlyphList()->SelectSingleGlyph(6);
    std::vector<uint8_t> before = State();
    fManager.ActionGlyphColorize();
    ASSERT_EQ(Members(6).Count(), 1);
    EXPECT_EQ(Members(6).Items(0)->Glyph(), Font().Items(6));
    EXPECT_EQ(Members(6).Items(0)->PaletteEntryIndex(), Font().ColorPaletteEntryIndex());
    EXPECT_EQ(Font().Items(6)->SVGDocument().Size(), 0);
    ExpectOneGroup(before, groups++, u"Glyph 6 (gg) - Colorize");

    fManager.SelectedGlyphList()->SelectSingleGlyph(10);
    before = State();
    fManager.ActionGlyphCOLRtoSVG();
    EXPECT_NE(SvgOf(*Font().Items(10)).find("<svg"), std::string::npos);
    ExpectOneGroup(before, groups++, u"Glyph 10 (gk) - COLR to SVG");

    before = State();
    fManager.ActionGlyphCOLRtoMono();
    EXPECT_EQ(Font().Items(10)->Layers()->DefaultMaster()->Outline()->Elements().Count(), 4);
    ExpectOneGroup(before, groups++, u"Glyph 10 (gk) - COLR to Monochrome");

    // Decolorize leaves out glyphs without colour.
    fManager.SelectedGlyphList()->Clear();
    fManager.SelectedGlyphList()->fIntegerList.Add(7);
    fManager.SelectedGlyphList()->fIntegerList.Add(10);
    before = State();
    fManager.ActionGlyphDecolorize();
    EXPECT_EQ(Members(10).Count(), 0);
    ExpectOneGroup(before, groups++, u"Decolorize");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
