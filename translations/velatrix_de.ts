<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AddFiles</name>
    <message>
        <source>Add File(s) - Hold Ctrl or Shift to select multiple files</source>
        <translation>Datei(en) hinzufügen – Strg oder Umschalt halten, um mehrere Dateien zu wählen</translation>
    </message>
    <message>
        <source>PDF Files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
    <message>
        <source>You&apos;ve selected too many files to add.<byte value="xd"/><byte value="xd"/>Please try adding via the &quot;Add All&quot; button.</source>
        <translation>Sie haben zu viele Dateien zum Hinzufügen gewählt.<byte value="xd"/><byte value="xd"/>Bitte fügen Sie sie über die Schaltfläche „Alle PDF im Ordner hinzufügen“ hinzu.</translation>
    </message>
</context>
<context>
    <name>AddFolder</name>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte einen Ordner wählen:</translation>
    </message>
    <message>
        <source>This could not be added:<byte value="xd"/><byte value="xd"/></source>
        <translation>Dies konnte nicht hinzugefügt werden:<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>These could not be added:<byte value="xd"/><byte value="xd"/></source>
        <translation>Diese konnten nicht hinzugefügt werden:<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>and %1 more<byte value="xd"/></source>
        <translation>und %1 weitere<byte value="xd"/></translation>
    </message>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Dateiendung der zu ladenden Dateien:<byte value="xd"/><byte value="xd"/>(* für alle Dateien, txt für alle txt-Dateien, doc für alle doc-Dateien usw.)</translation>
    </message>
</context>
<context>
    <name>ColorSwatch</name>
    <message>
        <source>Red %1, green %2, blue %3 (%4)</source>
        <translation>Rot %1, Grün %2, Blau %3 (%4)</translation>
    </message>
</context>
<context>
    <name>ControlLayout</name>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Add PDF files</source>
        <translation>PDF-Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Start stamping</source>
        <translation>Stempeln starten</translation>
    </message>
    <message>
        <source>Add all PDF files in a folder</source>
        <translation>Alle PDF-Dateien eines Ordners hinzufügen</translation>
    </message>
    <message>
        <source>Choose the output folder</source>
        <translation>Zielordner wählen</translation>
    </message>
    <message>
        <source>About the time format</source>
        <translation>Zum Zeitformat</translation>
    </message>
    <message>
        <source>Clear the list</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Load the sample files</source>
        <translation>Beispieldateien laden</translation>
    </message>
    <message>
        <source>About the time format of date and time</source>
        <translation>Zum Zeitformat von Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Change the stamp colour</source>
        <translation>Farbe des Stempels ändern</translation>
    </message>
    <message>
        <source>PDF files to stamp</source>
        <translation>Zu stempelnde PDF-Dateien</translation>
    </message>
    <message>
        <source>Layout of the file&apos;s date</source>
        <translation>Darstellung des Dateidatums</translation>
    </message>
    <message>
        <source>Location Of Stamp</source>
        <translation>Position des Stempels</translation>
    </message>
    <message>
        <source>Font Type</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>Which date of the file</source>
        <translation>Welches Datum der Datei</translation>
    </message>
    <message>
        <source>Font Color</source>
        <translation>Schriftfarbe</translation>
    </message>
    <message>
        <source>Save results to this folder</source>
        <translation>Ergebnisse in diesem Ordner speichern</translation>
    </message>
    <message>
        <source>Save results in the folder of the original file</source>
        <translation>Ergebnisse im Ordner der Originaldatei speichern</translation>
    </message>
    <message>
        <source>Stamp a date</source>
        <translation>Ein Datum stempeln</translation>
    </message>
    <message>
        <source>Stamp a time</source>
        <translation>Eine Uhrzeit stempeln</translation>
    </message>
    <message>
        <source>Stamp a date and time</source>
        <translation>Datum und Uhrzeit stempeln</translation>
    </message>
    <message>
        <source>Stamp your custom text</source>
        <translation>Eigenen Text stempeln</translation>
    </message>
    <message>
        <source>Stamp a date of the file</source>
        <translation>Ein Datum der Datei stempeln</translation>
    </message>
    <message>
        <source>Date to stamp</source>
        <translation>Zu stempelndes Datum</translation>
    </message>
    <message>
        <source>Date of the date and time</source>
        <translation>Datum von Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>Time to stamp</source>
        <translation>Zu stempelnde Uhrzeit</translation>
    </message>
    <message>
        <source>Time of the date and time</source>
        <translation>Uhrzeit von Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Custom text</source>
        <translation>Eigener Text</translation>
    </message>
    <message>
        <source>With</source>
        <translation>Mit</translation>
    </message>
    <message>
        <source>Show milliseconds</source>
        <translation>Millisekunden anzeigen</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Add PDF File(s)</source>
        <translation>PDF-Datei(en) hinzufügen</translation>
    </message>
    <message>
        <source>Add All PDF In Folder</source>
        <translation>Alle PDF im Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Beispieldateien laden</translation>
    </message>
    <message>
        <source>Change Color</source>
        <translation>Farbe ändern</translation>
    </message>
    <message>
        <source>Stamp Option</source>
        <translation>Stempeloption</translation>
    </message>
    <message>
        <source>Stamp Date:</source>
        <translation>Datum stempeln:</translation>
    </message>
    <message>
        <source>Stamp Time:</source>
        <translation>Uhrzeit stempeln:</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Stamp Date &amp;&amp; Time:</source>
        <translation>Datum &amp;&amp; Uhrzeit stempeln:</translation>
    </message>
    <message>
        <source>Stamp With File Property:</source>
        <translation>Mit Dateieigenschaft stempeln:</translation>
    </message>
    <message>
        <source>Stamp With Your Custom Text:</source>
        <translation>Mit eigenem Text stempeln:</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Speicheroption</translation>
    </message>
    <message>
        <source>Save results to this folder:</source>
        <translation>Ergebnisse in diesem Ordner speichern:</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Save results in folder of original file</source>
        <translation>Ergebnisse im Ordner der Originaldatei speichern</translation>
    </message>
    <message>
        <source>Start Stamping</source>
        <translation>Stempeln starten</translation>
    </message>
    <message>
        <source>Time Option</source>
        <translation>Zeitoption</translation>
    </message>
    <message>
        <source>Show Milliseconds</source>
        <translation>Millisekunden anzeigen</translation>
    </message>
</context>
<context>
    <name>DropFiles</name>
    <message>
        <source>the path cannot be examined: %1</source>
        <translation>der Pfad kann nicht untersucht werden: %1</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>in %1 at line %2</source>
        <translation>in %1 in Zeile %2</translation>
    </message>
    <message>
        <source>Please email screenshot of this message to %1</source>
        <translation>Bitte senden Sie ein Bildschirmfoto dieser Meldung per E-Mail an %1</translation>
    </message>
    <message>
        <source>Unexpected error</source>
        <translation>Unerwarteter Fehler</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Anwendungsfehler</translation>
    </message>
