#pragma once
// Fills the "CFF " table for a font exported with CFF outlines: one font entry with the names, version,
// charset, widths, metrics, bounding box and font matrix of the exported master. The charstrings are
// encoded later, when the table is written, from the layer given here.
//
// The exporter first decomposes hybrid layers and forces cubic curves (every contour then starts on-curve
// and composites are decomposed), computes the calculated properties for the master, then creates the
// converter, calls Convert and frees it.

#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"

#include <cstdint>
#include <memory>

namespace qm {

class TBaseLayer;
class TFontContainer;
class TMetricsInstance;
class TTableCFF;
struct TCalculatedProperties;

class TTrueTypeToCFFConverter : public TObjectEx {
    QM_CLASS(TTrueTypeToCFFConverter, TObjectEx)
public:
    // Takes what it needs of aCalculatedProperties (the average width and the bounding box), points the
    // table's font set at aLayer and obtains the metrics at aLayer.
    TTrueTypeToCFFConverter(TFontContainer* aFontContainer, TBaseLayer* aLayer,
                            const TCalculatedProperties& aCalculatedProperties, TTableCFF* aCFFTable);
    ~TTrueTypeToCFFConverter() override;

    void Convert();

    TFontContainer* fFontContainer = nullptr;
    int32_t fAvgCharWidth = 0;
    TDoubleRect fBoundingBox;
    TTableCFF* fCFFTable = nullptr;
    std::unique_ptr<TMetricsInstance> fMetricsInstance;
};

} // namespace qm
