// The tool's batch mode through the real build/cpdf: job lines in, result lines out, the same
// results and bytes as one-file calls, and a worker that survives whatever a line holds.

#include "CpdfHarness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>

#include <utility>

using namespace harness;

namespace {

struct BatchRun {
    bool crashed = false;
    int exitCode = -1;
    QList<QByteArray> lines; // the result lines as written
    QList<QJsonObject> results;
    QByteArray err;
};

// Runs `cpdf -batch` with this standard input to its end; `environment` adds variables.
BatchRun runBatch(const QByteArray& input, const QProcessEnvironment& extra = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : extra.keys())
        environment.insert(name, extra.value(name));
    process.setProcessEnvironment(environment);
    process.start(cpdfPath(), {"-batch"});
    BatchRun run;
    if (!process.waitForStarted(30000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.err = process.readAllStandardError();
    QByteArray out = process.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        run.lines.append(line);
        run.results.append(QJsonDocument::fromJson(line).object());
    }
    return run;
}

QByteArray jobLine(const QString& id, const QStringList& args) {
    QJsonObject job{{"v", 1}, {"id", id}, {"args", QJsonArray::fromStringList(args)}};
    return QJsonDocument(job).toJson(QJsonDocument::Compact) + "\n";
}

QStringList linesOf(const QJsonValue& value) {
    QStringList lines;
    for (const QJsonValue& line : value.toArray())
        lines.append(line.toString());
    return lines;
}

QStringList linesOf(const QByteArray& text) {
    QStringList lines = QString::fromUtf8(text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A job line written with ' for " (the lines here hold no ').
QByteArray q(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

// Some page of the file uses a composite (Type0) font: the stamp is in embedded fonts.
bool usesEmbeddedFont(const QString& file) {
    QPDF pdf;
    pdf.processFile(file.toLocal8Bit().constData());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle fonts = page.getAttribute("/Resources", false).getKey("/Font");
        if (!fonts.isDictionary())
            continue;
        for (const std::string& name : fonts.getKeys()) {
            if (fonts.getKey(name).getKey("/Subtype").isNameAndEquals("/Type0"))
                return true;
        }
    }
    return false;
}

QByteArray readFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestBatch : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString sample;  // a real four-page document
    QString damaged; // cross-references cut off: read by repair, with a warning
    QString password;

    QString path(const QString& name) const { return dir.filePath(name); }

    // @IN@, @DAMAGED@, @PASSWORD@ and @OUT@ in a line stand for paths of this test's folder.
    QByteArray withPaths(QByteArray line) const {
        line.replace("@IN@", sample.toUtf8());
        line.replace("@DAMAGED@", damaged.toUtf8());
        line.replace("@PASSWORD@", password.toUtf8());
        line.replace("@OUT@", path("out.pdf").toUtf8());
        return line;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        sample = path("sample.pdf");
        QVERIFY(QFile::copy(VELATRIX_TEST_DATA "/corpus/pdflatex-4-pages.pdf", sample));
        password = path("password.pdf");
        QVERIFY(
            QFile::copy(VELATRIX_TEST_DATA "/corpus/libreoffice-writer-password.pdf", password));
        // A one-page document whose cross-reference offset points nowhere.
        damaged = path("damaged.pdf");
        QByteArray bytes = rawPdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
             rawStream("", "0 0 1 rg 10 10 40 40 re f")});
        const qsizetype offset = bytes.lastIndexOf("startxref\n");
        QVERIFY(offset > 0);
        bytes = bytes.left(offset) + "startxref\n12345\n%%EOF\n";
        QFile out(damaged);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // Each line alone in a worker: the result line it gets, and the output it leaves.
    void jobLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QJsonValue>("id");      // as echoed; null where it cannot be read
        QTest::addColumn<QString>("message");    // part of the last stderr line; empty for none
        QTest::addColumn<QString>("stdoutLine"); // the one stdout line expected, or empty
        QTest::addColumn<bool>("output");        // out.pdf is written

