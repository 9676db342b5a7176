#pragma once
// TResourceModule: the rich-text style all rich-text dialogs share.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QCursor>

#include <array>
#include <cstdint>

namespace qm {

struct TRichTextStyle {
    QString FontName;
    int32_t Size = 10; // points
    QColor Color;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// The shared style: body text, headings "h1" and "h2", links and the rest, by index.
struct TRichViewStyle {
    QColor Background;
    QColor HoverColor;
    Qt::CursorShape LinkCursor = Qt::PointingHandCursor;
    std::array<TRichTextStyle, 7> TextStyles;
};

inline constexpr int32_t kRichTextBody = 0;
inline constexpr int32_t kRichTextHeading1 = 1;
inline constexpr int32_t kRichTextHeading2 = 2;
inline constexpr int32_t kRichTextLink = 4;

class TResourceModule {
public:
    // Every text style takes the face of the system's message font.
    TResourceModule();

    TRichViewStyle rvStyleGlobal;
};

} // namespace qm
