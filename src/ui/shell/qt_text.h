#pragma once
// Our UTF-16 texts and Qt's, which share their code units.

#include <QtCore/QString>

#include <string>
#include <string_view>

namespace qm {

inline QString ToQString(std::u16string_view aText) {
    return QString(reinterpret_cast<const QChar*>(aText.data()), static_cast<qsizetype>(aText.size()));
}

inline std::u16string FromQString(const QString& aText) {
    return std::u16string(reinterpret_cast<const char16_t*>(aText.utf16()),
                          static_cast<size_t>(aText.size()));
}

} // namespace qm
