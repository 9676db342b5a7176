// The readers that map the property-list tree into the font container, one per subject; the driver
// ReadFont runs them in its order.
#include "autobuild/features/feature_builder.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "fontdata/unicode/script_tags.h"
#include "foundation/code_and_number_text.h"
#include "foundation/garbage_collector.h"
#include "geometry/outline_contours.h"
#include "languages/framework/parser_error_handler.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "outline/anchor_classes.h"
#include "outline/composite_member.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "sources/glyphs/glyphs_parser.h"
#include "ui/dialogs/compiler_thread.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qm {

namespace {

// The texts are in lower case because GlyphsLanguageId lowers its argument and then compares for
// equality, so a row with a capital could not match. An id has to be zero or above, since the
// callers take a negative result as an unknown language and drop the name.
constexpr struct {
    std::u16string_view fText;
    int32_t fLanguage;
} kGlyphsLanguages[] = {{u"nld", 0x0413}, {u"eng", 0x0409}, {u"fin", 0x040B}, {u"fra", 0x040C},
                        {u"deu", 0x0407}, {u"heb", 0x040D}, {u"hun", 0x040E}, {u"ara", 0x0C01}};

// The Windows language id of a language text (any case); -1 for one this reader does not know.
int32_t GlyphsLanguageId(std::u16string_view aText) {
    // Lowered once before the loop, so "DEU", "Deu" and "deu" all give 0x0407. The text "dflt" is
    // no row of the table and gives -1, which is why callers test for it before they come here.
    const std::u16string lower = LowerCase(aText);
    for (const auto& row : kGlyphsLanguages) {
        if (lower == row.fText) {
            return row.fLanguage;
        }
    }
    return -1;
}

// The value of the first entry named aName: none when that entry is disabled; entries without a value
// are passed over.
TGlyphsItem* FindCustomParameter(const TGlyphsItem* aList, std::u16string_view aName) {
    // Entries are tried in file order and each test relies on the one before it: name is read
    // after Find has succeeded, and an entry with no name or another name is passed over.
    for (TGlyphsItem* entry : *aList->Children()) {
        TGlyphsItem* name = nullptr;
        if (!entry->Children()->Find(u"name", name) || name->Value() != aName) {
            continue;
        }
        TGlyphsItem* disabled = nullptr;
        // Tested before the value, so a disabled entry ends the search even when it has no value,
        // and a later enabled entry of the same name is not looked at. With a disabled "panose"
        // followed by an enabled one, the result is none.
        if (entry->Children()->Find(u"disabled", disabled) && disabled->ValueAsBoolean()) {
            return nullptr;
        }
        TGlyphsItem* value = nullptr;
        if (entry->Children()->Find(u"value", value)) {
            return value;
        }
    }
    return nullptr;
}

// Two names for one setting, with aFirst taking precedence. The second name is tried when the
// first gives no value, and that includes a first entry that is present but disabled.
TGlyphsItem* FindFirstParameter(const TGlyphsItem* aList, std::u16string_view aFirst,
                                std::u16string_view aSecond) {
    if (TGlyphsItem* value = FindCustomParameter(aList, aFirst)) {
        return value;
    }
    return FindCustomParameter(aList, aSecond);
}

// The list holds bit numbers from 0 to 127, spread over four words of 32 bits. Bit 37 falls in
// masks[1] (37 / 32 = 1) at place 5 (37 % 32 = 5). Numbers outside the range are dropped,
// duplicates change nothing, and the four fields are overwritten together, so an empty list sets
// them to 0.
void ReadUnicodeRanges(const TGlyphsItem* aValue, TGlobalMetrics* aMetrics) {
    uint32_t masks[4] = {0, 0, 0, 0};
    for (const TGlyphsItem* child : *aValue->Children()) {
        const int32_t bit = child->ValueAsInteger();
        if (bit >= 0 && bit < 128) {
            masks[bit / 32] |= 1u << (bit % 32);
        }
    }
    aMetrics->fUnicodeRange1 = masks[0];
    aMetrics->fUnicodeRange2 = masks[1];
    aMetrics->fUnicodeRange3 = masks[2];
    aMetrics->fUnicodeRange4 = masks[3];
}

// An element is either "bit N", which names the bit itself, or a code page number that
// LookupCodePageRecord turns into a bit. Both kinds meet in the same range test, which drops a
// negative lookup result as well as anything from 64 up. Both fields are replaced as a whole.
void ReadCodePageRanges(const TGlyphsItem* aValue, TGlobalMetrics* aMetrics) {
    uint32_t masks[2] = {0, 0};
    for (const TGlyphsItem* child : *aValue->Children()) {
        const std::u16string& text = child->Value();
        int32_t bit = -1;
        if (text.starts_with(u"bit ")) {
            // A temporary item lets the digits after "bit " go through the same integer reading as
            // other values. It takes over the child's file name and position so that a message
            // about the number can point at the element in the source. "bit 17" becomes "17" and
            // sets place 17 of masks[0].
            TGlyphsItem number(nullptr);
            number.SetValue(text.substr(4));
            number.SetFileName(child->FileName());
            number.SetPosition(child->Line(), child->Col());
            bit = number.ValueAsInteger();
        } else {
            bit = LookupCodePageRecord(child->ValueAsInteger());
        }
        if (bit >= 0 && bit < 64) {
            masks[bit / 32] |= 1u << (bit % 32);
        }
    }
    aMetrics->fCodePageRange1 = masks[0];
    aMetrics->fCodePageRange2 = masks[1];
}

// The file's palettes replace those already in the list, and an empty palette still takes its
// place, so the order and count of the file are kept. This has to run before the layers are read,
// because ReadLayer checks a colour layer's entry index against these palettes and drops the layer
// when the index is not valid.
void ReadColorPalettes(const TGlyphsItem* aValue, TPalettesList* aPalettes) {
    aPalettes->Clear();
    for (const TGlyphsItem* palette : *aValue->Children()) {
        auto entry = std::make_unique<TFontPalette>();
        for (const TGlyphsItem* color : *palette->Children()) {
            entry->AddColor(color->ValueAsColor());
        }
        aPalettes->Add(std::move(entry));
    }
}

// Brings a descent to the sign the metrics use, zero or below, whichever way the file writes it:
// 250 becomes -250, while -250 and 0 stay as they are.
int32_t NegativeAbs(int32_t aValue) {
    return aValue > 0 ? -aValue : aValue;
}

// The names are cleared only once a value is known to exist, so an entry without one leaves
// earlier names in place. With a value, language-specific names go too and the default name alone
// remains.
void ReadSingleValue(const TGlyphsItem* aItem, TSingleNameList& aNames) {
    TGlyphsItem* value = nullptr;
    if (aItem->Children()->Find(u"value", value)) {
        aNames.Clear();
        aNames.SetDefaultName(value->Value());
    }
}

// Takes the per-language list under "values", or falls back to a single "value" when there is no
// such list. The clearing comes before the entries are looked at, so a list in which no language
// is known leaves the names empty rather than as they were.
void ReadLocalizedValues(const TGlyphsItem* aItem, TSingleNameList& aNames) {
    TGlyphsItem* values = nullptr;
    if (!aItem->Children()->Find(u"values", values)) {
        ReadSingleValue(aItem, aNames);
        return;
    }
    aNames.Clear();
    for (const TGlyphsItem* entry : *values->Children()) {
        const std::u16string language = entry->Children()->ValueAsText(u"language");
        const std::u16string value = entry->Children()->ValueAsText(u"value");
        if (language == u"dflt") {
            // "dflt" fills the default name, the one MergeInstanceFamily later compares. Other
            // languages are added under their Windows id, and an entry whose language is not in
            // the table is passed over without a message.
            aNames.SetDefaultName(value);
        } else if (const int32_t id = GlyphsLanguageId(language); id >= 0) {
            aNames.AddName(id, value);
        }
    }
}

// The value of a version-2 location key by axis position; ital masters take their italic angle.
float AxisPositionValue(const TGlyphsItems& aItems, int32_t aPosition, bool aMaster, bool aItalic) {
    static constexpr std::u16string_view kMasterKeys[] = {u"weightValue",  u"widthValue",   u"customValue",
                                                          u"customValue1", u"customValue2", u"customValue3"};
    static constexpr std::u16string_view kInstanceKeys[] = {u"interpolationWeight",  u"interpolationWidth",
                                                            u"interpolationCustom",  u"interpolationCustom1",
                                                            u"interpolationCustom2", u"interpolationCustom3"};
    // The key tables have six places each, so an axis from the seventh on has no key here and gets
    // 0. This test must stay ahead of the table access below.
    if (aPosition >= 6) {
        return 0.0f;
    }
    const std::u16string_view key = aMaster ? kMasterKeys[aPosition] : kInstanceKeys[aPosition];
    // A key missing from the file means 100 for the first two positions and 0 for the other four.
    const double byDefault = aPosition < 2 ? 100.0 : 0.0;
    TGlyphsItem* item = nullptr;
    // On the italic axis of a master the key of the position counts from position 2 on, and only
    // when it is written; at positions 0 and 1 the italic angle is used without looking at the
    // key. At position 2 with customValue = 5 the result is 5; without that key and with
    // italicAngle = 12 it is 12; with neither it is 0.
    if (aItalic && !(aPosition >= 2 && aItems.Find(key, item))) {
        if (aItems.Find(u"italicAngle", item)) {
            return static_cast<float>(item->ValueAsFloat());
        }
        return 0.0f;
    }
    if (aItems.Find(key, item)) {
        return static_cast<float>(item->ValueAsFloat());
    }
    return static_cast<float>(byDefault);
}

} // namespace

// Yields one coordinate per axis in axis order, so that index i of the result belongs to axis i,
// which ReadMasterAxisLocations and ForceBracketSubstitutions count on. The axes must therefore be
// complete before a master or instance is read. In a version-2 file the position of the axis
// chooses the key; otherwise the "axesValues" list is read against the axes.
void TGlyphsParser::ReadLocation(const TGlyphsItem* aItem, bool aMaster, TVarCoordinates& aCoordinates) {
    const TVariationAxes& axes = *fFontContainer->VariationAxes();
    if (fFormatVersion != 2) {
        aItem->Children()->ValueAsCoordinates(u"axesValues", axes, aCoordinates);
        return;
    }
    aCoordinates.Clear();
    const TTag ital = TTag::FromBytes("ital");
    for (int32_t i = 0; i < axes.Count(); ++i) {
        // Only masters get the italic angle treatment. An instance reads its ital axis from the
        // key of its position like other axes.
        const bool italic = aMaster && axes.Axes(i)->AxisTag == ital;
        aCoordinates.Add(AxisPositionValue(*aItem->Children(), i, aMaster, italic));
    }
}

// The axes are added in file order, and that order matters beyond this method: locations, bracket
// rules and master coordinates refer to an axis by its index. An axis without a "hidden" key
// counts as visible.
void TGlyphsParser::ReadAxes(TGlyphsItem* aItem) {
    for (const TGlyphsItem* element : *aItem->Children()) {
        TVariationAxis* axis = fFontContainer->AddVariationAxis(-1, false);
        axis->axisHidden = element->Children()->ValueAsTextDef(u"hidden", u"0") == u"1";
        axis->Names.SetDefaultName(element->Children()->ValueAsText(u"name"));
        axis->AxisTag = element->Children()->ValueAsTag(u"tag");
    }
}

