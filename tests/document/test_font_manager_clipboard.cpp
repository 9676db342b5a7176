// The font manager's glyph and contour clipboard on the headless clipboard: which formats each copy
// writes, the layout of the glyph data record (its blocks read back by the universal readers), what a
// paste hands the paste action (same font only while the copy is current, the scale, the options), the
// refusals of wrong versions and damaged records (nothing changes), contour copy and paste with cut,
// and a Python reader of our records judged against fontTools' glyf of DejaVu Sans "A".

#include "actions/composite_actions.h"
#include "actions/font_actions.h"
#include "actions/outline_actions.h"
#include "document/clipboard_utils.h"
#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/canvas_bitmap.h"
#include "platform/clipboard.h"
#include "platform/dialog_hooks.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/python_oracle.h"
#include "support/six_glyph_font.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "support/test_actions.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;

// What the last performed test action looked like. Calls adds up over performs until a test
// assigns an empty TTaken, while the other members hold the latest perform alone.
struct TTaken {
    int32_t Calls = 0;
    TActionType Type{};
    TSelectionTarget Target{};
    std::u16string Name;
    std::string Fields;
};

// Turns the fields of a concrete action into one line of text, so that a test can compare them
// with a single string. The casts find the real type. An action of none of the four types, such as
// the plain TActionBase registered for the deletes, gives an empty string.
std::string FieldsOf(TActionBase& aAction) {
    std::ostringstream out;
    if (auto* f = dynamic_cast<TActionOutlineImportFromFiles*>(&aAction)) {
        out << "files " << f->fFiles.size() << " per layer " << f->fOnePerLayer << " ui " << f->fShowUI;
        return out.str();
    }
    // This starts a new chain instead of continuing the one above, which has already returned for
    // file imports.
    if (auto* a = dynamic_cast<TActionFontGlyphsFromStream*>(&aAction)) {
        // The glyph mask is printed in hexadecimal, and the stream is set back to decimal straight
        // after it. Without that the metrics mask would come out in hexadecimal too: 45 would read
        // 2d.
        out << "same " << a->fSameFont << " scale " << a->fScale << " dest "
            << static_cast<int>(a->fPasteDestination) << " glyph 0x" << std::hex
            << a->fGlyphPropertyFlags.ToMask() << std::dec << " metrics " << a->fMetricsPropertyFlags.ToMask()
            << " chars " << static_cast<int>(a->fCharacterPropertyFlag) << " bytes "
            << (a->fStreamGlyphData != nullptr ? a->fStreamGlyphData->Size() : -1);
    } else if (auto* e = dynamic_cast<TActionOutlineAddElements*>(&aAction)) {
        // A missing list prints -1, which keeps it apart from an empty list, printed as 0.
        out << "elements " << (e->fOutlineElements != nullptr ? e->fOutlineElements->Count() : -1) << " fix "
            << e->fFixContourDirection << " exchange " << e->fPerformExchangeTransform;
    } else if (auto* m = dynamic_cast<TActionOutlineAddComponents*>(&aAction)) {
        out << "members";
        // The null check is part of the loop condition, so an action without a glyph list prints
        // just "members".
        for (int32_t i = 0; m->fGlyphList != nullptr && i < m->fGlyphList->Count(); ++i) {
            out << " " << m->fGlyphList->Items(i);
        }
    }
    return out.str();
}

// Puts a recording step in front of the Perform of the test action it derives from. The type,
// target, name and fields are read before the base class runs, so they show what the manager
// handed over and not what performing made of it.
template <class T> class TTakingAction : public testing::TTestRecordingActionOf<T> {
public:
    using testing::TTestRecordingActionOf<T>::TTestRecordingActionOf;
    // Set by the callback in the fixture's Register when the factory makes the action. Perform
    // uses it without a null check, so an action created by another route must be given one first.
    TTaken* fTaken = nullptr;
    bool Perform() override {
        ++fTaken->Calls;
        fTaken->Type = this->ActionType();
        fTaken->Target = this->Target();
        fTaken->Name = this->Name();
        fTaken->Fields = FieldsOf(*this);
        return testing::TTestRecordingActionOf<T>::Perform();
    }
};

// Reports which of these four private formats are present. Text, EPS, SVG and pictures are not
// looked at, so a test that compares the whole set says nothing about them.
std::set<std::u16string> FormatsOnClipboard() {
    std::set<std::u16string> present;
    for (std::u16string_view name :
         {kClipFontIdentification, kClipSelection, kClipGlyphData, kClipContourData}) {
        if (ClipboardHasFormat(name)) {
            present.insert(std::u16string(name));
        }
    }
    return present;
}

