/*
 * Turns stored export settings into an options object and converts TExportVar to and from its
 * stored number. Construction runs in two layers: the base constructor sets the plain defaults and
 * the legacy switches, then the settings constructor reads its keys over them. Stored numbers that
 * match an enumeration's order go through one checked conversion, while those with a numbering of
 * their own are mapped by switches. Nothing is written back to the settings here.
 */
#include "fontio/export_options.h"

#include "fontcontainer/glyph_container.h"
#include "foundation/application_settings.h"

namespace qm {

namespace {

// The recalculation switches live in one section for every export.
constexpr char16_t kAutoCalcSection[] = u"options";

bool DefaultExcludeLegacy(const TAppSettings* aAppSettings) {
    if (aAppSettings != nullptr) {
        return aAppSettings->FontExportExcludeLegacy;
    }
    // Built once, on the first call without settings, so the fallback is whatever default the
    // settings class itself declares.
    static const TAppSettings defaults;
    return defaults.FontExportExcludeLegacy;
}

// An ordinal of the enumeration replaces the field; any other number leaves it as it is.
template <class E>
void ReadOrdinal(const TExportSettingsReader& aSettings, const std::u16string& aSection,
                 const std::u16string& aKey, int32_t aDefault, E& aField) {
    // For "psnames", a stored 2 gives gnsProduction, while 3 is past the last value and leaves
    // gnsNone.
    TryOrdinalToEnum(aSettings.ReadInteger(aSection, aKey, aDefault), aField);
}

} // namespace

// The stored numbers are not the ordinals: 3 means evSingleInstance, whose ordinal is 4, so a cast
// would swap it with evFromAxisValues.
TExportVar IntToExportVar(int32_t aValue) {
    switch (aValue) {
    case 1:
        return TExportVar::evAllMasters;
    case 2:
        return TExportVar::evAllInstances;
    case 3:
        return TExportVar::evSingleInstance;
    case 4:
        return TExportVar::evFromAxisValues;
    default:
        return TExportVar::evVariable;
    }
}

// An unknown stored number does not survive a round trip: 9 is read as evVariable and comes back
// as 0.
int32_t ExportVarToInt(TExportVar aValue) {
    switch (aValue) {
    case TExportVar::evAllMasters:
        return 1;
    case TExportVar::evAllInstances:
        return 2;
    case TExportVar::evSingleInstance:
        return 3;
    case TExportVar::evFromAxisValues:
        return 4;
    case TExportVar::evVariable:
        break;
    }
    return 0;
}

bool GlyphExportsToDesktop(TSet<TGlyphExportOption, 16> aGlyphExportOptions) {
    return aGlyphExportOptions.Contains(TGlyphExportOption::eoAll) ||
           aGlyphExportOptions.Contains(TGlyphExportOption::eoDesktop);
}

TAbstractTTFExportOptions::TAbstractTTFExportOptions(const TAppSettings* aAppSettings)
    : ExportOption(TGlyphExportOption::eoAll) {
    ExcludeLegacyFontData = DefaultExcludeLegacy(aAppSettings);
    ExcludeMacMappings = ExcludeLegacyFontData;
}

// Only the outline format decides; FontDestination has no influence, so a web export gets the same
// answer.
std::u16string TAbstractTTFExportOptions::FileExtension() const {
    return ExportAsCFF ? u".otf" : u".ttf";
}

TIniFileTTFExportOptions::TIniFileTTFExportOptions(const TExportSettingsReader& aSettings,
                                                   const std::u16string& aSection,
                                                   const TAppSettings* aAppSettings)
    : TAbstractTTFExportOptions(aAppSettings) {
    ExportVar = IntToExportVar(aSettings.ReadInteger(aSection, u"instances", 0));
    ExportAsCFF = aSettings.ReadInteger(aSection, u"outlinefmt", 0) == 1;
    // A missing key is read as ordinal 2, whereas a stored number out of range leaves comNoChange.
    ReadOrdinal(aSettings, aSection, u"components", 2, ComponentAction);
    ReadOrdinal(aSettings, aSection, u"contours", 0, ContourAction);
    // These numbers differ from the ordinals of TColorFormat: a stored 1 is cfCOLR, but ordinal 1
    // is cfBoth.
    switch (aSettings.ReadInteger(aSection, u"color", 0)) {
    case 1:
        ColorFormat = TColorFormat::cfCOLR;
        break;
    case 2:
        ColorFormat = TColorFormat::cfSVG;
        break;
    case 3:
        ColorFormat = TColorFormat::cfSVGCPAL;
        break;
    case 4:
        ColorFormat = TColorFormat::cfBoth;
        break;
    default:
        break;
    }
    ReadOrdinal(aSettings, aSection, u"psnames", 0, IncludeGlyphNames);
    switch (aSettings.ReadInteger(aSection, u"hinting", 0)) {
    case 0:
        IncludeHinting = TTTFETriStateValue::tsvNever;
        break;
    case 1:
        IncludeHinting = TTTFETriStateValue::tsvAlways;
        break;
    default:
        break; // 2 and anything unknown: the font's own hinting
    }
    ReadOrdinal(aSettings, aSection, u"opencontours", 0, OpenContours);
    Folder = aSettings.ReadString(aSection, u"path", u"");
    ReadOrdinal(aSettings, aSection, u"files", 0, ExistingFiles);
    WOFFVersions = aSettings.ReadInteger(aSection, u"versions", 0);

    const struct {
        const char16_t* Key;
        bool Default;
        TExportAutoCalc Member;
    } autoCalcKeys[] = {
        {u"automodified", true, TExportAutoCalc::eacModified},
        {u"autocharranges", true, TExportAutoCalc::eacCharRanges},
        {u"autocalcnaming", true, TExportAutoCalc::eacExtendedNames},
        {u"autocalcnaming2", true, TExportAutoCalc::eacFamilyNames},
        {u"autometrics", false, TExportAutoCalc::eacMetrics},
    };
    // AutoCalcs starts empty, so with none of these keys stored it ends up holding every member
    // but eacMetrics.
    for (const auto& key : autoCalcKeys) {
        if (aSettings.ReadBool(kAutoCalcSection, key.Key, key.Default)) {
            AutoCalcs.Include(key.Member);
        }
    }
}

} // namespace qm
