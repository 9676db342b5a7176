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
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;

// Fixture behind the tests here: a font manager over a small font of named triangle glyphs, with
// message dialogs caught in fShown instead of shown. A typical test takes State() first, runs one
// operation, checks what it changed and then hands the earlier bytes to ExpectOneGroup, which
// leaves the operation applied so that the next step can build on it.
class FontManagerColorsTest : public testing::TTempFolderTest {
protected:
    // The tests address glyphs by fixed index up to 11, and MakeColorFont puts its members on
    // glyph 10, so a smaller font would put those indexes out of range.
    static constexpr int32_t kGlyphCount = 12;

    void SetUp() override {
        TTempFolderTest::SetUp();
        TFontContainer& font = Font();
        font.Init(false, 0);
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        // Counting from what Init left means that only the missing glyphs are added, whatever
        // number a new font starts with.
        while (font.Count() < kGlyphCount) {
            font.AddGlyph();
        }
        for (int32_t i = 0; i < font.Count(); ++i) {
            // The letter follows the index, so glyph 5 is gf, 6 is gg and 10 is gk. The expected
            // captions and the file name offered for an SVG contain these names.
            font.Items(i)->SetName(u"g" + std::u16string(1, char16_t(u'a' + i)));
            // Each triangle is one unit wider than the one before: the second point of glyph 0 is
            // at x = 100, that of glyph 10 at x = 110. Outlines can therefore be told apart in the
            // project stream.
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
        // The answer is always mrOk, so a refusal that shows a message returns at once and the
        // test can read its text from fShown, oldest first.
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fShown.emplace_back(aText);
            return mrOk;
        });
    }
    void TearDown() override {
        // The hook captured this, and the fixture is destroyed after TearDown. Left in place, it
        // would let a later message write through a dangling pointer.
        SetShowMessageDialogHook({});
        TTempFolderTest::TearDown();
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TztcUndoRedoRepeatStreamer& History() { return *fManager.UndoRedoRepeat(); }
    TPalettesList& Palettes() { return *Font().Palettes(); }
    TColorGlyphs& Members(int32_t aGlyph) { return *Font().Items(aGlyph)->ColorGlyphs(); }
    // Writes the whole font and returns the bytes, so two states are equal only if everything the
    // project stream stores is equal. One glyph, member or colour that undo fails to restore shows
    // up as a difference.
    std::vector<uint8_t> State() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    std::u16string LastCaption() {
        // The newest group is at the end of the list. An empty history gives an empty caption
        // instead of an index of -1.
        const TUndoRedoList& list = History().UndoList();
        return list.Count() == 0 ? std::u16string() : list.Items(list.Count() - 1)->UndoRedoRepeatNameUI();
    }
    // The operation recorded one group named aCaption: undo gives back the state before it, redo the
    // state after it, and undo that again.
    void ExpectOneGroup(const std::vector<uint8_t>& aBefore, int32_t aUndoCountBefore,
                        const std::u16string& aCaption) {
        // The count must rise by exactly one, so an operation that records nothing fails here, and
        // so does one that splits its work over two groups.
        EXPECT_EQ(History().UndoCount(), aUndoCountBefore + 1);
        EXPECT_EQ(LastCaption(), aCaption);
        const std::vector<uint8_t> after = State();
        // Without this check an operation that changed nothing would pass the undo and redo
        // comparisons below, as the states would all be the same.
        EXPECT_NE(after, aBefore);
        fManager.PerformUndo();
        EXPECT_EQ(State(), aBefore) << "undo";
        fManager.PerformRedo();
        EXPECT_EQ(State(), after) << "redo";
        // The second undo shows that redo also left the group able to go back again, not merely
        // that it produced the right state once.
        fManager.PerformUndo();
        EXPECT_EQ(State(), aBefore) << "undo after redo";
        // Ends with the operation applied and the undo count at aUndoCountBefore + 1. Callers rely
        // on this when they pass the next count or call PerformUndo themselves.
        fManager.PerformRedo();
    }
    // Two palettes of three colours; members of glyph 10: glyphs 1, 2, 3, 4 in entries 0, 2, 2, 0xFFFF.
    void MakeColorFont() {
        // The palettes and members are changed directly on the font, not through the manager, so
        // no undo group is recorded and tests can expect a count of 0 afterwards.
        Palettes().Clear();
        for (int p = 0; p < 2; ++p) {
            TFontPalette* palette = Font().InsertPalette(p);
            for (uint32_t c : {0xFF110000u, 0xFF002200u, 0xFF000033u}) {
                // Adding the palette's index changes the blue byte only: palette 0 keeps
                // 0xFF110000, 0xFF002200, 0xFF000033, and palette 1 gets 0xFF110001, 0xFF002201,
                // 0xFF000034. A result taken from the wrong palette is then visible.
                palette->AddColor(c + static_cast<uint32_t>(p));
            }
        }
        Font().ResetPaletteSelection();
        // Entry 1 is left unused so that it can be deleted, entry 2 is used twice by the same
        // glyph, and the last member names the foreground, which is not a position in the palette.
        const int32_t entries[] = {0, 2, 2, kForegroundPaletteEntry};
        for (int32_t i = 0; i < 4; ++i) {
            Members(10).Add(Font().Items(1 + i), entries[i]);
        }
    }
    std::string WriteFile(const std::string& aName, const std::string& aBytes) {
        const std::string path = (fRoot / aName).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << aBytes;
        return path;
    }

    // Declared before fManager, which is handed its address in SetUp. Members are destroyed in
    // reverse order, so the settings outlive the manager.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::vector<std::u16string> fShown;
};

