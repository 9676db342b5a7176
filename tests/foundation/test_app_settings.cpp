#include "foundation/application_settings.h"
#include "foundation/recent_files.h"
#include "foundation/system_utils.h"

#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"
#include "support/whole_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace qm;
using qm::testing::ReadWholeFile;

namespace QM_UNITY_ID {
namespace {

// Every member of settings.json with its default, as the settings' definition lists them. Enumerations
// are stored as their ordinals, colours as numbers, the delimiter as a one-character string.
constexpr const char* kExpectedDefaults = R"json({
    "UpdateCheckInterval": 7,
    "FactoryDefaults": false,
    "OnStartupShowWelcome": true,
    "OnStartupOpenFonts": true,
    "FontOpenFriendlyGlyphNames": true,
    "FontExportExcludeLegacy": true,
    "FontExportExcludeUnusedGlyphs": true,
    "FontExportForceNotdef": true,
    "InstallFontsInFontsFolder": true,
    "VectorImageEPSForceRepositioning": true,
    "ShowRulers": true,
    "ShowScrollbars": true,
    "OverviewShowSample": true,
    "TransformLockAspectRatio": true,
    "PreviewSampleUseKerning": true,
    "FilledOutline": true,
    "EnableGlyphProblemDetection": true,
    "GlyphNamesOptionsCS": true,
    "LocalExtremeCoordinatesDetection": true,
    "TestDuplicateComponents": true,
    "TestEmptyComponents": true,
    "TestScaledComponents": true,
    "TestDuplicateContours": true,
    "TestContoursWithOneOrTwoPoints": true,
    "TestContoursWithIncorrectDirection": true,
    "TestSuspiciousPoints": true,
    "TestIncompatibleLayers": true,
    "TestSelectValidationIssues": true,
    "WarnBeforeAnchorDelete": true,
    "WarnBeforeCloseOpenTypeDesigner": true,
    "WarnImportSmallImage": true,
    "ExportGlyphPropertiesIncludeColumnNames": true,
    "ExportGlyphPropertiesExcludeUnencoded": true,
    "KerningShowBearingLines": true,
    "KerningShowBaseLine": true,
    "OTDFillGlyphOutlines": true,
    "OpenTypeDesignerLayoutMode": true,
    "OpenTypeCompilerIgnoreUnknownGlyphs": true,
    "OpenTypeProofingSpecialFill": true,
    "OpenTypeProofingCompact": true,
    "OpenTypeProofingFilter": true,
    "OpenTypeGeneratorIncludeAnchorBased": true,
    "OpenTypeGeneratorIncludeCapitalSpacing": true,
    "OpenTypeGeneratorIncludeCursive": true,
    "OpenTypeGeneratorIncludeFractions": true,
    "OpenTypeGeneratorIncludeAltFractions": true,
    "OpenTypeGeneratorIncludeLnum": true,
    "OpenTypeGeneratorIncludeOnum": true,
    "OpenTypeGeneratorIncludeTnum": true,
    "OpenTypeGeneratorIncludePnum": true,
    "OpenTypeGeneratorIncludeSinf": true,
    "OpenTypeGeneratorIncludeZero": true,
    "OpenTypeGeneratorIncludeLoclCommon": true,
    "OpenTypeGeneratorIncludeLoclCustom": true,
    "OpenTypeGeneratorIncludeAalt": true,
    "OpenTypeGeneratorIncludeLiga": true,
    "OpenTypeGeneratorIncludeHlig": true,
    "OpenTypeGeneratorIncludeDlig": true,
    "OpenTypeGeneratorIncludeSmallCapitals": true,
    "OpenTypeGeneratorIncludePetiteCapitals": true,
    "OpenTypeGeneratorIncludeSubs": true,
    "OpenTypeGeneratorIncludeSups": true,
    "OpenTypeGeneratorIncludeStylisticSets": true,
    "OpenTypeGeneratorIncludeSalt": true,
    "OpenTypeGeneratorIncludeCharacterVariants": true,
    "OpenTypeGeneratorIncludeCase": true,
    "OpenTypeGeneratorIncludeTitl": true,
    "OpenTypeGeneratorIncludeSwsh": true,
    "OpenTypeGeneratorIncludeOrnaments": true,
    "OpenTypeGeneratorIncludeNalt": true,
    "OpenTypeGeneratorIncludeOrdinals": true,
    "OpenTypeGeneratorIncludeOrdinalsExt": true,
    "OpenTypeGeneratorIncludeInit": true,
    "OpenTypeGeneratorIncludeMedi": true,
    "OpenTypeGeneratorIncludeFina": true,
    "OpenTypeGeneratorIncludeIsol": true,
    "InstalledFontsShowPreview": true,
    "ShowToolbarStatus": true,
    "GroupManagerSorted": true,
    "FontEnableOpenContours": false,
    "FontExportCompressOTLF": false,
    "FontExportFlattenComponents": false,
    "FontExportCalcOverlap": false,
    "PreviewWritingDirectionVertical": false,
    "FontTestUnderline": false,
    "FontTestStrikeThrough": false,
    "FontTestRightToLeftReadingOrder": false,
    "VectorImageEPSReset": false,
    "CustomNamingShowOutputContent": false,
    "OverviewSmoothGlyphs": false,
    "InsertGlyphsRanges": false,
    "NewFontIncludeOutlines": false,
    "GlyphCaptionAuto": false,
    "PreviewSampleTextFlowRTL": false,
    "ShowConnectionsBetweenPoints": false,
    "ShowFirstAndLastPointIndicators": false,
    "GlyphFillApplyAll": false,
    "ForceLightGlyphBackground": false,
    "PanoseValueHexadecimal": false,
    "UnicodeRangesSort": false,
    "CodePageRangesSort": false,
    "AutoKerningExcludeLowerUpper": false,
    "AutoKerningExcludeLowerLower": false,
    "AutoKerningUseBaseMetrics": false,
    "AutoKerningAllowForPositiveKerningValues": false,
    "AutoKerningBreakGroups": false,
    "AutoKerningHarmonizeValues": false,
    "AutoMetricsExcludeEmptyGlyphs": false,
    "AutoMetricsSetLSBAtX0": false,
    "PasteSpecialGlyphName": false,
    "PasteSpecialNoteTagExport": false,
    "PasteSpecialGlyphOTType": false,
    "PasteSpecialExpressions": false,
    "PasteSpecialColorOutlines": false,
    "PasteSpecialCodepoints": false,
    "PasteSpecialAllLayers": false,
    "PasteSpecialOutlineData": false,
    "PasteSpecialOutlineDecompose": false,
    "PasteSpecialMetrics": false,
    "PasteSpecialAnchors": false,
    "PasteSpecialMask": false,
    "EditAcrossLayers": false,
    "AlwaysCreateBackupCopy": false,
    "ImportImageInvertBitmap": false,
    "DefaultNamingCopyrightIncluded": false,
    "DefaultNamingTrademarkIncluded": false,
    "DefaultVendorIDIncluded": false,
    "DefaultVendorIncluded": false,
    "DefaultVendorURLIncluded": false,
    "DefaultNamingLicenseAgreementIncluded": false,
    "DefaultNamingLicenseAgreementLinkIncluded": false,
    "DefaultNamingFontDesignerIncluded": false,
    "DefaultNamingFontDesignerLinkIncluded": false,
    "ShowIntersections": false,
    "ShowWarningPoints": false,
    "GlyphNamesOptionsRE": false,
    "DiagonalRedundantOnCurvePointsDetection": false,
    "DiagonalRedundantOffCurvePointsDetection": false,
    "TestIntersectingComponents": false,
    "TestOffCurveExtremeCoordinates": false,
    "TestRedundantPoints": false,
    "TestDuplicateKnots": false,
    "TestIntersectingCoordinates": false,
    "TestUnbalancedComponents": false,
    "TestFixDetectedProblems": false,
    "WarnWhenOpening10OrMoreFonts": false,
    "ExportGlyphPropertiesExcludePUA": false,
    "KerningShowGridLines": false,
    "KerningShowAnchorCloud": false,
    "LockToolbars": false,
    "OpenTypeGeneratorIncludeFractionsAdv": false,
    "OpenTypeDesignerCollapsedScripts": false,
    "OpenTypeDesignerCollapsedFeatures": false,
    "OpenTypeDesignerCollapsedLookups": false,
    "OpenTypeDesignerCollapsedVariations": false,
    "PreviewFontSize": 24,
    "PreviewFeatures": 1,
    "CodePointNotation": 1,
    "FreeDrawBrushWidth": 64,
    "InsertGlyphsCB1": 1,
    "InsertGlyphsCB2": 1,
    "PreviewSampleFontSize": 32,
    "ThemeIndex": 3,
    "ImportImageThreshold": 192,
    "ExchangeOutlineFormat": 1,
    "DefaultPersFontEmbeddingItemIndex": 1,
    "ValidationMaxNumberOfPoints": 1000,
    "ValidationMaxNumberOfContours": 100,
    "ValidationMaxNumberOfCompositeGlyphMembers": 25,
    "GlyphFillAlpha": 26,
    "SelectCompositeFontZoom": 32,
    "PreviewTWFeaturesWidth": 200,
    "ExportGlyphPropertiesScope": 1,
    "ExportGlyphPropertiesColumns": 11,
    "CompleteCompositesAction": 1,
    "OverviewFontZoom": 48,
    "OverviewCategoryWidth": -250,
    "OpenTypeDesignerTreeWidth": 320,
    "OpenTypeDesignerPreviewHeight": 150,
    "OpenTypeDesignerPreviewSampleFontSize": 32,
    "OpenTypeDesignerPairWidth": 145,
    "OpenTypeDesignerSingleWidth": 145,
    "OpenTypeDesignerMarkWidth": 240,
    "OpenTypeDesignerSimpleWidth": 145,
    "OpenTypeCompilerType": 1,
    "OpenTypeProofingPreviewHeight": 120,
    "OpenTypeProofingFontSize": 32,
    "InstalledFontsPreviewHeight": -1,
    "SessionCount": 0,
    "FontTestID": 0,
    "OptionsPage": 0,
    "SettingsPage": 0,
    "ExportSettingsPage": 0,
    "InsertGlyphsPage": 0,
    "AutoKerningWhiteSpace": 0,
    "AutoKerningMinAbsKernValue": 0,
    "AutoKerningReplaceKerning": 0,
    "AutoKerningReplacePercentage": 0,
    "AutoKerningHarmonizeValue": 0,
    "AutoMetricsOpticalFactor": 0,
    "AutoMetricsOpticalFigures": 0,
    "AutoMetricsOptionIndex": 0,
    "AutoMetricsWhiteSpaceBefore": 0,
    "AutoMetricsWhiteSpaceAfter": 0,
    "AutoMetricsFixedAW": 0,
    "AutoMetricsFixedAH": 0,
    "PasteSpecialDestination": 0,
    "PasteSpecialCodepointsOption": 0,
    "PasteSpecialMetricsOption": 0,
    "ThemeMode": 0,
    "ImportImageErode": 0,
    "ImportImageGlyphPositionX": 0,
    "ImportImageGlyphPositionY": 0,
    "ImportImageImportMode": 0,
    "ImportImageSmoothFilter": 0,
    "ExportGlyphPropertiesExportFormat": 0,
    "ExportGlyphPropertiesOrdering": 0,
    "ExportGlyphPropertiesFileFormat": 0,
    "ExportGlyphPropertiesEnclosure": 0,
    "AddCharactersSelectedCharacter": 0,
    "OpenTypeGeneratorCPSPKind": 0,
    "GlyphOutlineFillMode": 0,
    "OpenTypeDesignerSingleKind": 0,
    "OpenTypeDesignerPairKindFirst": 0,
    "OpenTypeDesignerPairKindSecond": 0,
    "VectorImageEPSPixelsPerEm": 512.0,
    "VectorImageEPSOriginX": 100.0,
    "VectorImageEPSOriginY": 600.0,
    "ImportImageResize": 1.0,
    "ImportImageMultiplier": 4.0,
    "MaximumRedundantOnCurvePointsDistance": 0.8,
    "MaximumRedundantOffCurvePointsDistance": 0.2,
    "BackgroundInitScale": 1.0,
    "OverviewGridZoom": 1.0,
    "SelectCompositeGridZoom": 1.0,
    "OpenTypeGeneratorCPSPPerc": 5.0,
    "OpenTypeDesignerZoomFactor": 0.0,
    "LastUpdateCheck": 0.0,
    "ActiveChannel": "stable",
    "OverviewSampleFont": "Arial",
    "PreviewSampleText": "The quick brown fox.",
    "InstalledFontsPreviewText": "The quick brown fox jumps...",
    "DefaultNamingCopyrightText": "Typeface © (your company). <year>. All Rights Reserved",
    "DefaultNamingTrademarkText": "<font family>® Trademark of (your company).",
    "DefaultPersVendorIDText": "Zt  ",
    "SupportForumAddress": "https://forum.zantrel.com/c/quillmoor",
    "Language": "",
    "FilesFromLastTime2": "",
    "PreviewFeatureTags": "",
    "OverviewColCat": "",
    "CustomColors": "",
    "SampleFileName": "",
    "OpenDialogInitialDir": "",
    "OpenDialogInitialDirTransform": "",
    "OpenDialogInitialDirImportImage": "",
    "OpenDialogInitialDirNamingField": "",
    "OpenDialogInitialDirAutoKerning": "",
    "OpenDialogInitialDirExtractFromTTC": "",
    "OpenDialogInitialDirOpenTypeScripts": "",
    "OpenDialogInitialDirUVS": "",
    "OpenDialogInitialDirNew": "",
    "SaveDialogInitialDirNew": "",
    "AutoKerningImportFilename": "",
    "AutoMetricsOpticalPreview": "",
    "DefaultPersVendorText": "",
    "DefaultPersVendorURLText": "",
    "DefaultNamingLicenseAgreementText": "",
    "DefaultNamingLicenseAgreementLinkText": "",
    "DefaultNamingFontDesignerText": "",
    "DefaultNamingFontDesignerLinkText": "",
    "GlyphNamesHistorySearch": "",
    "GlyphNamesHistoryReplace": "",
    "AddCharactersSelectedFont": "",
    "KerningFolderImport": "",
    "KerningFolderExport": "",
    "OTLFEditorSettings": "",
    "OpenTypeDesignerPreviewScript": "",
    "OpenTypeDesignerPreviewLanguage": "",
    "OpenTypeDesignerPreviewSampleText": "",
    "InstalledFontsColumns": "",
    "ExternalsLocation1": "",
    "ExternalsTitle1": "",
    "ExternalsLocation2": "",
    "ExternalsTitle2": "",
    "ExternalsLocation3": "",
    "ExternalsTitle3": "",
    "OpenTypeDesignerSingleFilter": "",
    "OpenTypeDesignerPairFilterFirst": "",
    "OpenTypeDesignerPairFilterSecond": "",
    "Recents64B": "",
    "ActiveTheme": 0,
    "GlyphCaptionType": 0,
    "SelectCompositeGlyphCaptionType": 0,
    "GlyphDrawMode": 2,
    "TransformWorkingPoint": 8,
    "ImportImageBitmapPositionOrigin": 6,
    "ImportImageBitmapPositionType": 1,
    "ExportGlyphPropertiesDelimiter": "\t",
    "KerningColorGridLines": 4290822336,
    "KerningColorBackground": 4294967295,
    "KerningColorBaseLine": 4294901760,
    "KerningColorAnchorCloud": 4286623984,
    "OTDGlyphFillColor": 4278190080,
    "BackgroundInitColor": 4278190080
})json";

