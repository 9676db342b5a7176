// The designspace document, read in the order axes, location labels, instances, sources, lib, rules
// and variable-font subsets, with an abort query before each step. Locations of masters and instances
// are design coordinates; axis limits, axis labels and subsets are user coordinates; location labels
// and rule conditions are read as design coordinates and kept as the model keeps them.
#include "sources/designspace_importer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/known_tags.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "outline/glyph_layers.h"
#include "rtl/strings.h"
#include "sources/ufo_groups_kerning.h"
#include "sources/ufo_importer.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

namespace qm {

namespace {

// The package path of a source: its file name joined to the document's folder, made absolute and
// normal ("masters/../a.ufo" is "a.ufo" beside the document).
std::u16string SourcePackagePath(const std::u16string& aResource, const std::u16string& aFileName,
                                 std::error_code& aError) {
    namespace fs = std::filesystem;
    // A relative file name is resolved against the document's folder, not the working directory;
    // an absolute one replaces the folder in the join.
    const fs::path document(Utf16ToUtf8(aResource));
    fs::path path = document.parent_path() / fs::path(Utf16ToUtf8(aFileName));
    path = fs::absolute(path, aError).lexically_normal();
    std::string text = path.string();
    // Normalising keeps a trailing slash, so "a.ufo/" would otherwise differ from "a.ufo". The
    // length check leaves the root path "/" whole.
    while (text.size() > 1 && (text.back() == '/')) {
        text.pop_back();
    }
    return Utf8ToUtf16(text);
}

} // namespace

// ---- lib readers

void TDictDSLib::ProcessKey(const TXmlNode& key, const TXmlNode& value) {
    // The reader keeps nothing itself: each key goes back to the importer, which holds the
    // container and the rules feature that the keys change.
    fDesignSpaceImporter->ProcessLibKey(key, value);
}

void TDictDSAdditionalLocations::ProcessKey(const TXmlNode& key, const TXmlNode& value) {
    fDesignSpaceImporter->ProcessAdditionalLocationsKey(key, value);
}

// ---- the importer

TDesignSpaceImporter::TDesignSpaceImporter(TFontContainer* aFontContainer, std::u16string aResource)
    : fFontContainer(aFontContainer), fGlobalMetrics(aFontContainer->GlobalMetrics()),
      fResource(std::move(aResource)), fRulesFeature(FeatureTag("rvrn")) {}

TDesignSpaceImporter::~TDesignSpaceImporter() = default;

// Asks the callback anew on each call and stores no answer. Without a callback the import cannot
// be aborted.
bool TDesignSpaceImporter::CheckAborted() {
    bool abort = false;
    if (fOnCheckAbort) {
        fOnCheckAbort(this, abort);
    }
    return abort;
}

// The attribute has to be there, so callers with an optional one test HasAttribute first.
double TDesignSpaceImporter::NumberAttribute(const TXmlNode& element, std::string_view name) const {
    return ParseNumber(element, RequiredAttributeUtf8(element, name));
}

// Adds the translated names beside the default name that the callers have already set. Locales
// that yield no language id above zero are passed over.
void TDesignSpaceImporter::ReadLabelNames(const TXmlNode& element, TSingleNameList& aNames) const {
    for (TXmlNode child = element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.NameIs("labelname")) {
            continue;
        }
        const int32_t language = LanguageIdFromLocaleName(RequiredAttribute(child, "xml:lang"));
        if (language > 0) {
            aNames.ForceName(language, child.Text());
        }
    }
}

