#pragma once

#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// An evening with three sponsors beside its store, as an organiser sets it
// up: logos of three kinds (PNG with transparency, JPEG, SVG) in colour, one
// sponsor on card ranges and two sharing the other cards two to one.
namespace sponsorfixture {

inline const QStringList &names()
{
    static const QStringList list = {QStringLiteral("Bar"), QStringLiteral("Ferramenta"),
                                     QStringLiteral("Fiori")};
    return list;
}

// Writes the logos and sponsor.json into folder; false when it cannot.
inline bool writeThreeSponsors(const QString &folder)
{
    QImage png(300, 80, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    {
        QPainter painter(&png);
        painter.setBrush(QColor(200, 40, 20));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(5, 5, 70, 70);
    }
    QImage jpeg(400, 100, QImage::Format_RGB32);
    jpeg.fill(QColor(30, 100, 30));
    QFile svg(folder + QStringLiteral("/fiori.svg"));
    QFile json(folder + QStringLiteral("/sponsor.json"));
    return png.save(folder + QStringLiteral("/bar.png")) && jpeg.save(folder + QStringLiteral("/ferramenta.jpg"))
           && svg.open(QIODevice::WriteOnly)
           && svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="100">)"
                        R"(<circle cx="50" cy="50" r="40" fill="#e0a000"/></svg>)") > 0
           && json.open(QIODevice::WriteOnly)
           && json.write(R"({"sponsor":[
                {"nome":"Bar","logo":"bar.png","attivita":"Bar Centrale","contatti":"Tel. 0123 111",
                 "sito":"bar.example","cartelle":"1-50, 301-320"},
                {"nome":"Ferramenta","logo":"ferramenta.jpg","attivita":"Ferramenta Rossi",
                 "contatti":"Via Roma 3","quota":2},
                {"nome":"Fiori","logo":"fiori.svg","attivita":"Fiori Bianchi","sito":"fiori.example",
                 "quota":1}]})") > 0;
}

// The sponsor each card carries, as `numerella-tool cards --resoconto`
// prints it: "Name: N cartelle" followed by the card ranges.
inline QMap<int, QString> cardsOfReport(const QString &report)
{
    QMap<int, QString> sponsors;
    static const QRegularExpression entry(QStringLiteral("^(.+): (\\d+) cartell[ae]\\n  (.+)$"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression range(QStringLiteral("(\\d+)(?:-(\\d+))?"));
    for (const QRegularExpressionMatch &match : entry.globalMatch(report)) {
        for (const QRegularExpressionMatch &cards : range.globalMatch(match.captured(3))) {
            const int first = cards.captured(1).toInt();
            const int last = cards.captured(2).isEmpty() ? first : cards.captured(2).toInt();
            for (int card = first; card <= last; ++card)
                sponsors.insert(card, match.captured(1));
        }
    }
    return sponsors;
}

// The strip each card of a PDF carries, read back with pdftotext -bbox: on
// every page, the number under each "Cartella" and the first word of the
// business line beside it on the strip ("Tombola" for the neutral strip).
inline QMap<int, QString> cardsOfPdf(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished(120000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    struct Word
    {
        QRectF box;
        QString text;
    };
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QMap<int, QString> strips;
    for (const QString &page : html.split(QStringLiteral("<page "), Qt::SkipEmptyParts)) {
        QList<Word> words;
        for (const QRegularExpressionMatch &match : word.globalMatch(page)) {
            words.append(Word{QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                                     QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
                              match.captured(5)});
        }
        for (const Word &label : std::as_const(words)) {
            if (label.text != u"Cartella")
                continue;
            const Word *number = nullptr;
            const Word *business = nullptr;
            for (const Word &other : std::as_const(words)) {
                const qreal below = other.box.top() - label.box.bottom();
                if (below > -0.5 && below < label.box.height() && qAbs(other.box.center().x() - label.box.center().x()) < label.box.width())
                    number = &other;
                // The business line stands level with "Cartella", to its left
                // on the same strip.
                const qreal level = qAbs(other.box.center().y() - label.box.center().y());
                if (level < label.box.height() * 1.5 && other.box.right() < label.box.left()
                    && (names().contains(other.text) || other.text == u"Tombola")
                    && (!business || other.box.left() < business->box.left()))
                    business = &other;
            }
            if (number && business)
                strips.insert(number->text.toInt(), business->text);
        }
    }
    return strips;
}

} // namespace sponsorfixture
