// Opening fonts: which reader a source goes to, the runs of the readers under the progress dialog, and
// what a source implies for later exports (written into the export settings without marking the
// project modified).

#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "document/project_threads.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/font_load_thread.h"
#include "fontio/sfnt_importer.h"
#include "fontio/woff_reader.h"
#include "foundation/application_settings.h"
#include "foundation/exception_handler.h"
#include "foundation/system_utils.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sources/designspace_importer.h"
#include "sources/glyphs/glyphs_compiler.h"
#include "sources/ufo_importer_thread.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace qm {

namespace {

// Turns a path or stream into a loaded font: the path is classified by extension, folder content
// or signature, and the resulting kind picks a reader. Web fonts and old backups are unpacked into
// memory and then take the same stream route as plain fonts; a collection joins that route once
// its member's offset is found. Readers fill the shared font container and answer with a
// TActionStatus or an exception, which the outermost file methods turn into a message. When a path
// is opened, the project gets its state and file name before the reader runs, while export
// settings are written after a successful import.
constexpr std::u16string_view kSectionTTF = u"options.ttf";
constexpr std::u16string_view kSectionWOFF = u"options.woff";
constexpr std::u16string_view kSectionOptions = u"options";

// Each record pairs a snippet key with an English text, and SnippetText makes the progress
// dialog's caption from it.
constexpr TSnippetRec kLoadFontFile{u"Dialogs.LoadFontFile", u"Loading font"};
constexpr TSnippetRec kLoadFontProject{u"Dialogs.LoadFontProject", u"Loading font project"};
constexpr TSnippetRec kLoadDesignspace{u"Dialogs.LoadDesignspace", u"Loading designspace"};
constexpr TSnippetRec kLoadUFO{u"Dialogs.LoadUFO", u"Loading UFO"};
constexpr TSnippetRec kImportGlyphsFile{u"Dialogs.ImportGlyphsFile", u"Importing glyphs file"};
constexpr TSnippetRec kImportGlyphsPackage{u"Dialogs.ImportGlyphsPackage", u"Importing glyphs package"};

// WOFF and WOFF2 files are told by their signature, in files long enough to hold a header.
constexpr int64_t kMinimumWoffSize = 100;

// The outcome of classifying a path, on which LoadIdentifiedFont switches. A new kind needs a
// branch in IdentifyFile or IdentifyFolder and a case in that switch; without the case the status
// would go back as it was constructed, with neither a font nor a message.
enum class TSourceKind : uint8_t {
    NotFound,
    UnknownFolder,
    Ufo,
    Sfnt,
    Project,
    OldBackup,
    Woff,
    DesignSpace,
    GlyphsFile,
    GlyphsPackage
};

std::filesystem::path SourcePath(const std::u16string& aName) {
    return std::filesystem::path(NativePath(aName));
}

// The extension with its dot, as the name spells it.
std::u16string SourceExtension(const std::u16string& aName) {
    return Utf8ToUtf16(SourcePath(aName).extension().string());
}

std::u16string SourceFolderOf(const std::u16string& aName) {
    return Utf8ToUtf16(SourcePath(aName).parent_path().string());
}

// Makes a name absolute for use in messages. The path is normalised as text only, so the file need
// not exist, which matters because the messages are mostly about files that failed to open. If the
// absolute path can't be formed, the name is returned as given.
std::u16string ExpandedFileName(const std::u16string& aName) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(SourcePath(aName), error);
    return error ? aName : Utf8ToUtf16(absolute.lexically_normal().string());
}

// Compares without regard to letter case, so "A.UFO" matches ".ufo". The extension passed in must
// carry its dot, because SourceExtension keeps it.
bool HasSourceExtension(const std::u16string& aName, std::u16string_view aExtension) {
    return SameText(SourceExtension(aName), aExtension);
}