// Loads one clipboard format into the stream and rewinds it for reading. An absent or empty format
// leaves an empty stream, and the write is skipped because data() of an empty vector may be null.
void ReadFormat(TMemoryStream& aStream, std::u16string_view aFormat) {
    const std::vector<uint8_t> bytes = ClipboardGetFormat(aFormat);
    aStream.Clear();
    if (!bytes.empty()) {
        aStream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    aStream.SetPosition(0);
}

// Reads four bytes with the lowest first: 18 00 00 00 in hexadecimal gives 24. The at() calls
// throw for an offset beyond the record, so a record that is too short fails the test instead of
// reading foreign memory.
uint32_t U32At(const std::vector<uint8_t>& a, size_t aOffset) {
    return uint32_t{a.at(aOffset)} | uint32_t{a.at(aOffset + 1)} << 8 | uint32_t{a.at(aOffset + 2)} << 16 |
           uint32_t{a.at(aOffset + 3)} << 24;
}

// Appends four bytes with the lowest first, the order U32At reads. 0x30007 becomes 07 00 03 00.
void PutU32(std::vector<uint8_t>& a, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        a.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Holds one manager over the six-glyph font, with test actions in place of the registered ones and
// with the message dialog caught. Tests read fTaken for the last action and fMessages for the
// texts shown, and they clear both themselves between steps.
class FontManagerClipboardTest : public ::testing::Test {
protected:
    // The clipboard and the dialog hook live outside the fixture, so they are set to a known state
    // here and reset in TearDown.
    void SetUp() override {
        ClipboardClear();
        // The hook captures this, so it must be taken out before the fixture is destroyed.
        // Answering mrOk lets the manager go on without a user.
        SetShowMessageDialogHook([this](std::u16string_view text, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(text);
            return mrOk;
        });
        TFontContainer& font = Font();
        TFontMaster* master = testing::MakeSixGlyphFont(font);
        // Glyph 4 gets a second element, a quadratic triangle. The contour tests rely on this:
        // element 1 of glyph 4 is this path, and a copy of the whole glyph carries two elements.
        font.Items(4)
            ->Layers()
            ->ForceMaster(master, false)
            ->Outline()
            ->Elements()
            .AddPath(Make(TBezierCurve::bcQuadraticTTF, {{10, 10, true}, {50, 10, false}, {10, 50, true}}));
        fManager.SelectedLayerInstance()->SetLayer(master);
        fManager.SetAppSettings(&fSettings);
        Register<TActionFontGlyphsFromStream>(TActionType::atFontGlyphsFromStream);
        Register<TActionOutlineAddElements>(TActionType::atOutlineAddElements);
        Register<TActionOutlineAddComponents>(TActionType::atOutlineAddGlyphMembers);
        // The last three types are recorded as plain TActionBase, so for them only the type, name
        // and target can be checked and Fields stays empty.
        Register<TActionBase>(TActionType::atOutlineDeleteElements);
        Register<TActionBase>(TActionType::atFontDeleteGlyphs);
        Register<TActionBase>(TActionType::atGlyphPropertyChange);
    }
    void TearDown() override {
        // An empty function removes the hook that points into this fixture.
        SetShowMessageDialogHook({});
        ClipboardClear();
    }
    // Registers a factory for one action type and lets its callback point each new action at this
    // fixture's fTaken. T decides which fields FieldsOf can see, so a type whose fields matter
    // must be registered with its own class.
    template <class T> void Register(TActionType aType) {
        fScope.Register(aType, testing::TestActionFactory<TTakingAction<T>>(
                                   aType, [this](TTakingAction<T>& a) { a.fTaken = &fTaken; }));
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TGlyphLayerMaster* Layer(int32_t aGlyph) { return Font().Items(aGlyph)->Layers()->DefaultMaster(); }
    // Replaces the selection and keeps the order given. The order matters, because the glyph data
    // record and the pasted members follow it.
    void Select(std::initializer_list<int32_t> aGlyphs) {
        fManager.SelectedGlyphList()->Clear();
        for (int32_t g : aGlyphs) {
            fManager.SelectedGlyphList()->fIntegerList.Add(g);
        }
    }
    // Serialises the whole font in project form. Equal bytes before and after a step stand for an
    // unchanged font, which covers names, layers and colour data without comparing them one by
    // one.
    std::vector<uint8_t> State() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }

    // Declared before the manager, which is handed its address. Members are destroyed in reverse
    // order, so the settings outlive the manager.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    TActionClassScope fScope;
    TTaken fTaken;
    std::vector<std::u16string> fMessages;
};

TEST_F(FontManagerClipboardTest, GlyphCopiesWriteTheirFormatSetsAndLeaveTheFontAsItWas) {
    // Two glyphs of one name: the copy names them apart, the font keeps its names.
    Font().Items(5)->SetName(u"g1");
    // Taken after the renaming, so the comparison below covers the duplicate name too.
    const std::vector<uint8_t> before = State();
    struct TCase {
        std::vector<int32_t> Glyphs;
        std::set<std::u16string> Formats;
        std::u16string Text;
    };
    // The format names are written out here instead of using the kClip constants, so a change to
    // one of those constants fails this test.
    const std::set<std::u16string> own = {u"Zt Font Identification", u"Zt Selection", u"Zt Glyph Data"};
    std::set<std::u16string> withContours = own;
    withContours.insert(u"Zt Contour Data");
    // Glyph 4 alone has contours to offer and adds the contour format. Two glyphs, or one
    // composite, get the three common formats. The plain text lists the names in selection order,
    // each ended by CR LF.
    const TCase cases[] = {
        {{4}, withContours, u"g4\r\n"},
        {{1, 4}, own, u"g1\r\ng4\r\n"},
        {{3}, own, u"g3\r\n"}, // a composite has no contours
    };
    for (const TCase& c : cases) {
        ClipboardClear();
        fManager.SelectedGlyphList()->Clear();
        for (int32_t g : c.Glyphs) {
            fManager.SelectedGlyphList()->fIntegerList.Add(g);
        }
        // Cleared first, so that finding the flag true afterwards proves this copy set it and not
        // the round before.
        fManager.SetValidInternalCopyState(false);
        fManager.CopySelectedGlyphs();
        EXPECT_EQ(FormatsOnClipboard(), c.Formats) << c.Glyphs.size();
        EXPECT_EQ(GetClipboardText(), c.Text);
        EXPECT_TRUE(fManager.ValidInternalCopyState());
        // The copy gives duplicate names a different form in the record. Equal bytes show that
        // none of this stays behind in the font.
        EXPECT_EQ(State(), before) << "names restored, nothing recorded";
    }
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 0);

    // Both glyphs are called g1 at this point. The first keeps its name in the record and the
    // second must get another, or a paste that matches by name could not tell them apart.
    Select({1, 5});
    fManager.CopySelectedGlyphs();
    TMemoryStream data;
    ReadFormat(data, kClipGlyphData);
    std::vector<std::u16string> names;
    // The reader starts at the stream's position, which ReadFormat has set to 0. The size is
    // asserted before the two names are indexed.
    ASSERT_TRUE(ReadGlyphDataNames(data, names));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], u"g1");
    EXPECT_NE(names[1], u"g1") << "the copy's names identify the glyphs";
    EXPECT_EQ(Font().Items(5)->Name(), u"g1");
}

TEST_F(FontManagerClipboardTest, TheGlyphDataRecordsSectionsLeadToBlocksTheUniversalReadersTake) {
    // Neither sorted nor contiguous, so a record written in glyph order instead of selection order
    // would fail.
    Select({4, 0, 2});
    fManager.CopySelectedGlyphs();
    const std::vector<uint8_t> record = ClipboardGetFormat(kClipGlyphData);
    ASSERT_EQ(U32At(record, 0), 3u);
    // The names start right after the header: 4 bytes of count, 4 bytes for this offset and four
    // section offsets of 4 bytes, 24 in all.
    ASSERT_EQ(U32At(record, 4), 24u);
    const int32_t expected[] = {4, 0, 2};
    // Each section offset leads to a table that repeats the glyph count and then holds one offset
    // per glyph. For section 2 and the second glyph, the table offset is read at byte 16 and the
    // block offset at table + 8. Section 3 has its table and offsets checked but no block read.
    for (int32_t section = 0; section < 4; ++section) {
        const uint32_t table = U32At(record, 8 + 4 * section);
        ASSERT_EQ(U32At(record, table), 3u) << section;
        for (int32_t i = 0; i < 3; ++i) {
            // Block offsets count from the start of the record, not from the table, and so index
            // the record directly.
            const uint32_t offset = U32At(record, table + 4 + 4 * i);
            ASSERT_LT(offset, record.size());
            TMemoryStream block;
            // The block is given everything up to the end of the record, since the table states
            // offsets but no lengths. The universal readers have to find the end of their own
            // data.
            block.Write(record.data() + offset, static_cast<int64_t>(record.size() - offset));
            block.SetPosition(0);
            TGlyphContainer* source = Font().Items(expected[i]);
            if (section == 0) {
                std::unique_ptr<TGlyphContainer> read = Font().CreateTempGlyph();
                // The blocks are read into a temporary glyph of the same font, which leaves the
                // source glyph as it is for the comparison.
                read->LoadGlyphDataFromStream(block, TGlyphPropertyFlags::FromMask(0xFFF), {},
                                              TCharacterPropertyFlag::cpfNone);
                // The temporary glyph of the same font takes a name of its own beside the source's.
                EXPECT_EQ(read->Name().substr(0, source->Name().size()), source->Name());
            } else if (section == 1) {
                // Two offsets of 4 bytes come first, so the layer begins 8 bytes into the block.
                // This value counts from the block, unlike the offsets in the table.
                EXPECT_EQ(U32At(record, offset), 8u) << "the layer follows the two offsets";
            } else if (section == 2) {
                std::unique_ptr<TGlyphContainer> read = Font().CreateTempGlyph();
                read->Layers()->LoadFromUniversalStream(block, true, 1.0,
                                                        TGlyphPropertyFlags::FromMask(0xFB1),
                                                        TMetricsPropertyFlags::FromMask(45));
                // Asserted before the default master is used, since a block that yields no layer
                // would leave nothing to compare.
                ASSERT_GE(read->Layers()->Count(), 1);
                TMemoryStream ours;
                TMemoryStream theirs;
                // The outlines are compared by saving both in the same universal form. This covers
                // points, curve types and the members of composites in one comparison.
                read->Layers()->DefaultMaster()->Outline()->Elements().SaveToStreamUniversal(theirs);
                source->Layers()->DefaultMaster()->Outline()->Elements().SaveToStreamUniversal(ours);
                EXPECT_EQ(theirs.ToBytes(), ours.ToBytes()) << expected[i];
            }
        }
    }
}

