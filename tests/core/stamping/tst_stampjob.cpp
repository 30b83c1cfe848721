// "Start Stamping" from the click to the closing message: the real run, the real embedded tool
// and real PDFs. Only the window's parts are replaced by the small recording stand-ins of
// RunSeams.h, and the message boxes by ScriptedDialogs.

#include "RunFixtures.h"
#include "RunSeams.h"
#include "ScriptedDialogs.h"

#include "core/stamping/StampJob.h"
#include "core/stamping/ToolProvisioning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using ui::PointerState;

Q_DECLARE_METATYPE(StampKind)
Q_DECLARE_METATYPE(OutputMode)
Q_DECLARE_METATYPE(ExistingResult)
Q_DECLARE_METATYPE(std::optional<CheckedBox>)

class TestStampRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fourFilesStampedWithTheBarMoving();
    void checksThatStopTheRun_data();
    void checksThatStopTheRun();
    void textThatShowsNothingIsRefused_data();
    void textThatShowsNothingIsRefused();
    void checksThatLetTheRunGo_data();
    void checksThatLetTheRunGo();
    void secondClickDuringARunDoesNothing();
    void optionChangedDuringTheRunAppliesToTheNextRun();
    void sameNamedResultsAreKeptApart();
    void filesThatCannotBeStampedAreListed();
    void failuresWithOneReasonAreMerged();
    void crashedToolLeavesNothingBehind();
    void workerLostMidFileFailsOnlyThatFile_data();
    void workerLostMidFileFailsOnlyThatFile();
    void stopLetsTheQueuedFileFinish();
    void stopAtOnceReportsQueuedFilesNotStamped_data();
    void stopAtOnceReportsQueuedFilesNotStamped();
    void outcomesAreReportedOnceInListOrder_data();
    void outcomesAreReportedOnceInListOrder();
    void failedStampTextSkipsTheFile();
    void olderReadOnlyResultIsReplaced();
    void tempFolderIsLeftCleanAndPlantedToolNeverRuns();
    void unusableTempFallsBack();
    void missingToolStopsAfterOneMessage_data();
    void missingToolStopsAfterOneMessage();
    void twoProgramInstancesAtOnce();
    void windowClosingDuringARun();
    void programQuittingDuringARun();

    void parallelRunEqualsSequentialRun();
    void parallelBarCountsFinishedFiles();
    void stopEndsTheRunAfterTheFilesUnderWay_data();
    void stopEndsTheRunAfterTheFilesUnderWay();
    void existingResult_data();
    void existingResult();
    void keepModifiedTime_data();
    void keepModifiedTime();
    void batesNumbersRunAcrossFiles_data();
    void batesNumbersRunAcrossFiles();
    void detailsShowEveryOutcome();
    void noPageMatchingIsASkip();
    void unstampGivesBackTheFilesBeforeTheirStamp();
    void batesTexts_data();
    void batesTexts();

private:
    // Copies corpus files into the input folder under new names.
    QString input(const QString& corpusName, const QString& asName);
    std::unique_ptr<StampJob> makeRun(const StampRunOptions& options = {});

    std::unique_ptr<RunFolders> m_folders;
    QString m_in, m_out, m_temp;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    PlainFileSource m_files;
    PlainSettings m_settings;
    RecordingProgress m_progress;
    RecordingPointer m_pointer;
    QList<CheckedBox> m_focus;
};

void TestStampRun::init() {
    QVERIFY(QFileInfo::exists(corpus("minimal-document.pdf")));
    m_folders = std::make_unique<RunFolders>();
    QVERIFY(m_folders->isValid());
    m_in = m_folders->in();
    m_out = m_folders->out();
    m_temp = m_folders->temp();

    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_files = PlainFileSource();
    m_settings.record = StampSettings();
    m_settings.record.stampKind = StampKind::CustomText;
    m_settings.record.customText = QStringLiteral("Velatrix stamp");
    m_settings.record.positionIndex = 1;
    m_settings.record.positionName = QStringLiteral("Top Left");
    m_settings.record.fontName = QStringLiteral("Helvetica");
    m_settings.record.fontSize = QStringLiteral("24");
    m_settings.record.outputMode = OutputMode::ChosenFolder;
    m_settings.record.outputFolder = m_out;
    // One tool process at a time, as the window always ran: these cases follow the bar and the
    // order of single tool calls. Runs with several processes have cases of their own.
    m_settings.record.jobs = 1;
    m_settings.afterRead = nullptr;
    m_settings.reads = 0;
    m_progress = RecordingProgress();
    m_pointer = RecordingPointer();
    m_focus.clear();
}

void TestStampRun::cleanup() {
    m_dialogs.reset();
    m_folders.reset();
}

