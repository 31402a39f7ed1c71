<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Italian for the texts of Qt's dialogs that Qt's own Italian catalogue
     leaves in English. Loaded after that catalogue, so it only fills its
     gaps. Our own windows' texts are written in Italian in the code and
     listed here as they are, so that every text the user reads passes
     through this catalogue. -->
<TS version="2.1" language="it_IT">
<context>
    <name>QPrintSettingsOutput</name>
    <message>
        <source>Pages</source>
        <translation>Pagine</translation>
    </message>
    <message>
        <source>Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.</source>
        <translation>Indica pagine o intervalli separati da virgole. Un intervallo è dato da due numeri separati da un trattino. Ad es.: 3,5-7,9 stampa le pagine 3, 5, 6, 7 e 9.</translation>
    </message>
    <message>
        <source>Double Sided Printing</source>
        <translation>Stampa fronte-retro</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Disattivata</translation>
    </message>
    <message>
        <source>Long side binding</source>
        <translation>Rilegatura sul lato lungo</translation>
    </message>
    <message>
        <source>Short side binding</source>
        <translation>Rilegatura sul lato corto</translation>
    </message>
</context>
<context>
    <name>QPrintDialog</name>
    <message>
        <source>Invalid Pages Definition</source>
        <translation>Pagine indicate non valide</translation>
    </message>
    <message>
        <source>%1 does not follow the correct syntax. Please use &apos;,&apos; to separate ranges and pages, &apos;-&apos; to define ranges and make sure ranges do not intersect with each other.</source>
        <translation>%1 non rispetta la sintassi corretta. Usa &apos;,&apos; per separare intervalli e pagine, &apos;-&apos; per indicare un intervallo, e verifica che gli intervalli non si sovrappongano.</translation>
    </message>
    <message>
        <source>Duplex Settings Conflicts</source>
        <translation>Conflitti nelle impostazioni fronte-retro</translation>
    </message>
    <message>
        <source>There are conflicts in duplex settings. Do you want to fix them?</source>
        <translation>Le impostazioni fronte-retro sono in conflitto. Vuoi correggerle?</translation>
    </message>
</context>
<context>
    <name>QPrintPropertiesWidget</name>
    <message>
        <source>Advanced</source>
        <translation>Avanzate</translation>
    </message>
    <message>
        <source>There are conflicts in some options. Please fix them.</source>
        <translation>Alcune opzioni sono in conflitto. Correggile.</translation>
    </message>
</context>
<context>
    <name>QPrintPropertiesDialog</name>
    <message>
        <source>Advanced Option Conflicts</source>
        <translation>Conflitti nelle opzioni avanzate</translation>
    </message>
    <message>
        <source>There are conflicts in some advanced options. Do you want to fix them?</source>
        <translation>Alcune opzioni avanzate sono in conflitto. Vuoi correggerle?</translation>
    </message>
    <message>
        <source>Page Setup Conflicts</source>
        <translation>Conflitti nell&apos;impostazione della pagina</translation>
    </message>
    <message>
        <source>There are conflicts in page setup options. Do you want to fix them?</source>
        <translation>Le opzioni di impostazione della pagina sono in conflitto. Vuoi correggerle?</translation>
    </message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Drive</source>
        <translation>Unità</translation>
    </message>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>Cartella</translation>
    </message>
</context>
<context>
    <name>TCartelle</name>
    <message>
        <source>Numero di Cartelle da Stampare </source>
        <translation>Numero di Cartelle da Stampare </translation>
    </message>
    <message>
        <source>Anteprima e Stampa</source>
        <translation>Anteprima e Stampa</translation>
    </message>
    <message>
        <source>Cartellone</source>
        <translation>Cartellone</translation>
    </message>
    <message>
        <source>Cartellone Elettronico</source>
        <translation>Cartellone Elettronico</translation>
    </message>
    <message>
        <source>Generatore di Cartelle</source>
        <translation>Generatore di Cartelle</translation>
    </message>
    <message>
        <source>Vuoi ricevere  i nostri aggiornamenti</source>
        <translation>Vuoi ricevere  i nostri aggiornamenti</translation>
    </message>
    <message>
        <source>visita il sito </source>
        <translation>visita il sito </translation>
    </message>
    <message>
        <source>Numerella - Laboratorio Tombola Creativa, Via dei Numeri 90, Borgo Fortuna</source>
        <translation>Numerella - Laboratorio Tombola Creativa, Via dei Numeri 90, Borgo Fortuna</translation>
    </message>
</context>
<context>
    <name>board::TCartelloneElettronico</name>
    <message>
        <source>CartelloneElettronico</source>
        <translation>CartelloneElettronico</translation>
    </message>
</context>
<context>
    <name>report::PreviewWindow</name>
    <message>
        <source>Anteprima di stampa</source>
        <translation>Anteprima di stampa</translation>
    </message>
    <message>
        <source>Stampa</source>
        <translation>Stampa</translation>
    </message>
    <message>
        <source>Pagina intera</source>
        <translation>Pagina intera</translation>
    </message>
    <message>
        <source>Larghezza della pagina</source>
        <translation>Larghezza della pagina</translation>
    </message>
    <message>
        <source>100 %</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>Prima pagina</source>
        <translation>Prima pagina</translation>
    </message>
    <message>
        <source>Pagina precedente</source>
        <translation>Pagina precedente</translation>
    </message>
    <message>
        <source>Prossima pagina</source>
        <translation>Prossima pagina</translation>
    </message>
    <message>
        <source>Ultima pagina</source>
        <translation>Ultima pagina</translation>
    </message>
    <message>
        <source>Rinuncia</source>
        <translation>Rinuncia</translation>
    </message>
    <message>
        <source>Calcolo delle pagine...</source>
        <translation>Calcolo delle pagine...</translation>
    </message>
    <message>
        <source>Calcolo delle pagine... %1 %</source>
        <translation>Calcolo delle pagine... %1 %</translation>
    </message>
    <message>
        <source>di %1</source>
        <translation>di %1</translation>
    </message>
    <message>
        <source>Chiudi</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Pagina %1 di %2</source>
        <translation>Pagina %1 di %2</translation>
    </message>
    <message>
        <source>Ingrandimento</source>
        <translation>Ingrandimento</translation>
    </message>
    <message>
        <source>Ingrandisci</source>
        <translation>Ingrandisci</translation>
    </message>
    <message>
        <source>Riduci</source>
        <translation>Riduci</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 (%2 riga)</source>
        <translation>%1 (%2 riga)</translation>
    </message>
    <message>
        <source>cartella %1</source>
        <translation>cartella %1</translation>
    </message>
    <message>
        <source>premio diviso tra %1 cartelle: %2</source>
        <translation>premio diviso tra %1 cartelle: %2</translation>
    </message>
    <message>
        <source>%1 con %2 (estrazione n. %3): %4</source>
        <translation>%1 con %2 (estrazione n. %3): %4</translation>
    </message>
