<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Cat</source>
        <translation>Katze</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Acknowledgements...</source>
        <translation>Danksagungen...</translation>
    </message>
    <message>
        <source>How to uninstall...</source>
        <translation>Anleitung zum Deinstallieren...</translation>
    </message>
    <message>
        <source>License...</source>
        <translation>Lizenz...</translation>
    </message>
</context>
<context>
    <name>BatchResults</name>
    <message>
        <source>Batch results</source>
        <translation>Ergebnisse der Stapelverarbeitung</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Failed images</source>
        <translation>Fehlgeschlagene Bilder</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Open Destination Folder</source>
        <translation>Zielordner öffnen</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>I like it!</source>
        <translation>Gefällt mir!</translation>
    </message>
    <message>
        <source>I dislike it!</source>
        <translation>Gefällt mir nicht!</translation>
    </message>
    <message>
        <source>We would really appreciate your feedback.</source>
        <translation>Wir würden uns sehr über Ihr Feedback freuen.</translation>
    </message>
    <message>
        <source>What did you like or dislike?</source>
        <translation>Was hat Ihnen gefallen, was nicht?</translation>
    </message>
    <message>
        <source>Include my e-mail:</source>
        <translation>Meine E-Mail-Adresse mitsenden:</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tool bar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Add files to the list</source>
        <translation>Dateien zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Add folder to the list</source>
        <translation>Ordner zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Feedback senden</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Show aboutbox</source>
        <translation>Fenster „Über“ anzeigen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Online help</source>
        <translation>Onlinehilfe</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>Bilddateien</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Ganz nach oben</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Ganz nach unten</translation>
    </message>
    <message>
        <source>Show the original picture in the preview (or hold the mouse button on it)</source>
        <translation>Das Originalbild in der Vorschau zeigen (oder die Maustaste darauf gedrückt halten)</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Vergleichen</translation>
    </message>
    <message>
        <source>Show a part of the picture at full size, the effect worked out on that part (double-click the preview to choose where, drag to move). Quadtree divides that part alone, so its cells differ from those of the whole picture.</source>
        <translation>Einen Teil des Bildes in voller Größe zeigen, mit dem Effekt nur für diesen Teil berechnet (Doppelklick in die Vorschau wählt die Stelle, Ziehen verschiebt sie). Quadtree teilt dann nur diesen Teil, daher weichen seine Zellen von denen des ganzen Bildes ab.</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Add Files...</source>
        <translation>Dateien hinzufügen...</translation>
    </message>
    <message>
        <source>Add Folder...</source>
        <translation>Ordner hinzufügen...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Show Preview</source>
        <translation>Vorschau anzeigen</translation>
    </message>
    <message>
        <source>Reset to Defaults...</source>
        <translation>Auf Standardwerte zurücksetzen...</translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation>Onlinehilfe</translation>
    </message>
    <message>
        <source>Update Notifications</source>
        <translation>Hinweise auf Aktualisierungen</translation>
    </message>
    <message>
        <source>Send Feedback...</source>
        <translation>Feedback senden...</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open Folder Location...</source>
        <translation>Speicherort öffnen...</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation>Auswahl löschen</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Alle löschen</translation>
    </message>
    <message>
        <source>Keep date and camera information</source>
        <translation>Datum und Kamerainformationen behalten</translation>
    </message>
    <message>
        <source>Results keep the date the picture was taken, the camera&apos;s make and model and the copyright; never where it was taken</source>
        <translation>Ergebnisse behalten das Aufnahmedatum, Hersteller und Modell der Kamera und das Copyright, nie den Aufnahmeort</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Bring back the rows removed last, or take back the last change of regions</source>
        <translation>Die zuletzt entfernten Zeilen zurückholen oder die letzte Änderung der Bereiche zurücknehmen</translation>
    </message>
    <message>
        <source>Convert Failed Again</source>
        <translation>Fehlgeschlagene erneut konvertieren</translation>
    </message>
    <message>
        <source>Convert only the pictures that failed</source>
        <translation>Nur die fehlgeschlagenen Bilder konvertieren</translation>
    </message>
    <message>
        <source>Remove Converted from List</source>
        <translation>Konvertierte aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Remove the pictures that were converted from the list</source>
        <translation>Die konvertierten Bilder aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Add Folder with Sub-folders...</source>
        <translation>Ordner mit Unterordnern hinzufügen...</translation>
    </message>
    <message>
        <source>Add a folder and every folder below it to the list</source>
        <translation>Einen Ordner und alle Ordner darunter zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Keep folder structure</source>
        <translation>Ordnerstruktur beibehalten</translation>
    </message>
    <message>
        <source>Pictures added with their sub-folders go into the same folders below the destination</source>
        <translation>Mit ihren Unterordnern hinzugefügte Bilder kommen in dieselben Ordner unter dem Zielordner</translation>
    </message>
    <message>
        <source>Output Names...</source>
        <translation>Ausgabenamen...</translation>
    </message>
    <message>
        <source>How results are named, and what happens when a name is taken</source>
        <translation>Wie Ergebnisse heißen und was geschieht, wenn ein Name vergeben ist</translation>
    </message>
    <message>
        <source>Regions</source>
        <translation>Bereiche</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Draw regions on the preview: only they are pixelated (drag to draw, drag a region to move or resize it, Delete removes it, Esc ends)</source>
        <translation>Bereiche auf der Vorschau zeichnen: nur sie werden verpixelt (ziehen zeichnet, einen Bereich ziehen verschiebt ihn oder ändert seine Größe, Entf entfernt ihn, Esc beendet)</translation>
    </message>
    <message>
        <source>Delete Region</source>
        <translation>Bereich löschen</translation>
    </message>
    <message>
        <source>Remove the region chosen on the preview</source>
        <translation>Den auf der Vorschau gewählten Bereich entfernen</translation>
    </message>
    <message>
        <source>Copy Regions to Selected Rows</source>
        <translation>Bereiche in ausgewählte Zeilen kopieren</translation>
    </message>
    <message>
        <source>Give the other selected pictures the regions of the first, in proportion to each picture&apos;s size</source>
        <translation>Den anderen ausgewählten Bildern die Bereiche des ersten geben, im Verhältnis zur Größe jedes Bildes</translation>
    </message>
    <message>
        <source>Find Faces</source>
        <translation>Gesichter finden</translation>
    </message>
    <message>
        <source>Look for faces in the selected pictures (all when none is selected) and give each face a region</source>
        <translation>Gesichter in den ausgewählten Bildern suchen (in allen, wenn keines ausgewählt ist) und jedem Gesicht einen Bereich geben</translation>
    </message>
