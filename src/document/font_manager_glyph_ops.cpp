// The font manager's glyph operations: glyph and layer properties, code points, tags, export options,
// the set, names and order of the glyphs, anchors, and the combined properties and preview text of the
// selected glyphs. The property changes go through the action runner; the others open an undo group
// and write their own items, whose replays (below) write the inverse item first and then put the
// stored state back.

#include "actions/font_actions.h"
#include "actions/glyph_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/character_ranges.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/character_selection.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "foundation/application_settings.h"
#include "foundation/integer_list.h"
#include "foundation/undo_history.h"
#include "languages/framework/glyph_range_text.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/layer_selection.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"
#include "outline/var_anchor_layers.h"
#include "platform/shell_services.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "sources/ufo_importer.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <algorithm>
#include <memory>

namespace qm {

namespace {

// Export option sets are stored as 16-bit words, bit i for option i.
uint16_t ExportOptionsWord(TGlyphExportOptions aOptions) {
    // Starts from an empty word and sets one bit per contained option: options 0 and 3 give 1 | 8
    // = 9. The undo items for export options store this word.
    uint16_t word = 0;
    for (int i = 0; i < 16; ++i) {
        if (aOptions.Contains(static_cast<TGlyphExportOption>(i))) {
            word = static_cast<uint16_t>(word | (1u << i));
        }
    }
    return word;
}

// Inverse of ExportOptionsWord, used when an undo item is replayed: a word of 9 has bits 0 and 3
// set and so includes options 0 and 3. A word of 0 gives the empty set.
TGlyphExportOptions ExportOptionsOfWord(uint16_t aWord) {
    TGlyphExportOptions options;
    for (int i = 0; i < 16; ++i) {
        if ((aWord & (1u << i)) != 0) {
            options.Include(static_cast<TGlyphExportOption>(i));
        }
    }
    return options;
}

// Accepts 0 to 0x10FFFF without the surrogate range 0xD800 to 0xDFFF, whose values stand for no
// character on their own. Negative values fail both halves of the test.
bool IsUnicodeScalar(int32_t aCodepoint) {
    return (aCodepoint >= 0 && aCodepoint <= 0xD7FF) || (aCodepoint >= 0xE000 && aCodepoint <= 0x10FFFF);
}

// Characters a preview text cannot show as themselves: the controls and the solidus.
bool IsPreviewExcluded(int32_t aCodepoint) {
    // The solidus is excluded because the preview text uses it to introduce a glyph name; written
    // as itself it would read as the start of a name. The two control ranges are 0 to 31 and 127
    // to 159.
    return aCodepoint <= 31 || aCodepoint == 47 || (aCodepoint >= 127 && aCodepoint <= 159);
}

// Appends one code point as UTF-16. The caller has to pass a Unicode scalar value, since nothing
// is checked here; the preview text tests with IsUnicodeScalar first.
void AppendCodepoint(std::u16string& aText, int32_t aCodepoint) {
    if (aCodepoint < 0x10000) {
        aText.push_back(static_cast<char16_t>(aCodepoint));
    } else {
        // Above 0xFFFF the value is split into a surrogate pair, ten bits each. For 0x1F600, v is
        // 0xF600, v >> 10 is 0x3D and v & 0x3FF is 0x200, which gives 0xD83D followed by 0xDE00.
        const int32_t v = aCodepoint - 0x10000;
        aText.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        aText.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
}

} // namespace

// ---- property actions

void TTrueTypeFontManager::ActionGlyphPropertyChange(TGlyphProperty aGlyphProperty,
                                                     const std::u16string& aValue) {
    // A note that already equals the combined note of the selection returns before an action is
    // created.
    if (aGlyphProperty == TGlyphProperty::gpNote) {
        if (CalcCombinedGlyphProperties().fNote.Equals(aValue)) {
            return;
        }
    } else if (aGlyphProperty == TGlyphProperty::gpName) {
        // A name can go to one glyph only, so with none or several selected the call does nothing.
        if (fSelectedGlyphList->Count() != 1) {
            return;
        }
        const int32_t index = fSelectedGlyphList->Items(0);
        // The range tests come first because Items is called in the same condition; the
        // short-circuit keeps an index outside the font from reaching it. An unchanged name also
        // ends the call here.
        if (index < 0 || index >= fFontContainer->Count() || fFontContainer->Items(index)->Name() == aValue) {
            return;
        }
    } else {
        // This overload handles the note and the name only. Other properties are refused before an
        // action exists, so nothing has changed when the exception leaves.
        throw EFontManagerException(u"Unsupported Glyph Property");
    }
    auto action = CreateActionOf<TActionGlyphPropertyChange>(*this, TActionType::atGlyphPropertyChange,
                                                             TSelectionTarget::stGlyphs);
    action->fGlyphProperty = aGlyphProperty;
    action->fValueStr = aValue;
    PerformSelectionAction(*action);
}

// The integer overload. Only the component count is compared with the selection's combined value
// first; other properties go straight to the action, and unlike the text overload this one does
// not reject a property.
void TTrueTypeFontManager::ActionGlyphPropertyChange(TGlyphProperty aGlyphProperty, int32_t aValue) {
    if (aGlyphProperty == TGlyphProperty::gpLigaCount &&
        CalcCombinedGlyphProperties().fOTComp.Equals(aValue)) {
        return;
    }
    auto action = CreateActionOf<TActionGlyphPropertyChange>(*this, TActionType::atGlyphPropertyChange,
                                                             TSelectionTarget::stGlyphs);
    action->fGlyphProperty = aGlyphProperty;
    action->fValueInt = aValue;
    PerformSelectionAction(*action);
}

// Takes a metric as text, which may be a number or an expression. Empty text is ignored rather
// than treated as a request to clear the metric.
void TTrueTypeFontManager::ActionLayerPropertyChange(TGlyphProperty aGlyphProperty,
                                                     const std::u16string& aValue) {
    if (aValue.empty()) {
        return;
    }
    // Stays null for properties that are not one of the six metrics below; these skip the
    // comparison and the action runs even if the value is the same.
    const TCombinedPairStringInteger* pair = nullptr;
    // Declared outside the switch because pair points into it and is read after the switch ends.
    TCombinedGlyphProperties combined;
    switch (aGlyphProperty) {
    case TGlyphProperty::gpLSB:
    case TGlyphProperty::gpRSB:
    case TGlyphProperty::gpAW:
    case TGlyphProperty::gpTSB:
    case TGlyphProperty::gpBSB:
    case TGlyphProperty::gpAH: {
        combined = CalcCombinedGlyphProperties();
        // The array is indexed by the distance from gpLSB, so its order has to follow the order of
        // the enum values: LSB, RSB, AW, TSB, BSB, AH. A new value between them, or a changed
        // order, would compare the text with the wrong metric.
        const TCombinedPairStringInteger* pairs[] = {&combined.fLSB, &combined.fRSB, &combined.fAW,
                                                     &combined.fTSB, &combined.fBSB, &combined.fAH};
        pair = pairs[static_cast<int>(aGlyphProperty) - static_cast<int>(TGlyphProperty::gpLSB)];
        break;
    }
    default:
        break;
    }
    // Only the text half of the pair is compared. It holds the expression or the number as
    // AddCombinedLayer chose it, which is the form the new value comes in.
    if (pair != nullptr && pair->fValStr.Equals(aValue)) {
        return;
    }
    auto action = CreateActionOf<TActionLayerPropertyChange>(*this, TActionType::atLayerPropertyChange,
                                                             TSelectionTarget::stFontGlyphs);
    action->fGlyphProperty = aGlyphProperty;
    action->fValueStr = aValue;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphType(TGlyphOpenTypeType aType) {
    auto action = CreateActionOf<TActionGlyphTypeChange>(*this, TActionType::atGlyphTypeChange,
                                                         TSelectionTarget::stGlyphs);
    action->fOpenTypeType = aType;
    PerformSelectionAction(*action);
}

// Replaces the code points of the one selected glyph with those parsed from the text. With none or
// several glyphs selected it does nothing, because a code point maps to a single glyph.
void TTrueTypeFontManager::ActionGlyphCodepointsChange(const std::u16string& aCodepointsText) {
    if (fSelectedGlyphList->Count() != 1) {
        return;
    }
    const int32_t glyphIndex = fSelectedGlyphList->Items(0);
    if (glyphIndex < 0 || glyphIndex >= fFontContainer->Count()) {
        return;
    }
    TGlyphContainer* glyph = fFontContainer->Items(glyphIndex);
    TCharacterSelection codepoints;
    // A text with errors still gives the code points parsed before the error; they are sorted and
    // de-duplicated like any others, so no code point is mapped twice.
    codepoints.TryAssignCharactersEx(aCodepointsText);
    codepoints.SortAndRemoveDuplicates();
    // Present and wanted code points are compared as selections, after the wanted ones were sorted
    // and freed of duplicates, so retyping the same set in another order or with repeats is meant
    // to start no action.
    TCharacterSelection current;
    current.Assign(glyph->Codepoints());
    TCharacterSelection wanted;
    wanted.Assign(codepoints);
    if (current.MatchesEx(wanted)) {
        return;
    }
    auto action = CreateActionOf<TActionGlyphCodePointsChange>(*this, TActionType::atGlyphCodePointsChange,
                                                               TSelectionTarget::stGlyphs);
    // The add list gets the whole wanted set, including code points the glyph already has. The
    // delete list gets those that now belong to another glyph. If the text gives 0x41 and 0x42,
    // this glyph has 0x41 and another has 0x42, the lists are {0x41, 0x42} and {0x42}.
    for (int32_t i = 0; i < codepoints.Count(); ++i) {
        const int32_t codepoint = codepoints.Items(i);
        action->fCodePointsAdd.Add(codepoint);
        TCharacterContainer* character = fFontContainer->CharacterByCodepoint(codepoint);
        // A character without a glyph, or one already on this glyph, has nothing to be taken away
        // from, so it is left out of the delete list.
        if (character != nullptr && character->Glyph() != nullptr && character->Glyph() != glyph) {
            action->fCodePointsDelete.Add(codepoint);
        }
    }
    PerformSelectionAction(*action);
}

// Sets a tag by its index, on the glyphs or layers that the target names. The toggle flag is
// passed on to the action, which decides what it means for items that already have the tag.
void TTrueTypeFontManager::ActionGlyphTagIndex(int32_t aTag, bool aToggle, TSelectionTarget aTarget) {
    auto action = CreateActionOf<TActionTagChange>(*this, TActionType::atTagChange, aTarget);
    action->fTag->SetTagIndex(aTag);
    action->fToggle = aToggle;
    PerformSelectionAction(*action);
}

// The custom-colour counterpart of ActionGlyphTagIndex: the same action type, but the tag carries
// a colour instead of an index and toggling is switched off.
void TTrueTypeFontManager::ActionGlyphTagCustom(uint32_t aTagColor, TSelectionTarget aTarget) {
    auto action = CreateActionOf<TActionTagChange>(*this, TActionType::atTagChange, aTarget);
    action->fTag->SetTagColor(aTagColor);
    action->fToggle = false;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphCustomFormula(const std::u16string& aFormula) {
    auto action = CreateActionOf<TActionGlyphCustomFormula>(*this, TActionType::atGlyphCustomFormula,
                                                            TSelectionTarget::stGlyphs);
    action->fFormula = aFormula;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphMakeEmpty(TSelectionTarget aTarget) {
    PerformActionByType(TActionType::atOutlineMakeEmpty, aTarget, u"");
}

void TTrueTypeFontManager::ActionGlyphDecompose(TSelectionTarget aTarget) {
    PerformActionByType(TActionType::atOutlineDecompose, aTarget, u"");
}

// ---- export options

void TTrueTypeFontManager::ActionGlyphExportChange(int32_t aTag) {
    // Every selected glyph is checked before the group opens, so the item never holds fewer entries
    // than its count.
    for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
        StoredGlyph(fSelectedGlyphList->Items(i));
    }
    UndoBeginUpdate(u"Include in Exports");
    CloseUndoGroupAfter([&] {
        // The item starts with a 16-bit count, followed by a glyph index and an option word per
        // glyph, all big-endian. Three glyphs take 2 + 3 * 4 = 14 bytes. RestoreExportOptions
        // reads exactly this layout.
        TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreExportOptions);
        WriteUInt16BE(*stream, static_cast<uint16_t>(fSelectedGlyphList->Count()));
        for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
            TGlyphContainer* glyph = StoredGlyph(fSelectedGlyphList->Items(i));
            WriteUInt16BE(*stream, static_cast<uint16_t>(glyph->GlyphIndex()));
            // The old options have to be written before the switch below replaces them, or undo
            // would put back the new ones.
            WriteUInt16BE(*stream, ExportOptionsWord(glyph->ExportOptions()));
            // Tags 0 to 3 each replace the whole option set with a single option, so earlier
            // combinations are lost from the glyph and survive only in the undo item.
            switch (aTag) {
            case 0:
                glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoAll});
                break;
            case 1:
                glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
                break;
            case 2:
                glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoDesktop});
                break;
            case 3:
                glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
                break;
            // Another tag leaves the options as they are, though the glyph's entry has already
            // been written; replaying it then sets the same options again.
            default:
                break;
            }
        }
    });
}