// Widens each char by itself without decoding UTF-8, so it is meant for ASCII text. The temporary
// folder's path has to be ASCII as well.
std::u16string U16(const std::string& aText) {
    return std::u16string(aText.begin(), aText.end());
}

// Copies the document by its size, straight from the stream's memory, so neither the stream's
// position nor a terminating zero matters.
std::string SvgOf(const TGlyphContainer& aGlyph) {
    TMemoryStream& document = aGlyph.SVGDocument();
    return std::string(reinterpret_cast<const char*>(document.Memory()),
                       static_cast<size_t>(document.Size()));
}

// ---- colour SVG documents

TEST_F(FontManagerColorsTest, SvgFromStreamReplacesTheDocumentAsOneAction) {
    const std::string first = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0L10 0L0 10z\"/></svg>";
    TBytesStream stream(std::vector<uint8_t>(first.begin(), first.end()));
    // With the position at the end, a load that read on from the current position would get no
    // bytes, and the comparison with the full text would fail.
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
    // Taken again after the first document is in place, so undoing the import has to bring back
    // that document's bytes.
    before = State();
    ASSERT_TRUE(fManager.ColorSVGLoadFromFilePerform(5, U16(path)));
    EXPECT_EQ(SvgOf(*Font().Items(5)), second);
    ExpectOneGroup(before, 1, u"Glyph 5 (gf) - Import SVG");
    // ExpectOneGroup left the import applied, so this single undo steps back from the second
    // document to the first.
    fManager.PerformUndo();
    EXPECT_EQ(SvgOf(*Font().Items(5)), first);
}

TEST_F(FontManagerColorsTest, SvgFileDialogsCancelledDoNothingAndSaveWritesTheDocument) {
    // No file dialog hook is installed yet, and both calls return false as for a cancelled dialog.
    // The scope further down supplies an answer.
    EXPECT_FALSE(fManager.ColorSVGLoadFromFile(5));
    EXPECT_FALSE(fManager.ColorSVGSaveToFile(5));
    EXPECT_EQ(History().UndoCount(), 0);

    const std::string document = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    TBytesStream stream(std::vector<uint8_t>(document.begin(), document.end()));
    fManager.ColorSVGLoadFromStream(5, stream);
    std::vector<TFileDialogRequest> asked;
    const std::string target = (fRoot / "out").string() + ".svg";
    // The lambda refers to asked and target by reference. Both are declared before the scope
    // object and so are destroyed after it.
    const TFileDialogHookScope dialogs([&](const TFileDialogRequest& aRequest) {
        asked.push_back(aRequest);
        return std::optional<std::u16string>(U16(target));
    });
    ASSERT_TRUE(fManager.ColorSVGSaveToFile(5));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, TFileDialogKind::fdkSave);
    EXPECT_EQ(asked[0].Title, u"Save Color SVG");
    EXPECT_EQ(asked[0].Filter, u"Scalable Vector Graphic|*.svg");
    EXPECT_EQ(asked[0].FileName, u"gf");
    // Saving also stores the chosen file's folder in the settings, here the test's root folder
    // without the file name.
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
    // Read from the history because loading the SVG has already recorded a group. Each groups++
    // below passes the count before an operation and then moves on to the count after it.
    int32_t groups = History().UndoCount();

    // Colorize of a glyph with an SVG document: the document goes, one layer of the glyph itself.
    fManager.SelectedGlyphList()->SelectSingleGlyph(6);
    std::vector<uint8_t> before = State();
    fManager.ActionGlyphColorize();
    ASSERT_EQ(Members(6).Count(), 1);
    // The single member points back at glyph 6 itself, so its outline becomes the one colour
    // layer, painted with the font's current palette entry.
    EXPECT_EQ(Members(6).Items(0)->Glyph(), Font().Items(6));
    EXPECT_EQ(Members(6).Items(0)->PaletteEntryIndex(), Font().ColorPaletteEntryIndex());
    EXPECT_EQ(Font().Items(6)->SVGDocument().Size(), 0);
    ExpectOneGroup(before, groups++, u"Glyph 6 (gg) - Colorize");

    fManager.SelectedGlyphList()->SelectSingleGlyph(10);
    before = State();
    fManager.ActionGlyphCOLRtoSVG();
    // The document is generated, so only the presence of an svg element is checked, not its exact
    // text.
    EXPECT_NE(SvgOf(*Font().Items(10)).find("<svg"), std::string::npos);
    ExpectOneGroup(before, groups++, u"Glyph 10 (gk) - COLR to SVG");

    before = State();
    fManager.ActionGlyphCOLRtoMono();
    // One triangle from each of the members, glyphs 1 to 4. Glyph 10 had a triangle of its own, so
    // a conversion that added to the outline instead of replacing it would give 5.
    EXPECT_EQ(Font().Items(10)->Layers()->DefaultMaster()->Outline()->Elements().Count(), 4);
    ExpectOneGroup(before, groups++, u"Glyph 10 (gk) - COLR to Monochrome");

    // Decolorize leaves out glyphs without colour.
    fManager.SelectedGlyphList()->Clear();
    // The list is filled directly to get two glyphs, one without colour and one with. With two
    // selected, the expected caption carries no glyph number or name.
    fManager.SelectedGlyphList()->fIntegerList.Add(7);
    fManager.SelectedGlyphList()->fIntegerList.Add(10);
    before = State();
    fManager.ActionGlyphDecolorize();
    EXPECT_EQ(Members(10).Count(), 0);
    ExpectOneGroup(before, groups++, u"Decolorize");
}