</context>
<context>
    <name>OutputNamesDialog</name>
    <message>
        <source>Output Names</source>
        <translation>Ausgabenamen</translation>
    </message>
    <message>
        <source>&amp;Name of each result:</source>
        <translation>&amp;Name jedes Ergebnisses:</translation>
    </message>
    <message>
        <source>Name of each result</source>
        <translation>Name jedes Ergebnisses</translation>
    </message>
    <message>
        <source>{name}: the picture&apos;s name, {effect}: simple or quadtree, {scale}: the scale, {n}: its number in the batch (1, 2, 3...). The format&apos;s extension is added.</source>
        <translation>{name}: der Name des Bildes, {effect}: simple oder quadtree, {scale}: die Skalierung, {n}: seine Nummer in der Stapelverarbeitung (1, 2, 3...). Die Endung des Formats wird angefügt.</translation>
    </message>
    <message>
        <source>Example</source>
        <translation>Beispiel</translation>
    </message>
    <message>
        <source>When a name is taken</source>
        <translation>Wenn ein Name vergeben ist</translation>
    </message>
    <message>
        <source>Add a &amp;number, as in &quot;photo (2).png&quot;</source>
        <translation>Eine N&amp;ummer anfügen, wie in „Foto (2).png“</translation>
    </message>
    <message>
        <source>&amp;Skip the picture</source>
        <translation>Bild &amp;überspringen</translation>
    </message>
</context>
<context>
    <name>SettingsPanel</name>
    <message>
        <source>Output Format:</source>
        <translation>Ausgabeformat:</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>JPEG and WebP quality: lower makes smaller files</source>
        <translation>Qualität von JPEG und WebP: niedriger ergibt kleinere Dateien</translation>
    </message>
    <message>
        <source>Pixel Effect:</source>
        <translation>Pixeleffekt:</translation>
    </message>
    <message>
        <source>Simple</source>
        <translation>Einfach</translation>
    </message>
    <message>
        <source>Quadtree</source>
        <translation>Quadtree</translation>
    </message>
    <message>
        <source>Scale:</source>
        <translation>Skalierung:</translation>
    </message>
    <message>
        <source>Scale value</source>
        <translation>Wert der Skalierung</translation>
    </message>
    <message>
        <source>Destination Directory:</source>
        <translation>Zielordner:</translation>
    </message>
    <message>
        <source>Change Destination Folder</source>
        <translation>Zielordner ändern</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Konvertieren</translation>
    </message>
    <message>
        <source>Scale unit</source>
        <translation>Einheit der Skalierung</translation>
    </message>
    <message>
        <source>A percentage, or blocks of a size in pixels on every picture</source>
        <translation>Ein Prozentsatz oder Blöcke einer Größe in Pixeln auf jedem Bild</translation>
    </message>
    <message>
        <source>px</source>
        <comment>Pixels, as the unit of a block&apos;s size</comment>
        <translation>px</translation>
    </message>
</context>
<context>
    <name>UpdateNotice</name>
    <message>
        <source>UPDATE AVAILABLE</source>
        <translation>AKTUALISIERUNG VERFÜGBAR</translation>
    </message>
    <message>
        <source>Application icon</source>
        <translation>Programmsymbol</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>about::AboutDialog</name>
    <message>
        <source>About %1</source>
        <extracomment>%1 is the program&apos;s name.</extracomment>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>File not found!</source>
        <translation>Datei nicht gefunden!</translation>
    </message>
    <message>
        <source>License</source>
        <translation>Lizenz</translation>
    </message>
</context>
<context>
    <name>app::BatchController</name>
    <message>
        <source>File not found!

%1</source>
        <extracomment>%1 is the tool&apos;s path.</extracomment>
        <translation>Datei nicht gefunden!

%1</translation>
    </message>
    <message>
        <source>The name pattern &quot;%1&quot; cannot name results: %2</source>
        <extracomment>%1 is the pattern, %2 why it cannot be used.</extracomment>
        <translation>Das Namensmuster „%1“ ist unbrauchbar: %2</translation>
    </message>
    <message>
        <source>Processing %1...</source>
        <extracomment>In the status bar while a batch runs; %1 is the picture&apos;s path.</extracomment>
        <translation>%1 wird verarbeitet...</translation>
    </message>
    <message>
        <source>Stopped</source>
        <extracomment>In the status bar: the batch has ended.</extracomment>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Abgeschlossen</translation>
    </message>
</context>
<context>
    <name>app::BatchReporter</name>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>The desktop has no file manager to open this folder.</source>
        <translation>Der Desktop hat keinen Dateimanager, der diesen Ordner öffnen kann.</translation>
    </message>
</context>
<context>
    <name>app::FolderChooser</name>
    <message>
        <source>Select folder:</source>
        <extracomment>The folder dialog&apos;s title and its button that takes the folder.</extracomment>
        <translation>Ordner auswählen:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>app::HelpMenu</name>
    <message>
        <source>%1

The desktop has no web browser to open the help.</source>
        <extracomment>%1 is the help page&apos;s address.</extracomment>
        <translation>%1

Der Desktop hat keinen Webbrowser, der die Hilfe öffnen kann.</translation>
    </message>
    <message>
        <source>ERROR</source>
        <extracomment>The title of an error message box.</extracomment>
        <translation>FEHLER</translation>
    </message>
