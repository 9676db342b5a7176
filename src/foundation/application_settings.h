#pragma once
// Every user preference of the program, in one object that lives for the whole run. The dialogs and
// tools of every subsystem read and write its fields directly; each field is stored in settings.json
// under its own name. Recents64B carries the recent-file lists as Base64 text of their stream form
// (standard alphabet with padding, in lines of 76 characters separated by CR LF).
//
// The object has no lock: the main thread writes it and workers only read single settings.

#include "foundation/base_application_settings.h"
#include "foundation/settings_enums.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TRecentFiles;

class TAppSettings : public TBaseAppSettings {
public:
    // Every default, and empty recent-file lists.
    TAppSettings();
    ~TAppSettings() override;

    TRecentFiles& Recents() { return *fRecents; }

    // True when an update check is due; records the check's time and saves when it is (and when the
    // recorded time is negative, without a check).
    bool NeedsUpdateCheck();

    void VisitSettings(TSettingsVisitor& aVisitor) override;

    // Switches that are on by default.
    bool OnStartupShowWelcome = true;
    bool OnStartupOpenFonts = true;
    bool FontOpenFriendlyGlyphNames = true;
    bool FontExportExcludeLegacy = true;
    bool FontExportExcludeUnusedGlyphs = true;
    bool FontExportForceNotdef = true;
    bool InstallFontsInFontsFolder = true;
    bool VectorImageEPSForceRepositioning = true;
    bool ShowRulers = true;
    bool ShowScrollbars = true;
    bool OverviewShowSample = true;
    bool TransformLockAspectRatio = true;
    bool PreviewSampleUseKerning = true;
    bool FilledOutline = true;
    bool EnableGlyphProblemDetection = true;
    bool GlyphNamesOptionsCS = true;
    bool LocalExtremeCoordinatesDetection = true;
    bool TestDuplicateComponents = true;
    bool TestEmptyComponents = true;
    bool TestScaledComponents = true;
    bool TestDuplicateContours = true;
    bool TestContoursWithOneOrTwoPoints = true;
    bool TestContoursWithIncorrectDirection = true;
    bool TestSuspiciousPoints = true;
    bool TestIncompatibleLayers = true;
    bool TestSelectValidationIssues = true;
    bool WarnBeforeAnchorDelete = true;
    bool WarnBeforeCloseOpenTypeDesigner = true;
    bool WarnImportSmallImage = true;
    bool ExportGlyphPropertiesIncludeColumnNames = true;
    bool ExportGlyphPropertiesExcludeUnencoded = true;
    bool KerningShowBearingLines = true;
    bool KerningShowBaseLine = true;
    bool OTDFillGlyphOutlines = true;
    bool OpenTypeDesignerLayoutMode = true;
    bool OpenTypeCompilerIgnoreUnknownGlyphs = true;
    bool OpenTypeProofingSpecialFill = true;
    bool OpenTypeProofingCompact = true;
    bool OpenTypeProofingFilter = true;
    bool OpenTypeGeneratorIncludeAnchorBased = true;
    bool OpenTypeGeneratorIncludeCapitalSpacing = true;
    bool OpenTypeGeneratorIncludeCursive = true;
    bool OpenTypeGeneratorIncludeFractions = true;
    bool OpenTypeGeneratorIncludeAltFractions = true;
    bool OpenTypeGeneratorIncludeLnum = true;
    bool OpenTypeGeneratorIncludeOnum = true;
    bool OpenTypeGeneratorIncludeTnum = true;
    bool OpenTypeGeneratorIncludePnum = true;
    bool OpenTypeGeneratorIncludeSinf = true;
    bool OpenTypeGeneratorIncludeZero = true;
    bool OpenTypeGeneratorIncludeLoclCommon = true;
    bool OpenTypeGeneratorIncludeLoclCustom = true;
    bool OpenTypeGeneratorIncludeAalt = true;
    bool OpenTypeGeneratorIncludeLiga = true;
    bool OpenTypeGeneratorIncludeHlig = true;
    bool OpenTypeGeneratorIncludeDlig = true;
    bool OpenTypeGeneratorIncludeSmallCapitals = true;
    bool OpenTypeGeneratorIncludePetiteCapitals = true;
    bool OpenTypeGeneratorIncludeSubs = true;
    bool OpenTypeGeneratorIncludeSups = true;
    bool OpenTypeGeneratorIncludeStylisticSets = true;
    bool OpenTypeGeneratorIncludeSalt = true;
    bool OpenTypeGeneratorIncludeCharacterVariants = true;
    bool OpenTypeGeneratorIncludeCase = true;
    bool OpenTypeGeneratorIncludeTitl = true;
    bool OpenTypeGeneratorIncludeSwsh = true;
    bool OpenTypeGeneratorIncludeOrnaments = true;
    bool OpenTypeGeneratorIncludeNalt = true;
    bool OpenTypeGeneratorIncludeOrdinals = true;
    bool OpenTypeGeneratorIncludeOrdinalsExt = true;
    bool OpenTypeGeneratorIncludeInit = true;
    bool OpenTypeGeneratorIncludeMedi = true;
    bool OpenTypeGeneratorIncludeFina = true;
    bool OpenTypeGeneratorIncludeIsol = true;
    bool InstalledFontsShowPreview = true;
    bool ShowToolbarStatus = true;
    bool GroupManagerSorted = true;

