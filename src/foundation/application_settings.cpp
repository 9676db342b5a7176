#include "foundation/application_settings.h"

#include "foundation/recent_files.h"
#include "foundation/system_utils.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <filesystem>
#include <system_error>

namespace qm {

namespace {

constexpr char kAppSettingsBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kAppSettingsBase64LineLength = 76;

int AppSettingsBase64Value(char16_t c) {
    if (c >= u'A' && c <= u'Z') {
        return c - u'A';
    }
    if (c >= u'a' && c <= u'z') {
        return c - u'a' + 26;
    }
    if (c >= u'0' && c <= u'9') {
        return c - u'0' + 52;
    }
    if (c == u'+') {
        return 62;
    }
    if (c == u'/') {
        return 63;
    }
    return -1;
}

[[noreturn]] void AppSettingsRaiseBase64Error() {
    throw EConvertError(u"Recents64B is not valid Base64 text");
}

} // namespace

std::u16string AppSettingsEncodeBase64(const std::vector<uint8_t>& aBytes) {
    std::u16string plain;
    plain.reserve((aBytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < aBytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, aBytes.size() - i);
        uint32_t group = static_cast<uint32_t>(aBytes[i]) << 16;
        if (n > 1) {
            group |= static_cast<uint32_t>(aBytes[i + 1]) << 8;
        }
        if (n > 2) {
            group |= aBytes[i + 2];
        }
        plain += static_cast<char16_t>(kAppSettingsBase64Alphabet[(group >> 18) & 0x3F]);
        plain += static_cast<char16_t>(kAppSettingsBase64Alphabet[(group >> 12) & 0x3F]);
        plain += n > 1 ? static_cast<char16_t>(kAppSettingsBase64Alphabet[(group >> 6) & 0x3F]) : u'=';
        plain += n > 2 ? static_cast<char16_t>(kAppSettingsBase64Alphabet[group & 0x3F]) : u'=';
    }
    // The line break separates lines; the last line has none.
    std::u16string text;
    text.reserve(plain.size() + plain.size() / kAppSettingsBase64LineLength * 2);
    for (size_t i = 0; i < plain.size(); i += kAppSettingsBase64LineLength) {
        if (i > 0) {
            text += u"\r\n";
        }
        text.append(plain, i, kAppSettingsBase64LineLength);
    }
    return text;
}

std::vector<uint8_t> AppSettingsDecodeBase64(std::u16string_view aText) {
    std::vector<uint8_t> bytes;
    bytes.reserve(aText.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;
    int padding = 0;
    for (char16_t c : aText) {
        if (c == u'\r' || c == u'\n' || c == u' ' || c == u'\t') {
            continue;
        }
        if (c == u'=') {
            // Padding fills the third and fourth place of the last group only.
            if (count < 2) {
                AppSettingsRaiseBase64Error();
            }
            ++padding;
            ++count;
        } else {
            const int value = AppSettingsBase64Value(c);
            if (value < 0 || padding > 0) {
                AppSettingsRaiseBase64Error();
            }
            group |= static_cast<uint32_t>(value) << (6 * (3 - count));
            ++count;
        }
        if (count == 4) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            if (padding < 2) {
                bytes.push_back(static_cast<uint8_t>(group >> 8));
            }
            if (padding < 1) {
                bytes.push_back(static_cast<uint8_t>(group));
            }
            group = 0;
            count = 0;
            if (padding > 0) {
                padding = 3; // nothing may follow the padded group
            }
        }
    }
    if (count != 0) {
        AppSettingsRaiseBase64Error();
    }
    return bytes;
}

TAppSettings::TAppSettings() : fRecents(std::make_unique<TRecentFiles>()) {}

TAppSettings::~TAppSettings() = default;

void TAppSettings::InitDialogFolder(std::u16string& aSetting, const std::u16string& aDefault) {
    if (!aSetting.empty()) {
        return;
    }
    aSetting = aDefault;
    try {
        if (aSetting.empty()) {
            throw EInOutError(u"Unable to create directory");
        }
        // A folder that cannot be created keeps the path: the dialog then starts elsewhere.
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(Utf16ToUtf8(aSetting)), error);
    } catch (...) {
        aSetting.clear();
    }
}

