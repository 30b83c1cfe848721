/*
 * Checks how result file names are built from a pattern, a source path, a position, a fixed start
 * time and a locale, and which patterns are refused. resultNamePatternProblem and problemBeforeRun
 * must both reject the same bad patterns, and give the same reason. The other cases create real
 * files under the shared temporary folder m_dir and pass them through planRun via plan(). They
 * then check per-file failures, claims against sources and existing files, the numbering policies,
 * and shortening to the limit from longestFileName. Each case that creates files uses its own
 * subfolder, so files left by one case do not affect another.
 */
#include "core/stamping/ResultClaims.h"
#include "core/stamping/ResultName.h"
#include "core/stamping/RunChecks.h"
#include "core/stamping/RunPlan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Result names from patterns: what each field gives, which patterns are refused before a run,
// and that the run's claims, numbering and shortening still hold for a patterned name.
class TestResultName : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A fixed moment, so {date} and {time} are known: 31 August 2021, 15:04:05.
    static QDateTime runStart() { return QDateTime(QDate(2021, 8, 31), QTime(15, 4, 5)); }

    // Creates any missing parent folders, then writes a one-line PDF header and returns the full
    // path. It returns an empty string when the file cannot be opened, and only
    // longNamesAreShortened checks for that.
    QString makeFile(const QString& relative) {
        const QString path = m_dir.filePath(relative);
        // Needed because relative paths such as "claims/<tag>/a.pdf" name folders that do not
        // exist yet; without them the open below fails.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("%PDF-1.4\n");
        return path;
    }

    // Results go into the source's own folder, which lets the claims cases put existing files
    // beside the sources. All other settings keep their defaults.
    static StampSettings besideSource(const QString& pattern) {
        StampSettings s;
        s.outputMode = OutputMode::SourceFolder;
        s.resultNamePattern = pattern;
        return s;
    }

    // Each source becomes a RunEntry with two empty strings. A fresh ResultClaims per call keeps
    // names claimed in one case out of the next, and the fixed runStart keeps {date} and {time}
    // stable.
    QList<PlannedFile> plan(const QStringList& sources, const StampSettings& s) {
        QList<RunEntry> entries;
        for (const QString& source : sources)
            entries.append({source, QString(), QString()});
        ResultClaims claims;
        return planRun(entries, s, claims, runStart()).files;
    }

