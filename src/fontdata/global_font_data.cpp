/*
 * Owns the program-wide Unicode, glyph-name and vendor tables, and fills them at start-up from
 * data files or built-in data. The constructor creates the tables and publishes them through
 * global pointers, InitFontData then loads them, and the destructor deletes them and sets the
 * pointers to null. Code that uses the globals therefore depends on a living TdmGlobalNon, and
 * sees loaded data only after InitFontData. The loading order matters, because block sizes and
 * derived glyph names are computed from tables loaded earlier.
 */
#include "fontdata/global_font_data.h"

#include "fontdata/derived_glyph_names.h"
#include "rtl/strings.h"

#include "fontdata/glyph_name_lists.h"
#include "fontdata/font_vendors.h"
#include "fontdata/joining_types.h"
#include "fontdata/mirroring_pairs.h"
#include "fontdata/unicode_blocks.h"
#include "fontdata/unicode_names.h"
#include "fontdata/unicode_planes.h"
#include "foundation/stream_helpers.h"
#include "foundation/system_utils.h"
#include "foundation/inline_resource_group.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/unicode_scripts.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <sys/stat.h>

#include <utility>

namespace qm {

// Set by an object that finds it null and cleared only by that same object.
TdmGlobalNon* dmGlobalNon = nullptr;
// Borrowed from the module's fCodepages, so it must not be deleted through this pointer.
TztcResourceGroupInline* GlobalCodePageResources = nullptr;
TUnicodeOMPL* GlobalMirroringPairs = nullptr;
TUnicodeArabicShapingEntries* GlobalArabicShapingEntries = nullptr;
TUnicodeScripts* GlobalUnicodeScripts = nullptr;

namespace {

constexpr char16_t kGdmUnicodeFolder[] = u"Unicode";
// The program's data files lie in this sub-folder of its resources folder.
constexpr char16_t kGdmProgramDataFolder[] = u"data";
constexpr char16_t kGdmPreviewFile[] = u"preview.txt";

// An empty part adds no separator, so callers can pass an empty sub-folder and still get a usable
// path.
std::u16string GdmJoin(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty()) {
        return name;
    }
    if (name.empty()) {
        return folder;
    }
    return folder.back() == u'/' ? folder + name : folder + u'/' + name;
}

// Directories and other special files do not count, even when the name exists.
bool GdmIsFile(const std::u16string& path) {
    struct stat info {};
    return !path.empty() && ::stat(Utf16ToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// One step of start-up: an error inside it costs only its own data.
template <typename Step> void GdmGuarded(Step&& step) {
    // Nothing is rolled back: what a step changed before it threw stays as it is.
    try {
        step();
    } catch (...) {
    }
}

void GdmLoadBuiltin(std::span<const uint8_t> bytes, TUnicodeOMPL& pairs) {
    // The stream gets its own copy of the bytes, and the pairs go through the table's normal
    // stream loader.
    TBytesStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    pairs.LoadFromStream(stream);
}

// Takes the pointer by reference so that the global itself becomes null and not just a copy of it.
template <typename T> void GdmFree(T*& global) {
    delete global;
    global = nullptr;
}

} // namespace

TdmGlobalNon::TdmGlobalNon() : TdmGlobalNon(std::vector<std::u16string>()) {
    // The delegated constructor has received an empty folder list; this flag makes FindDataFile
    // use the settings and program folders instead.
    fSystemFolders = true;
}

// No data file is looked up here; that is left to InitFontData.
TdmGlobalNon::TdmGlobalNon(std::vector<std::u16string> searchFolders)
    : fSearchFolders(std::move(searchFolders)), fCodepages(std::make_unique<TztcResourceGroupInline>()),
      fPreviewText(std::make_unique<TStringList>()),
      fFeatureTags(std::make_unique<TOpenTypeFeatureTagRecList>()) {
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
    GdmFree(GlobalGlyphNames);
    GdmFree(GlobalLegacyGlyphNames);
    GdmFree(GlobalAdobeGlyphList);
    GdmFree(GlobalFontVendors);
    GdmFree(GlobalUnicodePlanes);
    GdmFree(GlobalUnicodeBlocks);
    GdmFree(GlobalUnicodeNames);
    GdmFree(GlobalUnicodeScripts);
    GdmFree(GlobalArabicShapingEntries);
    GdmFree(GlobalMirroringPairs);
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

// On success path names an existing regular file; on failure it is empty. Earlier folders win over
// later ones.
bool TdmGlobalNon::FindDataFile(const std::u16string& subFolder, const std::u16string& fileName,
                                std::u16string& path) const {
    if (fSystemFolders) {
        const std::u16string settings = TSystemUtils::GetSettingsFolder();
        if (!settings.empty()) {
            // The settings folder is tried first, so a file placed there replaces the one among
            // the program's data.
            path = GdmJoin(GdmJoin(settings, subFolder), fileName);
            if (GdmIsFile(path)) {
                return true;
            }
        }
        // The path that comes back is tested again, because only a regular file counts as found.
        if (TSystemUtils::GetBestSourceDataPath(GdmJoin(kGdmProgramDataFolder, subFolder), fileName, path) &&
            GdmIsFile(path)) {
            return true;
        }
    } else {
        for (const std::u16string& folder : fSearchFolders) {
            path = GdmJoin(GdmJoin(folder, subFolder), fileName);
            if (GdmIsFile(path)) {
                return true;
            }
        }
    }
    // The failed attempts above have written candidates into path, so it must be emptied.
    path.clear();
    return false;
}

// All steps share path, and each calls FindDataFile anew before using it. A file that is not found
// is no error: the step does nothing or takes built-in data.
void TdmGlobalNon::InitFontData() {
    std::u16string path;
    GdmGuarded([&] {
        if (FindDataFile(u"", kGdmPreviewFile, path)) {
            LoadStringListUTF8(*fPreviewText, path);
        }
    });
    GdmGuarded([&] { GdmLoadBuiltin(kBuiltinMirroringPairs, *GlobalMirroringPairs); });
    GdmGuarded([&] {
        if (FindDataFile(kGdmUnicodeFolder, u"ArabicShaping.txt", path)) {
            GlobalArabicShapingEntries->LoadFromFile(path);
        }
    });
    GdmGuarded([&] {
        if (FindDataFile(kGdmUnicodeFolder, u"Scripts.txt", path)) {
            GlobalUnicodeScripts->LoadFromFile(path);
        }
    });
    // Has to run before the block step and before AddDerivedGlyphNames, which both read these
    // names.
    GdmGuarded([&] {
        if (FindDataFile(kGdmUnicodeFolder, u"UnicodeData.txt", path)) {
            GlobalUnicodeNames->LoadFromFile(path);
        }
    });
    GdmGuarded([&] {
        if (FindDataFile(kGdmUnicodeFolder, u"Blocks.txt", path)) {
            GlobalUnicodeBlocks->LoadFromFile(path);
            // Sizes are computed from the names loaded above, and the planes are then built from
            // the blocks, so these calls must keep their order.
            GlobalUnicodeBlocks->CalculateBlockSizes(*GlobalUnicodeNames);
            GlobalUnicodePlanes->FromBlocks(*GlobalUnicodeBlocks);
        }
    });
    GdmGuarded([&] {
        if (FindDataFile(u"", u"vendor.dat", path)) {
            GlobalFontVendors->LoadFromFile(path);
        } else {
            // Used only when no file is found. A file that is found but fails to load ends the
            // step, and the built-in list is not tried.
            LoadBuiltinFontVendors(*GlobalFontVendors);
        }
    });
    GdmGuarded([&] {
        if (FindDataFile(u"", u"glyphlist.dat", path)) {
            GlobalAdobeGlyphList->LoadFromFile(path);
        } else {
            LoadBuiltinAdobeGlyphList(*GlobalAdobeGlyphList);
        }
    });
    GdmGuarded([&] {
        if (FindDataFile(u"", u"glyphnameslegacy.dat", path)) {
            GlobalLegacyGlyphNames->LoadFromFile(path);
        } else {
            LoadBuiltinLegacyGlyphNames(*GlobalLegacyGlyphNames);
        }
    });
    // Not guarded: a failure here is a fault of the program, not of a data file.
    AddDerivedGlyphNames();
    // Runs after the derived names are in the table, so that the file's entries can override them.
    GdmGuarded([&] {
        if (FindDataFile(u"", u"glyphnamesnew.dat", path)) {
            GlobalGlyphNames->OverrideFromFile(path);
        }
    });
    // Comes last because both the derived names and the override file change this table.
    GdmGuarded([&] { GlobalGlyphNames->SortByCodepoint(); });
    // The Adobe list stays in file order: its look-ups answer the first entry of the file.
}

// Goes through the loaded Unicode names; if that table is empty, no names are added. Characters
// for which DerivedGlyphName returns an empty string get no entry.
void TdmGlobalNon::AddDerivedGlyphNames() {
    for (int32_t i = 0; i < GlobalUnicodeNames->Count(); ++i) {
        const TUnicodeMapping& mapping = GlobalUnicodeNames->Items(i);
        const std::u16string name = DerivedGlyphName(mapping);
        if (!name.empty()) {
            GlobalGlyphNames->AddName(mapping.UnicodeValue, name, false);
        }
    }
}

std::u16string TdmGlobalNon::DerivedGlyphName(const TUnicodeMapping& mapping) {
    // Passes the script table along, which is why scripts are loaded before names are derived.
    return PreferredGlyphName(mapping, GlobalUnicodeScripts);
}

// Writes the preview text back to the file that FindDataFile picks. If there is no such file, none
// is created, and errors do not reach the caller.
void TdmGlobalNon::SaveSettings() {
    try {
        std::u16string path;
        if (FindDataFile(u"", kGdmPreviewFile, path)) {
            SaveStringListUTF8(*fPreviewText, path);
        }
    } catch (...) {
    }
}

} // namespace qm