    // Switches that are off by default.
    bool FontEnableOpenContours = false;
    bool FontExportCompressOTLF = false;
    bool FontExportFlattenComponents = false;
    bool FontExportCalcOverlap = false;
    bool PreviewWritingDirectionVertical = false;
    bool FontTestUnderline = false;
    bool FontTestStrikeThrough = false;
    bool FontTestRightToLeftReadingOrder = false;
    bool VectorImageEPSReset = false;
    bool CustomNamingShowOutputContent = false;
    bool OverviewSmoothGlyphs = false;
    bool InsertGlyphsRanges = false;
    bool NewFontIncludeOutlines = false;
    bool GlyphCaptionAuto = false;
    bool PreviewSampleTextFlowRTL = false;
    bool ShowConnectionsBetweenPoints = false;
    bool ShowFirstAndLastPointIndicators = false;
    bool GlyphFillApplyAll = false;
    bool ForceLightGlyphBackground = false;
    bool PanoseValueHexadecimal = false;
    bool UnicodeRangesSort = false;
    bool CodePageRangesSort = false;
    bool AutoKerningExcludeLowerUpper = false;
    bool AutoKerningExcludeLowerLower = false;
    bool AutoKerningUseBaseMetrics = false;
    bool AutoKerningAllowForPositiveKerningValues = false;
    bool AutoKerningBreakGroups = false;
    bool AutoKerningHarmonizeValues = false;
    bool AutoMetricsExcludeEmptyGlyphs = false;
    bool AutoMetricsSetLSBAtX0 = false;
    bool PasteSpecialGlyphName = false;
    bool PasteSpecialNoteTagExport = false;
    bool PasteSpecialGlyphOTType = false;
    bool PasteSpecialExpressions = false;
    bool PasteSpecialColorOutlines = false;
    bool PasteSpecialCodepoints = false;
    bool PasteSpecialAllLayers = false;
    bool PasteSpecialOutlineData = false;
    bool PasteSpecialOutlineDecompose = false;
    bool PasteSpecialMetrics = false;
    bool PasteSpecialAnchors = false;
    bool PasteSpecialMask = false;
    bool EditAcrossLayers = false;
    bool AlwaysCreateBackupCopy = false;
    bool ImportImageInvertBitmap = false;
    bool DefaultNamingCopyrightIncluded = false;
    bool DefaultNamingTrademarkIncluded = false;
    bool DefaultVendorIDIncluded = false;
    bool DefaultVendorIncluded = false;
    bool DefaultVendorURLIncluded = false;
    bool DefaultNamingLicenseAgreementIncluded = false;
    bool DefaultNamingLicenseAgreementLinkIncluded = false;
    bool DefaultNamingFontDesignerIncluded = false;
    bool DefaultNamingFontDesignerLinkIncluded = false;
    bool ShowIntersections = false;
    bool ShowWarningPoints = false;
    bool GlyphNamesOptionsRE = false;
    bool DiagonalRedundantOnCurvePointsDetection = false;
    bool DiagonalRedundantOffCurvePointsDetection = false;
    bool TestIntersectingComponents = false;
    bool TestOffCurveExtremeCoordinates = false;
    bool TestRedundantPoints = false;
    bool TestDuplicateKnots = false;
    bool TestIntersectingCoordinates = false;
    bool TestUnbalancedComponents = false;
    bool TestFixDetectedProblems = false;
    bool WarnWhenOpening10OrMoreFonts = false;
    bool ExportGlyphPropertiesExcludePUA = false;
    bool KerningShowGridLines = false;
    bool KerningShowAnchorCloud = false;
    bool LockToolbars = false;
    bool OpenTypeGeneratorIncludeFractionsAdv = false;
    bool OpenTypeDesignerCollapsedScripts = false;
    bool OpenTypeDesignerCollapsedFeatures = false;
    bool OpenTypeDesignerCollapsedLookups = false;
    bool OpenTypeDesignerCollapsedVariations = false;

