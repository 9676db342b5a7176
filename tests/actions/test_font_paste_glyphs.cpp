// Pasting glyphs copied by the font manager: onto the selection, by name and as new glyphs; undo gives
// the font back byte for byte and redo pastes again; glyphs of DejaVu Sans pasted into a new font keep
// their outlines, names and code points; a damaged glyph record is refused and changes nothing.

#include "actions/font_actions.h"
#include "document/clipboard_utils.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/var_tuples.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/clipboard.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "support/clipboard_records.h"
#include "support/system_font_paths.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::CopiedGlyphRecord;
using testing::Make;
using testing::ReplaceGlyphRecord;

// The glyph record of the last copy.

std::vector<uint8_t> ProjectBytes(TTrueTypeFontManager& aManager) {
    // The whole font saved as a project, so that equal bytes mean that undo left no trace in the
    // saved data.
    TMemoryStream stream;
    aManager.FontContainer()->SaveToProjectStreamEx(stream);
    return stream.ToBytes();
}

std::vector<std::u16string> Names(TFontContainer& aFont) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < aFont.Count(); ++i) {
        names.push_back(aFont.Items(i)->Name());
    }
    return names;
}

// Replaces the glyph selection, keeping the order given.
void Select(TTrueTypeFontManager& aManager, std::initializer_list<int32_t> aGlyphs) {
    aManager.SelectedGlyphList()->Clear();
    for (int32_t g : aGlyphs) {
        aManager.SelectedGlyphList()->fIntegerList.Add(g);
    }
}

// Copies the selection into a vector to compare with a literal list.
std::vector<int32_t> Selection(TTrueTypeFontManager& aManager) {
    std::vector<int32_t> result;
    for (int32_t i = 0; i < aManager.SelectedGlyphList()->Count(); ++i) {
        result.push_back(aManager.SelectedGlyphList()->Items(i));
    }
    return result;
}

// Fixture for copying and pasting through the clipboard. MakeFont builds fonts whose glyphs can be
// told apart by name, code point and width. PasteAs answers the paste-special dialog, and
// PasteSelectedGlyphs(false) is the plain paste. Message texts collect in fMessages, and most
// tests compare the project's bytes around paste, undo and redo.
class FontPasteGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        // The clipboard outlives a single test, so whatever an earlier one left there must not
        // reach this one.
        ClipboardClear();
        SetShowMessageDialogHook([this](std::u16string_view text, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(text);
            return mrOk;
        });
        MakeFont(fManager, 6);
    }
    void TearDown() override {
        // The hook points to this fixture and would otherwise outlive it.
        SetShowMessageDialogHook({});
        ClipboardClear();
    }
    // Glyph i is named "g<i>", maps U+0041 + i and draws a triangle i units wider than the first.
    void MakeFont(TTrueTypeFontManager& aManager, int32_t aCount) {
        TFontContainer& font = *aManager.FontContainer();
        // Init starts the font over, so MakeFont can be called again on a manager already in use,
        // as the plain paste test does for each case.
        font.Init(false, 0);
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        // A font fresh from Init already holds some glyphs, so the list is filled up to aCount
        // rather than given aCount new ones.
        while (font.Count() < aCount) {
            font.AddGlyph();
        }
        for (int32_t i = 0; i < font.Count(); ++i) {
            TGlyphContainer* glyph = font.Items(i);
            // The name has a single digit, so this works for up to ten glyphs.
            glyph->SetName(u"g" + std::u16string(1, char16_t(u'0' + i)));
            TGlyphLayerMaster* layer = glyph->Layers()->ForceMaster(master, false);
            // Drops whatever outline the glyph has, so that element 0 is the triangle Width reads.
            layer->Outline()->Elements().Clear();
            layer->Outline()->Elements().AddPath(
                Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100.0 + i, 0, true}, {0, 100, true}}));
            font.AddCharacter(0x41 + i, i);
        }
        aManager.SelectedLayerInstance()->SetLayer(master);
        // The fixture's settings are shared by the managers built here; those local to a test are
        // gone before the settings are.
        aManager.SetAppSettings(&fSettings);
    }
    // The width of the glyph's triangle tells which glyph it came from.
    double Width(int32_t aGlyph) {
        TOutlineBase& outline =
            *fManager.FontContainer()->Items(aGlyph)->Layers()->DefaultMaster()->Outline();
        // The second point of the triangle lies at x = 100 + i, so a result of 104 means that the
        // shape came from glyph 4.
        return outline.Elements()[0]->AsPath()->Contour()[1]->Coordinate.X;
    }
    // The paste-special dialog answers with the destination, names and code points.
    void PasteAs(TTrueTypeFontManager& aManager, TPasteDestination aDestination,
                 TGlyphPropertyFlag aMore = TGlyphPropertyFlag::gpfName) {
        // The answers are captured by value, as the manager keeps the handler after PasteAs has
        // returned.
        aManager.fOnPasteSpecial = [aDestination, aMore](TTrueTypeFontManager::TPasteRequest& aRequest) {
            aRequest.Destination = aDestination;
            aRequest.GlyphOptions.Include(TGlyphPropertyFlag::gpfName);
            // With the default argument this includes gpfName a second time and changes nothing.
            aRequest.GlyphOptions.Include(aMore);
            aRequest.CharacterOption = TCharacterPropertyFlag::cpfKeep;
            // True stands for a confirmed dialog.
            return true;
        };
        // The flag asks for paste special, which is what calls the handler set above.
        aManager.PasteSelectedGlyphs(true);
    }

    std::vector<std::u16string> fMessages;
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
};

