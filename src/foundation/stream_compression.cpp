#include "foundation/stream_compression.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>
#include <zlib.h>

namespace qm {

namespace {

// zlib counts in unsigned int; feed and drain it in pieces of at most 1 MiB.
constexpr int64_t kZlibChunkSize = 1 << 20;
// Deflate cannot expand data by more than this factor (RFC 1951 maximum: 258 bytes from 2 bits, about
// 1032:1), which bounds what a stored length may claim before anything is allocated.
constexpr int64_t kMaxInflateRatio = 1032;

std::u16string ZlibErrorText(const z_stream& zs, int code) {
    const char* text = zs.msg != nullptr ? zs.msg : zError(code);
    return Utf8ToUtf16(text != nullptr ? text : "unknown error");
}

struct TDeflateStreamGuard {
    z_stream* zs;
    ~TDeflateStreamGuard() { deflateEnd(zs); }
};

struct TInflateStreamGuard {
    z_stream* zs;
    ~TInflateStreamGuard() { inflateEnd(zs); }
};

} // namespace

void CompressMemoryStream(TMemoryStream& stream) {
    const int64_t size = stream.Size();
    if (size > std::numeric_limits<int32_t>::max()) {
        throw EZCompressionError(
            Format(u"Cannot compress %d bytes: the compressed form holds at most 2 GiB", {size}));
    }
    z_stream zs{};
    int rc = deflateInit(&zs, 1);
    if (rc != Z_OK) {
        throw EZCompressionError(u"Compression failed: " + ZlibErrorText(zs, rc));
    }
    TDeflateStreamGuard guard{&zs};

    std::vector<uint8_t> out(4 + deflateBound(&zs, static_cast<uLong>(size)));
    uint32_t length = static_cast<uint32_t>(size);
    for (int i = 0; i < 4; ++i) {
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    }
    const uint8_t* in = stream.Memory();
    int64_t consumed = 0;
    size_t produced = 4;
    do {
        int64_t piece = std::min(size - consumed, kZlibChunkSize);
        zs.next_in = const_cast<Bytef*>(in + consumed);
        zs.avail_in = static_cast<uInt>(piece);
        consumed += piece;
        int flush = consumed == size ? Z_FINISH : Z_NO_FLUSH;
        do {
            if (produced == out.size()) {
                out.resize(out.size() + static_cast<size_t>(kZlibChunkSize));
            }
            size_t room = std::min(out.size() - produced, static_cast<size_t>(kZlibChunkSize));
            zs.next_out = out.data() + produced;
            zs.avail_out = static_cast<uInt>(room);
            rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR) {
                throw EZCompressionError(u"Compression failed: " + ZlibErrorText(zs, rc));
            }
            produced += room - zs.avail_out;
        } while (rc != Z_STREAM_END && (zs.avail_out == 0 || zs.avail_in > 0));
    } while (consumed < size);
    if (rc != Z_STREAM_END) {
        throw EZCompressionError(u"Compression failed: " + ZlibErrorText(zs, rc));
    }

    stream.SetSize(0);
    stream.WriteBuffer(out.data(), static_cast<int64_t>(produced));
}

void DecompressMemoryStream(TMemoryStream& stream) {
    const int64_t size = stream.Size();
    if (size < 4) {
        throw EZDecompressionError(u"Compressed data is too short for its length field");
    }
    const uint8_t* data = stream.Memory();
    int32_t n = static_cast<int32_t>(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                     uint32_t(data[3]) << 24);
    const int64_t packed = size - 4;
    if (n < 0 || n / kMaxInflateRatio > packed) {
        throw EZDecompressionError(
            Format(u"Compressed data of %d bytes cannot hold the stored length %d", {packed, n}));
    }

    z_stream zs{};
    int rc = inflateInit(&zs);
    if (rc != Z_OK) {
        throw EZDecompressionError(u"Decompression failed: " + ZlibErrorText(zs, rc));
    }
    TInflateStreamGuard guard{&zs};

    // One byte of room past n tells a stream that inflates to more than its length field.
    std::vector<uint8_t> out(static_cast<size_t>(n) + 1);
    int64_t consumed = 0;
    size_t produced = 0;
    rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (zs.avail_in == 0) {
            int64_t piece = std::min(packed - consumed, kZlibChunkSize);
            zs.next_in = const_cast<Bytef*>(data + 4 + consumed);
            zs.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        size_t room = std::min(out.size() - produced, static_cast<size_t>(kZlibChunkSize));
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
            throw EZDecompressionError(u"Compressed data is damaged: " + ZlibErrorText(zs, rc));
        }
        if (produced > static_cast<size_t>(n)) {
            throw EZDecompressionError(Format(u"Compressed data inflates to more than its length %d", {n}));
        }
        // All input taken and room left, yet no end of stream: the data stops short.
        if (rc != Z_STREAM_END && zs.avail_in == 0 && consumed == packed && zs.avail_out > 0) {
            throw EZDecompressionError(
                Format(u"Compressed data ends after %d of %d bytes", {static_cast<int64_t>(produced), n}));
        }
    }
    if (produced != static_cast<size_t>(n)) {
        throw EZDecompressionError(
            Format(u"Compressed data inflates to %d bytes, not %d", {static_cast<int64_t>(produced), n}));
    }

    stream.SetSize(0);
    if (n > 0) {
        stream.WriteBuffer(out.data(), n);
    }
    stream.SetPosition(0);
}

} // namespace qm
