// How the run words a file's failure and its closing message.

#include "core/stamping/RunChecks.h"
#include "core/stamping/StampJob.h"
#include "core/stamping/ToolProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Data-driven suite over the run's wording helpers: each *_data slot fills a table of named rows,
// QtTest then calls the slot of the same name once per row, and QFETCH reads that row's columns by
// the names and types the table declared.
class TestRunOutcome : public QObject {
    Q_OBJECT

private slots:
    void checkToolFailureReason_data();
    void checkToolFailureReason();
    void toolMessages_data();
    void toolMessages();
    void batchAnswers_data();
    void batchAnswers();
    void batchJobLines_data();
    void batchJobLines();
    void summary_data();
    void summary();
    void removalSummary_data();
    void removalSummary();
    void fontSize_data();
    void fontSize();
};

// Each row gives the state of a tool call and its standard error, and the one-line reason
// toolFailureReason must produce from them for the input "/in/a.pdf".
void TestRunOutcome::checkToolFailureReason_data() {
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardError");
    QTest::addColumn<QString>("reason");

    // The expected reason loses the trailing newline and the whole "tool: input path: " prefix,
    // leaving only the tool's own words.
    QTest::newRow("the tool's reason, without its own prefix and the file")
        << true << false << 2 << "cpdf: /in/a.pdf: the file needs a password\n"
        << "the file needs a password";
    // Recoverable damage is reported as warnings before the line that explains the failure.
    QTest::newRow("warnings before the reason")
        << true << false << 2
        << "cpdf: /in/a.pdf: warning: damaged: file is damaged\ncpdf: /in/a.pdf: warning: "
           "damaged: attempting to reconstruct\ncpdf: /in/a.pdf: no pages found\n"
        << "no pages found";
    // The path in this line is not the input, so only the tool's prefix goes and the output path
    // stays; the "\r\n" ending leaves no carriage return behind.
    QTest::newRow("the reason names another file")
        << true << false << 4 << "cpdf: /out/a_Stamped.pdf: cannot be written\r\n"
        << "/out/a_Stamped.pdf: cannot be written";
    // The tool is hidden inside the program; its advice to run it is not passed on.
    QTest::newRow("advice to run the tool left out")
        << true << false << 2
        << "cpdf: -font-size: needs a positive number, not \"x\" (run \"cpdf -help\" for the "
           "accepted arguments)\n"
        << "-font-size: needs a positive number, not \"x\"";
    // With nothing on standard error the reason is built from the state: a nonzero exit names its
    // code (9 here), exit 0 means no output file was written, and a crash is reported even though
    // its exit code is 0.
    QTest::newRow("nothing said") << true << false << 9 << ""
                                  << "the PDF tool failed with exit code 9";
    QTest::newRow("success without output") << true << false << 0 << ""
                                            << "the PDF tool wrote no output file";
    QTest::newRow("stopped by a signal") << true << true << 0 << ""
                                         << "the PDF tool stopped unexpectedly";
    // A start failure's exit code is kStartFailureBase plus the start error's value; the reason
    // quotes result.startError, which the test fills only when started is false.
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
    // Only the text before the first '\n', trimmed, becomes firstStderrLine; in the row with
    // warnings that line is a warning, so the expected "no pages found" can only come from reading
    // the later lines of standardError.
    result.firstStderrLine = standardError.section(QLatin1Char('\n'), 0, 0).trimmed();
    result.startError = started ? QString() : QStringLiteral("no such program");
    // The same path the rows' prefixes name, so stripping the prefix matches on it exactly.
    QCOMPARE(toolFailureReason(result, QStringLiteral("/in/a.pdf")), reason);
}

