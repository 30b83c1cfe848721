// The process runner on its own, with a stand-in program whose run time and outcome the test
// controls: exit codes, the error channel, programs that cannot start, and the waiting text
// and bar steps of a long call (with a 1 ms poll, so 1,500 polls take a moment, not minutes).

#include "RunSeams.h"

#include "core/stamping/RunAndWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(std::optional<int>)

class TestRunAndWait : public QObject {
    Q_OBJECT

private slots:
    void quickProgram_data();
    void quickProgram();
    void programThatCannotStart_data();
    void programThatCannotStart();
    void returnsWhenTheProgramEndsNotAtThePoll();
    void waitingTextAndBarSteps_data();
    void waitingTextAndBarSteps();
    void waitingDisplayEndsWithTheProgramUnderADialog();
    void endRunningToolStopsTheWait();
    void windowStyle_data();
    void windowStyle();
    void checkRoundHalfEven_data();
    void checkRoundHalfEven();

private:
    QTemporaryDir m_dir;
};

void TestRunAndWait::quickProgram_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("progressText");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstStderrLine");
    QTest::addColumn<QString>("restoredText");

    QTest::newRow("success, nothing said") << QStringList{} << "Processing: a.pdf" << 0 << ""
                                           << "Processing: a.pdf";
    QTest::newRow("failure with a reason")
        << QStringList{"--stderr", "cpdf: a.pdf: needs a password", "--stderr", "second", "--exit",
                       "3"}
        << "Processing: a.pdf" << 3 << "cpdf: a.pdf: needs a password"
        << "Processing: a.pdf";
    QTest::newRow("empty progress text restores the idle text")
        << QStringList{"--exit", "1"} << "" << 1 << ""
        << "Progress Bar";
}

// A program that ends within the first polls never shows the waiting text, leaves the bar's
// value alone and gets the run's text back.
void TestRunAndWait::quickProgram() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, progressText);
    QFETCH(int, exitCode);
    QFETCH(QString, firstStderrLine);
    QFETCH(QString, restoredText);

    RecordingProgress bar;
    const RunAndWaitResult result =
        runToolAndWait(QStringLiteral(STANDIN_TOOL), arguments, 0, &bar, progressText, 25, 4);
    QVERIFY(result.started);
    QVERIFY(!result.crashed);
    QVERIFY(!result.abandoned);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.firstStderrLine, firstStderrLine);
    QVERIFY(bar.values().isEmpty());
    QCOMPARE(bar.texts(), QStringList{restoredText});
}

void TestRunAndWait::programThatCannotStart_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("errorNumber");

    QVERIFY(m_dir.isValid());
    const QString plain = m_dir.filePath(QStringLiteral("not-executable"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("no-such-program"))
                             << kStartErrorNotFound;
    QTest::newRow("not executable") << plain << kStartErrorDenied;
}

// Returns at once with a result below zero, and the bar is not touched.
void TestRunAndWait::programThatCannotStart() {
    QFETCH(QString, program);
    QFETCH(int, errorNumber);

    RecordingProgress bar;
    const RunAndWaitResult result =
        runToolAndWait(program, {}, 0, &bar, QStringLiteral("Processing: a.pdf"), 50, 2);
    QVERIFY(!result.started);
    QCOMPARE(result.exitCode, kStartFailureBase + errorNumber);
    QVERIFY(result.exitCode < 0);
    QVERIFY(!result.startError.isEmpty());
    QVERIFY(bar.events.isEmpty());
}

// The wait ends when the program does, not at the next poll: with a poll of one minute a
// program that exits at once still returns within moments. (A fixed pause per call would add
// up to minutes over a few hundred files.)
void TestRunAndWait::returnsWhenTheProgramEndsNotAtThePoll() {
    RunAndWaitOptions options;
    options.pollIntervalMs = 60 * 1000;
    QElapsedTimer clock;
    clock.start();
    for (int call = 0; call < 3; ++call) {
        const RunAndWaitResult result = runToolAndWait(QStringLiteral(STANDIN_TOOL), {}, 0, nullptr,
                                                       QString(), 0, 1, nullptr, options);
        QCOMPARE(result.exitCode, 0);
    }
    QVERIFY2(clock.elapsed() < 30 * 1000, "the wait lasted until a poll");
}

void TestRunAndWait::waitingTextAndBarSteps_data() {
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<int>("progressValue");
    QTest::addColumn<QString>("progressText");
    QTest::addColumn<int>("releaseAt"); // the waiting number at which the program may end
    QTest::addColumn<QList<double>>("expectedValues");

    // Four files, the second: step 2.5 rounds to 2, the cap is 73.
    QTest::newRow("second of four")
        << 4 << 50 << "Processing: b.pdf" << 300 << QList<double>{50, 52, 54};
    // Two files: step 5, cap 95; the bar stops at the cap.
    QTest::newRow("stops at the cap")
        << 2 << 50 << "Processing: a.pdf" << 1650
        << QList<double>{50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 95, 95};
    // One file: step 10 and cap 190 would pass the bar's end; it stays at 100.
    QTest::newRow("never above 100")
        << 1 << 100 << "Processing: a.pdf" << 300 << QList<double>{100, 100, 100};
    // Twenty files: step 0.5 rounds to 0, so the bar does not move.
    QTest::newRow("half rounds to even") << 20 << 5 << "" << 300 << QList<double>{5, 5, 5};
}