</context>
<context>
    <name>tabellone::ConsoleWindow</name>
    <message>
        <source>Console dell&apos;estrazione</source>
        <translation>Console dell&apos;estrazione</translation>
    </message>
    <message>
        <source>Partita</source>
        <translation>Partita</translation>
    </message>
    <message>
        <source>Voce</source>
        <translation>Voce</translation>
    </message>
    <message>
        <source>Telefoni</source>
        <translation>Telefoni</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>spareggio di %1: %2</source>
        <translation>spareggio di %1: %2</translation>
    </message>
    <message>
        <source>&amp;Riprendi la partita</source>
        <translation>&amp;Riprendi la partita</translation>
    </message>
    <message>
        <source>No, &amp;lasciala da parte</source>
        <translation>No, &amp;lasciala da parte</translation>
    </message>
    <message>
        <source>Non verrà più proposta; il suo file resta e si riprende con &quot;Riprendi una partita...&quot;</source>
        <translation>Non verrà più proposta; il suo file resta e si riprende con &quot;Riprendi una partita...&quot;</translation>
    </message>
    <message>
        <source>In sala</source>
        <translation>In sala</translation>
    </message>
    <message>
        <source>Il tabellone come lo vede la sala</source>
        <translation>Il tabellone come lo vede la sala</translation>
    </message>
    <message>
        <source>Vincitori e verifiche</source>
        <translation>Vincitori e verifiche</translation>
    </message>
    <message>
        <source>Spareggio annullato: %1 non è stato inserito. Inseritelo di nuovo quando avete i numeri dello spareggio</source>
        <translation>Spareggio annullato: %1 non è stato inserito. Inseritelo di nuovo quando avete i numeri dello spareggio</translation>
    </message>
    <message>
        <source>Il numero %1 non c&apos;è nella tombola: i numeri vanno da 1 a 90</source>
        <translation>Il numero %1 non c&apos;è nella tombola: i numeri vanno da 1 a 90</translation>
    </message>
    <message>
        <source>«%1» contiene più di un numero: scrivete un numero alla volta, ciascuno seguito da Invio</source>
        <translation>«%1» contiene più di un numero: scrivete un numero alla volta, ciascuno seguito da Invio</translation>
    </message>
    <message>
        <source>«%1» non è un numero: scrivete un numero da 1 a 90, poi Invio</source>
        <translation>«%1» non è un numero: scrivete un numero da 1 a 90, poi Invio</translation>
    </message>
    <message>
        <source>Annullare l&apos;ultimo numero estratto, %1? Con lui si annullano i premi che ha assegnato.</source>
        <translation>Annullare l&apos;ultimo numero estratto, %1? Con lui si annullano i premi che ha assegnato.</translation>
    </message>
    <message>
        <source>Chiudere questa partita e cominciarne una nuova? La partita resta nel suo file.</source>
        <translation>Chiudere questa partita e cominciarne una nuova? La partita resta nel suo file.</translation>
    </message>
    <message>
        <source>La partita non è ancora cominciata: il verbale si fa dopo il primo numero</source>
        <translation>La partita non è ancora cominciata: il verbale si fa dopo il primo numero</translation>
    </message>
    <message>
        <source>%1 (%2x%3)</source>
        <translation>%1 (%2x%3)</translation>
    </message>
    <message>
        <source>Lo schermo del tabellone è stato scollegato: ricollegatelo e premete &quot;Mostra il tabellone&quot;</source>
        <translation>Lo schermo del tabellone è stato scollegato: ricollegatelo e premete &quot;Mostra il tabellone&quot;</translation>
    </message>
    <message>
        <source>Una partita è in corso alla console. Chiuderla e cominciare la prossima partita della serata? La partita resta nel suo file.</source>
        <translation>Una partita è in corso alla console. Chiuderla e cominciare la prossima partita della serata? La partita resta nel suo file.</translation>
    </message>
    <message>
        <source>Una partita è in corso alla console: chiudetela con &quot;Nuova partita&quot; prima di riprenderne un&apos;altra</source>
        <translation>Una partita è in corso alla console: chiudetela con &quot;Nuova partita&quot; prima di riprenderne un&apos;altra</translation>
    </message>
    <message>
        <source>Qui le cifre non vanno da nessuna parte: Alt+N per scrivere il numero estratto, Alt+C per verificare una cartella</source>
        <translation>Qui le cifre non vanno da nessuna parte: Alt+N per scrivere il numero estratto, Alt+C per verificare una cartella</translation>
    </message>
    <message>
        <source>La partita non è finita. Chiudere la console? La partita resta nel suo file: alla prossima apertura si potrà riprendere.</source>
        <translation>La partita non è finita. Chiudere la console? La partita resta nel suo file: alla prossima apertura si potrà riprendere.</translation>
    </message>
</context>
<context>
    <name>tabellone::HallBoardWindow</name>
    <message>
        <source>Tabellone</source>
        <translation>Tabellone</translation>
    </message>
</context>
<context>
    <name>tabellone::SmallBoard</name>
    <message>
        <source>Un clic su un numero lo inserisce come estratto</source>
        <translation>Un clic su un numero lo inserisce come estratto</translation>
    </message>