// ---- palettes

std::vector<uint32_t> ColorsOf(const TFontPalette& aPalette) {
    // The colours are in entry order. The palette's foreground and background colours are not
    // included and need their own checks.
    std::vector<uint32_t> colors;
    for (const TFontColor* color : aPalette) {
        colors.push_back(color->Color());
    }
    return colors;
}

TEST_F(FontManagerColorsTest, PaletteAddAndDeleteKeepTheActivePaletteAndUndo) {
    MakeColorFont();
    // Palette 1 is made active because its colours differ from those of palette 0, so the copy
    // below shows which palette was the source.
    Font().SetColorPaletteIndex(1);
    std::vector<uint8_t> before = State();
    fManager.AddNewPalette();
    ASSERT_EQ(Palettes().Count(), 3);
    EXPECT_EQ(ColorsOf(*Palettes().Items(2)), ColorsOf(*Palettes().Items(1))) << "a copy of the active one";
    EXPECT_EQ(Font().ColorPaletteIndex(), 2);
    ExpectOneGroup(before, 0, u"Add Palette");

    // Deleting the active last palette of three makes the second active; undo puts it back, active.
    before = State();
    fManager.DeleteActivePalette();
    EXPECT_EQ(Palettes().Count(), 2);
    EXPECT_EQ(Font().ColorPaletteIndex(), 1);
    ExpectOneGroup(before, 1, u"Delete Palette");
    fManager.PerformUndo();
    EXPECT_EQ(Font().ColorPaletteIndex(), 2);
    // Back to two palettes after the undo above, so the next deletion leaves one and the one after
    // that meets the refusal.
    fManager.PerformRedo();

    fManager.DeleteActivePalette();
    EXPECT_EQ(Palettes().Count(), 1);
    const int32_t groups = History().UndoCount();
    fManager.DeleteActivePalette();
    EXPECT_EQ(Palettes().Count(), 1) << "the only palette stays";
    EXPECT_EQ(History().UndoCount(), groups);
}

