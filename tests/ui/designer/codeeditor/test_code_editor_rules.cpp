// The layout code editor's rules without its window: the appearance settings as INI text (exact keys,
// presets, custom colours, the font text), the language of a setting and of an imported file, text-size
// bounds, the caret text, the output list's positions and its one jump to the first error, the
// completion entries, the text shown for an empty layout or lookup, and compiled lookups that leave the
// set unless handed over.

#include "ui/designer/codeeditor/code_editor_rules.h"
#include "ui/designer/codeeditor/feature_editor_settings.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/application_settings.h"
#include "foundation/code_and_number_text.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "support/six_glyph_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The comparison is exact: key order, CRLF line ends and the closing blank line all count. The
// light preset writes no colour sections, as its colours follow from quickpick=1.
TEST(CodeEditorSettings, DefaultsAreWrittenAsTheExactIniText) {
    TOpenTypeFeatureEditorSettings settings;
    settings.LoadFromText({});
    EXPECT_EQ(Utf16ToUtf8(settings.SaveToText()), "[options]\r\nquickpick=1\r\neditorfont=Courier New, 8\r\n"
                                                  "showlinenumbers=1\r\nuselinewrapping=1\r\n\r\n");
    EXPECT_EQ(settings.fEditorForeColor, 0);
    EXPECT_EQ(settings.fEditorBackColor, 0xFFFFFF);
    EXPECT_EQ(settings.fLineForeColor, 0x808080);
    EXPECT_EQ(settings.fLineBackColor, 0xF4F4F4);
}

TEST(CodeEditorSettings, PresetsLoadTheirColours) {
    struct TCase {
        int32_t Stored;
        TQuickPickSetting Preset;
        TColor EditorFore, EditorBack, LineFore, LineBack;
    };
    // Stored values outside the known ones, such as 7 and -1, fall back to the light preset
    // instead of failing.
    for (const TCase& c :
         std::vector<TCase>{{1, TQuickPickSetting::qpsLight, 0, 0xFFFFFF, 0x808080, 0xF4F4F4},
                            {7, TQuickPickSetting::qpsLight, 0, 0xFFFFFF, 0x808080, 0xF4F4F4},
                            {-1, TQuickPickSetting::qpsLight, 0, 0xFFFFFF, 0x808080, 0xF4F4F4},
                            {2, TQuickPickSetting::qpsDark, 0xC0C0C0, 0, 0, 0xC0C0C0},
                            // Custom without stored colours: the light ones.
                            {0, TQuickPickSetting::qpsCustom, 0, 0xFFFFFF, 0x808080, 0xF4F4F4}}) {
        TOpenTypeFeatureEditorSettings settings;
        // A colour found in no preset, so a load that left the old value standing would show, in
        // the custom case too.
        settings.fEditorForeColor = 0x123456;
        settings.LoadFromText(u"[options]\r\nquickpick=" + IntToStr(c.Stored) + u"\r\n");
        EXPECT_EQ(settings.QuickPick(), c.Preset) << c.Stored;
        EXPECT_EQ(settings.fEditorForeColor, c.EditorFore) << c.Stored;
        EXPECT_EQ(settings.fEditorBackColor, c.EditorBack) << c.Stored;
        EXPECT_EQ(settings.fLineForeColor, c.LineFore) << c.Stored;
        EXPECT_EQ(settings.fLineBackColor, c.LineBack) << c.Stored;
    }
}

