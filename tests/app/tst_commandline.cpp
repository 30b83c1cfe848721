// `velatrix` run from a script: each case is a command line and what it must give (exit code,
// the files made, what it prints). The program runs as its own process with no display at all
// and with its settings file in a temporary folder, so a case also shows what a batch leaves
// in the store (nothing).

#include "FolderFixture.h"
#include "RunFixtures.h"

#include "core/settings/OptionTable.h"
#include "core/stamping/ResultClaims.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <memory>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

QString numberText(double value) {
    return QLocale::c().toString(value, 'g', 15);
}

// Where the left edge of the first word `word` lies on the first page, in points from the
// page's left edge; -1 when no such word is found.
double leftOfWord(const QString& path, const QString& word) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-q"), QStringLiteral("-bbox"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), path,
                   QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    const QRegularExpression box(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>%1</word>")
                                     .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = box.match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void optionsKeepToTheTableRanges_data();
    void optionsKeepToTheTableRanges();
    void helpNamesEveryTableOption();
    void edgeDistanceMovesTheStamp();
    void picturesAndStampFilesReachTheTool_data();
    void picturesAndStampFilesReachTheTool();
    void storedSettingsFillTheGapsAndStayUnchanged();
    void storedPictureAndListGiveWayToTheCommandLine_data();
    void storedPictureAndListGiveWayToTheCommandLine();
    void batesNumbersRunOnAcrossFiles();
    void foldersStandForTheirPdfFiles();
    void folderWalkTakesOddNamesAndNamesWhatItLeavesOut();
    void gnuParallelSpreadsTheBatch();
    void resultNamesInTheCorners_data();
    void resultNamesInTheCorners();
    void aNameAnotherRunHoldsIsNeverTaken_data();
    void aNameAnotherRunHoldsIsNeverTaken();
    void twoBatchesIntoOneFolder_data();
    void twoBatchesIntoOneFolder();
    void signalsEndTheBatchCleanly_data();
    void signalsEndTheBatchCleanly();
    void aClosedOutputNeverEndsTheRun();
    void warningsReachTheReport();
    void malformedArgumentsAreRefused_data();
    void malformedArgumentsAreRefused();
    void theLastValueWins_data();
    void theLastValueWins();
    void negationsAndNoSettingsOverrideTheStore();
    void colorsAreExact();
    void fileLists_data();
    void fileLists();
    void jsonEventsFollowTheirSchema();
    void dryRunWritesNothing();
    void quietStrictAndVerbose();
    void sourceDateEpochGivesTheSameBytes();
    void manualPageAndCompletionsLoad();
    void resultNamePatterns_data();
    void resultNamePatterns();
    void protectedFiles_data();
    void protectedFiles();

private:
    // Runs the program with `arguments`, where "IN" and "OUT" at the start of an argument stand
    // for the input and output folders.
    Result run(const QStringList& arguments, const QStringList& extraEnvironment = {},
               const QByteArray& standardInput = {});
    // The program's environment for a run: no display, the settings in the test's folder.
    QProcessEnvironment environment() const;
    // The arguments with "IN" and "OUT" at the start of an argument made the folders' paths.
    QStringList expanded(const QStringList& arguments) const;
    QString input(const QString& corpusName, const QString& asName);
    void store(const QList<QPair<QString, QString>>& values);
    QString settingsFile() const;

    std::unique_ptr<RunFolders> m_folders;
    QString m_in, m_out, m_config;
};

void TestCommandLine::init() {
    m_folders = std::make_unique<RunFolders>();
    QVERIFY(m_folders->isValid());
    m_in = m_folders->in();
    m_out = m_folders->out();
    m_config = QDir(m_folders->root()).filePath("config");
    QVERIFY(QDir().mkpath(m_config));
    input("minimal-document.pdf", "a.pdf");
    input("pdflatex-4-pages.pdf", "four.pdf");
    QVERIFY(writeFile(QDir(m_in).filePath("broken.pdf"), "%PDF-1.4\nno body\n%%EOF\n"));
}

void TestCommandLine::cleanup() {
    m_folders.reset();
}

