#include "sources/ufo_writer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/colors.h"
#include "languages/writers/source_writer_front.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "outline/var_anchor_layers.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"
#include "sources/ufo_fontinfo.h"
#include "sources/ufo_fontinfo_writer.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr std::u16string_view kCreator = u"org.quillmoor.editor";

// GLIF file names are compared as a case-insensitive file system would: two names that differ only in
// letter case would be one file there.
std::u16string FileNameKey(std::u16string_view aName) {
    return LowerCase(aName);
}

// The folder part and the last part of a package path, a trailing "/" ignored.
void SplitPackagePath(std::u16string aPath, std::u16string& aParent, std::u16string& aName) {
    while (aPath.size() > 1 && aPath.back() == u'/') {
        aPath.pop_back();
    }
    const size_t slash = aPath.rfind(u'/');
    if (slash == std::u16string::npos) {
        aParent = u".";
        aName = aPath;
    } else {
        aParent = slash == 0 ? std::u16string(u"/") : aPath.substr(0, slash);
        aName = aPath.substr(slash + 1);
    }
}

// A new empty folder beside aTarget, named after it; empty when none can be made.
std::string MakeSiblingFolder(const std::string& aTarget, const char* aSuffix) {
    std::string pattern = aTarget + aSuffix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        return {};
    }
    return std::string(buffer.data());
}

// Removes the entry aName of the folder aParentFd and, when it is a folder, all it holds, each name
// relative to its open folder (a package holds thousands of files: no path is walked again for each).
// Links are removed, never followed; past a few levels the rest goes by path.
void RemoveEntryAt(int aParentFd, const char* aName, int aDepth) {
    if (::unlinkat(aParentFd, aName, 0) == 0 || (errno != EISDIR && errno != EPERM)) {
        return;
    }
    const int fd = ::openat(aParentFd, aName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    if (aDepth > 16) {
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove_all(
            std::filesystem::path("/proc/self/fd") / std::to_string(aParentFd) / aName, ec);
        return;
    }
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) {
            subfolders.emplace_back(name);
        } else {
            ::unlinkat(fd, name, 0);
        }
    }
    for (const std::string& name : subfolders) {
        RemoveEntryAt(fd, name.c_str(), aDepth + 1);
    }
    ::closedir(folder);
    ::unlinkat(aParentFd, aName, AT_REMOVEDIR);
}

void RemoveFolderQuietly(const std::string& aFolder) {
    if (aFolder.empty()) {
        return;
    }
    RemoveEntryAt(AT_FDCWD, aFolder.c_str(), 0);
}

