#include "sfnt/signature_table.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "sfnt/table_fields.h"

namespace qm {

TTableDSIG::TTableDSIG(const TTag& TheTableTag) : TFontTable(TheTableTag) {
    CheckTableTag(TheTableTag, Tag("DSIG"), StaticClass().ClassName());
}

TTableDSIG::~TTableDSIG() = default;

void TTableDSIG::LoadFromStream(TStream& StreamData) {
    TTableFieldReader r(StreamData, u"DSIG");
    FTableVersionNumber = r.U32(u"version");
    FNumSigs = r.U16(u"numSignatures");
    FFlag = r.U16(u"flags");
}

void TTableDSIG::SaveToStream(TStream& StreamData) {
    // The signature records are not kept, so the count written must not promise any.
    StreamWriteULongBigEndian(StreamData, FTableVersionNumber);
    WriteUInt16BE(StreamData, 0);
    WriteUInt16BE(StreamData, FFlag);
}

} // namespace qm
