// The font manager's palette and colour-glyph operations: palettes and their colours, colour members
// (palette entry, deletion, order, addition), the colour conversions and the glyph's colour SVG
// document. Palette and member edits write their own undo items; the conversions run as actions.

#include "actions/color_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/layer_selection.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qm {

namespace {

// Initial value of a new colour slot, with every bit set, which is opaque white. Restoring a
// deleted colour also inserts this value first and then overwrites it palette by palette.
constexpr uint32_t kNewPaletteColor = 0xFFFFFFFF;

// The palette-value kinds of the palette-value item.
constexpr int32_t kValueForeground = 0;
constexpr int32_t kValueBackground = 1;
// These numbers are written into undo items and read back by RestorePaletteValue, so both sides
// must agree on them. This must stay the highest kind, because the range check there rejects
// anything above it.
constexpr int32_t kValueColor = 2;

void ShowColorError(const std::u16string& aText) {
    ShowMessageDialog(aText, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

// Returns the text before the last forward slash, without the slash. "/home/fonts/a.svg" gives
// "/home/fonts", and a bare "a.svg" gives an empty string.
std::u16string DialogFolderOf(const std::u16string& aFileName) {
    const size_t slash = aFileName.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : aFileName.substr(0, slash);
}

// Reads one value of a palette by kind; aColorIndex matters for colour entries alone. The default
// branch takes any kind that is not foreground or background, so the caller must have checked both
// the kind and the colour index.
TAlphaColor PaletteValue(const TFontPalette& aPalette, int32_t aKind, int32_t aColorIndex) {
    switch (aKind) {
    case kValueForeground:
        return aPalette.ForegroundColor();
    case kValueBackground:
        return aPalette.BackgroundColor();
    default:
        return aPalette.Items(aColorIndex)->Color();
    }
}

// The writing counterpart of PaletteValue, with the same preconditions. It records nothing, so
// callers must save the old value before they call it.
void SetPaletteValue(TFontPalette& aPalette, int32_t aKind, int32_t aColorIndex, TAlphaColor aValue) {
    switch (aKind) {
    case kValueForeground:
        aPalette.SetForegroundColor(aValue);
        break;
    case kValueBackground:
        aPalette.SetBackgroundColor(aValue);
        break;
    default:
        aPalette.Items(aColorIndex)->SetColor(aValue);
        break;
    }
}

} // namespace

// Builds the start of an undo caption. Index 12 gives "Glyph 12 - "; a negative index leaves the
// number out but keeps the words around it.
std::u16string TTrueTypeFontManager::GlyphCaptionPrefix(int32_t aGlyphIndex) {
    return Format(u"Glyph %s - ", {aGlyphIndex < 0 ? std::u16string() : Format(u"%d", {aGlyphIndex})});
}

// ---- palettes

void TTrueTypeFontManager::AppendPaletteRecorded() {
    TPalettesList& palettes = *fFontContainer->Palettes();
    const int32_t index = palettes.Count();
    const int32_t active = fFontContainer->ColorPaletteIndex();
    TFontPalette* palette = fFontContainer->InsertPalette(index);
    // The new palette starts as a copy of the active one: with three palettes and active index 1,
    // palette 3 becomes a copy of palette 1. In an empty list both indexes can be 0, and the
    // second test then keeps the palette from being assigned to itself.
    if (palettes.ValidIndex(active) && active != index) {
        palette->Assign(*palettes.Items(active));
    }
    // An undo item names the method that plays it back, and its stream holds the fields in the
    // order in which that method reads them. Undoing an append needs just the position, because
    // the deletion saves the palette's content itself.
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RepeatDeletePalette);
    WriteUInt16BE(*stream, static_cast<uint16_t>(index));
    fFontContainer->SetColorPaletteIndex(index);
    fFontContainer->FontSettingsChanged();
}

void TTrueTypeFontManager::AddNewPalette() {
    // Palette indexes are stored in 16 bits. With this limit the last palette added gets index
    // 0xFFFE, which still fits; at the limit the call does nothing and opens no undo group.
    if (fFontContainer->Palettes()->Count() >= 0xFFFF) {
        return;
    }
    UndoBeginUpdate(u"Add Palette");
    CloseUndoGroupAfter([&] { AppendPaletteRecorded(); });
}

// Shared by the user's command and by undo playback, and must run inside an open undo group. It
// has no minimum count, so undoing the append of a font's first palette can empty the list again.
void TTrueTypeFontManager::DeletePaletteRecorded(int32_t aPaletteIndex) {
    TPalettesList& palettes = *fFontContainer->Palettes();
    if (!palettes.ValidIndex(aPaletteIndex)) {
        RaiseListIndexError(aPaletteIndex, palettes.Count());
    }
    const int32_t active = fFontContainer->ColorPaletteIndex();
    // The item must be complete before the palette goes, since the content is lost afterwards.
    // RestoreDeletedPalette reads the same sequence: active index, deleted index, then the palette
    // itself.
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreDeletedPalette);
    WriteUInt16BE(*stream, static_cast<uint16_t>(active));
    WriteUInt16BE(*stream, static_cast<uint16_t>(aPaletteIndex));
    palettes.Items(aPaletteIndex)->SaveToStream(*stream);
    fFontContainer->DeletePalette(aPaletteIndex);
    // Moves the selection when its index has fallen off the end. With three palettes and the last
    // one active, deleting it leaves two, so index 2 becomes 1. The lower bound of 0 covers a list
    // that is now empty.
    if (active >= palettes.Count()) {
        fFontContainer->SetColorPaletteIndex(std::max(palettes.Count() - 1, 0));
    }
    fFontContainer->FontSettingsChanged();
}