TEST(CodeEditorSettings, CustomColoursSurviveReopeningAndTheDarkPresetDropsThem) {
    TAppSettings app;
    TOpenTypeFeatureEditorSettings settings;
    settings.LoadFromSettings(app);
    settings.fEditorForeColor = 0x0000FF;
    settings.fEditorBackColor = 0x102030;
    settings.fLineForeColor = 0x405060;
    settings.fLineBackColor = 0x708090;
    settings.fShowLineNumbers = false;
    // Forcing the choice marks the colours as custom without loading any, so the four set above
    // survive. SetQuickPick, used further down, brings in the colours of the preset.
    settings.ForceQuickPick(TQuickPickSetting::qpsCustom);
    EXPECT_EQ(settings.fEditorForeColor, 0x0000FF);
    settings.SaveToSettings(app);
    // Colours are stored as decimal numbers: 0x0000FF is 255, and 0x102030 is 16 * 65536 + 32 *
    // 256 + 48 = 1056816.
    EXPECT_NE(app.OTLFEditorSettings.find(u"[colors.editor]\r\nforeground=255\r\nbackground=1056816\r\n"),
              std::u16string::npos);

    TOpenTypeFeatureEditorSettings reopened;
    reopened.LoadFromSettings(app);
    EXPECT_EQ(reopened.QuickPick(), TQuickPickSetting::qpsCustom);
    EXPECT_EQ(reopened.fEditorForeColor, 0x0000FF);
    EXPECT_EQ(reopened.fEditorBackColor, 0x102030);
    EXPECT_EQ(reopened.fLineForeColor, 0x405060);
    EXPECT_EQ(reopened.fLineBackColor, 0x708090);
    EXPECT_FALSE(reopened.fShowLineNumbers);

    reopened.SetQuickPick(TQuickPickSetting::qpsDark);
    reopened.SaveToSettings(app);
    // Under a preset no colour section is written, so the custom colours are gone from the stored
    // text and cannot come back on the next load.
    EXPECT_EQ(app.OTLFEditorSettings.find(u"colors."), std::u16string::npos);
    TOpenTypeFeatureEditorSettings dark;
    dark.LoadFromSettings(app);
    EXPECT_EQ(dark.fEditorBackColor, 0);
    EXPECT_EQ(dark.fEditorForeColor, 0xC0C0C0);

    TOpenTypeFeatureEditorSettings copy;
    copy.Assign(reopened);
    // Comparing the saved texts covers the settings that are written, without naming them one by
    // one.
    EXPECT_EQ(copy.SaveToText(), reopened.SaveToText());
}

TEST(CodeEditorSettings, EditorFontText) {
    struct TCase {
        const char16_t* Text;
        const char16_t* Name;
        int32_t Size;
    };
    // The text is cut at commas. The first part is the name, with its spaces kept; the second is
    // the size, with leading spaces allowed; a third part is ignored. A size that is no number
    // leaves the old one, so "Mono, big" keeps 11, and an empty text changes nothing.
    for (const TCase& c : std::vector<TCase>{{u"Courier New, 8", u"Courier New", 8},
                                             // No comma: the name alone, the size kept.
                                             {u"DejaVu Sans Mono", u"DejaVu Sans Mono", 11},
                                             {u"Mono,   14", u"Mono", 14},
                                             {u"Mono, big", u"Mono", 11},
                                             {u"Mono, 12, bold", u"Mono", 12},
                                             {u" Spaced Name , 9", u" Spaced Name ", 9},
                                             {u"", u"Keep", 11}}) {
        TOpenTypeFeatureEditorSettings settings;
        // Known starting values make it visible which part a text left alone.
        settings.SetEditorFont({u"Keep", 11});
        settings.SetEditorFontText(c.Text);
        EXPECT_EQ(settings.EditorFont().Name, c.Name) << Utf16ToUtf8(c.Text);
        EXPECT_EQ(settings.EditorFont().Size, c.Size) << Utf16ToUtf8(c.Text);
    }
    TOpenTypeFeatureEditorSettings settings;
    settings.SetEditorFont({u"Mono", 12});
    EXPECT_EQ(settings.EditorFontText(), u"Mono, 12");
}

TEST(CodeEditorRules, LanguageOfSettingAndOfFile) {
    using T = TOpenTypeCompilerType;
    EXPECT_EQ(CompilerTypeOfSetting(0, T::dcFEA), T::dcOTLFD);
    EXPECT_EQ(CompilerTypeOfSetting(1, T::dcOTLFD), T::dcFEA);
    EXPECT_EQ(CompilerTypeOfSetting(2, T::dcOTLFD), T::dcVOLT);
    // Outside 0 to 2 the second argument comes back: 3 gives the OTLFD passed here, and -1 the FEA
    // passed on the next line.
    EXPECT_EQ(CompilerTypeOfSetting(3, T::dcOTLFD), T::dcOTLFD);
    EXPECT_EQ(CompilerTypeOfSetting(-1, T::dcFEA), T::dcFEA);
    struct TCase {
        const char16_t* Name;
        bool Known;
        T Type;
    };
    // Letter case of the extension does not matter. In /dir.fea/source the dot belongs to the
    // folder, so the file has no extension and no language is recognised.
    for (const TCase& c : std::vector<TCase>{{u"/x/project.VTP", true, T::dcVOLT},
                                             {u"/x/project.vtp", true, T::dcVOLT},
                                             {u"features.Fea", true, T::dcFEA},
                                             {u"layout.OTLFD", true, T::dcOTLFD},
                                             {u"notes.txt", false, T::dcFEA},
                                             {u"/dir.fea/source", false, T::dcFEA},
                                             {u"plain", false, T::dcFEA}}) {
        // An unrecognised name returns false and leaves this value as it was, so a caller can fill
        // in its default beforehand.
        T type = T::dcFEA;
        EXPECT_EQ(CompilerTypeOfFileName(c.Name, type), c.Known) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(type, c.Type) << Utf16ToUtf8(c.Name);
    }
    EXPECT_EQ(CodeEditorCaption(T::dcVOLT), u"OpenType Layout Feature Code Editor - VOLT");
    EXPECT_EQ(CodeEditorCaption(T::dcOTLFD), u"OpenType Layout Feature Code Editor - OTLFD");
}

