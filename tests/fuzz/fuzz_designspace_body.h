// One fuzz input through the designspace import: the bytes as a designspace document beside a small UFO
// 3 package "m.ufo" (glyphs A and B, a layer "support" holding A).
//
// The whole document is imported into an empty font container. Allowed: the readers' errors
// (EUFOException, the base exception, EConvertError of a number); each must say where it arose: the
// document, or the package file it came from. A finding is any other exception, or a crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "rtl/strings.h"
#include "sources/designspace_importer.h"
#include "sources/ufo_plist.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qm::fuzz {

namespace designspace {

inline constexpr char kPlistHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";

inline void WriteText(const std::string& aName, const std::string& aText) {
    TFuzzFolder::WriteFile(aName.c_str(), reinterpret_cast<const uint8_t*>(aText.data()), aText.size());
}

// The package, written once into the fuzz folder.
inline void WritePackage() {
    static const bool written = [] {
        const std::filesystem::path root = TFuzzFolder::Path() / "m.ufo";
        std::filesystem::create_directories(root / "glyphs");
        std::filesystem::create_directories(root / "glyphs.support");
        const std::string head = kPlistHead;
        WriteText("m.ufo/metainfo.plist",
                  head + "<dict><key>creator</key><string>fuzz</string><key>formatVersion"
                         "</key><integer>3</integer></dict></plist>");
        WriteText(
            "m.ufo/layercontents.plist",
            head + "<array><array><string>public.default</string><string>glyphs</string></array>"
                   "<array><string>support</string><string>glyphs.support</string></array></array></plist>");
        WriteText("m.ufo/fontinfo.plist",
                  head + "<dict><key>unitsPerEm</key><integer>1000</integer><key>styleName</key>"
                         "<string>Regular</string></dict></plist>");
        WriteText("m.ufo/glyphs/contents.plist",
                  head + "<dict><key>A</key><string>A_.glif</string><key>B</key><string>B_.glif</string>"
                         "</dict></plist>");
        WriteText("m.ufo/glyphs.support/contents.plist",
                  head + "<dict><key>A</key><string>A_.glif</string></dict></plist>");
        const std::string glyphA =
            "<?xml version=\"1.0\"?>\n<glyph name=\"A\" format=\"2\"><advance width=\"600\"/>"
            "<unicode hex=\"0041\"/><outline><contour><point x=\"0\" y=\"0\" type=\"line\"/>"
            "<point x=\"300\" y=\"700\" type=\"line\"/><point x=\"600\" y=\"0\" "
            "type=\"line\"/></contour></outline></glyph>";
        WriteText("m.ufo/glyphs/A_.glif", glyphA);
        WriteText("m.ufo/glyphs.support/A_.glif", glyphA);
        WriteText("m.ufo/glyphs/B_.glif",
                  "<?xml version=\"1.0\"?>\n<glyph name=\"B\" format=\"2\"><advance width=\"500\"/></glyph>");
        return true;
    }();
    (void)written;
}

inline std::string Judge(const uint8_t* data, size_t size) {
    WritePackage();
    const std::filesystem::path document = TFuzzFolder::WriteFile("f.designspace", data, size);
    TFontContainer font;
    TDesignSpaceImporter importer(&font, Utf8ToUtf16(document.string()));
    try {
        importer.Import();
    } catch (const Exception& e) {
        if (!FuzzIsExactly<EUFOException>(e) && !FuzzIsExactly<Exception>(e) &&
            !FuzzIsExactly<EConvertError>(e)) {
            return FuzzUnexpected(e);
        }
        const std::u16string& message = e.Message();
        if (message.find(u"f.designspace") == std::u16string::npos &&
            message.find(u".plist") == std::u16string::npos &&
            message.find(u".glif") == std::u16string::npos) {
            return "an error without its file: " + Utf16ToUtf8(message);
        }
    }
    return {};
}

} // namespace designspace

inline std::string FuzzDesignspaceInput(const uint8_t* data, size_t size) {
    try {
        return designspace::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
