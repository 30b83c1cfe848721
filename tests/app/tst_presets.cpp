// Presets: kept in the settings file in a group of their own, written to and read from a
// preset file, and used by the batch under the options of its command line. The store is a
// real settings file in the test's own folder; the batch runs as its own process with it.

#include "RunFixtures.h"
#include "app/PresetFile.h"
#include "app/StoredSettings.h"
#include "core/settings/Presets.h"
#include "core/settings/SettingsStore.h"
#include "core/stamping/StampList.h"
#include "core/stamping/ToolArguments.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTest>

#include <memory>

using settings::Key;

namespace {

using KeyTexts = QList<QPair<Key, QString>>;

// The values of a preset: the defaults with `changes`.
presets::Values valuesWith(const KeyTexts& changes) {
    // A settings overlay over the defaults, with nothing of its own: the writes below land in it.
    // The check further down that the program's section is unchanged after presets are built this
    // way relies on these writes not reaching the settings file's own section.
    SettingsOverlay blank({}, SettingsOverlay::Beneath::Defaults);
    for (const auto& [key, text] : changes)
        settings::write(key, text);
    // Read while the overlay still lives, so the preset holds the defaults with just `changes`
    // applied, whatever the real store holds.
    return presets::currentValues();
}

// Everything a preset decides about a run, as one comparable text: the tool's stamp
// arguments and each choice beyond them.
QString runChoices(const presets::Values& values) {
    // While this overlay lives, the stamp settings below are read from `values` over the defaults
    // instead of from the store.
    SettingsOverlay preset(values, SettingsOverlay::Beneath::Defaults);
    const StampSettings s = StoredSettings().readStampSettings();
    // "IN" and "OUT" are fixed placeholders for the source and result paths, so two value sets
    // compare equal exactly when the tool would be given the same stamp arguments.
    QStringList parts = toolArguments(s.customText, s, "IN", "OUT");
    parts << s.stampList;
    // A missing stamp kind becomes -1, so "no kind" is told apart from every real kind, including
    // the one that casts to 0.
    parts << QString::number(s.stampKind ? static_cast<int>(*s.stampKind) : -1)
          << QString::number(s.fileDateSource) << s.fileDateLayout << QString::number(s.colorValue)
          << QString::number(s.edgeDistance) << QString::number(s.batesStart)
          << QString::number(s.batesDigits) << QString::number(static_cast<int>(s.outputMode))
          << s.outputFolder << QString::number(static_cast<int>(s.existingResult))
          << QString::number(s.keepFolderStructure) << QString::number(s.keepModifiedTime)
          << QString::number(s.jobs);
    // One text per value set lets QCOMPARE show both sides in full when a single choice differs.
    return parts.join(" | ");
}

} // namespace

// Each test starts from no settings file and fresh run folders. Tests that read or write presets
// therefore see only what they wrote themselves.
class TestPresets : public QObject {
    Q_OBJECT

private slots:
    // Removes the settings file before anything reads it, so a store left over from an earlier
    // test or run cannot leak into this one.
    void init();
    void cleanup();

    void presetFileRoundTrip_data();
    void presetFileRoundTrip();
    void presetFileRefusals_data();
    void presetFileRefusals();
    void handWrittenPresetFileReadsAsMeant();
    void picturePathsAreTakenFromThePresetFilesFolder();
    void presetsLiveInTheirOwnGroup();
    void presetNamesAreChecked_data();
    void presetNamesAreChecked();
    void commandLineOverridesThePreset_data();
    void commandLineOverridesThePreset();

private:
    // Held by pointer so init can make a new set of folders for every test and row, and cleanup
    // can drop it before the settings file goes.
    std::unique_ptr<RunFolders> m_folders;
};

void TestPresets::init() {
    QFile::remove(settingsLocation());
    m_folders = std::make_unique<RunFolders>();
    QVERIFY(m_folders->isValid());
}

void TestPresets::cleanup() {
    m_folders.reset();
    QFile::remove(settingsLocation());
}