bool HasWebFontSignature(const std::u16string& aFileName) {
    try {
        TFileStream file(aFileName, TFileMode::fmOpenRead);
        // The size is tested before the read, so the four bytes are known to be there. A file of
        // 99 bytes is turned down whatever it starts with.
        if (file.Size() < kMinimumWoffSize) {
            return false;
        }
        char signature[4] = {};
        file.ReadBuffer(signature, 4);
        const std::string_view text(signature, 4);
        return text == "wOFF" || text == "wOF2";
    } catch (const Exception&) {
        // A file that can't be opened or read counts as having no signature. It is then classified
        // as a plain font, and the load of that branch raises the error that gets reported.
        return false;
    }
}

// Goes by the extension first and opens the file only when no extension matched. A WOFF file named
// "a.ttf" is therefore still recognised by its signature, but one named "a.bak" is taken for a
// backup. Anything left over becomes Sfnt, so a file of an unrelated type is refused by the font
// reader and not here.
TSourceKind IdentifyFile(const std::u16string& aFileName, std::u16string& aSourceName) {
    aSourceName = aFileName;
    if (TTrueTypeFontManager::IsProjectFileName(aFileName)) {
        return TSourceKind::Project;
    }
    if (HasSourceExtension(aFileName, u".glyphs")) {
        return TSourceKind::GlyphsFile;
    }
    if (HasSourceExtension(aFileName, u".plist")) {
        // A .plist is a file inside a source folder, so the folder becomes the source:
        // "A.ufo/metainfo.plist" gives "A.ufo". A parent folder without the .glyphspackage
        // extension is taken for a UFO, whatever its name.
        aSourceName = SourceFolderOf(aFileName);
        return HasSourceExtension(aSourceName, u".glyphspackage") ? TSourceKind::GlyphsPackage
                                                                  : TSourceKind::Ufo;
    }
    if (HasSourceExtension(aFileName, u".designspace")) {
        return TSourceKind::DesignSpace;
    }
    if (HasSourceExtension(aFileName, u".bak")) {
        return TSourceKind::OldBackup;
    }
    return HasWebFontSignature(aFileName) ? TSourceKind::Woff : TSourceKind::Sfnt;
}

// A folder needs both the right extension and the property list expected inside it; the extension
// alone leaves it unknown.
TSourceKind IdentifyFolder(const std::u16string& aFolder) {
    const std::filesystem::path folder = SourcePath(aFolder);
    // Passing an error code keeps is_regular_file from throwing. A query that fails returns false,
    // and the folder then counts as not matching.
    std::error_code error;
    if (HasSourceExtension(aFolder, u".ufo") &&
        std::filesystem::is_regular_file(folder / "metainfo.plist", error)) {
        return TSourceKind::Ufo;
    }
    if (HasSourceExtension(aFolder, u".glyphspackage") &&
        std::filesystem::is_regular_file(folder / "fontinfo.plist", error)) {
        return TSourceKind::GlyphsPackage;
    }
    return TSourceKind::UnknownFolder;
}

// An old backup holds its font after a header; the font's offset is the 32-bit value at byte 4. The font
// is copied out whole, so that its table offsets count from its own first byte.
std::unique_ptr<TMemoryStream> OldBackupFont(const std::u16string& aFileName) {
    TMemoryStream content;
    content.LoadFromFile(aFileName);
    if (content.Size() < 8) {
        RaiseFontException(u"The backup is too short to hold the offset of its font data.");
    }
    content.SetPosition(4);
    const uint32_t offset = StreamReadLongWord(content);
    // The first 8 bytes include the offset field itself, so the font can't start before byte 8. An
    // offset equal to the size is refused too, as it would leave no bytes to copy.
    if (offset < 8 || offset >= content.Size()) {
        RaiseFontExceptionFmt(u"The backup's font data offset (%d) lies outside the file of %d bytes.",
                              {static_cast<int64_t>(offset), content.Size()});
    }
    auto font = std::make_unique<TMemoryStream>();
    content.SetPosition(offset);
    // Copies from the offset to the end of the file: with 100 bytes and an offset of 20, the new
    // stream holds 80. Both streams are positioned explicitly, the source before the copy and the
    // result afterwards, so that the reader starts at the font's first byte.
    font->CopyFrom(content, content.Size() - offset);
    font->SetPosition(0);
    return font;
}