</context>
<context>
    <name>FileList</name>
    <message>
        <source> PDF File(s)</source>
        <translation> PDF-Datei(en)</translation>
    </message>
    <message>
        <source>Drag and drop files here. Delete removes the selected item, Ctrl+Z brings it back, Ctrl+Up and Ctrl+Down move it, a double-click previews it. Rest the pointer on an entry to read its full path.</source>
        <translation>Dateien hierher ziehen und ablegen. Entf entfernt den gewählten Eintrag, Strg+Z holt ihn zurück, Strg+Auf und Strg+Ab verschieben ihn, ein Doppelklick zeigt seine Vorschau. Den Zeiger auf einem Eintrag ruhen lassen, um seinen vollen Pfad zu lesen.</translation>
    </message>
</context>
<context>
    <name>FolderWalk</name>
    <message>
        <source>Cannot list the files of &quot;%1&quot;: %2</source>
        <translation>Die Dateien von „%1“ können nicht aufgelistet werden: %2</translation>
    </message>
    <message>
        <source>the folder cannot be read: %1</source>
        <translation>der Ordner kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>the folder could be read only in part: %1</source>
        <translation>der Ordner konnte nur teilweise gelesen werden: %1</translation>
    </message>
    <message>
        <source>the file cannot be examined: %1</source>
        <translation>die Datei kann nicht untersucht werden: %1</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>%1 Help</source>
        <translation>%1 – Hilfe</translation>
    </message>
    <message>
        <source>&lt;h2&gt;Questions?&lt;/h2&gt;&lt;p&gt;Please contact Team Brevanta at &lt;a href=&quot;%1&quot;&gt;%1&lt;/a&gt;.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;Fragen?&lt;/h2&gt;&lt;p&gt;Bitte wenden Sie sich an Team Brevanta unter &lt;a href=&quot;%1&quot;&gt;%1&lt;/a&gt;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>The help page &quot;%1&quot; could not be read: %2</source>
        <translation>Die Hilfeseite „%1“ konnte nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Start Stamping</source>
        <translation>Stempeln starten</translation>
    </message>
    <message>
        <source>Stop stamping</source>
        <translation>Stempeln anhalten</translation>
    </message>
    <message>
        <source>Start stamping</source>
        <translation>Stempeln starten</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
</context>
<context>
    <name>MenuBar</name>
    <message>
        <source>Menu bar</source>
        <translation>Menüleiste</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Add PDF File(s)…</source>
        <translation>PDF-Datei(en) &amp;hinzufügen…</translation>
    </message>
    <message>
        <source>Add All PDF In &amp;Folder…</source>
        <translation>Alle PDF im &amp;Ordner hinzufügen…</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo Remove</source>
        <translation>Entfernen &amp;rückgängig</translation>
    </message>
    <message>
        <source>&amp;Remove Entry</source>
        <translation>Eintrag &amp;entfernen</translation>
    </message>
    <message>
        <source>Move Entry &amp;Up</source>
        <translation>Eintrag nach &amp;oben</translation>
    </message>
    <message>
        <source>Move Entry &amp;Down</source>
        <translation>Eintrag nach &amp;unten</translation>
    </message>
    <message>
        <source>&amp;Stamp</source>
        <translation>&amp;Stempeln</translation>
    </message>
    <message>
        <source>&amp;More Options…</source>
        <translation>&amp;Weitere Optionen…</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>Preview &amp;Beside the Controls</source>
        <translation>Vorschau &amp;neben den Bedienelementen</translation>
    </message>
    <message>
        <source>Start &amp;Stamping</source>
        <translation>&amp;Stempeln starten</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Anhalten</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Velatrix</source>
        <translation>&amp;Über Velatrix</translation>
    </message>
    <message>
        <source>%1 %2
Stamps a date, a time, your own text or a file&apos;s own dates onto many PDF files.

This program ships with, and uses under their licences:
Qt 6: LGPL-3.0
qpdf: Apache-2.0
HarfBuzz: MIT
FriBidi: LGPL-2.1
fontconfig: MIT-style (fontconfig licence)
Fonts: each under the licence it was installed with on this system</source>
        <translation>%1 %2
Stempelt ein Datum, eine Uhrzeit, Ihren eigenen Text oder die Daten einer Datei auf viele PDF-Dateien.

Dieses Programm enthält und nutzt unter deren Lizenzen:
Qt 6: LGPL-3.0
qpdf: Apache-2.0
HarfBuzz: MIT
FriBidi: LGPL-2.1
fontconfig: MIT-artig (fontconfig-Lizenz)
Schriften: jeweils unter der Lizenz, mit der sie auf diesem System installiert wurden</translation>
    </message>
    <message>
        <source>&amp;Presets</source>
        <translation>&amp;Vorlagen</translation>
    </message>
    <message>
        <source>&amp;Save As…</source>
        <translation>&amp;Speichern unter…</translation>
    </message>
    <message>
        <source>&amp;Rename…</source>
        <translation>&amp;Umbenennen…</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>&amp;Exportieren…</translation>
    </message>
    <message>
        <source>&amp;Import…</source>
        <translation>&amp;Importieren…</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Vorlage</translation>
    </message>
    <message>
        <source>Presets: choosing one sets every stamp choice as it was saved</source>
        <translation>Vorlagen: Die gewählte Vorlage stellt jede Stempelauswahl so ein, wie sie gespeichert wurde</translation>
    </message>
    <message>
        <source>&amp;Remove Stamps</source>
        <translation>Stempel &amp;entfernen</translation>
    </message>
    <message>
        <source>Takes this program&apos;s stamps off every file of the list, saving each as NAME_Unstamped.pdf</source>
        <translation>Entfernt die Stempel dieses Programms von jeder Datei der Liste und speichert jede als NAME_Unstamped.pdf</translation>
    </message>