void TestPresets::presetFileRoundTrip_data() {
    QTest::addColumn<KeyTexts>("changes");
    // With no changes the preset is the defaults, so the round trip must also hold when the file
    // states nothing beyond them.
    QTest::newRow("defaults") << KeyTexts{};
    // The custom text mixes single and double quotes, two blanks in a row, a backslash, shell
    // signs, a line break and non-Latin scripts. Each of these must survive being quoted in the
    // file and read back.
    QTest::newRow("text with quotes, blanks, line breaks and other scripts")
        << KeyTexts{{Key::StampDateChosen, "False"},
                    {Key::StampCustomTextChosen, "True"},
                    {Key::CustomText, "It's \"done\"  \\ $HOME `x`\nzweite Zeile 日本 %Page"}};
    QTest::newRow("date at a corner, far from the edge")
        << KeyTexts{{Key::PositionIndex, "6"}, {Key::EdgeDistance, "12.5"}};
    QTest::newRow("time in the centre, distance kept") << KeyTexts{{Key::StampDateChosen, "False"},
                                                                   {Key::StampTimeChosen, "True"},
                                                                   {Key::PositionIndex, "10"},
                                                                   {Key::EdgeDistance, "80"}};
    QTest::newRow("date and time")
        << KeyTexts{{Key::StampDateChosen, "False"}, {Key::StampDateTimeChosen, "True"}};
    QTest::newRow("file date with a layout") << KeyTexts{{Key::StampDateChosen, "False"},
                                                         {Key::StampFilePropertyChosen, "True"},
                                                         {Key::FileDateIndex, "2"},
                                                         {Key::FileDateLayout, "Datestamp"}};
    QTest::newRow("look: font, size, colour no tool text keeps exactly")
        << KeyTexts{{Key::FontIndex, "7"}, {Key::FontSize, "7.5"}, {Key::ColorValue, "1193046"}};
    QTest::newRow("more options") << KeyTexts{
        {Key::Pages, "1,3-5,8-"},  {Key::OpacityPercent, "35"},     {Key::Angle, "-30"},
        {Key::Underneath, "True"}, {Key::KeepModifiedTime, "True"}, {Key::ParallelJobs, "3"}};
    QTest::newRow("Bates numbers") << KeyTexts{{Key::StampDateChosen, "False"},
                                               {Key::StampCustomTextChosen, "True"},
                                               {Key::CustomText, "ACME%Bates"},
                                               {Key::BatesStart, "41"},
                                               {Key::BatesDigits, "6"}};
    QTest::newRow("results beside their sources")
        << KeyTexts{{Key::SaveMode, "2"},
                    {Key::SaveToFolderChosen, "False"},
                    {Key::SaveBesideOriginalChosen, "True"}};
    // The picture path holds a blank and a single quote, so writing it into a stamp line needs
    // quoting that still reads back as the same path.
    QTest::newRow("picture: second page of a PDF, scaled, path with blanks and a quote")
        << KeyTexts{{Key::StampImageChosen, "True"}, {Key::StampImage, "/srv/logo files/it's.pdf"},
                    {Key::StampImagePage, "2"},      {Key::StampImageSizing, "Scale"},
                    {Key::StampImageSize, "0.5"},    {Key::PositionIndex, "6"}};
    QTest::newRow("picture by its height, under the content")
        << KeyTexts{{Key::StampImageChosen, "True"},
                    {Key::StampImage, "/srv/logo.png"},
                    {Key::StampImageSizing, "Height"},
                    {Key::StampImageSize, "56.69"},
                    {Key::Underneath, "True"}};
    // Two further stamps, one per line, whose own quoted texts and paths must come back unchanged
    // as the stamp list.
    QTest::newRow("a stamp list after a date stamp") << KeyTexts{
        {Key::StampList, "-add-text 'Page %Page of %EndPage' -topright 20 -font Helvetica\n"
                         "-add-image '/srv/logo files/seal.png' -width 90 -bottomleft 36 -opacity "
                         "0.5"}};
    QTest::newRow("output folder with blanks and quotes, structure kept, skip existing")
        << KeyTexts{{Key::OutputFolder, "/srv/it's \"here\"/out dir"},
                    {Key::KeepFolderStructure, "True"},
                    {Key::ExistingResult, "Skip"}};
}

