// Times what the tombola night asks of the computer after every number:
// finding the cards that reach the prize being played, at 6000 cards and at
// a million, against the plain way of counting each card's cells; a whole
// public plan of three awards a line, with its ties and the lines that come
// into play already met, against the same yardstick; and painting the hall's
// board for a new number at 3840x2160, against the 16.7 ms of one frame at
// 60 Hz.

#include "game/game.h"
#include "game/rules.h"
#include "game/storecards.h"
#include "base/fonts.h"
#include "store/cardgenerator.h"
#include "tabellone/hallboardpainter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr double frameMs = 1000.0 / 60;

double medianMs(QList<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds.at(nanoseconds.size() / 2) / 1e6;
}

double maxMs(const QList<qint64> &nanoseconds)
{
    return *std::max_element(nanoseconds.cbegin(), nanoseconds.cend()) / 1e6;
}

game::CardTable tableOf(const QList<store::Card> &cards, int copies)
{
    game::CardTable table;
    table.reserve(cards.size() * copies);
    for (int copy = 0; copy < copies; ++copy) {
        for (qsizetype i = 0; i < cards.size(); ++i) {
            game::CardRows rows;
            for (int cell = 0; cell < store::cardCellCount; ++cell) {
                if (const int number = cards.at(i).cells[size_t(cell)])
                    rows[size_t(cell / 9)].add(number);
            }
            table.append(int(copy * cards.size() + i + 1), rows);
        }
    }
    return table;
}

// The yardstick: for every card, count its drawn cells row by row.
int plainCount(const QList<store::Card> &cards, int copies, const std::array<bool, 91> &drawn, int needed)
{
    int found = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (const store::Card &card : cards) {
            bool met = false;
            for (int row = 0; row < 3 && !met; ++row) {
                int inRow = 0;
                for (int column = 0; column < 9; ++column)
                    inRow += drawn[card.cells[size_t(row * 9 + column)]] && card.cells[size_t(row * 9 + column)];
                met = inRow >= needed;
            }
            found += met;
        }
    }
    return found;
}

// Every measure is taken over a whole draw of 90 numbers, five times over;
// each number keeps its best time, so that other work on the machine does
// not count. The figures are the median and the worst number.
constexpr int passes = 5;

void keepBest(QList<qint64> &best, qsizetype index, qint64 nanoseconds)
{
    if (best.size() <= index)
        best.append(nanoseconds);
    else
        best[index] = std::min(best.at(index), nanoseconds);
}

void benchFinding(const QList<store::Card> &cards, int copies, const QList<int> &order)
{
    const game::CardTable table = tableOf(cards, copies);
    QList<qint64> reaching, masks, plain;
    int mismatches = 0;
    for (int pass = 0; pass < passes; ++pass) {
        game::NumberMask drawn;
        std::array<bool, 91> drawnCells{};
        for (qsizetype i = 0; i < order.size(); ++i) {
            const int number = order.at(i);
            drawn.add(number);
            drawnCells[size_t(number)] = true;
            QElapsedTimer timer;
            timer.start();
            const qsizetype reached = game::cardsReaching(table, game::Prize::Cinquina, drawn, number).size();
            keepBest(reaching, i, timer.nsecsElapsed());
            timer.restart();
            const qsizetype meeting = game::cardsMeeting(table, game::Prize::Cinquina, drawn).size();
            keepBest(masks, i, timer.nsecsElapsed());
            timer.restart();
            const int counted = plainCount(cards, copies, drawnCells, 5);
            keepBest(plain, i, timer.nsecsElapsed());
            mismatches += (meeting != counted) + (reached > meeting);
        }
    }
    std::printf("%d cards, after each of 90 numbers:\n"
                "  cards that just reached the cinquina: median %.3f ms, worst %.3f ms\n"
                "  every card that meets it (all rows counted): median %.3f ms, worst %.3f ms\n"
                "  yardstick, every card's cells counted one by one: median %.3f ms (%.1fx the first)%s\n",
                table.size(), medianMs(reaching), maxMs(reaching), medianMs(masks), maxMs(masks),
                medianMs(plain), medianMs(plain) / medianMs(reaching), mismatches == 0 ? "" : " MISMATCH");
}

void benchGame(const QList<store::Card> &cards, int copies, const QList<int> &order)
{
    // A whole game as the console plays it: every prize, in order.
    game::GameSetup setup;
    setup.plan = game::Plan::ofPrizes(QList<game::Prize>(std::begin(game::allPrizes), std::end(game::allPrizes)));
    const game::CardTable table = tableOf(cards, copies);
    QList<qint64> perNumber;
    for (int pass = 0; pass < passes; ++pass) {
        game::Game game(setup, table);
        for (qsizetype i = 0; i < order.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            game.add(order.at(i), {});
            keepBest(perNumber, i, timer.nsecsElapsed());
        }
    }
    std::printf("  a number added to a game (winners found, prizes settled): median %.3f ms, worst %.3f ms\n",
                medianMs(perNumber), maxMs(perNumber));
}

