/*
 * The tab owns a PhoneService and a GameFeed made from the model and that service; the panel only
 * starts, stops and reports. start parses the trimmed address inside the message bar's guard and
 * saves it in QSettings only once listening has started. Only on success do the field, button,
 * status and feed follow. start, stop and the QR checkbox all emit boardUrlChanged, so whoever
 * draws the board reads boardUrl again. While open, the status line follows the service's count of
 * followers.
 */
#include "tabellone/phonespanel.h"

#include "base/failure.h"
#include "game/wording.h"
#include "tabellone/messagebar.h"
#include "web/gameadapter.h"
#include "web/gamefeed.h"
#include "web/phoneservice.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace tabellone {

namespace {

QString addressKey()
{
    // The one key, read when the panel is made and written when a start succeeds.
    return QStringLiteral("telefoni/indirizzo");
}

} // namespace

PhonesPanel::PhonesPanel(const game::GameModel *model, MessageBar *bar, QWidget *parent)
    : QWidget(parent), m_model(model), m_bar(bar)
{
    // The service is made with a lookup that gives no card for any number.
    m_service = new web::PhoneService([](int) { return std::optional<web::CardView>(); }, this);
    m_feed = new web::GameFeed(model, m_service, this);
    // The count arrives on every change; showOpen ignores it once the page is closed.
    connect(m_service, &web::PhoneService::followersChanged, this, &PhonesPanel::showOpen);
    connect(m_feed, &web::GameFeed::cardsUnavailable, this, [this](const QString &message) {
        m_status->setText(tr("I telefoni non possono mostrare le cartelle: %1").arg(message));
    });

    auto *form = new QFormLayout(this);
    auto *about = new QLabel(tr("Telefoni, tablet e un PC per la diretta seguono la partita sulla rete della sala: "
                                "vedono i numeri e segnano le proprie cartelle, senza poter cambiare nulla."),
                             this);
    about->setWordWrap(true);
    form->addRow(about);
    // The last address that opened, else ":8080", all networks as the tooltip says.
    m_address = new QLineEdit(QSettings().value(addressKey(), QStringLiteral(":8080")).toString(), this);
    m_address->setObjectName(QStringLiteral("phonesAddress"));
    m_address->setToolTip(tr("Indirizzo e porta, per esempio 192.168.1.10:8080; \":8080\" per tutte le reti "
                             "di questo computer"));
    form->addRow(tr("Indirizzo:"), m_address);
    // "Apri" and "Ferma" by their letters: the console's C is the card's.
    m_button = new QPushButton(tr("&Apri ai telefoni"), this);
    m_button->setObjectName(QStringLiteral("phonesButton"));
    connect(m_button, &QPushButton::clicked, this, [this] {
        // One button for both: start and stop swap its text.
        if (isOpen())
            stop();
        else
            start(m_address->text());
    });
    form->addRow(m_button);
    m_qrOnBoard = new QCheckBox(tr("Codice QR sul tabellone"), this);
    m_qrOnBoard->setToolTip(tr("L'indirizzo della pagina e il suo codice QR sul tabellone della sala"));
    // Ticked at first: an opened page puts its code on the board unless the organiser unticks it.
    m_qrOnBoard->setChecked(true);
    // Unticking changes boardUrl without the service changing.
    connect(m_qrOnBoard, &QCheckBox::toggled, this, &PhonesPanel::boardUrlChanged);
    form->addRow(m_qrOnBoard);
    m_status = new QLabel(tr("Chiuso: nessun telefono può collegarsi."), this);
    m_status->setObjectName(QStringLiteral("phonesStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(m_status);
}

PhonesPanel::~PhonesPanel()
{
    // The service says it stopped as it goes: the labels it would tell go
    // with this panel.
    m_service->disconnect(this);
}

bool PhonesPanel::isOpen() const
{
    return m_service->isListening();
}

bool PhonesPanel::start(const QString &address)
{
    const QString trimmed = address.trimmed();
    // Parsing and listening both fail into the bar; setValue runs only after start returned, so a
    // refused address is never saved.
    const bool done = m_bar->guarded([this, &trimmed] {
        m_service->start(web::parseListenAddress(trimmed));
        QSettings().setValue(addressKey(), trimmed);
    });
    if (done) {
        // The field takes the trimmed form: " :8080 " becomes ":8080".
        m_address->setText(trimmed);
        // Just opened: the status says no phone is connected until followersChanged reports one.
        showOpen(0);
        m_button->setText(tr("&Ferma la pagina dei telefoni"));
        // The feed is told only after the service listens.
        m_feed->serviceStarted();
    } else {
        // Cut to 80 characters, so a long pasted text cannot stretch the status.
        m_status->setText(tr("Chiuso: l'indirizzo %1 non si è potuto aprire.").arg(trimmed.left(80)));
    }
    // Emitted whether or not it opened, so the board always reads boardUrl again.
    emit boardUrlChanged();
    return done;
}

void PhonesPanel::stop()
{
    m_service->stop();
    m_button->setText(tr("&Apri ai telefoni"));
    m_status->setText(tr("Chiuso: nessun telefono può collegarsi."));
    emit boardUrlChanged();
}

QString PhonesPanel::joinUrl() const
{
    return isOpen() ? m_service->joinUrl() : QString();
}

QString PhonesPanel::boardUrl() const
{
    // Unticked: empty even while the page is open.
    return m_qrOnBoard->isChecked() ? joinUrl() : QString();
}

void PhonesPanel::showOpen(int followers)
{
    // Closed: the closed text set by stop stays, even if a count arrives late.
    if (!isOpen())
        return;
    m_status->setText(tr("Aperto su %1\n%2").arg(m_service->joinUrl(),
                                                game::countText(followers, tr("telefono collegato"),
                                                                tr("telefoni collegati"),
                                                                tr("nessun telefono collegato"))));
}

} // namespace tabellone