void TTrueTypeFontManager::DeleteActivePalette() {
    // A font that has palettes keeps at least one through this command. The limit sits here and
    // not in DeletePaletteRecorded, which undo also uses.
    if (fFontContainer->Palettes()->Count() < 2) {
        return;
    }
    const int32_t active = fFontContainer->ColorPaletteIndex();
    UndoBeginUpdate(u"Delete Palette");
    CloseUndoGroupAfter([&] { DeletePaletteRecorded(active); });
}

void TTrueTypeFontManager::RestoreDeletedPalette(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const int32_t active = ReadBigEndian<uint16_t>(aStream, u"active palette index");
    const int32_t index = ReadBigEndian<uint16_t>(aStream, u"palette index");
    TPalettesList& palettes = *fFontContainer->Palettes();
    // An index equal to the count is valid here, because the palette is inserted and may go at the
    // end. The reported limit is therefore one more than the count.
    if (index > palettes.Count()) {
        RaiseListIndexError(index, palettes.Count() + 1);
    }
    // Read before anything changes, so a damaged item leaves the palettes as they are.
    auto palette = std::make_unique<TFontPalette>();
    palette->LoadFromStream(aStream, TFontContainer::kFontProjectStreamVersion);
    // The inverse needs no palette content: when it is played back, DeletePaletteRecorded saves
    // the content again.
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RepeatDeletePalette);
    WriteUInt16BE(*inverse, static_cast<uint16_t>(index));
    fFontContainer->InsertPalette(index)->Assign(*palette);
    // The saved selection can be set only after the insertion. If palette 2 of three was active
    // and deleted, index 2 does not exist until the palette is back.
    fFontContainer->SetColorPaletteIndex(active);
    fFontContainer->FontSettingsChanged();
}

void TTrueTypeFontManager::RepeatDeletePalette(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    // The deletion records a RestoreDeletedPalette item of its own, so undo and redo alternate
    // between the two methods without further code here.
    DeletePaletteRecorded(ReadBigEndian<uint16_t>(aStream, u"palette index"));
}

// ---- palette colours

void TTrueTypeFontManager::AppendPaletteColorRecorded() {
    // The new colour goes after the existing ones, so the current count is its index. Counting
    // after the insertion would make the undo item name an entry that does not exist.
    const int32_t index = fFontContainer->PaletteColorsCount();
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RepeatDeletePaletteColor);
    WriteUInt16BE(*stream, static_cast<uint16_t>(index));
    fFontContainer->InsertPaletteColor(index, kNewPaletteColor);
    fFontContainer->FontSettingsChanged();
}

// Returns the index of the last colour whether or not one was added. With five colours a sixth is
// added and 5 is returned; with 0xFFFF colours nothing changes and 0xFFFE is returned, so the
// result alone does not tell whether a colour was added.
int32_t TTrueTypeFontManager::AddNewPaletteColor() {
    // Entry 0xFFFF is the foreground colour: a palette holds at most 0xFFFF colours.
    if (fFontContainer->PaletteColorsCount() < 0xFFFF) {
        UndoBeginUpdate(u"Add Color");
        CloseUndoGroupAfter([&] { AppendPaletteColorRecorded(); });
    }
    return fFontContainer->PaletteColorsCount() - 1;
}