// The same job as ReadAxes for axes given as the "Axes" custom parameter. The keys are spelled
// "Name" and "Tag" with a capital here, and no hidden flag is read.
void TGlyphsParser::ReadAxesParameter(const TGlyphsItem* aValue) {
    for (const TGlyphsItem* element : *aValue->Children()) {
        TVariationAxis* axis = fFontContainer->AddVariationAxis(-1, false);
        axis->Names.SetDefaultName(element->Children()->ValueAsText(u"Name"));
        axis->AxisTag = element->Children()->ValueAsTag(u"Tag");
    }
}

// The flag is raised before the entries are looked at, so the mere presence of "Axis Mappings"
// stops ReadMasters from deriving maps out of "Axis Location", even if no entry matches an axis.
// It follows that this has to run before ReadMasters.
void TGlyphsParser::ReadAxisMappings(const TGlyphsItem* aValue) {
    fIgnoreAxisLocations = true;
    for (const TGlyphsItem* child : *aValue->Children()) {
        TVariationAxis* axis = nullptr;
        if (!fFontContainer->VariationAxes()->FindUsedByTag(child->KeyAsTag(), axis)) {
            continue;
        }
        // The outer key is an axis tag; within it the key of a pair is the user value and its
        // value the design coordinate, the same argument order ReadMasterAxisLocations passes to
        // AddMap. Pairs are added as written and put in order at the end of ReadMasters.
        for (const TGlyphsItem* pair : *child->Children()) {
            axis->AddMap(pair->KeyAsFloat(), pair->ValueAsFloat());
        }
    }
}

// Part of the parameters goes straight into the global metrics, the rest into fields of the parser
// that ReadMaster copies into a master as its starting values. So this must run after
// InitMetricDefaults, which would overwrite those fields, and before ReadMasters. "Axes" is
// handled ahead of "Axis Mappings" because the mappings look up their axes by tag.
void TGlyphsParser::ReadFontCustomParameters(TGlyphsItem* aItem) {
    TGlobalMetrics* metrics = fFontContainer->GlobalMetrics();
    TGlyphsItem* value = nullptr;
    if ((value = FindCustomParameter(aItem, u"Axes"))) {
        ReadAxesParameter(value);
    }
    if ((value = FindCustomParameter(aItem, u"Axis Mappings"))) {
        ReadAxisMappings(value);
    }
    if ((value = FindCustomParameter(aItem, u"Use Typo Metrics"))) {
        metrics->fUseTypoMetrics = value->ValueAsBoolean();
    }
    if ((value = FindCustomParameter(aItem, u"Feature for Feature Variations"))) {
        // The text is turned into a local tag first, so a value that names no feature leaves
        // fFeatureEnum as it was.
        uint32_t tag = 0;
        if (StringToFeatureTag(value->Value(), tag)) {
            fFeatureEnum = tag;
        }
    }
    // Kept as text for now: it is the id of a master, and ReadMasters resolves it once the masters
    // exist.
    if ((value = FindCustomParameter(aItem, u"Variable Font Origin"))) {
        fVariableFontOrigin = value->Value();
    }
    if ((value = FindCustomParameter(aItem, u"openTypeOS2Type"))) {
        metrics->fFontEmbedding = static_cast<int32_t>(value->ValueAsBits());
    }
    // Read after "openTypeOS2Type" into the same field, so "fsType" wins when a file has both.
    if ((value = FindCustomParameter(aItem, u"fsType"))) {
        metrics->fFontEmbedding = static_cast<int32_t>(value->ValueAsBits());
    }
    if ((value = FindCustomParameter(aItem, u"panose"))) {
        fPanose = value->AsPanose();
    }
    if ((value = FindCustomParameter(aItem, u"unicodeRanges"))) {
        ReadUnicodeRanges(value, metrics);
    }
    if ((value = FindFirstParameter(aItem, u"codePageRanges", u"openTypeOS2CodePageRanges"))) {
        ReadCodePageRanges(value, metrics);
    }
    if ((value = FindCustomParameter(aItem, u"Color Palettes"))) {
        ReadColorPalettes(value, fFontContainer->Palettes());
    }
    if ((value = FindFirstParameter(aItem, u"openTypeNameLicense", u"license"))) {
        metrics->NameLicense().SetDefaultName(value->Value());
    }
    if ((value = FindFirstParameter(aItem, u"openTypeNameLicenseURL", u"licenseURL"))) {
        metrics->NameLicenseURL().SetDefaultName(value->Value());
    }
    if ((value = FindCustomParameter(aItem, u"trademark"))) {
        metrics->NameTrademark().SetDefaultName(value->Value());
    }
    if ((value = FindCustomParameter(aItem, u"description"))) {
        metrics->NameDescription().SetDefaultName(value->Value());
    }
    if ((value = FindCustomParameter(aItem, u"sampleText"))) {
        metrics->NameSample().SetDefaultName(value->Value());
    }
    if ((value = FindFirstParameter(aItem, u"openTypeOS2VendorID", u"vendorID"))) {
        metrics->fVendID = value->ValueAsTag();
    }
    if ((value = FindCustomParameter(aItem, u"note"))) {
        fNote = value->Value();
    }
    // Ties parameter names to fields of the parser. A parameter that is absent or disabled leaves
    // the value of InitMetricDefaults in place.
    const struct {
        std::u16string_view fName;
        int32_t* fTarget;
    } integers[] = {{u"underlinePosition", &fUnderlinePosition},
                    {u"underlineThickness", &fUnderlineThickness},
                    {u"openTypeOS2StrikeoutPosition", &fStrikeoutPosition},
                    {u"openTypeOS2StrikeoutSize", &fStrikeoutSize},
                    {u"typoAscender", &fTypoAscender},
                    {u"typoDescender", &fTypoDescender},
                    {u"typoLineGap", &fTypoLineGap},
                    {u"winAscent", &fWinAscent},
                    {u"winDescent", &fWinDescent},
                    {u"hheaAscender", &fHheaAscender},
                    {u"hheaDescender", &fHheaDescender},
                    {u"hheaLineGap", &fHheaLineGap}};
    for (const auto& row : integers) {
        if ((value = FindCustomParameter(aItem, row.fName))) {
            *row.fTarget = value->ValueAsInteger();
        }
    }
    // Done after the table for the one field with a fixed sign: a file may write the descent as
    // 250 or -250, and both end as -250. A descent left at its default of 0 is unaffected.
    fWinDescent = NegativeAbs(fWinDescent);
}

// Keys in the plural carry a list of names by language, while the others hold one value; unknown
// keys are ignored. Several of these lists are also filled by ReadFontCustomParameters, and as a
// property clears its list before setting it, the order of the two calls decides which one
// prevails. The family name read here is what MergeInstanceFamily compares with, so it must be in
// place before the instances.
void TGlyphsParser::ReadFontProperties(TGlyphsItem* aItem) {
    TGlobalMetrics* metrics = fFontContainer->GlobalMetrics();
    for (const TGlyphsItem* element : *aItem->Children()) {
        const std::u16string key = element->Children()->ValueAsText(u"key");
        if (key == u"vendorID") {
            metrics->fVendID = element->Children()->ValueAsTag(u"value");
        } else if (key == u"familyNames") {
            ReadLocalizedValues(element, metrics->FontName());
        } else if (key == u"copyrights") {
            ReadLocalizedValues(element, metrics->NameCopyright());
        } else if (key == u"designers") {
            ReadLocalizedValues(element, metrics->NameDesigner());
        } else if (key == u"designerURL") {
            ReadSingleValue(element, metrics->NameDesignerURL());
        } else if (key == u"manufacturers") {
            ReadLocalizedValues(element, metrics->NameVendor());
        } else if (key == u"manufacturerURL") {
            ReadSingleValue(element, metrics->NameVendorURL());
        } else if (key == u"licenses") {
            ReadLocalizedValues(element, metrics->NameLicense());
        } else if (key == u"licenseURL") {
            ReadSingleValue(element, metrics->NameLicenseURL());
        } else if (key == u"trademarks") {
            ReadLocalizedValues(element, metrics->NameTrademark());
        } else if (key == u"descriptions") {
            ReadLocalizedValues(element, metrics->NameDescription());
        } else if (key == u"sampleTexts") {
            ReadLocalizedValues(element, metrics->NameSample());
        }
    }
}

void TGlyphsParser::ReadMasters(TGlyphsItem* aItem) {
    // One slot per master in file order, null where a master has no "Axis Location". The slots are
    // kept even when null because ReadMasterAxisLocations uses the slot number as the master's
    // index.
    std::vector<TGlyphsItem*> axisLocations;
    for (TGlyphsItem* element : *aItem->Children()) {
        axisLocations.push_back(ReadMaster(element));
    }
    TFontMasters* masters = fFontContainer->FontMasters();
    // Without masters there is no default to choose, and Items(0) below would have nothing to
    // return.
    if (masters->Count() == 0) {
        return;
    }
    // "Axis Location" on every master maps the axes as "Axis Mappings" would, unless that is given.
    if (!fIgnoreAxisLocations &&
        std::all_of(axisLocations.begin(), axisLocations.end(), [](TGlyphsItem* aValue) { return aValue; })) {
        ReadMasterAxisLocations(axisLocations);
    }
    // Comes before the lookup by id just below. ReadLayer and ReadKerning also find their masters
    // by id later on.
    masters->RebuildIds();
    TFontMaster* origin = nullptr;
    // An origin that is not given, or that names no master of the font, falls back to the first
    // master, so a default is set in either case. The font's note goes to that master alone.
    if (fVariableFontOrigin.empty() || !masters->FindByID(fVariableFontOrigin, origin)) {
        origin = masters->Items(0);
    }
    masters->SetDefaultMaster(origin);
    origin->SetSelected(true);
    origin->SetNote(fNote);
    fFontContainer->LayerInstance()->SetLayer(origin);
    TVariationAxes* axes = fFontContainer->VariationAxes();
    // Runs after both possible sources of maps, "Axis Mappings" and the masters' locations, have
    // added their pairs. Those arrive in file or master order, for example 700 before 400, so code
    // that adds pairs must do so before this loop.
    for (int32_t i = 0; i < axes->Count(); ++i) {
        axes->Axes(i)->AxisValueMaps.FixOrder();
    }
}

// Each master supplies one point of an axis map: its user value from "Axis Location" and its own
// design coordinate. A master with Weight 400 at design 80 and one with 700 at 150 give the pairs
// 400 to 80 and 700 to 150. The caller guarantees that no entry of aLocations is null.
void TGlyphsParser::ReadMasterAxisLocations(const std::vector<TGlyphsItem*>& aLocations) {
    TFontMasters* masters = fFontContainer->FontMasters();
    TVariationAxes* axes = fFontContainer->VariationAxes();
    for (size_t m = 0; m < aLocations.size(); ++m) {
        const TFontMaster* master = masters->Items(static_cast<int32_t>(m));
        for (const TGlyphsItem* entry : *aLocations[m]->Children()) {
            TGlyphsItem* name = nullptr;
            TGlyphsItem* location = nullptr;
            if (!entry->Children()->Find(u"Axis", name) || !entry->Children()->Find(u"Location", location)) {
                continue;
            }
            // The axis is found by its name, not its tag, and the index found also picks the
            // master's coordinate. Names that match no axis, and indexes the master has no
            // coordinate for, are skipped.
            const int32_t index = axes->IndexByName(name->Value());
            if (index < 0 || index >= master->Coordinates()->Count()) {
                continue;
            }
            TVariationAxis* axis = axes->Axes(index);
            const double user = location->ValueAsFloat();
            const double design = master->Coordinates()->Items(index);
            bool known = false;
            // Masters that share a user value must not add it twice: Bold and Bold Condensed both
            // give Weight 700, and the pair of the first one stays. Since the values are real
            // numbers, they count as equal within a small tolerance.
            for (int32_t p = 0; p < axis->AxisValueMaps.Count(); ++p) {
                known = known || std::abs(axis->AxisValueMaps.Items(p).fromCoordinate - user) < 1e-7;
            }
            if (!known) {
                axis->AddMap(user, design);
            }
        }
    }
}

