/*
 * Fills one new font entry of the CFF table from the font container, so that the table can be
 * written later. The constructor fixes the layer and obtains its metrics, and Convert then copies
 * names, style flags, glyph names, widths, underline, box and matrix. Names and style come from
 * the default instance and keep the entry's defaults where there is none.
 */
#include "sfnt/cff/true_type_to_cff_converter.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/global_metrics.h"
#include "sfnt/cff/cff_font.h"
#include "sfnt/cff/cff_table.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"

namespace qm {

TTrueTypeToCFFConverter::TTrueTypeToCFFConverter(TFontContainer* aFontContainer, TBaseLayer* aLayer,
                                                 const TCalculatedProperties& aCalculatedProperties,
                                                 TTableCFF* aCFFTable)
    : fFontContainer(aFontContainer), fAvgCharWidth(aCalculatedProperties.AvgCharWidth),
      fBoundingBox(aCalculatedProperties.BoundingBoxInfo.BoundingBox), fCFFTable(aCFFTable),
      fMetricsInstance(aFontContainer->FontMasters()->MetricsNeeded(aLayer)) {
    aCFFTable->CFFFont().fLayerInstance->SetLayer(aLayer);
}

TTrueTypeToCFFConverter::~TTrueTypeToCFFConverter() = default;

void TTrueTypeToCFFConverter::Convert() {
    fCFFTable->Clear();
    TCFFFontEntry* entry = fCFFTable->CFFFont().AddEntry();
    entry->fFontContainer = fFontContainer;
    const TVarInstance* instance = fFontContainer->GetDefaultVarInstance();
    const TGlobalMetrics* metrics = fFontContainer->GlobalMetrics();
    if (instance != nullptr) {
        entry->fFontName = instance->fNamePostScript.DefaultName();
        // The full name is cut to 26 characters, as the font's own writer always did.
        entry->SetFullFontName(instance->fNameFullFontName.DefaultName().substr(0, 26));
        entry->fFamilyName = instance->fNameFontFamily.DefaultName();
        entry->fWeight = instance->fNameFontSubfamily.DefaultName();
        // Bit 5 (value 32) of the OS/2 selection flags is BOLD.
        entry->fForceBold = instance->fWeightClass >= 600 || (instance->fSelection & 32) != 0;
        // In PANOSE, family 2 is Latin text, and only there does proportion 9 mean monospaced.
        entry->fIsFixedPitch = instance->fPanose.FamilyType == 2 && instance->fPanose.Proportion == 9;
    }
    entry->fCopyright = metrics->NameCopyright().DefaultName();
    entry->fVersion = metrics->fFontRevision.ToFontVersionString();
    // Names are added in container order, the order in which the charstrings are written, so both
    // agree on the glyph index.
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
        entry->fCharSet->Add(fFontContainer->Items(i)->fName);
    }
    entry->fDefaultWidthX = 200;
    entry->fNominalWidthX = fAvgCharWidth;
    entry->fItalicAngle = fMetricsInstance->MetricsEx()->fItalicAngle;
    const int32_t thickness = fMetricsInstance->Metrics()->f_unds;
    // Moves the position from the top edge of the stroke to its centre: top -100 with thickness 50
    // gives -125.
    entry->fUnderlinePosition = fMetricsInstance->Metrics()->f_undo - thickness / 2;
    entry->fUnderlineThickness = thickness;
    entry->fFontBBox = DoubleRectToRect(fBoundingBox);
    // An em size of zero or less would make the scale meaningless, so 1000 stands in, giving a
    // matrix scale of 0.001.
    const double unitsPerEm = metrics->fUnitsPerEm > 0 ? metrics->fUnitsPerEm : 1000;
    InitIdentityMatrix(entry->Matrix2);
    ScaleMatrix(entry->Matrix2, 1 / unitsPerEm, 1 / unitsPerEm);
}

} // namespace qm