void benchPlan(const QList<store::Card> &cards, const QList<int> &order)
{
    // Three awards of every line, ties broken by a draw: the most a number
    // can ask of the game, as several awards and lines may settle at once.
    game::GameSetup setup;
    setup.plan = game::Plan::fromText(QStringLiteral("3 ambo spareggio, 3 terno spareggio, 3 quaterna spareggio, "
                                                     "3 cinquina spareggio, 3 tombola spareggio"));
    const game::CardTable table = tableOf(cards, 1);
    const game::TieBreakSource ties = [](const game::TieBreakRequest &request) {
        QList<int> numbers;
        for (qsizetype i = 0; i < request.cards.size(); ++i)
            numbers.append(request.highest - int(i));
        return numbers;
    };
    QList<qint64> perNumber, plain;
    qsizetype awards = 0;
    for (int pass = 0; pass < passes; ++pass) {
        game::Game game(setup, table);
        std::array<bool, 91> drawnCells{};
        for (qsizetype i = 0; i < order.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            game.add(order.at(i), {}, ties);
            keepBest(perNumber, i, timer.nsecsElapsed());
            drawnCells[size_t(order.at(i))] = true;
            timer.restart();
            // The yardstick: every card's cells counted for the prize in play.
            const std::optional<game::Prize> prize = game.currentPrize();
            const int needed = prize ? std::max(1, game::prizeRowNumbers(*prize)) : 5;
            volatile int counted = plainCount(cards, 1, drawnCells, needed);
            Q_UNUSED(counted);
            keepBest(plain, i, timer.nsecsElapsed());
        }
        awards = game.awards().size();
    }
    std::printf("%d cards, a plan of 3 awards a line (%lld awards made), after each of 90 numbers:\n"
                "  winners found and awards settled: median %.3f ms, worst %.3f ms\n"
                "  yardstick, every card's cells counted one by one: median %.3f ms, worst %.3f ms\n"
                "  ratio to the yardstick: %.1fx faster at the median, %.1fx at the worst\n",
                table.size(), static_cast<long long>(awards), medianMs(perNumber), maxMs(perNumber), medianMs(plain),
                maxMs(plain), medianMs(plain) / medianMs(perNumber), maxMs(plain) / maxMs(perNumber));
}

// A family game's board, or an evening's with its title, the smorfia name
// under each number and the phones' code.
void benchPaint(const QList<int> &order, bool evening)
{
    // Each new number: what the window draws again, then the changed areas
    // copied to a frame the size of the screen, as the window's backing
    // store.
    const QSize screen(3840, 2160);
    QList<qint64> updates;
    QList<qint64> firsts;
    QImage frame(screen, QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < passes; ++pass) {
        tabellone::HallBoardState state;
        state.game.prize = QStringLiteral("Cinquina");
        if (evening) {
            state.game.title = QStringLiteral("Tombola di San Rocco, partita 2");
            state.joinUrl = QStringLiteral("http://192.168.1.20:8080/");
        }
        tabellone::HallBoardRenderer renderer;
        QElapsedTimer timer;
        timer.start();
        renderer.render(state, screen);
        firsts << timer.nsecsElapsed();
        for (qsizetype i = 0; i < order.size(); ++i) {
            state.game.drawn.add(order.at(i));
            state.game.numbers.append(order.at(i));
            state.game.last = order.at(i);
            if (evening)
                state.smorfia = QStringLiteral("la donna affacciata al balcone %1").arg(order.at(i));
            timer.restart();
            const QRegion changed = renderer.render(state, screen);
            QPainter painter(&frame);
            for (const QRect &rect : changed)
                painter.drawImage(rect, renderer.image(), rect);
            painter.end();
            keepBest(updates, i, timer.nsecsElapsed());
        }
    }
    std::printf("hall's board at 3840x2160, %s: a new number shown in median %.2f ms, worst %.2f ms "
                "(%.0f%% of a 60 Hz frame of %.1f ms); the whole board drawn at first in %.1f ms\n",
                evening ? "an evening's with smorfia and phones' code" : "a family game's", medianMs(updates),
                maxMs(updates), 100 * maxMs(updates) / frameMs, frameMs, medianMs(firsts));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    base::fonts::loadApplicationFonts();

    QList<int> order;
    for (int number = 1; number <= 90; ++number)
        order.append(number);
    std::mt19937 random{90};
    std::shuffle(order.begin(), order.end(), random);

    const QList<store::Card> cards = store::generateCards(6000, 12);
    benchFinding(cards, 1, order);
    benchGame(cards, 1, order);
    benchPlan(cards, order);

    // A million cards: the largest generated set, ten times over.
    const QList<store::Card> many = store::generateCards(store::maxGeneratedCardCount, 12);
    benchFinding(many, 1000000 / store::maxGeneratedCardCount, order);
    benchGame(many, 1000000 / store::maxGeneratedCardCount, order);

    benchPaint(order, false);
    benchPaint(order, true);
    return 0;
}