</context>
<context>
    <name>app::ImageListController</name>
    <message>
        <source>Image Files</source>
        <extracomment>A filter of the file dialog; no &quot;|&quot; in it.</extracomment>
        <translation>Bilddateien</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>The desktop has no program set up to open this file.</source>
        <translation>Auf dem Desktop ist kein Programm eingerichtet, das diese Datei öffnet.</translation>
    </message>
    <message>
        <source>The desktop has no file manager to show this file&apos;s folder.</source>
        <translation>Der Desktop hat keinen Dateimanager, der den Ordner dieser Datei zeigen kann.</translation>
    </message>
    <message>
        <source>The desktop has no file manager that shows this file&apos;s properties.</source>
        <translation>Der Desktop hat keinen Dateimanager, der die Eigenschaften dieser Datei zeigt.</translation>
    </message>
    <message numerus="yes">
        <source>%n files could not be added. The details name each with the reason.</source>
        <extracomment>The box after adding pictures, several of which could not be added; the details list each with its reason.</extracomment>
        <translation>
            <numerusform>%n Datei konnte nicht hinzugefügt werden. Die Details nennen sie mit dem Grund.</numerusform>
            <numerusform>%n Dateien konnten nicht hinzugefügt werden. Die Details nennen jede mit dem Grund.</numerusform>
        </translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>The step Undo takes back: the list emptied (File &gt; Clear, Delete All).</extracomment>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation>Auswahl löschen</translation>
    </message>
    <message numerus="yes">
        <source>%n folders could not be read. The details name each with the reason.</source>
        <extracomment>The box after adding a folder with its sub-folders; the details list each folder that could not be read, with the reason.</extracomment>
        <translation>
            <numerusform>%n Ordner konnte nicht gelesen werden. Die Details nennen ihn mit dem Grund.</numerusform>
            <numerusform>%n Ordner konnten nicht gelesen werden. Die Details nennen jeden mit dem Grund.</numerusform>
        </translation>
    </message>
    <message>
        <source>Copy Regions to Selected Rows</source>
        <extracomment>The step Undo takes back.</extracomment>
        <translation>Bereiche in ausgewählte Zeilen kopieren</translation>
    </message>
    <message>
        <source>Finding faces: %1 of %2</source>
        <extracomment>The status bar while faces are looked for.</extracomment>
        <translation>Gesichter werden gesucht: %1 von %2</translation>
    </message>
    <message>
        <source>Faces found: %1</source>
        <extracomment>The status bar once faces were looked for.</extracomment>
        <translation>Gefundene Gesichter: %1</translation>
    </message>
    <message>
        <source>No faces found</source>
        <extracomment>A row&apos;s mark after Find Faces found none in its picture.</extracomment>
        <translation>Keine Gesichter gefunden</translation>
    </message>
    <message>
        <source>Find Faces</source>
        <extracomment>The step Undo takes back: the regions Find Faces gave a picture.</extracomment>
        <translation>Gesichter finden</translation>
    </message>
    <message>
        <source>Faces not searched: %1</source>
        <extracomment>A row&apos;s mark; %1 says why its picture could not be searched.</extracomment>
        <translation>Nicht nach Gesichtern durchsucht: %1</translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>ERROR</source>
        <extracomment>The title of an error message box.</extracomment>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>Remove Converted from List</source>
        <extracomment>The step Undo takes back.</extracomment>
        <translation>Konvertierte aus der Liste entfernen</translation>
    </message>
</context>
<context>
    <name>app::Program</name>
    <message>
        <source>The session bus does not answer: starting without accessibility and desktop notifications.</source>
        <translation>Der Sitzungsbus antwortet nicht: Start ohne Barrierefreiheit und Desktop-Benachrichtigungen.</translation>
    </message>
</context>
<context>
    <name>app::RegionsController</name>
    <message>
        <source>Edit Regions</source>
        <extracomment>The step Undo takes back: regions drawn, moved, resized or deleted.</extracomment>
        <translation>Bereiche bearbeiten</translation>
    </message>
</context>
<context>
    <name>app::SettingsController</name>
    <message>
        <source>Restart Application?</source>
        <extracomment>Asked before the settings go back to their defaults, which starts the program anew.</extracomment>
        <translation>Programm neu starten?</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>cli::BatchCommand</name>
    <message>
        <source>--effect takes simple or quadtree, not &quot;%1&quot;</source>
        <extracomment>Printed after the program&apos;s name and a colon. The options and the words of their values stay as they are; %1 is what the user gave.</extracomment>
        <translation>--effect erwartet simple oder quadtree, nicht „%1“</translation>
    </message>
    <message>
        <source>--scale takes a number from 1 to 100, not &quot;%1&quot;</source>
        <translation>--scale erwartet eine Zahl von 1 bis 100, nicht „%1“</translation>
    </message>
    <message>
        <source>--quality takes a number from 1 to 100, not &quot;%1&quot;</source>
        <translation>--quality erwartet eine Zahl von 1 bis 100, nicht „%1“</translation>
    </message>
    <message>
        <source>--output needs a folder</source>
        <translation>--output braucht einen Ordner</translation>
    </message>
    <message>
        <source>--jobs takes a number of 1 or more, not &quot;%1&quot;</source>
        <translation>--jobs erwartet eine Zahl ab 1, nicht „%1“</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <extracomment>%1 is the option as the user gave it.</extracomment>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <extracomment>%1 is an option, such as --scale.</extracomment>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>the batch options go with --convert</source>
        <translation>die Optionen der Stapelverarbeitung gelten nur mit --convert</translation>
    </message>
    <message>
        <source>--convert needs at least one file or folder</source>
        <translation>--convert braucht mindestens eine Datei oder einen Ordner</translation>
    </message>
    <message>
        <source>Usage: %1 [FILE or FOLDER]...
       %1 --convert [OPTION]... FILE or FOLDER...
</source>
        <extracomment>The synopsis: %1 is the program&apos;s name. The words in capitals stand for what the user gives; the options stay as they are.</extracomment>
        <translation>Aufruf: %1 [DATEI oder ORDNER]...
        %1 --convert [OPTION]... DATEI oder ORDNER...
</translation>
    </message>
    <message>
        <source>Without --convert the window opens with the pictures listed.
With it, the pictures are pixelated without a window: each folder&apos;s
pictures as Add Folder lists them, each file as given. Results never
replace a file; each one&apos;s path is printed on standard output, progress
and failures on standard error. What an option leaves out comes from the
window&apos;s settings, which this never changes.
</source>
        <translation>Ohne --convert öffnet sich das Fenster mit den Bildern in der Liste.
