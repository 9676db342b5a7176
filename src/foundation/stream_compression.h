#pragma once
// In-place compression of memory streams (zlib).
//
// Compressed form: the uncompressed length (signed 32-bit little-endian), then a zlib stream (RFC 1950,
// window bits 15) of the content, written at level 1.

namespace qm {

class TMemoryStream;

// Replaces the whole content (from byte 0, whatever the position) by its compressed form; the position
// is at the end afterwards. Content of 2 GiB or more does not fit the length field and raises
// EZCompressionError, leaving the stream unchanged.
void CompressMemoryStream(TMemoryStream& stream);

// Replaces the compressed form by the content; the position is 0 afterwards. Data that is not a
// complete zlib stream inflating to exactly the stored length raises EZDecompressionError and leaves
// the stream as it was.
void DecompressMemoryStream(TMemoryStream& stream);

} // namespace qm
