#pragma once

#include <QByteArray>

namespace web {

// The phones' page: one HTML file of our own, its style and script inside,
// compiled into the program, so the hall needs no internet.
QByteArray pageHtml();

} // namespace web