QString TestCommandLine::input(const QString& corpusName, const QString& asName) {
    const QString path = QDir(m_in).filePath(asName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::copy(corpus(corpusName), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

QString TestCommandLine::settingsFile() const {
    return QDir(m_config).filePath("Brevanta.ini");
}

void TestCommandLine::store(const QList<QPair<QString, QString>>& values) {
    QSettings ini(settingsFile(), QSettings::IniFormat);
    ini.beginGroup("Velatrix");
    for (const auto& [key, value] : values)
        ini.setValue(key, value);
    ini.endGroup();
    ini.sync();
    QCOMPARE(ini.status(), QSettings::NoError);
}

QStringList TestCommandLine::expanded(const QStringList& arguments) const {
    QStringList args;
    for (QString a : arguments) {
        if (a.startsWith("IN"))
            a = m_in + a.mid(2);
        else if (a.startsWith("OUT"))
            a = m_out + a.mid(3);
        args.append(a);
    }
    return args;
}

QProcessEnvironment TestCommandLine::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display of any kind.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert("XDG_CONFIG_HOME", m_config);
    return env;
}

Result TestCommandLine::run(const QStringList& arguments, const QStringList& extraEnvironment,
                            const QByteArray& standardInput) {
    const QStringList args = expanded(arguments);
    QProcessEnvironment env = environment();
    for (const QString& pair : extraEnvironment)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELATRIX_PROGRAM), args);
    process.write(standardInput);
    process.closeWriteChannel();
    Result result;
    if (!process.waitForFinished(300000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestCommandLine::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("made");    // the output folder afterwards
    QTest::addColumn<QString>("outHas");      // standard output holds this
    QTest::addColumn<QString>("errHas");      // the error channel holds this
    QTest::addColumn<QString>("stampedText"); // the first result shows this

    const QStringList none;
    QTest::newRow("help") << QStringList{"--help"} << 0 << none << "velatrix --stamp [OPTIONS]"
                          << ""
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << none
                             << "Velatrix " VELATRIX_VERSION << ""
                             << "";
    QTest::newRow("unknown option")
        << QStringList{"--stamp", "--bogus", "IN/a.pdf"} << 2 << none << ""
        << "unknown option --bogus"
        << "";
    QTest::newRow("no files") << QStringList{"--stamp", "--text", "x"} << 2 << none << ""
                              << "needs at least one file"
                              << "";
    QTest::newRow("value missing")
        << QStringList{"--stamp", "IN/a.pdf", "--text"} << 2 << none << ""
        << "--text needs a value"
        << "";
    QTest::newRow("stamp option without --stamp")
        << QStringList{"--text", "x", "IN/a.pdf"} << 2 << none << ""
        << "--text goes with --stamp"
        << "";
    QTest::newRow("two stamp kinds")
        << QStringList{"--stamp", "--text", "x", "--date", "--output-folder", "OUT", "IN/a.pdf"}
        << 2 << none << ""
        << "cannot go together"
        << "";
    QTest::newRow("bad size") << QStringList{"--stamp", "--text", "x", "--size", "big", "IN/a.pdf"}
                              << 2 << none << ""
                              << "--size \"big\""
                              << "";
    QTest::newRow("bad position") << QStringList{"--stamp",    "--text", "x",
                                                 "--position", "middle", "IN/a.pdf"}
                                  << 2 << none << ""
                                  << "reversediagonal"
                                  << "";
    QTest::newRow("bad time") << QStringList{"--stamp", "--time", "25:00:00", "IN/a.pdf"} << 2
                              << none << ""
                              << "--time \"25:00:00\""
                              << "";
    QTest::newRow("bad existing") << QStringList{"--stamp",    "--text", "x",
                                                 "--existing", "merge",  "IN/a.pdf"}
                                  << 2 << none << ""
                                  << "replace, skip or number"
                                  << "";
    QTest::newRow("missing output folder")
        << QStringList{"--stamp", "--text", "x", "--output-folder", "OUT/nothere", "IN/a.pdf"} << 2
        << none << ""
        << "output folder does not exist"
        << "";
    QTest::newRow("an empty text")
        << QStringList{"--stamp", "--text", "", "--output-folder", "OUT", "IN/a.pdf"} << 2 << none
        << ""
        << "nothing to stamp (--text)"
        << "";
    QTest::newRow("a text of blanks and line breaks")
        << QStringList{"--stamp", "--text", " \\n \n\u00AD", "--output-folder", "OUT", "IN/a.pdf"}
        << 2 << none << ""
        << "nothing to stamp (--text)"
        << "";
    QTest::newRow("the window's first choices (empty store)")
        << QStringList{"--stamp", "--output-folder", "OUT", "IN/a.pdf"} << 0
        << QStringList{"a_Stamped.pdf"} << "Done."
        << ""
        << "";

    QTest::newRow("text") << QStringList{"--stamp",         "--text", "Hello batch",
                                         "--output-folder", "OUT",    "IN/a.pdf"}
                          << 0 << QStringList{"a_Stamped.pdf"} << "Done."
                          << ""
                          << "Hello batch";
    QTest::newRow("how options") << QStringList{"--stamp",    "--text=Styled",
                                                "--position", "bottomright",
                                                "--font",     "courier-bold",
                                                "--size",     "20",
                                                "--color",    "00FF00",
                                                "--opacity",  "50",
                                                "--angle",    "15",
                                                "--under",    "--pages",
                                                "first",      "--jobs",
                                                "2",          "--output-folder",
                                                "OUT",        "IN/four.pdf",
                                                "IN/a.pdf"}
                                 << 0 << QStringList{"a_Stamped.pdf", "four_Stamped.pdf"} << "Done."
                                 << ""
                                 << "";
    QTest::newRow("date and time")
        << QStringList{"--stamp",  "--date",          "2024-02-29", "--time",
                       "13:14:15", "--output-folder", "OUT",        "IN/a.pdf"}
        << 0 << QStringList{"a_Stamped.pdf"} << "Done."
        << ""
        << "13:14:15";
    QTest::newRow("file date") << QStringList{"--stamp",  "--file-date", "modified",
                                              "--layout", "datestamp",   "--output-folder",
                                              "OUT",      "IN/a.pdf"}
                               << 0 << QStringList{"a_Stamped.pdf"} << "Done."
                               << ""
                               << "";
    QTest::newRow("a broken file")
        << QStringList{"--stamp",  "--text",        "Hi",         "--output-folder", "OUT",
                       "IN/a.pdf", "IN/broken.pdf", "IN/gone.pdf"}
        << 1 << QStringList{"a_Stamped.pdf"} << "failed: IN/broken.pdf: "
        << "failed IN/broken.pdf: "
        << "Hi";
    QTest::newRow("beside the source")
        << QStringList{"--stamp", "--text", "Beside", "--beside-source", "IN/a.pdf"} << 0 << none
        << "Done."
        << "stamped IN/a.pdf -> IN/a_Stamped.pdf"
        << "";
    QTest::newRow("options end at --")
        << QStringList{"--stamp", "--text", "x", "--output-folder", "OUT", "--", "--odd name.pdf"}
        << 1 << none << "--odd name.pdf: file not found"
        << ""
        << "";
    QTest::newRow("a switch given a value")
        << QStringList{"--stamp", "--text", "x", "--keep-structure=yes", "IN/a.pdf"} << 2 << none
        << ""
        << "--keep-structure takes no value"
        << "";
    QTest::newRow("keep the folder structure")
        << QStringList{"--stamp",         "--text", "Kept",    "--keep-structure",
                       "--output-folder", "OUT",    "IN/a.pdf"}
        << 0 << QStringList{"a_Stamped.pdf"} << "Done."
        << ""
        << "Kept";
    QTest::newRow("unstamp a file without a stamp")
        << QStringList{"--unstamp", "--output-folder", "OUT", "IN/a.pdf"} << 0 << none
        << "skipped: IN/a.pdf: has no stamp made by this program to remove"
        << ""
        << "";
    QTest::newRow("a decimal comma in the font size")
        << QStringList{"--stamp", "--text",          "Comma", "--size",
                       "7,5",     "--output-folder", "OUT",   "IN/a.pdf"}
        << 0 << QStringList{"a_Stamped.pdf"} << "Done."
        << ""
        << "Comma";
}

// Every option of the option table that takes a number: the batch refuses a value just
// outside the table's range with the table's message, and takes both ends of the range (the
// run goes on to stamp with them).
void TestCommandLine::optionsKeepToTheTableRanges_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal"); // empty: taken

    for (const settings::OptionInfo& row : settings::optionTable()) {
        if (!settings::hasRange(row.option))
            continue;
        const bool whole = row.form == settings::ValueForm::WholeNumber;
        const double step = whole ? 1 : 0.001;
        const QString name = row.commandLineName;
        const auto refusal = [&](const QString& value) {
            return QStringLiteral("%1 \"%2\": expected %3")
                .arg(name, value, settings::expectedText(row.option));
        };
        const QString below = numberText(row.low - step);
        const QString above = numberText(row.high + step);
        QTest::addRow("%s below", qPrintable(name)) << name << below << refusal(below);
        QTest::addRow("%s above", qPrintable(name)) << name << above << refusal(above);
        QTest::addRow("%s lowest", qPrintable(name)) << name << numberText(row.low) << "";
        QTest::addRow("%s highest", qPrintable(name)) << name << numberText(row.high) << "";
        if (whole) {
            const QString fraction = numberText(row.low + 0.5);
            QTest::addRow("%s fraction", qPrintable(name)) << name << fraction << refusal(fraction);
        }
    }
    QTest::newRow("--size not a number") << "--size"
                                         << "big"
                                         << "--size \"big\": expected a number of points";
}

void TestCommandLine::optionsKeepToTheTableRanges() {
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    const Result result =
        run({"--stamp", "--text", "Ends", option, value, "--output-folder", "OUT", "IN/a.pdf"});
    const QString shown = "exit " + QString::number(result.exitCode) + "\nout:\n" + result.out +
                          "\nerr:\n" + result.err;
    if (!refusal.isEmpty()) {
        QVERIFY2(result.exitCode == 2, qPrintable(shown));
        QVERIFY2(result.err.contains(refusal), qPrintable(shown));
        QVERIFY(entriesOf(m_out).isEmpty());
    } else {
        // Taken: the batch goes on to the file; whatever the tool makes of an extreme value is
        // the file's outcome, not a bad command line.
        QVERIFY2(result.exitCode != 2 && !result.err.contains("expected"), qPrintable(shown));
        QVERIFY2(result.exitCode == 0 || result.out.contains(QDir(m_in).filePath("a.pdf")),
                 qPrintable(shown));
    }
}

// --help lists every option of the option table with its help text.
void TestCommandLine::helpNamesEveryTableOption() {
    const Result result = run({"--help"});
    QCOMPARE(result.exitCode, 0);
    for (const settings::OptionInfo& row : settings::optionTable()) {
        const QString synopsis = settings::synopsis(row.option);
        QVERIFY2(result.out.contains(synopsis), qPrintable(synopsis));
        // The Bates options share one entry, "Bates numbers, running on ...".
        if (row.option == settings::Option::BatesStart ||
            row.option == settings::Option::BatesDigits)
            continue;
        for (const QString& line : settings::helpText(row.option).split('\n'))
            QVERIFY2(result.out.contains(line + '\n'), qPrintable(synopsis + ": " + line));
    }
}

// --edge-distance reaches the tool: a stamp in the bottom-left corner starts that many points
// from the page's left edge.
void TestCommandLine::edgeDistanceMovesTheStamp() {
    QList<double> lefts;
    for (const QString& distance : {QStringLiteral("20"), QStringLiteral("150")}) {
        QVERIFY(QDir(m_out).removeRecursively() && QDir().mkpath(m_out));
        const Result result =
            run({"--stamp", "--text", "EdgeMark", "--position", "bottomleft", "--size", "12",
                 "--edge-distance", distance, "--output-folder", "OUT", "IN/a.pdf"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        lefts.append(leftOfWord(QDir(m_out).filePath("a_Stamped.pdf"), "EdgeMark"));
    }
    QVERIFY2(lefts[0] > 0 && lefts[1] > 0, qPrintable(QString::number(lefts[0])));
    // The text's own left bearing adds the same small amount to both.
    QVERIFY2(qAbs((lefts[1] - lefts[0]) - 130) < 1,
             qPrintable(QStringLiteral("%1 %2").arg(lefts[0]).arg(lefts[1])));
}

// --image stamps a picture in place of the text, sized by --image-scale/-width/-height;
// --stamps adds a stamp file's stamps after the stamp, in the same run.
void TestCommandLine::picturesAndStampFilesReachTheTool_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("shows");
    QTest::addColumn<QStringList>("showsNot");
    QTest::newRow("--image in place of the text")
        << QStringList{"--text", "TextMark", "--image", "IN/mark.svg"} << QStringList{"SvgMark"}
        << QStringList{"TextMark"};
    QTest::newRow("--image-width in millimetres")
        << QStringList{"--text", "TextMark", "--image", "IN/mark.svg", "--image-width", "40mm"}
        << QStringList{"SvgMark"} << QStringList{"TextMark"};
    QTest::newRow("--image-scale")
        << QStringList{"--image", "IN/mark.svg", "--image-scale", "0,5", "--position", "center"}
        << QStringList{"SvgMark"} << QStringList{};
    QTest::newRow("--stamps after the stamp")
        << QStringList{"--text", "TextMark", "--stamps", "IN/two.stamps"}
        << QStringList{"TextMark", "ListOne", "ListTwo"} << QStringList{};
    QTest::newRow("--image and --stamps")
        << QStringList{"--image", "IN/mark.svg", "--stamps", "IN/two.stamps"}
        << QStringList{"SvgMark", "ListOne", "ListTwo"} << QStringList{};
}
void TestCommandLine::picturesAndStampFilesReachTheTool() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, shows);
    QFETCH(QStringList, showsNot);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // cairo writes an SVG's text as text, so the picture is found by its words.
    QVERIFY(write(QDir(m_in).filePath("mark.svg"),
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"40\">"
                  "<text x=\"4\" y=\"30\" font-family=\"DejaVu Sans\" font-size=\"24\">"
                  "SvgMark</text></svg>"));
    QVERIFY(write(QDir(m_in).filePath("two.stamps"),
                  "velatrix-stamps 1\n-add-text ListOne -bottomleft 20\n"
                  "-add-text 'ListTwo' -bottomright 20\n"));
    const Result result =
        run(QStringList{"--stamp", "--output-folder", "OUT"} + options + QStringList{"IN/a.pdf"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    const QString text = pdfText(QDir(m_out).filePath("a_Stamped.pdf"));
    for (const QString& word : shows)
        QVERIFY2(text.contains(word), qPrintable(word + " missing from: " + text));
    for (const QString& word : showsNot)
        QVERIFY2(!text.contains(word), qPrintable(word + " found in: " + text));
}

// The window's picture and stamp list, kept in the store, are stamped by a batch that names no
// stamp; a stamp named on the command line is that stamp alone, and --stamps takes the place
// of the stored list.
void TestCommandLine::storedPictureAndListGiveWayToTheCommandLine_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("shows");
    QTest::addColumn<QStringList>("showsNot");
    QTest::newRow("no stamp named")
        << QStringList{} << QStringList{"SvgMark", "StoredList"} << QStringList{"FromTheStore"};
    QTest::newRow("--text") << QStringList{"--text", "TextMark"} << QStringList{"TextMark"}
                            << QStringList{"SvgMark", "StoredList"};
    QTest::newRow("--stamps") << QStringList{"--stamps", "IN/two.stamps"}
                              << QStringList{"SvgMark", "ListOne", "ListTwo"}
                              << QStringList{"StoredList"};
}
void TestCommandLine::storedPictureAndListGiveWayToTheCommandLine() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, shows);
    QFETCH(QStringList, showsNot);
    QVERIFY(writeFile(QDir(m_in).filePath("mark.svg"),
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"40\">"
                      "<text x=\"4\" y=\"30\" font-family=\"DejaVu Sans\" font-size=\"24\">"
                      "SvgMark</text></svg>"));
    QVERIFY(writeFile(QDir(m_in).filePath("two.stamps"),
                      "-add-text ListOne -bottomleft 20\n-add-text ListTwo -bottomright 20\n"));
    store({{"Option3", "False"},
           {"Option6", "True"},
           {"Text5", "FromTheStore"},
           {"Stamp With Image", "True"},
           {"Stamp Image", QDir(m_in).filePath("mark.svg")},
           {"Stamp List", "-add-text StoredList -bottom 20"}});
    const Result result =
        run(QStringList{"--stamp", "--output-folder", "OUT"} + options + QStringList{"IN/a.pdf"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    const QString text = pdfText(QDir(m_out).filePath("a_Stamped.pdf"));
    for (const QString& word : shows)
        QVERIFY2(text.contains(word), qPrintable(word + " missing from: " + text));
    for (const QString& word : showsNot)
        QVERIFY2(!text.contains(word), qPrintable(word + " found in: " + text));
}

void TestCommandLine::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, made);
    QFETCH(QString, outHas);
    QFETCH(QString, errHas);
    QFETCH(QString, stampedText);
    outHas.replace("IN", m_in);
    errHas.replace("IN", m_in);

    const Result result = run(arguments);
    const QString shown = "exit " + QString::number(result.exitCode) + "\nout:\n" + result.out +
                          "\nerr:\n" + result.err;
    QVERIFY2(result.exitCode == exitCode, qPrintable(shown));
    QVERIFY2(result.out.contains(outHas), qPrintable(shown));
    QVERIFY2(result.err.contains(errHas), qPrintable(shown));
    QCOMPARE(entriesOf(m_out), made);
    if (!stampedText.isEmpty()) {
        const QString text = pdfText(QDir(m_out).filePath(made.first()));
        QVERIFY2(text.contains(stampedText), qPrintable(text));
    }
    QVERIFY(entriesOf(m_folders->temp()).isEmpty());
    // A batch never writes the settings.
    QVERIFY(!QFile::exists(settingsFile()));
}

