// The preview's long-lived tool worker: its answers are those of a one-file call of the real
// tool; a new call ends the one under way, whose answer never comes; in batch mode it reads
// only the answer to the call under way, and a worker that dies or hangs fails that call and
// is replaced.

#include "RunFixtures.h"

#include "core/stamping/LiveToolWorker.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(LiveToolWorker::Mode)

namespace {

// Every answer the worker gives, in order.
struct Answers {
    QList<RunAndWaitResult> results;
    explicit Answers(LiveToolWorker& worker) {
        QObject::connect(&worker, &LiveToolWorker::finished,
                         [this](const RunAndWaitResult& result) { results.append(result); });
    }
};

RunAndWaitResult oneFileCall(const QStringList& arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(CPDF_FILE), arguments);
    RunAndWaitResult result;
    result.started = process.waitForStarted() && process.waitForFinished(60000);
    collectProgramResult(process, result);
    return result;
}

} // namespace

class TestLiveToolWorker : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static QStringList stampArguments(const QString& text, const QString& input,
                                      const QString& output) {
        return {"-add-text", text, "-top", "20", input, "-o", output};
    }

private slots:
    // Whatever mode the tool allows, an answer is what the one-file command line gives.
    void answersAreThoseOfAOneFileCall_data() {
        QTest::addColumn<LiveToolWorker::Mode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("input"); // a corpus file, or a name that does not exist
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<int>("exitCode");
        const auto automatic = LiveToolWorker::Mode::Automatic;
        const auto perCall = LiveToolWorker::Mode::ProcessPerCall;
        QTest::newRow("stamped") << automatic << "Stamp"
                                 << "pdflatex-4-pages.pdf" << QStringList{} << 0;
        QTest::newRow("stamped, one process a call")
            << perCall << "Stamp"
            << "pdflatex-4-pages.pdf" << QStringList{} << 0;
        QTest::newRow("one page with Bates numbers")
            << automatic << "B%Bates"
            << "pdflatex-4-pages.pdf" << QStringList{"-bates", "12", "-only-page", "3"} << 0;
        QTest::newRow("a warning")
            << automatic << "Huge"
            << "minimal-document.pdf" << QStringList{"-font-size", "5000"} << 0;
        QTest::newRow("missing input") << automatic << "Stamp"
                                       << "missing.pdf" << QStringList{} << 3;
        QTest::newRow("bad option") << automatic << "Stamp"
                                    << "minimal-document.pdf" << QStringList{"-opacity", "2"} << 2;
    }
    void answersAreThoseOfAOneFileCall() {
        QFETCH(LiveToolWorker::Mode, mode);
        QFETCH(QString, text);
        QFETCH(QString, input);
        QFETCH(QStringList, more);
        QFETCH(int, exitCode);
        const QString source = input == "missing.pdf" ? path(input) : corpus(input);
        const RunAndWaitResult expected =
            oneFileCall(more + stampArguments(text, source, path("one-file.pdf")));
        QCOMPARE(expected.exitCode, exitCode);

        LiveToolWorker worker;
        Answers answers(worker);
        worker.setProgram(CPDF_FILE, mode);
        const QString output = path("worker.pdf");
        QFile::remove(output);
        worker.call(more + stampArguments(text, source, output));
        QVERIFY(worker.busy());
        QTRY_COMPARE_WITH_TIMEOUT(answers.results.size(), 1, 60000);
        QVERIFY(!worker.busy());
        const RunAndWaitResult& got = answers.results.first();
        QVERIFY(got.started);
        QVERIFY(!got.crashed);
        QCOMPARE(got.exitCode, expected.exitCode);
        QCOMPARE(got.standardError, expected.standardError);
        QCOMPARE(got.standardOutput, expected.standardOutput);
        QCOMPARE(got.firstStderrLine, expected.firstStderrLine);
        QCOMPARE(QFileInfo::exists(output), exitCode == 0);
    }

    // A second call while the first is under way: only the second is answered.
    void newCallEndsTheOneUnderWay_data() {
        QTest::addColumn<LiveToolWorker::Mode>("mode");
        QTest::newRow("as the tool allows") << LiveToolWorker::Mode::Automatic;
        QTest::newRow("one process a call") << LiveToolWorker::Mode::ProcessPerCall;
    }
    void newCallEndsTheOneUnderWay() {
        QFETCH(LiveToolWorker::Mode, mode);
        LiveToolWorker worker;
        Answers answers(worker);
        worker.setProgram(CPDF_FILE, mode);
        const QString first = path("first.pdf"), second = path("second.pdf");
        worker.call(stampArguments("First", corpus("pdflatex-4-pages.pdf"), first));
        worker.call(stampArguments("Second", corpus("minimal-document.pdf"), second));
        QTRY_COMPARE_WITH_TIMEOUT(answers.results.size(), 1, 60000);
        QCOMPARE(answers.results.first().exitCode, 0);
        QVERIFY(QFileInfo::exists(second));
        // A later call is answered as usual, and nothing more came for the ended one.
        worker.call(stampArguments("Third", corpus("minimal-document.pdf"), path("third.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(answers.results.size(), 2, 60000);
        QVERIFY(QFileInfo::exists(path("third.pdf")));
        QCOMPARE(answers.results.size(), 2);
    }

    // The batch protocol against a worker whose behaviour the first argument decides; after
    // each job a further call must be answered (by a new worker where the last one died).
    void batchWorkerAnswers_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("standardError");
        QTest::addColumn<QString>("standardOutput");
        QTest::newRow("answer") << "answer 4 cpdf:_x:_reason" << false << 4 << "cpdf:_x:_reason\n"
                                << "next-bates 7\n";
        QTest::newRow("lines for no call and for another call are passed over")
            << "noise 0 cpdf:_x:_warning" << false << 0 << "cpdf:_x:_warning\n"
            << "next-bates 7\n";
        QTest::newRow("worker dies in the middle of the job")
            << "die" << true << 0 << QString() << QString();
    }
    void batchWorkerAnswers() {
        QFETCH(QString, job);
        QFETCH(bool, crashed);
        QFETCH(int, exitCode);
        QFETCH(QString, standardError);
        QFETCH(QString, standardOutput);
        LiveToolWorker worker;
        Answers answers(worker);
        worker.setProgram(STANDIN_BATCH_WORKER);
        worker.call(job.split(' '));
        QCOMPARE(worker.mode(), LiveToolWorker::Mode::Batch);
        QTRY_COMPARE_WITH_TIMEOUT(answers.results.size(), 1, 20000);
        const RunAndWaitResult& got = answers.results.first();
        QVERIFY(got.started);
        QCOMPARE(got.crashed, crashed);
        if (!crashed) {
            QCOMPARE(got.exitCode, exitCode);
            QCOMPARE(got.standardError, standardError);
            QCOMPARE(got.firstStderrLine, standardError.trimmed());
            QCOMPARE(got.standardOutput, standardOutput);
        }
        worker.call({"answer", "0", "again"});
        QTRY_COMPARE_WITH_TIMEOUT(answers.results.size(), 2, 20000);
        QCOMPARE(answers.results.last().standardError, QString("again\n"));
        QVERIFY(!answers.results.last().crashed);
    }

    // A worker that never answers is ended by the next call, which a new worker answers.
    void hungBatchWorkerIsReplaced() {
        LiveToolWorker worker;
        Answers answers(worker);
        worker.setProgram(STANDIN_BATCH_WORKER, LiveToolWorker::Mode::Batch);
        worker.call({"hang"});
        QTest::qWait(50); // the job reaches the worker
        QVERIFY(answers.results.isEmpty());
        worker.call({"answer", "0", "after"});
        QTRY_COMPARE_WITH_TIMEOUT(answers.results.size(), 1, 20000);
        QCOMPARE(answers.results.first().standardError, QString("after\n"));
        worker.cancel();
        QVERIFY(!worker.busy());
    }

    void programThatCannotStart_data() {
        QTest::addColumn<LiveToolWorker::Mode>("mode");
        QTest::newRow("batch") << LiveToolWorker::Mode::Batch;
        QTest::newRow("one process a call") << LiveToolWorker::Mode::ProcessPerCall;
    }
    void programThatCannotStart() {
        QFETCH(LiveToolWorker::Mode, mode);
        LiveToolWorker worker;
        Answers answers(worker);
        worker.setProgram(path("no such tool"), mode);
        worker.call({"-version"});
        QTRY_COMPARE_WITH_TIMEOUT(answers.results.size(), 1, 20000);
        QVERIFY(!answers.results.first().started);
        QVERIFY(!answers.results.first().startError.isEmpty());
        QVERIFY(!worker.busy());
    }
};

QTEST_GUILESS_MAIN(TestLiveToolWorker)
#include "tst_livetoolworker.moc"