// Checks a saved settings.json with Python's json module: the byte-order mark, every expected member
// with its value and type, no other member, and the Base64 lines of Recents64B. Prints the decoded
// recent-file lists as JSON.
constexpr const char* kSettingsOracle = R"py(
import base64, json, sys
settings, expected = sys.argv[1], sys.argv[2]
raw = open(settings, 'rb').read()
problems = []
if not raw.startswith(b'\xef\xbb\xbf'):
    problems.append('no byte-order mark')
actual = json.loads(raw.decode('utf-8-sig'))
if expected != '-':
    exp = json.load(open(expected, encoding='utf-8'))
    for name, value in exp.items():
        if name == 'Recents64B':
            continue
        if name not in actual:
            problems.append('missing ' + name)
        elif type(actual[name]) is not type(value) or actual[name] != value:
            problems.append('%s: %r, expected %r' % (name, actual[name], value))
    extra = sorted(set(actual) - set(exp))
    if extra:
        problems.append('unexpected members ' + ', '.join(extra))
text = actual['Recents64B']
lines = text.split('\r\n')
if any(len(l) != 76 for l in lines[:-1]) or not 0 < len(lines[-1]) <= 76:
    problems.append('Recents64B is not in lines of 76 characters')
data = base64.b64decode(''.join(lines), validate=True)
def read_list(pos):
    count = int.from_bytes(data[pos:pos + 8], 'little', signed=True)
    pos += 8
    items = []
    for _ in range(count):
        length, shift = 0, 0
        while True:
            b = data[pos]
            pos += 1
            length |= (b & 0x7F) << shift
            shift += 7
            if not b & 0x80:
                break
        name = data[pos:pos + length].decode('utf-8')
        pos += length
        items.append([name, int.from_bytes(data[pos:pos + 4], 'little', signed=True)])
        pos += 4
    return items, pos