</context>
<context>
    <name>sponsor::SponsorWindow</name>
    <message>
        <source> parte</source>
        <translation> parte</translation>
    </message>
    <message>
        <source> parti</source>
        <translation> parti</translation>
    </message>
    <message>
        <source>Aggiungi</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Cartelle che la portano</source>
        <translation>Cartelle che la portano</translation>
    </message>
    <message>
        <source>Chiudi</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Contatti</source>
        <translation>Contatti</translation>
    </message>
    <message>
        <source>Immagini (*.png *.jpg *.jpeg *.svg)</source>
        <translation>Immagini (*.png *.jpg *.jpeg *.svg)</translation>
    </message>
    <message>
        <source>Impossibile copiare il logo in &apos;%1&apos;</source>
        <translation>Impossibile copiare il logo in &apos;%1&apos;</translation>
    </message>
    <message>
        <source>La cartella stampata, a grandezza naturale:</source>
        <translation>La cartella stampata, a grandezza naturale:</translation>
    </message>
    <message>
        <source>Le cartelle</source>
        <translation>Le cartelle</translation>
    </message>
    <message>
        <source>Logo (PNG, JPEG o SVG)</source>
        <translation>Logo (PNG, JPEG o SVG)</translation>
    </message>
    <message>
        <source>Nome nel resoconto</source>
        <translation>Nome nel resoconto</translation>
    </message>
    <message>
        <source>Non entra: %1 mm in uno spazio di %2 mm</source>
        <translation>Non entra: %1 mm in uno spazio di %2 mm</translation>
    </message>
    <message>
        <source>Nuovo sponsor</source>
        <translation>Nuovo sponsor</translation>
    </message>
    <message>
        <source>Prima riga</source>
        <translation>Prima riga</translation>
    </message>
    <message>
        <source>Riduci a %1 punti</source>
        <translation>Riduci a %1 punti</translation>
    </message>
    <message>
        <source>Salva</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Scegli il logo</source>
        <translation>Scegli il logo</translation>
    </message>
    <message>
        <source>Scegli il logo...</source>
        <translation>Scegli il logo...</translation>
    </message>
    <message>
        <source>Sito</source>
        <translation>Sito</translation>
    </message>
    <message>
        <source>Sponsor</source>
        <translation>Sponsor</translation>
    </message>
    <message>
        <source>Sponsor delle cartelle - %1</source>
        <translation>Sponsor delle cartelle - %1</translation>
    </message>
    <message>
        <source>Striscia della cartella</source>
        <translation>Striscia della cartella</translation>
    </message>
    <message>
        <source>Togli</source>
        <translation>Togli</translation>
    </message>
    <message>
        <source>Una quota delle altre</source>
        <translation>Una quota delle altre</translation>
    </message>
    <message>
        <source>nessuno</source>
        <translation>nessuno</translation>
    </message>
    <message>
        <source>per esempio 1-200, 401-450</source>
        <translation>per esempio 1-200, 401-450</translation>
    </message>
