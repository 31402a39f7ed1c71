/*
 * Turns SQLite's English error messages into Italian for the user. italianDatabaseText tries, in
 * order, an exact match among fixed messages, the "malformed database schema" form, messages that
 * end in a name, and the "near ...: syntax error" form. Any other text comes back unchanged.
 * databaseFailureText joins a QSqlError's driver text with the translated database text.
 */
#include "store/databasetext.h"

#include <QSqlError>

namespace store {

namespace {

// One English SQLite message, or its head, paired with the Italian that replaces it.
struct Wording
{
    // Compared through QLatin1String, so only plain ASCII here will match SQLite's text.
    const char *english;
    const char *italian;   // UTF-8
};

// SQLite's messages for its result codes, which it never translates.
constexpr Wording fixedTexts[] = {
    {"unable to open database file",
     "impossibile aprire il file del database: controllate che la sua cartella esista e si possa scrivere, "
     "o scegliete un'altra cartella"},
    {"file is not a database", "il file non è un database"},
    {"database disk image is malformed", "il file del database è danneggiato"},
    {"database is locked", "il database è bloccato da un altro programma"},
    {"database table is locked", "una tabella del database è bloccata"},
    {"disk I/O error", "errore di lettura o scrittura sul disco"},
    {"database or disk is full", "il disco è pieno: liberate spazio o scegliete un'altra cartella"},
    {"attempt to write a readonly database",
     "il file del database è di sola lettura: scegliete un'altra cartella o un file che si possa scrivere"},
    {"access permission denied", "accesso negato"},
    {"authorization denied", "autorizzazione negata"},
    {"out of memory", "memoria esaurita"},
    {"interrupted", "operazione interrotta"},
    {"query aborted", "interrogazione annullata"},
    {"locking protocol", "errore nel protocollo di blocco del file"},
    {"SQL logic error", "errore logico SQL"},
    {"incomplete input", "istruzione SQL incompleta"},
    {"constraint failed", "vincolo non rispettato"},
    {"datatype mismatch", "tipo di dato non corrispondente"},
    {"bad parameter or other API misuse", "parametro errato o uso scorretto dell'interfaccia"},
    {"column index out of range", "indice di colonna fuori intervallo"},
    {"unknown error", "errore sconosciuto"},
    {"No file name specified", "manca il nome del file"},
    {"unsafe use of load_extension()", "uso non consentito di load_extension(): il file non è un archivio di Numerella"},
    {"unsupported file format", "formato del file non supportato (un database di una versione più nuova di SQLite?)"},
    {"string or blob too big", "un valore è troppo grande (un testo o dei dati di più di 1 MB)"},
    {"too many SQL variables", "troppi valori in un'istruzione SQL"},
    {"std::bad_alloc", "memoria esaurita"},
};

// Messages that end in a name: the English head, then the Italian text with
// %1 for that name.
constexpr Wording namedTexts[] = {
    {"no such table: ", "la tabella %1 non esiste"},
    {"no such column: ", "la colonna %1 non esiste"},
    {"ambiguous column name: ", "il nome di colonna %1 è ambiguo"},
    {"UNIQUE constraint failed: ", "valore già presente in %1"},
    {"NOT NULL constraint failed: ", "manca un valore obbligatorio in %1"},
    {"no such module: ", "il modulo %1 non è disponibile"},
    {"no such function: ", "la funzione %1 non esiste"},
    {"unrecognized token: ", "simbolo non riconosciuto: %1"},
};

} // namespace

QString italianDatabaseText(const QString &sqliteText)
{
    // Exact equality only: a fixed message with anything added after it falls through to the later
    // forms.
    for (const Wording &wording : fixedTexts) {
        if (sqliteText == QLatin1String(wording.english))
            return QString::fromUtf8(wording.italian);
    }
    // malformed database schema (NAME) - REASON, the reason one of SQLite's own texts
    static const QLatin1String schemaHead("malformed database schema ");
    if (sqliteText.startsWith(schemaHead)) {
        QString rest = sqliteText.sliced(schemaHead.size());
        // For "(t) - no such table: x", the dash is at 3, so rest keeps "(t) - " and the reason
        // becomes "la tabella x non esiste".
        const qsizetype dash = rest.indexOf(QLatin1String(" - "));
        // Without " - ", the name part is kept untranslated after the Italian head.
        if (dash >= 0)
            rest = rest.first(dash + 3) + italianDatabaseText(rest.sliced(dash + 3));
        return QStringLiteral("lo schema del database è danneggiato ") + rest;
    }
    for (const Wording &wording : namedTexts) {
        const QLatin1String head(wording.english);
        // The name after the head is passed to arg as it is: "no such column: foo" gives "la
        // colonna foo non esiste".
        if (sqliteText.startsWith(head))
            return QString::fromUtf8(wording.italian).arg(sqliteText.sliced(head.size()));
    }
    // near "WORD": syntax error
    static const QLatin1String nearHead("near ");
    static const QLatin1String syntaxTail(": syntax error");
    // Both the start and the end must match, or the text is left as SQLite gave it.
    if (sqliteText.startsWith(nearHead) && sqliteText.endsWith(syntaxTail)) {
        // For `near "FORM": syntax error` (25 characters) this takes 25 - 5 - 14 = 6 characters,
        // the quoted `"FORM"` with its quotes.
        const QString word = sqliteText.sliced(nearHead.size(),
                                               sqliteText.size() - nearHead.size() - syntaxTail.size());
        return QStringLiteral("errore di sintassi vicino a %1").arg(word);
    }
    // An unlisted message stays in SQLite's English rather than being dropped.
    return sqliteText;
}

QString databaseFailureText(const QSqlError &error)
{
    const QString driverText = error.driverText();
    const QString databaseText = italianDatabaseText(error.databaseText());
    // When either part is empty the other is returned alone, so no stray ": " separator appears.
    if (driverText.isEmpty())
        return databaseText;
    if (databaseText.isEmpty())
        return driverText;
    return driverText + QStringLiteral(": ") + databaseText;
}

} // namespace store
