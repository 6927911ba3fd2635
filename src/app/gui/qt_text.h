// Text between the program's UTF-8 strings and Qt's.
#pragma once

#include <QString>
#include <string>

namespace pna::gui {

QString q(const std::string& s);  // a UTF-8 string for Qt
QString u(const char* s);         // a UTF-8 literal for Qt
std::string utf8(const QString& s);

}  // namespace pna::gui