Mit --convert werden die Bilder ohne Fenster verpixelt: von jedem Ordner
die Bilder, die „Ordner hinzufügen“ aufführt, jede Datei wie angegeben.
Ergebnisse ersetzen nie eine Datei; der Pfad jedes Ergebnisses erscheint
auf der Standardausgabe, Fortschritt und Fehler auf der Standardfehlerausgabe.
Was keine Option angibt, kommt aus den Einstellungen des Fensters, die
dabei nie geändert werden.
</translation>
    </message>
    <message>
        <source>Exit status: 0 when every picture was converted or skipped as asked,
1 when any failed, 2 for a mistake on the command line, 130 when
stopped by Ctrl+C, 141 when the reader of standard output went away.
</source>
        <translation>Exit-Status: 0, wenn jedes Bild konvertiert oder wie verlangt übersprungen
wurde, 1, wenn eines fehlschlug, 2 bei einem Fehler in der Befehlszeile,
130 nach Anhalten mit Strg+C, 141, wenn der Leser der Standardausgabe
verschwunden ist.
</translation>
    </message>
    <message>
        <source>--name &quot;%1&quot;: %2</source>
        <extracomment>%1 is the pattern the user gave, %2 why it cannot name results.</extracomment>
        <translation>--name „%1“: %2</translation>
    </message>
    <message>
        <source>--block takes a number of pixels from 1 to 200, not &quot;%1&quot;</source>
        <translation>--block erwartet eine Pixelzahl von 1 bis 200, nicht „%1“</translation>
    </message>
    <message>
        <source>--scale and --block do not go together</source>
        <translation>--scale und --block schließen einander aus</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <extracomment>%1 is an option, such as --quiet.</extracomment>
        <translation>%1 nimmt keinen Wert</translation>
    </message>
    <message>
        <source>--format takes %2, not &quot;%1&quot;</source>
        <extracomment>%1 is what the user gave, %2 the formats&apos; names (&quot;png, jpg, ...&quot;).</extracomment>
        <translation>--format nimmt %2, nicht „%1“</translation>
    </message>
    <message>
        <source>pixelate the pictures without a window</source>
        <translation>die Bilder ohne Fenster verpixeln</translation>
    </message>
    <message>
        <source>the pixel effect (default: simple)</source>
        <translation>der Pixeleffekt (Standard: simple)</translation>
    </message>
    <message>
        <source>N</source>
        <extracomment>The name of a number the user gives, in the help.</extracomment>
        <translation>N</translation>
    </message>
    <message>
        <source>the scale, 1 to 100</source>
        <translation>die Skalierung, 1 bis 100</translation>
    </message>
    <message>
        <source>blocks of N pixels on every picture in place of
the scale (Quadtree: its smallest cells)</source>
        <translation>Blöcke von N Pixeln auf jedem Bild statt der
Skalierung (Quadtree: seine kleinsten Zellen)</translation>
    </message>
    <message>
        <source>the output format</source>
        <translation>das Ausgabeformat</translation>
    </message>
    <message>
        <source>of JPEG and WebP results, 1 to 100</source>
        <translation>Qualität von JPEG- und WebP-Ergebnissen, 1 bis 100</translation>
    </message>
    <message>
        <source>FOLDER</source>
        <extracomment>The name of a folder the user gives, in the help.</extracomment>
        <translation>ORDNER</translation>
    </message>
    <message>
        <source>where results go (made when missing)</source>
        <translation>Ziel der Ergebnisse (wird bei Bedarf angelegt)</translation>
    </message>
    <message>
        <source>PATTERN</source>
        <extracomment>The name of a pattern the user gives, in the help.</extracomment>
        <translation>MUSTER</translation>
    </message>
    <message>
        <source>results&apos; names: text and {name} (the default),
{effect}, {scale}, {n}; the extension follows</source>
        <translation>Namen der Ergebnisse: Text und {name} (Standard),
{effect}, {scale}, {n}; die Endung folgt</translation>
    </message>
    <message>
        <source>skip a picture whose result&apos;s name is taken
(not a failure) rather than add a number</source>
        <translation>ein Bild überspringen, dessen Ergebnisname schon
vergeben ist (kein Fehler), statt eine Nummer anzufügen</translation>
    </message>
    <message>
        <source>pictures converted at once (default: automatic)</source>
        <translation>gleichzeitig konvertierte Bilder (Standard: automatisch)</translation>
    </message>
    <message>
        <source>results keep the date, camera and copyright
(never the location)</source>
        <translation>Ergebnisse behalten Datum, Kamera und Copyright
(nie den Aufnahmeort)</translation>
    </message>
    <message>
        <source>folders with all their sub-folders</source>
        <translation>Ordner mit allen Unterordnern</translation>
    </message>
    <message>
        <source>results in the same sub-folders below the output</source>
        <translation>Ergebnisse in dieselben Unterordner unter dem Ziel</translation>
    </message>
    <message>
        <source>no progress, no choices line, no decoder warnings</source>
        <translation>kein Fortschritt, keine Zeile der Auswahl, keine Warnungen der Decoder</translation>
    </message>
    <message>
        <source>this text</source>
        <translation>dieser Text</translation>
    </message>
    <message>
        <source>the program&apos;s version</source>
        <translation>die Version des Programms</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos;.</source>
        <extracomment>Follows a mistake on the command line; %1 is the program&apos;s name.</extracomment>
        <translation>„%1 --help“ liefert weitere Informationen.</translation>
    </message>
    <message>
        <source>--region takes X,Y,W,H in whole pixels from 0, or all four in percent (10%,20%,30%,15%), not &quot;%1&quot;</source>
        <extracomment>%1 is what the user gave. X, Y, W, H stand for where a region starts, its width and its height.</extracomment>
        <translation>--region erwartet X,Y,W,H in ganzen Pixeln ab 0 oder alle vier in Prozent (10%,20%,30%,15%), nicht „%1“</translation>
    </message>
    <message>
        <source>--region &quot;%1&quot;: %2</source>
        <extracomment>%1 is the region the user gave, %2 why it cannot be pixelated.</extracomment>
        <translation>--region „%1“: %2</translation>
    </message>
    <message>
        <source>pixelate only this part of every picture: in
pixels, or all four in percent of its width and
height (10%,20%,30%,15%); may be repeated</source>
        <translation>nur diesen Teil jedes Bildes verpixeln: in Pixeln
oder alle vier in Prozent seiner Breite und Höhe
(10%,20%,30%,15%); mehrfach möglich</translation>
    </message>
    <message>
        <source>pixelate only the faces found (and the regions);