// Whatever the command line leaves out comes from the store, which the batch only reads.
void TestCommandLine::storedSettingsFillTheGapsAndStayUnchanged() {
    store({{"Option6", "True"},
           {"Text5", "From the store"},
           {"Output Folder", m_out},
           {"Existing Result", "Skip"},
           {"Pages", "last"}});
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QVERIFY(writeFile(QDir(m_out).filePath("a_Stamped.pdf"), "older"));

    const Result first = run({"--stamp", "IN/a.pdf", "IN/four.pdf"});
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    QVERIFY2(first.out.contains("skipped: " + QDir(m_in).filePath("a.pdf") +
                                ": a result already exists"),
             qPrintable(first.out));
    const QString four = pdfText(QDir(m_out).filePath("four_Stamped.pdf"));
    QCOMPARE(four.count("From the store"), 1); // the last page only

    // An option given replaces the stored one for this run only.
    const Result second = run({"--stamp", "--existing", "number", "IN/a.pdf"});
    QVERIFY2(second.exitCode == 0, qPrintable(second.out + second.err));
    QVERIFY(pdfText(QDir(m_out).filePath("a_Stamped (2).pdf")).contains("From the store"));

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();

    // No stamp chosen in the store and none given: nothing to run.
    store({{"Option3", "False"},
           {"Option4", "False"},
           {"Option5", "False"},
           {"Option6", "False"},
           {"Option7", "False"}});
    const Result third = run({"--stamp", "IN/a.pdf"});
    QCOMPARE(third.exitCode, 2);
    QVERIFY2(third.err.contains("nothing to stamp"), qPrintable(third.err));
}

void TestCommandLine::batesNumbersRunOnAcrossFiles() {
    const Result result =
        run({"--stamp", "--bates-prefix", "ABC-", "--bates-start", "7", "--bates-digits", "3",
             "--output-folder", "OUT", "IN/four.pdf", "IN/broken.pdf", "IN/a.pdf"});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.out.contains("Bates numbers:\nfour.pdf: ABC-007\u2013ABC-010\na.pdf: ABC-011"),
             qPrintable(result.out));
    QVERIFY(pdfText(QDir(m_out).filePath("a_Stamped.pdf")).contains("ABC-011"));
    QVERIFY(result.err.contains("(ABC-007\u2013ABC-010)"));
}

// A folder stands for the PDF files of its tree; other files are left out.
void TestCommandLine::foldersStandForTheirPdfFiles() {
    QVERIFY(QFile::remove(QDir(m_in).filePath("broken.pdf")));
    input("minimal-document.pdf", "sub/deeper/c.PDF");
    QVERIFY(writeFile(QDir(m_in).filePath("notes.txt"), "not a PDF"));
    QVERIFY(writeFile(QDir(m_in).filePath("~lock.pdf"), "an editor's lock file"));
    const Result result =
        run({"--stamp", "--text", "Tree", "--jobs", "1", "--output-folder", "OUT", "IN"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "c_Stamped.PDF", "four_Stamped.pdf"}));
    // In the order of the walk (one file at a time, so the lines come in list order): the
    // folder's own files first, then its sub-folders'.
    const QStringList lines = result.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[2].contains("c.PDF"));
}

// Names with "?", a tab or a line break are walked and stamped like any other; a folder and a
// file whose names are not valid UTF-8 are named on the error channel, one line each, with
// the reason, and the rest of the batch runs.
void TestCommandLine::folderWalkTakesOddNamesAndNamesWhatItLeavesOut() {
    QVERIFY(QFile::remove(QDir(m_in).filePath("broken.pdf")));
    QVERIFY(QFile::remove(QDir(m_in).filePath("four.pdf")));
    input("minimal-document.pdf", "odd?\tfolder/line\nbreak.pdf");
    const QByteArray in = QFile::encodeName(m_in);
    const auto cleanUp = qScopeGuard([&] { removeWholeTree(m_in); });
    QVERIFY(::mkdir((in + "/bad\xff").constData(), 0755) == 0);
    // Copies of a.pdf under names no path text can hold.
    const QByteArray source = QFile::encodeName(QDir(m_in).filePath("a.pdf"));
    QVERIFY(::link(source.constData(), (in + "/bad\xff/x.pdf").constData()) == 0);
    QVERIFY(::link(source.constData(), (in + "/caf\xe9.pdf").constData()) == 0);

    const Result result =
        run({"--stamp", "--text", "Odd", "--jobs", "1", "--output-folder", "OUT", "IN"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "line\nbreak_Stamped.pdf"}));
    const QStringList lines = result.err.split('\n');
    for (const QString& bad : {QStringLiteral("bad\uFFFD"), QStringLiteral("caf\uFFFD.pdf")})
        QVERIFY2(lines.contains("velatrix: " + QDir(m_in).filePath(bad) +
                                ": the name is not valid UTF-8"),
                 qPrintable(result.err));
}

// The same batch as GNU parallel spreads it over machines, here over this machine alone
// (":" is the local login): two files per job, two jobs at once, every result made once.
void TestCommandLine::gnuParallelSpreadsTheBatch() {
    if (QStandardPaths::findExecutable("parallel").isEmpty())
        QSKIP("GNU parallel is not installed");
    QVERIFY(QFile::remove(QDir(m_in).filePath("broken.pdf")));
    QStringList files;
    for (int i = 1; i <= 5; ++i)
        files.append(input("minimal-document.pdf", QStringLiteral("p%1.pdf").arg(i)));
    QProcess parallel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.insert("XDG_CONFIG_HOME", m_config);
    parallel.setProcessEnvironment(env);
    parallel.start("parallel", QStringList{"--will-cite", "--sshlogin", ":", "-j", "2", "-N", "2",
                                           "--halt", "never", VELATRIX_PROGRAM, "--stamp", "--text",
                                           "Spread", "--output-folder", m_out, ":::"} +
                                   files);
    QVERIFY(parallel.waitForFinished(300000));
    QVERIFY2(parallel.exitCode() == 0, parallel.readAllStandardError().constData());
    QCOMPARE(QString::fromUtf8(parallel.readAllStandardOutput()).count("Done."), 3);
    QCOMPARE(entriesOf(m_out), (QStringList{"p1_Stamped.pdf", "p2_Stamped.pdf", "p3_Stamped.pdf",
                                            "p4_Stamped.pdf", "p5_Stamped.pdf"}));
    QVERIFY(pdfText(QDir(m_out).filePath("p5_Stamped.pdf")).contains("Spread"));
}

