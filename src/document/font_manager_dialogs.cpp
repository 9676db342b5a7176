// The dialogs the font manager opens for the windows: each is shown through its request
// (document/dialog_requests.h), and an accepted result becomes one undoable change, through an edit
// action or an undo group of the manager's own; a cancelled dialog changes nothing and records nothing.

#include "actions/font_actions.h"
#include "actions/outline_actions.h"
#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_settings_records.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "foundation/application_settings.h"
#include "foundation/garbage_collector.h"
#include "foundation/integer_list.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "variation/base_layers.h"
#include "variation/layer_instances.h"
#include "variation/variable_font_subsets.h"

#include <utility>

namespace qm {

namespace {

// The glyph when exactly one is selected; null otherwise.
void WriteTableTag(TStream& aStream, const TTag& aTag) {
    // The buffer starts as four spaces, so a shorter tag is padded on the right: a three-byte tag
    // such as 'cvt' is written as those three bytes and one space. ReadTableTag depends on this
    // fixed width of four bytes.
    uint8_t bytes[4] = {' ', ' ', ' ', ' '};
    for (int32_t i = 0; i < aTag.Count(); ++i) {
        bytes[i] = aTag[i];
    }
    aStream.WriteBuffer(bytes, 4);
}

// Reads back what WriteTableTag wrote. The four bytes come first in the item streams of both table
// handlers, so this has to run before anything else is read from such a stream.
TTag ReadTableTag(TStream& aStream) {
    char bytes[4];
    ReadBytesExact(aStream, bytes, 4, u"table tag");
    return TTag::FromBytes(std::string_view(bytes, 4));
}

// The position of the first table of the tag in the list; -1 when none.
int32_t TableIndexByTag(const TUnknownTables& aTables, const TTag& aTag) {
    // The search stops at the first match, so with two tables of one tag the lower position is
    // returned.
    for (int32_t i = 0; i < aTables.Count(); ++i) {
        if (SameTag(aTables.Items(i)->TableTag(), aTag)) {
            return i;
        }
    }
    return -1;
}

constexpr TSnippetRec kConfirmDeleteAnchorsCaption{u"Dialogs.ConfirmDeleteAnchorsCaption",
                                                   u"Confirm delete anchor"};
constexpr TSnippetRec kConfirmDeleteAnchorsMessage{
    u"Dialogs.ConfirmDeleteAnchorsMessage",
    u"You are about to delete one or more anchors used by OpenType layout features. Do you want to "
    u"continue?"};

} // namespace

// ---- the OpenType designer and the anchor manager

void TTrueTypeFontManager::ShowOpenTypeDesigner(bool aStartAutoKern) {
    // The stream is declared before the guard below because locals are destroyed in reverse order:
    // the guard's destructor still reads from it when the function is left.
    TMemoryStream names;
    fFontContainer->SaveGlyphNamesToStream(names);
    // The font's own names come back whatever happens from here on. The change is signalled after
    // the bracket, so that the views show the restored names also when an accepted designer's group
    // was dispatched while the unique names were in place.
    struct TNamesBack {
        TFontContainer& Font;
        TMemoryStream& Names;
        // Runs on every way out of the function: after an accepted dialog, after a cancelled one
        // and while an exception passes through.
        ~TNamesBack() {
            try {
                Font.BeginUpdate();
                try {
                    // Saving has left the stream at its end, so it is rewound before the names are
                    // read.
                    Names.SetPosition(0);
                    Font.LoadGlyphNamesFromStream(Names);
                } catch (...) {
                    // The names stream was written by the font itself a moment ago.
                }
                // Reached also when loading the names failed, because the inner handler swallows
                // that error; otherwise the update opened above would stay open.
                Font.EndUpdate(false);
                Font.FontSettingsChanged();
            } catch (...) {
                // A destructor raises nothing; the listeners report their own errors.
            }
        }
    } namesBack{*fFontContainer, names};
    // The temporary names are set inside an update bracket that is closed with the same argument
    // on both paths. If the call throws, the exception goes on and the guard above puts the saved
    // names back.
    fFontContainer->BeginUpdate();
    try {
        fFontContainer->ForceBasicUniqueGlyphNames();
    } catch (...) {
        fFontContainer->EndUpdate(false);
        throw;
    }
    fFontContainer->EndUpdate(false);
    auto copy = std::make_unique<TOpenTypeFeatureSet>(fFontContainer.get());
    try {
        // The dialog works on this copy, and the font's own feature set is handed over only as the
        // source. Cancelling therefore needs no rollback.
        copy->AssignQM14(fFontContainer->FeatureSet());
        TOpenTypeDesignerRequest request;
        request.FontManager = this;
        request.FeatureSet = copy.get();
        request.StartAutoKern = aStartAutoKern;
        if (ShowDialogRequest(request) == mrOk) {
            // The edits are applied while the temporary unique names are still in place; the
            // font's own names return when the function is left.
            ApplyChangesOpenTypeDesigner(copy.get());
        }
    } catch (...) {
        // The copy goes to the collector on the error path as well as on the normal one, and the
        // exception then continues to the caller.
        TGarbageCollector::Collect(std::move(copy));
        throw;
    }
    TGarbageCollector::Collect(std::move(copy));
}

// Opens the same designer with its auto-kern flag set, so names, copy and undo are handled as in
// ShowOpenTypeDesigner.
void TTrueTypeFontManager::ShowAutoKern() {
    ShowOpenTypeDesigner(true);
}

// Follows the copy-and-apply scheme of the designer and shares its apply step, but leaves the
// glyph names alone, so no guard is needed here.
void TTrueTypeFontManager::ShowAnchorManager() {
    auto copy = std::make_unique<TOpenTypeFeatureSet>(fFontContainer.get());
    try {
        copy->AssignQM14(fFontContainer->FeatureSet());
        TAnchorManagerRequest request;
        request.FeatureSet = copy.get();
        if (ShowDialogRequest(request) == mrOk) {
            ApplyChangesOpenTypeDesigner(copy.get());
        }
    } catch (...) {
        TGarbageCollector::Collect(std::move(copy));
        throw;
    }
    TGarbageCollector::Collect(std::move(copy));
}

// ---- font-wide lists

void TTrueTypeFontManager::ShowUVS() {
    // The dialog gets the sequences sorted by base character; the font's own list keeps its order
    // until an accepted change replaces it, so that a cancelled dialog leaves the document as it was.
    TUniVarSequences* sequences = fFontContainer->UniVarSequences();
    TUniVarSequences sorted(fFontContainer.get());
    sorted.Assign(*sequences);
    sorted.SortByBase();
    TUniVarSequences edited(fFontContainer.get());
    // Two lists are kept: the dialog changes this one, while the sorted one remains as the
    // reference for the comparison afterwards.
    edited.Assign(sorted);
    TUVSRequest request;
    request.FontContainer = fFontContainer.get();
    request.UniVarSequences = &edited;
    // The comparison is with the sorted list and not with the font's own. Otherwise accepting an
    // untouched dialog would count as a change whenever the font's list is not in base order.
    if (ShowDialogRequest(request) != mrOk || edited.EqualsBinary(sorted)) {
        return;
    }
    UndoBeginUpdate(u"Unicode Variation Sequences");
    CloseUndoGroupAfter([&] {
        // The snapshot has to be taken before the assignment, since it is the old list that undo
        // needs.
        AddVariationSequencesSnapshot();
        sequences->Assign(edited);
        fFontContainer->EncodingChanged();
    });
}

// The dialog edits a local copy of the tag settings. There is no comparison afterwards, so
// pressing OK records an undo step even when the settings are the same as before.
void TTrueTypeFontManager::ShowTagsForm() {
    TTagSettings edited;
    edited.Assign(*fFontContainer->Tags());
    TTagsRequest request;
    request.FontContainer = fFontContainer.get();
    request.Tags = &edited;
    if (ShowDialogRequest(request) != mrOk) {
        return;
    }
    UndoBeginUpdate(u"Change Tags");
    CloseUndoGroupAfter([&] {
        // The current settings are written into the undo item first; after the assignment on the
        // next line they would be gone.
        fFontContainer->Tags()->SaveToStream(*AddItem(&TTrueTypeFontManager::RestoreTags));
        fFontContainer->Tags()->Assign(edited);
        fFontContainer->FontOptionsChanged();
    });
}

// Serves undo and redo alike, because it swaps states: it records the present settings with itself
// as the handler and then applies the stored ones. With A changed to B, undo stores B and applies
// A, and redo stores A and applies B.
void TTrueTypeFontManager::RestoreTags(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TTagSettings stored;
    // The stored state is read completely before an item is added, so a failing read leaves both
    // the settings and the history untouched.
    stored.LoadFromStream(aStream);
    fFontContainer->Tags()->SaveToStream(*AddItem(&TTrueTypeFontManager::RestoreTags));
    fFontContainer->Tags()->Assign(stored);
    fFontContainer->FontOptionsChanged();
}

void TTrueTypeFontManager::ReplaceVariableFonts(const TVFVariableFonts& aEdited) {
    TVFVariableFonts& definitions = *fFontContainer->VariableFonts();
    TMemoryStream before;
    definitions.SaveToStream(before);
    TMemoryStream after;
    aEdited.SaveToStream(after);
    // Equality is judged on the serialized bytes. If nothing that is saved differs, no group is
    // opened and no listener is told.
    if (before.ToBytes() == after.ToBytes()) {
        return;
    }
    UndoBeginUpdate(u"Change Variable Fonts");
    CloseUndoGroupAfter([&] {
        definitions.SaveToStream(*AddItem(&TTrueTypeFontManager::RestoreVariableFonts));
        definitions.Assign(aEdited);
        fFontContainer->FontSettingsChanged();
    });
}

// Swaps the stored definitions with the present ones in the same way as RestoreTags, so one
// handler covers both directions.
void TTrueTypeFontManager::RestoreVariableFonts(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TVFVariableFonts stored;
    stored.LoadFromStream(aStream);
    TVFVariableFonts& definitions = *fFontContainer->VariableFonts();
    definitions.SaveToStream(*AddItem(&TTrueTypeFontManager::RestoreVariableFonts));
    definitions.Assign(stored);
    fFontContainer->FontSettingsChanged();
}

// Returns the glyph index the dialog asks to have selected, or -1 when it was cancelled. Table
// deletions chosen in the dialog are carried out before the return.
int32_t TTrueTypeFontManager::ShowProperties() {
    TFontPropertiesRequest request;
    request.FontContainer = fFontContainer.get();
    request.FileName = fFileName;
    if (ShowDialogRequest(request) != mrOk) {
        return -1;
    }
    TUnknownTables& tables = *fFontContainer->UnknownTables();
    bool anyPresent = false;
    // This first pass only looks. It keeps an undo group from being opened when none of the named
    // tables is in the font.
    for (const TTag& tag : request.DeletedTableTags) {
        anyPresent = anyPresent || TableIndexByTag(tables, tag) >= 0;
    }
    if (anyPresent) {
        UndoBeginUpdate(u"Delete Tables");
        CloseUndoGroupAfter([&] {
            for (const TTag& tag : request.DeletedTableTags) {
                // A tag the font has no table of (or no longer has: named twice) records nothing.
                const int32_t index = TableIndexByTag(tables, tag);
                if (index < 0) {
                    continue;
                }
                TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreDeletedTable);
                // The item holds the tag first and the table's content after it.
                // RestoreDeletedTable reads in exactly this order, so the two must be changed
                // together.
                WriteTableTag(*stream, tables.Items(index)->TableTag());
                tables.Items(index)->SaveToStreamEx(*stream);
                // Deleting shifts the later tables down, which is why the position is looked up
                // anew for each tag. With tables A, B and C, deleting A moves C from position 2 to
                // 1.
                tables.Delete(index);
            }
            fFontContainer->FontSettingsChanged();
        });
    }
    return request.SelectGlyphIndex;
}

