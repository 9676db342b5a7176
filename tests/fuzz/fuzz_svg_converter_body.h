// One fuzz input through the SVG converter: the bytes as an SVG document, then as the path data of one
// path on its own.
//
// Allowed: a document that is no well-formed XML (EXmlDocumentError) and the converter's errors
// (ESVGImportError), each beginning with the document's name ("fuzz.svg:" or "fuzz.svg: "), and for the
// path data the converter's error naming the character. A finding is any other exception, an error
// without its place, or a crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "graphicsimport/svg_converter.h"
#include "platform/xml_dom.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::fuzz {

namespace svg_converter {

inline constexpr char16_t kFileName[] = u"fuzz.svg";

inline std::string Judge(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        TSVGConverter converter;
        try {
            converter.LoadFromText(text, kFileName);
        } catch (const Exception& e) {
            if (!FuzzIsExactly<EXmlDocumentError>(e) && !FuzzIsExactly<ESVGImportError>(e)) {
                return FuzzUnexpected(e);
            }
            if (!e.Message().starts_with(kFileName)) {
                return std::string("an error without its place: ") + e.what();
            }
        }
    }
    TSVGConverter path;
    try {
        path.ParsePathData(text);
    } catch (const Exception& e) {
        if (!FuzzIsExactly<ESVGImportError>(e)) {
            return FuzzUnexpected(e);
        }
        if (!e.Message().starts_with(u"path data, character ")) {
            return std::string("a path data error without its character: ") + e.what();
        }
    }
    return {};
}

} // namespace svg_converter

inline std::string FuzzSVGConverterInput(const uint8_t* data, size_t size) {
    try {
        return svg_converter::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