TEST_F(FontManagerColorsTest, ColorsAddedAndDeletedInEveryPaletteWithMembersShifted) {
    MakeColorFont();
    std::vector<uint8_t> before = State();
    // The return value is the new colour's index: three colours occupy 0 to 2, so the added one is
    // 3 in both palettes.
    EXPECT_EQ(fManager.AddNewPaletteColor(), 3);
    for (const TFontPalette* palette : Palettes()) {
        ASSERT_EQ(palette->Count(), 4);
        EXPECT_EQ(palette->Items(3)->Color(), 0xFFFFFFFFu);
    }
    ExpectOneGroup(before, 0, u"Add Color");

    // Colour 1 is unused: members of entry 2 then name entry 1, and undo moves them back.
    before = State();
    // The members' entries 0, 2, 2, 0xFFFF become 0, 1, 1, 0xFFFF. The foreground value is greater
    // than 1 too, but must not be lowered, since it marks no position.
    fManager.DeletePaletteColor(1);
    EXPECT_EQ(ColorsOf(*Palettes().Items(1)), (std::vector<uint32_t>{0xFF110001u, 0xFF000034u, 0xFFFFFFFFu}));
    EXPECT_EQ(Members(10).Items(1)->PaletteEntryIndex(), 1);
    EXPECT_EQ(Members(10).Items(3)->PaletteEntryIndex(), kForegroundPaletteEntry);
    ExpectOneGroup(before, 1, u"Delete Color");
    // This undo also sets up the refusal below: with four colours again, index 2 is once more the
    // entry that two members use.
    fManager.PerformUndo();
    EXPECT_EQ(Members(10).Items(1)->PaletteEntryIndex(), 2);
    EXPECT_EQ(ColorsOf(*Palettes().Items(0)),
              (std::vector<uint32_t>{0xFF110000u, 0xFF002200u, 0xFF000033u, 0xFFFFFFFFu}));

    // Colour 2 is used by glyph 10: refused with the message, no group.
    before = State();
    const int32_t groups = History().UndoCount();
    fManager.DeletePaletteColor(2);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(History().UndoCount(), groups);
    ASSERT_EQ(fShown.size(), 1u);
    // Two members of glyph 10 use the colour, yet the message says 1, because it counts glyphs and
    // not members.
    EXPECT_EQ(fShown[0],
              u"This color can't be removed, as it is in use by 1 glyphs. First referenced glyph has "
              u"index 10.");
    // Valid indexes are 0 to 3 here. An index outside the palette raises instead of showing a
    // message.
    EXPECT_THROW(fManager.DeletePaletteColor(7), EArgumentOutOfRangeException);
    EXPECT_EQ(History().UndoCount(), groups);
}

TEST_F(FontManagerColorsTest, PaletteValuesSetAndRestored) {
    MakeColorFont();
    // Each case pairs a setter with a getter for the same value. Get looks the palette up anew on
    // every call, so no palette pointer is held across undo and redo.
    const struct {
        std::function<void()> Set;
        std::u16string Caption;
        std::function<uint32_t()> Get;
    } cases[] = {
        {[&] { fManager.SetPaletteColor(1, 2, 0x80123456); }, u"Set Palette Color",
         [&] { return Palettes().Items(1)->Items(2)->Color(); }},
        {[&] { fManager.SetPaletteBackgroundColor(0, 0xFF00FF00); }, u"Set Background Color",
         [&] { return Palettes().Items(0)->BackgroundColor(); }},
        {[&] { fManager.SetPaletteForegroundColor(1, 0xFF0000FF); }, u"Set Foreground Color",
         [&] { return Palettes().Items(1)->ForegroundColor(); }},
    };
    int32_t groups = 0;
    for (const auto& c : cases) {
        const std::vector<uint8_t> before = State();
        const uint32_t old = c.Get();
        c.Set();
        // The new value has to differ from the old one, otherwise the group would have no change
        // to record.
        EXPECT_NE(c.Get(), old);
        ExpectOneGroup(before, groups++, c.Caption);
    }
    // The first index past the end in each direction: palette 2 of two, colour 3 of three, and -1
    // below the start.
    EXPECT_THROW(fManager.SetPaletteColor(2, 0, 0), EArgumentOutOfRangeException);
    EXPECT_THROW(fManager.SetPaletteColor(0, 3, 0), EArgumentOutOfRangeException);
    EXPECT_THROW(fManager.SetPaletteBackgroundColor(-1, 0), EArgumentOutOfRangeException);
    EXPECT_EQ(History().UndoCount(), groups) << "refused before a group opens";
}

// ---- colour members