private slots:
    // Every case that makes files depends on this temporary folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // position is the value that {n} gives, and locale picks the form of {date} and {time}.
    void patternGivesName_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        const QString us = "en_US", de = "de_DE";
        // The default names results as they always were named.
        QTest::newRow("default") << "{name}_Stamped"
                                 << "/in/report.pdf" << 1 << us << "report_Stamped.pdf";
        // Only the last dot starts the extension, so "a.b.pdf" gives the name "a.b" and the
        // extension "pdf".
        QTest::newRow("default, two dots") << "{name}_Stamped"
                                           << "/in/a.b.pdf" << 1 << us << "a.b_Stamped.pdf";
        // Without an extension, no dot is appended after the pattern's text.
        QTest::newRow("default, no extension") << "{name}_Stamped"
                                               << "/in/noext" << 1 << us << "noext_Stamped";
        // A leading dot is part of the name, not an extension, so ".profile" keeps it and gains no
        // extension.
        QTest::newRow("default, hidden name") << "{name}_Stamped"
                                              << "/in/.profile" << 1 << us << ".profile_Stamped";
        // The extension is kept exactly as the source has it, so "A.PDF" ends in ".PDF", not
        // ".pdf".
        QTest::newRow("extension case kept") << "{name}_Stamped"
                                             << "/in/A.PDF" << 1 << us << "A_Stamped.PDF";
        // {ext} gives the extension without its dot, and the extension is still appended:
        // "a-pdf.pdf".
        QTest::newRow("extension as a field") << "{name}-{ext}"
                                              << "/in/a.pdf" << 1 << us << "a-pdf.pdf";
        QTest::newRow("position") << "{n}_{name}"
                                  << "/in/a.pdf" << 12 << us << "12_a.pdf";
        // {folder} is only the last folder of the source's path: "scans", not "/in/scans".
        QTest::newRow("folder") << "{folder}_{name}"
                                << "/in/scans/a.pdf" << 1 << us << "scans_a.pdf";
        // Dates and times in the locale's form, with what a name cannot hold as "-".
        QTest::newRow("date, slashes") << "{name} {date}"
                                       << "/in/a.pdf" << 1 << us << "a 8-31-2021.pdf";
        // Dots are allowed in a name and stay as they are, while the US slashes above become "-".
        QTest::newRow("date, dots") << "{name} {date}"
                                    << "/in/a.pdf" << 1 << de << "a 31.08.2021.pdf";
        QTest::newRow("time, colons") << "{time}"
                                      << "/in/a.pdf" << 1 << de << "15-04-05.pdf";
        // The US locale's 12-hour form "3:04:05 PM" keeps its space and only loses its colons.
        QTest::newRow("time, AM/PM") << "{time}"
                                     << "/in/a.pdf" << 1 << us << "3-04-05 PM.pdf";
        // A pattern without a field gives every source the same name; claimsAndNumbering checks
        // how such clashes are numbered.
        QTest::newRow("no field at all") << "stamped"
                                         << "/in/a.pdf" << 1 << us << "stamped.pdf";
        QTest::newRow("a field twice") << "{name}+{name}"
                                       << "/in/a.pdf" << 1 << us << "a+a.pdf";
        QTest::newRow("names in any script")
            << "{name}_Gestempelt"
            << "/in/Übersicht 報告.pdf" << 1 << us << "Übersicht 報告_Gestempelt.pdf";
    }
    void patternGivesName() {
        QFETCH(QString, pattern);
        QFETCH(QString, source);
        QFETCH(int, position);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // Each good pattern must pass the check first, and the problem text is printed if it does
        // not.
        QVERIFY2(resultNamePatternProblem(pattern).isEmpty(),
                 qPrintable(resultNamePatternProblem(pattern)));
        QCOMPARE(resultNameOf(pattern, source, position, runStart(), QLocale(locale)), expected);
    }

    // reason only needs to appear somewhere in the message, so the message may say more than the
    // reason.
    void refusedPatterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << ""
                               << "empty";
        // A pattern of blanks only counts as empty.
        QTest::newRow("blanks") << "   "
                                << "empty";
        QTest::newRow("slash") << "out/{name}"
                               << "path separator";
        QTest::newRow("backslash") << "{name}\\x"
                                   << "path separator";
        QTest::newRow("parent folder") << ".."
                                       << "\"..\"";
        // ".." is refused anywhere in the pattern, not only when it is the whole pattern.
        QTest::newRow("dots inside") << "{name}..x"
                                     << "\"..\"";
        QTest::newRow("line break") << "{name}\nx"
                                    << "control character";
        QTest::newRow("tab") << "{name}\t"
                             << "control character";
        QTest::newRow("unknown field") << "{name}_{user}"
                                       << "unknown field {user}";
        // Field names are case-sensitive, so "{Name}" is not "{name}".
        QTest::newRow("field in another case") << "{Name}"
                                               << "unknown field {Name}";
        QTest::newRow("empty field") << "{}"
                                     << "unknown field {}";
        QTest::newRow("open brace") << "{name"
                                    << "without its \"}\"";
        // The second "{" arrives before any "}", so the first brace counts as open without its
        // close.
        QTest::newRow("nested brace") << "{na{me}"
                                      << "without its \"}\"";
        QTest::newRow("close brace") << "name}"
                                     << "without its \"{\"";
    }
    void refusedPatterns() {
        QFETCH(QString, pattern);
        QFETCH(QString, reason);
        const QString problem = resultNamePatternProblem(pattern);
        QVERIFY2(problem.contains(reason), qPrintable(problem));
        // The run is refused before its first file, and says why.
        StampSettings s = besideSource(pattern);
        // The stamp is filled in, so the refusal's kind compared below points at the pattern.
        s.stampKind = StampKind::CustomText;
        s.customText = QStringLiteral("x");
        const std::optional<RunProblem> refusal = problemBeforeRun(s);
        QVERIFY(refusal);
        QCOMPARE(refusal->kind, RunProblem::Kind::ResultNamePattern);
        QVERIFY2(refusal->message.contains(reason), qPrintable(refusal->message));
    }

    // A pattern that gives one file no name of its own fails that file alone.
    void fileWithoutAName_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("reason");
        // "noext" has no extension, so "{ext}" gives an empty name for this file.
        QTest::newRow("extension of a name without one") << "{ext}"
                                                         << "empty/noext"
                                                         << "empty";
        // "." would name the folder itself, not a file in it.
        QTest::newRow("a name that is the folder itself") << "."
                                                          << "empty/noext"
                                                          << "no name";
    }
    void fileWithoutAName() {
        QFETCH(QString, pattern);
        QFETCH(QString, source);
        QFETCH(QString, reason);
        const QString path = makeFile(source);
        // A good file in the same folder must still be stamped, which shows that one file's
        // failure fails that file alone.
        const QString other = makeFile(QStringLiteral("empty/fine.pdf"));
        const QList<PlannedFile> files = plan({path, other}, besideSource(pattern));
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].action, PlannedFile::Action::Fail);
        QVERIFY2(files[0].reason.contains(reason), qPrintable(files[0].reason));
        QCOMPARE(files[1].action, PlannedFile::Action::Stamp);
    }

    // A patterned name still never replaces a source, never meets another file's result, and
    // follows the existing-result policy.
    void claimsAndNumbering_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("sources"); // relative to the case's folder
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("policy");
        QTest::addColumn<QStringList>("results"); // "" for a file not stamped
        // "{name}" makes the result "a.pdf", the source itself. Even with Replace the source is
        // not overwritten, and the result is numbered "a (2).pdf".
        QTest::newRow("the result would be the source")
            << "{name}" << QStringList{"a.pdf"} << QStringList{} << int(ExistingResult::Replace)
            << QStringList{"a (2).pdf"};
        // Both sources ask for "result.pdf", so the second one planned is numbered " (2)" before
        // its extension.
        QTest::newRow("two sources, one name")
            << "result" << QStringList{"a.pdf", "b.pdf"} << QStringList{}
            << int(ExistingResult::Replace) << QStringList{"result.pdf", "result (2).pdf"};
        QTest::newRow("existing result numbered")
            << "{n}-{name}" << QStringList{"a.pdf"} << QStringList{"1-a.pdf"}
            << int(ExistingResult::Number) << QStringList{"1-a (2).pdf"};
        QTest::newRow("existing result replaced")
            << "{n}-{name}" << QStringList{"a.pdf"} << QStringList{"1-a.pdf"}
            << int(ExistingResult::Replace) << QStringList{"1-a.pdf"};
        // a.pdf is skipped, yet b.pdf still gets {n} = 2, so {n} counts places in the list, not
        // stamped files.
        QTest::newRow("existing result skips the file")
            << "{n}-{name}" << QStringList{"a.pdf", "b.pdf"} << QStringList{"1-a.pdf"}
            << int(ExistingResult::Skip) << QStringList{"", "2-b.pdf"};
    }
    void claimsAndNumbering() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, existing);
        QFETCH(int, policy);
        QFETCH(QStringList, results);
        // The data tag names each row's folder, so the existing files of one row cannot clash with
        // another row's files.
        const QString folder = QStringLiteral("claims/") + QTest::currentDataTag();
        QStringList paths;
        for (const QString& source : sources)
            paths.append(makeFile(folder + QLatin1Char('/') + source));
        for (const QString& name : existing)
            makeFile(folder + QLatin1Char('/') + name);
        StampSettings s = besideSource(pattern);
        // The policy goes through the table as an int and is cast back here.
        s.existingResult = static_cast<ExistingResult>(policy);
        const QList<PlannedFile> files = plan(paths, s);
        QCOMPARE(files.size(), results.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            // An empty expected name marks a file the policy must skip.
            if (results[i].isEmpty()) {
                QCOMPARE(files[i].action, PlannedFile::Action::Skip);
                continue;
            }
            QCOMPARE(files[i].action, PlannedFile::Action::Stamp);
            QCOMPARE(QFileInfo(files[i].result).fileName(), results[i]);
        }
    }

    // A name too long for the file system loses the end of the source's name only: the
    // pattern's own text, the other fields, the number and the extension stay.
    void longNamesAreShortened_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("kept"); // the end of the result's name
        QTest::newRow("default") << "{name}_Stamped"
                                 << "_Stamped.pdf";
        QTest::newRow("fields after the name") << "{name}_{n}_Stamped"
                                               << "_1_Stamped.pdf";
        QTest::newRow("fields before the name") << "{n}-{name}-done"
                                                << "-done.pdf";
    }
    void longNamesAreShortened() {
        QFETCH(QString, pattern);
        QFETCH(QString, kept);
        // With limit-4 "x" characters plus ".pdf", the source name fills the limit exactly, for
        // example 251 + 4 = 255. Any text the pattern adds therefore forces shortening.
        const int limit = longestFileName(m_dir.path());
        const QString stem = QString(limit - 4, QLatin1Char('x'));
        const QString source = makeFile(QStringLiteral("long/") + stem + QStringLiteral(".pdf"));
        QVERIFY(!source.isEmpty());
        const QList<PlannedFile> files = plan({source}, besideSource(pattern));
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].action, PlannedFile::Action::Stamp);
        QVERIFY(files[0].shortened);
        const QString name = QFileInfo(files[0].result).fileName();
        QVERIFY2(name.endsWith(kept), qPrintable(name));
        // The limit is checked against the name's encoded bytes, not its character count.
        QVERIFY(QFile::encodeName(name).size() <= limit);
        // With "{n}-{name}-done" the leading "1-" and the start of the source name survive, which
        // shows the cut falls at the end of the name.
        if (pattern.startsWith(QLatin1String("{n}")))
            QVERIFY(name.startsWith(QLatin1String("1-x")));
    }
};

QTEST_GUILESS_MAIN(TestResultName)
#include "tst_resultname.moc"
