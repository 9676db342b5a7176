/*
 * Keeps the table's text in a string list created with the object, so Data() can be used before a
 * load.
 */
#include "sfnt/volt_source_table.h"

#include "rtl/streams.h"
#include "rtl/string_list.h"

namespace qm {

TTableTSIV::TTableTSIV(const TTag& aTag) : TFontTable(aTag), fData(std::make_unique<TStringList>()) {}

TTableTSIV::~TTableTSIV() = default;

void TTableTSIV::LoadFromStream(TStream& aStream) {
    fData->LoadFromStream(aStream, nullptr);
}

void TTableTSIV::SaveToStream(TStream& aStream) {
    (void)aStream;
}

} // namespace qm
