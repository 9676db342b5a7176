// The font manager's dialog launchers and printing, with the dialogs faked through the dialog hooks:
// what each dialog is given, the one undo group an accepted dialog leaves (undone and redone, compared
// by the font's project bytes), the action an accepted dialog runs (type, target, caption, fields),
// and nothing at all for a cancelled dialog. Printing goes to the headless printer: the glyph page's
// ink is measured on its raster page, the texts and the properties report are read as recorded.

#include "actions/font_actions.h"
#include "actions/glyph_actions.h"
#include "actions/outline_actions.h"
#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_settings_records.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "foundation/application_settings.h"
#include "foundation/integer_list.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "platform/file_dialogs.h"
#include "platform/printing.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "support/temp_folder.h"
#include "support/test_actions.h"
#include "support/test_contours.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::Make;
using testing::TCapturedAction;

// Runs the manager's launchers against faked dialogs and checks what they leave behind. The
// fixture builds a font of twelve small glyphs, a hook plays the user by filling in the request
// and returning a modal result, and the test then looks at one of three places: the font's project
// bytes with the undo history, the list of captured actions (one TSeen for each action that ran),
// or the headless print log. Hooks, the Unicode block table, the paper size and the print log are
// shared between tests, so whatever a test changes there has to be put back.
struct TSeen {
    TActionType Type;
    TSelectionTarget Target;
    std::u16string Caption;
    std::string Fields;
};

// Narrows each UTF-16 unit to one char, which is right for ASCII text such as the names and
// formulas used here.
std::string U8(const std::u16string& aText) {
    return std::string(aText.begin(), aText.end());
}

// Answers the dialogs of one class: aFill gets the request and gives the modal result.
template <class TRequest>
TShowDialogHook Answer(std::function<TModalResult(TRequest&)> aFill,
                       std::vector<std::u16string>* aShown = nullptr) {
    // The hook keeps the aShown pointer and whatever aFill captured by reference, so those must
    // outlive the hook scope.
    return [aFill, aShown](std::u16string_view aClass, TDialogRequest& aRequest) -> TModalResult {
        if (aShown != nullptr) {
            aShown->emplace_back(aClass);
        }
        // The class is checked before the cast, because a dynamic_cast to a reference throws on
        // the wrong type. An unexpected dialog is reported as a failure and cancelled, so the
        // launcher can still return.
        if (aClass != TRequest::kDialogClass) {
            ADD_FAILURE() << "unexpected dialog " << U8(std::u16string(aClass));
            return mrCancel;
        }
        return aFill(dynamic_cast<TRequest&>(aRequest));
    };
}

// SetUp gives the font glyphs gA to gL, with characters 0x41 to 0x48 mapped to glyphs 0 to 7.
// Tests that look at undo compare State() before and after; tests of launchers that run an action
// call Capture first and read fSeen.
class FontManagerDialogsTest : public testing::TTempFolderTest {
protected:
    // Several expectations carry this number: inserting at the end starts at index 12, the report
    // counts 12 glyphs, and index 99 has to lie outside the font.
    static constexpr int32_t kGlyphCount = 12;

    void SetUp() override {
        TTempFolderTest::SetUp();
        TFontContainer& font = Font();
        font.Init(false, 0);
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        // Counts from whatever Init left in the font, so the total is 12 either way.
        while (font.Count() < kGlyphCount) {
            font.AddGlyph();
        }
        for (int32_t i = 0; i < font.Count(); ++i) {
            TGlyphContainer* glyph = font.Items(i);
            // Index 0 becomes gA, index 5 gF and index 11 gL; tests refer to glyphs by these names
            // as well as by index.
            glyph->SetName(u"g" + std::u16string(1, char16_t(u'A' + i)));
            glyph->Layers()
                ->ForceMaster(master, false)
                ->Outline()
                ->Elements()
                .AddPath(
                    Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}, {100.0 + i, 0, true}, {0, 100, true}}));
        }
        font.BeginUpdate();
        // Glyphs 8 to 11 stay without a character. The add-character test relies on 0x41 and 0x42
        // being mapped here.
        for (int32_t i = 0; i < 8; ++i) {
            font.AddCharacter(0x41 + i, i);
        }
        font.EndUpdate(true);
        fManager.SelectedLayerInstance()->SetLayer(master);
        fManager.SetAppSettings(&fSettings);
        // The print log is shared by the whole program, so pages from an earlier test would be
        // counted in this one.
        ClearHeadlessPrintLog();
    }
    void TearDown() override {
        ClearHeadlessPrintLog();
        // Some tests print on small paper to get small pages; this returns the shared setting to
        // 8.5 by 11 inches for the next test.
        SetHeadlessPaperSize(8.5, 11);
        TTempFolderTest::TearDown();
    }

    template <class T> void Capture(TActionType aType, std::function<std::string(T&)> aFields = {}) {
        fScope.Register(aType, [this, aType, aFields](TFontContainer* aFont, TSelectionTarget aTarget) {
            return std::unique_ptr<TActionBase>(
                std::make_unique<TCapturedAction<T>>(aFont, aType, aTarget, [this, aFields](TActionBase& a) {
                    fSeen.push_back({a.ActionType(), a.Target(), a.Name(),
                                     aFields ? aFields(dynamic_cast<T&>(a)) : std::string()});
                }));
        });
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TztcUndoRedoRepeatStreamer& History() { return *fManager.UndoRedoRepeat(); }
    TFontMaster* DefaultMaster() { return Font().FontMasters()->DefaultMaster(); }
    TGlyphLayerMaster* Layer(int32_t aGlyph) { return Font().Items(aGlyph)->Layers()->DefaultMaster(); }
    // Replaces the selection and keeps the order given; an empty list clears it.
    void Select(std::initializer_list<int32_t> aGlyphs) {
        fManager.SelectedGlyphList()->Clear();
        for (int32_t g : aGlyphs) {
            fManager.SelectedGlyphList()->fIntegerList.Add(g);
        }
    }
    // The whole font as project bytes. Comparing these catches a change anywhere in the saved
    // data, not just in the part a test is about.
    std::vector<uint8_t> State() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    // The operation left one group: undo gives back the state before it, redo the state after it.
    void ExpectOneGroupUndoRedo(const std::vector<uint8_t>& aBefore, int32_t aGroupsBefore,
                                const std::u16string& aCaption) {
        // aBefore must be taken before the operation, and aGroupsBefore is the number of undo
        // groups at that time. On return the font is in its undone state, so a caller that wants
        // to go on from the edit has to redo it first.
        EXPECT_EQ(History().UndoCount(), aGroupsBefore + 1);
        EXPECT_EQ(History().GetCurrentUndoName(), aCaption);
        const std::vector<uint8_t> after = State();
        // Without this, a group that changed nothing would pass the undo and redo checks below.
        EXPECT_NE(after, aBefore);
        fManager.PerformUndo();
        EXPECT_EQ(State(), aBefore);
        fManager.PerformRedo();
        EXPECT_EQ(State(), after);
        // The second undo shows that the redo left the group in working order and not just the
        // font.
        fManager.PerformUndo();
        EXPECT_EQ(State(), aBefore);
    }

    // Declared ahead of the manager, which is given its address in SetUp, so that the settings are
    // destroyed after the manager.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    TActionClassScope fScope;
    std::vector<TSeen> fSeen;
};