QString TestStampRun::input(const QString& corpusName, const QString& asName) {
    const QString path = QDir(m_in).filePath(asName);
    QFile::copy(corpus(corpusName), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

std::unique_ptr<StampJob> TestStampRun::makeRun(const StampRunOptions& options) {
    return std::make_unique<StampJob>(
        m_files, m_settings, m_progress, m_pointer, [this](CheckedBox box) { m_focus.append(box); },
        options);
}

// The bar shows each file's end point while that file is stamped, then goes back to idle;
// every output carries the stamp; the pointer is the hourglass while the run works.
void TestStampRun::fourFilesStampedWithTheBarMoving() {
    m_files.entries = {input("minimal-document.pdf", "a.pdf"),
                       input("pdflatex-4-pages.pdf", "b.pdf"), input("habibi-rotated.pdf", "c.pdf"),
                       input("libreoffice-form.pdf", "d.pdf")};
    // The value the bar holds while each tool call runs.
    QList<double> valueDuringCall;
    m_progress.onChange = [&](const RecordingProgress::Event& e) {
        if (!e.isValue && e.text.startsWith("Processing: ") && m_progress.events.size() >= 2 &&
            m_progress.events[m_progress.events.size() - 2].text == e.text)
            valueDuringCall.append(m_progress.value);
    };
    auto run = makeRun();
    run->start();

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QCOMPARE(m_progress.values(), (QList<double>{25, 50, 75, 100, 0}));
    QCOMPARE(valueDuringCall, (QList<double>{25, 50, 75, 100}));
    QCOMPARE(m_progress.texts(),
             (QStringList{"Processing: a.pdf", "Processing: a.pdf", "Processing: b.pdf",
                          "Processing: b.pdf", "Processing: c.pdf", "Processing: c.pdf",
                          "Processing: d.pdf", "Processing: d.pdf", "Progress Bar"}));
    QCOMPARE(m_pointer.history.first(), PointerState::Hourglass);
    QCOMPARE(m_pointer.state, PointerState::Default);
    QVERIFY(!run->busy());
    QVERIFY(run->toolCommand().isEmpty());
    QCOMPARE(m_settings.reads, 1); // once, at the start: the run works with that copy

    for (const QString name : {"a", "b", "c", "d"}) {
        const QString output = QDir(m_out).filePath(name + "_Stamped.pdf");
        QVERIFY2(pdfText(output).contains("Velatrix stamp"), qPrintable(output));
    }
    QCOMPARE(entriesOf(m_out).size(), 4);
    QVERIFY(entriesOf(m_temp).isEmpty());
}

void TestStampRun::checksThatStopTheRun_data() {
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<std::optional<StampKind>>("kind");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("outputFolder"); // "OUT" stands for the test's output folder
    QTest::addColumn<QString>("fontSize");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<std::optional<CheckedBox>>("focus");

    const QStringList noFolder{"Folder does not exist. Please select another folder."};
    const QStringList badTime{"Type the time to stamp as HH:MM:SS or HH:MM, in 24-hour form "
                              "(14:30:00) or with AM or PM (2:30 PM)."};
    const auto none = std::optional<CheckedBox>();
    const auto custom = std::optional<StampKind>(StampKind::CustomText);
    const auto time = std::optional<StampKind>(StampKind::Time);
    const auto dateTime = std::optional<StampKind>(StampKind::DateAndTime);

    const auto fontSize = std::optional(CheckedBox::FontSize);

    QTest::newRow("empty list") << true << custom << ""
                                << "OUT"
                                << "24" << QStringList{"No files added."} << none;
    QTest::newRow("chosen folder missing") << false << custom << ""
                                           << "/no/such/folder"
                                           << "24" << noFolder << none;
    QTest::newRow("chosen folder empty") << false << custom << ""
                                         << ""
                                         << "24" << noFolder << none;
    QTest::newRow("time with four fields")
        << false << time << "00:00:00:00"
        << "OUT"
        << "24" << badTime << std::optional(CheckedBox::StampTime);
    QTest::newRow("hour 25") << false << time << "25:00:00"
                             << "OUT"
                             << "24" << badTime << std::optional(CheckedBox::StampTime);
    QTest::newRow("date and time, hour 25")
        << false << dateTime << "25:00:00"
        << "OUT"
        << "24" << badTime << std::optional(CheckedBox::DateTimeTime);
    QTest::newRow("no stamp kind") << false << std::optional<StampKind>() << ""
                                   << "OUT"
                                   << "24" << QStringList{} << none;
    // A size the tool cannot take would fail every file: it is refused once, before the run.
    QTest::newRow("empty font size") << false << custom << ""
                                     << "OUT"
                                     << " " << QStringList{"Please enter a font size."} << fontSize;
    QTest::newRow("font size not a number")
        << false << custom << ""
        << "OUT"
        << "big"
        << QStringList{"The font size \"big\" is not a number of points from 0.01 to 100000."}
        << fontSize;
    QTest::newRow("font size 0")
        << false << custom << ""
        << "OUT"
        << "0" << QStringList{"The font size \"0\" is not a number of points from 0.01 to 100000."}
        << fontSize;
}

// A failed check shows its message (or nothing without a stamp kind), touches no file, writes
// no tool, and leaves the run ready for the next click.
void TestStampRun::checksThatStopTheRun() {
    QFETCH(bool, emptyList);
    QFETCH(std::optional<StampKind>, kind);
    QFETCH(QString, time);
    QFETCH(QString, outputFolder);
    QFETCH(QString, fontSize);
    QFETCH(QStringList, messages);
    QFETCH(std::optional<CheckedBox>, focus);

    if (!emptyList)
        m_files.entries = {input("minimal-document.pdf", "a.pdf")};
    m_settings.record.stampKind = kind;
    m_settings.record.stampTime = time;
    m_settings.record.dateTimeDate = QDate(2022, 3, 1);
    m_settings.record.dateTimeTime = time;
    m_settings.record.outputFolder = outputFolder == "OUT" ? m_out : outputFolder;
    m_settings.record.fontSize = fontSize;

    auto run = makeRun();
    for (int click = 1; click <= 2; ++click) {
        run->start();
        QVERIFY(!run->busy());
        QCOMPARE(m_dialogs->messageTexts().size(), messages.size() * click);
    }
    QCOMPARE(m_dialogs->messageTexts().mid(0, messages.size()), messages);
    const QList<CheckedBox> expectedFocus =
        focus ? QList<CheckedBox>{*focus, *focus} : QList<CheckedBox>{};
    QCOMPARE(m_focus, expectedFocus);
    QVERIFY(m_progress.events.isEmpty());
    QVERIFY(m_pointer.history.isEmpty());
    QVERIFY(entriesOf(m_out).isEmpty());
    QCOMPARE(entriesOf(m_in).size(), emptyList ? 0 : 1);
    QVERIFY(entriesOf(m_temp).isEmpty());
}

// A custom text that would stamp nothing visible is refused before the run, with the focus in
// the text box: a run never writes results identical to their sources and calls that done.
void TestStampRun::textThatShowsNothingIsRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("line breaks, also as \\n") << "\n \\n\t";
    QTest::newRow("invisible characters") << QString::fromUtf8("\u00AD\u200B\u200D\u2060");
}

void TestStampRun::textThatShowsNothingIsRefused() {
    QFETCH(QString, text);
    m_files.entries = {input("minimal-document.pdf", "a.pdf")};
    m_settings.record.stampKind = StampKind::CustomText;
    m_settings.record.customText = text;
    auto run = makeRun();
    run->start();

    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{"The custom text is empty: there is nothing to stamp. Type the text to "
                         "stamp."});
    QCOMPARE(m_focus, QList<CheckedBox>{CheckedBox::CustomText});
    QVERIFY(run->refusal() && run->refusal()->kind == RunProblem::Kind::NothingVisible);
    QVERIFY(entriesOf(m_out).isEmpty());
    QVERIFY(entriesOf(m_temp).isEmpty());
}

void TestStampRun::checksThatLetTheRunGo_data() {
    QTest::addColumn<std::optional<StampKind>>("kind");
    QTest::addColumn<OutputMode>("mode");
    QTest::addColumn<QString>("outputFolder");
    QTest::addColumn<QString>("stampTime");    // stampTimeBox
    QTest::addColumn<QString>("dateTimeTime"); // dateTimeTimeBox
    QTest::addColumn<QString>("stamp");        // what the result shows

    // With results beside their sources the folder text is not looked at.
    QTest::newRow("source folder, missing folder text")
        << std::optional(StampKind::CustomText) << OutputMode::SourceFolder << "/no/such/folder"
        << "14:05:09"
        << "08:00:00"
        << "Velatrix stamp";
    QTest::newRow("good time") << std::optional(StampKind::Time) << OutputMode::ChosenFolder
                               << "OUT"
                               << "14:05:09"
                               << "08:00:00"
                               << "14:05:09";
    QTest::newRow("good date and time")
        << std::optional(StampKind::DateAndTime) << OutputMode::ChosenFolder << "OUT"
        << "14:05:09"
        << "08:00:00"
        << "08:00:00";
    // Each kind checks its own time box only; the other box may hold anything.
    QTest::newRow("time, other box bad")
        << std::optional(StampKind::Time) << OutputMode::ChosenFolder << "OUT"
        << "14:05:09"
        << "25:00:00"
        << "14:05:09";
    QTest::newRow("date and time, other box bad")
        << std::optional(StampKind::DateAndTime) << OutputMode::ChosenFolder << "OUT"
        << "00:00:00:00"
        << "08:00:00"
        << "08:00:00";
    QTest::newRow("custom text, both boxes bad")
        << std::optional(StampKind::CustomText) << OutputMode::ChosenFolder << "OUT"
        << "00:00:00:00"
        << "25:00:00"
        << "Velatrix stamp";
}

void TestStampRun::checksThatLetTheRunGo() {
    QFETCH(std::optional<StampKind>, kind);
    QFETCH(OutputMode, mode);
    QFETCH(QString, outputFolder);
    QFETCH(QString, stampTime);
    QFETCH(QString, dateTimeTime);
    QFETCH(QString, stamp);

    m_files.entries = {input("minimal-document.pdf", "a.pdf")};
    m_settings.record.stampKind = kind;
    m_settings.record.stampTime = stampTime;
    m_settings.record.dateTimeDate = QDate(2022, 3, 1);
    m_settings.record.dateTimeTime = dateTimeTime;
    m_settings.record.outputMode = mode;
    m_settings.record.outputFolder = outputFolder == "OUT" ? m_out : outputFolder;

    makeRun()->start();
    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QVERIFY(m_focus.isEmpty());
    const QString folder = mode == OutputMode::SourceFolder ? m_in : m_out;
    QVERIFY(pdfText(QDir(folder).filePath("a_Stamped.pdf")).contains(stamp));
}

// The click is handled while the first file's tool runs; it neither starts a run of its own nor
// disturbs the one under way.
void TestStampRun::secondClickDuringARunDoesNothing() {
    m_files.entries = {input("minimal-document.pdf", "a.pdf"),
                       input("minimal-document.pdf", "b.pdf")};
    auto run = makeRun();
    bool busyAtSecondClick = false;
    bool clicked = false;
    m_progress.onChange = [&](const RecordingProgress::Event& e) {
        if (!clicked && e.text == "Processing: a.pdf") {
            clicked = true;
            QTimer::singleShot(0, [&] {
                busyAtSecondClick = run->busy();
                run->start();
            });
        }
    };
    run->start();

    QVERIFY(clicked);
    QVERIFY(busyAtSecondClick);
    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QCOMPARE(m_settings.reads, 1);
    QCOMPARE(m_progress.values(), (QList<double>{50, 100, 0}));
    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "b_Stamped.pdf"}));
}