// Replaces every occurrence of aFrom, in any letter case.
std::u16string ReplaceTextAll(const std::u16string& aText, std::u16string_view aFrom,
                              const std::u16string& aTo) {
    // An empty search text is found at every position without moving the search on, so the loop
    // below would never end.
    if (aFrom.empty()) {
        return aText;
    }
    // The search runs on lowered copies, but the pieces are cut from the original text, which
    // keeps its letter case. The positions carry over only as long as lowering does not change the
    // length of the text.
    const std::u16string lowerText = AnsiLowerCase(aText);
    const std::u16string lowerFrom = AnsiLowerCase(aFrom);
    std::u16string result;
    size_t start = 0;
    for (size_t found = lowerText.find(lowerFrom); found != std::u16string::npos;
         found = lowerText.find(lowerFrom, start)) {
        result.append(aText, start, found - start);
        result += aTo;
        // Continues behind the match in the source text, so inserted text is not searched again.
        // With "A<YEAR>B", "<year>" and "31", the match is at 1, the result grows to "A31", start
        // becomes 7, and the rest "B" is appended after the loop.
        start = found + lowerFrom.size();
    }
    result.append(aText, start, std::u16string::npos);
    return result;
}

// Closes the export settings' update bracket without notification, also when the body raises.
template <class F> void WithoutNotice(TMemIniFileEx& aSettings, F&& aBody) {
    aSettings.BeginUpdate();
    try {
        aBody();
    } catch (...) {
        aSettings.EndUpdateNoNotify();
        throw;
    }
    aSettings.EndUpdateNoNotify();
}

// Keeps a key equal in the desktop and web sections. Keys that concern the desktop section alone,
// such as psnames and kerning, are written directly instead.
void WriteDesktopAndWeb(TMemIniFileEx& aSettings, std::u16string_view aKey, int32_t aValue) {
    aSettings.WriteInteger(kSectionTTF, aKey, aValue);
    aSettings.WriteInteger(kSectionWOFF, aKey, aValue);
}

} // namespace

// Both extensions lead to the project reader. IdentifyFile asks this first, so neither kind of
// file is opened to look for a font signature.
bool TTrueTypeFontManager::IsProjectFileName(const std::u16string& aFileName) {
    return HasSourceExtension(aFileName, u".qmp") || HasSourceExtension(aFileName, u".bck");
}

// Picks the reader and reports the source's real name in aSourceName, which differs from aFileName
// when a .plist inside a folder was chosen. Errors come back in two ways: missing files and
// unknown folders as a failed status, unreadable content often as an exception from the readers.
TActionStatus TTrueTypeFontManager::LoadIdentifiedFont(const std::u16string& aFileName,
                                                       std::u16string& aSourceName) {
    TActionStatus status;
    TSourceKind kind = TSourceKind::NotFound;
    aSourceName = aFileName;
    if (FileExists(aFileName)) {
        kind = IdentifyFile(aFileName, aSourceName);
    } else if (DirectoryExists(aFileName)) {
        kind = IdentifyFolder(aFileName);
    }
    // State and name are set before any reader runs, and so also when the load then fails.
    // LoadFontFromProject depends on this order, since it hands its thread the project and no file
    // name.
    fProject->SetState(TQMProjectState::psProjectFromFont);
    fProject->SetFileName(aSourceName);

    switch (kind) {
    case TSourceKind::NotFound:
        status.Error(Format(u"File not found: %s", {aFileName}));
        break;
    case TSourceKind::UnknownFolder:
        status.Error(Format(u"%s cannot be identified as a font folder.", {aFileName}));
        break;
    case TSourceKind::Ufo:
        status = ImportFontFromUfo(aSourceName);
        break;
    case TSourceKind::Sfnt: {
        // The whole file is held in memory, and the stream stays alive until LoadFontFromStreamEx
        // returns, because the load thread works on a pointer to it.
        TMemoryStream content;
        content.LoadFromFile(aFileName);
        status = LoadFontFromStreamEx(content);
        break;
    }
    case TSourceKind::Project:
        status = LoadFontFromProject();
        break;
    case TSourceKind::OldBackup: {
        std::unique_ptr<TMemoryStream> font = OldBackupFont(aFileName);
        status = LoadFontFromStreamEx(*font);
        break;
    }
    case TSourceKind::Woff:
        status = ImportFontFromWoff(aFileName);
        break;
    case TSourceKind::DesignSpace:
        status = ImportFontFromDesignSpace(aFileName);
        break;
    case TSourceKind::GlyphsFile:
        status = ImportFontFromGlyphs(aFileName);
        break;
    case TSourceKind::GlyphsPackage:
        status = ImportFontFromGlyphsPackage(aSourceName);
        break;
    }
    return status;
}

