#pragma once
// The base of every table object of a font file, and the table kept as raw bytes.
//
// A table is named by its four-character tag and reads and writes itself from and to a big-endian font
// stream positioned at the table's data. Copying and comparing go through that stream form, so both
// need classes that implement LoadFromStream and SaveToStream; the base's raise EAbstractError.
//
// The sfnt table list creates tables by tag through a TFontTableClass, the factory of one table class.

#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace qm {

class TStream;
class TMemoryStream;
class TFontTable;

// Creates a table of one class for a tag.
using TFontTableClass = std::unique_ptr<TFontTable> (*)(const TTag& aTableTag);

class TFontTable : public TObjectEx {
    QM_CLASS(TFontTable, TObjectEx, .LogTagName = u"TFontTable")
public:
    // Keeps at most the first four characters of the tag, unpadded.
    explicit TFontTable(const TTag& aTableTag);
    ~TFontTable() override;

    const TTag& TableTag() const { return fTableTag; }

    virtual void LoadFromStream(TStream& aStream);
    // Not const: writing may bring a table's derived fields (counts, offsets) up to date.
    virtual void SaveToStream(TStream& aStream);
    // Not const: a table may first drop the parts that have nothing to write (the character map's empty
    // records).
    virtual bool IsEmpty() { return false; }

    // Another table's bytes, as its SaveToStream writes them, read back by this table's LoadFromStream.
    void Assign(TFontTable& aSource);
    // A table equals another table whose stream form has the same bytes, whatever the tags; any other
    // object only when it is this one.
    bool Equals(const TObjectEx* other) const override;

protected:
    // Raises FontException "Creating Fonttable %s with tag %s" (aClassName, the given tag) unless the
    // given tag is aExpected as a counted string, length and characters.
    static void CheckTableTag(const TTag& aGiven, const TTag& aExpected, std::u16string_view aClassName);

    TTag fTableTag;
};

// The factory of table class T.
template <class T> TFontTableClass FontTableClassOf() {
    return
        [](const TTag& aTableTag) -> std::unique_ptr<TFontTable> { return std::make_unique<T>(aTableTag); };
}

// A table whose content is kept as uninterpreted bytes (glyf, STAT, avar, fvar, gvar, MVAR, HVAR, VVAR).
class TStreamTable : public TFontTable {
    QM_CLASS(TStreamTable, TFontTable, .LogTagName = u"TStreamTable")
public:
    explicit TStreamTable(const TTag& aTableTag);
    ~TStreamTable() override;

    TMemoryStream& MemoryStream() const { return *fStream; }

    // The whole of aStream, from its beginning whatever its position.
    void LoadFromStream(TStream& aStream) override;
    // The whole content, at aStream's position.
    void SaveToStream(TStream& aStream) override;
    // Replaces the content by aCount bytes from aStream's position, or by the whole of aStream from its
    // beginning when aCount is 0 or less. Raises EReadError, keeping the old content, when aStream holds
    // fewer than aCount bytes from its position.
    void CopyFrom(TStream& aStream, int64_t aCount);
    void Clear();

private:
    std::unique_ptr<TMemoryStream> fStream;
};

} // namespace qm
