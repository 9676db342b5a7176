#pragma once
// TLayoutSyntaxHighlighter: colours a QTextDocument, block by block, with one of the layout languages'
// highlighters (layout_highlighters.h). The code editor keeps one highlighter per language and switches
// the one in use; blocks carry no state (always 0).

#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCharFormat>

namespace qm {

class TSynLayoutHighlighter;
struct TSynHighlighterAttributes;

class TLayoutSyntaxHighlighter : public QSyntaxHighlighter {
public:
    // aHighlighter is not owned; it outlives the adapter or is switched away first.
    TLayoutSyntaxHighlighter(TSynLayoutHighlighter* aHighlighter, QTextDocument* aDocument);

    TSynLayoutHighlighter* Highlighter() const { return fHighlighter; }
    // Colours the whole document again with aHighlighter (none: plain text).
    void SetHighlighter(TSynLayoutHighlighter* aHighlighter);

    // The character format an attribute stands for.
    static QTextCharFormat FormatOf(const TSynHighlighterAttributes& aAttribute);

protected:
    void highlightBlock(const QString& aText) override;

private:
    TSynLayoutHighlighter* fHighlighter = nullptr;
};

} // namespace qm
