#pragma once
// TDMFMX: the module of the glyph editor's indicator pictures (component name "DMFMX"); its creation
// does nothing else.

#include "ui/shell/image_list.h"

namespace qm {

class TDMFMX {
public:
    TDMFMX();

    TImageList ilIndicators;
};

} // namespace qm