TEST_F(FontManagerColorsTest, MemberPaletteIndexDeletionAndOrder) {
    MakeColorFont();
    std::vector<uint8_t> before = State();
    // An index of -1 stands for the foreground and is stored as 0xFFFF, so this member goes from
    // entry 0 to 0xFFFF.
    fManager.ApplyColorPaletteIndex(10, 0, -1);
    EXPECT_EQ(Members(10).Items(0)->PaletteEntryIndex(), 0xFFFF);
    ExpectOneGroup(before, 0, u"Set Palette Index");
    // Each call breaks one limit: member 4 of four, an entry beyond 16 bits, entry 3 where the
    // palettes have 0 to 2, and -2, which is below the accepted -1.
    EXPECT_THROW(fManager.ApplyColorPaletteIndex(10, 4, 0), EArgumentOutOfRangeException);
    EXPECT_THROW(fManager.ApplyColorPaletteIndex(10, 0, 0x10000), EArgumentOutOfRangeException);
    EXPECT_THROW(fManager.ApplyColorPaletteIndex(10, 0, 3), EArgumentOutOfRangeException) << "three colours";
    EXPECT_THROW(fManager.ApplyColorPaletteIndex(10, 0, -2), EArgumentOutOfRangeException);
    EXPECT_EQ(History().UndoCount(), 1);

    // Four members, position 1 selected.
    TElementSelection& selection = Members(10).ColorGlyphSelection();
    selection.Clear();
    selection.AddSelection(1);
    before = State();
    // The front is the end of the list: members for glyphs 1, 2, 3, 4 become 1, 3, 4, 2. The
    // selection follows the moved member from position 1 to 3.
    fManager.ColorGlyphOrder(10, TOrderAction::oaBringToFront);
    EXPECT_EQ(Members(10).Items(3)->Glyph(), Font().Items(2));
    EXPECT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.Items(0), 3);
    ExpectOneGroup(before, 1, u"Glyph 10 - Bring To Front");
    fManager.PerformUndo();
    // After the undo the order is 1, 2, 3, 4 again. The selection is set anew so that the next
    // move starts from position 1 and gives 2, 1, 3, 4.
    selection.Clear();
    selection.AddSelection(1);
    fManager.ColorGlyphOrder(10, TOrderAction::oaSendBackward);
    EXPECT_EQ(Members(10).Items(0)->Glyph(), Font().Items(2));
    const int32_t groups = History().UndoCount();
    fManager.ColorGlyphOrder(10, TOrderAction::oaSendBackward);
    fManager.ColorGlyphOrder(10, TOrderAction::oaUp);
    selection.AddSelection(2);
    fManager.ColorGlyphOrder(10, TOrderAction::oaSendToBack);
    EXPECT_EQ(History().UndoCount(), groups) << "at the back already, an unknown order, two selected";

    selection.Clear();
    // Selected with the higher position first. From 2, 1, 3, 4, positions 3 and 1 go and 2, 3
    // remain. Removing position 1 first without adjusting the other would leave 3 past the end.
    selection.AddSelection(3);
    selection.AddSelection(1);
    before = State();
    fManager.DeleteSelectedColorGlyphs(10);
    ASSERT_EQ(Members(10).Count(), 2);
    EXPECT_EQ(Members(10).Items(0)->Glyph(), Font().Items(2));
    EXPECT_EQ(Members(10).Items(1)->Glyph(), Font().Items(3));
    ExpectOneGroup(before, groups, u"Glyph 10 - Delete Color Glyph Members");
}

TEST_F(FontManagerColorsTest, AddedMembersAreSelectedAndAFontWithoutPalettesGetsOneRecorded) {
    // No palettes at all: the default palette comes first, in the same group.
    Palettes().Clear();
    std::vector<uint8_t> before = State();
    TSelectedGlyphList glyphs;
    for (int32_t g : {3, 5, 7}) {
        glyphs.fIntegerList.Add(g);
    }
    fManager.AddColorGlyphMembers(9, glyphs, u"Paste Color Glyph Members");
    ASSERT_EQ(Members(9).Count(), 3);
    EXPECT_EQ(Palettes().Count(), 1);
    const TElementSelection& selection = Members(9).ColorGlyphSelection();
    ASSERT_EQ(selection.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(selection.Items(i), i);
        // The new members must name entries that exist in the palette just created, not only be
        // present.
        EXPECT_TRUE(Palettes().ValidEntryIndex(Members(9).Items(i)->PaletteEntryIndex()));
    }
    ExpectOneGroup(before, 0, u"Glyph 9 - Paste Color Glyph Members");
    fManager.PerformUndo();
    // The palette was added inside the operation's group, so the same undo that removes the
    // members removes it too.
    EXPECT_EQ(Palettes().Count(), 0);
    fManager.PerformRedo();

    // Three more onto two: exactly the new positions are selected.
    fManager.AddColorGlyphMembers(9, glyphs, u"Add");
    ASSERT_EQ(selection.Count(), 3);
    EXPECT_EQ(selection.Items(0), 3);
    EXPECT_EQ(selection.Items(2), 5);
}