void TTrueTypeFontManager::DeletePaletteColorRecorded(int32_t aColorIndex) {
    TPalettesList& palettes = *fFontContainer->Palettes();
    // A colour index runs through all palettes, so each one is checked before the undo item is
    // created. A palette that is too short then raises with nothing recorded or deleted.
    for (const TFontPalette* palette : palettes) {
        if (aColorIndex < 0 || aColorIndex >= palette->Count()) {
            RaiseListIndexError(aColorIndex, palette->Count());
        }
    }
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreDeletedPaletteColor);
    WriteUInt16BE(*stream, static_cast<uint16_t>(aColorIndex));
    // Writes one 32-bit colour per palette in list order, with no count in front. The restore
    // reads as many values as there are palettes at that time, so the item relies on the palette
    // count being the same again when it is played back.
    for (const TFontPalette* palette : palettes) {
        StreamWriteULongBigEndian(*stream, palette->Items(aColorIndex)->Color());
    }
    fFontContainer->DeletePaletteColor(aColorIndex);
    fFontContainer->FontSettingsChanged();
}

void TTrueTypeFontManager::DeletePaletteColor(int32_t aColorIndex) {
    // The last colour cannot be deleted. This test comes before the index check, so with one
    // colour or none the call returns quietly even for an index out of range.
    if (fFontContainer->PaletteColorsCount() <= 1) {
        return;
    }
    if (aColorIndex < 0 || aColorIndex >= fFontContainer->PaletteColorsCount()) {
        RaiseListIndexError(aColorIndex, fFontContainer->PaletteColorsCount());
    }
    // A colour that glyphs still refer to is refused, with the number of users and the first one
    // shown. This check belongs to the user's command; RepeatDeletePaletteColor goes straight to
    // the recorded deletion.
    TGlyphContainerList users;
    if (fFontContainer->ColorInUse(aColorIndex, users)) {
        ShowColorError(
            Format(u"This color can't be removed, as it is in use by %d glyphs. First referenced glyph "
                   u"has index %d.",
                   {users.Count(), users.Items(0)->GlyphIndex()}));
        return;
    }
    UndoBeginUpdate(u"Delete Color");
    CloseUndoGroupAfter([&] { DeletePaletteColorRecorded(aColorIndex); });
}

void TTrueTypeFontManager::RestoreDeletedPaletteColor(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const int32_t index = ReadBigEndian<uint16_t>(aStream, u"colour index");
    TPalettesList& palettes = *fFontContainer->Palettes();
    std::vector<uint32_t> colors;
    // All colours are read before the insertion, so a stream that ends early raises while the
    // palettes are still unchanged.
    for (int32_t i = 0; i < palettes.Count(); ++i) {
        colors.push_back(ReadBigEndian<uint32_t>(aStream, u"palette colour"));
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RepeatDeletePaletteColor);
    WriteUInt16BE(*inverse, static_cast<uint16_t>(index));
    // Raises before anything changes when some palette cannot take the index.
    fFontContainer->InsertPaletteColor(index, kNewPaletteColor);
    // The insertion gave the slot the same placeholder in the palettes; this puts back the colour
    // that each one had, matched by list position.
    for (int32_t i = 0; i < palettes.Count(); ++i) {
        palettes.Items(i)->Items(index)->SetColor(colors[static_cast<size_t>(i)]);
    }
    fFontContainer->FontSettingsChanged();
}

void TTrueTypeFontManager::RepeatDeletePaletteColor(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    DeletePaletteColorRecorded(ReadBigEndian<uint16_t>(aStream, u"colour index"));
}

// ---- palette values

void TTrueTypeFontManager::SetPaletteValueRecorded(int32_t aKind, int32_t aPaletteIndex, int32_t aColorIndex,
                                                   uint32_t aValue) {
    // The callers check the palette and colour indexes first. Foreground and background have no
    // colour index, so their callers pass 0.
    TFontPalette& palette = *fFontContainer->Palettes()->Items(aPaletteIndex);
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestorePaletteValue);
    WriteUInt16BE(*stream, static_cast<uint16_t>(aKind));
    WriteUInt16BE(*stream, static_cast<uint16_t>(aPaletteIndex));
    // The colour index field is written for every kind, as 0 where it has no meaning. This keeps
    // one layout for all kinds: three 16-bit fields and a 32-bit value, ten bytes in all.
    WriteUInt16BE(*stream, static_cast<uint16_t>(aKind == kValueColor ? aColorIndex : 0));
    // This must be the old value, so it is read before SetPaletteValue overwrites it.
    StreamWriteULongBigEndian(*stream, PaletteValue(palette, aKind, aColorIndex));
    SetPaletteValue(palette, aKind, aColorIndex, aValue);
    fFontContainer->FontSettingsChanged();
}

