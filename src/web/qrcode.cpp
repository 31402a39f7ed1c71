#include "web/qrcode.h"

#include "base/failure.h"

#include <qrencode.h>

#include <memory>

namespace web {

namespace {

constexpr int quietModules = 4;

struct QrFree
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

} // namespace

QImage qrCodeImage(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Level M: a code printed on a projector's wall stays readable with a
    // little of it lost to glare.
    const std::unique_ptr<QRcode, QrFree> code(QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M));
    if (!code)
        throw Failure(QStringLiteral("Impossibile fare il codice QR di \"%1\".").arg(text));
    const int side = code->width + 2 * quietModules;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(0xff);
    for (int y = 0; y < code->width; ++y) {
        uchar *line = image.scanLine(y + quietModules);
        for (int x = 0; x < code->width; ++x) {
            // The low bit of each module says whether it is dark.
            if (code->data[y * code->width + x] & 1)
                line[x + quietModules] = 0;
        }
    }
    return image;
}

} // namespace web
