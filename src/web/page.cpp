#include "web/page.h"

#include <QFile>

// A static library's resource initialiser is dropped by the linker unless
// something refers to it.
static void initWebResources()
{
    Q_INIT_RESOURCE(web);
}

namespace web {

QByteArray pageHtml()
{
    static const QByteArray page = [] {
        initWebResources();
        QFile file(QStringLiteral(":/web/pagina.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return page;
}

} // namespace web