// A preset written to a file and read back decides every run choice as before.
void TestPresets::presetFileRoundTrip() {
    QFETCH(KeyTexts, changes);
    const presets::Values original = valuesWith(changes);
    const QString text = presetFileText("Round trip", original);
    // Every preset file the program writes begins with this version line.
    QVERIFY2(text.startsWith("velatrix-stamps 1\n"), qPrintable(text));
    const PresetFileRead read = readPresetText(text);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error + "\n" + text));
    // Compared through what a run would do, not value by value, so the test only fails on a
    // difference that changes a run.
    QCOMPARE(runChoices(read.values), runChoices(original));
    // Reading and writing again changes nothing.
    QCOMPARE(presetFileText("Round trip", read.values), text);
}

void TestPresets::presetFileRefusals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("quote left open") << "-add-text 'Paid"
                                     << "line 1: a quote is not closed";
    QTest::newRow("another version") << "# made elsewhere\nvelatrix-stamps 2\n-add-text x"
                                     << "line 2: \"velatrix-stamps 2\" is a version";
    QTest::newRow("a further stamp with an unknown option") << "-add-text a\n\n-add-text b -blink"
                                                            << "line 3: -blink is not";
    QTest::newRow("a further stamp with no stamp") << "-add-text a\n-topright 20"
                                                   << "line 2: the stamp line has no -add-text";
    QTest::newRow("unknown tool option") << "-add-text a -blink"
                                         << "line 1: -blink is not";
    QTest::newRow("unknown font") << "-add-text a -font Comic"
                                  << "-font \"Comic\"";
    QTest::newRow("colour out of range") << "-add-text a -color '2 0 0'"
                                         << "-color \"2 0 0\"";
    QTest::newRow("opacity out of range") << "-add-text a -opacity 0"
                                          << "-opacity \"0\"";
    QTest::newRow("value missing") << "-add-text a -font-size"
                                   << "-font-size needs a value";
    QTest::newRow("stamp without text") << "-top 20 -font Courier"
                                        << "has no -add-text";
    QTest::newRow("picture scaled to nothing") << "-add-image a.png -scale 0"
                                               << "-scale \"0\": expected";
    QTest::newRow("picture page zero") << "-add-image a.pdf -stamp-page 0"
                                       << "-stamp-page \"0\": expected";
    QTest::newRow("report option") << "-add-text a\n--json"
                                   << "--json is no stamp choice";
    QTest::newRow("a file named") << "--output-folder out extra.pdf"
                                  << "\"extra.pdf\" is no";
    QTest::newRow("batch option with a bad value") << "--existing merge"
                                                   << "--existing \"merge\": expected";
}

void TestPresets::presetFileRefusals() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    const PresetFileRead read = readPresetText(text);
    QVERIFY2(read.error.contains(error), qPrintable(read.error));
    // A refused file yields no values at all, never the part read before the error.
    QVERIFY(read.values.isEmpty());
}

// A file written by hand in the documented form: the batch's options override the stamp
// line's, and what the file leaves out is the default.
void TestPresets::handWrittenPresetFileReadsAsMeant() {
    // Written as a person might: quotes escaped inside a double-quoted text, blanks around the
    // batch option, a CRLF ending on the last line, a lowercase font name and lowercase option
    // values.
    const PresetFileRead read =
        readPresetText("velatrix-stamps 1\n"
                       "# Paid, in blue, top right\n"
                       "-add-text \"Paid \\\"in full\\\"\" -topright 20 -font courier-bold "
                       "-font-size 12 -color '0 0 1'\n"
                       "   --existing number   \n"
                       "--file-date modified --layout datestamp\r\n");
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    SettingsOverlay preset(read.values, SettingsOverlay::Beneath::Defaults);
    const StampSettings s = StoredSettings().readStampSettings();
    // The escaped quotes come back as plain quotes inside the text.
    QCOMPARE(s.customText, QString("Paid \"in full\""));
    QCOMPARE(s.positionName, QString("Top Right"));
    QCOMPARE(s.edgeDistance, 20.0);
    // The font is taken whatever its letter case and comes back in its standard spelling,
    // "courier-bold" as "Courier-Bold".
    QCOMPARE(s.fontName, QString("Courier-Bold"));
    // "-color '0 0 1'" reads as 0xFF0000, so the stored colour value puts the third of the three
    // components in its top byte.
    QCOMPARE(s.colorValue, 0xFF0000);
    QCOMPARE(s.existingResult, ExistingResult::Number);
    // `--file-date` alone makes the stamp a file property, though the stamp line gives a text.
    QVERIFY(s.stampKind == StampKind::FileProperty);
    QCOMPARE(s.fileDateSource, 1);
    QCOMPARE(s.fileDateLayout, QString("Datestamp"));
    // Opacity and pages are not in the file, so they keep their defaults: 100 percent and "all".
    QCOMPARE(s.opacityPercent, 100);
    QCOMPARE(s.pages, QString("all"));
}