</context>
<context>
    <name>MoreOptionsDialog</name>
    <message>
        <source>More Options</source>
        <translation>Weitere Optionen</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Pages to stamp</source>
        <translation>Zu stempelnde Seiten</translation>
    </message>
    <message>
        <source>All pages</source>
        <translation>Alle Seiten</translation>
    </message>
    <message>
        <source>First page</source>
        <translation>Erste Seite</translation>
    </message>
    <message>
        <source>Last page</source>
        <translation>Letzte Seite</translation>
    </message>
    <message>
        <source>Odd pages</source>
        <translation>Ungerade Seiten</translation>
    </message>
    <message>
        <source>Even pages</source>
        <translation>Gerade Seiten</translation>
    </message>
    <message>
        <source>These pages:</source>
        <translation>Diese Seiten:</translation>
    </message>
    <message>
        <source>Page numbers and ranges</source>
        <translation>Seitenzahlen und Bereiche</translation>
    </message>
    <message>
        <source>Page numbers and ranges separated by commas; &quot;8-&quot; means page 8 to the end.</source>
        <translation>Seitenzahlen und Bereiche, durch Kommas getrennt; „8-“ heißt Seite 8 bis zum Ende.</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Aussehen</translation>
    </message>
    <message>
        <source>Opacity in percent</source>
        <translation>Deckkraft in Prozent</translation>
    </message>
    <message>
        <source>&amp;Opacity:</source>
        <translation>&amp;Deckkraft:</translation>
    </message>
    <message>
        <source>Angle in degrees</source>
        <translation>Winkel in Grad</translation>
    </message>
    <message>
        <source>&amp;Angle:</source>
        <translation>&amp;Winkel:</translation>
    </message>
    <message>
        <source>Layer:</source>
        <translation>Ebene:</translation>
    </message>
    <message>
        <source>Distance from the edge of the page</source>
        <translation>Abstand vom Seitenrand</translation>
    </message>
    <message>
        <source>Unit of the distance</source>
        <translation>Einheit des Abstands</translation>
    </message>
    <message>
        <source>points</source>
        <translation>Punkt</translation>
    </message>
    <message>
        <source>millimetres</source>
        <translation>Millimeter</translation>
    </message>
    <message>
        <source>&amp;Distance from the edge:</source>
        <translation>&amp;Abstand vom Rand:</translation>
    </message>
    <message>
        <source>Numbers</source>
        <translation>Nummern</translation>
    </message>
    <message>
        <source>On OK the custom text becomes &quot;%1&quot;.</source>
        <translation>Mit OK wird der eigene Text zu „%1“.</translation>
    </message>
    <message>
        <source>Bates number prefix</source>
        <translation>Präfix der Bates-Nummer</translation>
    </message>
    <message>
        <source>First Bates number</source>
        <translation>Erste Bates-Nummer</translation>
    </message>
    <message>
        <source>Digits of a Bates number</source>
        <translation>Stellen einer Bates-Nummer</translation>
    </message>
    <message>
        <source>as many as needed</source>
        <translation>so viele wie nötig</translation>
    </message>
    <message>
        <source>On OK the custom text becomes the prefix followed by %Bates.</source>
        <translation>Mit OK wird der eigene Text zum Präfix, gefolgt von %Bates.</translation>
    </message>
    <message>
        <source>Bates pr&amp;efix:</source>
        <translation>Bates-&amp;Präfix:</translation>
    </message>
    <message>
        <source>&amp;First number:</source>
        <translation>Erste &amp;Nummer:</translation>
    </message>
    <message>
        <source>D&amp;igits:</source>
        <translation>S&amp;tellen:</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Lauf</translation>
    </message>
    <message>
        <source>When a result file already exists</source>
        <translation>Wenn eine Ergebnisdatei schon existiert</translation>
    </message>
    <message>
        <source>Replace it</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Skip the file</source>
        <translation>Datei überspringen</translation>
    </message>
    <message>
        <source>Save under a numbered name</source>
        <translation>Unter nummeriertem Namen speichern</translation>
    </message>
    <message>
        <source>When a &amp;result exists:</source>
        <translation>Wenn ein &amp;Ergebnis existiert:</translation>
    </message>
    <message>
        <source>Only with &quot;Save results to this folder&quot;: each result goes under the output folder at its source&apos;s path below the folder the source was found in, so files of the same name from different folders never meet.</source>
        <translation>Nur mit „Ergebnisse in diesem Ordner speichern“: Jedes Ergebnis kommt in den Zielordner unter den Pfad, den seine Quelle unterhalb des Ordners hatte, in dem sie gefunden wurde; so treffen gleichnamige Dateien aus verschiedenen Ordnern nie aufeinander.</translation>
    </message>
    <message>
        <source>Files stamped at once</source>
        <translation>Gleichzeitig gestempelte Dateien</translation>
    </message>
    <message>
        <source>Files stamped at o&amp;nce:</source>
        <translation>&amp;Gleichzeitig gestempelt:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a list of pages. Write page numbers and ranges separated by commas, such as 1,3-5,8- (&quot;8-&quot; is page 8 to the end).</source>
        <translation>„%1“ ist keine Liste von Seiten. Schreiben Sie Seitenzahlen und Bereiche durch Kommas getrennt, etwa 1,3-5,8- („8-“ ist Seite 8 bis zum Ende).</translation>
    </message>
    <message>
        <source>The position&apos;s own</source>
        <translation>Der Position eigener</translation>
    </message>
    <message>
        <source>Use the position&apos;s own angle</source>
        <translation>Den eigenen Winkel der Position verwenden</translation>
    </message>
    <message>
        <source>O&amp;ver the page&apos;s content</source>
        <translation>Ü&amp;ber dem Seiteninhalt</translation>
    </message>
    <message>
        <source>Stamp over the page&apos;s content</source>
        <translation>Über dem Seiteninhalt stempeln</translation>
    </message>
    <message>
        <source>&amp;Under the page&apos;s content</source>
        <translation>&amp;Unter dem Seiteninhalt</translation>
    </message>
    <message>
        <source>Stamp under the page&apos;s content</source>
        <translation>Unter dem Seiteninhalt stempeln</translation>
    </message>
    <message>
        <source>Stamp &amp;Page Numbers</source>
        <translation>&amp;Seitenzahlen stempeln</translation>
    </message>
    <message>
        <source>Stamp page numbers</source>
        <translation>Seitenzahlen stempeln</translation>
    </message>
    <message>
        <source>Stamp &amp;Bates Numbers</source>
        <translation>&amp;Bates-Nummern stempeln</translation>
    </message>
    <message>
        <source>Stamp Bates numbers</source>
        <translation>Bates-Nummern stempeln</translation>
    </message>
    <message>
        <source>&amp;Keep the source&apos;s modified time</source>
        <translation>Änderungszeit der &amp;Quelle behalten</translation>
    </message>
    <message>
        <source>Keep the source&apos;s modified time on the result</source>
        <translation>Die Änderungszeit der Quelle für das Ergebnis behalten</translation>
    </message>
    <message>
        <source>Keep the folder &amp;structure</source>
        <translation>Ordner&amp;struktur behalten</translation>
    </message>
    <message>
        <source>Keep the folder structure under the output folder</source>
        <translation>Die Ordnerstruktur unter dem Zielordner behalten</translation>
    </message>
    <message>
        <source>Page %Page of %EndPage</source>
        <translation>Seite %Page von %EndPage</translation>
    </message>
    <message>
        <source>Result name</source>
        <translation>Name des Ergebnisses</translation>
    </message>
    <message>
        <source>The result&apos;s name before its extension. Fields: {name} the source&apos;s name, {ext} its extension, {date} and {time} of the run, {n} the position in the list, {bates-first} and {bates-last} the Bates numbers, {folder} the source&apos;s folder.</source>
        <translation>Der Name des Ergebnisses vor seiner Endung. Felder: {name} der Name der Quelle, {ext} ihre Endung, {date} und {time} des Laufs, {n} die Stelle in der Liste, {bates-first} und {bates-last} die Bates-Nummern, {folder} der Ordner der Quelle.</translation>
    </message>
    <message>
        <source>Result na&amp;me:</source>
        <translation>Na&amp;me des Ergebnisses:</translation>
    </message>
    <message>
        <source>Result name preview</source>
        <translation>Vorschau des Ergebnisnamens</translation>
    </message>
    <message>
        <source>Not usable: %1</source>
        <translation>Nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>For example: %1</source>
        <translation>Zum Beispiel: %1</translation>
    </message>
    <message>
        <source>The selected file&apos;s result: %1</source>
        <translation>Ergebnis der gewählten Datei: %1</translation>
    </message>
    <message>
        <source>The result name cannot be used: %1.</source>
        <translation>Der Ergebnisname kann nicht verwendet werden: %1.</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Stamp &amp;With An Image:</source>
        <translation>Mit einem B&amp;ild stempeln:</translation>
    </message>
    <message>
        <source>Stamp a picture in place of the text</source>
        <translation>Ein Bild statt des Textes stempeln</translation>
    </message>
    <message>
        <source>Picture file</source>
        <translation>Bilddatei</translation>
    </message>
    <message>
        <source>A PNG, JPEG, SVG or PDF file, stamped in place of the text.</source>
        <translation>Eine PNG-, JPEG-, SVG- oder PDF-Datei, die statt des Textes gestempelt wird.</translation>
    </message>
    <message>
        <source>Choose the picture file</source>
        <translation>Die Bilddatei wählen</translation>
    </message>
    <message>
        <source>Page of a PDF picture</source>
        <translation>Seite eines PDF-Bildes</translation>
    </message>
    <message>
        <source>PDF pa&amp;ge:</source>
        <translation>PD&amp;F-Seite:</translation>
    </message>
    <message>
        <source>How the picture is sized</source>
        <translation>Wie groß das Bild wird</translation>
    </message>
    <message>
        <source>Its own size</source>
        <translation>Eigene Größe</translation>
    </message>
    <message>
        <source>Scaled by</source>
        <translation>Skaliert um</translation>
    </message>
    <message>
        <source>To the width</source>
        <translation>Auf die Breite</translation>
    </message>
    <message>
        <source>To the height</source>
        <translation>Auf die Höhe</translation>
    </message>
    <message>
        <source>Scale, width or height</source>
        <translation>Faktor, Breite oder Höhe</translation>
    </message>
    <message>
        <source>Si&amp;ze:</source>
        <translation>Grö&amp;ße:</translation>
    </message>
    <message>
        <source>Stamps</source>
        <translation>Stempel</translation>
    </message>
    <message>
        <source>Stamps, in the order drawn</source>
        <translation>Stempel, in der Reihenfolge, in der sie gezeichnet werden</translation>
    </message>
    <message>
        <source>Add S&amp;tamp…</source>
        <translation>Stempel &amp;hinzufügen…</translation>
    </message>
    <message>
        <source>Add a stamp</source>
        <translation>Einen Stempel hinzufügen</translation>
    </message>
    <message>
        <source>C&amp;hange…</source>
        <translation>Ände&amp;rn…</translation>
    </message>
    <message>
        <source>Edit the stamp</source>
        <translation>Den Stempel ändern</translation>
    </message>
    <message>
        <source>De&amp;lete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Remove the stamp</source>
        <translation>Den Stempel entfernen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move the stamp up</source>
        <translation>Den Stempel nach oben verschieben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Move the stamp down</source>
        <translation>Den Stempel nach unten verschieben</translation>
    </message>
    <message>
        <source>The window&apos;s stamp (or the picture above)</source>
        <translation>Der Stempel des Fensters (oder das Bild oben)</translation>
    </message>
    <message>
        <source>This stamp cannot be edited here: %1.</source>
        <translation>Dieser Stempel kann hier nicht geändert werden: %1.</translation>
    </message>
    <message>
        <source>Choose the Picture to Stamp</source>
        <translation>Bild zum Stempeln wählen</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.svg *.pdf);;All files (*)</source>
        <translation>Bilder (*.png *.jpg *.jpeg *.svg *.pdf);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Picture %1, %2</source>
        <translation>Bild %1, %2</translation>
    </message>
    <message>
        <source>Text &quot;%1&quot;, %2, %3 %4</source>
        <translation>Text „%1“, %2, %3 %4</translation>
    </message>
