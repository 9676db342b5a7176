/*
 * Writes a font as a .glyphs document by building a tree of dictionaries and lists in memory and
 * exporting it as text in one go. ExportToFile prepares a copy of the font and BuildDocument fills
 * the root from it: header, masters, instances, glyphs, then feature data. Masters, instances and
 * glyphs each get a dictionary type whose Decompose adds that object's own keys. Some lists are
 * tied together only by position or by master index, so their order has to match across methods.
 * DocumentText builds the same tree but returns the text.
 */
#include "sources/glyphs/glyphs_writer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/export_options.h"
#include "languages/writers/fea_writer.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <cstring>
#include <memory>

namespace qm {

namespace {

// The moment of a creation time in seconds since 1904-01-01 00:00:00, without time-zone conversion.
TDateTime CreationDateTime(int64_t aSeconds) {
    const TDateTime epoch = EncodeDate(1904, 1, 1);
    // Zero, negative and too large values all fall back to the epoch itself; 86400 gives
    // 1904-01-02 00:00:00.
    if (aSeconds <= 0 || aSeconds > 255485145599) {
        return epoch;
    }
    return IncSecond(epoch, aSeconds);
}

constexpr const char16_t* kAppVersion = u"3000";

// The order is a contract with TGlyphsDictionaryMaster::AddMetricValues, which writes its values
// in the same sequence and without names. Insert or move a kind in both places.
constexpr const char16_t* kMetricKinds[] = {u"ascender", u"cap height", u"x-height",
                                            u"baseline", u"descender",  u"italic angle"};

// Writes a master's position on the used axes as a custom parameter. A master without coordinates
// gets no entry at all.
void AddAxisLocation(TGlyphsStorageList& aList, const TVariationAxes& aAxes,
                     const TVarCoordinates& aCoordinates) {
    if (aCoordinates.Count() == 0) {
        return;
    }
    TGlyphsDictionaryBase& dict = aList.AddDict();
    dict.AddPair(u"name", u"Axis Location");
    TGlyphsStorageList& values = dict.AddList(u"value");
    for (int32_t i = 0; i < aAxes.Count(); ++i) {
        const TVariationAxis& axis = *aAxes.Axes(i);
        if (!axis.axisUsed) {
            continue;
        }
        // Coordinates are looked up by the axis's own location index, not by the loop counter,
        // since the two can differ. An index outside the master's coordinates stops the export
        // with an error instead of reading past the list.
        const int32_t index = axis.LocationIndex();
        if (index < 0 || index >= aCoordinates.Count()) {
            throw ERangeError(Format(u"Range check error: the axis %s has no coordinate in a master",
                                     {axis.Names.DefaultName()}));
        }
        TGlyphsDictionaryBase& location = values.AddDict();
        location.AddPair(u"Axis", axis.Names.DefaultName());
        // The master holds design space coordinates, while the parameter is written in user space,
        // hence the conversion.
        location.AddPair(u"Location", axis.DesignSpaceToUser(aCoordinates.Items(index)));
    }
}

// Nests one dictionary per mapped axis under its tag. In it the from coordinate, formatted as
// text, is the key and the to coordinate is the value.
void AddNameValueAxisMappings(TGlyphsDictionaryBase& aDict, const TVariationAxes& aAxes) {
    aDict.AddPair(u"name", u"Axis Mappings");
    TGlyphsDictionaryBase& value = aDict.AddPairDict(u"value");
    for (int32_t i = 0; i < aAxes.Count(); ++i) {
        const TVariationAxis& axis = *aAxes.Axes(i);
        if (!axis.HasAxisValueMaps()) {
            continue;
        }
        TGlyphsDictionaryBase& maps = value.AddPairDict(TagToString(axis.AxisTag));
        for (int32_t p = 0; p < axis.AxisValueMaps.Count(); ++p) {
            const TAxisValueMap& map = axis.AxisValueMaps.Items(p);
            maps.AddPair(FormatNumber(map.fromCoordinate), map.toCoordinate);
        }
    }
}

void AddLabels(TGlyphsDictionaryBase& aDict, const TFeatureParams* aParams, uint32_t aTag) {
    if (aParams == nullptr) {
        return;
    }
    const std::u16string text = TOpenTypeFeatureTagRec(aTag).ToWideString();
    int32_t number = 0;
    // Only tags that start with "ss" and yield a number can have labels; every other feature is
    // left as it is.
    if (!text.starts_with(u"ss") || !TryGetFeatureTagNumber(aTag, number)) {
        return;
    }
    const TFeatureParamStylisticSets* sets = aParams->OTLFFeatureParamStylisticSets();
    // The feature parameters may hold no stylistic sets, or none with this number, and then no
    // labels key is written.
    if (sets == nullptr || !sets->IncludesStylisticSet(number)) {
        return;
    }
    TNameInfoList names;
    sets->GetNamesByStylisticSet(number, names);
    TGlyphsStorageList& labels = aDict.AddList(u"labels");
    for (const TNameInfo* name : names) {
        const std::u16string code = GlyphsLanguageCode(name->LanguageID);
        // A name whose language has no code in this format is skipped, as its label could not say
        // which language it is for.
        if (code.empty()) {
            continue;
        }
        TGlyphsDictionaryBase& label = labels.AddDict();
        label.AddPair(u"language", code);
        label.AddPair(u"value", name->NameString);
    }
}

} // namespace

// ---- root

void TGlyphsDictionaryRoot::CustomParameters(TFontContainer& aFont) {
    const TGlobalMetrics& metrics = *aFont.GlobalMetrics();
    TGlyphsStorageList& list = AddList(u"customParameters");
    // The fsType bits are written whatever their value, while the typo metrics switch appears only
    // when it is on.
    list.AddDict().AddNameValueBits(u"fsType", static_cast<uint32_t>(metrics.fFontEmbedding));
    if (metrics.fUseTypoMetrics) {
        list.AddDict().AddNameValue(u"Use Typo Metrics", 1);
    }
    // Asks whether any axis has a mapping before adding the entry; AddNameValueAxisMappings then
    // skips the individual axes without one.
    if (aFont.VariationAxes()->HasAxisValueMaps()) {
        AddNameValueAxisMappings(list.AddDict(), *aFont.VariationAxes());
    }
    const TFontMaster* origin = aFont.FontMasters()->DefaultMaster();
    // The origin is named by an id made from the master's index, the same index that
    // TGlyphsDictionaryMaster::Decompose passes for its own id, so the two must keep using it.
    // Without a default master index 0 is taken.
    list.AddDict().AddNameValue(u"Variable Font Origin",
                                MasterID(origin != nullptr ? origin->ItemIndex() : 0));
}

void TGlyphsDictionaryRoot::AddAxes(TFontContainer& aFont) {
    const TVariationAxes& axes = *aFont.VariationAxes();
    if (axes.Count() == 0) {
        return;
    }
    TGlyphsStorageList& list = AddList(u"axes");
    for (int32_t i = 0; i < axes.Count(); ++i) {
        const TVariationAxis& axis = *axes.Axes(i);
        TGlyphsDictionaryBase& dict = list.AddDict();
        dict.AddPairOptional(u"hidden", axis.axisHidden, false);
        dict.AddPair(u"name", axis.Names.DefaultName());
        dict.AddPair(u"tag", axis.AxisTag);
    }
}

// Declares the kinds only and needs nothing from the font; the numbers follow per master in
// metricValues.
void TGlyphsDictionaryRoot::AddMetrics(TFontContainer&) {
    TGlyphsStorageList& list = AddList(u"metrics");
    for (const char16_t* kind : kMetricKinds) {
        list.AddDict().AddPair(u"type", std::u16string(kind));
    }
}

void TGlyphsDictionaryRoot::AddProperties(TFontContainer& aFont) {
    const TGlobalMetrics& metrics = *aFont.GlobalMetrics();
    // The list is built apart from the root and handed over at the end only if it has entries, so
    // a font without any of these texts gets no properties key. Once moved, the pointer is empty
    // and must not be used again.
    auto list = std::make_unique<TGlyphsStorageList>(u"properties");
    list->AddDictValues(u"familyNames", metrics.FontName());
    list->AddDictValues(u"copyrights", metrics.NameCopyright());
    list->AddDictValues(u"designers", metrics.NameDesigner());
    // Addresses and the vendor tag are written as a single value; the AddDictValues calls pass the
    // whole set of names instead.
    list->AddDictValue(u"designerURL", metrics.NameDesignerURL().DefaultName());
    list->AddDictValues(u"manufacturers", metrics.NameVendor());
    list->AddDictValue(u"manufacturerURL", metrics.NameVendorURL().DefaultName());
    list->AddDictValues(u"licenses", metrics.NameLicense());
    list->AddDictValue(u"licenseURL", metrics.NameLicenseURL().DefaultName());
    list->AddDictValues(u"trademarks", metrics.NameTrademark());
    list->AddDictValues(u"descriptions", metrics.NameDescription());
    list->AddDictValues(u"sampleTexts", metrics.NameSample());
    list->AddDictValue(u"vendorID", TagToString(metrics.fVendID));
    if (list->fDicts.Count() > 0) {
        Add(std::move(list));
    }
}

void TGlyphsDictionaryRoot::AddMasters(TFontContainer& aFont) {
    TFontMasters& masters = *aFont.FontMasters();
    if (masters.Count() == 0) {
        return;
    }
    TGlyphsStorageList& list = AddList(u"fontMaster");
    for (TFontMaster* master : masters) {
        // Masters that are not primary get no entry of their own here. The ids still come from the
        // index among all masters, so they may have gaps.
        if (master->IsPrimary()) {
            list.fDicts.AddNew<TGlyphsDictionaryMaster>().Decompose(aFont, *master);
        }
    }
}

void TGlyphsDictionaryRoot::AddInstances(TFontContainer& aFont) {
    TVarInstances& instances = *aFont.VarInstances();
    if (instances.Count() == 0) {
        return;
    }
    TGlyphsStorageList& list = AddList(u"instances");
    for (TVarInstance* instance : instances) {
        list.fDicts.AddNew<TGlyphsDictionaryInstance>().Decompose(aFont, *instance);
    }
}

void TGlyphsDictionaryRoot::AddGlyphs(TFontContainer& aFont) {
    if (aFont.Count() == 0) {
        return;
    }
    TGlyphsStorageList& list = AddList(u"glyphs");
    for (int32_t i = 0; i < aFont.Count(); ++i) {
        // AddNew creates the entry inside the list and Decompose fills it in place, so the list
        // owns it from the start. Glyphs are written in the font's order.
        list.fDicts.AddNew<TGlyphsDictionaryGlyph>().Decompose(aFont, *aFont.Items(i));
    }
}

void TGlyphsDictionaryRoot::AddFeatureData(TFontContainer& aFont) {
    TOpenTypeFeatureSet* featureSet = aFont.FeatureSet();
    TFEADecompiler writer(featureSet, u"Dummy", u"Dummy");
    // One writer serves the whole method and has to be prepared before the first piece is taken
    // from it.
    writer.GlyphsPrepare();
    std::u16string languages;
    writer.GlyphsDecompileLanguagesystems(languages);
    // The mark classes come first: the mark attachment statements of every later piece name only the
    // classes they define, and they are needed whether or not there are global lookups.
    std::u16string marks;
    writer.GlyphsDecompileGlobalMarks(marks);
    std::u16string locations;
    writer.GlyphsDecompileLocations(locations);

    TGlyphsStorageList& prefixes = AddList(u"featurePrefixes");
    if (!locations.empty()) {
        TGlyphsDictionaryBase& prefix = prefixes.AddDict();
        prefix.AddPair(u"name", u"Locations");
        prefix.AddPair(u"code", locations);
        prefix.AddPair(u"automatic", 1);
    }
    if (!languages.empty()) {
        TGlyphsDictionaryBase& prefix = prefixes.AddDict();
        prefix.AddPair(u"name", u"Languagesystems");
        prefix.AddPair(u"code", languages);
        prefix.AddPair(u"automatic", 1);
    }
    // Global lookups decide where the glyph classes go. With them, classes, marks and lookups
    // become three prefixes in that order, so that definitions precede the lookups that may use
    // them; without them, the classes go into a list of their own under the root.
    if (writer.GlobalLookups().Count() > 0) {
        std::u16string classes;
        writer.GlyphsDecompileGlobalClasses(classes);
        std::u16string lookups;
        writer.GlyphsDecompileGlobalLookups(lookups);
        // The table holds pointers to the finished strings, which avoids copying them. All three
        // prefixes are written, even one whose code is empty.
        const std::pair<const char16_t*, std::u16string*> pieces[] = {
            {u"Classes", &classes}, {u"Marks", &marks}, {u"Lookups", &lookups}};
        for (const auto& [name, code] : pieces) {
            TGlyphsDictionaryBase& prefix = prefixes.AddDict();
            prefix.AddPair(u"name", std::u16string(name));
            prefix.AddPair(u"code", *code);
        }
    } else {
        // Without global lookups the marks prefix is written only if there are marks to define.
        if (!marks.empty()) {
            TGlyphsDictionaryBase& prefix = prefixes.AddDict();
            prefix.AddPair(u"name", u"Marks");
            prefix.AddPair(u"code", marks);
        }
        const TGlyphClassList* glyphClasses = featureSet->GlyphClasses();
        if (glyphClasses != nullptr && glyphClasses->Count() > 0) {
            TGlyphsStorageList& list = AddList(u"classes");
            for (const TGlyphClass* glyphClass : *glyphClasses) {
                // Classes with the gcsSingle source get no entry in the list.
                if (glyphClass->Source() == TGlyphClassSource::gcsSingle) {
                    continue;
                }
                std::u16string name;
                std::u16string code;
                // The writer can decline a class. The dictionary is added only after it has
                // agreed, so no entry without name and code is left behind.
                if (!writer.GlyphsDecompileClass(glyphClass, name, code)) {
                    continue;
                }
                TGlyphsDictionaryBase& dict = list.AddDict();
                dict.AddPair(u"name", name);
                dict.AddPair(u"code", code);
                dict.AddPair(u"automatic", 1);
            }
        }
    }
    // This comes last, after the classes and marks that the feature code can refer to have been
    // produced by the same writer.
    TFeatureLanguageUsageList& usages = writer.FeaturesAll();
    if (usages.Count() > 0) {
        TGlyphsStorageList& list = AddList(u"features");
        for (TFeatureUsage* usage : usages) {
            const uint32_t tag = usage->Feature().Signature;
            TGlyphsDictionaryBase& dict = list.AddDict();
            dict.AddPair(u"tag", TOpenTypeFeatureTagRec(tag).ToWideString());
            std::u16string code;
            writer.GlyphsDecompileFeature(usage, code);
            dict.AddPairBackslash(u"code", code);
            dict.AddPair(u"automatic", 1);
            // Labels depend on the tag alone, so each usage of a stylistic set feature goes
            // through the same lookup of names.
            AddLabels(dict, featureSet->FeatureParams(), tag);
        }
    }
}

// ---- masters and instances

void TGlyphsDictionaryMaster::Decompose(TFontContainer& aFont, TFontMaster& aMaster) {
    // The keys are added in alphabetical order, from axesValues to name.
    AddPairOptional(u"axesValues", *aMaster.Coordinates());
    AddCustomParameters(aFont, aMaster);
    AddMasterID(u"id", aMaster.ItemIndex());
    AddMetricValues(aMaster);
    AddPair(u"name", aMaster.Name());
}

void TGlyphsDictionaryMaster::AddCustomParameters(TFontContainer& aFont, TFontMaster& aMaster) {
    TGlyphsStorageList& list = AddList(u"customParameters");
    // The metrics come from a temporary instance owned by this pointer. The two references below
    // point into it, so it has to live until the values have been copied into the table.
    const std::unique_ptr<TMetricsInstance> instance = aFont.FontMasters()->MetricsNeeded(&aMaster);
    const TVariationMetrics& m = *instance->Metrics();
    const TMetricsExtended& e = *instance->MetricsEx();
    // The descent of the win pair changes sign on the way: an f_hcld of -200 is written as
    // winDescent 200. The typo and hhea descenders keep the sign they are stored with.
    const std::pair<const char16_t*, int32_t> values[] = {{u"typoAscender", m.f_hasc},
                                                          {u"typoDescender", m.f_hdsc},
                                                          {u"typoLineGap", m.f_hlgp},
                                                          {u"hheaAscender", e.fAscender},
                                                          {u"hheaDescender", e.fDescender},
                                                          {u"hheaLineGap", e.fLineGap},
                                                          {u"winAscent", m.f_hcla},
                                                          {u"winDescent", -m.f_hcld},
                                                          {u"underlineThickness", m.f_unds},
                                                          {u"underlinePosition", m.f_undo},
                                                          {u"openTypeOS2StrikeoutPosition", m.f_stro},
                                                          {u"openTypeOS2StrikeoutSize", m.f_strs}};
    for (const auto& [name, value] : values) {
        list.AddDict().AddNameValue(std::u16string(name), value);
    }
    // Goes into the same list as the metrics, as one more custom parameter after them.
    AddAxisLocation(list, *aFont.VariationAxes(), *aMaster.Coordinates());
}

void TGlyphsDictionaryMaster::AddMetricValues(TFontMaster& aMaster) {
    // Reads the master's own metrics, not the instance that AddCustomParameters obtains from
    // MetricsNeeded.
    const TVariationMetrics& m = *aMaster.Metrics();
    const TMetricsExtended& e = *aMaster.MetricsEx();
    TGlyphsStorageList& list = AddList(u"metricValues");
    // The entries have no names and are matched to kMetricKinds by position. Each kind therefore
    // gets a dictionary, even where it has no value to hold: the third is the x-height, the fifth
    // the descender.
    list.AddDict().AddPairOptional(u"pos", static_cast<int32_t>(m.f_hasc), 0);
    list.AddDict().AddPairOptional(u"pos", static_cast<int32_t>(m.f_cpht), 0);
    list.AddDict().AddPairOptional(u"pos", static_cast<int32_t>(m.f_xhgt), 0);
    // The baseline has no value; its empty dictionary keeps the descender and the italic angle in
    // their places.
    list.AddDict();
    list.AddDict().AddPairOptional(u"pos", static_cast<int32_t>(m.f_hdsc), 0);
    // The sign is turned: a stored italic angle of -12 is written as 12.
    list.AddDict().AddPairOptional(u"pos", -static_cast<double>(e.fItalicAngle), 0.0);
}

void TGlyphsDictionaryInstance::Decompose(TFontContainer&, TVarInstance& aInstance) {
    AddPairOptional(u"axesValues", aInstance.fCoordinates);
    // The last argument here and for the two classes below is the default value: true, weight
    // class 400 and width class 5.
    AddPairOptional(u"exports", aInstance.fInclude, true);
    AddPair(u"name", aInstance.fStyleName.DefaultName());
    AddProperties(aInstance);
    AddPairOptional(u"weightClass", aInstance.fWeightClass, 400);
    AddPairOptional(u"widthClass", aInstance.fWidthClass, 5);
}

void TGlyphsDictionaryInstance::AddProperties(TVarInstance& aInstance) {
    // Unlike the root's properties, this list is attached to the instance before it is filled.
    TGlyphsStorageList& list = AddList(u"properties");
    list.AddDictValue(u"postscriptFullName", aInstance.fNamePostScript.DefaultName());
    list.AddDictValue(u"postscriptFontName", aInstance.fNamePostScriptCIDFindfontName.DefaultName());
    list.AddDictValue(u"WWSFamilyName", aInstance.fNameWWSFamily.DefaultName());
    list.AddDictValue(u"WWSSubfamilyName", aInstance.fNameWWSSubfamily.DefaultName());
    list.AddDictValue(u"versionString", aInstance.fNameVersion.DefaultName());
}

// ---- the decompiler

TGlyphsDecompiler::TGlyphsDecompiler() = default;
TGlyphsDecompiler::~TGlyphsDecompiler() = default;

namespace {

// Adds the part of the root that both BuildDocument and DocumentText start with, from the version
// keys to the font-wide properties. It expects a fresh root, as the keys are added without a look
// at what is there.
void AddRootHeader(TGlyphsDictionaryRoot& aRoot, TFontContainer& aFont) {
    const TGlobalMetrics& metrics = *aFont.GlobalMetrics();
    // A build number, as Glyphs writes it: glyphsLib reads the key as an integer and refuses the file
    // otherwise.
    aRoot.AddPair(u".appVersion", std::u16string(kAppVersion));
    aRoot.AddPair(u".formatVersion", 3);
    aRoot.AddPair(u"unitsPerEm", metrics.fUnitsPerEm);
    aRoot.AddDateTime(u"date", CreationDateTime(metrics.fCreated));
    aRoot.AddPair(u"familyName", metrics.FontName().DefaultName());
    aRoot.AddPair(u"versionMajor", static_cast<int32_t>(metrics.fFontRevision.Major));
    aRoot.AddPair(u"versionMinor", FixedRecThousandths(metrics.fFontRevision));
    const TFontMaster* origin = aFont.FontMasters()->DefaultMaster();
    // The note of the whole font is taken from the default master, so a font without one gets no
    // note.
    if (origin != nullptr) {
        aRoot.AddPairOptional(u"note", origin->Note(), std::u16string());
    }
    aRoot.CustomParameters(aFont);
    aRoot.AddAxes(aFont);
    aRoot.AddMetrics(aFont);
    aRoot.AddProperties(aFont);
}

} // namespace

void TGlyphsDecompiler::ExportToFile(TFontContainer& aFont, const std::u16string& aFileName) {
    if (Aborted()) {
        return;
    }
    // The steps below change the font: master ids are rebuilt, names are forced into a valid form
    // and empty lookups are removed. They run on a copy so that the caller's font stays as it was.
    TFontContainer copy;
    copy.RunInsideUpdate(true, [&] {
        copy.AssignQM14(aFont);
        copy.FontMasters()->RebuildIds();
        copy.ForceValidNames();
        copy.FeatureSet()->RemoveEmptyLookups();
    });
    // Called after the update block has ended, so the document is built from the finished copy.
    BuildDocument(copy, aFileName);
}

void TGlyphsDecompiler::BuildDocument(TFontContainer& aFont, const std::u16string& aFileName) {
    DoProgress(u"Exporting glyphs file", 26);
    TGlyphsDictionaryRoot root;
    AddRootHeader(root, aFont);
    // An abort is noticed only between the large steps. Leaving here discards the tree, and as the
    // file is written last, nothing on disk has been touched.
    if (Aborted()) {
        return;
    }
    root.AddMasters(aFont);
    if (Aborted()) {
        return;
    }
    root.AddInstances(aFont);
    if (Aborted()) {
        return;
    }
    root.AddGlyphs(aFont);
    root.AddFeatureData(aFont);
    std::u16string text;
    // Reserves 1048576 UTF-16 units, 2 MiB, so that the text of a typical font grows with few
    // reallocations.
    text.reserve(1 << 20);
    root.Export(text);
    const std::string native = NativePath(aFileName);
    // An empty native path is turned into EINVAL without a write being tried, so both kinds of
    // failure reach the same throw below as an error number that strerror can describe.
    const int error = native.empty() ? EINVAL : WriteFileReplacing(native, GlyphsFileBytes(text));
    if (error != 0) {
        throw EFCreateError(
            Format(u"Cannot create file \"%s\". %s", {aFileName, std::string(std::strerror(error))}));
    }
}

// Works on the font it is given, without the copy and the clean-up of ExportToFile, and without
// progress or abort checks. A caller who wants the text to match an exported file has to prepare
// the font in the same way first.
std::u16string TGlyphsDecompiler::DocumentText(TFontContainer& aFont) {
    TGlyphsDictionaryRoot root;
    AddRootHeader(root, aFont);
    root.AddMasters(aFont);
    root.AddInstances(aFont);
    root.AddGlyphs(aFont);
    root.AddFeatureData(aFont);
    std::u16string text;
    root.Export(text);
    return text;
}

} // namespace qm