// A master's metrics are built in layers, and the later layer wins: the font-wide fields, then
// "metricValues", then the master's own keys such as "ascender", then its custom parameters. With
// a font-wide hheaAscender of 800, a master's ascender = 750 sets the typo, win and hhea ascenders
// to 750, and its parameter typoAscender = 720 then changes the typo value alone. Moving a block
// changes which source prevails.
TGlyphsItem* TGlyphsParser::ReadMaster(TGlyphsItem* aItem) {
    TFontMaster* master = fFontContainer->FontMasters()->AddMaster();
    TVariationMetrics* metrics = master->Metrics();
    TMetricsExtended* extended = master->MetricsEx();
    extended->fAscender = fHheaAscender;
    extended->fDescender = fHheaDescender;
    extended->fLineGap = fHheaLineGap;
    metrics->f_hasc = fTypoAscender;
    metrics->f_hdsc = fTypoDescender;
    metrics->f_hlgp = fTypoLineGap;
    metrics->f_hcla = fWinAscent;
    metrics->f_hcld = fWinDescent;
    metrics->f_cpht = fCapHeight;
    metrics->f_xhgt = fxHeight;
    metrics->f_sbxs = fSubscriptXSize;
    metrics->f_sbys = fSubscriptYSize;
    metrics->f_sbxo = fSubscriptXOffset;
    metrics->f_sbyo = fSubscriptYOffset;
    metrics->f_spxs = fSuperscriptXSize;
    metrics->f_spys = fSuperscriptYSize;
    metrics->f_spxo = fSuperscriptXOffset;
    metrics->f_spyo = fSuperscriptYOffset;
    metrics->f_strs = fStrikeoutSize;
    metrics->f_stro = fStrikeoutPosition;
    metrics->f_unds = fUnderlineThickness;
    metrics->f_undo = fUnderlinePosition;

    const TGlyphsItems& items = *aItem->Children();
    TVarCoordinates coordinates;
    // The coordinates are set here because ReadMasterAxisLocations reads them back from the master
    // after the whole list has been processed.
    ReadLocation(aItem, true, coordinates);
    master->SetCoordinates(coordinates);

    TGlyphsItem* item = nullptr;
    if (items.Find(u"metricValues", item)) {
        ReadMasterMetricValues(item, master);
    }
    master->SetID(items.ValueAsText(u"id"));
    std::u16string name;
    if (items.Find(u"name", item)) {
        name = item->Value();
    } else {
        // Without a "name" the parts are joined: weight = Bold and width = Condensed give " Bold
        // Condensed", and trimming removes the leading blank. If no part is present, the name
        // stays empty and SetName is not called.
        for (std::u16string_view key : {u"weight", u"width", u"custom"}) {
            if (items.Find(key, item)) {
                name += u" " + item->Value();
            }
        }
        name = Trim(name);
    }
    if (!name.empty()) {
        master->SetName(name);
    }
    // One ascender of the file serves three metrics: typo, win and hhea. A file that wants them to
    // differ says so in the master's custom parameters, which are read further down for that
    // reason.
    if (items.Find(u"ascender", item)) {
        metrics->f_hasc = item->ValueAsInteger();
        metrics->f_hcla = metrics->f_hasc;
        extended->fAscender = metrics->f_hasc;
    }
    if (items.Find(u"descender", item)) {
        metrics->f_hdsc = item->ValueAsInteger();
        metrics->f_hcld = metrics->f_hdsc;
        extended->fDescender = metrics->f_hdsc;
    }
    if (items.Find(u"capHeight", item)) {
        metrics->f_cpht = item->ValueAsInteger();
    }
    if (items.Find(u"xHeight", item)) {
        metrics->f_xhgt = item->ValueAsInteger();
    }
    TGlyphsItem* axisLocation = nullptr;
    // Last of the layers, so that a parameter overrides the general ascender and descender. The
    // "Axis Location" value is handed back rather than applied, since it may be used only if every
    // master has one.
    if (items.Find(u"customParameters", item)) {
        ReadMasterCustomParameters(item, master);
        axisLocation = FindCustomParameter(item, u"Axis Location");
    }
    return axisLocation;
}

// The font's "metrics" list says what kind each position is, and the master's list gives the
// numbers by the same position. With the kinds ascender, x-height, descender and the master values
// ({pos = 800;}, {}), the ascender is 800, the x-height 0 because pos is missing, and the
// descender 0 because the list ends early. A font without "metrics" leaves the master's values
// alone.
void TGlyphsParser::ReadMasterMetricValues(const TGlyphsItem* aItem, TFontMaster* aMaster) {
    TGlyphsItem* fontMetrics = nullptr;
    if (!fRoot->Children()->Find(u"metrics", fontMetrics)) {
        return;
    }
    TVariationMetrics* metrics = aMaster->Metrics();
    TMetricsExtended* extended = aMaster->MetricsEx();
    // Glyphs leaves zero values out: a value without pos is 0, and the values after the last one written
    // (a list shorter than the font's metrics) are 0 too.
    TGlyphsItem zero(nullptr);
    zero.SetValue(u"0");
    for (int32_t i = 0; i < fontMetrics->Children()->Count(); ++i) {
        TGlyphsItem* type = nullptr;
        if (!fontMetrics->Children()->Items(i)->Children()->Find(u"type", type)) {
            continue;
        }
        TGlyphsItem* pos = &zero;
        if (i < aItem->Children()->Count()) {
            aItem->Children()->Items(i)->Children()->Find(u"pos", pos);
            // Covers a lookup that sets its result to null when the key is missing, so pos points
            // at an item in the branches below whatever Find does with it.
            if (pos == nullptr) {
                pos = &zero;
            }
        }
        // Kinds not named here are ignored. Ascender and descender spread to the win and hhea
        // values just as the keys in ReadMaster do.
        const std::u16string& kind = type->Value();
        if (kind == u"ascender") {
            metrics->f_hasc = pos->ValueAsInteger();
            metrics->f_hcla = metrics->f_hasc;
            extended->fAscender = metrics->f_hasc;
        } else if (kind == u"cap height") {
            metrics->f_cpht = pos->ValueAsInteger();
        } else if (kind == u"x-height") {
            metrics->f_xhgt = pos->ValueAsInteger();
        } else if (kind == u"descender") {
            metrics->f_hdsc = pos->ValueAsInteger();
            metrics->f_hcld = metrics->f_hdsc;
            extended->fDescender = metrics->f_hdsc;
        } else if (kind == u"italic angle") {
            // The sign is turned: an angle of 12 in the file is stored as -12.
            extended->fItalicAngle = -pos->ValueAsFloat();
        }
    }
}

// The targets point into the master's own metrics, so a parameter overrides what ReadMaster has
// set so far and an absent one keeps it. Because of that, this must stay the last step that writes
// these metrics.
void TGlyphsParser::ReadMasterCustomParameters(const TGlyphsItem* aItem, TFontMaster* aMaster) {
    TVariationMetrics* metrics = aMaster->Metrics();
    TMetricsExtended* extended = aMaster->MetricsEx();
    const struct {
        std::u16string_view fName;
        int32_t* fTarget;
    } integers[] = {{u"underlineThickness", &metrics->f_unds},
                    {u"underlinePosition", &metrics->f_undo},
                    {u"openTypeOS2StrikeoutPosition", &metrics->f_stro},
                    {u"openTypeOS2StrikeoutSize", &metrics->f_strs},
                    {u"typoAscender", &metrics->f_hasc},
                    {u"typoDescender", &metrics->f_hdsc},
                    {u"typoLineGap", &metrics->f_hlgp},
                    {u"winAscent", &metrics->f_hcla},
                    {u"winDescent", &metrics->f_hcld},
                    {u"hheaAscender", &extended->fAscender},
                    {u"hheaDescender", &extended->fDescender},
                    {u"hheaLineGap", &extended->fLineGap}};
    for (const auto& row : integers) {
        if (TGlyphsItem* value = FindCustomParameter(aItem, row.fName)) {
            *row.fTarget = value->ValueAsInteger();
            // Recognised by its target address, as it is the one value here with a fixed sign.
            // Doing this inside the match leaves a descent that came from elsewhere untouched when
            // the master has no "winDescent".
            if (row.fTarget == &metrics->f_hcld) {
                metrics->f_hcld = NegativeAbs(metrics->f_hcld);
            }
        }
    }
}

void TGlyphsParser::ReadInstances(TGlyphsItem* aItem) {
    for (TGlyphsItem* element : *aItem->Children()) {
        ReadInstance(element);
    }
}

void TGlyphsParser::ReadInstance(TGlyphsItem* aItem) {
    const TGlyphsItems& items = *aItem->Children();
    TGlyphsItem* item = nullptr;
    // Such an entry describes a variable font rather than a named place in the design space, so no
    // instance is added for it.
    if (items.Find(u"type", item) && item->Value() == u"variable") {
        return;
    }
    TVarInstance* instance = fFontContainer->VarInstances()->AddInstance();
    instance->fPanose = fPanose;
    // An instance without the "exports" key is included. The test on Find must come first, as item
    // is meaningful only after a successful lookup.
    instance->fInclude = !items.Find(u"exports", item) || item->ValueAsBoolean();
    ReadLocation(aItem, false, instance->fCoordinates);
    // Set ahead of the properties, because a "familyNames" property may lead MergeInstanceFamily
    // to put words in front of this style name.
    instance->fStyleName.SetDefaultName(items.ValueAsText(u"name"));
    if (items.Find(u"customParameters", item)) {
        // The custom parameter accepts a number only, and other text leaves the weight class as it
        // is. The instance's own "weightClass" key, read further down, replaces it.
        if (TGlyphsItem* value = FindCustomParameter(item, u"weightClass")) {
            int32_t weight = 0;
            if (value->TryValueAsInteger(weight)) {
                instance->fWeightClass = weight;
            }
        }
        if (TGlyphsItem* value = FindCustomParameter(item, u"panose")) {
            instance->fPanose = value->AsPanose();
        }
        if (TGlyphsItem* value = FindCustomParameter(item, u"familyName")) {
            instance->fNameTypographicFamily.SetDefaultName(value->Value());
        }
    }
    if (items.Find(u"properties", item)) {
        for (const TGlyphsItem* element : *item->Children()) {
            ReadInstanceProperty(element, instance);
        }
    }
    if (items.Find(u"weightClass", item)) {
        int32_t weight = 0;
        // The value may be a number or a name: "600" is taken directly, while a text such as
        // "Bold" fails the integer attempt and goes through the name table.
        instance->fWeightClass =
            item->TryValueAsInteger(weight) ? weight : WeightNameToWeightClass(item->Value());
    }
    if (items.Find(u"widthClass", item)) {
        int32_t width = 0;
        // A width name takes two steps, from the name to a percentage and from that to the class,
        // whereas a number is used as the class itself.
        instance->fWidthClass =
            item->TryValueAsInteger(width)
                ? width
                : WidthPercentToWidthClass(static_cast<float>(WidthNameToPercent(item->Value())));
    }
}