// ---- nothing without a dialog

TEST_F(FontManagerDialogsTest, CancelledDialogsChangeAndRecordNothing) {
    // If a launcher ran its action in spite of the cancel, the capture would put it in fSeen,
    // which has to be empty at the end.
    Capture<TActionBase>(TActionType::atFontAutoMetrics);
    Capture<TActionBase>(TActionType::atGlyphCustomFormula);
    Capture<TActionBase>(TActionType::atFontFormulaNew);
    Capture<TActionBase>(TActionType::atFontGlyphNew);
    Capture<TActionBase>(TActionType::atFontAddCharacters);
    Capture<TActionBase>(TActionType::atOutlineAddGlyphMembers);
    Capture<TActionBase>(TActionType::atOutlineReplaceGlyphMember);
    TUnicodeBlocks blocks;
    TMemoryStream blockText;
    const std::string text = "0000..007F; Basic Latin\n";
    blockText.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    blockText.SetPosition(0);
    blocks.LoadFromStream(blockText);
    // ShowAddCharacter needs this table before it will open its dialog. The global points at a
    // local here, so it must be put back before blocks goes out of scope.
    TUnicodeBlocks* savedBlocks = std::exchange(GlobalUnicodeBlocks, &blocks);

    // The selection, the selected element and the extra table are set before the state is taken,
    // so the comparison at the end sees just what the launchers did.
    Select({1});
    Layer(1)->Selection()->ElementSelection()->Add(0);
    Font().UnknownTables()->Add(std::make_unique<TTableUnknown>(TTag::FromBytes("ABCD")));
    const std::vector<uint8_t> before = State();
    std::vector<std::u16string> shown;
    // Notes the class of the dialog and cancels it, whichever dialog it is.
    const TShowDialogHookScope cancelAll([&shown](std::u16string_view aClass, TDialogRequest&) {
        shown.emplace_back(aClass);
        return mrCancel;
    });
    EXPECT_FALSE(fManager.ShowAddCharacter(0x41));
    EXPECT_EQ(fManager.ShowProperties(), -1);
    EXPECT_EQ(fManager.ShowUsedBy(fManager.SelectedGlyphList()), -1);
    fManager.ShowOpenTypeDesigner(false);
    fManager.ShowAutoKern();
    fManager.ShowAnchorManager();
    fManager.ShowUVS();
    fManager.ShowTagsForm();
    fManager.ShowAutoMetrics();
    fManager.ShowProblemReport();
    fManager.CustomFormula();
    fManager.ShowInsertGlyphs();
    fManager.ChangeGlyphNames(true);
    fManager.SortGlyphsFromFile();
    fManager.ShowAddAnchor(Font().Items(1), DefaultMaster(), {10, 20});
    fManager.EditAnchor(Font().Items(1), DefaultMaster(), 0, false, 0, 1, 2);
    EXPECT_FALSE(fManager.ConfirmDeleteAnchor());
    fManager.ShowAddCompositeGlyphMember();
    fManager.ShowReplaceCompositeGlyphMember();
    fManager.PrintFont();
    fManager.PrintGlyph(Layer(1));
    GlobalUnicodeBlocks = savedBlocks;

    EXPECT_EQ(State(), before);
    EXPECT_EQ(History().UndoCount(), 0);
    EXPECT_TRUE(fSeen.empty());
    EXPECT_TRUE(HeadlessPrintLog().Documents.empty());
    EXPECT_TRUE(HeadlessPrintLog().TextJobs.empty());
    // The 21 calls give 18 dialogs here. ShowOpenTypeDesigner and ShowAutoKern open the same one,
    // so it appears twice in a row. SortGlyphsFromFile and the two composite member launchers are
    // absent, since they ask through the file dialog hook and fOnSelectCompositeGlyphMembers.
    const std::vector<std::u16string> expected = {
        u"TAddCharactersForm",    u"TFontPropertiesForm",   u"TUsedByForm",     u"TOpenTypeDesignerForm",
        u"TOpenTypeDesignerForm", u"TAnchorManagerForm",    u"TUVSForm",        u"TTagsForm",
        u"TAutoMetricsForm",      u"TValidationWizardForm", u"TFormulaForm",    u"TFormInsertGlyphs",
        u"TGlyphNameForm",        u"TFormAddAnchor",        u"TFormEditAnchor", u"TWideWarningForm",
        u"TPrintFontForm",        u"TPrintGlyphForm"};
    EXPECT_EQ(shown, expected);
}

TEST_F(FontManagerDialogsTest, AddCharacterWithoutUnicodeDataSaysSo) {
    // With no block table the launcher must stop at a message, return false and not open its
    // dialog.
    TUnicodeBlocks* savedBlocks = std::exchange(GlobalUnicodeBlocks, nullptr);
    std::u16string message;
    SetShowMessageDialogHook([&message](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
        message = aText;
        return mrOk;
    });
    bool shown = false;
    const TShowDialogHookScope scope([&shown](std::u16string_view, TDialogRequest&) {
        shown = true;
        return mrOk;
    });
    EXPECT_FALSE(fManager.ShowAddCharacter(0x41));
    // This hook has no scope object and refers to the local message, so it has to be cleared by
    // hand before the test ends.
    SetShowMessageDialogHook({});
    GlobalUnicodeBlocks = savedBlocks;
    EXPECT_EQ(message, u"Required Unicode information is missing.");
    EXPECT_FALSE(shown);
}

// ---- undo groups of the manager's own

TEST_F(FontManagerDialogsTest, UnicodeVariationSequencesAreOneGroupOnlyWhenChanged) {
    // Added with the higher base first, so that a sort done for the dialog can be told from the
    // font's own order.
    Font().UniVarSequences()->AddSequence(0x45, 0xFE00, Font().Items(4));
    Font().UniVarSequences()->AddSequence(0x41, 0xFE00, Font().Items(0));
    const std::vector<uint8_t> unsorted = State();
    fManager.ShowUVS();
    // Cancelled: the font's list keeps its order.
    EXPECT_EQ(State(), unsorted);
    std::vector<int32_t> bases;
    {
        const TShowDialogHookScope scope(Answer<TUVSRequest>([&](TUVSRequest& r) {
            for (int32_t i = 0; i < r.UniVarSequences->Count(); ++i) {
                bases.push_back(r.UniVarSequences->Items(i)->Base);
            }
            return mrOk;
        }));
        fManager.ShowUVS();
    }
    // The dialog saw them sorted; accepting them unchanged records nothing and keeps the order.
    EXPECT_EQ(bases, (std::vector<int32_t>{0x41, 0x45}));
    EXPECT_EQ(History().UndoCount(), 0);
    EXPECT_EQ(State(), unsorted);

    const std::vector<uint8_t> before = State();
    const TShowDialogHookScope scope(Answer<TUVSRequest>([&](TUVSRequest& r) {
        // The request's list is separate from the font's. Accepting it with a third sequence is a
        // real change, so now it is written back, as one group.
        r.UniVarSequences->AddSequence(0x42, 0xFE01, Font().Items(1));
        return mrOk;
    }));
    fManager.ShowUVS();
    EXPECT_EQ(Font().UniVarSequences()->Count(), 3);
    ExpectOneGroupUndoRedo(before, 0, u"Unicode Variation Sequences");
}