void TTrueTypeFontManager::SetPaletteColor(int32_t aPaletteIndex, int32_t aColorIndex, uint32_t aColor) {
    TPalettesList& palettes = *fFontContainer->Palettes();
    // Both indexes are checked before UndoBeginUpdate, so a bad one raises without an undo group
    // having been opened.
    if (!palettes.ValidIndex(aPaletteIndex)) {
        RaiseListIndexError(aPaletteIndex, palettes.Count());
    }
    if (aColorIndex < 0 || aColorIndex >= palettes.Items(aPaletteIndex)->Count()) {
        RaiseListIndexError(aColorIndex, palettes.Items(aPaletteIndex)->Count());
    }
    UndoBeginUpdate(u"Set Palette Color");
    CloseUndoGroupAfter([&] { SetPaletteValueRecorded(kValueColor, aPaletteIndex, aColorIndex, aColor); });
}

void TTrueTypeFontManager::SetPaletteBackgroundColor(int32_t aPaletteIndex, uint32_t aColor) {
    TPalettesList& palettes = *fFontContainer->Palettes();
    if (!palettes.ValidIndex(aPaletteIndex)) {
        RaiseListIndexError(aPaletteIndex, palettes.Count());
    }
    UndoBeginUpdate(u"Set Background Color");
    CloseUndoGroupAfter([&] { SetPaletteValueRecorded(kValueBackground, aPaletteIndex, 0, aColor); });
}

void TTrueTypeFontManager::SetPaletteForegroundColor(int32_t aPaletteIndex, uint32_t aColor) {
    TPalettesList& palettes = *fFontContainer->Palettes();
    if (!palettes.ValidIndex(aPaletteIndex)) {
        RaiseListIndexError(aPaletteIndex, palettes.Count());
    }
    UndoBeginUpdate(u"Set Foreground Color");
    CloseUndoGroupAfter([&] { SetPaletteValueRecorded(kValueForeground, aPaletteIndex, 0, aColor); });
}

void TTrueTypeFontManager::RestorePaletteValue(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    // Plays back a value change and serves as its own inverse, since it swaps the stored value
    // with the current one. If a colour went from A to B, the undo item holds A; playing it writes
    // an item holding B and then sets A.
    const int32_t kind = ReadBigEndian<uint16_t>(aStream, u"palette value kind");
    const int32_t paletteIndex = ReadBigEndian<uint16_t>(aStream, u"palette index");
    const int32_t colorIndex = ReadBigEndian<uint16_t>(aStream, u"colour index");
    const uint32_t value = ReadBigEndian<uint32_t>(aStream, u"palette value");
    TPalettesList& palettes = *fFontContainer->Palettes();
    if (!palettes.ValidIndex(paletteIndex)) {
        RaiseListIndexError(paletteIndex, palettes.Count());
    }
    TFontPalette& palette = *palettes.Items(paletteIndex);
    // The index was read as an unsigned 16-bit number and cannot be negative, so the upper bound
    // is enough. It is checked for colour entries alone, since the other kinds ignore it.
    if (kind == kValueColor && (colorIndex >= palette.Count())) {
        RaiseListIndexError(colorIndex, palette.Count());
    }
    // Without this test an unknown kind would reach the default branch of PaletteValue and be
    // taken for a colour entry whose index was never checked.
    if (kind > kValueColor) {
        throw EReadError(Format(u"Undo item: palette value kind %d is none of 0, 1 and 2", {kind}));
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestorePaletteValue);
    WriteUInt16BE(*inverse, static_cast<uint16_t>(kind));
    WriteUInt16BE(*inverse, static_cast<uint16_t>(paletteIndex));
    WriteUInt16BE(*inverse, static_cast<uint16_t>(colorIndex));
    StreamWriteULongBigEndian(*inverse, PaletteValue(palette, kind, colorIndex));
    SetPaletteValue(palette, kind, colorIndex, value);
    fFontContainer->FontSettingsChanged();
}

// ---- palettes snapshot

void TTrueTypeFontManager::AddPalettesSnapshot() {
    // Records the complete palette list, for changes that no smaller item describes. It has to be
    // called before the change, because it saves the state that undo returns to.
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestorePalettesSnapshot);
    fFontContainer->SavePalettesToStream(*stream);
}