TEST_F(FontManagerClipboardTest, APasteHandsTheActionTheSourceScaleAndOptions) {
    Select({0, 1});
    fManager.CopySelectedGlyphs();
    const std::vector<uint8_t> before = State();
    // The first paste follows the copy with nothing between them, so the manager treats the source
    // as the same font.
    fManager.PasteSelectedGlyphs(false);
    ASSERT_EQ(fTaken.Calls, 1);
    EXPECT_EQ(fTaken.Type, TActionType::atFontGlyphsFromStream);
    EXPECT_EQ(fTaken.Target, TSelectionTarget::stFont);
    EXPECT_EQ(fTaken.Name, u"Paste");
    // The action is expected to carry the complete glyph data record, so its stream must be as
    // long as the clipboard format.
    const std::string bytes = " bytes " + std::to_string(ClipboardGetFormat(kClipGlyphData).size());
    EXPECT_EQ(fTaken.Fields, "same 1 scale 1 dest 0 glyph 0xfb2 metrics 45 chars 0" + bytes);
    // The paste closed an undo group: the copy is out of date, the next paste comes from "another font".
    EXPECT_FALSE(fManager.ValidInternalCopyState());
    // The clipboard has not changed, yet the source now counts as another font. The glyphs may
    // have been altered since the copy, so "same" turns from 1 to 0 while the other fields stay
    // equal.
    fManager.PasteSelectedGlyphs(false);
    EXPECT_EQ(fTaken.Fields, "same 0 scale 1 dest 0 glyph 0xfb2 metrics 45 chars 0" + bytes);
    // Two pastes were made, so two steps go back to the start. The redo and second undo show that
    // the round trip can be repeated without leaving traces.
    fManager.PerformUndo(2);
    EXPECT_EQ(State(), before);
    fManager.PerformRedo(2);
    fManager.PerformUndo(2);
    EXPECT_EQ(State(), before);

    // Another font: scale by units per em, all layers for a variable source.
    struct TCase {
        // Scale is this font's units per em divided by the source's: 1000 / 2048 = 0.48828125,
        // printed with the stream's six digits as 0.488281, and 1000 / 500 = 2. For a source of 15
        // units the expected scale is 1 and not 1000 / 15. The variable source changes the glyph
        // mask from 0xfb2 to 0xfb1. Version 0x30007 is accepted because its low 16 bits are 7.
        uint16_t SourceUnits;
        bool Variable;
        uint32_t Version;
        std::string Fields;
    };
    const TCase cases[] = {
        {2048, false, 7, "same 0 scale 0.488281 dest 0 glyph 0xfb2"},
        {500, true, 7, "same 0 scale 2 dest 0 glyph 0xfb1"},
        {15, false, 0x30007, "same 0 scale 1 dest 0 glyph 0xfb2"},
    };
    Font().GlobalMetrics()->fUnitsPerEm = 1000;
    for (const TCase& c : cases) {
        // The identification record takes 11 bytes: version and font id of 4 bytes each, units per
        // em of 2 bytes with the low byte first, and 1 byte for a variable font.
        std::vector<uint8_t> identification;
        PutU32(identification, c.Version);
        // An id other than this font's own makes the record come from another font.
        PutU32(identification, Font().FontId() + 1);
        identification.push_back(static_cast<uint8_t>(c.SourceUnits));
        identification.push_back(static_cast<uint8_t>(c.SourceUnits >> 8));
        identification.push_back(c.Variable ? 1 : 0);
        // Read before the clipboard is opened for writing, so that the same glyph data can be put
        // back beside the new identification.
        const std::vector<uint8_t> data = ClipboardGetFormat(kClipGlyphData);
        ClipboardOpen();
        ClipboardSetFormat(kClipFontIdentification, identification);
        ClipboardSetFormat(kClipGlyphData, data);
        ClipboardClose();
        fManager.PasteSelectedGlyphs(false);
        // Only the start of the text is compared. The metrics, character option and byte count
        // that follow were checked above.
        EXPECT_EQ(fTaken.Fields.substr(0, c.Fields.size()), c.Fields) << c.SourceUnits;
    }
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(FontManagerClipboardTest, PasteSpecialTakesTheDialogsChoiceOrNothing) {
    Select({2});
    fManager.CopySelectedGlyphs();
    fManager.PasteSelectedGlyphs(true);
    // With neither a handler nor a dialog hook set, the special paste counts as cancelled and no
    // action is made.
    EXPECT_EQ(fTaken.Calls, 0) << "headless: cancelled";
    // Starts as true so that the later check for false proves the handler ran and was given the
    // value.
    bool sourceVariable = true;
    // Stands in for the dialog: the handler fills in the request, and returning true accepts it.
    // Values unlike the defaults of a plain paste show that the action takes them from here.
    fManager.fOnPasteSpecial = [&](TTrueTypeFontManager::TPasteRequest& aRequest) {
        sourceVariable = aRequest.SourceVariable;
        aRequest.Destination = TPasteDestination::pdNewGlyphs;
        aRequest.GlyphOptions = TGlyphPropertyFlags::FromMask(0x25);
        aRequest.MetricsOptions = TMetricsPropertyFlags::FromMask(2);
        aRequest.CharacterOption = TCharacterPropertyFlag::cpfAdd;
        return true;
    };
    fManager.PasteSelectedGlyphs(true);
    ASSERT_EQ(fTaken.Calls, 1);
    EXPECT_FALSE(sourceVariable);
    EXPECT_EQ(fTaken.Name, u"Paste Special");
    // "same 1" still holds, because the cancelled attempt made no undo group and left the copy
    // current. The character option cpfAdd prints as 3.
    const std::string fields = "same 1 scale 1 dest " +
                               std::to_string(static_cast<int>(TPasteDestination::pdNewGlyphs)) +
                               " glyph 0x25 metrics 2 chars 3";
    EXPECT_EQ(fTaken.Fields.substr(0, fields.size()), fields);
}

TEST_F(FontManagerClipboardTest, PasteSpecialAsksItsDialogWithTheSettingsAndPastesItsChoice) {
    Select({2});
    fManager.CopySelectedGlyphs();
    std::u16string asked;
    // Captured by reference, so one hook can first cancel and then accept without being installed
    // again.
    TModalResult answer = mrCancel;
    const TShowDialogHookScope dialog([&](std::u16string_view aClass, TDialogRequest& aRequest) {
        asked = std::u16string(aClass);
        // The cast is unchecked and relies on this being the paste dialog's request. The class
        // name kept in asked is compared after the call.
        auto& request = static_cast<TPasteSpecialRequest&>(aRequest);
        EXPECT_EQ(request.Settings, &fSettings);
        EXPECT_FALSE(request.IsVariable);
        // The request is filled in on the cancelled call too, so that call also shows that a
        // changed request is ignored unless the answer is mrOk.
        request.Destination = TPasteDestination::pdGlyphsSameNameAndNonMatching;
        request.GlyphOptions = TGlyphPropertyFlags::FromMask(0x61);
        request.MetricsOptions = TMetricsPropertyFlags::FromMask(5);
        request.CharacterOption = TCharacterPropertyFlag::cpfOverrule;
        return answer;
    });
    fManager.PasteSelectedGlyphs(true);
    EXPECT_EQ(asked, u"TPasteSpecialForm");
    EXPECT_EQ(fTaken.Calls, 0) << "cancelled: nothing pasted";
    answer = mrOk;
    fManager.PasteSelectedGlyphs(true);
    ASSERT_EQ(fTaken.Calls, 1);
    EXPECT_EQ(fTaken.Name, u"Paste Special");
    const std::string fields =
        "same 1 scale 1 dest " +
        std::to_string(static_cast<int>(TPasteDestination::pdGlyphsSameNameAndNonMatching)) +
        " glyph 0x61 metrics 5 chars 2";
    EXPECT_EQ(fTaken.Fields.substr(0, fields.size()), fields);
}

TEST_F(FontManagerClipboardTest, CopiedGlyphsArePastedAsCompositeOrColourMembers) {
    Select({1, 2});
    fManager.CopySelectedGlyphs();
    Select({0});
    // The clipboard still holds glyphs 1 and 2, while the selection now names the receiving glyph.
    // False asks for composite members.
    fManager.PasteSelectedGlyphsToGlyph(false);
    EXPECT_EQ(fTaken.Type, TActionType::atOutlineAddGlyphMembers);
    EXPECT_EQ(fTaken.Target, TSelectionTarget::stAllLayers);
    EXPECT_EQ(fTaken.Name, u"Paste Glyph Members");
    EXPECT_EQ(fTaken.Fields, "members 1 2");
    // Two glyphs selected: composite members even when colour members are asked for.
    Select({0, 5});
    // Emptied so that the type checked next cannot be left over from the paste before.
    fTaken = {};
    fManager.PasteSelectedGlyphsToGlyph(true);
    EXPECT_EQ(fTaken.Type, TActionType::atOutlineAddGlyphMembers);

    // One glyph: colour members in one group, which undo and redo take back and forth.
    Select({0});
    const std::vector<uint8_t> before = State();
    fTaken = {};
    fManager.PasteSelectedGlyphsToGlyph(true);
    // Colour members do not go through the registered member action, so the result is read from
    // the glyph and the undo history instead.
    EXPECT_EQ(fTaken.Calls, 0);
    EXPECT_EQ(Font().Items(0)->ColorGlyphs()->Count(), 2);
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Glyph 0 - Paste Color Glyph Members");
    const std::vector<uint8_t> after = State();
    fManager.PerformUndo();
    EXPECT_EQ(State(), before);
    fManager.PerformRedo();
    EXPECT_EQ(State(), after);

    // From another font the members are found by name; names this font lacks are passed over.
    TTrueTypeFontManager other;
    other.SetAppSettings(&fSettings);
    other.FontContainer()->Init(false, 0);
    // Adds glyphs until there are three, whatever number Init has left in the font.
    while (other.FontContainer()->Count() < 3) {
        other.FontContainer()->AddGlyph();
    }
    other.FontContainer()->Items(0)->SetName(u"zz");
    other.FontContainer()->Items(1)->SetName(u"g4");
    other.FontContainer()->Items(2)->SetName(u"g3");
    other.SelectedGlyphList()->fIntegerList.Add(0);
    other.SelectedGlyphList()->fIntegerList.Add(1);
    other.SelectedGlyphList()->fIntegerList.Add(2);
    other.CopySelectedGlyphs();
    Select({5});
    fTaken = {};
    fManager.PasteSelectedGlyphsToGlyph(false);
    // "zz" is not in this font and drops out. "g4" and "g3" are found as glyphs 4 and 3, in the
    // order they were copied, although they were glyphs 1 and 2 over there.
    EXPECT_EQ(fTaken.Fields, "members 4 3");

    // A wrong version or a selection of glyphs this font lacks changes nothing.
    std::vector<uint8_t> identification = ClipboardGetFormat(kClipFontIdentification);
    // The lowest byte of the version, which turns 7 into 9.
    identification[0] = 9;
    ClipboardSetFormat(kClipFontIdentification, identification);
    fTaken = {};
    fManager.PasteSelectedGlyphsToGlyph(false);
    EXPECT_EQ(fTaken.Calls, 0);
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fMessages[0], kClipboardUnsupportedVersion);
    Select({1, 2});
    fManager.CopySelectedGlyphs();
    std::vector<uint8_t> selection = ClipboardGetFormat(kClipSelection);
    selection[12] = 40; // glyph 40 of six
    const std::vector<uint8_t> ownIdentification = ClipboardGetFormat(kClipFontIdentification);
    const std::vector<uint8_t> data = ClipboardGetFormat(kClipGlyphData);
    // The identification and the glyph data are this font's own and intact, so the refusal can
    // come from the selection record alone.
    ClipboardOpen();
    ClipboardSetFormat(kClipFontIdentification, ownIdentification);
    ClipboardSetFormat(kClipSelection, selection);
    ClipboardSetFormat(kClipGlyphData, data);
    ClipboardClose();
    fMessages.clear();
    fManager.PasteSelectedGlyphsToGlyph(false);
    EXPECT_EQ(fTaken.Calls, 0);
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fMessages[0], kClipboardInvalidData);
}