void TestRunAndWait::waitingTextAndBarSteps() {
    QFETCH(int, fileCount);
    QFETCH(int, progressValue);
    QFETCH(QString, progressText);
    QFETCH(int, releaseAt);
    QFETCH(QList<double>, expectedValues);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString release = dir.filePath(QStringLiteral("release"));
    const QString waitingPrefix = progressText.isEmpty() ? QStringLiteral("Please wait.. ")
                                                         : progressText + ", Please wait.. ";

    RecordingProgress bar;
    bar.onChange = [&](const RecordingProgress::Event& e) {
        if (!e.isValue && e.text == waitingPrefix + QString::number(releaseAt)) {
            QFile file(release);
            file.open(QIODevice::WriteOnly);
        }
    };
    RunAndWaitOptions options;
    options.pollIntervalMs = 1;
    const RunAndWaitResult result =
        runToolAndWait(QStringLiteral(STANDIN_TOOL), {"--wait-for", release}, 0, &bar, progressText,
                       progressValue, fileCount, nullptr, options);
    QCOMPARE(result.exitCode, 0);

    // The waiting texts count up from 0 (poll 50) without gaps; every value is set together
    // with a waiting number that is a multiple of 150, and follows the step rule.
    int expectedNumber = 0;
    int lastNumber = -1;
    QList<double> values;
    for (qsizetype i = 0; i + 1 < bar.events.size(); ++i) {
        const RecordingProgress::Event& e = bar.events[i];
        if (e.isValue) {
            QVERIFY(lastNumber >= 0);
            QCOMPARE(lastNumber % 150, 0);
            QVERIFY(e.value <= 100);
            QCOMPARE(e.value, waitingBarValue(lastNumber + 50, progressValue, fileCount));
            values.append(e.value);
            continue;
        }
        QVERIFY2(e.text.startsWith(waitingPrefix), qPrintable(e.text));
        lastNumber = e.text.mid(waitingPrefix.size()).toInt();
        QCOMPARE(lastNumber, expectedNumber++);
    }
    QVERIFY(lastNumber >= releaseAt);
    QCOMPARE(values.mid(0, expectedValues.size()), expectedValues);
    QCOMPARE(bar.events.last().isValue, false);
    QCOMPARE(bar.events.last().text,
             progressText.isEmpty() ? QStringLiteral("Progress Bar") : progressText);
}

// A dialog opened during a call runs its own event loop, so the wait cannot return until the
// dialog closes; the bar still stops counting and shows the file's text the moment the
// program ends.
void TestRunAndWait::waitingDisplayEndsWithTheProgramUnderADialog() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString release = dir.filePath(QStringLiteral("release"));
    const QString progressText = QStringLiteral("Processing: a.pdf");

    RecordingProgress bar;
    bool dialogShown = false;
    QString textWhenDialogCloses;
    qsizetype eventsWhenDialogCloses = 0;
    bar.onChange = [&](const RecordingProgress::Event& e) {
        if (dialogShown || e.isValue || !e.text.endsWith(QStringLiteral("Please wait.. 0")))
            return;
        dialogShown = true;
        QFile(release).open(QIODevice::WriteOnly); // the program may end now
        QEventLoop dialog;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &dialog, [&] {
            if (bar.text == progressText)
                dialog.quit();
        });
        check.start(5);
        QTimer::singleShot(10000, &dialog, &QEventLoop::quit);
        dialog.exec();
        textWhenDialogCloses = bar.text;
        eventsWhenDialogCloses = bar.events.size();
    };
    RunAndWaitOptions options;
    options.pollIntervalMs = 1;
    const RunAndWaitResult result =
        runToolAndWait(QStringLiteral(STANDIN_TOOL), {"--wait-for", release}, 0, &bar, progressText,
                       50, 2, nullptr, options);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(dialogShown);
    QCOMPARE(textWhenDialogCloses, progressText);
    // Nothing more once the dialog is gone: the bar was restored once, under the dialog.
    QCOMPARE(bar.events.size(), eventsWhenDialogCloses);
}

// The window closing during a call ends the program and the wait; nothing more starts.
void TestRunAndWait::endRunningToolStopsTheWait() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ToolProcessControl control;
    QTimer::singleShot(50, [&control] { control.endRunningTool(); });
    RunAndWaitResult result =
        runToolAndWait(QStringLiteral(STANDIN_TOOL), {"--wait-for", dir.filePath("never")}, 0,
                       nullptr, QString(), 0, 1, &control);
    QVERIFY(result.started);
    QVERIFY(result.abandoned);

    result =
        runToolAndWait(QStringLiteral(STANDIN_TOOL), {}, 0, nullptr, QString(), 0, 1, &control);
    QVERIFY(!result.started);
    QVERIFY(result.abandoned);
}

void TestRunAndWait::windowStyle_data() {
    QTest::addColumn<std::optional<int>>("style");
    QTest::addColumn<int>("normalised");
    QTest::newRow("missing") << std::optional<int>() << 6;
    QTest::newRow("hidden") << std::optional<int>(0) << 0;
    QTest::newRow("normal without focus") << std::optional<int>(4) << 4;
    QTest::newRow("minimised without focus") << std::optional<int>(6) << 6;
    QTest::newRow("7") << std::optional<int>(7) << 6;
    QTest::newRow("-1") << std::optional<int>(-1) << 6;
}

void TestRunAndWait::windowStyle() {
    QFETCH(std::optional<int>, style);
    QFETCH(int, normalised);
    QCOMPARE(normaliseWindowStyle(style), normalised);
}

void TestRunAndWait::checkRoundHalfEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("one third") << 100.0 / 3 << 33;
    QTest::newRow("two thirds") << 200.0 / 3 << 67;
}

void TestRunAndWait::checkRoundHalfEven() {
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(roundHalfEven(value), rounded);
}

QTEST_GUILESS_MAIN(TestRunAndWait)
#include "tst_runandwait.moc"