// Reads the whole document into the container. An abort returns normally but skips Finish, so the
// container then holds only the steps done so far, without the closing calculations.
void TDesignSpaceImporter::Import() {
    TXmlDocument document;
    // A load failure is raised again with the path, so that the message tells which document could
    // not be read.
    try {
        document.LoadFromFile(fResource);
    } catch (const Exception& e) {
        RaiseError(u"Failed to import UFO %s: %s", {fResource, e.Message()});
    }
    const TXmlNode root = document.DocumentElement();
    CheckNodeName(root, "designspace");
    struct TStep {
        const char* Name;
        void (TDesignSpaceImporter::*Read)(const TXmlNode&);
    };
    // The order carries dependencies: locations are resolved through the axes, rules look up
    // glyphs that the sources bring in, and the lib may name the feature that the rules go into.
    // The order of the elements in the document does not matter.
    static constexpr TStep kSteps[] = {
        {"axes", &TDesignSpaceImporter::ProcessAxes},
        {"labels", &TDesignSpaceImporter::ProcessLocationLabels},
        {"instances", &TDesignSpaceImporter::ProcessInstances},
        {"sources", &TDesignSpaceImporter::ProcessSources},
        {"lib", nullptr},
        {"rules", &TDesignSpaceImporter::ProcessRules},
        {"variable-fonts", &TDesignSpaceImporter::ProcessVariableFonts},
    };
    for (const TStep& step : kSteps) {
        if (CheckAborted()) {
            return;
        }
        // Every element is optional here; a missing one skips its step, and Finish still runs.
        const TXmlNode element = root.ChildByName(step.Name);
        if (!element) {
            continue;
        }
        // The null entry marks the lib, the one step that goes through a dictionary reader instead
        // of a method taking the element.
        if (step.Read != nullptr) {
            (this->*step.Read)(element);
        } else {
            TDictDSLib lib(this);
            lib.Process(RequiredChild(element, "dict"));
        }
    }
    if (CheckAborted()) {
        return;
    }
    Finish();
}

void TDesignSpaceImporter::Finish() {
    fFontContainer->InitPalette();
    fFontContainer->ProcessFontMasters();
    TVarInstances* instances = fFontContainer->VarInstances();
    // Goes from the last to the first, because deleting an instance shifts those behind it. An
    // instance with an empty stylename attribute gets past ProcessInstances and is dropped here.
    for (int32_t i = instances->Count() - 1; i >= 0; --i) {
        if (instances->Instances(i)->fStyleName.DefaultName().empty()) {
            fFontContainer->DeleteInstance(i);
        }
    }
    fFontContainer->CalcCaretOffsets();
    fFontContainer->CalcCombinedStates();
    fFontContainer->UpdateUsageFlags(false);
}

// ---- axes