// A preset file names its pictures relative to its own folder; the run draws its stamps from
// a private folder of its own, so the preset holds them as absolute paths.
void TestPresets::picturePathsAreTakenFromThePresetFilesFolder() {
    const QDir folder(m_folders->in());
    QVERIFY(folder.mkpath(QStringLiteral("presets/art")));
    const QString presetPath = folder.filePath(QStringLiteral("presets/logo.preset"));
    QFile file(presetPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Four stamps: a picture in a sub-folder, one a level up whose name has a blank, one with an
    // absolute path, and a text that only looks like a path.
    file.write("velatrix-stamps 1\n"
               "-add-image art/logo.png -scale 0.5 -bottomleft 36\n"
               "-add-image '../seal mark.svg' -topright 20\n"
               "-add-image /srv/absolute.png -top\n"
               "-add-text 'art/not-a-path.png' -bottom\n");
    file.close();

    const PresetFileRead read = readPresetFile(presetPath);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    SettingsOverlay preset(read.values, SettingsOverlay::Beneath::Defaults);
    const StampSettings s = StoredSettings().readStampSettings();
    // The first picture becomes the main image, "art/logo.png" turned into the absolute path below
    // the preset file's own "presets" folder.
    QCOMPARE(s.imageFile, folder.filePath(QStringLiteral("presets/art/logo.png")));
    // The other three stamp lines make up the stamp list, in file order.
    QCOMPARE(s.stampList.size(), 3);
    QCOMPARE(picturesOfStampLine(s.stampList[0]),
             QStringList{folder.filePath(QStringLiteral("seal mark.svg"))});
    QCOMPARE(picturesOfStampLine(s.stampList[1]), QStringList{QStringLiteral("/srv/absolute.png")});
    // A text stamp is kept word for word: its text is never taken as a path.
    QCOMPARE(s.stampList[2], QStringLiteral("-add-text 'art/not-a-path.png' -bottom"));
}

// Saving, renaming and deleting presets touch their own group only: the program's section
// keeps every key and value it had.
void TestPresets::presetsLiveInTheirOwnGroup() {
    settings::write(Key::CustomText, "Stored text");
    settings::write(Key::FontSize, "18");
    // Reads the program's own "Velatrix" group straight from the settings file, past the presets
    // API, so a stray write there would show up.
    const auto section = [] {
        QSettings ini(settingsLocation(), QSettings::IniFormat);
        ini.beginGroup("Velatrix");
        QMap<QString, QString> values;
        for (const QString& key : ini.childKeys())
            values.insert(key, ini.value(key).toString());
        return values;
    };
    const QMap<QString, QString> before = section();

    const presets::Values paid = valuesWith({{Key::CustomText, "Paid"}, {Key::FontSize, "12"}});
    const presets::Values draft = valuesWith({{Key::CustomText, "Draft / 50% \\ [x]"}});
    presets::savePreset("Paid", paid);
    // A name with slashes, a percent-escape look-alike and a backslash must still be stored and
    // listed as the same one name.
    presets::savePreset("a/b %2F c\\d", draft);
    presets::savePreset("Übersicht", draft);
    // The expected list puts "a/b ..." before "Paid", so names are not listed in plain code-point
    // order.
    QCOMPARE(presets::presetNames(), (QStringList{"a/b %2F c\\d", "Paid", "Übersicht"}));
    QCOMPARE(presets::presetValues("Paid"), std::optional<presets::Values>(paid));
    QCOMPARE(presets::presetValues("a/b %2F c\\d"), std::optional<presets::Values>(draft));
    QVERIFY(!presets::presetValues("paid")); // names keep their letter case
    QCOMPARE(section(), before);

    presets::setLastUsedPreset("Paid");
    QString error;
    // Renaming onto a name that is taken fails and reports it, leaving both presets as they were.
    QVERIFY(!presets::renamePreset("Paid", "Übersicht", &error));
    QVERIFY2(error.contains("exists already"), qPrintable(error));
    // Renaming a preset that does not exist fails too.
    QVERIFY(!presets::renamePreset("Gone", "New", &error));
    QVERIFY(presets::renamePreset("Paid", "Paid in full", &error));
    QCOMPARE(presets::lastUsedPreset(), QString("Paid in full"));
    QCOMPARE(presets::presetValues("Paid in full"), std::optional<presets::Values>(paid));
    QVERIFY(!presets::presetValues("Paid"));

    presets::deletePreset("Paid in full");
    QCOMPARE(presets::presetNames(), (QStringList{"a/b %2F c\\d", "Übersicht"}));
    // Deleting the last-used preset clears the mark to an empty name.
    QCOMPARE(presets::lastUsedPreset(), QString());

    // Choosing a preset writes its texts into the program's keys.
    presets::applyValues(draft);
    QCOMPARE(settings::read(Key::CustomText), QString("Draft / 50% \\ [x]"));
    // "draft" was built from the defaults with only its text changed, so applying it writes the
    // default size 36 over the stored 18: every key of the preset is written, not only the changed
    // ones.
    QCOMPARE(settings::read(Key::FontSize), QString("36"));
}

void TestPresets::presetNamesAreChecked_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem"); // empty: usable
    QTest::newRow("plain") << "Paid"
                           << "";
    QTest::newRow("separators and signs") << "in/out \\ 100% [x] = y"
                                          << "";
    QTest::newRow("empty") << ""
                           << "needs a name";
    QTest::newRow("blanks only") << "   "
                                 << "needs a name";
    QTest::newRow("blank at the end") << "Paid "
                                      << "begin or end with a blank";
    QTest::newRow("line break") << "Paid\nlater"
                                << "control characters";
    // 101 characters, one above the limit the message names.
    QTest::newRow("too long") << QString(101, 'x') << "at most 100";
}