// Opens a path and checks the outcome, but lets exceptions through; LoadFontFromFileEx is the
// variant that turns them into a status. A failed status is returned as it is, without touching
// the document's file name.
TActionStatus TTrueTypeFontManager::LoadFontFromFile(const std::u16string& aFileName) {
    TExceptionHandler::StoreInfo(u"FileOpen.Font", aFileName);
    std::u16string sourceName;
    TActionStatus status = LoadIdentifiedFont(aFileName, sourceName);
    if (status.Succeeded()) {
        TFontMasters* masters = fFontContainer->FontMasters();
        // A reader can succeed and still leave the container without masters. These cases raise
        // FontExceptionComplete, whose message already names the file, so LoadFontFromFileEx shows
        // it without adding a prefix.
        if (masters->Count() == 0) {
            throw FontExceptionComplete(Format(u"%s has no masters.", {aFileName}));
        }
        if (masters->DefaultMaster() == nullptr) {
            throw FontExceptionComplete(Format(u"%s has no default master.", {aFileName}));
        }
        fProject->ClearDirtyAfterLoad();
        // Uses the name found during classification, so a UFO opened through one of its .plist
        // files is recorded under its folder.
        SetFilename(sourceName);
    }
    return status;
}

// The handlers run from the specific to the general, and the first match wins: moving the one for
// Exception up would hide the more exact messages for the types derived from it. Running out of
// memory is caught under two types, as the runtime's own class and as the standard library's
// bad_alloc.
TActionStatus TTrueTypeFontManager::LoadFontFromFileEx(const std::u16string& aFileName) {
    TActionStatus status;
    try {
        status = LoadFontFromFile(aFileName);
    } catch (const FontException& e) {
        status.Error(Format(u"Cannot open file %s. %s", {ExpandedFileName(aFileName), e.Message()}));
    } catch (const FontExceptionComplete& e) {
        status.Error(e.Message());
    } catch (const EOutOfMemory&) {
        status.Error(Format(u"Cannot open file %s. The system is out of memory. Close some applications and "
                            u"try again.",
                            {ExpandedFileName(aFileName)}));
    } catch (const std::bad_alloc&) {
        status.Error(Format(u"Cannot open file %s. The system is out of memory. Close some applications and "
                            u"try again.",
                            {ExpandedFileName(aFileName)}));
    } catch (const EStreamError&) {
        status.Error(Format(u"Cannot read font data from file %s.", {ExpandedFileName(aFileName)}));
    } catch (const Exception&) {
        status.Error(Format(u"%s cannot be identified as a font file.", {ExpandedFileName(aFileName)}));
    }
    return status;
}