TEST(CodeEditorRules, TextSizeStaysWithinFiveToSixtyThree) {
    // The wheel function only proposes a size, here 64; the bounds are applied by AcceptsTextSize,
    // so a caller needs both.
    EXPECT_FALSE(AcceptsTextSize(63, WheelTextSize(63, 120)));
    EXPECT_FALSE(AcceptsTextSize(5, WheelTextSize(5, -120)));
    // The bounds themselves are allowed: 62 goes up to 63, and below 6 goes down to 5.
    EXPECT_TRUE(AcceptsTextSize(62, WheelTextSize(62, 120)));
    EXPECT_TRUE(AcceptsTextSize(6, WheelTextSize(6, -120)));
    // An unchanged size is refused as well, so nothing is applied or saved for it.
    EXPECT_FALSE(AcceptsTextSize(8, 8));
    // A small turn of 15, as from a fine-grained wheel or touchpad, still moves a whole point; the
    // direction counts and not the amount.
    EXPECT_EQ(WheelTextSize(8, 15), 9);
    EXPECT_EQ(WheelTextSize(8, -15), 7);
    // The line is padded to seven places and the column to three, so the text keeps its width as
    // the caret moves.
    EXPECT_EQ(CaretPositionText(12, 3), u"     12:  3 ");
}

TEST(CodeEditorRules, OnlyTheFirstPositionedErrorOfARunTakesTheCaret) {
    using L = TCompilerMessageLevel;
    TCompilerOutputLog log;
    EXPECT_FALSE(log.Add(L::cmlError, u"no position", 0, 0).JumpTo);
    const auto warning = log.Add(L::cmlWarning, u"careful", 2, 5);
    // A warning keeps its position for a later double click but does not move the caret by itself.
    EXPECT_FALSE(warning.JumpTo);
    ASSERT_NE(warning.Position, nullptr);
    // A position in an included file is not one of the edited text.
    const auto included = log.Add(L::cmlError, u"elsewhere", 9, 9, u"other.fea");
    EXPECT_FALSE(included.JumpTo);
    EXPECT_EQ(included.Position, nullptr);
    const auto first = log.Add(L::cmlError, u"bad", 3, 7);
    // The jump was still to be had: neither the error without a position nor the one in the other
    // file used it up.
    EXPECT_TRUE(first.JumpTo);
    EXPECT_EQ(first.Text, u"[Error] (3: 7): bad");
    ASSERT_NE(first.Position, nullptr);
    EXPECT_EQ(first.Position->fLine, 3);
    EXPECT_EQ(first.Position->fCol, 7);
    EXPECT_FALSE(log.Add(L::cmlError, u"worse", 4, 1).JumpTo);
    EXPECT_EQ(log.Count(), 5);
    EXPECT_EQ(log.Position(0), nullptr);
    // Index 3 is the error logged as "bad", the fourth entry; entries without a position keep
    // their place, so indexes match the rows of a list.
    EXPECT_EQ(log.Position(3)->fLine, 3);
    // One past the last entry gives null rather than an out-of-range access.
    EXPECT_EQ(log.Position(5), nullptr);
    // The first entry has 21 characters and its line end two, so the 24th is the bracket that
    // opens the second entry.
    EXPECT_EQ(log.Text().substr(0, 24), u"[Error] : no position\r\n[");
    log.Clear();
    EXPECT_EQ(log.Count(), 0);
    // Clearing also starts a new run, in which the first positioned error may take the caret
    // again.
    EXPECT_TRUE(log.Add(L::cmlError, u"again", 1, 1).JumpTo);
}

// Fixture with a small font of six glyphs, named a to e and x, whose feature set the tests fill
// themselves. The names are chosen so that glyphs 0 to 4 form a run of letters and glyph 5 stands
// apart from it.
class CodeEditorModel : public ::testing::Test {
protected:
    void SetUp() override {
        SetCodeDisplayMode(1);
        testing::MakeSixGlyphFont(fFont);
        const char16_t* names[] = {u"a", u"b", u"c", u"d", u"e", u"x"};
        for (int32_t i = 0; i < 6; ++i) {
            fFont.Items(i)->SetName(names[i]);
            // The codes the font was made with are dropped, so just the two glyphs given one below
            // show a code.
            fFont.Items(i)->ClearCodePoints();
        }
        // One short and one long code: they are shown as $78 and $20AC, without padding to a
        // common width.
        fFont.Items(5)->Codepoints().Add(0x78);
        fFont.Items(0)->Codepoints().Add(0x20AC);
    }
    TOpenTypeFeatureSet& Set() { return *fFont.FeatureSet(); }
    TFontContainer fFont;
};