TEST_F(FontManagerColorsTest, GlyphsUsedAsMembersOfOtherGlyphsAreReported) {
    MakeColorFont();
    // Glyph 2 now has two users, 10 and 11. Since 11 is itself in the list below, only 10 counts
    // as an outside user, which gives the 1 and the index 10 in the message.
    Members(11).Add(Font().Items(2), 0);
    TSelectedGlyphList glyphs;
    glyphs.fIntegerList.Add(2);
    glyphs.fIntegerList.Add(11);
    EXPECT_TRUE(fManager.CheckGlyphsUsedAsColorMembers(glyphs));
    ASSERT_EQ(fShown.size(), 1u);
    EXPECT_EQ(fShown[0],
              u"Can't perform this operation, as one or more glyphs are in use by 1 colored glyphs. "
              u"First referenced glyph has index 10.");
    glyphs.fIntegerList.Add(10);
    EXPECT_FALSE(fManager.CheckGlyphsUsedAsColorMembers(glyphs)) << "users among the listed glyphs";
}

// ---- palette files

TEST_F(FontManagerColorsTest, PaletteFileRoundTripAndUndo) {
    MakeColorFont();
    // A foreground colour with its own alpha, set on the second palette only, so the file has to
    // carry this value for each palette.
    Palettes().Items(1)->SetForegroundColor(0x80FF8040);
    const std::string path = (fRoot / "colors.cpal").string();
    fManager.SavePalettesToFilePerform(U16(path));
    TMemoryStream expected;
    Font().SavePalettesToStream(expected);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_GE(bytes.size(), 8u);
    // The header is the tag, then two 16-bit numbers with the high byte first: version 2 and three
    // colours per palette. The length is passed because the text contains zero bytes, where a
    // plain literal would end.
    EXPECT_EQ(bytes.substr(0, 8), std::string("cpal\0\2\0\3", 8));
    EXPECT_EQ(bytes.substr(8),
              std::string(reinterpret_cast<const char*>(expected.Memory()), expected.Size()));

    // Into a font of one palette with two colours.
    TTrueTypeFontManager other;
    other.FontContainer()->Init(false, 0);
    other.FontContainer()->Palettes()->Clear();
    TFontPalette* palette = other.FontContainer()->InsertPalette(0);
    // Two colours against the file's three: a load is accepted only if the font does not have more
    // colours than the file.
    palette->AddColor(1);
    palette->AddColor(2);
    const auto otherState = [&] {
        TMemoryStream stream;
        other.FontContainer()->SavePalettesToStream(stream);
        return stream.ToBytes();
    };
    const std::vector<uint8_t> before = otherState();
    ASSERT_TRUE(other.LoadPalettesFromFilePerform(U16(path)));
    EXPECT_EQ(otherState(), expected.ToBytes());
    EXPECT_EQ(other.UndoRedoRepeat()->UndoCount(), 1);
    other.PerformUndo();
    EXPECT_EQ(otherState(), before);
    other.PerformRedo();
    EXPECT_EQ(otherState(), expected.ToBytes());

    // Saving again replaces the file whole.
    Palettes().Items(0)->Items(0)->SetColor(0xFF445566);
    fManager.SavePalettesToFilePerform(U16(path));
    // The other font has three colours after the redo, so this load also covers the case where
    // both counts are equal.
    ASSERT_TRUE(other.LoadPalettesFromFilePerform(U16(path)));
    EXPECT_EQ(other.FontContainer()->Palettes()->Items(0)->Items(0)->Color(), 0xFF445566u);
}

// Files made by Python's struct.pack, as another writer would make them.
constexpr const char* kPaletteFilesScript = R"PY(
import struct, sys
folder = sys.argv[1]
def old_palette(fg, bg, colors):
    return struct.pack('>HII', len(colors), fg, bg) + b''.join(struct.pack('>I', c) for c in colors)
def new_palette(fg, bg, colors, count=None):
    n = len(colors) if count is None else count
    return struct.pack('<iII', n, fg, bg) + b''.join(struct.pack('<I', c) for c in colors)
