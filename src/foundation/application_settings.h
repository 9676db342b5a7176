/*
 * Declares the preferences as one table of rows that is expanded twice, once into public fields
 * with default values and once into the visits that give each field its stored name. Around that
 * table the class adds what plain fields cannot do: dialog folders that depend on the machine, a
 * session counter, the timing of update checks and the recent-file lists. Those lists exist in two
 * forms, a live object behind Recents and the text field Recents64B. They are brought into line
 * only by AfterLoad, from text to object, and by BeforeSave, from object to text, so code that
 * works with recent files should use the object.
 */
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

// Every setting of TAppSettings, in the order settings.json holds them: X(type, name, default). The
// class declares a field of each and VisitSettings visits each under its name, so a setting is added,
// renamed or given another default here alone. Enumerations are stored by ordinal; their headers state
// how many values they have.
#define QM_APP_SETTINGS(X)                                                                                   \
    /* Switches that are on by default. */                                                                   \
    X(bool, OnStartupShowWelcome, true)                                                                      \
    X(bool, OnStartupOpenFonts, true)                                                                        \
    X(bool, FontOpenFriendlyGlyphNames, true)                                                                \
    X(bool, FontExportExcludeLegacy, true)                                                                   \
    X(bool, FontExportExcludeUnusedGlyphs, true)                                                             \
    X(bool, FontExportForceNotdef, true)                                                                     \
    X(bool, InstallFontsInFontsFolder, true)                                                                 \
    X(bool, VectorImageEPSForceRepositioning, true)                                                          \
    X(bool, ShowRulers, true)                                                                                \
    X(bool, ShowScrollbars, true)                                                                            \
    X(bool, OverviewShowSample, true)                                                                        \
    X(bool, TransformLockAspectRatio, true)                                                                  \
    X(bool, PreviewSampleUseKerning, true)                                                                   \
    X(bool, FilledOutline, true)                                                                             \
    X(bool, EnableGlyphProblemDetection, true)                                                               \
    X(bool, GlyphNamesOptionsCS, true)                                                                       \
    X(bool, LocalExtremeCoordinatesDetection, true)                                                          \
    X(bool, TestDuplicateComponents, true)                                                                   \
    X(bool, TestEmptyComponents, true)                                                                       \
    X(bool, TestScaledComponents, true)                                                                      \
    X(bool, TestDuplicateContours, true)                                                                     \
    X(bool, TestContoursWithOneOrTwoPoints, true)                                                            \
    X(bool, TestContoursWithIncorrectDirection, true)                                                        \
    X(bool, TestSuspiciousPoints, true)                                                                      \
    X(bool, TestIncompatibleLayers, true)                                                                    \
    X(bool, TestSelectValidationIssues, true)                                                                \
    X(bool, WarnBeforeAnchorDelete, true)                                                                    \
    X(bool, WarnBeforeCloseOpenTypeDesigner, true)                                                           \
    X(bool, WarnImportSmallImage, true)                                                                      \
    X(bool, ExportGlyphPropertiesIncludeColumnNames, true)                                                   \
    X(bool, ExportGlyphPropertiesExcludeUnencoded, true)                                                     \
    X(bool, KerningShowBearingLines, true)                                                                   \
    X(bool, KerningShowBaseLine, true)                                                                       \
    X(bool, OTDFillGlyphOutlines, true)                                                                      \
    X(bool, OpenTypeDesignerLayoutMode, true)                                                                \
    X(bool, OpenTypeCompilerIgnoreUnknownGlyphs, true)                                                       \
    X(bool, OpenTypeProofingSpecialFill, true)                                                               \
    X(bool, OpenTypeProofingCompact, true)                                                                   \
    X(bool, OpenTypeProofingFilter, true)                                                                    \
    X(bool, OpenTypeGeneratorIncludeAnchorBased, true)                                                       \
    X(bool, OpenTypeGeneratorIncludeCapitalSpacing, true)                                                    \
    X(bool, OpenTypeGeneratorIncludeCursive, true)                                                           \
    X(bool, OpenTypeGeneratorIncludeFractions, true)                                                         \
    X(bool, OpenTypeGeneratorIncludeAltFractions, true)                                                      \
    X(bool, OpenTypeGeneratorIncludeLnum, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeOnum, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeTnum, true)                                                              \
    X(bool, OpenTypeGeneratorIncludePnum, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeSinf, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeZero, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeLoclCommon, true)                                                        \
    X(bool, OpenTypeGeneratorIncludeLoclCustom, true)                                                        \
    X(bool, OpenTypeGeneratorIncludeAalt, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeLiga, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeHlig, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeDlig, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeSmallCapitals, true)                                                     \
    X(bool, OpenTypeGeneratorIncludePetiteCapitals, true)                                                    \
    X(bool, OpenTypeGeneratorIncludeSubs, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeSups, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeStylisticSets, true)                                                     \
    X(bool, OpenTypeGeneratorIncludeSalt, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeCharacterVariants, true)                                                 \
    X(bool, OpenTypeGeneratorIncludeCase, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeTitl, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeSwsh, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeOrnaments, true)                                                         \
    X(bool, OpenTypeGeneratorIncludeNalt, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeOrdinals, true)                                                          \
    X(bool, OpenTypeGeneratorIncludeOrdinalsExt, true)                                                       \
    X(bool, OpenTypeGeneratorIncludeInit, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeMedi, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeFina, true)                                                              \
    X(bool, OpenTypeGeneratorIncludeIsol, true)                                                              \
    X(bool, InstalledFontsShowPreview, true)                                                                 \
    X(bool, ShowToolbarStatus, true)                                                                         \
    X(bool, GroupManagerSorted, true)                                                                        \
    /* Switches that are off by default. */                                                                  \
    X(bool, FontEnableOpenContours, false)                                                                   \
    X(bool, FontExportCompressOTLF, false)                                                                   \
    X(bool, FontExportFlattenComponents, false)                                                              \
    X(bool, FontExportCalcOverlap, false)                                                                    \
    X(bool, PreviewWritingDirectionVertical, false)                                                          \
    X(bool, FontTestUnderline, false)                                                                        \
    X(bool, FontTestStrikeThrough, false)                                                                    \
    X(bool, FontTestRightToLeftReadingOrder, false)                                                          \
    X(bool, VectorImageEPSReset, false)                                                                      \
    X(bool, CustomNamingShowOutputContent, false)                                                            \
    X(bool, OverviewSmoothGlyphs, false)                                                                     \
    X(bool, InsertGlyphsRanges, false)                                                                       \
    X(bool, NewFontIncludeOutlines, false)                                                                   \
    X(bool, GlyphCaptionAuto, false)                                                                         \
    X(bool, PreviewSampleTextFlowRTL, false)                                                                 \
    X(bool, ShowConnectionsBetweenPoints, false)                                                             \
    X(bool, ShowFirstAndLastPointIndicators, false)                                                          \
    X(bool, GlyphFillApplyAll, false)                                                                        \
    X(bool, ForceLightGlyphBackground, false)                                                                \
    X(bool, PanoseValueHexadecimal, false)                                                                   \
    X(bool, UnicodeRangesSort, false)                                                                        \
    X(bool, CodePageRangesSort, false)                                                                       \
    X(bool, AutoKerningExcludeLowerUpper, false)                                                             \
    X(bool, AutoKerningExcludeLowerLower, false)                                                             \
    X(bool, AutoKerningUseBaseMetrics, false)                                                                \
    X(bool, AutoKerningAllowForPositiveKerningValues, false)                                                 \
    X(bool, AutoKerningBreakGroups, false)                                                                   \
    X(bool, AutoKerningHarmonizeValues, false)                                                               \
    X(bool, AutoMetricsExcludeEmptyGlyphs, false)                                                            \
    X(bool, AutoMetricsSetLSBAtX0, false)                                                                    \
    X(bool, PasteSpecialGlyphName, false)                                                                    \
    X(bool, PasteSpecialNoteTagExport, false)                                                                \
    X(bool, PasteSpecialGlyphOTType, false)                                                                  \
    X(bool, PasteSpecialExpressions, false)                                                                  \
    X(bool, PasteSpecialColorOutlines, false)                                                                \
    X(bool, PasteSpecialCodepoints, false)                                                                   \
    X(bool, PasteSpecialAllLayers, false)                                                                    \
    X(bool, PasteSpecialOutlineData, false)                                                                  \
    X(bool, PasteSpecialOutlineDecompose, false)                                                             \
    X(bool, PasteSpecialMetrics, false)                                                                      \
    X(bool, PasteSpecialAnchors, false)                                                                      \
    X(bool, PasteSpecialMask, false)                                                                         \
    X(bool, EditAcrossLayers, false)                                                                         \
    X(bool, AlwaysCreateBackupCopy, false)                                                                   \
    X(bool, ImportImageInvertBitmap, false)                                                                  \
    X(bool, DefaultNamingCopyrightIncluded, false)                                                           \
    X(bool, DefaultNamingTrademarkIncluded, false)                                                           \
    X(bool, DefaultVendorIDIncluded, false)                                                                  \
    X(bool, DefaultVendorIncluded, false)                                                                    \
    X(bool, DefaultVendorURLIncluded, false)                                                                 \
    X(bool, DefaultNamingLicenseAgreementIncluded, false)                                                    \
    X(bool, DefaultNamingLicenseAgreementLinkIncluded, false)                                                \
    X(bool, DefaultNamingFontDesignerIncluded, false)                                                        \
    X(bool, DefaultNamingFontDesignerLinkIncluded, false)                                                    \
    X(bool, ShowIntersections, false)                                                                        \
    X(bool, ShowWarningPoints, false)                                                                        \
    X(bool, GlyphNamesOptionsRE, false)                                                                      \
    X(bool, DiagonalRedundantOnCurvePointsDetection, false)                                                  \
    X(bool, DiagonalRedundantOffCurvePointsDetection, false)                                                 \
    X(bool, TestIntersectingComponents, false)                                                               \
    X(bool, TestOffCurveExtremeCoordinates, false)                                                           \
    X(bool, TestRedundantPoints, false)                                                                      \
    X(bool, TestDuplicateKnots, false)                                                                       \
    X(bool, TestIntersectingCoordinates, false)                                                              \
    X(bool, TestUnbalancedComponents, false)                                                                 \
    X(bool, TestFixDetectedProblems, false)                                                                  \
    X(bool, WarnWhenOpening10OrMoreFonts, false)                                                             \
    X(bool, ExportGlyphPropertiesExcludePUA, false)                                                          \
    X(bool, KerningShowGridLines, false)                                                                     \
    X(bool, KerningShowAnchorCloud, false)                                                                   \
    X(bool, LockToolbars, false)                                                                             \
    X(bool, OpenTypeGeneratorIncludeFractionsAdv, false)                                                     \
    X(bool, OpenTypeDesignerCollapsedScripts, false)                                                         \
    X(bool, OpenTypeDesignerCollapsedFeatures, false)                                                        \
    X(bool, OpenTypeDesignerCollapsedLookups, false)                                                         \
    X(bool, OpenTypeDesignerCollapsedVariations, false)                                                      \
    /* Numbers, sizes and widths. */                                                                         \
    X(int32_t, PreviewFontSize, 24)                                                                          \
    X(int32_t, PreviewFeatures, 1)                                                                           \
    X(int32_t, CodePointNotation, 1)                                                                         \
    X(int32_t, FreeDrawBrushWidth, 64)                                                                       \
    X(int32_t, InsertGlyphsCB1, 1)                                                                           \
    X(int32_t, InsertGlyphsCB2, 1)                                                                           \
    X(int32_t, PreviewSampleFontSize, 32)                                                                    \
    X(int32_t, ThemeIndex, 3)                                                                                \
    X(int32_t, ImportImageThreshold, 192)                                                                    \
    X(int32_t, ExchangeOutlineFormat, 1)                                                                     \
    X(int32_t, DefaultPersFontEmbeddingItemIndex, 1)                                                         \
    X(int32_t, ValidationMaxNumberOfPoints, 1000)                                                            \
    X(int32_t, ValidationMaxNumberOfContours, 100)                                                           \
    X(int32_t, ValidationMaxNumberOfCompositeGlyphMembers, 25)                                               \
    X(int32_t, GlyphFillAlpha, 26)                                                                           \
    X(int32_t, SelectCompositeFontZoom, 32)                                                                  \
    X(int32_t, PreviewTWFeaturesWidth, 200)                                                                  \
    X(int32_t, ExportGlyphPropertiesScope, 1)                                                                \
    X(int32_t, ExportGlyphPropertiesColumns, 11)                                                             \
    X(int32_t, CompleteCompositesAction, 1)                                                                  \
    X(int32_t, OverviewFontZoom, 48)                                                                         \
    X(int32_t, OverviewCategoryWidth, -250)                                                                  \
    X(int32_t, OpenTypeDesignerTreeWidth, 320)                                                               \
    X(int32_t, OpenTypeDesignerPreviewHeight, 150)                                                           \
    X(int32_t, OpenTypeDesignerPreviewSampleFontSize, 32)                                                    \
    X(int32_t, OpenTypeDesignerPairWidth, 145)                                                               \
    X(int32_t, OpenTypeDesignerSingleWidth, 145)                                                             \
    X(int32_t, OpenTypeDesignerMarkWidth, 240)                                                               \
    X(int32_t, OpenTypeDesignerSimpleWidth, 145)                                                             \
    X(int32_t, OpenTypeCompilerType, 1)                                                                      \
    X(int32_t, OpenTypeProofingPreviewHeight, 120)                                                           \
    X(int32_t, OpenTypeProofingFontSize, 32)                                                                 \
    X(int32_t, InstalledFontsPreviewHeight, -1)                                                              \
    /* Numbers that start at 0: counters, pages, choices and offsets. */                                     \
    X(int32_t, SessionCount, 0)                                                                              \
    X(int32_t, FontTestID, 0)                                                                                \
    X(int32_t, OptionsPage, 0)                                                                               \
    X(int32_t, SettingsPage, 0)                                                                              \
    X(int32_t, ExportSettingsPage, 0)                                                                        \
    X(int32_t, InsertGlyphsPage, 0)                                                                          \
    X(int32_t, AutoKerningWhiteSpace, 0)                                                                     \
    X(int32_t, AutoKerningMinAbsKernValue, 0)                                                                \
    X(int32_t, AutoKerningReplaceKerning, 0)                                                                 \
    X(int32_t, AutoKerningReplacePercentage, 0)                                                              \
    X(int32_t, AutoKerningHarmonizeValue, 0)                                                                 \
    X(int32_t, AutoMetricsOpticalFactor, 0)                                                                  \
    X(int32_t, AutoMetricsOpticalFigures, 0)                                                                 \
    X(int32_t, AutoMetricsOptionIndex, 0)                                                                    \
    X(int32_t, AutoMetricsWhiteSpaceBefore, 0)                                                               \
    X(int32_t, AutoMetricsWhiteSpaceAfter, 0)                                                                \
    X(int32_t, AutoMetricsFixedAW, 0)                                                                        \
    X(int32_t, AutoMetricsFixedAH, 0)                                                                        \
    X(int32_t, PasteSpecialDestination, 0)                                                                   \
    X(int32_t, PasteSpecialCodepointsOption, 0)                                                              \
    X(int32_t, PasteSpecialMetricsOption, 0)                                                                 \
    X(int32_t, ThemeMode, 0)                                                                                 \
    X(int32_t, ImportImageErode, 0)                                                                          \
    X(int32_t, ImportImageGlyphPositionX, 0)                                                                 \
    X(int32_t, ImportImageGlyphPositionY, 0)                                                                 \
    X(int32_t, ImportImageImportMode, 0)                                                                     \
    X(int32_t, ImportImageSmoothFilter, 0)                                                                   \
    X(int32_t, ExportGlyphPropertiesExportFormat, 0)                                                         \
    X(int32_t, ExportGlyphPropertiesOrdering, 0)                                                             \
    X(int32_t, ExportGlyphPropertiesFileFormat, 0)                                                           \
    X(int32_t, ExportGlyphPropertiesEnclosure, 0)                                                            \
    X(int32_t, AddCharactersSelectedCharacter, 0)                                                            \
    X(int32_t, OpenTypeGeneratorCPSPKind, 0)                                                                 \
    X(int32_t, GlyphOutlineFillMode, 0)                                                                      \
    X(int32_t, OpenTypeDesignerSingleKind, 0)                                                                \
    X(int32_t, OpenTypeDesignerPairKindFirst, 0)                                                             \
    X(int32_t, OpenTypeDesignerPairKindSecond, 0)                                                            \
    /* Scales, positions and distances. LastUpdateCheck is a date-time: days since 1899-12-30. */            \
    X(double, VectorImageEPSPixelsPerEm, 512.0)                                                              \
    X(double, VectorImageEPSOriginX, 100.0)                                                                  \
    X(double, VectorImageEPSOriginY, 600.0)                                                                  \
    X(double, ImportImageResize, 1.0)                                                                        \
    X(double, ImportImageMultiplier, 4.0)                                                                    \
    X(double, MaximumRedundantOnCurvePointsDistance, 0.8)                                                    \
    X(double, MaximumRedundantOffCurvePointsDistance, 0.2)                                                   \
    X(double, BackgroundInitScale, 1.0)                                                                      \
    X(double, OverviewGridZoom, 1.0)                                                                         \
    X(double, SelectCompositeGridZoom, 1.0)                                                                  \
    X(double, OpenTypeGeneratorCPSPPerc, 5.0)                                                                \
    X(double, OpenTypeDesignerZoomFactor, 0.0)                                                               \
    X(double, LastUpdateCheck, 0.0)                                                                          \
    /* Texts. */                                                                                             \
    X(std::u16string, ActiveChannel, u"stable")                                                              \
    X(std::u16string, OverviewSampleFont, u"Arial")                                                          \
    X(std::u16string, PreviewSampleText, u"The quick brown fox.")                                            \
    X(std::u16string, InstalledFontsPreviewText, u"The quick brown fox jumps...")                            \
    X(std::u16string, DefaultNamingCopyrightText, u"Typeface © (your company). <year>. All Rights Reserved") \
    X(std::u16string, DefaultNamingTrademarkText, u"<font family>® Trademark of (your company).")            \
    X(std::u16string, DefaultPersVendorIDText, u"Zt  ")                                                      \
    X(std::u16string, SupportForumAddress, u"https://forum.zantrel.com/c/quillmoor")                         \
    /* Texts that start empty: folders, histories, names and the recent-file lists (Recents64B). */          \
    X(std::u16string, Language, u"")                                                                         \
    X(std::u16string, FilesFromLastTime2, u"")                                                               \
    X(std::u16string, PreviewFeatureTags, u"")                                                               \
    X(std::u16string, OverviewColCat, u"")                                                                   \
    X(std::u16string, CustomColors, u"")                                                                     \
    X(std::u16string, SampleFileName, u"")                                                                   \
    X(std::u16string, OpenDialogInitialDir, u"")                                                             \
    X(std::u16string, OpenDialogInitialDirTransform, u"")                                                    \
    X(std::u16string, OpenDialogInitialDirImportImage, u"")                                                  \
    X(std::u16string, OpenDialogInitialDirNamingField, u"")                                                  \
    X(std::u16string, OpenDialogInitialDirAutoKerning, u"")                                                  \
    X(std::u16string, OpenDialogInitialDirExtractFromTTC, u"")                                               \
    X(std::u16string, OpenDialogInitialDirOpenTypeScripts, u"")                                              \
    X(std::u16string, OpenDialogInitialDirUVS, u"")                                                          \
    X(std::u16string, OpenDialogInitialDirNew, u"")                                                          \
    X(std::u16string, SaveDialogInitialDirNew, u"")                                                          \
    X(std::u16string, AutoKerningImportFilename, u"")                                                        \
    X(std::u16string, AutoMetricsOpticalPreview, u"")                                                        \
    X(std::u16string, DefaultPersVendorText, u"")                                                            \
    X(std::u16string, DefaultPersVendorURLText, u"")                                                         \
    X(std::u16string, DefaultNamingLicenseAgreementText, u"")                                                \
    X(std::u16string, DefaultNamingLicenseAgreementLinkText, u"")                                            \
    X(std::u16string, DefaultNamingFontDesignerText, u"")                                                    \
    X(std::u16string, DefaultNamingFontDesignerLinkText, u"")                                                \
    X(std::u16string, GlyphNamesHistorySearch, u"")                                                          \
    X(std::u16string, GlyphNamesHistoryReplace, u"")                                                         \
    X(std::u16string, AddCharactersSelectedFont, u"")                                                        \
    X(std::u16string, KerningFolderImport, u"")                                                              \
    X(std::u16string, KerningFolderExport, u"")                                                              \
    X(std::u16string, OTLFEditorSettings, u"")                                                               \
    X(std::u16string, OpenTypeDesignerPreviewScript, u"")                                                    \
    X(std::u16string, OpenTypeDesignerPreviewLanguage, u"")                                                  \
    X(std::u16string, OpenTypeDesignerPreviewSampleText, u"")                                                \
    X(std::u16string, InstalledFontsColumns, u"")                                                            \
    X(std::u16string, ExternalsLocation1, u"")                                                               \
    X(std::u16string, ExternalsTitle1, u"")                                                                  \
    X(std::u16string, ExternalsLocation2, u"")                                                               \
    X(std::u16string, ExternalsTitle2, u"")                                                                  \
    X(std::u16string, ExternalsLocation3, u"")                                                               \
    X(std::u16string, ExternalsTitle3, u"")                                                                  \
    X(std::u16string, OpenTypeDesignerSingleFilter, u"")                                                     \
    X(std::u16string, OpenTypeDesignerPairFilterFirst, u"")                                                  \
    X(std::u16string, OpenTypeDesignerPairFilterSecond, u"")                                                 \
    X(std::u16string, Recents64B, u"")                                                                       \
    /* Choices, the export delimiter and colours (32-bit ARGB). */                                           \
    X(TSupportedThemes, ActiveTheme, TSupportedThemes::fvtDefault)                                           \
    X(TGlyphCaptionType, GlyphCaptionType, TGlyphCaptionType::gctGlyphName)                                  \
    X(TGlyphCaptionType, SelectCompositeGlyphCaptionType, TGlyphCaptionType::gctGlyphName)                   \
    X(TGlyphDrawMode, GlyphDrawMode, TGlyphDrawMode::gdmColorIfAvailable)                                    \
    X(TWorkingPoint, TransformWorkingPoint, TWorkingPoint::wpCenter)                                         \
    X(TBitmapPositionOrigin, ImportImageBitmapPositionOrigin, TBitmapPositionOrigin::bpoLeftBottom)          \
    X(TBitmapPositionType, ImportImageBitmapPositionType, TBitmapPositionType::bptContours)                  \
    X(char16_t, ExportGlyphPropertiesDelimiter, u'\t')                                                       \
    X(TAlphaColor, KerningColorGridLines, 0xFFC0C0C0)                                                        \
    X(TAlphaColor, KerningColorBackground, 0xFFFFFFFF)                                                       \
    X(TAlphaColor, KerningColorBaseLine, 0xFFFF0000)                                                         \
    X(TAlphaColor, KerningColorAnchorCloud, 0xFF80B0F0)                                                      \
    X(TAlphaColor, OTDGlyphFillColor, 0xFF000000)                                                            \
    X(TAlphaColor, BackgroundInitColor, 0xFF000000)

