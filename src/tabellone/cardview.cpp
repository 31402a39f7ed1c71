#include "tabellone/cardview.h"

#include "report/painter.h"
#include "report/run.h"
#include "sheets/cardsheet.h"

#include <QPainter>
#include <QtMath>

namespace tabellone {

namespace {

// The part of the card sheet's first page that holds the first card, in mm
// from the paper's corner: the band at the top margin, frame included.
constexpr qreal cropLeftMm = 6.8;
constexpr qreal cropTopMm = 3.81;
constexpr qreal cropWidthMm = 149.8;
constexpr qreal cropHeightMm = 55.563;

// The store's row of one card, as the card sheet reads it.
class OneCard : public report::DataPipeline
{
public:
    explicit OneCard(const QStringList &texts) : m_texts(texts) {}

    int rowCount() const override { return 1; }
    int fieldIndex(const QString &name) const override
    {
        if (name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
            return 0;
        if (!name.startsWith(QStringLiteral("Campo"), Qt::CaseInsensitive))
            return -1;
        bool ok = false;
        const int campo = name.mid(5).toInt(&ok);
        return ok && campo >= 1 && campo <= 27 ? campo : -1;
    }
    QString text(int, int field) const override { return m_texts.value(field); }

private:
    QStringList m_texts;
};

} // namespace

CardView::CardView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CardView::setCard(const QStringList &texts, const QString &series, const game::NumberMask &drawn)
{
    m_texts = texts;
    m_series = series;
    m_drawn = drawn;
    m_image = render(fittingWidth());
    update();
}

int CardView::fittingWidth() const
{
    // As wide as the view, unless the view is too low for the card at that
    // width: a card cut at its top row would hide numbers being checked.
    return qMin(width(), qFloor(height() * cropWidthMm / cropHeightMm));
}

QSize CardView::sizeHint() const
{
    return {760, heightForWidth(760)};
}

int CardView::heightForWidth(int width) const
{
    return qRound(width * cropHeightMm / cropWidthMm);
}

QImage CardView::render(int widthPx) const
{
    // Narrower than this the card's texts would be drawn at no size at all,
    // as in a view not laid out yet: nothing is drawn until it grows.
    constexpr int narrowestPx = 60;
    if (m_texts.isEmpty() || widthPx < narrowestPx)
        return {};
    const qreal pixelsPerMm = widthPx / cropWidthMm;
    QImage image(widthPx, heightForWidth(widthPx), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(pixelsPerMm * 1000));
    image.setDotsPerMeterY(qRound(pixelsPerMm * 1000));
    image.fill(Qt::white);

    OneCard card(m_texts);
    report::Layout layout = sheets::cardSheetLayout();
    sheets::setSeriesLetter(layout, m_series);
    report::ReportRun run(layout, &card);
    run.layoutAll();
    const report::Page page = run.page(0);

    QPainter painter(&image);
    painter.translate(-cropLeftMm * pixelsPerMm, -cropTopMm * pixelsPerMm);
    report::PagePainter pagePainter(&image);
    pagePainter.paint(painter, page);

    // Ring every drawn number in its cell.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0xe5, 0x36, 0x2f), qMax(2.0, pixelsPerMm * 0.7)));
    painter.setBrush(QColor(0xff, 0xc9, 0x28, 110));
    for (int campo = 1; campo <= 27; ++campo) {
        bool ok = false;
        const int number = m_texts.value(campo).toInt(&ok);
        if (!ok || !game::isGameNumber(number) || !m_drawn.contains(number))
            continue;
        const QList<const report::Command *> cells = page.find(sheets::cardCellElement(campo));
        if (cells.isEmpty())
            continue;
        const QRectF box = cells.first()->box;
        const QRectF pixels(box.left() * pixelsPerMm, box.top() * pixelsPerMm,
                            box.width() * pixelsPerMm, box.height() * pixelsPerMm);
        const qreal inset = pixelsPerMm * 1.2;
        painter.drawEllipse(pixels.adjusted(inset, inset, -inset, -inset));
    }
    return image;
}

void CardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_image.isNull())
        painter.drawImage((width() - m_image.width()) / 2, (height() - m_image.height()) / 2, m_image);
}

void CardView::resizeEvent(QResizeEvent *)
{
    m_image = render(fittingWidth());
}

} // namespace tabellone