void TTrueTypeFontManager::RestorePalettesSnapshot(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    // The stored list is loaded into a separate object, so a stream that fails to load leaves the
    // font's palettes alone. The current list is then saved as the inverse before it is replaced.
    TPalettesList stored;
    stored.LoadFromStream(aStream, TFontContainer::kFontProjectStreamVersion);
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestorePalettesSnapshot);
    fFontContainer->SavePalettesToStream(*inverse);
    fFontContainer->Palettes()->Assign(stored);
    // A snapshot may hold no palettes, as when AddColorGlyphMembers records the state before it
    // creates the default one. The selection is then left as it is, since there is nothing to
    // select.
    if (stored.Count() > 0) {
        fFontContainer->ResetPaletteSelection();
    }
    fFontContainer->FontSettingsChanged();
}

// ---- colour members

void TTrueTypeFontManager::SetColorMembersPaletteIndex(TGlyphContainer* aGlyph,
                                                       const TElementSelection& aSelection,
                                                       int32_t aPaletteEntryIndex) {
    TColorGlyphs& members = *aGlyph->ColorGlyphs();
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreColorMembersPaletteIndex);
    WriteUInt16BE(*stream, static_cast<uint16_t>(aGlyph->GlyphIndex()));
    aSelection.SaveToStream(*stream);
    // The old entries are written for the whole selection before any member changes, in selection
    // order and without a count. The reader takes their number from the selection saved just
    // before them.
    for (int32_t i = 0; i < aSelection.Count(); ++i) {
        WriteUInt16BE(*stream,
                      static_cast<uint16_t>(members.Items(aSelection.Items(i))->PaletteEntryIndex()));
    }
    for (int32_t i = 0; i < aSelection.Count(); ++i) {
        members.SetPaletteEntryIndex(aSelection.Items(i), aPaletteEntryIndex);
    }
}

void TTrueTypeFontManager::ApplyColorPaletteIndex(int32_t aGlyphIndex, int32_t aMemberPosition,
                                                  int32_t aPaletteEntryIndex) {
    TGlyphContainer* glyph = StoredGlyph(aGlyphIndex);
    TColorGlyphs& members = *glyph->ColorGlyphs();
    if (!members.ValidIndex(aMemberPosition)) {
        RaiseListIndexError(aMemberPosition, members.Count());
    }
    // Callers may pass -1 for the foreground colour. It is turned into the stored entry number
    // before the check, so validation and the undo item see the same value, while an error still
    // reports the number the caller gave.
    const int32_t entry = aPaletteEntryIndex == -1 ? kForegroundPaletteEntry : aPaletteEntryIndex;
    // A member names a colour of the palettes or the foreground colour.
    if (!fFontContainer->Palettes()->ValidEntryIndex(entry)) {
        RaiseListIndexError(aPaletteEntryIndex, fFontContainer->PaletteColorsCount());
    }
    // A selection with one element lets a single member use the same recording method and item
    // format as several. It is a local object, so the glyph's own member selection stays as it is.
    TElementSelection selection;
    selection.AddSelection(aMemberPosition);
    UndoBeginUpdate(u"Set Palette Index");
    CloseUndoGroupAfter([&] { SetColorMembersPaletteIndex(glyph, selection, entry); });
}

void TTrueTypeFontManager::RestoreColorMembersPaletteIndex(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const int32_t glyphIndex = ReadBigEndian<uint16_t>(aStream, u"glyph index");
    TColorGlyphs& members = *StoredGlyph(glyphIndex)->ColorGlyphs();
    TElementSelection selection;
    selection.LoadFromStream(aStream);
    std::vector<int32_t> entries;
    // Every position is checked and every entry read before the inverse item is created. The later
    // loop can then change members without meeting a bad position halfway.
    for (int32_t i = 0; i < selection.Count(); ++i) {
        if (!members.ValidIndex(selection.Items(i))) {
            RaiseListIndexError(selection.Items(i), members.Count());
        }
        entries.push_back(ReadBigEndian<uint16_t>(aStream, u"palette entry index"));
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreColorMembersPaletteIndex);
    WriteUInt16BE(*inverse, static_cast<uint16_t>(glyphIndex));
    selection.SaveToStream(*inverse);
    // For each member the current entry is saved just before it is replaced, so the inverse holds
    // the values from before this playback, in the same layout as the item being read.
    for (int32_t i = 0; i < selection.Count(); ++i) {
        WriteUInt16BE(*inverse,
                      static_cast<uint16_t>(members.Items(selection.Items(i))->PaletteEntryIndex()));
        members.SetPaletteEntryIndex(selection.Items(i), entries[static_cast<size_t>(i)]);
    }
}

