// TOpenTypeExporter: the preparation of the working copy before its tables are built.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/datetime.h"
#include "rtl/format.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

namespace qm {

namespace {

constexpr char16_t kPreparingText[] = u"Preparing font for export...";
// The glyph ids of an sfnt font are 16-bit.
constexpr int32_t kMaxExportGlyphs = 65535;

// The document's stream form of an outline, through which the working copy is made, does not carry the
// glyf component flags of a font read (ROUND_XY_TO_GRID and the kinds of offset): each component of the
// copy takes them from the source's component at its place, glyph by glyph and layer by layer.
void KeepComponentFlags(TFontContainer& aSource, TFontContainer& aCopy) {
    // Source and copy are matched by place alone, so a differing count means that the places no
    // longer correspond. A different glyph count ends the function, a different layer count skips
    // the glyph, and a different element count skips that one outline.
    if (aSource.Count() != aCopy.Count()) {
        return;
    }
    for (int32_t i = 0; i < aSource.Count(); ++i) {
        const TGlyphLayers& from = *aSource.Items(i)->Layers();
        TGlyphLayers& to = *aCopy.Items(i)->Layers();
        if (from.Count() != to.Count()) {
            continue;
        }
        for (int32_t k = 0; k < from.Count(); ++k) {
            TOutlineBase* source = from.Items(k)->Outline();
            TOutlineBase* target = to.Items(k)->Outline();
            if (source == nullptr || target == nullptr ||
                source->Elements().Count() != target->Elements().Count()) {
                continue;
            }
            for (int32_t e = 0; e < source->Elements().Count(); ++e) {
                const TOutlineComponent* a = source->Elements().Items(e)->AsComponent();
                TOutlineComponent* b = target->Elements().Items(e)->AsComponent();
                // Contours and other elements yield no component; flags pass only where both sides
                // have one at this place.
                if (a != nullptr && b != nullptr) {
                    b->CompositeMember().AssignFlags(a->CompositeMember());
                }
            }
        }
    }
}

} // namespace

const TAbstractTTFExportOptions& TOpenTypeExporter::Options() const {
    if (fOptions != nullptr) {
        return *fOptions;
    }
    // The fallback is one constant object, made on first use and shared by the exporters that were
    // given no options.
    static const TCustomTTFExportOptions defaults;
    return defaults;
}

const TAppSettings& TOpenTypeExporter::AppSettings() const {
    if (fAppSettings != nullptr) {
        return *fAppSettings;
    }
    static const TAppSettings defaults;
    return defaults;
}

// A glyph takes part when it is marked for all exports or for the kind of export in hand.
// ForceNotdef and RemoveExcludedGlyphs both rely on this test, so a glyph chosen as .notdef is not
// removed for its export options later.
bool TOpenTypeExporter::IsGlyphIncluded(const TGlyphContainer* aGlyph) const {
    const TGlyphExportOptions options = aGlyph->ExportOptions();
    return options.Contains(TGlyphExportOption::eoAll) || options.Contains(Options().ExportOption);
}

// First step of the four entry points that prepare a variable font, a single instance, a master or
// a named instance. Without a source font the working font is used as it is.
void TOpenTypeExporter::PrepareCopy() {
    CheckAbort();
    DoProgress(kPreparingText, 1, true);
    // The old destination points to a master of the working font whose content is about to be
    // replaced. While it is null, PrepareFont and BuildFontTables take it as not yet chosen.
    fMasterDst = nullptr;
    if (fFontContainerOrg != nullptr) {
        fFontContainer->AssignQM14(*fFontContainerOrg);
        // Has to follow the assignment directly: ForceNotdef may insert or move a glyph, after
        // which source and copy no longer match place by place.
        KeepComponentFlags(*fFontContainerOrg, *fFontContainer);
    }
    if (AppSettings().FontExportForceNotdef) {
        ForceNotdef();
    }
    // Tested after ForceNotdef, which gives an empty font its one glyph; an empty font therefore
    // fails only when the setting is off.
    if (fFontContainer->Count() == 0) {
        RaiseFontException(u"Can't save font files with zero glyphs.");
    }
}

// Makes glyph 0 the .notdef glyph in one of three ways: an included glyph of that name is moved to
// the front, otherwise an unmapped and included glyph 0 is renamed, otherwise a new glyph is
// inserted. A .notdef found at index 5 moves to 0 and the glyphs before it go up by one.
void TOpenTypeExporter::ForceNotdef() {
    TFontContainer& font = *fFontContainer;
    font.RunInsideUpdate(false, [&] {
        TGlyphContainer* notdef = nullptr;
        const int32_t named = font.GlyphIndexByName(u".notdef");
        if (named >= 0 && IsGlyphIncluded(font.Items(named))) {
            notdef = font.Items(named);
            if (named != 0) {
                font.MoveGlyph(named, 0);
            }
        } else if (font.Count() > 0 && !font.Items(0)->IsMapped() && IsGlyphIncluded(font.Items(0))) {
            notdef = font.Items(0);
        } else {
            notdef = font.InsertGlyph(0);
        }
        notdef->SetName(u".notdef");
        font.ForceNotdefOutline(notdef);
        // Moving or inserting has shifted the glyphs' places, so their stored indexes are renewed
        // before other code reads them.
        font.UpdateGlyphIndexes();
    });
}

void TOpenTypeExporter::PrepareVariableFont(int32_t aIndex) {
    PrepareCopy();
    TFontContainer& font = *fFontContainer;
    // A negative index stands for the whole design space rather than one of the font's
    // definitions.
    if (aIndex < 0) {
        font.TruncateVariableFont();
    } else {
        TVFVariableFonts& definitions = *font.VariableFonts();
        // Checked against the definitions of the copy, since those are the ones used below; with
        // two definitions only 0 and 1 pass.
        if (aIndex >= definitions.Count()) {
            RaiseFontExceptionFmt(u"Variable font definition %d does not exist (the font has %d)",
                                  {aIndex, definitions.Count()});
        }
        font.SubSet(*definitions.Items(aIndex));
    }
    font.FontMasters()->SortByTags();
    font.VarInstances()->SortByTags();
    // The lookup follows the subsetting and sorting, so that it sees the masters in their final
    // form. Should it yield null, PrepareFont makes a default.
    fMasterDst = font.FontMasters()->DefaultMaster();
    PrepareFont();
}

// Also called by BuildFontTables when no other preparation has run. The layer instance to export
// must be set, as it is used without a test.
void TOpenTypeExporter::PrepareSingleInstance() {
    fNumberOfExports = 1;
    PrepareCopy();
    TFontContainer& font = *fFontContainer;
    if (font.FontMasters()->DefaultMaster() == nullptr) {
        // A default master has to exist before ForceMaster is asked for another location or the
        // default itself is taken as destination.
        font.ForceDefaultInstance();
    }
    const TBaseLayer* source = fLayerInstanceSrc->Layer();
    if (source == nullptr || source->Tuple() == nullptr) {
        fMasterDst = font.FontMasters()->DefaultMaster();
    } else {
        // The tuple is copied because the layer may belong to the source font; the working copy is
        // given values of its own.
        TVarTuple tuple;
        tuple.Assign(*source->Tuple());
        fMasterDst = font.FontMasters()->ForceMaster(tuple, false);
    }
    // The name may be empty for a master just made at this location; it then gets one from its
    // coordinates.
    if (fMasterDst->Name().empty()) {
        fMasterDst->SetNameFromCoordinates();
    }
    PrepareFont();
}

void TOpenTypeExporter::PrepareMaster(const TFontMaster* aSourceMaster) {
    PrepareCopy();
    TFontMaster* master = nullptr;
    // The given master is only a key: its namesake in the working copy becomes the destination,
    // because later steps change and read the copy's masters.
    if (aSourceMaster == nullptr ||
        !fFontContainer->FontMasters()->FindByName(aSourceMaster->Name(), master)) {
        RaiseFontExceptionFmt(u"The font has no master named \"%s\" to export",
                              {aSourceMaster != nullptr ? aSourceMaster->Name() : std::u16string()});
    }
    fMasterDst = master;
    PrepareFont();
}

void TOpenTypeExporter::PrepareInstance(const TVarInstance* aInstance) {
    if (aInstance == nullptr) {
        RaiseFontException(u"No named instance to export");
    }
    // The instance may belong to the source, whose list the copy replaces: its values are taken first.
    TVarInstance given;
    given.Assign(*aInstance);
    PrepareCopy();
    TFontContainer& font = *fFontContainer;
    if (font.FontMasters()->DefaultMaster() == nullptr) {
        font.ForceDefaultInstance();
    }
    TVarTuple tuple;
    font.VariationAxes()->SetTuple(tuple, given.fCoordinates);
    fMasterDst = font.FontMasters()->ForceMaster(tuple, false);
    TVarInstance* instance = nullptr;
    // An instance already at these coordinates is kept with its own names. Only a newly made one
    // takes over the given instance's values, from which the name table and style bits are later
    // written.
    if (!font.VarInstances()->FindByCoordinates(given.fCoordinates, instance)) {
        instance = font.VarInstances()->ForceInstance(given.fCoordinates);
        instance->Assign(given);
    }
    PrepareFont();
}

// Common last step of the preparations. The order matters: the location and the layout variations
// are settled first, then components and colour, then excluded glyphs go, and only the glyphs left
// over have their contours processed and measured.
void TOpenTypeExporter::PrepareFont() {
    CheckAbort();
    DoProgress(kPreparingText, 3, true);
    TFontContainer& font = *fFontContainer;
    const TAbstractTTFExportOptions& options = Options();
    if (fMasterDst == nullptr) {
        if (font.FontMasters()->DefaultMaster() == nullptr) {
            font.ForceDefaultInstance();
        }
        fMasterDst = font.FontMasters()->DefaultMaster();
    }
    font.VariationAxes()->FixOrder();
    font.RunInsideUpdate(false, [&] {
        font.ForceDefault(fMasterDst);
        // A static export fixes the font at the destination. The feature variations go, as there
        // are no axes left to choose by, and with them the rvrn feature, which exists to serve
        // such variations.
        if (options.ExportVar != TExportVar::evVariable) {
            font.ApplyVariations(fMasterDst);
            TOpenTypeFeatureSet& layout = *font.FeatureSet();
            // Both loops run backwards because a deletion shortens the list and would make a
            // forward loop skip the next entry.
            for (int32_t i = layout.Variations()->Count() - 1; i >= 0; --i) {
                layout.DeleteVariation(layout.Variations()->Items(i));
            }
            for (int32_t i = layout.Features()->Count() - 1; i >= 0; --i) {
                TOpenTypeFeature* feature = layout.Features()->Items(i);
                if (feature->Tag() == TOpenTypeFeatureTagRec(FeatureTag("rvrn"))) {
                    layout.DeleteFeature(feature);
                }
            }
            font.ForceSingleInstance();
        }
    });
    const TAppSettings& settings = AppSettings();
    if (settings.FontExportFlattenComponents) {
        DoProgress(u"Flatten components...", 4, true);
        font.RunInsideUpdate(false, [&] { font.FlattenComponents(); });
    }
    // Composite records are a matter of glyf, so this step is left out for CFF outlines.
    if (!OutlinesAreCFF()) {
        font.RunInsideUpdate(false, [&] { font.ForceSupportedComponents(); });
    }
    // Colour layers are converted or cleared while the glyphs they refer to are still in the font.
    PrepareColorGlyphs();
    font.FeatureSet()->CheckRanges();
    // Removing a glyph can leave its components unused, so the passes repeat until the count
    // stands still: 100 glyphs may become 97, then 96, and the third pass finds nothing and ends
    // the loop. The start value -1 guarantees a first pass.
    for (int32_t before = -1; before != font.Count();) {
        before = font.Count();
        RemoveExcludedGlyphs();
    }
    if (font.Count() == 0) {
        RaiseFontException(
            u"There are no glyphs included for this export. Can't save font files without glyphs.");
    }
    // Exactly 65,535 glyphs pass. CreateBaseTables narrows the count to 16 bits and relies on this
    // limit.
    if (font.Count() > kMaxExportGlyphs) {
        RaiseFontException(u"Can't save font files with more than 65535 glyphs.");
    }
    CheckAbort();
    font.RunInsideUpdate(false, [&] {
        // Open contours and components are dealt with before overlaps are removed, and the
        // automatic ranges and metrics come after these, so that they describe the final outlines.
        ProcessOpenContours();
        DoProgress(u"Processing components...", 6, true);
        font.ProcessComponentAction(options.ComponentAction);
        RemoveOverlaps();
        if (options.AutoCalcs.Contains(TExportAutoCalc::eacCharRanges)) {
            font.AutoCalcCharRanges();
        }
        if (options.AutoCalcs.Contains(TExportAutoCalc::eacMetrics)) {
            font.AutoCalcAdditionalMetrics();
        }
        if (options.AutoCalcs.Contains(TExportAutoCalc::eacModified)) {
            font.GlobalMetrics()->fModified = DateTimeToLongDateTime(NowUTC());
        }
        if (!options.FontFamily.empty()) {
            font.SetFontTestName(options.FontFamily);
        }
        // A family name from the options is set before this, so that variables and calculated
        // names already build on it.
        font.ReplaceNameVariables();
        font.AutoCalcNaming(options.ExportVar == TExportVar::evVariable,
                            options.AutoCalcs.Contains(TExportAutoCalc::eacFamilyNames),
                            options.AutoCalcs.Contains(TExportAutoCalc::eacExtendedNames));
    });
    DoProgressPercent(9);
}

void TOpenTypeExporter::RemoveExcludedGlyphs() {
    TFontContainer& font = *fFontContainer;
    // A table kept as bytes that names glyphs by index (MATH, JSTF) uses glyphs we cannot see: with one
    // in the font, no glyph counts as unused, or the table would name the glyphs after a removed one.
    const bool excludeUnused = AppSettings().FontExportExcludeUnusedGlyphs && !HasGlyphIndexingRawTable(font);
    // Renewed on each pass, because the removals of the pass before change which glyphs are used.
    font.UpdateUsageFlags(false);
    font.RunInsideUpdate(false, [&] {
        bool marked = false;
        for (TGlyphContainer* glyph : font) {
            if (!IsGlyphIncluded(glyph) || (excludeUnused && !glyph->IsUsed())) {
                glyph->MarkForDeletion();
                marked = true;
            }
        }
        // With nothing marked the font is left alone, the count stays the same and the loop in
        // PrepareFont ends.
        if (!marked) {
            return;
        }
        // A separate loop, since a composite may come before its component: when glyph 10 uses
        // glyph 80, the mark on 80 is not yet set as the first loop passes 10. Decomposing keeps
        // the shape in the composite after its component has gone.
        for (TGlyphContainer* glyph : font) {
            if (!glyph->fStates.Contains(TGlyphContainerState::gsDeletePending) &&
                glyph->Layers()->HasComponentsMarkedForDeletion()) {
                glyph->Layers()->DecomposedComponentsMarkedForDeletion();
            }
        }
        font.RemoveDeletedGlyphsFromColor();
        font.PrepareForGlyphDeletion();
        font.DataForUndoStored();
    });
}

void TOpenTypeExporter::PrepareColorGlyphs() {
    TFontContainer& font = *fFontContainer;
    const TColorFormat format = Options().ColorFormat;
    const TOpenContours open = Options().OpenContours;
    // Conversion reads the colour layers, so it comes before they are cleared. cfBoth converts and
    // keeps them, cfSVG and cfSVGCPAL convert and then clear, cfCOLR does neither, and cfNone only
    // clears.
    font.RunInsideUpdate(false, [&] {
        if (format == TColorFormat::cfBoth || format == TColorFormat::cfSVGCPAL ||
            format == TColorFormat::cfSVG) {
            font.ConvertCOLRtoSVG(format == TColorFormat::cfSVGCPAL,
                                  open == TOpenContours::ocSingleStroke ||
                                      open == TOpenContours::ocDoubleStroke);
        }
        if (format != TColorFormat::cfBoth && format != TColorFormat::cfCOLR) {
            font.ClearColorGlyphs();
        }
    });
}

// Options other than the three handled here leave open contours as they are.
void TOpenTypeExporter::ProcessOpenContours() {
    TFontContainer& font = *fFontContainer;
    switch (Options().OpenContours) {
    case TOpenContours::ocExclude:
        font.DeleteOpenContours();
        break;
    case TOpenContours::ocSingleStroke:
    case TOpenContours::ocDoubleStroke: {
        const bool single = Options().OpenContours == TOpenContours::ocSingleStroke;
        for (TGlyphContainer* glyph : font) {
            // The layers of all masters are treated alike, not just the destination's, as a
            // variable export needs them too.
            for (TGlyphLayerMaster* layer : *glyph->Layers()) {
                if (TOutlineBase* outline = layer->Outline()) {
                    if (single) {
                        outline->Elements().PerformSingleStroke();
                    } else {
                        outline->Elements().PerformDoubleStroke();
                    }
                }
            }
            glyph->Layers()->Changed();
        }
        break;
    }
    default:
        break;
    }
}

void TOpenTypeExporter::RemoveOverlaps() {
    if (Options().ContourAction != TContourAction::conRemoveOverlap) {
        return;
    }
    for (TGlyphContainer* glyph : *fFontContainer) {
        // Overlap removal can take long, so the user can abort between two glyphs.
        CheckAbort();
        DoProgress(Format(u"Removing overlap glyph %d (%s)", {glyph->GlyphIndex(), glyph->Name()}), 8, false);
        glyph->Layers()->RemoveOverlap();
    }
}

} // namespace qm
