#pragma once
// The digital signature table ('DSIG'). A font that is changed loses its signatures, so the table is
// written as a header of no signatures: version, numSignatures 0 and flags (uint32, uint16, uint16).
// A new table writes 00 00 00 01 00 00 00 00. Reading takes the header (missing fields read as 0, with
// a warning) and ignores the signature records after it.

#include "fontdata/records/table_base.h"
#include "fontdata/streams/font_record_layout.h"

#include <cstdint>

namespace qm {

class TStream;

struct TDsigHeader {
    uint32_t version = 0;
    uint16_t numSignatures = 0;
    uint16_t flags = 0;
};
constexpr TRecordLayout kDsigHeaderLayout{
    TRecordField{u"version", &TDsigHeader::version},
    TRecordField{u"numSignatures", &TDsigHeader::numSignatures},
    TRecordField{u"flags", &TDsigHeader::flags},
};
static_assert(kDsigHeaderLayout.Size == 8);

class TTableDSIG : public TFontTable {
    QM_CLASS(TTableDSIG, TFontTable, .LogTagName = u"TTableDSIG")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("DSIG");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "DSIG".
    explicit TTableDSIG(const TTag& TheTableTag);
    ~TTableDSIG() override;

    void LoadFromStream(TStream& StreamData) override;
    void SaveToStream(TStream& StreamData) override;

    uint32_t TableVersionNumber() const { return FTableVersionNumber; }
    // The count read; never written, as the records are not.
    uint16_t NumSigs() const { return FNumSigs; }
    uint16_t Flag() const { return FFlag; }

private:
    uint32_t FTableVersionNumber = 1;
    uint16_t FNumSigs = 0;
    uint16_t FFlag = 0;
};

} // namespace qm
