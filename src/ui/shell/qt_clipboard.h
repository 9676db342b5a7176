#pragma once
// The core's clipboard on the desktop's, through QClipboard: the formats by name travel under their
// MIME types (ClipboardMimeTable: the editor's own records as "application/x-quillmoor-…", drawings
// under the types other programs read), pictures as QImage, text as plain text. Each write places
// the whole content at once; the system clipboard has nothing to open, so opening always succeeds.
//
// Main thread only, as QClipboard is.

#include "platform/clipboard.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <string_view>

class QMimeData;

namespace qm {

// The MIME types of a format name: the table's, or for a name the table does not list the name itself
// when it is a MIME type, else "application/x-quillmoor-" and the name in lower case, blanks as "-".
// The first is where a write goes, all of them are where a read looks.
QStringList QtClipboardMimeTypes(std::u16string_view aFormat);

// A picture and a QImage of the same pixels (plain ARGB); a null image for a picture whose size does
// not match its pixels, false for an image that is null or too large.
QImage QtImageOfPicture(const TClipboardPicture& aPicture);
bool PictureOfQtImage(const QImage& aImage, TClipboardPicture& aPicture);

// The content as the mime data placed on the clipboard.
QMimeData* QtMimeDataOfContent(const TClipboardContent& aContent);

// The hooks over the application's QClipboard.
TClipboardHooks QtClipboardHooks();

} // namespace qm
