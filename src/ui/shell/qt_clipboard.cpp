/*
 * Connects the core's clipboard hooks to QClipboard and converts between the core's types and
 * Qt's. A write builds one QMimeData holding text, named formats and picture, and hands it over
 * whole; a read asks the clipboard's current mime data for each type a format name maps to. Both
 * directions take their types from QtClipboardMimeTypes, so what is written under a name is found
 * again under it. Every hook that touches the clipboard first asserts the main thread.
 */
#include "ui/shell/qt_clipboard.h"

#include "platform/canvas_bitmap.h"
#include "ui/shell/main_thread_check.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <cstring>

namespace qm {

namespace {

// The result belongs to the clipboard and may be null. Callers use it at once and do not keep it,
// since a change of the clipboard can invalidate it.
const QMimeData* ClipboardMimeData() {
    AssertMainThread();
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

} // namespace

QStringList QtClipboardMimeTypes(std::u16string_view aFormat) {
    QStringList types;
    for (const std::string& type : ClipboardMimeTypes(aFormat)) {
        types << QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size()));
    }
    // An empty name with no listed types gives an empty list, which writers skip and readers treat
    // as not found.
    if (!types.isEmpty() || aFormat.empty()) {
        return types;
    }
    // For unlisted names, "Image/PNG" becomes "image/png" and "My Format" becomes
    // "application/x-quillmoor-my-format". Lower case makes names that differ only in case share a
    // type.
    const QString name = ToQString(aFormat).trimmed();
    if (name.contains(u'/') && !name.contains(u' ')) {
        types << name.toLower();
    } else {
        types << QStringLiteral("application/x-quillmoor-") + name.toLower().replace(u' ', u'-');
    }
    return types;
}

QImage QtImageOfPicture(const TClipboardPicture& aPicture) {
    // The pixel count must match exactly, because the row copies below rely on it to stay within
    // the vector.
    if (aPicture.Width <= 0 || aPicture.Height <= 0 ||
        aPicture.Pixels.size() !=
            static_cast<size_t>(aPicture.Width) * static_cast<size_t>(aPicture.Height)) {
        return {};
    }
    QImage image(aPicture.Width, aPicture.Height, QImage::Format_ARGB32);
    if (image.isNull()) {
        return {};
    }
    // Copied row by row, as the image decides where each scan line starts, while the picture's
    // rows follow each other without gaps: row 2 of a 100 wide picture starts at pixel 200.
    for (int32_t y = 0; y < aPicture.Height; ++y) {
        std::memcpy(image.scanLine(y), aPicture.Pixels.data() + static_cast<size_t>(y) * aPicture.Width,
                    static_cast<size_t>(aPicture.Width) * sizeof(uint32_t));
    }
    return image;
}

// The size limits are tested before the conversion, so an oversized image is refused without
// allocating a second copy. The product is taken in 64 bits.
bool PictureOfQtImage(const QImage& aImage, TClipboardPicture& aPicture) {
    if (aImage.isNull() || aImage.width() > TCanvasBitmap::kMaxSide ||
        aImage.height() > TCanvasBitmap::kMaxSide ||
        static_cast<int64_t>(aImage.width()) * aImage.height() > TCanvasBitmap::kMaxPixels) {
        return false;
    }
    // Brings palette, premultiplied and other formats to 32 bits per pixel, which the row copies
    // below assume.
    const QImage argb = aImage.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) {
        return false;
    }
    // Filled separately and moved at the end, so aPicture is untouched whenever the result is
    // false.
    TClipboardPicture picture;
    picture.Width = argb.width();
    picture.Height = argb.height();
    picture.Pixels.resize(static_cast<size_t>(picture.Width) * picture.Height);
    for (int32_t y = 0; y < picture.Height; ++y) {
        std::memcpy(picture.Pixels.data() + static_cast<size_t>(y) * picture.Width, argb.constScanLine(y),
                    static_cast<size_t>(picture.Width) * sizeof(uint32_t));
    }
    aPicture = std::move(picture);
    return true;
}

// The caller owns the returned object until it passes it on, as SetContent does to the clipboard.
QMimeData* QtMimeDataOfContent(const TClipboardContent& aContent) {
    auto* data = new QMimeData;
    if (aContent.Text) {
        data->setText(ToQString(*aContent.Text));
    }
    for (const auto& [format, bytes] : aContent.Formats) {
        const QStringList types = QtClipboardMimeTypes(format);
        if (types.isEmpty()) {
            continue;
        }
        // Only the first type is written, though reads try them all. The bytes are copied, so the
        // content need not outlive the call.
        data->setData(types.front(), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<qsizetype>(bytes.size())));
    }
    if (aContent.Picture) {
        const QImage image = QtImageOfPicture(*aContent.Picture);
        // A picture that cannot be converted is left out; the text and the formats are still
        // placed.
        if (!image.isNull()) {
            data->setImageData(image);
        }
    }
    return data;
}

TClipboardHooks QtClipboardHooks() {
    TClipboardHooks hooks;
    hooks.GetText = [] {
        AssertMainThread();
        return FromQString(QGuiApplication::clipboard()->text());
    };
    hooks.SetText = [](std::u16string_view text) {
        AssertMainThread();
        QGuiApplication::clipboard()->setText(ToQString(text));
    };
    // QClipboard is never held by another program: there is nothing to open or close.
    hooks.TryOpen = [](std::u16string&) { return true; };
    hooks.Close = [] {};
    hooks.HasFormat = [](std::u16string_view format) {
        const QMimeData* data = ClipboardMimeData();
        if (data == nullptr) {
            return false;
        }
        for (const QString& type : QtClipboardMimeTypes(format)) {
            if (data->hasFormat(type)) {
                return true;
            }
        }
        return false;
    };
    // Takes the first type present, in list order. Empty bytes mean either that no type was found
    // or that the data itself is empty.
    hooks.GetFormat = [](std::u16string_view format) {
        std::vector<uint8_t> bytes;
        const QMimeData* data = ClipboardMimeData();
        if (data == nullptr) {
            return bytes;
        }
        for (const QString& type : QtClipboardMimeTypes(format)) {
            if (data->hasFormat(type)) {
                const QByteArray found = data->data(type);
                bytes.assign(found.begin(), found.end());
                break;
            }
        }
        return bytes;
    };
    hooks.SetContent = [](const TClipboardContent& content) {
        AssertMainThread();
        // The clipboard takes ownership of the mime data and drops its earlier content.
        QGuiApplication::clipboard()->setMimeData(QtMimeDataOfContent(content), QClipboard::Clipboard);
    };
    hooks.HasPicture = [] {
        const QMimeData* data = ClipboardMimeData();
        return data != nullptr && data->hasImage();
    };
    // Can fail even after HasPicture said true, as when the image exceeds the size limits.
    hooks.GetPicture = [](TClipboardPicture& picture) {
        const QMimeData* data = ClipboardMimeData();
        if (data == nullptr || !data->hasImage()) {
            return false;
        }
        return PictureOfQtImage(qvariant_cast<QImage>(data->imageData()), picture);
    };
    return hooks;
}

} // namespace qm
