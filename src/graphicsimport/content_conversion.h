#pragma once
// The conversion of a page description (the page section of an EPS or Illustrator file, or the decoded
// content of a PDF page) into closed cubic contours in the drawing's own space (y grows upward); each
// contour keeps the direction it was drawn in.
//
// Paths are kept when a close or paint operator ends them with at least 3 points; clipping paths, paths
// never painted and everything inside text objects are dropped. Nothing is raised on malformed content:
// missing operands read as 0 and unknown operators are ignored.

namespace qm {

class TMemoryStream;
class TOutlineContours;

// Scans the whole stream from its first byte and appends the contours it draws. relativeCurve makes the
// operator "C" a relative curve (an EPS prolog may define it so).
void ConvertContentStreamToContours(const TMemoryStream& TheStream, TOutlineContours& Contours,
                                    bool ProcessRelativeCurve);

} // namespace qm
