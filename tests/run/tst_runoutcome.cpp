// How the run words a file's failure and its closing message.

#include "stamping/StampRun.h"

#include <QTest>

// Data-driven tests: each `_data` method adds one row per case, and the test method of the same
// name runs once per row with that row's values fetched by column name.
class TestRunOutcome : public QObject {
    Q_OBJECT

private slots:
    void toolFailureReason_data();
    void toolFailureReason();
    void summary_data();
    void summary();
};

void TestRunOutcome::toolFailureReason_data() {
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardError");
    QTest::addColumn<QString>("reason");

    QTest::newRow("the tool's reason, without its own prefix and the file")
        << true << false << 2 << "cpdf: /in/a.pdf: the file needs a password\n"
        << "the file needs a password";
    // Recoverable damage is reported as warnings before the line that explains the failure.
    QTest::newRow("warnings before the reason")
        << true << false << 2
        << "WARNING: /in/a.pdf: file is damaged\nWARNING: /in/a.pdf: attempting to reconstruct\n"
           "cpdf: /in/a.pdf: no pages found\n"
        << "no pages found";
    // A path other than the input file stays in the reason; only the tool prefix goes, and the
    // trailing "\r" is not part of the expected text.
    QTest::newRow("the reason names another file")
        << true << false << 4 << "cpdf: /out/a_Stamped.pdf: cannot be written\r\n"
        << "/out/a_Stamped.pdf: cannot be written";
    // With empty error output, the reason falls back to the exit code, 9 here.
    QTest::newRow("nothing said") << true << false << 9 << ""
                                  << "the PDF tool failed with exit code 9";
    // Exit code 0 from a started, uncrashed tool is still a failure here, because no output file
    // was written.
    QTest::newRow("success without output") << true << false << 0 << ""
                                            << "the PDF tool wrote no output file";
    // The crash wording is expected even though exitCode is 0, so the crashed flag decides before
    // the exit code.
    QTest::newRow("stopped by a signal") << true << true << 0 << ""
                                         << "the PDF tool stopped unexpectedly";
    QTest::newRow("could not start")
        << false << false << kStartFailureBase + kStartErrorNotFound << ""
        << "the PDF tool could not be started (no such program)";
}

void TestRunOutcome::toolFailureReason() {
    QFETCH(bool, started);
    QFETCH(bool, crashed);
    QFETCH(int, exitCode);
    QFETCH(QString, standardError);
    QFETCH(QString, reason);

    RunAndWaitResult result;
    result.started = started;
    result.crashed = crashed;
    result.exitCode = exitCode;
    result.standardError = standardError;
    // In the warnings row this first line is a WARNING line, yet the expected reason is "no pages
    // found", so the reason cannot come from firstStderrLine alone.
    result.firstStderrLine = standardError.section(QLatin1Char('\n'), 0, 0).trimmed();
    // A start error message exists only for rows where the tool did not start.
    result.startError = started ? QString() : QStringLiteral("no such program");
    QCOMPARE(ToolFailureReason(result, QStringLiteral("/in/a.pdf")), reason);
}

void TestRunOutcome::summary_data() {
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("message");

    QTest::newRow("all stamped") << 3 << 0 << "Done.";
    QTest::newRow("one failed") << 3 << 1
                                << "Done.\n1 of 3 files could not be stamped:\nf1.pdf: reason 1";
    // Ten failures are still listed in full with no "more" line.
    QTest::newRow("ten listed in full")
        << 10 << 10
        << "Done.\n10 of 10 files could not be stamped:\nf1.pdf: reason 1\nf2.pdf: reason "
           "2\nf3.pdf: reason 3\nf4.pdf: reason 4\nf5.pdf: reason 5\nf6.pdf: reason "
           "6\nf7.pdf: reason 7\nf8.pdf: reason 8\nf9.pdf: reason 9\nf10.pdf: reason 10";
    // With 11 failures, only the first ten are listed, and the rest are counted as "and 1 more".
    QTest::newRow("eleven") << 20 << 11
                            << "Done.\n11 of 20 files could not be stamped:\nf1.pdf: reason "
                               "1\nf2.pdf: reason 2\nf3.pdf: reason 3\nf4.pdf: reason "
                               "4\nf5.pdf: reason 5\nf6.pdf: reason 6\nf7.pdf: reason "
                               "7\nf8.pdf: reason 8\nf9.pdf: reason 9\nf10.pdf: reason "
                               "10\nand 1 more";
}

void TestRunOutcome::summary() {
    QFETCH(int, fileCount);
    QFETCH(int, failures);
    QFETCH(QString, message);

    QList<StampFailure> list;
    // Failures are numbered from 1 in order, matching the f1.pdf … fN.pdf lines the expected
    // messages list.
    for (int i = 1; i <= failures; ++i)
        list.append({QStringLiteral("f%1.pdf").arg(i), QStringLiteral("reason %1").arg(i)});
    QCOMPARE(StampSummary(fileCount, list), message);
}

QTEST_GUILESS_MAIN(TestRunOutcome)
#include "tst_runoutcome.moc"