// A run reads the settings once: a change made while it works (the text, the output folder)
// applies to the next run, never to the files still to come, so one run never splits its
// results between two folders.
void TestStampRun::optionChangedDuringTheRunAppliesToTheNextRun() {
    m_files.entries = {input("minimal-document.pdf", "a.pdf"),
                       input("minimal-document.pdf", "b.pdf"),
                       input("minimal-document.pdf", "c.pdf")};
    m_settings.record.customText = "First text";
    const QString elsewhere = QDir(m_folders->root()).filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    auto run = makeRun();
    m_progress.onChange = [&](const RecordingProgress::Event& e) {
        if (e.text == "Processing: a.pdf") {
            m_settings.record.customText = "Second text";
            m_settings.record.outputFolder = elsewhere;
        }
    };
    run->start();

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "b_Stamped.pdf", "c_Stamped.pdf"}));
    QVERIFY(entriesOf(elsewhere).isEmpty());
    for (const QString name : {"a", "b", "c"}) {
        const QString text = pdfText(QDir(m_out).filePath(name + "_Stamped.pdf"));
        QVERIFY2(text.contains("First text") && !text.contains("Second text"), qPrintable(text));
    }

    m_progress.onChange = nullptr;
    run->start();
    QCOMPARE(entriesOf(elsewhere),
             (QStringList{"a_Stamped.pdf", "b_Stamped.pdf", "c_Stamped.pdf"}));
    QVERIFY(pdfText(QDir(elsewhere).filePath("c_Stamped.pdf")).contains("Second text"));
}

// With one chosen folder, sources of the same name never overwrite each other's result: a
// result name already written in this run gets a number, and the closing message says so. A
// result of an earlier run is replaced as before.
void TestStampRun::sameNamedResultsAreKeptApart() {
    QVERIFY(QDir(m_in).mkdir("other"));
    QVERIFY(QDir(m_in).mkdir("third"));
    const QString first = input("minimal-document.pdf", "a.pdf");
    const QString second = input("pdflatex-4-pages.pdf", "other/a.pdf");
    const QString third = input("habibi-rotated.pdf", "third/a.pdf");
    // The same file listed twice is stamped once.
    m_files.entries = {first, second, second, third};
    // An earlier run's numbered result is replaced, as the plain one would be: a second run of
    // the same list gives the same names.
    QVERIFY(writeFile(QDir(m_out).filePath("a_Stamped (2).pdf"), "an earlier run's result"));
    auto run = makeRun();
    run->start();

    const QString otherFolder = QDir::toNativeSeparators(QDir(m_in).filePath("other"));
    const QString thirdFolder = QDir::toNativeSeparators(QDir(m_in).filePath("third"));
    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{"Done.\n2 files were saved under another name:\na.pdf (" + otherFolder +
                         "): saved as a_Stamped (2).pdf, as an earlier file of this run has the "
                         "same result name\na.pdf (" +
                         thirdFolder +
                         "): saved as a_Stamped (3).pdf, as an earlier file of this run has the "
                         "same result name"});
    QCOMPARE(entriesOf(m_out),
             (QStringList{"a_Stamped (2).pdf", "a_Stamped (3).pdf", "a_Stamped.pdf"}));
    QCOMPARE(run->outcomes().size(), 3);
    QCOMPARE(pageCount(QDir(m_out).filePath("a_Stamped.pdf")), 1);
    QCOMPARE(pageCount(QDir(m_out).filePath("a_Stamped (2).pdf")), 4);
}

// Good files are stamped; each file that is not is named with the tool's reason or the run's
// own, and leaves no result of its name behind.
void TestStampRun::filesThatCannotBeStampedAreListed() {
    const QString damaged = QDir(m_in).filePath("damaged.pdf");
    QVERIFY(writeFile(damaged, "%PDF-1.4\nThis is no PDF body at all.\n%%EOF\n"));
    const QString recoverable = QDir(m_in).filePath("recoverable.pdf");
    QVERIFY(writeRecoverablePdf(recoverable, "habibi-rotated.pdf"));
    m_files.entries = {input("minimal-document.pdf", "a.pdf"), QDir(m_in).filePath("missing.pdf"),
                       damaged, input("libreoffice-writer-password.pdf", "locked.pdf"),
                       recoverable};
    // Results of an earlier run stay as they were when their file fails.
    QVERIFY(writeFile(QDir(m_out).filePath("locked_Stamped.pdf"), "old result"));
    QVERIFY(writeFile(QDir(m_out).filePath("missing_Stamped.pdf"), "old result"));

    makeRun()->start();

    const QStringList messages = m_dialogs->messageTexts();
    QCOMPARE(messages.size(), 1);
    const QStringList lines = messages.first().split('\n');
    QVERIFY2(lines.size() == 8, qPrintable(messages.first()));
    QCOMPARE(lines[0], "2 of 5 files stamped, 1 of them with warnings; 2 could not be stamped; 1 "
                       "not opened without the right password.");
    QCOMPARE(lines[1], "2 of 5 files could not be stamped:");
    QCOMPARE(lines[2], "missing.pdf: file not found");
    QVERIFY2(lines[3].startsWith("damaged.pdf: ") && lines[3].size() > 20, qPrintable(lines[3]));
    // A file that needs a password is an outcome of its own, with its reason.
    QCOMPARE(lines[4], "1 file was protected by a password:");
    QCOMPARE(lines[5], "locked.pdf: needs a password: the file is protected");
    // The repaired file is stamped, and the repair is news the user must see.
    QCOMPARE(lines[6], "1 file was stamped with warnings:");
    QVERIFY2(lines[7].startsWith("recoverable.pdf: "), qPrintable(lines[7]));
    // The closing message names the file once; the tool's own "cpdf: PATH:" prefix is gone.
    QVERIFY(!messages.first().contains(m_in));

    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "locked_Stamped.pdf",
                                            "missing_Stamped.pdf", "recoverable_Stamped.pdf"}));
    QFile locked(QDir(m_out).filePath("locked_Stamped.pdf"));
    QVERIFY(locked.open(QIODevice::ReadOnly));
    QCOMPARE(locked.readAll(), QByteArray("old result"));
    QVERIFY(pdfText(QDir(m_out).filePath("recoverable_Stamped.pdf")).contains("Velatrix stamp"));
    QCOMPARE(m_progress.values().last(), 0.0);
    QCOMPARE(m_progress.texts().last(), "Progress Bar");
}

void TestStampRun::failuresWithOneReasonAreMerged() {
    for (int i = 1; i <= 12; ++i)
        m_files.entries.append(QDir(m_in).filePath(QStringLiteral("gone%1.pdf").arg(i)));
    makeRun()->start();

    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{"0 of 12 files stamped; 12 could not be stamped.\n12 of 12 files could "
                         "not be stamped:\n12 files: file not found (gone1.pdf, gone2.pdf, "
                         "gone3.pdf, gone4.pdf, gone5.pdf and 7 more)"});
}

// A tool that dies mid-write cannot remove its hidden temporary file; the run does, and the
// earlier result stays.
void TestStampRun::crashedToolLeavesNothingBehind() {
    m_files.entries = {input("minimal-document.pdf", "a.pdf")};
    const QString older = QDir(m_out).filePath("a_Stamped.pdf");
    QVERIFY(writeFile(older, "an older result"));
    StampRunOptions options;
    options.toolResourcePrefix = QStringLiteral(":/crashing-tool/");
    makeRun(options)->start();

    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{"0 of 1 file stamped; 1 could not be stamped.\n1 of 1 file could not "
                         "be stamped:\na.pdf: the PDF tool stopped unexpectedly"});
    QCOMPARE(entriesOf(m_out), QStringList{"a_Stamped.pdf"});
    QFile kept(older);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an older result"));
}