projects, pos = read_list(0)
fonts, pos = read_list(pos)
if pos != len(data):
    problems.append('bytes after the two lists')
print(json.dumps({'projects': projects, 'fonts': fonts}, ensure_ascii=False))
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
)py";

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::u16string U16(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.string());
}

// A temporary folder that is QM_HOME for the test, so the settings, documents and fonts folders lie in it.
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_settings_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Home = pattern;
        if (const char* old = std::getenv("QM_HOME")) {
            OldHome = old;
        }
        ::setenv("QM_HOME", Home.c_str(), 1);
        File = Home / "settings.json";
    }
    void TearDown() override {
        if (OldHome) {
            ::setenv("QM_HOME", OldHome->c_str(), 1);
        } else {
            ::unsetenv("QM_HOME");
        }
        std::error_code error;
        std::filesystem::remove_all(Home, error);
    }

    // Loads a fresh object from a file of the given bytes.
    void LoadText(TAppSettings& settings, const std::string& text) {
        WriteAll(File, text);
        settings.LoadFromFile(U16(File));
    }

    // Runs the oracle on a saved file; returns its output, or fails.
    std::string RunOracle(const std::filesystem::path& settingsFile, bool checkDefaults) {
        std::string expected = "-";
        if (checkDefaults) {
            WriteAll(Home / "expected.json", kExpectedDefaults);
            expected = (Home / "expected.json").string();
        }
        // A non-zero exit means the oracle found problems; they are in its stderr, shown with the failure.
        return qm::testing::RunPythonScript(kSettingsOracle, {settingsFile.string(), expected});
    }

    std::filesystem::path Home;
    std::filesystem::path File;
    std::optional<std::string> OldHome;
};

} // namespace