TEST_F(CodeEditorModel, CompletionEntriesNameGlyphsAndClassesWithRanges) {
    std::unique_ptr<TGlyphClass> letters =
        Set().GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsUser, u"lc");
    // The whole font goes into the class, which lets the run a to e be shortened to a range while
    // x stays single.
    for (int32_t i : {0, 1, 2, 3, 4, 5}) {
        letters->AddGlyphByID(i);
    }
    // The new class is owned by the caller until it is moved into the list; after this line
    // letters is empty.
    Set().GlyphClasses()->Add(std::move(letters));
    std::unique_ptr<TGlyphClass> pair =
        Set().GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsFont, u"two");
    // Added against glyph order on purpose: the entry must read [x a], in the order of the class
    // and not sorted.
    pair->AddGlyphByID(5);
    pair->AddGlyphByID(0);
    Set().GlyphClasses()->Add(std::move(pair));
    Set().GlyphClasses()->ForceByGlyphId(2);

    const std::vector<TCompletionEntry> entries = CompletionEntries(&fFont, &Set());
    // Glyphs come first in the order of the font, then the classes in the order they were added.
    // The display text carries the code or the members, the insert text just the name, with the at
    // sign for a class.
    const std::vector<TCompletionEntry> expected{{u"a ($20AC)", u"a"},
                                                 {u"b", u"b"},
                                                 {u"c", u"c"},
                                                 {u"d", u"d"},
                                                 {u"e", u"e"},
                                                 {u"x ($78)", u"x"},
                                                 {u"@lc [a-e x]", u"@lc"},
                                                 {u"@two [x a]", u"@two"}};
    // Stops the test on a different size, since the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(Utf16ToUtf8(entries[i].Display), Utf16ToUtf8(expected[i].Display));
        EXPECT_EQ(Utf16ToUtf8(entries[i].Insert), Utf16ToUtf8(expected[i].Insert));
    }
}

TEST_F(CodeEditorModel, AnEmptyLayoutShowsAScriptAndALookupWithoutItemsShowsNothing) {
    for (auto type :
         {TOpenTypeCompilerType::dcOTLFD, TOpenTypeCompilerType::dcFEA, TOpenTypeCompilerType::dcVOLT}) {
        // A null lookup asks for the text of the whole layout.
        const std::u16string text = ModelSourceText(type, &Set(), &fFont, nullptr);
        EXPECT_FALSE(text.empty());
    }
    TAbstractFeatureSetLookup* lookup = Set().AddLookup(2);
    // The lookup has a subtable but no items in it; that still counts as empty and gives no text.
    lookup->AddSubTable();
    EXPECT_EQ(ModelSourceText(TOpenTypeCompilerType::dcFEA, &Set(), &fFont, lookup), u"");
}

// TCompiledLookup is an owning pointer whose deleter takes the lookup out of the set. Releasing it
// hands the lookup over to the set, while destroying or reassigning it removes the lookup.
TEST_F(CodeEditorModel, ACompiledLookupLeavesTheSetUnlessHandedOver) {
    TAbstractFeatureSetLookup* kept = Set().AddLookup(2);
    TAbstractFeatureSetLookup* dropped = Set().AddLookup(2);
    ASSERT_EQ(Set().Lookups()->Count(), 2);
    {
        TCompiledLookup owner(dropped, TDeleteLookupFromSet{&Set()});
        TCompiledLookup handed(kept, TDeleteLookupFromSet{&Set()});
        // After the release the closing brace has nothing to delete for this pointer, while owner
        // removes the dropped lookup there.
        EXPECT_EQ(handed.release(), kept);
    }
    ASSERT_EQ(Set().Lookups()->Count(), 1);
    EXPECT_EQ(Set().Lookups()->Items(0), kept);
    TCompiledLookup superseded(Set().AddLookup(2), TDeleteLookupFromSet{&Set()});
    // The right side is built first, so the set briefly holds three lookups; the assignment then
    // deletes the older compiled one, leaving kept and the new one.
    superseded = TCompiledLookup(Set().AddLookup(2), TDeleteLookupFromSet{&Set()});
    EXPECT_EQ(Set().Lookups()->Count(), 2);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