void TGlyphsParser::ReadInstanceProperty(const TGlyphsItem* aItem, TVarInstance* aInstance) {
    const std::u16string key = aItem->Children()->ValueAsText(u"key");
    if (key == u"familyNames") {
        // The family names are replaced first and then compared with the font's family, so the
        // merge sees the property's value and not one left by the "familyName" parameter.
        ReadLocalizedValues(aItem, aInstance->fNameTypographicFamily);
        MergeInstanceFamily(aInstance);
    } else if (key == u"postscriptFullName") {
        ReadSingleValue(aItem, aInstance->fNamePostScript);
    } else if (key == u"postscriptFontName") {
        ReadSingleValue(aItem, aInstance->fNamePostScriptCIDFindfontName);
    } else if (key == u"WWSFamilyName") {
        ReadSingleValue(aItem, aInstance->fNameWWSFamily);
    } else if (key == u"WWSSubfamilyName") {
        ReadSingleValue(aItem, aInstance->fNameWWSSubfamily);
    } else if (key == u"versionString") {
        ReadSingleValue(aItem, aInstance->fNameVersion);
    }
}

// With the font family "Foo", an instance family "Foo Display" and the style "Bold", the rest is
// "Display"; the style becomes "Display Bold" and the instance's family is emptied. The font's
// family and the instance's style name must both be known by now.
void TGlyphsParser::MergeInstanceFamily(TVarInstance* aInstance) {
    TSingleNameList& family = aInstance->fNameTypographicFamily;
    // A family with names in particular languages is left whole, since only the default names are
    // compared and shortened here.
    if (family.NonDefaultCount() > 0) {
        return;
    }
    const std::u16string fontFamily = fFontContainer->GlobalMetrics()->FontName().DefaultName();
    const std::u16string name = family.DefaultName();
    if (!name.starts_with(fontFamily)) {
        return;
    }
    const std::u16string rest = Trim(std::u16string_view(name).substr(fontFamily.size()));
    // The instance family equals the font's, apart from blanks at the end. Nothing is moved, and
    // the family name stays on the instance.
    if (rest.empty()) {
        return;
    }
    aInstance->fStyleName.SetDefaultName(rest + u" " + aInstance->fStyleName.DefaultName());
    family.Clear();
}

// A default name already present is kept. Otherwise the choice rests on the default of the ital
// axis: a value other than 0 gives "Italic", while 0 or no such axis gives "Regular". The axis
// defaults must therefore be settled before this is called.
void TGlyphsParser::ReadElidedFallbackName() {
    TSingleNameList& names = fFontContainer->StyleAttributes()->ElidedFallbackNames;
    if (names.ContainsDefault()) {
        return;
    }
    const TVariationAxis* ital = fFontContainer->VariationAxes()->FindByTag(TTag::FromBytes("ital"));
    const bool italic = ital != nullptr && std::abs(ital->defaultValue) > 1e-7;
    names.SetDefaultName(italic ? u"Italic" : u"Regular");
}

// Values for a file that does not state its own, as fractions of the em. For 1000 units the cap
// height is 700, the x-height 500, the subscript 700 by 650 lowered by an offset of 150, the
// superscript offset 450, the strikeout 50 thick at 250 and the underline 25 thick at -50. It sets
// these fields regardless of their content, so it has to come before the custom parameters.
void TGlyphsParser::InitMetricDefaults(int32_t aUnitsPerEm) {
    const double u = aUnitsPerEm;
    fCapHeight = RoundToInt(0.7 * u);
    fxHeight = RoundToInt(0.5 * u);
    fSubscriptXSize = RoundToInt(0.7 * u);
    fSuperscriptXSize = fSubscriptXSize;
    fSubscriptYSize = RoundToInt(0.65 * u);
    fSuperscriptYSize = fSubscriptYSize;
    fSubscriptXOffset = 0;
    fSuperscriptXOffset = 0;
    fSubscriptYOffset = RoundToInt(0.15 * u);
    fSuperscriptYOffset = RoundToInt(0.45 * u);
    fStrikeoutSize = RoundToInt(0.05 * u);
    fStrikeoutPosition = RoundToInt(0.25 * u);
    fUnderlineThickness = RoundToInt(0.025 * u);
    fUnderlinePosition = -RoundToInt(0.05 * u);
    // The vertical extents have no fraction to start from and begin at 0; the font's or the
    // master's own values replace them.
    fHheaAscender = 0;
    fHheaDescender = 0;
    fHheaLineGap = 0;
    fTypoAscender = 0;
    fTypoDescender = 0;
    fTypoLineGap = 0;
    fWinAscent = 0;
    fWinDescent = 0;
}

namespace {

// Element aIndex of a list item, or the list index error naming the item's place.
const TGlyphsItem* ElementAt(const TGlyphsItem* aItem, int32_t aIndex) {
    // Raising here lets callers chain a read onto the result without a null test. A node written
    // as (10, 20) fails with index 2 when its type is asked for.
    if (aIndex < 0 || aIndex >= aItem->Children()->Count()) {
        throw EListError(
            Format(u"List index out of bounds (%d) in %s at %s", {aIndex, aItem->Path(), aItem->Location()}));
    }
    return aItem->Children()->Items(aIndex);
}

// A real of a text part, read with a period as decimal separator; the conversion error names the item.
double PartAsFloat(const TGlyphsItem* aItem, std::u16string_view aPart) {
    // Trimming allows for a blank after a comma, as in "{10, 20}", where the second part is " 20".
    // The message quotes the part as it was written, untrimmed.
    double value = 0;
    if (!TryStrToFloatInvariant(Trim(aPart), value)) {
        throw EConvertError(Format(u"'%s' is not a valid floating point value in %s at %s",
                                   {std::u16string(aPart), aItem->Path(), aItem->Location()}));
    }
    return value;
}

// The comma-separated numbers of a "{...}" value; too few raise the list index error.
std::vector<double> CurledNumbers(const TGlyphsItem* aItem, size_t aCount) {
    // Numbers beyond aCount are ignored. The index in the error is that of the first missing
    // number: "{10}" with two expected has one part and reports index 1.
    const std::vector<std::u16string> parts = SplitString(aItem->ValueUncurled(), u',');
    if (parts.size() < aCount) {
        throw EListError(Format(u"List index out of bounds (%d) in %s at %s",
                                {static_cast<int32_t>(parts.size()), aItem->Path(), aItem->Location()}));
    }
    std::vector<double> numbers;
    for (size_t i = 0; i < aCount; ++i) {
        numbers.push_back(PartAsFloat(aItem, parts[i]));
    }
    return numbers;
}

// A path is added with a single curve kind, so a node list with both kinds cannot be stored.
// Because this does not return, case 3 of KindOfMarks needs no break and cannot run on into the
// default.
[[noreturn]] void RaiseMixedCurves(const TGlyphsItem* aItem) {
    throw EInternalParserError(
        Format(u"Can not mix cubic with quadratic bezier curves (%s)", {aItem->Location()}));
}

// The curve kinds a version-3 node list marks: bit 0 cubic, bit 1 quadratic.
int32_t CurveMarksV3(const TGlyphsItem* aNodes) {
    int32_t marks = 0;
    for (const TGlyphsItem* node : *aNodes->Children()) {
        // A node without a type is passed over here because this function only looks for curve
        // kinds. ReadPath raises the index error for it when it reads the nodes.
        if (node->Children()->Count() < 3) {
            continue;
        }
        const std::u16string& type = node->Children()->Items(2)->Value();
        // Only the first letter counts, so a type with a suffix such as "cs" marks the list as "c"
        // does. The types l, o, o, c give 1, and a list with both c and q gives 3, which
        // KindOfMarks rejects.
        if (type.starts_with(u'c')) {
            marks |= 1;
        } else if (type.starts_with(u'q')) {
            marks |= 2;
        }
    }
    return marks;
}

// The third word of a version-2 node text.
std::u16string_view NodeTypeV2(std::u16string_view aNode) {
    // Steps over two blanks, then takes the text up to the next blank or the end: "10 20 CURVE
    // SMOOTH" gives "CURVE" and "10 20 LINE" gives "LINE". With fewer than two blanks the result
    // is empty. It is a view into the argument, so it must not outlive the node's text.
    size_t start = 0;
    for (int32_t word = 0; word < 2; ++word) {
        const size_t blank = aNode.find(u' ', start);
        if (blank == std::u16string_view::npos) {
            return {};
        }
        start = blank + 1;
    }
    const size_t end = aNode.find(u' ', start);
    return aNode.substr(start, end == std::u16string_view::npos ? end : end - start);
}

// The same bits as CurveMarksV3, taken from version-2 texts. Whole words are compared, which keeps
// "OFFCURVE" from counting as a curve; it and "LINE" leave no mark.
int32_t CurveMarksV2(const TGlyphsItem* aNodes) {
    int32_t marks = 0;
    for (const TGlyphsItem* node : *aNodes->Children()) {
        const std::u16string_view type = NodeTypeV2(node->Value());
        if (type == u"CURVE") {
            marks |= 1;
        } else if (type == u"QCURVE") {
            marks |= 2;
        }
    }
    return marks;
}

// Turns the marks of one node list into its curve kind: 1 is cubic, 2 quadratic, 3 raises with the
// place of aItem. A list of straight segments has no marks and takes aFallback, so its contours
// match the curved ones of the font.
TBezierCurve KindOfMarks(int32_t aMarks, TBezierCurve aFallback, const TGlyphsItem* aItem) {
    switch (aMarks) {
    case 1:
        return TBezierCurve::bcCubicCFF;
    case 2:
        return TBezierCurve::bcQuadraticTTF;
    case 3:
        RaiseMixedCurves(aItem);
    default:
        return aFallback;
    }
}

} // namespace

// A colour written as a list of components is registered with the font's tags and used through the
// index that gives. A plain number is taken as the index itself if it is below 12; a larger one
// leaves the tag unchanged.
void TGlyphsParser::ReadColorTag(const TGlyphsItem* aItem, TTagObject* aTag) {
    if (aItem->Children()->Count() > 0) {
        aTag->SetTagIndex(fFontContainer->Tags()->ForceColor(aItem->ValueAsColor()));
        return;
    }
    const int32_t index = aItem->ValueAsInteger();
    if (index < 12) {
        aTag->SetTagIndex(index);
    }
}

// Files before version 3 write code points in hexadecimal, later ones in decimal: "0041" and 65
// are the same character. Reading one format by the rule of the other would give a different
// character without an error.
int32_t TGlyphsParser::ReadCodePoint(const TGlyphsItem* aItem) const {
    return fFormatVersion < 3 ? static_cast<int32_t>(aItem->ValueAsHex()) : aItem->ValueAsInteger();
}

// First of the two passes over the same list. It creates every glyph before ReadGlyphLayers reads
// an outline, because a component finds its base by name and that base may stand later in the
// file. One glyph is added per element, in file order, and the second pass pairs the two by index.
void TGlyphsParser::ReadGlyphs(TGlyphsItem* aItem) {
    for (TGlyphsItem* element : *aItem->Children()) {
        ReadGlyph(element);
    }
}