// An open folder, closed when it goes.
class TFolderHandle {
public:
    TFolderHandle() = default;
    TFolderHandle(const TFolderHandle&) = delete;
    TFolderHandle& operator=(const TFolderHandle&) = delete;
    ~TFolderHandle() { Close(); }
    void Open(const std::string& aPath) {
        Close();
        fFd = ::open(aPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    void Close() {
        if (fFd >= 0) {
            ::close(fFd);
        }
        fFd = -1;
    }
    int Fd() const { return fFd; }

private:
    int fFd = -1;
};

// The ufo2ft names of anchors: a ligature's component k as "<name>_<k + 1>", the mark side as "_" and
// the class, the cursive anchors as "entry" and "exit".
std::u16string UFOAnchorName(const TVarAnchorSet& aSet, bool aLigature, int32_t aComponent) {
    const TAnchorClass& anchorClass = *aSet.AnchorClass();
    if (anchorClass.IsCursive()) {
        return aSet.AnchorType() == TAnchorType::atEntry ? u"entry" : u"exit";
    }
    if (aSet.Mark()) {
        return u"_" + anchorClass.Name();
    }
    if (aLigature) {
        return Format(u"%s_%d", {anchorClass.Name(), aComponent + 1});
    }
    return anchorClass.Name();
}

// ufo2ft reads "<name>_<n>" as the anchor of ligature component n and refuses it on a mark, and takes
// "entry" and "exit" for cursive anchors: a class named so is renamed in the copy (both the anchors
// and features.fea then use the new name).
bool ClashesWithAnchorConventions(const std::u16string& aName) {
    if (aName == u"entry" || aName == u"exit") {
        return true;
    }
    const size_t underscore = aName.rfind(u'_');
    return underscore != std::u16string::npos && underscore > 0 && underscore + 1 < aName.size() &&
           std::all_of(aName.begin() + static_cast<std::ptrdiff_t>(underscore) + 1, aName.end(),
                       [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

void RenameAnchorClassesForUFO(TAnchorClassList& aClasses) {
    for (TAnchorClass* anchorClass : aClasses) {
        if (!ClashesWithAnchorConventions(anchorClass->Name())) {
            continue;
        }
        std::u16string name = anchorClass->Name();
        const size_t underscore = name.rfind(u'_');
        if (underscore != std::u16string::npos && name != u"entry" && name != u"exit") {
            name.erase(underscore, 1);
        } else {
            name = u"anchor." + name;
        }
        std::u16string unique = name;
        for (int32_t n = 1; aClasses.FindClass(unique) != nullptr || ClashesWithAnchorConventions(unique);
             ++n) {
            unique = Format(u"%s.%d", {name, n});
        }
        TWarningCollector::AddFmt(u"UFO export: the anchor class %s is written as %s",
                                  {anchorClass->Name(), unique});
        anchorClass->SetName(unique);
    }
}

// feaLib, through which ufo2ft and fontmake read features.fea, fails on a NULL anchor followed by a
// mark class. Such an anchor attaches nothing, so it is left out with its class; a base or mark-to-mark
// line left without any anchor is left out (false), and a ligature component left without any keeps a
// single bare "<anchor NULL>", which every feature-file compiler takes.
bool WithoutNullMarkAnchors(std::u16string& aLine) {
    constexpr std::u16string_view kNull = u"<anchor NULL> mark @";
    size_t at = aLine.find(kNull);
    if (at == std::u16string::npos) {
        return true;
    }
    const size_t first = at;
    while (at != std::u16string::npos) {
        size_t end = at + kNull.size();
        while (end < aLine.size() && aLine[end] != u' ' && aLine[end] != u';' && aLine[end] != u'\t') {
            ++end;
        }
        while (end < aLine.size() && (aLine[end] == u' ' || aLine[end] == u'\t')) {
            ++end;
        }
        aLine.erase(at, end - at);
        at = aLine.find(kNull, at);
    }
    if (aLine.find(u"<anchor") != std::u16string::npos) {
        return true;
    }
    const std::u16string trimmed = Trim(aLine);
    if (trimmed.starts_with(u"pos base ") || trimmed.starts_with(u"pos mark ")) {
        return false;
    }
    aLine.insert(first, u"<anchor NULL>");
    return true;
}

std::u16string GroupName(const std::u16string& aClassName, bool aFirst) {
    const std::u16string_view publicPrefix = aFirst ? u"public.kern1." : u"public.kern2.";
    const std::u16string_view shortPrefix = aFirst ? u"kern1." : u"kern2.";
    if (aClassName.starts_with(publicPrefix)) {
        return aClassName;
    }
    if (aClassName.starts_with(shortPrefix)) {
        return u"public." + aClassName;
    }
    return std::u16string(publicPrefix) + aClassName;
}

// A kerning side: a glyph name for a one-glyph class, else its group.
struct TKerningSide {
    const TGlyphClass* Class = nullptr;
    std::u16string Name;
    bool IsGroup = false;
};

} // namespace

TUFOExporter::TUFOExporter() : fFontContainer(std::make_unique<TFontContainer>()) {}

TUFOExporter::~TUFOExporter() {
    // The metrics may borrow the copy's masters: they go first.
    fMetricsInstance.reset();
    fFontContainer.reset();
}

std::string TUFOExporter::FileText(const TStringList& aLines) {
    std::u16string text;
    for (int32_t i = 0; i < aLines.Count(); ++i) {
        if (i > 0) {
            text += u"\r\n";
        }
        text += aLines[i];
    }
    return Utf16ToUtf8(text);
}

void TUFOExporter::AddPlistFrame(TStringList& aLines, const TStringList& aBody) {
    aLines.Add(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    aLines.Add(u"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               u"\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");
    aLines.Add(u"<plist version=\"1.0\">");
    aLines.AddStrings(aBody);
    aLines.Add(u"</plist>");
}

bool TUFOExporter::LinkUnchangedGlyphFile(const std::string& aFileName, const std::string& aBytes) {
    if (fPreviousGlyphsFd < 0) {
        return false;
    }
    const int fd = ::openat(fPreviousGlyphsFd, aFileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool same = false;
    struct stat info {};
    // Only a plain file whose one name lies in the old package: once that package is removed, the new
    // one holds the file alone.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
        static_cast<uint64_t>(info.st_size) == aBytes.size()) {
        fCompareBuffer.resize(aBytes.size());
        size_t done = 0;
        while (done < fCompareBuffer.size()) {
            const ssize_t n = ::read(fd, fCompareBuffer.data() + done, fCompareBuffer.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        // The very file compared is linked (through its descriptor), whatever happens to the name.
        char descriptor[32];
        std::snprintf(descriptor, sizeof(descriptor), "/proc/self/fd/%d", fd);
        same = done == fCompareBuffer.size() &&
               std::memcmp(fCompareBuffer.data(), aBytes.data(), aBytes.size()) == 0 &&
               ::linkat(AT_FDCWD, descriptor, fWorkGlyphsFd, aFileName.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    ::close(fd);
    return same;
}

void TUFOExporter::SaveGlyphFile(const TStringList& aLines, const std::u16string& aFileName) {
    // The package folder is new and private until it is renamed into place, so its thousands of glyph
    // files are written straight into it and reach the disk together before the rename rather than
    // each through a temporary file of its own and two waits for the disk. A file the package being
    // replaced holds as it stands is linked instead: it is on the disk already, and neither it nor its
    // removal costs a new file. Names are taken relative to the open glyph folders.
    const std::string name = Utf16ToUtf8(aFileName);
    const std::string bytes = FileText(aLines);
    int error = fWorkGlyphsFd < 0 || name.empty() || name.find('/') != std::string::npos ? EINVAL : 0;
    if (error == 0 && LinkUnchangedGlyphFile(name, bytes)) {
        return;
    }
    if (error == 0) {
        fWrittenGlyphFiles.push_back(name);
        const int fd = ::openat(fWorkGlyphsFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
        } else {
            size_t done = 0;
            while (error == 0 && done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno != EINTR) {
                    error = errno;
                } else if (n > 0) {
                    done += static_cast<size_t>(n);
                }
            }
            if (::close(fd) != 0 && error == 0) {
                error = errno;
            }
        }
    }
    if (error != 0) {
        RaiseError(u"Can't write the file %s of the UFO package %s: %s",
                   {u"glyphs/" + aFileName, fFolder, std::string(std::strerror(error))});
    }
}

void TUFOExporter::SaveLines(const TStringList& aLines, const std::u16string& aRelativePath) {
    const std::u16string path = fWorkFolder + u"/" + aRelativePath;
    const std::string native = NativePath(path);
    const int error = native.empty() ? EINVAL : WriteFileReplacing(native, FileText(aLines));
    if (error != 0) {
        RaiseError(u"Can't write the file %s of the UFO package %s: %s",
                   {aRelativePath, fFolder, std::string(std::strerror(error))});
    }
}

void TUFOExporter::SaveDict(TUFOFontInfoList& aList, const std::u16string& aFileName) {
    TStringList body;
    body.Add(u"<dict>");
    aList.Export(body);
    body.Add(u"</dict>");
    TStringList lines;
    AddPlistFrame(lines, body);
    SaveLines(lines, aFileName);
}

bool TUFOExporter::ExportToFolder(TFontContainer& aFontContainer, TBaseLayer* aLayer,
                                  const std::u16string& aFolder, bool aDesignSpace) {
    fFolder = aFolder;
    fDesignSpace = aDesignSpace;
    DoProgress(u"Preparing UFO export", 1);
    PrepareCopy(aFontContainer, aLayer);

    std::u16string parent;
    std::u16string name;
    SplitPackagePath(fFolder, parent, name);
    if (name.empty() || name == u"." || name == u".." || name == u"/") {
        RaiseError(u"Not a folder for a UFO package: %s", {fFolder});
    }
    if (!ForceDirectories(parent)) {
        RaiseError(u"Can't create the folder %s", {parent});
    }
    const std::string target = NativePath(parent + u"/" + name);
    const std::string work = MakeSiblingFolder(target, ".tmp-");
    if (work.empty()) {
        RaiseError(u"Can't create a folder beside %s: %s", {fFolder, std::string(std::strerror(errno))});
    }
    fWorkFolder = Utf8ToUtf16(work);
    fWrittenGlyphFiles.clear();
    fPreviousPackage.clear();
    {
        std::error_code ec;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(target, ec))) {
            fPreviousPackage = target;
        }
    }
    bool complete = false;
    TFolderHandle workGlyphs;
    TFolderHandle previousGlyphs;
    fWorkGlyphsFd = -1;
    fPreviousGlyphsFd = -1;
    try {
        if (!ForceDirectories(fWorkFolder + u"/glyphs")) {
            RaiseError(u"Can't create the folder %s", {fWorkFolder + u"/glyphs"});
        }
        workGlyphs.Open(work + "/glyphs");
        fWorkGlyphsFd = workGlyphs.Fd();
        if (!fPreviousPackage.empty()) {
            previousGlyphs.Open(fPreviousPackage + "/glyphs");
            fPreviousGlyphsFd = previousGlyphs.Fd();
        }
        const auto step = [this](void (TUFOExporter::*aStep)()) {
            if (Aborted()) {
                return false;
            }
            (this->*aStep)();
            return true;
        };
        complete = step(&TUFOExporter::PrepareGlyphFileNames) && step(&TUFOExporter::ExportMetaInfo) &&
                   step(&TUFOExporter::ExportFontInfo) && step(&TUFOExporter::ExportContents) &&
                   ExportGlyphs() && step(&TUFOExporter::ExportLib) &&
                   step(&TUFOExporter::ExportLayerContents) && step(&TUFOExporter::ExportFeatures);
    } catch (...) {
        RemoveFolderQuietly(work);
        throw;
    }
    if (!complete) {
        RemoveFolderQuietly(work);
        return false;
    }

    SyncWorkFolder(work);
    // The complete package replaces the old one: the old one is moved aside first, and put back when
    // the new one cannot take its place.
    std::error_code ec;
    std::string old;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
        old = MakeSiblingFolder(target, ".old-");
        if (old.empty() || ::rename(target.c_str(), old.c_str()) != 0) {
            const int error = errno;
            RemoveFolderQuietly(work);
            if (!old.empty()) {
                ::rmdir(old.c_str());
            }
            RaiseError(u"Can't replace the UFO package %s: %s", {fFolder, std::string(std::strerror(error))});
        }
    }
    if (::rename(work.c_str(), target.c_str()) != 0) {
        const int error = errno;
        if (!old.empty()) {
            ::rename(old.c_str(), target.c_str());
        }
        RemoveFolderQuietly(work);
        RaiseError(u"Can't move the UFO package into place at %s: %s",
                   {fFolder, std::string(std::strerror(error))});
    }
    RemoveFolderQuietly(old);
    return true;
}

void TUFOExporter::SyncWorkFolder(const std::string& aWork) {
    // The glyph files reach the disk before the package takes the old one's place: a few written anew
    // one by one, many together by syncing their file system. The property lists were synced as they
    // were written; the folders are synced for the names they list.
    constexpr size_t kFilesSyncedOneByOne = 64;
    if (fWrittenGlyphFiles.size() > kFilesSyncedOneByOne) {
        const int folderFd = ::open(aWork.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd >= 0) {
            ::syncfs(folderFd);
            ::close(folderFd);
        }
        return;
    }
    for (const std::string& file : fWrittenGlyphFiles) {
        const int fd = ::openat(fWorkGlyphsFd, file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    for (const std::string& folder : {aWork + "/glyphs", aWork}) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

void TUFOExporter::PrepareCopy(TFontContainer& aSource, TBaseLayer* aLayer) {
    TFontContainer& font = *fFontContainer;
    // What is needed of the caller's layer is taken while its font is copied; afterwards only the copy
    // is used.
    const bool byName = aLayer != nullptr && aLayer->IsMaster();
    const std::u16string masterName = byName ? aLayer->Name() : std::u16string();
    TVarTuple tuple;
    const bool atLocation = aLayer != nullptr && !byName && aLayer->Tuple() != nullptr;
    if (atLocation) {
        tuple.Assign(*aLayer->Tuple());
    }
    TFontMaster* master = nullptr;
    font.RunInsideUpdate(true, [&] {
        font.AssignQM14(aSource);
        if (font.FontMasters()->DefaultMaster() == nullptr) {
            font.ForceDefaultInstance();
        }
        if (byName) {
            if (!font.FontMasters()->FindByName(masterName, master)) {
                RaiseError(u"The font has no master named \"%s\" to export", {masterName});
            }
        } else if (atLocation) {
            master = font.FontMasters()->ForceMaster(tuple, false);
            if (master->Name().empty()) {
                master->SetNameFromCoordinates();
            }
        } else {
            master = font.FontMasters()->DefaultMaster();
        }
        DoProgress(u"Preparing glyph names", 20);
        font.ForceBasicUniqueGlyphNames();
        RenameAnchorClassesForUFO(*font.FeatureSet()->AnchorClasses());
    });
    fLayer = master;
    if (!fIncludeAll) {
        // Before the master becomes the default one, which gives every glyph a layer for it.
        font.RemoveGlyphsWithoutLayer(master);
        font.FeatureSet()->CleanUp();
    }
    font.RunInsideUpdate(true, [&] {
        font.ForceDefault(master);
        font.ForceSingleInstance();
    });
    fMetricsInstance = font.FontMasters()->MetricsNeeded(fLayer);
}

void TUFOExporter::PrepareGlyphFileNames() {
    DoProgress(u"Preparing glyph file names", 22);
    TFontContainer& font = *fFontContainer;
    fGlyphFilenames.Clear();
    std::set<std::u16string> taken;
    for (int32_t i = 0; i < font.Count(); ++i) {
        TGlyphContainer* glyph = font.Items(i);
        std::u16string baseName = UserNameToFileName(glyph->Name());
        if (taken.contains(FileNameKey(baseName))) {
            // Room for the counter within the file-name limit, a surrogate pair kept whole.
            size_t keep = std::min<size_t>(baseName.size(), 235);
            if (keep < baseName.size() && keep > 0 && baseName[keep - 1] >= 0xD800 &&
                baseName[keep - 1] <= 0xDBFF) {
                --keep;
            }
            const std::u16string stem = baseName.substr(0, keep);
            for (int64_t counter = 1;; ++counter) {
                baseName = Format(u"%s%.15d", {stem, counter});
                if (!taken.contains(FileNameKey(baseName))) {
                    break;
                }
            }
        }
        taken.insert(FileNameKey(baseName));
        fGlyphFilenames.AddObject(baseName, glyph);
    }
    // The order of the glyph names, by code units.
    fGlyphFilenames.CustomSort([](const TStringList& aList, int32_t a, int32_t b) {
        return static_cast<const TGlyphContainer*>(aList.Objects(a))
            ->Name()
            .compare(static_cast<const TGlyphContainer*>(aList.Objects(b))->Name());
    });
}

void TUFOExporter::ExportMetaInfo() {
    DoProgress(u"Exporting meta info", 24);
    TUFOFontInfoList list;
    list.AddPair(u"creator", std::u16string(kCreator));
    list.AddPair(u"formatVersion", int32_t{3});
    SaveDict(list, u"metainfo.plist");
}

namespace {

// ufoLib refuses bits the UFO fontinfo does not define: these masks keep the others.
constexpr uint32_t kOS2SelectionBits = 0x039E; // 1-4, 7-9 (0, 5 and 6 follow styleMapStyleName)
constexpr uint32_t kHeadFlagsBits = 0x7FFF;    // 0-14
constexpr uint32_t kOS2TypeBits = 0x030F;      // 0-3, 8, 9
constexpr uint32_t kGaspBehaviorBits = 0x000F; // 0-3

// The style-map family and style of the default instance: its legacy names where it keeps them.
void StyleMapNames(const TGlobalMetrics& aGlobal, const TVarInstance& aInstance, std::u16string& aFamily,
                   std::u16string& aStyle) {
    DerivedStyleMapNames(aGlobal, aInstance, aFamily, aStyle);
    const std::u16string legacyFamily = aInstance.fNameFontFamily.DefaultName();
    if (legacyFamily.empty()) {
        return;
    }
    aFamily = legacyFamily;
    const std::u16string style = aInstance.fNameFontSubfamily.DefaultName();
    if (style == u"Italic") {
        aStyle = u"italic";
    } else if (style == u"Bold") {
        aStyle = u"bold";
    } else if (style == u"Bold Italic") {
        aStyle = u"bold italic";
    } else {
        aStyle = u"regular";
    }
}

} // namespace

void TUFOExporter::ExportFontInfo() {
    DoProgress(u"Exporting font info", 26);
    TFontContainer& font = *fFontContainer;
    const TGlobalMetrics& gm = *font.GlobalMetrics();
    const TVarInstance& vi = *font.GetDefaultVarInstance();
    const TVariationMetrics& mv = *fMetricsInstance->Metrics();
    const TMetricsExtended& mx = *fMetricsInstance->MetricsEx();
    TUFOFontInfoList list;
    list.AddPair(TKeyFontInfo::kfi_familyName, gm.FontName().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_styleName, vi.fStyleName.DefaultName());
    std::u16string styleMapFamily;
    std::u16string styleMapStyle;
    StyleMapNames(gm, vi, styleMapFamily, styleMapStyle);
    list.AddPair(TKeyFontInfo::kfi_styleMapFamilyName, styleMapFamily);
    list.AddPair(TKeyFontInfo::kfi_styleMapStyleName, styleMapStyle);
    list.AddPair(TKeyFontInfo::kfi_versionMajor, int32_t{gm.fFontRevision.Major});
    // The minor version is read as thousandths (2.005 for 2 and 5), so it is written as such.
    list.AddPair(TKeyFontInfo::kfi_versionMinor, FixedRecThousandths(gm.fFontRevision));
    list.AddPair(TKeyFontInfo::kfi_copyright, gm.NameCopyright().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_trademark, gm.NameTrademark().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_unitsPerEm, gm.fUnitsPerEm);
    list.AddPair(TKeyFontInfo::kfi_descender, mv.f_hdsc);
    list.AddPair(TKeyFontInfo::kfi_xHeight, mv.f_xhgt);
    list.AddPair(TKeyFontInfo::kfi_capHeight, mv.f_cpht);
    list.AddPair(TKeyFontInfo::kfi_ascender, mv.f_hasc);
    list.AddPair(TKeyFontInfo::kfi_italicAngle, mx.fItalicAngle);
    list.AddPair(TKeyFontInfo::kfi_note, fLayer->Note());
    TGaspRanges gasp;
    gasp.Assign(*font.GaspRanges());
    for (TGaspRange* range : gasp) {
        range->RangeGaspBehavior &= kGaspBehaviorBits;
    }
    list.AddGaspRangeRecords(TKeyFontInfo::kfi_openTypeGaspRangeRecords, gasp, mv);
    list.AddDateTime(TKeyFontInfo::kfi_openTypeHeadCreated, LongDateTimeToDateTime(gm.fCreated));
    list.AddPair(TKeyFontInfo::kfi_openTypeHeadLowestRecPPEM, gm.fLowestRecPPEM);
    list.AddBitNumbers(TKeyFontInfo::kfi_openTypeHeadFlags,
                       static_cast<uint32_t>(gm.fFlags) & kHeadFlagsBits);
    list.AddPair(TKeyFontInfo::kfi_openTypeHheaAscender, mx.fAscender);
    list.AddPair(TKeyFontInfo::kfi_openTypeHheaDescender, mx.fDescender);
    list.AddPair(TKeyFontInfo::kfi_openTypeHheaLineGap, mx.fLineGap);
    list.AddPair(TKeyFontInfo::kfi_openTypeHheaCaretSlopeRise, mv.f_hcrs);
    list.AddPair(TKeyFontInfo::kfi_openTypeHheaCaretSlopeRun, mv.f_hcrn);
    list.AddPair(TKeyFontInfo::kfi_openTypeHheaCaretOffset, mv.f_hcof);
    list.AddPair(TKeyFontInfo::kfi_openTypeNameDesigner, gm.NameDesigner().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameDesignerURL, gm.NameDesignerURL().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameManufacturer, gm.NameVendor().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameManufacturerURL, gm.NameVendorURL().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameLicense, gm.NameLicense().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameLicenseURL, gm.NameLicenseURL().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameVersion, vi.fNameVersion.DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameUniqueID, vi.fNameUniqueFontID.DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameDescription, gm.NameDescription().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNamePreferredFamilyName, gm.FontName().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNamePreferredSubfamilyName, vi.fStyleName.DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameCompatibleFullName, vi.fNameCompatibleFull.DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameSampleText, gm.NameSample().DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameWWSFamilyName, vi.fNameWWSFamily.DefaultName());
    list.AddPair(TKeyFontInfo::kfi_openTypeNameWWSSubfamilyName, vi.fNameWWSSubfamily.DefaultName());
    list.AddNameRecords(TKeyFontInfo::kfi_openTypeNameRecords, font);
    if (vi.fWidthClass >= 1 && vi.fWidthClass <= 9) {
        list.AddPair(TKeyFontInfo::kfi_openTypeOS2WidthClass, vi.fWidthClass);
    }
    if (vi.fWeightClass >= 0) {
        list.AddPair(TKeyFontInfo::kfi_openTypeOS2WeightClass, vi.fWeightClass);
    }
    list.AddBitNumbers(TKeyFontInfo::kfi_openTypeOS2Selection, vi.fSelection & kOS2SelectionBits);
    const std::u16string vendor = TagToString(gm.fVendID);
    if (std::all_of(vendor.begin(), vendor.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F; })) {
        list.AddPair(TKeyFontInfo::kfi_openTypeOS2VendorID, vendor);
    }
    list.AddPanose(TKeyFontInfo::kfi_openTypeOS2Panose, vi.fPanose);
    const int16_t familyClass = static_cast<int16_t>(vi.fFamilyClass);
    if (familyClass / 256 >= 0 && familyClass / 256 <= 14 && familyClass % 256 >= 0 &&
        familyClass % 256 <= 15) {
        list.AddFamilyClass(TKeyFontInfo::kfi_openTypeOS2FamilyClass, familyClass);
    }
    list.AddUnicodeRanges(TKeyFontInfo::kfi_openTypeOS2UnicodeRanges, gm);
    list.AddCodePageRanges(TKeyFontInfo::kfi_openTypeOS2CodePageRanges, gm);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2TypoAscender, mv.f_hasc);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2TypoDescender, mv.f_hdsc);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2TypoLineGap, mv.f_hlgp);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2WinAscent, mv.f_hcla);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2WinDescent, -mv.f_hcld);
    list.AddBitNumbers(TKeyFontInfo::kfi_openTypeOS2Type,
                       static_cast<uint32_t>(gm.fFontEmbedding) & kOS2TypeBits);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2SubscriptXSize, mv.f_sbxs);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2SubscriptYSize, mv.f_sbys);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2SubscriptXOffset, mv.f_sbxo);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2SubscriptYOffset, mv.f_sbyo);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2SuperscriptXSize, mv.f_spxs);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2SuperscriptYSize, mv.f_spys);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2SuperscriptXOffset, mv.f_spxo);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2SuperscriptYOffset, mv.f_spyo);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2StrikeoutSize, mv.f_strs);
    list.AddPair(TKeyFontInfo::kfi_openTypeOS2StrikeoutPosition, mv.f_stro);
    if (font.IncludesVertical()) {
        list.AddPair(TKeyFontInfo::kfi_openTypeVheaVertTypoAscender, mv.f_vasc);
        list.AddPair(TKeyFontInfo::kfi_openTypeVheaVertTypoDescender, mv.f_vdsc);
        list.AddPair(TKeyFontInfo::kfi_openTypeVheaVertTypoLineGap, mv.f_vlgp);
        list.AddPair(TKeyFontInfo::kfi_openTypeVheaCaretSlopeRise, mv.f_vcrs);
        list.AddPair(TKeyFontInfo::kfi_openTypeVheaCaretSlopeRun, mv.f_vcrn);
        list.AddPair(TKeyFontInfo::kfi_openTypeVheaCaretOffset, mv.f_vcof);
    }
    list.AddPair(TKeyFontInfo::kfi_postscriptFontName, vi.fNamePostScript.DefaultName());
    list.AddPair(TKeyFontInfo::kfi_postscriptUnderlineThickness, mv.f_unds);
    list.AddPair(TKeyFontInfo::kfi_postscriptUnderlinePosition, mv.f_undo);
    SaveDict(list, u"fontinfo.plist");
}