void TTrueTypeFontManager::DeleteSelectedColorGlyphs(int32_t aGlyphIndex) {
    TGlyphContainer* glyph = StoredGlyph(aGlyphIndex);
    TColorGlyphs& members = *glyph->ColorGlyphs();
    const TElementSelection& selection = members.ColorGlyphSelection();
    if (selection.Count() == 0) {
        return;
    }
    // The whole selection is checked before the undo group opens, so one stale position stops the
    // deletion before any member is removed.
    for (int32_t i = 0; i < selection.Count(); ++i) {
        if (!members.ValidIndex(selection.Items(i))) {
            RaiseListIndexError(selection.Items(i), members.Count());
        }
    }
    UndoBeginUpdate(GlyphCaptionPrefix(aGlyphIndex) + u"Delete Color Glyph Members");
    CloseUndoGroupAfter([&] { DeleteColorMembersRecorded(glyph); });
}

void TTrueTypeFontManager::ColorGlyphOrder(int32_t aGlyphIndex, TOrderAction aOrderAction) {
    TGlyphContainer* glyph = StoredGlyph(aGlyphIndex);
    TColorGlyphs& members = *glyph->ColorGlyphs();
    const TElementSelection& selection = members.ColorGlyphSelection();
    // Reordering is defined for exactly one selected member. No selection, several members or a
    // position out of range all end quietly here.
    if (selection.Count() != 1 || !members.ValidIndex(selection.Items(0))) {
        return;
    }
    const int32_t position = selection.Items(0);
    const int32_t count = members.Count();
    int32_t target = 0;
    std::u16string caption;
    // Position 0 is the back and the last position the front. With four members and position 1
    // selected, to front gives 3, to back 0, forward 2 and backward 0. A single step beyond either
    // end returns before an undo group is opened.
    switch (aOrderAction) {
    case TOrderAction::oaBringToFront:
        target = count - 1;
        caption = u"Bring To Front";
        break;
    case TOrderAction::oaSendToBack:
        target = 0;
        caption = u"Send To Back";
        break;
    case TOrderAction::oaBringForward:
        target = position + 1;
        caption = u"Bring Forward";
        if (target > count - 1) {
            return;
        }
        break;
    case TOrderAction::oaSendBackward:
        target = position - 1;
        caption = u"Send Backward";
        if (target < 0) {
            return;
        }
        break;
    default:
        return;
    }
    UndoBeginUpdate(GlyphCaptionPrefix(aGlyphIndex) + caption);
    CloseUndoGroupAfter([&] {
        AddColorMemberOrderItem(glyph, position, target);
        members.ChangeGlyphOrder(position, target);
        // The selection holds positions, not members, so it is moved to the target. Otherwise it
        // would point at whichever member now occupies the old position, and a repeated command
        // would move the wrong one.
        members.ColorGlyphSelection().Clear();
        members.ColorGlyphSelection().AddSelection(target);
    });
}

void TTrueTypeFontManager::AddColorGlyphMembers(int32_t aGlyphIndex, const TSelectedGlyphList& aGlyphs,
                                                const std::u16string& aCaption) {
    TGlyphContainer* glyph = StoredGlyph(aGlyphIndex);
    // The glyphs are looked up before the undo group opens, and an empty list ends the call
    // without leaving an empty group behind.
    std::vector<TGlyphContainer*> added;
    for (int32_t i = 0; i < aGlyphs.Count(); ++i) {
        added.push_back(StoredGlyph(aGlyphs.Items(i)));
    }
    if (added.empty()) {
        return;
    }
    UndoBeginUpdate(GlyphCaptionPrefix(aGlyphIndex) + aCaption);
    CloseUndoGroupAfter([&] {
        // The best entry needs a palette: a font without one gets the default palette, recorded first.
        if (fFontContainer->Palettes()->Count() == 0) {
            AddPalettesSnapshot();
            fFontContainer->InitPalette();
            fFontContainer->FontSettingsChanged();
        }
        TColorGlyphs& members = *glyph->ColorGlyphs();
        TMemoryStream* stream = AddItem(&TTrueTypeFontManager::UndoAddColorMembers);
        WriteUInt16BE(*stream, static_cast<uint16_t>(aGlyphIndex));
        TElementSelection& selection = members.ColorGlyphSelection();
        selection.Clear();
        for (TGlyphContainer* member : added) {
            // The count before the call to Add is the position the new member will take. With
            // three members present and two added, the selection becomes 3 and 4, which are also
            // the positions that undo has to delete.
            selection.AddSelection(members.Count());
            members.Add(member, fFontContainer->GetBestColorIndex(member->GlyphIndex()));
        }
        // The selection is complete only after the loop, so it is written last. The item then
        // reads as glyph index followed by selection, as UndoAddColorMembers expects.
        selection.SaveToStream(*stream);
    });
}

