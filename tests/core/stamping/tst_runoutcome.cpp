// How the run words a file's failure and its closing message.

#include "core/stamping/StampJob.h"

#include <QTest>

class TestRunOutcome : public QObject {
    Q_OBJECT

private slots:
    void checkToolFailureReason_data();
    void checkToolFailureReason();
    void summary_data();
    void summary();
    void fontSize_data();
    void fontSize();
};

void TestRunOutcome::checkToolFailureReason_data() {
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
    QTest::newRow("the reason names another file")
        << true << false << 4 << "cpdf: /out/a_Stamped.pdf: cannot be written\r\n"
        << "/out/a_Stamped.pdf: cannot be written";
    // The tool is hidden inside the program; its advice to run it is not passed on.
    QTest::newRow("advice to run the tool left out")
        << true << false << 2
        << "cpdf: -font-size: needs a positive number, not \"x\" (run \"cpdf -help\" for the "
           "accepted arguments)\n"
        << "-font-size: needs a positive number, not \"x\"";
    QTest::newRow("nothing said") << true << false << 9 << ""
                                  << "the PDF tool failed with exit code 9";
    QTest::newRow("success without output") << true << false << 0 << ""
                                            << "the PDF tool wrote no output file";
    QTest::newRow("stopped by a signal") << true << true << 0 << ""
                                         << "the PDF tool stopped unexpectedly";
    QTest::newRow("could not start")
        << false << false << kStartFailureBase + kStartErrorNotFound << ""
        << "the PDF tool could not be started (no such program)";
}

void TestRunOutcome::checkToolFailureReason() {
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
    result.firstStderrLine = standardError.section(QLatin1Char('\n'), 0, 0).trimmed();
    result.startError = started ? QString() : QStringLiteral("no such program");
    QCOMPARE(toolFailureReason(result, QStringLiteral("/in/a.pdf")), reason);
}

namespace {

// Failures written "name|reason|folder", one per entry.
QList<StampFailure> failuresOf(const QStringList& entries) {
    QList<StampFailure> list;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split('|');
        list.append({parts.value(0), parts.value(1), parts.value(2)});
    }
    return list;
}

QStringList numbered(const QString& format, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(format.arg(i));
    return list;
}

} // namespace

void TestRunOutcome::summary_data() {
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<QStringList>("failures");
    QTest::addColumn<QStringList>("renamed"); // "name|folder|result"
    QTest::addColumn<QString>("message");

    QTest::newRow("all stamped") << 3 << QStringList{} << QStringList{} << "Done.";
    QTest::newRow("one failed") << 3 << QStringList{"f1.pdf|reason 1|/in/"} << QStringList{}
                                << "1 of 3 files could not be stamped:\nf1.pdf: reason 1";
    QTest::newRow("ten reasons listed in full")
        << 10 << numbered("f%1.pdf|reason %1|/in/", 10) << QStringList{}
        << "10 of 10 files could not be stamped:\n" + numbered("f%1.pdf: reason %1", 10).join('\n');
    QTest::newRow("eleven reasons")
        << 20 << numbered("f%1.pdf|reason %1|/in/", 11) << QStringList{}
        << "11 of 20 files could not be stamped:\n" +
               numbered("f%1.pdf: reason %1", 10).join('\n') + "\nand 1 more";
    QTest::newRow("identical reasons merged")
        << 13 << numbered("f%1.pdf|the output folder is read-only|/in/", 12) << QStringList{}
        << "12 of 13 files could not be stamped:\n12 files: the output folder is read-only "
           "(f1.pdf, f2.pdf, f3.pdf, f4.pdf, f5.pdf and 7 more)";
    QTest::newRow("reasons in the order first met")
        << 4
        << QStringList{"a.pdf|a password is needed|/in/", "b.pdf|file not found|/in/",
                       "c.pdf|a password is needed|/in/"}
        << QStringList{}
        << "3 of 4 files could not be stamped:\n2 files: a password is needed (a.pdf, "
           "c.pdf)\nb.pdf: file not found";
    QTest::newRow("same name in two folders")
        << 3
        << QStringList{"a.pdf|file not found|/in/", "a.pdf|damaged|/in/other/",
                       "b.pdf|damaged|/in/"}
        << QStringList{}
        << "3 of 3 files could not be stamped:\na.pdf (/in): file not found\n2 files: damaged "
           "(a.pdf (/in/other), b.pdf)";
    QTest::newRow("numbered result")
        << 2 << QStringList{} << QStringList{"a.pdf|/in/other/|a_Stamped (2).pdf"}
        << "Done.\n1 file was stamped under a numbered name, as an earlier file of this run has "
           "the same result name:\na.pdf (/in/other): saved as a_Stamped (2).pdf";
    QTest::newRow("failure and numbered results")
        << 4 << QStringList{"x.pdf|file not found|/in/"}
        << QStringList{"a.pdf|/in/b/|a_Stamped (2).pdf", "a.pdf|/in/c/|a_Stamped (3).pdf"}
        << "1 of 4 files could not be stamped:\nx.pdf: file not found\n2 files were stamped "
           "under a numbered name, as an earlier file of this run has the same result "
           "name:\na.pdf (/in/b): saved as a_Stamped (2).pdf\na.pdf (/in/c): saved as "
           "a_Stamped (3).pdf";
}

void TestRunOutcome::summary() {
    QFETCH(int, fileCount);
    QFETCH(QStringList, failures);
    QFETCH(QStringList, renamed);
    QFETCH(QString, message);

    QList<StampRenamed> renamedList;
    for (const QString& entry : renamed) {
        const QStringList parts = entry.split('|');
        renamedList.append({parts[0], parts[1], parts[2]});
    }
    QCOMPARE(stampSummary(fileCount, failuresOf(failures), renamedList), message);
}

void TestRunOutcome::fontSize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usable");
    QTest::newRow("whole") << "36" << true;
    QTest::newRow("decimal point") << "7.5" << true;
    QTest::newRow("decimal comma") << "7,5" << true;
    QTest::newRow("blanks at the ends") << " 12 " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  " << false;
    QTest::newRow("letters") << "big" << false;
    QTest::newRow("number and letters") << "12pt" << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-4" << false;
    QTest::newRow("infinite") << "inf" << false;
    QTest::newRow("not a number") << "nan" << false;
    QTest::newRow("smallest the tool takes") << "0.01" << true;
    QTest::newRow("rounds to nothing") << "0.000001" << false;
    QTest::newRow("largest the tool takes") << "100000" << true;
    QTest::newRow("beyond any page") << "1e20" << false;
}

void TestRunOutcome::fontSize() {
    QFETCH(QString, text);
    QFETCH(bool, usable);
    QCOMPARE(isUsableFontSize(text), usable);
}

QTEST_GUILESS_MAIN(TestRunOutcome)
#include "tst_runoutcome.moc"
