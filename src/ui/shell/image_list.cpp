/*
 * Reads the icons with a bounds check: an index below 0 or from Count() up gives a null icon,
 * which Pixmap turns into a null pixmap.
 */
#include "ui/shell/image_list.h"

#include <QtGui/QPixmap>

namespace qm {

QIcon TImageList::Icon(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) {
        return {};
    }
    return fIcons[static_cast<size_t>(aIndex)];
}

QPixmap TImageList::Pixmap(int32_t aIndex) const {
    const QIcon icon = Icon(aIndex);
    return icon.isNull() ? QPixmap() : icon.pixmap(fSize, fSize);
}

} // namespace qm