// A worker's result line is read into the same result a one-file process gives, so the run
// judges it alike; a line of another shape is no answer at all (the worker is then replaced).
void TestRunOutcome::batchAnswers_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("summary"); // the warnings' codes and next-bates, or the reason

    // The id "3" stays a string, exit 0 counts as success, the warning yields its code "damaged",
    // and the output line "next-bates 5" yields 5, so the summary reads "damaged|5".
    QTest::newRow("stamped, with a warning and the next Bates number")
        << QByteArray(R"({"v":1,"id":"3","exit":0,"stdout":["next-bates 5"],)"
                      R"("stderr":["cpdf: /in/a.pdf: warning: damaged: file is damaged"]})")
        << true << "3" << true << "damaged|5";
    QTest::newRow("failed, reason after a warning")
        << QByteArray(R"({"v":1,"id":"4","exit":3,"stdout":[],"stderr":["cpdf: /in/a.pdf: )"
                      R"(warning: damaged: x","cpdf: /in/a.pdf: a password is needed"]})")
        << true << "4" << false << "a password is needed";
    // A null id reads as an empty string and the answer is still readable: the batch's complaint
    // about its own job line is an ordinary failure with a reason.
    QTest::newRow("a line of the batch itself")
        << QByteArray(R"({"v":1,"id":null,"exit":2,"stdout":[],"stderr":["cpdf: -batch: )"
                      R"(the job line is not a JSON object"]})")
        << true << "" << false << "-batch: the job line is not a JSON object";
    // A different "v", a missing "exit" or text that is not JSON each make readBatchAnswer return
    // no value; the remaining columns of these rows are never compared.
    QTest::newRow("another protocol version")
        << QByteArray(R"({"v":2,"id":"1","exit":0,"stdout":[],"stderr":[]})") << false << ""
        << false << "";
    QTest::newRow("no exit code") << QByteArray(R"({"v":1,"id":"1","stdout":[],"stderr":[]})")
                                  << false << "" << false << "";
    QTest::newRow("not JSON") << QByteArray("Segmentation fault") << false << "" << false << "";
}

void TestRunOutcome::batchAnswers() {
    QFETCH(QByteArray, line);
    QFETCH(bool, readable);
    QFETCH(QString, id);
    QFETCH(bool, succeeded);
    QFETCH(QString, summary);

    const std::optional<BatchAnswer> answer = readBatchAnswer(line);
    QCOMPARE(answer.has_value(), readable);
    if (!answer)
        return;
    QCOMPARE(answer->id, id);
    QCOMPARE(toolSucceeded(answer->result), succeeded);
    const QString input = QStringLiteral("/in/a.pdf");
    // Successful answers are checked through their parsed warnings and Bates number, failed ones
    // through their reason, both against the input path the standard-error lines name.
    if (succeeded) {
        const ToolMessages messages = readToolMessages(answer->result, input);
        QStringList parts;
        for (const ToolWarning& warning : messages.warnings)
            parts.append(warning.code);
        // An absent next number still appends an empty part: a success with one warning and no
        // number would read "damaged|", and a clean one with neither reads "".
        parts.append(messages.nextBates ? QString::number(*messages.nextBates) : QString());
        QCOMPARE(parts.join('|'), summary);
    } else {
        QCOMPARE(toolFailureReason(answer->result, input), summary);
    }
}

// A job line carries any argument a one-file call can, byte for byte: one line of JSON that a
// JSON reader gives back as the same id and arguments.
void TestRunOutcome::batchJobLines_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain") << "1"
                           << QStringList{"-add-text", "Paid", "/in/a.pdf", "-o", "/out/a.pdf"};
    QTest::newRow("no arguments") << "2" << QStringList{};
    QTest::newRow("empty argument") << "3" << QStringList{"-add-text", "", "a.pdf"};
    QTest::newRow("quotes and backslashes")
        << "4" << QStringList{R"(say "hi")", R"(C:\in\a.pdf)", R"(\")", R"(\u0041)"};
    // A newline, tab, bell, carriage return and DEL inside arguments must be escaped in the JSON,
    // or the one-line check below fails.
    QTest::newRow("control characters")
        << "5"
        << QStringList{QString("line\nbreak"), QString("tab\there"), QString("bell\x07"),
                       QString("cr\r"), QString("del\x7f")};
    // The id is non-ASCII too, and one argument lies outside the Basic Multilingual Plane, which
    // QString holds as a surrogate pair the encoder must keep together.
    QTest::newRow("beyond ASCII") << QString::fromUtf8("id \u00e9")
                                  << QStringList{QString::fromUtf8("Bezahlt \u00fc\u00df"),
                                                 QString::fromUtf8("\u4e2d\u6587"),
                                                 QString::fromUtf8("\U0001F600"),
                                                 QString::fromUtf8("/in/\u0645\u0644\u0641.pdf")};
}

