// The font container's side of the font's naming records: repairs of the family and style names.
#include "fontcontainer/font_container.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

namespace qm {

void TFontContainer::FixFontNames() {
    // Only a real named instance at the default master: the stand-by instance is nobody's name.
    const TFontMaster* defaultMaster = fFontMasters->DefaultMaster();
    TVarInstance* instance = nullptr;
    if (defaultMaster == nullptr || defaultMaster->Coordinates() == nullptr ||
        !fVarInstances->FindByCoordinates(*defaultMaster->Coordinates(), instance)) {
        return;
    }
    TSingleNameList& family = fGlobalMetrics->FontName();
    if (family.DefaultName().empty()) {
        family.Assign(instance->fNameFontFamily);
    }
    if (family.Same(instance->fNameFontFamily)) {
        instance->fNameFontFamily.Clear();
    }
    TSingleNameList& style = instance->fStyleName;
    if (style.DefaultName().empty()) {
        style.Assign(instance->fNameFontSubfamily);
    }
    if (style.Same(instance->fNameFontSubfamily)) {
        instance->fNameFontSubfamily.Clear();
    }
    fFontMasters->DefaultMaster()->SetName(style.DefaultName());
}

} // namespace qm
