/*
 * Converts text between QString and UTF-8 std::string or C strings, sizing std::string conversions
 * by length rather than by a terminator.
 */
#include "app/gui/qt_text.h"

#include <QByteArray>

namespace pna::gui {

QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString u(const char* s) {
    return QString::fromUtf8(s);
}

std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

}  // namespace pna::gui