    // Numbers, sizes and widths.
    int32_t PreviewFontSize = 24;
    int32_t PreviewFeatures = 1;
    int32_t CodePointNotation = 1;
    int32_t FreeDrawBrushWidth = 64;
    int32_t InsertGlyphsCB1 = 1;
    int32_t InsertGlyphsCB2 = 1;
    int32_t PreviewSampleFontSize = 32;
    int32_t ThemeIndex = 3;
    int32_t ImportImageThreshold = 192;
    int32_t ExchangeOutlineFormat = 1;
    int32_t DefaultPersFontEmbeddingItemIndex = 1;
    int32_t ValidationMaxNumberOfPoints = 1000;
    int32_t ValidationMaxNumberOfContours = 100;
    int32_t ValidationMaxNumberOfCompositeGlyphMembers = 25;
    int32_t GlyphFillAlpha = 26;
    int32_t SelectCompositeFontZoom = 32;
    int32_t PreviewTWFeaturesWidth = 200;
    int32_t ExportGlyphPropertiesScope = 1;
    int32_t ExportGlyphPropertiesColumns = 11;
    int32_t CompleteCompositesAction = 1;
    int32_t OverviewFontZoom = 48;
    int32_t OverviewCategoryWidth = -250;
    int32_t OpenTypeDesignerTreeWidth = 320;
    int32_t OpenTypeDesignerPreviewHeight = 150;
    int32_t OpenTypeDesignerPreviewSampleFontSize = 32;
    int32_t OpenTypeDesignerPairWidth = 145;
    int32_t OpenTypeDesignerSingleWidth = 145;
    int32_t OpenTypeDesignerMarkWidth = 240;
    int32_t OpenTypeDesignerSimpleWidth = 145;
    int32_t OpenTypeCompilerType = 1;
    int32_t OpenTypeProofingPreviewHeight = 120;
    int32_t OpenTypeProofingFontSize = 32;
    int32_t InstalledFontsPreviewHeight = -1;

    // Numbers that start at 0: counters, pages, choices and offsets.
    int32_t SessionCount = 0;
    int32_t FontTestID = 0;
    int32_t OptionsPage = 0;
    int32_t SettingsPage = 0;
    int32_t ExportSettingsPage = 0;
    int32_t InsertGlyphsPage = 0;
    int32_t AutoKerningWhiteSpace = 0;
    int32_t AutoKerningMinAbsKernValue = 0;
    int32_t AutoKerningReplaceKerning = 0;
    int32_t AutoKerningReplacePercentage = 0;
    int32_t AutoKerningHarmonizeValue = 0;
    int32_t AutoMetricsOpticalFactor = 0;
    int32_t AutoMetricsOpticalFigures = 0;
    int32_t AutoMetricsOptionIndex = 0;
    int32_t AutoMetricsWhiteSpaceBefore = 0;
    int32_t AutoMetricsWhiteSpaceAfter = 0;
    int32_t AutoMetricsFixedAW = 0;
    int32_t AutoMetricsFixedAH = 0;
    int32_t PasteSpecialDestination = 0;
    int32_t PasteSpecialCodepointsOption = 0;
    int32_t PasteSpecialMetricsOption = 0;
    int32_t ThemeMode = 0;
    int32_t ImportImageErode = 0;
    int32_t ImportImageGlyphPositionX = 0;
    int32_t ImportImageGlyphPositionY = 0;
    int32_t ImportImageImportMode = 0;
    int32_t ImportImageSmoothFilter = 0;
    int32_t ExportGlyphPropertiesExportFormat = 0;
    int32_t ExportGlyphPropertiesOrdering = 0;
    int32_t ExportGlyphPropertiesFileFormat = 0;
    int32_t ExportGlyphPropertiesEnclosure = 0;
    int32_t AddCharactersSelectedCharacter = 0;
    int32_t OpenTypeGeneratorCPSPKind = 0;
    int32_t GlyphOutlineFillMode = 0;
    int32_t OpenTypeDesignerSingleKind = 0;
    int32_t OpenTypeDesignerPairKindFirst = 0;
    int32_t OpenTypeDesignerPairKindSecond = 0;

    // Scales, positions and distances. LastUpdateCheck is a date-time: days since 1899-12-30.
    double VectorImageEPSPixelsPerEm = 512.0;
    double VectorImageEPSOriginX = 100.0;
    double VectorImageEPSOriginY = 600.0;
    double ImportImageResize = 1.0;
    double ImportImageMultiplier = 4.0;
    double MaximumRedundantOnCurvePointsDistance = 0.8;
    double MaximumRedundantOffCurvePointsDistance = 0.2;
    double BackgroundInitScale = 1.0;
    double OverviewGridZoom = 1.0;
    double SelectCompositeGridZoom = 1.0;
    double OpenTypeGeneratorCPSPPerc = 5.0;
    double OpenTypeDesignerZoomFactor = 0.0;
    double LastUpdateCheck = 0.0;