void TestRunOutcome::batchJobLines() {
    QFETCH(QString, id);
    QFETCH(QStringList, arguments);

    // The line must end in its only '\n', so any newline inside an argument has to be written
    // escaped.
    const QByteArray line = batchJobLine(id, arguments);
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1);
    QJsonParseError error;
    const QJsonDocument job = QJsonDocument::fromJson(line, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(job.object().value("v").toInt(), kBatchProtocolVersion);
    QCOMPARE(job.object().value("id").toString(), id);
    QStringList read;
    // toString turns a non-string element into an empty string, so an argument written as another
    // JSON type fails the comparison.
    for (const QJsonValue& argument : job.object().value("args").toArray())
        read.append(argument.toString());
    QCOMPARE(read, arguments);
}

// The tool's lines as the run reads them: each warning with its code and text, the final
// reason, the next Bates number; the file's name (written with control characters escaped)
// never part of what the user reads.
void TestRunOutcome::toolMessages_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardError");
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QStringList>("warnings"); // "code|text"
    QTest::addColumn<QString>("failure");
    // Compared through value_or(-1), so a missing number and the -1 of this column match.
    QTest::addColumn<qint64>("nextBates"); // -1: none

    QTest::newRow("clean") << "/in/a.pdf" << 0 << ""
                           << "" << QStringList{} << "" << qint64(-1);
    // Each "warning: CODE: TEXT" line splits into its code and text in the order written; the
    // standard-output line "next-bates 12" gives 12.
    QTest::newRow("warnings of a stamped file")
        << "/in/a.pdf" << 0
        << "cpdf: /in/a.pdf: warning: text-larger-than-page: the text is larger than the page\n"
           "cpdf: /in/a.pdf: warning: page-tree-rebuilt: the page tree was rebuilt\n"
        << "next-bates 12\n"
        << QStringList{"text-larger-than-page|the text is larger than the page",
                       "page-tree-rebuilt|the page tree was rebuilt"}
        << "" << qint64(12);
    // The tool writes the newline in the input's name as "\x0a", and the name also holds ": ", so
    // the prefix must be matched against the escaped path rather than cut at the first colon.
    QTest::newRow("a name with a line break and a colon")
        << "/in/odd: name\n.pdf" << 0
        << "cpdf: /in/odd: name\\x0a.pdf: warning: damaged: xref repaired\n"
        << "" << QStringList{"damaged|xref repaired"} << "" << qint64(-1);
    // With exit code 3 the last non-warning line becomes the failure, and the two warnings before
    // it are still returned in order.
    QTest::newRow("warnings, then the reason of a failure")
        << "/in/a.pdf" << 3
        << "cpdf: /in/a.pdf: warning: damaged: bad xref\ncpdf: /in/a.pdf: warning: "
           "no-page-chosen: -pages 9 chooses no page\ncpdf: /in/a.pdf: no page to stamp\n"
        << "" << QStringList{"damaged|bad xref", "no-page-chosen|-pages 9 chooses no page"}
        << "no page to stamp" << qint64(-1);
    // A line in another shape, with no code of its own, becomes a warning with the code
    // "tool-message" and keeps only the text after the path.
    QTest::newRow("a library's own line is kept as a warning")
        << "/in/a.pdf" << 0 << "WARNING: /in/a.pdf: something odd\n"
        << "" << QStringList{"tool-message|something odd"} << "" << qint64(-1);
}

void TestRunOutcome::toolMessages() {
    QFETCH(QString, input);
    QFETCH(int, exitCode);
    QFETCH(QString, standardError);
    QFETCH(QString, standardOutput);
    QFETCH(QStringList, warnings);
    QFETCH(QString, failure);
    QFETCH(qint64, nextBates);

    // Only the start flag, exit code and both streams are set: none of these rows is a crash or a
    // start failure.
    RunAndWaitResult result;
    result.started = true;
    result.exitCode = exitCode;
    result.standardError = standardError;
    result.standardOutput = standardOutput;
    const ToolMessages messages = readToolMessages(result, input);
    QStringList got;
    for (const ToolWarning& w : messages.warnings)
        got.append(w.code + '|' + w.text);
    QCOMPARE(got, warnings);
    QCOMPARE(messages.failure, failure);
    QCOMPARE(messages.nextBates.value_or(-1), nextBates);
}