</context>
<context>
    <name>OptionTable</name>
    <message>
        <source>a number of points</source>
        <translation>eine Anzahl Punkte</translation>
    </message>
    <message>
        <source>a percentage</source>
        <translation>ein Prozentwert</translation>
    </message>
    <message>
        <source>degrees</source>
        <translation>Grad</translation>
    </message>
    <message>
        <source>a whole number</source>
        <translation>eine ganze Zahl</translation>
    </message>
    <message>
        <source>a number</source>
        <translation>eine Zahl</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>all, first, last, odd, even or a list such as 1,3-5,8-</source>
        <translation>all, first, last, odd, even oder eine Liste wie 1,3-5,8-</translation>
    </message>
    <message>
        <source>font size in points</source>
        <translation>Schriftgröße in Punkten</translation>
    </message>
    <message>
        <source>{range}</source>
        <translation>{range}</translation>
    </message>
    <message>
        <source>{range}, counter-clockwise</source>
        <translation>{range}, gegen den Uhrzeigersinn</translation>
    </message>
    <message>
        <source>{range} points (or millimetres: 10mm) from the page&apos;s
edge, for the edge and corner positions</source>
        <translation>{range} Punkte (oder Millimeter: 10mm) vom Seitenrand,
für die Positionen an Rändern und Ecken</translation>
    </message>
    <message>
        <source>draw the stamp under the page&apos;s content</source>
        <translation>den Stempel unter den Inhalt der Seite zeichnen</translation>
    </message>
    <message>
        <source>the first Bates number, {range}</source>
        <translation>die erste Bates-Nummer, {range}</translation>
    </message>
    <message>
        <source>Bates numbers padded with zeros to D digits, {range}</source>
        <translation>Bates-Nummern mit Nullen auf D Stellen aufgefüllt, {range}</translation>
    </message>
    <message>
        <source>when a result of that name exists already</source>
        <translation>wenn ein Ergebnis dieses Namens schon existiert</translation>
    </message>
    <message>
        <source>with --output-folder: each result goes under it at its
source&apos;s path below the folder the source was found in</source>
        <translation>mit --output-folder: jedes Ergebnis kommt darunter an den Pfad
seiner Quelle unterhalb des Ordners, in dem die Quelle gefunden wurde</translation>
    </message>
    <message>
        <source>give each result its source&apos;s modified time</source>
        <translation>jedem Ergebnis die Änderungszeit seiner Quelle geben</translation>
    </message>
    <message>
        <source>stamp up to N files at once (default: one per core)</source>
        <translation>bis zu N Dateien gleichzeitig stempeln (Vorgabe: eine je Kern)</translation>
    </message>
    <message>
        <source>Option %1 is missing from the option table.</source>
        <translation>Die Option %1 fehlt in der Optionstabelle.</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>%1 from %2 (or a length with pt or mm)</source>
        <translation>%1 von %2 (oder eine Länge mit pt oder mm)</translation>
    </message>
    <message>
        <source>%1 from %2</source>
        <translation>%1 von %2</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>The password given does not open this file:
%1

Type its password.</source>
        <translation>Das angegebene Passwort öffnet diese Datei nicht:
%1

Geben Sie ihr Passwort ein.</translation>
    </message>
    <message>
        <source>This file is protected by a password:
%1

Type its password.</source>
        <translation>Diese Datei ist durch ein Passwort geschützt:
%1

Geben Sie ihr Passwort ein.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>&amp;Use this password for the remaining files</source>
        <translation>Dieses Passwort für die übrigen Dateien &amp;verwenden</translation>
    </message>
