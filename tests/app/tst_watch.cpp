// `velatrix --watch` as a running process: files arrive in the watched folder the ways they do
// in practice (already there, written slowly, renamed in, in a burst), and the process is
// stopped and restarted meanwhile. Each case checks what counts: every file stamped exactly
// once, with a whole result; nothing stamped twice after a restart; no source ever lost on its
// way to the done folder.

#include "RunFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The settle time the tests give the watch: short, so the cases run quickly; the slow writer
// pauses far longer than this between its pieces.
const QString kSettle = QStringLiteral("0.2");

// The watch program as a child process, with its JSON events read as they come.
class Watch {
public:
    Watch(const QProcessEnvironment& environment, const QStringList& arguments) {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(VELATRIX_PROGRAM), arguments);
    }
    ~Watch() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool started() { return m_process.waitForStarted(30000); }

    // Every event so far, in the order written.
    const QList<QJsonObject>& events() {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            m_events.append(QJsonDocument::fromJson(m_buffer.left(end)).object());
            m_buffer.remove(0, end + 1);
        }
        return m_events;
    }
    // The sources of the "file" events so far, by file name, each as often as reported; those
    // a stop kept from being reached are left out unless asked for.
    QStringList reported(const QString& status = QString()) {
        QStringList names;
        for (const QJsonObject& event : events()) {
            const QString given = event.value("status").toString();
            if (event.value("event").toString() == "file" &&
                (status.isEmpty() ? given != "not-reached" : given == status))
                names.append(QFileInfo(event.value("source").toString()).fileName());
        }
        return names;
    }
    // Waits until `count` files are reported (or the time is over).
    bool waitForReported(qsizetype count, int timeoutMs = 240000) {
        QElapsedTimer clock;
        clock.start();
        while (reported().size() < count && clock.elapsed() < timeoutMs &&
               m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(200);
        return reported().size() >= count;
    }
    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }
    // Waits for the end; the exit code, or -1 after a crash or a hang.
    int finish() {
        if (!m_process.waitForFinished(120000))
            return -1;
        events();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QByteArray m_buffer;
    QList<QJsonObject> m_events;
};

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files below `folder`, relative to it, sorted, hidden ones included.
QStringList treeOf(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

QStringList withoutHidden(const QStringList& files) {
    QStringList visible;
    for (const QString& file : files) {
        if (!QFileInfo(file).fileName().startsWith('.'))
            visible.append(file);
    }
    return visible;
}

} // namespace

class TestWatch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filesAreStampedOnceWhenComplete_data();
    void filesAreStampedOnceWhenComplete();
    void aBurstIsStampedOnceEach();
    void aRestartNeitherRepeatsNorMisses_data();
    void aRestartNeitherRepeatsNorMisses();
    void doneFolderNeverLosesASource_data();
    void doneFolderNeverLosesASource();
    void unusableFoldersAreRefused_data();
    void unusableFoldersAreRefused();

private:
    QProcessEnvironment environment() const;
    QStringList arguments(const QStringList& extra = {}) const;
    // Copies a test PDF into the watched folder (or `folder`) as `name`.
    QString place(const QString& name, const QString& folder = QString());

    std::unique_ptr<RunFolders> m_folders;
    QString m_in, m_out, m_config;
    QByteArray m_pdf; // the test PDF the cases place
};

void TestWatch::init() {
    m_folders = std::make_unique<RunFolders>();
    QVERIFY(m_folders->isValid());
    m_in = m_folders->in();
    m_out = m_folders->out();
    m_config = QDir(m_folders->root()).filePath("config");
    QVERIFY(QDir().mkpath(m_config));
    m_pdf = contentOf(corpus("minimal-document.pdf"));
    QVERIFY(!m_pdf.isEmpty());
}

void TestWatch::cleanup() {
    m_folders.reset();
}

QProcessEnvironment TestWatch::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert("XDG_CONFIG_HOME", m_config);
    return env;
}

QStringList TestWatch::arguments(const QStringList& extra) const {
    return QStringList{"--watch", m_in,     "--output-folder", m_out,  "--text",
                       "Watched", "--json", "--settle",        kSettle} +
           extra;
}

QString TestWatch::place(const QString& name, const QString& folder) {
    const QString path = QDir(folder.isEmpty() ? m_in : folder).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFile(path, m_pdf) ? path : QString();
}