TEST_F(FontPasteGlyphs, NewGlyphsUndoGivesTheProjectBackByteForByteAndRedoPastesAgain) {
    Select(fManager, {1, 4});
    fManager.CopySelectedGlyphs();
    const std::vector<uint8_t> before = ProjectBytes(fManager);
    PasteAs(fManager, TPasteDestination::pdNewGlyphs);
    ASSERT_TRUE(fMessages.empty()) << ::testing::PrintToString(fMessages);
    TFontContainer& font = *fManager.FontContainer();
    // g1 and g4 are taken, so the pasted glyphs get the suffix .001 and both originals keep their
    // names.
    const std::vector<std::u16string> pasted{u"g0", u"g1", u"g2", u"g3", u"g4", u"g5", u"g1.001", u"g4.001"};
    EXPECT_EQ(Names(font), pasted);
    EXPECT_EQ(Selection(fManager), (std::vector<int32_t>{6, 7}));
    // The widths 101 and 104 show that the new glyphs carry the shapes of glyphs 1 and 4, in the
    // order they were copied.
    EXPECT_EQ(Width(6), 101);
    EXPECT_EQ(Width(7), 104);
    // The code points stay with the glyphs that have them.
    EXPECT_EQ(font.GlyphIndexByCodepoint(0x42), 1);
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Paste Special");
    const std::vector<uint8_t> after = ProjectBytes(fManager);

    fManager.PerformUndo(1);
    EXPECT_EQ(ProjectBytes(fManager), before);
    fManager.PerformRedo(1);
    EXPECT_EQ(Names(font), pasted);
    EXPECT_EQ(ProjectBytes(fManager), after);
    // Redo selects the pasted glyphs again, just as the paste did.
    EXPECT_EQ(Selection(fManager), (std::vector<int32_t>{6, 7}));
    fManager.PerformUndo(1);
    EXPECT_EQ(ProjectBytes(fManager), before);
}