</context>
<context>
    <name>PathUtils</name>
    <message>
        <source>Cannot delete &quot;%1&quot;: the file does not exist.</source>
        <translation>„%1“ kann nicht gelöscht werden: die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>Cannot delete &quot;%1&quot;: it is a folder.</source>
        <translation>„%1“ kann nicht gelöscht werden: es ist ein Ordner.</translation>
    </message>
    <message>
        <source>Cannot delete &quot;%1&quot;: %2.</source>
        <translation>„%1“ kann nicht gelöscht werden: %2.</translation>
    </message>
</context>
<context>
    <name>PointerRule</name>
    <message>
        <source>The pointer file &quot;%1&quot; could not be read: %2</source>
        <translation>Die Zeigerdatei „%1“ konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The pointer file &quot;%1&quot; holds no picture.</source>
        <translation>Die Zeigerdatei „%1“ enthält kein Bild.</translation>
    </message>
</context>
<context>
    <name>PresetChooser</name>
    <message>
        <source>(no preset)</source>
        <translation>(keine Vorlage)</translation>
    </message>
    <message>
        <source>The preset &quot;%1&quot; no longer exists.</source>
        <translation>Die Vorlage „%1“ gibt es nicht mehr.</translation>
    </message>
    <message>
        <source>Name of the preset:</source>
        <translation>Name der Vorlage:</translation>
    </message>
    <message>
        <source>A preset named &quot;%1&quot; exists already. Replace it?</source>
        <translation>Eine Vorlage namens „%1“ gibt es schon. Ersetzen?</translation>
    </message>
    <message>
        <source>Save Preset</source>
        <translation>Vorlage speichern</translation>
    </message>
    <message>
        <source>Rename Preset</source>
        <translation>Vorlage umbenennen</translation>
    </message>
    <message>
        <source>Delete the preset &quot;%1&quot;?</source>
        <translation>Die Vorlage „%1“ löschen?</translation>
    </message>
    <message>
        <source>Export Preset</source>
        <translation>Vorlage exportieren</translation>
    </message>
    <message>
        <source>The preset could not be written to %1: %2</source>
        <translation>Die Vorlage konnte nicht nach %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Import Preset</source>
        <translation>Vorlage importieren</translation>
    </message>
    <message>
        <source>The preset file cannot be used: %1</source>
        <translation>Die Vorlagendatei ist nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>Velatrix presets (*.velatrix-preset);;All files (*)</source>
        <translation>Velatrix-Vorlagen (*.velatrix-preset);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>Presets</name>
    <message>
        <source>A preset needs a name.</source>
        <translation>Eine Vorlage braucht einen Namen.</translation>
    </message>
    <message>
        <source>A preset&apos;s name cannot begin or end with a blank.</source>
        <translation>Der Name einer Vorlage darf nicht mit einem Leerzeichen beginnen oder enden.</translation>
    </message>
    <message>
        <source>A preset&apos;s name can have at most %1 characters.</source>
        <translation>Der Name einer Vorlage darf höchstens %1 Zeichen haben.</translation>
    </message>
    <message>
        <source>A preset&apos;s name cannot hold control characters.</source>
        <translation>Der Name einer Vorlage darf keine Steuerzeichen enthalten.</translation>
    </message>
    <message>
        <source>There is no preset &quot;%1&quot;.</source>
        <translation>Es gibt keine Vorlage „%1“.</translation>
    </message>
    <message>
        <source>A preset named &quot;%1&quot; exists already.</source>
        <translation>Eine Vorlage namens „%1“ gibt es schon.</translation>
    </message>
</context>
<context>
    <name>PreviewWindow</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Preview of the stamped page</source>
        <translation>Vorschau der gestempelten Seite</translation>
    </message>
    <message>
        <source>Warnings about the stamped page</source>
        <translation>Warnungen zur gestempelten Seite</translation>
    </message>
    <message>
        <source>The preview cannot be made: %1</source>
        <translation>Die Vorschau kann nicht erstellt werden: %1</translation>
    </message>
    <message>
        <source>Add a PDF file to the list to see the stamp on it.</source>
        <translation>Fügen Sie der Liste eine PDF-Datei hinzu, um den Stempel darauf zu sehen.</translation>
    </message>
    <message>
        <source>%1 cannot be read: file not found.</source>
        <translation>%1 kann nicht gelesen werden: Datei nicht gefunden.</translation>
    </message>
    <message>
        <source>The stamp settings cannot be read: %1</source>
        <translation>Die Stempeleinstellungen können nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The pages &quot;%1&quot; choose no page of %2.</source>
        <translation>Die Seiten „%1“ wählen keine Seite von %2.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The stamped page cannot be drawn.</source>
        <translation>Die gestempelte Seite kann nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Warning: </source>
        <translation>Warnung: </translation>
    </message>
    <message>
        <source>Preview – %1, page %2</source>
        <translation>Vorschau – %1, Seite %2</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>No program to show folders is available on this system, so the folder could not be opened. It is:
%1</source>
        <translation>Auf diesem System ist kein Programm zum Anzeigen von Ordnern verfügbar, daher konnte der Ordner nicht geöffnet werden. Er lautet:
%1</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>&amp;Details…</source>
        <translation>&amp;Details…</translation>
    </message>