// Serves undo and redo alike: it swaps the stored options with the present ones and writes an item
// of its own kind, so the next replay swaps them back.
void TTrueTypeFontManager::RestoreExportOptions(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const int32_t count = ReadBigEndian<uint16_t>(aStream, u"export options count");
    const int64_t start = aStream.Position();
    // A first pass reads the entries and looks up the glyphs without changing anything. Problems
    // in the data show up here, before the inverse item is added and before some of the glyphs
    // have been altered.
    for (int32_t i = 0; i < count; ++i) {
        StoredGlyph(ReadBigEndian<uint16_t>(aStream, u"export options glyph index"));
        ReadBigEndian<uint16_t>(aStream, u"export options");
    }
    // Back to the first entry, just after the count, for the pass that applies the options.
    aStream.SetPosition(start);
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreExportOptions);
    WriteUInt16BE(*inverse, static_cast<uint16_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t glyphIndex = ReadBigEndian<uint16_t>(aStream, u"export options glyph index");
        const uint16_t options = ReadBigEndian<uint16_t>(aStream, u"export options");
        TGlyphContainer* glyph = StoredGlyph(glyphIndex);
        WriteUInt16BE(*inverse, static_cast<uint16_t>(glyphIndex));
        // The present options go into the inverse item before SetExportOptions overwrites them;
        // swapping these two lines would make the redo item a copy of the undo item.
        WriteUInt16BE(*inverse, ExportOptionsWord(glyph->ExportOptions()));
        glyph->SetExportOptions(ExportOptionsOfWord(options));
    }
}

// ---- glyphs and characters

