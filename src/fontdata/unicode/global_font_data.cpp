/*
 * Builds, fills and frees the shared Unicode, glyph-name, vendor and code-page data behind the
 * global pointers. The constructor creates the list objects, so the pointers can be used before
 * any file is read; InitFontData then fills them in a fixed order, because some steps work on what
 * earlier ones loaded. FindDataFile locates the files for loading, and for saving the preview
 * texts too. The destructor deletes the lists and sets their pointers back to nullptr.
 */
#include "fontdata/unicode/global_font_data.h"

#include "fontdata/names/derived_glyph_names.h"
#include "rtl/strings.h"

#include "fontdata/names/font_vendors.h"
#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/unicode/joining_types.h"
#include "fontdata/unicode/mirroring_pairs.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "fontdata/unicode/unicode_names.h"
#include "fontdata/unicode/unicode_planes.h"
#include "foundation/inline_resource_group.h"
#include "foundation/stream_helpers.h"
#include "foundation/system_utils.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/unicode_scripts.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <sys/stat.h>

#include <utility>

namespace qm {

TdmGlobalNon* dmGlobalNon = nullptr;
TztcResourceGroupInline* GlobalCodePageResources = nullptr;
TUnicodeOMPL* GlobalMirroringPairs = nullptr;
TUnicodeArabicShapingEntries* GlobalArabicShapingEntries = nullptr;
TUnicodeScripts* GlobalUnicodeScripts = nullptr;

namespace {

constexpr char16_t kUnicodeDataFolder[] = u"Unicode";
// The program's data files lie in this sub-folder of its resources folder.
constexpr char16_t kProgramDataFolder[] = u"data";
constexpr char16_t kPreviewTextFile[] = u"preview.txt";
// The code-page tables lie in this sub-folder, one file per code page.
constexpr char16_t kCodePageFolder[] = u"codepages";
constexpr const char16_t* kCodePageTables[] = {
    u"MCROMAN",  u"MSWC437",  u"MSWC708",  u"MSWC737",  u"MSWC775",  u"MSWC850",  u"MSWC852",
    u"MSWC855",  u"MSWC857",  u"MSWC860",  u"MSWC861",  u"MSWC862",  u"MSWC863",  u"MSWC864",
    u"MSWC865",  u"MSWC866",  u"MSWC869",  u"MSWC874",  u"MSWC932",  u"MSWC936",  u"MSWC949",
    u"MSWC950",  u"MSWC1250", u"MSWC1251", u"MSWC1252", u"MSWC1253", u"MSWC1254", u"MSWC1255",
    u"MSWC1256", u"MSWC1257", u"MSWC1258", u"MSWC1361", u"OEM"};

// An empty part adds no separator, so a file without a sub-folder lies directly in its folder:
// "/a" joined with "" stays "/a", and with "x.dat" it becomes "/a/x.dat". A folder that already
// ends in a slash gets no second one.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty()) {
        return name;
    }
    if (name.empty()) {
        return folder;
    }
    return folder.back() == u'/' ? folder + name : folder + u'/' + name;
}

