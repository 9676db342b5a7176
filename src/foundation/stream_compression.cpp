#include "foundation/stream_compression.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cstring>
#include <libdeflate.h>
#include <limits>
#include <memory>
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

struct TLibdeflateCompressorFree {
    void operator()(libdeflate_compressor* aCompressor) const { libdeflate_free_compressor(aCompressor); }
};

struct TLibdeflateDecompressorFree {
    void operator()(libdeflate_decompressor* aDecompressor) const {
        libdeflate_free_decompressor(aDecompressor);
    }
};

// The stored length, bytes 0-3 (the caller has checked that they are there).
int32_t StoredLength(const uint8_t* aData) {
    return static_cast<int32_t>(uint32_t(aData[0]) | uint32_t(aData[1]) << 8 | uint32_t(aData[2]) << 16 |
                                uint32_t(aData[3]) << 24);
}

void RaiseTooLargeToCompress(int64_t aSize) {
    throw EZCompressionError(
        Format(u"Cannot compress %d bytes: the compressed form holds at most 2 GiB", {aSize}));
}

// One pass of libdeflate, which inflates about three times as fast as zlib, straight into the stream:
// true when the packed bytes hold a zlib stream of exactly aLength bytes, which then are the content.
// Anything else puts the packed bytes back and is left to zlib's streaming inflate, which also gives the
// precise error.
bool InflateInOnePass(TMemoryStream& aStream, int32_t aLength) {
    const std::unique_ptr<libdeflate_decompressor, TLibdeflateDecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    if (decompressor == nullptr) {
        return false;
    }
    const std::vector<uint8_t> packed(aStream.Memory(), aStream.Memory() + aStream.Size());
    const int64_t position = aStream.Position();
    aStream.SetSize(0);
    uint8_t none = 0;
    uint8_t* out = &none;
    if (aLength > 0) {
        aStream.SetCapacity(aLength);
        out = aStream.ExtendUninitialized(aLength);
    }
    size_t used = 0;
    size_t produced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(decompressor.get(), packed.data() + 4, packed.size() - 4, out,
                                      static_cast<size_t>(aLength), &used, &produced);
    if (result != LIBDEFLATE_SUCCESS || produced != static_cast<size_t>(aLength)) {
        aStream.SetSize(0);
        aStream.WriteBuffer(packed.data(), static_cast<int64_t>(packed.size()));
        aStream.SetPosition(position);
        return false;
    }
    aStream.SetPosition(0);
    return true;
}

} // namespace

void CompressMemoryStream(TMemoryStream& stream) {
    const int64_t size = stream.Size();
    if (size > std::numeric_limits<int32_t>::max()) {
        RaiseTooLargeToCompress(size);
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

void CompressMemoryStreamQuick(TMemoryStream& stream) {
    const int64_t size = stream.Size();
    if (size > std::numeric_limits<int32_t>::max()) {
        RaiseTooLargeToCompress(size);
    }
    const std::unique_ptr<libdeflate_compressor, TLibdeflateCompressorFree> compressor(
        libdeflate_alloc_compressor(1));
    if (compressor == nullptr) {
        throw EZCompressionError(u"Compression failed: out of memory");
    }
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), static_cast<size_t>(size));
    // Left uninitialised: only the bytes libdeflate reports are kept.
    const std::unique_ptr<uint8_t[]> out(new uint8_t[4 + bound]);
    const uint32_t length = static_cast<uint32_t>(size);
    for (int i = 0; i < 4; ++i) {
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    }
    const size_t produced = libdeflate_zlib_compress(compressor.get(), stream.Memory(),
                                                     static_cast<size_t>(size), out.get() + 4, bound);
    // The bound always holds the stream; 0 would mean it did not.
    if (produced == 0) {
        throw EZCompressionError(u"Compression failed: the compressed form did not fit its bound");
    }
    stream.SetSize(0);
    stream.WriteBuffer(out.get(), static_cast<int64_t>(4 + produced));
}

void DecompressMemoryStream(TMemoryStream& stream) {
    const int64_t size = stream.Size();
    if (size < 4) {
        throw EZDecompressionError(u"Compressed data is too short for its length field");
    }
    const int32_t n = StoredLength(stream.Memory());
    const int64_t packed = size - 4;
    if (n < 0 || n / kMaxInflateRatio > packed) {
        throw EZDecompressionError(
            Format(u"Compressed data of %d bytes cannot hold the stored length %d", {packed, n}));
    }
    if (InflateInOnePass(stream, n)) {
        return;
    }
    const uint8_t* data = stream.Memory();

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