void TTrueTypeFontManager::UndoAddColorMembers(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TGlyphContainer* glyph = StoredGlyph(ReadBigEndian<uint16_t>(aStream, u"glyph index"));
    TElementSelection stored;
    stored.LoadFromStream(aStream);
    // The recorded deletion is given just the glyph and works from its member selection. The
    // stored positions must therefore replace whatever is selected at the time of the undo.
    glyph->ColorGlyphs()->ColorGlyphSelection().Assign(stored);
    // The deletion records the item that adds the members back.
    DeleteColorMembersRecorded(glyph);
}

// Tells whether colour glyphs outside the list use a glyph from it, and shows the error itself
// when they do, so a caller just stops on true. If glyph 9 uses glyph 5, a list of 5 alone gives
// true, but a list of 5 and 9 gives false.
bool TTrueTypeFontManager::CheckGlyphsUsedAsColorMembers(const TSelectedGlyphList& aGlyphs) {
    // One flag per glyph makes each membership test a direct lookup instead of a search through
    // the list. List entries outside the font are ignored.
    std::vector<bool> listed(static_cast<size_t>(fFontContainer->Count()), false);
    for (int32_t i = 0; i < aGlyphs.Count(); ++i) {
        const int32_t index = aGlyphs.Items(i);
        if (index >= 0 && index < fFontContainer->Count()) {
            listed[static_cast<size_t>(index)] = true;
        }
    }
    int32_t users = 0;
    int32_t first = -1;
    for (int32_t g = 0; g < fFontContainer->Count(); ++g) {
        if (listed[static_cast<size_t>(g)]) {
            continue;
        }
        const TColorGlyphs& members = *fFontContainer->Items(g)->ColorGlyphs();
        for (int32_t m = 0; m < members.Count(); ++m) {
            const TGlyphContainer* member = members.Items(m)->Glyph();
            // A member may have no glyph. It gets index -1, which the range test below rejects
            // before the flags are read.
            const int32_t index = member != nullptr ? member->GlyphIndex() : -1;
            if (index >= 0 && index < fFontContainer->Count() && listed[static_cast<size_t>(index)]) {
                if (first < 0) {
                    first = g;
                }
                ++users;
                // One match is enough, so a glyph with several listed members counts once and the
                // message gives the number of glyphs, not of references.
                break;
            }
        }
    }
    if (users == 0) {
        return false;
    }
    ShowColorError(
        Format(u"Can't perform this operation, as one or more glyphs are in use by %d colored glyphs. "
               u"First referenced glyph has index %d.",
               {users, first}));
    return true;
}

// ---- conversions

void TTrueTypeFontManager::ActionGlyphColorize() {
    PerformActionByType(TActionType::atGlyphColorize, TSelectionTarget::stGlyphs, u"");
}

void TTrueTypeFontManager::ActionGlyphDecolorize() {
    PerformActionByType(TActionType::atGlyphDecolorize, TSelectionTarget::stGlyphs, u"");
}

