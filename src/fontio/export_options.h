#pragma once
// The options of one font export (TAbstractTTFExportOptions) and the enumerations the export shares
// with the export dialog and the source-format exporters.
//
// Two ways to make them: TCustomTTFExportOptions, the plain defaults, which keep the font's own hinting
// (tsvDefault); and TIniFileTTFExportOptions, the defaults overwritten by what an export-settings
// section stores, where a section without a "hinting" key means no hinting (tsvNever). Settings are read
// through TExportSettingsReader, so the options know nothing of the file the project keeps them in.
// A stored integer that names no value of its enumeration leaves the field at its plain default.

#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "foundation/enum_ordinals.h"
#include "rtl/sets.h"

#include <cstdint>
#include <string>

namespace qm {

class TAppSettings;
enum class TGlyphExportOption : uint8_t;

// Glyph names in post (TrueType outlines); gnsRelease also makes them valid PostScript names.
enum class TGlyphNameStyle : uint8_t { gnsNone, gnsRelease, gnsProduction };
QM_ENUM_COUNT_FROM_LAST(TGlyphNameStyle, gnsProduction)

// tsvDefault keeps the font's own instructions and hinting tables, tsvAlways replaces them by the
// autohinter's, tsvNever writes no hinting.
enum class TTTFETriStateValue : uint8_t { tsvDefault, tsvAlways, tsvNever };
QM_ENUM_COUNT_FROM_LAST(TTTFETriStateValue, tsvNever)
using TTTFEIncludeHinting = TTTFETriStateValue;

// Which colour tables are written.
enum class TColorFormat : uint8_t { cfNone, cfBoth, cfCOLR, cfSVGCPAL, cfSVG };
QM_ENUM_COUNT_FROM_LAST(TColorFormat, cfSVG)

enum class TContourAction : uint8_t { conNoChange, conRemoveOverlap };
QM_ENUM_COUNT_FROM_LAST(TContourAction, conRemoveOverlap)

// Values recalculated before writing.
enum class TExportAutoCalc : uint8_t {
    eacModified,
    eacCharRanges,
    eacFamilyNames,
    eacExtendedNames,
    eacMetrics
};
QM_ENUM_COUNT_FROM_LAST(TExportAutoCalc, eacMetrics)
using TExportAutoCalcs = TSet<TExportAutoCalc, 8>;

// Desktop sfnt files, or WOFF and WOFF2 files.
enum class TFontDestination : uint8_t { fdDesktop, fdWeb };
QM_ENUM_COUNT_FROM_LAST(TFontDestination, fdWeb)

// What an export writes: the variable font, a file per master, per named instance, per combination of
// STAT axis values, or the one source location.
enum class TExportVar : uint8_t {
    evVariable,
    evAllMasters,
    evAllInstances,
    evFromAxisValues,
    evSingleInstance
};
QM_ENUM_COUNT_FROM_LAST(TExportVar, evSingleInstance)

// What happens to an output file that exists already.
enum class TExistingFileAction : uint8_t { efaRenameExisting, efaOverwrite, efaSkip, efaForceUnique };
QM_ENUM_COUNT_FROM_LAST(TExistingFileAction, efaForceUnique)

// The stored form of TExportVar: 1 evAllMasters, 2 evAllInstances, 3 evSingleInstance, 4 evFromAxisValues,
// any other value evVariable; ExportVarToInt is the inverse (evVariable 0).
TExportVar IntToExportVar(int32_t aValue);
int32_t ExportVarToInt(TExportVar aValue);
// True when the glyph's export destinations hold eoAll or eoDesktop.
bool GlyphExportsToDesktop(TSet<TGlyphExportOption, 16> aGlyphExportOptions);

// Where export settings come from: sections of keys, each read with the value a missing key gives.
class TExportSettingsReader {
public:
    virtual ~TExportSettingsReader() = default;
    virtual int32_t ReadInteger(const std::u16string& aSection, const std::u16string& aKey,
                                int32_t aDefault) const = 0;
    virtual bool ReadBool(const std::u16string& aSection, const std::u16string& aKey,
                          bool aDefault) const = 0;
    virtual std::u16string ReadString(const std::u16string& aSection, const std::u16string& aKey,
                                      const std::u16string& aDefault) const = 0;
};

class TAbstractTTFExportOptions {
public:
    // Every field 0, false or empty, except ExportOption (eoAll) and the two legacy switches, which take
    // the application setting FontExportExcludeLegacy (its default when no settings are given).
    explicit TAbstractTTFExportOptions(const TAppSettings* aAppSettings = nullptr);
    virtual ~TAbstractTTFExportOptions() = default;

    // ".otf" for CFF outlines, else ".ttf".
    std::u16string FileExtension() const;

    TGlyphNameStyle IncludeGlyphNames = TGlyphNameStyle::gnsNone;
    bool ExportAsCFF = false;
    TComponentAction ComponentAction = TComponentAction::comNoChange;
    TContourAction ContourAction = TContourAction::conNoChange;
    TTTFEIncludeHinting IncludeHinting = TTTFETriStateValue::tsvDefault;
    TColorFormat ColorFormat = TColorFormat::cfNone;
    std::u16string Folder;
    std::u16string FileName;
    std::u16string FontFamily;
    TExportAutoCalcs AutoCalcs;
    TGlyphExportOption ExportOption;
    TOpenContours OpenContours = TOpenContours::ocClose;
    bool ExcludeLegacyFontData = false;
    // Set together with ExcludeLegacyFontData; the exporter reads only that one.
    bool ExcludeMacMappings = false;
    bool ExcludeDSIG = false;
    TFontDestination FontDestination = TFontDestination::fdDesktop;
    TExportVar ExportVar = TExportVar::evVariable;
    TExistingFileAction ExistingFiles = TExistingFileAction::efaRenameExisting;
    // 0 WOFF and WOFF2, 1 WOFF only, 2 WOFF2 only.
    int32_t WOFFVersions = 0;
};

// The defaults only.
class TCustomTTFExportOptions : public TAbstractTTFExportOptions {
public:
    using TAbstractTTFExportOptions::TAbstractTTFExportOptions;
};

// The defaults, then the values stored in aSection (the integer keys) and in the section "options" (the
// recalculation switches).
class TIniFileTTFExportOptions : public TAbstractTTFExportOptions {
public:
    TIniFileTTFExportOptions(const TExportSettingsReader& aSettings, const std::u16string& aSection,
                             const TAppSettings* aAppSettings = nullptr);
};

} // namespace qm
