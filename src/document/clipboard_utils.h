#pragma once
// The clipboard utilities of the font manager's copy, paste and import operations: opening with retries,
// closing quietly, moving whole memory streams in and out under format names, and the tests for the
// drawing formats other programs put there. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TMemoryStream;

inline constexpr std::u16string_view kClipboardInvalidData = u"The clipboard contains invalid data.";
inline constexpr std::u16string_view kClipboardUnsupportedVersion =
    u"The clipboard contains data that is not supported with this version.";

// The font identification record (11 bytes, little-endian).
struct TClipboardFontIdentification {
    uint32_t Version = 0;
    uint32_t FontId = 0;
    uint16_t UnitsPerEm = 0;
    bool Variable = false;
};
// False when the record is shorter than its 11 bytes.
bool ReadFontIdentification(const TMemoryStream& aStream, TClipboardFontIdentification& aIdentification);
// The name list of a glyph data record, after checking its header: every section's table holds the
// record's glyph count of offsets inside the record, and the names lie inside it. False (aNames as it
// was) otherwise.
bool ReadGlyphDataNames(const TMemoryStream& aStream, std::vector<std::u16string>& aNames);

// The system's own formats.
inline constexpr std::u16string_view kClipFontIdentification = u"Zt Font Identification";
inline constexpr std::u16string_view kClipSelection = u"Zt Selection";
inline constexpr std::u16string_view kClipGlyphData = u"Zt Glyph Data";
inline constexpr std::u16string_view kClipContourData = u"Zt Contour Data";
// The names under which EPS/Illustrator text, SVG text and PDF documents travel, in the order of the
// tests below (the order the importers look in differs for EPS: see kClipEpsImportFormats).
inline constexpr std::u16string_view kClipEpsFormats[] = {u"com.adobe.illustrator.aicb", u"ADOBE AI3",
                                                          u"Encapsulated PostScript"};
inline constexpr std::u16string_view kClipEpsTestFormats[] = {u"Encapsulated PostScript",
                                                              u"com.adobe.illustrator.aicb", u"ADOBE AI3"};
inline constexpr std::u16string_view kClipEpsImportFormats[] = {u"com.adobe.illustrator.aicb",
                                                                u"Encapsulated PostScript", u"ADOBE AI3"};
inline constexpr std::u16string_view kClipSvgFormats[] = {
    u"public.svg-image", u"com.adobe.illustrator.svg", u"Scalable Vector Graphics", u"image/x-inkscape-svg"};
inline constexpr std::u16string_view kClipPdfFormats[] = {u"com.adobe.pdf", u"Portable Document Format",
                                                          u"application/pdf"};

// Opens one level of the clipboard, retrying when another program holds it; raises the clipboard's
// error after the last try.
void OpenClipboardWithRetry();
// Closes one level; an error while closing is swallowed.
void CloseClipboardQuietly();
// The whole stream under the format name; an empty stream places nothing.
void PutClipboardStream(TMemoryStream& aStream, std::u16string_view aFormat);
// The format's whole content into the stream, rewound; the stream is left as it was without the format.
void GetClipboardStream(TMemoryStream& aStream, std::u16string_view aFormat);
// The first format of the list the clipboard holds into the stream; false when none.
bool GetFirstClipboardStream(TMemoryStream& aStream, const std::u16string_view* aFormats, size_t aCount);
template <size_t N>
bool GetFirstClipboardStream(TMemoryStream& aStream, const std::u16string_view (&aFormats)[N]) {
    return GetFirstClipboardStream(aStream, aFormats, N);
}

bool ClipboardHasSvgData();
bool ClipboardHasPdfData();
bool ClipboardHasEpsData();
// A picture, or SVG, PDF or EPS data.
bool ClipboardHasGraphicData();

} // namespace qm