void TTrueTypeFontManager::RestoreDeletedTable(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const TTag tag = ReadTableTag(aStream);
    // The table is read whole before anything changes.
    auto table = std::make_unique<TTableUnknown>(tag);
    table->LoadFromStreamEx(aStream);
    // The inverse item needs no more than the tag, because the content will be in the font again
    // and RedoTableDelete can save it from there.
    WriteTableTag(*AddItem(&TTrueTypeFontManager::RedoTableDelete), tag);
    fFontContainer->UnknownTables()->Add(std::move(table));
    fFontContainer->FontSettingsChanged();
}

// Repeats a deletion after its undo. The content is saved afresh from the font, so the next undo
// brings back the table as it was just before this step.
void TTrueTypeFontManager::RedoTableDelete(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const TTag tag = ReadTableTag(aStream);
    TUnknownTables& tables = *fFontContainer->UnknownTables();
    const int32_t index = TableIndexByTag(tables, tag);
    // Checked before an item is added, so a missing table raises the error without leaving a
    // half-filled item behind.
    if (index < 0) {
        throw EFontManagerException(u"The deleted table is missing");
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreDeletedTable);
    WriteTableTag(*inverse, tag);
    tables.Items(index)->SaveToStreamEx(*inverse);
    tables.Delete(index);
    fFontContainer->FontSettingsChanged();
}