TEST_F(FontManagerClipboardTest, CutGlyphsCopiesThenDeletesUnlessTheyAreColourMembersElsewhere) {
    Select({1});
    fManager.CutSelectedGlyphs();
    EXPECT_EQ(fTaken.Type, TActionType::atFontDeleteGlyphs);
    EXPECT_EQ(fTaken.Target, TSelectionTarget::stFont);
    EXPECT_EQ(fTaken.Name, u"Cut Glyphs");
    // The recorded delete does not show that anything was copied, so the clipboard is checked for
    // the glyph data as well.
    EXPECT_TRUE(ClipboardHasFormat(kClipGlyphData));

    TSelectedGlyphList members;
    members.fIntegerList.Add(2);
    // Glyph 0 now uses glyph 2 as a colour member, which makes glyph 2 one that cannot be cut
    // alone.
    fManager.AddColorGlyphMembers(0, members, u"Add");
    // Emptied so that finding no glyph data afterwards shows the refused cut did not copy either.
    ClipboardClear();
    Select({2});
    fTaken = {};
    fMessages.clear();
    fManager.CutSelectedGlyphs();
    EXPECT_EQ(fTaken.Calls, 0);
    EXPECT_FALSE(ClipboardHasFormat(kClipGlyphData));
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_NE(fMessages[0].find(u"colored glyphs"), std::u16string::npos);
    // With glyph 0 in the same cut no glyph is left that refers to glyph 2, so the delete goes
    // ahead.
    Select({0, 2});
    fManager.CutSelectedGlyphs();
    EXPECT_EQ(fTaken.Type, TActionType::atFontDeleteGlyphs) << "the user of the member goes too";
}

