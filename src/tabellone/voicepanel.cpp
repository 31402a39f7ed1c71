/*
 * Binds the voice choices to the Caller and to QSettings. Each control's handler sends its value
 * to the caller and stores it under a key of the "voce" group. loadSettings, run at the end of the
 * constructor, sets the controls from the stored values with their signals blocked, pushes those
 * values to the caller once, then loads the chosen smorfia. The smorfia list loaded here goes to
 * the caller and is also read by boardName for the hall's board; boardNamesChanged tells the board
 * to ask again. The caller's unavailable messages are shown in the status label and passed on.
 */
#include "tabellone/voicepanel.h"

#include "base/failure.h"
#include "voice/caller.h"
#include "voice/speech.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>

namespace tabellone {

namespace {

// The QSettings keys, one function each, shared by the handlers and loadSettings.
QString voiceOnKey() { return QStringLiteral("voce/attiva"); }
QString smorfiaKey() { return QStringLiteral("voce/smorfia"); }
QString smorfiaOnBoardKey() { return QStringLiteral("voce/smorfia-sul-tabellone"); }
QString rateKey() { return QStringLiteral("voce/velocita"); }
QString volumeKey() { return QStringLiteral("voce/volume"); }

} // namespace

VoicePanel::VoicePanel(voice::Caller *caller, QWidget *parent)
    : QWidget(parent), m_caller(caller)
{
    auto *form = new QFormLayout(this);
    m_voiceOn = new QCheckBox(tr("Annuncia i numeri a voce"), this);
    m_voiceOn->setObjectName(QStringLiteral("voiceOn"));
    connect(m_voiceOn, &QCheckBox::toggled, this, [this](bool on) {
        m_caller->setMuted(!on);
        QSettings().setValue(voiceOnKey(), on);
    });
    form->addRow(m_voiceOn);
    m_smorfiaChoice = new QComboBox(this);
    m_smorfiaChoice->setObjectName(QStringLiteral("smorfiaChoice"));
    // Each item's data is its smorfia key, empty for none; loadSmorfia turns it back into a kind
    // with smorfiaFromKey.
    m_smorfiaChoice->addItem(tr("nessuna"), QString());
    m_smorfiaChoice->addItem(tr("classica"), voice::smorfiaKey(voice::SmorfiaKind::Classic));
    m_smorfiaChoice->addItem(tr("per famiglie"), voice::smorfiaKey(voice::SmorfiaKind::Family));
    connect(m_smorfiaChoice, &QComboBox::currentIndexChanged, this, &VoicePanel::chooseSmorfia);
    form->addRow(tr("Smorfia:"), m_smorfiaChoice);
    m_smorfiaPath = new QLabel(this);
    m_smorfiaPath->setTextFormat(Qt::PlainText);
    m_smorfiaPath->setWordWrap(true);
    m_smorfiaPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QString(), m_smorfiaPath);
    m_smorfiaOnBoard = new QCheckBox(tr("Smorfia sul tabellone"), this);
    m_smorfiaOnBoard->setObjectName(QStringLiteral("smorfiaOnBoard"));
    m_smorfiaOnBoard->setToolTip(tr("Il nome della smorfia sotto l'ultimo numero del tabellone"));
    connect(m_smorfiaOnBoard, &QCheckBox::toggled, this, [this](bool on) {
        QSettings().setValue(smorfiaOnBoardKey(), on);
        // The board must ask boardName again, because its answer depends on this box.
        emit boardNamesChanged();
    });
    form->addRow(m_smorfiaOnBoard);
    m_rate = new QSlider(Qt::Horizontal, this);
    m_rate->setRange(voice::slowestRate, voice::fastestRate);
    connect(m_rate, &QSlider::valueChanged, this, [this](int rate) {
        m_caller->setRate(rate);
        QSettings().setValue(rateKey(), rate);
    });
    form->addRow(tr("Velocità:"), m_rate);
    m_volume = new QSlider(Qt::Horizontal, this);
    m_volume->setRange(0, 100);
    connect(m_volume, &QSlider::valueChanged, this, [this](int volume) {
        // The slider's 0 to 100 becomes the caller's 0.0 to 1.0: 75 gives 0.75.
        m_caller->setVolume(volume / 100.0);
        QSettings().setValue(volumeKey(), volume);
    });
    form->addRow(tr("Volume:"), m_volume);
    auto *repeat = new QLabel(tr("F5 fa ripetere l'ultimo numero, da qualunque scheda e dal tabellone."), this);
    repeat->setWordWrap(true);
    form->addRow(repeat);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("voiceStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    form->addRow(m_status);
    // A message from the caller replaces whatever the status label shows and is sent on to the
    // console.
    connect(m_caller, &voice::Caller::unavailable, this, [this](const QString &message) {
        m_status->setText(message);
        emit unavailable(message);
    });
    loadSettings();
}

void VoicePanel::loadSettings()
{
    // The fields take what was chosen last time without a word: their
    // handlers would write it back and load the smorfia once each.
    const QSettings settings;
    {
        const QSignalBlocker quietVoice(m_voiceOn);
        const QSignalBlocker quietRate(m_rate);
        const QSignalBlocker quietVolume(m_volume);
        const QSignalBlocker quietBoard(m_smorfiaOnBoard);
        const QSignalBlocker quietSmorfia(m_smorfiaChoice);
        // With nothing stored, the voice is on at normal rate and full volume, and the smorfia
        // shows on the board.
        m_voiceOn->setChecked(settings.value(voiceOnKey(), true).toBool());
        m_rate->setValue(settings.value(rateKey(), voice::normalRate).toInt());
        m_volume->setValue(settings.value(volumeKey(), 100).toInt());
        m_smorfiaOnBoard->setChecked(settings.value(smorfiaOnBoardKey(), true).toBool());
        // A stored key that no item has gives -1 from findData, which falls back to item 0,
        // "nessuna".
        m_smorfiaChoice->setCurrentIndex(qMax(0, m_smorfiaChoice->findData(settings.value(smorfiaKey()).toString())));
    }
    // The handlers were silenced, so the caller learns the loaded values here, once each.
    m_caller->setMuted(!m_voiceOn->isChecked());
    m_caller->setRate(m_rate->value());
    m_caller->setVolume(m_volume->value() / 100.0);
    loadSmorfia();
}

void VoicePanel::setVoiceOn(bool on)
{
    // Goes through the toggled handler, which mutes or unmutes the caller and stores the choice;
    // no signal comes when the box already has that state.
    m_voiceOn->setChecked(on);
}

QString VoicePanel::boardName(int number) const
{
    // A number of 0 or below has no name, and neither does any number while the list is missing or
    // the board is not to show it.
    return m_smorfia && m_smorfiaOnBoard->isChecked() && number > 0 ? m_smorfia->name(number) : QString();
}

// Runs on every index change after loadSettings: the choice is stored, the list is loaded and the
// board is told.
void VoicePanel::chooseSmorfia()
{
    QSettings().setValue(smorfiaKey(), m_smorfiaChoice->currentData().toString());
    loadSmorfia();
    emit boardNamesChanged();
}

void VoicePanel::loadSmorfia()
{
    const QString key = m_smorfiaChoice->currentData().toString();
    // Cleared first, so a failed load leaves no list rather than the previous one.
    m_smorfia.reset();
    m_smorfiaPath->clear();
    if (const std::optional<voice::SmorfiaKind> kind = voice::smorfiaFromKey(key)) {
        // The file's path shows even when loading it fails, so the organiser can find and mend it.
        m_smorfiaPath->setText(tr("Il file, da modificare a piacere: %1").arg(QDir::toNativeSeparators(voice::smorfiaFilePath(*kind))));
        try {
            m_smorfia = voice::loadSmorfia(*kind);
        } catch (const Failure &failure) {
            // The failure is shown in the status label, and the numbers are called without
            // smorfia.
            m_status->setText(failure.message() + u' ' + tr("I numeri si dicono senza smorfia."));
        }
    }
    // The caller always gets the current outcome: a list, or none.
    m_caller->setSmorfia(m_smorfia);
}

} // namespace tabellone