void TAppSettings::AfterLoad() {
    TBaseAppSettings::AfterLoad();
    const std::u16string fontsFolder = TSystemUtils::PersonalFontsFolder();
    InitDialogFolder(SaveDialogInitialDirNew, fontsFolder);
    InitDialogFolder(OpenDialogInitialDir, fontsFolder);
    InitDialogFolder(OpenDialogInitialDirUVS, fontsFolder);
    InitDialogFolder(
        OpenDialogInitialDirTransform,
        Utf8ToUtf16((std::filesystem::path(Utf16ToUtf8(TSystemUtils::AppPath())) / "Transform").string()));
    ++SessionCount;
    if (!Recents64B.empty()) {
        try {
            TBytesStream stream(AppSettingsDecodeBase64(Recents64B));
            fRecents->LoadFromStream(stream);
        } catch (...) {
            fRecents->Clear();
        }
    }
}

void TAppSettings::BeforeSave() {
    TBaseAppSettings::BeforeSave();
    TMemoryStream stream;
    fRecents->SaveToStream(stream);
    Recents64B = AppSettingsEncodeBase64(stream.ToBytes());
}

bool TAppSettings::NeedsUpdateCheck() {
    if (UpdateCheckInterval <= 0) {
        return false;
    }
    const TDateTime now = Now();
    if (LastUpdateCheck < 0) {
        LastUpdateCheck = now;
        SaveToFile();
        return false;
    }
    if (now - LastUpdateCheck >= UpdateCheckInterval) {
        LastUpdateCheck = now;
        SaveToFile();
        return true;
    }
    return false;
}

// Each setting is stored under the name of its field.
#define QM_APP_SETTING(Field) aVisitor.Visit(#Field, Field)
#define QM_APP_SETTING_ENUM(Field, Last) aVisitor.VisitEnum(#Field, Field, Last)