void TDesignSpaceImporter::ProcessAxes(const TXmlNode& axes) {
    // Limits, default and label values of an axis are in user coordinates; its maps relate them to
    // the design coordinates of masters and instances. Everything that reads a location later
    // depends on the axes set up here.
    TStyleAttributes* style = fFontContainer->StyleAttributes();
    if (axes.HasAttribute("elidedfallbackname")) {
        style->ElidedFallbackNames.SetDefaultName(axes.Attribute("elidedfallbackname"));
    }
    for (TXmlNode node = axes.FirstChild(); node; node = node.NextSibling()) {
        if (!node.NameIs("axis")) {
            continue;
        }
        const std::u16string name = RequiredAttribute(node, "name");
        const std::u16string tag = RequiredAttribute(node, "tag");
        TVariationAxis* axis = fFontContainer->AddVariationAxis(-1, false);
        // Locations find their axis by this internal name, not by the tag or a translated name.
        axis->SetInternalName(name);
        // A longer tag is cut to its first four characters: "weight" gives "weig".
        axis->AxisTag = TTag::FromBytes(Utf16ToUtf8(tag.substr(0, 4)));
        // A "values" list makes the axis discrete and takes the place of the minimum and maximum
        // attributes, which are not read then.
        if (node.HasAttribute("values")) {
            axis->axisDiscrete = true;
            std::vector<float> values;
            const std::string text = node.AttributeUtf8("values");
            size_t i = 0;
            // Splits at runs of white space, so " 0  1 " gives 0 and 1. Trailing blanks leave the
            // start equal to the end, and no empty number is parsed.
            while (i < text.size()) {
                while (i < text.size() &&
                       (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) {
                    ++i;
                }
                const size_t start = i;
                while (i < text.size() &&
                       !(text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) {
                    ++i;
                }
                if (i > start) {
                    values.push_back(static_cast<float>(
                        ParseNumber(node, std::string_view(text).substr(start, i - start))));
                }
            }
            // Sorting puts the limits at the two ends whatever the order in the document: "1 0"
            // gives minimum 0 and maximum 1. A list without numbers leaves the limits as they
            // were.
            std::sort(values.begin(), values.end());
            if (!values.empty()) {
                axis->minValue = values.front();
                axis->maxValue = values.back();
            }
        } else {
            axis->minValue = NumberAttribute(node, "minimum");
            axis->maxValue = NumberAttribute(node, "maximum");
        }
        axis->defaultValue = NumberAttribute(node, "default");
        axis->axisHidden = node.Attribute("hidden") == u"1";
        axis->Names.SetDefaultName(name);
        ReadLabelNames(node, axis->Names);
        // The maps get a loop of their own before the labels, so that the axis has its whole
        // mapping by the time its labels are handled, even if the document puts them first.
        for (TXmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
            if (child.NameIs("map")) {
                axis->AddMap(NumberAttribute(child, "input"), NumberAttribute(child, "output"));
            }
        }
        const int32_t axisIndex = axis->ItemIndex();
        for (TXmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
            if (child.NameIs("labels")) {
                ProcessAxisLabels(child, axisIndex);
            }
        }
        // ReadDimensions ignores axes without this mark, so an axis that is not marked here would
        // take no part in any location.
        axis->axisUsed = true;
    }
    // Runs once, when the last axis has its tag and its used mark.
    fFontContainer->VariationAxes()->RebuildIds();
}

// Each label becomes one axis value for the font's style attributes (the STAT table). The format
// follows from the attributes present: 1 for a single value, 2 for a range, 3 for a value linked
// to another.
void TDesignSpaceImporter::ProcessAxisLabels(const TXmlNode& labels, int32_t aAxisIndex) {
    TVariationAxis* axis = fFontContainer->VariationAxes()->Axes(aAxisIndex);
    if (labels.HasAttribute("ordering")) {
        int32_t ordering = 0;
        // The ordering is kept in 16 bits, so text that is no number, a negative number or one
        // such as 70000 leaves the axis's ordering unchanged.
        if (TryStrToInt(labels.Attribute("ordering"), ordering) && ordering >= 0 && ordering <= 0xFFFF) {
            axis->axisOrdering = static_cast<uint16_t>(ordering);
        }
    }
    TStatAxisValues& values = fFontContainer->StyleAttributes()->StatAxisValues;
    for (TXmlNode node = labels.FirstChild(); node; node = node.NextSibling()) {
        if (!node.NameIs("label")) {
            continue;
        }
        TStatAxisValue* value = values.AddStatAxisValue();
        value->format = 1;
        value->ValueNames.SetDefaultName(RequiredAttribute(node, "name"));
        if (node.HasAttribute("elidable")) {
            value->fElidable = IsTrueText(node.Attribute("elidable"));
        }
        if (node.HasAttribute("oldersibling")) {
            value->fOlderSiblingFont = IsTrueText(node.Attribute("oldersibling"));
        }
        value->axisCombinations.AddAxisValue(axis, NumberAttribute(node, "uservalue"));
        // The minimum selects the range format, and the maximum is then required too.
        if (node.HasAttribute("userminimum")) {
            value->format = 2;
            DoubleToFixedRec(value->rangeMinValue, NumberAttribute(node, "userminimum"));
            DoubleToFixedRec(value->rangeMaxValue, NumberAttribute(node, "usermaximum"));
        }
        // Tested last, so a link wins over a range: uservalue 400 with linkeduservalue 700 ends as
        // format 3 even if a userminimum is given as well.
        if (node.HasAttribute("linkeduservalue")) {
            value->format = 3;
            value->linkedValue = NumberAttribute(node, "linkeduservalue");
        }
        ReadLabelNames(node, value->ValueNames);
    }
}

// ---- locations

void TDesignSpaceImporter::ReadDimensions(const TXmlNode& location, TVarCoordinates& aCoordinates) const {
    // Overwrites only the coordinates that the location names, so the caller has to fill the
    // others first. Names of unknown axes are skipped.
    const TVariationAxes* axes = fFontContainer->VariationAxes();
    for (TXmlNode node = location.FirstChild(); node; node = node.NextSibling()) {
        if (!node.NameIs("dimension")) {
            continue;
        }
        const int32_t index = axes->IndexByInternalName(RequiredAttribute(node, "name"));
        if (index < 0) {
            continue;
        }
        const TVariationAxis* axis = axes->Axes(index);
        // The coordinate's slot is the axis's location index, not its place in the axis list.
        // Unused axes and slots outside the tuple are ignored, which keeps the write below within
        // bounds.
        const int32_t at = axis->LocationIndex();
        if (!axis->axisUsed || at < 0 || at >= aCoordinates.Count()) {
            continue;
        }
        double value = 0;
        // A user value takes precedence over xvalue and is converted, so that the tuple holds
        // design coordinates only. With a map from 400 to 80, uservalue 400 and xvalue 80 give the
        // same coordinate.
        if (node.HasAttribute("uservalue")) {
            value = axis->UserToDesignSpace(NumberAttribute(node, "uservalue"));
        } else {
            value = NumberAttribute(node, "xvalue");
        }
        aCoordinates.Items(at) = static_cast<float>(value);
    }
}

// Starts from the axes' defaults, so axes that are not mentioned stay at their default, and an
// element without a location sits at the default location. ProcessSources relies on this to
// recognise the default source.
void TDesignSpaceImporter::ReadLocation(const TXmlNode& element, TVarCoordinates& aCoordinates) const {
    fFontContainer->VariationAxes()->DefaultCoordinates(aCoordinates);
    if (const TXmlNode location = element.ChildByName("location")) {
        ReadDimensions(location, aCoordinates);
    }
}

// A location label names a point on several axes at once, which is format 4 of the style
// attributes. Unlike ReadLocation, it records only the axes that the label lists and fills in no
// defaults.
void TDesignSpaceImporter::ProcessLocationLabels(const TXmlNode& labels) {
    const TVariationAxes* axes = fFontContainer->VariationAxes();
    TStatAxisValues& values = fFontContainer->StyleAttributes()->StatAxisValues;
    for (TXmlNode node = labels.FirstChild(); node; node = node.NextSibling()) {
        if (!node.NameIs("label")) {
            continue;
        }
        TStatAxisValue* value = values.AddStatAxisValue();
        value->format = 4;
        value->ValueNames.SetDefaultName(RequiredAttribute(node, "name"));
        if (node.HasAttribute("elidable")) {
            value->fElidable = IsTrueText(node.Attribute("elidable"));
        }
        if (node.HasAttribute("oldersibling")) {
            value->fOlderSiblingFont = IsTrueText(node.Attribute("oldersibling"));
        }
        const TXmlNode location = RequiredChild(node, "location");
        for (TXmlNode dimension = location.FirstChild(); dimension; dimension = dimension.NextSibling()) {
            if (!dimension.NameIs("dimension")) {
                continue;
            }
            const int32_t index = axes->IndexByInternalName(RequiredAttribute(dimension, "name"));
            if (index < 0) {
                continue;
            }
            TVariationAxis* axis = axes->Axes(index);
            // The same choice as in ReadDimensions: a user value is converted first, so both
            // attributes reach the list as design coordinates.
            const double design = dimension.HasAttribute("uservalue")
                                      ? axis->UserToDesignSpace(NumberAttribute(dimension, "uservalue"))
                                      : NumberAttribute(dimension, "xvalue");
            value->axisCombinations.ForceAxisValue(axis, design);
        }
        ReadLabelNames(node, value->ValueNames);
    }
}

// ---- instances

void TDesignSpaceImporter::ProcessInstances(const TXmlNode& instances) {
    // An instance needs a style name and a location; one lacking either is passed over without an
    // error.
    TVariationAxes* axes = fFontContainer->VariationAxes();
    for (TXmlNode node = instances.FirstChild(); node; node = node.NextSibling()) {
        if (!node.NameIs("instance") || !node.HasAttribute("stylename") || !node.ChildByName("location")) {
            continue;
        }
        TVarCoordinates coordinates;
        ReadLocation(node, coordinates);
        TVarInstance* instance = fFontContainer->VarInstances()->ForceInstance(coordinates);
        instance->fStyleName.SetDefaultName(node.Attribute("stylename"));
        instance->fInclude = true;
        TVariationAxis* axis = nullptr;
        // The weight class comes from the user side of the weight axis. With a map from 400 to 80,
        // an instance at design 80 gets class 400. Without a used weight axis the class stays as
        // it was.
        if (axes->FindUsedByTag(TTag::FromBytes("wght"), axis) && axis->LocationIndex() >= 0) {
            const double user = axis->DesignSpaceToUser(coordinates.Items(axis->LocationIndex()));
            // Halves go to the even neighbour: 450.5 gives 450 and 451.5 gives 452.
            instance->fWeightClass = static_cast<int32_t>(RoundHalfEvenToDouble(user));
        }
        // The width axis's user value is taken as a percentage and then turned into a width class.
        if (axes->FindUsedByTag(TTag::FromBytes("wdth"), axis) && axis->LocationIndex() >= 0) {
            const double user = axis->DesignSpaceToUser(coordinates.Items(axis->LocationIndex()));
            instance->fWidthClass = WidthPercentToWidthClass(static_cast<float>(user));
        }
    }
}

// ---- sources

namespace {

// The first attribute that is present counts, even if its value is empty. ProcessSources compares
// the result to tell the default source from the others in its second pass.
std::u16string SourceIdentifier(const TXmlNode& aSource) {
    for (const char* name : {"name", "stylename", "filename"}) {
        if (aSource.HasAttribute(name)) {
            return aSource.Attribute(name);
        }
    }
    return {};
}

} // namespace

// Merges the sources in two passes, so that the default master comes first wherever the document
// lists it: the first pass looks for the source at the default location, the second takes the rest
// in document order.
void TDesignSpaceImporter::ProcessSources(const TXmlNode& sources) {
    // Progress goes by the sources, not by whatever else the element holds.
    fSourceCount = 0;
    for (TXmlNode node = sources.FirstChild(); node; node = node.NextSibling()) {
        fSourceCount += node.NameIs("source") ? 1 : 0;
    }
    fSourcesProcessed = 0;
    TVariationAxes* axes = fFontContainer->VariationAxes();
    std::u16string defaultIdentifier;
    for (TXmlNode node = sources.FirstChild(); node; node = node.NextSibling()) {
        // Once the container has a master, this pass ignores the remaining sources, so at most the
        // first one merged at the default location comes from here.
        if (!node.NameIs("source") || fFontContainer->FontMasters()->Count() > 0) {
            continue;
        }
        TVarCoordinates coordinates;
        ReadLocation(node, coordinates);
        if (axes->IsDefault(coordinates)) {
            MergeSource(node, coordinates);
            defaultIdentifier = SourceIdentifier(node);
        }
    }
    for (TXmlNode node = sources.FirstChild(); node; node = node.NextSibling()) {
        // Skips the source that the first pass merged. The match is by identifier alone, so
        // identifiers have to tell the sources apart.
        if (!node.NameIs("source") || SourceIdentifier(node) == defaultIdentifier) {
            continue;
        }
        // Leaves before the mark colours are applied; the abort query in Import then ends the
        // whole import if the callback still asks for it.
        if (CheckAborted()) {
            return;
        }
        TVarCoordinates coordinates;
        ReadLocation(node, coordinates);
        MergeSource(node, coordinates);
    }
    ApplyMarkColors();
}

// Reads one source into a container of its own and merges it only when it is complete, so that an
// abort during the read leaves the main container without a half-read master.
void TDesignSpaceImporter::MergeSource(const TXmlNode& source, const TVarCoordinates& aCoordinates) {
    const std::u16string fileName = RequiredAttribute(source, "filename");
    std::error_code error;
    const std::u16string path = SourcePackagePath(fResource, fileName, error);
    if (error) {
        RaiseAt(source, u"%s: %s", {fileName, Utf8ToUtf16(error.message())});
    }
    auto temporary = std::make_unique<TFontContainer>();
    // The temporary container gets the same axes before the read, so that its master and the main
    // container are described by one set of axes.
    temporary->VariationAxes()->Assign(*fFontContainer->VariationAxes());
    // Maps the progress of one source onto the whole list. With four sources, one of them done and
    // the second at 50 percent, this reports (1 * 100 + 50) / 4 = 37. The target is looked up at
    // each call, so a handler changed meanwhile is honoured.
    temporary->SetOnProgress(
        [this](TObjectEx* aSender, const std::u16string& aActivity, int32_t aPercentage, bool aForced) {
            const TOnExtendedProgress& target = fFontContainer->OnProgress();
            if (target && fSourceCount > 0) {
                target(aSender, aActivity, (fSourcesProcessed * 100 + aPercentage) / fSourceCount, aForced);
            }
        });
    // The answer outlives the block below, which ends the importer before the container it was
    // given is merged and freed.
    bool aborted = false;
    {
        TUFOImporter importer(temporary.get(), path);
        importer.fOnCheckAbort = fOnCheckAbort;
        if (source.HasAttribute("layer")) {
            importer.fLayerName = source.Attribute("layer");
        }
        // The first source settles its own curve type, and later ones are told to prefer the type
        // found before them, so that the masters agree. With no master in the container there is
        // nothing to pass on.
        if (fFontContainer->FontMasters()->Count() > 0) {
            importer.SetPreferredBezierCurve(fPreferredBezierCurve);
        }
        importer.Import(false, true);
        aborted = CheckAborted();
        if (!aborted) {
            fPreferredBezierCurve = importer.PreferredBezierCurve();
        }
    }
    if (aborted) {
        return;
    }
    // The style name is preferred as the master's name; the source's name attribute stands in when
    // it is missing or empty.
    std::u16string masterName = source.Attribute("stylename");
    if (masterName.empty()) {
        masterName = source.Attribute("name");
    }
    if (TFontMaster* master = temporary->FontMasters()->DefaultMaster()) {
        master->SetName(masterName);
    }
    // The handler comes off before the merge, so what happens to the temporary container from here
    // on no longer moves the progress.
    temporary->SetOnProgress(nullptr);
    fFontContainer->ImportMaster(*temporary, aCoordinates);
    temporary.reset();
    // Counted only after the merge. This number is the base of the next source's progress, so
    // counting earlier would make the percentage jump ahead.
    ++fSourcesProcessed;
}

// Moves a colour that a glyph's layers share from the layers to the glyph itself. It runs after
// the last source, when the layers of all merged masters can be compared.
void TDesignSpaceImporter::ApplyMarkColors() {
    fFontContainer->RunInsideUpdate(true, [this] {
        for (TGlyphContainer* glyph : *fFontContainer) {
            TAlphaColor color = 0;
            // The colour is fetched before the layer tags are cleared, since clearing them would
            // lose it. Glyphs for which this fails keep their layer tags.
            if (glyph->Layers()->SameTagColor(color)) {
                glyph->Layers()->ClearTags();
                glyph->TagObject()->SetTagIndex(fFontContainer->Tags()->ForceColor(color));
            }
        }
    });
}

// ---- lib

void TDesignSpaceImporter::ProcessLibKey(const TXmlNode& key, const TXmlNode& value) {
    // Handles four keys and ignores the others. The importer's state changes only for the feature
    // tag; the other keys go on to readers of their own.
    const std::u16string name = key.Text();
    if (name == u"com.github.googlei18n.ufo2ft.featureWriters") {
        if (!value.NameIs("array")) {
            RaiseAt(value, u"Expecting an array: %s", {value.NodeName()});
        }
        // Each array item gets a fresh reader, so nothing is carried from one feature writer to
        // the next.
        for (TXmlNode item = value.FirstChild(); item; item = item.NextSibling()) {
            TDictDSFeatureWriters writers(this);
            writers.Process(item);
        }
    } else if (name == u"org.statmake.additionalLocations") {
        TDictDSAdditionalLocations locations(this);
        locations.Process(value);
    } else if (name == u"public.skipExportGlyphs") {
        TSkipExportGlyphs skip(fFontContainer);
        skip.Process(value);
    } else if (name == u"com.github.fonttools.varLib.featureVarsFeatureTag") {
        uint32_t tag = 0;
        // Text that is no feature tag leaves the one from the constructor, "rvrn". ProcessRules
        // runs later and may still replace the tag.
        if (StringToFeatureTag(ReadString(value), tag)) {
            fRulesFeature = tag;
        }
    }
}

// Adds an italic axis that exists only to describe the font's style, for families whose roman and
// italic are separate files. Other keys are ignored, and so are values other than 0 and 1.
void TDesignSpaceImporter::ProcessAdditionalLocationsKey(const TXmlNode& key, const TXmlNode& value) {
    if (key.Text() != u"Italic") {
        return;
    }
    const double number = ReadNumber(value);
    // The tolerance takes 0.00005 as 0 and 0.99995 as 1, while 0.5 is neither and adds no axis.
    const bool roman = std::abs(number) < 1e-4;
    if (!roman && std::abs(number - 1) >= 1e-4) {
        return;
    }
    TVariationAxes* axes = fFontContainer->VariationAxes();
    TVariationAxis* axis = axes->AddVariationAxis();
    // The axis stays unused, so ReadDimensions would give it no coordinate: it carries a style
    // value but no variation.
    axis->axisUsed = false;
    axis->AxisTag = TTag::FromBytes("ital");
    axis->Names.SetDefaultName(key.Text());
    axes->RebuildIds();
    TStatAxisValue* statValue = fFontContainer->StyleAttributes()->StatAxisValues.AddStatAxisValue();
    // The upright value 0 links to 1, its italic partner, and is elidable, so "Roman" can be left
    // out of composed names. The italic value stands alone as format 1.
    if (roman) {
        statValue->format = 3;
        statValue->ValueNames.SetDefaultName(u"Roman");
        statValue->fElidable = true;
        statValue->linkedValue = 1.0;
    } else {
        statValue->format = 1;
        statValue->ValueNames.SetDefaultName(u"Italic");
    }
    statValue->axisCombinations.AddAxisValue(axis, number);
}

// ---- rules

void TDesignSpaceImporter::ProcessRules(const TXmlNode& rules) {
    // "last" replaces whatever tag the lib set. Any other value, or none, keeps the lib's tag or
    // the default.
    if (rules.Attribute("processing") == u"last") {
        fRulesFeature = FeatureTag("rclt");
    }
    for (TXmlNode node = rules.FirstChild(); node; node = node.NextSibling()) {
        if (node.NameIs("rule")) {
            ProcessRule(node);
        }
    }
}

// Turns one rule into a single substitution that applies only in parts of the design space. Two
// features share the tag: the base one gets no lookup here and is listed under the scripts, while
// the replacement holds the lookup and takes the base's place where a condition set matches.
void TDesignSpaceImporter::ProcessRule(const TXmlNode& rule) {
    TOpenTypeFeatureSet* featureSet = fFontContainer->FeatureSet();
    auto* lookup = static_cast<TGSUBSingleLookup*>(featureSet->AddLookup(&TGSUBSingleLookup::Create));
    featureSet->Lookups()->ForceUniqueName(lookup, true);
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());

    const TOpenTypeFeatureTagRec tag(fRulesFeature);
    TOpenTypeFeature* base = featureSet->AddFeature(tag);
    featureSet->Features()->ForceUniqueName(base);
    TOpenTypeFeature* replacement = featureSet->AddFeature(tag);
    featureSet->Features()->ForceUniqueName(replacement);
    // Only the replacement gets the lookup. If the base had it too, the glyphs would be exchanged
    // everywhere, not just where the conditions hold.
    replacement->Lookups()->AddLookupUnique(lookup, false);

    TOpenTypeFeatureScriptList* scripts = featureSet->Scripts();
    // The base goes under each language as well as the script's default, because a language with
    // its own feature list does not fall back to the default list in OpenType.
    if (scripts->Count() > 0) {
        for (TOpenTypeFeatureScript* script : *scripts) {
            if (TOpenTypeFeatureLanguage* language = script->DefaultLanguage()) {
                language->Features()->Add(base);
            }
            for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
                language->Features()->Add(base);
            }
        }
    } else {
        // A font without scripts gets "DFLT" with the default language, since a feature that no
        // script lists is never applied.
        TOpenTypeFeatureScript* script = scripts->ForceByEnum(ScriptTag("DFLT"));
        script->ForceLanguage(DefaultLanguageTag)->Features()->Add(base);
    }

    TGlyphClassList* classes = featureSet->GlyphClasses();
    for (TXmlNode sub = rule.FirstChild(); sub; sub = sub.NextSibling()) {
        if (!sub.NameIs("sub") || !sub.HasAttribute("name") || !sub.HasAttribute("with")) {
            continue;
        }
        TGlyphContainer* from = nullptr;
        TGlyphContainer* to = nullptr;
        // A substitution needs both glyphs in the container; pairs that name a missing glyph are
        // left out and the rest of the rule goes on.
        if (!fFontContainer->GlyphByName(sub.Attribute("name"), from) ||
            !fFontContainer->GlyphByName(sub.Attribute("with"), to)) {
            continue;
        }
        TGSUBSimpleItem* item = subTable->Items().AddItem();
        item->Input().Add(classes->ForceByGlyph(from));
        item->Output().Add(classes->ForceByGlyph(to));
    }
    // With no pair left there is nothing to exchange, so no variations are made for the rule.
    if (subTable->Items().Count() == 0) {
        return;
    }
    TVariationAxes* axes = fFontContainer->VariationAxes();
    for (TXmlNode set = rule.FirstChild(); set; set = set.NextSibling()) {
        if (!set.NameIs("conditionset")) {
            continue;
        }
        // Each condition set gets its own variation with the same exchange. The conditions in one
        // set must all hold, while the sets are alternatives: any matching one is enough to bring
        // in the replacement.
        TOpenTypeFeatureVariation* variation = featureSet->Variations()->AddVariation();
        variation->Substitutions()->AddSubstitution(base, replacement);
        for (TXmlNode condition = set.FirstChild(); condition; condition = condition.NextSibling()) {
            if (!condition.NameIs("condition") || !condition.HasAttribute("name")) {
                continue;
            }
            const int32_t index = axes->IndexByName(condition.Attribute("name"));
            if (index < 0) {
                continue;
            }
            TVariationAxis* axis = axes->Axes(index);
            // The document's ends are design coordinates; the model keeps user ones.
            const double minimum = condition.HasAttribute("minimum")
                                       ? axis->DesignSpaceToUser(NumberAttribute(condition, "minimum"))
                                       : axis->minValue;
            // A missing end stays open up to the axis's own limit, which is already a user
            // coordinate and must not be converted. With a map from 700 to 140 and an axis maximum
            // of 900, a condition with only minimum 140 covers 700 to 900.
            const double maximum = condition.HasAttribute("maximum")
                                       ? axis->DesignSpaceToUser(NumberAttribute(condition, "maximum"))
                                       : axis->maxValue;
            variation->Conditions()->AddConditionUser(axis, minimum, maximum);
        }
    }
}