TEST_F(FontManagerDialogsTest, TagsChangeInOneGroup) {
    const std::vector<uint8_t> before = State();
    const TShowDialogHookScope scope(Answer<TTagsRequest>([&](TTagsRequest& r) {
        // The request brings the font it belongs to and as many tags as that font has.
        EXPECT_EQ(r.FontContainer, &Font());
        EXPECT_EQ(r.Tags->Count(), Font().Tags()->Count());
        r.Tags->Items(0)->fTagColor = 0xFF123456;
        // Two tags are edited, in different fields, and accepting the dialog must still leave a
        // single group.
        r.Tags->Items(1)->fTagDescription = u"Needs kerning";
        return mrOk;
    }));
    fManager.ShowTagsForm();
    EXPECT_EQ(Font().Tags()->Items(0)->fTagColor, 0xFF123456u);
    EXPECT_EQ(Font().Tags()->Items(1)->fTagDescription, u"Needs kerning");
    ExpectOneGroupUndoRedo(before, 0, u"Change Tags");
}

// Maps each table's tag to its bytes. The map sorts by tag, so two fonts with the same tables in a
// different order compare equal; of two tables with the same tag, the later one would be kept.
std::map<std::string, std::vector<uint8_t>> TableSet(TFontContainer& aFont) {
    std::map<std::string, std::vector<uint8_t>> tables;
    TUnknownTables& list = *aFont.UnknownTables();
    for (int32_t i = 0; i < list.Count(); ++i) {
        tables[std::string(list.Items(i)->TableTag().Bytes())] = list.Items(i)->Stream().ToBytes();
    }
    return tables;
}

TEST_F(FontManagerDialogsTest, DeletedTablesAreOneGroupAndComeBackAsASet) {
    for (const char* tag : {"AAAA", "BBBB", "CCCC"}) {
        auto table = std::make_unique<TTableUnknown>(TTag::FromBytes(tag));
        const std::string data = std::string("data of ") + tag;
        table->Stream().WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
        Font().UnknownTables()->Add(std::move(table));
    }
    // The undo is checked with TableSet and not State(), because deleted tables need to come back
    // with their contents but not in their old places.
    const auto before = TableSet(Font());
    const TShowDialogHookScope scope(Answer<TFontPropertiesRequest>([&](TFontPropertiesRequest& r) {
        EXPECT_EQ(r.FileName, u"/fonts/Test.qmp");
        // One tag the font lacks: nothing is recorded for it.
        r.DeletedTableTags = {TTag::FromBytes("CCCC"), TTag::FromBytes("ZZZZ"), TTag::FromBytes("AAAA")};
        // The glyph the user picked in the dialog is what ShowProperties returns.
        r.SelectGlyphIndex = 5;
        return mrOk;
    }));
    fManager.SetFilename(u"/fonts/Test.qmp");
    EXPECT_EQ(fManager.ShowProperties(), 5);
    EXPECT_EQ(History().UndoCount(), 1);
    EXPECT_EQ(History().GetCurrentUndoName(), u"Delete Tables");
    const std::vector<uint8_t> after = State();
    // Of AAAA, BBBB and CCCC just BBBB is left; the unknown ZZZZ neither fails nor adds a group.
    EXPECT_EQ(TableSet(Font()).size(), 1u);
    fManager.PerformUndo();
    EXPECT_EQ(TableSet(Font()), before);
    fManager.PerformRedo();
    EXPECT_EQ(State(), after);
    fManager.PerformUndo();
    EXPECT_EQ(TableSet(Font()), before);
}

TEST_F(FontManagerDialogsTest, AcceptedPropertiesWithoutDeletionsRecordNothing) {
    const TShowDialogHookScope scope(Answer<TFontPropertiesRequest>([](TFontPropertiesRequest& r) {
        // Asking to delete a tag the font lacks must not open an empty undo group. The return
        // value is -1 because the dialog chose no glyph.
        r.DeletedTableTags = {TTag::FromBytes("NONE")};
        return mrOk;
    }));
    EXPECT_EQ(fManager.ShowProperties(), -1);
    EXPECT_EQ(History().UndoCount(), 0);
}

