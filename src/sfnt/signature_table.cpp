#include "sfnt/signature_table.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "sfnt/table_fields.h"

namespace qm {

TTableDSIG::TTableDSIG(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableDSIG::~TTableDSIG() = default;

void TTableDSIG::LoadFromStream(TStream& StreamData) {
    TDsigHeader header;
    TTableFieldReader(StreamData, u"DSIG").Read(kDsigHeaderLayout, header);
    FTableVersionNumber = header.version;
    FNumSigs = header.numSignatures;
    FFlag = header.flags;
}

void TTableDSIG::SaveToStream(TStream& StreamData) {
    // The signature records are not kept, so the count written must not promise any.
    kDsigHeaderLayout.Write(StreamData, TDsigHeader{FTableVersionNumber, 0, FFlag});
}

} // namespace qm