TActionStatus TTrueTypeFontManager::LoadFontFromCollection(const std::u16string& aFileName, int32_t aIndex) {
    TActionStatus status;
    try {
        TMemoryStream content;
        content.LoadFromFile(aFileName);
        status = LoadFontFromCollectionStream(content, aIndex);
        // LoadFontFromCollectionStream returns an untouched status for a stream that isn't a
        // usable collection. Here that becomes a message with index and file name, whereas an
        // index out of range arrives with a text of its own and is passed on.
        if (status.fResult == TActionResult::arInit) {
            status.Error(Format(u"Failed to load font %d from collection %s.",
                                {static_cast<int64_t>(aIndex), ExpandedFileName(aFileName)}));
        } else if (status.Succeeded()) {
            // Unlike LoadIdentifiedFont, this sets the project's state and name only once the font
            // has loaded, so a failed attempt leaves both alone.
            fProject->SetState(TQMProjectState::psProjectFromFont);
            fProject->SetFileName(aFileName);
        }
    } catch (const Exception&) {
        status.Error(
            Format(u"%s cannot be identified as a font collection file.", {ExpandedFileName(aFileName)}));
    }
    return status;
}

// Finds one member of a collection and loads it from the same stream. Malformed data returns the
// status as constructed, which the caller recognises by arInit; only a bad index fills in an error
// here. Numbers in the header are read as big-endian, as the font format stores them.
TActionStatus TTrueTypeFontManager::LoadFontFromCollectionStream(TStream& aStream, int32_t aIndex) {
    TActionStatus status;
    const int64_t start = aStream.Position();
    const int64_t size = aStream.Size();
    // Tag, version and count: 12 bytes.
    if (size - start < 12) {
        return status;
    }
    char tag[4] = {};
    aStream.ReadBuffer(tag, 4);
    if (std::string_view(tag, 4) != "ttcf") {
        return status;
    }
    const uint32_t version = StreamReadULongBigEndian(aStream);
    if (version != 0x00010000 && version != 0x00020000) {
        return status;
    }
    const uint32_t count = StreamReadULongBigEndian(aStream);
    if (count == 0) {
        return status;
    }
    // The negative test must come first, because the cast would turn -1 into a huge unsigned
    // value. With a count of 3, the indexes 0 to 2 pass.
    if (aIndex < 0 || static_cast<uint32_t>(aIndex) >= count) {
        status.Error(Format(u"Font collection index out of bounds %d", {static_cast<int64_t>(aIndex)}));
        return status;
    }
    // The member's offset must lie inside the offset table, and the member inside the data.
    const int64_t offsetAt = aStream.Position() + 4 * static_cast<int64_t>(aIndex);
    // The 4-byte entry must fit before the end. For a collection at the start of a 20-byte stream
    // the entries begin at 12: index 1 is at 16 and just fits, index 2 would be at 20 and is
    // refused.
    if (offsetAt > size - 4) {
        return status;
    }
    aStream.SetPosition(offsetAt);
    const uint32_t offset = StreamReadULongBigEndian(aStream);
    if (offset >= size) {
        return status;
    }
    fFontIndex = aIndex;
    // The stream is left at the member and is not copied out, as the table offsets of a collection
    // member count from the start of the collection file.
    aStream.SetPosition(offset);
    return LoadFontFromStreamEx(aStream);
}

// The common end of the plain, web, backup and collection routes. The stream must already stand at
// the font's first byte and must outlive the call, since the thread keeps only its address.
TActionStatus TTrueTypeFontManager::LoadFontFromStreamEx(TStream& aStream) {
    const TFixGlyphNames fixNames =
        AppSettings().FontOpenFriendlyGlyphNames ? TFixGlyphNames::fgnAlways : TFixGlyphNames::fgnAuto;
    TFontLoadThread thread(&aStream, fFontContainer.get(), fixNames);
    TActionStatus status;
    {
        // The busy scope covers just the run and has ended before the export settings are written.
        // The thread object sits outside the block because its importer is still needed
        // afterwards.
        TFontManagerBusyScope busy(*this);
        status = RunWithProgressDialog(nullptr, thread, SnippetText(kLoadFontFile));
    }
    if (status.Succeeded()) {
        RecordSfntExportSettings(thread.OpenTypeImporter());
        fProject->ClearDirtyAfterLoad();
    }
    return status;
}