namespace {

// A details view that keeps what it was shown.
class RecordingDetails final : public RunDetailsView {
public:
    QList<QList<FileOutcome>> shown;
    void showRunDetails(const QList<FileOutcome>& outcomes) override { shown.append(outcomes); }
};

QString kindText(FileOutcome::Kind kind) {
    switch (kind) {
    case FileOutcome::Kind::Stamped:
        return QStringLiteral("stamped");
    case FileOutcome::Kind::StampedWithWarnings:
        return QStringLiteral("stamped-with-warnings");
    case FileOutcome::Kind::Skipped:
        return QStringLiteral("skipped");
    case FileOutcome::Kind::NotReached:
        return QStringLiteral("not-reached");
    case FileOutcome::Kind::PasswordNeeded:
        return QStringLiteral("password-needed");
    case FileOutcome::Kind::Failed:
        break;
    }
    return QStringLiteral("failed");
}

// Each outcome as "kind name result-name reason", for comparing two runs.
QStringList outcomeLines(const QList<FileOutcome>& outcomes) {
    QStringList lines;
    for (const FileOutcome& o : outcomes)
        lines.append(kindText(o.kind) + ' ' + QFileInfo(o.sourcePath).fileName() + ' ' +
                     QFileInfo(o.resultPath).fileName() + ' ' + o.reason + ' ' + o.batesRange);
    return lines;
}

// The input files the tool's workers began, one entry a job, from the log the tool keeps for
// tests (VELATRIX_TEST_WORKER_LOG).
QStringList workerJobInputs(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList inputs;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList args = QString::fromUtf8(line).split('\t', Qt::SkipEmptyParts);
        const qsizetype output = args.indexOf("-o");
        if (output > 0)
            inputs.append(QFileInfo(args[output - 1]).fileName());
    }
    return inputs;
}

} // namespace

// A tool worker that dies or stops answering in the middle of a file (made to, through the
// tool's trigger for tests) fails that file with the reason, leaves nothing of it behind, and
// is replaced: the files before and after it are stamped, and the run is not reported clean.
// The file queued behind the lost one goes to the new worker: every file is begun by a worker
// exactly once and reported exactly once.
void TestStampRun::workerLostMidFileFailsOnlyThatFile_data() {
    QTest::addColumn<QByteArray>("trigger");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<QString>("reason");
    QTest::newRow("crash, one worker")
        << QByteArray("VELATRIX_TEST_WORKER_CRASH") << 1 << "the PDF tool stopped unexpectedly";
    QTest::newRow("crash, two workers")
        << QByteArray("VELATRIX_TEST_WORKER_CRASH") << 2 << "the PDF tool stopped unexpectedly";
    QTest::newRow("hang, one worker") << QByteArray("VELATRIX_TEST_WORKER_HANG") << 1
                                      << "the PDF tool gave no result in time and was stopped";
    QTest::newRow("hang, two workers") << QByteArray("VELATRIX_TEST_WORKER_HANG") << 2
                                       << "the PDF tool gave no result in time and was stopped";
}

void TestStampRun::workerLostMidFileFailsOnlyThatFile() {
    QFETCH(QByteArray, trigger);
    QFETCH(int, jobs);
    QFETCH(QString, reason);
    m_files.entries = {input("minimal-document.pdf", "a.pdf"),
                       input("pdflatex-4-pages.pdf", "worker-lost-here.pdf"),
                       input("minimal-document.pdf", "c.pdf"),
                       input("pdflatex-4-pages.pdf", "d.pdf")};
    const QString older = QDir(m_out).filePath("worker-lost-here_Stamped.pdf");
    QVERIFY(writeFile(older, "an older result"));
    m_settings.record.jobs = jobs;
    qputenv(trigger.constData(), "worker-lost-here.pdf");
    const QString log = QDir(m_folders->root()).filePath("worker.log");
    qputenv("VELATRIX_TEST_WORKER_LOG", QFile::encodeName(log));
    StampRunOptions options;
    options.runAndWait.workerAnswerTimeoutMs = 1500;
    auto run = makeRun(options);
    QList<int> reported;
    run->setOutcomeListener([&](int index, const FileOutcome&) { reported.append(index); });
    run->start();
    qunsetenv(trigger.constData());
    qunsetenv("VELATRIX_TEST_WORKER_LOG");

    QStringList begun = workerJobInputs(log);
    begun.sort();
    QCOMPARE(begun, (QStringList{"a.pdf", "c.pdf", "d.pdf", "worker-lost-here.pdf"}));
    std::sort(reported.begin(), reported.end());
    QCOMPARE(reported, (QList<int>{1, 2, 3, 4}));

    const QList<FileOutcome> outcomes = run->outcomes();
    QCOMPARE(outcomes.size(), 4);
    for (int i : {0, 2, 3})
        QCOMPARE(outcomes[i].kind, FileOutcome::Kind::Stamped);
    QCOMPARE(outcomes[1].kind, FileOutcome::Kind::Failed);
    QCOMPARE(outcomes[1].reason, reason);
    QVERIFY(!allStampedCleanly(outcomes));
    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{"3 of 4 files stamped; 1 could not be stamped.\n1 of 4 files could not "
                         "be stamped:\nworker-lost-here.pdf: " +
                         reason});
    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "c_Stamped.pdf", "d_Stamped.pdf",
                                            "worker-lost-here_Stamped.pdf"}));
    QFile kept(older);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an older result"));
    QVERIFY(entriesOf(m_temp).isEmpty());
}

// Stop asked as the first file ends: the file already handed to the worker behind it counts
// as under way and is finished and reported as stamped (it is, whole); nothing after it is
// begun.
void TestStampRun::stopLetsTheQueuedFileFinish() {
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"})
        m_files.entries.append(input("pdflatex-4-pages.pdf", name));
    const QString log = QDir(m_folders->root()).filePath("worker.log");
    qputenv("VELATRIX_TEST_WORKER_LOG", QFile::encodeName(log));
    auto run = makeRun();
    run->setOutcomeListener([&](int index, const FileOutcome&) {
        if (index == 1)
            run->requestStop();
    });
    run->start();
    qunsetenv("VELATRIX_TEST_WORKER_LOG");

    QCOMPARE(outcomeLines(run->outcomes()),
             (QStringList{"stamped a.pdf a_Stamped.pdf  ", "stamped b.pdf b_Stamped.pdf  ",
                          "not-reached c.pdf  not stamped: the run was stopped ",
                          "not-reached d.pdf  not stamped: the run was stopped "}));
    QCOMPARE(m_dialogs->messageTexts().value(0).section('\n', 0, 0), "Stopped after 2 of 4 files.");
    QCOMPARE(workerJobInputs(log), (QStringList{"a.pdf", "b.pdf"}));
    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "b_Stamped.pdf"}));
    QVERIFY(entriesOf(m_temp).isEmpty());
}

void TestStampRun::stopAtOnceReportsQueuedFilesNotStamped_data() {
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("files");
    // The outcome lines once the worker of the stuck file (b.pdf) holds one more file queued
    // and every other file is done.
    QTest::addColumn<QStringList>("outcomes");
    const QString duringB = "not-reached b.pdf  not stamped: the run was stopped while this file "
                            "was stamped ";
    QTest::newRow("one worker, c queued behind b")
        << 1 << 4
        << QStringList{"stamped a.pdf a_Stamped.pdf  ", duringB,
                       "not-reached c.pdf  not stamped: the run was stopped ",
                       "not-reached d.pdf  not stamped: the run was stopped "};
    QTest::newRow("two workers, d queued behind b")
        << 2 << 6 << QStringList{"stamped a.pdf a_Stamped.pdf  ",
                                 duringB,
                                 "stamped c.pdf c_Stamped.pdf  ",
                                 "not-reached d.pdf  not stamped: the run was stopped ",
                                 "stamped e.pdf e_Stamped.pdf  ",
                                 "stamped f.pdf f_Stamped.pdf  "};
}