// ---- metrics, users, validation

void TTrueTypeFontManager::ShowAutoMetrics() {
    TAutoMetricsRequest request;
    request.FontManager = this;
    if (ShowDialogRequest(request) != mrOk) {
        return;
    }
    // Optical metrics apply to the whole font whatever range was chosen; for the other options it
    // is range index 0 that means the whole font. Optical metrics with range index 2 thus still
    // give true.
    const bool wholeFont =
        request.AutoMetricsOption == TAutoMetricsOption::amoOpticalMetrics || request.GlyphRangeIndex == 0;
    ActionFontAutoMetrics(wholeFont, request.Target, request.AutoMetricsOption, request.AutoMetricsData);
}

// Returns the glyph picked in the dialog, or -1 when it was not accepted. The document itself is
// not changed here.
int32_t TTrueTypeFontManager::ShowUsedBy(const TSelectedGlyphList* aGlyphList) {
    TUsedByRequest request;
    request.FontContainer = fFontContainer.get();
    request.SelectedGlyphList = aGlyphList;
    return ShowDialogRequest(request) == mrOk ? request.NewSelectedGlyph : -1;
}

void TTrueTypeFontManager::ShowProblemReport() {
    TValidationWizardRequest request;
    request.FontManager = this;
    request.FileName = fFileName;
    ShowDialogRequest(request);
}