void TUFOExporter::ExportContents() {
    DoProgress(u"Exporting glyph contents", 28);
    TStringList body;
    body.Add(u"<dict>");
    for (int32_t i = 0; i < fGlyphFilenames.Count(); ++i) {
        const auto* glyph = static_cast<const TGlyphContainer*>(fGlyphFilenames.Objects(i));
        body.Add(Format(u"  <key>%s</key>", {EscapeXml(glyph->Name())}));
        body.Add(Format(u"  <string>%s.glif</string>", {EscapeXml(fGlyphFilenames[i])}));
    }
    body.Add(u"</dict>");
    TStringList lines;
    AddPlistFrame(lines, body);
    SaveLines(lines, u"glyphs/contents.plist");
}

bool TUFOExporter::ExportGlyphs() {
    if (Aborted()) {
        return false;
    }
    DoProgress(u"Exporting glyph outlines", 35);
    const int32_t count = fGlyphFilenames.Count();
    for (int32_t i = 0; i < count; ++i) {
        if (Aborted()) {
            return false;
        }
        DoSubProgress(35, 85, i, count);
        ExportGlyph(*static_cast<TGlyphContainer*>(fGlyphFilenames.Objects(i)), fGlyphFilenames[i]);
    }
    return true;
}

void TUFOExporter::ExportGlyph(TGlyphContainer& aGlyph, const std::u16string& aBaseName) {
    TFontContainer& font = *fFontContainer;
    const std::unique_ptr<TLayerInstance> instance = aGlyph.Layers()->InstanceNeededEx(fLayer);
    TGlyphLayerNew* layer = instance != nullptr ? instance->Layer() : nullptr;
    TStringList lines;
    lines.Add(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    lines.Add(Format(u"<glyph name=\"%s\" format=\"2\">", {EscapeXml(aGlyph.Name())}));
    if (layer != nullptr) {
        std::u16string advance = Format(u"width=\"%d\"", {layer->Metrics()->IntValueAW()});
        if (font.IncludesVertical() && layer->Metrics()->IntValueAH() != 0) {
            advance += Format(u" height=\"%d\"", {layer->Metrics()->IntValueAH()});
        }
        lines.Add(Format(u"  <advance %s/>", {advance}));
    }
    const TCharacterSelection& codepoints = aGlyph.Codepoints();
    for (int32_t i = 0; i < codepoints.Count(); ++i) {
        lines.Add(Format(u"  <unicode hex=\"%.4x\"/>", {codepoints.Items(i)}));
    }

    TVarAnchorSetList* sets = nullptr;
    if (font.FeatureSet()->Anchors()->FindByGlyph(&aGlyph, sets) && sets != nullptr) {
        const bool ligature = aGlyph.OTTypeUsed() == TGlyphOpenTypeType::gotLigature;
        for (const TVarAnchorSet* set : *sets) {
            if (set->AnchorClass() == nullptr) {
                continue;
            }
            const bool ligatureSide = ligature && !set->Mark() && !set->AnchorClass()->IsCursive();
            const std::unique_ptr<TVarAnchorLayerInstance> anchors =
                set->AnchorsLayers()->InstanceNeededEx(fLayer);
            TOTGPOSAnchorList* list = anchors != nullptr ? anchors->Anchors() : nullptr;
            if (list == nullptr) {
                continue;
            }
            const int32_t used = set->UsedAnchorCount();
            for (int32_t k = 0; k < used; ++k) {
                TOTGPOSAnchor* anchor = nullptr;
                if (!list->ValidAnchor(k, anchor)) {
                    continue;
                }
                lines.Add(Format(
                    u"  <anchor x=\"%d\" y=\"%d\" name=\"%s\"/>",
                    {anchor->fXCoord, anchor->fYCoord, EscapeXml(UFOAnchorName(*set, ligatureSide, k))}));
            }
        }
    }

    if (layer != nullptr && layer->Outline()->Elements().Count() > 0) {
        lines.Add(u"  <outline>");
        for (const TOutlineElement* element : layer->Outline()->Elements()) {
            element->ExportToUFO(lines);
        }
        lines.Add(u"  </outline>");
    }

    TAlphaColor color = 0;
    bool hasColor = false;
    if (layer != nullptr && layer->TagObject()->Available()) {
        color = layer->TagObject()->TagColor();
        hasColor = true;
    } else if (aGlyph.TagObject()->Available()) {
        color = aGlyph.TagObject()->TagColor();
        hasColor = true;
    }
    const double origin = layer != nullptr ? layer->Metrics()->VerticalOffset() : 0;
    const bool hasOrigin = font.IncludesVertical() && std::fabs(origin) > 1e-4;
    if (hasColor || hasOrigin) {
        lines.Add(u"  <lib>");
        lines.Add(u"    <dict>");
        if (hasColor) {
            uint8_t red = 0;
            uint8_t green = 0;
            uint8_t blue = 0;
            uint8_t alpha = 0;
            SplitArgb(color, red, green, blue, alpha);
            lines.Add(u"      <key>public.markColor</key>");
            lines.Add(Format(u"      <string>%g,%g,%g,%g</string>",
                             {red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0},
                             InvariantFormatSettings()));
        }
        if (hasOrigin) {
            lines.Add(u"      <key>public.verticalOrigin</key>");
            const double rounded = std::nearbyint(origin);
            if (std::fabs(origin - rounded) < 1e-7) {
                lines.Add(Format(u"      <integer>%d</integer>", {static_cast<int32_t>(rounded)}));
            } else {
                lines.Add(Format(u"      <real>%g</real>", {origin}, InvariantFormatSettings()));
            }
        }
        lines.Add(u"    </dict>");
        lines.Add(u"  </lib>");
    }
    lines.Add(u"</glyph>");
    SaveGlyphFile(lines, aBaseName + u".glif");
}

void TUFOExporter::ExportLib() {
    DoProgress(u"Exporting lib", 85);
    TUFOFontInfoList list;
    list.AddGlyphOrder(*fFontContainer);
    list.AddMeta(*fFontContainer);
    list.AddSkipExportGlyphs(*fFontContainer);
    list.AddUnicodeVariationSequences(*fFontContainer);
    SaveDict(list, u"lib.plist");
}

void TUFOExporter::ExportLayerContents() {
    DoProgress(u"Exporting layer contents", 89);
    TStringList body;
    body.Add(u"<array>");
    body.Add(u"  <array>");
    body.Add(u"    <string>public.default</string>");
    body.Add(u"    <string>glyphs</string>");
    body.Add(u"  </array>");
    body.Add(u"</array>");
    TStringList lines;
    AddPlistFrame(lines, body);
    SaveLines(lines, u"layercontents.plist");
}

void TUFOExporter::ExportFeatures() {
    DoProgress(u"Exporting OpenType features", 90);
    TFontContainer& font = *fFontContainer;
    TOpenTypeFeatureSet& featureSet = *font.FeatureSet();
    featureSet.CleanUp();
    TOpenTypeDecompiler decompiler;
    const std::u16string text =
        decompiler.DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &featureSet, font.DisplayName(),
                                       font.GlobalMetrics()->NameCopyright().DefaultName());
    TStringList written;
    written.SetText(text);
    TStringList lines;
    for (int32_t i = 0; i < written.Count(); ++i) {
        std::u16string line = written[i];
        // The package holds one master and no variable values: the other masters' named locations
        // mean nothing in it, and feature-file compilers of UFO builds refuse them.
        if (line.starts_with(u"locationDef ")) {
            continue;
        }
        if (WithoutNullMarkAnchors(line)) {
            lines.Add(line);
        }
    }
    SaveLines(lines, u"features.fea");
    ExportGroupsAndKerning();
}