TEST_F(FontPasteGlyphs, ThePlainPasteFillsTheSelectionAsFarAsItGoes) {
    // One plain paste: the glyphs copied, the glyphs selected as target and the widths expected
    // afterwards.
    struct TCase {
        const char* Name;
        std::initializer_list<int32_t> Copied;
        std::initializer_list<int32_t> Selected;
        std::vector<double> Widths; // of glyphs 0 .. 5 afterwards
    };
    // One copied glyph fills every selected one. With several selected, the copies go in one by
    // one and the rest is dropped: 103 and 104 land on glyphs 0 and 1, and 105 is not used. With
    // one selected, they run on from it: glyphs 2, 3 and 4 get 100, 101 and 102. Starting at glyph
    // 4, only 100 and 101 find a place before the font ends.
    const TCase cases[] = {
        {"one onto five", {0}, {1, 2, 3, 4, 5}, {100, 100, 100, 100, 100, 100}},
        {"three onto two", {3, 4, 5}, {0, 1}, {103, 104, 102, 103, 104, 105}},
        {"three onto one", {0, 1, 2}, {2}, {100, 101, 100, 101, 102, 105}},
        {"three onto the last", {0, 1, 2}, {4}, {100, 101, 102, 103, 100, 101}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh font for each case, as the widths expected assume that glyphs outside the target
        // still have their own shapes.
        MakeFont(fManager, 6);
        Select(fManager, c.Copied);
        fManager.CopySelectedGlyphs();
        Select(fManager, c.Selected);
        const std::vector<uint8_t> before = ProjectBytes(fManager);
        fManager.PasteSelectedGlyphs(false);
        // A plain paste adds no glyphs, not even when the copies run past the last one.
        ASSERT_EQ(fManager.FontContainer()->Count(), 6);
        for (int32_t g = 0; g < 6; ++g) {
            EXPECT_EQ(Width(g), c.Widths[static_cast<size_t>(g)]) << g;
        }
        EXPECT_EQ(Names(*fManager.FontContainer())[1], u"g1") << "a plain paste keeps the names";
        fManager.PerformUndo(1);
        EXPECT_EQ(ProjectBytes(fManager), before);
    }
}

TEST_F(FontPasteGlyphs, SameNamesAreFilledAndTheOthersAppendedUndoRemovesExactlyThem) {
    TTrueTypeFontManager other;
    MakeFont(other, 3);
    // This font now has g0, g1 and extra. Of the two glyphs copied, g0 has a namesake in the
    // target font and extra has none.
    other.FontContainer()->Items(2)->SetName(u"extra");
    Select(other, {0, 2});
    other.CopySelectedGlyphs();
    const std::vector<uint8_t> before = ProjectBytes(fManager);
    PasteAs(fManager, TPasteDestination::pdGlyphsSameNameAndNonMatching);
    TFontContainer& font = *fManager.FontContainer();
    // One glyph is filled and one appended: 6 + 1 = 7.
    ASSERT_EQ(font.Count(), 7);
    EXPECT_EQ(font.Items(6)->Name(), u"extra");
    // The selection covers both kinds, the filled glyph 0 and the appended glyph 6.
    EXPECT_EQ(Selection(fManager), (std::vector<int32_t>{0, 6}));
    // U+0043 was glyph 2's already: it stays there.
    EXPECT_EQ(font.GlyphIndexByCodepoint(0x43), 2);
    fManager.PerformUndo(1);
    EXPECT_EQ(ProjectBytes(fManager), before);
}

TEST_F(FontPasteGlyphs, DejaVuGlyphsKeepOutlinesNamesAndCodePointsInAnotherFont) {
    TTrueTypeFontManager source;
    source.SetAppSettings(&fSettings);
    TMemoryStream file;
    file.LoadFromFile(Utf8ToUtf16(testing::kDejaVuSansPath));
    // Back to the start, so that the font is read from its first byte.
    file.SetPosition(0);
    source.LoadFontFromStream(file, 0, false);
    TFontContainer& dejavu = *source.FontContainer();
    const std::vector<std::u16string> names{u"A", u"B", u"Aring"};
    // Starts from an empty selection, so that exactly the three named glyphs are copied.
    source.SelectedGlyphList()->Clear();
    for (const std::u16string& name : names) {
        const int32_t index = dejavu.GlyphIndexByName(name);
        // A name that is not found gives a negative index, which must not get into the selection.
        ASSERT_GE(index, 0);
        source.SelectedGlyphList()->fIntegerList.Add(index);
    }
    source.SelectedLayerInstance()->SetLayer(dejavu.FontMasters()->DefaultMaster());
    source.CopySelectedGlyphs();

    TTrueTypeFontManager target;
    target.SetAppSettings(&fSettings);
    // The new font starts with two glyphs of its own, so the pasted ones begin at index 2.
    target.FontContainer()->Init(false, 0);
    target.SelectedLayerInstance()->SetLayer(target.FontContainer()->FontMasters()->DefaultMaster());
    const std::vector<uint8_t> before = ProjectBytes(target);
    PasteAs(target, TPasteDestination::pdNewGlyphs);
    ASSERT_TRUE(fMessages.empty()) << ::testing::PrintToString(fMessages);
    TFontContainer& font = *target.FontContainer();
    // The two glyphs of the new font and the three pasted ones.
    ASSERT_EQ(font.Count(), 5);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(::testing::PrintToString(names[i]));
        TGlyphContainer* pasted = font.Items(2 + static_cast<int32_t>(i));
        TGlyphContainer* original = dejavu.Items(dejavu.GlyphIndexByName(names[i]));
        EXPECT_EQ(pasted->Name(), names[i]);
        // Nothing in the new font holds these characters yet, so here the code points do come
        // along with the glyphs.
        EXPECT_EQ(font.GlyphIndexByCodepoint(original->Codepoints().Items(0)), 2 + static_cast<int32_t>(i));
        // DejaVu has 2048 units per em, as the new font: the outline comes over point for point.
        const TOutlineElements& a = pasted->Layers()->DefaultMaster()->Outline()->Elements();
        const TOutlineElements& b = original->Layers()->DefaultMaster()->Outline()->Elements();
        // The counts are asserted before the loops, which index both outlines with the same
        // number.
        ASSERT_EQ(a.Count(), b.Count());
        for (int32_t e = 0; e < a.Count(); ++e) {
            // AsPath gives null for an element that is not a path, so both are checked before
            // their contours are read.
            ASSERT_NE(a[e]->AsPath(), nullptr);
            ASSERT_NE(b[e]->AsPath(), nullptr);
            const TContour& pa = a[e]->AsPath()->Contour();
            const TContour& pb = b[e]->AsPath()->Contour();
            ASSERT_EQ(pa.Count(), pb.Count());
            for (int32_t p = 0; p < pa.Count(); ++p) {
                EXPECT_EQ(pa[p]->Coordinate.X, pb[p]->Coordinate.X);
                EXPECT_EQ(pa[p]->Coordinate.Y, pb[p]->Coordinate.Y);
                EXPECT_EQ(pa[p]->OnCurve, pb[p]->OnCurve);
            }
        }
    }
    target.PerformUndo(1);
    EXPECT_EQ(ProjectBytes(target), before);
    target.PerformRedo(1);
    EXPECT_EQ(font.Count(), 5);
    // The last of the three names is back at the last index, so redo keeps the order too.
    EXPECT_EQ(font.Items(4)->Name(), u"Aring");
}