void TAppSettings::VisitSettings(TSettingsVisitor& aVisitor) {
    TBaseAppSettings::VisitSettings(aVisitor);
    QM_APP_SETTING(OnStartupShowWelcome);
    QM_APP_SETTING(OnStartupOpenFonts);
    QM_APP_SETTING(FontOpenFriendlyGlyphNames);
    QM_APP_SETTING(FontExportExcludeLegacy);
    QM_APP_SETTING(FontExportExcludeUnusedGlyphs);
    QM_APP_SETTING(FontExportForceNotdef);
    QM_APP_SETTING(InstallFontsInFontsFolder);
    QM_APP_SETTING(VectorImageEPSForceRepositioning);
    QM_APP_SETTING(ShowRulers);
    QM_APP_SETTING(ShowScrollbars);
    QM_APP_SETTING(OverviewShowSample);
    QM_APP_SETTING(TransformLockAspectRatio);
    QM_APP_SETTING(PreviewSampleUseKerning);
    QM_APP_SETTING(FilledOutline);
    QM_APP_SETTING(EnableGlyphProblemDetection);
    QM_APP_SETTING(GlyphNamesOptionsCS);
    QM_APP_SETTING(LocalExtremeCoordinatesDetection);
    QM_APP_SETTING(TestDuplicateComponents);
    QM_APP_SETTING(TestEmptyComponents);
    QM_APP_SETTING(TestScaledComponents);
    QM_APP_SETTING(TestDuplicateContours);
    QM_APP_SETTING(TestContoursWithOneOrTwoPoints);
    QM_APP_SETTING(TestContoursWithIncorrectDirection);
    QM_APP_SETTING(TestSuspiciousPoints);
    QM_APP_SETTING(TestIncompatibleLayers);
    QM_APP_SETTING(TestSelectValidationIssues);
    QM_APP_SETTING(WarnBeforeAnchorDelete);
    QM_APP_SETTING(WarnBeforeCloseOpenTypeDesigner);
    QM_APP_SETTING(WarnImportSmallImage);
    QM_APP_SETTING(ExportGlyphPropertiesIncludeColumnNames);
    QM_APP_SETTING(ExportGlyphPropertiesExcludeUnencoded);
    QM_APP_SETTING(KerningShowBearingLines);
    QM_APP_SETTING(KerningShowBaseLine);
    QM_APP_SETTING(OTDFillGlyphOutlines);
    QM_APP_SETTING(OpenTypeDesignerLayoutMode);
    QM_APP_SETTING(OpenTypeCompilerIgnoreUnknownGlyphs);
    QM_APP_SETTING(OpenTypeProofingSpecialFill);
    QM_APP_SETTING(OpenTypeProofingCompact);
    QM_APP_SETTING(OpenTypeProofingFilter);
    QM_APP_SETTING(OpenTypeGeneratorIncludeAnchorBased);
    QM_APP_SETTING(OpenTypeGeneratorIncludeCapitalSpacing);
    QM_APP_SETTING(OpenTypeGeneratorIncludeCursive);
    QM_APP_SETTING(OpenTypeGeneratorIncludeFractions);
    QM_APP_SETTING(OpenTypeGeneratorIncludeAltFractions);
    QM_APP_SETTING(OpenTypeGeneratorIncludeLnum);
    QM_APP_SETTING(OpenTypeGeneratorIncludeOnum);
    QM_APP_SETTING(OpenTypeGeneratorIncludeTnum);
    QM_APP_SETTING(OpenTypeGeneratorIncludePnum);
    QM_APP_SETTING(OpenTypeGeneratorIncludeSinf);
    QM_APP_SETTING(OpenTypeGeneratorIncludeZero);
    QM_APP_SETTING(OpenTypeGeneratorIncludeLoclCommon);
    QM_APP_SETTING(OpenTypeGeneratorIncludeLoclCustom);
    QM_APP_SETTING(OpenTypeGeneratorIncludeAalt);
    QM_APP_SETTING(OpenTypeGeneratorIncludeLiga);
    QM_APP_SETTING(OpenTypeGeneratorIncludeHlig);
    QM_APP_SETTING(OpenTypeGeneratorIncludeDlig);
    QM_APP_SETTING(OpenTypeGeneratorIncludeSmallCapitals);
    QM_APP_SETTING(OpenTypeGeneratorIncludePetiteCapitals);
    QM_APP_SETTING(OpenTypeGeneratorIncludeSubs);
    QM_APP_SETTING(OpenTypeGeneratorIncludeSups);
    QM_APP_SETTING(OpenTypeGeneratorIncludeStylisticSets);
    QM_APP_SETTING(OpenTypeGeneratorIncludeSalt);
    QM_APP_SETTING(OpenTypeGeneratorIncludeCharacterVariants);
    QM_APP_SETTING(OpenTypeGeneratorIncludeCase);
    QM_APP_SETTING(OpenTypeGeneratorIncludeTitl);
    QM_APP_SETTING(OpenTypeGeneratorIncludeSwsh);
    QM_APP_SETTING(OpenTypeGeneratorIncludeOrnaments);
    QM_APP_SETTING(OpenTypeGeneratorIncludeNalt);
    QM_APP_SETTING(OpenTypeGeneratorIncludeOrdinals);
    QM_APP_SETTING(OpenTypeGeneratorIncludeOrdinalsExt);
    QM_APP_SETTING(OpenTypeGeneratorIncludeInit);
    QM_APP_SETTING(OpenTypeGeneratorIncludeMedi);
    QM_APP_SETTING(OpenTypeGeneratorIncludeFina);
    QM_APP_SETTING(OpenTypeGeneratorIncludeIsol);
    QM_APP_SETTING(InstalledFontsShowPreview);
    QM_APP_SETTING(ShowToolbarStatus);
    QM_APP_SETTING(GroupManagerSorted);
    QM_APP_SETTING(FontEnableOpenContours);
    QM_APP_SETTING(FontExportCompressOTLF);
    QM_APP_SETTING(FontExportFlattenComponents);
    QM_APP_SETTING(FontExportCalcOverlap);
    QM_APP_SETTING(PreviewWritingDirectionVertical);
    QM_APP_SETTING(FontTestUnderline);
    QM_APP_SETTING(FontTestStrikeThrough);
    QM_APP_SETTING(FontTestRightToLeftReadingOrder);
    QM_APP_SETTING(VectorImageEPSReset);
    QM_APP_SETTING(CustomNamingShowOutputContent);
    QM_APP_SETTING(OverviewSmoothGlyphs);
    QM_APP_SETTING(InsertGlyphsRanges);
    QM_APP_SETTING(NewFontIncludeOutlines);
    QM_APP_SETTING(GlyphCaptionAuto);
    QM_APP_SETTING(PreviewSampleTextFlowRTL);
    QM_APP_SETTING(ShowConnectionsBetweenPoints);
    QM_APP_SETTING(ShowFirstAndLastPointIndicators);
    QM_APP_SETTING(GlyphFillApplyAll);
    QM_APP_SETTING(ForceLightGlyphBackground);
    QM_APP_SETTING(PanoseValueHexadecimal);
    QM_APP_SETTING(UnicodeRangesSort);
    QM_APP_SETTING(CodePageRangesSort);
    QM_APP_SETTING(AutoKerningExcludeLowerUpper);
    QM_APP_SETTING(AutoKerningExcludeLowerLower);
    QM_APP_SETTING(AutoKerningUseBaseMetrics);
    QM_APP_SETTING(AutoKerningAllowForPositiveKerningValues);
    QM_APP_SETTING(AutoKerningBreakGroups);
    QM_APP_SETTING(AutoKerningHarmonizeValues);
    QM_APP_SETTING(AutoMetricsExcludeEmptyGlyphs);
    QM_APP_SETTING(AutoMetricsSetLSBAtX0);
    QM_APP_SETTING(PasteSpecialGlyphName);
    QM_APP_SETTING(PasteSpecialNoteTagExport);
    QM_APP_SETTING(PasteSpecialGlyphOTType);
    QM_APP_SETTING(PasteSpecialExpressions);
    QM_APP_SETTING(PasteSpecialColorOutlines);
    QM_APP_SETTING(PasteSpecialCodepoints);
    QM_APP_SETTING(PasteSpecialAllLayers);
    QM_APP_SETTING(PasteSpecialOutlineData);
    QM_APP_SETTING(PasteSpecialOutlineDecompose);
    QM_APP_SETTING(PasteSpecialMetrics);
    QM_APP_SETTING(PasteSpecialAnchors);
    QM_APP_SETTING(PasteSpecialMask);
    QM_APP_SETTING(EditAcrossLayers);
    QM_APP_SETTING(AlwaysCreateBackupCopy);
    QM_APP_SETTING(ImportImageInvertBitmap);
    QM_APP_SETTING(DefaultNamingCopyrightIncluded);
    QM_APP_SETTING(DefaultNamingTrademarkIncluded);
    QM_APP_SETTING(DefaultVendorIDIncluded);
    QM_APP_SETTING(DefaultVendorIncluded);
    QM_APP_SETTING(DefaultVendorURLIncluded);
    QM_APP_SETTING(DefaultNamingLicenseAgreementIncluded);
    QM_APP_SETTING(DefaultNamingLicenseAgreementLinkIncluded);
    QM_APP_SETTING(DefaultNamingFontDesignerIncluded);
    QM_APP_SETTING(DefaultNamingFontDesignerLinkIncluded);
    QM_APP_SETTING(ShowIntersections);
    QM_APP_SETTING(ShowWarningPoints);
    QM_APP_SETTING(GlyphNamesOptionsRE);
    QM_APP_SETTING(DiagonalRedundantOnCurvePointsDetection);
    QM_APP_SETTING(DiagonalRedundantOffCurvePointsDetection);
    QM_APP_SETTING(TestIntersectingComponents);
    QM_APP_SETTING(TestOffCurveExtremeCoordinates);
    QM_APP_SETTING(TestRedundantPoints);
    QM_APP_SETTING(TestDuplicateKnots);
    QM_APP_SETTING(TestIntersectingCoordinates);
    QM_APP_SETTING(TestUnbalancedComponents);
    QM_APP_SETTING(TestFixDetectedProblems);
    QM_APP_SETTING(WarnWhenOpening10OrMoreFonts);
    QM_APP_SETTING(ExportGlyphPropertiesExcludePUA);
    QM_APP_SETTING(KerningShowGridLines);
    QM_APP_SETTING(KerningShowAnchorCloud);
    QM_APP_SETTING(LockToolbars);
    QM_APP_SETTING(OpenTypeGeneratorIncludeFractionsAdv);
    QM_APP_SETTING(OpenTypeDesignerCollapsedScripts);
    QM_APP_SETTING(OpenTypeDesignerCollapsedFeatures);
    QM_APP_SETTING(OpenTypeDesignerCollapsedLookups);
    QM_APP_SETTING(OpenTypeDesignerCollapsedVariations);
    QM_APP_SETTING(PreviewFontSize);
    QM_APP_SETTING(PreviewFeatures);
    QM_APP_SETTING(CodePointNotation);
    QM_APP_SETTING(FreeDrawBrushWidth);
    QM_APP_SETTING(InsertGlyphsCB1);
    QM_APP_SETTING(InsertGlyphsCB2);
    QM_APP_SETTING(PreviewSampleFontSize);
    QM_APP_SETTING(ThemeIndex);
    QM_APP_SETTING(ImportImageThreshold);
    QM_APP_SETTING(ExchangeOutlineFormat);
    QM_APP_SETTING(DefaultPersFontEmbeddingItemIndex);
    QM_APP_SETTING(ValidationMaxNumberOfPoints);
    QM_APP_SETTING(ValidationMaxNumberOfContours);
    QM_APP_SETTING(ValidationMaxNumberOfCompositeGlyphMembers);
    QM_APP_SETTING(GlyphFillAlpha);
    QM_APP_SETTING(SelectCompositeFontZoom);
    QM_APP_SETTING(PreviewTWFeaturesWidth);
    QM_APP_SETTING(ExportGlyphPropertiesScope);
    QM_APP_SETTING(ExportGlyphPropertiesColumns);
    QM_APP_SETTING(CompleteCompositesAction);
    QM_APP_SETTING(OverviewFontZoom);
    QM_APP_SETTING(OverviewCategoryWidth);
    QM_APP_SETTING(OpenTypeDesignerTreeWidth);
    QM_APP_SETTING(OpenTypeDesignerPreviewHeight);
    QM_APP_SETTING(OpenTypeDesignerPreviewSampleFontSize);
    QM_APP_SETTING(OpenTypeDesignerPairWidth);
    QM_APP_SETTING(OpenTypeDesignerSingleWidth);
    QM_APP_SETTING(OpenTypeDesignerMarkWidth);
    QM_APP_SETTING(OpenTypeDesignerSimpleWidth);
    QM_APP_SETTING(OpenTypeCompilerType);
    QM_APP_SETTING(OpenTypeProofingPreviewHeight);
    QM_APP_SETTING(OpenTypeProofingFontSize);
    QM_APP_SETTING(InstalledFontsPreviewHeight);
    QM_APP_SETTING(SessionCount);
    QM_APP_SETTING(FontTestID);
    QM_APP_SETTING(OptionsPage);
    QM_APP_SETTING(SettingsPage);
    QM_APP_SETTING(ExportSettingsPage);
    QM_APP_SETTING(InsertGlyphsPage);
    QM_APP_SETTING(AutoKerningWhiteSpace);
    QM_APP_SETTING(AutoKerningMinAbsKernValue);
    QM_APP_SETTING(AutoKerningReplaceKerning);
    QM_APP_SETTING(AutoKerningReplacePercentage);
    QM_APP_SETTING(AutoKerningHarmonizeValue);
    QM_APP_SETTING(AutoMetricsOpticalFactor);
    QM_APP_SETTING(AutoMetricsOpticalFigures);
    QM_APP_SETTING(AutoMetricsOptionIndex);
    QM_APP_SETTING(AutoMetricsWhiteSpaceBefore);
    QM_APP_SETTING(AutoMetricsWhiteSpaceAfter);
    QM_APP_SETTING(AutoMetricsFixedAW);
    QM_APP_SETTING(AutoMetricsFixedAH);
    QM_APP_SETTING(PasteSpecialDestination);
    QM_APP_SETTING(PasteSpecialCodepointsOption);
    QM_APP_SETTING(PasteSpecialMetricsOption);
    QM_APP_SETTING(ThemeMode);
    QM_APP_SETTING(ImportImageErode);
    QM_APP_SETTING(ImportImageGlyphPositionX);
    QM_APP_SETTING(ImportImageGlyphPositionY);
    QM_APP_SETTING(ImportImageImportMode);
    QM_APP_SETTING(ImportImageSmoothFilter);
    QM_APP_SETTING(ExportGlyphPropertiesExportFormat);
    QM_APP_SETTING(ExportGlyphPropertiesOrdering);
    QM_APP_SETTING(ExportGlyphPropertiesFileFormat);
    QM_APP_SETTING(ExportGlyphPropertiesEnclosure);
    QM_APP_SETTING(AddCharactersSelectedCharacter);
    QM_APP_SETTING(OpenTypeGeneratorCPSPKind);
    QM_APP_SETTING(GlyphOutlineFillMode);
    QM_APP_SETTING(OpenTypeDesignerSingleKind);
    QM_APP_SETTING(OpenTypeDesignerPairKindFirst);
    QM_APP_SETTING(OpenTypeDesignerPairKindSecond);
    QM_APP_SETTING(VectorImageEPSPixelsPerEm);
    QM_APP_SETTING(VectorImageEPSOriginX);
    QM_APP_SETTING(VectorImageEPSOriginY);
    QM_APP_SETTING(ImportImageResize);
    QM_APP_SETTING(ImportImageMultiplier);
    QM_APP_SETTING(MaximumRedundantOnCurvePointsDistance);
    QM_APP_SETTING(MaximumRedundantOffCurvePointsDistance);
    QM_APP_SETTING(BackgroundInitScale);
    QM_APP_SETTING(OverviewGridZoom);
    QM_APP_SETTING(SelectCompositeGridZoom);
    QM_APP_SETTING(OpenTypeGeneratorCPSPPerc);
    QM_APP_SETTING(OpenTypeDesignerZoomFactor);
    QM_APP_SETTING(LastUpdateCheck);
    QM_APP_SETTING(ActiveChannel);
    QM_APP_SETTING(OverviewSampleFont);
    QM_APP_SETTING(PreviewSampleText);
    QM_APP_SETTING(InstalledFontsPreviewText);
    QM_APP_SETTING(DefaultNamingCopyrightText);
    QM_APP_SETTING(DefaultNamingTrademarkText);
    QM_APP_SETTING(DefaultPersVendorIDText);
    QM_APP_SETTING(Language);
    QM_APP_SETTING(FilesFromLastTime2);
    QM_APP_SETTING(PreviewFeatureTags);
    QM_APP_SETTING(OverviewColCat);
    QM_APP_SETTING(CustomColors);
    QM_APP_SETTING(SampleFileName);
    QM_APP_SETTING(OpenDialogInitialDir);
    QM_APP_SETTING(OpenDialogInitialDirTransform);
    QM_APP_SETTING(OpenDialogInitialDirImportImage);
    QM_APP_SETTING(OpenDialogInitialDirNamingField);
    QM_APP_SETTING(OpenDialogInitialDirAutoKerning);
    QM_APP_SETTING(OpenDialogInitialDirExtractFromTTC);
    QM_APP_SETTING(OpenDialogInitialDirOpenTypeScripts);
    QM_APP_SETTING(OpenDialogInitialDirUVS);
    QM_APP_SETTING(OpenDialogInitialDirNew);
    QM_APP_SETTING(SaveDialogInitialDirNew);
    QM_APP_SETTING(AutoKerningImportFilename);
    QM_APP_SETTING(AutoMetricsOpticalPreview);
    QM_APP_SETTING(DefaultPersVendorText);
    QM_APP_SETTING(DefaultPersVendorURLText);
    QM_APP_SETTING(DefaultNamingLicenseAgreementText);
    QM_APP_SETTING(DefaultNamingLicenseAgreementLinkText);
    QM_APP_SETTING(DefaultNamingFontDesignerText);
    QM_APP_SETTING(DefaultNamingFontDesignerLinkText);
    QM_APP_SETTING(GlyphNamesHistorySearch);
    QM_APP_SETTING(GlyphNamesHistoryReplace);
    QM_APP_SETTING(AddCharactersSelectedFont);
    QM_APP_SETTING(KerningFolderImport);
    QM_APP_SETTING(KerningFolderExport);
    QM_APP_SETTING(OTLFEditorSettings);
    QM_APP_SETTING(OpenTypeDesignerPreviewScript);
    QM_APP_SETTING(OpenTypeDesignerPreviewLanguage);
    QM_APP_SETTING(OpenTypeDesignerPreviewSampleText);
    QM_APP_SETTING(InstalledFontsColumns);
    QM_APP_SETTING(ExternalsLocation1);
    QM_APP_SETTING(ExternalsTitle1);
    QM_APP_SETTING(ExternalsLocation2);
    QM_APP_SETTING(ExternalsTitle2);
    QM_APP_SETTING(ExternalsLocation3);
    QM_APP_SETTING(ExternalsTitle3);
    QM_APP_SETTING(OpenTypeDesignerSingleFilter);
    QM_APP_SETTING(OpenTypeDesignerPairFilterFirst);
    QM_APP_SETTING(OpenTypeDesignerPairFilterSecond);
    QM_APP_SETTING(Recents64B);
    QM_APP_SETTING_ENUM(ActiveTheme, TSupportedThemes::fvtDream);
    QM_APP_SETTING_ENUM(GlyphCaptionType, TGlyphCaptionType::gctCharacter);
    QM_APP_SETTING_ENUM(SelectCompositeGlyphCaptionType, TGlyphCaptionType::gctCharacter);
    QM_APP_SETTING_ENUM(GlyphDrawMode, TGlyphDrawMode::gdmColorSBIX);
    QM_APP_SETTING_ENUM(TransformWorkingPoint, TWorkingPoint::wpControlPoint);
    QM_APP_SETTING_ENUM(ImportImageBitmapPositionOrigin, TBitmapPositionOrigin::bpoRightBottom);
    QM_APP_SETTING_ENUM(ImportImageBitmapPositionType, TBitmapPositionType::bptContours);
    QM_APP_SETTING(ExportGlyphPropertiesDelimiter);
    QM_APP_SETTING(KerningColorGridLines);
    QM_APP_SETTING(KerningColorBackground);
    QM_APP_SETTING(KerningColorBaseLine);
    QM_APP_SETTING(KerningColorAnchorCloud);
    QM_APP_SETTING(OTDGlyphFillColor);
    QM_APP_SETTING(BackgroundInitColor);
}

#undef QM_APP_SETTING_ENUM
#undef QM_APP_SETTING

} // namespace qm