void TestPresets::presetNamesAreChecked() {
    QFETCH(QString, name);
    QFETCH(QString, problem);
    const QString found = presets::nameProblem(name);
    // An empty problem column means the name must be accepted with no message at all.
    QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.contains(problem), qPrintable(found));
}

void TestPresets::commandLineOverridesThePreset_data() {
    // Besides these two words, "OUT" at the start of an argument is replaced by the output folder
    // path.
    QTest::addColumn<QStringList>("arguments"); // OUT, FILE: the folders and the preset file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("made");     // below the output folder
    QTest::addColumn<QString>("shows");    // the result's text holds this
    QTest::addColumn<QString>("errorHas"); // for a refusal
    // Each successful row makes "a_Stamped.pdf" from "a.pdf"; where it lands and what text it
    // shows tell which source of settings won.
    QTest::newRow("stored preset alone") << QStringList{"--preset", "Paid"} << 0 << "a_Stamped.pdf"
                                         << "PresetText"
                                         << "";
    QTest::newRow("the text given overrides")
        << QStringList{"--preset", "Paid", "--text", "GivenText"} << 0 << "a_Stamped.pdf"
        << "GivenText"
        << "";
    QTest::newRow("a date given overrides the kind")
        << QStringList{"--preset", "Paid", "--date", "2024-02-29"} << 0 << "a_Stamped.pdf"
        << "2024"
        << "";
    QTest::newRow("the output folder given overrides")
        << QStringList{"--preset", "Paid", "--output-folder", "OUT/other"} << 0
        << "other/a_Stamped.pdf"
        << "PresetText"
        << "";
    QTest::newRow("preset file") << QStringList{"--preset-file", "FILE"} << 0 << "a_Stamped.pdf"
                                 << "FileText"
                                 << "";
    QTest::newRow("preset file over the stored preset")
        << QStringList{"--preset", "Paid", "--preset-file", "FILE"} << 0 << "a_Stamped.pdf"
        << "FileText"
        << "";
    // The stored preset is still read under `--no-settings`.
    QTest::newRow("no settings but the preset")
        << QStringList{"--no-settings", "--preset", "Paid"} << 0 << "a_Stamped.pdf"
        << "PresetText"
        << "";
    // Exit code 2 with no result, and the message lists the stored preset names.
    QTest::newRow("unknown preset") << QStringList{"--preset", "Unpaid"} << 2 << ""
                                    << ""
                                    << "there is no preset \"Unpaid\" (stored: Paid)";
    QTest::newRow("unreadable preset file")
        << QStringList{"--preset-file", "OUT/none.preset"} << 2 << ""
        << ""
        << "none.preset: the preset file cannot be read";
}

