#pragma once
// The VOLT project source a font may carry ('TSIV', any tag accepted): text lines the importer hands to
// the VOLT compiler. Read only: the text is UTF-8 or UTF-16 after a byte-order mark, Windows-1252
// without one, split at CR, LF or CR LF; nothing is written.

#include "fontdata/records/table_base.h"

#include <memory>

namespace qm {

class TStream;
class TStringList;

class TTableTSIV : public TFontTable {
    QM_CLASS(TTableTSIV, TFontTable, .LogTagName = u"TTableTSIV")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("TSIV");
    explicit TTableTSIV(const TTag& aTag);
    ~TTableTSIV() override;

    // The rest of the stream from its position.
    void LoadFromStream(TStream& aStream) override;
    // Writes nothing.
    void SaveToStream(TStream& aStream) override;

    TStringList& Data() const { return *fData; }

private:
    std::unique_ptr<TStringList> fData;
};

} // namespace qm
