/*
 * Drives the sponsor window in Italian through its widgets, found by object name, and checks both
 * what it shows and what sheets::loadSponsorPlan reads back from the store it saved. A click that
 * opens a modal dialog returns only once that dialog closes, so the answer to the dialog is queued
 * first on a zero-delay timer. A translator installed ahead of the Italian catalogues records any
 * sponsor text they lack. Each test builds its window over a fresh temporary folder, so no saved
 * plan carries over from one test to the next.
 */
#include "base/fonts.h"
#include "report/translations.h"
#include "sheets/sponsors.h"
#include "sponsor/sponsorwindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

// Installed before the real catalogues, so Qt asks it only for the texts
// they lack: the window's texts it hears of would reach the user untranslated.
class UntranslatedTexts : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Only texts whose context starts with "sponsor::" are kept, so texts of other modules
        // missing from the catalogue do not fail these tests.
        if (QByteArray(context).startsWith("sponsor::"))
            m_texts.append(QString::fromUtf8(sourceText));
        // An empty result means no translation, so Qt goes on to show the source text unchanged.
        return {};
    }
    // A QTranslator with no catalogue loaded reports itself empty; this one loads none, yet
    // reports non-empty.
    bool isEmpty() const override { return false; }

    // Mutable because translate is const; it grows with every text asked for, duplicates included,
    // until a test clears it.
    mutable QStringList m_texts;
};

// The organiser's sponsor window driven as an organiser would: typing into
// its fields, choosing a logo in the file dialog, pressing its buttons; the
// file it saves is read back as printing reads it.
class TestSponsorWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTextInTheCatalogue();
    void savesWhatTheOrganiserSet();
    void lineTooWideIsShrunkNotCut();
    void rangesGivenTwiceAreNotSaved();
    void previewShowsTheStripAtRealSize();
};

namespace {

template<typename Widget>
Widget *child(QWidget &window, const char *name)
{
    // Returns null when no child has that object name.
    return window.findChild<Widget *>(QString::fromLatin1(name));
}

void type(QWidget &window, const char *field, const QString &text)
{
    // selectAll makes the typed characters replace the old text; keyClicks sends one key event per
    // character, so the window sees every intermediate value as it would from a user.
    auto *edit = child<QLineEdit>(window, field);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Answers the next file dialog with a file.
void chooseFileSoon(const QString &path)
{
    // A zero-delay timer fires from the event loop the dialog's exec runs; if no file dialog is up
    // yet, it queues itself again until one is.
    QTimer::singleShot(0, qApp, [path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return chooseFileSoon(path);
        dialog->selectFile(path);
        // accept is invoked by name, as a slot, so the dialog returns as if its accept button were
        // pressed.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Closes the next message box, keeping what it said.
void closeMessageSoon(QString *text)
{
    // Same polling as chooseFileSoon; the pointer must still be valid when the box appears, so
    // callers pass a local that outlives the call that opens the box.
    QTimer::singleShot(0, qApp, [text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return closeMessageSoon(text);
        *text = box->text();
        box->accept();
    });
}

QString storeIn(const QTemporaryDir &folder)
{
    // The window is given this file; the test looks for the copied logo in the same folder.
    return folder.filePath(QStringLiteral("Data.prm"));
}

} // namespace

namespace {

UntranslatedTexts &untranslated()
{
    // A function-local static lives until the program ends, as it must once installed: the
    // application keeps only a pointer to it.
    static UntranslatedTexts translator;
    return translator;
}

} // namespace

void TestSponsorWindow::initTestCase()
{
    base::fonts::loadApplicationFonts();
    // Installed before the Italian catalogues, which Qt then asks first as the most recently
    // installed.
    QCoreApplication::installTranslator(&untranslated());
    report::installItalianTranslations(*QCoreApplication::instance());
}

void TestSponsorWindow::everyTextInTheCatalogue()
{
    QTemporaryDir folder;
    // Cleared before the window is built, so texts asked for by earlier tests do not count.
    untranslated().m_texts.clear();
    sponsor::SponsorWindow window(storeIn(folder));
    window.show();
    // This text is too wide for its box (see lineTooWideIsShrunkNotCut), so the warning and shrink
    // texts are asked for as well.
    type(window, "RigaAttivita", QStringLiteral("Panificio e pasticceria artigianale"));
    // On failure, every untranslated text is printed, one per line.
    QVERIFY2(untranslated().m_texts.isEmpty(), qPrintable(untranslated().m_texts.join(u'\n')));
}

void TestSponsorWindow::savesWhatTheOrganiserSet()
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    // 300 by 80 pixels of one colour, so any pixel read back from the copy must match it.
    QImage logo(300, 80, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    // Saved outside the store's folder and with a blank in its name: the plan must point to a
    // copy, and the label must show the name as chosen.
    const QString logoPath = elsewhere.filePath(QStringLiteral("logo bar.png"));
    QVERIFY(logo.save(logoPath));

    sponsor::SponsorWindow window(storeIn(folder));
    window.show();
    type(window, "NomeSponsor", QStringLiteral("Bar Centrale"));
    type(window, "RigaAttivita", QStringLiteral("Bar Centrale dal 1990"));
    type(window, "RigaContatti", QStringLiteral("Tel. 0123 111"));
    type(window, "RigaSito", QStringLiteral("bar.example"));
    child<QRadioButton>(window, "PerIntervalli")->click();
    type(window, "IntervalliCartelle", QStringLiteral("1-200, 401-450"));
    // Queued before the click, which returns only once the dialog closes.
    chooseFileSoon(logoPath);
    child<QPushButton>(window, "ScegliLogo")->click();
    QCOMPARE(child<QLabel>(window, "NomeLogo")->text(), QStringLiteral("logo bar.png"));
    QVERIFY(child<QPushButton>(window, "SalvaSponsor")->isEnabled());
    child<QPushButton>(window, "SalvaSponsor")->click();

    const sheets::SponsorPlan plan = sheets::loadSponsorPlan(storeIn(folder));
    QCOMPARE(plan.sponsors.size(), 1);
    const sheets::Sponsor &saved = plan.sponsors.first();
    QCOMPARE(saved.name, QStringLiteral("Bar Centrale"));
    QCOMPARE(saved.businessLine, QStringLiteral("Bar Centrale dal 1990"));
    QCOMPARE(saved.contactLine, QStringLiteral("Tel. 0123 111"));
    QCOMPARE(saved.webLink, QStringLiteral("bar.example"));
    QCOMPARE(saved.cards, QStringLiteral("1-200, 401-450"));
    // The test expects share 0 once ranges were chosen instead.
    QCOMPARE(saved.share, 0);
    // The logo now lives beside the store, with the event.
    QCOMPARE(saved.logoFile, QStringLiteral("sponsor-1.png"));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("sponsor-1.png"))));
    QCOMPARE(QColor(saved.logo.pixel(5, 5)), QColor(200, 30, 30));
    // 420 lies in 401-450, so card 420 goes to sponsor 0, the first in the list; 300 falls in the
    // gap between the ranges and gets -1.
    QCOMPARE(plan.sponsorFor(420), 0);
    QCOMPARE(plan.sponsorFor(300), -1);
}

// A line wider than its box is shown as such and never saved to be cut on
// paper; the smaller size offered fits it.
void TestSponsorWindow::lineTooWideIsShrunkNotCut()
{
    QTemporaryDir folder;
    sponsor::SponsorWindow window(storeIn(folder));
    window.show();
    type(window, "RigaAttivita", QStringLiteral("Panificio e pasticceria artigianale"));
    auto *warning = child<QLabel>(window, "RigaAttivitaAvviso");
    auto *shrink = child<QPushButton>(window, "RigaAttivitaRiduci");
    auto *save = child<QPushButton>(window, "SalvaSponsor");
    QVERIFY2(warning->text().startsWith(QStringLiteral("Non entra:")), qPrintable(warning->text()));
    QVERIFY(!save->isEnabled());
    QString said;
    closeMessageSoon(&said);
    // Called directly although the button is disabled: the refusal comes as a message box,
    // answered by closeMessageSoon queued just above.
    QVERIFY(!window.save());
    QVERIFY2(said.startsWith(QStringLiteral("La prima riga di \"Nuovo sponsor\" è larga")), qPrintable(said));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("sponsor.json"))));

    QVERIFY(shrink->isVisible());
    shrink->click();
    QCOMPARE(warning->text(), QString());
    QVERIFY(save->isEnabled());
    save->click();
    const sheets::SponsorPlan plan = sheets::loadSponsorPlan(storeIn(folder));
    // The shrunk size must lie in [5, 10) points, and the saved line no longer overflows its box.
    QVERIFY(plan.sponsors.first().businessPoints < 10);
    QVERIFY(plan.sponsors.first().businessPoints >= 5);
    QVERIFY(sheets::overflowingLines(plan.sponsors.first()).isEmpty());
}