void TTrueTypeFontManager::DeleteSelectedGlyphs() {
    if (fSelectedGlyphList->Count() == 0) {
        return;
    }
    // Looks for glyphs outside the selection whose colour layers use a selected glyph. Deleting
    // such a member would leave the colour glyph pointing at a glyph that is gone.
    int32_t users = 0;
    int32_t firstUser = -1;
    for (int32_t g = 0; g < fFontContainer->Count(); ++g) {
        // A selected colour glyph is deleted along with the others, so what it refers to does not
        // stand in the way.
        if (fSelectedGlyphList->GetSelected(g)) {
            continue;
        }
        TColorGlyphs* colors = fFontContainer->Items(g)->ColorGlyphs();
        if (colors == nullptr) {
            continue;
        }
        for (int32_t m = 0; m < colors->Count(); ++m) {
            TGlyphContainer* member = colors->Items(m)->Glyph();
            if (member != nullptr && fSelectedGlyphList->GetSelected(member->GlyphIndex())) {
                // The indexes rise, so the first hit is the lowest one; the message names it.
                if (firstUser < 0) {
                    firstUser = g;
                }
                ++users;
                // One hit is enough: a colour glyph that uses three selected glyphs still counts
                // as one user, because the message counts colour glyphs and not layers.
                break;
            }
        }
    }
    // One user is enough to refuse the whole deletion; no part of the selection is deleted.
    if (users > 0) {
        ShowMessageDialog(
            Format(u"Can't perform this operation, as one or more glyphs are in use by %d colored "
                   u"glyphs. First referenced glyph has index %d.",
                   {users, firstUser}),
            TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
        return;
    }
    PerformActionByType(TActionType::atFontDeleteGlyphs, TSelectionTarget::stFont, u"Delete Glyphs");
}

// Copies the code points out of the selected characters first, so that the removal works from
// plain numbers and not from the character objects it is about to delete.
void TTrueTypeFontManager::DeleteSelectedCharacters() {
    TIntegerList codepoints;
    for (int32_t i = 0; i < fSelectedCharacterList->Count(); ++i) {
        codepoints.Add(static_cast<int32_t>(fSelectedCharacterList->Items(i)->Codepoint()));
    }
    DeleteCodepoints(codepoints);
}

void TTrueTypeFontManager::DeleteCodepoints(const TIntegerList& aCodepoints) {
    // An empty list returns before the group opens and so leaves no empty step in the history.
    if (aCodepoints.Count() == 0) {
        return;
    }
    UndoBeginUpdate(u"Remove Codepoints");
    CloseUndoGroupAfter([&] { RemoveCodepointsRecorded(aCodepoints); });
}

// Records the code points with their glyphs and then removes them. It opens no group itself:
// DeleteCodepoints calls it inside one, and RedoCodepointsRemoved calls it during a replay.
void TTrueTypeFontManager::RemoveCodepointsRecorded(const TIntegerList& aCodepoints) {
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::UndoCodepointsRemoved);
    StreamWriteULongBigEndian(*stream, static_cast<uint32_t>(aCodepoints.Count()));
    for (int32_t i = 0; i < aCodepoints.Count(); ++i) {
        const int32_t codepoint = aCodepoints.Items(i);
        TCharacterContainer* character = fFontContainer->CharacterByCodepoint(codepoint);
        // A code point that is not in the font, or has no glyph, is stored with index -1.
        // UndoCodepointsRemoved takes a negative index to mean that there is no mapping to put
        // back.
        const int32_t glyphIndex =
            character != nullptr && character->Glyph() != nullptr ? character->Glyph()->GlyphIndex() : -1;
        // Eight bytes per entry after the 4-byte count, big-endian. The length check in
        // UndoCodepointsRemoved depends on that size.
        WriteInt32BE(*stream, codepoint);
        WriteInt32BE(*stream, glyphIndex);
    }
    // Comes last because the loop above finds the glyph through the character, and that link is
    // gone once the character is deleted.
    fFontContainer->DeleteCharactersByCodepoint(aCodepoints);
}

// Maps removed code points back to their glyphs. Glyph indexes are taken as positions in the
// present font, so the items replayed before this one must have restored the glyph order it was
// written under.
void TTrueTypeFontManager::UndoCodepointsRemoved(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const uint32_t count = ReadBigEndian<uint32_t>(aStream, u"code point count");
    // Checks the count against the bytes left before the loop trusts it. With 20 bytes left at
    // most 20 / 8 = 2 entries are accepted. Dividing the size rather than multiplying the count
    // keeps a huge count from overflowing.
    if (count > static_cast<uint64_t>(aStream.Size() - aStream.Position()) / 8) {
        throw EReadError(u"Undo data: code point count past the end of the item");
    }
    TIntegerList codepoints;
    TIntegerList glyphs;
    // The whole item is read and its glyphs looked up before the inverse item is added or a
    // character is mapped. Index -1 names no glyph and is not looked up.
    for (uint32_t i = 0; i < count; ++i) {
        codepoints.Add(ReadBigEndian<int32_t>(aStream, u"code point"));
        glyphs.Add(ReadBigEndian<int32_t>(aStream, u"code point glyph index"));
        if (glyphs.Items(glyphs.Count() - 1) >= 0) {
            StoredGlyph(glyphs.Items(glyphs.Count() - 1));
        }
    }
    // The redo item holds code points only, since RemoveCodepointsRecorded finds their glyphs
    // again when it runs. It is little-endian, unlike the item read above, so the two formats must
    // not be mixed up.
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RedoCodepointsRemoved);
    WriteLittleEndian<int32_t>(*inverse, codepoints.Count());
    for (int32_t i = 0; i < codepoints.Count(); ++i) {
        WriteLittleEndian<int32_t>(*inverse, codepoints.Items(i));
        if (glyphs.Items(i) >= 0) {
            fFontContainer->AddCharacter(codepoints.Items(i), glyphs.Items(i));
        }
    }
}

// Removes the code points again through RemoveCodepointsRecorded, which also writes the next undo
// item with the glyph indexes as they are at that moment.
void TTrueTypeFontManager::RedoCodepointsRemoved(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const int32_t count = ReadLittleEndian<int32_t>(aStream, u"code point count");
    // Entries are 4 bytes here, not 8, as only the code point is stored. The count is signed in
    // this item, so negative values are rejected as well.
    if (count < 0 || count > (aStream.Size() - aStream.Position()) / 4) {
        throw EReadError(u"Undo data: code point count past the end of the item");
    }
    TIntegerList codepoints;
    for (int32_t i = 0; i < count; ++i) {
        codepoints.Add(ReadLittleEndian<int32_t>(aStream, u"code point"));
    }
    RemoveCodepointsRecorded(codepoints);
}

// Adds the characters of a Unicode block that the font lacks. EndCode belongs to the block, hence
// the <= in the loop.
void TTrueTypeFontManager::CompleteUnicodeBlock(const TUnicodeBlock& aBlock) {
    auto action = CreateActionOf<TActionFontAddCharacters>(*this, TActionType::atFontAddCharacters,
                                                           TSelectionTarget::stFont);
    for (int32_t codepoint = aBlock.StartCode; codepoint <= aBlock.EndCode; ++codepoint) {
        // Characters already in the font are passed over, as are controls and unassigned code
        // points, which would only add entries with no character behind them.
        if (fFontContainer->CharacterByCodepoint(codepoint) == nullptr &&
            !IsControlOrUnassignedCodePoint(codepoint)) {
            action->fCodePoints.Add(codepoint);
        }
    }
    // A block that is already complete drops the action unperformed.
    if (action->fCodePoints.Count() == 0) {
        return;
    }
    action->SetName(u"Complete Category");
    PerformSelectionAction(*action);
}

// ---- names and order

void TTrueTypeFontManager::GenerateGlyphNames() {
    UndoBeginUpdate(u"Generate Glyph Names");
    CloseUndoGroupAfter([&] {
        // The names are saved before AutoNameGlyphs replaces them; the item needs the old names.
        // FontSettingsChanged follows once the new names are in place.
        fFontContainer->SaveGlyphNamesToStream(*AddItem(&TTrueTypeFontManager::RestoreGlyphNames));
        fFontContainer->AutoNameGlyphs();
        fFontContainer->FontSettingsChanged();
    });
}

// Uses the same item kind as GenerateGlyphNames: the item holds the names from before the change,
// so the replay does not need to know which of the two operations wrote it.
void TTrueTypeFontManager::ClearGlyphNames() {
    UndoBeginUpdate(u"Clear Glyph Names");
    CloseUndoGroupAfter([&] {
        fFontContainer->SaveGlyphNamesToStream(*AddItem(&TTrueTypeFontManager::RestoreGlyphNames));
        fFontContainer->ClearGlyphNames();
        fFontContainer->FontSettingsChanged();
    });
}