</context>
<context>
    <name>tabellone::EveningWindow</name>
    <message>
        <source>cartella</source>
        <translation>cartella</translation>
    </message>
    <message>
        <source>cartelle</source>
        <translation>cartelle</translation>
    </message>
    <message>
        <source>nessuna cartella</source>
        <translation>nessuna cartella</translation>
    </message>
    <message>
        <source>Serata di tombola pubblica</source>
        <translation>Serata di tombola pubblica</translation>
    </message>
    <message>
        <source>&amp;Serata</source>
        <translation>&amp;Serata</translation>
    </message>
    <message>
        <source>&amp;Vendite</source>
        <translation>&amp;Vendite</translation>
    </message>
    <message>
        <source>&amp;Partite e carte</source>
        <translation>&amp;Partite e carte</translation>
    </message>
    <message>
        <source>Chi, dove e quando</source>
        <translation>Chi, dove e quando</translation>
    </message>
    <message>
        <source>Tombola di San Rocco</source>
        <translation>Tombola di San Rocco</translation>
    </message>
    <message>
        <source>&amp;Titolo:</source>
        <translation>&amp;Titolo:</translation>
    </message>
    <message>
        <source>Parrocchia di San Rocco</source>
        <translation>Parrocchia di San Rocco</translation>
    </message>
    <message>
        <source>&amp;Organizzatore:</source>
        <translation>&amp;Organizzatore:</translation>
    </message>
    <message>
        <source>Salone dell&apos;oratorio, via Roma 1</source>
        <translation>Salone dell&apos;oratorio, via Roma 1</translation>
    </message>
    <message>
        <source>&amp;Luogo dell&apos;estrazione:</source>
        <translation>&amp;Luogo dell&apos;estrazione:</translation>
    </message>
    <message>
        <source>sabato 12 dicembre 2026, ore 21</source>
        <translation>sabato 12 dicembre 2026, ore 21</translation>
    </message>
    <message>
        <source>&amp;Data e ora:</source>
        <translation>&amp;Data e ora:</translation>
    </message>
    <message>
        <source>protocollo della comunicazione</source>
        <translation>protocollo della comunicazione</translation>
    </message>
    <message>
        <source>Comunicazione alla prefett&amp;ura:</source>
        <translation>Comunicazione alla prefett&amp;ura:</translation>
    </message>
    <message>
        <source>Comunicazione al &amp;comune:</source>
        <translation>Comunicazione al &amp;comune:</translation>
    </message>
    <message>
        <source>nome e cognome</source>
        <translation>nome e cognome</translation>
    </message>
    <message>
        <source>&amp;Funzionario incaricato:</source>
        <translation>&amp;Funzionario incaricato:</translation>
    </message>
    <message>
        <source>Cartelle e prezzi</source>
        <translation>Cartelle e prezzi</translation>
    </message>
    <message>
        <source>Archivio:</source>
        <translation>Archivio:</translation>
    </message>
    <message>
        <source>Scegli l&apos;&amp;archivio...</source>
        <translation>Scegli l&apos;&amp;archivio...</translation>
    </message>
    <message>
        <source>SHA-256:</source>
        <translation>SHA-256:</translation>
    </message>
    <message>
        <source>S&amp;erie:</source>
        <translation>S&amp;erie:</translation>
    </message>
    <message>
        <source>per esempio 1-600</source>
        <translation>per esempio 1-600</translation>
    </message>
    <message>
        <source>Cartelle sta&amp;mpate:</source>
        <translation>Cartelle sta&amp;mpate:</translation>
    </message>
    <message>
        <source>per esempio 2,00</source>
        <translation>per esempio 2,00</translation>
    </message>
    <message>
        <source>Pre&amp;zzo di una cartella (euro):</source>
        <translation>Pre&amp;zzo di una cartella (euro):</translation>
    </message>
    <message>
        <source>per esempio 3=5,00; 6=9,00</source>
        <translation>per esempio 3=5,00; 6=9,00</translation>
    </message>
    <message>
        <source>Prezzi per più cartelle insieme: quante cartelle, &quot;=&quot;, il prezzo; separati da &quot;;&quot;</source>
        <translation>Prezzi per più cartelle insieme: quante cartelle, &quot;=&quot;, il prezzo; separati da &quot;;&quot;</translation>
    </message>
    <message>
        <source>Prezzi per più cartelle:</source>
        <translation>Prezzi per più cartelle:</translation>
    </message>
    <message>
        <source>C&amp;rea la serata...</source>
        <translation>C&amp;rea la serata...</translation>
    </message>
    <message>
        <source>Apri una serata...</source>
        <translation>Apri una serata...</translation>
    </message>
    <message>
        <source>V&amp;enditore:</source>
        <translation>V&amp;enditore:</translation>
    </message>
    <message>
        <source>per esempio 101-150</source>
        <translation>per esempio 101-150</translation>
    </message>
    <message>
        <source>&amp;Cartelle:</source>
        <translation>&amp;Cartelle:</translation>
    </message>
    <message>
        <source>il prezzo</source>
        <translation>il prezzo</translation>
    </message>
    <message>
        <source>Vuoto: il prezzo delle cartelle (con i tagli più convenienti), o per una resa il prezzo di una cartella ciascuna</source>
        <translation>Vuoto: il prezzo delle cartelle (con i tagli più convenienti), o per una resa il prezzo di una cartella ciascuna</translation>
    </message>
    <message>
        <source>&amp;Importo (euro):</source>
        <translation>&amp;Importo (euro):</translation>
    </message>
    <message>
        <source>Ven&amp;di</source>
        <translation>Ven&amp;di</translation>
    </message>
    <message>
        <source>&amp;Rendi</source>
        <translation>&amp;Rendi</translation>
    </message>
    <message>
        <source>Registro delle vendite</source>
        <translation>Registro delle vendite</translation>
    </message>
    <message>
        <source>N.</source>
        <translation>N.</translation>
    </message>
    <message>
        <source>Ora</source>
        <translation>Ora</translation>
    </message>
    <message>
        <source>Venditore</source>
        <translation>Venditore</translation>
    </message>
    <message>
        <source>Cartelle</source>
        <translation>Cartelle</translation>
    </message>
    <message>
        <source>Quante</source>
        <translation>Quante</translation>
    </message>
    <message>
        <source>Importo</source>
        <translation>Importo</translation>
    </message>
    <message>
        <source>Per venditore</source>
        <translation>Per venditore</translation>
    </message>
    <message>
        <source>Vendute</source>
        <translation>Vendute</translation>
    </message>
    <message>
        <source>C&amp;hiudi le vendite...</source>
        <translation>C&amp;hiudi le vendite...</translation>
    </message>
    <message>
        <source>Partite della serata</source>
        <translation>Partite della serata</translation>
    </message>
    <message>
        <source>Piano dei premi</source>
        <translation>Piano dei premi</translation>
    </message>
    <message>
        <source>Inizio</source>
        <translation>Inizio</translation>
    </message>
    <message>
        <source>Numeri</source>
        <translation>Numeri</translation>
    </message>
    <message>
        <source>Premi</source>
        <translation>Premi</translation>
    </message>
    <message>
        <source>Stato</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>&amp;Inizia la prossima partita</source>
        <translation>&amp;Inizia la prossima partita</translation>
    </message>
    <message>
        <source>La console comincia la partita sulle cartelle vendute, con il piano dei premi che vi si sceglie</source>
        <translation>La console comincia la partita sulle cartelle vendute, con il piano dei premi che vi si sceglie</translation>
    </message>
    <message>
        <source>Riprendi la partita sc&amp;elta</source>
        <translation>Riprendi la partita sc&amp;elta</translation>
    </message>
    <message>
        <source>Premi annunciati nell&apos;avviso</source>
        <translation>Premi annunciati nell&apos;avviso</translation>
    </message>
    <message>
        <source>Premi e valori</source>
        <translation>Premi e valori</translation>
    </message>
    <message>
        <source>Una riga per partita. Piano: &quot;ambo, 2 terno, 3 cinquina spareggio, tombola&quot;. Premi: &quot;ambo: Cesto natalizio (25 euro); tombola: Televisore (300 euro)&quot;</source>
        <translation>Una riga per partita. Piano: &quot;ambo, 2 terno, 3 cinquina spareggio, tombola&quot;. Premi: &quot;ambo: Cesto natalizio (25 euro); tombola: Televisore (300 euro)&quot;</translation>
    </message>
    <message>
        <source>Aggiungi una partita</source>
        <translation>Aggiungi una partita</translation>
    </message>
    <message>
        <source>Togli la partita</source>
        <translation>Togli la partita</translation>
    </message>
    <message>
        <source>Carte della serata</source>
        <translation>Carte della serata</translation>
    </message>
    <message>
        <source>Avviso pubblico</source>
        <translation>Avviso pubblico</translation>
    </message>
    <message>
        <source>Foglio vendite</source>
        <translation>Foglio vendite</translation>
    </message>
    <message>
        <source>Ricevute dei premi</source>
        <translation>Ricevute dei premi</translation>
    </message>
    <message>
        <source>Verbale della serata</source>
        <translation>Verbale della serata</translation>
    </message>
    <message>
        <source>Verbale della partita scelta</source>
        <translation>Verbale della partita scelta</translation>
    </message>
    <message>
        <source>Anteprima e Stampa</source>
        <translation>Anteprima e Stampa</translation>
    </message>
    <message>
        <source>Salva PDF...</source>
        <translation>Salva PDF...</translation>
    </message>
    <message>
        <source>Scrivete il prezzo di una cartella in euro, per esempio 2,00</source>
        <translation>Scrivete il prezzo di una cartella in euro, per esempio 2,00</translation>
    </message>
    <message>
        <source>La serata non si può scrivere nell&apos;archivio delle cartelle: scegliete un altro file</source>
        <translation>La serata non si può scrivere nell&apos;archivio delle cartelle: scegliete un altro file</translation>
    </message>
    <message>
        <source>Archivio delle cartelle</source>
        <translation>Archivio delle cartelle</translation>
    </message>
    <message>
        <source>Archivio delle cartelle (*.prm);;Tutti i file (*)</source>
        <translation>Archivio delle cartelle (*.prm);;Tutti i file (*)</translation>
    </message>
    <message>
        <source>File della serata</source>
        <translation>File della serata</translation>
    </message>
    <message>
        <source>Serata (*.%1)</source>
        <translation>Serata (*.%1)</translation>
    </message>
    <message>
        <source>Apri una serata</source>
        <translation>Apri una serata</translation>
    </message>
    <message>
        <source>Create o aprite prima la serata</source>
        <translation>Create o aprite prima la serata</translation>
    </message>
    <message>
        <source>Scrivete un intervallo solo di cartelle, per esempio 101-150</source>
        <translation>Scrivete un intervallo solo di cartelle, per esempio 101-150</translation>
    </message>
    <message>
        <source>Scrivete l&apos;importo in euro, per esempio 15,00, o lasciatelo vuoto per il prezzo</source>
        <translation>Scrivete l&apos;importo in euro, per esempio 15,00, o lasciatelo vuoto per il prezzo</translation>
    </message>
    <message>
        <source>Chiudere le vendite? Sono vendute tutte le cartelle; dopo non si vende e non si rende più.</source>
        <translation>Chiudere le vendite? Sono vendute tutte le cartelle; dopo non si vende e non si rende più.</translation>
    </message>
    <message>
        <source>Chiudere le vendite? %1 non vendute (%2) saranno annullate: non vinceranno nessun premio, e l&apos;annullamento va annunciato al pubblico. Dopo non si vende e non si rende più.</source>
        <translation>Chiudere le vendite? %1 non vendute (%2) saranno annullate: non vinceranno nessun premio, e l&apos;annullamento va annunciato al pubblico. Dopo non si vende e non si rende più.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>si calcola quando si crea la serata</source>
        <translation>si calcola quando si crea la serata</translation>
    </message>
    <message>
        <source>Serata: %1</source>
        <translation>Serata: %1</translation>
    </message>
    <message>
        <source>Nessuna serata aperta: scrivetene i dati e create il suo file, o apritene una.</source>
        <translation>Nessuna serata aperta: scrivetene i dati e create il suo file, o apritene una.</translation>
    </message>
    <message>
        <source>%1 (resa)</source>
        <translation>%1 (resa)</translation>
    </message>
    <message>
        <source>Vendute %1, incasso %2.</source>
        <translation>Vendute %1, incasso %2.</translation>
    </message>
    <message>
        <source>Vendite chiuse il %1: annullate %2 (%3).</source>
        <translation>Vendite chiuse il %1: annullate %2 (%3).</translation>
    </message>
    <message>
        <source>Non vendute finora: %1 (%2).</source>
        <translation>Non vendute finora: %1 (%2).</translation>
    </message>
    <message>
        <source>%1 di %2</source>
        <translation>%1 di %2</translation>
    </message>
    <message>
        <source>conclusa</source>
        <translation>conclusa</translation>
    </message>
    <message>
        <source>in corso</source>
        <translation>in corso</translation>
    </message>
    <message>
        <source>Partita n. %1 dell&apos;avviso: %2</source>
        <translation>Partita n. %1 dell&apos;avviso: %2</translation>
    </message>
    <message>
        <source>Valore di tutti i premi: %1.</source>
        <translation>Valore di tutti i premi: %1.</translation>
    </message>
    <message>
        <source>Scrivete i premi di ogni partita in &quot;Premi annunciati nell&apos;avviso&quot;</source>
        <translation>Scrivete i premi di ogni partita in &quot;Premi annunciati nell&apos;avviso&quot;</translation>
    </message>
    <message>
        <source>Nessun premio è stato ancora assegnato: non c&apos;è nessuna ricevuta da stampare</source>
        <translation>Nessun premio è stato ancora assegnato: non c&apos;è nessuna ricevuta da stampare</translation>
    </message>
    <message>
        <source>Scegliete una partita nell&apos;elenco delle partite della serata</source>
        <translation>Scegliete una partita nell&apos;elenco delle partite della serata</translation>
    </message>
    <message>
        <source>Carta sconosciuta</source>
        <translation>Carta sconosciuta</translation>
    </message>
    <message>
        <source>Salva in PDF</source>
        <translation>Salva in PDF</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
