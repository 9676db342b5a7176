#pragma once
// A font table the system does not interpret, kept as raw bytes under its four-character tag, and its
// two kinds: the unknown tables of an opened font and its TrueType hinting tables. The font's two table
// lists (font_tables.h) hold them and save them in the project stream.
//
// Project form (LoadFromStreamEx / SaveToStreamEx): the byte count as UInt32 little-endian, then exactly
// that many bytes.

#include "fontdata/records/table_base.h"

#include <cstdint>
#include <memory>

namespace qm {

class TMemoryStream;
class TStream;

class TTableStream : public TFontTable {
    QM_CLASS(TTableStream, TFontTable, .LogTagName = u"TTableStream")
public:
    // Keeps at most the first four characters of the tag; starts without bytes.
    explicit TTableStream(const TTag& aTableTag);
    ~TTableStream() override;

    TMemoryStream& Stream() const { return *fStream; }

    // The whole of aStream, read from its beginning whatever its position.
    void LoadFromStream(TStream& aStream) override;
    // All bytes, at aStream's position; an empty table writes nothing.
    void SaveToStream(TStream& aStream) override;

    // The count, then the bytes from aStream's position; a count of 0 leaves the table empty and reads
    // nothing more. A count beyond the bytes left raises EReadError naming the table before anything is
    // read into it; the table keeps its bytes.
    void LoadFromStreamEx(TStream& aStream);
    // The count, then the whole content from its first byte, whatever its position. A table of 4 GiB
    // or more raises EWriteError before anything is written.
    void SaveToStreamEx(TStream& aStream) const;

    std::unique_ptr<TMemoryStream> fStream;
};

// A table of an opened font that no class of the system reads, kept to be written out again.
class TTableUnknown : public TTableStream {
    QM_CLASS(TTableUnknown, TTableStream, .LogTagName = u"TTableUnknown")
public:
    using TTableStream::TTableStream;
};

// A TrueType hinting table (fpgm, prep, cvt and their kin), kept as it was read.
class TTableHinting : public TTableStream {
    QM_CLASS(TTableHinting, TTableStream, .LogTagName = u"TTableHinting")
public:
    using TTableStream::TTableStream;
};

} // namespace qm