// ---- characters and glyphs

bool TTrueTypeFontManager::ShowAddCharacter(int32_t aCodePoint) {
    // Without the Unicode block data the dialog is not opened; the user gets an error message and
    // the caller gets false.
    if (GlobalUnicodeBlocks == nullptr || GlobalUnicodeBlocks->Count() == 0) {
        ShowMessageDialog(u"Required Unicode information is missing.", TMsgDlgType::mtError,
                          TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
        return false;
    }
    TAddCharactersRequest request;
    request.FontManager = this;
    request.CodePoint = aCodePoint;
    if (ShowDialogRequest(request) != mrOk) {
        return false;
    }
    TIntegerList codePoints;
    for (const int32_t codePoint : request.CharacterSelection) {
        // Skips characters the font already maps and repeats within the selection. If 65 is
        // already mapped, a selection of 65, 66, 66 leaves just 66.
        if (fFontContainer->GlyphIndexByCodepoint(codePoint) < 0 && codePoints.IndexOf(codePoint) < 0) {
            codePoints.Add(codePoint);
        }
    }
    if (codePoints.Count() > 0) {
        ActionFontAddCharacters(codePoints, u"Insert Characters");
    }
    // True means that the dialog was accepted, even if every chosen character was already present
    // and no action ran.
    return true;
}

// The caption becomes the name of the action, and the result is whatever the runner reports. The
// code points are copied into the action, so the caller's list can go away.
bool TTrueTypeFontManager::ActionFontAddCharacters(const TIntegerList& aCodePoints,
                                                   const std::u16string& aCaption) {
    auto action = CreateActionOf<TActionFontAddCharacters>(*this, TActionType::atFontAddCharacters,
                                                           TSelectionTarget::stFont);
    action->SetName(aCaption);
    action->fCodePoints.Assign(aCodePoints);
    return PerformSelectionAction(*action);
}

void TTrueTypeFontManager::CustomFormula() {
    TGlyphContainer* glyph = SingleSelectedGlyph();
    TFormulaRequest request;
    // The dialog starts with the formula of the selected glyph, or with an empty text when there
    // is no single selected glyph.
    request.Formula = glyph != nullptr ? glyph->ToFormula() : std::u16string();
    if (ShowDialogRequest(request) == mrOk) {
        ActionGlyphCustomFormula(request.Formula);
    }
}

void TTrueTypeFontManager::ShowInsertGlyphs() {
    TInsertGlyphsRequest request;
    request.FontContainer = fFontContainer.get();
    if (ShowDialogRequest(request) != mrOk) {
        return;
    }
    switch (request.InsertGlyphOperation) {
    case TInsertGlyphOperation::igoByName: {
        TStringList names;
        for (const std::u16string& name : request.GlyphNames) {
            names.Add(name);
        }
        // Only the insertion by name needs its list filtered and its target turned into a
        // position; the insertion by number hands the target to the action unchanged.
        InsertGlyphsByName(request.InsertGlyphTarget, names);
        break;
    }
    case TInsertGlyphOperation::igoByNumber:
        ActionFontGlyphNew(request.InsertGlyphTarget, request.GlyphCount);
        break;
    case TInsertGlyphOperation::igoByUnicode:
        break;
    }
}

void TTrueTypeFontManager::InsertGlyphsByName(TInsertGlyphTarget aTarget, const TStringList& aNames) {
    int32_t start = 0;
    // The first entry of the selection decides the place. With 12 there, 'before' starts at 12 and
    // 'after' at 13; with no selection both start at 0.
    const int32_t firstSelected = fSelectedGlyphList->Count() > 0 ? fSelectedGlyphList->Items(0) : -1;
    switch (aTarget) {
    case TInsertGlyphTarget::igtLast:
        start = fFontContainer->Count();
        break;
    case TInsertGlyphTarget::igtBefore:
        start = firstSelected >= 0 ? firstSelected : 0;
        break;
    case TInsertGlyphTarget::igtAfter:
        start = firstSelected >= 0 ? firstSelected + 1 : 0;
        break;
    case TInsertGlyphTarget::igtFirst:
        start = 0;
        break;
    }
    TStringList lines;
    // The filter below deletes lines from the list it is given, so it works on a copy and the
    // caller's names stay whole.
    lines.AddStrings(aNames);
    RemoveExistingGlyphDefinitions(lines);
    if (lines.Count() > 0) {
        ActionFontFormulaNew(start, lines);
    }
}

void TTrueTypeFontManager::ChangeGlyphNames(bool aFreeEdit) {
    TGlyphNameRequest request;
    request.FontContainer = fFontContainer.get();
    request.SelectedGlyphList = fSelectedGlyphList.get();
    request.FreeEdit = aFreeEdit;
    if (ShowDialogRequest(request) != mrOk) {
        return;
    }
    // Every glyph is checked, and the names paired, before the group opens.
    if (request.NewNames.size() != request.Glyphs.size()) {
        // The two lists are paired by position in the loop below, so lists of different length are
        // refused before anything is recorded.
        throw EFontManagerException(u"Each renamed glyph needs one new name");
    }
    TSelectedGlyphList glyphs;
    for (const int32_t index : request.Glyphs) {
        StoredGlyph(index);
        glyphs.fIntegerList.Add(index);
    }
    UndoBeginUpdate(u"Change Glyph Names");
    CloseUndoGroupAfter([&] {
        // The item for undo is added before the loop, while the glyphs still carry their old
        // names.
        AddGlyphRenamesItem(glyphs);
        for (size_t i = 0; i < request.Glyphs.size(); ++i) {
            fFontContainer->Items(request.Glyphs[i])->SetName(request.NewNames[i]);
        }
        fFontContainer->FontSettingsChanged();
    });
}

void TTrueTypeFontManager::SortGlyphsFromFile() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdkOpen;
    request.Filter = u"All Files (*.*)|*.*|All Text Files|*.txt|All UFO Order Files|lib.plist|";
    request.FilterIndex = 1;
    request.FileMustExist = true;
    const std::optional<std::u16string> file = ShowFileDialog(request);
    // No value means that no file was chosen, and the glyph order stays as it is.
    if (file.has_value()) {
        PerformSortGlyphsFromFile(*file);
    }
}