// Swaps the stored names with the present ones. The present names must be saved before the load
// overwrites them, and the inverse is again an item of this kind, so it works for undo and for
// redo.
void TTrueTypeFontManager::RestoreGlyphNames(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreGlyphNames);
    fFontContainer->SaveGlyphNamesToStream(*inverse);
    fFontContainer->LoadGlyphNamesFromStream(aStream);
    fFontContainer->FontSettingsChanged();
}

void TTrueTypeFontManager::WriteGlyphOrderItem() {
    // The glyphs are in their new order and still carry the indexes from before the sort: the bracket
    // renumbers them when it closes.
    fFontContainer->SaveGlyphOrderToStream(*AddItem(&TTrueTypeFontManager::RestoreGlyphOrder));
}

void TTrueTypeFontManager::SortGlyphs(TGlyphSortBy aSorting) {
    UndoBeginUpdate(u"Sort Glyphs");
    CloseUndoGroupAfter([&] {
        // The sort comes before the item, the reverse of the name operations. Glyphs A, B, C at 0,
        // 1, 2 sorted into C, A, B still carry 2, 0, 1 when the item is written, and those old
        // indexes are what undo needs.
        fFontContainer->SortGlyphs(aSorting);
        WriteGlyphOrderItem();
    });
}

// Orders the glyphs by a file, either a property list read by the UFO importer or plain text with
// one glyph name per line. Both ways end in the same undo item as SortGlyphs.
void TTrueTypeFontManager::PerformSortGlyphsFromFile(const std::u16string& aFilename) {
    UndoBeginUpdate(u"Sort Glyphs");
    CloseUndoGroupAfter([&] {
        if (EndsText(u".plist", aFilename)) {
            TUFOImporter importer(fFontContainer.get(), aFilename);
            importer.ReorderGlyphsFromFile();
        } else {
            TStringList lines;
            lines.LoadFromFile(aFilename);
            // Resets the reorder indexes before the file's lines assign new ones, so that values
            // from an earlier sort cannot mix with them. Glyphs the file does not name keep what
            // this call gave them.
            fFontContainer->InitGlyphReordering();
            for (int32_t i = 0; i < lines.Count(); ++i) {
                const int32_t index = fFontContainer->GlyphIndexByName(Trim(lines[i]));
                if (index >= 0) {
                    // The line number is the sort key. Lines with unknown names leave gaps, which
                    // do no harm: for lines A, unknown, B the keys are 0 and 2 and A still comes
                    // before B. A name listed twice ends up with its later line.
                    fFontContainer->Items(index)->fGlyphReorderIndex = i;
                }
            }
            fFontContainer->SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
        }
        WriteGlyphOrderItem();
    });
}

// Puts a stored glyph order back and writes the present one as an item of the same kind, so undo
// and redo share this code.
void TTrueTypeFontManager::RestoreGlyphOrder(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    // The item needs 4 bytes for every glyph now in the font, 400 for 100 glyphs. The test runs
    // before anything is added or moved, so a short item leaves the order alone.
    if (aStream.Size() - aStream.Position() < static_cast<int64_t>(fFontContainer->Count()) * 4) {
        throw EReadError(u"Undo data: the glyph order item holds fewer glyphs than the font");
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreGlyphOrder);
    fFontContainer->RestoreGlyphOrderFromStream(aStream);
    fFontContainer->SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
    // Written after the sort, as in WriteGlyphOrderItem, while the glyphs still carry their
    // indexes from before it. UpdateIndexes below has to stay behind this line, or the inverse
    // item would lose the order it is there to record.
    fFontContainer->SaveGlyphOrderToStream(*inverse);
    // Undo and redo of several groups run in one bracket: the items replayed after this one store and
    // look up glyphs by their present positions, so the indexes are renumbered now rather than when the
    // bracket closes.
    fFontContainer->UpdateIndexes();
}

// ---- selection, combined properties, preview

void TTrueTypeFontManager::InvertGlyphSelection() {
    // Flips each glyph of the font once; the new state depends on that glyph's own old state
    // alone, so changing the list during the loop is harmless.
    for (int32_t g = 0; g < fFontContainer->Count(); ++g) {
        fSelectedGlyphList->SetSelected(g, !fSelectedGlyphList->GetSelected(g));
    }
}

namespace {

// Adds one layer to the combined values: whether it is interpolated, its tag if it has one, and
// its six metrics as pairs of text and number. Must be called once per layer, as each call counts
// as another contribution.
void AddCombinedLayer(TCombinedGlyphProperties& aCombined, TGlyphContainer* aGlyph, TBaseGlyphLayer* aLayer,
                      bool aInterpolated) {
    aCombined.fInterpolated.Add(aInterpolated);
    if (TTagObject* tag = aLayer->TagObject(); tag != nullptr && tag->TagType() != TTagType::ttNone) {
        aCombined.AddTagLayer(*tag);
    }
    TOutlineMetrics& metrics = *aLayer->Metrics();
    // One row per metric ties the combined field to its value, to the choice of text and to the
    // two possible expressions, so the loop below can treat the six alike.
    struct TMetricSource {
        TCombinedPairStringInteger* Field;
        int32_t Value;
        TExpressionTarget Target;
        const std::u16string& LayerExpression;
        const std::u16string& GlyphExpression;
    };
    // The side bearings use the slanted values, whereas the widths, heights and vertical bearings
    // use the plain ones.
    const TMetricSource sources[] = {
        {&aCombined.fLSB, metrics.IntValueLSBSlanted(), metrics.TargetLSB(), metrics.ExpressionLSB(),
         aGlyph->ExpressionLSB()},
        {&aCombined.fRSB, metrics.IntValueRSBSlanted(), metrics.TargetRSB(), metrics.ExpressionRSB(),
         aGlyph->ExpressionRSB()},
        {&aCombined.fAW, metrics.IntValueAW(), metrics.TargetAW(), metrics.ExpressionAW(),
         aGlyph->ExpressionAW()},
        {&aCombined.fTSB, metrics.IntValueTSB(), metrics.TargetTSB(), metrics.ExpressionTSB(),
         aGlyph->ExpressionTSB()},
        {&aCombined.fBSB, metrics.IntValueBSB(), metrics.TargetBSB(), metrics.ExpressionBSB(),
         aGlyph->ExpressionBSB()},
        {&aCombined.fAH, metrics.IntValueAH(), metrics.TargetAH(), metrics.ExpressionAH(),
         aGlyph->ExpressionAH()},
    };
    for (const TMetricSource& source : sources) {
        std::u16string text;
        // The target decides which text stands for the metric: the layer's own expression, the
        // number itself, or the expression set on the glyph. With a value of 52, etValue adds "52"
        // and 52, while etLayer adds the layer's expression and 52.
        switch (source.Target) {
        case TExpressionTarget::etLayer:
            text = source.LayerExpression;
            break;
        case TExpressionTarget::etValue:
            text = IntToStr(source.Value);
            break;
        case TExpressionTarget::etGlyph:
        case TExpressionTarget::etReset:
            text = source.GlyphExpression;
            break;
        }
        source.Field->Add(text, source.Value);
    }
}

} // namespace

