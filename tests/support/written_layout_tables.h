#pragma once
// The layout tables of a feature set written as the exporter writes them: PrepareBeforeSplit, the split
// into a GSUB and a GPOS set, each half that has scripts written, then GDEF from the whole set when either
// half was written.
//
//   const TWrittenLayoutTables tables = WriteLayoutHalves(*font.FeatureSet());   // "GSUB", "GPOS", "GDEF"
//
// Writing prepares the set for the split, as the export does its working copy: the set is for writing only
// afterwards.

#include "fontio/feature_splitter.h"
#include "layout/binary/feature_set_writer.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/virtual_feature_set.h"
#include "rtl/streams.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qm::testing {

// Table tag -> the table's bytes, for the tables that were written.
using TWrittenLayoutTables = std::map<std::string, std::vector<uint8_t>>;

inline TWrittenLayoutTables WriteLayoutHalves(TOpenTypeFeatureSet& aSet) {
    aSet.PrepareBeforeSplit();
    TOpenTypeFeatureSplitter splitter(&aSet);
    splitter.Split();
    struct THalf {
        const char* Tag;
        TOpenTypeFeatureSet* Set;
        TLayoutTableKind Kind;
    };
    const THalf halves[] = {{"GSUB", splitter.GSUBSet(), TLayoutTableKind::ltkGSUB},
                            {"GPOS", splitter.GPOSSet(), TLayoutTableKind::ltkGPOS}};
    TWrittenLayoutTables written;
    for (const THalf& half : halves) {
        if (half.Set->Scripts()->Count() == 0) {
            continue;
        }
        TMemoryStream stream;
        TOpenTypeFeatureSetWriter(half.Set, half.Kind).SaveToStream(stream);
        written[half.Tag] = stream.ToBytes();
    }
    if (!written.empty()) {
        TMemoryStream stream;
        aSet.SaveToFontGDEFStream(stream);
        written["GDEF"] = stream.ToBytes();
    }
    return written;
}

} // namespace qm::testing