// Result names decided before anything is written: never a source of the same run, distinct for
// same-named sources, kept below the output folder with the folder structure, shortened where
// the file system's limit would be passed.
void TestCommandLine::resultNamesInTheCorners_data() {
    QTest::addColumn<QStringList>("sources");   // "CORPUS>NAME" made under IN
    QTest::addColumn<QStringList>("arguments"); // after --stamp --text Corner
    QTest::addColumn<QString>("folder");        // where the results are looked at, under IN or OUT
    QTest::addColumn<QStringList>("pages");     // "NAME=PAGES" afterwards in that folder
    QTest::addColumn<QString>("outHas");

    const QString longStem = QString(246, QLatin1Char('n'));
    const QString wideStem = QString(125, QChar(0x00E9)); // 250 bytes in UTF-8
    QTest::newRow("a source that is another's result")
        << QStringList{"minimal-document.pdf>d/contract.pdf",
                       "pdflatex-4-pages.pdf>d/contract_Stamped.pdf"}
        << QStringList{"--beside-source", "--existing", "replace", "IN/d/contract.pdf",
                       "IN/d/contract_Stamped.pdf"}
        << "IN/d"
        << QStringList{"contract.pdf=1", "contract_Stamped.pdf=4", "contract_Stamped (2).pdf=1",
                       "contract_Stamped_Stamped.pdf=4"}
        << "a file of that name is among the files to stamp";
    QTest::newRow("same-named sources, folder structure kept")
        << QStringList{"minimal-document.pdf>tree/x.pdf", "minimal-document.pdf>tree/a/x.pdf",
                       "pdflatex-4-pages.pdf>tree/b/c/x.pdf"}
        << QStringList{"--keep-structure", "--output-folder", "OUT", "IN/tree"} << "OUT"
        << QStringList{"x_Stamped.pdf=1", "a/x_Stamped.pdf=1", "b/c/x_Stamped.pdf=4"} << "Done.";
    QTest::newRow("same-named sources into one folder")
        << QStringList{"minimal-document.pdf>tree/x.pdf", "pdflatex-4-pages.pdf>tree/a/x.pdf"}
        << QStringList{"--output-folder", "OUT", "IN/tree"} << "OUT"
        << QStringList{"x_Stamped.pdf=1", "x_Stamped (2).pdf=4"}
        << "saved as x_Stamped (2).pdf, as an earlier file of this run has the same result name";
    QTest::newRow("a name too long for the file system")
        << QStringList{"minimal-document.pdf>" + longStem + ".pdf"}
        << QStringList{"--output-folder", "OUT", "IN/" + longStem + ".pdf"} << "OUT"
        << QStringList{longStem.left(255 - 12) + "_Stamped.pdf=1"}
        << "the name was shortened to fit the file system";
    QTest::newRow("a long name in two-byte characters")
        << QStringList{"minimal-document.pdf>" + wideStem + ".pdf"}
        << QStringList{"--output-folder", "OUT", "IN/" + wideStem + ".pdf"} << "OUT"
        << QStringList{wideStem.left((255 - 12) / 2) + "_Stamped.pdf=1"}
        << "the name was shortened to fit the file system";
}

void TestCommandLine::resultNamesInTheCorners() {
    QFETCH(QStringList, sources);
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(QStringList, pages);
    QFETCH(QString, outHas);
    for (const QString& source : sources)
        input(source.section('>', 0, 0), source.section('>', 1));
    const Result result =
        run(QStringList{"--stamp", "--text", "Corner", "--jobs", "2"} + arguments);
    const QString shown = "exit " + QString::number(result.exitCode) + "\nout:\n" + result.out +
                          "\nerr:\n" + result.err;
    QVERIFY2(result.exitCode == 0, qPrintable(shown));
    QVERIFY2(result.out.contains(outHas), qPrintable(shown));
    const QString base = expanded({folder}).first();
    for (const QString& expected : pages) {
        const QString path = QDir(base).filePath(expected.section('=', 0, 0));
        QVERIFY2(pageCount(path) == expected.section('=', 1).toInt(), qPrintable(path));
    }
    // Nothing else was written, no claim is left behind.
    QStringList written;
    QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written.append(QDir(base).relativeFilePath(it.next()));
    for (const QString& name : written)
        QVERIFY2(!name.contains(".velatrix-claim") && !name.contains(".cpdf-"), qPrintable(name));
}

// A result name that another run under way holds is never used, whatever the policy: the file
// gets a numbered name, and the summary says why. Once that run is over (or was killed), the
// name is free again.
void TestCommandLine::aNameAnotherRunHoldsIsNeverTaken_data() {
    QTest::addColumn<QString>("policy");
    QTest::addColumn<bool>("olderResult");
    QTest::newRow("replace") << "replace" << true;
    QTest::newRow("skip: a result of another run is no reason to skip") << "skip" << true;
    QTest::newRow("number") << "number" << false;
}

void TestCommandLine::aNameAnotherRunHoldsIsNeverTaken() {
    QFETCH(QString, policy);
    QFETCH(bool, olderResult);
    const QString held = QDir(m_out).filePath("a_Stamped.pdf");
    if (olderResult)
        QVERIFY(writeFile(held, "the other run's result"));
    {
        // This test process stands for the other run: its claim lives as long as it does.
        ResultClaims otherRun;
        QCOMPARE(otherRun.claim(held), ResultClaims::Claim::Ours);
        const Result result = run({"--stamp", "--text", "Second", "--existing", policy,
                                   "--output-folder", "OUT", "IN/a.pdf"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        QVERIFY(pdfText(QDir(m_out).filePath("a_Stamped (2).pdf")).contains("Second"));
        if (policy != "number")
            QVERIFY2(result.out.contains("another run is writing a result of that name"),
                     qPrintable(result.out));
        if (olderResult) {
            QFile kept(held);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("the other run's result"));
        }
    }
    // The other run is over: its names are free for a run that replaces.
    const Result after = run({"--stamp", "--text", "Third", "--existing", "replace",
                              "--output-folder", "OUT", "IN/a.pdf"});
    QVERIFY2(after.exitCode == 0, qPrintable(after.out + after.err));
    QVERIFY(pdfText(held).contains("Third"));

    // A claim of a run that was killed (its process is gone) does not hold the name.
    QProcess gone;
    gone.start("true");
    QVERIFY(gone.waitForFinished());
    const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999;
    QVERIFY(writeFile(ResultClaims::claimFilePath(held),
                      QByteArray("velatrix-claim 1\n") + QSysInfo::machineHostName().toUtf8() +
                          "\n" + QByteArray::number(deadPid) + "\n1\n"));
    const Result stale = run({"--stamp", "--text", "Fourth", "--existing", "replace",
                              "--output-folder", "OUT", "IN/a.pdf"});
    QVERIFY2(stale.exitCode == 0, qPrintable(stale.out + stale.err));
    QVERIFY(pdfText(held).contains("Fourth"));
    QVERIFY(!QFileInfo::exists(ResultClaims::claimFilePath(held)));
}

// Two batches into one output folder at once (the GNU parallel recipe): every source of both
// gets a result of its own, under each policy; numbering counts the other batch's numbers.
void TestCommandLine::twoBatchesIntoOneFolder_data() {
    QTest::addColumn<QString>("policy");
    QTest::newRow("replace") << "replace";
    QTest::newRow("skip") << "skip";
    QTest::newRow("number") << "number";
}

void TestCommandLine::twoBatchesIntoOneFolder() {
    QFETCH(QString, policy);
    // Enough files that the first batch is still at work when the second one plans: its tool
    // worker stamps a small file in a few milliseconds, and the second program takes a good
    // part of a second to start and plan on a loaded machine.
    constexpr int kFiles = 160;
    for (const char* batch : {"A", "B"})
        for (int i = 1; i <= kFiles; ++i)
            input("pdflatex-4-pages.pdf",
                  QStringLiteral("%1/f%2.pdf").arg(batch).arg(i, 3, 10, QLatin1Char('0')));
    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        p->setProcessEnvironment(environment());
        const QString batch = p == &first ? "A" : "B";
        p->start(VELATRIX_PROGRAM,
                 expanded({"--stamp", "--text", "Batch" + batch, "--existing", policy, "--jobs",
                           p == &first ? "1" : "2", "--output-folder", "OUT", "IN/" + batch}));
        // The second batch starts while the first is under way: its names are claimed then.
        if (p == &first) {
            first.setReadChannel(QProcess::StandardError);
            QString err;
            while (!err.contains("[1/") && first.waitForReadyRead(60000))
                err += QString::fromUtf8(first.readAllStandardError());
            QVERIFY2(err.contains("[1/"), qPrintable(err));
        }
    }
    for (QProcess* p : {&first, &second}) {
        QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(300000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    const QStringList made = entriesOf(m_out);
    QVERIFY2(made.size() == 2 * kFiles, qPrintable(made.join(", ")));
    int fromA = 0, fromB = 0;
    for (const QString& name : made) {
        const QString text = pdfText(QDir(m_out).filePath(name));
        fromA += text.contains("BatchA");
        fromB += text.contains("BatchB");
    }
    QCOMPARE(fromA, kFiles);
    QCOMPARE(fromB, kFiles);
}

namespace {

// The processes whose command line names `path`: tool calls still at work on a folder.
QList<qint64> processesNaming(const QString& path) {
    QList<qint64> found;
    const QByteArray wanted = QFile::encodeName(path);
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == QCoreApplication::applicationPid())
            continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(wanted))
            found.append(pid);
    }
    return found;
}

} // namespace

// Ctrl+C (to the whole process group, as a terminal sends it) or SIGTERM: no further file is
// started, the files under way are finished, the summary is printed, the exit code tells the
// signal. A second one ends the files under way. SIGKILL of the program takes its tool calls
// with it: none remains and no result appears afterwards.
void TestCommandLine::signalsEndTheBatchCleanly_data() {
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<bool>("toGroup");
    QTest::addColumn<int>("exitCode"); // -1: killed
    QTest::newRow("Ctrl+C") << QList<int>{SIGINT} << true << 130;
    QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << false << 143;
    QTest::newRow("Ctrl+C twice") << QList<int>{SIGINT, SIGINT} << true << 130;
    QTest::newRow("SIGKILL") << QList<int>{SIGKILL} << false << -1;
}