TEST_F(AppSettingsTest, SavedFileHoldsEveryMemberWithItsDefault) {
    TAppSettings settings;
    settings.FactoryDefaults = true;
    settings.SaveToFile(U16(File));
    EXPECT_FALSE(settings.FactoryDefaults);
    EXPECT_EQ(RunOracle(File, true), "{\"projects\": [], \"fonts\": []}\n");
}

TEST_F(AppSettingsTest, Recents64BHoldsBothListsProjectsFirst) {
    TAppSettings settings;
    settings.Recents().Projects().Force(u"/home/u/work.qmp", 0);
    for (int i = 0; i < 30; ++i) {
        settings.Recents().Fonts().Force(u"/home/u/fonts/family-" + IntToStr(i) + u".ttc", i % 3);
    }
    settings.Recents().Fonts().Force(u"/home/u/\u00C9t\u00E9.otf", -1);
    settings.SaveToFile(U16(File));
    std::string expected =
        "{\"projects\": [[\"/home/u/work.qmp\", 0]], \"fonts\": [[\"/home/u/\xC3\x89t\xC3\xA9.otf\", -1]";
    for (int i = 29; i > 4; --i) {
        expected +=
            ", [\"/home/u/fonts/family-" + std::to_string(i) + ".ttc\", " + std::to_string(i % 3) + "]";
    }
    expected += "]}\n";
    EXPECT_EQ(RunOracle(File, false), expected);

    // And it loads back.
    TAppSettings loaded;
    loaded.LoadFromFile(U16(File));
    ASSERT_EQ(loaded.Recents().Fonts().Count(), 26);
    EXPECT_EQ(loaded.Recents().Fonts()[0]->FileName, u"/home/u/\u00C9t\u00E9.otf");
    EXPECT_EQ(loaded.Recents().Fonts()[0]->FontIndex, -1);
    ASSERT_EQ(loaded.Recents().Projects().Count(), 1);
    EXPECT_EQ(loaded.Recents().Projects()[0]->FileName, u"/home/u/work.qmp");
}

