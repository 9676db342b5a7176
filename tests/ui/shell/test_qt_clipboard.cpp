// The core's clipboard on Qt's: records written by format name travel under their MIME types and come
// back byte for byte, drawings another program placed under a common type are found by the format's
// name, a picture comes back as the same ARGB pixels, and each write replaces the whole content.

#include "ui/shell/qt_clipboard.h"

#include "ui/shell/qt_platform_hooks.h"
#include "ui/shell/qt_test_application.h"

#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The system clipboard's content under the type; empty when it holds none (or nothing at all).
QByteArray SystemData(const QString& aType) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr ? data->data(aType) : QByteArray();
}

QByteArray BytesOf(const std::vector<uint8_t>& aBytes) {
    return QByteArray(reinterpret_cast<const char*>(aBytes.data()), static_cast<qsizetype>(aBytes.size()));
}

class QtClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        qm::testing::TestApplication();
        InstallQtPlatformHooks();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        while (ClipboardOpenCount() > 0) {
            ClipboardClose();
        }
        RemoveQtPlatformHooks();
    }
};

TEST(QtClipboardMime, FormatNamesMapToTheirTypes) {
    const struct {
        std::u16string Format;
        QStringList Types;
    } cases[] = {
        {u"Zt Glyph Data", {"application/x-quillmoor-glyph-data"}},
        {u"Zt Contour Data", {"application/x-quillmoor-contour-data"}},
        {u"Encapsulated PostScript", {"application/postscript"}},
        {u"Scalable Vector Graphics", {"image/svg+xml", "image/x-inkscape-svg"}},
        {u"Portable Document Format", {"application/pdf"}},
        // Names the table does not know: a MIME type stays itself, another name gets one of ours.
        {u"text/html", {"text/html"}},
        {u"Zt Kerning Pairs", {"application/x-quillmoor-zt-kerning-pairs"}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QtClipboardMimeTypes(c.Format), c.Types) << c.Types.join(u' ').toStdString();
    }
}

TEST_F(QtClipboardTest, RecordsRoundTripByFormatName) {
    const std::vector<uint8_t> glyphs = {0x00, 0x01, 0xFF, 0x00, 0x7F, 0x80, 'Z', 't'};
    const std::vector<uint8_t> eps = {'%', '!', 'P', 'S', '\r', '\n', 0x00};
    ClipboardOpen();
    ClipboardOpen();
    ClipboardSetFormat(u"Zt Glyph Data", glyphs);
    ClipboardClose();
    // Nothing is placed before the outermost close.
    EXPECT_TRUE(SystemData("application/x-quillmoor-glyph-data").isEmpty());
    ClipboardSetFormat(u"Encapsulated PostScript", eps);
    ClipboardClose();

    EXPECT_EQ(SystemData("application/x-quillmoor-glyph-data"), BytesOf(glyphs));
    EXPECT_EQ(SystemData("application/postscript"), BytesOf(eps));
    EXPECT_TRUE(ClipboardHasFormat(u"Zt Glyph Data"));
    EXPECT_EQ(ClipboardGetFormat(u"Zt Glyph Data"), glyphs);
    EXPECT_EQ(ClipboardGetFormat(u"Encapsulated PostScript"), eps);
    EXPECT_FALSE(ClipboardHasFormat(u"Zt Contour Data"));
    EXPECT_TRUE(ClipboardGetFormat(u"Zt Contour Data").empty());

    // A text replaces the records.
    SetClipboardText(u"gf");
    EXPECT_EQ(GetClipboardText(), u"gf");
    EXPECT_FALSE(ClipboardHasFormat(u"Zt Glyph Data"));
}

TEST_F(QtClipboardTest, DrawingsOfOtherProgramsAreFoundUnderEveryTypeOfTheirFormat) {
    auto* data = new QMimeData;
    data->setData("image/x-inkscape-svg", "<svg/>");
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(ClipboardHasFormat(u"Scalable Vector Graphics"));
    EXPECT_EQ(ClipboardGetFormat(u"Scalable Vector Graphics"),
              (std::vector<uint8_t>{'<', 's', 'v', 'g', '/', '>'}));
    EXPECT_FALSE(ClipboardHasFormat(u"Portable Document Format"));
    EXPECT_FALSE(ClipboardHasPicture());
}

TEST_F(QtClipboardTest, PictureComesBackAsTheSamePixels) {
    TClipboardPicture picture;
    picture.Width = 3;
    picture.Height = 2;
    picture.Pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000, 0xFFFFFFFF, 0xFF123456};
    ClipboardSetPicture(picture);
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(2, 1), 0xFF123456u);
    ASSERT_TRUE(ClipboardHasPicture());
    TClipboardPicture back;
    ASSERT_TRUE(ClipboardGetPicture(back));
    EXPECT_EQ(back.Width, 3);
    EXPECT_EQ(back.Height, 2);
    EXPECT_EQ(back.Pixels, picture.Pixels);

    // A picture another program placed, in another pixel format, comes back as plain ARGB.
    QImage rgb(2, 1, QImage::Format_RGB888);
    rgb.setPixel(0, 0, qRgb(10, 20, 30));
    rgb.setPixel(1, 0, qRgb(200, 100, 0));
    QGuiApplication::clipboard()->setImage(rgb);
    ASSERT_TRUE(ClipboardGetPicture(back));
    EXPECT_EQ(back.Pixels, (std::vector<uint32_t>{0xFF0A141E, 0xFFC86400}));

    // A picture whose pixels do not fill its size places nothing of it.
    picture.Pixels.pop_back();
    ClipboardSetPicture(picture);
    EXPECT_FALSE(ClipboardHasPicture());
}

} // namespace
} // namespace QM_UNITY_ID