void TTrueTypeFontManager::ActionGlyphCOLRtoMono() {
    auto action = CreateActionOf<TActionGlyphCOLRtoMono>(*this, TActionType::atGlyphCOLRtoMono,
                                                         TSelectionTarget::stGlyphs);
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphCOLRtoSVG() {
    auto action = CreateActionOf<TActionGlyphCOLRtoSVG>(*this, TActionType::atGlyphCOLRtoSVG,
                                                        TSelectionTarget::stGlyphs);
    const TOpenContours mode = OpenContours();
    // The flag is set for both stroke modes of open contours, single and double, and is off for
    // any other mode. It must be set before the action runs.
    action->fSingleLine = mode == TOpenContours::ocSingleStroke || mode == TOpenContours::ocDoubleStroke;
    PerformSelectionAction(*action);
}

// ---- colour SVG documents

bool TTrueTypeFontManager::ColorSVGFromStream(const std::u16string& aCaption, int32_t aGlyphIndex,
                                              TStream& aStream) {
    // The result is not used. The call comes before the selection changes, so an index it rejects
    // leaves the user's glyph selection as it was.
    StoredGlyph(aGlyphIndex);
    // The action targets the selected glyphs, so the selection is first reduced to this one glyph.
    // That replaces what the user had selected.
    fSelectedGlyphList->SelectSingleGlyph(aGlyphIndex);
    auto action = CreateActionOf<TActionGlyphColorSVGFromStream>(
        *this, TActionType::atGlyphColorSVGFromStream, TSelectionTarget::stGlyphs);
    // The action holds a pointer to the caller's stream, which must stay open until the action has
    // run.
    action->fStream = &aStream;
    action->SetName(aCaption);
    return PerformSelectionAction(*action);
}

bool TTrueTypeFontManager::ColorSVGLoadFromFilePerform(int32_t aGlyphIndex, const std::u16string& aFileName) {
    // The file is a local object that stays open while the import runs and is closed on return,
    // also when the import raises.
    TFileStream file(aFileName, TFileMode::fmOpenRead);
    return ColorSVGFromStream(u"Import SVG", aGlyphIndex, file);
}

bool TTrueTypeFontManager::ColorSVGLoadFromFile(int32_t aGlyphIndex) {
    TFileDialogRequest request;
    request.InitialFolder = AppSettings().OpenDialogInitialDirImportImage;
    request.Filter = u"All Files (*.*)|*.*|All SVG Files|*.svg|Scalable Vector Graphic|*.svg";
    request.FilterIndex = 2;
    const std::optional<std::u16string> chosen = ShowFileDialog(request);
    // A cancelled dialog and a file that does not exist both give false, with no message and with
    // the remembered folder unchanged.
    if (!chosen.has_value() || !FileExists(*chosen)) {
        return false;
    }
    const std::u16string& fileName = *chosen;
    // The folder is remembered before the import starts, so the next dialog opens there even if
    // this file cannot be imported.
    if (fAppSettings != nullptr) {
        fAppSettings->OpenDialogInitialDirImportImage = DialogFolderOf(fileName);
    }
    return ColorSVGLoadFromFilePerform(aGlyphIndex, fileName);
}

bool TTrueTypeFontManager::ColorSVGLoadFromStream(int32_t aGlyphIndex, TStream& aStream) {
    // Differs from the file import just in its caption, so the change appears as an edit in the
    // undo history.
    return ColorSVGFromStream(u"Edit SVG", aGlyphIndex, aStream);
}

void TTrueTypeFontManager::ColorSVGSaveToFilePerform(int32_t aGlyphIndex, const std::u16string& aFileName) {
    const TMemoryStream& document = StoredGlyph(aGlyphIndex)->SVGDocument();
    // Writes the stored document byte for byte; the view refers to the glyph's memory without
    // copying it. The cast is there to call Size() on a const reference. A result other than 0 is
    // a system error code, which becomes the text of the exception.
    const int error = WriteFileReplacing(
        NativePath(aFileName),
        std::string_view(reinterpret_cast<const char*>(document.Memory()),
                         static_cast<size_t>(const_cast<TMemoryStream&>(document).Size())));
    if (error != 0) {
        throw EFCreateError(Format(u"Cannot create file \"%s\". %s", {aFileName, SysErrorMessage(error)}));
    }
}

bool TTrueTypeFontManager::ColorSVGSaveToFile(int32_t aGlyphIndex) {
    TGlyphContainer* glyph = StoredGlyph(aGlyphIndex);
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdkSave;
    request.Title = u"Save Color SVG";
    // Saving and importing share one remembered folder, so a folder chosen in either dialog is
    // where the other one opens next.
    request.InitialFolder = AppSettings().OpenDialogInitialDirImportImage;
    request.Filter = u"Scalable Vector Graphic|*.svg";
    request.FileName = glyph->Name();
    request.DefaultExtension = u"svg";
    const std::optional<std::u16string> chosen = ShowFileDialog(request);
    // False means that the user cancelled. A failed write does not return false but raises from
    // ColorSVGSaveToFilePerform.
    if (!chosen.has_value()) {
        return false;
    }
    const std::u16string& fileName = *chosen;
    if (fAppSettings != nullptr) {
        fAppSettings->OpenDialogInitialDirImportImage = DialogFolderOf(fileName);
    }
    ColorSVGSaveToFilePerform(aGlyphIndex, fileName);
    return true;
}

} // namespace qm