TEST_F(FontPasteGlyphs, AMasterThePasteBringsGoesOnUndoAndComesBackOnRedo) {
    // Both fonts vary on "wght"; only the copied one has a bold master.
    const auto addWeight = [](TTrueTypeFontManager& aManager) {
        TFontContainer& font = *aManager.FontContainer();
        font.AddVariationAxis(-1, false)->AxisTag = TTag::FromBytes("wght");
    };
    TTrueTypeFontManager other;
    MakeFont(other, 3);
    addWeight(other);
    // One coordinate for the one axis: the bold master sits at 1.0 on the weight axis.
    TFontMaster* bold = other.FontContainer()->FontMasters()->AddMasterEx(TVarTuple{1.0}, false);
    bold->SetName(u"Bold");
    // Only glyph 1 gets a bold layer, and it is the glyph copied, so the copy has two layers to
    // bring along.
    other.FontContainer()
        ->Items(1)
        ->Layers()
        ->ForceMaster(bold, false)
        ->Outline()
        ->Elements()
        .AddPath(Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {300, 0, true}, {0, 300, true}}));
    Select(other, {1});
    other.CopySelectedGlyphs();

    // The axis is added before the bytes are taken, so the paste has to account only for the
    // master, the glyph and its layers.
    addWeight(fManager);
    TFontContainer& font = *fManager.FontContainer();
    ASSERT_EQ(font.FontMasters()->Count(), 1);
    const std::vector<uint8_t> before = ProjectBytes(fManager);
    PasteAs(fManager, TPasteDestination::pdNewGlyphs);
    ASSERT_TRUE(fMessages.empty()) << ::testing::PrintToString(fMessages);
    ASSERT_EQ(font.Count(), 7);
    // The target had its default master alone; the second can only have come with the pasted
    // glyph.
    ASSERT_EQ(font.FontMasters()->Count(), 2);
    EXPECT_EQ(font.Items(6)->Layers()->Count(), 2);
    const std::vector<uint8_t> after = ProjectBytes(fManager);

    fManager.PerformUndo(1);
    EXPECT_EQ(font.FontMasters()->Count(), 1);
    EXPECT_EQ(ProjectBytes(fManager), before);
    fManager.PerformRedo(1);
    EXPECT_EQ(font.FontMasters()->Count(), 2);
    EXPECT_EQ(font.Items(6)->Layers()->Count(), 2);
    // The master must come back exactly as the paste created it, not merely as a second entry in
    // the list.
    EXPECT_EQ(ProjectBytes(fManager), after);
    fManager.PerformUndo(1);
    EXPECT_EQ(ProjectBytes(fManager), before);
}

