#pragma once

#include "game/evening.h"
#include "game/plan.h"
#include "report/runfactory.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tabellone {

// The organiser's window for an evening of public tombola: the evening file
// (who, where, when, the notices, the officer, the prices, the store and
// the cards printed), the sales register with returns and totals by seller,
// the close of the sales, the games of the evening, and its papers: the
// public notice, the sellers' sheet, the prize receipts and the verbale of
// the evening and of each game. Every sale is on the disk before the window
// shows it. Games are played at the console: the window asks for the next
// one, or to resume one, through its signals.
class EveningWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit EveningWindow(QWidget *parent = nullptr);
    ~EveningWindow() override;

    // The evening file open, empty before one is created or opened.
    QString eveningPath() const;
    const game::Evening *evening() const { return m_evening.get(); }

    // Creates the evening file at path from the fields; failures are
    // reported. True when it is made and open.
    bool createEvening(const QString &path);
    bool openEvening(const QString &path);
    // The sale or return the sales fields describe; failures are reported.
    bool sell();
    bool giveBack();
    // Closes the sales once the organiser confirms, told how many cards
    // become void.
    bool closeSales();
    // Reads the games of the evening again from its file.
    void refresh();

    // The papers, each a run of its sheet made from the evening file now.
    enum class Paper { Notice, Sales, Receipts, EveningVerbale, GameVerbale };
    // Throws Failure: no evening, no game chosen, no prizes for the notice.
    report::RunFactory paperRuns(Paper paper) const;
    // Writes a paper to a PDF file; failures are reported.
    bool savePaper(Paper paper, const QString &path);
    void previewPaper(Paper paper);

    // The plans the notice announces, one per game, with their goods and
    // values; as the notice table holds them.
    QList<game::Plan> noticePlans() const;

    // Asks a yes-or-no question; tests answer in its place.
    using Confirm = std::function<bool(const QString &question)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    QTabWidget *tabs() const { return m_tabs; }
    QTableWidget *salesTable() const { return m_salesTable; }
    QTableWidget *sellersTable() const { return m_sellersTable; }
    QTableWidget *gamesTable() const { return m_gamesTable; }
    QTableWidget *noticeTable() const { return m_noticeTable; }
    QLabel *totalsLabel() const { return m_totalsLabel; }

signals:
    // The organiser asks the console to start the evening's next game.
    void startGameRequested(const QString &eveningPath);
    // ... or to resume one of its games, from 1.
    void resumeGameRequested(const QString &eveningPath, int game);

private:
    QWidget *makeEveningTab();
    QWidget *makeSalesTab();
    QWidget *makeGamesTab();
    QLineEdit *addField(const char *name, const QString &hint);
    game::EveningSetup setupFromFields() const;
    void adopt(std::unique_ptr<game::Evening> evening);
    void chooseStore();
    void chooseNewEvening();
    void chooseEveningToOpen();
    bool recordSale(bool giveBack);
    void showSalePrice();
    void showEvening();
    void showSales();
    void showNoticeTotal();
    void rememberNoticePlans();
    void loadNoticePlans();
    int chosenGame() const;
    void paperCommands(QWidget *parent, QGridLayout *grid, int row, Paper paper, const QString &name);
    void savePaperAs(Paper paper);

    std::unique_ptr<game::Evening> m_evening;
    Confirm m_confirm;
    QString m_storePath;

    QTabWidget *m_tabs = nullptr;
    QLabel *m_fileLabel = nullptr;
    QList<QLineEdit *> m_setupFields;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_organiser = nullptr;
    QLineEdit *m_place = nullptr;
    QLineEdit *m_dates = nullptr;
    QLineEdit *m_prefecture = nullptr;
    QLineEdit *m_town = nullptr;
    QLineEdit *m_officer = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_bundles = nullptr;
    QLineEdit *m_series = nullptr;
    QLineEdit *m_printed = nullptr;
    QLabel *m_storeLabel = nullptr;
    QLabel *m_shaLabel = nullptr;
    QPushButton *m_storeButton = nullptr;
    QPushButton *m_createButton = nullptr;

    QComboBox *m_seller = nullptr;
    QLineEdit *m_saleCards = nullptr;
    QLineEdit *m_saleAmount = nullptr;
    QLabel *m_salePrice = nullptr;
    QPushButton *m_sellButton = nullptr;
    QPushButton *m_giveBackButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QTableWidget *m_salesTable = nullptr;
    QTableWidget *m_sellersTable = nullptr;
    QLabel *m_totalsLabel = nullptr;

    QTableWidget *m_gamesTable = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_resumeButton = nullptr;
    QTableWidget *m_noticeTable = nullptr;
    QLabel *m_noticeTotal = nullptr;
    QList<QPushButton *> m_paperButtons;
};

} // namespace tabellone
