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
    <message>
        <source>Please select folder:</source>
        <translation>Bitte einen Ordner wählen:</translation>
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
    <name>FileList</name>
    <message>
        <source> PDF File(s)</source>
        <translation> PDF-Datei(en)</translation>
    </message>
    <message>
        <source>Drag and drop files here. Delete removes the selected item, Ctrl+Z brings it back, Ctrl+Up and Ctrl+Down move it, a double-click previews it. Move | line to right and out of window to reveal full names.</source>
        <translation>Dateien hierher ziehen und ablegen. Entf entfernt den gewählten Eintrag, Strg+Z holt ihn zurück, Strg+Auf und Strg+Ab verschieben ihn, ein Doppelklick zeigt seine Vorschau. Die Linie | nach rechts aus dem Fenster ziehen, um die vollen Namen zu sehen.</translation>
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
</context>
<context>
    <name>SampleFiles</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Soll dieses Programm den Ordner öffnen, in dem die Beispieldateien liegen (damit Sie sie ansehen können, bevor Sie mit ihnen arbeiten)?</translation>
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
</context>
</TS>