colors = [0xFF112233, 0x80445566, 0xFFFFFFFF]
files = {
    # 0x00BBGGRR Windows colours: red 0x10, green 0x20, blue 0x30.
    'v0': b'cpal' + struct.pack('>HHH', 0, 3, 1) + old_palette(0x00302010, 0x00FFFFFF, colors),
    'v1': b'cpal' + struct.pack('>HHH', 1, 3, 2) + old_palette(0x00302010, 0x00FFFFFF, colors)
          + old_palette(0, 0x00000080, colors[::-1]),
    'v2': b'cpal' + struct.pack('>HHH', 2, 3, 1) + new_palette(0xFF000000, 0xFFFFFFFF, colors),
    'v3': b'cpal' + struct.pack('>HHH', 3, 3, 1) + new_palette(0xFF000000, 0xFFFFFFFF, colors),
    'tag': b'CPAL' + struct.pack('>HHH', 2, 3, 1) + new_palette(0xFF000000, 0xFFFFFFFF, colors),
    'short': b'cp',
    'header': b'cpal' + struct.pack('>H', 2),
    'truncated': (b'cpal' + struct.pack('>HHH', 2, 3, 1) + new_palette(0xFF000000, 0xFFFFFFFF, colors))[:-3],
    'palettes': b'cpal' + struct.pack('>HHH', 2, 3, 40000) + new_palette(0xFF000000, 0xFFFFFFFF, colors),
    'negative': b'cpal' + struct.pack('>HHH', 2, 3, 1) + new_palette(0xFF000000, 0xFFFFFFFF, colors, -1),
    'fewer': b'cpal' + struct.pack('>HHH', 2, 2, 1) + new_palette(0xFF000000, 0xFFFFFFFF, colors[:2]),
    'mismatched': b'cpal' + struct.pack('>HHH', 2, 3, 2) + new_palette(0xFF000000, 0xFFFFFFFF, colors)
                  + new_palette(0xFF000000, 0xFFFFFFFF, colors[:1]),
    'lying': b'cpal' + struct.pack('>HHH', 2, 3, 1) + new_palette(0xFF000000, 0xFFFFFFFF, colors[:1]),
    'empty': b'cpal' + struct.pack('>HHH', 2, 0, 0),
    'nopalettes': b'cpal' + struct.pack('>HHH', 2, 3, 0),
}
for name, data in files.items():
    open(folder + '/' + name + '.cpal', 'wb').write(data)
)PY";