// Merges the properties of the selected glyphs into one record. The property actions above compare
// new input with it to find out whether anything would change. It changes no glyph.
TCombinedGlyphProperties TTrueTypeFontManager::CalcCombinedGlyphProperties() {
    TCombinedGlyphProperties combined;
    // With this setting on, the layers a glyph holds are all merged; with it off, only the
    // selected layer counts. The selected layer instance must exist, as it is used without a null
    // test.
    const bool acrossLayers = AppSettings().EditAcrossLayers;
    TBaseLayer* selectedLayer = fSelectedLayerInstance->Layer();
    for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
        const int32_t index = fSelectedGlyphList->Items(i);
        if (index < 0 || index >= fFontContainer->Count()) {
            continue;
        }
        TGlyphContainer* glyph = fFontContainer->Items(index);
        // Glyph-level values are added once per glyph, before the layers are looked at, so a glyph
        // without layers still contributes its type, component count, tag and note.
        combined.AddOTType(glyph->OTType());
        combined.fOTComp.Add(glyph->LigaCompCountUsed());
        if (TTagObject* tag = glyph->TagObject()) {
            combined.AddTagGlyph(*tag);
        }
        combined.fNote.Add(glyph->GlyphNote());
        TGlyphLayers* layers = glyph->Layers();
        if (layers == nullptr) {
            continue;
        }
        TGlyphLayerMaster* own = layers->FindByLayer(selectedLayer);
        if (own == nullptr) {
            // The glyph has no layer of its own here, so an instance is asked for and its metrics
            // are marked as interpolated. The unique_ptr frees the instance at the end of this
            // block, so no pointer to its layer may be kept.
            std::unique_ptr<TLayerInstance> instance = layers->InstanceNeededEx(selectedLayer);
            if (instance != nullptr && instance->Layer() != nullptr) {
                AddCombinedLayer(combined, glyph, instance->Layer(), true);
            }
        } else if (!acrossLayers) {
            // Added here only while editing across layers is off. With it on, the loop below
            // reaches this layer too, and it would count twice.
            AddCombinedLayer(combined, glyph, own, false);
        }
        // A glyph with three layers, the selected one among them, gives three contributions here
        // and one with the setting off. If it lacks the selected layer, the interpolated one comes
        // on top and makes four.
        if (acrossLayers) {
            for (int32_t l = 0; l < layers->Count(); ++l) {
                AddCombinedLayer(combined, glyph, layers->Items(l), false);
            }
        }
    }
    return combined;
}

// Builds the text that stands for the selected glyphs: the character where it can be shown,
// otherwise a solidus and the glyph name. An A, an unmapped glyph f_i and a solidus glyph named
// slash give "A/f_i/slash".
std::u16string TTrueTypeFontManager::GetSelectedGlyphsPreviewText() {
    constexpr int32_t kMaxPreviewEntries = 255;
    std::u16string text;
    int32_t entries = 0;
    // The limit counts glyphs written, not UTF-16 units, so names and surrogate pairs can make the
    // text much longer than 255.
    for (int32_t i = 0; i < fSelectedGlyphList->Count() && entries < kMaxPreviewEntries; ++i) {
        const int32_t index = fSelectedGlyphList->Items(i);
        if (index < 0 || index >= fFontContainer->Count()) {
            continue;
        }
        TGlyphContainer* glyph = fFontContainer->Items(index);
        if (glyph->MapCount() == 0) {
            text += u"/" + glyph->Name();
        } else {
            const int32_t codepoint = glyph->FirstCodePoint();
            // A value that is no valid character is left out altogether and, because of the
            // continue, does not use up one of the entries.
            if (!IsUnicodeScalar(codepoint)) {
                continue;
            }
            if (IsPreviewExcluded(codepoint)) {
                text += u"/" + glyph->Name();
            } else {
                AppendCodepoint(text, codepoint);
            }
        }
        ++entries;
    }
    return text;
}

// ---- transform-script steps

void TTrueTypeFontManager::TransformGlyphInsertCharacters(const std::u16string& aCharacterText) {
    // Adds the characters of the text that the font does not have yet. No undo group is opened
    // here, unlike in the editing operations above.
    TCharacterSelection codepoints;
    codepoints.AssignCharactersEx(aCharacterText);
    for (int32_t i = 0; i < codepoints.Count(); ++i) {
        if (fFontContainer->CharacterByCodepoint(codepoints.Items(i)) == nullptr) {
            fFontContainer->AddCharacterEx(codepoints.Items(i));
        }
    }
}

// Adds glyphs from a text of names or definitions, expanding ranges if asked. Definitions are
// expanded first and only then checked against the font, so names that came out of a range are
// checked as well.
void TTrueTypeFontManager::TransformGlyphInsertGlyphs(const std::u16string& aGlyphNameText,
                                                      bool aExpandRanges) {
    TStringList lines;
    lines.SetText(aGlyphNameText);
    TStringList definitions;
    ExpandGlyphNameText(lines, definitions, aExpandRanges);
    RemoveExistingGlyphDefinitions(definitions);
    for (int32_t i = 0; i < definitions.Count(); ++i) {
        // Count is read again for each definition, so a new glyph goes behind the one just added
        // and the order of the definitions is kept. An insert position taken once before the loop
        // would reverse them.
        fFontContainer->DoAddGlyphByDefinition(definitions[i], fFontContainer->Count(), true);
    }
}

// ---- anchors