void TestSponsorWindow::rangesGivenTwiceAreNotSaved()
{
    QTemporaryDir folder;
    sponsor::SponsorWindow window(storeIn(folder));
    window.show();
    child<QRadioButton>(window, "PerIntervalli")->click();
    type(window, "IntervalliCartelle", QStringLiteral("1-100"));
    child<QPushButton>(window, "AggiungiSponsor")->click();
    // The clicks below set the second sponsor, whose range 50-60 overlaps 1-100; card 50 is the
    // first card both are given.
    QCOMPARE(child<QListWidget>(window, "ElencoSponsor")->count(), 2);
    child<QRadioButton>(window, "PerIntervalli")->click();
    type(window, "IntervalliCartelle", QStringLiteral("50-60"));
    QVERIFY2(child<QLabel>(window, "AvvisoRegola")->text().startsWith(QStringLiteral("La cartella 50 è data sia a")),
             qPrintable(child<QLabel>(window, "AvvisoRegola")->text()));
    QVERIFY(!child<QPushButton>(window, "SalvaSponsor")->isEnabled());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("sponsor.json"))));
}

// The preview is a card at its real size, and shows what was just typed.
void TestSponsorWindow::previewShowsTheStripAtRealSize()
{
    QTemporaryDir folder;
    sponsor::SponsorWindow window(storeIn(folder));
    window.show();
    auto *preview = window.findChild<sponsor::CardPreview *>();
    // Dots per millimetre from the logical DPI: at 96 DPI, 96 / 25.4 = 3.78, so the 149 mm strip
    // is qRound(563.1) = 563 pixels wide.
    const qreal dotsPerMm = preview->logicalDpiX() / 25.4;
    QCOMPARE(preview->image().width(), qRound(149.0 * dotsPerMm));
    const QImage before = preview->image();
    type(window, "RigaAttivita", QStringLiteral("Fiori"));
    QVERIFY(preview->image() != before);
    type(window, "RigaAttivita", QStringLiteral("Nuovo sponsor"));
    // Typing the starting text back gives the very same pixels, so the preview follows the fields'
    // current values alone.
    QVERIFY(preview->image() == before);
}

// QTEST_MAIN builds a QApplication, which widgets, fonts and modal dialogs need.
QTEST_MAIN(TestSponsorWindow)
#include "tst_sponsorwindow.moc"
