// One fuzz input through the PDF reader: the bytes as a PDF file, loaded to its first page; the page
// description converted into contours and the Illustrator data read by the EPS reader and converted too.
//
// Allowed: the reader's errors (EPDFError, EReadError of a stream reaching past the end,
// EZDecompressionError of Flate data, EConvertError of a number too long), each naming what it failed on
// (the object or the part of the file, in front of the message). A finding is any other exception, one
// that does not name its place, or a crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "geometry/outline_contours_list.h"
#include "graphicsimport/content_conversion.h"
#include "graphicsimport/eps_document.h"
#include "graphicsimport/pdf_document.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

namespace pdf_document {

inline std::string Judge(const uint8_t* data, size_t size) {
    TMemoryStream stream;
    FuzzFillMemoryStream(stream, data, size);
    TPSDocument document;
    try {
        document.LoadFromStream(stream);
    } catch (const Exception& e) {
        if (!FuzzIsExactly<EPDFError>(e) && !FuzzIsExactly<EReadError>(e) &&
            !FuzzIsExactly<EZDecompressionError>(e) && !FuzzIsExactly<EConvertError>(e)) {
            return FuzzUnexpected(e);
        }
        if (!std::string_view(e.what()).starts_with("PDF ")) {
            return std::string("an error without its place: ") + e.what();
        }
        return {};
    }
    TOutlineContours contours;
    ConvertContentStreamToContours(document.ContentsStream, contours, false);
    TEPSDocument eps;
    try {
        eps.LoadFromStream(document.IllustratorStream);
    } catch (const Exception& e) {
        if (!FuzzIsExactly<EZDecompressionError>(e) && !FuzzIsExactly<EConvertError>(e)) {
            return FuzzUnexpected(e);
        }
        return {};
    }
    ConvertContentStreamToContours(eps.ContentsStream, contours, eps.ProcessRelativeCurve);
    return {};
}

} // namespace pdf_document

inline std::string FuzzPdfDocumentInput(const uint8_t* data, size_t size) {
    try {
        return pdf_document::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