namespace {

// Anchor coordinates are stored as Int32; an anchor holds 16 bits, so a stored value is clamped.
int16_t AnchorCoordOf(int32_t aValue) {
    // Without the clamp a value such as 40000 would wrap to -25536 in 16 bits; clamped, it becomes
    // 32767, and -40000 becomes -32768.
    return static_cast<int16_t>(std::clamp<int32_t>(aValue, INT16_MIN, INT16_MAX));
}

// The class of that id: a listed class, or a cursive class for an id below 0.
TAnchorClass* AnchorClassById(TAnchorClassList& aClasses, int32_t aId) {
    if (aId < 0) {
        if (TAnchorClass* cursive = aClasses.FindClassByIndex(aId)) {
            return cursive;
        }
    } else {
        // Compares ids, not positions, so a class is still found after the list was reordered.
        for (int32_t i = 0; i < aClasses.Count(); ++i) {
            if (aClasses.Items(i)->Id() == aId) {
                return aClasses.Items(i);
            }
        }
    }
    // Reached when neither branch finds the class. The call has to leave by exception, as no
    // return value follows it; callers therefore use the result without a null test.
    RaiseListIndexError(aId, aClasses.Count());
}

// The index an anchor selection names a class by: its position, or its id for a cursive class.
int32_t AnchorClassIndexOf(const TAnchorClassList& aClasses, TAnchorClass* aClass) {
    // A listed class with id 12 at position 3 gives 3, and a cursive class with id -1 that is not
    // in the list gives -1. FindClassByIndex takes the same form back. Items written with
    // WriteAnchorKey hold the id instead.
    const int32_t index = aClasses.IndexOf(aClass);
    return index >= 0 ? index : aClass->Id();
}

// Nine bytes name an anchor within its glyph and master: class id, mark flag, component index.
// ReadAnchorKey must read them in this order and with these sizes.
void WriteAnchorKey(TStream& aStream, TAnchorClass* aClass, bool aMark, int32_t aComponentIndex) {
    WriteLittleEndian<int32_t>(aStream, aClass->Id());
    WriteLittleEndian<uint8_t>(aStream, aMark ? 1 : 0);
    WriteLittleEndian<int32_t>(aStream, aComponentIndex);
}

// The identity of an anchor as read from an undo item. After ReadAnchorKey, Class is not null,
// because AnchorClassById raises an error for an unknown id.
struct TAnchorKey {
    TAnchorClass* Class = nullptr;
    bool Mark = false;
    int32_t ComponentIndex = 0;
};

TAnchorKey ReadAnchorKey(TStream& aStream, TAnchorClassList& aClasses) {
    TAnchorKey key;
    key.Class = AnchorClassById(aClasses, ReadLittleEndian<int32_t>(aStream, u"anchor class id"));
    key.Mark = ReadLittleEndian<uint8_t>(aStream, u"anchor mark flag") != 0;
    key.ComponentIndex = ReadLittleEndian<int32_t>(aStream, u"anchor component index");
    return key;
}

// Writes zeros for a missing anchor, so a position always takes 8 bytes and whatever follows it in
// the item stays where the reader expects it.
void WriteAnchorPosition(TStream& aStream, const TOTGPOSAnchor* aAnchor) {
    WriteLittleEndian<int32_t>(aStream, aAnchor != nullptr ? aAnchor->fXCoord : 0);
    WriteLittleEndian<int32_t>(aStream, aAnchor != nullptr ? aAnchor->fYCoord : 0);
}

// Also clears the null flag, so an anchor just made by ForceAnchor counts as present once it has a
// position. The pointer must not be null; callers that get theirs from FindAnchor test it first.
void SetAnchorPosition(TOTGPOSAnchor* aAnchor, int32_t aX, int32_t aY) {
    aAnchor->fIsNULL = false;
    aAnchor->fXCoord = AnchorCoordOf(aX);
    aAnchor->fYCoord = AnchorCoordOf(aY);
}

// The byte is checked against the number of enum values before the cast, so a damaged item cannot
// put an undefined type on a glyph. Callers read it before they change anything.
TGlyphOpenTypeType ReadOTTypeCalc(TStream& aStream) {
    const uint8_t value = ReadLittleEndian<uint8_t>(aStream, u"calculated OpenType class");
    if (value >= TEnumTraits<TGlyphOpenTypeType>::Count) {
        throw EReadError(u"Undo data: calculated OpenType class out of range");
    }
    return static_cast<TGlyphOpenTypeType>(value);
}

// Where the glyph's anchors sit: its container's position in the store and its sets' order (class id
// and side each). Deleting a glyph's last anchors frees its sets and container; putting the anchors back
// makes new ones at the end, so undo moves them back to these places.
void WriteAnchorOrder(TStream& aStream, TGlyphAnchors& aAnchors, TGlyphContainer* aGlyph) {
    // The layout is container position, set count, then per set the class id, side and layer
    // count, then per layer the base layer's index and master flag. A glyph without anchors is
    // written as position -1 and count 0.
    TAnchorContainer* container = aAnchors.ByGlyph(aGlyph);
    WriteLittleEndian<int32_t>(aStream, container != nullptr ? aAnchors.IndexOf(container) : -1);
    TVarAnchorSetList* sets = container != nullptr ? container->AnchorSets() : nullptr;
    WriteLittleEndian<int32_t>(aStream, sets != nullptr ? sets->Count() : 0);
    for (int32_t i = 0; sets != nullptr && i < sets->Count(); ++i) {
        TVarAnchorSet* set = sets->Items(i);
        WriteLittleEndian<int32_t>(aStream, set->AnchorClass()->Id());
        WriteLittleEndian<uint8_t>(aStream, set->Mark() ? 1 : 0);
        TVarAnchorLayers& layers = *set->AnchorsLayers();
        WriteLittleEndian<int32_t>(aStream, layers.Count());
        for (int32_t l = 0; l < layers.Count(); ++l) {
            TBaseLayer* base = layers.Items(l)->BaseLayer();
            // The index alone does not identify a base layer, so the master flag goes with it;
            // MoveAnchorLayer requires both to match.
            WriteLittleEndian<int32_t>(aStream, base != nullptr ? base->ItemIndex() : -1);
            WriteLittleEndian<uint8_t>(aStream, base != nullptr && base->IsMaster() ? 1 : 0);
        }
    }
}

// Moves the layer of that base layer, found at aFrom or later, to aTo.
void MoveAnchorLayer(TVarAnchorLayers& aLayers, int32_t aTo, int32_t aItemIndex, bool aMaster) {
    // The search starts at the target place, so layers already put in order are not touched. If
    // the layers are B, A and the stored order is A, B, step 0 moves A from 1 to 0 and step 1
    // finds B in place. A layer that is not found leaves the list as it is.
    for (int32_t l = aTo; l < aLayers.Count(); ++l) {
        TBaseLayer* base = aLayers.Items(l)->BaseLayer();
        if (base != nullptr && base->ItemIndex() == aItemIndex && base->IsMaster() == aMaster) {
            if (l != aTo) {
                aLayers.Move(l, aTo);
            }
            return;
        }
    }
}

// Reads what WriteAnchorOrder wrote and moves the glyph's layers, sets and container back to those
// places. The anchors must already be back, as this function only moves things and creates none.
void RestoreAnchorOrder(TStream& aStream, TGlyphAnchors& aAnchors, TAnchorClassList& aClasses,
                        TGlyphContainer* aGlyph) {
    const int32_t position = ReadLittleEndian<int32_t>(aStream, u"anchor container position");
    const int32_t count = ReadLittleEndian<int32_t>(aStream, u"anchor set count");
    // A set takes at least 5 bytes, so a larger count cannot fit in what is left of the item. The
    // check stops a damaged count before the loop uses it.
    if (count < 0 || count > (aStream.Size() - aStream.Position()) / 5) {
        throw EReadError(u"Undo data: anchor set count past the end of the item");
    }
    TAnchorContainer* container = aAnchors.ByGlyph(aGlyph);
    for (int32_t i = 0; i < count; ++i) {
        TAnchorClass* anchorClass =
            AnchorClassById(aClasses, ReadLittleEndian<int32_t>(aStream, u"anchor set class id"));
        const bool mark = ReadLittleEndian<uint8_t>(aStream, u"anchor set side") != 0;
        const int32_t layerCount = ReadLittleEndian<int32_t>(aStream, u"anchor layer count");
        // A layer entry is exactly 5 bytes, an index and a flag.
        if (layerCount < 0 || layerCount > (aStream.Size() - aStream.Position()) / 5) {
            throw EReadError(u"Undo data: anchor layer count past the end of the item");
        }
        TVarAnchorSet* set =
            container != nullptr ? container->AnchorSets()->FindAnchorSet(anchorClass, mark) : nullptr;
        // The layer entries are read even when the set does not exist, since skipping them would
        // leave the stream in the middle of this set and misread the next one.
        for (int32_t l = 0; l < layerCount; ++l) {
            const int32_t itemIndex = ReadLittleEndian<int32_t>(aStream, u"anchor layer index");
            const bool master = ReadLittleEndian<uint8_t>(aStream, u"anchor layer kind") != 0;
            if (set != nullptr) {
                MoveAnchorLayer(*set->AnchorsLayers(), l, itemIndex, master);
            }
        }
        if (set == nullptr) {
            continue;
        }
        TVarAnchorSetList& sets = *container->AnchorSets();
        const int32_t at = sets.IndexOf(set);
        // Sets are placed from the front, so place i is final once this step is done. The bound on
        // i matters when the glyph has fewer sets now than were stored.
        if (at >= 0 && i < sets.Count() && at != i) {
            sets.Move(at, i);
        }
    }
    if (container == nullptr) {
        return;
    }
    const int32_t now = aAnchors.IndexOf(container);
    // The position is tested before the container is taken out. With five containers, one now at 4
    // and stored at 2, extraction leaves four and the insert at 2 is in range; even position 4
    // still works as an append. A stored -1 moves nothing.
    if (position >= 0 && position < aAnchors.Count() && now != position) {
        TAnchorContainer* extracted = aAnchors.ExtractAt(now);
        aAnchors.Insert(position, extracted);
    }
}
} // namespace

