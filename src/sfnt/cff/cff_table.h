#pragma once
// The "CFF " table of the table list: it owns the CFF font set and gives the font importer the glyph
// count, names and outlines of the set's first font, and the exporter a font set to fill and write.
// CFF2 tables are held raw (raw_table_holders.h) and read by their own reader.

#include "fontdata/records/table_base.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TBaseGlyphLayer;
class TCFFFont;
class TCFFFontEntry;
class TTableCmap;

class TTableCFF : public TFontTable {
    QM_CLASS(TTableCFF, TFontTable, .LogTagName = u"TTableCFF")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("CFF ");
    // The tag is normalised to four characters; any but "CFF " raises FontException "Creating Fonttable
    // %s with tag %s".
    explicit TTableCFF(const TTag& TheTableTag);
    ~TTableCFF() override;

    // fUnitsPerEm is handed to the font set first; a CFF table whose reading fails raises.
    void LoadFromStream(TStream& aStream) override;
    // Offsets count from the stream's position.
    void SaveToStream(TStream& aStream) override;
    void Clear() {}

    int32_t GlyphCount() const;
    // Empty without a first font or outside the charset.
    std::u16string GetGlyphName(int32_t aIndex) const;
    void GetGlyphOutlines(int32_t aIndex, const TTableCmap* aCMAPTable, TBaseGlyphLayer* aLayer);

    TCFFFont& CFFFont() const { return *fCFFFont; }

    std::unique_ptr<TCFFFont> fCFFFont;
    TCFFFontEntry* fFirstFont = nullptr;
    int32_t fUnitsPerEm = 1000;
};

} // namespace qm