// A forward declaration is enough here because the class holds only a pointer and hands out a
// reference. Code that calls members of the object returned by Recents has to include
// foundation/recent_files.h itself.
class TRecentFiles;

// Assigning to a field changes memory only; it reaches the file with the next save. A preference
// belongs in the table, not in the class body: a field declared by hand would compile and work for
// the session, but VisitSettings would not visit it. A name in the table must also differ from the
// members of the base class, since an equal name would hide the inherited one and both would have
// to share a key.
class TAppSettings : public TBaseAppSettings {
public:
    // Every default, and empty recent-file lists.
    TAppSettings();
    // Defined in the .cpp file, where TRecentFiles is a complete type. If it were defaulted here,
    // the unique_ptr would have to delete an incomplete type and the files that include this
    // header would not compile. The constructor is defined there for the same reason.
    ~TAppSettings() override;

    // The pointer is set by the constructor and not replaced afterwards, since loading fills or
    // clears the same object. The reference therefore stays valid as long as the settings object
    // does. Changes made through it do not touch Recents64B until the next BeforeSave.
    TRecentFiles& Recents() { return *fRecents; }

    // True when an update check is due; records the check's time and saves when it is (and when the
    // recorded time is negative, without a check).
    bool NeedsUpdateCheck();

    // Passes the base class's settings to the visitor first and then one field for each row of the
    // table, in table order. The visitor gets the field itself next to its name, so VisitField has
    // to accept every type that appears in the table, including the enumerations, char16_t and
    // double; a row of a new type may need support there.
    void VisitSettings(TSettingsVisitor& aVisitor) override;