a picture without faces is skipped, not stored
(not a failure), unless --region is given</source>
        <translation>nur die gefundenen Gesichter (und die Bereiche)
verpixeln; ein Bild ohne Gesichter wird übersprungen,
nicht gespeichert (kein Fehler), außer mit --region</translation>
    </message>
</context>
<context>
    <name>cli::ConsoleBatch</name>
    <message>
        <source>%1: the tool is missing: %2</source>
        <extracomment>%1 is the program&apos;s name, %2 the tool&apos;s path.</extracomment>
        <translation>%1: das Werkzeug fehlt: %2</translation>
    </message>
    <message>
        <source>%1: write error: %2</source>
        <extracomment>%1 is the program&apos;s name, %2 the system&apos;s reason.</extracomment>
        <translation>%1: Schreibfehler: %2</translation>
    </message>
    <message>
        <source>the name is empty</source>
        <translation>der Name ist leer</translation>
    </message>
    <message>
        <source>not a PNG, JPEG, GIF, BMP, TIFF, WebP, HEIC or AVIF file</source>
        <translation>keine PNG-, JPEG-, GIF-, BMP-, TIFF-, WebP-, HEIC- oder AVIF-Datei</translation>
    </message>
    <message>
        <source>the name pattern &quot;%1&quot; in %2 cannot name results: %3</source>
        <extracomment>%1 is the pattern, %2 the settings file, %3 why it cannot be used.</extracomment>
        <translation>das Namensmuster „%1“ in %2 ist unbrauchbar: %3</translation>
    </message>
    <message>
        <source> (default)</source>
        <extracomment>How a choice that no option and no setting made is marked.</extracomment>
        <translation> (Standard)</translation>
    </message>
    <message>
        <source>effect %1</source>
        <extracomment>The choices line: %1 is &quot;simple&quot; or &quot;quadtree&quot;, as the option takes it.</extracomment>
        <translation>Effekt %1</translation>
    </message>
    <message>
        <source>blocks of %1 px</source>
        <translation>Blöcke von %1 px</translation>
    </message>
    <message>
        <source>scale %1</source>
        <translation>Skalierung %1</translation>
    </message>
    <message>
        <source>format %1</source>
        <translation>Format %1</translation>
    </message>
    <message>
        <source>quality %1</source>
        <translation>Qualität %1</translation>
    </message>
    <message>
        <source>output %1</source>
        <translation>Ziel %1</translation>
    </message>
    <message>
        <source>keeping the date, camera and copyright</source>
        <translation>mit Datum, Kamera und Copyright</translation>
    </message>
    <message>
        <source>names %1</source>
        <extracomment>The choices line: %1 is the pattern that names the results.</extracomment>
        <translation>Namensmuster %1</translation>
    </message>
    <message>
        <source>skipping taken names</source>
        <extracomment>The choices line: a picture whose result&apos;s name is taken is skipped rather than numbered.</extracomment>
        <translation>belegte Namen übersprungen</translation>
    </message>
    <message>
        <source>out of range: %1</source>
        <extracomment>The choices line: a choice settings.ini holds beyond what the program takes, replaced by the nearest it takes; %1 is the file&apos;s value.</extracomment>
        <translation>außerhalb des Bereichs: %1</translation>
    </message>
    <message>
        <source>the region %1: %2</source>
        <extracomment>%1 is the region as given with --region, %2 why it cannot be pixelated on this picture.</extracomment>
        <translation>der Bereich %1: %2</translation>
    </message>
    <message>
        <source>%1: no faces found, skipped</source>
        <extracomment>A picture skipped under --faces; %1 is its name.</extracomment>
        <translation>%1: keine Gesichter gefunden, übersprungen</translation>
    </message>
    <message>
        <source>region %1</source>
        <extracomment>The choices line: %1 is the parts of every picture to pixelate, as given (&quot;0,0,100,50 10%,20%,30%,15%&quot;).</extracomment>
        <translation>Bereich %1</translation>
    </message>
    <message>
        <source>regions %1</source>
        <translation>Bereiche %1</translation>
    </message>
    <message>
        <source>faces</source>
        <extracomment>The choices line: only the faces found are pixelated.</extracomment>
        <translation>Gesichter</translation>
    </message>
    <message>
        <source>%1: finding faces</source>
        <extracomment>Progress while the batch waits for a picture&apos;s faces; %1 is its name.</extracomment>
        <translation>%1: Gesichter werden gesucht</translation>
    </message>
    <message>
        <source>%1: left out, since the results go there</source>
        <extracomment>A note before a batch with -r; %1 is the output folder, which lies in a folder given and is not read, so that results are not converted again.</extracomment>
        <translation>%1: ausgelassen, da die Ergebnisse dorthin gehen</translation>
    </message>
    <message>
        <source>no pictures in it or its sub-folders</source>
        <translation>keine Bilder darin oder in seinen Unterordnern</translation>
    </message>
    <message>
        <source>no pictures of its own; -r reads its sub-folders</source>
        <extracomment>Why a folder given without -r gave nothing to convert.</extracomment>
        <translation>keine eigenen Bilder; -r liest seine Unterordner</translation>
    </message>
    <message>
        <source>no pictures</source>
        <translation>keine Bilder</translation>
    </message>
</context>
<context>
    <name>faces::FaceFinder</name>
    <message>
        <source>The face data %1 is missing. Install the package &quot;opencv-data&quot;.</source>
        <extracomment>%1 is the path of a file of face data that the program needs.</extracomment>
        <translation>Die Gesichtsdaten %1 fehlen. Installieren Sie das Paket „opencv-data“.</translation>
    </message>
    <message>
        <source>The face data %1 cannot be read.</source>
        <extracomment>%1 is the path of a file of face data that the program needs.</extracomment>
        <translation>Die Gesichtsdaten %1 können nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The search for faces failed: %1</source>
        <extracomment>%1 is the face detector&apos;s own explanation, in English.</extracomment>
        <translation>Die Suche nach Gesichtern ist fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>feedback::FeedbackDialog</name>
    <message>
        <source>%1 feedback</source>
        <extracomment>The window&apos;s title; %1 is the program&apos;s name.</extracomment>
        <translation>Feedback zu %1</translation>
    </message>
    <message>
        <source>Invalid e-mail address!</source>
        <translation>Ungültige E-Mail-Adresse!</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Your feedback is received.