// ---- variable fonts

void TDesignSpaceImporter::ProcessVariableFonts(const TXmlNode& variableFonts) {
    for (TXmlNode node = variableFonts.FirstChild(); node; node = node.NextSibling()) {
        if (!node.NameIs("variable-font")) {
            continue;
        }
        // Held by a unique pointer while it is filled, so that a missing name or a bad number,
        // which raises an error, does not leak the font.
        auto font = std::make_unique<TVFVariableFont>();
        font->fName = RequiredAttribute(node, "name");
        if (node.HasAttribute("filename")) {
            font->fFileName = node.Attribute("filename");
        }
        if (const TXmlNode subsets = node.ChildByName("axis-subsets")) {
            for (TXmlNode item = subsets.FirstChild(); item; item = item.NextSibling()) {
                if (!item.NameIs("axis-subset")) {
                    continue;
                }
                TVFSubset* subset = font->AddSubset();
                subset->fName = RequiredAttribute(item, "name");
                // A user value pins the axis to one point, so the range attributes of the same
                // subset are not read.
                if (item.HasAttribute("uservalue")) {
                    subset->SetUserValue(NumberAttribute(item, "uservalue"));
                    continue;
                }
                // Each end and the default are set only when given, so the subset can tell an
                // absent limit from one that equals the axis's own.
                if (item.HasAttribute("userminimum")) {
                    subset->SetUserMinimum(NumberAttribute(item, "userminimum"));
                }
                if (item.HasAttribute("usermaximum")) {
                    subset->SetUserMaximum(NumberAttribute(item, "usermaximum"));
                }
                if (item.HasAttribute("userdefault")) {
                    subset->SetUserDefault(NumberAttribute(item, "userdefault"));
                }
            }
        }
        // Ownership passes to the container's list, and only once the font is complete.
        fFontContainer->VariableFonts()->Add(font.release());
    }
}