TEST_F(FontManagerClipboardTest, WrongVersionsAndDamagedRecordsAreRefusedAndChangeNothing) {
    Select({0});
    fManager.CopySelectedGlyphs();
    const std::vector<uint8_t> identification = ClipboardGetFormat(kClipFontIdentification);
    const std::vector<uint8_t> data = ClipboardGetFormat(kClipGlyphData);
    const std::vector<uint8_t> before = State();
    // Replaces the first four bytes, lowest first, and leaves the font id, units and variable flag
    // as copied.
    const auto withVersion = [&](uint32_t aVersion) {
        std::vector<uint8_t> record = identification;
        for (int i = 0; i < 4; ++i) {
            record[i] = static_cast<uint8_t>(aVersion >> (8 * i));
        }
        return record;
    };
    std::vector<uint8_t> pastBytes = data;
    // Byte 11 is the highest byte of the section offset at 8, so the offset becomes at least
    // 0x7F000000.
    pastBytes[11] = 0x7F; // the glyph section's table beyond the record
    std::vector<uint8_t> longName = data;
    // The names start at 24 with their count, so the first name's length is at 28. Setting its two
    // low bytes makes it 65535 UTF-16 units, or 131070 bytes, far more than the record holds.
    longName[28] = 0xFF; // the first name's length
    longName[29] = 0xFF;
    std::vector<uint8_t> manyGlyphs = data;
    // The highest byte of the glyph count: 1 becomes 0x7F000001. A reader that reserved memory for
    // the count before checking it against the record's size would fail here.
    manyGlyphs[3] = 0x7F;
    struct TCase {
        const char* Label;
        std::vector<uint8_t> Identification;
        std::vector<uint8_t> Data;
        std::u16string_view Message;
    };
    // A record that is absent or too short is invalid data, while one that can be read but has the
    // wrong low version is an unsupported version. The short identification has the right version
    // but 5 of its 11 bytes. The glyph data cut to 30 bytes ends inside the first name's length,
    // which takes bytes 28 to 31.
    const TCase cases[] = {
        {"no identification", {}, data, kClipboardInvalidData},
        {"short identification", {7, 0, 0, 0, 1}, data, kClipboardInvalidData},
        {"version 6", withVersion(6), data, kClipboardUnsupportedVersion},
        {"version 9", withVersion(9), data, kClipboardUnsupportedVersion},
        {"no glyph data", identification, {}, kClipboardInvalidData},
        {"truncated glyph data", identification, std::vector<uint8_t>(data.begin(), data.begin() + 30),
         kClipboardInvalidData},
        {"table past the bytes", identification, pastBytes, kClipboardInvalidData},
        {"name past the bytes", identification, longName, kClipboardInvalidData},
        {"count past the bytes", identification, manyGlyphs, kClipboardInvalidData},
    };
    for (const TCase& c : cases) {
        ClipboardOpen();
        ClipboardClear();
        if (!c.Identification.empty()) {
            ClipboardSetFormat(kClipFontIdentification, c.Identification);
        }
        if (!c.Data.empty()) {
            ClipboardSetFormat(kClipGlyphData, c.Data);
        }
        ClipboardClose();
        fMessages.clear();
        fManager.PasteSelectedGlyphs(false);
        // fTaken is not reset between the cases, so zero here means that no case so far has
        // reached the action.
        EXPECT_EQ(fTaken.Calls, 0) << c.Label;
        ASSERT_EQ(fMessages.size(), 1u) << c.Label;
        EXPECT_EQ(fMessages[0], c.Message) << c.Label;
    }
    // One comparison after the loop is enough, since a change made by any of the cases would still
    // show in the bytes.
    EXPECT_EQ(State(), before);
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 0);
}

