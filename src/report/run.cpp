/*
 * Lays out a run's detail bands into pages and builds each page's drawing commands only when that
 * page is asked for. The constructor resolves each detail version's data fields once. layoutSome
 * then advances a resumable first pass that records where each page starts. page() needs that pass
 * complete: it replays the page's bands through appendElements, which turns micrometre boxes into
 * millimetre commands and measures texts with the run's TextShaper.
 */
#include "report/run.h"

#include "report/lineplacement.h"
#include "report/paper.h"

#include <QRegularExpression>

namespace report {

// Page geometry, from the paper's top edge down:
//
//   [top margin][header][detail][detail]...[detail]   (free)   [footer][bottom margin]
//                       ^ first band                  ^ lower limit
//
// The header sits on the top margin and the detail bands follow it without
// gaps. A band goes on a page only whole: when the next one would pass the
// lower limit (the top of the footer) a new page begins. The footer sits at
// its fixed place above the bottom margin on every page, however many bands
// the page holds.

namespace {

constexpr qreal mmPerUm = 0.001;

// Layout lengths are whole micrometres; for example 12500 becomes 12.5 mm.
qreal toMm(int um)
{
    return um * mmPerUm;
}

// Micrometres to pixels at 96 per inch (25400 µm): 10000 µm gives 37.8, rounded to 38.
int screenPixels(int um)
{
    return qRound(um * 96.0 / 25400.0);
}

} // namespace

ReportRun::ReportRun(const Layout &layout, const DataPipeline *pipeline,
                     const QDateTime &printDateTime, const QLocale &locale)
    : m_layout(std::make_shared<const Layout>(layout)),
      m_pipeline(pipeline),
      m_printDateTimeText(dateTimeText(printDateTime, locale))
{
    // Without data the detail band prints once: the board is one page.
    m_bandCount = m_pipeline ? m_pipeline->rowCount() : 1;

    // The range includes detailVersions.size(), so there is one list for each version number from
    // 0 to that size, which is the same range page() clamps to. Each list follows its version's
    // elements by position, with -1 for elements that are not data texts and for every element
    // when there is no pipeline.
    for (int version = 0; version <= m_layout->detailVersions.size(); ++version) {
        QList<int> indexes;
        for (const Element &element : m_layout->detailVersion(version).elements) {
            indexes.append(element.kind == ElementKind::DataText && m_pipeline
                               ? m_pipeline->fieldIndex(element.field)
                               : -1);
        }
        m_fieldIndexes.append(indexes);
    }
    // Without a pipeline or a versionFor function this stays -1, and every band prints version 0.
    if (m_pipeline && m_layout->versionFor)
        m_versionField = m_pipeline->fieldIndex(m_layout->versionField);
}

bool ReportRun::layoutSome(int maxBands)
{
    // A finished pass is never repeated. Until then, the cursor, the page starts and the band
    // count carry over between calls.
    if (m_laidOut)
        return true;

    const Layout &layout = *m_layout;
    // Example: paper 297000, top margin 10000, header 20000, bottom margin 10000, footer 15000.
    // Then bands start at 30000 and the limit is 272000. With 50000 bands the cursor reaches
    // 230000 after four, and a fifth would end at 280000, so each page holds four.
    const int firstBandTop = layout.marginTopUm + layout.header.heightUm;
    const int lowerLimit = layout.paperHeightUm - layout.marginBottomUm - layout.footer.heightUm;

    // The first page is opened here, so pageCount is at least 1. A pipeline with no rows finishes
    // at once with one page that holds header and footer only.
    if (m_pageFirstBand.isEmpty()) {
        m_pageFirstBand.append(0);
        m_positionUm = firstBandTop;
    }
    for (; maxBands > 0 && m_bandsLaidOut < m_bandCount; --maxBands) {
        // The first band of a page is always placed, even when it is taller than the free space.
        // Without this check, such a band would open empty pages without end.
        const bool pageHoldsBands = m_bandsLaidOut > m_pageFirstBand.last();
        if (pageHoldsBands && m_positionUm + layout.detail.heightUm > lowerLimit) {
            m_pageFirstBand.append(m_bandsLaidOut);
            m_positionUm = firstBandTop;
        }
        m_positionUm += layout.detail.heightUm;
        ++m_bandsLaidOut;
    }
    m_laidOut = m_bandsLaidOut == m_bandCount;
    return m_laidOut;
}

void ReportRun::layoutAll()
{
    // Each call lays out up to 1048576 bands, and the loop repeats until the pass completes.
    while (!layoutSome(1 << 20)) {
    }
}

Page ReportRun::page(int index) const
{
    Q_ASSERT(m_laidOut && index >= 0 && index < pageCount());
    const Layout &layout = *m_layout;

    Page page;
    page.number = index + 1;
    page.paperMm = paperSizeMm(layout);
    page.layout = m_layout;

    const int firstBand = m_pageFirstBand.at(index);
    // The last page runs to the end of the bands, and every other page runs up to the next page's
    // first band.
    const int endBand = index + 1 < pageCount() ? m_pageFirstBand.at(index + 1) : m_bandCount;

    const QList<int> noFields;
    appendElements(page, layout.header, noFields, toMm(layout.marginTopUm), -1);
    int topUm = layout.marginTopUm + layout.header.heightUm;
    for (int band = firstBand; band < endBand; ++band) {
        // Without a pipeline, row is -1: no version is looked up and data texts print empty.
        const int row = m_pipeline ? band : -1;
        int version = 0;
        if (m_versionField >= 0 && row >= 0)
            version = layout.versionFor(m_pipeline->text(row, m_versionField));
        // A version number outside the range that has field lists falls back to the base version
        // 0.
        if (version < 0 || version > layout.detailVersions.size())
            version = 0;
        appendElements(page, layout.detailVersion(version), m_fieldIndexes.at(version), toMm(topUm),
                       row);
        topUm += layout.detail.heightUm;
    }
    // The footer's place depends only on the paper and margins, so it does not move with the
    // number of bands on the page.
    appendElements(page, layout.footer, noFields,
                   toMm(layout.paperHeightUm - layout.marginBottomUm - layout.footer.heightUm), -1);
    return page;
}

void ReportRun::appendElements(Page &page, const Band &band, const QList<int> &fieldIndexes,
                               qreal topMm, int row) const
{
    // m_shaper is mutable so that this const method can measure texts and fill the shaper's
    // caches.
    TextShaper &measure = m_shaper;
    const qreal leftMm = toMm(m_layout->marginLeftUm);
    // The span records where this band's commands begin in page.commands and how many follow, one
    // for each element, along with the band's origin.
    page.bands.append(BandSpan{page.commands.size(), band.elements.size(), QPointF(leftMm, topMm), &band});

    for (qsizetype i = 0; i < band.elements.size(); ++i) {
        const Element &element = band.elements.at(i);
        Command command;
        command.element = element.name;
        command.box = QRectF(leftMm + toMm(element.box.left), topMm + toMm(element.box.top),
                             toMm(element.box.width), toMm(element.box.height));

        switch (element.kind) {
        case ElementKind::Rectangle:
        case ElementKind::RoundRect:
            command.kind = Command::Kind::Rect;
            command.penPx = element.penPx;
            command.filled = element.filled;
            if (element.kind == ElementKind::RoundRect) {
                const int shorterPx = std::min(screenPixels(element.box.width),
                                               screenPixels(element.box.height));
                // The corner radius is a quarter of the shorter side in screen pixels: a 20000 by
                // 10000 µm box gives 76 and 38 px, so 38 / 4 = 9.
                command.cornerPx = shorterPx / 4;
            }
            break;

        case ElementKind::Picture:
            command.kind = Command::Kind::Picture;
            command.picture = &element.picture;
            command.pictureMode = element.pictureMode;
            break;

        case ElementKind::DataText: {
            command.kind = Command::Kind::Text;
            // value() yields -1 when the list is shorter than the band, so the text is left empty
            // instead of being read out of range.
            const int field = fieldIndexes.value(i, -1);
            const QString text = (m_pipeline && row >= 0 && field >= 0)
                                     ? m_pipeline->text(row, field) : QString();
            command.lines = QStringList{text};
            break;
        }

        case ElementKind::Label:
        case ElementKind::SystemValue: {
            command.kind = Command::Kind::Text;
            const QString text = element.kind == ElementKind::Label
                                     ? element.text : systemValueText(element, page.number);
            command.lines = QStringList{text};
            if (!element.autoSize)
                break;
            // The box takes the size of its text, keeping its left edge or its centre.
            const qreal widthMm = measure.widthMm(element.font, text);
            const qreal heightMm = measure.lineHeightMm(element.font);
            command.box = QRectF(lineLeftMm(command.box, element.align, widthMm), command.box.top(),
                                 widthMm, heightMm);
            break;
        }

        case ElementKind::TextBlock: {
            command.kind = Command::Kind::Text;
            const qreal lineHeight = measure.lineHeightMm(element.font);
            command.lineHeightMm = lineHeight;
            // The number of whole lines that fit. The small epsilon keeps an exact multiple (12 mm
            // over 4 mm lines) from rounding down to one line fewer. A 12 mm box with 4.2 mm lines
            // fits 2.
            const int fittingLines = int(command.box.height() / lineHeight + 1e-9);
            QStringList lines;
            for (const QString &paragraph : element.text.split(QLatin1Char('\n'))) {
                QString line;
                // This wraps greedily, character by character: a line breaks before the character
                // that would make it wider than the box. A character wider than the box on its own
                // still goes on a line, because empty lines never break. An empty paragraph gives
                // an empty line.
                for (const QChar ch : paragraph) {
                    if (!line.isEmpty()
                        && measure.widthMm(element.font, line + ch) > command.box.width()) {
                        lines.append(line);
                        line.clear();
                    }
                    line += ch;
                }
                lines.append(line);
            }
            // Lines beyond those that fit are dropped, not shrunk.
            command.lines = lines.mid(0, fittingLines);
            break;
        }
        }

        if (command.kind == Command::Kind::Text) {
            command.font = &element.font;
            command.align = element.align;
            command.borderPt = element.borderPt;
        }
        page.commands.append(std::move(command));
    }
}

QString ReportRun::systemValueText(const Element &element, int pageNumber) const
{
    switch (element.systemValue) {
    case SystemValueKind::PrintDateTime:
        return m_printDateTimeText;
    case SystemValueKind::PageSetDescription:
        return pageSetDescription(pageNumber, pageCount());
    }
    // A system value kind not handled above prints as an empty text.
    return QString();
}

QLocale ReportRun::reportLocale()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Italian, QLocale::Italy);
    return system;
}

QString ReportRun::dateTimeText(const QDateTime &dateTime, const QLocale &locale)
{
    const QString date = locale.toString(dateTime.date(), QLocale::ShortFormat);
    const QTime time = dateTime.time();
    // A time of exactly 00:00:00 is taken as a date without a time, so only the date prints.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;

    // The locale's long time format, less any time zone: hours, minutes and
    // seconds with the locale's separator, leading zero and clock.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // This removes each run of 't' letters (the time zone) with the spaces around it. For example
    // "HH:mm:ss t" becomes "HH:mm:ss " and then, once trimmed, "HH:mm:ss". The expression is
    // static so it is compiled once.
    static const QRegularExpression timeZone(QStringLiteral("\\s*t+\\s*"));
    format.replace(timeZone, QStringLiteral(" "));
    format = format.trimmed();
    return date + QLatin1Char(' ') + locale.toString(time, format);
}

QString ReportRun::pageSetDescription(int pageNumber, int pageCount)
{
    // For example, page 3 of 12 gives "Pagina 3 di 12".
    return QStringLiteral("Pagina %1 di %2").arg(QString::number(pageNumber), QString::number(pageCount));
}

} // namespace report