// Stop at once while a worker is stuck in b.pdf with the next file already handed to it: the
// stuck file and the queued one are reported as not stamped, the queued one as never begun,
// and neither leaves a result or a temporary file; the files other workers finished stand.
void TestStampRun::stopAtOnceReportsQueuedFilesNotStamped() {
    QFETCH(int, jobs);
    QFETCH(int, files);
    QFETCH(QStringList, outcomes);
    for (int i = 0; i < files; ++i)
        m_files.entries.append(
            input("pdflatex-4-pages.pdf", QString(QChar('a' + i)) + QStringLiteral(".pdf")));
    m_settings.record.jobs = jobs;
    qputenv("VELATRIX_TEST_WORKER_HANG", "b.pdf");
    const QString log = QDir(m_folders->root()).filePath("worker.log");
    qputenv("VELATRIX_TEST_WORKER_LOG", QFile::encodeName(log));
    RecordingDetails details;
    m_dialogs->nextMessageAnswer(ui::MessageAnswer::Details);
    auto run = makeRun();
    run->setDetailsView(&details);
    const int doneBeforeStop = files - 2 - (jobs == 1 ? 1 : 0);
    int done = 0;
    run->setOutcomeListener([&](int, const FileOutcome&) { ++done; });
    QTimer watch;
    watch.setInterval(20);
    int quietPolls = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Once every file that can end has ended, a few more polls let the queued job reach
        // the stuck worker's input.
        if (done == doneBeforeStop && ++quietPolls == 10)
            run->stopNow();
    });
    watch.start();
    run->start();
    watch.stop();
    qunsetenv("VELATRIX_TEST_WORKER_HANG");
    qunsetenv("VELATRIX_TEST_WORKER_LOG");

    QCOMPARE(details.shown.size(), 1);
    QCOMPARE(outcomeLines(details.shown.first()), outcomes);
    QStringList expectedResults;
    for (const QString& line : outcomes) {
        if (line.startsWith("stamped "))
            expectedResults.append(line.section(' ', 2, 2));
    }
    QCOMPARE(entriesOf(m_out), expectedResults);
    // The queued file was handed to the stuck worker, and no worker began it.
    QVERIFY(!workerJobInputs(log).contains(jobs == 1 ? "c.pdf" : "d.pdf"));
    QVERIFY(entriesOf(m_temp).isEmpty());
    QVERIFY(!run->busy());
}

// The outcomes reach the listener once per file, and the tool begins each PDF once; with one
// worker both in list order, even where a file is judged without the tool (missing, a folder)
// while the worker still stamps the file before it. The outcomes list the files in list order
// either way.
void TestStampRun::outcomesAreReportedOnceInListOrder_data() {
    QTest::addColumn<int>("jobs");
    QTest::newRow("one worker") << 1;
    QTest::newRow("two workers") << 2;
}

void TestStampRun::outcomesAreReportedOnceInListOrder() {
    QFETCH(int, jobs);
    QVERIFY(QDir(m_in).mkdir("folder.pdf"));
    m_files.entries = {
        input("pdflatex-4-pages.pdf", "a.pdf"), QDir(m_in).filePath("missing.pdf"),
        input("pdflatex-4-pages.pdf", "b.pdf"), QDir(m_in).filePath("folder.pdf"),
        QDir(m_in).filePath("gone.pdf"),        input("minimal-document.pdf", "c.pdf"),
        input("pdflatex-4-pages.pdf", "d.pdf")};
    m_settings.record.jobs = jobs;
    auto run = makeRun();
    QList<int> reported;
    QList<int> begun;
    run->setOutcomeListener([&](int index, const FileOutcome&) { reported.append(index); });
    run->setStartListener([&](int index) { begun.append(index); });
    run->start();

    // With two workers a file may end, and a worker reach the file queued behind it, before
    // the other worker is done with an earlier one.
    if (jobs > 1) {
        std::sort(reported.begin(), reported.end());
        std::sort(begun.begin(), begun.end());
    }
    QCOMPARE(reported, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    // The tool begins each PDF once.
    QCOMPARE(begun, (QList<int>{1, 3, 6, 7}));
    const QStringList lines = outcomeLines(run->outcomes());
    QCOMPARE(lines.size(), 7);
    for (int i : {0, 2, 5, 6})
        QVERIFY2(lines[i].startsWith("stamped "), qPrintable(lines[i]));
    QVERIFY2(lines[1].startsWith("failed missing.pdf"), qPrintable(lines[1]));
    QVERIFY2(lines[3].startsWith("failed folder.pdf"), qPrintable(lines[3]));
    QVERIFY2(lines[4].startsWith("failed gone.pdf"), qPrintable(lines[4]));
    QVERIFY(entriesOf(m_temp).isEmpty());
}

// A file whose stamp text cannot be made (its date is gone with it) is failed and named; it is
// not stamped with the text of the file before it.
void TestStampRun::failedStampTextSkipsTheFile() {
    m_files.entries = {input("minimal-document.pdf", "a.pdf"),
                       input("minimal-document.pdf", "b.pdf"),
                       input("minimal-document.pdf", "c.pdf")};
    m_settings.record.stampKind = StampKind::FileProperty;
    m_settings.record.fileDateSource = 1;
    m_settings.record.fileDateLayout = "Datestamp";
    // b.pdf goes away after the run was planned, while a.pdf is stamped.
    m_progress.onChange = [&](const RecordingProgress::Event& e) {
        if (e.text == "Processing: a.pdf")
            QFile::remove(m_files.entries[1]);
    };
    makeRun()->start();

    const QStringList lines = m_dialogs->messageTexts().value(0).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], "2 of 3 files stamped; 1 could not be stamped.");
    QCOMPARE(lines[1], "1 of 3 files could not be stamped:");
    QVERIFY2(lines[2].startsWith("b.pdf: ") && lines[2].size() > 8, qPrintable(lines[2]));
    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "c_Stamped.pdf"}));
}

void TestStampRun::olderReadOnlyResultIsReplaced() {
    m_files.entries = {input("minimal-document.pdf", "a.pdf")};
    const QString older = QDir(m_out).filePath("a_Stamped.pdf");
    QVERIFY(writeFile(older, "an older result"));
    QVERIFY(QFile::setPermissions(older, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    makeRun()->start();
    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QVERIFY(pdfText(older).contains("Velatrix stamp"));
}

// The tool lives in a folder of the run's own: a file named like the tool in the temp folder is
// never run, and after the run only what was there before remains.
void TestStampRun::tempFolderIsLeftCleanAndPlantedToolNeverRuns() {
    const QString marker = QDir(m_folders->root()).filePath("planted-tool-ran");
    const QString planted = QDir(m_temp).filePath(toolFileName());
    QVERIFY(
        writeFile(planted, QStringLiteral("#!/bin/sh\ntouch '%1'\nexit 0\n").arg(marker).toUtf8()));
    QVERIFY(QFile::setPermissions(planted, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner));
    m_files.entries = {input("minimal-document.pdf", "a.pdf"),
                       input("minimal-document.pdf", "b.pdf")};
    QStringList duringRun;
    m_progress.onChange = [&](const RecordingProgress::Event& e) {
        if (e.text == "Processing: b.pdf")
            duringRun = entriesOf(m_temp);
    };
    auto run = makeRun();
    run->start();

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QVERIFY(!QFileInfo::exists(marker));
    QCOMPARE(duringRun.size(), 2); // the planted file and the run's own folder
    QCOMPARE(entriesOf(m_temp), QStringList{toolFileName()});
    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "b_Stamped.pdf"}));
}

// A TEMP that cannot take the tool (missing here; mounted noexec elsewhere) does not fail the
// run: the tool goes into the system temp folder instead.
void TestStampRun::unusableTempFallsBack() {
    qputenv("TEMP", QFile::encodeName(QDir(m_temp).filePath("missing")));
    m_files.entries = {input("minimal-document.pdf", "a.pdf")};
    QStringList duringRun;
    m_progress.onChange = [&](const RecordingProgress::Event& e) {
        if (e.text == "Processing: a.pdf")
            duringRun = entriesOf(m_folders->fallback("tmpdir"));
    };
    makeRun()->start();

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QCOMPARE(duringRun.size(), 1);
    QVERIFY(pdfText(QDir(m_out).filePath("a_Stamped.pdf")).contains("Velatrix stamp"));
    QVERIFY(entriesOf(m_folders->fallback("tmpdir")).isEmpty());
}

void TestStampRun::missingToolStopsAfterOneMessage_data() {
    QTest::addColumn<QString>("resourcePrefix");
    QTest::addColumn<int>("step");

    const bool wide = QSysInfo::WordSize == 64;
    QTest::newRow("no build for this width") << ":/no-such-tool/" << (wide ? 118 : 122);
    QTest::newRow("tool cannot be started anywhere") << ":/unstartable-tool/" << (wide ? 120 : 124);
}