// ---- the thread

TDesignSpaceImporterThread::TDesignSpaceImporterThread(TFontContainer* aFontContainer,
                                                       std::u16string aFilename)
    : TProgressThreadEx(u"TDesignSpaceImporterThread"), fFontContainer(aFontContainer),
      fImporter(std::make_unique<TDesignSpaceImporter>(aFontContainer, std::move(aFilename))) {
    // Both callbacks capture this thread object: progress flows from the container to the thread,
    // and abort queries go from the importer to it. They are in place before the import can start.
    fFontContainer->SetOnProgress([this](TObjectEx*, const std::u16string& aActivity, int32_t aPercentage,
                                         bool aForced) { ReportProgress(aActivity, aPercentage, aForced); });
    fImporter->fOnCheckAbort = [this](TObjectEx* aSender, bool& aAbort) { CheckAbort(aSender, aAbort); };
}

// The order matters: the worker uses the importer until it has stopped, and the container's
// progress handler points at this object, so it must be gone before the object is. The container
// has to outlive the thread.
TDesignSpaceImporterThread::~TDesignSpaceImporterThread() {
    StopThread();
    fImporter.reset();
    fFontContainer->SetOnProgress(nullptr);
}

// Import also returns normally after an abort, so reaching the end of this method does not mean
// that the font is complete.
void TDesignSpaceImporterThread::DoWork() {
    fImporter->Import();
}

} // namespace qm