    // Texts.
    std::u16string ActiveChannel = u"stable";
    std::u16string OverviewSampleFont = u"Arial";
    std::u16string PreviewSampleText = u"The quick brown fox.";
    std::u16string InstalledFontsPreviewText = u"The quick brown fox jumps...";
    std::u16string DefaultNamingCopyrightText = u"Typeface © (your company). <year>. All Rights Reserved";
    std::u16string DefaultNamingTrademarkText = u"<font family>® Trademark of (your company).";
    std::u16string DefaultPersVendorIDText = u"Zt  ";

    // Texts that start empty: folders, histories, names and the recent-file lists (Recents64B).
    std::u16string Language;
    std::u16string FilesFromLastTime2;
    std::u16string PreviewFeatureTags;
    std::u16string OverviewColCat;
    std::u16string CustomColors;
    std::u16string SampleFileName;
    std::u16string OpenDialogInitialDir;
    std::u16string OpenDialogInitialDirTransform;
    std::u16string OpenDialogInitialDirImportImage;
    std::u16string OpenDialogInitialDirNamingField;
    std::u16string OpenDialogInitialDirAutoKerning;
    std::u16string OpenDialogInitialDirExtractFromTTC;
    std::u16string OpenDialogInitialDirOpenTypeScripts;
    std::u16string OpenDialogInitialDirUVS;
    std::u16string OpenDialogInitialDirNew;
    std::u16string SaveDialogInitialDirNew;
    std::u16string AutoKerningImportFilename;
    std::u16string AutoMetricsOpticalPreview;
    std::u16string DefaultPersVendorText;
    std::u16string DefaultPersVendorURLText;
    std::u16string DefaultNamingLicenseAgreementText;
    std::u16string DefaultNamingLicenseAgreementLinkText;
    std::u16string DefaultNamingFontDesignerText;
    std::u16string DefaultNamingFontDesignerLinkText;
    std::u16string GlyphNamesHistorySearch;
    std::u16string GlyphNamesHistoryReplace;
    std::u16string AddCharactersSelectedFont;
    std::u16string KerningFolderImport;
    std::u16string KerningFolderExport;
    std::u16string OTLFEditorSettings;
    std::u16string OpenTypeDesignerPreviewScript;
    std::u16string OpenTypeDesignerPreviewLanguage;
    std::u16string OpenTypeDesignerPreviewSampleText;
    std::u16string InstalledFontsColumns;
    std::u16string ExternalsLocation1;
    std::u16string ExternalsTitle1;
    std::u16string ExternalsLocation2;
    std::u16string ExternalsTitle2;
    std::u16string ExternalsLocation3;
    std::u16string ExternalsTitle3;
    std::u16string OpenTypeDesignerSingleFilter;
    std::u16string OpenTypeDesignerPairFilterFirst;
    std::u16string OpenTypeDesignerPairFilterSecond;
    std::u16string Recents64B;

    // Choices, the export delimiter and colours (32-bit ARGB).
    TSupportedThemes ActiveTheme = TSupportedThemes::fvtDefault;
    TGlyphCaptionType GlyphCaptionType = TGlyphCaptionType::gctGlyphName;
    TGlyphCaptionType SelectCompositeGlyphCaptionType = TGlyphCaptionType::gctGlyphName;
    TGlyphDrawMode GlyphDrawMode = TGlyphDrawMode::gdmColorIfAvailable;
    TWorkingPoint TransformWorkingPoint = TWorkingPoint::wpCenter;
    TBitmapPositionOrigin ImportImageBitmapPositionOrigin = TBitmapPositionOrigin::bpoLeftBottom;
    TBitmapPositionType ImportImageBitmapPositionType = TBitmapPositionType::bptContours;
    char16_t ExportGlyphPropertiesDelimiter = u'\t';
    TAlphaColor KerningColorGridLines = 0xFFC0C0C0;
    TAlphaColor KerningColorBackground = 0xFFFFFFFF;
    TAlphaColor KerningColorBaseLine = 0xFFFF0000;
    TAlphaColor KerningColorAnchorCloud = 0xFF80B0F0;
    TAlphaColor OTDGlyphFillColor = 0xFF000000;
    TAlphaColor BackgroundInitColor = 0xFF000000;

protected:
    // Fills the empty dialog folders, counts the session and restores the recent-file lists.
    void AfterLoad() override;
    // Stores the recent-file lists in Recents64B.
    void BeforeSave() override;

private:
    // An empty dialog folder gets the default and the folder is created.
    static void InitDialogFolder(std::u16string& aSetting, const std::u16string& aDefault);

    std::unique_ptr<TRecentFiles> fRecents;
};

// The Base64 form of Recents64B and back. Decoding skips line breaks and blanks and raises EConvertError
// on any other character outside the alphabet and on misplaced or missing padding.
std::u16string AppSettingsEncodeBase64(const std::vector<uint8_t>& aBytes);
std::vector<uint8_t> AppSettingsDecodeBase64(std::u16string_view aText);

} // namespace qm