TEST_F(AppSettingsTest, ValuesOfEveryKindLoadBack) {
    TAppSettings settings;
    settings.ShowRulers = false;
    settings.FontEnableOpenContours = true;
    settings.OverviewCategoryWidth = -2147483647 - 1;
    settings.SessionCount = 2147483646;
    settings.MaximumRedundantOnCurvePointsDistance = 0.1 + 0.2;
    settings.LastUpdateCheck = 45123.999988425923;
    settings.PreviewSampleText = u"\u00E6\u00F8\u00E5 \U0001F600 \"quoted\"\n\\";
    settings.ExportGlyphPropertiesDelimiter = u';';
    settings.GlyphDrawMode = TGlyphDrawMode::gdmColorSBIX;
    settings.TransformWorkingPoint = TWorkingPoint::wpControlPoint;
    settings.KerningColorBackground = 0x00000000;
    settings.KerningColorBaseLine = 0xFFFFFFFF;
    settings.UpdateCheckInterval = -3;
    settings.SaveToFile(U16(File));

    TAppSettings loaded;
    loaded.LoadFromFile(U16(File));
    EXPECT_FALSE(loaded.ShowRulers);
    EXPECT_TRUE(loaded.FontEnableOpenContours);
    EXPECT_EQ(loaded.OverviewCategoryWidth, settings.OverviewCategoryWidth);
    // The after-load step counts the session.
    EXPECT_EQ(loaded.SessionCount, 2147483647);
    EXPECT_EQ(loaded.MaximumRedundantOnCurvePointsDistance, settings.MaximumRedundantOnCurvePointsDistance);
    EXPECT_EQ(loaded.LastUpdateCheck, settings.LastUpdateCheck);
    EXPECT_EQ(loaded.PreviewSampleText, settings.PreviewSampleText);
    EXPECT_EQ(loaded.ExportGlyphPropertiesDelimiter, u';');
    EXPECT_EQ(loaded.GlyphDrawMode, TGlyphDrawMode::gdmColorSBIX);
    EXPECT_EQ(loaded.TransformWorkingPoint, TWorkingPoint::wpControlPoint);
    EXPECT_EQ(loaded.KerningColorBackground, 0x00000000u);
    EXPECT_EQ(loaded.KerningColorBaseLine, 0xFFFFFFFFu);
    EXPECT_EQ(loaded.UpdateCheckInterval, -3);
    EXPECT_EQ(loaded.DefaultPersVendorIDText, u"Zt  ");
}

