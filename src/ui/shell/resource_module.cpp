/*
 * Fills the shared rich-text style with fixed colours, sizes and emphasis, then gives every text
 * style the system message font's family.
 */
#include "ui/shell/resource_module.h"

#include "ui/dialogs/system_font.h"

namespace qm {

TResourceModule::TResourceModule() {
    rvStyleGlobal.Background = Qt::white;
    // The link hover colour 27101 (red 221, green 105, blue 0).
    rvStyleGlobal.HoverColor = QColor(221, 105, 0);
    const QColor navy(0, 0, 128);
    const QColor maroon(128, 0, 0);
    const QColor blue(0, 0, 255);
    // The order is fixed by the kRichText index constants: entry 4, blue and underlined, is
    // kRichTextLink. The empty names are filled in below.
    rvStyleGlobal.TextStyles = {{
        {QString(), 10, Qt::black, false, false, false},
        {QString(), 16, Qt::black, true, false, false},
        {QString(), 12, navy, true, false, false},
        {QString(), 12, maroon, false, true, false},
        {QString(), 10, blue, false, false, true},
        {QString(), 12, blue, false, true, true},
        {QString(), 4, navy, false, false, false},
    }};
    QFont messageFont;
    AssignSystemMessageFont(messageFont);
    for (TRichTextStyle& style : rvStyleGlobal.TextStyles) {
        style.FontName = messageFont.family();
    }
}

} // namespace qm
