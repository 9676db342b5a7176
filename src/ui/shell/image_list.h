#pragma once
// TImageList: the icons of one list of the image module, all of one pixel size, addressed by index. Index
// n of every list of a family holds the same picture, so a control keeps its indexes whichever size it
// is given.

#include <QtCore/QString>
#include <QtGui/QIcon>

#include <cstdint>
#include <vector>

namespace qm {

class TImageList {
public:
    TImageList(QString aName, int32_t aSize) : fName(std::move(aName)), fSize(aSize) {}

    const QString& Name() const { return fName; }
    // Width and height of every picture, pixels.
    int32_t Size() const { return fSize; }
    int32_t Count() const { return static_cast<int32_t>(fIcons.size()); }
    // The icon at the index; a null icon outside the list.
    QIcon Icon(int32_t aIndex) const;
    // The picture at the list's size; a null pixmap outside the list.
    QPixmap Pixmap(int32_t aIndex) const;
    void Add(QIcon aIcon) { fIcons.push_back(std::move(aIcon)); }

private:
    QString fName;
    int32_t fSize;
    std::vector<QIcon> fIcons;
};

} // namespace qm