// Derives export settings from what the importer found, so that a later export resembles the
// source. Apart from contours, a key is written only when its condition holds; otherwise the
// existing value stays.
void TTrueTypeFontManager::RecordSfntExportSettings(const TOpenTypeImporter& aImporter) {
    TMemIniFileEx& settings = fProject->ExportSettings();
    WithoutNotice(settings, [&] {
        WriteDesktopAndWeb(settings, u"contours", 0);
        if (!aImporter.HasPostscriptNames()) {
            settings.WriteInteger(kSectionTTF, u"psnames", 0);
        }
        if (aImporter.LegacyKern()) {
            settings.WriteInteger(kSectionTTF, u"kerning", 1);
        }
        if (aImporter.FontWasCFF()) {
            WriteDesktopAndWeb(settings, u"outlinefmt", 1);
        }
        // COLR takes precedence, so a font with both COLR and SVG gets 1. SVG alone gives 2, SVG
        // with a CPAL palette gives 3, and a font with neither table leaves the key unwritten.
        int32_t color = 0;
        if (aImporter.FontTableCOLR() != nullptr) {
            color = 1;
        } else if (aImporter.FontTableSVG() != nullptr) {
            color = aImporter.FontTableCPAL() != nullptr ? 3 : 2;
        }
        if (color != 0) {
            WriteDesktopAndWeb(settings, u"color", color);
        }
    });
}

// Imports directly on the calling thread, without a progress dialog or a status, so errors reach
// the caller as exceptions. Everything happens inside one container update. aConvertTo selects a
// follow-up: 1 calls ForceFont, 0 writes the hinting key, and other values do neither.
void TTrueTypeFontManager::LoadFontFromStream(TStream& aStream, int32_t aConvertTo, bool aIncludeOutlines) {
    fFontContainer->RunInsideUpdate(true, [&] {
        TOpenTypeImporter importer(fFontContainer.get());
        importer.SetFixGlyphNames(TFixGlyphNames::fgnAlways);
        importer.ImportFromStream(aStream);
        if (!aIncludeOutlines) {
            fFontContainer->RemoveAllGlyphOutlines();
        }
        if (aConvertTo == 1) {
            ForceFont();
        } else if (aConvertTo == 0) {
            TMemIniFileEx& settings = fProject->ExportSettings();
            WithoutNotice(settings, [&] { WriteDesktopAndWeb(settings, u"hinting", 1); });
        }
        fProject->ClearDirtyAfterLoad();
    });
}

TActionStatus TTrueTypeFontManager::ImportFontFromWoff(const std::u16string& aFileName) {
    TMemoryStream font;
    try {
        TWOFFImporter importer;
        importer.LoadWOFFFromFile(aFileName);
        importer.SaveTTFToStream(font);
    } catch (const EWOFFException& e) {
        // Rethrown as a FontException so that LoadFontFromFileEx shows the reader's own message
        // behind "Cannot open file".
        throw FontException(e.Message());
    }
    font.SetPosition(0);
    return LoadFontFromStreamEx(font);
}

TActionStatus TTrueTypeFontManager::ImportFontFromUfo(const std::u16string& aFolder) {
    TUFOImporterThread thread(fFontContainer.get(), aFolder);
    TActionStatus status;
    {
        TFontManagerBusyScope busy(*this);
        status = RunWithProgressDialog(nullptr, thread, SnippetText(kLoadUFO));
    }
    if (status.Succeeded()) {
        // Replaces the folder name that LoadIdentifiedFont had set with one calculated from the
        // imported font. It has to wait for the import, since the container holds the new font
        // only then.
        fProject->SetFileName(fFontContainer->CalcFileName() + u".ufo");
        CheckAutoMetricsAfterImport();
        if (thread.FontWasCFF()) {
            TMemIniFileEx& settings = fProject->ExportSettings();
            WithoutNotice(settings, [&] { WriteDesktopAndWeb(settings, u"outlinefmt", 1); });
        }
    }
    return status;
}