TEST_F(FontManagerClipboardTest, ContoursAreCopiedCutAndPastedAsElements) {
    Select({4});
    // Selects the triangle added in SetUp, one of the glyph's two elements, so the count of 1
    // below shows that the rest was left out.
    Layer(4)->Selection()->AddElementSelection(1);
    fManager.CopySelectedContours();
    EXPECT_EQ(GetClipboardText(), u"Font Data");
    EXPECT_EQ(FormatsOnClipboard(),
              (std::set<std::u16string>{u"Zt Font Identification", u"Zt Contour Data"}));
    // A contour copy does not set this flag, which belongs to glyph copies.
    EXPECT_FALSE(fManager.ValidInternalCopyState());
    const std::vector<uint8_t> record = ClipboardGetFormat(kClipContourData);
    // The contour record has its own version, 8, followed by the element count. The first element
    // starts at byte 8 with a byte for its kind.
    EXPECT_EQ(U32At(record, 0), 8u);
    EXPECT_EQ(U32At(record, 4), 1u);
    EXPECT_EQ(record.at(8), 0) << "a path";

    Select({0});
    const std::vector<uint8_t> before = State();
    // The caller's target is passed on to the action, whereas PasteSelectedContours below chooses
    // stGlyphs.
    EXPECT_TRUE(fManager.PasteSelectedContoursToGlyphLayer(TSelectionTarget::stActiveLayer));
    EXPECT_EQ(fTaken.Type, TActionType::atOutlineAddElements);
    EXPECT_EQ(fTaken.Name, u"Paste Glyph Contours");
    EXPECT_EQ(fTaken.Target, TSelectionTarget::stActiveLayer);
    EXPECT_EQ(fTaken.Fields, "elements 1 fix 0 exchange 0");
    fManager.PasteSelectedContours();
    EXPECT_EQ(fTaken.Target, TSelectionTarget::stGlyphs);
    // One step for each of the two pastes above.
    fManager.PerformUndo(2);
    EXPECT_EQ(State(), before);

    // All elements of a one-glyph copy, members included.
    Select({3});
    fManager.CopySelectedGlyphs();
    // Glyph 3 is a composite, so even a copy of one glyph writes no contour record.
    EXPECT_FALSE(ClipboardHasFormat(kClipContourData));
    Select({4});
    fManager.CopySelectedGlyphs();
    Select({1});
    fTaken = {};
    fManager.PasteSelectedContours();
    EXPECT_EQ(fTaken.Fields, "elements 2 fix 0 exchange 0");

    // Nothing selected: a record of no elements, which pastes nothing.
    Select({2});
    // The selection is emptied explicitly so that the copy has no elements to take.
    Layer(2)->Selection()->ElementSelection()->Clear();
    fManager.CopySelectedContours();
    EXPECT_EQ(U32At(ClipboardGetFormat(kClipContourData), 4), 0u);
    fTaken = {};
    // An empty record is valid: the paste returns false without an action, and no message appears,
    // as the last check of the test confirms.
    EXPECT_FALSE(fManager.PasteSelectedContoursToGlyphLayer(TSelectionTarget::stGlyphs));
    EXPECT_EQ(fTaken.Calls, 0);

    Select({4});
    Layer(4)->Selection()->ElementSelection()->Clear();
    // One of the two elements is selected, so the record must count 1. The cut copies first and
    // then hands the delete to its action.
    Layer(4)->Selection()->AddElementSelection(0);
    fManager.CutSelectedContours();
    EXPECT_EQ(fTaken.Type, TActionType::atOutlineDeleteElements);
    EXPECT_EQ(fTaken.Name, u"Cut Contours");
    EXPECT_EQ(fTaken.Target, TSelectionTarget::stActiveLayer);
    EXPECT_EQ(U32At(ClipboardGetFormat(kClipContourData), 4), 1u);
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(FontManagerClipboardTest, DamagedContourRecordsAddNothing) {
    Select({4});
    fManager.CopySelectedGlyphs();
    const std::vector<uint8_t> good = ClipboardGetFormat(kClipContourData);
    std::vector<uint8_t> badType = good;
    // Byte 8 is the kind of the first element, which is 0 for a path.
    badType[8] = 2;
    std::vector<uint8_t> tooMany = good;
    // The lowest byte of the element count: it claims 200 elements where the record holds two.
    tooMany[4] = 200;
    std::vector<uint8_t> version7 = good;
    version7[0] = 7;
    std::vector<uint8_t> version8High = good;
    // Byte 2 belongs to the upper half of the version: 8 + (1 << 16) = 0x10008.
    version8High[2] = 1; // low 16 bits still 8
    struct TCase {
        const char* Label;
        std::vector<uint8_t> Record;
        std::u16string Message;
        int32_t Calls;
    };
    // An absent contour record gives the unsupported version message, unlike an absent
    // identification in a glyph paste, which gives invalid data. Only the last row reaches the
    // action, once.
    const TCase cases[] = {
        {"element type 2", badType, std::u16string(kClipboardInvalidData), 0},
        {"count past the bytes", tooMany, std::u16string(kClipboardInvalidData), 0},
        {"version 7", version7, std::u16string(kClipboardUnsupportedVersion), 0},
        {"empty", {}, std::u16string(kClipboardUnsupportedVersion), 0},
        {"version 0x10008", version8High, u"", 1},
    };
    Select({0});
    const std::vector<uint8_t> before = State();
    for (const TCase& c : cases) {
        ClipboardClear();
        if (!c.Record.empty()) {
            ClipboardSetFormat(kClipContourData, c.Record);
        }
        fMessages.clear();
        fTaken = {};
        fManager.PasteSelectedContours();
        EXPECT_EQ(fTaken.Calls, c.Calls) << c.Label;
        EXPECT_EQ(fMessages.empty() ? u"" : fMessages[0], c.Message) << c.Label;
    }
    // Every truncation of a good record is either refused or pastes what it holds; none reads past it.
    for (size_t size = 0; size < good.size(); ++size) {
        ClipboardClear();
        ClipboardSetFormat(kClipContourData, std::vector<uint8_t>(good.begin(), good.begin() + size));
        fMessages.clear();
        fTaken = {};
        fManager.PasteSelectedContours();
        // Together the two checks ask for exactly one message and no action at each shorter
        // length. This includes length 0, where the format is set with no bytes.
        EXPECT_EQ(fTaken.Calls + static_cast<int32_t>(fMessages.size()), 1) << size;
        EXPECT_EQ(fTaken.Calls, 0) << size;
    }
    // One step is enough, because the version 0x10008 case was the only paste performed.
    fManager.PerformUndo(1);
    EXPECT_EQ(State(), before);
}

TEST_F(FontManagerClipboardTest, TheColourSvgDocumentIsCopiedUnderTheFourSvgNames) {
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0L10 0L0 10z\"/></svg>";
    TMemoryStream stream;
    stream.Write(svg.data(), static_cast<int64_t>(svg.size()));
    // Writing leaves the position at the end, so the stream is rewound before the glyph reads its
    // document from it.
    stream.SetPosition(0);
    Font().Items(2)->ColorSVGDocumentFromStream(stream, stream.Size());
    fManager.CopyGlyphAsColor(2);
    for (std::u16string_view name : kClipSvgFormats) {
        const std::vector<uint8_t> bytes = ClipboardGetFormat(name);
        // The document must arrive byte for byte under each name, without a terminator or a byte
        // order mark.
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), svg) << Utf16ToUtf8(name);
    }
    EXPECT_TRUE(ClipboardHasSvgData());
    EXPECT_TRUE(ClipboardHasGraphicData());
    // Placing text replaces the SVG formats from the copy above. The text must then survive the
    // next call, which shows that a glyph without a document does not clear the clipboard.
    SetClipboardText(u"x");
    fManager.CopyGlyphAsColor(1); // no document: nothing placed
    EXPECT_FALSE(ClipboardHasSvgData());
    EXPECT_EQ(GetClipboardText(), u"x");
}

// Stores the bytes of the string as they are, without a terminating zero.
void PutText(std::u16string_view aFormat, const std::string& aText) {
    ClipboardSetFormat(aFormat, std::vector<uint8_t>(aText.begin(), aText.end()));
}

// A closed square from 10 to 90 in both directions. It is one contour, so an import yields one
// element.
constexpr const char* kSquareSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" "
                                   "height=\"100\"><path d=\"M10 10H90V90H10z\"/></svg>";
// The same square drawn with the short operators m, l and f, which the text does not define
// itself.
constexpr const char* kSquareEps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n"
                                   "10 10 m\n90 10 l\n90 90 l\n10 90 l\nf\n%%EOF\n";

// Builds a one-page PDF with the same square. Object positions and the stream length are computed,
// so the content can be edited freely. The number of objects is written out as 5 in the xref
// header and in /Size, which is the free entry plus four objects, and must follow if an object is
// added.
std::string SquarePdf() {
    const std::string content = "10 10 m 90 10 l 90 90 l 10 90 l h f";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    std::string text = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object's text is appended, so it is the byte position of its "obj"
        // line, which the xref entry has to state.
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The position of the xref keyword, repeated after startxref so that a reader can find the
    // table from the end of the file.
    const size_t table = text.size();
    text += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[24];
        // An xref entry is exactly 20 bytes: ten digits, a space, five digits, a space, the
        // letter, a space and the line end. With the terminator that makes 21, which fits the
        // buffer of 24.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        text += entry;
    }
    return text + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
}

TEST_F(FontManagerClipboardTest, AOneGlyphCopyCarriesItsOutlineAsEpsAndSvgUnderEveryName) {
    Select({4});
    fManager.CopySelectedGlyphs();
    for (std::u16string_view name : kClipEpsFormats) {
        const std::vector<uint8_t> eps = ClipboardGetFormat(name);
        // rfind with position 0 can match only at the start, so this tests the prefix without
        // searching the whole text.
        EXPECT_EQ(std::string(eps.begin(), eps.end()).rfind("%!PS-Adobe", 0), 0u) << Utf16ToUtf8(name);
    }
    for (std::u16string_view name : kClipSvgFormats) {
        const std::vector<uint8_t> svg = ClipboardGetFormat(name);
        EXPECT_NE(std::string(svg.begin(), svg.end()).find("<svg"), std::string::npos) << Utf16ToUtf8(name);
    }
    Select({1, 4});
    fManager.CopySelectedGlyphs();
    // These formats were on the clipboard from the copy before, so their absence also shows that a
    // new copy removes what the last one wrote.
    EXPECT_FALSE(ClipboardHasEpsData());
    EXPECT_FALSE(ClipboardHasSvgData());
    // A contour copy of nothing selected writes no drawing either.
    Select({2});
    Layer(2)->Selection()->ElementSelection()->Clear();
    fManager.CopySelectedContours();
    EXPECT_FALSE(ClipboardHasEpsData());
    // The same glyph and the same call, now with one element selected, write both drawings. The
    // selection alone makes the difference.
    Layer(2)->Selection()->AddElementSelection(0);
    fManager.CopySelectedContours();
    EXPECT_TRUE(ClipboardHasEpsData());
    EXPECT_TRUE(ClipboardHasSvgData());
}