</context>
<context>
    <name>tabellone::PlanDialog</name>
    <message>
        <source>Piano dei premi</source>
        <translation>Piano dei premi</translation>
    </message>
    <message>
        <source>I premi si giocano nell&apos;ordine della lista della console. Per ogni premio: quante volte si assegna, se le cartelle che lo fanno con lo stesso numero lo dividono o lo spareggiano, che cosa si vince e quanto vale ciascun premio.</source>
        <translation>I premi si giocano nell&apos;ordine della lista della console. Per ogni premio: quante volte si assegna, se le cartelle che lo fanno con lo stesso numero lo dividono o lo spareggiano, che cosa si vince e quanto vale ciascun premio.</translation>
    </message>
    <message>
        <source>Premio</source>
        <translation>Premio</translation>
    </message>
    <message>
        <source>Quanti</source>
        <translation>Quanti</translation>
    </message>
    <message>
        <source>Pareggi</source>
        <translation>Pareggi</translation>
    </message>
    <message>
        <source>Che cosa si vince</source>
        <translation>Che cosa si vince</translation>
    </message>
    <message>
        <source>Valore di ciascuno (€)</source>
        <translation>Valore di ciascuno (€)</translation>
    </message>
    <message>
        <source>Quota del montepremi (%)</source>
        <translation>Quota del montepremi (%)</translation>
    </message>
    <message>
        <source>divisi</source>
        <translation>divisi</translation>
    </message>
    <message>
        <source>spareggio</source>
        <translation>spareggio</translation>
    </message>
    <message>
        <source>Una cartella può vincere più volte lo stesso premio (con righe diverse)</source>
        <translation>Una cartella può vincere più volte lo stesso premio (con righe diverse)</translation>
    </message>
    <message>
        <source>Montepremi in denaro: cartelle vendute</source>
        <translation>Montepremi in denaro: cartelle vendute</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>1,00</source>
        <translation>1,00</translation>
    </message>
    <message>
        <source>€ l&apos;una</source>
        <translation>€ l&apos;una</translation>
    </message>
    <message>
        <source>&amp;Dividi secondo le quote</source>
        <translation>&amp;Dividi secondo le quote</translation>
    </message>
    <message>
        <source>Il valore «%1» per %2 non è un importo: scrivete per esempio 25,00</source>
        <translation>Il valore «%1» per %2 non è un importo: scrivete per esempio 25,00</translation>
    </message>
    <message>
        <source>Scrivete il prezzo di una cartella, per esempio 1,00</source>
        <translation>Scrivete il prezzo di una cartella, per esempio 1,00</translation>
    </message>
    <message>
        <source>Manca la quota del montepremi per %1: scrivete per esempio 25 per il 25%</source>
        <translation>Manca la quota del montepremi per %1: scrivete per esempio 25 per il 25%</translation>
    </message>
    <message>
        <source>Montepremi di %1 (%2 × %3) diviso secondo le quote.</source>
        <translation>Montepremi di %1 (%2 × %3) diviso secondo le quote.</translation>
    </message>
    <message>
        <source>Restano %1 che non si dividono in parti uguali tra i premi di una riga: assegnateli voi.</source>
        <translation>Restano %1 che non si dividono in parti uguali tra i premi di una riga: assegnateli voi.</translation>
    </message>
    <message>
        <source>%1 premi, valore totale %2.</source>
        <translation>%1 premi, valore totale %2.</translation>
    </message>