void TestWatch::filesAreStampedOnceWhenComplete_data() {
    QTest::addColumn<QString>("arrival");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("result"); // below the output folder
    QTest::newRow("there at the start") << "start" << QStringList{} << "f_Stamped.pdf";
    // Pauses far longer than the settle time: only the open file tells it is not complete.
    QTest::newRow("written slowly in pieces") << "slow" << QStringList{} << "f_Stamped.pdf";
    QTest::newRow("renamed in from outside") << "rename" << QStringList{} << "f_Stamped.pdf";
    QTest::newRow("written under a hidden name, then renamed")
        << "hidden" << QStringList{} << "f_Stamped.pdf";
    QTest::newRow("in a sub-folder, structure kept")
        << "sub" << QStringList{"--keep-structure"} << "deep/er/f_Stamped.pdf";
}

void TestWatch::filesAreStampedOnceWhenComplete() {
    QFETCH(QString, arrival);
    QFETCH(QStringList, extra);
    QFETCH(QString, result);
    if (arrival == "start")
        QVERIFY(!place("f.pdf").isEmpty());
    // A file of another kind is never touched.
    QVERIFY(writeFile(QDir(m_in).filePath("notes.txt"), "not a PDF"));
    Watch watch(environment(), arguments(extra));
    QVERIFY(watch.started());
    QTest::qWait(500); // the watch has looked at the folder once

    if (arrival == "slow") {
        QFile file(QDir(m_in).filePath("f.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (qsizetype at = 0; at < m_pdf.size(); at += 4096) {
            QVERIFY(file.write(m_pdf.mid(at, 4096)) > 0);
            QVERIFY(file.flush());
            QTest::qWait(700);
            QCOMPARE(watch.reported(), QStringList{}); // nothing while it is being written
        }
        file.close();
    } else if (arrival == "rename") {
        const QString outside = place("f.pdf", m_folders->temp());
        QVERIFY(QFile::rename(outside, QDir(m_in).filePath("f.pdf")));
    } else if (arrival == "hidden") {
        const QString hidden = place(".f.pdf.part");
        QTest::qWait(1000);
        QCOMPARE(watch.reported(), QStringList{});
        QVERIFY(QFile::rename(hidden, QDir(m_in).filePath("f.pdf")));
    } else if (arrival == "sub") {
        QVERIFY(!place("deep/er/f.pdf").isEmpty());
    }

    QVERIFY2(watch.waitForReported(1), qPrintable(watch.errors()));
    QTest::qWait(1500); // time enough to stamp anything twice, or its own result
    watch.signal(SIGTERM);
    QCOMPARE(watch.finish(), 0);
    QCOMPARE(watch.reported("stamped"), QStringList{"f.pdf"});
    QCOMPARE(withoutHidden(treeOf(m_out)), QStringList{result});
    const QString made = QDir(m_out).filePath(result);
    QCOMPARE(pageCount(made), 1);
    QVERIFY(pdfText(made).contains("Watched"));
    QCOMPARE(watch.events().last().value("event").toString(), QString("finished"));
}

// 200 files copied in as fast as the disk takes them: each stamped once, none left out.
void TestWatch::aBurstIsStampedOnceEach() {
    constexpr int kFiles = 200;
    Watch watch(environment(), arguments());
    QVERIFY(watch.started());
    QStringList names;
    for (int i = 0; i < kFiles; ++i) {
        names.append(QStringLiteral("b%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY(!place(names.last()).isEmpty());
    }
    QVERIFY2(watch.waitForReported(kFiles, 600000), qPrintable(watch.errors()));
    QTest::qWait(1000);
    watch.signal(SIGTERM);
    QCOMPARE(watch.finish(), 0);
    QStringList stamped = watch.reported("stamped");
    stamped.sort();
    QCOMPARE(stamped, names);
    QStringList results;
    for (const QString& name : names)
        results.append(QString(name).replace(".pdf", "_Stamped.pdf"));
    QCOMPARE(withoutHidden(treeOf(m_out)), results);
}

void TestWatch::aRestartNeitherRepeatsNorMisses_data() {
    QTest::addColumn<int>("stopSignal");
    QTest::addColumn<int>("exitCode"); // -1: killed
    QTest::newRow("stopped with SIGTERM") << int(SIGTERM) << 0;
    QTest::newRow("stopped with SIGINT") << int(SIGINT) << 0;
    QTest::newRow("killed outright") << int(SIGKILL) << -1;
}

// The watch is stopped midway through a folder of files and started again: the second run
// stamps exactly the files the first one did not report, and files that arrive while no watch
// runs are stamped too.
void TestWatch::aRestartNeitherRepeatsNorMisses() {
    QFETCH(int, stopSignal);
    QFETCH(int, exitCode);
    constexpr int kFiles = 60;
    QStringList names;
    for (int i = 0; i < kFiles; ++i) {
        names.append(QStringLiteral("r%1.pdf").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(!place(names.last()).isEmpty());
    }
    QStringList first;
    {
        Watch watch(environment(), arguments({"--jobs", "2"}));
        QVERIFY(watch.started());
        QVERIFY2(watch.waitForReported(3), qPrintable(watch.errors()));
        watch.signal(stopSignal);
        QCOMPARE(watch.finish(), exitCode);
        first = watch.reported();
    }
    // What the first run recorded as done: every file it reported, and perhaps one more that
    // a kill caught between its record and its report.
    QStringList recorded;
    for (const QByteArray& line :
         contentOf(QDir(m_out).filePath(".velatrix-watch-journal")).split('\n')) {
        const QString source = QJsonDocument::fromJson(line).object().value("source").toString();
        if (!source.isEmpty())
            recorded.append(source);
    }
    for (const QString& name : first)
        QVERIFY2(recorded.contains(name), qPrintable(name + " was reported but not recorded"));
    if (exitCode == 0) { // a clean stop reports every file it recorded
        QStringList reported = first;
        reported.sort();
        QStringList kept = recorded;
        kept.sort();
        QCOMPARE(reported, kept);
    }
    QVERIFY2(recorded.size() < kFiles, "the first run was not stopped midway");
    names.append("late.pdf");
    QVERIFY(!place("late.pdf").isEmpty());

    Watch again(environment(), arguments({"--jobs", "2"}));
    QVERIFY(again.started());
    const qsizetype rest = names.size() - recorded.size();
    QVERIFY2(again.waitForReported(rest), qPrintable(again.errors()));
    QTest::qWait(1500);
    again.signal(SIGTERM);
    QCOMPARE(again.finish(), 0);
    const QStringList second = again.reported();
    for (const QString& name : recorded)
        QVERIFY2(!second.contains(name), qPrintable(name + " was stamped again"));
    QStringList all = recorded + second;
    all.sort();
    names.sort();
    QCOMPARE(all, names);
    QCOMPARE(again.reported("stamped").size(), second.size());
    // Every result is whole, also the one a killed run may have left under way.
    for (const QString& name : names) {
        const QString made = QDir(m_out).filePath(QString(name).replace(".pdf", "_Stamped.pdf"));
        QVERIFY2(pdfText(made).contains("Watched"), qPrintable(made));
    }
}

void TestWatch::doneFolderNeverLosesASource_data() {
    QTest::addColumn<bool>("otherFileSystem");
    QTest::newRow("same file system") << false;
    QTest::newRow("another file system") << true;
}

// Each source whose result is written goes to the done folder (structure kept), its bytes
// unchanged; a file of the same name already there is kept, the newcomer numbered.
void TestWatch::doneFolderNeverLosesASource() {
    QFETCH(bool, otherFileSystem);
    QString done = QDir(m_folders->root()).filePath("done");
    std::unique_ptr<QTemporaryDir> otherDone;
    bool mounted = false;
    if (otherFileSystem) {
        // /dev/shm is a memory file system on most systems; else one mounted here if allowed.
        struct stat work {
        }, shm{};
        if (::stat(qPrintable(m_folders->root()), &work) == 0 && ::stat("/dev/shm", &shm) == 0 &&
            work.st_dev != shm.st_dev && ::access("/dev/shm", W_OK) == 0) {
            otherDone = std::make_unique<QTemporaryDir>("/dev/shm/velatrix-done-XXXXXX");
            QVERIFY(otherDone->isValid());
            done = otherDone->path();
        } else {
            QVERIFY(QDir().mkpath(done));
            mounted = ::mount("tmpfs", qPrintable(done), "tmpfs", 0, "size=16m") == 0;
            if (!mounted)
                QSKIP("no second file system: /dev/shm is missing or on the same one, and "
                      "mounting a tmpfs needs privileges this test does not have");
        }
        struct stat in {
        }, other{};
        QVERIFY(::stat(qPrintable(m_in), &in) == 0 && ::stat(qPrintable(done), &other) == 0);
        QVERIFY(in.st_dev != other.st_dev);
    }
    QVERIFY(QDir().mkpath(done));
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount(qPrintable(done));
    });
    QVERIFY(writeFile(QDir(done).filePath("one.pdf"), "an earlier file of that name"));
    QVERIFY(!place("one.pdf").isEmpty());
    QVERIFY(!place("sub/two.pdf").isEmpty());

    Watch watch(environment(), arguments({"--keep-structure", "--done-folder", done}));
    QVERIFY(watch.started());
    QVERIFY2(watch.waitForReported(2), qPrintable(watch.errors()));
    QTRY_COMPARE_WITH_TIMEOUT(treeOf(m_in), QStringList{}, 10000);
    watch.signal(SIGTERM);
    QCOMPARE(watch.finish(), 0);
    QCOMPARE(treeOf(done), (QStringList{"one (2).pdf", "one.pdf", "sub/two.pdf"}));
    QCOMPARE(contentOf(QDir(done).filePath("one (2).pdf")), m_pdf);
    QCOMPARE(contentOf(QDir(done).filePath("sub/two.pdf")), m_pdf);
    QCOMPARE(contentOf(QDir(done).filePath("one.pdf")), QByteArray("an earlier file of that name"));
    QStringList moved;
    for (const QJsonObject& event : watch.events()) {
        if (event.value("event").toString() == "moved")
            moved.append(QDir(done).relativeFilePath(event.value("done").toString()));
    }
    moved.sort();
    QCOMPARE(moved, (QStringList{"one (2).pdf", "sub/two.pdf"}));
}

void TestWatch::unusableFoldersAreRefused_data() {
    QTest::addColumn<QStringList>("given"); // IN, OUT: the test's folders
    QTest::addColumn<QString>("message");
    QTest::newRow("watched folder missing")
        << QStringList{"--watch", "IN/nowhere", "--output-folder", "OUT", "--text", "x"}
        << "the watched folder does not exist";
    QTest::newRow("results beside their sources")
        << QStringList{"--watch", "IN", "--beside-source", "--text", "x"} << "--output-folder";
    QTest::newRow("output folder is the watched one")
        << QStringList{"--watch", "IN", "--output-folder", "IN/", "--text", "x"}
        << "cannot be the watched folder";
    QTest::newRow("done folder is the output folder")
        << QStringList{"--watch",       "IN",  "--output-folder", "OUT",
                       "--done-folder", "OUT", "--text",          "x"}
        << "the done folder must differ";
    QTest::newRow("done folder missing")
        << QStringList{"--watch",       "IN",       "--output-folder", "OUT",
                       "--done-folder", "OUT/none", "--text",          "x"}
        << "the done folder does not exist";
    QTest::newRow("files besides the folder")
        << QStringList{"--watch", "IN", "--output-folder", "OUT", "--text", "x", "IN/a.pdf"}
        << "--watch takes no further files";
    QTest::newRow("done folder without a watch")
        << QStringList{"--done-folder", "OUT", "IN/a.pdf"} << "--done-folder goes with --watch";
    QTest::newRow("settle time out of range")
        << QStringList{"--watch", "IN", "--output-folder", "OUT", "--settle", "-1"}
        << "--settle \"-1\"";
    QTest::newRow("with --stamp") << QStringList{"--stamp", "--watch", "IN", "--output-folder",
                                                 "OUT",     "--text",  "x"}
                                  << "cannot go together";
    QTest::newRow("a text that shows nothing")
        << QStringList{"--watch", "IN", "--output-folder", "OUT", "--text", ""}
        << "the text to stamp is empty";
}

void TestWatch::unusableFoldersAreRefused() {
    QFETCH(QStringList, given);
    QFETCH(QString, message);
    QStringList args;
    for (QString a : given) {
        if (a.startsWith("IN"))
            a = m_in + a.mid(2);
        else if (a.startsWith("OUT"))
            a = m_out + a.mid(3);
        args.append(a);
    }
    QVERIFY(!place("a.pdf").isEmpty());
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(VELATRIX_PROGRAM, args);
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(err.contains(message), qPrintable(err));
    QCOMPARE(treeOf(m_out), QStringList{}); // not even a journal
    QCOMPARE(treeOf(m_in), QStringList{"a.pdf"});
}

QTEST_GUILESS_MAIN(TestWatch)
#include "tst_watch.moc"