TEST_F(FontManagerClipboardTest, VectorDataFromTheClipboardIsAddedThroughTheExchangeTransform) {
    Select({0});
    // Fill places the formats, Run starts one of the import methods, and Calls and Message are
    // what must follow. Run is expected to return true exactly when an action is performed.
    struct TCase {
        const char* Label;
        std::function<void()> Fill;
        std::function<bool(TTrueTypeFontManager&)> Run;
        int32_t Calls;
        std::u16string Message;
    };
    const TCase cases[] = {
        {"svg", [] { PutText(u"Scalable Vector Graphics", kSquareSvg); },
         [](auto& m) { return m.ImportGlyphOutlineFromClipBoard(); }, 1, u""},
        {"svg beside pdf",
         [] {
             PutText(u"image/x-inkscape-svg", kSquareSvg);
             // The PDF text is unreadable, so this case succeeds only if the SVG is taken instead
             // of the PDF.
             PutText(u"application/pdf", "not a pdf");
         },
         [](auto& m) { return m.ImportGlyphOutlineFromClipBoard(); }, 1, u""},
        {"eps beside a picture",
         [] {
             PutText(u"ADOBE AI3", kSquareEps);
             // A traced picture would be recorded with "exchange 0". The loop asks for "exchange
             // 1", which shows that the EPS was used and not the picture.
             ClipboardSetPicture({1, 1, {0xFF000000u}});
         },
         [](auto& m) { return m.ImportGlyphOutlineFromClipBoard(); }, 1, u""},
        {"pdf", [] { PutText(u"Portable Document Format", SquarePdf()); },
         [](auto& m) { return m.ImportGlyphOutlineFromClipBoard(); }, 1, u""},
        {"svg without a path",
         [] { PutText(u"public.svg-image", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"); },
         [](auto& m) { return m.ImportSVGFromClipBoard(); }, 0, u"No contours found in the vector data."},
        {"svg that is no xml", [] { PutText(u"public.svg-image", "<svg"); },
         [](auto& m) { return m.ImportSVGFromClipBoard(); }, 0,
         u"Vector data format is either not valid or contains unsupported features."},
        {"no eps", [] {}, [](auto& m) { return m.ImportEPSFromClipBoard(); }, 0,
         u"The clipboard does not contain supported vector data."},
        {"no pdf", [] {}, [](auto& m) { return m.ImportPDFFromClipBoard(); }, 0,
         u"The clipboard does not contain supported vector data."},
        {"pdf without a page", [] { PutText(u"com.adobe.pdf", "%PDF-1.4\n%%EOF\n"); },
         [](auto& m) { return m.ImportPDFFromClipBoard(); }, 0,
         u"Vector data format is either not valid or contains unsupported features."},
        {"nothing", [] {}, [](auto& m) { return m.ImportGlyphOutlineFromClipBoard(); }, 0, u""},
    };
    const std::vector<uint8_t> before = State();
    for (const TCase& c : cases) {
        ClipboardOpen();
        ClipboardClear();
        // Filled between open and close, so that the formats of one case are on the clipboard
        // together.
        c.Fill();
        ClipboardClose();
        fTaken = {};
        fMessages.clear();
        // An import from an empty clipboard returns false in silence when the general method is
        // used, while the methods for one format say that there is no supported vector data.
        EXPECT_EQ(c.Run(fManager), c.Calls > 0) << c.Label;
        EXPECT_EQ(fTaken.Calls, c.Calls) << c.Label;
        EXPECT_EQ(fMessages.empty() ? u"" : fMessages[0], c.Message) << c.Label;
        if (c.Calls > 0) {
            EXPECT_EQ(fTaken.Type, TActionType::atOutlineAddElements) << c.Label;
            EXPECT_EQ(fTaken.Name, u"Import Vector Data") << c.Label;
            EXPECT_EQ(fTaken.Target, TSelectionTarget::stActiveLayer) << c.Label;
            EXPECT_EQ(fTaken.Fields, "elements 1 fix 0 exchange 1") << c.Label;
        }
    }
    // The number of successful cases is not repeated here: whatever the history holds is undone
    // before the font is compared.
    fManager.PerformUndo(fManager.UndoRedoRepeat()->UndoCount());
    EXPECT_EQ(State(), before);
}

TEST_F(FontManagerClipboardTest, PicturesAreTracedWithTheStoredDefaultsAndFreeDrawWithItsOwn) {
    // The tracer reports to the main thread, which waits for it.
    TMainThreadQueue::InitMainThread();
    Select({0});
    // A black square on white.
    TClipboardPicture picture{40, 40, std::vector<uint32_t>(1600, 0xFFFFFFFFu)};
    for (int32_t y = 10; y < 30; ++y) {
        for (int32_t x = 10; x < 30; ++x) {
            // Pixels are stored row by row, so pixel (10, 10) is at index 410. The black square is
            // 20 by 20 pixels.
            picture.Pixels[static_cast<size_t>(y * 40 + x)] = 0xFF000000u;
        }
    }
    ClipboardSetPicture(picture);
    // With only a picture on the clipboard the general import falls through to tracing. The black
    // square gives one element and the white ground around it gives none.
    EXPECT_TRUE(fManager.ImportGlyphOutlineFromClipBoard());
    EXPECT_EQ(fTaken.Name, u"Import Image");
    EXPECT_EQ(fTaken.Target, TSelectionTarget::stActiveLayer);
    EXPECT_EQ(fTaken.Fields, "elements 1 fix 0 exchange 0");

    TCanvasBitmap bitmap(40, 40);
    bitmap.Fill(0xFFFFFFFFu);
    for (int32_t y = 5; y < 20; ++y) {
        for (int32_t x = 5; x < 20; ++x) {
            bitmap.SetPixel(x, y, 0xFF000000u);
        }
    }
    fTaken = {};
    // The caller's text becomes the action's name. This route takes the bitmap directly and does
    // not use the clipboard, which still holds the earlier picture.
    EXPECT_TRUE(fManager.ImportFromFreeDraw(bitmap, 2.0, {30, 40}, u"Free Draw"));
    EXPECT_EQ(fTaken.Name, u"Free Draw");
    EXPECT_EQ(fTaken.Fields, "elements 1 fix 0 exchange 0");

    // No picture: a beep and nothing.
    int32_t beeps = 0;
    // The hook refers to a local counter, so it is removed at the end of the test before that
    // counter goes away.
    SetMessageBeepHook([&] { ++beeps; });
    ClipboardClear();
    fTaken = {};
    EXPECT_FALSE(fManager.ImportImageFromClipBoard());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(fTaken.Calls, 0);
    SetMessageBeepHook({});
}

TEST_F(FontManagerClipboardTest, ClipboardSvgBecomesTheColourDocumentThroughAnUndoableEdit) {
    // Reads the glyph's document afresh on each call, so the same lambda serves before and after
    // undo.
    const auto document = [&] {
        TMemoryStream& svg = Font().Items(2)->SVGDocument();
        return std::string(reinterpret_cast<const char*>(svg.Memory()), static_cast<size_t>(svg.Size()));
    };
    const std::string old = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    TMemoryStream stream;
    stream.Write(old.data(), static_cast<int64_t>(old.size()));
    stream.SetPosition(0);
    Font().Items(2)->ColorSVGDocumentFromStream(stream, stream.Size());
    const std::vector<uint8_t> before = State();
    // The refusal must leave no undo step, or the single undo further down would not be enough to
    // return to the old document.
    EXPECT_FALSE(fManager.ImportGlyphColorFromClipBoard(2)) << "no SVG on the clipboard";
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 0);

    PutText(u"com.adobe.illustrator.svg", kSquareSvg);
    EXPECT_TRUE(fManager.ImportGlyphColorFromClipBoard(2));
    EXPECT_EQ(document(), kSquareSvg);
    const std::vector<uint8_t> after = State();
    fManager.PerformUndo();
    // Both the document and the whole font are compared, so an undo that brought back the SVG but
    // disturbed something else would be noticed.
    EXPECT_EQ(document(), old);
    EXPECT_EQ(State(), before);
    fManager.PerformRedo();
    EXPECT_EQ(State(), after);
}

TEST_F(FontManagerClipboardTest, ImportImageAsksForAFileAndHandsItToTheImportAction) {
    // Registered here because the fixture's SetUp does not cover file imports.
    Register<TActionOutlineImportFromFiles>(TActionType::atOutlineImportFromFiles);
    EXPECT_FALSE(fManager.ImportImage()) << "headless: cancelled";
    const std::string file = (std::filesystem::temp_directory_path() / "qm-import-image-test.png").string();
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the import runs. Its content is no image, which is enough for a test that looks only at what
    // the action is handed.
    std::ofstream(file) << "x";
    TFileDialogRequest asked;
    // Keeps a copy of the request for the checks below and answers with the file, as a user's
    // choice would.
    const TFileDialogHookScope dialogs([&](const TFileDialogRequest& aRequest) {
        asked = aRequest;
        return std::optional<std::u16string>(Utf8ToUtf16(file));
    });
    fSettings.OpenDialogInitialDirImportImage = u"/start";
    EXPECT_TRUE(fManager.ImportImage());
    EXPECT_EQ(asked.Title, u"Open image file");
    EXPECT_EQ(asked.InitialFolder, u"/start");
    // Filter entries are counted from 1, so 2 preselects "All Image Files", the second entry of
    // the filter checked below.
    EXPECT_EQ(asked.FilterIndex, 2);
    EXPECT_EQ(asked.Filter.rfind(u"All Files (*.*)|*.*|All Image Files|*.gif;", 0), 0u);
    // The setting moves from "/start" to the folder of the chosen file, so the next dialog opens
    // there.
    EXPECT_EQ(fSettings.OpenDialogInitialDirImportImage,
              Utf8ToUtf16(std::filesystem::path(file).parent_path().string()));
    EXPECT_EQ(fTaken.Type, TActionType::atOutlineImportFromFiles);
    EXPECT_EQ(fTaken.Target, TSelectionTarget::stActiveLayer);
    EXPECT_EQ(fTaken.Fields, "files 1 per layer 0 ui 1");
    std::filesystem::remove(file);
}

// Reads our records with struct and compares the contour record of "A" with fontTools' glyf.
constexpr const char* kRecordReader = R"(
import struct, sys
from fontTools.ttLib import TTFont
font_path, ident_path, data_path, contour_path = sys.argv[1:5]
ident = open(ident_path, 'rb').read()
version, font_id, upm, variable = struct.unpack('<IIHB', ident)
assert len(ident) == 11 and version == 7 and variable == 0, (len(ident), version, variable)
data = open(data_path, 'rb').read()
count, names_at = struct.unpack_from('<II', data, 0)
assert names_at == 24
n, = struct.unpack_from('<I', data, 24)
pos = 28
names = []
for _ in range(n):
    length, = struct.unpack_from('<I', data, pos)
    names.append(data[pos + 4:pos + 4 + 2 * length].decode('utf-16-le'))
    pos += 4 + 2 * length
rec = open(contour_path, 'rb').read()
version, elements = struct.unpack_from('<II', rec, 0)
pos = 8
contours = []
for _ in range(elements):
    kind = rec[pos]; pos += 1
    assert kind == 0
    curve, closed, points = struct.unpack_from('>HBI', rec, pos); pos += 7
    pts = []
    for _ in range(points):
        on, = struct.unpack_from('>H', rec, pos)
        x, y = struct.unpack_from('<dd', rec, pos + 2)
        pos += 18
        pts.append((x, y, on))
    contours.append(pts)
assert pos == len(rec), (pos, len(rec))
tt = TTFont(font_path)
glyf = tt['glyf']['A']
coords, ends, flags = glyf.getCoordinates(tt['glyf'])
theirs = []
start = 0
for end in ends:
    theirs.append([(coords[i][0], coords[i][1], flags[i] & 1) for i in range(start, end + 1)])
    start = end + 1
print(upm, ' '.join(names), version, len(contours))
print('same' if [[(float(x), float(y), int(on)) for x, y, on in c] for c in theirs] ==
      [[(x, y, on) for x, y, on in c] for c in contours] else 'differ %r %r' % (theirs, contours))
)";