TEST_F(FontManagerColorsTest, PaletteFilesOfEveryVersionAndDamagedOnes) {
    testing::RunPythonScript(kPaletteFilesScript, {fRoot.string()});
    // Rebuilds the font's palettes directly before each load: none for 0, otherwise one palette of
    // aFontColors black entries. Messages are cleared as well, so anything in fShown afterwards
    // comes from this load.
    const auto load = [&](const char* aName, int32_t aFontColors) {
        Palettes().Clear();
        if (aFontColors > 0) {
            TFontPalette* palette = Font().InsertPalette(0);
            for (int32_t i = 0; i < aFontColors; ++i) {
                palette->AddColor(0xFF000000);
            }
        }
        fShown.clear();
        return fManager.LoadPalettesFromFilePerform(U16((fRoot / (std::string(aName) + ".cpal")).string()));
    };
    const std::vector<uint32_t> colors = {0xFF112233, 0x80445566, 0xFFFFFFFF};
    ASSERT_TRUE(load("v0", 3));
    ASSERT_EQ(Palettes().Count(), 1);
    EXPECT_EQ(ColorsOf(*Palettes().Items(0)), colors);
    // Versions 0 and 1 hold this colour with red in the low byte and no alpha. 0x00302010 is red
    // 0x10, green 0x20, blue 0x30 and becomes opaque 0xFF102030, while the palette entries are
    // taken as they stand.
    EXPECT_EQ(Palettes().Items(0)->ForegroundColor(), 0xFF102030u);
    EXPECT_EQ(Palettes().Items(0)->BackgroundColor(), 0xFFFFFFFFu);
    ASSERT_TRUE(load("v1", 2));
    ASSERT_EQ(Palettes().Count(), 2);
    EXPECT_EQ(ColorsOf(*Palettes().Items(1)), (std::vector<uint32_t>{0xFFFFFFFF, 0x80445566, 0xFF112233}));
    // The same conversion for the second palette: 0x00000080 has red 0x80 only and gives
    // 0xFF800000.
    EXPECT_EQ(Palettes().Items(1)->BackgroundColor(), 0xFF800000u);
    ASSERT_TRUE(load("v2", 0));
    EXPECT_EQ(ColorsOf(*Palettes().Items(0)), colors);
    // A file with no colours is accepted here because the font has none either. The same file is
    // refused below for a font with three.
    ASSERT_TRUE(load("empty", 0));
    EXPECT_EQ(Palettes().Count(), 0);

    const int32_t groups = History().UndoCount();
    // One group for each of the four accepted loads. Rebuilding the palettes inside load adds
    // none.
    EXPECT_EQ(groups, 4);
    // The messages separate the causes: a wrong or incomplete tag is unknown, version 3 is
    // unsupported, too few colours names both counts, and a file whose contents do not fit its
    // header is damaged.
    const struct {
        const char* Name;
        int32_t FontColors;
        std::u16string Message;
    } refused[] = {
        {"v3", 3, u"Unsupported Palette Format."},
        {"tag", 3, u"Unknown Palette Format."},
        {"short", 3, u"Unknown Palette Format."},
        {"empty", 3,
         u"Could not replace existing palettes. Please ensure the existing number of color entries (3) "
         u"does not exceed the number of entries from file (0)."},
        {"fewer", 3,
         u"Could not replace existing palettes. Please ensure the existing number of color entries (3) "
         u"does not exceed the number of entries from file (2)."},
        {"header", 3, u"The palette file is damaged."},
        {"truncated", 3, u"The palette file is damaged."},
        {"palettes", 3, u"The palette file is damaged."},
        {"negative", 3, u"The palette file is damaged."},
        {"mismatched", 3, u"The palette file is damaged."},
        {"lying", 3, u"The palette file is damaged."},
        {"nopalettes", 3, u"The palette file is damaged."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(load(c.Name, c.FontColors));
        ASSERT_EQ(fShown.size(), 1u);
        EXPECT_EQ(fShown[0], c.Message);
        ASSERT_EQ(Palettes().Count(), 1) << "the font's palettes stay";
        // The font had one palette before the load and must still have it with its own number of
        // colours, so a file that fails partway leaves nothing behind.
        EXPECT_EQ(Palettes().Items(0)->Count(), c.FontColors);
    }
    EXPECT_EQ(History().UndoCount(), groups) << "no group for a refused file";
}

TEST_F(FontManagerColorsTest, AFailedSaveRaisesAndLeavesTheOldFile) {
    MakeColorFont();
    const std::u16string palettes = U16((fRoot / "kept.cpal").string());
    const std::u16string svg = U16((fRoot / "kept.svg").string());
    fManager.SavePalettesToFilePerform(palettes);
    const std::string document = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    TBytesStream stream(std::vector<uint8_t>(document.begin(), document.end()));
    fManager.ColorSVGLoadFromStream(5, stream);
    fManager.ColorSVGSaveToFilePerform(5, svg);
    const auto bytes = [](const std::u16string& aPath) {
        std::ifstream in(std::string(aPath.begin(), aPath.end()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string oldPalettes = bytes(palettes);
    // The colour and the SVG document are changed after the first save, so a save that reached the
    // file despite the fault would differ from the bytes kept.
    Palettes().Items(0)->Items(0)->SetColor(0xFF010203);
    TBytesStream other(std::vector<uint8_t>{'<', 's', 'v', 'g', '/', '>'});
    fManager.ColorSVGLoadFromStream(5, other);
    // The first pass makes the writing fail and the second the renaming, one fault at a time, with
    // -1 turning the write fault off.
    for (const bool rename : {false, true}) {
        SetWriteFileReplacingFaults(rename ? -1 : 5, rename);
        EXPECT_THROW(fManager.SavePalettesToFilePerform(palettes), EFCreateError);
        EXPECT_THROW(fManager.ColorSVGSaveToFilePerform(5, svg), EFCreateError);
        // Cleared before the files are read, as the setting lives outside the fixture and would
        // otherwise reach later saves. The checks above do not stop the test, so this line runs
        // even if one fails.
        SetWriteFileReplacingFaults(-1, false);
        EXPECT_EQ(bytes(palettes), oldPalettes);
        EXPECT_EQ(bytes(svg), document);
    }
}

TEST_F(FontManagerColorsTest, PaletteFileDialogs) {
    EXPECT_FALSE(fManager.SavePalettesToFile());
    EXPECT_FALSE(fManager.LoadPalettesFromFile());
    std::vector<TFileDialogRequest> asked;
    const std::u16string path = U16((fRoot / "dialog.cpal").string());
    // Both dialogs answer with the same path, so the load reads the file just saved, which has as
    // many colours as the font and is accepted.
    const TFileDialogHookScope dialogs([&](const TFileDialogRequest& aRequest) {
        asked.push_back(aRequest);
        return std::optional<std::u16string>(path);
    });
    ASSERT_TRUE(fManager.SavePalettesToFile());
    ASSERT_TRUE(fManager.LoadPalettesFromFile());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Kind, TFileDialogKind::fdkSave);
    EXPECT_EQ(asked[0].Title, u"Save Palettes");
    EXPECT_EQ(asked[0].DefaultExtension, u"cpal");
    EXPECT_EQ(asked[1].Kind, TFileDialogKind::fdkOpen);
    EXPECT_EQ(asked[1].Title, u"Load Palettes");
    EXPECT_EQ(asked[1].Filter, u"Palettes (*.cpal)|*.cpal");
    EXPECT_EQ(LastCaption(), u"Load Palettes");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