</context>
<context>
    <name>tabellone::TieBreakDialog</name>
    <message>
        <source>Scrivete il numero estratto per ogni cartella</source>
        <translation>Scrivete il numero estratto per ogni cartella</translation>
    </message>
    <message>
        <source>%1 è scritto due volte: dal sacchetto ogni numero esce una volta sola</source>
        <translation>%1 è scritto due volte: dal sacchetto ogni numero esce una volta sola</translation>
    </message>
    <message>
        <source>Spareggio</source>
        <translation>Spareggio</translation>
    </message>
    <message>
        <source>Estraete dal sacchetto un numero per ogni cartella, nell&apos;ordine, e scrivetelo qui: vince il numero più alto. Annullando, il numero che ha causato lo spareggio non viene inserito.</source>
        <translation>Estraete dal sacchetto un numero per ogni cartella, nell&apos;ordine, e scrivetelo qui: vince il numero più alto. Annullando, il numero che ha causato lo spareggio non viene inserito.</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Cartella %1:</source>
        <translation>Cartella %1:</translation>
    </message>
</context>
<context>
    <name>tabellone::ClaimPanel</name>
    <message>
        <source>Premi assegnati (il più recente in alto):</source>
        <translation>Premi assegnati (il più recente in alto):</translation>
    </message>
    <message>
        <source>Alt+C, il numero, Invio</source>
        <translation>Alt+C, il numero, Invio</translation>
    </message>
    <message>
        <source>Alt+C da qualunque punto della console e dal tabellone</source>
        <translation>Alt+C da qualunque punto della console e dal tabellone</translation>
    </message>
    <message>
        <source>Cartella:</source>
        <translation>Cartella:</translation>
    </message>
    <message>
        <source>Qualunque premio vinto</source>
        <translation>Qualunque premio vinto</translation>
    </message>
    <message>
        <source>Tutti i premi che si possono ancora reclamare: quelli dell&apos;ultimo numero, poi quello in gioco</source>
        <translation>Tutti i premi che si possono ancora reclamare: quelli dell&apos;ultimo numero, poi quello in gioco</translation>
    </message>
    <message>
        <source>&amp;Premio:</source>
        <translation>&amp;Premio:</translation>
    </message>
    <message>
        <source>&amp;Verifica cartella</source>
        <translation>&amp;Verifica cartella</translation>
    </message>
    <message>
        <source>Ver&amp;bale di estrazione...</source>
        <translation>Ver&amp;bale di estrazione...</translation>
    </message>
    <message>
        <source>La partita non è ancora cominciata: nessun numero estratto</source>
        <translation>La partita non è ancora cominciata: nessun numero estratto</translation>
    </message>
    <message>
        <source>Scrivete il numero della cartella da verificare</source>
        <translation>Scrivete il numero della cartella da verificare</translation>
    </message>
    <message>
        <source>«%1» non è un numero di cartella: scrivete solo le cifre, per esempio 1234</source>
        <translation>«%1» non è un numero di cartella: scrivete solo le cifre, per esempio 1234</translation>
    </message>
    <message>
        <source>Non c&apos;è una cartella %1: le cartelle si contano da 1</source>
        <translation>Non c&apos;è una cartella %1: le cartelle si contano da 1</translation>
    </message>
    <message>
        <source>Non c&apos;è una cartella %1: il numero è troppo grande</source>
        <translation>Non c&apos;è una cartella %1: il numero è troppo grande</translation>
    </message>