// Without a tool the user sees one error report for the step that failed, and the run stops
// there: no list of files that all failed for the same reason, and no file is touched.
void TestStampRun::missingToolStopsAfterOneMessage() {
    QFETCH(QString, resourcePrefix);
    QFETCH(int, step);

    m_files.entries = {input("minimal-document.pdf", "a.pdf"),
                       input("minimal-document.pdf", "b.pdf")};
    const QString older = QDir(m_out).filePath("a_Stamped.pdf");
    QVERIFY(writeFile(older, "an older result"));
    StampRunOptions options;
    options.toolResourcePrefix = resourcePrefix;
    auto run = makeRun(options);
    run->start();

    const auto shown = m_dialogs->shownOfKind("message");
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, "Application Error");
    QCOMPARE(shown[0].icon, ui::MessageIcon::Exclamation);
    QVERIFY2(shown[0].text.contains(
                 QStringLiteral("in Quorvel2021/08/31.Form1.PushButton2_Click at line %1\r\r")
                     .arg(step)),
             qPrintable(shown[0].text));
    QVERIFY(!shown[0].text.section("\r\n", 0, 0).isEmpty());
    QCOMPARE(entriesOf(m_out), QStringList{"a_Stamped.pdf"});
    QFile kept(older);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an older result"));
    QCOMPARE(m_pointer.state, PointerState::Default);
    QCOMPARE(m_progress.texts().last(), "Progress Bar");
    QVERIFY(!run->busy());
    for (const char* folder : {"tmpdir", "runtime", "cache"})
        QVERIFY(entriesOf(m_folders->fallback(folder)).isEmpty());
    QVERIFY(entriesOf(m_temp).isEmpty());
}

// Two copies of the program stamping at the same time, with the same temp folder: each has its
// own tool, so neither pulls the other's away.
void TestStampRun::twoProgramInstancesAtOnce() {
    QStringList files;
    for (int i = 1; i <= 6; ++i)
        files.append(input("pdflatex-4-pages.pdf", QStringLiteral("f%1.pdf").arg(i)));
    QDir work(m_folders->root());
    QVERIFY(work.mkdir("out1") && work.mkdir("out2"));

    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        const QString out = work.filePath(p == &first ? "out1" : "out2");
        p->start(QStringLiteral(STAMPRUN_DRIVER),
                 QStringList{"--output-folder", out, "--text", "Instance"} + files);
    }
    for (QProcess* p : {&first, &second}) {
        QVERIFY(p->waitForFinished(300000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), "Done.");
        QCOMPARE(p->exitCode(), 0);
    }
    for (const char* out : {"out1", "out2"}) {
        QCOMPARE(entriesOf(work.filePath(out)).size(), 6);
        QVERIFY(pdfText(QDir(work.filePath(out)).filePath("f6_Stamped.pdf")).contains("Instance"));
    }
    QVERIFY(entriesOf(m_temp).isEmpty());
}

// Closing the window mid-run ends the run where it is: no further file, no closing message,
// and the run's folder with the tool is gone. Earlier results of the files not stamped stay:
// the one the worker is stuck in (through the tool's trigger for tests, so the close surely
// lands while it is under way) and the one queued behind it.
void TestStampRun::windowClosingDuringARun() {
    m_files.entries = {input("minimal-document.pdf", "a.pdf"),
                       input("minimal-document.pdf", "b.pdf"),
                       input("minimal-document.pdf", "c.pdf")};
    for (const char* name : {"b_Stamped.pdf", "c_Stamped.pdf"})
        QVERIFY(writeFile(QDir(m_out).filePath(name), "an older result"));
    auto run = makeRun();
    m_progress.onChange = [&](const RecordingProgress::Event& e) {
        if (e.text == "Processing: b.pdf")
            QTimer::singleShot(0, [&] { run->endRun(); });
    };
    qputenv("VELATRIX_TEST_WORKER_HANG", "b.pdf");
    run->start();
    qunsetenv("VELATRIX_TEST_WORKER_HANG");

    QVERIFY(m_dialogs->messageTexts().isEmpty());
    QVERIFY(!run->busy());
    QCOMPARE(entriesOf(m_out), (QStringList{"a_Stamped.pdf", "b_Stamped.pdf", "c_Stamped.pdf"}));
    for (const char* name : {"b_Stamped.pdf", "c_Stamped.pdf"}) {
        QFile kept(QDir(m_out).filePath(name));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an older result"));
    }
    QVERIFY(entriesOf(m_temp).isEmpty());
    // Once closing, a click does nothing.
    run->start();
    QVERIFY(m_dialogs->messageTexts().isEmpty());
}

// The application quitting mid-run (which ends every event loop, the run's wait included)
// stops the tool and the run, and leaves nothing of the run in the temp folder.
void TestStampRun::programQuittingDuringARun() {
    const QStringList files{input("pdflatex-4-pages.pdf", "a.pdf"),
                            input("pdflatex-4-pages.pdf", "b.pdf"),
                            input("pdflatex-4-pages.pdf", "c.pdf")};
    QProcess driver;
    // The worker is stuck in file 2 (the tool's trigger for tests), so the quit surely lands
    // while it is under way, with file 3 queued behind it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELATRIX_TEST_WORKER_HANG", "b.pdf");
    driver.setProcessEnvironment(environment);
    driver.start(QStringLiteral(STAMPRUN_DRIVER),
                 QStringList{"--output-folder", m_out, "--quit-at-file", "2"} + files);
    QVERIFY(driver.waitForFinished(300000));
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver.readAllStandardOutput(), QByteArray()); // no closing message
    // Neither the file under way nor the one queued behind it leaves anything, whole or
    // partial.
    QCOMPARE(entriesOf(m_out), QStringList{"a_Stamped.pdf"});
    QVERIFY(entriesOf(m_temp).isEmpty());
}

// The same list with one tool process at a time and with three: the same results under the
// same names, the same outcomes in list order, the same closing message.
void TestStampRun::parallelRunEqualsSequentialRun() {
    QVERIFY(QDir(m_in).mkdir("other"));
    const QString damaged = QDir(m_in).filePath("damaged.pdf");
    QVERIFY(writeFile(damaged, "%PDF-1.4\nThis is no PDF body at all.\n%%EOF\n"));
    m_files.entries = {input("pdflatex-4-pages.pdf", "a.pdf"),
                       input("minimal-document.pdf", "other/a.pdf"),
                       damaged,
                       QDir(m_in).filePath("missing.pdf"),
                       input("habibi-rotated.pdf", "b.pdf"),
                       input("libreoffice-form.pdf", "c.pdf"),
                       input("minimal-document.pdf", "d.pdf")};
    QStringList messages, outcomes, texts;
    for (int jobs : {1, 3}) {
        const QString out = QDir(m_folders->root()).filePath(QStringLiteral("out%1").arg(jobs));
        QVERIFY(QDir().mkpath(out));
        m_settings.record.outputFolder = out;
        m_settings.record.jobs = jobs;
        m_dialogs->clear();
        auto run = makeRun();
        run->start();
        messages.append(m_dialogs->messageTexts().join('|').replace(out, "OUT"));
        outcomes.append(outcomeLines(run->outcomes()).join('|'));
        QString shown;
        for (const QString& name : entriesOf(out))
            shown += name + ':' + pdfText(QDir(out).filePath(name)).simplified() + '|';
        texts.append(shown);
        QCOMPARE(run->outcomes().size(), m_files.entries.size());
    }
    QCOMPARE(messages[1], messages[0]);
    QCOMPARE(outcomes[1], outcomes[0]);
    QCOMPARE(texts[1], texts[0]);
    QVERIFY2(messages[0].startsWith("5 of 7 files stamped; 2 could not be stamped.\n2 of 7 files "
                                    "could not be stamped:"),
             qPrintable(messages[0]));
    QVERIFY2(outcomes[0].startsWith("stamped a.pdf a_Stamped.pdf"), qPrintable(outcomes[0]));
    QVERIFY(outcomes[0].contains("stamped a.pdf a_Stamped (2).pdf"));
    QVERIFY(entriesOf(m_temp).isEmpty());
}

