// Palette files (.cpal): the font's palettes written for another font to read.
//
//   offset 0  "cpal"
//          4  version, UInt16 BE: written 2; 0 and 1 are the older palette record layout
//          6  entry count, UInt16 BE: the colours of the writer's first palette
//          8  the palette list's stream form (UInt16 BE palette count, then the palette records)
//
// A file is read whole into a list of its own first, so a refused or damaged file leaves the font and
// the undo history as they were.

#include "document/font_manager.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontdata/streams/font_streams.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <optional>

namespace qm {

namespace {

constexpr char kPaletteFileTag[4] = {'c', 'p', 'a', 'l'};
constexpr uint16_t kPaletteFileVersion = 2;
const std::u16string kPaletteFilter = u"Palettes (*.cpal)|*.cpal";

void ShowPaletteError(const std::u16string& aText) {
    ShowMessageDialog(aText, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

} // namespace

void TTrueTypeFontManager::SavePalettesToFilePerform(const std::u16string& aFileName) {
    TMemoryStream stream;
    stream.WriteBuffer(kPaletteFileTag, sizeof(kPaletteFileTag));
    WriteUInt16BE(stream, kPaletteFileVersion);
    WriteUInt16BE(stream, static_cast<uint16_t>(std::min(fFontContainer->PaletteColorsCount(), 0xFFFF)));
    fFontContainer->SavePalettesToStream(stream);
    const int error = WriteFileReplacing(
        NativePath(aFileName),
        std::string_view(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())));
    if (error != 0) {
        throw EFCreateError(Format(u"Cannot create file \"%s\". %s", {aFileName, SysErrorMessage(error)}));
    }
}

bool TTrueTypeFontManager::SavePalettesToFile() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdkSave;
    request.Title = u"Save Palettes";
    request.Filter = kPaletteFilter;
    request.DefaultExtension = u"cpal";
    const std::optional<std::u16string> chosen = ShowFileDialog(request);
    if (!chosen.has_value()) {
        return false;
    }
    const std::u16string& fileName = *chosen;
    SavePalettesToFilePerform(fileName);
    return true;
}

bool TTrueTypeFontManager::ReadPaletteFile(TStream& aStream, int32_t aCurrentEntryCount,
                                           TPalettesList& aLoaded, std::u16string& aMessage) {
    aMessage = u"An unknown error occurred.";
    char tag[4] = {};
    if (aStream.Read(tag, sizeof(tag)) != sizeof(tag) || !std::equal(tag, tag + 4, kPaletteFileTag)) {
        aMessage = u"Unknown Palette Format.";
        return false;
    }
    try {
        const uint16_t version = ReadBigEndian<uint16_t>(aStream, u"version");
        if (version > kPaletteFileVersion) {
            aMessage = u"Unsupported Palette Format.";
            return false;
        }
        const int32_t entries = ReadBigEndian<uint16_t>(aStream, u"entry count");
        if (entries < aCurrentEntryCount) {
            aMessage =
                Format(u"Could not replace existing palettes. Please ensure the existing number of color "
                       u"entries (%d) does not exceed the number of entries from file (%d).",
                       {aCurrentEntryCount, entries});
            return false;
        }
        aLoaded.LoadFromStream(aStream, version >= 2 ? TFontContainer::kFontProjectStreamVersion : 19);
        // Every palette holds the colours the header counts (none without palettes): the check of the
        // count above then holds for the palettes read, whose entries the font's members may name.
        if (aLoaded.Count() == 0 && entries != 0) {
            throw EReadError(u"no palettes for the entry count");
        }
        for (const TFontPalette* palette : aLoaded) {
            if (palette->Count() != entries) {
                throw EReadError(u"a palette's colour count differs from the entry count");
            }
        }
    } catch (const EReadError&) {
        aLoaded.Clear();
        aMessage = u"The palette file is damaged.";
        return false;
    }
    return true;
}

bool TTrueTypeFontManager::LoadPalettesFromFilePerform(const std::u16string& aFileName) {
    TMemoryStream file;
    file.LoadFromFile(aFileName);
    std::u16string message;
    TPalettesList loaded;
    const bool accepted = ReadPaletteFile(file, fFontContainer->PaletteColorsCount(), loaded, message);
    if (!accepted) {
        ShowPaletteError(message);
        return false;
    }
    UndoBeginUpdate(u"Load Palettes");
    CloseUndoGroupAfter([&] {
        AddPalettesSnapshot();
        fFontContainer->Palettes()->Assign(loaded);
        if (loaded.Count() > 0) {
            fFontContainer->ResetPaletteSelection();
        }
        fFontContainer->FontSettingsChanged();
    });
    return true;
}

bool TTrueTypeFontManager::LoadPalettesFromFile() {
    TFileDialogRequest request;
    request.Title = u"Load Palettes";
    request.Filter = kPaletteFilter;
    const std::optional<std::u16string> chosen = ShowFileDialog(request);
    if (!chosen.has_value() || !FileExists(*chosen)) {
        return false;
    }
    const std::u16string& fileName = *chosen;
    return LoadPalettesFromFilePerform(fileName);
}

} // namespace qm