</context>
<context>
    <name>ResultName</name>
    <message>
        <source>the name pattern has a &quot;}&quot; without its &quot;{&quot;</source>
        <translation>das Namensmuster enthält ein „}“ ohne zugehöriges „{“</translation>
    </message>
    <message>
        <source>the name pattern has a &quot;{&quot; without its &quot;}&quot;</source>
        <translation>das Namensmuster enthält ein „{“ ohne zugehöriges „}“</translation>
    </message>
    <message>
        <source>the name pattern has the unknown field {%1}; the fields are %2</source>
        <translation>das Namensmuster enthält das unbekannte Feld {%1}; die Felder sind %2</translation>
    </message>
    <message>
        <source>the name pattern is empty; the default is %1</source>
        <translation>das Namensmuster ist leer; die Vorgabe ist %1</translation>
    </message>
    <message>
        <source>the name pattern holds a path separator (&quot;%1&quot;): a result&apos;s name cannot lead into another folder</source>
        <translation>das Namensmuster enthält ein Pfadtrennzeichen („%1“): der Name eines Ergebnisses kann nicht in einen anderen Ordner führen</translation>
    </message>
    <message>
        <source>the name pattern holds a control character</source>
        <translation>das Namensmuster enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>the name pattern holds &quot;..&quot;</source>
        <translation>das Namensmuster enthält „..“</translation>
    </message>
    <message>
        <source>the name pattern gives it an empty name</source>
        <translation>das Namensmuster ergibt einen leeren Namen</translation>
    </message>
    <message>
        <source>the name pattern gives it no name of its own (&quot;%1&quot;)</source>
        <translation>das Namensmuster ergibt keinen eigenen Namen („%1“)</translation>
    </message>
</context>
<context>
    <name>RunAndWait</name>
    <message>
        <source>Please wait.. %1</source>
        <translation>Bitte warten.. %1</translation>
    </message>
</context>
<context>
    <name>RunChecks</name>
    <message>
        <source>Type the time to stamp as HH:MM:SS or HH:MM, in 24-hour form (14:30:00) or with AM or PM (2:30 PM).</source>
        <translation>Geben Sie die zu stempelnde Uhrzeit als HH:MM:SS oder HH:MM ein, im 24-Stunden-Format (14:30:00) oder mit AM oder PM (2:30 PM).</translation>
    </message>
    <message>
        <source>Please enter a font size.</source>
        <translation>Bitte geben Sie eine Schriftgröße ein.</translation>
    </message>
    <message>
        <source>The font size &quot;%1&quot; is not %2.</source>
        <translation>Die Schriftgröße „%1“ ist nicht %2.</translation>
    </message>
    <message>
        <source>Choose what to stamp.</source>
        <translation>Wählen Sie, was gestempelt werden soll.</translation>
    </message>
    <message>
        <source>The custom text is empty: there is nothing to stamp. Type the text to stamp.</source>
        <translation>Der eigene Text ist leer: Es gibt nichts zu stempeln. Geben Sie den zu stempelnden Text ein.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>Der Ordner existiert nicht. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>the name pattern uses {bates-first} or {bates-last}, but the stamp shows no Bates number (%Bates)</source>
        <translation>das Namensmuster verwendet {bates-first} oder {bates-last}, aber der Stempel zeigt keine Bates-Nummer (%Bates)</translation>
    </message>
    <message>
        <source>The result name cannot be made: %1.</source>
        <translation>Der Ergebnisname kann nicht gebildet werden: %1.</translation>
    </message>
    <message>
        <source>Choose the picture to stamp.</source>
        <translation>Wählen Sie das Bild, das gestempelt werden soll.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; does not exist.</source>
        <translation>Das Bild „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; is not a file.</source>
        <translation>Das Bild „%1“ ist keine Datei.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; cannot be read: %2.</source>
        <translation>Das Bild „%1“ kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; is not a PNG, JPEG, SVG or PDF file.</source>
        <translation>Das Bild „%1“ ist keine PNG-, JPEG-, SVG- oder PDF-Datei.</translation>
    </message>
</context>
<context>
    <name>RunDetailsDialog</name>
    <message>
        <source>Details of the Run</source>
        <translation>Details des Laufs</translation>
    </message>
    <message>
        <source>What became of each file</source>
        <translation>Was aus jeder Datei wurde</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ausgang</translation>
    </message>
    <message>
        <source>Result or reason</source>
        <translation>Ergebnis oder Grund</translation>
    </message>
    <message>
        <source>&amp;Open Folder</source>
        <translation>Ordner ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Open the selected file&apos;s folder</source>
        <translation>Den Ordner der gewählten Datei öffnen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Stamped</source>
        <translation>Gestempelt</translation>
    </message>
    <message>
        <source>Stamped, with warnings</source>
        <translation>Gestempelt, mit Warnungen</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Not reached</source>
        <translation>Nicht erreicht</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>; warning: </source>
        <translation>; Warnung: </translation>
    </message>
    <message>
        <source> (Bates %1)</source>
        <translation> (Bates %1)</translation>
    </message>
    <message>
        <source>Needs a password</source>
        <translation>Braucht ein Passwort</translation>
    </message>
</context>
<context>
    <name>RunPlan</name>
    <message>
        <source>the list entry is empty</source>
        <translation>der Listeneintrag ist leer</translation>
    </message>
    <message>
        <source>file not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>keine Datei</translation>
    </message>
    <message>
        <source>no output path can be made</source>
        <translation>es lässt sich kein Ausgabepfad bilden</translation>
    </message>
    <message>
        <source>the folder for its result cannot be made: %1</source>
        <translation>der Ordner für ihr Ergebnis kann nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>an earlier file of this run has the same result name</source>
        <translation>eine frühere Datei dieses Laufs hat denselben Ergebnisnamen</translation>
    </message>
    <message>
        <source>a file of that name is among the files to stamp</source>
        <translation>eine Datei dieses Namens ist unter den zu stempelnden Dateien</translation>
    </message>
    <message>
        <source>another run is writing a result of that name</source>
        <translation>ein anderer Lauf schreibt ein Ergebnis dieses Namens</translation>
    </message>
    <message>
        <source>a result already exists: </source>
        <translation>ein Ergebnis existiert schon: </translation>
    </message>
</context>
<context>
    <name>RunSummary</name>
    <message>
        <source>an empty entry</source>
        <translation>ein leerer Eintrag</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 Datei</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>1 file was</source>
        <translation>1 Datei wurde</translation>
    </message>
    <message>
        <source>%1 files were</source>
        <translation>%1 Dateien wurden</translation>
    </message>
    <message>
        <source>
and %1 more</source>
        <translation>
und %1 weitere</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> und %1 weitere</translation>
    </message>
    <message>
        <source>
%1 files: %2 (%3)</source>
        <translation>
%1 Dateien: %2 (%3)</translation>
    </message>
    <message>
        <source> (and %1 more)</source>
        <translation> (und %1 weitere)</translation>
    </message>
    <message>
        <source>the name was shortened to fit the file system</source>
        <translation>der Name wurde für das Dateisystem gekürzt</translation>
    </message>
    <message>
        <source>; the name was shortened to fit the file system</source>
        <translation>; der Name wurde für das Dateisystem gekürzt</translation>
    </message>
    <message>
        <source>%1 (%2): saved as %3, as %4</source>
        <translation>%1 (%2): gespeichert als %3, da %4</translation>
    </message>
    <message>
        <source>%1 of %2 stamped</source>
        <translation>%1 von %2 gestempelt</translation>
    </message>
    <message>
        <source>, with warnings</source>
        <translation>, mit Warnungen</translation>
    </message>
    <message>
        <source>, %1 of them with warnings</source>
        <translation>, davon %1 mit Warnungen</translation>
    </message>
    <message>
        <source>; %1 skipped</source>
        <translation>; %1 übersprungen</translation>
    </message>
    <message>
        <source>; %1 could not be stamped</source>
        <translation>; %1 konnten nicht gestempelt werden</translation>
    </message>
    <message>
        <source>; %1 not reached</source>
        <translation>; %1 nicht erreicht</translation>
    </message>
    <message>
        <source>Stopped after %1 of %2.</source>
        <translation>Angehalten nach %1 von %2.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>
%1 of %2 could not be stamped:</source>
        <translation>
%1 von %2 konnten nicht gestempelt werden:</translation>
    </message>
    <message>
        <source>
%1 stamped with warnings:</source>
        <translation>
%1 mit Warnungen gestempelt:</translation>
    </message>
    <message>
        <source>
%1 skipped:</source>
        <translation>
%1 übersprungen:</translation>
    </message>
    <message>
        <source>
%1 not stamped, as the run was stopped:</source>
        <translation>
%1 nicht gestempelt, da der Lauf angehalten wurde:</translation>
    </message>
    <message>
        <source>
%1 saved under another name:</source>
        <translation>
%1 unter anderem Namen gespeichert:</translation>
    </message>
    <message>
        <source>
Bates numbers:</source>
        <translation>
Bates-Nummern:</translation>
    </message>
    <message>
        <source>; %1 not opened without the right password</source>
        <translation>; %1 ohne das richtige Passwort nicht geöffnet</translation>
    </message>
    <message>
        <source>
%1 protected by a password:</source>
        <translation>
%1 durch ein Passwort geschützt:</translation>
    </message>
    <message>
        <source>%1 of %2 unstamped</source>
        <translation>%1 von %2 entstempelt</translation>
    </message>
    <message>
        <source>; %1 could not be unstamped</source>
        <translation>; %1 konnten nicht entstempelt werden</translation>
    </message>
    <message>
        <source>
%1 of %2 could not be unstamped:</source>
        <translation>
%1 von %2 konnten nicht entstempelt werden:</translation>
    </message>
    <message>
        <source>
%1 unstamped with warnings:</source>
        <translation>
%1 mit Warnungen entstempelt:</translation>
    </message>
    <message>
        <source>
%1 not unstamped, as the run was stopped:</source>
        <translation>
%1 nicht entstempelt, da der Lauf angehalten wurde:</translation>
    </message>
</context>
<context>
    <name>SampleFiles</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Soll dieses Programm den Ordner öffnen, in dem die Beispieldateien liegen (damit Sie sie ansehen können, bevor Sie mit ihnen arbeiten)?</translation>
    </message>
</context>
<context>
    <name>SettingsKeys</name>
    <message>
        <source>The stored value &quot;%1&quot; of the setting &quot;%2&quot; is not %3.</source>
        <translation>Der gespeicherte Wert „%1“ der Einstellung „%2“ ist nicht %3.</translation>
    </message>
    <message>
        <source>a whole number</source>
        <translation>eine ganze Zahl</translation>
    </message>
    <message>
        <source>a number in range</source>
        <translation>eine Zahl im zulässigen Bereich</translation>
    </message>
    <message>
        <source>Setting %1 is missing from the key table.</source>
        <translation>Die Einstellung %1 fehlt in der Schlüsseltabelle.</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; is not stored in this form.</source>
        <translation>Die Einstellung „%1“ wird nicht in dieser Form gespeichert.</translation>
    </message>
    <message>
        <source>a number</source>
        <translation>eine Zahl</translation>
    </message>
    <message>
        <source>True or False</source>
        <translation>True oder False</translation>
    </message>
</context>
<context>
    <name>Skin</name>
    <message>
        <source>The skin file &quot;%1&quot; could not be read: %2</source>
        <translation>Die Design-Datei „%1“ konnte nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>SmallButtons</name>
    <message>
        <source>Type the time as HH:MM:SS or HH:MM in 24-hour form (14:30:00), or with AM or PM (2:30 PM). The time is stamped as you type it.</source>
        <translation>Geben Sie die Uhrzeit als HH:MM:SS oder HH:MM im 24-Stunden-Format (14:30:00) ein, oder mit AM oder PM (2:30 PM). Die Uhrzeit wird so gestempelt, wie Sie sie eingeben.</translation>
    </message>
    <message>
        <source>Questions? Please contact Team Brevanta at </source>
        <translation>Fragen? Bitte wenden Sie sich an Team Brevanta unter </translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte einen Ordner wählen:</translation>
    </message>
</context>
<context>
    <name>StampChoices</name>
    <message>
        <source>Top</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Top Left</source>
        <translation>Oben links</translation>
    </message>
    <message>
        <source>Top Right</source>
        <translation>Oben rechts</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Bottom Left</source>
        <translation>Unten links</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Bottom Right</source>
        <translation>Unten rechts</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Diagonal</source>
        <translation>Diagonal</translation>
    </message>
    <message>
        <source>Reverse-Diagonal</source>
        <translation>Gegendiagonal</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Date Created</source>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>Änderungsdatum</translation>
    </message>
    <message>
        <source>Date Accessed</source>
        <translation>Zugriffsdatum</translation>
    </message>
    <message>
        <source>Timestamp And Datestamp</source>
        <translation>Uhrzeit und Datum</translation>
    </message>
    <message>
        <source>Datestamp And Timestamp</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Timestamp</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Datestamp</source>
        <translation>Datum</translation>
    </message>
</context>
<context>
    <name>StampEntryDialog</name>
    <message>
        <source>Stamp</source>
        <translation>Stempel</translation>
    </message>
    <message>
        <source>Kind of stamp</source>
        <translation>Art des Stempels</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>&amp;Kind:</source>
        <translation>&amp;Art:</translation>
    </message>
    <message>
        <source>Text to stamp</source>
        <translation>Zu stempelnder Text</translation>
    </message>
    <message>
        <source>%Page is the page&apos;s number, %EndPage the number of pages, %Bates a Bates number; \n starts a new line.</source>
        <translation>%Page ist die Nummer der Seite, %EndPage die Zahl der Seiten, %Bates eine Bates-Nummer; 
 beginnt eine neue Zeile.</translation>
    </message>
    <message>
        <source>&amp;Text:</source>
        <translation>&amp;Text:</translation>
    </message>
    <message>
        <source>Picture file</source>
        <translation>Bilddatei</translation>
    </message>
    <message>
        <source>Choose the picture file</source>
        <translation>Die Bilddatei wählen</translation>
    </message>
    <message>
        <source>&amp;Picture:</source>
        <translation>&amp;Bild:</translation>
    </message>
    <message>
        <source>How the picture is sized</source>
        <translation>Wie groß das Bild wird</translation>
    </message>
    <message>
        <source>Its own size</source>
        <translation>Eigene Größe</translation>
    </message>
    <message>
        <source>Scaled by</source>
        <translation>Skaliert um</translation>
    </message>
    <message>
        <source>Width in points</source>
        <translation>Breite in Punkt</translation>
    </message>
    <message>
        <source>Height in points</source>
        <translation>Höhe in Punkt</translation>
    </message>
    <message>
        <source>Scale, width or height</source>
        <translation>Faktor, Breite oder Höhe</translation>
    </message>
    <message>
        <source>Picture s&amp;ize:</source>
        <translation>Bildgr&amp;öße:</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>P&amp;osition:</source>
        <translation>&amp;Position:</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>&amp;Schrift:</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>Font si&amp;ze:</source>
        <translation>Schrift&amp;größe:</translation>
    </message>
    <message>
        <source>Colour of the text</source>
        <translation>Farbe des Textes</translation>
    </message>
    <message>
        <source>&amp;Colour:</source>
        <translation>&amp;Farbe:</translation>
    </message>
    <message>
        <source>Pages to stamp</source>
        <translation>Zu stempelnde Seiten</translation>
    </message>
    <message>
        <source>all, first, last, odd, even, or page numbers and ranges such as 1,3-5,8-</source>
        <translation>all, first, last, odd, even oder Seitenzahlen und Bereiche wie 1,3-5,8-</translation>
    </message>
    <message>
        <source>Pa&amp;ges:</source>
        <translation>S&amp;eiten:</translation>
    </message>
    <message>
        <source>Opacity in percent</source>
        <translation>Deckkraft in Prozent</translation>
    </message>
    <message>
        <source>Opacit&amp;y:</source>
        <translation>&amp;Deckkraft:</translation>
    </message>
    <message>
        <source>The position&apos;s own</source>
        <translation>Die der Position</translation>
    </message>
    <message>
        <source>Use the position&apos;s own angle</source>
        <translation>Den Winkel der Position verwenden</translation>
    </message>
    <message>
        <source>Angle in degrees</source>
        <translation>Winkel in Grad</translation>
    </message>
    <message>
        <source>&amp;Angle:</source>
        <translation>&amp;Winkel:</translation>
    </message>
    <message>
        <source>&amp;Under the page&apos;s content</source>
        <translation>&amp;Unter dem Inhalt der Seite</translation>
    </message>
    <message>
        <source>Stamp under the page&apos;s content</source>
        <translation>Unter dem Inhalt der Seite stempeln</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Choose the Picture to Stamp</source>
        <translation>Bild zum Stempeln wählen</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.svg *.pdf);;All files (*)</source>
        <translation>Bilder (*.png *.jpg *.jpeg *.svg *.pdf);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The picture&apos;s size %1 is out of range.</source>
        <translation>Die Größe %1 des Bildes liegt außerhalb des Bereichs.</translation>
    </message>
    <message>
        <source>The text is empty: type the text to stamp.</source>
        <translation>Der Text ist leer: Geben Sie den zu stempelnden Text ein.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a list of pages.</source>
        <translation>„%1“ ist keine Liste von Seiten.</translation>
    </message>