namespace {

// Outcomes written "kind|source|reason or result|extra": kind s (stamped), w (stamped with
// warnings: extra holds the warnings, ";"-separated), k (skipped), f (failed), n (not reached),
// r (stamped under another name: extra is why).
QList<FileOutcome> outcomesOf(const QStringList& rows) {
    QList<FileOutcome> list;
    for (const QString& row : rows) {
        // QStringList::value gives an empty string for a missing field, so a short row such as
        // "k|/in/a.pdf" yields an empty reason instead of failing.
        const QStringList parts = row.split('|');
        FileOutcome o;
        o.sourcePath = parts.value(1);
        const QString kind = parts.value(0);
        // The kinds s, w and r all become stamped outcomes; r differs only by renamedBecause, so a
        // renamed file is counted among the stamped.
        if (kind == "s" || kind == "w" || kind == "r") {
            o.kind =
                kind == "w" ? FileOutcome::Kind::StampedWithWarnings : FileOutcome::Kind::Stamped;
            o.resultPath = parts.value(2);
            // Every ';'-separated text gets the fixed code "code"; the summaries compared below
            // show warning texts only.
            if (kind == "w")
                for (const QString& w : parts.value(3).split(';'))
                    o.warnings.append({"code", w});
            if (kind == "r")
                o.renamedBecause = parts.value(3);
        } else {
            // Any letter but k or n, f included, becomes Failed.
            o.kind = kind == "k"   ? FileOutcome::Kind::Skipped
                     : kind == "n" ? FileOutcome::Kind::NotReached
                                   : FileOutcome::Kind::Failed;
            o.reason = parts.value(2);
        }
        list.append(o);
    }
    return list;
}

// QString::arg fills every %1 in format with the same number, so "f|/in/f%1.pdf|reason %1" with
// count 2 gives "f|/in/f1.pdf|reason 1" and "f|/in/f2.pdf|reason 2"; a count of 0 gives an empty
// list.
QStringList numbered(const QString& format, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(format.arg(i));
    return list;
}

} // namespace

void TestRunOutcome::summary_data() {
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("message");

    const QStringList three = numbered("s|/in/s%1.pdf|/out/s%1_Stamped.pdf", 3);
    // Every file stamped without warnings, skips or new names leaves nothing to report but
    // "Done.".
    QTest::newRow("all stamped") << three << false << "Done.";
    QTest::newRow("one failed")
        << QStringList{"s|/in/a.pdf|/out/a.pdf", "f|/in/f1.pdf|reason 1", "s|/in/b.pdf|/out/b.pdf"}
        << false
        << "2 of 3 files stamped; 1 could not be stamped.\n1 of 3 files could not be "
           "stamped:\nf1.pdf: reason 1";
    // Eleven distinct reasons: the message lists the first ten, one line each, then "and 1 more"
    // for the eleventh.
    QTest::newRow("eleven reasons")
        << numbered("f|/in/f%1.pdf|reason %1", 11) << false
        << "0 of 11 files stamped; 11 could not be stamped.\n11 of 11 files could not be "
           "stamped:\n" +
               numbered("f%1.pdf: reason %1", 10).join('\n') + "\nand 1 more";
    // Twelve files sharing one reason fold into a single line with their count, naming the first
    // five files and "7 more" (12 − 5).
    QTest::newRow("identical reasons merged")
        << numbered("f|/in/f%1.pdf|the output folder is read-only", 12) << false
        << "0 of 12 files stamped; 12 could not be stamped.\n12 of 12 files could not be "
           "stamped:\n12 files: the output folder is read-only (f1.pdf, f2.pdf, f3.pdf, f4.pdf, "
           "f5.pdf and 7 more)";
    // Groups keep the order their reason was first met, so the second password failure joins the
    // first ahead of "file not found"; the two files named a.pdf each get their folder in
    // parentheses.
    QTest::newRow("reasons in the order first met, same name in two folders")
        << QStringList{"f|/in/a.pdf|a password is needed", "f|/in/b.pdf|file not found",
                       "f|/in/other/a.pdf|a password is needed"}
        << false
        << "0 of 3 files stamped; 3 could not be stamped.\n3 of 3 files could not be "
           "stamped:\n2 files: a password is needed (a.pdf (/in), a.pdf (/in/other))\nb.pdf: "
           "file not found";
    // A warning is news the user must see: no "Done." for it.
    QTest::newRow("warnings")
        << QStringList{"w|/in/a.pdf|/out/a_Stamped.pdf|the text is larger than the page;page "
                       "tree rebuilt",
                       "s|/in/b.pdf|/out/b_Stamped.pdf"}
        << false
        << "2 of 2 files stamped, 1 of them with warnings.\n1 file was stamped with "
           "warnings:\na.pdf: the text is larger than the page (and 1 more)";
    QTest::newRow("skipped is not done")
        << QStringList{"k|/in/a.pdf|a result already exists: /out/a_Stamped.pdf",
                       "s|/in/b.pdf|/out/b_Stamped.pdf"}
        << false
        << "1 of 2 files stamped; 1 skipped.\n1 file was skipped:\na.pdf: a result already "
           "exists: /out/a_Stamped.pdf";
    // "Stopped after 1 of 2 files." counts the files the run handled; the files not reached are
    // listed by name alone, without their reason.
    QTest::newRow("stopped")
        << QStringList{"s|/in/a.pdf|/out/a_Stamped.pdf", "n|/in/b.pdf|not stamped: the run was "
                                                         "stopped"}
        << true
        << "Stopped after 1 of 2 files.\n1 of 2 files stamped; 1 not reached.\n1 file was not "
           "stamped, as the run was stopped:\nb.pdf";
    // A renamed file still counts as stamped, so the message opens with "Done." and then gives the
    // new name with renamedBecause after "as".
    QTest::newRow("another name")
        << QStringList{"s|/in/a.pdf|/out/a_Stamped.pdf",
                       "r|/in/other/a.pdf|/out/a_Stamped (2).pdf|an earlier file of this run has "
                       "the same result name"}
        << false
        << "Done.\n1 file was saved under another name:\na.pdf (/in/other): saved as a_Stamped "
           "(2).pdf, as an earlier file of this run has the same result name";
}

