#pragma once
// What the main window's tests read of an overview's grid: its cells in order, each as its glyph index and
// name separated by a tab.

#include "ui/overview/glyph_list_view.h"
#include "ui/overview/result_set.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QString>

namespace qm::app_test {

inline QString RowText(const TGlyphListView& aRows, int32_t aItem) {
    const TRow* row = aRows.RowOf(aItem);
    if (row == nullptr) {
        return {};
    }
    return QStringLiteral("%1\t%2").arg(row->RowData()->GlyphIndex()).arg(ToQString(row->Name()));
}

} // namespace qm::app_test