void TGlyphsParser::ReadGlyph(TGlyphsItem* aItem) {
    const TGlyphsItems& items = *aItem->Children();
    TGlyphContainer* glyph = fFontContainer->AddGlyph();
    TGlyphsItem* item = nullptr;
    if (items.Find(u"export", item) && !item->ValueAsBoolean()) {
        glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
    }
    const std::u16string name = items.ValueAsText(u"glyphname");
    glyph->SetName(name);
    if (items.Find(u"color", item)) {
        ReadColorTag(item, glyph->TagObject());
    }
    if (items.Find(u"unicode", item)) {
        // The key comes in three forms: a list of code points, a comma-separated hexadecimal text
        // before version 3, and one decimal number. The list has to be tested first, since its
        // item has children and not a text of its own.
        if (item->Children()->Count() > 0) {
            for (const TGlyphsItem* child : *item->Children()) {
                fFontContainer->AddCharacter(ReadCodePoint(child), glyph->GlyphIndex());
            }
        } else if (fFormatVersion < 3) {
            for (const std::u16string& part : SplitString(item->Value(), u',')) {
                // A temporary item per part sends the text through the usual hexadecimal reading,
                // with the file, position and key of the original for messages. "0041,0391" adds
                // two characters to the one glyph.
                TGlyphsItem code(nullptr);
                code.SetValue(part);
                code.SetFileName(item->FileName());
                code.SetPosition(item->Line(), item->Col());
                code.SetKey(item->Key());
                fFontContainer->AddCharacter(static_cast<int32_t>(code.ValueAsHex()), glyph->GlyphIndex());
            }
        } else {
            fFontContainer->AddCharacter(item->ValueAsInteger(), glyph->GlyphIndex());
        }
    }
    const bool version2 = fFormatVersion == 2;
    if (items.Find(version2 ? u"leftKerningGroup" : u"kernLeft", item)) {
        // The left side of a glyph meets the glyph before it, so its group serves as the second,
        // right-hand side of a pair, hence the R. The group O becomes the class "MMK_R_O", which a
        // kerning key "@MMK_R_O" finds in KerningSide once the "@" is removed. Changing the prefix
        // here would break that match and the test in IsKerningGroupName.
        AddToKernClass(u"MMK_R_" + item->Value(), glyph);
    }
    if (items.Find(version2 ? u"rightKerningGroup" : u"kernRight", item)) {
        AddToKernClass(u"MMK_L_" + item->Value(), glyph);
    }
    // Metric formulas are stored on the glyph in this pass. ReadLayerData later sees that they are
    // not empty and points the layer's metric at the glyph's formula.
    if (items.Find(version2 ? u"leftMetricsKey" : u"metricLeft", item)) {
        glyph->SetExpressionLSB(item->ValueAsMetric(name, false));
    }
    if (items.Find(version2 ? u"rightMetricsKey" : u"metricRight", item)) {
        glyph->SetExpressionRSB(item->ValueAsMetric(name, false));
    }
    if (!version2) {
        if (items.Find(u"metricWidth", item)) {
            glyph->SetExpressionAW(item->ValueAsMetric(name, false));
        }
        if (items.Find(u"metricBottom", item)) {
            glyph->SetExpressionBSB(item->ValueAsMetric(name, false));
        }
        if (items.Find(u"metricTop", item)) {
            glyph->SetExpressionTSB(item->ValueAsMetric(name, false));
        }
        if (items.Find(u"metricVertWidth", item)) {
            glyph->SetExpressionAH(item->ValueAsMetric(name, false));
        }
    }
}

void TGlyphsParser::DetectFallbackCurve(TGlyphsItem* aItem) {
    // The result for a font without a single curve. It is set before the search so that the field
    // has a value whichever way the method ends.
    fFallbackBezierCurve = TBezierCurve::bcCubicCFF;
    for (const TGlyphsItem* glyph : *aItem->Children()) {
        for (const TGlyphsItem* layer : *glyph->Children()->Needed(u"layers")->Children()) {
            TGlyphsItem* shapes = nullptr;
            // The format is told from the layer itself: "shapes" marks the newer node lists and
            // "paths" the older texts, and that decides which function reads the marks. A layer
            // with neither has no outline and is skipped.
            const bool version2 = !layer->Children()->Find(u"shapes", shapes);
            if (version2 && !layer->Children()->Find(u"paths", shapes)) {
                continue;
            }
            for (const TGlyphsItem* shape : *shapes->Children()) {
                TGlyphsItem* nodes = nullptr;
                if (!shape->Children()->Find(u"nodes", nodes)) {
                    continue;
                }
                const int32_t marks = version2 ? CurveMarksV2(nodes) : CurveMarksV3(nodes);
                // The first path with a curve settles the kind and ends the whole search, so later
                // paths are not compared with it. If that path mixes both kinds, KindOfMarks
                // raises here, before any layer has been read.
                if (marks != 0) {
                    fFallbackBezierCurve = KindOfMarks(marks, fFallbackBezierCurve, nodes);
                    return;
                }
            }
        }
    }
}

void TGlyphsParser::ReadGlyphLayers(TGlyphsItem* aItem) {
    // Must come first, because the path readers use the fallback kind for paths made of straight
    // segments only, and such a path may precede the first curve.
    DetectFallbackCurve(aItem);
    const TGlyphsItems& glyphs = *aItem->Children();
    // Bounded by the glyphs of the source rather than those of the font, because ReadLayer adds
    // glyphs to the font as it goes, for colour and bracket layers. Those have no entry in the
    // tree and must not be paired with one.
    for (int32_t i = 0; i < glyphs.Count(); ++i) {
        TGlyphContainer* glyph = fFontContainer->Items(i);
        // The numbering of colour glyphs starts again with every source glyph, giving "A.clr0",
        // "A.clr1" and then "B.clr0".
        fColorIndex = 0;
        for (TGlyphsItem* layer : *glyphs[i]->Children()->Needed(u"layers")->Children()) {
            ReadLayer(layer, glyph);
        }
    }
    // Waits until all bracket layers are in. ForceBracketSubstitutions finds a region again by its
    // conditions, so dividing the regions between two layers could make it miss one it had
    // created.
    fFontContainer->FeatureSet()->SplitOverlappingVariations();
}

// Sorts a layer by its attributes. One whose id is a master's belongs to that master; another
// needs a known associated master and an "attr" that makes it a colour, bracket or intermediate
// layer, tested in that order. Layers that fit none of these are dropped without a message. The
// masters must have been read before.
void TGlyphsParser::ReadLayer(TGlyphsItem* aItem, TGlyphContainer* aGlyph) {
    const TGlyphsItems& items = *aItem->Children();
    TGlyphsItem* item = nullptr;
    if (!items.Find(u"layerId", item)) {
        return;
    }
    TFontMasters* masters = fFontContainer->FontMasters();
    TFontMaster* master = nullptr;
    if (masters->FindByID(item->Value(), master)) {
        ReadLayerData(aItem, aGlyph, master);
        return;
    }
    TGlyphsItem* attr = nullptr;
    // The tests also do the fetching: the second one sets master and the third attr, and both are
    // used below once all three have passed.
    if (!items.Find(u"associatedMasterId", item) || !masters->FindByID(item->Value(), master) ||
        !items.Find(u"attr", attr)) {
        return;
    }
    if (attr->Children()->Find(u"colorPalette", item)) {
        const int32_t entry = item->ValueAsInteger();
        // Checked before the glyph is created, so a layer with an unknown palette entry leaves no
        // empty glyph behind and uses up no number.
        if (!fFontContainer->Palettes()->ValidEntryIndex(entry)) {
            return;
        }
        TGlyphContainer* colorGlyph = fFontContainer->AddGlyph();
        colorGlyph->SetName(aGlyph->Name() + u".clr" + IntToStr(fColorIndex++));
        aGlyph->ColorGlyphs()->Add(colorGlyph, entry);
        ReadLayerData(aItem, colorGlyph, master);
    } else if (attr->Children()->Find(u"axisRules", item)) {
        ReadBracketLayer(aItem, item, aGlyph, master);
    } else if (attr->Children()->Find(u"coordinates", item)) {
        TVarCoordinates coordinates;
        if (!item->TryValueAsCoordinates(*fFontContainer->VariationAxes(), coordinates)) {
            return;
        }
        TFontMaster* intermediate = nullptr;
        // Glyphs with an intermediate layer at the same place share one master. Without the
        // search, every such layer would add a master of its own at the same coordinates.
        // Coordinates that cannot be read drop the layer.
        if (!masters->FindByCoordinates(coordinates, intermediate)) {
            intermediate = masters->AddMaster();
            intermediate->SetCoordinates(coordinates);
            masters->ForceIntermediate(intermediate);
        }
        ReadLayerData(aItem, aGlyph, intermediate);
    }
}

// Returns the list of glyph substitutions for one region of the design space, creating it on first
// use. Layers with the same rules get the same list, so glyphs that change at the same place share
// one feature variation and one lookup.
TGSUBSimpleList* TGlyphsParser::ForceBracketSubstitutions(const TGlyphsItem* aRules) {
    TOpenTypeFeatureSet* featureSet = fFontContainer->FeatureSet();
    TVariationAxes* axes = fFontContainer->VariationAxes();
    auto conditions = std::make_unique<TVarConditions>(featureSet);
    for (int32_t i = 0; i < aRules->Children()->Count(); ++i) {
        const TGlyphsItems& rule = *aRules->Children()->Items(i)->Children();
        // Rules go by position, rule i to axis i, so a list longer than the axes has nothing to
        // refer to and raises. A shorter one leaves the remaining axes without a condition.
        if (i >= axes->Count()) {
            throw EListError(Format(u"List index out of bounds (%d) in %s at %s",
                                    {i, aRules->Path(), aRules->Location()}));
        }
        TVariationAxis* axis = axes->Axes(i);
        double low = axis->minValue;
        double high = axis->maxValue;
        if (low >= high) {
            // The axis ranges are settled after the layers are read: an open end reaches the masters'
            // outermost place on the axis.
            TFontMasters* masters = fFontContainer->FontMasters();
            // The first master sets both ends, discarding the axis's own numbers, and the others
            // widen them. For masters at the user values 400 and 700, a rule with only min, at
            // user value 600, becomes the condition 600 to 700.
            for (int32_t m = 0; m < masters->Count(); ++m) {
                const TVarCoordinates& at = *masters->Items(m)->Coordinates();
                if (i < at.Count()) {
                    const double user = axis->DesignSpaceToUser(at.Items(i));
                    low = m == 0 ? user : std::min(low, user);
                    high = m == 0 ? user : std::max(high, user);
                }
            }
        }
        TGlyphsItem* item = nullptr;
        bool given = false;
        // The file gives its bounds in design coordinates and the condition takes user values, so
        // both are converted. An end that is not written keeps the limit worked out above.
        if (rule.Find(u"min", item)) {
            low = axis->DesignSpaceToUser(item->ValueAsFloat());
            given = true;
        }
        if (rule.Find(u"max", item)) {
            high = axis->DesignSpaceToUser(item->ValueAsFloat());
            given = true;
        }
        // A rule with neither end adds no condition, so that axis does not restrict the region.
        // With the axes Weight and Width, the rules ({min = 120;}, {}) limit Weight alone.
        if (given) {
            conditions->AddConditionUser(axis, low, high);
        }
    }
    TOpenTypeFeatureVariationList* variations = featureSet->Variations();
    // A region seen before is reached through its first substitution, that feature's first lookup
    // and the lookup's first subtable. This relies on the structure built below, which puts
    // exactly these objects first, and the casts rely on their types. A change to how a new region
    // is built has to be repeated in this path.
    if (TOpenTypeFeatureVariation* existing = variations->FindByConditions(conditions.get())) {
        TOpenTypeFeature* feature = existing->Substitutions()->Substitutions(0)->FeatureTo();
        auto* lookup = static_cast<TGSUBSingleLookup*>(feature->Lookups()->Items(0));
        return &static_cast<TGSUBSingleLookupSub*>(lookup->SubTables().Items(0))->Items();
    }
    TOpenTypeFeatureVariation* variation = variations->AddVariation();
    variation->Conditions()->Assign(*conditions);
    TOpenTypeFeatureList* features = featureSet->Features();
    // The base feature is shared by all regions and found again by this fixed name, so it is
    // created and registered with the scripts once. Every region then adds its own substitute
    // feature, which replaces the base where its conditions hold.
    const std::u16string baseName = GetFeatureShortName(fFeatureEnum) + u"1";
    TOpenTypeFeature* base = features->FindByName(baseName);
    if (base == nullptr) {
        base = featureSet->AddFeature(TOpenTypeFeatureTagRec(fFeatureEnum));
        base->SetName(baseName);
        // A font without a script of its own (no feature code, or code without language systems) gets
        // the default script, so the alternates are reached at all.
        if (featureSet->Scripts()->Count() == 0) {
            featureSet->AddScript(TOpenTypeScriptTag(ScriptTag("DFLT")))->ForceLanguage(DefaultLanguageTag);
        }
        // Placed after the script has been ensured, since adding the feature to all scripts would
        // reach nothing while there are none.
        featureSet->AddFeatureToAll(base);
    }
    TOpenTypeFeature* substitute = featureSet->AddFeature(TOpenTypeFeatureTagRec(fFeatureEnum));
    features->ForceUniqueName(substitute);
    auto* lookup = static_cast<TGSUBSingleLookup*>(featureSet->AddLookup(&TGSUBSingleLookup::Create));
    featureSet->Lookups()->ForceUniqueName(lookup, true);
    substitute->Lookups()->AddLookupUnique(lookup, false);
    auto* subtable = static_cast<TGSUBSingleLookupSub*>(lookup->AddSubTable(u"Subtable 1"));
    // Ties the pieces together: within the region's conditions the base feature gives way to the
    // substitute, whose lookup holds the subtable returned here. That subtable is still empty, and
    // ReadBracketLayer fills it.
    variation->Substitutions()->AddSubstitution(base, substitute);
    return &subtable->Items();
}

