#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace game {
class GameModel;
}
namespace web {
class GameFeed;
class PhoneService;
}

namespace tabellone {

class MessageBar;

// The console's "Telefoni" tab: the page that phones, tablets and a
// streaming PC on the hall's network follow, opened and closed on the
// address chosen, with how many follow it. The page follows the game
// itself (web::GameFeed); this tab only opens it.
class PhonesPanel : public QWidget
{
    Q_OBJECT

public:
    PhonesPanel(const game::GameModel *model, MessageBar *bar, QWidget *parent = nullptr);
    ~PhonesPanel() override;

    // On an address and port ("192.168.1.10:8080", ":8080"); a failure is
    // said in the tab and the bar.
    bool start(const QString &address);
    void stop();
    bool isOpen() const;
    web::PhoneService *service() const { return m_service; }
    web::GameFeed *feed() const { return m_feed; }
    // The address the hall's board shows with its QR code: empty when the
    // page is closed or the organiser chose not to show it.
    QString boardUrl() const;
    // The page's own address, empty when closed.
    QString joinUrl() const;

    QLabel *status() const { return m_status; }
    QLineEdit *addressField() const { return m_address; }

signals:
    // What the board shows of the page changed.
    void boardUrlChanged();

private:
    void showOpen(int followers);

    const game::GameModel *m_model;
    MessageBar *m_bar;
    web::PhoneService *m_service = nullptr;
    web::GameFeed *m_feed = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_button = nullptr;
    QCheckBox *m_qrOnBoard = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace tabellone
