// One fuzz input through the glyph-file reader: the bytes as the glyph file of glyph "b" in a layer of
// three glyphs, where "a" holds a contour and "c" uses "b" as a component.
//
// The layer is read, analysed and laid out, the anchor elements applied; then the same file is read
// again as the background layer. Allowed: the reader's errors (EUFOException, the base exception of a
// contour mixing curve kinds or of a glyph lib, EConvertError of a number); an error raised while
// reading the file must name the file. A finding is any other exception, or a crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "rtl/strings.h"
#include "sources/ufo_glif.h"
#include "sources/ufo_importer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::fuzz {

namespace glif {

inline constexpr char kGlyphA[] =
    "<?xml version=\"1.0\"?>\n<glyph name=\"a\" format=\"2\"><advance width=\"500\"/><outline><contour>"
    "<point x=\"0\" y=\"0\" type=\"line\"/><point x=\"10\" y=\"50\"/><point x=\"100\" y=\"0\" "
    "type=\"qcurve\"/>"
    "</contour></outline></glyph>";
inline constexpr char kGlyphC[] =
    "<?xml version=\"1.0\"?>\n<glyph name=\"c\" format=\"2\"><outline><component base=\"b\" xOffset=\"10\"/>"
    "<component base=\"a\"/></outline></glyph>";

// Reads the three files as one layer.
inline void ReadLayer(TUFOImporter& aImporter, const std::u16string& aFolder, bool aBackground) {
    TUFOGlyphOutlines& outlines = *aImporter.fGlyphOutlines;
    outlines.Clear();
    outlines.fIsBackground = aBackground;
    outlines.Init(3);
    for (int32_t i = 0; i < 3; ++i) {
        outlines.Items(i)->fGlyphIndex = i;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const std::u16string path = aFolder + (i == 0 ? u"/a.glif" : i == 1 ? u"/b.glif" : u"/c.glif");
        try {
            aImporter.ReadGlifFile(i, path);
        } catch (const Exception& e) {
            if (e.Message().find(path) == std::u16string::npos) {
                throw EInvalidOperation(u"an error without its file: " + e.Message());
            }
            throw;
        }
    }
    outlines.PreProcess();
    aImporter.ProcessOutlines();
    if (!aBackground) {
        aImporter.ApplyGlyphAnchors();
    }
}

inline std::string Judge(const uint8_t* data, size_t size) {
    TFuzzFolder::WriteFile("a.glif", reinterpret_cast<const uint8_t*>(kGlyphA), sizeof kGlyphA - 1);
    TFuzzFolder::WriteFile("b.glif", data, size);
    TFuzzFolder::WriteFile("c.glif", reinterpret_cast<const uint8_t*>(kGlyphC), sizeof kGlyphC - 1);
    const std::u16string folder = Utf8ToUtf16(TFuzzFolder::Path().string());
    TFontContainer font;
    for (const char16_t* name : {u"a", u"b", u"c"}) {
        font.AddGlyph()->fName = name;
    }
    TUFOImporter importer(&font, folder);
    importer.fFullImport = true;
    for (bool background : {false, true}) {
        try {
            ReadLayer(importer, folder, background);
        } catch (const Exception& e) {
            if (!FuzzIsExactly<EUFOException>(e) && !FuzzIsExactly<Exception>(e) &&
                !FuzzIsExactly<EConvertError>(e)) {
                return FuzzUnexpected(e);
            }
        }
    }
    return {};
}

} // namespace glif

inline std::string FuzzGlifInput(const uint8_t* data, size_t size) {
    try {
        return glif::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