TEST_F(FontPasteGlyphs, ATagThePasteBringsGoesOnUndoAndComesBackOnRedo) {
    TTrueTypeFontManager other;
    MakeFont(other, 3);
    TTagSettings& otherTags = *other.FontContainer()->Tags();
    TTagEntry* entry = otherTags.AddTag();
    entry->fTagColor = 0xFF123456;
    entry->fTagDescription = u"Odd";
    // The new tag is the last entry, hence Count() - 1.
    other.FontContainer()->Items(1)->TagObject()->SetTagIndex(otherTags.Count() - 1);
    Select(other, {1});
    other.CopySelectedGlyphs();

    TFontContainer& font = *fManager.FontContainer();
    // The number of tags before the paste is also the index that an appended tag will get, and it
    // is used as such below.
    const int32_t tags = font.Tags()->Count();
    const std::vector<uint8_t> before = ProjectBytes(fManager);
    // The tag is expected to come along because gpNoteTagExport is included besides the name.
    PasteAs(fManager, TPasteDestination::pdNewGlyphs, TGlyphPropertyFlag::gpNoteTagExport);
    ASSERT_TRUE(fMessages.empty()) << ::testing::PrintToString(fMessages);
    ASSERT_EQ(font.Tags()->Count(), tags + 1);
    // The pasted glyph must point to the tag's index in this font, not to the one it had in the
    // font it was copied from.
    EXPECT_EQ(font.Items(6)->TagObject()->TagIndex(), tags);
    const std::vector<uint8_t> after = ProjectBytes(fManager);

    fManager.PerformUndo(1);
    EXPECT_EQ(font.Tags()->Count(), tags);
    EXPECT_EQ(ProjectBytes(fManager), before);
    fManager.PerformRedo(1);
    ASSERT_EQ(font.Tags()->Count(), tags + 1);
    // Checks that redo brings back the entry's contents and not just its place.
    EXPECT_EQ(font.Tags()->Entries(tags)->fTagColor, 0xFF123456u);
    EXPECT_EQ(font.Items(6)->TagObject()->TagIndex(), tags);
    EXPECT_EQ(ProjectBytes(fManager), after);
}