// Places an anchor, creating it if needed, and makes it the glyph's only selected anchor. Which
// undo item is written depends on whether a valid anchor was there before, so the lookup must come
// before ForceAnchor.
void TTrueTypeFontManager::AddAnchor(TGlyphContainer* aGlyph, TFontMaster* aFontMaster, TAnchorClass* aClass,
                                     bool aMark, int32_t aComponentIndex, int32_t aX, int32_t aY) {
    TOpenTypeFeatureSet& features = *fFontContainer->FeatureSet();
    UndoBeginUpdateAnchorLayer(aGlyph, aFontMaster, u"Add Anchor");
    CloseUndoGroupAfter([&] {
        TOTGPOSAnchor* existing =
            features.Anchors()->FindAnchor(aGlyph, aClass, aMark, aComponentIndex, aFontMaster);
        if (IsAnchorValid(existing)) {
            // The anchor is there already: only its position changes, and undo puts it back rather than
            // deleting an anchor the glyph had before.
            TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreAnchorMoved);
            WriteHeaderAnchorLayer(*stream, aGlyph, aFontMaster);
            WriteAnchorKey(*stream, aClass, aMark, aComponentIndex);
            WriteAnchorPosition(*stream, existing);
        } else {
            TMemoryStream* stream = AddItem(&TTrueTypeFontManager::UndoAnchorAdded);
            WriteHeaderAnchorLayer(*stream, aGlyph, aFontMaster);
            WriteAnchorKey(*stream, aClass, aMark, aComponentIndex);
            // The calculated type is saved before the next lines may change it. UndoAnchorAdded
            // puts it back, so undoing the first mark anchor also undoes the change of type.
            WriteLittleEndian<uint8_t>(*stream, static_cast<uint8_t>(aGlyph->OTTypeCalc()));
            // A mark anchor makes the glyph a mark, but only where its type is left to be worked
            // out; a type set explicitly is kept.
            if (aMark && aGlyph->OTType() == TGlyphOpenTypeType::gotAuto) {
                aGlyph->SetOTTypeCalc(TGlyphOpenTypeType::gotMark);
            }
        }
        TOTGPOSAnchor* anchor =
            features.Anchors()->ForceAnchor(aGlyph, aClass, aMark, aComponentIndex, aFontMaster);
        SetAnchorPosition(anchor, aX, aY);
        TAnchorSelection* selection = aGlyph->AnchorSelection();
        // The old selection is dropped first, so that the anchor just placed is the only one a
        // following delete would act on.
        selection->Clear();
        selection->AddSelection(AnchorClassIndexOf(*features.AnchorClasses(), aClass), aMark,
                                aComponentIndex);
        aGlyph->AnchorsChanged();
        fFontContainer->AnchorsChanged();
    });
}

// Deletes an anchor that AddAnchor created and stores what redo needs to make it again. The glyph
// is used without a null test, here and in the other anchor replays, so ReadHeaderAnchorLayer has
// to supply one.
void TTrueTypeFontManager::UndoAnchorAdded(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TOpenTypeFeatureSet& features = *fFontContainer->FeatureSet();
    TGlyphContainer* glyph = nullptr;
    TFontMaster* master = nullptr;
    ReadHeaderAnchorLayer(aStream, glyph, master);
    const TAnchorKey key = ReadAnchorKey(aStream, *features.AnchorClasses());
    const TGlyphOpenTypeType storedCalc = ReadOTTypeCalc(aStream);
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RedoAnchorRemoved);
    WriteHeaderAnchorLayer(*inverse, glyph, master);
    WriteAnchorKey(*inverse, key.Class, key.Mark, key.ComponentIndex);
    // The position is taken before DeleteAnchor runs. Afterwards the lookup would find nothing and
    // redo would place the anchor at 0, 0.
    WriteAnchorPosition(
        *inverse, features.Anchors()->FindAnchor(glyph, key.Class, key.Mark, key.ComponentIndex, master));
    WriteLittleEndian<uint8_t>(*inverse, static_cast<uint8_t>(glyph->OTTypeCalc()));
    // The two types trade places: the present one went into the redo item, the stored one goes
    // back on the glyph. Redo does the same the other way round, so the pair can be repeated
    // without drift.
    glyph->SetOTTypeCalc(storedCalc);
    features.Anchors()->DeleteAnchor(glyph, key.Class, key.Mark, key.ComponentIndex, master);
    // The selection names anchors by class, side and component; it is emptied so that it does not
    // go on naming the deleted one.
    glyph->AnchorSelection()->Clear();
    fFontContainer->AnchorsChanged();
}

// Makes the anchor again with its stored position and type. Its inverse carries no position,
// because undoing an added anchor just deletes it; the fields match those AddAnchor writes, since
// UndoAnchorAdded reads both.
void TTrueTypeFontManager::RedoAnchorRemoved(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TOpenTypeFeatureSet& features = *fFontContainer->FeatureSet();
    TGlyphContainer* glyph = nullptr;
    TFontMaster* master = nullptr;
    ReadHeaderAnchorLayer(aStream, glyph, master);
    const TAnchorKey key = ReadAnchorKey(aStream, *features.AnchorClasses());
    const int32_t x = ReadLittleEndian<int32_t>(aStream, u"anchor x");
    const int32_t y = ReadLittleEndian<int32_t>(aStream, u"anchor y");
    const TGlyphOpenTypeType storedCalc = ReadOTTypeCalc(aStream);
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::UndoAnchorAdded);
    WriteHeaderAnchorLayer(*inverse, glyph, master);
    WriteAnchorKey(*inverse, key.Class, key.Mark, key.ComponentIndex);
    WriteLittleEndian<uint8_t>(*inverse, static_cast<uint8_t>(glyph->OTTypeCalc()));
    glyph->SetOTTypeCalc(storedCalc);
    // ForceAnchor rather than FindAnchor, because the preceding undo deleted the anchor and it has
    // to be created anew.
    SetAnchorPosition(features.Anchors()->ForceAnchor(glyph, key.Class, key.Mark, key.ComponentIndex, master),
                      x, y);
    TAnchorSelection* selection = glyph->AnchorSelection();
    selection->Clear();
    selection->AddSelection(AnchorClassIndexOf(*features.AnchorClasses(), key.Class), key.Mark,
                            key.ComponentIndex);
    glyph->AnchorsChanged();
    fFontContainer->AnchorsChanged();
}

// Moves an existing anchor. The class comes as an index in the form AnchorClassIndexOf gives. If
// the class or a valid anchor is missing, the group closes without an item and nothing moves.
void TTrueTypeFontManager::ModifyAnchor(TGlyphContainer* aGlyph, TFontMaster* aFontMaster,
                                        int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex,
                                        int32_t aX, int32_t aY) {
    TOpenTypeFeatureSet& features = *fFontContainer->FeatureSet();
    UndoBeginUpdateAnchorLayer(aGlyph, aFontMaster, u"Modify Anchor");
    CloseUndoGroupAfter([&] {
        TAnchorClass* anchorClass = features.AnchorClasses()->FindClassByIndex(aAnchorClassIndex);
        TOTGPOSAnchor* anchor =
            anchorClass != nullptr
                ? features.Anchors()->FindAnchor(aGlyph, anchorClass, aMark, aComponentIndex, aFontMaster)
                : nullptr;
        if (IsAnchorValid(anchor)) {
            TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreAnchorMoved);
            WriteHeaderAnchorLayer(*stream, aGlyph, aFontMaster);
            WriteAnchorKey(*stream, anchorClass, aMark, aComponentIndex);
            // The old position has to be written before SetAnchorPosition overwrites it in the
            // same object.
            WriteAnchorPosition(*stream, anchor);
            SetAnchorPosition(anchor, aX, aY);
            aGlyph->AnchorsChanged();
        }
    });
}

// Swaps the stored and present positions of an anchor, for ModifyAnchor and for AddAnchor on an
// anchor that was already there. If an anchor moved from (100, 700) to (120, 680), undo writes
// 120, 680 to the inverse and sets 100, 700.
void TTrueTypeFontManager::RestoreAnchorMoved(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TOpenTypeFeatureSet& features = *fFontContainer->FeatureSet();
    TGlyphContainer* glyph = nullptr;
    TFontMaster* master = nullptr;
    ReadHeaderAnchorLayer(aStream, glyph, master);
    const TAnchorKey key = ReadAnchorKey(aStream, *features.AnchorClasses());
    const int32_t x = ReadLittleEndian<int32_t>(aStream, u"anchor x");
    const int32_t y = ReadLittleEndian<int32_t>(aStream, u"anchor y");
    TAnchorSelection* selection = glyph->AnchorSelection();
    selection->Clear();
    // Only looked up, never created: a move has nothing to put back when the anchor does not
    // exist. It is then left unselected, and the inverse item gets zeros to keep its layout.
    TOTGPOSAnchor* anchor =
        features.Anchors()->FindAnchor(glyph, key.Class, key.Mark, key.ComponentIndex, master);
    if (anchor != nullptr) {
        selection->AddSelection(AnchorClassIndexOf(*features.AnchorClasses(), key.Class), key.Mark,
                                key.ComponentIndex);
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreAnchorMoved);
    WriteHeaderAnchorLayer(*inverse, glyph, master);
    WriteAnchorKey(*inverse, key.Class, key.Mark, key.ComponentIndex);
    WriteAnchorPosition(*inverse, anchor);
    if (anchor != nullptr) {
        SetAnchorPosition(anchor, x, y);
    }
    glyph->AnchorsChanged();
}