Thank you!</source>
        <translation>Ihr Feedback ist angekommen.

Vielen Dank!</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Something went wrong. Your feedback could not be delivered.

Please try again later.</source>
        <translation>Etwas ist schiefgegangen. Ihr Feedback konnte nicht übermittelt werden.

Bitte versuchen Sie es später noch einmal.</translation>
    </message>
</context>
<context>
    <name>imagelist::ImageFiles</name>
    <message>
        <source>Not a regular file</source>
        <extracomment>Why a folder, pipe, socket or device is not taken as a picture.</extracomment>
        <translation>Keine reguläre Datei</translation>
    </message>
    <message>
        <source>The picture is too large to open: %1 x %2 pixels would take %3 MB of memory, more than the %4 MB that can be spared.</source>
        <extracomment>%1 x %2 are the picture&apos;s width and height in pixels; %3 and %4 are megabytes.</extracomment>
        <translation>Das Bild ist zu groß zum Öffnen: %1 x %2 Pixel würden %3 MB Speicher belegen, mehr als die %4 MB, die dafür frei sind.</translation>
    </message>
    <message>
        <source>the picture&apos;s data ends early; only part of it can be read</source>
        <extracomment>Shown beside a picture in the list, after its name.</extracomment>
        <translation>die Bilddaten enden vorzeitig; nur ein Teil des Bildes kann gelesen werden</translation>
    </message>
    <message>
        <source>The name is not valid UTF-8 and no link to it could be made</source>
        <translation>Der Name ist kein gültiges UTF-8, und es konnte kein Link darauf angelegt werden</translation>
    </message>
    <message>
        <source>1 file</source>
        <extracomment>How many pictures the list holds, in the status bar.</extracomment>
        <translation>1 Datei</translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <extracomment>How many pictures the list holds, in the status bar; never one.</extracomment>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
    <message>
        <source>The file ends early: part of the picture&apos;s data is missing, as an interrupted copy or download leaves it.</source>
        <translation>Die Datei endet zu früh: Ein Teil der Bilddaten fehlt, wie es ein abgebrochenes Kopieren oder Herunterladen hinterlässt.</translation>
    </message>
    <message>
        <source>The picture&apos;s data cannot be decoded: %1</source>
        <extracomment>%1 is the decoder&apos;s own words, in English.</extracomment>
        <translation>Die Bilddaten lassen sich nicht dekodieren: %1</translation>
    </message>
    <message>
        <source>The picture&apos;s data cannot be decoded.</source>
        <extracomment>Why a picture cannot be listed: its decoder gave neither a picture nor a reason.</extracomment>
        <translation>Die Bilddaten lassen sich nicht dekodieren.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <extracomment>Why a picture cannot be read: its file holds no bytes at all.</extracomment>
        <translation>Die Datei ist leer.</translation>
    </message>
</context>
<context>
    <name>imagelist::ImageListModel</name>
    <message>
        <source>Image Files</source>
        <extracomment>The title of the list&apos;s first column.</extracomment>
        <translation>Bilddateien</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
</context>
<context>
    <name>pipeline::Areas</name>
    <message>
        <source>the area has no width or height</source>
        <extracomment>Why a part of a picture to pixelate is refused.</extracomment>
        <translation>der Bereich hat keine Breite oder Höhe</translation>
    </message>
    <message>
        <source>the area lies outside the picture</source>
        <extracomment>Why a part of a picture to pixelate is refused.</extracomment>
        <translation>der Bereich liegt außerhalb des Bildes</translation>
    </message>
</context>
<context>
    <name>pipeline::Batch</name>
    <message>
        <source>%1 converted</source>
        <translation>%1 konvertiert</translation>
    </message>
    <message>
        <source>%1 converted, stopped</source>
        <extracomment>A stopped batch&apos;s summary: %1 pictures were converted before it was stopped.</extracomment>
        <translation>%1 konvertiert, angehalten</translation>
    </message>
    <message>
        <source>%1 converted, %2 failed</source>
        <translation>%1 konvertiert, %2 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 converted, %2 failed, stopped</source>
        <translation>%1 konvertiert, %2 fehlgeschlagen, angehalten</translation>
    </message>
    <message>
        <source>%1 converted (1 from a damaged picture)</source>
        <translation>%1 konvertiert (1 aus einem beschädigten Bild)</translation>
    </message>
    <message>
        <source>%1 converted (1 from a damaged picture), stopped</source>
        <translation>%1 konvertiert (1 aus einem beschädigten Bild), angehalten</translation>
    </message>
    <message>
        <source>%1 converted (1 from a damaged picture), %2 failed</source>
        <translation>%1 konvertiert (1 aus einem beschädigten Bild), %2 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 converted (1 from a damaged picture), %2 failed, stopped</source>
        <translation>%1 konvertiert (1 aus einem beschädigten Bild), %2 fehlgeschlagen, angehalten</translation>
    </message>
    <message>
        <source>%1 converted (%2 from damaged pictures)</source>
        <translation>%1 konvertiert (%2 aus beschädigten Bildern)</translation>
    </message>
    <message>
        <source>%1 converted (%2 from damaged pictures), stopped</source>
        <translation>%1 konvertiert (%2 aus beschädigten Bildern), angehalten</translation>
    </message>
    <message>
        <source>%1 converted (%2 from damaged pictures), %3 failed</source>
        <translation>%1 konvertiert (%2 aus beschädigten Bildern), %3 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 converted (%2 from damaged pictures), %3 failed, stopped</source>
        <translation>%1 konvertiert (%2 aus beschädigten Bildern), %3 fehlgeschlagen, angehalten</translation>
    </message>
    <message>
        <source>%1, %2 skipped, stopped</source>
        <extracomment>%1 is the summary so far, such as &quot;9 converted, 1 failed&quot;; %2 is how many pictures were skipped because their result&apos;s name was taken.</extracomment>
        <translation>%1, %2 übersprungen, angehalten</translation>
    </message>
    <message>
        <source>%1, %2 skipped</source>
        <extracomment>%1 is the summary so far, such as &quot;9 converted, 1 failed&quot;; %2 is how many pictures were skipped because their result&apos;s name was taken.</extracomment>
        <translation>%1, %2 übersprungen</translation>
    </message>
