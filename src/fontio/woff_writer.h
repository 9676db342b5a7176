#pragma once
// TWOFFExporter: turns a finished sfnt font into WOFF 1.0 and WOFF2 files (formats in woff_data_types.h).
//
// The font is read raw, table by table, into a TSimpleTrueTypeFont, from which both containers are built;
// nothing needs the font model (no importer runs). WOFF 1.0 keeps the
// tables' data in the sfnt's physical order and its directory in the sfnt's directory order; each table
// is deflated at zlib level 9 when that makes it strictly smaller. WOFF2 lists the tables in tag order,
// stores glyf and loca transformed unless the transformed glyf would be larger than the two tables, and
// compresses all data as one brotli stream at quality 11 with a window of 2^24 bytes (the largest that
// RFC 7932 decoders accept).
//
// The glyf transform works on the raw glyf and loca records, so points, flags and instructions travel
// exactly as the font holds them (hints index the points); the loca format and the version numbers come
// from the raw head table.
//
// A save builds the whole container in memory and writes the file only at the end, through a temporary
// file and a rename: a failure (an abort, a font without a head table) leaves the target untouched.
// Each save sorts the raw tables again, so the two may come in either order, and each rebuilds the
// transformed glyf.

#include "fontio/raw_table_directory.h"
#include "fontio/woff_data_types.h"
#include "foundation/base_object.h"
#include "rtl/streams.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace qm {

class TWOFFExporter : public TObjectEx {
    QM_CLASS(TWOFFExporter, TObjectEx, .LogTagName = u"TTF2WOFF")
public:
    TWOFFExporter();
    ~TWOFFExporter() override;
    TWOFFExporter(const TWOFFExporter&) = delete;
    TWOFFExporter& operator=(const TWOFFExporter&) = delete;

    // Reads the file into memory and loads it; the file is only read.
    void LoadTTFFromFile(const std::u16string& aFileName);
    void LoadTTFFromStream(TStream& aStream);
    void SaveWOFFToFileWoff(const std::u16string& aFileName);
    void SaveWOFFToFileWoff2(const std::u16string& aFileName);
    // Into an empty target (table offsets are positions of the target).
    void SaveWOFFToStreamWoff(TStream& aStream);
    void SaveWOFFToStreamWoff2(TStream& aStream);
    // Makes the save under way stop at its next check with EWOFFExportAborted; safe from any thread.
    void Abort() { fAborted = true; }

    TSimpleTrueTypeFont& FontLight() { return fFontLight; }
    // The transformed glyf of the last WOFF2 save (empty when the font has none).
    TMemoryStream& TransformedGlyf() { return fTransformGlyf; }

private:
    void CheckAborted();
    // Builds fTransformGlyf from the raw glyf and loca; false when the records cannot be transformed.
    bool TransformGlyf();
    // head's fontRevision as the major and minor version fields; raises for a font without head.
    void HeadVersion(uint16_t& aMajor, uint16_t& aMinor);

    std::atomic<bool> fAborted{false};
    TSimpleTrueTypeFont fFontLight;
    TStream* fWOFFStream = nullptr;
    int64_t fStreamStartPos = 0;
    TMemoryStream fTableStream;
    TMemoryStream fTransformGlyf;
};

} // namespace qm