TEST_F(AppSettingsTest, LoadingWithoutAFileCountsTheSessionAndFillsDialogFolders) {
    TAppSettings settings;
    settings.LoadFromFile(U16(Home / "none" / "settings.json"));
    EXPECT_EQ(settings.SessionCount, 1);
    const std::u16string fonts = TSystemUtils::PersonalFontsFolder();
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(settings.SaveDialogInitialDirNew, fonts);
    EXPECT_EQ(settings.OpenDialogInitialDir, fonts);
    EXPECT_EQ(settings.OpenDialogInitialDirUVS, fonts);
    EXPECT_TRUE(std::filesystem::is_directory(Utf16ToUtf8(fonts)));
    EXPECT_TRUE(EndsText(u"/Transform", settings.OpenDialogInitialDirTransform));
    // A folder already chosen is kept.
    settings.OpenDialogInitialDir = u"/somewhere/else";
    settings.LoadFromFile(U16(Home / "none" / "settings.json"));
    EXPECT_EQ(settings.OpenDialogInitialDir, u"/somewhere/else");
    EXPECT_EQ(settings.SessionCount, 2);
}

TEST_F(AppSettingsTest, AMemberOfTheWrongTypeOrRangeIsSkippedAndTheRestLoads) {
    TAppSettings settings;
    LoadText(settings, "{\"ShowRulers\": false, \"NoSuchSetting\": [1, {\"a\": 2}],"
                       " \"PreviewFontSize\": \"big\", \"ThemeIndex\": 2147483648, \"OptionsPage\": 1.5,"
                       " \"GlyphDrawMode\": 6, \"ActiveTheme\": -1, \"ImportImageBitmapPositionType\": 0,"
                       " \"ExportGlyphPropertiesDelimiter\": \"ab\", \"KerningColorBackground\": -1,"
                       " \"KerningColorBaseLine\": 4294967296, \"OTDGlyphFillColor\": 4294967295,"
                       " \"ShowScrollbars\": 0, \"OverviewGridZoom\": 2, \"ImportImageResize\": null,"
                       " \"ActiveChannel\": 5, \"Language\": \"de\", \"SessionCount\": 41,"
                       " \"UpdateCheckInterval\": {\"days\": 3}, \"OverviewSampleFont\": [\"x\"]}");
    EXPECT_FALSE(settings.ShowRulers);
    EXPECT_EQ(settings.PreviewFontSize, 24);
    EXPECT_EQ(settings.ThemeIndex, 3);
    EXPECT_EQ(settings.OptionsPage, 0);
    EXPECT_EQ(settings.GlyphDrawMode, TGlyphDrawMode::gdmColorIfAvailable);
    EXPECT_EQ(settings.ActiveTheme, TSupportedThemes::fvtDefault);
    EXPECT_EQ(settings.ImportImageBitmapPositionType, TBitmapPositionType::bptImage);
    EXPECT_EQ(settings.ExportGlyphPropertiesDelimiter, u'\t');
    EXPECT_EQ(settings.KerningColorBackground, 0xFFFFFFFFu);
    EXPECT_EQ(settings.KerningColorBaseLine, 0xFFFF0000u);
    EXPECT_EQ(settings.OTDGlyphFillColor, 0xFFFFFFFFu);
    EXPECT_TRUE(settings.ShowScrollbars);
    EXPECT_EQ(settings.OverviewGridZoom, 2.0);
    EXPECT_EQ(settings.ImportImageResize, 1.0);
    EXPECT_EQ(settings.ActiveChannel, u"stable");
    EXPECT_EQ(settings.Language, u"de");
    EXPECT_EQ(settings.UpdateCheckInterval, 7);
    EXPECT_EQ(settings.OverviewSampleFont, u"Arial");
    EXPECT_EQ(settings.SessionCount, 42);
}