void TGlyphsParser::ReadBracketLayer(TGlyphsItem* aItem, const TGlyphsItem* aRules, TGlyphContainer* aGlyph,
                                     TFontMaster* aMaster) {
    TGSUBSimpleList* substitutions = ForceBracketSubstitutions(aRules);
    const std::u16string name = aGlyph->Name() + u".BRACKET";
    TGlyphContainer* alternate = nullptr;
    // Bracket layers of the same glyph for different masters go into one alternate glyph as its
    // master layers, so a glyph of that name is reused and not added again.
    if (!fFontContainer->GlyphByName(name, alternate)) {
        alternate = fFontContainer->AddGlyph();
        alternate->SetName(name);
    }
    TGlyphClassList* classes = fFontContainer->FeatureSet()->GlyphClasses();
    TGlyphClass* input = classes->ForceByGlyph(aGlyph);
    TGlyphClass* output = classes->ForceByGlyph(alternate);
    bool known = false;
    // The second master's layer of a glyph comes with the same rules and must not repeat the
    // substitution. If A has bracket layers in Light and Bold, the result is one entry from A to
    // A.BRACKET and two master layers in the alternate. The comparison is by pointer, so it
    // depends on ForceByGlyph giving the same class for the same glyph.
    for (int32_t i = 0; i < substitutions->Count() && !known; ++i) {
        known = substitutions->Items(i)->FirstInputClass() == input;
    }
    if (!known) {
        TGSUBSimpleItem* item = substitutions->AddItem();
        item->Input().Add(input);
        item->Output().Add(output);
    }
    ReadLayerData(aItem, alternate, aMaster);
}

// Fills one master's layer of a glyph, which may be a source glyph or a colour or bracket glyph
// made by ReadLayer. The metric targets are set in two steps whose order matters: the glyph's
// formulas first, then the layer's own, which take precedence. Added glyphs got no formulas in the
// first pass, so for them only the layer's own keys count.
void TGlyphsParser::ReadLayerData(TGlyphsItem* aItem, TGlyphContainer* aGlyph, TFontMaster* aMaster) {
    const TGlyphsItems& items = *aItem->Children();
    TGlyphLayerMaster* layer = aGlyph->Layers()->ForceMaster(aMaster, false);
    TGlyphsItem* item = nullptr;
    TGlyphsItem* shapes = nullptr;
    // Background shapes go through the same reader as the outline but land in the layer's mask, so
    // they do not become part of the glyph's shape.
    if (items.Find(u"background", item) && item->Children()->Find(u"shapes", shapes)) {
        ReadShapes(shapes, layer->Mask());
    }
    TOutlineMetrics* metrics = layer->Metrics();
    if (items.Find(u"width", item)) {
        metrics->InitAW(item->ValueAsFloat());
    }
    TGlyphsItem* vertWidth = nullptr;
    // The vertical metrics need the origin and the height together, so one key without the other
    // is ignored. A single layer with both marks the whole font as having vertical metrics.
    if (items.Find(u"vertOrigin", item) && items.Find(u"vertWidth", vertWidth)) {
        fFontContainer->SetIncludesVertical(true);
        metrics->InitVerticalMetricsOrigin(item->ValueAsFloat(), vertWidth->ValueAsFloat());
    }
    if (items.Find(u"color", item)) {
        ReadColorTag(item, layer->TagObject());
    }
    if (!aGlyph->ExpressionLSB().empty()) {
        metrics->SetTargetLSB(TExpressionTarget::etGlyph);
    }
    if (!aGlyph->ExpressionRSB().empty()) {
        metrics->SetTargetRSB(TExpressionTarget::etGlyph);
    }
    if (!aGlyph->ExpressionTSB().empty()) {
        metrics->SetTargetTSB(TExpressionTarget::etGlyph);
    }
    if (!aGlyph->ExpressionBSB().empty()) {
        metrics->SetTargetBSB(TExpressionTarget::etGlyph);
    }
    if (!aGlyph->ExpressionAW().empty()) {
        metrics->SetTargetAW(TExpressionTarget::etGlyph);
    }
    if (!aGlyph->ExpressionAH().empty()) {
        metrics->SetTargetAH(TExpressionTarget::etGlyph);
    }
    const std::u16string& name = aGlyph->Name();
    if (fFormatVersion == 2) {
        if (items.Find(u"anchors", item)) {
            ReadAnchors(item, aGlyph, layer, true);
        }
        // Components are added before paths because version 2 keeps them in two lists. In later
        // versions one list of shapes holds both, and the order of the file is kept.
        if (items.Find(u"components", item)) {
            ReadComponentsV2(item, layer->Outline());
        }
        if (items.Find(u"paths", item)) {
            ReadPathsV2(item, layer->Outline());
        }
        // A key on the layer replaces the glyph's formula for this layer alone, and the target
        // moves from the glyph to the layer. The second argument tells ValueAsMetric that the
        // formula belongs to a layer; the calls in ReadGlyph pass false.
        if (items.Find(u"leftMetricsKey", item)) {
            metrics->SetExpressionLSB(item->ValueAsMetric(name, true));
            metrics->SetTargetLSB(TExpressionTarget::etLayer);
        }
        if (items.Find(u"rightMetricsKey", item)) {
            metrics->SetExpressionRSB(item->ValueAsMetric(name, true));
            metrics->SetTargetRSB(TExpressionTarget::etLayer);
        }
        if (items.Find(u"widthMetricsKey", item)) {
            metrics->SetExpressionAW(item->ValueAsMetric(name, true));
            metrics->SetTargetAW(TExpressionTarget::etLayer);
        }
        return;
    }
    if (items.Find(u"anchors", item)) {
        ReadAnchors(item, aGlyph, layer, false);
    }
    if (items.Find(u"shapes", item)) {
        ReadShapes(item, layer->Outline());
    }
    // Pairs a key with the two setters it needs, so that a formula cannot be stored without its
    // target being moved to the layer. A new metric needs both members in its row.
    const struct {
        std::u16string_view fKey;
        void (TOutlineMetrics::*fExpression)(const std::u16string&);
        void (TOutlineMetrics::*fTarget)(TExpressionTarget);
    } keys[] = {{u"metricLeft", &TOutlineMetrics::SetExpressionLSB, &TOutlineMetrics::SetTargetLSB},
                {u"metricRight", &TOutlineMetrics::SetExpressionRSB, &TOutlineMetrics::SetTargetRSB},
                {u"metricWidth", &TOutlineMetrics::SetExpressionAW, &TOutlineMetrics::SetTargetAW},
                {u"metricBottom", &TOutlineMetrics::SetExpressionBSB, &TOutlineMetrics::SetTargetBSB},
                {u"metricTop", &TOutlineMetrics::SetExpressionTSB, &TOutlineMetrics::SetTargetTSB},
                {u"metricVertWidth", &TOutlineMetrics::SetExpressionAH, &TOutlineMetrics::SetTargetAH}};
    for (const auto& key : keys) {
        if (items.Find(key.fKey, item)) {
            (metrics->*key.fExpression)(item->ValueAsMetric(name, true));
            (metrics->*key.fTarget)(TExpressionTarget::etLayer);
        }
    }
}

// Splits an anchor name into class, side and ligature component. "top" is a base anchor, "_top" a
// mark anchor of the same class, and "top_2" the anchor of the second component with index 1. Both
// sides have to end up with the same class name, because that is what joins a mark to its base.
void TGlyphsParser::ParseAnchorName(std::u16string_view aName, TAnchorClass*& aClass, bool& aMark,
                                    int32_t& aComponentIndex) {
    TAnchorClassList* classes = fFontContainer->FeatureSet()->AnchorClasses();
    aComponentIndex = 0;
    const bool cursive = aName == u"entry" || aName == u"exit" ||
                         (fFormatVersion != 2 && (aName == u"#entry" || aName == u"#exit"));
    // The cursive names share one class, with the mark flag telling the entry from the exit.
    // Comparing the end of the name covers the forms with "#" too.
    if (cursive) {
        aClass = classes->EntryExitClass();
        aMark = aName.ends_with(u"entry");
        return;
    }
    std::u16string name(aName);
    aMark = name.starts_with(u'_');
    if (aMark) {
        name.erase(0, 1);
    }
    const size_t last = name.rfind(u'_');
    // The underscore must have something in front of it, or the class name would end up empty. A
    // text after it that is no number gives 0 - 1 = -1, so "top_alt" keeps its full name as the
    // class; "top_1" loses the number and means component 0, the same as "top".
    if (last != std::u16string::npos && last != 0) {
        const int32_t index = StrToIntDef(name.substr(last + 1), 0) - 1;
        if (index >= 0) {
            aComponentIndex = index;
            name.resize(last);
        }
    }
    aClass = classes->ForceClass(name);
}

void TGlyphsParser::ReadAnchors(TGlyphsItem* aItem, TGlyphContainer* aGlyph, TGlyphLayerMaster* aLayer,
                                bool aVersion2) {
    TGlyphAnchors* anchors = fFontContainer->FeatureSet()->Anchors();
    for (const TGlyphsItem* element : *aItem->Children()) {
        const TGlyphsItems& items = *element->Children();
        TAnchorClass* anchorClass = nullptr;
        bool mark = false;
        int32_t componentIndex = 0;
        ParseAnchorName(items.ValueAsText(u"name"), anchorClass, mark, componentIndex);
        if (componentIndex > 0 && !mark) {
            // An anchor of a later component makes a ligature of the glyph, as in the other source formats.
            aGlyph->SetOTType(TGlyphOpenTypeType::gotLigature);
            // The count only grows, so the order of the anchors does not matter: "top_3" sets 3
            // and a following "top_2" leaves it. Component index 1 requires a count of 2.
            if (aGlyph->LigaCompCount() < componentIndex + 1) {
                aGlyph->SetLigaCompCount(componentIndex + 1);
            }
        }
        TOTGPOSAnchor* anchor = anchors->ForceAnchor(aLayer, anchorClass, mark, componentIndex);
        TGlyphsItem* pos = nullptr;
        double x = 0;
        double y = 0;
        if (aVersion2) {
            // Version 2 writes the position as a text such as "{120, 700}", while later versions
            // use a list of two numbers.
            const std::vector<double> numbers = CurledNumbers(items.Needed(u"position"), 2);
            x = numbers[0];
            y = numbers[1];
        } else if (items.Find(u"pos", pos)) {
            x = ElementAt(pos, 0)->ValueAsFloat();
            y = ElementAt(pos, 1)->ValueAsFloat();
        } else {
            continue;
        }
        // The fields have 16 bits, and a plain cast would wrap a coordinate beyond them to the
        // other side. Clamping after rounding turns 40000 into 32767 instead.
        anchor->fXCoord = static_cast<int16_t>(std::clamp(RoundToInt(x), -32768, 32767));
        anchor->fYCoord = static_cast<int16_t>(std::clamp(RoundToInt(y), -32768, 32767));
        anchor->fIsNULL = false;
    }
}