        const QByteArray stamp = q("'-add-text','Paid','-font','Helvetica',");
        QTest::newRow("good") << q("{'v':1,'id':'a','args':[") + stamp + q("'@IN@','-o','@OUT@']}")
                              << 0 << QJsonValue("a") << ""
                              << "" << true;
        QTest::newRow("Bates numbers: the next one on stdout")
            << QByteArray(q("{'v':1,'id':'b','args':['-add-text','%Bates','-bates','7','@IN@','-o',"
                            "'@OUT@']}"))
            << 0 << QJsonValue("b") << ""
            << "next-bates 11" << true;
        QTest::newRow("members in any order, unknown ones skipped")
            << q("{'args':[") + stamp +
                   q("'@IN@','-o','@OUT@'],'later':{'x':[1,2.5e3,{'y':null}],'z':true},'id':'c','v'"
                     ":1}")
            << 0 << QJsonValue("c") << ""
            << "" << true;
        QTest::newRow("escapes in the id and the text")
            << QByteArray(q("{'v':1,'id':'q\\'\\\\\\u00e9\\ud83d\\ude00','args':['-add-text','"
                            "line\\none \\u0041','@IN@','-o','@OUT@']}"))
            << 0 << QJsonValue(QString::fromUtf8("q\"\\é😀")) << ""
            << "" << true;
        QTest::newRow("damaged file, repaired")
            << q("{'v':1,'id':'d','args':[") + stamp + q("'@DAMAGED@','-o','@OUT@']}") << 0
            << QJsonValue("d") << ""
            << "" << true;
        QTest::newRow("missing file")
            << q("{'v':1,'id':'m','args':[") + stamp + q("'@IN@.gone','-o','@OUT@']}") << 3
            << QJsonValue("m") << "does not exist"
            << "" << false;
        QTest::newRow("password needed")
            << q("{'v':1,'id':'p','args':[") + stamp + q("'@PASSWORD@','-o','@OUT@']}") << 7
            << QJsonValue("p") << "password"
            << "" << false;
        QTest::newRow("bad option") << QByteArray(q("{'v':1,'id':'o','args':['-add-text','x','-"
                                                    "font-size','0','@IN@','-o','@OUT@']}"))
                                    << 2 << QJsonValue("o") << "-font-size"
                                    << "" << false;
        QTest::newRow("help inside a job")
            << QByteArray(q("{'v':1,'id':'h','args':['-version']}")) << 0 << QJsonValue("h") << ""
            << "" << false;
        QTest::newRow("a batch inside a job") << QByteArray(q("{'v':1,'id':'n','args':['-batch']}"))
                                              << 2 << QJsonValue("n") << "stands alone"
                                              << "" << false;
        QTest::newRow("not JSON") << QByteArray("stamp @IN@ please") << 2 << QJsonValue()
                                  << "not a JSON object"
                                  << "" << false;
        QTest::newRow("broken JSON after a readable id")
            << QByteArray(q("{'v':1,'id':'k','args':['-add-text' 'x']}")) << 2 << QJsonValue("k")
            << "array of strings"
            << "" << false;
        QTest::newRow("unknown version")
            << q("{'v':2,'id':'u','args':[") + stamp + q("'@IN@','-o','@OUT@']}") << 2
            << QJsonValue("u") << "unknown protocol version 2"
            << "" << false;
        QTest::newRow("no version")
            << QByteArray(q("{'id':'w','args':[]}")) << 2 << QJsonValue("w") << "no \"v\""
            << "" << false;
        QTest::newRow("no args") << QByteArray(q("{'v':1,'id':'x'}")) << 2 << QJsonValue("x")
                                 << "no \"args\""
                                 << "" << false;
        QTest::newRow("an argument that is not a string")
            << QByteArray(q("{'v':1,'id':'s','args':['-add-text',5,'@IN@']}")) << 2
            << QJsonValue("s") << "array of strings"
            << "" << false;
        QTest::newRow("NUL inside an argument cuts no path short")
            << QByteArray(
                   q("{'v':1,'id':'z','args':['-add-text','x','@IN@','-o','@OUT@\\u0000.x']}"))
            << 2 << QJsonValue("z") << "NUL"
            << "" << false;
        QTest::newRow("a lone surrogate") << QByteArray(q("{'v':1,'id':'\\udc00','args':[]}")) << 2
                                          << QJsonValue() << "\"id\" is not a string"
                                          << "" << false;
        QTest::newRow("bytes that are not UTF-8")
            << QByteArray("{\"v\":1,\"id\":\"\xff\xfe\",\"args\":[]}") << 2 << QJsonValue()
            << "not UTF-8"
            << "" << false;
        QTest::newRow("deep nesting")
            << q("{'v':1,'id':'deep','x':") + QByteArray(100000, '[') + "}" << 2
            << QJsonValue("deep") << "too deeply"
            << "" << false;
        QTest::newRow("a line longer than the bound")
            << q("{'v':1,'id':'long','args':['-add-text','") + QByteArray(2 << 20, 'x') +
                   q("','@IN@','-o','@OUT@']}")
            << 2 << QJsonValue() << "longer than"
            << "" << false;
        QTest::newRow("text after the object")
            << q("{'v':1,'id':'t','args':[]} {'v':1}") << 2 << QJsonValue("t") << "goes on after"
            << "" << false;
    }

    void jobLines() {
        QFETCH(QByteArray, line);
        QFETCH(int, exitCode);
        QFETCH(QJsonValue, id);
        QFETCH(QString, message);
        QFETCH(QString, stdoutLine);
        QFETCH(bool, output);
        QFile::remove(path("out.pdf"));

        // A good job after the line shows that the worker goes on.
        const BatchRun run =
            runBatch(withPaths(line) + "\n\n" +
                     jobLine("after", {"-add-text", "x", sample, "-o", path("after.pdf")}));
        QVERIFY2(!run.crashed && run.exitCode == 0, run.err.constData());
        QCOMPARE(run.results.size(), 2);
        const QJsonObject result = run.results.first();
        QVERIFY2(!result.isEmpty(), run.lines.first().left(200).constData());
        QCOMPARE(result.value("v"), QJsonValue(1));
        QCOMPARE(result.value("id"), id.isUndefined() ? QJsonValue(QJsonValue::Null) : id);
        QCOMPARE(result.value("exit").toInt(-1), exitCode);
        const QStringList err = linesOf(result.value("stderr"));
        if (message.isEmpty()) {
            QVERIFY2(err.isEmpty() || exitCode == 0, qPrintable(err.join('\n')));
        } else {
            QVERIFY(!err.isEmpty());
            QVERIFY2(err.last().contains(message), qPrintable(err.last()));
            QVERIFY2(err.last().startsWith("cpdf: "), qPrintable(err.last()));
        }
        const QStringList out = linesOf(result.value("stdout"));
        if (!stdoutLine.isEmpty())
            QCOMPARE(out, QStringList{stdoutLine});
        QCOMPARE(QFile::exists(path("out.pdf")), output);
        QCOMPARE(run.results.last().value("id"), QJsonValue("after"));
        QCOMPARE(run.results.last().value("exit").toInt(-1), 0);
    }

    // Every job of one worker gives what a one-file call with its arguments gives: exit code,
    // lines and the output's bytes (-id-from-input makes them repeatable). The jobs share one
    // worker, so fonts found and faces loaded by an earlier job are reused by later ones.
    void sameAsOneFileCalls() {
        struct Job {
            QString name;
            QStringList options;
            QString input;
        };
        const QString rightPassword = path("right password"), wrongPassword = path("wrong");
        for (const auto& [file, text] :
             {std::pair{rightPassword, "openpassword\n"}, std::pair{wrongPassword, "nothing\n"}}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) > 0);
        }
        const QList<Job> jobs = {
            {"standard", {"-add-text", "Paid %Page of %EndPage", "-font", "Helvetica"}, sample},
            {"cyrillic", {"-add-text", "Оплачено %Page", "-font", "Helvetica"}, sample},
            {"cyrillic-again",
             {"-add-text", "Проверено", "-font", "Helvetica", "-bottom", "30"},
             sample},
            {"arabic-serif", {"-add-text", "مدفوع %Page", "-topright", "20"}, sample},
            {"bates", {"-add-text", "B-%Bates", "-bates", "41", "-bates-digits", "6"}, sample},
            {"some pages", {"-add-text", "odd", "-pages", "odd", "-color", "1 0 0"}, sample},
            {"repaired", {"-add-text", "Repaired", "-rewrite"}, damaged},
            {"cyrillic-on-damaged", {"-add-text", "Ещё", "-font", "Times-Bold"}, damaged},
            // The same stamps again: the fonts' subsets are taken from the earlier jobs.
            {"cyrillic-repeated", {"-add-text", "Оплачено %Page", "-font", "Helvetica"}, sample},
            {"arabic-repeated", {"-add-text", "مدفوع %Page", "-topright", "20"}, damaged},
            // One page alone: later calls on the same file use the document an earlier call
            // read, and give what a call that reads the file gives.
            {"one page", {"-add-text", "B%Bates %Page", "-bates", "5", "-only-page", "3"}, sample},
            {"one page, kept document",
             {"-add-text", "B%Bates %Page", "-pages", "even", "-bates", "5", "-only-page", "4"},
             sample},
            {"one page of a list",
             {"-add-text", "A%Bates", "-pages", "odd", "-add-text", "C%Bates", "-pages", "2-",
              "-bottom", "20", "-font", "Helvetica", "-only-page", "3"},
             sample},
            {"one page no stamp chooses",
             {"-add-text", "x", "-pages", "odd", "-only-page", "2"},
             sample},
            {"one page of a repaired file", {"-add-text", "D", "-only-page", "2"}, damaged},
            {"one page after the repaired file",
             {"-add-text", "Оплачено %Page", "-font", "Helvetica", "-only-page", "1"},
             sample},
            // The document kept from a call with a password is no answer to a call without it,
            // nor to one with a wrong one.
            {"one page of a protected file",
             {"-add-text", "P %Page", "-password-file", rightPassword, "-only-page", "1"},
             password},
            {"one page of it without the password",
             {"-add-text", "P %Page", "-only-page", "1"},
             password},
            {"one page of it again",
             {"-add-text", "P %Page", "-password-file", rightPassword, "-only-page", "1"},
             password},
            {"one page of it with a wrong password",
             {"-add-text", "P %Page", "-password-file", wrongPassword, "-only-page", "1"},
             password},
            {"missing", {"-add-text", "x"}, path("missing.pdf")},
            {"no page chosen", {"-add-text", "x", "-pages", "9-"}, sample},
        };
        QByteArray input;
        for (const Job& job : jobs) {
            input += jobLine(job.name, job.options + QStringList{"-id-from-input", job.input, "-o",
                                                                 path(job.name + ".batch.pdf")});
        }
        const BatchRun run = runBatch(input);
        QVERIFY2(!run.crashed && run.exitCode == 0, run.err.constData());
        QCOMPARE(run.results.size(), jobs.size());
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            const Job& job = jobs[i];
            const QJsonObject result = run.results[i];
            QCOMPARE(result.value("id").toString(), job.name);
            const Result alone = runCpdf(job.options + QStringList{"-id-from-input", job.input,
                                                                   "-o", path(job.name + ".pdf")});
            QVERIFY2(result.value("exit").toInt(-1) == alone.exitCode, qPrintable(job.name));
            QCOMPARE(linesOf(result.value("stdout")), linesOf(alone.out));
            QCOMPARE(linesOf(result.value("stderr")), linesOf(alone.err));
            const QByteArray batchBytes = readFile(path(job.name + ".batch.pdf"));
            const QByteArray aloneBytes = readFile(path(job.name + ".pdf"));
            QVERIFY2(batchBytes == aloneBytes, qPrintable(job.name));
            QCOMPARE(batchBytes.isEmpty(), alone.exitCode != 0);
        }
    }

    // A text stamp in embedded fonts on several files of one worker gives each output byte
    // for byte as a one-file call does, although the worker takes the lines shaped for an
    // earlier file, and the font tables written for the same codes, again. The page numbers
    // make some lines new on each file and others repeated, also in another order than they
    // first came (every other page of the first file again): a font is then asked for by a
    // line that did not ask for it first.
    void embeddedTextSameAsOneFileCalls_data() {
        QTest::addColumn<QString>("fonts");
        QTest::addColumn<QStringList>("stamp");
        QTest::newRow("Cyrillic") << "setup"
                                  << QStringList{"-add-text",
                                                 "Страница %Page из %EndPage, 31.08.2021 г.",
                                                 "-font", "Helvetica"};
        QTest::newRow("Arabic, right to left, joined")
            << "setup"
            << QStringList{"-add-text", "صفحة %Page من %EndPage، ٣١/٠٨/٢٠٢١", "-topright", "20"};
        QTest::newRow("Chinese, TrueType")
            << "setup" << QStringList{"-add-text", "承認済み 東京 %Page/%EndPage"};
        QTest::newRow("Japanese, CID-keyed CFF")
            << "cjk-and-emoji" << QStringList{"-add-text", "承認済み 東京 %Page/%EndPage"};
        QTest::newRow("four scripts in three fonts")
            << "setup" << QStringList{"-add-text", "Łódź Привет 中文 مرحبا %Page"};
        QTest::newRow("Devanagari reph and vowel signs, two lines")
            << "every-script"
            << QStringList{"-add-text", "कर्म नम\nहि कि %Page", "-font", "Times-Roman"};
        QTest::newRow("Hebrew with points in a font file")
            << "every-script"
            << QStringList{"-add-text", "שָׁלוֹם %Page", "-font-file",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
        QTest::newRow("two stamps of a list in different scripts")
            << "setup" << QStringList{"-add-text",   "Оплачено %Page", "-add-text",
                                      "مدفوع %Page", "-bottom",        "30"};
    }

    void embeddedTextSameAsOneFileCalls() {
        QFETCH(QString, fonts);
        QFETCH(QStringList, stamp);
        const QString small = path("small.pdf");
        QFile::remove(small);
        QVERIFY(QFile::copy(VELATRIX_TEST_DATA "/corpus/minimal-document.pdf", small));
        // One page with a cross-reference table, where the update is a table too.
        const QString form = path("form.pdf");
        QFile::remove(form);
        QVERIFY(QFile::copy(VELATRIX_TEST_DATA "/corpus/libreoffice-form.pdf", form));
        // The second small file and the form stamp the glyphs of the first small file again:
        // their fonts are written from what the worker kept, under the numbers of their file.
        const QList<QStringList> files = {
            {sample}, {small}, {"-pages", "even", sample}, {small}, {form}};
        QByteArray input;
        for (qsizetype i = 0; i < files.size(); ++i) {
            input +=
                jobLine(QString::number(i), stamp + files[i] +
                                                QStringList{"-id-from-input", "-o",
                                                            path(QString("%1.batch.pdf").arg(i))});
        }
        QProcessEnvironment environment;
        environment.insert("FONTCONFIG_FILE", VELATRIX_TEST_FONTS_DIR "/" + fonts + ".conf");
        const BatchRun run = runBatch(input, environment);
        QVERIFY2(!run.crashed && run.exitCode == 0, run.err.constData());
        QCOMPARE(run.results.size(), files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            QVERIFY2(run.results[i].value("exit").toInt(-1) == 0, run.lines[i].constData());
            const QString alone = path(QString("%1.pdf").arg(i));
            const Result r = runCpdfWithFonts(
                fonts, stamp + files[i] + QStringList{"-id-from-input", "-o", alone});
            QVERIFY2(r.exitCode == 0, r.err.constData());
            const QByteArray batchBytes = readFile(path(QString("%1.batch.pdf").arg(i)));
            QVERIFY2(batchBytes == readFile(alone), qPrintable(QString("file %1").arg(i)));
            // The stamp is drawn in embedded fonts, so the cases test what they are meant to.
            QVERIFY(usesEmbeddedFont(alone));
        }
    }

    // The trigger the engine's tests use to make a worker die in the middle of a file: it
    // acts only when its variable is set, and then ends the worker abnormally with nothing
    // left behind, after the results of the jobs before it.
    void crashTrigger_data() {
        QTest::addColumn<bool>("armed");
        QTest::newRow("variable unset: an ordinary file") << false;
        QTest::newRow("variable set: the worker dies") << true;
    }

    void crashTrigger() {
        QFETCH(bool, armed);
        const QString boom = path("boom.pdf");
        QFile::remove(boom);
        QVERIFY(QFile::copy(sample, boom));
        QProcessEnvironment environment;
        if (armed)
            environment.insert("VELATRIX_TEST_WORKER_CRASH", "boom.pdf");
        QFile::remove(path("boom-out.pdf"));
        const BatchRun run =
            runBatch(jobLine("first", {"-add-text", "x", sample, "-o", path("first.pdf")}) +
                         jobLine("boom", {"-add-text", "x", boom, "-o", path("boom-out.pdf")}),
                     environment);
        QCOMPARE(run.crashed, armed);
        QCOMPARE(run.results.size(), armed ? 1 : 2);
        QCOMPARE(run.results.first().value("id"), QJsonValue("first"));
        QCOMPARE(QFile::exists(path("boom-out.pdf")), !armed);
    }

    // The worker ends with 0 at the end of its input, having answered nothing for no job.
    void emptyInput() {
        const BatchRun run = runBatch("\n  \n");
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