// Deletes the glyph's selected anchors on one master. Returns false only if the user declines, in
// which case nothing has been changed; true does not promise that an anchor was deleted.
bool TTrueTypeFontManager::DeleteAnchors(TGlyphContainer* aGlyph, TFontMaster* aFontMaster) {
    TOpenTypeFeatureSet& features = *fFontContainer->FeatureSet();
    TAnchorClassList& classes = *features.AnchorClasses();
    TAnchorSelection* selection = aGlyph->AnchorSelection();
    // Counts selected anchors with a reference count above 0. However many there are, the user is
    // asked once, and without any the deletion goes ahead unasked.
    int32_t referenced = 0;
    for (int32_t i = 0; i < selection->Count(); ++i) {
        const TAnchorSelectionItem& item = selection->Items(i);
        TAnchorClass* anchorClass = classes.FindClassByIndex(item.AnchorClassIndex);
        TOTGPOSAnchor* anchor = anchorClass != nullptr
                                    ? features.Anchors()->FindAnchor(aGlyph, anchorClass, item.Mark,
                                                                     item.ComponentIndex, aFontMaster)
                                    : nullptr;
        if (IsAnchorValid(anchor) && anchor->fRefCount > 0) {
            ++referenced;
        }
    }
    if (referenced > 0 && !ConfirmDeleteAnchor(aGlyph)) {
        return false;
    }
    UndoBeginUpdate(u"Delete Anchors");
    CloseUndoGroupAfter([&] {
        // Has to run before the entries are copied and saved, because the loops below use the
        // class of each entry without testing it for null.
        features.Anchors()->ValidateSelection(aGlyph, aFontMaster);
        TMemoryStream* stream = AddItem(&TTrueTypeFontManager::UndoAnchorsDeleted);
        WriteHeaderAnchorLayer(*stream, aGlyph, aFontMaster);
        // Recording and deleting both walk this copy, so entries and positions pair up by index
        // whatever happens to the glyph's live selection meanwhile.
        TAnchorSelection entries;
        entries.Assign(*selection);
        entries.SaveToStream(*stream);
        for (int32_t i = 0; i < entries.Count(); ++i) {
            const TAnchorSelectionItem& item = entries.Items(i);
            TAnchorClass* anchorClass = classes.FindClassByIndex(item.AnchorClassIndex);
            // Positions are written without a key, one per entry and in the same order;
            // UndoAnchorsDeleted matches them by that order alone.
            WriteAnchorPosition(*stream, features.Anchors()->FindAnchor(aGlyph, anchorClass, item.Mark,
                                                                        item.ComponentIndex, aFontMaster));
        }
        // Must come before the first deletion, as the sets and the container whose places it
        // records may be freed by it.
        WriteAnchorOrder(*stream, *features.Anchors(), aGlyph);
        for (int32_t i = 0; i < entries.Count(); ++i) {
            const TAnchorSelectionItem& item = entries.Items(i);
            features.Anchors()->DeleteAnchor(aGlyph, classes.FindClassByIndex(item.AnchorClassIndex),
                                             item.Mark, item.ComponentIndex, aFontMaster);
        }
        selection->Clear();
        fFontContainer->AnchorsChanged();
    });
    return true;
}

// Creates the deleted anchors again, selects them, and then restores the order of layers, sets and
// container. It reads the item in the order DeleteAnchors and RedoAnchorsDeleted write it: header,
// entries, positions, places.
void TTrueTypeFontManager::UndoAnchorsDeleted(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TOpenTypeFeatureSet& features = *fFontContainer->FeatureSet();
    TAnchorClassList& classes = *features.AnchorClasses();
    TGlyphContainer* glyph = nullptr;
    TFontMaster* master = nullptr;
    ReadHeaderAnchorLayer(aStream, glyph, master);
    TAnchorSelection entries;
    entries.LoadFromStream(aStream);
    // The classes are resolved for all entries before the inverse item is added, so an unknown
    // class raises its error while the glyph is still unchanged. The creating loop below then
    // takes them by index.
    std::vector<TAnchorClass*> entryClasses;
    for (int32_t i = 0; i < entries.Count(); ++i) {
        TAnchorClass* anchorClass = classes.FindClassByIndex(entries.Items(i).AnchorClassIndex);
        if (anchorClass == nullptr) {
            RaiseListIndexError(entries.Items(i).AnchorClassIndex, classes.Count());
        }
        entryClasses.push_back(anchorClass);
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RedoAnchorsDeleted);
    WriteHeaderAnchorLayer(*inverse, glyph, master);
    glyph->AnchorSelection()->Assign(entries);
    // Redo needs only the entries: RedoAnchorsDeleted reads the positions and places from the
    // glyph itself when it writes its own inverse.
    entries.SaveToStream(*inverse);
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const TAnchorSelectionItem& item = entries.Items(i);
        const int32_t x = ReadLittleEndian<int32_t>(aStream, u"anchor x");
        const int32_t y = ReadLittleEndian<int32_t>(aStream, u"anchor y");
        SetAnchorPosition(
            features.Anchors()->ForceAnchor(glyph, entryClasses[i], item.Mark, item.ComponentIndex, master),
            x, y);
    }
    // Runs after the loop for two reasons: the stream has then reached the stored places, and the
    // anchors whose sets and layers are to be moved exist again.
    RestoreAnchorOrder(aStream, *features.Anchors(), classes, glyph);
    fFontContainer->AnchorsChanged();
}

// Repeats the deletion from the stored entries, without the confirmation and the selection check
// of DeleteAnchors. The undo item it writes has the same layout, since UndoAnchorsDeleted reads
// both.
void TTrueTypeFontManager::RedoAnchorsDeleted(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TOpenTypeFeatureSet& features = *fFontContainer->FeatureSet();
    TAnchorClassList& classes = *features.AnchorClasses();
    TGlyphContainer* glyph = nullptr;
    TFontMaster* master = nullptr;
    ReadHeaderAnchorLayer(aStream, glyph, master);
    TAnchorSelection entries;
    entries.LoadFromStream(aStream);
    // Unknown classes are caught before the selection changes or an item is added, which lets the
    // loops below use the lookup result directly.
    for (int32_t i = 0; i < entries.Count(); ++i) {
        if (classes.FindClassByIndex(entries.Items(i).AnchorClassIndex) == nullptr) {
            RaiseListIndexError(entries.Items(i).AnchorClassIndex, classes.Count());
        }
    }
    glyph->AnchorSelection()->Assign(entries);
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::UndoAnchorsDeleted);
    WriteHeaderAnchorLayer(*inverse, glyph, master);
    entries.SaveToStream(*inverse);
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const TAnchorSelectionItem& item = entries.Items(i);
        TAnchorClass* anchorClass = classes.FindClassByIndex(item.AnchorClassIndex);
        WriteAnchorPosition(*inverse, features.Anchors()->FindAnchor(glyph, anchorClass, item.Mark,
                                                                     item.ComponentIndex, master));
    }
    // As in DeleteAnchors, positions and places are recorded in full before the first anchor goes;
    // deleting inside the recording loop could free a set that still has to be written.
    WriteAnchorOrder(*inverse, *features.Anchors(), glyph);
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const TAnchorSelectionItem& item = entries.Items(i);
        features.Anchors()->DeleteAnchor(glyph, classes.FindClassByIndex(item.AnchorClassIndex), item.Mark,
                                         item.ComponentIndex, master);
    }
    glyph->AnchorSelection()->Clear();
    fFontContainer->AnchorsChanged();
}

} // namespace qm