void TestCommandLine::signalsEndTheBatchCleanly() {
    QFETCH(QList<int>, sent);
    QFETCH(bool, toGroup);
    QFETCH(int, exitCode);
    // Far more files than the run gets through before the signal, even in a fast build.
    constexpr int kFiles = 400;
    for (int i = 1; i <= kFiles; ++i)
        input("libreoffice-form.pdf", QStringLiteral("s%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
    QVERIFY(QFile::remove(QDir(m_in).filePath("broken.pdf")));
    QProcess batch;
    batch.setProcessEnvironment(environment());
    // A process group of its own, as a shell gives a job, so the test can signal the group.
    batch.setChildProcessModifier([] { ::setpgid(0, 0); });
    batch.start(VELATRIX_PROGRAM, expanded({"--stamp", "--text", "Signalled", "--jobs", "2",
                                            "--output-folder", "OUT", "IN"}));
    batch.setReadChannel(QProcess::StandardError);
    QString err;
    while (!err.contains("[1/") && batch.waitForReadyRead(60000))
        err += QString::fromUtf8(batch.readAllStandardError());
    QVERIFY2(err.contains("[1/"), qPrintable(err));
    const pid_t pid = static_cast<pid_t>(batch.processId());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        // After the first, the run may have finished the files under way and ended already.
        const bool sentNow = ::kill(toGroup ? -pid : pid, sent[i]) == 0;
        QVERIFY(sentNow || (i > 0 && errno == ESRCH));
        QTest::qWait(30);
    }
    QVERIFY(batch.state() == QProcess::NotRunning || batch.waitForFinished(120000));
    if (exitCode < 0) {
        QCOMPARE(batch.exitStatus(), QProcess::CrashExit);
    } else {
        err += QString::fromUtf8(batch.readAllStandardError());
        QVERIFY2(batch.exitStatus() == QProcess::NormalExit, qPrintable(err.right(1500)));
        QCOMPARE(batch.exitCode(), exitCode);
        const QString out = QString::fromUtf8(batch.readAllStandardOutput());
        QVERIFY2(out.contains("Stopped after"), qPrintable(out));
    }
    // No tool call outlives the program, and nothing appears in the folder afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(processesNaming(m_out).isEmpty(), 10000);
    const QDir::Filters visible = QDir::Files | QDir::NoDotAndDotDot;
    const QStringList made = QDir(m_out).entryList(visible, QDir::Name);
    QTest::qWait(1500);
    QCOMPARE(QDir(m_out).entryList(visible, QDir::Name), made);
    QVERIFY2(made.size() < kFiles, qPrintable(made.join(", ")));
    // Every result there is whole; nothing half-written is left.
    for (const QString& name : made)
        QVERIFY2(pdfText(QDir(m_out).filePath(name)).contains("Signalled"), qPrintable(name));
    // A killed run could not remove its claims on the result names; the next run into the
    // folder clears them, and takes the names.
    const Result next = run({"--stamp", "--text", "Next", "--output-folder", "OUT", "IN/a.pdf"});
    QVERIFY2(next.exitCode == 0, qPrintable(next.out + next.err));
    QCOMPARE(entriesOf(m_out), QDir(m_out).entryList(visible, QDir::Name));
}

// A reader that goes away (a batch piped into a command that stops reading) never ends the run.
void TestCommandLine::aClosedOutputNeverEndsTheRun() {
    QVERIFY(QFile::remove(QDir(m_in).filePath("broken.pdf")));
    QProcess shell;
    shell.setProcessEnvironment(environment());
    shell.start("bash", {"-c", "\"$0\" \"$@\" | true; exit \"${PIPESTATUS[0]}\"", VELATRIX_PROGRAM,
                         "--stamp", "--text", "Piped", "--jobs", "1", "--output-folder", m_out,
                         QDir(m_in).filePath("a.pdf"), QDir(m_in).filePath("four.pdf"),
                         QDir(m_in).filePath("gone.pdf")});
    QVERIFY(shell.waitForFinished(120000));
    QCOMPARE(shell.exitCode(), 1); // gone.pdf failed; no SIGPIPE ended the program
    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "four_Stamped.pdf"}));
}

// What the tool warns about reaches the user: the file is stamped "with warnings", each warning
// is a "velatrix: FILE: warning: ..." line, and the summary is not "Done.".
void TestCommandLine::warningsReachTheReport() {
    const Result result = run({"--stamp", "--text", "Far too large", "--size", "3000",
                               "--output-folder", "OUT", "IN/a.pdf"});
    const QString shown = result.out + "\n" + result.err;
    QVERIFY2(result.exitCode == 0, qPrintable(shown));
    QVERIFY2(!result.out.contains("Done."), qPrintable(shown));
    QVERIFY2(result.out.contains("1 of 1 file stamped, with warnings."), qPrintable(shown));
    QVERIFY2(result.out.contains("warning: " + QDir(m_in).filePath("a.pdf") +
                                 ": the text is larger than"),
             qPrintable(shown));
    QVERIFY2(result.err.contains("velatrix: " + QDir(m_in).filePath("a.pdf") +
                                 ": warning: the text is larger than"),
             qPrintable(shown));
    QVERIFY2(result.err.contains("stamped with warnings"), qPrintable(shown));
    QVERIFY(!result.out.contains('\r') && !result.err.contains('\r'));
}

// Values a script might get wrong: each is exit 2 with a message naming the option, and no
// value ever becomes a path; a single-dash word is refused with a hint, without a display.
void TestCommandLine::malformedArgumentsAreRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("errHas");

    const QStringList stamp{"--stamp", "--output-folder", "OUT"};
    for (const char* date : {"2021/02/03", "20210203", "03.02.2021", "2021-2-3", "2021-02-30"})
        QTest::addRow("--date %s", date)
            << stamp + QStringList{"--date", date, "IN/a.pdf"}
            << QStringLiteral("--date \"%1\": expected a date YYYY-MM-DD").arg(date);
    for (const char* time : {"1030", "10.30", "25:00", "10:30:61", "9:30"})
        QTest::addRow("--time %s", time)
            << stamp + QStringList{"--time", time, "IN/a.pdf"}
            << QStringLiteral("--time \"%1\": expected a time HH:MM or HH:MM:SS").arg(time);
    QTest::newRow("--date= empty")
        << stamp + QStringList{"--date=", "IN/a.pdf"} << "--date \"\": expected a date";
    for (const char* size : {"1e1", "0x10", "inf", "nan", "12pt"})
        QTest::addRow("--size %s", size)
            << stamp + QStringList{"--text", "x", "--size", size, "IN/a.pdf"}
            << QStringLiteral("--size \"%1\": expected a number of points").arg(size);
    QTest::newRow("--distance in inches")
        << stamp + QStringList{"--text", "x", "--distance", "1in", "IN/a.pdf"}
        << "--distance \"1in\": expected a number of points from 0 to 10000 (or a length";
    QTest::newRow("--distance 1e1mm")
        << stamp + QStringList{"--text", "x", "--distance", "1e1mm", "IN/a.pdf"}
        << "--distance \"1e1mm\"";
    QTest::newRow("--image missing") << stamp + QStringList{"--image", "IN/missing.png", "IN/a.pdf"}
                                     << "/missing.png\": expected a PNG, JPEG, SVG or PDF file";
    QTest::newRow("--image a folder") << stamp + QStringList{"--image", "IN", "IN/a.pdf"}
                                      << "expected a PNG, JPEG, SVG or PDF file";
    QTest::newRow("--stamps missing")
        << stamp + QStringList{"--stamps", "IN/missing.stamps", "IN/a.pdf"}
        << "expected a stamp file";
    for (const char* scale : {"0", "5000", "1e1", "-2"})
        QTest::addRow("--image-scale %s", scale)
            << stamp + QStringList{"--image-scale", scale, "IN/a.pdf"}
            << QStringLiteral("--image-scale \"%1\": expected a factor").arg(scale);
    for (const char* width : {"10cm", "0", "200000", "mm"})
        QTest::addRow("--image-width %s", width)
            << stamp + QStringList{"--image-width", width, "IN/a.pdf"}
            << QStringLiteral("--image-width \"%1\": expected 0.01 to 100000").arg(width);
    QTest::newRow("-h") << QStringList{"-h"} << "unknown option -h: did you mean --help?";
    QTest::newRow("-v") << QStringList{"-v"} << "did you mean --version?";
    QTest::newRow("-q in a batch") << stamp + QStringList{"--text", "x", "-q", "IN/a.pdf"}
                                   << "unknown option -q: did you mean --quiet?";
    QTest::newRow("-stamp") << QStringList{"-stamp", "IN/a.pdf"} << "did you mean --stamp?";
    QTest::newRow("-z") << QStringList{"-z"} << "options begin with --";
    QTest::newRow("--null without a list")
        << stamp + QStringList{"--text", "x", "--null", "IN/a.pdf"}
        << "--null goes with --files-from";
    QTest::newRow("--json without --stamp")
        << QStringList{"--json", "IN/a.pdf"} << "--json goes with --stamp";
    QTest::newRow("--unstamp with a stamp")
        << QStringList{"--unstamp", "--text", "x", "--output-folder", "OUT", "IN/a.pdf"}
        << "--unstamp takes stamps off and makes none: it goes without --text";
    QTest::newRow("--unstamp with Bates numbers")
        << QStringList{"--unstamp", "--bates-start", "5", "--output-folder", "OUT", "IN/a.pdf"}
        << "it goes without Bates numbers";
    QTest::newRow("--unstamp with a picture")
        << QStringList{"--unstamp", "--image", "IN/a.pdf", "--output-folder", "OUT", "IN/a.pdf"}
        << "it goes without --image";
    QTest::newRow("--stamp and --unstamp")
        << stamp + QStringList{"--unstamp", "--text", "x", "IN/a.pdf"}
        << "--stamp and --unstamp cannot go together";
    QTest::newRow("--completion of another shell")
        << QStringList{"--completion", "tcsh"} << "expected bash, zsh, fish";
}

