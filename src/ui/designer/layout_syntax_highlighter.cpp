/*
 * Feeds each block of a Qt text document through the current layout highlighter and turns the
 * attribute of each token into a character format. Qt calls highlightBlock whenever a block needs
 * colouring, and switching the highlighter recolours the whole document.
 */
#include "ui/designer/layout_syntax_highlighter.h"

#include "foundation/colors.h"
#include "ui/designer/layout_highlighters.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QtGlobal>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextBlock>

#include <exception>

namespace qm {

TLayoutSyntaxHighlighter::TLayoutSyntaxHighlighter(TSynLayoutHighlighter* aHighlighter,
                                                   QTextDocument* aDocument)
    : QSyntaxHighlighter(aDocument), fHighlighter(aHighlighter) {}

void TLayoutSyntaxHighlighter::SetHighlighter(TSynLayoutHighlighter* aHighlighter) {
    fHighlighter = aHighlighter;
    rehighlight();
}

QTextCharFormat TLayoutSyntaxHighlighter::FormatOf(const TSynHighlighterAttributes& aAttribute) {
    QTextCharFormat format;
    if (aAttribute.Bold) {
        format.setFontWeight(QFont::Bold);
    }
    if (aAttribute.Italic) {
        format.setFontItalic(true);
    }
    // The attributes' colours are colour values (0x00BBGGRR); QColor takes 0xAARRGGBB.
    if (aAttribute.Foreground != kSynNoColor) {
        // A foreground of 0x800000 becomes 0x000080 after the swap, and 0xFF000080 with the opaque
        // alpha added.
        format.setForeground(
            QColor::fromRgb(SwapRedBlue(static_cast<uint32_t>(aAttribute.Foreground)) | 0xFF000000u));
    }
    if (aAttribute.Background != kSynNoColor) {
        format.setBackground(
            QColor::fromRgb(SwapRedBlue(static_cast<uint32_t>(aAttribute.Background)) | 0xFF000000u));
    }
    return format;
}

void TLayoutSyntaxHighlighter::highlightBlock(const QString& aText) {
    // Set before the early return, so a block has the same state with or without a highlighter; Qt
    // goes on to the next block when a state changes.
    setCurrentBlockState(0);
    if (fHighlighter == nullptr) {
        return;
    }
    try {
        fHighlighter->SetLine(FromQString(aText), currentBlock().blockNumber());
        // Stops before the end-of-line token, whose length of 1 lies outside the text.
        while (!fHighlighter->GetEol()) {
            const TSynHighlighterAttributes* attribute = fHighlighter->GetTokenAttribute();
            if (attribute != nullptr) {
                setFormat(fHighlighter->GetTokenPos(), fHighlighter->GetTokenLength(), FormatOf(*attribute));
            }
            fHighlighter->Next();
        }
    } catch (const std::exception& e) {
        // Exceptions must not pass through Qt's event handling, so the error is logged and the
        // rest of the block stays unformatted.
        qWarning("layout highlighter: %s", e.what());
    }
}

} // namespace qm