void TestRunOutcome::summary() {
    QFETCH(QStringList, outcomes);
    QFETCH(bool, stopped);
    QFETCH(QString, message);
    // Without the third argument the summary uses the stamping words.
    QCOMPARE(stampSummary(outcomesOf(outcomes), stopped), message);
}

// A run that takes stamps off says what it did in its own word: a file whose stamps were
// taken off is "unstamped", never "stamped".
void TestRunOutcome::removalSummary_data() {
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("message");
    QTest::newRow("all unstamped")
        << QStringList{"s|/in/a.pdf|/out/a_Unstamped.pdf"} << false << "Done.";
    // The first line counts unstamped, skipped and failed files in that order, while the body
    // lists the failures before the skips.
    QTest::newRow("unstamped, no stamp found, failed")
        << QStringList{"s|/in/a.pdf|/out/a_Unstamped.pdf",
                       "k|/in/b.pdf|has no stamp made by this program to remove",
                       "f|/in/c.pdf|not a PDF file"}
        << false
        << "1 of 3 files unstamped; 1 skipped; 1 could not be unstamped.\n1 of 3 files could "
           "not be unstamped:\nc.pdf: not a PDF file\n1 file was skipped:\nb.pdf: has no stamp "
           "made by this program to remove";
    QTest::newRow("stopped")
        << QStringList{"s|/in/a.pdf|/out/a_Unstamped.pdf", "n|/in/b.pdf|not reached"} << true
        << "Stopped after 1 of 2 files.\n1 of 2 files unstamped; 1 not reached.\n1 file was not "
           "unstamped, as the run was stopped:\nb.pdf";
}

void TestRunOutcome::removalSummary() {
    QFETCH(QStringList, outcomes);
    QFETCH(bool, stopped);
    QFETCH(QString, message);
    // Passing true selects the removal words; the outcome kinds are the same, with Stamped
    // standing for a file whose stamps were taken off.
    QCOMPARE(stampSummary(outcomesOf(outcomes), stopped, true), message);
}

// Decimal point and comma are both accepted and blanks at the ends are trimmed, while a unit,
// zero, negatives, inf and nan are refused; 0.01 and 100000 are accepted at the ends of the range,
// and 0.000001 and 1e20 lie outside it.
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

// QTEST_GUILESS_MAIN runs every private slot under a QCoreApplication with no GUI; the moc include
// is needed because this Q_OBJECT class is declared in the .cpp itself.
QTEST_GUILESS_MAIN(TestRunOutcome)
#include "tst_runoutcome.moc"