</context>
<context>
    <name>pipeline::BatchFolders</name>
    <message>
        <source>Unable to create directory</source>
        <translation>Ordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>The destination folder &quot;%1&quot; is not a full path: start it with / (or with ~/ for your home folder)</source>
        <extracomment>%1 is what the user typed as the destination folder.</extracomment>
        <translation>Der Zielordner „%1“ ist kein vollständiger Pfad: Beginnen Sie ihn mit / (oder mit ~/ für Ihren persönlichen Ordner)</translation>
    </message>
    <message>
        <source>Cannot create the destination folder %1: %2 is a file</source>
        <extracomment>%1 is the folder&apos;s path, %2 that of a file in its way (the same or one of the folders above it).</extracomment>
        <translation>Der Zielordner %1 kann nicht angelegt werden: %2 ist eine Datei</translation>
    </message>
    <message>
        <source>Cannot create the destination folder %1: %2</source>
        <extracomment>%1 is the folder&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation>Der Zielordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot write into the destination folder %1: %2</source>
        <extracomment>%1 is the folder&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation>In den Zielordner %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Cannot create a private folder for the tool in %1: %2</source>
        <extracomment>The tool works in a folder of this program&apos;s own before the result goes to the destination. %1 is where that folder was to be made, %2 the system&apos;s reason.</extracomment>
        <translation>Für das Werkzeug kann in %1 kein privater Ordner angelegt werden: %2</translation>
    </message>
</context>
<context>
    <name>pipeline::BatchReport</name>
    <message>
        <source>Stopped</source>
        <extracomment>How a batch ended, in the status bar and the results view.</extracomment>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Completed</source>
        <extracomment>How a batch ended, in the status bar and the results view.</extracomment>
        <translation>Abgeschlossen</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <extracomment>%1 is the summary, such as &quot;9 converted, 1 failed&quot;.</extracomment>
        <translation>Angehalten: %1</translation>
    </message>
    <message>
        <source>Completed: %1</source>
        <extracomment>%1 is the summary, such as &quot;9 converted, 1 failed&quot;.</extracomment>
        <translation>Abgeschlossen: %1</translation>
    </message>
</context>
<context>
    <name>pipeline::CapturedRun</name>
    <message>
        <source>the tool stopped (signal %1, SIG%2)</source>
        <extracomment>Why a picture failed: G&apos;MIC was ended by a signal; %1 is its number, SIG%2 its name.</extracomment>
        <translation>das Werkzeug wurde beendet (Signal %1, SIG%2)</translation>
    </message>
    <message>
        <source>the tool stopped (signal %1)</source>
        <extracomment>Why a picture failed: G&apos;MIC was ended by signal number %1.</extracomment>
        <translation>das Werkzeug wurde beendet (Signal %1)</translation>
    </message>
