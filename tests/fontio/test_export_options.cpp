// Export options: the plain defaults, and the values an export-settings section gives.

#include "fontcontainer/glyph_container.h"
#include "fontio/export_options.h"
#include "foundation/application_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// A settings reader backed by maps that a test fills directly. Entries are stored under
// "section/key", and there is one map per type, so a number put into Integers is not seen by
// ReadBool or ReadString.
class TMapSettings : public TExportSettingsReader {
public:
    std::map<std::u16string, int32_t> Integers;
    std::map<std::u16string, bool> Booleans;
    std::map<std::u16string, std::u16string> Strings;

    int32_t ReadInteger(const std::u16string& aSection, const std::u16string& aKey,
                        int32_t aDefault) const override {
        // Section "options.ttf" and key "color" are looked up as "options.ttf/color". A missing
        // entry returns the caller's default, which lets the tests see the defaults the options
        // class itself asks for.
        const auto it = Integers.find(aSection + u"/" + aKey);
        return it == Integers.end() ? aDefault : it->second;
    }
    bool ReadBool(const std::u16string& aSection, const std::u16string& aKey, bool aDefault) const override {
        const auto it = Booleans.find(aSection + u"/" + aKey);
        return it == Booleans.end() ? aDefault : it->second;
    }
    std::u16string ReadString(const std::u16string& aSection, const std::u16string& aKey,
                              const std::u16string& aDefault) const override {
        const auto it = Strings.find(aSection + u"/" + aKey);
        return it == Strings.end() ? aDefault : it->second;
    }
};

constexpr char16_t kSection[] = u"options.ttf";

// Builds options from integer entries in the one section kSection; tests that need booleans,
// strings or another section fill a TMapSettings themselves. The settings object ends with this
// function, so the options have to take over their values during construction.
TIniFileTTFExportOptions OptionsWith(std::initializer_list<std::pair<const char16_t*, int32_t>> aValues) {
    TMapSettings settings;
    for (const auto& [key, value] : aValues) {
        settings.Integers[std::u16string(kSection) + u"/" + key] = value;
    }
    return TIniFileTTFExportOptions(settings, kSection);
}

TEST(ExportOptions, PlainDefaultsKeepTheFontsOwnHinting) {
    // Constructed without application settings, so what follows are the built-in values, which
    // differ in places from those of an empty settings section tested next.
    TCustomTTFExportOptions options;
    EXPECT_EQ(options.IncludeHinting, TTTFETriStateValue::tsvDefault);
    EXPECT_EQ(options.IncludeGlyphNames, TGlyphNameStyle::gnsNone);
    EXPECT_FALSE(options.ExportAsCFF);
    EXPECT_EQ(options.ComponentAction, TComponentAction::comNoChange);
    EXPECT_EQ(options.ColorFormat, TColorFormat::cfNone);
    EXPECT_EQ(options.AutoCalcs.Count(), 0);
    EXPECT_EQ(options.ExportOption, TGlyphExportOption::eoAll);
    EXPECT_EQ(options.ExportVar, TExportVar::evVariable);
    EXPECT_EQ(options.ExistingFiles, TExistingFileAction::efaRenameExisting);
    EXPECT_EQ(options.FileExtension(), u".ttf");
    // The legacy switches follow the application setting, on by default.
    EXPECT_TRUE(options.ExcludeLegacyFontData);
    EXPECT_TRUE(options.ExcludeMacMappings);
    TAppSettings appSettings;
    // This single application setting governs both switches, so turning it off must clear the two
    // of them together.
    appSettings.FontExportExcludeLegacy = false;
    TCustomTTFExportOptions withoutLegacy(&appSettings);
    EXPECT_FALSE(withoutLegacy.ExcludeLegacyFontData);
    EXPECT_FALSE(withoutLegacy.ExcludeMacMappings);
}

// An empty section is not the same as the plain defaults: hinting becomes tsvNever instead of
// tsvDefault, and components become comDecomposeScaled instead of comNoChange. These are the
// defaults for keys that are absent.
TEST(ExportOptions, AnEmptySectionWritesNoHintingAndRecalculatesNamesAndRanges) {
    const TIniFileTTFExportOptions options = OptionsWith({});
    EXPECT_EQ(options.ExportVar, TExportVar::evVariable);
    EXPECT_FALSE(options.ExportAsCFF);
    EXPECT_EQ(options.ComponentAction, TComponentAction::comDecomposeScaled);
    EXPECT_EQ(options.IncludeHinting, TTTFETriStateValue::tsvNever);
    EXPECT_EQ(options.ColorFormat, TColorFormat::cfNone);
    // The sets are compared as a whole, so a calculation switched on in addition fails the test as
    // much as a missing one.
    TExportAutoCalcs expected;
    expected.Include(TExportAutoCalc::eacModified).Include(TExportAutoCalc::eacCharRanges);
    expected.Include(TExportAutoCalc::eacFamilyNames).Include(TExportAutoCalc::eacExtendedNames);
    EXPECT_TRUE(options.AutoCalcs == expected);
}