void TGlyphsParser::ReadComponentsV2(TGlyphsItem* aItem, TOutlineBase* aOutline) {
    for (const TGlyphsItem* element : *aItem->Children()) {
        const TGlyphsItems& items = *element->Children();
        TGlyphContainer* base = nullptr;
        // A component whose base glyph is not in the font is left out before an element is added.
        // The lookup works for bases that stand later in the file because ReadGlyphs has already
        // created them all.
        if (!fFontContainer->GlyphByName(items.ValueAsText(u"name"), base)) {
            continue;
        }
        TCompositeMember& member = aOutline->Elements().AddComponent()->CompositeMember();
        member.SetGlyphAndIndex(base);
        TGlyphsItem* transform = nullptr;
        if (items.Find(u"transform", transform)) {
            const std::vector<double> t = CurledNumbers(transform, 6);
            // The file lists the numbers by columns, while the matrix is filled by rows, hence the
            // changed order. "{1, 0, 0, 1, 50, 20}" gives the rows 1 0 50 and 0 1 20, a shift by
            // 50 and 20.
            const TCM matrix{{t[0], t[2], t[4], t[1], t[3], t[5], 0, 0, 1}};
            member.SetMatrix(matrix);
            // A mirroring transform turns the base's contours round, as a version-3 scale does.
            member.OppositeDirection = MatrixDeterminant(matrix) < -1e-7;
        }
    }
}

void TGlyphsParser::ReadPathsV2(TGlyphsItem* aItem, TOutlineBase* aOutline) {
    for (const TGlyphsItem* element : *aItem->Children()) {
        const TGlyphsItems& items = *element->Children();
        TGlyphsItem* nodes = nullptr;
        const bool hasNodes = items.Find(u"nodes", nodes);
        // The kind must be known before the contour is created, since AddPath takes it for the
        // whole path. A mixed node list therefore raises before anything is added to the outline.
        const TBezierCurve kind =
            hasNodes ? KindOfMarks(CurveMarksV2(nodes), fFallbackBezierCurve, nodes) : fFallbackBezierCurve;
        TGlyphsItem* closed = nullptr;
        // A path without the "closed" key counts as closed; it has to be switched off explicitly
        // to stay open.
        const bool isClosed = !items.Find(u"closed", closed) || closed->ValueAsBoolean();
        // Tested ahead of AddPath, so that a path without nodes leaves no empty contour in the
        // outline.
        if (!hasNodes || nodes->Children()->Count() == 0) {
            continue;
        }
        TContour& contour = aOutline->Elements().AddPath(kind)->Contour();
        contour.SetClosed(isClosed);
        for (const TGlyphsItem* node : *nodes->Children()) {
            const std::u16string& text = node->Value();
            // A node is "x y TYPE", with optional words after that which are not read: "10 20
            // CURVE SMOOTH" adds an on-curve point at 10, 20. Only "OFFCURVE" makes a control
            // point. Fewer than three words raise, and the index reported is that of the first
            // missing word.
            const std::vector<std::u16string> words = SplitString(Trim(text), u' ');
            if (words.size() < 3) {
                throw EListError(
                    Format(u"List index out of bounds (%d) in %s at %s",
                           {static_cast<int32_t>(words.size()), node->Path(), node->Location()}));
            }
            contour.AddNewPointDouble(PartAsFloat(node, words[0]), PartAsFloat(node, words[1]),
                                      words[2] != u"OFFCURVE");
        }
    }
}

// A shape tells its kind by its keys: "nodes" makes it a path and "ref" a component, and other
// shapes are passed over. The elements are added in the order of the list, for outlines and
// background masks alike.
void TGlyphsParser::ReadShapes(TGlyphsItem* aItem, TOutlineBase* aOutline) {
    for (const TGlyphsItem* element : *aItem->Children()) {
        TGlyphsItem* item = nullptr;
        if (element->Children()->Find(u"nodes", item)) {
            ReadPath(element, aOutline);
        } else if (element->Children()->Find(u"ref", item)) {
            ReadComponent(element, aOutline);
        }
    }
}

// The version-3 counterpart of ReadPathsV2: a node is a list of x, y and type, and further
// elements are not read. Type "o" is a control point and other types lie on the curve. A node with
// fewer than three elements raises in ElementAt.
void TGlyphsParser::ReadPath(const TGlyphsItem* aItem, TOutlineBase* aOutline) {
    const TGlyphsItems& items = *aItem->Children();
    const TGlyphsItem* nodes = items.Needed(u"nodes");
    const TBezierCurve kind = KindOfMarks(CurveMarksV3(nodes), fFallbackBezierCurve, nodes);
    TGlyphsItem* closed = nullptr;
    const bool isClosed = !items.Find(u"closed", closed) || closed->ValueAsBoolean();
    if (nodes->Children()->Count() == 0) {
        return;
    }
    TContour& contour = aOutline->Elements().AddPath(kind)->Contour();
    contour.SetClosed(isClosed);
    for (const TGlyphsItem* node : *nodes->Children()) {
        const double x = ElementAt(node, 0)->ValueAsFloat();
        const double y = ElementAt(node, 1)->ValueAsFloat();
        const std::u16string& type = ElementAt(node, 2)->Value();
        contour.AddNewPointDouble(x, y, type != u"o");
    }
}

// A component whose base glyph is missing is left out. The matrix starts as the identity and takes
// the shift, the scale and the rotation in that order; such steps do not commute, so another order
// would place or shape the component differently. Keys that are absent leave their step out.
void TGlyphsParser::ReadComponent(const TGlyphsItem* aItem, TOutlineBase* aOutline) {
    const TGlyphsItems& items = *aItem->Children();
    TGlyphContainer* base = nullptr;
    if (!fFontContainer->GlyphByName(items.ValueAsText(u"ref"), base)) {
        return;
    }
    TCompositeMember& member = aOutline->Elements().AddComponent()->CompositeMember();
    member.SetGlyphAndIndex(base);
    TCM matrix = IdentityMatrix();
    TGlyphsItem* item = nullptr;
    if (items.Find(u"pos", item)) {
        TranslateMatrix(matrix, ElementAt(item, 0)->ValueAsFloat(), ElementAt(item, 1)->ValueAsFloat());
    }
    if (items.Find(u"scale", item)) {
        ScaleMatrix(matrix, ElementAt(item, 0)->ValueAsFloat(), ElementAt(item, 1)->ValueAsFloat());
    }
    if (items.Find(u"angle", item)) {
        // The file gives the angle in degrees and the matrix routine takes radians, so 90 is
        // passed as about 1.571.
        RotateMatrix(matrix, item->ValueAsFloat() * std::numbers::pi / 180.0);
    }
    member.SetMatrix(matrix);
    // A negative determinant means the transform mirrors: scale (-1, 1) gives -1 and turns the
    // contours round, while (-1, -1) gives 1, a half turn that keeps their direction. The small
    // tolerance keeps rounding noise around 0 from counting as a mirror.
    member.OppositeDirection = MatrixDeterminant(matrix) < -1e-7;
}

namespace {

// "name 3 1 0x0407 ..." lines of a feature's labels in a featureNames block.
std::u16string FormatFeatureNames(const TGlyphsItem* aLabels) {
    std::u16string lines;
    for (const TGlyphsItem* label : *aLabels->Children()) {
        const std::u16string language = label->Children()->ValueAsText(u"language");
        const std::u16string value = label->Children()->ValueAsText(u"value");
        // The default label is written without platform and language numbers. A label for "DEU"
        // with the value "Alt" becomes name 3 1 0x0407 "Alt"; and a language outside the table is
        // dropped.
        if (language == u"dflt") {
            lines += Format(u"name \"%s\";", {value}) + u"\r\n";
            continue;
        }
        const int32_t id = GlyphsLanguageId(language);
        if (id >= 0) {
            lines += Format(u"name 3 1 0x%.4x \"%s\";", {id, value}) + u"\r\n";
        }
    }
    return Format(u"  featureNames {\r\n%s\r\n  };", {lines});
}

bool IsDisabled(const TGlyphsItem* aItem) {
    TGlyphsItem* disabled = nullptr;
    return aItem->Children()->Find(u"disabled", disabled) && disabled->ValueAsBoolean();
}

// Counts line feeds, so a CR LF pair is one line. AppendFeatureBlock depends on this to match the
// line numbers in the compiler's messages.
int32_t CountLines(std::u16string_view aText) {
    return static_cast<int32_t>(std::count(aText.begin(), aText.end(), u'\n'));
}

// True for the classes ReadGlyph makes from kerning groups. ReadKerning uses it to tell pairs of
// two groups from pairs in which a single glyph or another class takes part.
bool IsKerningGroupName(const std::u16string& aName) {
    return aName.starts_with(u"MMK_");
}

} // namespace

// The map spares a search of the class list for each glyph and holds plain pointers to classes
// that fKernClasses hands out. A glyph is added to its class once, even if it is offered again.
void TGlyphsParser::AddToKernClass(const std::u16string& aName, TGlyphContainer* aGlyph) {
    auto found = fKernClassesByName.find(aName);
    TGlyphClass* glyphClass = nullptr;
    if (found == fKernClassesByName.end()) {
        glyphClass = fKernClasses->ForceByName(aName);
        fKernClassesByName.emplace(aName, glyphClass);
    } else {
        glyphClass = found->second;
    }
    glyphClass->AddUniqueByGlyph(aGlyph);
}

void TGlyphsParser::AppendFeatureBlock(const std::u16string& aText, const std::u16string& aSource) {
    fFeatureBlocks.push_back({CountLines(fFeatureScript) + 1, aSource});
    fFeatureScript += aText;
    fFeatureScript += u"\r\n\r\n";
}

void TGlyphsParser::ReadClasses(TGlyphsItem* aItem) {
    for (const TGlyphsItem* element : *aItem->Children()) {
        if (IsDisabled(element)) {
            continue;
        }
        std::u16string name = element->Children()->ValueAsText(u"name");
        const std::u16string code = element->Children()->ValueAsText(u"code");
        // The class name may come with or without its "@". A class Caps with the code "A B" is
        // written as @Caps = [A B]; in both cases. In feature code a class must be defined before
        // it is used, so the classes have to be appended ahead of the features.
        if (!name.starts_with(u'@')) {
            name.insert(0, u"@");
        }
        AppendFeatureBlock(Format(u"%s = [%s];", {name, code}), u"class " + name);
    }
}

void TGlyphsParser::ReadFeaturePrefixes(TGlyphsItem* aItem) {
    for (const TGlyphsItem* element : *aItem->Children()) {
        if (IsDisabled(element)) {
            continue;
        }
        const std::u16string name = element->Children()->ValueAsText(u"name");
        const std::u16string code = element->Children()->ValueAsText(u"code");
        // A prefix is copied as it stands, with no statement around it, so an empty one would add
        // nothing but blank lines.
        if (!code.empty()) {
            AppendFeatureBlock(code, u"prefix " + name);
        }
    }
}

