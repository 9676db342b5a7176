// The order of a whole UFO import: the package's property lists and layer folders, the glyph files, the
// feature file and the anchor-based positioning, with progress and abort between the steps.
#include "autobuild/features/feature_builder.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/garbage_collector.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "outline/glyph_layers.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "sources/ufo_glif.h"
#include "sources/ufo_importer.h"
#include "ui/dialogs/compiler_thread.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"

namespace qm {

namespace {

struct TPlistFileKind {
    const char16_t* FileName;
    bool Required;
    bool IsArray;
};

// By TUFOPlistKind.
constexpr TPlistFileKind kPlistFileKinds[] = {
    {u"metainfo.plist", true, false},  {u"fontinfo.plist", false, false},
    {u"lib.plist", false, false},      {u"layercontents.plist", true, true},
    {u"contents.plist", false, false}, {u"contents.plist", false, false},
    {u"groups.plist", false, false},   {u"kerning.plist", false, false},
};

// The last component of a file name given with folders ("a/b/c.glif" gives "c.glif").
std::u16string LastPathComponent(const std::u16string& aName) {
    const size_t slash = aName.find_last_of(u"/\\");
    return slash == std::u16string::npos ? aName : aName.substr(slash + 1);
}

// A layer folder names a folder inside the package, never one beside or above it.
bool IsPackageFolderName(const std::u16string& aName) {
    return !aName.empty() && aName.find(u'/') == std::u16string::npos &&
           aName.find(u"..") == std::u16string::npos;
}

bool ExtensionIs(std::u16string_view aFileName, std::u16string_view aExtension) {
    const size_t dot = aFileName.rfind(u'.');
    return dot != std::u16string_view::npos && SameText(aFileName.substr(dot), aExtension);
}

// The font revision of major and minor version: the number major.mmm, minor in thousandths, as UFO
// readers and writers count it ((2, 5) is 2.005; a minor of more digits reads as its digits, 1234 as
// .1234). Worked out in integers: no text, so no locale.
TFixedRec RevisionOfVersion(int32_t aMajor, int32_t aMinor) {
    double scale = 1000;
    while (aMinor >= scale) {
        scale *= 10;
    }
    TFixedRec revision;
    DoubleToFixedRec(revision, aMajor + aMinor / scale);
    return revision;
}

} // namespace

bool IsGlyphsFileName(std::u16string_view aFileName) {
    return ExtensionIs(aFileName, u".glyphs");
}

bool IsPlistFileName(std::u16string_view aFileName) {
    return ExtensionIs(aFileName, u".plist");
}

bool IsDesignspaceFileName(std::u16string_view aFileName) {
    return ExtensionIs(aFileName, u".designspace");
}

bool TUFOImporter::CheckAborted() {
    bool abort = false;
    if (fOnCheckAbort) {
        fOnCheckAbort(this, abort);
    }
    return abort;
}

std::u16string TUFOImporter::PackagePath(const std::u16string& aName) const {
    return fFolder + u"/" + aName;
}

void TUFOImporter::ReadPlistFile(TUFOPlistKind aKind) {
    const TPlistFileKind& kind = kPlistFileKinds[static_cast<int>(aKind)];
    std::u16string path = fFolder + u"/";
    if (aKind == TUFOPlistKind::upkContents) {
        path += fDirNameGlyphs + u"/";
    } else if (aKind == TUFOPlistKind::upkBackgroundContents) {
        path += fDirNameMasks + u"/";
    }
    path += kind.FileName;
    if (!FileExists(path)) {
        if (kind.Required) {
            RaiseError(u"Required file is missing: %s", {std::u16string(kind.FileName)});
        }
        return;
    }
    TXmlDocument document;
    try {
        document.LoadFromFile(path);
    } catch (const Exception& e) {
        RaiseError(u"Failed to import UFO %s: %s", {std::u16string(kind.FileName), e.Message()});
    }
    const TXmlNode root = document.DocumentElement();
    CheckNodeName(root, "plist");
    const TXmlNode body = RequiredChild(root, kind.IsArray ? "array" : "dict");
    if (kind.IsArray) {
        ReadLayerContents(body);
        return;
    }
    if (body.ChildCount() % 2 != 0) {
        RaiseAt(body, u"Not an even number of nodes in dict", {});
    }
    for (TXmlNode key = body.FirstChild(); key; key = key.NextSibling().NextSibling()) {
        CheckNodeName(key, "key");
        const TXmlNode value = key.NextSibling();
        switch (aKind) {
        case TUFOPlistKind::upkMetaInfo:
            ProcessMetaInfoKey(key, value);
            break;
        case TUFOPlistKind::upkFontInfo:
            ProcessFontInfoKey(key, value);
            break;
        case TUFOPlistKind::upkLib:
            ProcessLibKey(key, value);
            break;
        case TUFOPlistKind::upkContents:
        case TUFOPlistKind::upkBackgroundContents:
            ProcessContentsEntry(key, value);
            break;
        case TUFOPlistKind::upkGroups:
            ProcessGroupsEntry(key, value);
            break;
        case TUFOPlistKind::upkKerning:
            ProcessKerningEntry(key, value);
            break;
        case TUFOPlistKind::upkLayerContents:
            break;
        }
    }
}

void TUFOImporter::ProcessMetaInfoKey(const TXmlNode& key, const TXmlNode& value) {
    const std::u16string name = key.Text();
    if (name == u"creator") {
        fCreator = ReadString(value);
    } else if (name == u"formatVersion") {
        fUFOVersion = ReadInteger(value, false);
    }
}

void TUFOImporter::ReadLayerContents(const TXmlNode& aArray) {
    const std::u16string glyphsLayer = fLayerName.empty() ? std::u16string(u"public.default") : fLayerName;
    bool glyphsLayerFound = false;
    for (TXmlNode item = aArray.FirstChild(); item; item = item.NextSibling()) {
        if (!item.NameIs("array")) {
            RaiseAt(item, u"Expecting an array: %s - %s", {aArray.NodeName(), aArray.Text()});
        }
        if (item.ChildCount() != 2) {
            RaiseAt(item, u"Expecting an array with two strings: %s - %s",
                    {aArray.NodeName(), aArray.Text()});
        }
        const std::u16string layerName = ReadString(item.Child(0));
        if (layerName != glyphsLayer && layerName != u"public.background") {
            continue;
        }
        const TXmlNode folderNode = item.Child(1);
        const std::u16string folder = ReadString(folderNode);
        if (!IsPackageFolderName(folder)) {
            RaiseAt(folderNode, u"%s not found", {folder});
        }
        if (layerName == glyphsLayer) {
            fDirNameGlyphs = folder;
            glyphsLayerFound = true;
        } else {
            fDirNameMasks = folder;
        }
    }
    if (!fLayerName.empty() && !glyphsLayerFound) {
        RaiseAt(aArray, u"%s not found", {fLayerName});
    }
}

void TUFOImporter::ProcessContentsEntry(const TXmlNode& key, const TXmlNode& value) {
    AddMapping(key.Text(), LastPathComponent(ReadString(value)));
}

void TUFOImporter::AddMapping(const std::u16string& aGlyphName, const std::u16string& aFileName) {
    fGlyphMapping.push_back({aGlyphName, aFileName});
}

void TUFOImporter::Import(bool aAutoNameGlyphs, bool aDesignSpace) {
    fFullImport = true;
    fAutoNameGlyphs = aAutoNameGlyphs;
    fDesignSpace = aDesignSpace;
    fFontContainer->RunInsideUpdate(true, [this] { ImportSteps(); });
    fFontWasCFF = PreferredBezierCurve() == TBezierCurve::bcCubicCFF;
}

void TUFOImporter::ImportSteps() {
    fFontContainer->ForceDefaultInstance();
    fMaster = fFontContainer->FontMasters()->DefaultMaster();
    fMetrics = fMaster->Metrics();
    fMetricsEx = fMaster->MetricsEx();
    ReadPlistFile(TUFOPlistKind::upkMetaInfo);
    if (CheckAborted()) {
        return;
    }
    if (fUFOVersion < 3 && !fLayerName.empty()) {
        // A UFO 2 package has its one layer only.
        RaiseError(u"%s: %s not found", {PackagePath(u"metainfo.plist"), fLayerName});
    }
    if (fUFOVersion >= 3) {
        ReadPlistFile(TUFOPlistKind::upkLayerContents);
        if (CheckAborted()) {
            return;
        }
    }
    ReadPlistFile(TUFOPlistKind::upkContents);
    if (CheckAborted() || !ImportGlyphs() || CheckAborted()) {
        return;
    }
    if (!fDirNameMasks.empty()) {
        fGlyphMapping.clear();
        ReadPlistFile(TUFOPlistKind::upkBackgroundContents);
        ImportBackground();
        if (CheckAborted()) {
            return;
        }
    }
    ReadPlistFile(TUFOPlistKind::upkFontInfo);
    if (CheckAborted()) {
        return;
    }
    fFontContainer->ProcessFontMasters();
    fGlobalMetrics->fFontRevision = RevisionOfVersion(fVersionMajor, fVersionMinor);
    ApplyFontInfoFallbacks();
    if (CheckAborted()) {
        return;
    }
    fFontContainer->InitPalette();
    if (fAutoNameGlyphs) {
        fFontContainer->AutoNameGlyphs();
    }
    fFontContainer->LayerInstance()->SetLayer(fMaster);
}

void TUFOImporter::ApplyFontInfoFallbacks() {
    using K = TKeyFontInfo;
    TVariationMetrics& m = *fMetrics;
    TMetricsExtended& x = *fMetricsEx;
    const auto given = [this](K aKey) { return fProcessedKeys.Contains(aKey); };
    if (!given(K::kfi_openTypeOS2WinAscent)) {
        m.f_hcla = fAscender;
    }
    if (!given(K::kfi_openTypeOS2TypoAscender)) {
        m.f_hasc = fAscender;
    }
    if (!given(K::kfi_openTypeHheaAscender)) {
        x.fAscender = fAscender;
    }
    if (!given(K::kfi_openTypeOS2WinDescent)) {
        m.f_hcld = fDescender;
    }
    if (!given(K::kfi_openTypeOS2TypoDescender)) {
        m.f_hdsc = fDescender;
    }
    if (!given(K::kfi_openTypeHheaDescender)) {
        x.fDescender = fDescender;
    }
    if (m.f_hcla == 0 && m.f_hcld == 0) {
        m.f_hcla = fAscender;
        m.f_hcld = fDescender;
    }
    if (!given(K::kfi_openTypeOS2TypoLineGap)) {
        m.f_hlgp = 0;
    }
    if (!given(K::kfi_openTypeHheaLineGap)) {
        x.fLineGap = 0;
    }
    // A font without vertical metrics gets those of half an em above and below, as one read from a
    // binary without a vhea table.
    const double halfEm = RoundHalfEvenToDouble(fGlobalMetrics->fUnitsPerEm * 0.5);
    if (!given(K::kfi_openTypeVheaVertTypoAscender) && m.f_vasc == 0) {
        m.f_vasc = static_cast<int32_t>(halfEm);
    }
    if (!given(K::kfi_openTypeVheaVertTypoDescender) && m.f_vdsc == 0) {
        m.f_vdsc = -static_cast<int32_t>(halfEm);
    }
    // The vertical caret slope is kept where the vhea table takes it from.
    if (given(K::kfi_openTypeVheaCaretSlopeRise)) {
        m.f_vcrs = fVheaCaretSlopeRise;
    }
    if (given(K::kfi_openTypeVheaCaretSlopeRun)) {
        m.f_vcrn = fVheaCaretSlopeRun;
    }
    // The style-map names are the legacy family and subfamily (name IDs 1 and 2) only where they say
    // something the family and style names do not: as those give them, they stay computed, as a font
    // read from its binary keeps them. Name records of the package come first.
    TVarInstance& legacy = *fFontContainer->GetDefaultVarInstance();
    std::u16string derivedFamily;
    std::u16string derivedStyle;
    DerivedStyleMapNames(*fGlobalMetrics, legacy, derivedFamily, derivedStyle);
    const bool familyGiven = !fStyleMapFamily.empty();
    const bool styleGiven = !fStyleMapStyleKey.empty();
    if ((familyGiven && fStyleMapFamily != derivedFamily) ||
        (styleGiven && fStyleMapStyleKey != derivedStyle)) {
        if (familyGiven && legacy.fNameFontFamily.DefaultName().empty()) {
            legacy.fNameFontFamily.SetDefaultName(fStyleMapFamily);
        }
        if (styleGiven && legacy.fNameFontSubfamily.DefaultName().empty()) {
            legacy.fNameFontSubfamily.SetDefaultName(fStyleMapStyle);
        }
    }
    // fsSelection's italic (0), bold (5) and regular (6) bits follow styleMapStyleName, "regular" when it
    // is not given, as ufo2ft builds them.
    TVarInstance& instance = *fFontContainer->GetDefaultVarInstance();
    uint32_t style = 1u << 6;
    if (fStyleMapStyle == u"Italic") {
        style = 1u << 0;
    } else if (fStyleMapStyle == u"Bold") {
        style = 1u << 5;
    } else if (fStyleMapStyle == u"Bold Italic") {
        style = (1u << 0) | (1u << 5);
    }
    instance.fSelection = (instance.fSelection & ~((1u << 0) | (1u << 5) | (1u << 6))) | style;
}

bool TUFOImporter::ImportGlyphs() {
    const int32_t n = static_cast<int32_t>(fGlyphMapping.size());
    fGlyphOutlines->Init(n);
    fFontContainer->SetGlyphCount(n);
    for (int32_t i = 0; i < n; ++i) {
        fGlyphOutlines->Items(i)->fGlyphIndex = i;
        TGlyphContainer* glyph = fFontContainer->Items(i);
        glyph->Layers()->AddMaster(fMaster);
        glyph->SetName(fGlyphMapping[i].GlyphName);
    }
    const std::u16string folder = PackagePath(fDirNameGlyphs) + u"/";
    for (int32_t i = 0; i < n; ++i) {
        fFontContainer->DoProgress(u"Processing glyphs", RoundToInt(static_cast<double>(i) / n * 75) + 5);
        ReadGlifFile(i, folder + fGlyphMapping[i].FileName);
        if (CheckAborted()) {
            return false;
        }
    }
    fGlyphOutlines->PreProcess();
    ProcessOutlines();
    if (CheckAborted()) {
        return false;
    }
    if (FileExists(PackagePath(u"features.fea"))) {
        CompileFeatures();
    }
    if (CheckAborted()) {
        return false;
    }
    ApplyGlyphAnchors();
    if (CheckAborted()) {
        return false;
    }
    TOpenTypeFeatureList* features = fFontContainer->FeatureSet()->Features();
    const auto hasFeature = [features](uint32_t aTag) {
        return features->FindByTag(TOpenTypeFeatureTagRec(aTag)) != nullptr;
    };
    {
        // The lib, groups and kerning name glyphs by the thousand and add none: one table of the names
        // answers them (reordering keeps the glyphs it holds).
        const TFastGlyphNameSearchScope fastNames(*fFontContainer);
        // The lib comes before kerning and anchor positioning: the glyph categories it gives decide
        // which glyphs are bases, ligatures and marks there, as for every UFO compiler.
        ReadPlistFile(TUFOPlistKind::upkLib);
        if (CheckAborted()) {
            return false;
        }
        if (!hasFeature(FeatureTag("kern"))) {
            ReadPlistFile(TUFOPlistKind::upkGroups);
            ReadPlistFile(TUFOPlistKind::upkKerning);
            StripPublicPrefixes();
        }
    }
    if (!hasFeature(FeatureTag("mark")) && !hasFeature(FeatureTag("curs"))) {
        // The builder goes by the glyphs' OpenType classes, which the font otherwise calculates only
        // once the import's update bracket closes: bases, marks and ligatures from their code points and
        // the layout read so far.
        fFontContainer->FeatureSet()->MarkGlyphFlags(true);
        TOpenTypeFeatureBuilder builder(fFontContainer);
        builder.AddCursivePositioning();
        builder.AddAnchorBased();
    }
    return true;
}

void TUFOImporter::CompileFeatures() {
    fFeatureMessages.clear();
    try {
        auto compiler =
            std::make_unique<TOpenTypeCompilerThread>(fFontContainer->FeatureSet(), fFontContainer);
        compiler->fCompilerAction = TCompilerAction::caCompileScript;
        compiler->fCompilerType = TOpenTypeCompilerType::dcFEA;
        compiler->fFEAPath = fFolder;
        compiler->fScript = u"include(features.fea);";
        compiler->fIgnoreUnknownGlyphs = true;
        // A package's feature file is generated data: a class, lookup or feature it defines and does
        // not use is no fault of the package (the UFO compilers keep such items without a word).
        compiler->OpenTypeCompiler()->fOptions.Exclude(TOTLFCompilerOption::loUnreferencedItemIsWarning);
        compiler->SetOnProgress([this](TObjectEx*, const std::u16string&, int32_t aPercent) {
            fFontContainer->DoProgress(u"Processing features", 80 + RoundToInt(aPercent / 100.0 * 20));
        });
        compiler->SetOnCheckAbortEx([this](TObjectEx*, bool& aAbort) { aAbort = CheckAborted(); });
        compiler->fOnMessage = [this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                      int32_t aLine, int32_t aCol, const std::u16string& aFileName) {
            if (aLevel != TCompilerMessageLevel::cmlWarning && aLevel != TCompilerMessageLevel::cmlError) {
                return;
            }
            fFeatureMessages.push_back(
                Format(u"%s(%d,%d): %s", {aFileName.empty() ? std::u16string(u"features.fea") : aFileName,
                                          aLine, aCol, aMessage}));
        };
        compiler->Init();
        compiler->ExecuteDirect();
        if (compiler->CompilerStatus() == TCompileStatus::csSucceeded && compiler->fFeatureSetOutput) {
            fFontContainer->FeatureSet()->AssignQM14(compiler->fFeatureSetOutput.get());
            TGarbageCollector::Collect(std::move(compiler->fFeatureSetOutput));
        } else if (compiler->FinishedState() == TProgressThreadState::tfError) {
            fFeatureMessages.push_back(compiler->FinishedText());
        }
    } catch (const Exception& e) {
        // A feature file that does not compile leaves the layout as it was; kerning then comes from the
        // groups and kerning lists.
        fFeatureMessages.push_back(e.Message());
    }
}

void TUFOImporter::ImportBackground() {
    fGlyphOutlines->Clear();
    fGlyphOutlines->fIsBackground = true;
    const int32_t n = static_cast<int32_t>(fGlyphMapping.size());
    fGlyphOutlines->Init(n);
    const std::u16string folder = PackagePath(fDirNameMasks) + u"/";
    // Every outline takes its glyph before any file is read: a component may name a glyph that comes
    // later in the layer.
    for (int32_t i = 0; i < n; ++i) {
        fGlyphOutlines->Items(i)->fGlyphIndex = fFontContainer->GlyphIndexByName(fGlyphMapping[i].GlyphName);
    }
    for (int32_t i = 0; i < n; ++i) {
        if (fGlyphOutlines->Items(i)->fGlyphIndex >= 0) {
            ReadGlifFile(i, folder + fGlyphMapping[i].FileName);
        }
    }
    fGlyphOutlines->PreProcess();
    ProcessOutlines();
}

void TUFOImporter::ProcessSingleGlyph(TOutlineElements& aElements, int32_t aGlyphIndex,
                                      const std::u16string& aFileName) {
    fFullImport = false;
    fFontContainer->RunInsideUpdate(true, [&] {
        fGlyphOutlines->Clear();
        fGlyphOutlines->Init(1);
        fGlyphOutlines->Items(0)->fGlyphIndex = aGlyphIndex;
        ReadGlifFile(0, aFileName);
        fGlyphOutlines->PreProcess();
        fGlyphOutlines->Items(0)->AddToContours(aElements);
    });
}

void TUFOImporter::ReorderGlyphsFromFile() {
    fFullImport = false;
    TXmlDocument document;
    try {
        document.LoadFromFile(fFolder);
    } catch (const Exception& e) {
        RaiseError(u"Failed to open file %s: %s", {fFolder, e.Message()});
    }
    const TXmlNode root = document.DocumentElement();
    CheckNodeName(root, "plist");
    const TXmlNode dict = RequiredChild(root, "dict");
    if (dict.ChildCount() % 2 != 0) {
        RaiseAt(dict, u"Not an even number of nodes in dict", {});
    }
    for (TXmlNode key = dict.FirstChild(); key; key = key.NextSibling().NextSibling()) {
        CheckNodeName(key, "key");
        ProcessLibKey(key, key.NextSibling());
    }
}

} // namespace qm
