#pragma once
// In-place compression of memory streams (zlib; libdeflate where the deflate bytes may differ).
//
// Compressed form: the uncompressed length (signed 32-bit little-endian), then a zlib stream (RFC 1950,
// window bits 15) of the content, written at level 1.

namespace qm {

class TMemoryStream;

// Replaces the whole content (from byte 0, whatever the position) by its compressed form; the position
// is at the end afterwards. Content of 2 GiB or more does not fit the length field and raises
// EZCompressionError, leaving the stream unchanged.
void CompressMemoryStream(TMemoryStream& stream);

// The same compressed form, deflated by libdeflate at its fastest level: about twice as fast as zlib's
// level 1, the stream as valid but its deflate bytes not zlib's. For content that stays in memory and is
// read back by DecompressMemoryStream (the undo snapshots), never for bytes that are stored.
void CompressMemoryStreamQuick(TMemoryStream& stream);

// Replaces the compressed form by the content; the position is 0 afterwards. Data that is not a
// complete zlib stream inflating to exactly the stored length raises EZDecompressionError and leaves
// the stream as it was.
void DecompressMemoryStream(TMemoryStream& stream);

} // namespace qm