// With several processes the bar counts finished files and names the first one in list order
// that is still under way; it goes back to idle at the end.
void TestStampRun::parallelBarCountsFinishedFiles() {
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"})
        m_files.entries.append(input("pdflatex-4-pages.pdf", name));
    m_settings.record.jobs = 2;
    makeRun()->start();

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QCOMPARE(m_progress.values(), (QList<double>{25, 50, 75, 100, 0}));
    const QStringList texts = m_progress.texts();
    QCOMPARE(texts.first(), "Processing: a.pdf");
    QCOMPARE(texts.last(), "Progress Bar");
    // In list order, each name once (a file that ends before the ones ahead of it is not
    // named).
    QStringList names = texts.mid(0, texts.size() - 1);
    names.removeDuplicates();
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);
    QCOMPARE(texts.count("Processing: a.pdf"), 1);
    QCOMPARE(entriesOf(m_out).size(), 4);
}

void TestStampRun::stopEndsTheRunAfterTheFilesUnderWay_data() {
    QTest::addColumn<int>("jobs");
    QTest::newRow("one process") << 1;
    QTest::newRow("two processes") << 2;
}

// Stop asked while the first file is under way: that file is finished, no further file is
// started, the list stays as it was, the summary says how far the run got, and the files not
// reached are listed as such in the outcomes.
void TestStampRun::stopEndsTheRunAfterTheFilesUnderWay() {
    QFETCH(int, jobs);
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"})
        m_files.entries.append(input("pdflatex-4-pages.pdf", name));
    const QStringList listed = m_files.entries;
    m_settings.record.jobs = jobs;
    RecordingDetails details;
    m_dialogs->nextMessageAnswer(ui::MessageAnswer::Details);
    auto run = makeRun();
    run->setDetailsView(&details);
    m_progress.onChange = [&](const RecordingProgress::Event& e) {
        if (e.text == "Processing: a.pdf")
            run->requestStop();
    };
    run->start();

    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{"Stopped after 1 of 4 files.\n1 of 4 files stamped; 3 not reached.\n3 "
                         "files were not stamped, as the run was stopped:\nb.pdf\nc.pdf\nd.pdf"});
    QCOMPARE(m_dialogs->shown().first().buttons, ui::MessageButtons::OkDetails);
    QCOMPARE(entriesOf(m_out), QStringList{"a_Stamped.pdf"});
    QCOMPARE(m_files.entries, listed);
    QCOMPARE(details.shown.size(), 1);
    const QStringList lines = outcomeLines(details.shown.first());
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], "stamped a.pdf a_Stamped.pdf  ");
    QCOMPARE(lines[3], "not-reached d.pdf  not stamped: the run was stopped ");
    QVERIFY(!run->stopRequested());
    QVERIFY(entriesOf(m_temp).isEmpty());

    // The next run is not stopped by the earlier request.
    m_progress.onChange = nullptr;
    m_dialogs->clear();
    run->start();
    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QCOMPARE(entriesOf(m_out).size(), 4);
}

void TestStampRun::existingResult_data() {
    QTest::addColumn<ExistingResult>("policy");
    QTest::addColumn<QStringList>("results");  // the output folder after the run
    QTest::addColumn<QString>("untouched");    // a result that must still hold "older"
    QTest::addColumn<QStringList>("outcomes"); // kind and result name per file
    QTest::addColumn<QString>("messageStart");

    QTest::newRow("replace") << ExistingResult::Replace
                             << QStringList{"a_Stamped (2).pdf", "a_Stamped.pdf", "b_Stamped.pdf"}
                             << ""
                             << QStringList{"stamped a_Stamped.pdf", "stamped a_Stamped (2).pdf",
                                            "stamped b_Stamped.pdf"}
                             << "Done.\n1 file was saved under another name:";
    QTest::newRow("skip") << ExistingResult::Skip
                          << QStringList{"a_Stamped (2).pdf", "a_Stamped.pdf", "b_Stamped.pdf"}
                          << "a_Stamped.pdf"
                          << QStringList{"skipped ", "stamped a_Stamped (2).pdf",
                                         "stamped b_Stamped.pdf"}
                          << "2 of 3 files stamped; 1 skipped.";
    QTest::newRow("number") << ExistingResult::Number
                            << QStringList{"a_Stamped (2).pdf", "a_Stamped (3).pdf",
                                           "a_Stamped.pdf", "b_Stamped.pdf"}
                            << "a_Stamped.pdf"
                            << QStringList{"stamped a_Stamped (2).pdf", "stamped a_Stamped (3).pdf",
                                           "stamped b_Stamped.pdf"}
                            << "Done.";
}

// A result of that name from before the run: replaced, left alone (the file skipped, and
// named), or kept beside a numbered result. Two files of the run with one result name are kept
// apart by a number whatever the choice.
void TestStampRun::existingResult() {
    QFETCH(ExistingResult, policy);
    QFETCH(QStringList, results);
    QFETCH(QString, untouched);
    QFETCH(QStringList, outcomes);
    QFETCH(QString, messageStart);
    QVERIFY(QDir(m_in).mkdir("other"));
    m_files.entries = {input("minimal-document.pdf", "a.pdf"),
                       input("minimal-document.pdf", "other/a.pdf"),
                       input("minimal-document.pdf", "b.pdf")};
    const QString older = QDir(m_out).filePath("a_Stamped.pdf");
    QVERIFY(writeFile(older, "older"));
    m_settings.record.existingResult = policy;
    auto run = makeRun();
    run->start();

    QCOMPARE(entriesOf(m_out), results);
    if (!untouched.isEmpty()) {
        QFile kept(QDir(m_out).filePath(untouched));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("older"));
    }
    QStringList got;
    for (const FileOutcome& o : run->outcomes())
        got.append(kindText(o.kind) + ' ' + QFileInfo(o.resultPath).fileName());
    QCOMPARE(got, outcomes);
    const QString message = m_dialogs->messageTexts().value(0);
    QVERIFY2(message.startsWith(messageStart), qPrintable(message));
    if (policy == ExistingResult::Skip) {
        QCOMPARE(run->outcomes().first().reason,
                 "a result already exists: " + QDir::toNativeSeparators(older));
        QVERIFY2(message.contains("\n1 file was skipped:\na.pdf: a result already exists: " +
                                  QDir::toNativeSeparators(older)),
                 qPrintable(message));
    }
    for (const QString& name : results) {
        if (name != untouched)
            QVERIFY2(pdfText(QDir(m_out).filePath(name)).contains("Velatrix stamp"),
                     qPrintable(name));
    }
}

void TestStampRun::keepModifiedTime_data() {
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<qint64>("seconds"); // the sources' modified time, from the epoch
    QTest::addColumn<long>("nanoseconds");
    QTest::newRow("kept") << true << 1 << qint64(981173106) << 0L;
    QTest::newRow("kept, two processes") << true << 2 << qint64(981173106) << 0L;
    QTest::newRow("kept to the nanosecond") << true << 1 << qint64(981173106) << 123456789L;
    QTest::newRow("kept at the epoch") << true << 1 << qint64(0) << 0L;
    QTest::newRow("kept before the epoch") << true << 1 << qint64(-86400) << 500L;
    QTest::newRow("not kept") << false << 1 << qint64(981173106) << 0L;
}

// The result gets the source's modified time exactly, whatever it is; or a time of its own.
void TestStampRun::keepModifiedTime() {
    QFETCH(bool, keep);
    QFETCH(int, jobs);
    QFETCH(qint64, seconds);
    QFETCH(long, nanoseconds);
    for (const char* name : {"a.pdf", "b.pdf"}) {
        const QString path = input("minimal-document.pdf", name);
        struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        m_files.entries.append(path);
    }
    m_settings.record.keepModifiedTime = keep;
    m_settings.record.jobs = jobs;
    makeRun()->start();

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    for (const char* name : {"a_Stamped.pdf", "b_Stamped.pdf"}) {
        struct stat result {};
        QVERIFY(::stat(QFile::encodeName(QDir(m_out).filePath(name)).constData(), &result) == 0);
        if (keep) {
            QCOMPARE(qint64(result.st_mtim.tv_sec), seconds);
            QCOMPARE(long(result.st_mtim.tv_nsec), nanoseconds);
        } else {
            QVERIFY(std::abs(qint64(result.st_mtim.tv_sec) - QDateTime::currentSecsSinceEpoch()) <
                    600);
        }
    }
}