</context>
<context>
    <name>StampJob</name>
    <message>
        <source>No files added.</source>
        <translation>Keine Dateien hinzugefügt.</translation>
    </message>
    <message>
        <source>the list entry cannot be read</source>
        <translation>der Listeneintrag kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the PDF tool could not be run</source>
        <translation>das PDF-Werkzeug konnte nicht ausgeführt werden</translation>
    </message>
    <message>
        <source>Processing: </source>
        <translation>Verarbeite: </translation>
    </message>
    <message>
        <source>not stamped: the run was stopped</source>
        <translation>nicht gestempelt: der Lauf wurde angehalten</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschrittsanzeige</translation>
    </message>
    <message>
        <source>the stamp text cannot be made</source>
        <translation>der Stempeltext kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>the PDF tool&apos;s arguments cannot be made</source>
        <translation>die Argumente für das PDF-Werkzeug können nicht erstellt werden</translation>
    </message>
    <message>
        <source>not stamped: the run was stopped while this file was stamped</source>
        <translation>nicht gestempelt: der Lauf wurde angehalten, während diese Datei gestempelt wurde</translation>
    </message>
    <message>
        <source>the source&apos;s modified time could not be given to the result: </source>
        <translation>die Änderungszeit der Quelle konnte nicht auf das Ergebnis übertragen werden: </translation>
    </message>
    <message>
        <source>the password cannot be handed to the PDF tool</source>
        <translation>das Passwort kann dem PDF-Werkzeug nicht übergeben werden</translation>
    </message>
    <message>
        <source>the Bates numbers its result&apos;s name shows are not known</source>
        <translation>die Bates-Nummern, die der Name des Ergebnisses zeigt, sind nicht bekannt</translation>
    </message>
    <message>
        <source>the result cannot be named %1: %2</source>
        <translation>das Ergebnis kann nicht %1 genannt werden: %2</translation>
    </message>
    <message>
        <source>no page matches</source>
        <translation>keine Seite passt zur Auswahl</translation>
    </message>
    <message>
        <source>The stamp list cannot be written: %1</source>
        <translation>Die Stempelliste kann nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>StampText</name>
    <message>
        <source>The file date choice %1 is not one of Date Created, Date Modified and Date Accessed.</source>
        <translation>Die Dateidatum-Wahl %1 ist keine von Erstellungsdatum, Änderungsdatum und Zugriffsdatum.</translation>
    </message>
    <message>
        <source>The file date layout &quot;%1&quot; is not one of %2.</source>
        <translation>Die Anordnung des Dateidatums „%1“ ist keine von %2.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>The file system does not give the file&apos;s creation time.</source>
        <translation>Das Dateisystem nennt die Erstellungszeit der Datei nicht.</translation>
    </message>
    <message>
        <source>The file system does not give the file&apos;s last-modified time.</source>
        <translation>Das Dateisystem nennt die letzte Änderungszeit der Datei nicht.</translation>
    </message>
    <message>
        <source>The file system does not give the file&apos;s last-access time.</source>
        <translation>Das Dateisystem nennt die letzte Zugriffszeit der Datei nicht.</translation>
    </message>
    <message>
        <source>No kind of stamp is chosen.</source>
        <translation>Es ist keine Stempelart gewählt.</translation>
    </message>
    <message>
        <source>No stamp date is set.</source>
        <translation>Es ist kein Stempeldatum gesetzt.</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>The stored value &quot;%1&quot; of the setting &quot;%2&quot; is not an entry of the list (0 to %3).</source>
        <translation>Der gespeicherte Wert „%1“ der Einstellung „%2“ ist kein Eintrag der Liste (0 bis %3).</translation>
    </message>
    <message>
        <source>The stored value &quot;%1&quot; of the setting &quot;%2&quot; is not an entry of the list.</source>
        <translation>Der gespeicherte Wert „%1“ der Einstellung „%2“ ist kein Eintrag der Liste.</translation>
    </message>
    <message>
        <source>The stored value &quot;%1&quot; of the setting &quot;%2&quot; is not 0 or 1.</source>
        <translation>Der gespeicherte Wert „%1“ der Einstellung „%2“ ist nicht 0 oder 1.</translation>
    </message>