void TestCommandLine::malformedArgumentsAreRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, errHas);
    const Result result = run(arguments);
    const QString shown = "exit " + QString::number(result.exitCode) + "\nout:\n" + result.out +
                          "\nerr:\n" + result.err;
    QVERIFY2(result.exitCode == 2, qPrintable(shown));
    QVERIFY2(result.err.contains(errHas), qPrintable(shown));
    QVERIFY2(result.out.isEmpty(), qPrintable(shown));
    QVERIFY(entriesOf(m_out).isEmpty());
}

// An option given twice counts once, with its last value: the stamp keeps its kind.
void TestCommandLine::theLastValueWins_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<QString>("showsNot");

    QTest::newRow("--text") << QStringList{"--text", "FirstWord", "--text", "SecondWord"}
                            << "SecondWord"
                            << "FirstWord";
    QTest::newRow("--time") << QStringList{"--time", "10:11:12", "--time", "13:14:15"} << "13:14:15"
                            << "10:11";
    QTest::newRow("--time HH:MM") << QStringList{"--time", "13:14", "--time=13:15"} << "13:15"
                                  << "13:14";
    QTest::newRow("--date") << QStringList{"--date", "2021-02-03", "--date", "2024-02-29"} << "2024"
                            << ":";
    QTest::newRow("--date with --time given twice")
        << QStringList{"--date", "2024-02-29", "--time", "10:11:12",
                       "--date", "2024-02-29", "--time", "13:14:15"}
        << "13:14:15"
        << "10:11:12";
    QTest::newRow("--file-date") << QStringList{"--file-date", "modified",    "--layout",
                                                "datestamp",   "--file-date", "modified"}
                                 << ""
                                 << ":";
    QTest::newRow("--distance alias and unit")
        << QStringList{"--text", "Moved", "--edge-distance", "500", "--distance", "10mm"} << "Moved"
        << "";
}