    // The fields of QM_APP_SETTINGS, with their defaults.
#define QM_APP_SETTING_FIELD(Type, Name, Default) Type Name = Default;
    // Each row becomes one public member: X(int32_t, PreviewFontSize, 24) turns into "int32_t
    // PreviewFontSize = 24;" here, and in VisitSettings into a visit of PreviewFontSize under the
    // key "PreviewFontSize". The table is a single macro, so every line except the last must end
    // in a backslash, and notes between rows must use the block form, because a line comment would
    // swallow the rows spliced after it. A type or default with a comma outside parentheses, such
    // as a template with two arguments, would be split into extra macro arguments and needs an
    // alias.
    QM_APP_SETTINGS(QM_APP_SETTING_FIELD)
#undef QM_APP_SETTING_FIELD

protected:
    // Fills the empty dialog folders, counts the session and restores the recent-file lists.
    void AfterLoad() override;
    // Stores the recent-file lists in Recents64B.
    void BeforeSave() override;

private:
    // An empty dialog folder gets the default and the folder is created.
    static void InitDialogFolder(std::u16string& aSetting, const std::u16string& aDefault);

    // The live form of the lists and their sole owner; it is never null after construction.
    // AfterLoad leaves it untouched when Recents64B is empty and clears it when the text cannot be
    // read.
    std::unique_ptr<TRecentFiles> fRecents;
};

// The Base64 form of Recents64B and back. Decoding skips line breaks and blanks and raises EConvertError
// on any other character outside the alphabet and on misplaced or missing padding.
std::u16string AppSettingsEncodeBase64(const std::vector<uint8_t>& aBytes);
// The inverse of the encoder: encoding bytes and decoding the text gives the same bytes back,
// whatever their number. The line length is not checked, so text on one long line or with other
// breaks decodes as well. A caller must expect the exception for damaged text; AfterLoad answers
// it by clearing the lists.
std::vector<uint8_t> AppSettingsDecodeBase64(std::u16string_view aText);

} // namespace qm