// ---- anchors

void TTrueTypeFontManager::ShowAddAnchor(TGlyphContainer* aGlyph, TBaseLayer* aLayer,
                                         const TCoordinatePoint& aPosition) {
    // Anchors are added to master layers only. The test comes before AsMaster is called and before
    // any dialog is shown.
    if (aGlyph == nullptr || aLayer == nullptr || !aLayer->IsMaster()) {
        return;
    }
    TAddAnchorRequest request;
    request.FeatureSet = fFontContainer->FeatureSet();
    request.Glyph = aGlyph;
    request.Master = aLayer->AsMaster();
    request.Position = aPosition;
    if (ShowDialogRequest(request) != mrOk) {
        return;
    }
    // The master is taken from the request and not from the layer again, so a different master set
    // there by the dialog is respected.
    AddAnchor(aGlyph, request.Master, request.SelectedClass, request.IsMark, request.ComponentIndex,
              request.ValueX, request.ValueY);
    // Switches the display of anchors on, so that the one just added can be seen.
    fProject->Anchors()->SetVisible(true);
}

// The dialog supplies nothing but the two coordinates. The glyph, master, class, mark flag and
// component that identify the anchor are passed on as they came in.
void TTrueTypeFontManager::EditAnchor(TGlyphContainer* aGlyph, TFontMaster* aMaster,
                                      int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex,
                                      int32_t aX, int32_t aY) {
    TEditAnchorRequest request;
    request.ValueX = aX;
    request.ValueY = aY;
    if (ShowDialogRequest(request) == mrOk) {
        ModifyAnchor(aGlyph, aMaster, aAnchorClassIndex, aMark, aComponentIndex, request.ValueX,
                     request.ValueY);
    }
}