void TestCommandLine::theLastValueWins() {
    QFETCH(QStringList, options);
    QFETCH(QString, shows);
    QFETCH(QString, showsNot);
    const Result result =
        run(QStringList{"--stamp", "--output-folder", "OUT"} + options + QStringList{"IN/a.pdf"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    const QString text = pdfText(QDir(m_out).filePath("a_Stamped.pdf"));
    QVERIFY2(!text.trimmed().isEmpty() && text.contains(shows), qPrintable(text));
    if (!showsNot.isEmpty())
        QVERIFY2(!text.contains(showsNot), qPrintable(text));
}

// Every stored choice has a negation on the command line, and --no-settings leaves the store
// out altogether.
void TestCommandLine::negationsAndNoSettingsOverrideTheStore() {
    store({{"Option6", "True"},
           {"Text5", "From the store"},
           {"Output Folder", m_out},
           {"Keep Modified Time", "True"},
           {"Underneath", "True"}});
    const QString source = QDir(m_in).filePath("a.pdf");
    const QDateTime old = QDateTime::currentDateTime().addDays(-400);
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QString result = QDir(m_out).filePath("a_Stamped.pdf");
    Result kept = run({"--stamp", "IN/a.pdf"});
    QVERIFY2(kept.exitCode == 0, qPrintable(kept.out + kept.err));
    QVERIFY(qAbs(QFileInfo(result).lastModified().secsTo(old)) < 2);

    Result now = run({"--stamp", "--existing", "replace", "--no-keep-modified-time", "--over",
                      "--no-keep-structure", "IN/a.pdf"});
    QVERIFY2(now.exitCode == 0, qPrintable(now.out + now.err));
    QVERIFY(qAbs(QFileInfo(result).lastModified().secsTo(QDateTime::currentDateTime())) < 120);
    QVERIFY(pdfText(result).contains("From the store"));

    // Without the store: the defaults, so neither the stored text nor the stored modified time.
    QVERIFY(QFile::remove(result));
    const Result plain = run({"--stamp", "--no-settings", "--output-folder", "OUT", "IN/a.pdf"});
    QVERIFY2(plain.exitCode == 0, qPrintable(plain.out + plain.err));
    QVERIFY(!pdfText(result).contains("From the store"));
    QVERIFY(qAbs(QFileInfo(result).lastModified().secsTo(QDateTime::currentDateTime())) < 120);
}

// A colour reaches the page exactly: #123456 is drawn as 18/255, 52/255, 86/255 to the
// thousandth, which a reader scales back to the same eight-bit values.
void TestCommandLine::colorsAreExact() {
    const Result result = run({"--stamp", "--text", "Coloured", "--color", "123456",
                               "--output-folder", "OUT", "IN/a.pdf"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    QProcess qpdf;
    qpdf.start("qpdf",
               {"--qdf", "--object-streams=disable", QDir(m_out).filePath("a_Stamped.pdf"), "-"});
    QVERIFY(qpdf.waitForFinished(60000));
    const QByteArray content = qpdf.readAllStandardOutput();
    QVERIFY2(content.contains("0.071 0.204 0.337 rg"), content.right(2000).constData());
}

// Paths from a list, in the list's order: from a file or standard input, one a line or ended
// by NUL; odd names pass unchanged, and a name that cannot be opened is named and fails the
// run without stopping it.
void TestCommandLine::fileLists_data() {
    QTest::addColumn<bool>("fromStandardInput");
    QTest::addColumn<bool>("nul");
    QTest::newRow("file, lines") << false << false;
    QTest::newRow("standard input, lines") << true << false;
    QTest::newRow("file, NUL") << false << true;
    QTest::newRow("standard input, NUL") << true << true;
}

void TestCommandLine::fileLists() {
    QFETCH(bool, fromStandardInput);
    QFETCH(bool, nul);
    QStringList names{"with space.pdf", "four.pdf", "\u00e9t\u00e9 'quoted'.pdf"};
    if (nul)
        names.append("new\nline.pdf");
    for (const QString& name : names)
        QVERIFY(QFile::copy(corpus("minimal-document.pdf"), QDir(m_in).filePath(name)) ||
                name == "four.pdf");
    const char separator = nul ? '\0' : '\n';
    QByteArray list;
    for (const QString& name : names)
        list += QDir(m_in).filePath(name).toUtf8() + separator;
    // A name in bytes that are not UTF-8, and an empty entry, which is no path.
    const QByteArray latin1Name = QDir(m_in).filePath("caf").toUtf8() + "\xe9.pdf";
    QVERIFY(QFile::copy(corpus("minimal-document.pdf"), QDir(m_in).filePath("latin1.pdf")));
    QVERIFY(::rename(QFile::encodeName(QDir(m_in).filePath("latin1.pdf")).constData(),
                     latin1Name.constData()) == 0);
    list += latin1Name + separator + separator;

    const QString listFile = QDir(m_folders->root()).filePath("list.txt");
    QVERIFY(writeFile(listFile, list));
    QStringList arguments{"--stamp",
                          "--text",
                          "Listed",
                          "--jobs",
                          "1",
                          "--output-folder",
                          "OUT",
                          "--files-from",
                          fromStandardInput ? "-" : listFile};
    if (nul)
        arguments.append("--null");
    const Result result = run(arguments, {}, fromStandardInput ? list : QByteArray());
    const QString shown = result.out + "\n" + result.err;
    QVERIFY2(result.exitCode == 1, qPrintable(shown));
    QVERIFY2(result.err.contains("is not UTF-8 and cannot be opened"), qPrintable(shown));
    QStringList made;
    for (const QString& name : names)
        made.append(QString(name).replace(".pdf", "_Stamped.pdf"));
    made.sort();
    QCOMPARE(entriesOf(m_out), made);
    // The list's order is the run's order.
    qsizetype at = -1;
    for (const QString& name : names) {
        const qsizetype next = result.err.indexOf(QString(name).replace('\n', "\u240A"));
        QVERIFY2(next > at, qPrintable(name + "\n" + result.err));
        at = next;
    }
}

// --json: every line of standard output is one JSON object of the documented form; checked
// with python3's json module, as a script would read it.
void TestCommandLine::jsonEventsFollowTheirSchema() {
    const Result result =
        run({"--stamp", "--json", "--text", "Json", "--size", "3000", "--output-folder", "OUT",
             "IN/a.pdf", "IN/broken.pdf", "IN/four.pdf"});
    QCOMPARE(result.exitCode, 1);
    const QString checker = QDir(m_folders->root()).filePath("check.py");
    QVERIFY(writeFile(checker, R"(import json, sys
lines = sys.stdin.read().split('\n')
assert lines[-1] == '', 'the output ends with a line break'
events = [json.loads(line) for line in lines[:-1]]
for e in events:
    assert e['version'] == 1, e
kinds = [e['event'] for e in events]
assert kinds[0] == 'planned' and kinds[-1] == 'finished', kinds
assert kinds.count('file') == 3 and kinds.count('started') >= 2, kinds
p = events[0]
assert (p['files'], p['to_stamp'], p['to_fail'], p['dry_run']) == (3, 3, 0, False), p
files = {e['source'].rsplit('/', 1)[-1]: e for e in events if e['event'] == 'file'}
for e in files.values():
    assert set(e) >= {'index', 'source', 'status', 'output', 'warnings', 'reason', 'bates',
                      'renamed_because'}, e
    assert isinstance(e['warnings'], list)
a = files['a.pdf']
assert a['status'] == 'stamped-with-warnings' and a['output'].endswith('/a_Stamped.pdf'), a
assert a['warnings'][0]['code'] and 'larger than' in a['warnings'][0]['text'], a
assert files['broken.pdf']['status'] == 'failed' and files['broken.pdf']['reason'], files
assert files['broken.pdf']['output'] == '', files
f = events[-1]
assert (f['stamped'] + f['stamped_with_warnings'], f['failed'], f['exit_code']) == (2, 1, 1), f
print('ok')
)"));
    QProcess python;
    python.start("python3", {checker});
    python.write(result.out.toUtf8());
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0 && python.readAllStandardOutput() == "ok\n",
             qPrintable(python.readAllStandardError() + "\n" + result.out));
}

// --dry-run says what would become of each file and leaves every folder as it was.
void TestCommandLine::dryRunWritesNothing() {
    QVERIFY(writeFile(QDir(m_out).filePath("a_Stamped.pdf"), "older"));
    const QStringList inBefore = entriesOf(m_in);
    const Result result = run({"--stamp", "--dry-run", "--text", "Dry", "--existing", "number",
                               "--output-folder", "OUT", "IN/a.pdf", "IN/four.pdf", "IN/gone.pdf"});
    const QString shown = result.out + "\n" + result.err;
    QCOMPARE(result.exitCode, 1); // a file that would fail
    QVERIFY2(result.out.contains("stamp " + QDir(m_in).filePath("a.pdf") + " -> " +
                                 QDir(m_out).filePath("a_Stamped (2).pdf")),
             qPrintable(shown));
    QVERIFY2(result.out.contains("stamp " + QDir(m_in).filePath("four.pdf") + " -> " +
                                 QDir(m_out).filePath("four_Stamped.pdf") + "\n"),
             qPrintable(shown));
    QVERIFY2(result.out.contains("fail " + QDir(m_in).filePath("gone.pdf") + ": "),
             qPrintable(shown));
    QCOMPARE(entriesOf(m_out), QStringList{"a_Stamped.pdf"});
    QCOMPARE(entriesOf(m_in), inBefore);
    QVERIFY(entriesOf(m_folders->temp()).isEmpty());

    const Result json = run({"--stamp", "--dry-run", "--json", "--text", "Dry", "--output-folder",
                             "OUT", "IN/four.pdf"});
    QCOMPARE(json.exitCode, 0);
    const QStringList lines = json.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(QJsonDocument::fromJson(lines[0].toUtf8())["dry_run"].toBool(), true);
    QCOMPARE(QJsonDocument::fromJson(lines[1].toUtf8())["action"].toString(), "stamp");
    QCOMPARE(entriesOf(m_out), QStringList{"a_Stamped.pdf"});
}

// --quiet prints problems only; --strict makes warnings exit 3; --verbose adds the tool's lines.
void TestCommandLine::quietStrictAndVerbose() {
    const Result quiet =
        run({"--stamp", "--quiet", "--text", "Q", "--output-folder", "OUT", "IN/four.pdf"});
    QCOMPARE(quiet.exitCode, 0);
    QVERIFY2(quiet.out.isEmpty() && quiet.err.isEmpty(), qPrintable(quiet.out + quiet.err));

    const QStringList warned{"--stamp",    "--text",  "Far too large",   "--size", "3000",
                             "--existing", "replace", "--output-folder", "OUT",    "IN/a.pdf"};
    const Result quietWarned = run(QStringList{"--quiet"} + warned);
    QCOMPARE(quietWarned.exitCode, 0);
    QVERIFY2(quietWarned.err.contains("warning: the text is larger than"),
             qPrintable(quietWarned.err));
    QVERIFY(!quietWarned.out.contains("file stamped"));

    QCOMPARE(run(warned + QStringList{"--strict"}).exitCode, 3);
    QCOMPARE(run({"--stamp", "--strict", "--text", "S", "--existing", "replace", "--output-folder",
                  "OUT", "IN/four.pdf"})
                 .exitCode,
             0);
    QCOMPARE(run(warned + QStringList{"--strict", "IN/broken.pdf"}).exitCode, 1);

    const Result verbose = run(warned + QStringList{"--verbose"});
    QVERIFY2(verbose.err.contains("cpdf: "), qPrintable(verbose.err));
}

// With SOURCE_DATE_EPOCH set, two runs give the same bytes; without it the document ID keeps
// its first half (the document) and gets a new second half (this version).
void TestCommandLine::sourceDateEpochGivesTheSameBytes() {
    const auto stampedBytes = [&](const QStringList& environment, bool rewrite) {
        QDir(m_out).removeRecursively();
        QDir().mkpath(m_out);
        // A source with no startxref is written as a full copy, the others as an update.
        const Result result = run({"--stamp", "--text", "Same", "--output-folder", "OUT",
                                   rewrite ? "IN/rec.pdf" : "IN/a.pdf"},
                                  environment);
        QFile file(QDir(m_out).filePath(rewrite ? "rec_Stamped.pdf" : "a_Stamped.pdf"));
        if (result.exitCode != 0)
            qWarning("%s", qPrintable(result.out + result.err));
        return result.exitCode == 0 && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                      : QByteArray();
    };
    QVERIFY(writeRecoverablePdf(QDir(m_in).filePath("rec.pdf"), "habibi-rotated.pdf"));
    for (bool rewrite : {false, true}) {
        const QByteArray first = stampedBytes({"SOURCE_DATE_EPOCH=1700000000"}, rewrite);
        QVERIFY(!first.isEmpty());
        QCOMPARE(stampedBytes({"SOURCE_DATE_EPOCH=1700000000"}, rewrite), first);
        const QByteArray random = stampedBytes({}, rewrite);
        QVERIFY(!random.isEmpty());
        QVERIFY(random != first);
    }
    // The source's ID: its first half stays in a stamped copy, its second half does not.
    const auto idOf = [](const QString& path) {
        QProcess qpdf;
        qpdf.start("qpdf", {"--show-object=trailer", path});
        qpdf.waitForFinished(60000);
        const QRegularExpressionMatch m =
            QRegularExpression("/ID \\[ *<([0-9a-f]+)> *<([0-9a-f]+)> *\\]")
                .match(QString::fromLatin1(qpdf.readAllStandardOutput()));
        return m.hasMatch() ? QStringList{m.captured(1), m.captured(2)} : QStringList();
    };
    const QStringList sourceId = idOf(QDir(m_in).filePath("a.pdf"));
    stampedBytes({}, false);
    const QStringList stampedId = idOf(QDir(m_out).filePath("a_Stamped.pdf"));
    QVERIFY2(stampedId.size() == 2, "a stamped copy has a document ID");
    if (sourceId.size() == 2) {
        QCOMPARE(stampedId[0], sourceId[0]);
        QVERIFY(stampedId[1] != sourceId[1]);
    }
}

// The manual page and the completion scripts come from the option list of --help: the page
// renders, each script loads in its shell, and every option of --help is in all of them.
void TestCommandLine::manualPageAndCompletionsLoad() {
    const Result page = run({"--manual-page"});
    QCOMPARE(page.exitCode, 0);
    const Result help = run({"--help"});
    static const QRegularExpression optionName("--[a-z][a-z-]+");
    QStringList names;
    for (auto it = optionName.globalMatch(help.out); it.hasNext();)
        names.append(it.next().captured());
    names.removeDuplicates();
    QVERIFY(names.contains("--files-from") && names.contains("--no-keep-modified-time"));
    for (const QString& name : names)
        QVERIFY2(page.out.contains(QString(name).replace("-", "\\-")), qPrintable(name));
    const QString pagePath = QDir(m_folders->root()).filePath("velatrix.1");
    QVERIFY(writeFile(pagePath, page.out.toUtf8()));
    if (!QStandardPaths::findExecutable("man").isEmpty()) {
        QProcess man;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MANWIDTH", "80");
        man.setProcessEnvironment(env);
        man.start("man", {"-l", pagePath});
        QVERIFY(man.waitForFinished(60000));
        const QString shown = QString::fromUtf8(man.readAllStandardOutput());
        QVERIFY2(man.exitCode() == 0 && shown.contains("SOURCE_DATE_EPOCH"), qPrintable(shown));
    }
    const QList<QPair<QString, QStringList>> shells = {
        {"bash", {"-n"}}, {"zsh", {"-n"}}, {"fish", {"--no-execute"}}};
    for (const auto& [shell, check] : shells) {
        const Result script = run({"--completion", shell});
        QCOMPARE(script.exitCode, 0);
        for (const QString& name : names)
            QVERIFY2(script.out.contains(shell == "fish" ? "-l " + name.mid(2) : name),
                     qPrintable(shell + ": " + name));
        if (QStandardPaths::findExecutable(shell).isEmpty())
            continue;
        const QString path = QDir(m_folders->root()).filePath("completion." + shell);
        QVERIFY(writeFile(path, script.out.toUtf8()));
        QProcess process;
        process.start(shell, check + QStringList{path});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0,
                 qPrintable(shell + ": " + process.readAllStandardError()));
    }
}

// --name: the results' names from a pattern, with the run's claims and numbering; a pattern
// that cannot name files is refused before anything is written, naming --name.
void TestCommandLine::resultNamePatterns_data() {
    QTest::addColumn<QStringList>("arguments"); // after --stamp --text Named --output-folder OUT
    QTest::addColumn<QStringList>("existing");  // made in OUT before the run
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("made"); // in OUT afterwards, sorted
    QTest::addColumn<QString>("errHas");
    const QStringList none;
    QTest::newRow("default") << QStringList{"IN/a.pdf"} << none << 0 << QStringList{"a_Stamped.pdf"}
                             << "";
    QTest::newRow("position and name")
        << QStringList{"--name", "{n}-{name}", "IN/a.pdf", "IN/four.pdf"} << none << 0
        << QStringList{"1-a.pdf", "2-four.pdf"} << "";
    QTest::newRow("one name for two files is numbered")
        << QStringList{"--name", "same", "IN/a.pdf", "IN/four.pdf"} << none << 0
        << QStringList{"same (2).pdf", "same.pdf"} << "";
    QTest::newRow("folder and extension")
        << QStringList{"--name", "{folder}.{name}.{ext}", "IN/a.pdf"} << none << 0
        << QStringList{"in.a.pdf.pdf"} << ""; // the fixture's source folder is "in"
    // Bates numbers are known once a file is stamped: the name is given then, by the same
    // rules, and a file skipped then uses no numbers.
    const QStringList bates{
        "--text",         "ABC%Bates", "--bates-start", "7",
        "--bates-digits", "3",         "--name",        "{name} {bates-first}-{bates-last}"};
    QTest::newRow("Bates numbers")
        << bates + QStringList{"IN/a.pdf", "IN/four.pdf"} << none << 0
        << QStringList{"a ABC007-ABC007.pdf", "four ABC008-ABC011.pdf"} << "";
    QTest::newRow("Bates numbers, an existing result numbered")
        << bates + QStringList{"--existing", "number", "IN/a.pdf"}
        << QStringList{"a ABC007-ABC007.pdf"} << 0
        << QStringList{"a ABC007-ABC007 (2).pdf", "a ABC007-ABC007.pdf"} << "";
    QTest::newRow("Bates numbers, an existing result skips the file")
        << bates + QStringList{"--existing", "skip", "IN/a.pdf", "IN/four.pdf"}
        << QStringList{"a ABC007-ABC007.pdf"} << 0
        << QStringList{"a ABC007-ABC007.pdf", "four ABC007-ABC010.pdf"} << "";
    QTest::newRow("Bates fields without Bates numbers")
        << QStringList{"--name", "{bates-first}", "IN/a.pdf"} << none << 2 << QStringList{}
        << "%Bates";
    QTest::newRow("a separator") << QStringList{"--name", "x/{name}", "IN/a.pdf"} << none << 2
                                 << QStringList{} << "--name";
    QTest::newRow("a parent folder")
        << QStringList{"--name", "../{name}", "IN/a.pdf"} << none << 2 << QStringList{} << "--name";
    QTest::newRow("an unknown field") << QStringList{"--name", "{nom}", "IN/a.pdf"} << none << 2
                                      << QStringList{} << "unknown field {nom}";
    QTest::newRow("empty") << QStringList{"--name", "", "IN/a.pdf"} << none << 2 << QStringList{}
                           << "empty";
}

void TestCommandLine::resultNamePatterns() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, existing);
    QFETCH(int, exitCode);
    QFETCH(QStringList, made);
    QFETCH(QString, errHas);
    for (const QString& name : existing)
        QVERIFY(writeFile(QDir(m_out).filePath(name), "an older result"));
    const Result result =
        run(QStringList{"--stamp", "--text", "Named", "--output-folder", "OUT"} + arguments);
    const QString shown = "exit " + QString::number(result.exitCode) + "\nout:\n" + result.out +
                          "\nerr:\n" + result.err;
    QVERIFY2(result.exitCode == exitCode, qPrintable(shown));
    QVERIFY2(result.err.contains(errHas), qPrintable(shown));
    QStringList written = QDir(m_out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    made.sort();
    QCOMPARE(written, made);
    // Each new result shows its stamp; what was there before is unchanged.
    for (const QString& name : made) {
        QFile file(QDir(m_out).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (existing.contains(name))
            QCOMPARE(file.readAll(), QByteArray("an older result"));
        else
            QVERIFY2(pdfText(file.fileName())
                         .contains(arguments.contains("ABC%Bates") ? "ABC0" : "Named"),
                     qPrintable(name));
    }
}

// Files protected by a password, made here with qpdf in both ciphers: --password-file gives
// one password for every file or one per file; a file without the right password is its own
// outcome, and a stamped result keeps its source's encryption.
void TestCommandLine::protectedFiles_data() {
    QTest::addColumn<QString>("passwords"); // --password-file's text, "RC4"/"AES" for the paths;
                                            // "-": no --password-file
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("statuses"); // rc4.pdf, aes.pdf, a.pdf (not protected)
    QTest::addColumn<QString>("outHas");
    const QStringList allStamped{"stamped", "stamped", "stamped"};
    QTest::newRow("one password for all") << "user pw\n"
                                          << "1" << 0 << allStamped << "Done.";
    QTest::newRow("one password for all, two at once") << "owner pw"
                                                       << "2" << 0 << allStamped << "Done.";
    QTest::newRow("a password per file, as given") << "RC4:user pw\nAES:owner pw\n"
                                                   << "2" << 0 << allStamped << "Done.";
    QTest::newRow("a password per file, by absolute path") << "ABSRC4:user pw\r\nABSAES:user pw\r\n"
                                                           << "1" << 0 << allStamped << "Done.";
    QTest::newRow("no password") << "-"
                                 << "2" << 1
                                 << QStringList{"password-needed", "password-needed", "stamped"}
                                 << "needs a password";
    QTest::newRow("a wrong password")
        << "guess"
        << "1" << 1 << QStringList{"password-needed", "password-needed", "stamped"}
        << "wrong password";
    QTest::newRow("a password for one file only")
        << "AES:user pw"
        << "1" << 1 << QStringList{"password-needed", "stamped", "stamped"} << "needs a password";
}

void TestCommandLine::protectedFiles() {
    QFETCH(QString, passwords);
    QFETCH(QString, jobs);
    QFETCH(int, exitCode);
    QFETCH(QStringList, statuses);
    QFETCH(QString, outHas);
    const QString plain = QDir(m_in).filePath("a.pdf");
    const QString rc4 = QDir(m_in).filePath("rc4.pdf"), aes = QDir(m_in).filePath("aes.pdf");
    for (const auto& [path, cipher] : {std::pair{rc4, QStringList{"128", "--use-aes=n"}},
                                       std::pair{aes, QStringList{"256", "--print=none"}}}) {
        QProcess qpdf;
        qpdf.start("qpdf", QStringList{"--allow-weak-crypto", "--encrypt", "user pw", "owner pw"} +
                               cipher + QStringList{"--", plain, path});
        QVERIFY(qpdf.waitForFinished(60000));
        QCOMPARE(qpdf.exitCode(), 0);
    }
    QStringList arguments{"--stamp",         "--json", "--text", "Protected",
                          "--output-folder", "OUT",    "--jobs", jobs};
    if (passwords != "-") {
        // The paths of the per-file lines as given on the command line (relative to the
        // program's working folder, here the input folder) or absolute.
        passwords.replace("ABSRC4", rc4).replace("ABSAES", aes);
        passwords.replace("RC4", "rc4.pdf").replace("AES", "aes.pdf");
        const QString file = QDir(m_folders->root()).filePath("passwords");
        QVERIFY(writeFile(file, passwords.toUtf8()));
        arguments += {"--password-file", file};
    }
    arguments += {"rc4.pdf", "aes.pdf", "a.pdf"};
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(m_in);
    process.start(QStringLiteral(VELATRIX_PROGRAM), expanded(arguments));
    QVERIFY(process.waitForFinished(300000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QString shown =
        "exit " + QString::number(process.exitCode()) + "\nout:\n" + out + "\nerr:\n" + err;
    QVERIFY2(process.exitCode() == exitCode, qPrintable(shown));
    QVERIFY2((out + err).contains(outHas), qPrintable(shown));
    // No password reaches a message, and none is left on disk beside the results.
    QVERIFY2(!out.contains("user pw") && !err.contains("user pw") && !out.contains("owner pw") &&
                 !err.contains("owner pw"),
             qPrintable(shown));
    QHash<QString, QJsonObject> byName;
    QJsonObject finished;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        if (event.value("event").toString() == "file")
            byName.insert(QFileInfo(event.value("source").toString()).fileName(), event);
        if (event.value("event").toString() == "finished")
            finished = event;
    }
    QCOMPARE(finished.value("password_needed").toInt(-1),
             static_cast<int>(statuses.count("password-needed")));
    QCOMPARE(finished.value("stamped").toInt(-1), static_cast<int>(statuses.count("stamped")));
    const QStringList names{"rc4.pdf", "aes.pdf", "a.pdf"};
    for (int i = 0; i < names.size(); ++i) {
        const QJsonObject event = byName.value(names[i]);
        QVERIFY2(event.value("status").toString() == statuses[i],
                 qPrintable(names[i] + ": " + shown));
        const QString result =
            QDir(m_out).filePath(QFileInfo(names[i]).completeBaseName() + "_Stamped.pdf");
        QCOMPARE(QFileInfo::exists(result), statuses[i] == "stamped");
        if (statuses[i] != "stamped") {
            QVERIFY2(event.value("reason").toString().contains("password"), qPrintable(shown));
            continue;
        }
        if (names[i] == "a.pdf")
            continue;
        QProcess show, before;
        show.start("qpdf", {"--password=owner pw", "--show-encryption", result});
        before.start("qpdf",
                     {"--password=owner pw", "--show-encryption", QDir(m_in).filePath(names[i])});
        QVERIFY(show.waitForFinished(60000) && before.waitForFinished(60000));
        const QByteArray shownAfter = show.readAllStandardOutput();
        QVERIFY2(!shownAfter.contains("not encrypted"), shownAfter.constData());
        QCOMPARE(shownAfter, before.readAllStandardOutput());
    }
    QStringList written = QDir(m_out).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : written)
        QVERIFY2(name.endsWith("_Stamped.pdf"), qPrintable(name));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
