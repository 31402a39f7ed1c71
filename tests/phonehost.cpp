// The phones' service alone in a process, for tests that measure it from
// outside (its memory, its open files) while they attack it.
//
// Prints "port P" once listening on 127.0.0.1, then "followers N" at each
// change. Reads commands on standard input: "publish N" publishes a game
// with the first N numbers of a fixed draw; "quit" (or end of input) stops.

#include "web/phoneservice.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

int drawnNumber(int index)
{
    return index * 37 % 90 + 1;   // every number once, not in order
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    web::PhoneService service([](int) { return std::optional<web::CardView>(); });
    QObject::connect(&service, &web::PhoneService::followersChanged, &application,
                     [](int count) { say("followers " + QByteArray::number(count)); });
    service.start({QHostAddress::LocalHost, 0});
    say("port " + QByteArray::number(service.port()));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            if (words.value(0) == "quit") {
                QCoreApplication::quit();
            } else if (words.value(0) == "publish") {
                web::HallSnapshot snapshot;
                snapshot.game = QStringLiteral("prova");
                for (int i = 0; i < std::min(90, words.value(1).toInt()); ++i)
                    snapshot.drawn.append(drawnNumber(i));
                service.publish(snapshot);
            }
        }
    });
    return QCoreApplication::exec();
}