</context>
<context>
    <name>ToolProtocol</name>
    <message>
        <source>the PDF tool could not be started (%1)</source>
        <translation>das PDF-Werkzeug konnte nicht gestartet werden (%1)</translation>
    </message>
    <message>
        <source>the PDF tool stopped unexpectedly</source>
        <translation>das PDF-Werkzeug hat unerwartet aufgehört</translation>
    </message>
    <message>
        <source>the PDF tool failed with exit code %1</source>
        <translation>das PDF-Werkzeug ist mit dem Exit-Code %1 gescheitert</translation>
    </message>
    <message>
        <source>the PDF tool wrote no output file</source>
        <translation>das PDF-Werkzeug hat keine Ausgabedatei geschrieben</translation>
    </message>
    <message>
        <source>wrong password: the password given does not open it</source>
        <translation>falsches Passwort: das angegebene Passwort öffnet die Datei nicht</translation>
    </message>
    <message>
        <source>needs a password: the file is protected</source>
        <translation>braucht ein Passwort: die Datei ist geschützt</translation>
    </message>
</context>
<context>
    <name>ToolProvisioning</name>
    <message>
        <source>the folder cannot be written (%1)</source>
        <translation>in den Ordner kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>the PDF tool cannot be written there (%1)</source>
        <translation>das PDF-Werkzeug kann dort nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>The PDF tool for %1-bit systems is missing from this program.</source>
        <translation>Das PDF-Werkzeug für %1-Bit-Systeme fehlt in diesem Programm.</translation>
    </message>
    <message>
        <source>the PDF tool cannot be started there (%1)</source>
        <translation>das PDF-Werkzeug kann dort nicht gestartet werden (%1)</translation>
    </message>
    <message>
        <source>The PDF tool cannot be put into a temporary folder.
</source>
        <translation>Das PDF-Werkzeug kann in keinen temporären Ordner gelegt werden.
</translation>
    </message>
</context>
</TS>