</context>
<context>
    <name>pipeline::Conversion</name>
    <message>
        <source>no result</source>
        <extracomment>Why a picture failed: the tool left no picture behind.</extracomment>
        <translation>kein Ergebnis</translation>
    </message>
    <message>
        <source>could not store: the result cannot be encoded</source>
        <translation>Speichern nicht möglich: das Ergebnis lässt sich nicht kodieren</translation>
    </message>
    <message>
        <source>could not store: the destination cannot be written</source>
        <translation>Speichern nicht möglich: in das Ziel kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>could not store: the date and camera information cannot be written</source>
        <translation>Speichern nicht möglich: Datum und Kamerainformationen lassen sich nicht schreiben</translation>
    </message>
    <message>
        <source>no area to pixelate lies on the picture</source>
        <extracomment>Why a picture failed: none of the parts of it to pixelate lies on it.</extracomment>
        <translation>kein zu verpixelnder Bereich liegt auf dem Bild</translation>
    </message>
    <message>
        <source>could not store: the destination cannot be written: %1</source>
        <extracomment>Why a picture failed; %1 is the system&apos;s reason (a full disk, a name too long).</extracomment>
        <translation>Speichern nicht möglich: in das Ziel kann nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>pipeline::OutputNames</name>
    <message>
        <source>the pattern is empty</source>
        <translation>das Muster ist leer</translation>
    </message>
    <message>
        <source>the pattern begins or ends with a blank</source>
        <translation>das Muster beginnt oder endet mit einem Leerzeichen</translation>
    </message>
    <message>
        <source>a name cannot hold / or \: results stay in the destination folder</source>
        <translation>ein Name darf kein / oder \ enthalten: Ergebnisse bleiben im Zielordner</translation>
    </message>
    <message>
        <source>a name cannot hold control characters such as line breaks</source>
        <translation>ein Name darf keine Steuerzeichen wie Zeilenumbrüche enthalten</translation>
    </message>
    <message>
        <source>a } has no opening {</source>
        <translation>zu einer } fehlt die öffnende {</translation>
    </message>
    <message>
        <source>a { has no closing }</source>
        <translation>zu einer { fehlt die schließende }</translation>
    </message>
    <message>
        <source>%1 is no placeholder: use {name}, {effect}, {scale} or {n}</source>
        <extracomment>%1 is what the user wrote between braces, braces included. The placeholders stay as they are.</extracomment>
        <translation>%1 ist kein Platzhalter: möglich sind {name}, {effect}, {scale} und {n}</translation>
    </message>
    <message>
        <source>a name of dots alone stands for a folder</source>
        <translation>ein Name nur aus Punkten steht für einen Ordner</translation>
    </message>
    <message>
        <source>the name the pattern gives is too long (%1 bytes; at most %2)</source>
        <extracomment>%1 is the name&apos;s length in bytes, %2 the most a file system takes.</extracomment>
        <translation>der Name aus dem Muster ist zu lang (%1 Bytes; höchstens %2)</translation>
    </message>
    <message>
        <source>skipped: another picture of this batch takes the name %1</source>
        <extracomment>Why a picture was skipped. %1 is the result&apos;s file name.</extracomment>
        <translation>übersprungen: ein anderes Bild dieser Stapelverarbeitung erhält den Namen %1</translation>
    </message>
    <message>
        <source>skipped: the destination already holds %1</source>
        <extracomment>Why a picture was skipped. %1 is the result&apos;s file name.</extracomment>
        <translation>übersprungen: im Zielordner liegt schon %1</translation>
    </message>
</context>
<context>
    <name>pipeline::Preview</name>
    <message>
        <source>The picture has changed.</source>
        <extracomment>Why the preview failed: the file changed after its size was read.</extracomment>
        <translation>Das Bild hat sich geändert.</translation>
    </message>
</context>
<context>
    <name>pipeline::PreviewState</name>
    <message>
        <source>Generating Preview Image...</source>
        <translation>Vorschaubild wird erstellt...</translation>
    </message>
    <message>
        <source>No preview: %1</source>
        <extracomment>In the status bar; %1 says why, as a sentence of its own.</extracomment>
        <translation>Keine Vorschau: %1</translation>
    </message>
</context>
<context>
    <name>pipeline::ToolWorker</name>
    <message>
        <source>aborted</source>
        <extracomment>Why a run ended: it was given up.</extracomment>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>the tool&apos;s worker ended (status %1)</source>
        <extracomment>Why a picture failed: G&apos;MIC&apos;s worker process ended; %1 is its exit status.</extracomment>
        <translation>der Hilfsprozess des Werkzeugs hat sich beendet (Status %1)</translation>
    </message>
    <message>
        <source>the tool did not answer within %1 s</source>
        <extracomment>Why a picture failed: G&apos;MIC&apos;s worker hung; %1 is a number of seconds.</extracomment>
        <translation>das Werkzeug hat nicht innerhalb von %1 s geantwortet</translation>
    </message>
    <message>
        <source>the tool&apos;s worker did not start within %1 s</source>
        <extracomment>Why the command-line tool is used: %1 is a number of seconds.</extracomment>
        <translation>der Hilfsprozess des Werkzeugs ist nicht innerhalb von %1 s gestartet</translation>
    </message>
    <message>
        <source>the tool&apos;s worker sent a reply no worker sends</source>
        <extracomment>Why a picture failed: G&apos;MIC&apos;s worker wrote what it never should.</extracomment>
        <translation>der Hilfsprozess des Werkzeugs hat eine ungültige Antwort gesendet</translation>
    </message>
    <message>
        <source>the tool&apos;s worker is of another version (%1)</source>
        <extracomment>Why the command-line tool is used: %1 is what the worker said first.</extracomment>
        <translation>der Hilfsprozess des Werkzeugs hat eine andere Version (%1)</translation>
    </message>
</context>
<context>
    <name>platform::OSError</name>
    <message>
        <source>A call to an OS function failed</source>
        <translation>Ein Aufruf einer Betriebssystemfunktion ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>System Error.  Code: %1.
%2</source>
        <extracomment>%1 is the system&apos;s error number, %2 the system&apos;s own message for it.</extracomment>
        <translation>Systemfehler.  Code: %1.
%2</translation>
    </message>
</context>
<context>
    <name>platform::SettingsFile</name>
    <message>
        <source>Not a regular file</source>
        <extracomment>Why the settings file cannot be used: a pipe or a device stands at its path.</extracomment>
        <translation>Keine reguläre Datei</translation>
    </message>
</context>
<context>
    <name>update::UpdateNotice</name>
    <message>
        <source>Click to download %1 %2</source>
        <extracomment>%1 is the program&apos;s name, %2 the new version&apos;s number.</extracomment>
        <translation>Hier klicken, um %1 %2 herunterzuladen</translation>
    </message>
</context>
<context>
    <name>web::SiteCall</name>
    <message>
        <source>The reply is longer than %1 bytes</source>
        <translation>Die Antwort ist länger als %1 Bytes</translation>
    </message>
    <message>
        <source>No complete reply within %1 ms</source>
        <extracomment>%1 is a number of milliseconds.</extracomment>
        <translation>Keine vollständige Antwort innerhalb von %1 ms</translation>
    </message>
    <message>
        <source>Not sent</source>
        <extracomment>Why a call to the web site has no result: it was never sent.</extracomment>
        <translation>Nicht gesendet</translation>
    </message>
</context>
<context>
    <name>widgets::ImageListWidget</name>
    <message>
        <source>1 region</source>
        <extracomment>Beside a row of the list: the one part of the picture to pixelate.</extracomment>
        <translation>1 Bereich</translation>
    </message>
    <message numerus="yes">
        <source>%n regions</source>
        <extracomment>Beside a row of the list: the parts of the picture to pixelate; never one.</extracomment>
        <translation>
            <numerusform>%n Bereich</numerusform>
            <numerusform>%n Bereiche</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>widgets::OutputNamesDialog</name>
    <message>
        <source>photo</source>
        <extracomment>The name the example picture has in the dialog&apos;s example.</extracomment>
        <translation>Foto</translation>
    </message>
    <message>
        <source>Cannot be used: %1</source>
        <extracomment>Under the name pattern; %1 says why it cannot be used, as a phrase.</extracomment>
        <translation>Nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>Example: %1</source>
        <extracomment>Under the name pattern: %1 is the name it gives the example picture, or why it gives none.</extracomment>
        <translation>Beispiel: %1</translation>
    </message>
</context>
<context>
    <name>widgets::SettingsPanel</name>
    <message>
        <source>Stop</source>
        <extracomment>The button that starts a batch, and stops it while it runs.</extracomment>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Konvertieren</translation>
    </message>
    <message>
        <source>Simple: blocks of this many pixels on every picture. Quadtree: its smallest cells. Lower keeps more detail.</source>
        <extracomment>The scale&apos;s tool tip while it is in pixels.</extracomment>
        <translation>Simple: Blöcke von so vielen Pixeln auf jedem Bild. Quadtree: seine kleinsten Zellen. Niedriger behält mehr Details.</translation>
    </message>
    <message>
        <source>Simple: blocks of about 100 / scale pixels, whatever the picture&apos;s size (5 gives blocks of 20). Quadtree: more cells. Higher keeps more detail.</source>
        <extracomment>The scale&apos;s tool tip while it is a percentage.</extracomment>
        <translation>Simple: Blöcke von etwa 100 / Skalierung Pixeln, wie groß das Bild auch ist (5 ergibt Blöcke von 20). Quadtree: mehr Zellen. Höher behält mehr Details.</translation>
    </message>
</context>
</TS>
