/*
 * Checks that, once the Italian catalogues are installed, the application shows no text left in
 * English. A recording translator is installed before every catalogue, so Qt asks it only after
 * all of them have declined a text, and each text it records is one the user would read in
 * English. init() empties that record before each test, and every test ends by requiring it to be
 * empty. Modal dialogs are driven by timers, because each dialog blocks the call that opened it
 * inside its own event loop.
 */
#include "app/cartelle.h"
#include "board/cartellone.h"
#include "report/run.h"
#include "report/translations.h"
#include "report/ui/previewwindow.h"
#include "report/ui/printing.h"
#include "sheets/boardsheet.h"
#include "widgets/failurereport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

// Installed before every real catalogue, so Qt asks it only for the texts
// no catalogue translates: each such text would reach the user in English.
class UntranslatedTexts : public QTranslator
{
public:
    // Records "context | source", plus the disambiguation when one is given, and returns an empty
    // string, so Qt falls back to the source text.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int) const override
    {
        QString entry = QString::fromUtf8(context) + QStringLiteral(" | ") + QString::fromUtf8(sourceText);
        // A null disambiguation and an empty one are recorded the same way.
        if (disambiguation && *disambiguation)
            entry += QStringLiteral(" | ") + QString::fromUtf8(disambiguation);
        m_texts.insert(entry);
        return {};
    }
    // Overridden so this translator never reports itself empty, even though it loads no catalogue.
    bool isEmpty() const override { return false; }

    void clear() { m_texts.clear(); }

    QStringList texts() const
    {
        // QSet has no fixed order, so the texts are sorted to give failure messages a stable
        // order.
        QStringList list(m_texts.begin(), m_texts.end());
        list.sort();
        return list;
    }

private:
    // Mutable because QTranslator::translate is const. As a set, it reports each text once,
    // however often it is asked for.
    mutable QSet<QString> m_texts;
};

class TestItalian : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Each test then sees only the texts asked for during that test, not those from earlier tests
    // or from installation.
    void init() { m_untranslated.clear(); }
    void printDialogsInItalian();
    void wrongPageListAnsweredInItalian();
    void messageBoxAndEditMenuInItalian();
    void ourWindowsThroughTheCatalogue();

private:
    UntranslatedTexts m_untranslated;
};

void TestItalian::initTestCase()
{
    // Qt asks the most recently installed translator first, so installing this one before the
    // Italian catalogues makes it the last one asked.
    QCoreApplication::installTranslator(&m_untranslated);
    // Installing asks for the layout direction, which is no text anyone
    // reads; init() forgets it.
    report::installItalianTranslations(*QCoreApplication::instance());
}

// Walks the print dialog as a user would: options shown, then the
// printer's properties opened.
void TestItalian::printDialogsInItalian()
{
    report::Layout layout = sheets::boardSheetLayout();
    sheets::writeBoardNumbers(layout);

    enum class Step { Options, Properties, Done };
    Step step = Step::Options;
    bool sawProperties = false;
    // Polls every 10 ms because printRun blocks inside the dialog's loop. Ticks click options,
    // then queue a click on properties, reject the properties dialog when it appears, and finally
    // reject the print dialog.
    QTimer driver;
    driver.setInterval(10);
    connect(&driver, &QTimer::timeout, &driver, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // Matched by class name, since this dialog is private to Qt and qobject_cast cannot reach
        // it. Rejecting it returns to the print dialog, and the next tick, now at Done, closes
        // that dialog.
        if (modal && qstrcmp(modal->metaObject()->className(), "QPrintPropertiesDialog") == 0) {
            sawProperties = true;
            static_cast<QDialog *>(modal)->reject();
            return;
        }
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        // Ticks that come before the print dialog is up do nothing.
        if (!dialog)
            return;
        switch (step) {
        case Step::Options:
            if (auto *options = dialog->findChild<QPushButton *>(QStringLiteral("options")))
                options->click();
            // The step advances even when the button is absent. In that case sawProperties stays
            // false and the check below fails.
            step = Step::Properties;
            break;
        case Step::Properties:
            step = Step::Done;
            // Queued: the properties dialog runs its own loop, and a timer
            // is never re-entered while its slot runs.
            if (auto *properties = dialog->findChild<QPushButton *>(QStringLiteral("properties")))
                QMetaObject::invokeMethod(properties, &QPushButton::click, Qt::QueuedConnection);
            break;
        case Step::Done:
            dialog->reject();
            break;
        }
    });
    driver.start();

    // Returns only after the driver has closed the dialog, so the checks below see the final step.
    report::printRun(nullptr, [&layout] { return std::make_unique<report::ReportRun>(layout, nullptr); });

    QCOMPARE(step, Step::Done);
    QVERIFY(sawProperties);
    const QStringList english = m_untranslated.texts();
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
}

