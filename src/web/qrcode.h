#pragma once

#include <QImage>
#include <QString>

namespace web {

// The QR code of a text (the phones' join address) as a black-on-white
// image of one pixel per module, with the four-module white margin that
// readers need around it; whoever shows it scales it by whole pixels
// without smoothing. Throws Failure when the text does not fit a QR code.
QImage qrCodeImage(const QString &text);

} // namespace web