TEST(ExportOptions, StoredValuesMapToTheirFields) {
    // The stored numbers are a file format of their own, so existing settings depend on them: 1 is
    // COLR, 2 SVG, 3 SVG with CPAL and 4 both. Renumbering would change the meaning of saved
    // sections.
    EXPECT_EQ(OptionsWith({{u"color", 4}}).ColorFormat, TColorFormat::cfBoth);
    EXPECT_EQ(OptionsWith({{u"color", 2}}).ColorFormat, TColorFormat::cfSVG);
    EXPECT_EQ(OptionsWith({{u"color", 3}}).ColorFormat, TColorFormat::cfSVGCPAL);
    EXPECT_EQ(OptionsWith({{u"color", 1}}).ColorFormat, TColorFormat::cfCOLR);
    EXPECT_EQ(OptionsWith({{u"instances", 3}}).ExportVar, TExportVar::evSingleInstance);
    EXPECT_EQ(OptionsWith({{u"instances", 4}}).ExportVar, TExportVar::evFromAxisValues);
    EXPECT_EQ(ExportVarToInt(TExportVar::evSingleInstance), 3);
    EXPECT_EQ(ExportVarToInt(TExportVar::evFromAxisValues), 4);
    // The two conversions must be inverse to each other over the whole valid range 0 to 4, or a
    // value would change when it is saved and read back.
    for (int32_t v = 0; v <= 4; ++v) {
        EXPECT_EQ(ExportVarToInt(IntToExportVar(v)), v);
    }
    // Only the value 1 selects CFF outlines, and the file extension follows from that choice: .otf
    // instead of .ttf.
    EXPECT_TRUE(OptionsWith({{u"outlinefmt", 1}}).ExportAsCFF);
    EXPECT_EQ(OptionsWith({{u"outlinefmt", 1}}).FileExtension(), u".otf");
    EXPECT_FALSE(OptionsWith({{u"outlinefmt", 2}}).ExportAsCFF);
    EXPECT_EQ(OptionsWith({{u"hinting", 1}}).IncludeHinting, TTTFETriStateValue::tsvAlways);
    EXPECT_EQ(OptionsWith({{u"hinting", 2}}).IncludeHinting, TTTFETriStateValue::tsvDefault);
    EXPECT_EQ(OptionsWith({{u"components", 4}}).ComponentAction, TComponentAction::comDecomposeAll);
    EXPECT_EQ(OptionsWith({{u"contours", 1}}).ContourAction, TContourAction::conRemoveOverlap);
    EXPECT_EQ(OptionsWith({{u"psnames", 2}}).IncludeGlyphNames, TGlyphNameStyle::gnsProduction);
    EXPECT_EQ(OptionsWith({{u"opencontours", 3}}).OpenContours, TOpenContours::ocDoubleStroke);
    EXPECT_EQ(OptionsWith({{u"files", 3}}).ExistingFiles, TExistingFileAction::efaForceUnique);
    EXPECT_EQ(OptionsWith({{u"versions", 2}}).WOFFVersions, 2);

    // The path is read from the format's own section "options.woff", the automatic calculations
    // from the common section "options". Each boolean is set against its default: eacModified is
    // on when nothing is stored, so false must remove it, and eacMetrics is off, so true must add
    // it.
    TMapSettings settings;
    settings.Strings[u"options.woff/path"] = u"/tmp/out";
    settings.Booleans[u"options/automodified"] = false;
    settings.Booleans[u"options/autometrics"] = true;
    const TIniFileTTFExportOptions woff(settings, u"options.woff");
    EXPECT_EQ(woff.Folder, u"/tmp/out");
    EXPECT_FALSE(woff.AutoCalcs.Contains(TExportAutoCalc::eacModified));
    EXPECT_TRUE(woff.AutoCalcs.Contains(TExportAutoCalc::eacMetrics));
}

TEST(ExportOptions, NumbersOutsideTheirEnumerationKeepThePlainDefault) {
    // The values lie on both sides of the valid ranges; 5 is the first number above those of
    // "instances". 256 catches a conversion that narrows to a byte before checking, since it would
    // turn into 0 and look valid.
    for (int32_t value : {-1, 5, 99, 256, 0x7FFFFFFF}) {
        SCOPED_TRACE(value);
        const TIniFileTTFExportOptions options = OptionsWith({{u"components", value},
                                                              {u"contours", value},
                                                              {u"psnames", value},
                                                              {u"hinting", value},
                                                              {u"color", value},
                                                              {u"opencontours", value},
                                                              {u"files", value},
                                                              {u"instances", value}});
        // An invalid number falls back to the plain default, not to the one for an absent key:
        // components end up as comNoChange here, whereas an empty section gives
        // comDecomposeScaled. Hinting likewise becomes tsvDefault and not tsvNever.
        EXPECT_EQ(options.ComponentAction, TComponentAction::comNoChange);
        EXPECT_EQ(options.ContourAction, TContourAction::conNoChange);
        EXPECT_EQ(options.IncludeGlyphNames, TGlyphNameStyle::gnsNone);
        EXPECT_EQ(options.IncludeHinting, TTTFETriStateValue::tsvDefault);
        EXPECT_EQ(options.ColorFormat, TColorFormat::cfNone);
        EXPECT_EQ(options.OpenContours, TOpenContours::ocClose);
        EXPECT_EQ(options.ExistingFiles, TExistingFileAction::efaRenameExisting);
        EXPECT_EQ(options.ExportVar, TExportVar::evVariable);
    }
}

// A glyph carries a set of export options, and one matching member is enough: eoDesktop counts
// even beside eoWeb. An empty set does not mean "everywhere"; such a glyph is not exported to the
// desktop.
TEST(ExportOptions, GlyphsExportToTheDesktopWithAllOrDesktop) {
    EXPECT_TRUE(GlyphExportsToDesktop({TGlyphExportOption::eoAll}));
    EXPECT_TRUE(GlyphExportsToDesktop({TGlyphExportOption::eoDesktop, TGlyphExportOption::eoWeb}));
    EXPECT_FALSE(GlyphExportsToDesktop({TGlyphExportOption::eoWeb}));
    EXPECT_FALSE(GlyphExportsToDesktop({TGlyphExportOption::eoNone}));
    EXPECT_FALSE(GlyphExportsToDesktop({}));
}

} // namespace
} // namespace QM_UNITY_ID