void TestStampRun::batesNumbersRunAcrossFiles_data() {
    QTest::addColumn<int>("jobs");
    QTest::newRow("one process") << 1;
    QTest::newRow("two processes asked") << 2; // Bates numbers run one file after another
}

// The first file gets the run's first number, each next file goes on where the one before
// ended; a file that fails uses no numbers; the summary names each file's range.
void TestStampRun::batesNumbersRunAcrossFiles() {
    QFETCH(int, jobs);
    const QString damaged = QDir(m_in).filePath("damaged.pdf");
    QVERIFY(writeFile(damaged, "%PDF-1.4\nThis is no PDF body at all.\n%%EOF\n"));
    m_files.entries = {input("pdflatex-4-pages.pdf", "a.pdf"), damaged,
                       input("minimal-document.pdf", "b.pdf"),
                       input("pdflatex-4-pages.pdf", "c.pdf")};
    m_settings.record.customText = "Case ABC%Bates";
    m_settings.record.batesStart = 41;
    m_settings.record.batesDigits = 4;
    m_settings.record.jobs = jobs;
    auto run = makeRun();
    run->start();

    const QString message = m_dialogs->messageTexts().value(0);
    QVERIFY2(message.endsWith("\nBates numbers:\na.pdf: ABC0041\u2013ABC0044\nb.pdf: "
                              "ABC0045\nc.pdf: ABC0046\u2013ABC0049"),
             qPrintable(message));
    QCOMPARE(run->outcomes()[2].batesRange, "ABC0045");
    const QString a = pdfText(QDir(m_out).filePath("a_Stamped.pdf"));
    QVERIFY2(a.contains("Case ABC0041") && a.contains("Case ABC0044"), qPrintable(a));
    QVERIFY(pdfText(QDir(m_out).filePath("b_Stamped.pdf")).contains("Case ABC0045"));
    const QString c = pdfText(QDir(m_out).filePath("c_Stamped.pdf"));
    QVERIFY2(c.contains("Case ABC0046") && c.contains("Case ABC0049"), qPrintable(c));
}

// With a failed file and a details view, the summary offers "Details…", and the view gets
// every file's outcome in list order; without a view there is no "Details…".
void TestStampRun::detailsShowEveryOutcome() {
    m_files.entries = {input("minimal-document.pdf", "a.pdf"), QDir(m_in).filePath("gone.pdf")};
    RecordingDetails details;
    m_dialogs->nextMessageAnswer(ui::MessageAnswer::Details);
    auto run = makeRun();
    run->setDetailsView(&details);
    run->start();
    QCOMPARE(m_dialogs->shown().first().buttons, ui::MessageButtons::OkDetails);
    QCOMPARE(details.shown.size(), 1);
    QCOMPARE(outcomeLines(details.shown.first()),
             (QStringList{"stamped a.pdf a_Stamped.pdf  ", "failed gone.pdf  file not found "}));
    QCOMPARE(details.shown.first()[0].resultPath, QDir(m_out).filePath("a_Stamped.pdf"));

    m_dialogs->clear();
    run->setDetailsView(nullptr);
    m_dialogs->nextMessageAnswer(ui::MessageAnswer::Details);
    run->start();
    QCOMPARE(m_dialogs->shown().first().buttons, ui::MessageButtons::Ok);
    QCOMPARE(details.shown.size(), 1);

    // Every file stamped: nothing to detail.
    m_dialogs->clear();
    run->setDetailsView(&details);
    m_files.entries.removeLast();
    run->start();
    QCOMPARE(m_dialogs->shown().first().buttons, ui::MessageButtons::Ok);
}

// A file none of whose pages the page choice names is skipped, not failed: nothing was to be
// stamped there, and the run's report says so apart from the failures.
void TestStampRun::noPageMatchingIsASkip() {
    m_files.entries = {input("pdflatex-4-pages.pdf", "four.pdf"),
                       input("minimal-document.pdf", "one.pdf")};
    m_settings.record.pages = "3-";
    auto run = makeRun();
    run->start();

    const QList<FileOutcome> outcomes = run->outcomes();
    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes[0].kind, FileOutcome::Kind::Stamped);
    QCOMPARE(outcomes[1].kind, FileOutcome::Kind::Skipped);
    QCOMPARE(outcomes[1].reason, QStringLiteral("no page matches -pages 3-"));
    QVERIFY(!QFile::exists(QDir(m_out).filePath("one_Stamped.pdf")));
    const QString message = m_dialogs->messageTexts().value(0);
    QVERIFY2(message.contains("\n1 file was skipped:\none.pdf: no page matches -pages 3-"),
             qPrintable(message));
    QVERIFY2(!message.contains("could not be stamped"), qPrintable(message));
}

// A run that takes stamps off writes NAME_Unstamped.pdf through the same plan and naming: the
// stamped file as it was before its stamp, byte for byte; a file without a stamp is skipped.
void TestStampRun::unstampGivesBackTheFilesBeforeTheirStamp() {
    const QString original = input("pdflatex-4-pages.pdf", "a.pdf");
    m_files.entries = {original};
    makeRun()->start();
    const QString stamped = QDir(m_out).filePath("a_Stamped.pdf");
    QVERIFY(pdfText(stamped).contains("Velatrix stamp"));

    m_dialogs->clear();
    m_files.entries = {stamped, input("minimal-document.pdf", "plain.pdf")};
    m_settings.record.removeStamps = true;
    m_settings.record.stampKind.reset(); // nothing to stamp is needed to take stamps off
    auto run = makeRun();
    run->start();
    const QList<FileOutcome> outcomes = run->outcomes();
    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes[0].kind, FileOutcome::Kind::Stamped);
    const QString unstamped = QDir(m_out).filePath("a_Stamped_Unstamped.pdf");
    QCOMPARE(outcomes[0].resultPath, unstamped);
    QFile before(original), after(unstamped);
    QVERIFY(before.open(QIODevice::ReadOnly) && after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before.readAll());
    QCOMPARE(outcomes[1].kind, FileOutcome::Kind::Skipped);
    QCOMPARE(outcomes[1].reason, QStringLiteral("has no stamp made by this program to remove"));
    QVERIFY(!QFile::exists(QDir(m_out).filePath("plain_Unstamped.pdf")));
}

void TestStampRun::batesTexts_data() {
    QTest::addColumn<QString>("stampText");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("range");
    QTest::newRow("word before") << "Case ABC-%Bates"
                                 << "ABC-"
                                 << "" << 41LL << 47LL << 4 << "ABC-0041\u2013ABC-0047";
    QTest::newRow("alone") << "%Bates"
                           << ""
                           << "" << 1LL << 1LL << 0 << "1";
    QTest::newRow("after a placeholder") << "%Page/%Bates"
                                         << "/"
                                         << "" << 9LL << 10LL << 3 << "/009\u2013/010";
    QTest::newRow("digits fewer than the number")
        << "X%Bates"
        << "X"
        << "" << 12345LL << 12346LL << 2 << "X12345\u2013X12346";
    QTest::newRow("text after") << "B[%Bates]"
                                << "B["
                                << "]" << 5LL << 9LL << 3 << "B[005]\u2013B[009]";
    QTest::newRow("text after, up to a blank") << "No. %Bates/A of the set"
                                               << ""
                                               << "/A" << 7LL << 7LL << 0 << "7/A";
    QTest::newRow("text after, up to a placeholder")
        << "ID-%Bates.%Page"
        << "ID-"
        << "." << 1LL << 2LL << 0 << "ID-1.\u2013ID-2.";
}

void TestStampRun::batesTexts() {
    QFETCH(QString, stampText);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(int, digits);
    QFETCH(QString, range);
    QCOMPARE(batesPrefixOf(stampText), prefix);
    QCOMPARE(batesSuffixOf(stampText), suffix);
    QCOMPARE(batesRangeText(prefix, first, last, digits, suffix), range);
}

QTEST_GUILESS_MAIN(TestStampRun)
#include "tst_stampjob.moc"
