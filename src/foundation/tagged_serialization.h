#pragma once

#include <utility>
// The tagged, self-describing form of the binary writer and reader.
//
// Each value is framed as: its type letter (1 byte); for "A", "U", "W", "r" and "x" the payload size in
// bytes (unsigned 32-bit little-endian); the payload; the end mark "|" (0x7C). Reading converts between
// compatible types (an Integer accepts a stored Byte, ShortInt, Word, SmallInt, Cardinal or Integer) and
// raises EReadException "Unable to convert "%s" to "%s"" otherwise.

#include "foundation/binary_reader_writer.h"

namespace qm {

class TBinarySerializer : public TBinaryWriter {
    QM_CLASS(TBinarySerializer, TBinaryWriter)
public:
    TBinarySerializer() { fFramesValues = true; }
    // A payload of 4 GiB or more does not fit the size field and raises EWriteException.
    void BeginValue(char letter, int64_t size) override;
    void EndValue(char letter) override;
};

class TBinaryDeSerializer : public TBinaryReader {
    QM_CLASS(TBinaryDeSerializer, TBinaryReader)
public:
    template <class... TArgs>
    explicit TBinaryDeSerializer(TArgs&&... args) : TBinaryReader(std::forward<TArgs>(args)...) {
        fFramesValues = true;
    }

    // Reads the stored letter and, for the sized letters, the stored size.
    void BeginValue(char& letter, int64_t& size) override;
    // Reads the end mark; any other byte raises EReadException "Expecting "|"".
    void EndValue(char letter) override;

    // The next type letter, without consuming it.
    char NextTokenType() const;
};

} // namespace qm