TEST_F(FontPasteGlyphs, ADamagedRecordIsRefusedAndChangesNothing) {
    Select(fManager, {1, 2});
    fManager.CopySelectedGlyphs();
    // The intact record is kept aside, so that each cut starts from the full data and not from the
    // previous cut.
    const std::vector<uint8_t> bytes = CopiedGlyphRecord();
    const std::vector<uint8_t> before = ProjectBytes(fManager);

    // Cut inside the header, the name list and the position lists: the paste reports and does nothing.
    for (size_t cut : {size_t{10}, size_t{30}, size_t{60}}) {
        SCOPED_TRACE(cut);
        // Puts just the first cut bytes back on the clipboard in place of the whole record.
        ReplaceGlyphRecord(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        // Emptied on each round, so that exactly one message per cut can be expected.
        fMessages.clear();
        fManager.PasteSelectedGlyphs(false);
        ASSERT_EQ(fMessages.size(), 1u);
        EXPECT_EQ(fMessages[0], u"The clipboard contains invalid data.");
        EXPECT_EQ(ProjectBytes(fManager), before);
    }

    // Handed to the action directly, a record whose lists are short raises before anything changes.
    TMemoryStream shortList;
    // Only the first 28 bytes of the intact record go into the stream.
    shortList.Write(bytes.data(), 24 + 4);
    const int32_t three = 3;
    shortList.SetPosition(0);
    // Overwrites the first four bytes and leaves the length at 28. The stream is rewound before
    // and after, first to hit the start and then so that the action reads from there.
    shortList.Write(&three, 4);
    shortList.SetPosition(0);
    // This call skips the clipboard and the message that PasteSelectedGlyphs gives, so the error
    // has to surface as an exception.
    EXPECT_ANY_THROW(fManager.ActionFontGlyphsFromStream(u"Paste", &shortList, false, 1,
                                                         TPasteDestination::pdNewGlyphs, {}, {},
                                                         TCharacterPropertyFlag::cpfNone));
    EXPECT_EQ(ProjectBytes(fManager), before);
}

TEST_F(FontPasteGlyphs, AGlyphWhoseDataCannotBeReadTakesTheWholePasteBack) {
    Select(fManager, {1, 2});
    fManager.CopySelectedGlyphs();
    std::vector<uint8_t> bytes = CopiedGlyphRecord();
    // The second glyph's instance record names its layer at a position far outside the record.
    const auto at = [&](size_t aPosition) {
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + aPosition, 4);
        return static_cast<size_t>(value);
    };
    // Two steps through stored positions: the number at byte 12 leads to a place in the record,
    // and the number 8 bytes on from there gives the position of the second glyph's instance
    // record.
    const size_t secondInstance = at(at(12) + 8);
    const int32_t far = 0x7FFFFFF0;
    // The bytes are a copy, so the clipboard sees the change only after the replacement below. The
    // length stays the same, and the first glyph's data is untouched.
    std::memcpy(bytes.data() + secondInstance, &far, 4);
    ReplaceGlyphRecord(bytes);

    const std::vector<uint8_t> before = ProjectBytes(fManager);
    // Kept to show that the failed paste leaves no step of its own on the undo stack.
    const std::u16string undoName = fManager.UndoRedoRepeat()->GetCurrentUndoName();
    // The exception passes through the paste to the caller, and by then the font must already be
    // back as it was.
    EXPECT_ANY_THROW(PasteAs(fManager, TPasteDestination::pdNewGlyphs));
    EXPECT_TRUE(fMessages.empty()) << "the record passes the paste's checks; its glyph's data fails";
    EXPECT_EQ(fManager.FontContainer()->Count(), 6) << "the first glyph appended goes again";
    EXPECT_EQ(ProjectBytes(fManager), before);
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), undoName);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
