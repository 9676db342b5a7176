#pragma once
// The EPS reader: reads EPS, PostScript and Illustrator files (or the same data from the clipboard, or the
// Illustrator private data the PDF reader collects) far enough to know the header word, the bounding box
// and the page description, which it copies into ContentsStream for ConvertContentStreamToContours.
// Illustrator data whose body is compressed ("%AI12_CompressedData") is inflated and read again, one
// level only: a marker inside the inflated data is not followed.
//
// Data without "%!PS-Adobe-" leaves the document empty and invalid; a missing or incomplete
// "%%BoundingBox:" comment leaves the box invalid; a number of it too long for 32 bits raises EConvertError
// naming the comment. Compressed data that does not inflate raises EZDecompressionError.

#include "rtl/streams.h"

#include <string>

namespace qm {

class TEPSDocument {
public:
    TEPSDocument();

    // Makes the box invalid and empties ContentsStream; the header and ProcessRelativeCurve stay.
    void Clear();
    // Reads the whole file into memory and loads it; file errors are raised.
    void LoadFromFile(const std::u16string& Filename);
    void LoadFromStream(const TMemoryStream& TheStream);

    // The run of bytes 33 to 126 that starts at "%!PS-Adobe-".
    const std::string& Header() const { return FHeader; }

    TMemoryStream ContentsStream;
    bool TheBoundingBoxValid = false;
    // Lower-left x, upper-right x, upper-right y, lower-left y.
    double TheBoundingBoxLeft = 0;
    double TheBoundingBoxRight = 0;
    double TheBoundingBoxTop = 0;
    double TheBoundingBoxBottom = 0;
    // The prolog defines "C" as a relative curve; passed on to the conversion.
    bool ProcessRelativeCurve = false;

private:
    void Load(const TMemoryStream& TheStream, bool followCompressedData);

    std::string FHeader;
};

} // namespace qm