void TUFOExporter::ExportGroupsAndKerning() {
    TOpenTypeFeatureSet& featureSet = *fFontContainer->FeatureSet();
    TGPOSPairLookup* kerning = nullptr;
    int32_t pairLookups = 0;
    for (TAbstractFeatureSetLookup* lookup : *featureSet.Lookups()) {
        if (auto* pairLookup = dynamic_cast<TGPOSPairLookup*>(lookup)) {
            kerning = pairLookup;
            ++pairLookups;
        }
    }
    if (pairLookups != 1) {
        return;
    }
    std::vector<TGPOSPairLookupSub*> subTables;
    for (TAbstractFeatureSetLookupSub* subTable : kerning->SubTables()) {
        auto* pairs = dynamic_cast<TGPOSPairLookupSub*>(subTable);
        if (pairs == nullptr) {
            return;
        }
        const TValueFormats left = pairs->GetValueFormatsLeft();
        if ((left != TValueFormats{TValueFormat::vfXAdvance} && left != TValueFormats()) ||
            pairs->GetValueFormatsRight() != TValueFormats()) {
            return;
        }
        subTables.push_back(pairs);
    }

    // The sides in order of first appearance; a class of one glyph is written as that glyph's name.
    std::vector<TKerningSide> firsts;
    std::vector<TKerningSide> seconds;
    std::u16string conflict;
    const auto sideOf = [&conflict](std::vector<TKerningSide>& aSides, const TGlyphClass* aClass,
                                    bool aFirst) -> int32_t {
        TKerningSide side;
        side.Class = aClass;
        TGlyphContainer* glyph = nullptr;
        if (aClass->GlyphCount() == 1 && aClass->TryGetPrimaryGlyph(glyph)) {
            side.Name = glyph->Name();
        } else {
            side.Name = GroupName(aClass->Name(), aFirst);
            side.IsGroup = true;
        }
        for (size_t i = 0; i < aSides.size(); ++i) {
            if (aSides[i].Name == side.Name && aSides[i].IsGroup == side.IsGroup) {
                if (side.IsGroup && aSides[i].Class != aClass && !aSides[i].Class->Matches(aClass)) {
                    conflict = side.Name;
                }
                return static_cast<int32_t>(i);
            }
        }
        aSides.push_back(std::move(side));
        return static_cast<int32_t>(aSides.size()) - 1;
    };
    struct TKerningPair {
        int32_t First;
        int32_t Second;
        int32_t Value;
    };
    std::vector<TKerningPair> pairs;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (TGPOSPairLookupSub* subTable : subTables) {
        for (const TGPOSPair* pair : subTable->Items()) {
            if (pair->ClassFirst() == nullptr || pair->ClassSecond() == nullptr || pair->IsInvalid()) {
                continue;
            }
            const int32_t first = sideOf(firsts, pair->ClassFirst(), true);
            const int32_t second = sideOf(seconds, pair->ClassSecond(), false);
            // The first pair of two sides is the one that applies, as in the lookup.
            if (!seen.insert({first, second}).second) {
                continue;
            }
            const TGPOSValueLayerMasterPrimary* value = pair->fLayersFirst->DefaultMaster();
            pairs.push_back({first, second, value != nullptr ? value->Value()->fXAdvance.Get() : 0});
        }
    }

    // A glyph may belong to one first-side and one second-side group only; kerning that needs more
    // stays in features.fea alone.
    if (!conflict.empty()) {
        TWarningCollector::AddFmt(u"UFO export: two different kerning classes are both named %s; the kerning "
                                  u"is written to features.fea only",
                                  {conflict});
        return;
    }
    for (const std::vector<TKerningSide>* sides : {&firsts, &seconds}) {
        std::set<const TGlyphContainer*> grouped;
        for (const TKerningSide& side : *sides) {
            if (!side.IsGroup) {
                continue;
            }
            for (const TGlyphContainer* glyph : side.Class->Glyphs()) {
                if (!grouped.insert(glyph).second) {
                    TWarningCollector::AddFmt(
                        u"UFO export: the glyph %s is in two kerning groups of one side "
                        u"(%s); the kerning is written to features.fea only",
                        {glyph->Name(), side.Name});
                    return;
                }
            }
        }
    }

    TStringList groups;
    groups.Add(u"<dict>");
    for (const std::vector<TKerningSide>* sides : {&firsts, &seconds}) {
        for (const TKerningSide& side : *sides) {
            if (!side.IsGroup) {
                continue;
            }
            groups.Add(Format(u"  <key>%s</key>", {EscapeXml(side.Name)}));
            groups.Add(u"  <array>");
            for (const TGlyphContainer* glyph : side.Class->Glyphs()) {
                groups.Add(Format(u"    <string>%s</string>", {EscapeXml(glyph->Name())}));
            }
            groups.Add(u"  </array>");
        }
    }
    groups.Add(u"</dict>");

    TStringList kerningLines;
    kerningLines.Add(u"<dict>");
    for (size_t first = 0; first < firsts.size(); ++first) {
        kerningLines.Add(Format(u"  <key>%s</key>", {EscapeXml(firsts[first].Name)}));
        kerningLines.Add(u"  <dict>");
        for (const TKerningPair& pair : pairs) {
            if (pair.First == static_cast<int32_t>(first)) {
                kerningLines.Add(Format(u"    <key>%s</key>", {EscapeXml(seconds[pair.Second].Name)}));
                kerningLines.Add(Format(u"    <integer>%d</integer>", {pair.Value}));
            }
        }
        kerningLines.Add(u"  </dict>");
    }
    kerningLines.Add(u"</dict>");

    TStringList lines;
    AddPlistFrame(lines, groups);
    SaveLines(lines, u"groups.plist");
    lines.Clear();
    AddPlistFrame(lines, kerningLines);
    SaveLines(lines, u"kerning.plist");
}

} // namespace qm
