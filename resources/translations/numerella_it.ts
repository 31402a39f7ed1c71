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
</context>
</TS>