// Qt's own catalogue has no Italian for its answer to a wrong page list.
void TestItalian::wrongPageListAnsweredInItalian()
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange);
    auto *pages = dialog.findChild<QRadioButton *>(QStringLiteral("pagesRadioButton"));
    auto *pagesText = dialog.findChild<QLineEdit *>(QStringLiteral("pagesLineEdit"));
    QVERIFY(pages && pagesText);
    pages->setChecked(true);
    // "tre" is not a page list, so accepting the dialog shows a warning box instead of closing it.
    pagesText->setText(QStringLiteral("tre"));

    QString title;
    QString text;
    // Fires inside the warning box's loop, copies its title and text, then closes it so that
    // dialog.accept() can return.
    QTimer::singleShot(10, &dialog, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    dialog.accept();

    // The invalid range keeps the dialog from being accepted.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(title, QStringLiteral("Pagine indicate non valide"));
    QVERIFY2(text.startsWith(QStringLiteral("tre non rispetta la sintassi corretta.")), qPrintable(text));
    const QStringList english = m_untranslated.texts();
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
}

void TestItalian::messageBoxAndEditMenuInItalian()
{
    // Closes the box that reportFailure shows, which would otherwise block the test.
    QTimer::singleShot(10, qApp, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    widgets::reportFailure(QStringLiteral("prova"));

    QLineEdit edit(QStringLiteral("A"));
    // The caller owns the menu this call returns. Building it asks the translators for the
    // standard edit-menu texts.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QVERIFY(!menu->actions().isEmpty());

    const QStringList english = m_untranslated.texts();
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
}

// Our windows' texts are written in Italian and pass through tr(): the
// catalogue holds each of them as it is, so the user reads the same text.
void TestItalian::ourWindowsThroughTheCatalogue()
{
    // Installed last, so asked first: it sees every text, translates none.
    UntranslatedTexts asked;
    QCoreApplication::installTranslator(&asked);
    // No store in the test's folder: start-up reports it.
    widgets::setFailureSink([](const QString &) {});
    {
        // The windows are built and destroyed inside this scope while asked is still installed, so
        // texts requested during teardown are recorded too.
        TCartelle window;
        board::TCartelloneElettronico board;
        report::Layout layout = sheets::boardSheetLayout();
        report::PreviewWindow preview(sheets::boardSheetRuns(layout));
        preview.show();
        // Processes events until the preview has computed its pages, which makes it ask for its
        // page-count texts.
        QTRY_VERIFY(preview.pagesReady());
    }
    // Passes an empty sink once the windows are gone.
    widgets::setFailureSink({});
    QCoreApplication::removeTranslator(&asked);

    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral("numerella_it"), QStringLiteral(":/translations")));
    const QStringList texts = asked.texts();
    const std::pair<const char *, const char *> expected[] = {
        {"TCartelle", "Numero di Cartelle da Stampare "},
        {"TCartelle", "Anteprima e Stampa"},
        {"TCartelle", "Cartellone"},
        {"TCartelle", "Cartellone Elettronico"},
        {"TCartelle", "Generatore di Cartelle"},
        {"TCartelle", "Vuoi ricevere  i nostri aggiornamenti"},
        {"TCartelle", "visita il sito "},
        {"TCartelle", "Numerella - Laboratorio Tombola Creativa, Via dei Numeri 90, Borgo Fortuna"},
        {"board::TCartelloneElettronico", "CartelloneElettronico"},
        {"report::PreviewWindow", "Anteprima di stampa"},
        {"report::PreviewWindow", "Stampa"},
        {"report::PreviewWindow", "Pagina intera"},
        {"report::PreviewWindow", "Larghezza della pagina"},
        {"report::PreviewWindow", "100 %"},
        {"report::PreviewWindow", "Prima pagina"},
        {"report::PreviewWindow", "Pagina precedente"},
        {"report::PreviewWindow", "Prossima pagina"},
        {"report::PreviewWindow", "Ultima pagina"},
        {"report::PreviewWindow", "Rinuncia"},
        {"report::PreviewWindow", "Calcolo delle pagine..."},
        {"report::PreviewWindow", "di %1"},
        {"report::PreviewWindow", "Chiudi"},
        {"report::PreviewWindow", "Pagina %1 di %2"},
        {"report::PreviewWindow", "Ingrandimento"},
        {"report::PreviewWindow", "Ingrandisci"},
        {"report::PreviewWindow", "Riduci"},
    };
    for (const auto &[context, source] : expected) {
        const QString entry = QString::fromUtf8(context) + QStringLiteral(" | ") + QString::fromUtf8(source);
        QVERIFY2(texts.contains(entry), qPrintable(entry));
        // The sources are already Italian, so each entry must translate to itself: "Stampa" must
        // come back as "Stampa".
        QCOMPARE(catalogue.translate(context, source), QString::fromUtf8(source));
    }
    // The percentage shows only while a long run is counted.
    QCOMPARE(catalogue.translate("report::PreviewWindow", "Calcolo delle pagine... %1 %"),
             QStringLiteral("Calcolo delle pagine... %1 %"));
    // Here asked answered empty for each text, so Qt went on to the catalogues and then to
    // m_untranslated. The check therefore fails on any text that no catalogue holds.
    const QStringList english = m_untranslated.texts();
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
}

// Builds the application object and runs the slots in the order they are declared, with init()
// before each one.
QTEST_MAIN(TestItalian)
#include "tst_italian.moc"
