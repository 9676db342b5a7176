#pragma once
// TWOFFImporter: turns a WOFF 1.0 or WOFF2 file (formats in woff_data_types.h) back into an sfnt byte
// stream, which the OpenType importer then reads like any font file.
//
// Nothing is decoded beyond what the directory announces: a WOFF 1.0 table inflates to exactly its
// original length, the WOFF2 brotli stream to exactly the total of the directory's stored lengths (at
// most 512 MiB), and every table, stream window and record lies inside the data it is read from; any
// other input raises EWOFFException naming the field. WOFF2 glyf and loca stored transformed are rebuilt
// into ordinary tables (each glyph padded to a multiple of 4), a transformed hmtx is rebuilt with the
// left side bearings taken from the glyphs' xMin, and the sfnt written from a WOFF2 file gets its
// tables' checksums and head's checkSumAdjustment computed (WOFF2 carries none). A WOFF 1.0 file's
// checksums are carried over as its directory gives them.

#include "fontio/raw_table_directory.h"
#include "fontio/woff_data_types.h"
#include "foundation/base_object.h"

#include <cstdint>
#include <string>

namespace qm {

class TWOFFImporter : public TObjectEx {
    QM_CLASS(TWOFFImporter, TObjectEx, .LogTagName = u"WOFF2TTF",
             .Exception = &ExceptionClassOf<EWOFFException>)
public:
    TWOFFImporter();
    ~TWOFFImporter() override;
    TWOFFImporter(const TWOFFImporter&) = delete;
    TWOFFImporter& operator=(const TWOFFImporter&) = delete;

    // Reads the whole file into memory and decodes it.
    void LoadWOFFFromFile(const std::u16string& aFileName);
    // Decodes the web font that begins at the stream's position (offsets count from there).
    void LoadWOFFFromStream(TStream& aStream);
    // The sfnt, written from position 0 with the tables in the order of the WOFF directory.
    void SaveTTFToStream(TStream& aStream);
    // The same through memory, then into the file through a temporary file and a rename.
    void SaveTTFToFile(const std::u16string& aFileName);

    int32_t WoffVersion() const { return fWoffVersion; }
    const TWOFF1Header& HeaderWOFF1() const { return fHeaderWOFF1; }
    const TWOFF2Header& HeaderWOFF2() const { return fHeaderWOFF2; }
    TSimpleTrueTypeFont& FontLight() { return fFontLight; }

private:
    void ReadHeader(const uint8_t* aData, size_t aSize);
    void ReadTablesWoff(const uint8_t* aData, size_t aSize);
    void ReadTablesWoff2(const uint8_t* aData, size_t aSize);
    void RebuildGlyfAndLoca(TTrueTypeTableInfo& aGlyf, TTrueTypeTableInfo& aLoca);
    void RebuildHmtx(TTrueTypeTableInfo& aHmtx);

    TSimpleTrueTypeFont fFontLight;
    int32_t fWoffVersion = 0;
    TWOFF1Header fHeaderWOFF1;
    TWOFF2Header fHeaderWOFF2;
    std::vector<int16_t> fXMins;
};

} // namespace qm
