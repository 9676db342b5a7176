// The working copy of each file, until its full preparation for export exists: the source copied
// whole, at the master the file is written for.

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_exporter.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

namespace qm {

namespace {

// A master pointer belongs to its own container, so the source's master is looked up again in the
// copy, by name. A null source master, or a name the copy lacks, gives the copy's default master.
TFontMaster* CopyOfMaster(TFontContainer& aCopy, const TFontMaster* aSourceMaster) {
    TFontMaster* master = nullptr;
    if (aSourceMaster != nullptr && aCopy.FontMasters()->FindByName(aSourceMaster->Name(), master)) {
        return master;
    }
    return aCopy.FontMasters()->DefaultMaster();
}

} // namespace

void TOpenTypeExporter::PrepareVariableFont(int32_t) {
    CheckAbort();
    fFontContainer->AssignQM14(*fFontContainerOrg);
    // Read after the copy, so that the master comes from the data just assigned.
    fMasterDst = fFontContainer->FontMasters()->DefaultMaster();
}

void TOpenTypeExporter::PrepareSingleInstance() {
    fNumberOfExports = 1;
    CheckAbort();
    fFontContainer->AssignQM14(*fFontContainerOrg);
    TFontMaster* master = nullptr;
    const TBaseLayer* layer = fLayerInstanceSrc->Layer();
    // The instance's layer leads to a master through its tuple. The tests run left to right, so a
    // null layer or tuple selects the default master before it can be dereferenced; a tuple that
    // no master matches ends there too.
    if (layer == nullptr || layer->Tuple() == nullptr ||
        !fFontContainer->FontMasters()->FindByTuple(*layer->Tuple(), master)) {
        master = fFontContainer->FontMasters()->DefaultMaster();
    }
    fMasterDst = master;
}

void TOpenTypeExporter::PrepareMaster(TFontMaster* aSourceMaster) {
    CheckAbort();
    fFontContainer->AssignQM14(*fFontContainerOrg);
    fMasterDst = CopyOfMaster(*fFontContainer, aSourceMaster);
}

void TOpenTypeExporter::PrepareInstance(TVarInstance*) {
    CheckAbort();
    fFontContainer->AssignQM14(*fFontContainerOrg);
    fMasterDst = fFontContainer->FontMasters()->DefaultMaster();
}

} // namespace qm