// Wraps the code in its feature statement: the tag liga gives "feature liga {", the code on lines
// of its own and "} liga;". The tag is under "name" in version 2 and under "tag" later. A block of
// labels goes ahead of the code, within the braces.
void TGlyphsParser::ReadFeatures(TGlyphsItem* aItem) {
    for (const TGlyphsItem* element : *aItem->Children()) {
        if (IsDisabled(element)) {
            continue;
        }
        const TGlyphsItems& items = *element->Children();
        const std::u16string code = items.ValueAsText(u"code");
        const std::u16string tag = items.ValueAsText(fFormatVersion == 2 ? u"name" : u"tag");
        std::u16string labelBlock;
        TGlyphsItem* labels = nullptr;
        if (items.Find(u"labels", labels)) {
            labelBlock = u"\r\n" + FormatFeatureNames(labels) + u"\r\n";
        }
        AppendFeatureBlock(Format(u"feature %s {%s\r\n%s\r\n} %s;", {tag, labelBlock, code, tag}),
                           u"feature " + tag);
    }
}

std::u16string TGlyphsParser::FeatureSourceOfLine(int32_t aLine) const {
    std::u16string source;
    for (const TFeatureBlock& block : fFeatureBlocks) {
        if (block.fFirstLine > aLine) {
            break;
        }
        source = block.fSource;
    }
    return source;
}

// Follows the reading of classes, prefixes and features and precedes ReadKerning, which relies on
// fCodeDefinesKern. The flag is taken from the feature set after the merge, not from the text.
// Without feature code there is nothing to compile and it keeps its initial false.
void TGlyphsParser::CompileFeatureScript() {
    if (fFeatureScript.empty()) {
        return;
    }
    CompileFeatureText();
    fCodeDefinesKern = fFontContainer->FeatureSet()->Features()->FindByTag(
                           TOpenTypeFeatureTagRec(FeatureTag("kern"))) != nullptr;
}

void TGlyphsParser::CompileFeatureText() {
    auto compiler = std::make_unique<TOpenTypeCompilerThread>(fFontContainer->FeatureSet(), fFontContainer);
    compiler->fCompilerAction = TCompilerAction::caCompileScript;
    compiler->fCompilerType = TOpenTypeCompilerType::dcFEA;
    compiler->fFEAPath = fPath;
    compiler->fScript = fFeatureScript;
    compiler->fIgnoreUnknownGlyphs = true;
    // Generated classes and lookups the code does not use are no fault of the file.
    compiler->OpenTypeCompiler()->fOptions.Exclude(TOTLFCompilerOption::loUnreferencedItemIsWarning);
    // An abort is raised as an exception, but the compiler expects a flag. The exception is caught
    // at this border, the compiler winds down by itself, and the check after ExecuteDirect raises
    // the abort again for the import.
    compiler->SetOnCheckAbortEx([this](TObjectEx*, bool& aAbort) {
        try {
            DoCheckAbort();
        } catch (const EAbort&) {
            aAbort = true;
        }
    });
    // The compiler's messages reach the import's output as warnings that name the class, prefix or
    // feature of the file they come from.
    compiler->fOnMessage = [this](TCompilerMessageLevel aLevel, const std::u16string& aMessage, int32_t aLine,
                                  int32_t aCol, const std::u16string& aFileName) {
        if (aLevel != TCompilerMessageLevel::cmlWarning && aLevel != TCompilerMessageLevel::cmlError) {
            return;
        }
        // A message without a file name concerns the assembled script, whose line is traced back
        // to its block; otherwise the named file is the source. The line number itself is that of
        // the compiled text, not of the .glyphs file.
        const std::u16string source = aFileName.empty() ? FeatureSourceOfLine(aLine) : aFileName;
        fErrors->RaiseWarning(nullptr, u"Feature code of %s (%d, %d): %s", {source, aLine, aCol, aMessage});
    };
    compiler->Init();
    compiler->ExecuteDirect();
    // Stands before the result is looked at, so that an aborted import merges nothing and is not
    // reported as failed feature code.
    DoCheckAbort();
    // The compiler works into a feature set of its own, which is merged into the font's set only
    // on success. Code that fails to compile becomes a warning, and the import goes on without it.
    // What is left of the output is then given up to the garbage collector.
    if (compiler->CompilerStatus() == TCompileStatus::csSucceeded && compiler->fFeatureSetOutput) {
        fFontContainer->FeatureSet()->Merge(compiler->fFeatureSetOutput.get());
        TGarbageCollector::Collect(std::move(compiler->fFeatureSetOutput));
    } else if (compiler->FinishedState() == TProgressThreadState::tfError) {
        fErrors->RaiseWarning(nullptr, u"Feature code not compiled: %s", {compiler->FinishedText()});
    }
}

// Returns null for a key that matches neither a class nor a glyph, and ReadKerning then skips its
// pairs. "@MMK_L_A" looks up the class "MMK_L_A"; a key such as "V" first tries a class of that
// name and then the glyph, for which a class holding just that glyph is made.
TGlyphClass* TGlyphsParser::KerningSide(const std::u16string& aKey) {
    if (aKey.starts_with(u'@')) {
        auto found = fClassesByName.find(aKey.substr(1));
        return found == fClassesByName.end() ? nullptr : found->second;
    }
    auto found = fClassesByName.find(aKey);
    if (found != fClassesByName.end()) {
        return found->second;
    }
    TGlyphContainer* glyph = nullptr;
    if (!fFontContainer->GlyphByName(aKey, glyph)) {
        return nullptr;
    }
    TGlyphClass* glyphClass = fFontContainer->FeatureSet()->GlyphClasses()->ForceByName(aKey);
    glyphClass->AddUniqueByGlyph(glyph);
    // Remembering the new class saves the glyph lookup when the same key comes again, under
    // another master for example.
    fClassesByName.emplace(aKey, glyphClass);
    return glyphClass;
}

void TGlyphsParser::ReadKerning(TGlyphsItem* aItem, bool aRightToLeft) {
    TOpenTypeFeatureSet* featureSet = fFontContainer->FeatureSet();
    // The code's own kern feature replaces the kerning of the file, as in the other source compilers.
    if (fCodeDefinesKern) {
        return;
    }
    // Filled on the first call with the classes the feature set has by then, so the kerning groups
    // must already be among them. A later call, for the other direction, finds the map filled and
    // keeps the one-glyph classes added by KerningSide.
    if (fClassesByName.empty()) {
        for (TGlyphClass* glyphClass : *featureSet->GlyphClasses()) {
            fClassesByName.emplace(glyphClass->Name(), glyphClass);
        }
    }
    auto* lookup = static_cast<TGPOSPairLookup*>(featureSet->AddLookup(&TGPOSPairLookup::Create));
    lookup->SetName(aRightToLeft ? u"Kerning2" : u"Kerning1");
    if (aRightToLeft) {
        lookup->SetFlags(lfRightToLeft);
    }
    // The subtable for pairs with a single glyph comes first because a pair lookup stops at the
    // first subtable that covers the pair. An exception for two glyphs thus wins over the value of
    // their groups; in the other order it would be hidden.
    auto* glyphPairs = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable(u"Subtable 1"));
    glyphPairs->SetPairPosFormat1(true);
    auto* classPairs = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable(u"Subtable 2"));
    // Finds a pair again when another master has it too, one map per subtable. The pairs belong to
    // the subtables, and the maps only point at them while this method runs.
    std::unordered_map<std::pair<const TGlyphClass*, const TGlyphClass*>, TGPOSPair*, TClassPairHash>
        pairs[2];

    TFontMasters* masters = fFontContainer->FontMasters();
    for (const TGlyphsItem* masterItem : *aItem->Children()) {
        TFontMaster* master = nullptr;
        // The outermost keys are master ids. Kerning for an id that is no master of the font is
        // skipped.
        if (!masters->FindByID(masterItem->Key(), master)) {
            continue;
        }
        for (const TGlyphsItem* firstItem : *masterItem->Children()) {
            TGlyphClass* first = KerningSide(firstItem->Key());
            if (first == nullptr) {
                continue;
            }
            for (const TGlyphsItem* secondItem : *firstItem->Children()) {
                TGlyphClass* second = KerningSide(secondItem->Key());
                if (second == nullptr) {
                    continue;
                }
                const int32_t amount = RoundToInt(secondItem->ValueAsFloat());
                const bool classPair =
                    IsKerningGroupName(first->Name()) && IsKerningGroupName(second->Name());
                TGPOSPairLookupSub* subtable = classPair ? classPairs : glyphPairs;
                // A reference into the map, so the pointer assigned below is stored there as well.
                // If the first master has A V at -40 and the second at -60, the first visit
                // creates the pair and the second finds it, which leaves one pair with a value per
                // master.
                TGPOSPair*& pair = pairs[classPair ? 1 : 0][{first, second}];
                if (pair == nullptr) {
                    auto created = std::make_unique<TGPOSPair>(featureSet, first, second);
                    pair = created.get();
                    subtable->Items().Add(std::move(created));
                }
                TOTGPOSValue* value = pair->fLayersFirst->ForceMaster(master, false)->Value();
                // Rounded and held to 16 bits, as for the anchors, so that a value out of range
                // ends at the limit and does not change sign.
                value->fXAdvance = static_cast<int16_t>(std::clamp(amount, -32768, 32767));
                // In right-to-left text the advance alone would not move the glyph itself, so the
                // placement takes the same amount: -40 goes into both fields.
                if (aRightToLeft) {
                    value->fXPlacement = value->fXAdvance;
                }
                // The second glyph of the pair gets a layer for the master too, with its value
                // left as created, so both sides of the pair cover the same masters.
                pair->fLayersSecond->ForceMaster(master, false);
            }
        }
    }
    // A subtable that received no pair is removed, and if that leaves none, the lookup created
    // above is deleted, so a file without usable kerning adds no empty feature.
    lookup->RemoveEmptySubTables();
    if (lookup->SubTables().Count() == 0) {
        featureSet->DeleteLookup(lookup);
        return;
    }
    const TOpenTypeFeatureTagRec kern(FeatureTag("kern"));
    if (featureSet->Scripts()->Count() == 0) {
        // No language system in the code: the kerning serves the default script and language.
        featureSet->AddLookupToFeature(TOpenTypeScriptTag(ScriptTag("DFLT")), kern, lookup, false);
        return;
    }
    featureSet->AddLookupToFeature(kern, lookup, aRightToLeft ? 1 : 0);
}

// Builds cursive and mark positioning from the anchors, leaving out a feature the feature code
// already defines. The two are decided separately: code with its own mark feature still gets a
// generated curs. It has to run after the feature code is compiled and the layers' anchors are
// read.
void TGlyphsParser::BuildAnchorFeatures() {
    TOpenTypeFeatureList* features = fFontContainer->FeatureSet()->Features();
    if (features->FindByTag(TOpenTypeFeatureTagRec(FeatureTag("mark"))) != nullptr &&
        features->FindByTag(TOpenTypeFeatureTagRec(FeatureTag("curs"))) != nullptr) {
        return;
    }
    // Comes after the early return, as it is needed only when something is built, and before the
    // builder starts its work on the glyphs.
    fFontContainer->FeatureSet()->MarkGlyphFlags(true);
    TOpenTypeFeatureBuilder builder(fFontContainer);
    if (features->FindByTag(TOpenTypeFeatureTagRec(FeatureTag("curs"))) == nullptr) {
        builder.AddCursivePositioning();
    }
    if (features->FindByTag(TOpenTypeFeatureTagRec(FeatureTag("mark"))) == nullptr) {
        builder.AddAnchorBased();
    }
}

} // namespace qm