TActionStatus TTrueTypeFontManager::ImportFontFromDesignSpace(const std::u16string& aFileName) {
    TDesignSpaceImporterThread thread(fFontContainer.get(), aFileName);
    TActionStatus status;
    {
        TFontManagerBusyScope busy(*this);
        status = RunWithProgressDialog(nullptr, thread, SnippetText(kLoadDesignspace));
    }
    if (status.Succeeded()) {
        CheckAutoMetricsAfterImport();
    }
    return status;
}

TActionStatus TTrueTypeFontManager::ImportFontFromGlyphs(const std::u16string& aFileName) {
    return ImportFontFromGlyphsGeneric(SnippetText(kImportGlyphsFile), false, aFileName);
}

TActionStatus TTrueTypeFontManager::ImportFontFromGlyphsPackage(const std::u16string& aFolder) {
    return ImportFontFromGlyphsGeneric(SnippetText(kImportGlyphsPackage), true, aFolder);
}

// Serves the single file and the package folder alike; aPackage tells the compiler which form
// aSource has. A failed run returns before settings are written and before warnings are shown.
TActionStatus TTrueTypeFontManager::ImportFontFromGlyphsGeneric(const std::u16string& aCaption, bool aPackage,
                                                                const std::u16string& aSource) {
    TGlyphsCompilerThread thread(fFontContainer.get());
    thread.fSource = aSource;
    thread.fAsPackage = aPackage;
    TActionStatus status;
    {
        TFontManagerBusyScope busy(*this);
        status = RunWithProgressDialog(nullptr, thread, aCaption);
    }
    if (!status.Succeeded()) {
        return status;
    }
    TMemIniFileEx& settings = fProject->ExportSettings();
    WithoutNotice(settings, [&] {
        WriteDesktopAndWeb(settings, u"contours", 0);
        // A source with palettes switches colour export on. Without one the container still gets
        // an initial palette, and the color key is left as it was.
        if (fFontContainer->Palettes()->Count() > 0) {
            WriteDesktopAndWeb(settings, u"color", 3);
        } else {
            fFontContainer->InitPalette();
        }
    });
    const std::vector<std::u16string> warnings = thread.Warnings();
    if (!warnings.empty()) {
        std::u16string text;
        for (const std::u16string& warning : warnings) {
            // Joins the warnings with line breaks into one dialog: "a" and "b" become "a\r\nb".
            // They don't change the status, so the import still counts as successful.
            text += text.empty() ? warning : u"\r\n" + warning;
        }
        ShowMessageDialog(text, TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    }
    return status;
}

// Shared by the UFO and designspace imports. A missing default master is passed over here, because
// LoadFontFromFile reports it afterwards with a proper message.
void TTrueTypeFontManager::CheckAutoMetricsAfterImport() {
    TFontMaster* master = fFontContainer->FontMasters()->DefaultMaster();
    if (master == nullptr) {
        return;
    }
    const TVariationMetrics* metrics = master->Metrics();
    TMemIniFileEx& settings = fProject->ExportSettings();
    WithoutNotice(settings, [&] {
        // Both values must be zero; a single nonzero one leaves autometrics untouched. The key is
        // only ever set to true here, never to false.
        if (metrics->f_sbxs == 0 && metrics->f_spxs == 0) {
            settings.WriteBool(kSectionOptions, u"autometrics", true);
        }
    });
}

// Writes no export settings of its own, unlike the font imports. The busy scope lasts until the
// dialog's result has been obtained.
TActionStatus TTrueTypeFontManager::LoadFontFromProject() {
    TProjectLoadThread thread(fProject.get());
    TFontManagerBusyScope busy(*this);
    return RunWithProgressDialog(nullptr, thread, SnippetText(kLoadFontProject));
}

// The current time is taken once and used for everything. The stamp is converted to universal
// time, while the year for the naming templates is the local one, so around New Year the two can
// differ.
void TTrueTypeFontManager::InitializeNewProjectProperties(const std::u16string& aDefaultName,
                                                          int32_t aFontSubfamily) {
    const TDateTime now = Now();
    const int64_t stamp = DateTimeToLongDateTime(LocalToUniversal(now));
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    DecodeDate(now, year, month, day);

    TGlobalMetrics& metrics = *fFontContainer->GlobalMetrics();
    metrics.FontName().SetDefaultName(aDefaultName);

    // Only the file names get the style suffix; the font name set above stays plain. "Demo" with
    // subfamily 4 gives "Demo Bold Italic.qmp" and "Demo Bold Italic.ttf", and a value without a
    // case, such as 1, gives "Demo.qmp".
    std::u16string baseName = aDefaultName;
    switch (aFontSubfamily) {
    case 2:
        baseName += u" Italic";
        break;
    case 3:
        baseName += u" Bold";
        break;
    case 4:
        baseName += u" Bold Italic";
        break;
    default:
        break;
    }
    // The project's new name reaches the document's name through the name-change event, so the
    // document's own name is set after it.
    fProject->SetFileName(baseName + u".qmp");
    SetFilename(baseName + u".ttf");

    metrics.fCreated = stamp;
    metrics.fModified = stamp;
    metrics.fFontRevision.Major = 1;
    metrics.fFontRevision.Minor = 0;

    if (TVarInstance* instance = fFontContainer->GetDefaultVarInstance()) {
        // The default style name is copied first because Clear removes it along with the other
        // entries; putting it back leaves it as the sole entry.
        const std::u16string style = instance->fStyleName.DefaultName();
        instance->fStyleName.Clear();
        instance->fStyleName.SetDefaultName(style);
        for (TSingleNameList* names : {&instance->fNameFullFontName, &instance->fNameVersion,
                                       &instance->fNameUniqueFontID, &instance->fNamePostScript}) {
            names->SetDefaultName(u"");
        }
    }

    const TAppSettings& settings = AppSettings();
    const std::u16string yearText = IntToStr(year);
    // One row for each naming template: whether it is switched on, its text, and the name list it
    // goes to. Text and Names are references, so the loop writes straight into the font's metrics.
    const struct {
        bool Included;
        const std::u16string& Text;
        TSingleNameList& Names;
    } templates[] = {
        {settings.DefaultNamingCopyrightIncluded, settings.DefaultNamingCopyrightText,
         metrics.NameCopyright()},
        {settings.DefaultNamingTrademarkIncluded, settings.DefaultNamingTrademarkText,
         metrics.NameTrademark()},
        {settings.DefaultNamingFontDesignerIncluded, settings.DefaultNamingFontDesignerText,
         metrics.NameDesigner()},
        {settings.DefaultNamingFontDesignerLinkIncluded, settings.DefaultNamingFontDesignerLinkText,
         metrics.NameDesignerURL()},
        {settings.DefaultNamingLicenseAgreementIncluded, settings.DefaultNamingLicenseAgreementText,
         metrics.NameLicense()},
        {settings.DefaultNamingLicenseAgreementLinkIncluded, settings.DefaultNamingLicenseAgreementLinkText,
         metrics.NameLicenseURL()},
    };
    // Placeholders are matched in any letter case: "(c) <Year> <Font Family>" for "Demo" becomes
    // "(c)", the current year and "Demo". A template that is switched off leaves its name list as
    // it was.
    for (const auto& entry : templates) {
        if (entry.Included) {
            const std::u16string text = ReplaceTextAll(
                ReplaceTextAll(entry.Text, u"<font family>", aDefaultName), u"<year>", yearText);
            entry.Names.SetDefaultName(text);
        }
    }
    metrics.fFontEmbedding = 8;
    metrics.NameDescription().SetDefaultName(Format(u"Made with %s.", {TSystemUtils::AppNameVersion()}));
}

} // namespace qm