// The batch as its own process, with the store holding a preset and other settings.
void TestPresets::commandLineOverridesThePreset() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, made);
    QFETCH(QString, shows);
    QFETCH(QString, errorHas);
    const QString out = m_folders->out();
    QVERIFY(QDir().mkpath(QDir(out).filePath("other")));
    const QString source = QDir(m_folders->in()).filePath("a.pdf");
    QVERIFY(QFile::copy(corpus("minimal-document.pdf"), source));
    // The store's own choices differ from the preset's in every way the rows look at.
    settings::write(Key::CustomText, "StoredText");
    settings::write(Key::OutputFolder, m_folders->temp());
    presets::savePreset("Paid", valuesWith({{Key::StampDateChosen, "False"},
                                            {Key::StampCustomTextChosen, "True"},
                                            {Key::CustomText, "PresetText"},
                                            {Key::OutputFolder, out}}));
    const QString file = QDir(m_folders->root()).filePath("file.preset");
    // The file's stamp and output folder are set by this file alone, so "FileText" in a result
    // shows the file was used.
    QVERIFY(writeFile(
        file,
        QStringLiteral("-add-text FileText -bottom 30\n--output-folder '%1'\n").arg(out).toUtf8()));
    QStringList args{"--stamp"};
    for (QString a : arguments)
        args.append(a == "FILE" ? file : a.startsWith("OUT") ? out + a.mid(3) : a);
    args.append(source);

    QProcess batch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Leaving out a forced platform plugin, so the batch chooses its own.
    env.remove("QT_QPA_PLATFORM");
    batch.setProcessEnvironment(env); // the same settings folder as this test's store
    batch.start(VELATRIX_PROGRAM, args);
    // Up to two minutes for the batch to stamp and exit.
    QVERIFY(batch.waitForFinished(120000));
    const QString err = QString::fromUtf8(batch.readAllStandardError());
    QVERIFY2(batch.exitCode() == exitCode, qPrintable(err));
    QVERIFY2(err.contains(errorHas), qPrintable(err));
    if (made.isEmpty()) {
        // A refused run leaves only the "other" folder made above: no result and no partial file.
        QCOMPARE(entriesOf(out), QStringList{"other"});
    } else {
        QVERIFY2(pdfText(QDir(out).filePath(made)).contains(shows), qPrintable(made));
        QCOMPARE(entriesOf(m_folders->temp()).filter(".pdf"), QStringList{});
    }
    // A batch reads presets and never changes the store.
    QCOMPARE(settings::read(Key::CustomText), QString("StoredText"));
    // The batch saved no preset and removed none: "Paid" is still the only one.
    QCOMPARE(presets::presetNames(), QStringList{"Paid"});
}

QTEST_GUILESS_MAIN(TestPresets)
#include "tst_presets.moc"
