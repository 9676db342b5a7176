#include "sources/source_exporter.h"

#include "fontdata/records/font_data_types.h"

namespace qm {

TBaseExporter::~TBaseExporter() = default;

void TBaseExporter::DoProgress(const std::u16string& aActivity, int32_t aProgress) {
    fCurrentActivity = aActivity;
    if (fOnProgress) {
        fOnProgress(aActivity, aProgress);
    }
}

void TBaseExporter::DoSubProgress(int32_t aStart, int32_t aEnd, int32_t aIndex, int32_t aCount) {
    if (aCount < 1) {
        return;
    }
    // The product is taken in 32 bits, as the reports of the other exporters are.
    const int32_t product =
        static_cast<int32_t>(static_cast<uint32_t>(aEnd - aStart) * static_cast<uint32_t>(aIndex));
    const int32_t progress = aStart + RoundToInt(static_cast<double>(product) / aCount);
    if (fOnProgress) {
        fOnProgress(fCurrentActivity, progress);
    }
}

} // namespace qm