// stat follows symbolic links, so a link to a regular file counts, while a folder or device of
// that name does not and the search goes on.
bool IsExistingFile(const std::u16string& path) {
    struct stat info {};
    return !path.empty() && ::stat(Utf16ToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// One step of start-up: an error inside it costs only its own data.
template <typename Step> void RunStartupStep(Step&& step) {
    // Nothing is rolled back: what the step stored before it threw stays in the list, and the next
    // step runs as usual.
    try {
        step();
    } catch (...) {
    }
}

void LoadBuiltinMirroringPairs(std::span<const uint8_t> bytes, TUnicodeOMPL& pairs) {
    TBytesStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    pairs.LoadFromStream(stream);
}

// Takes the pointer by reference so that the global itself becomes nullptr, not a copy of it.
template <typename T> void FreeGlobalData(T*& global) {
    delete global;
    global = nullptr;
}

} // namespace

TdmGlobalNon::TdmGlobalNon() : TdmGlobalNon(std::vector<std::u16string>()) {
    // Set after the delegated constructor has finished, which is early enough because construction
    // searches for no file.
    fSystemFolders = true;
}

TdmGlobalNon::TdmGlobalNon(std::vector<std::u16string> searchFolders)
    : fSearchFolders(std::move(searchFolders)), fCodepages(std::make_unique<TztcResourceGroupInline>()),
      fPreviewText(std::make_unique<TStringList>()),
      fFeatureTags(std::make_unique<TOpenTypeFeatureTagRecList>()) {
    // Only borrowed: fCodepages owns the tables, whereas the lists created below are owned through
    // their global pointers and deleted by the destructor.
    GlobalCodePageResources = fCodepages.get();
    GlobalMirroringPairs = new TUnicodeOMPL();
    GlobalArabicShapingEntries = new TUnicodeArabicShapingEntries();
    GlobalUnicodeScripts = new TUnicodeScripts();
    GlobalUnicodeNames = new TUnicodeNames();
    GlobalUnicodeBlocks = new TUnicodeBlocks();
    GlobalUnicodePlanes = new TUnicodePlanes();
    GlobalFontVendors = new TFontVendors();
    GlobalAdobeGlyphList = new TGlyphNames();
    GlobalLegacyGlyphNames = new TLegacyGlyphNameList();
    GlobalGlyphNames = new TGlyphNames();
    if (dmGlobalNon == nullptr) {
        dmGlobalNon = this;
    }
}

TdmGlobalNon::~TdmGlobalNon() {
    // The lists are deleted in the reverse order of their creation, so the planes go before the
    // blocks they were filled from.
    FreeGlobalData(GlobalGlyphNames);
    FreeGlobalData(GlobalLegacyGlyphNames);
    FreeGlobalData(GlobalAdobeGlyphList);
    FreeGlobalData(GlobalFontVendors);
    FreeGlobalData(GlobalUnicodePlanes);
    FreeGlobalData(GlobalUnicodeBlocks);
    FreeGlobalData(GlobalUnicodeNames);
    FreeGlobalData(GlobalUnicodeScripts);
    FreeGlobalData(GlobalArabicShapingEntries);
    FreeGlobalData(GlobalMirroringPairs);
    fFeatureTags.reset();
    fPreviewText.reset();
    // The code-page tables go with the module; a reader must not keep a pointer to them.
    if (GlobalCodePageResources == fCodepages.get()) {
        GlobalCodePageResources = nullptr;
    }
    fCodepages.reset();
    if (dmGlobalNon == this) {
        dmGlobalNon = nullptr;
    }
}

// path also serves as the working variable for each candidate, so its former value is lost even
// when nothing is found. With the search folders "/u" and "/p", "Blocks.txt" in "Unicode" is tried
// as "/u/Unicode/Blocks.txt", then as "/p/Unicode/Blocks.txt".
bool TdmGlobalNon::FindDataFile(const std::u16string& subFolder, const std::u16string& fileName,
                                std::u16string& path) const {
    if (fSystemFolders) {
        const std::u16string settings = TSystemUtils::GetSettingsFolder();
        // Without this test JoinPath would drop the empty folder and yield a relative path, which
        // would be looked up in the current working directory.
        if (!settings.empty()) {
            path = JoinPath(JoinPath(settings, subFolder), fileName);
            if (IsExistingFile(path)) {
                return true;
            }
        }
        // Here the sub-folder is placed below "data", which the settings folder does not have:
        // "Unicode" becomes "data/Unicode". The path returned must still pass the regular-file
        // test.
        if (TSystemUtils::GetBestSourceDataPath(JoinPath(kProgramDataFolder, subFolder), fileName, path) &&
            IsExistingFile(path)) {
            return true;
        }
    } else {
        for (const std::u16string& folder : fSearchFolders) {
            path = JoinPath(JoinPath(folder, subFolder), fileName);
            if (IsExistingFile(path)) {
                return true;
            }
        }
    }
    path.clear();
    return false;
}

void TdmGlobalNon::InitFontData() {
    // Shared by the steps below; each one reads it only after its own FindDataFile call has
    // succeeded.
    std::u16string path;
    RunStartupStep([&] {
        if (FindDataFile(u"", kPreviewTextFile, path)) {
            LoadStringListUTF8(*fPreviewText, path);
        }
    });
    RunStartupStep([&] { LoadCodePageTables(); });
    RunStartupStep([&] { LoadBuiltinMirroringPairs(kBuiltinMirroringPairs, *GlobalMirroringPairs); });
    RunStartupStep([&] {
        if (FindDataFile(kUnicodeDataFolder, u"ArabicShaping.txt", path)) {
            GlobalArabicShapingEntries->LoadFromFile(path);
        }
    });
    RunStartupStep([&] {
        if (FindDataFile(kUnicodeDataFolder, u"Scripts.txt", path)) {
            GlobalUnicodeScripts->LoadFromFile(path);
        }
    });
    RunStartupStep([&] {
        if (FindDataFile(kUnicodeDataFolder, u"UnicodeData.txt", path)) {
            GlobalUnicodeNames->LoadFromFile(path);
        }
    });
    // Has to follow the UnicodeData.txt step, since the block sizes are calculated from the
    // character names. The planes are built last, from the finished blocks; without Blocks.txt
    // both calculations are left out.
    RunStartupStep([&] {
        if (FindDataFile(kUnicodeDataFolder, u"Blocks.txt", path)) {
            GlobalUnicodeBlocks->LoadFromFile(path);
            GlobalUnicodeBlocks->CalculateBlockSizes(*GlobalUnicodeNames);
            GlobalUnicodePlanes->FromBlocks(*GlobalUnicodeBlocks);
        }
    });
    // The built-in vendors are used only when no file is found. A file that is found but throws
    // while loading ends the step, and the built-in copy is not loaded in its place. The two
    // glyph-name steps below work the same way.
    RunStartupStep([&] {
        if (FindDataFile(u"", u"vendor.dat", path)) {
            GlobalFontVendors->LoadFromFile(path);
        } else {
            LoadBuiltinFontVendors(*GlobalFontVendors);
        }
    });
    RunStartupStep([&] {
        if (FindDataFile(u"", u"glyphlist.dat", path)) {
            GlobalAdobeGlyphList->LoadFromFile(path);
        } else {
            LoadBuiltinAdobeGlyphList(*GlobalAdobeGlyphList);
        }
    });
    RunStartupStep([&] {
        if (FindDataFile(u"", u"glyphnameslegacy.dat", path)) {
            GlobalLegacyGlyphNames->LoadFromFile(path);
        } else {
            LoadBuiltinLegacyGlyphNames(*GlobalLegacyGlyphNames);
        }
    });
    // Not guarded: a failure here is a fault of the program, not of a data file.
    AddDerivedGlyphNames();
    // Runs after the derived names are added, so that the file is applied on top of them.
    RunStartupStep([&] {
        if (FindDataFile(u"", u"glyphnamesnew.dat", path)) {
            GlobalGlyphNames->OverrideFromFile(path);
        }
    });
    // Sorting comes last, when no further step adds or changes names.
    RunStartupStep([&] { GlobalGlyphNames->SortByCodepoint(); });
    // The Adobe list stays in file order: its look-ups answer the first entry of the file.
}

void TdmGlobalNon::LoadCodePageTables() {
    std::vector<TztcResourceGroupEntry> entries;
    std::u16string path;
    for (const char16_t* table : kCodePageTables) {
        const std::u16string fileName = std::u16string(table) + u".dat";
        // A code page without a file is simply left out, so the group may hold fewer entries than
        // kCodePageTables has names.
        if (!FindDataFile(kCodePageFolder, fileName, path)) {
            continue;
        }
        TMemoryStream file;
        file.LoadFromFile(path);
        const auto* bytes = static_cast<const uint8_t*>(file.Memory());
        // The bytes are copied because the stream holding them ends with this pass of the loop,
        // while the group is built only after the last one.
        entries.push_back(
            TztcResourceGroupEntry{fileName, u"", std::vector<uint8_t>(bytes, bytes + file.Size())});
    }
    // When no table was found the resource is left as it is. Otherwise the group is written
    // straight into the resource's memory stream, and Changed is called once the stream is
    // complete.
    if (!entries.empty()) {
        ZtcBuildResourceGroup(fCodepages->Resource().MemoryStream(), entries);
        fCodepages->Resource().Changed();
    }
}

// Goes through the characters read from UnicodeData.txt, so it adds nothing when that list is
// empty. A character whose derived name is empty gets no entry.
void TdmGlobalNon::AddDerivedGlyphNames() {
    for (int32_t i = 0; i < GlobalUnicodeNames->Count(); ++i) {
        const TUnicodeMapping& mapping = GlobalUnicodeNames->Items(i);
        const std::u16string name = DerivedGlyphName(mapping);
        if (!name.empty()) {
            GlobalGlyphNames->AddName(mapping.UnicodeValue, name, false);
        }
    }
}

// Passes on the script list, which is why InitFontData loads Scripts.txt before it adds the
// derived names.
std::u16string TdmGlobalNon::DerivedGlyphName(const TUnicodeMapping& mapping) {
    return PreferredGlyphName(mapping, GlobalUnicodeScripts);
}

void TdmGlobalNon::SaveSettings() {
    try {
        std::u16string path;
        // The file is searched for anew, not remembered from start-up, so the texts go to
        // whichever copy comes first in the search order at the time of saving.
        if (FindDataFile(u"", kPreviewTextFile, path)) {
            SaveStringListUTF8(*fPreviewText, path);
        }
    } catch (...) {
    }
}

} // namespace qm
