// One fuzz input through the EPS reader: the bytes as an EPS, PostScript or Illustrator file, loaded and
// its page description converted into contours; then the same bytes behind a header and the marker of
// compressed Illustrator data, deflated, so that the inflated path runs on the input too.
//
// Allowed: EZDecompressionError of compressed data, EConvertError of a number too long. A finding is
// any other exception, a page description that does not lie inside the input, or a crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "geometry/outline_contours_list.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/eps_document.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace qm::fuzz {

namespace eps_document {

inline std::string LoadAndConvert(const TMemoryStream& stream, int64_t inputSize) {
    TEPSDocument document;
    try {
        document.LoadFromStream(stream);
    } catch (const Exception& e) {
        if (!FuzzIsExactly<EZDecompressionError>(e) && !FuzzIsExactly<EConvertError>(e)) {
            return FuzzUnexpected(e);
        }
        return {};
    }
    if (document.ContentsStream.Size() > inputSize) {
        return "a page description longer than its data";
    }
    TOutlineContours contours;
    ConvertContentStreamToContours(document.ContentsStream, contours, document.ProcessRelativeCurve);
    return {};
}

inline std::string Judge(const uint8_t* data, size_t size) {
    TMemoryStream stream;
    FuzzFillMemoryStream(stream, data, size);
    std::string finding = LoadAndConvert(stream, static_cast<int64_t>(size));
    if (!finding.empty()) {
        return finding;
    }
    const std::string header = "%!PS-Adobe-3.0\n%AI12_CompressedData";
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> packed(header.begin(), header.end());
    packed.resize(header.size() + packedSize);
    if (compress2(packed.data() + header.size(), &packedSize, data, static_cast<uLong>(size), 1) != Z_OK) {
        return "zlib could not deflate the input";
    }
    packed.resize(header.size() + packedSize);
    TMemoryStream compressed;
    FuzzFillMemoryStream(compressed, packed.data(), packed.size());
    return LoadAndConvert(compressed, static_cast<int64_t>(size));
}

} // namespace eps_document

inline std::string FuzzEpsDocumentInput(const uint8_t* data, size_t size) {
    try {
        return eps_document::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
