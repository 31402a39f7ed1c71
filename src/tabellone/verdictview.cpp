/*
 * Shows one verdict on a card as a column: a title with card, series and count of numbers drawn;
 * the card's picture; a line of counts for each row; the sentence in large coloured type; and a
 * button asking for the large print. showVerdict fills the parts and hides the picture, row counts
 * and button for a refused claim. fitVerdict runs after every showVerdict and every resize, and
 * shares the height between the picture and the sentence. largeCardRuns builds, from the card
 * store, the report factory for one card's large-print page.
 */
#include "tabellone/verdictview.h"

#include "base/failure.h"
#include "game/game.h"
#include "game/wording.h"
#include "report/run.h"
#include "sheets/cardsheet.h"
#include "sheets/largecardsheet.h"
#include "store/cardstore.h"
#include "tabellone/cardview.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace tabellone {

namespace {

// The verdict's own sentence, led by the prize it judged when the sentence
// does not name it, so the line read aloud names the prize.
QString lineOf(const game::Verdict &verdict)
{
    // A refused verdict, or a sentence that already holds the prize's name in any case, stands as
    // it is. Otherwise the prize leads: a prize named "Ambo" with the text "valida" reads "Ambo –
    // valida".
    const QString prize = game::prizeName(verdict.prize);
    if (verdict.kind == game::Verdict::Kind::Refused || verdict.text.contains(prize, Qt::CaseInsensitive))
        return verdict.text;
    return VerdictView::tr("%1 – %2").arg(prize, verdict.text);
}

} // namespace

VerdictView::VerdictView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("verdictView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    m_card = new CardView(this);
    layout->addWidget(m_card);
    m_rows = new QLabel(this);
    m_rows->setTextFormat(Qt::PlainText);
    m_rows->setWordWrap(true);
    layout->addWidget(m_rows);
    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("verdictLine"));
    m_verdict->setTextFormat(Qt::PlainText);
    m_verdict->setWordWrap(true);
    // The largest type the sentence takes; fitVerdict only ever shrinks from it.
    m_bigFont = m_verdict->font();
    m_bigFont.setPointSizeF(m_bigFont.pointSizeF() * 1.6);
    m_bigFont.setBold(true);
    m_verdict->setFont(m_bigFont);
    layout->addWidget(m_verdict);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    // By its letter or a click only: a key typed for the next claim must
    // not open a print preview over the game.
    m_printLarge = new QPushButton(tr("Stampa in &grande..."), this);
    m_printLarge->setObjectName(QStringLiteral("printLarge"));
    m_printLarge->setToolTip(tr("La cartella da sola su un foglio A4, con i numeri più grandi possibile"));
    // Reached through its mnemonic or a click, never through keyboard focus.
    m_printLarge->setFocusPolicy(Qt::NoFocus);
    // Sends the card of the last showVerdict, not a card chosen at the click.
    connect(m_printLarge, &QPushButton::clicked, this, [this] { emit printLargeRequested(m_cardId); });
    buttons->addStretch(1);
    buttons->addWidget(m_printLarge);
    layout->addLayout(buttons);
}

void VerdictView::showVerdict(const game::Verdict &verdict, const game::Game &game,
                              const std::optional<QStringList> &texts)
{
    m_cardId = verdict.cardId;
    m_title->setText(tr("Cartella %1, serie %2 - %3")
                         .arg(verdict.cardId)
                         .arg(game.setup().series,
                              game::countText(game.draw().count(), tr("numero estratto"), tr("numeri estratti"),
                                              tr("nessun numero estratto"))));
    const bool judged = verdict.kind != game::Verdict::Kind::Refused;
    // The picture needs a judged verdict and the card's texts. A judged claim whose card could not
    // be read shows counts and sentence only.
    m_card->setVisible(judged && texts);
    if (judged && texts)
        m_card->setCard(*texts, game.setup().series, game.draw().mask());
    QStringList rows;
    if (judged) {
        for (int row = 0; row < game::rowsPerCard; ++row) {
            rows.append(tr("%1 riga: %2 su %3")
                            .arg(game::capitalised(game::rowOrdinal(row)))
                            .arg(verdict.rowDrawn[size_t(row)])
                            .arg(verdict.rowSize[size_t(row)]));
        }
    }
    m_rows->setText(rows.join(QStringLiteral("   ")));
    m_rows->setVisible(judged);
    m_verdict->setText(lineOf(verdict));
    // Green for a valid verdict, red for NotValid, and a dark amber for any other kind that is not
    // valid, refused among them.
    const QColor colour = verdict.isValid() ? QColor(0x1b, 0x7f, 0x2a)
                          : verdict.kind == game::Verdict::Kind::NotValid ? QColor(0xb0, 0x1e, 0x1e)
                                                                          : QColor(0x80, 0x5a, 0x00);
    QPalette palette = m_verdict->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_verdict->setPalette(palette);
    m_printLarge->setVisible(judged);
    // Visibility has just changed, so the heights must be shared out again.
    fitVerdict();
}

