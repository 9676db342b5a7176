#pragma once
// TdmGlobalNon: the process-wide Unicode, glyph-name and vendor data of the editor, created once at
// start-up and loaded by InitFontData; afterwards its lists are only read, from any thread. It also
// keeps the preview texts and the preview feature selection of the user interface.
//
// Each data file is looked for in the search folders in order: the user's settings folder first, then
// the program's data folders, each joined with the file's sub-folder ("Unicode" or none) and its name.
// The code-page tables come from the "codepages" sub-folder. The vendor list, the Adobe Glyph List For New
// Fonts and the legacy glyph names fall back on built-in copies; the mirroring pairs exist only built in.

#include "rtl/string_list.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qm {

class TOpenTypeFeatureTagRecList;
class TUnicodeOMPL;
class TUnicodeArabicShapingEntries;
class TUnicodeScripts;
class TUnicodeMapping;
class TztcResourceGroupInline;

class TdmGlobalNon {
public:
    // Searches the user's settings folder, then the program's data folders.
    TdmGlobalNon();
    // Searches exactly these folders, in order (the first plays the settings folder's part).
    explicit TdmGlobalNon(std::vector<std::u16string> searchFolders);
    TdmGlobalNon(const TdmGlobalNon&) = delete;
    TdmGlobalNon& operator=(const TdmGlobalNon&) = delete;
    virtual ~TdmGlobalNon();

    // Loads every list. A damaged or missing file costs only its own data; only an error while adding
    // the derived glyph names leaves it.
    void InitFontData();
    // Writes the preview texts back to the "preview.txt" found (UTF-8 without byte-order mark); nothing
    // when none exists. Never raises.
    void SaveSettings();

    // The full name of the first existing file; false (path empty) when none exists.
    bool FindDataFile(const std::u16string& subFolder, const std::u16string& fileName,
                      std::u16string& path) const;

    TStringList& PreviewText() { return *fPreviewText; }
    TOpenTypeFeatureTagRecList& FeatureTags() { return *fFeatureTags; }
    // The code-page tables, one entry per code page named by the code page with the extension ".dat".
    TztcResourceGroupInline& ztcrgiCodepages() { return *fCodepages; }

private:
    // The code-page tables found in the "codepages" sub-folders, one entry each, named by the file.
    void LoadCodePageTables();
    void AddDerivedGlyphNames();
    // The preferred glyph name derived from the character's Unicode name; empty for now, as the
    // derivation is not available yet, so that start-up adds no derived names.
    static std::u16string DerivedGlyphName(const TUnicodeMapping& mapping);

    std::vector<std::u16string> fSearchFolders;
    std::unique_ptr<TztcResourceGroupInline> fCodepages;
    bool fSystemFolders = false;
    std::unique_ptr<TStringList> fPreviewText;
    std::unique_ptr<TOpenTypeFeatureTagRecList> fFeatureTags;
};

// The data module of the running program; set by the first module created, nullptr otherwise.
extern TdmGlobalNon* dmGlobalNon;

// The built-in OpenType Mirroring Pairs List ("0028; 0029 # LEFT PARENTHESIS" lines, UTF-8).
extern const std::span<const uint8_t> kBuiltinMirroringPairs;
// The built-in copy of CompositionExclusions.txt (Unicode 15.0.0, unchanged).
extern const std::span<const uint8_t> kBuiltinCompositionExclusions;

// The code-page tables of the data module (not owned); nullptr while none exists.
extern TztcResourceGroupInline* GlobalCodePageResources;

// Process-wide lists owned by the data module; nullptr while none exists.
extern TUnicodeOMPL* GlobalMirroringPairs;
extern TUnicodeArabicShapingEntries* GlobalArabicShapingEntries;
extern TUnicodeScripts* GlobalUnicodeScripts;

} // namespace qm