TEST_F(AppSettingsTest, TextThatIsNotAJsonObjectKeepsTheDefaultsAndSkipsTheAfterLoadStep) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", "\xEF\xBB\xBF{\"ShowRulers\": false, \"SessionCount\": 5, \"Langu"},
        {"empty", ""},
        {"an array", "[{\"ShowRulers\": false}]"},
        {"a number", "12"},
        {"two objects", "{\"ShowRulers\": false} {}"},
        {"binary", std::string("\x00\xFF\xFE{", 4)},
        {"unclosed nesting", "{\"ShowRulers\": false, \"x\": " + std::string(100000, '[')},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        TAppSettings settings;
        LoadText(settings, text);
        EXPECT_TRUE(settings.ShowRulers);
        EXPECT_EQ(settings.SessionCount, 0);
        EXPECT_EQ(settings.OpenDialogInitialDir, u"");
    }
}

TEST_F(AppSettingsTest, OddButReadableTextStillLoads) {
    // A deep value of a member nobody reads, a byte-order mark, and a string with a malformed UTF-8 byte.
    TAppSettings settings;
    LoadText(settings, "\xEF\xBB\xBF{\"x\": " + std::string(100000, '[') + std::string(100000, ']') +
                           ", \"Language\": \"a\xFF"
                           "b\", \"ShowRulers\": false}");
    EXPECT_FALSE(settings.ShowRulers);
    EXPECT_EQ(settings.Language, u"a\uFFFDb");
    EXPECT_EQ(settings.SessionCount, 1);
}

TEST_F(AppSettingsTest, DamagedRecentFileListsAreEmptiedAndTheRestStays) {
    TMemoryStream stream;
    TRecentFiles recents;
    recents.Projects().Force(u"/p.qmp", 0);
    recents.Fonts().Force(u"/f.ttf", 0);
    recents.SaveToStream(stream);
    std::vector<uint8_t> cut = stream.ToBytes();
    cut.resize(cut.size() - 2);
    const std::u16string truncated = AppSettingsEncodeBase64(cut);

    for (const std::u16string& recents64B : {std::u16string(u"not*base64"), truncated}) {
        TAppSettings settings;
        settings.Recents().Fonts().Force(u"/before.ttf", 0);
        LoadText(settings, "{\"ShowRulers\": false, \"Recents64B\": \"" + Utf16ToUtf8(recents64B) + "\"}");
        EXPECT_FALSE(settings.ShowRulers);
        EXPECT_EQ(settings.SessionCount, 1);
        EXPECT_EQ(settings.Recents().Fonts().Count(), 0);
        EXPECT_EQ(settings.Recents().Projects().Count(), 0);
    }
}

TEST_F(AppSettingsTest, SavingReplacesTheFileAndCreatesItsFolder) {
    const std::filesystem::path nested = Home / "a" / "b" / "settings.json";
    TAppSettings settings;
    settings.SaveToFile(U16(nested));
    ASSERT_TRUE(std::filesystem::exists(nested));
    EXPECT_EQ(ReadWholeFile(nested).substr(0, 4), "\xEF\xBB\xBF{");

    settings.Language = u"fr";
    settings.SaveToFile(U16(nested));
    TAppSettings loaded;
    loaded.LoadFromFile(U16(nested));
    EXPECT_EQ(loaded.Language, u"fr");
    // Nothing but the file is left in the folder.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(nested.parent_path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // A folder that cannot exist (its parent is a file): no exception, no file.
    WriteAll(Home / "plain", "x");
    settings.SaveToFile(U16(Home / "plain" / "settings.json"));
    EXPECT_EQ(ReadWholeFile(Home / "plain"), "x");
}

TEST_F(AppSettingsTest, TheSettingsFileLiesInTheSettingsFolder) {
    const std::filesystem::path expected =
        std::filesystem::path(Utf16ToUtf8(TSystemUtils::GetSettingsFolder())) / "settings.json";
    EXPECT_EQ(TBaseAppSettings::SettingsFileName(), U16(expected));
    EXPECT_TRUE(StartsText(U16(Home), TBaseAppSettings::SettingsFileName()));
    TAppSettings settings;
    settings.Language = u"nl";
    settings.SaveToFile();
    TAppSettings loaded;
    loaded.LoadFromFile();
    EXPECT_EQ(loaded.Language, u"nl");
}