void VerdictView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitVerdict();
}

void VerdictView::fitVerdict()
{
    // At least 1, so measuring works before the view has a size.
    const int width = qMax(1, contentsRect().width());
    const auto needed = [this, width](const QFont &font) {
        // The height the sentence takes when wrapped at the view's width in a given font; the very
        // tall rectangle never limits it.
        return QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, m_verdict->text()).height();
    };
    const int spacing = qMax(0, layout()->spacing());
    // Height not available to the picture or the sentence: title, button and four spacings, plus
    // the row counts when shown.
    int taken = m_title->heightForWidth(width) + m_printLarge->sizeHint().height() + 4 * spacing;
    // isVisibleTo answers for the child even before this view itself is shown.
    if (m_rows->isVisibleTo(this))
        taken += m_rows->heightForWidth(width);
    const int room = contentsRect().height() - taken;
    // The sentence is the verdict: the card's picture gives up to half its
    // height before the sentence's type gets smaller.
    const int cardFull = m_card->isVisibleTo(this) ? m_card->heightForWidth(width) : 0;
    // Room left after the sentence in full type, held between half and all of the picture. With a
    // 400-pixel picture and 500 of room, a 150-pixel sentence leaves 350 for the card; a 300-pixel
    // sentence would leave 200, which is exactly the floor of 200.
    const int card = qBound(cardFull / 2, room - needed(m_bigFont), cardFull);
    // A hidden picture gets no cap, so it starts free the next time it shows.
    m_card->setMaximumHeight(m_card->isVisibleTo(this) ? card : QWIDGETSIZE_MAX);
    // The sentence keeps at least 40 pixels even when the room is smaller.
    const int left = qMax(40, room - card);
    QFont font = m_bigFont;
    // Each step shrinks the type by a tenth of the full size, stopping at the first size that fits
    // and never going much below half.
    for (qreal scale = 1.0; scale > 0.5 && needed(font) > left; scale -= 0.1)
        font.setPointSizeF(m_bigFont.pointSizeF() * scale);
    m_verdict->setFont(font);
    // No more than the space left, so a sentence too long even at the smallest type may still be
    // cut.
    m_verdict->setMinimumHeight(qMin(needed(font), left));
}

QString VerdictView::verdictLine() const
{
    return m_verdict->text();
}

report::RunFactory largeCardRuns(const QString &storePath, const QString &series, qint64 cardId)
{
    // What the run reads, kept alive for as long as a preview prints from it.
    struct LargeCard
    {
        store::Connection connection;
        store::QueryDataSet selection{&connection};
        store::DataSource source{&selection};
        store::DBPipeline pipeline{&source};
        report::Layout layout = sheets::largeCardSheetLayout();
        report::RunFactory runs;
    };
    // CardRange takes int, so ids outside 1 to INT_MAX are refused before the store is opened.
    if (cardId <= 0 || cardId > std::numeric_limits<int>::max())
        throw Failure(VerdictView::tr("Non c'è una cartella %1 nell'archivio").arg(cardId));
    // Shared, so the factory returned below keeps the connection, query and pipeline alive.
    auto card = std::make_shared<LargeCard>();
    card->connection.setDatabaseFile(storePath);
    card->runs = sheets::cardSheetRuns(card->layout, card->pipeline, sheets::CardRange{int(cardId), int(cardId)}, series);
    // An empty pipeline means the store holds no such card.
    if (card->pipeline.rowCount() == 0) {
        throw Failure(VerdictView::tr("Non c'è una cartella %1 nell'archivio %2")
                          .arg(cardId)
                          .arg(QDir::toNativeSeparators(storePath)));
    }
    // Every call of the factory makes fresh runs from the same shared card.
    return [card] { return card->runs(); };
}

} // namespace tabellone