</context>
<context>
    <name>tabellone::DrawPanel</name>
    <message>
        <source>Estrazione</source>
        <translation>Estrazione</translation>
    </message>
    <message>
        <source>1-90, poi Invio</source>
        <translation>1-90, poi Invio</translation>
    </message>
    <message>
        <source>&amp;Numero estratto:</source>
        <translation>&amp;Numero estratto:</translation>
    </message>
    <message>
        <source>Inserisci</source>
        <translation>Inserisci</translation>
    </message>
    <message>
        <source>Estrai</source>
        <translation>Estrai</translation>
    </message>
    <message>
        <source>Estrae a caso uno dei numeri non ancora usciti</source>
        <translation>Estrae a caso uno dei numeri non ancora usciti</translation>
    </message>
    <message>
        <source>Annulla l&apos;ultimo numero</source>
        <translation>Annulla l&apos;ultimo numero</translation>
    </message>
    <message>
        <source>Nuova partita</source>
        <translation>Nuova partita</translation>
    </message>
    <message>
        <source>Tutti i premi sono assegnati</source>
        <translation>Tutti i premi sono assegnati</translation>
    </message>
    <message>
        <source>Si gioca: %1</source>
        <translation>Si gioca: %1</translation>
    </message>
    <message>
        <source>Nessun premio scelto</source>
        <translation>Nessun premio scelto</translation>
    </message>
    <message>
        <source>Nessun numero estratto</source>
        <translation>Nessun numero estratto</translation>
    </message>
    <message>
        <source>Ultimo numero: %1 - estratti: %2</source>
        <translation>Ultimo numero: %1 - estratti: %2</translation>
    </message>
</context>
<context>
    <name>tabellone::MessageBar</name>
    <message>
        <source>Chiudi il messaggio</source>
        <translation>Chiudi il messaggio</translation>
    </message>
</context>
<context>
    <name>tabellone::PhonesPanel</name>
    <message>
        <source>I telefoni non possono mostrare le cartelle: %1</source>
        <translation>I telefoni non possono mostrare le cartelle: %1</translation>
    </message>
    <message>
        <source>Telefoni, tablet e un PC per la diretta seguono la partita sulla rete della sala: vedono i numeri e segnano le proprie cartelle, senza poter cambiare nulla.</source>
        <translation>Telefoni, tablet e un PC per la diretta seguono la partita sulla rete della sala: vedono i numeri e segnano le proprie cartelle, senza poter cambiare nulla.</translation>
    </message>
    <message>
        <source>Indirizzo e porta, per esempio 192.168.1.10:8080; &quot;:8080&quot; per tutte le reti di questo computer</source>
        <translation>Indirizzo e porta, per esempio 192.168.1.10:8080; &quot;:8080&quot; per tutte le reti di questo computer</translation>
    </message>
    <message>
        <source>Indirizzo:</source>
        <translation>Indirizzo:</translation>
    </message>
    <message>
        <source>&amp;Apri ai telefoni</source>
        <translation>&amp;Apri ai telefoni</translation>
    </message>
    <message>
        <source>Codice QR sul tabellone</source>
        <translation>Codice QR sul tabellone</translation>
    </message>
    <message>
        <source>L&apos;indirizzo della pagina e il suo codice QR sul tabellone della sala</source>
        <translation>L&apos;indirizzo della pagina e il suo codice QR sul tabellone della sala</translation>
    </message>
    <message>
        <source>Chiuso: nessun telefono può collegarsi.</source>
        <translation>Chiuso: nessun telefono può collegarsi.</translation>
    </message>
    <message>
        <source>&amp;Ferma la pagina dei telefoni</source>
        <translation>&amp;Ferma la pagina dei telefoni</translation>
    </message>
    <message>
        <source>Chiuso: l&apos;indirizzo %1 non si è potuto aprire.</source>
        <translation>Chiuso: l&apos;indirizzo %1 non si è potuto aprire.</translation>
    </message>
    <message>
        <source>Aperto su %1
%2</source>
        <translation>Aperto su %1
%2</translation>
    </message>
    <message>
        <source>telefono collegato</source>
        <translation>telefono collegato</translation>
    </message>
    <message>
        <source>telefoni collegati</source>
        <translation>telefoni collegati</translation>
    </message>
    <message>
        <source>nessun telefono collegato</source>
        <translation>nessun telefono collegato</translation>
    </message>