// Stands apart from the fixture above: it needs a folder for the record files and uses the real
// actions and a real font. Its test therefore clears the clipboard itself, at the start and at the
// end.
class FontManagerClipboardOracle : public testing::TTempFolderTest {};

TEST_F(FontManagerClipboardOracle, APythonReaderOfOurRecordsFindsFontToolsPointsOfDejaVuSansA) {
    ClipboardClear();
    TAppSettings settings;
    TTrueTypeFontManager manager;
    manager.SetAppSettings(&settings);
    TOpenTypeImporter importer(manager.FontContainer());
    importer.ImportFromFile(Utf8ToUtf16(testing::kDejaVuSansPath));
    manager.ToggleAutoUpdateLinkedMetrics();
    TFontContainer& font = *manager.FontContainer();
    manager.SelectedLayerInstance()->SetLayer(font.FontMasters()->DefaultMaster());
    TGlyphContainer* a = nullptr;
    // Asserted, because the glyph pointer is used in the next statement.
    ASSERT_TRUE(font.GlyphByName(u"A", a));
    manager.SelectedGlyphList()->SelectSingleGlyph(a->GlyphIndex());
    manager.CopySelectedGlyphs();
    // Saves one clipboard format as a file in the test's folder and returns its path. Binary mode
    // keeps the bytes as they are, and the unnamed stream is closed before the path is returned,
    // so Python finds the whole record.
    const auto write = [&](const char* aName, std::u16string_view aFormat) {
        const std::vector<uint8_t> bytes = ClipboardGetFormat(aFormat);
        const std::filesystem::path path = fRoot / aName;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    };
    // The arguments must keep this order: the script takes the font, identification, glyph data
    // and contour paths by position.
    const std::string out = testing::RunPythonScript(
        kRecordReader, {testing::kDejaVuSansPath, write("ident", kClipFontIdentification),
                        write("data", kClipGlyphData), write("contours", kClipContourData)});
    // The first line gives the units per em, the glyph names, the contour record's version and its
    // number of contours, two for "A": the outer shape and the hole. "same" means that each
    // point's position and on-curve flag agree with fontTools.
    EXPECT_EQ(out, "2048 A 8 2\nsame\n");
    ClipboardClear();
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