TEST_F(AppSettingsTest, NeedsUpdateCheck) {
    const std::filesystem::path file(Utf16ToUtf8(TBaseAppSettings::SettingsFileName()));
    TAppSettings settings;
    settings.UpdateCheckInterval = 0;
    EXPECT_FALSE(settings.NeedsUpdateCheck());
    EXPECT_FALSE(std::filesystem::exists(file));

    // The default last check (0.0) lies long ago: a check is due and its time is saved.
    settings.UpdateCheckInterval = 7;
    const TDateTime before = Now();
    EXPECT_TRUE(settings.NeedsUpdateCheck());
    EXPECT_GE(settings.LastUpdateCheck, before);
    ASSERT_TRUE(std::filesystem::exists(file));
    TAppSettings saved;
    saved.LoadFromFile();
    EXPECT_EQ(saved.LastUpdateCheck, settings.LastUpdateCheck);

    std::filesystem::remove(file);
    EXPECT_FALSE(settings.NeedsUpdateCheck());
    EXPECT_FALSE(std::filesystem::exists(file));
    settings.LastUpdateCheck = Now() - 7.01;
    EXPECT_TRUE(settings.NeedsUpdateCheck());

    // A negative time is replaced by now and saved, without a check.
    std::filesystem::remove(file);
    settings.LastUpdateCheck = -1;
    EXPECT_FALSE(settings.NeedsUpdateCheck());
    EXPECT_GE(settings.LastUpdateCheck, before);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(AppSettingsBase64, LinesOf76CharactersAndStrictDecoding) {
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    const std::u16string text = AppSettingsEncodeBase64(bytes);
    ASSERT_EQ(text.size(), 136u + 2u);
    EXPECT_EQ(text.substr(76, 2), u"\r\n");
    EXPECT_EQ(text.substr(text.size() - 2), u"==");
    EXPECT_EQ(AppSettingsDecodeBase64(text), bytes);
    // 57 bytes fill exactly one line, which gets no line break.
    bytes.resize(57);
    EXPECT_EQ(AppSettingsEncodeBase64(bytes).size(), 76u);
    EXPECT_EQ(AppSettingsEncodeBase64({}), u"");
    EXPECT_EQ(AppSettingsEncodeBase64({'M', 'a'}), u"TWE=");
    EXPECT_EQ(AppSettingsDecodeBase64(u"TW\r\nE="), (std::vector<uint8_t>{'M', 'a'}));

    for (const char16_t* bad : {u"TWE", u"T===", u"TW=E", u"TWE=TWE=", u"TW*=", u"TWE=\u00C4"}) {
        SCOPED_TRACE(Utf16ToUtf8(bad));
        EXPECT_THROW(AppSettingsDecodeBase64(bad), EConvertError);
    }
}

namespace {

// Gives every setting a value other than its default, each of its own kind: switched booleans, numbers
// moved by their position, texts with a non-ASCII suffix naming the setting, the next ordinal.
class EverySettingChanger : public TSettingsVisitor {
public:
    int Visited = 0;
    void Visit(const char*, bool& aValue) override {
        aValue = !aValue;
        ++Visited;
    }
    void Visit(const char*, int32_t& aValue) override { aValue = aValue * 3 + 7 + Visited++; }
    void Visit(const char*, TAlphaColor& aValue) override { aValue ^= 0x01020304u + Visited++; }
    void Visit(const char*, double& aValue) override { aValue = aValue * 1.5 + 0.25 + Visited++; }
    void Visit(const char* aName, std::u16string& aValue) override {
        ++Visited;
        if (std::string_view(aName) != "Recents64B") {
            aValue += u"/\u00E9" + Utf8ToUtf16(aName);
        }
    }
    void Visit(const char*, char16_t& aValue) override {
        aValue = u'Z';
        ++Visited;
    }
    void VisitOrdinal(const char*, uint8_t& aOrdinal, uint8_t aCount) override {
        aOrdinal = static_cast<uint8_t>((aOrdinal + 1) % aCount);
        ++Visited;
    }
};

} // namespace

TEST_F(AppSettingsTest, EverySettingChangedLoadsBackAndSavesTheSameBytes) {
    TAppSettings settings;
    EverySettingChanger changer;
    settings.VisitSettings(changer);
    EXPECT_EQ(changer.Visited, 304);
    settings.SaveToFile(U16(File));
    const std::string saved = ReadWholeFile(File);

    TAppSettings loaded;
    loaded.LoadFromFile(U16(File));
    // The after-load step counts the session; put it back to compare the rest byte for byte.
    EXPECT_EQ(loaded.SessionCount, settings.SessionCount + 1);
    loaded.SessionCount = settings.SessionCount;
    const std::filesystem::path again = Home / "again.json";
    loaded.SaveToFile(U16(again));
    EXPECT_EQ(ReadWholeFile(again), saved);
    EXPECT_EQ(loaded.ActiveTheme, TSupportedThemes::fvtAluminum);
    EXPECT_EQ(loaded.ImportImageBitmapPositionType, TBitmapPositionType::bptImage);
    EXPECT_EQ(loaded.TransformWorkingPoint, TWorkingPoint::wpNone);
    EXPECT_EQ(loaded.ExportGlyphPropertiesDelimiter, u'Z');
    EXPECT_EQ(loaded.Language, u"/\u00E9Language");
}

} // namespace QM_UNITY_ID