</context>
<context>
    <name>tabellone::SetupPanel</name>
    <message>
        <source>Scegli l&apos;archivio...</source>
        <translation>Scegli l&apos;archivio...</translation>
    </message>
    <message>
        <source>Archivio:</source>
        <translation>Archivio:</translation>
    </message>
    <message>
        <source>Scegli il file della partita...</source>
        <translation>Scegli il file della partita...</translation>
    </message>
    <message>
        <source>File della partita:</source>
        <translation>File della partita:</translation>
    </message>
    <message>
        <source>Riprendi una partita...</source>
        <translation>Riprendi una partita...</translation>
    </message>
    <message>
        <source>Intervalli di cartelle, per esempio 1-600, 701-720; &quot;tutte&quot; per tutto l&apos;archivio</source>
        <translation>Intervalli di cartelle, per esempio 1-600, 701-720; &quot;tutte&quot; per tutto l&apos;archivio</translation>
    </message>
    <message>
        <source>Cartelle in gioco:</source>
        <translation>Cartelle in gioco:</translation>
    </message>
    <message>
        <source>Serie:</source>
        <translation>Serie:</translation>
    </message>
    <message>
        <source>Premi, in ordine:</source>
        <translation>Premi, in ordine:</translation>
    </message>
    <message>
        <source>Su</source>
        <translation>Su</translation>
    </message>
    <message>
        <source>Giù</source>
        <translation>Giù</translation>
    </message>
    <message>
        <source>&amp;Dettagli dei premi...</source>
        <translation>&amp;Dettagli dei premi...</translation>
    </message>
    <message>
        <source>Quante volte si assegna ogni premio, pareggi divisi o spareggiati, che cosa si vince e quanto vale, il montepremi in denaro</source>
        <translation>Quante volte si assegna ogni premio, pareggi divisi o spareggiati, che cosa si vince e quanto vale, il montepremi in denaro</translation>
    </message>
    <message>
        <source>Spareggi dal sacchetto</source>
        <translation>Spareggi dal sacchetto</translation>
    </message>
    <message>
        <source>Ai pareggi da spareggiare la console chiede i numeri estratti a mano; altrimenti li estrae lei</source>
        <translation>Ai pareggi da spareggiare la console chiede i numeri estratti a mano; altrimenti li estrae lei</translation>
    </message>
    <message>
        <source>Tabellone a sei blocchi da quindici</source>
        <translation>Tabellone a sei blocchi da quindici</translation>
    </message>
    <message>
        <source>Schermo del tabellone:</source>
        <translation>Schermo del tabellone:</translation>
    </message>
    <message>
        <source>Mostra il tabellone (Alt+M)</source>
        <translation>Mostra il tabellone (Alt+M)</translation>
    </message>
    <message>
        <source>&amp;Serata pubblica...</source>
        <translation>&amp;Serata pubblica...</translation>
    </message>
    <message>
        <source>La tombola pubblica: vendite, chiusura delle vendite, partite della serata e carte</source>
        <translation>La tombola pubblica: vendite, chiusura delle vendite, partite della serata e carte</translation>
    </message>
    <message>
        <source>%1 × %2</source>
        <translation>%1 × %2</translation>
    </message>
    <message>
        <source>, spareggio</source>
        <translation>, spareggio</translation>
    </message>
    <message>
        <source>Archivio delle cartelle</source>
        <translation>Archivio delle cartelle</translation>
    </message>
    <message>
        <source>Archivio delle cartelle (*.prm);;Tutti i file (*)</source>
        <translation>Archivio delle cartelle (*.prm);;Tutti i file (*)</translation>
    </message>
    <message>
        <source>File della partita</source>
        <translation>File della partita</translation>
    </message>
    <message>
        <source>Partita (*.%1)</source>
        <translation>Partita (*.%1)</translation>
    </message>
    <message>
        <source>La partita non si può scrivere nell&apos;archivio delle cartelle: scegliete un altro file</source>
        <translation>La partita non si può scrivere nell&apos;archivio delle cartelle: scegliete un altro file</translation>
    </message>
    <message>
        <source>Riprendi una partita</source>
        <translation>Riprendi una partita</translation>
    </message>
    <message>
        <source>accanto all&apos;archivio, al primo numero</source>
        <translation>accanto all&apos;archivio, al primo numero</translation>
    </message>
</context>
<context>
    <name>tabellone::VerbaleDialog</name>
    <message>
        <source>Verbale di estrazione</source>
        <translation>Verbale di estrazione</translation>
    </message>
    <message>
        <source>Luogo:</source>
        <translation>Luogo:</translation>
    </message>
    <message>
        <source>Note:</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>Anteprima e Stampa</source>
        <translation>Anteprima e Stampa</translation>
    </message>
    <message>
        <source>Salva PDF...</source>
        <translation>Salva PDF...</translation>
    </message>
    <message>
        <source>Salva il verbale in PDF</source>
        <translation>Salva il verbale in PDF</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>La partita è stata chiusa: il verbale si fa riprendendola</source>
        <translation>La partita è stata chiusa: il verbale si fa riprendendola</translation>
    </message>
</context>
<context>
    <name>tabellone::VerdictView</name>
    <message>
        <source>%1 – %2</source>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source>Stampa in &amp;grande...</source>
        <translation>Stampa in &amp;grande...</translation>
    </message>
    <message>
        <source>La cartella da sola su un foglio A4, con i numeri più grandi possibile</source>
        <translation>La cartella da sola su un foglio A4, con i numeri più grandi possibile</translation>
    </message>
    <message>
        <source>Cartella %1, serie %2 - %3</source>
        <translation>Cartella %1, serie %2 - %3</translation>
    </message>
    <message>
        <source>numero estratto</source>
        <translation>numero estratto</translation>
    </message>
    <message>
        <source>numeri estratti</source>
        <translation>numeri estratti</translation>
    </message>
    <message>
        <source>nessun numero estratto</source>
        <translation>nessun numero estratto</translation>
    </message>
    <message>
        <source>%1 riga: %2 su %3</source>
        <translation>%1 riga: %2 su %3</translation>
    </message>
    <message>
        <source>Non c&apos;è una cartella %1 nell&apos;archivio</source>
        <translation>Non c&apos;è una cartella %1 nell&apos;archivio</translation>
    </message>
    <message>
        <source>Non c&apos;è una cartella %1 nell&apos;archivio %2</source>
        <translation>Non c&apos;è una cartella %1 nell&apos;archivio %2</translation>
    </message>
</context>
<context>
    <name>tabellone::VoicePanel</name>
    <message>
        <source>Annuncia i numeri a voce</source>
        <translation>Annuncia i numeri a voce</translation>
    </message>
    <message>
        <source>nessuna</source>
        <translation>nessuna</translation>
    </message>
    <message>
        <source>classica</source>
        <translation>classica</translation>
    </message>
    <message>
        <source>per famiglie</source>
        <translation>per famiglie</translation>
    </message>
    <message>
        <source>Smorfia:</source>
        <translation>Smorfia:</translation>
    </message>
    <message>
        <source>Smorfia sul tabellone</source>
        <translation>Smorfia sul tabellone</translation>
    </message>
    <message>
        <source>Il nome della smorfia sotto l&apos;ultimo numero del tabellone</source>
        <translation>Il nome della smorfia sotto l&apos;ultimo numero del tabellone</translation>
    </message>
    <message>
        <source>Velocità:</source>
        <translation>Velocità:</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>Volume:</translation>
    </message>
    <message>
        <source>F5 fa ripetere l&apos;ultimo numero, da qualunque scheda e dal tabellone.</source>
        <translation>F5 fa ripetere l&apos;ultimo numero, da qualunque scheda e dal tabellone.</translation>
    </message>
    <message>
        <source>Il file, da modificare a piacere: %1</source>
        <translation>Il file, da modificare a piacere: %1</translation>
    </message>
    <message>
        <source>I numeri si dicono senza smorfia.</source>
        <translation>I numeri si dicono senza smorfia.</translation>
    </message>
</context>
</TS>