// Tells the caller whether to go ahead with a deletion: true at once when the warning is switched
// off, otherwise only after a Yes.
bool TTrueTypeFontManager::ConfirmDeleteAnchor() {
    if (!AppSettings().WarnBeforeAnchorDelete) {
        return true;
    }
    TWideWarningRequest request;
    request.Caption = SnippetText(kConfirmDeleteAnchorsCaption);
    request.Text = SnippetText(kConfirmDeleteAnchorsMessage);
    request.TwoButtons = true;
    if (ShowDialogRequest(request) != mrYes) {
        return false;
    }
    if (fAppSettings != nullptr) {
        // The user's choice about further warnings is stored only together with a Yes. After any
        // other answer the function has already returned and the setting is unchanged.
        fAppSettings->WarnBeforeAnchorDelete = request.ShowAgain;
    }
    return true;
}

// ---- composite members

void TTrueTypeFontManager::ShowAddColorGlyphMember(TBaseLayerInstance* aLayer, int32_t aGlyphIndex) {
    TSelectedGlyphList chosen;
    // An accepted dialog with no glyph chosen is treated like a cancelled one, so no empty step
    // gets into the history.
    if (!SelectCompositeGlyphMembers(aLayer, chosen, TGlyphMemberFormStyle::gmfsColorSelection, -1,
                                     nullptr) ||
        chosen.Count() == 0) {
        return;
    }
    AddColorGlyphMembers(aGlyphIndex, chosen, u"Add Color Glyph Members");
}

void TTrueTypeFontManager::ShowAddCompositeGlyphMember() {
    TSelectedGlyphList chosen;
    if (!SelectCompositeGlyphMembers(fSelectedLayerInstance.get(), chosen,
                                     TGlyphMemberFormStyle::gmfsCompositeMemberMultiple, -1, nullptr) ||
        chosen.Count() == 0) {
        return;
    }
    ActionOutlineAddGlyphMembers(&chosen, u"Add Composite Glyph Members");
}

void TTrueTypeFontManager::ShowReplaceCompositeGlyphMember() {
    TGlyphLayerMaster* layer = SelectedGlyphLayer();
    if (layer == nullptr) {
        return;
    }
    const TElementSelection& selection = *layer->Selection()->ElementSelection();
    // Names the member to replace when exactly one element is selected. With none or several the
    // value is -1, and the dialog is still shown.
    const int32_t element = selection.Count() == 1 ? selection.Items(0) : -1;
    TSelectedGlyphList chosen;
    if (!SelectCompositeGlyphMembers(fSelectedLayerInstance.get(), chosen,
                                     TGlyphMemberFormStyle::gmfsCompositeMemberSingle, layer->GlyphIndex(),
                                     nullptr) ||
        chosen.Count() != 1) {
        return;
    }
    ActionOutlineReplaceGlyphMember(element, chosen.Items(0));
}

// Carries out the replacement as one action over all layers and returns the runner's result.
bool TTrueTypeFontManager::ActionOutlineReplaceGlyphMember(int32_t aElementIndex, int32_t aGlyphIndex) {
    auto action = CreateActionOf<TActionOutlineReplaceGlyphMember>(
        *this, TActionType::atOutlineReplaceGlyphMember, TSelectionTarget::stAllLayers);
    action->fElementIndex = aElementIndex;
    action->fGlyphIndex = aGlyphIndex;
    return PerformSelectionAction(*action);
}

} // namespace qm