TEST_F(FontManagerDialogsTest, GlyphNamesChangeInOneGroup) {
    Select({2, 5});
    const std::vector<uint8_t> before = State();
    {
        const TShowDialogHookScope scope(Answer<TGlyphNameRequest>([&](TGlyphNameRequest& r) {
            EXPECT_TRUE(r.FreeEdit);
            EXPECT_EQ(r.SelectedGlyphList, fManager.SelectedGlyphList());
            // Glyphs and NewNames are parallel lists. They run against the order of the selection
            // here, so a launcher that paired the names with the selection would swap "two" and
            // "five".
            r.Glyphs = {5, 2};
            r.NewNames = {u"five", u"two"};
            return mrOk;
        }));
        fManager.ChangeGlyphNames(true);
    }
    EXPECT_EQ(Font().Items(2)->Name(), u"two");
    EXPECT_EQ(Font().Items(5)->Name(), u"five");
    ExpectOneGroupUndoRedo(before, 0, u"Change Glyph Names");

    // Unpaired names or a glyph that does not exist: refused before any group opens.
    for (auto fill : std::vector<std::function<void(TGlyphNameRequest&)>>{
             [](TGlyphNameRequest& r) {
                 // Two glyphs but one name.
                 r.Glyphs = {1, 2}, r.NewNames = {u"x"};
             },
             [](TGlyphNameRequest& r) {
                 // The lists pair up, but the font ends at index 11, so 99 does not exist. Glyph 1
                 // is valid and must still keep its name.
                 r.Glyphs = {1, 99}, r.NewNames = {u"x", u"y"};
             }}) {
        const TShowDialogHookScope scope(Answer<TGlyphNameRequest>([&](TGlyphNameRequest& r) {
            fill(r);
            return mrOk;
        }));
        EXPECT_ANY_THROW(fManager.ChangeGlyphNames(false));
        // The rename above was left undone by ExpectOneGroupUndoRedo, so the count is 0 to begin
        // with, and before is still the state to compare with.
        EXPECT_EQ(History().UndoCount(), 0);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(FontManagerDialogsTest, OpenTypeDesignerSeesUniqueNamesAndTheFontKeepsItsOwn) {
    // Glyph 3 now has the same name as glyph 0. The font's glyphs must have twelve different names
    // while the dialog is open, and both must be gA again once it closes.
    Font().Items(3)->SetName(u"gA");
    const std::vector<uint8_t> before = State();
    // Cancel is tried first: the names have to be restored on that path too, and it must leave no
    // group for the accepted pass to be counted with.
    for (const bool accept : {false, true}) {
        const TShowDialogHookScope scope(Answer<TOpenTypeDesignerRequest>([&](TOpenTypeDesignerRequest& r) {
            std::set<std::u16string> names;
            for (int32_t i = 0; i < Font().Count(); ++i) {
                names.insert(Font().Items(i)->Name());
            }
            EXPECT_EQ(names.size(), static_cast<size_t>(Font().Count()));
            EXPECT_EQ(r.FontManager, &fManager);
            EXPECT_TRUE(r.StartAutoKern);
            EXPECT_NE(r.FeatureSet, Font().FeatureSet());
            // The class goes into the dialog's own feature set. The one made in the cancelled pass
            // is thrown away with that set, and the accepted pass adds it to the font.
            r.FeatureSet->AnchorClasses()->CreateClass(u"top");
            return accept ? mrOk : mrCancel;
        }));
        fManager.ShowAutoKern();
        EXPECT_EQ(Font().Items(0)->Name(), u"gA");
        EXPECT_EQ(Font().Items(3)->Name(), u"gA");
        EXPECT_EQ(History().UndoCount(), accept ? 1 : 0);
    }
    EXPECT_NE(Font().FeatureSet()->AnchorClasses()->FindClass(u"top"), nullptr);
    // The state before already has the doubled name, so undoing back to it also shows that no
    // temporary glyph name was recorded.
    ExpectOneGroupUndoRedo(before, 0, u"OpenType Designer Changes");
}

TEST_F(FontManagerDialogsTest, AnchorManagerEditsACopy) {
    const std::vector<uint8_t> before = State();
    const TShowDialogHookScope scope(Answer<TAnchorManagerRequest>([&](TAnchorManagerRequest& r) {
        EXPECT_NE(r.FeatureSet, Font().FeatureSet());
        r.FeatureSet->AnchorClasses()->CreateClass(u"bottom");
        // While the dialog is open the font must not show the new class yet; otherwise a cancel
        // could not drop it.
        EXPECT_EQ(Font().FeatureSet()->AnchorClasses()->FindClass(u"bottom"), nullptr);
        return mrOk;
    }));
    fManager.ShowAnchorManager();
    ExpectOneGroupUndoRedo(before, 0, u"OpenType Designer Changes");
}

TEST_F(FontManagerDialogsTest, SortGlyphsFromAChosenFile) {
    const std::filesystem::path order = fRoot / "order.txt";
    // The stream is a temporary and closes here, so the three lines are in the file before the
    // launcher reads it.
    std::ofstream(order) << "gC\ngB\ngA\n";
    const std::vector<uint8_t> before = State();
    TFileDialogRequest seen;
    const TFileDialogHookScope scope(
        [&](const TFileDialogRequest& aRequest) -> std::optional<std::u16string> {
            seen = aRequest;
            const std::string path = order.string();
            // Widens the path char by char, which holds for an ASCII temp path.
            return std::u16string(path.begin(), path.end());
        });
    fManager.SortGlyphsFromFile();
    EXPECT_EQ(seen.Filter, u"All Files (*.*)|*.*|All Text Files|*.txt|All UFO Order Files|lib.plist|");
    EXPECT_EQ(seen.FilterIndex, 1);
    EXPECT_TRUE(seen.FileMustExist);
    EXPECT_EQ(seen.Kind, TFileDialogKind::fdkOpen);
    // The file lists gC first, so the glyph that was at index 2 moves to index 0.
    EXPECT_EQ(Font().Items(0)->Name(), u"gC");
    ExpectOneGroupUndoRedo(before, 0, u"Sort Glyphs");
}

TEST_F(FontManagerDialogsTest, AnchorsAreAddedOnMastersAndEditedThroughTheirDialogs) {
    TAnchorClass* top = Font().FeatureSet()->AnchorClasses()->CreateClass(u"top");
    TGlyphContainer* glyph = Font().Items(4);
    // Hidden on purpose, so that the check after the dialog can show that adding an anchor makes
    // anchors visible.
    fManager.Project()->Anchors()->SetVisible(false);
    const std::vector<uint8_t> before = State();
    {
        const TShowDialogHookScope scope(Answer<TAddAnchorRequest>([&](TAddAnchorRequest& r) {
            EXPECT_EQ(r.Glyph, glyph);
            EXPECT_EQ(r.Master, DefaultMaster());
            EXPECT_EQ(r.Position.X, 120);
            EXPECT_EQ(r.Position.Y, 640);
            r.SelectedClass = top;
            // The request opens with the position passed in, 120, 640, and the dialog answers 125,
            // 650. The anchor must take the dialog's values.
            r.ValueX = 125;
            r.ValueY = 650;
            return mrOk;
        }));
        fManager.ShowAddAnchor(glyph, DefaultMaster(), {120, 640});
    }
    EXPECT_TRUE(fManager.Project()->Anchors()->Visible());
    TOTGPOSAnchor* anchor = Font().FeatureSet()->Anchors()->FindAnchor(glyph, top, false, 0, DefaultMaster());
    ASSERT_TRUE(IsAnchorValid(anchor));
    EXPECT_EQ(anchor->fXCoord, 125);
    ExpectOneGroupUndoRedo(before, 0, u"Glyph 4 - Add Anchor");
    // The helper left the anchor undone; the edit below needs it back.
    fManager.PerformRedo();

    const std::vector<uint8_t> added = State();
    const TShowDialogHookScope scope(Answer<TEditAnchorRequest>([](TEditAnchorRequest& r) {
        // The edit dialog starts from the coordinates given to EditAnchor.
        EXPECT_EQ(r.ValueX, 125);
        EXPECT_EQ(r.ValueY, 650);
        r.ValueX = -7;
        return mrOk;
    }));
    fManager.EditAnchor(glyph, DefaultMaster(), 0, false, 0, 125, 650);
    // Looked up afresh, because the undo and redo above may have replaced the object that anchor
    // points to.
    EXPECT_EQ(Font().FeatureSet()->Anchors()->FindAnchor(glyph, top, false, 0, DefaultMaster())->fXCoord, -7);
    // The redone "Add Anchor" group is still in the history, so the count before this edit is 1.
    ExpectOneGroupUndoRedo(added, 1, u"Glyph 4 - Modify Anchor");
}

TEST_F(FontManagerDialogsTest, AnchorDeletionWarningAndItsDontShowAgainBox) {
    // With the setting off, the question is skipped and the answer is yes.
    fSettings.WarnBeforeAnchorDelete = false;
    {
        const TShowDialogHookScope scope([](std::u16string_view, TDialogRequest&) {
            ADD_FAILURE() << "no warning expected";
            return mrNo;
        });
        EXPECT_TRUE(fManager.ConfirmDeleteAnchor());
    }
    fSettings.WarnBeforeAnchorDelete = true;
    {
        const TShowDialogHookScope scope(Answer<TWideWarningRequest>([](TWideWarningRequest& r) {
            EXPECT_EQ(r.Caption, u"Confirm delete anchor");
            EXPECT_EQ(r.Text,
                      u"You are about to delete one or more anchors used by OpenType layout features. "
                      u"Do you want to continue?");
            EXPECT_TRUE(r.TwoButtons);
            // The box is unticked, but the user answers No. The setting must stay on, because it
            // is stored on Yes; otherwise later deletions would go ahead unasked.
            r.ShowAgain = false;
            return mrNo;
        }));
        EXPECT_FALSE(fManager.ConfirmDeleteAnchor());
        EXPECT_TRUE(fSettings.WarnBeforeAnchorDelete);
    }
    int32_t warnings = 0;
    const TShowDialogHookScope scope(Answer<TWideWarningRequest>([&](TWideWarningRequest& r) {
        ++warnings;
        r.ShowAgain = false;
        return mrYes;
    }));
    EXPECT_TRUE(fManager.ConfirmDeleteAnchor());
    EXPECT_FALSE(fSettings.WarnBeforeAnchorDelete);
    // The Yes above turned the setting off, so this call returns true without a dialog and the
    // count stays at 1.
    EXPECT_TRUE(fManager.ConfirmDeleteAnchor());
    EXPECT_EQ(warnings, 1);
}

// ---- launchers that run an action

TEST_F(FontManagerDialogsTest, AutoMetricsRunsOverTheRangeTheDialogChose) {
    // The fields are written as whole font, layers, option and advance width, in that order, with
    // the flag as 0 or 1.
    Capture<TActionFontAutoMetrics>(TActionType::atFontAutoMetrics, [](TActionFontAutoMetrics& a) {
        return std::to_string(a.fWholeFont) + " " + std::to_string(int(a.fApplyTo)) + " " +
               std::to_string(int(a.fAutoMetricsOption)) + " " +
               std::to_string(a.fAutoMetricsData.AdvanceWidth);
    });
    // Range 0 means the whole font and range 1 the selection, but optical metrics cover the whole
    // font even with range 1, as the first case shows.
    const struct {
        TAutoMetricsOption Option;
        int32_t Range;
        bool WholeFont;
    } cases[] = {
        {TAutoMetricsOption::amoOpticalMetrics, 1, true},
        {TAutoMetricsOption::amoFixedWidth, 1, false},
        {TAutoMetricsOption::amoFixedWidth, 0, true},
    };
    Select({1});
    for (const auto& c : cases) {
        fSeen.clear();
        const TShowDialogHookScope scope(Answer<TAutoMetricsRequest>([&](TAutoMetricsRequest& r) {
            EXPECT_EQ(r.FontManager, &fManager);
            r.AutoMetricsOption = c.Option;
            r.GlyphRangeIndex = c.Range;
            r.Target = TSelectionTarget::stAllLayers;
            r.AutoMetricsData.AdvanceWidth = 640;
            return mrOk;
        }));
        fManager.ShowAutoMetrics();
        ASSERT_EQ(fSeen.size(), 1u);
        EXPECT_EQ(fSeen[0].Type, TActionType::atFontAutoMetrics);
        // The dialog's target arrives in the action's fApplyTo. The second case, for example,
        // starts with 0 for the selection, and each case ends with the advance of 640.
        EXPECT_EQ(fSeen[0].Fields, std::to_string(c.WholeFont) + " " +
                                       std::to_string(int(TSelectionTarget::stAllLayers)) + " " +
                                       std::to_string(int(c.Option)) + " 640");
    }
}

TEST_F(FontManagerDialogsTest, AddCharacterAddsOnlyWhatTheFontDoesNotMap) {
    Capture<TActionFontAddCharacters>(TActionType::atFontAddCharacters, [](TActionFontAddCharacters& a) {
        std::string text;
        for (int32_t i = 0; i < a.fCodePoints.Count(); ++i) {
            text += std::to_string(a.fCodePoints.Items(i)) + ",";
        }
        return text;
    });
    TUnicodeBlocks blocks;
    TMemoryStream blockText;
    const std::string text = "0000..007F; Basic Latin\n0370..03FF; Greek and Coptic\n";
    blockText.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    blockText.SetPosition(0);
    blocks.LoadFromStream(blockText);
    TUnicodeBlocks* savedBlocks = std::exchange(GlobalUnicodeBlocks, &blocks);
    // Holds a character the font maps (0x41) and a repeat of 0x3B2. The hook refers to this
    // variable, so changing it below changes the next answer.
    std::vector<int32_t> chosen = {0x3B2, 0x41, 0x3B1, 0x3B2};
    const TShowDialogHookScope scope(Answer<TAddCharactersRequest>([&](TAddCharactersRequest& r) {
        EXPECT_EQ(r.FontManager, &fManager);
        EXPECT_EQ(r.CodePoint, 0x3B1);
        r.CharacterSelection = chosen;
        return mrOk;
    }));
    EXPECT_TRUE(fManager.ShowAddCharacter(0x3B1));
    ASSERT_EQ(fSeen.size(), 1u);
    EXPECT_EQ(fSeen[0].Type, TActionType::atFontAddCharacters);
    EXPECT_EQ(fSeen[0].Target, TSelectionTarget::stFont);
    EXPECT_EQ(fSeen[0].Caption, u"Insert Characters");
    // The text is "946,945,": the mapped character and the repeat are gone, and the rest keep the
    // order in which they were chosen.
    EXPECT_EQ(fSeen[0].Fields, std::to_string(0x3B2) + "," + std::to_string(0x3B1) + ",");

    // Everything mapped already: no action, and still accepted.
    chosen = {0x41, 0x42};
    EXPECT_TRUE(fManager.ShowAddCharacter(0x3B1));
    EXPECT_EQ(fSeen.size(), 1u);
    GlobalUnicodeBlocks = savedBlocks;
}

TEST_F(FontManagerDialogsTest, CustomFormulaStartsFromTheOnlySelectedGlyph) {
    Capture<TActionGlyphCustomFormula>(TActionType::atGlyphCustomFormula,
                                       [](TActionGlyphCustomFormula& a) { return U8(a.fFormula); });
    for (const bool single : {true, false}) {
        fSeen.clear();
        single ? Select({3}) : Select({3, 4});
        const TShowDialogHookScope scope(Answer<TFormulaRequest>([&](TFormulaRequest& r) {
            // With one glyph selected the dialog opens on that glyph's own formula; with two there
            // is no single one to show, so it opens empty.
            EXPECT_EQ(r.Formula, single ? Font().Items(3)->ToFormula() : std::u16string());
            r.Formula = u"gD=gA+gB";
            return mrOk;
        }));
        fManager.CustomFormula();
        ASSERT_EQ(fSeen.size(), 1u);
        EXPECT_EQ(fSeen[0].Type, TActionType::atGlyphCustomFormula);
        EXPECT_EQ(fSeen[0].Fields, "gD=gA+gB");
    }
}

TEST_F(FontManagerDialogsTest, InsertGlyphsByNameSkipsNamesTheFontHasAndByNumberCounts) {
    // The text recorded is the start index, a colon and the names that are left to insert.
    Capture<TActionFontFormulaNew>(TActionType::atFontFormulaNew, [](TActionFontFormulaNew& a) {
        std::string text = std::to_string(a.fStartIndex) + ":";
        for (int32_t i = 0; i < a.fFormulas.Count(); ++i) {
            text += U8(a.fFormulas[i]) + ";";
        }
        return text;
    });
    Capture<TActionFontGlyphNew>(TActionType::atFontGlyphNew, [](TActionFontGlyphNew& a) {
        return std::to_string(int(a.fInsertGlyphTarget)) + ":" + std::to_string(a.fCount);
    });
    // With glyphs 6 and 9 selected, before gives 6 and after gives 7, so both count from the first
    // selected glyph and not the last. After with no selection starts at 0, and last starts at the
    // glyph count, 12.
    const struct {
        TInsertGlyphTarget Target;
        bool Selection;
        std::string Expected;
    } cases[] = {
        {TInsertGlyphTarget::igtLast, true, "12:new1;new2;"},
        {TInsertGlyphTarget::igtBefore, true, "6:new1;new2;"},
        {TInsertGlyphTarget::igtAfter, true, "7:new1;new2;"},
        {TInsertGlyphTarget::igtAfter, false, "0:new1;new2;"},
        {TInsertGlyphTarget::igtFirst, true, "0:new1;new2;"},
    };
    for (const auto& c : cases) {
        // The captured action inserts nothing, so the font still has 12 glyphs for the next case.
        fSeen.clear();
        c.Selection ? Select({6, 9}) : Select({});
        const TShowDialogHookScope scope(Answer<TInsertGlyphsRequest>([&](TInsertGlyphsRequest& r) {
            r.InsertGlyphOperation = TInsertGlyphOperation::igoByName;
            r.InsertGlyphTarget = c.Target;
            // gA and gC are in the font and the empty name is no name, so new1 and new2 remain, in
            // that order.
            r.GlyphNames = {u"gA", u"new1", u"", u"gC", u"new2"};
            return mrOk;
        }));
        fManager.ShowInsertGlyphs();
        ASSERT_EQ(fSeen.size(), 1u);
        EXPECT_EQ(fSeen[0].Type, TActionType::atFontFormulaNew);
        EXPECT_EQ(fSeen[0].Fields, c.Expected);
    }
    fSeen.clear();
    {
        // Only names the font has: nothing to insert.
        const TShowDialogHookScope scope(Answer<TInsertGlyphsRequest>([](TInsertGlyphsRequest& r) {
            r.GlyphNames = {u"gA", u"gB"};
            return mrOk;
        }));
        fManager.ShowInsertGlyphs();
        EXPECT_TRUE(fSeen.empty());
    }
    const TShowDialogHookScope scope(Answer<TInsertGlyphsRequest>([](TInsertGlyphsRequest& r) {
        r.InsertGlyphOperation = TInsertGlyphOperation::igoByNumber;
        r.InsertGlyphTarget = TInsertGlyphTarget::igtBefore;
        // By number, the action gets the chosen target and the count as they are; by name, it gets
        // a start index already worked out from the selection.
        r.GlyphCount = 45;
        return mrOk;
    }));
    fManager.ShowInsertGlyphs();
    ASSERT_EQ(fSeen.size(), 1u);
    EXPECT_EQ(fSeen[0].Type, TActionType::atFontGlyphNew);
    EXPECT_EQ(fSeen[0].Target, TSelectionTarget::stFont);
    EXPECT_EQ(fSeen[0].Fields, std::to_string(int(TInsertGlyphTarget::igtBefore)) + ":45");
}

TEST_F(FontManagerDialogsTest, CompositeMembersAreAddedAndReplacedThroughThePicker) {
    Capture<TActionOutlineAddComponents>(TActionType::atOutlineAddGlyphMembers,
                                         [](TActionOutlineAddComponents& a) {
                                             std::string text;
                                             for (int32_t i = 0; i < a.fGlyphList->Count(); ++i) {
                                                 text += std::to_string(a.fGlyphList->Items(i)) + ",";
                                             }
                                             return text;
                                         });
    Capture<TActionOutlineReplaceGlyphMember>(
        TActionType::atOutlineReplaceGlyphMember, [](TActionOutlineReplaceGlyphMember& a) {
            return std::to_string(a.fElementIndex) + ":" + std::to_string(a.fGlyphIndex);
        });
    std::vector<int32_t> picked = {4, 5};
    TTrueTypeFontManager::TGlyphMemberFormSetup setup;
    // Plays the picker: it notes how it was set up, hands back the glyphs in picked and returns
    // true for accepted. It refers to picked, so each case below can change the answer.
    fManager.fOnSelectCompositeGlyphMembers = [&](const TTrueTypeFontManager::TGlyphMemberFormSetup& aSetup,
                                                  TSelectedGlyphList& aSelection) {
        setup = aSetup;
        for (const int32_t g : picked) {
            aSelection.fIntegerList.Add(g);
        }
        return true;
    };
    Select({2});
    fManager.ShowAddCompositeGlyphMember();
    ASSERT_EQ(fSeen.size(), 1u);
    EXPECT_EQ(fSeen[0].Type, TActionType::atOutlineAddGlyphMembers);
    // Components go to the glyph's layers across masters and not just to the one on show.
    EXPECT_EQ(fSeen[0].Target, TSelectionTarget::stAllLayers);
    EXPECT_EQ(fSeen[0].Caption, u"Add Composite Glyph Members");
    EXPECT_EQ(fSeen[0].Fields, "4,5,");
    EXPECT_EQ(setup.Style, TGlyphMemberFormStyle::gmfsCompositeMemberMultiple);

    // Replacing: the single selected element, or -1 when not exactly one is selected; exactly one
    // glyph must be picked.
    const struct {
        std::vector<int32_t> Elements;
        std::vector<int32_t> Picked;
        // An empty Expected means no action may run: two picked glyphs are too many for one
        // replacement, and none leaves nothing to put in.
        std::string Expected;
    } cases[] = {{{0}, {7}, "0:7"}, {{}, {7}, "-1:7"}, {{0}, {7, 8}, ""}, {{0}, {}, ""}};
    for (const auto& c : cases) {
        fSeen.clear();
        TElementSelection& selection = *Layer(2)->Selection()->ElementSelection();
        // The element selection lives on the layer and would carry over from the case before.
        selection.Clear();
        for (const int32_t e : c.Elements) {
            selection.Add(e);
        }
        picked = c.Picked;
        fManager.ShowReplaceCompositeGlyphMember();
        if (c.Expected.empty()) {
            EXPECT_TRUE(fSeen.empty());
            continue;
        }
        ASSERT_EQ(fSeen.size(), 1u);
        EXPECT_EQ(fSeen[0].Type, TActionType::atOutlineReplaceGlyphMember);
        EXPECT_EQ(fSeen[0].Target, TSelectionTarget::stAllLayers);
        EXPECT_EQ(fSeen[0].Fields, c.Expected);
        // Replacing asks for the picker in its single style, while adding above used the multiple
        // one.
        EXPECT_EQ(setup.Style, TGlyphMemberFormStyle::gmfsCompositeMemberSingle);
        // The glyph itself is not offered.
        EXPECT_NE(std::find(setup.HiddenGlyphs.begin(), setup.HiddenGlyphs.end(), 2),
                  setup.HiddenGlyphs.end());
    }
    // Without a single selected glyph the picker is not asked.
    fSeen.clear();
    // With two glyphs selected there is no one glyph whose element could be replaced, so no action
    // runs.
    Select({2, 3});
    fManager.ShowReplaceCompositeGlyphMember();
    EXPECT_TRUE(fSeen.empty());
}

// The colour picker's glyphs become colour members of the given glyph in one group; nothing picked,
// nothing recorded.
TEST_F(FontManagerDialogsTest, PickedColourMembersAreOneGroup) {
    std::vector<int32_t> picked;
    TTrueTypeFontManager::TGlyphMemberFormSetup setup;
    fManager.fOnSelectCompositeGlyphMembers = [&](const TTrueTypeFontManager::TGlyphMemberFormSetup& aSetup,
                                                  TSelectedGlyphList& aSelection) {
        setup = aSetup;
        for (const int32_t g : picked) {
            aSelection.fIntegerList.Add(g);
        }
        return true;
    };
    const std::vector<uint8_t> before = State();
    // The picker is asked and accepts, but picked is still empty, so no group may be opened.
    fManager.ShowAddColorGlyphMember(fManager.SelectedLayerInstance(), 2);
    EXPECT_EQ(History().UndoCount(), 0);
    EXPECT_EQ(setup.Style, TGlyphMemberFormStyle::gmfsColorSelection);
    picked = {4, 5};
    // Two glyphs picked at once become two members but a single undo step.
    fManager.ShowAddColorGlyphMember(fManager.SelectedLayerInstance(), 2);
    EXPECT_EQ(Font().Items(2)->ColorGlyphs()->Count(), 2);
    ExpectOneGroupUndoRedo(before, 0, u"Glyph 2 - Add Color Glyph Members");
}

// ---- printing

TEST_F(FontManagerDialogsTest, PrintFontChoosesOverviewOrProperties) {
    // Stores copies, because the request belongs to the launcher and is read here after it has
    // returned.
    std::vector<TPrintAbortRequest> overviews;
    // Makes a hook for both dialogs of a print run: the first takes the choice of what to print,
    // and any other must be the progress dialog, whose request is kept. aWhat 0 prints the
    // overview and 1 the properties.
    const auto hook = [&](int32_t aWhat, bool aExpectSelection) {
        return [&overviews, aWhat, aExpectSelection](std::u16string_view aClass, TDialogRequest& aRequest) {
            if (aClass == TPrintFontRequest::kDialogClass) {
                auto& r = dynamic_cast<TPrintFontRequest&>(aRequest);
                // Printing just the selection is offered when glyphs are selected, so the first
                // run expects false and the second true.
                EXPECT_EQ(r.AllowSelection, aExpectSelection);
                r.PrintWhatIndex = aWhat;
                r.PrintOverviewOptions.PrintSelection = true;
                return mrOk;
            }
            EXPECT_EQ(aClass, TPrintAbortRequest::kDialogClass);
            overviews.push_back(dynamic_cast<TPrintAbortRequest&>(aRequest));
            return mrOk;
        };
    };
    fManager.SetFilename(u"/fonts/Test.qmp");
    {
        Select({});
        const TShowDialogHookScope scope(hook(0, false));
        fManager.PrintFont();
    }
    ASSERT_EQ(overviews.size(), 1u);
    EXPECT_EQ(overviews[0].Caption, u"Printing");
    // The option set in the first dialog has to reach the request that does the printing.
    EXPECT_TRUE(overviews[0].PrintOverviewOptions.PrintSelection);
    EXPECT_EQ(overviews[0].FontContainer, &Font());
    EXPECT_EQ(overviews[0].SelectedGlyphList, fManager.SelectedGlyphList());
    EXPECT_EQ(overviews[0].FileName, u"/fonts/Test.qmp");
    EXPECT_TRUE(HeadlessPrintLog().TextJobs.empty());
    {
        Select({1});
        const TShowDialogHookScope scope(hook(1, true));
        fManager.PrintFont();
    }
    // Still one: the properties go out as a text job and do not use the overview's dialog.
    EXPECT_EQ(overviews.size(), 1u);
    ASSERT_EQ(HeadlessPrintLog().TextJobs.size(), 1u);
    EXPECT_EQ(HeadlessPrintLog().TextJobs[0].Title, u"Font Properties - /fonts/Test.qmp");
    EXPECT_EQ(HeadlessPrintLog().TextJobs[0].FontFamily, u"Courier New");
    EXPECT_EQ(HeadlessPrintLog().TextJobs[0].FontSizePoints, 12);
}

TEST_F(FontManagerDialogsTest, PropertiesReportLines) {
    // Two glyphs with outlines: one reaching below the baseline and left of the origin, halves
    // rounding to even.
    for (int32_t i = 0; i < Font().Count(); ++i) {
        // Glyph 1 keeps its triangle, which reaches from 0 to 101 across and 0 to 100 up, and so
        // sets the largest X in the report.
        if (i != 1) {
            Layer(i)->Outline()->Elements().Clear();
            // The elements were edited directly, so the outline has to be told before its
            // measurements are asked for.
            Layer(i)->Outline()->Changed();
        }
    }
    // Gives the box -20.4, -30.5 to 10, 700.5. The report must print -20, -30 and 700; rounding
    // halves away from zero would give -31 and 701.
    Layer(0)->Outline()->Elements().AddPath(
        Make(TBezierCurve::bcQuadraticTTF, {{-20.4, -30.5, true}, {10, -30.5, true}, {10, 700.5, true}}));
    Layer(0)->Outline()->Changed();
    const std::vector<std::u16string> lines = fManager.FontPropertiesReport();
    // Lines that take their value from here check the label, the order and the layout. The numbers
    // written out below check the values themselves.
    const TCalculatedProperties p = Font().CalcCalculatedProperties(nullptr);
    // Pads the label to 24 columns and then adds a colon and a space. "MaxPoints" has 9 letters,
    // so 15 spaces follow it.
    const auto line = [](const char* aLabel, int32_t aValue) {
        std::string text = aLabel;
        while (text.size() < 24) {
            text += ' ';
        }
        text += ": " + std::to_string(aValue);
        return std::u16string(text.begin(), text.end());
    };
    const std::vector<std::u16string> expected = {
        line("NumGlyphs", 12),
        line("MaxPoints", p.MaxPoints),
        line("MaxContours", 1),
        line("MaxCompositePoints", p.MaxCompositePoints),
        line("MaxCompositeContours", p.MaxCompositeContours),
        line("MaxComponentElements", p.MaxComponentElements),
        line("MaxComponentDepth", p.MaxComponentDepth),
        line("MaxSizeOfInstructions", p.MaxSizeOfInstructions),
        u"X Minimum for all glyph bounding boxes: -20",
        u"X Maximum for all glyph bounding boxes: 101",
        u"Y Minimum for all glyph bounding boxes: -30",
        u"Y Maximum for all glyph bounding boxes: 700",
        line("AdvanceWidthMax", p.AdvanceWidthMax),
        line("MinLeftSideBearing", p.MinLeftSideBearing),
        line("MinRightSideBearing", p.MinRightSideBearing),
        line("xMaxExtent", p.MaxXExtent),
        line("FirstCharIndex", p.FirstCharacterIndex),
        line("LastCharIndex", p.LastCharacterIndex),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines[1], u"MaxPoints               : 3");
    fManager.PrintFontProperties();
    ASSERT_EQ(HeadlessPrintLog().TextJobs.size(), 1u);
    std::u16string text;
    for (const std::u16string& l : expected) {
        // The print job is the same report with a line break after each line, the last one
        // included.
        text += l + u"\n";
    }
    EXPECT_EQ(HeadlessPrintLog().TextJobs[0].Text, text);
}

// The box of the pixels darker than mid grey.
TRect InkBox(const TCanvasBitmap& aPage) {
    // Starts inside out, so the first dark pixel sets all four sides. A page without ink returns
    // the box in this state, with Right and Bottom at -1.
    TRect box{aPage.Width(), aPage.Height(), -1, -1};
    for (int32_t y = 0; y < aPage.Height(); ++y) {
        const TBitmapPixel* row = aPage.ScanLine(y);
        for (int32_t x = 0; x < aPage.Width(); ++x) {
            // Looks at the lowest byte alone, which is enough for black or grey ink on white.
            if ((row[x] & 0xFF) < 0x80) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                // Right and Bottom lie one past the last dark pixel, so a width is simply Right -
                // Left.
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
        }
    }
    return box;
}

TEST_F(FontManagerDialogsTest, GlyphPageCentresTheAdvanceAtFourThousandDotsAnEm) {
    // Two inches at 600 dots per inch make a page of 1200 by 1200 dots.
    SetHeadlessPaperSize(2, 2);
    fManager.SetFilename(u"/fonts/Test.qmp");
    const struct {
        int32_t UnitsPerEm;
        double DotsPerUnit;
    } cases[] = {{1000, 4}, {2048, 4000.0 / 2048}};
    for (const auto& c : cases) {
        // The log gathers documents, and the checks below expect one for the case at hand.
        ClearHeadlessPrintLog();
        Font().GlobalMetrics()->fUnitsPerEm = c.UnitsPerEm;
        TGlyphLayerMaster* layer = Layer(5);
        layer->Outline()->Elements().Clear();
        // Ink from x 100 to 300 and y 0 to 200 in an advance of 400: centred in its advance.
        layer->Outline()->Elements().AddPath(
            Make(TBezierCurve::bcQuadraticTTF,
                 {{100, 0, true}, {100, 200, true}, {300, 200, true}, {300, 0, true}}));
        layer->Outline()->Changed();
        layer->Metrics()->InitAW(400);
        TPrintGlyphOptions options;
        options.FillOutlines = true;
        fManager.PrintGlyphPage(layer, options);

        ASSERT_EQ(HeadlessPrintLog().Documents.size(), 1u);
        const THeadlessPrintedDocument& document = HeadlessPrintLog().Documents[0];
        EXPECT_TRUE(document.Ended);
        EXPECT_EQ(document.Setup.Title, u"Quillmoor - Test.qmp - Glyph");
        EXPECT_EQ(document.Setup.DpiX, 600);
        ASSERT_EQ(document.Pages.size(), 1u);
        const TCanvasBitmap& page = document.Pages[0];
        ASSERT_EQ(page.Width(), 1200);
        const TRect ink = InkBox(page);
        // 600 is the middle of the page. With 1000 units the shape is 800 dots wide and, with the
        // pen, reaches from about 196 to 1004.
        EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 600, 1) << c.UnitsPerEm;
        // The outline's pen of 8 dots lies half outside the filled shape.
        EXPECT_NEAR(ink.Right - ink.Left, 200 * c.DotsPerUnit + 8, 2) << c.UnitsPerEm;
        // The shape stands on the baseline at 900, three quarters down the page, and half of the 8
        // dot pen hangs 4 dots below it.
        EXPECT_NEAR(ink.Bottom, 904, 1) << c.UnitsPerEm;
        EXPECT_NEAR(ink.Bottom - ink.Top, 200 * c.DotsPerUnit + 8, 2) << c.UnitsPerEm;

        ASSERT_EQ(document.PageTexts.size(), 1u);
        const std::vector<TRecordedText>& texts = document.PageTexts[0];
        ASSERT_EQ(texts.size(), 2u);
        // The heading has the full path and the name of glyph 5, while the document title above
        // has the file name without its folder.
        EXPECT_EQ(texts[0].Text, u"/fonts/Test.qmp - gF");
        EXPECT_EQ(texts[0].Settings.FontSize, 600);
        EXPECT_EQ(texts[0].Placed.Left, 32);
        EXPECT_EQ(texts[0].Placed.Top, 32);
        EXPECT_EQ(texts[1].Text, u"Number of glyphs: 0, number of contours: 1, number of points: 4.");
        // The text keeps 32 dots free on the left and right, as 1200 - 32 = 1168, and the next
        // check has it end at the bottom edge.
        EXPECT_EQ(texts[1].Rect, (TRectF{32, 0, 1168, 1200}));
        EXPECT_EQ(texts[1].Placed.Bottom, 1200);
    }
}

TEST_F(FontManagerDialogsTest, GlyphPageDrawsGridAndBearingsWhenAsked) {
    SetHeadlessPaperSize(2, 2);
    Font().GlobalMetrics()->fUnitsPerEm = 1000;
    TGlyphLayerMaster* layer = Layer(5);
    // With no outline on the page, ink at the points tested below comes from the grid and the
    // bearing lines and not from the glyph.
    layer->Outline()->Elements().Clear();
    // An advance of 200 units is 800 dots at 4 dots a unit, so centring it puts the bearings at
    // 200 and 1000.
    layer->Metrics()->InitAW(200);
    TPrintGlyphOptions options;
    options.PrintGrid = true;
    options.PrintBearings = true;
    fManager.PrintGlyphPage(layer, options);
    ASSERT_EQ(HeadlessPrintLog().Documents.size(), 1u);
    const TCanvasBitmap& page = HeadlessPrintLog().Documents[0].Pages[0];
    // Bearings at 600 +- 400 dots, the baseline at 900, grid lines every 400 dots from the origin.
    EXPECT_NE(page.Pixel(200, 50), 0xFFFFFFFFu);
    EXPECT_NE(page.Pixel(1000, 50), 0xFFFFFFFFu);
    EXPECT_NE(page.Pixel(50, 900), 0xFFFFFFFFu);
    EXPECT_NE(page.Pixel(50, 500), 0xFFFFFFFFu);
    // Row 700 is halfway between the grid lines at 500 and 900, and column 400 halfway between
    // those at 200 and 600, so both points must stay white.
    EXPECT_EQ(page.Pixel(50, 700), 0xFFFFFFFFu);
    EXPECT_EQ(page.Pixel(400, 700), 0xFFFFFFFFu);
}

TEST_F(FontManagerDialogsTest, GlyphPageRefusesAFontWithoutUnitsPerEm) {
    // The scale is 4000 dots divided by the units per em, so zero has to be refused, and before a
    // print document is begun.
    Font().GlobalMetrics()->fUnitsPerEm = 0;
    EXPECT_THROW(fManager.PrintGlyphPage(Layer(1), {}), EFontManagerException);
    EXPECT_TRUE(HeadlessPrintLog().Documents.empty());
}

TEST_F(FontManagerDialogsTest, PrintGlyphAllowsSelectionOnlyWithSelectedElements) {
    SetHeadlessPaperSize(1, 1);
    for (const bool selected : {false, true}) {
        // Cleared in both rounds, so the first one really runs without a selected element.
        Layer(1)->Selection()->ElementSelection()->Clear();
        if (selected) {
            Layer(1)->Selection()->ElementSelection()->Add(0);
        }
        const TShowDialogHookScope scope(Answer<TPrintGlyphRequest>([&](TPrintGlyphRequest& r) {
            EXPECT_EQ(r.AllowSelection, selected);
            return mrOk;
        }));
        fManager.PrintGlyph(Layer(1));
    }
    // Both rounds were accepted, so each printed its page; having no selection limits the dialog's
    // choice but not the printing.
    EXPECT_EQ(HeadlessPrintLog().Documents.size(), 2u);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
