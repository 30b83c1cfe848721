// The tool's command line, text handling, colours, input errors and output safety, through
// the real build/cpdf.

#include "CpdfHarness.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <sys/stat.h>
#include <unistd.h>

using namespace harness;

// Runs the built tool as a separate process for each case and judges it by its exit code, its
// stderr and the output file. The output is examined with qpdf and the harness's text, page and
// rendering helpers. Every file lives in one temporary folder owned by the test object.
class TestTool : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Made once in initTestCase and used as the input of most rows. outputThatCannotBeWritten
    // compares its hash to show that no failed run wrote to it.
    QString blank;      // one Letter page with a little text
    QString threePages; // three Letter pages

    // Every name resolves inside the temporary folder, so files one test leaves behind never touch
    // anything outside it.
    QString path(const QString& name) const { return dir.filePath(name); }

    // The usual argument list: the text, a top distance of 50, Helvetica 24 in red, then input and
    // output. dateCodesGiveTheCurrentTime finds the size as the value after -font-size, so that
    // pairing must stay.
    static QStringList stampArgs(const QString& text, const QString& input, const QString& output) {
        return {"-add-text", text,     "-top",  "50",  "-font", "Helvetica", "-font-size",
                "24",        "-color", "1 0 0", input, "-o",    output};
    }

    // Returns the bytes it was given, not what reached the disk, so callers keep them as the
    // expected content. A failed open writes nothing and is not reported.
    static QByteArray writeFile(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(bytes);
        }
        return bytes;
    }

    // A file that cannot be opened gives an empty array, which differs from any non-empty expected
    // content.
    static QByteArray readFile(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A file name as the tool's messages write it: control characters as \xHH.
    static QByteArray escaped(const QString& file) {
        // Works on the name's bytes in the local encoding, so multi-byte characters pass as their
        // bytes. Only bytes below 0x20 and DEL are replaced: a line feed (10) becomes \x0a and a
        // tab \x09.
        QByteArray result;
        for (char c : QFile::encodeName(file)) {
            const auto byte = static_cast<unsigned char>(c);
            result += byte < 0x20 || byte == 0x7f
                          ? "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0')
                          : QByteArray(1, c);
        }
        return result;
    }

    // Every line of stderr is a message of the documented form: "cpdf: FILE: warning: CODE:
    // text" for the input, and on failure one last line "cpdf: SUBJECT: reason".
    static bool followsMessageForm(const QByteArray& err, const QString& input, bool failed) {
        // Output that does not end in a newline has a cut-off last line and fails the form at
        // once.
        if (!err.isEmpty() && !err.endsWith('\n')) {
            return false;
        }
        // Splitting leaves one empty piece after the final newline, or a single empty piece for
        // empty output. Removing it leaves only real lines, and none for empty stderr.
        QList<QByteArray> lines = err.split('\n');
        lines.removeLast();
        const QByteArray prefix = "cpdf: " + escaped(input) + ": ";
        // After the file's prefix, a warning needs a code of lower-case letters, digits and
        // hyphens, then a colon, a blank and some non-blank text.
        static const QRegularExpression warning("^warning: [a-z0-9-]+: [^\\s]");
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // On failure the last line is the reason. It must carry the tool's prefix, need not
            // name the input, and must not itself be a warning.
            if (failed && i == lines.size() - 1) {
                if (!lines[i].startsWith("cpdf: ") || lines[i].contains(": warning: ")) {
                    return false;
                }
            } else if (!lines[i].startsWith(prefix) ||
                       !warning.match(QString::fromUtf8(lines[i].mid(prefix.size()))).hasMatch()) {
                return false;
            }
        }
        // A failed run must have written at least its reason line; a successful one may write
        // nothing at all.
        return !failed || !lines.isEmpty();
    }

    // The one-page fixture encrypted by qpdf with these arguments (after --encrypt "" owner
    // 128), its /Encrypt dictionary's /Length 128 then spelled as given.
    QByteArray encryptedWithLength(const QStringList& arguments, const QByteArray& length) {
        // The user password is empty, so the tool opens the result without a password. Only the
        // owner password is set.
        const QString encrypted = path("encrypted for the table.pdf");
        Result r =
            runProgram("qpdf", QStringList{"--allow-weak-crypto", "--encrypt", "", "owner", "128"} +
                                   arguments + QStringList{"--", blank, encrypted});
        QByteArray bytes = readFile(encrypted);
        // If qpdf fails or its output lacks this exact text, an empty array is returned.
        // warningCodes rejects empty files, so a fixture that was not built shows as such there.
        const QByteArray stated = "/Filter /Standard /Length 128";
        const qsizetype at = bytes.indexOf(stated);
        if (r.exitCode != 0 || at < 0) {
            return {};
        }
        // Padded to the same size: the cross-reference offsets stay right.
        const QByteArray spelled =
            ("/Filter /Standard /Length " + length).leftJustified(stated.size(), ' ', true);
        return bytes.replace(at, stated.size(), spelled);
    }

    // One page inside an object stream whose decoded data is padded with this many blanks, with
    // a cross-reference stream.
    static QByteArray objectStreamWithPadding(qsizetype padding) {
        // The object stream's header pairs object 3 with offset 0. /First is the header's length,
        // 4, so the page dictionary starts right after it.
        const QByteArray header = "3 0\n";
        // The blanks raise only the decoded size. At level 9 they compress to little, which is how
        // a small file reaches the 80 MB row.
        const QByteArray data = header +
                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                                "/Contents 4 0 R >>" +
                                QByteArray(padding, ' ');
        QByteArray pdf = "%PDF-1.7\n";
        // Seven slots: object 0 for the free-list head and objects 1 to 6. Object 3 keeps 0,
        // because it lives inside object stream 5 and has no file offset.
        QList<qsizetype> offsets(7, 0);
        // Records each object's byte offset just before appending it, for the cross-reference
        // stream written last.
        auto add = [&](int number, const QByteArray& body) {
            offsets[number] = pdf.size();
            pdf += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
        };
        add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        add(4, rawStream("", "0 0 1 rg 10 10 40 40 re f"));
        // qCompress puts a four-byte big-endian length before the zlib data. mid(4) drops it, so
        // the stream holds the plain zlib data that FlateDecode reads.
        add(5, rawStream("/Type /ObjStm /N 1 /First " + QByteArray::number(header.size()) +
                             " /Filter /FlateDecode",
                         qCompress(data, 9).mid(4)));
        // The cross-reference stream's own offset must be known before its entries are built,
        // since the entry for object 6 uses it. add later records the same value.
        offsets[6] = pdf.size();
        QByteArray entries;
        // Each entry is seven bytes, as /W [1 4 2] states: a type byte, a four-byte big-endian
        // field and a two-byte index. entry(1, 300, 0) gives 01 00 00 01 2C 00 00.
        auto entry = [&](int type, qint64 field, int index) {
            entries += char(type);
            for (int shift = 24; shift >= 0; shift -= 8) {
                entries += char((field >> shift) & 0xff);
            }
            entries += char((index >> 8) & 0xff);
            entries += char(index & 0xff);
        };
        // Object 0 heads the free list: type 0 with generation 65535.
        entry(0, 0, 0xffff);
        for (int number = 1; number <= 6; ++number) {
            if (number == 3) {
                // Type 2 marks a compressed object: object 3 is entry 0 of object stream 5.
                entry(2, 5, 0);
            } else {
                entry(1, offsets[number], 0);
            }
        }
        add(6, rawStream("/Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R", entries));
        // startxref points at the cross-reference stream object; the file has no classic table.
        pdf += "startxref\n" + QByteArray::number(offsets[6]) + "\n%%EOF\n";
        return pdf;
    }

    // Temporary files of the output (".NAME.cpdf-XXXXXX") left in a folder.
    static QStringList leftovers(const QString& folder) {
        // QDir::Hidden is needed because the temporary names start with a dot. Only files are
        // listed.
        return QDir(folder).entryList({"*.cpdf-*"}, QDir::Files | QDir::Hidden);
    }

private slots:
    // Both fixtures are built once for all tests. Their 'Body text' is what later tests look for
    // beside the stamp.
    void initTestCase() {
        QVERIFY(dir.isValid());
        blank = path("blank.pdf");
        FixturePage page;
        page.content = "BT /F1 12 Tf 72 400 Td (Body text) Tj ET";
        writeFixture(blank, {page});
        threePages = path("three pages.pdf");
        // Three identical pages, so only the stamp tells one page from another.
        writeFixture(threePages, {page, page, page});
    }

    // Each option, code and font name listed must appear somewhere in the -help text on standard
    // output, and stderr stays empty.
    void helpDocumentsOptionsAndExitCodes() {
        Result r = runCpdf({"-help"});
        QCOMPARE(r.exitCode, 0);
        const QString help = QString::fromUtf8(r.out);
        for (const char* option : {"-add-text",
                                   "-top",
                                   "-topleft",
                                   "-topright",
                                   "-left",
                                   "-bottomleft",
                                   "-bottom",
                                   "-bottomright",
                                   "-right",
                                   "-diagonal",
                                   "-reverse-diagonal",
                                   "-center",
                                   "-font",
                                   "-font-file",
                                   "-font-size",
                                   "-color",
                                   "-o",
                                   "%Page",
                                   "%EndPage",
                                   "%roman",
                                   "%Roman",
                                   "%filename",
                                   "ZapfDingbats",
                                   "Helvetica-BoldOblique",
                                   "-pages",
                                   "-opacity",
                                   "-rotate",
                                   "-underneath",
                                   "-bates",
                                   "-bates-digits",
                                   "%Bates",
                                   "-rewrite",
                                   "-password-file",
                                   "CPDF_PASSWORD",
                                   "-only-page",
                                   "next-bates",
                                   "appended",
                                   "-add-image",
                                   "-stamp-page",
                                   "-scale",
                                   "-width",
                                   "-height",
                                   "-stamps",
                                   "velatrix-stamps 1"}) {
            QVERIFY2(help.contains(option), option);
        }
        for (int code = 0; code <= 7; ++code) {
            // An exit code counts as documented when a line begins, after blanks, with the number,
            // then blanks and a word character, as in a table of codes 0 to 7.
            QVERIFY2(help.contains(QRegularExpression(QString("\\n\\s+%1\\s+\\w").arg(code))),
                     qPrintable(QString("exit code %1 not documented").arg(code)));
        }
        QVERIFY(r.err.isEmpty());
    }

    void versionNamesTheTool() {
        Result r = runCpdf({"-version"});
        QCOMPARE(r.exitCode, 0);
        // Only the start is fixed; whatever follows 'cpdf ' is not checked.
        QVERIFY(r.out.startsWith("cpdf "));
    }

    void badCommandLineNamesTheArgument_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        // The test function replaces these only where an argument equals them whole, so text that
        // merely contains IN or OUT is left alone.
        const QString in = "IN", out = "OUT"; // replaced by real paths
        // With no arguments at all, the message names the missing -add-text.
        QTest::newRow("nothing") << QStringList{} << "-add-text";
        QTest::newRow("unknown option")
            << QStringList{"-add-text", "x", "-frobnicate", in, "-o", out} << "-frobnicate";
        QTest::newRow("unknown font")
            << QStringList{"-add-text", "x", "-font", "Arial", in, "-o", out} << "Arial";
        QTest::newRow("size zero")
            << QStringList{"-add-text", "x", "-font-size", "0", in, "-o", out} << "-font-size";
        QTest::newRow("size not a number")
            << QStringList{"-add-text", "x", "-font-size", "big", in, "-o", out} << "big";
        QTest::newRow("colour out of range")
            << QStringList{"-add-text", "x", "-color", "2 0 0", in, "-o", out} << "-color";
        QTest::newRow("colour with two values")
            << QStringList{"-add-text", "x", "-color", "1 0", in, "-o", out} << "-color";
        QTest::newRow("distance not a number")
            << QStringList{"-add-text", "x", "-top", "abc", in, "-o", out} << "-top";
        // An option at the very end, with no value after it, is named.
        QTest::newRow("distance missing")
            << QStringList{"-add-text", "x", in, "-o", out, "-bottom"} << "-bottom";
        // A second position option for the same stamp is refused, and the message names it.
        QTest::newRow("two positions")
            << QStringList{"-add-text", "x", "-top", "5", "-center", in, "-o", out} << "-center";
        // A second -add-text starts a second stamp; an option twice for one stamp is refused.
        QTest::newRow("font twice for one stamp")
            << QStringList{"-add-text", "x", "-font", "Courier", "-font", "Symbol", in, "-o", out}
            << "-font";
        QTest::newRow("two inputs")
            << QStringList{"-add-text", "x", in, "second.pdf", "-o", out} << "second.pdf";
        QTest::newRow("no output") << QStringList{"-add-text", "x", in} << "-o";
        QTest::newRow("no input") << QStringList{"-add-text", "x", "-o", out} << "input";
        QTest::newRow("no text") << QStringList{in, "-o", out} << "-add-text";
        // A password is never an argument: others can read the process's arguments.
        QTest::newRow("password as an argument")
            << QStringList{"-add-text", "x", "-password", "secret", in, "-o", out} << "-password";
        QTest::newRow("password file missing")
            << QStringList{"-add-text", "x", "-password-file", "no such file", in, "-o", out}
            << "-password-file";
        QTest::newRow("password file is a folder")
            << QStringList{"-add-text", "x", "-password-file", "/", in, "-o", out}
            << "-password-file";
        // Exponent notation is refused as a size, even though C's number parsing would read 1e3 as
        // 1000.
        QTest::newRow("exponent") << QStringList{"-add-text", "x",  "-font-size", "1e3",
                                                 in,          "-o", out}
                                  << "1e3";
        // Numbers the content stream cannot hold, or that make the stamp vanish.
        QTest::newRow("size beyond any page")
            << QStringList{"-add-text", "x", "-font-size", "100000000000000000000", in, "-o", out}
            << "-font-size";
        QTest::newRow("size that rounds to nothing")
            << QStringList{"-add-text", "x", "-font-size", "0.000001", in, "-o", out}
            << "-font-size";
        QTest::newRow("distance beyond any page")
            << QStringList{"-add-text", "x",  "-top", "100000000000000000000000000000",
                           in,          "-o", out}
            << "-top";
        // Of two distances, one out of range is enough to fail the option.
        QTest::newRow("one of two distances beyond any page")
            << QStringList{"-add-text", "x", "-topleft", "5 -1000000", in, "-o", out} << "-topleft";
    }
    // Every row must be refused as a bad command line before anything is written.
    void badCommandLineNamesTheArgument() {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        const QString out = path("bad-args.pdf");
        // The ^ and $ anchors make only whole arguments equal to IN or OUT be replaced.
        args.replaceInStrings(QRegularExpression("^IN$"), blank);
        args.replaceInStrings(QRegularExpression("^OUT$"), out);
        Result r = runCpdf(args);
        // Exit code 2 is a bad command line. stderr then holds exactly one line, which names the
        // offending argument.
        QCOMPARE(r.exitCode, 2);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.startsWith("cpdf: ") && err.count('\n') == 1, qPrintable(err));
        QVERIFY2(err.contains(named), qPrintable(err));
        // All rows share this output path and none may create it, so its absence shows the tool
        // wrote nothing.
        QVERIFY(!QFile::exists(out));
    }

    // A text or an output spelled like an option is a value: it is stamped, not obeyed.
    void optionNamesAsValues_data() {
        QTest::addColumn<QString>("text");
        // Each option name, and -o itself, is given as the value after -add-text.
        for (const char* text : {"-help", "--help", "-h", "-version", "--version", "-o"}) {
            QTest::newRow(text) << text;
        }
    }
    void optionNamesAsValues() {
        QFETCH(QString, text);
        const QString out = path("option as value.pdf");
        // Removed first, so an output left by an earlier row cannot pass the checks.
        QFile::remove(out);
        Result r = runCpdf(stampArgs(text, blank, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Help or version text on standard output would show the value was obeyed as an option.
        QVERIFY2(r.out.isEmpty(), r.out.constData());
        // value(0) gives an empty string when no page text came back, so the check fails rather
        // than reading past the list.
        QVERIFY(pageTexts(out).value(0).contains(text));
    }

    void emptyTextGivesACopyWithoutStamp() {
        const QString out = path("empty text.pdf");
        Result r = runCpdf(stampArgs("", blank, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(pageCount(out), 1);
        // trimmed, so only the fixture's own text, without the whitespace around it, must remain
        // on the page.
        QCOMPARE(pageTexts(out).value(0).trimmed(), QString("Body text"));
    }

    // The command lines the stamp run builds, and the other documented forms, in any order.
    void acceptedCommandLines_data() {
        QTest::addColumn<QStringList>("args");
        // IN and OUT are replaced with the fixture and the output path in the test function.
        QTest::newRow("as the stamp run passes them") << QStringList{
            "-add-text", "8/31/2021", "-topleft", "50", "-font", "Helvetica", "-font-size",
            "36",        "-color",    "1 0 0",    "IN", "-o",    "OUT"};
        QTest::newRow("centre without distance") << QStringList{
            "-add-text", "8/31/2021", "-center", "-font", "Times-Roman", "-font-size",
            "12",        "-color",    "0 0 1",   "IN",    "-o",          "OUT"};
        // Output, input and options may come in any order, with -o before the input and the text
        // last.
        QTest::newRow("output and input first") << QStringList{
            "-o", "OUT", "IN", "-color", "0.5", "-bottomright", "10 20", "-add-text", "x"};
        QTest::newRow("fractional size and CMYK") << QStringList{
            "IN", "-font-size", "7.5", "-color", "0 1 1 0", "-add-text", "x", "-o", "OUT"};
        // A comma as the decimal separator in the size is accepted.
        QTest::newRow("decimal comma in the size")
            << QStringList{"-add-text", "x", "-font-size", "10,5", "IN", "-o", "OUT"};
        QTest::newRow("defaults") << QStringList{"-add-text", "x", "IN", "-o", "OUT"};
        // Quotes, leading and trailing blanks and an -o inside one argument all stay part of the
        // text.
        QTest::newRow("text with quotes and leading blanks") << QStringList{
            "-add-text", "  \"quoted\" -o text  ", "-reverse-diagonal", "IN", "-o", "OUT"};
    }
    void acceptedCommandLines() {
        QFETCH(QStringList, args);
        const QString out = path("accepted out.pdf");
        QFile::remove(out);
        args.replaceInStrings(QRegularExpression("^IN$"), blank);
        args.replaceInStrings(QRegularExpression("^OUT$"), out);
        Result r = runCpdf(args);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Accepted command lines must also run without any message.
        QVERIFY(r.err.isEmpty());
        QCOMPARE(pageCount(out), 1);
    }

    void numbersInTheContentUseAPoint() {
        const QString out = path("locale.pdf");
        // Started directly with a German locale in its environment, so any number the tool wrote
        // through that locale would show a decimal comma.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "de_DE.UTF-8");
        env.insert("LANG", "de_DE.UTF-8");
        process.setProcessEnvironment(env);
        process.start(CPDF_PATH_FOR_TESTS, {"-add-text", "x", "-font-size", "7.5", "-color",
                                            "0.5 0.25 0", "-top", "12.5", blank, "-o", out});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        // qpdf in QDF mode, with object streams off, writes the file uncompressed to standard
        // output ("-"), so the content operators can be searched as text.
        Result qdf = runProgram("qpdf", {"--qdf", "--object-streams=disable", out, "-"});
        QVERIFY(qdf.out.contains(" 7.5 Tf"));
        QVERIFY(qdf.out.contains("0.5 0.25 0 rg"));
        // The size 7.5 appears nowhere with a comma.
        QVERIFY(!qdf.out.contains("7,5"));
    }

    void colourForms_data() {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::newRow("RGB red") << "1 0 0" << 255 << 0 << 0;
        QTest::newRow("RGB blue") << "0 0 1" << 0 << 0 << 255;
        // Each fraction of 255 is rounded: 76.5, 178.5 and 25.5 become 77, 179 and 26.
        QTest::newRow("RGB with fractions") << "0.3 0.7 0.1" << 77 << 179 << 26;
        // A single value is grey: 0.5 of 255 is 127.5, rounded to 128 on each channel.
        QTest::newRow("grey") << "0.5" << 128 << 128 << 128;
        // Poppler shows process colours as printed ink looks, not as pure RGB.
        QTest::newRow("CMYK cyan") << "1 0 0 0" << 0 << 173 << 239;
        QTest::newRow("CMYK black") << "0 0 0 1" << 35 << 31 << 32;
    }
    void colourForms() {
        QFETCH(QString, colour);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        // The page has no content, so every pixel of the colour comes from the stamp.
        FixturePage page; // nothing but the stamp on it
        const QString in = path("empty page.pdf");
        writeFixture(in, {page});
        const QString out = path("colour.pdf");
        Result r = runCpdf({"-add-text", "HHHH", "-center", "-font", "Helvetica-Bold", "-font-size",
                            "72", "-color", colour, in, "-o", out});
        QCOMPARE(r.exitCode, 0);
        // Converted to 32-bit RGB, so qRed, qGreen and qBlue read every pixel the same way.
        QImage image = renderPage(out, 1, dir.path()).convertToFormat(QImage::Format_RGB32);
        int matching = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QRgb p = image.pixel(x, y);
                // A pixel matches when each channel is within 29 of the expected value, which
                // allows for edge smoothing and colour conversion.
                if (std::abs(qRed(p) - red) < 30 && std::abs(qGreen(p) - green) < 30 &&
                    std::abs(qBlue(p) - blue) < 30) {
                    ++matching;
                }
            }
        }
        // More than 2000 matching pixels are needed, so a few pixels of that colour are not
        // enough.
        QVERIFY2(matching > 2000,
                 qPrintable(QString("only %1 pixels in the colour").arg(matching)));
    }

    void charactersOfEachEncodingShow_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        // Each text uses characters of the font's own encoding, including WinAnsi characters
        // outside Latin-1 such as the euro sign and typographic quotes.
        QTest::newRow("Helvetica, WinAnsi")
            << "Helvetica" << QString::fromUtf8("Größe € é ½ Œ „Zitat“ – ™");
        QTest::newRow("Times-Roman, WinAnsi")
            << "Times-Roman" << QString::fromUtf8("Ærø Ñandú ¿qué? ß");
        QTest::newRow("Courier-BoldOblique, WinAnsi")
            << "Courier-BoldOblique" << QString::fromUtf8("Š ž Ÿ … •");
        QTest::newRow("Symbol") << "Symbol" << QString::fromUtf8("αβγ ∑ ∞ 12");
        QTest::newRow("ZapfDingbats") << "ZapfDingbats" << QString::fromUtf8("✓✈★");
    }
    void charactersOfEachEncodingShow() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        const QString out = path("chars.pdf");
        Result r = runCpdf({"-add-text", text, "-bottom", "40", "-font", font, "-font-size", "14",
                            blank, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The extracted page text must hold the typed text unchanged, so each character has to map
        // back to the Unicode value it was typed as.
        QVERIFY2(pageTexts(out).value(0).contains(text), qPrintable(pageTexts(out).value(0)));
    }

    // Characters the standard font lacks fall back to installed fonts (tst_scripts); only a
    // character no font can show fails the file, and the message names it.
    void characterNoFontCanShowFailsTheFile_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        // The literal is split so that the escape \x01 ends before the b; written together, \x01b
        // would be read as one longer hex escape.
        QTest::newRow("control character") << "Courier"
                                           << "a\x01"
                                              "b"
                                           << "the control character U+0001";
        QTest::newRow("control character beside other scripts")
            << "Helvetica" << QString::fromUtf8("Привет\x01") << "the control character U+0001";
        QTest::newRow("emoji no installed font has")
            << "Helvetica" << QString::fromUtf8("Datum 🦉")
            << QString::fromUtf8("no installed font has the character \"🦉\" (U+1F989)");
        // The unshowable character is found in the second line too, after text in two other
        // scripts.
        QTest::newRow("emoji in a later line among other scripts")
            << "Times-Roman" << QString::fromUtf8("Привет\n中文 🦉")
            << QString::fromUtf8("no installed font has the character \"🦉\" (U+1F989)");
    }
    void characterNoFontCanShowFailsTheFile() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        QFETCH(QString, named);
        const QString out = path("unshowable.pdf");
        Result r = runCpdf({"-add-text", text, "-top", "50", "-font", font, blank, "-o", out});
        // Exit code 5 is text that no font can show.
        QCOMPARE(r.exitCode, 5);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.startsWith("cpdf: " + blank + ": ") && err.contains(named), qPrintable(err));
        QVERIFY(!QFile::exists(out));
        // No temporary output may stay, even though the failure came after the input was read.
        QVERIFY(leftovers(dir.path()).isEmpty());
    }

    // Characters shown otherwise than by their own glyph: a tab as a space, a soft hyphen as
    // nothing (it only marks where a word may break), Greek letters in Symbol by the glyphs
    // the glyph list gives to their look-alike signs (as poppler then reads them back).
    void textShownAsTyped_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tab") << "Courier"
                             << "a\tb"
                             << "a b";
        QTest::newRow("soft hyphen")
            << "Helvetica" << QString::fromUtf8("Silben\u00ADtrennung") << "Silbentrennung";
        // Capital delta and omega and small mu come back as the increment, ohm and micro signs.
        // Small alpha and omega come back as themselves.
        QTest::newRow("Greek letters in Symbol")
            << "Symbol" << QString::fromUtf8("\u0394\u03A9\u03BC \u03B1\u03C9")
            << QString::fromUtf8("\u2206\u2126\u00B5 \u03B1\u03C9");
        // Typing the signs themselves gives the same glyphs and reads back the same.
        QTest::newRow("their signs in Symbol")
            << "Symbol" << QString::fromUtf8("\u2206\u2126\u00B5")
            << QString::fromUtf8("\u2206\u2126\u00B5");
    }
    void textShownAsTyped() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QString out = path("shown.pdf");
        Result r = runCpdf({"-add-text", text, "-top", "50", "-font", font, blank, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY2(pageTexts(out).value(0).contains(shown), qPrintable(pageTexts(out).value(0)));
    }

    void codesArePerPage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The fixture has three pages, so %EndPage is 3 on each.
        QTest::newRow("page of pages")
            << "%Page of %EndPage" << QStringList{"1 of 3", "2 of 3", "3 of 3"};
        QTest::newRow("roman numerals")
            << "%roman-%Roman" << QStringList{"i-I", "ii-II", "iii-III"};
        QTest::newRow("file name")
            << "%filename p%Page"
            << QStringList{"three pages.pdf p1", "three pages.pdf p2", "three pages.pdf p3"};
        // %% gives one percent sign. 100%, %q and a final % are not codes, so all of them stay as
        // typed on every page.
        QTest::newRow("percent signs")
            << "%%Page 100% %q %"
            << QStringList{"%Page 100% %q %", "%Page 100% %q %", "%Page 100% %q %"};
    }
    void codesArePerPage() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const QString out = path("codes.pdf");
        Result r = runCpdf(stampArgs(text, threePages, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QStringList pages = pageTexts(out);
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(pages[i].contains(expected[i]), qPrintable(pages[i]));
        }
    }

    // Two pages and a form share one resource dictionary: each page gets the stamp font, the
    // shared dictionary (still used by the form) stays as it was.
    void sharedResourcesStayUnchanged() {
        const QString in = path("shared resources.pdf"), out = path("shared resources out.pdf");
        {
            // Built with qpdf in its own scope, so the writer has finished and the file is closed
            // before the tool reads it.
            QPDF pdf;
            pdf.emptyPDF();
            // One indirect resource dictionary with font F1, used by both pages and by the form.
            QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::parse(
                "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
            QPDFObjectHandle form = pdf.newStream("BT /F1 10 Tf 0 0 Td (form) Tj ET");
            form.replaceDict(
                QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 100 20] >>"));
            form.getDict().replaceKey("/Resources", resources);
            // The form is entered in the very dictionary it uses as its resources, so that
            // dictionary refers to itself through the form.
            resources.replaceKey("/XObject", QPDFObjectHandle::parse("<< >>"));
            resources.getKey("/XObject").replaceKey("/Fm1", form);
            QPDFPageDocumentHelper pages(pdf);
            for (int i = 0; i < 2; ++i) {
                QPDFObjectHandle page = pdf.makeIndirectObject(
                    QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
                page.replaceKey("/Resources", resources);
                page.replaceKey("/Contents", pdf.newStream("q 1 0 0 1 100 100 cm /Fm1 Do Q"));
                // false appends each page after the ones already there.
                pages.addPage(QPDFPageObjectHelper(page), false);
            }
            const QByteArray fileName = QFile::encodeName(in); // the writer keeps the pointer
            QPDFWriter writer(pdf, fileName.constData());
            writer.write();
        }
        Result r = runCpdf(stampArgs("Stamp", in, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());

        QPDF pdf;
        pdf.processFile(QFile::encodeName(out).constData());
        int pageNumber = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            ++pageNumber;
            // Each page needs F1 plus exactly one more font, the stamp's: two keys in all.
            QPDFObjectHandle fonts = page.getAttribute("/Resources", false).getKey("/Font");
            QVERIFY2(fonts.hasKey("/F1") && fonts.getKeys().size() == 2,
                     qPrintable(QString("page %1 fonts wrong").arg(pageNumber)));
            // Reached through the page, the form's resources still hold only F1. The pages now
            // have two fonts, so their resources are no longer the shared dictionary.
            QPDFObjectHandle formResources = page.getAttribute("/Resources", false)
                                                 .getKey("/XObject")
                                                 .getKey("/Fm1")
                                                 .getDict()
                                                 .getKey("/Resources");
            QCOMPARE(formResources.getKey("/Font").getKeys().size(), std::size_t(1));
        }
        QCOMPARE(pageNumber, 2);
        const QStringList texts = pageTexts(out);
        // Both the stamp and the form's own text must be drawn on each page.
        QVERIFY(texts.value(0).contains("Stamp") && texts.value(0).contains("form"));
        QVERIFY(texts.value(1).contains("Stamp") && texts.value(1).contains("form"));
    }

    void pathsAndNamesInAnyScript() {
        const QString folder = path(QString::fromUtf8("Ordner ü"));
        QVERIFY(QDir().mkpath(folder));
        const QString in = folder + QString::fromUtf8("/Größe.pdf"),
                      out = folder + QString::fromUtf8("/Größe out.pdf");
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(in);
        QVERIFY(QFile::copy(blank, in));
        Result r = runCpdf(stampArgs("%filename", in, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(pageTexts(out).value(0).contains(QString::fromUtf8("Größe.pdf")));
    }

    void dateCodesGiveTheCurrentTime() {
        const QString out = path("date.pdf");
        // The date is taken before and after the run, so a run across midnight matches one of the
        // two.
        const QDate before = QDate::currentDate();
        QStringList args =
            stampArgs("%Y-%m-%d %H:%M:%S %a %b %j %u %w %e %p %I %T %A %B", blank, out);
        // A smaller size keeps the long line of codes on the page.
        args[args.indexOf("-font-size") + 1] = "8";
        Result r = runCpdf(args);
        QCOMPARE(r.exitCode, 0);
        const QDate after = QDate::currentDate();
        const QString text = pageTexts(out).value(0);
        QVERIFY2(text.contains(before.toString("yyyy-MM-dd")) ||
                     text.contains(after.toString("yyyy-MM-dd")),
                 qPrintable(text));
        // The pattern follows the codes in order: the time, short weekday and month names, the
        // three-digit day of year, %u 1 to 7, %w 0 to 6, %e as blanks and digits, AM or PM, the
        // 12-hour hour, %T, a full weekday name and a month name.
        QVERIFY2(text.contains(QRegularExpression(
                     "\\d\\d:\\d\\d:\\d\\d (Mon|Tue|Wed|Thu|Fri|Sat|Sun) "
                     "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d\\d\\d [1-7] "
                     "[0-6] +\\d+ (AM|PM) \\d\\d \\d\\d:\\d\\d:\\d\\d \\w+day \\w+")),
                 qPrintable(text));
    }

    void inputThatCannotBeRead_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << "does not exist";
        QTest::newRow("not a PDF") << QByteArray("Just some text, no PDF at all.\n") << "not a PDF";
        // This array is empty but is still written, as a file of zero bytes; only the row tagged
        // missing writes no file.
        QTest::newRow("empty file") << QByteArray("\0", 0) << "not a PDF";
        QTest::newRow("header only") << QByteArray("%PDF-1.7\n%%EOF\n") << "not a PDF";
    }
    void inputThatCannotBeRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString in = path("unreadable.pdf"), out = path("unreadable out.pdf");
        QFile::remove(in);
        // The data tag, not the bytes, decides whether to write, since the empty-file row's bytes
        // are empty too.
        if (QTest::currentDataTag() != QLatin1String("missing")) {
            writeFile(in, bytes);
        }
        Result r = runCpdf(stampArgs("x", in, out));
        // Exit code 3 is an input that cannot be used.
        QCOMPARE(r.exitCode, 3);
        // Only the last line is checked, since warnings may come before the failure's reason.
        const QString err = QString::fromUtf8(r.err).trimmed().split('\n').last();
        QVERIFY2(err.startsWith("cpdf: " + in + ": ") && err.contains(reason), qPrintable(err));
        QVERIFY(!QFile::exists(out));
    }

    void documentWithoutPagesFails() {
        const QString in = path("no pages.pdf"), out = path("no pages out.pdf");
        // An empty list gives a document whose tree holds no page.
        writeFixture(in, {});
        Result r = runCpdf(stampArgs("x", in, out));
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains("no pages"), r.err.constData());
        QVERIFY(!QFile::exists(out));
    }

    void folderAsInputIsRefused() {
        // The temporary folder itself is given as the input.
        Result r = runCpdf(stampArgs("x", dir.path(), path("folder out.pdf")));
        QCOMPARE(r.exitCode, 3);
        QVERIFY(r.err.contains("folder"));
    }

    void encryptionWithoutUserPasswordIsKept() {
        const QString in = path("owner-only.pdf"), out = path("owner-only out.pdf");
        // An empty user password with an owner password, at 256 bits: the file opens without a
        // password, yet it is encrypted.
        Result enc = runProgram("qpdf", {"--encrypt", "", "owner-secret", "256", "--", blank, in});
        QCOMPARE(enc.exitCode, 0);
        Result r = runCpdf(stampArgs("Stamped", in, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        Result show = runProgram("qpdf", {"--show-encryption", out});
        // R = 6 is the revision qpdf reports for 256-bit AES. The result must still show it, not
        // 'not encrypted'.
        QVERIFY2(show.out.contains("R = 6") && !show.out.contains("not encrypted"),
                 show.out.constData());
        QVERIFY(pageTexts(out).value(0).contains("Stamped"));
    }

    // Protected inputs of every cipher qpdf writes, opened by the user or the owner password
    // from a file or the environment, and refused without one or with a wrong one. A stamped
    // result keeps the input's encryption and permissions: qpdf shows both alike.
    void protectedInputs_data() {
        QTest::addColumn<QStringList>(
            "encryption");                         // qpdf's --encrypt arguments after the passwords
        QTest::addColumn<QString>("passwordFile"); // the first line of -password-file; "-": none
        QTest::addColumn<QString>("environment");  // CPDF_PASSWORD; "-": unset
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Each cipher has its own permissions, so comparing qpdf's reports for input and output
        // checks the permissions as well as the cipher.
        const QStringList rc4_40{"40", "--print=n"};
        const QStringList rc4_128{"128", "--use-aes=n", "--print=none"};
        const QStringList aes128{"128", "--use-aes=y", "--print=low", "--modify=none"};
        const QStringList aes256{"256", "--print=none", "--extract=n"};
        QTest::newRow("RC4 40, user password from a file") << rc4_40 << "user pw"
                                                           << "-" << 0 << "";
        QTest::newRow("RC4 128, owner password from a file") << rc4_128 << "owner pw"
                                                             << "-" << 0 << "";
        QTest::newRow("AES 128, user password from the environment") << aes128 << "-"
                                                                     << "user pw" << 0 << "";
        QTest::newRow("AES 256, user password from a file") << aes256 << "user pw"
                                                            << "-" << 0 << "";
        // The owner password from the file opens the input although the environment holds a wrong
        // one.
        QTest::newRow("AES 256, the file wins over the environment") << aes256 << "owner pw"
                                                                     << "wrong" << 0 << "";
        QTest::newRow("RC4 128, no password") << rc4_128 << "-"
                                              << "-" << 7 << "needs a password";
        QTest::newRow("AES 256, no password") << aes256 << "-"
                                              << "-" << 7 << "needs a password";
        // A password that is only the start of the real user password is still wrong.
        QTest::newRow("RC4 40, wrong password from a file") << rc4_40 << "user"
                                                            << "-" << 7 << "wrong password";
        QTest::newRow("AES 128, wrong password from the environment")
            << aes128 << "-"
            << "owner" << 7 << "wrong password";
        // An empty first line counts as a password of its own, and a wrong one here, not as no
        // password.
        QTest::newRow("AES 256, empty password") << aes256 << ""
                                                 << "-" << 7 << "wrong password";
    }
    void protectedInputs() {
        QFETCH(QStringList, encryption);
        QFETCH(QString, passwordFile);
        QFETCH(QString, environment);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString in = path("protected.pdf"), out = path("protected out.pdf"),
                      secret = path("password");
        QFile::remove(out);
        // Every row encrypts the same fixture with user password 'user pw' and owner password
        // 'owner pw', then the row's cipher arguments. --allow-weak-crypto lets qpdf write the RC4
        // rows.
        Result enc = runProgram(
            "qpdf", QStringList{"--allow-weak-crypto", "--encrypt", "user pw", "owner pw"} +
                        encryption + QStringList{"--", blank, in});
        QVERIFY2(enc.exitCode == 0, enc.err.constData());
        QStringList args = stampArgs("Stamped", in, out);
        if (passwordFile != "-") {
            QFile file(secret);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // A second line is added; the row passes only if the first line alone is taken as the
            // password.
            file.write(passwordFile.toUtf8() + "\nsecond line, never read\n");
            file.close();
            args.prepend(secret);
            args.prepend("-password-file");
        }
        // The variable is set in this process for the tool to inherit, and it is unset right after
        // the run so the next row starts without it.
        if (environment != "-")
            qputenv("CPDF_PASSWORD", environment.toUtf8());
        Result r = runCpdf(args);
        qunsetenv("CPDF_PASSWORD");
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        // Exit code 7 is a password failure. The message names the reason and the input, and
        // neither an output nor a temporary file stays.
        if (exitCode != 0) {
            QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
            QVERIFY(r.err.contains(in.toUtf8()));
            QVERIFY(!QFile::exists(out));
            QVERIFY(leftovers(dir.path()).isEmpty());
            return;
        }
        QVERIFY(r.err.isEmpty());
        // Both reports are read with the owner password, so qpdf shows the full settings of input
        // and output for an exact comparison.
        const Result shownIn = runProgram("qpdf", {"--password=owner pw", "--show-encryption", in});
        const Result shownOut =
            runProgram("qpdf", {"--password=owner pw", "--show-encryption", out});
        QCOMPARE(shownOut.exitCode, 0);
        QVERIFY(!shownOut.out.contains("not encrypted"));
        QCOMPARE(shownOut.out, shownIn.out);
        // The user password still opens the result, and nothing opens it without one.
        QCOMPARE(runProgram("qpdf", {"--password=user pw", "--check", out}).exitCode, 0);
        // qpdf's exit code 2 means errors: without the user password the result cannot be opened.
        QCOMPARE(runProgram("qpdf", {"--check", out}).exitCode, 2);
        // Decrypting with the user password gives a plain copy whose text shows the stamp was
        // written into the encrypted file.
        QCOMPARE(runProgram("qpdf", {"--password=user pw", "--decrypt", out, path("plain.pdf")})
                     .exitCode,
                 0);
        QVERIFY(pageTexts(path("plain.pdf")).value(0).contains("Stamped"));
    }

    // One password for many files: a file that opens without one is stamped whatever the
    // password given, and keeps its encryption.
    void passwordGivenForAFileThatNeedsNone_data() {
        QTest::addColumn<QStringList>("encryption"); // empty: not encrypted
        QTest::newRow("not encrypted") << QStringList{};
        QTest::newRow("owner password only")
            << QStringList{"--encrypt", "", "owner pw", "256", "--"};
    }
    void passwordGivenForAFileThatNeedsNone() {
        QFETCH(QStringList, encryption);
        const QString in = path("open.pdf"), out = path("open out.pdf"), secret = path("pw");
        QFile::remove(out);
        // QFile::copy fails when an earlier run left the file, and that file is accepted then.
        if (encryption.isEmpty()) {
            QVERIFY(QFile::copy(blank, in) || QFile::exists(in));
        } else {
            QFile::remove(in);
            QCOMPARE(runProgram("qpdf", encryption + QStringList{blank, in}).exitCode, 0);
        }
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A password that opens neither file as a user or owner.
        file.write("something else\n");
        file.close();
        Result r = runCpdf(QStringList{"-password-file", secret} + stampArgs("Stamped", in, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The encryption report must be the same before and after: 'not encrypted' for the first
        // row, the owner-only settings for the second.
        QCOMPARE(runProgram("qpdf", {"--show-encryption", out}).out,
                 runProgram("qpdf", {"--show-encryption", in}).out);
        QVERIFY(pageTexts(out).value(0).contains("Stamped"));
    }

    void outputThatCannotBeWritten_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("reason");
        // Exit code 4 is an output that cannot be written. Each path is joined to the temporary
        // folder in the test function.
        QTest::newRow("missing folder") << "no such folder/out.pdf"
                                        << "folder does not exist";
        // A path through the fixture, as if it were a folder, is reported as a missing folder.
        QTest::newRow("folder is a file") << "blank.pdf/out.pdf"
                                          << "folder does not exist";
        QTest::newRow("output is a folder") << "."
                                            << "is a folder";
        QTest::newRow("output is the input") << "blank.pdf"
                                             << "is the input file itself";
        // Reaches the fixture through sub and back out again. The test function creates sub so
        // that the path resolves.
        QTest::newRow("input spelled differently") << "./sub/../blank.pdf"
                                                   << "is the input file itself";
        // link.pdf is a symbolic link and hard.pdf a second hard link to the fixture, both made in
        // the test function. A comparison of names alone could not find either one.
        QTest::newRow("link to the input") << "link.pdf"
                                           << "is the input file itself";
        QTest::newRow("hard link to the input") << "hard.pdf"
                                                << "is the input file itself";
    }
    void outputThatCannotBeWritten() {
        QFETCH(QString, output);
        QFETCH(QString, reason);
        QDir(dir.path()).mkpath("sub");
        QFile::remove(path("link.pdf"));
        // Each link is removed first because QFile::link does not replace an existing name.
        QFile::link(blank, path("link.pdf"));
        QFile::remove(path("hard.pdf"));
        // ::link makes a hard link; QFile::link makes only symbolic ones.
        QCOMPARE(::link(QFile::encodeName(blank).constData(),
                        QFile::encodeName(path("hard.pdf")).constData()),
                 0);
        // The hash taken before the run shows afterwards that no failing row wrote to the input.
        const QByteArray before = fileSha256(blank);
        const QString out = dir.path() + "/" + output;
        Result r = runCpdf(stampArgs("x", blank, out));
        QCOMPARE(r.exitCode, 4);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.startsWith("cpdf: " + out + ": ") && err.contains(reason), qPrintable(err));
        QCOMPARE(fileSha256(blank), before);
        QVERIFY(leftovers(dir.path()).isEmpty());
    }

    void unwritableFolder() {
        // Root is not stopped by the folder's permissions, so the run would succeed.
        if (::geteuid() == 0) {
            QSKIP("permissions do not stop root");
        }
        const QString folder = path("read-only");
        QDir().mkpath(folder);
        // The owner may read and search the folder but not write in it.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        Result r = runCpdf(stampArgs("x", blank, folder + "/out.pdf"));
        // Write permission is given back before the checks, so a failing check does not leave a
        // folder that cannot be cleaned up.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QCOMPARE(r.exitCode, 4);
        QVERIFY(r.err.contains("cannot write"));
    }

    // A failed stamp leaves an existing file of the output's name exactly as it was and no
    // temporary file; a successful one replaces it.
    void existingOutputKeptOnFailure_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("text no font can show") << QString::fromUtf8("🦉") << "blank.pdf" << 5;
        QTest::newRow("input not a PDF") << "x"
                                         << "notes.txt" << 3;
        QTest::newRow("missing input") << "x"
                                       << "gone.pdf" << 3;
        QTest::newRow("success replaces it") << "x"
                                             << "blank.pdf" << 0;
    }
    void existingOutputKeptOnFailure() {
        QFETCH(QString, text);
        QFETCH(QString, input);
        QFETCH(int, exitCode);
        // notes.txt serves the 'input not a PDF' row; gone.pdf is never created.
        writeFile(path("notes.txt"), "not a pdf\n");
        const QString out = path("existing.pdf");
        const QByteArray old = writeFile(out, "an older result that must survive a failed stamp\n");
        Result r = runCpdf(stampArgs(text, path(input), out));
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode == 0) {
            QCOMPARE(pageCount(out), 1);
        } else {
            // Byte for byte the older content: the failure neither truncated nor rewrote it.
            QCOMPARE(readFile(out), old);
        }
        QVERIFY(leftovers(dir.path()).isEmpty());
    }

    void stampedFileHasOrdinaryPermissions() {
        const QString out = path("permissions.pdf");
        QFile::remove(out);
        QCOMPARE(runCpdf(stampArgs("x", blank, out)).exitCode, 0);
        // The group may read a new result made from the fixture.
        QVERIFY(QFileInfo(out).permissions() & QFileDevice::ReadGroup);
    }

    // Damaged page trees and objects: every page there is gets stamped and whatever cannot be
    // used is named; a file with nothing to stamp fails with a reason, never exit code 1.
    void damagedDocuments_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");     // part of stderr
        QTest::addColumn<int>("pages");           // pages of the output
        QTest::addColumn<QStringList>("options"); // more options for the tool
        // These rows assume the list's objects are numbered from 1 in order: catalog 1, tree 2,
        // page 3, content 4, then any extra objects.
        const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R >>";
        const QByteArray page =
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>";
        const QByteArray content = rawStream("", "0 0 1 rg 10 10 40 40 re f");
        // A root node with the kids and /Count exactly as given, right or wrong.
        auto tree = [](const QByteArray& kids, int count) {
            return "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) +
                   " >>";
        };
        // A page under the root with content 4, plus whatever the row adds, usually its /MediaBox.
        auto pageWith = [](const QByteArray& more) {
            return "<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + more + " >>";
        };
        // 42 is a bare number where a reference belongs, and 99 0 R names no object. Only the
        // first kid is a page, so the output has one page and the message names page 2.
        QTest::newRow("a number and a dangling reference among the kids")
            << rawPdf({catalog, tree("3 0 R 42 99 0 R", 3), page, content}) << 0
            << "page 2 cannot be stamped" << 1 << QStringList{};
        QTest::newRow("a direct null among the kids")
            << rawPdf({catalog, tree("3 0 R null", 2), page, content}) << 0
            << "page 2 cannot be stamped" << 1 << QStringList{};
        // The first kid's /Rotate is too large for an integer. The second kid, object 5, is the
        // ordinary page that gets stamped.
        QTest::newRow("a kid qpdf cannot read")
            << rawPdf({catalog, tree("3 0 R 5 0 R", 2),
                       pageWith("/MediaBox [0 0 612 792] /Rotate "
                                "1000000000000000000000000000000"),
                       content, page})
            << 0 << "page 1 cannot be stamped" << 1 << QStringList{};
        // The empty third entry keeps the content at object 4. With no kid that is a page, the run
        // fails with exit code 3.
        QTest::newRow("no kid is a page") << rawPdf({catalog, tree("42 99 0 R", 2), "", content})
                                          << 3 << "no pages to stamp" << 0 << QStringList{};
        // Object 5 is a node whose only kid is the root, so walking down from the root comes back
        // to it.
        QTest::newRow("a loop in the tree")
            << rawPdf({catalog, tree("3 0 R 5 0 R", 2), page, content,
                       "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"})
            << 0 << "loops back on itself" << 1 << QStringList{};
        // The root passes /Rotate and /MediaBox down to the page below object 5, which also lists
        // the root. The loop is reported and the page still stamped.
        QTest::newRow("a tree with inherited attributes and a loop")
            << rawPdf({catalog,
                       "<< /Type /Pages /Kids [5 0 R] /Count 1 /Rotate 90 "
                       "/MediaBox [0 0 300 400] >>",
                       pageWith(""), content,
                       "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 2 0 R] /Count 1 >>"})
            << 0 << "loops back on itself" << 1 << QStringList{};
        // The empty message is contained in any stderr, so this row checks only that the page is
        // stamped around the nulls in /Contents.
        QTest::newRow("a null among the contents")
            << rawPdf({catalog, tree("3 0 R", 1),
                       pageWith("/MediaBox [0 0 612 792] /Contents [null 4 0 R null]"), content})
            << 0 << "" << 1 << QStringList{};
        // Object 3 is a page, but the tree lists no kids, so nothing is stamped.
        QTest::newRow("no pages and a left-over page object")
            << rawPdf({catalog, tree("", 0), page, content}) << 3 << "no pages to stamp" << 0
            << QStringList{};
        // A full copy could number no new object beyond it; the appended update numbers its
        // objects after the file's own and stamps the page.
        QTest::newRow("a reference to object number 2^31-1")
            << rawPdf({catalog, tree("3 0 R", 1),
                       pageWith("/MediaBox [0 0 612 792] /Extra 2147483647 0 R"), content})
            << 0 << "" << 1 << QStringList{};
        // A /Rotate written as the real number 1e30 still gives one stamped page that qpdf checks.
        QTest::newRow("a /Rotate of 1e30") << rawPdf({catalog, tree("3 0 R", 1),
                                                      pageWith("/MediaBox [0 0 612 792] /Rotate "
                                                               "1000000000000000000000000000000.0"),
                                                      content})
                                           << 0 << "" << 1 << QStringList{};
        // A media box height of 400 nines and a fraction. The final check rejects inf or nan in
        // any text matrix.
        QTest::newRow("a media box of 400-digit numbers")
            << rawPdf({catalog, tree("3 0 R", 1),
                       pageWith("/MediaBox [0 0 612 " + QByteArray(400, '9') + ".5]"), content})
            << 0 << "" << 1 << QStringList{};
        // qpdf walks a page tree recursively; this one is deeper than its stack allows.
        QList<QByteArray> deep{catalog};
        // Node i is object i + 2 and lists object i + 3, so the chain runs from 2 to depth + 1.
        // The page is object depth + 2, and its content is depth + 3.
        const int depth = 100000;
        for (int i = 0; i < depth; ++i) {
            deep << tree(QByteArray::number(i + 3) + " 0 R", 1);
        }
        deep << "<< /Type /Page /MediaBox [0 0 612 792] /Contents " +
                    QByteArray::number(depth + 3) + " 0 R >>"
             << content;
        // The one page at the bottom is still stamped, and the depth is reported.
        QTest::newRow("a tree 100000 levels deep")
            << rawPdf(deep) << 0 << "nested too deeply" << 1 << QStringList{};

        // Nodes and pages told apart by what they have, whatever /Type says: no page is lost,
        // and no stamp is written onto something that is not a page.
        const QByteArray pageOfPages =
            "<< /Type /Pages /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>";
        // Object 5 calls itself /Pages but has a media box and contents and no kids. It is kept as
        // a page, the tree is rebuilt, and the output has two pages.
        QTest::newRow("a page that says /Type /Pages")
            << rawPdf({catalog, tree("3 0 R 5 0 R", 2), page, content, pageOfPages}) << 0
            << "warning: page-tree-rebuilt: " << 2 << QStringList{};
        // /Kids 5 is a number, not an array, so object 5 is still taken as a page.
        QTest::newRow("a page with /Kids that are not an array")
            << rawPdf({catalog, tree("3 0 R 5 0 R", 2), page, content,
                       "<< /Type /Page /Parent 2 0 R /Kids 5 /MediaBox [0 0 612 792] "
                       "/Contents 4 0 R >>"})
            << 0 << "warning: page-tree-rebuilt: " << 2 << QStringList{};
        // Its /Kids array makes it a node. With its only kid missing, no page is left to stamp.
        QTest::newRow("a node that says /Type /Page, its only kid missing")
            << rawPdf({catalog, tree("3 0 R", 1),
                       "<< /Type /Page /Parent 2 0 R /Kids [99 0 R] /Count 1 "
                       "/MediaBox [0 0 612 792] >>",
                       content})
            << 3 << "no pages to stamp" << 0 << QStringList{};
        // The node marked /Page holds the real page and a missing kid: the page is kept, and the
        // missing kid is reported as left out.
        QTest::newRow("a node that says /Type /Page, with a page and a missing kid")
            << rawPdf({catalog, tree("5 0 R", 2), page, content,
                       "<< /Type /Page /Parent 2 0 R /Kids [3 0 R 99 0 R] /Count 2 >>"})
            << 0 << "warning: page-left-out: " << 1 << QStringList{};

        // Page counts are written as they are, never carried over (viewers refuse a wrong one).
        for (const char* count : {"0", "-1", "1000000000", "(two)", "3"}) {
            // The root lists two pages under a /Count that is zero, negative, huge, a string, or
            // one too many. Each row still gives two stamped pages.
            QTest::newRow(qPrintable(QString("a /Count of %1 for two pages").arg(count)))
                << rawPdf(
                       {catalog,
                        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count " + QByteArray(count) + " >>",
                        page, content, page})
                << 0 << "warning: page-tree-rebuilt: " << 2 << QStringList{};
        }
        // The inner node, object 5, lists the page and object 6, another page, under /Count 7. The
        // counts are reported wrong and both pages are stamped.
        QTest::newRow("a wrong /Count on an inner node")
            << rawPdf({catalog, tree("5 0 R", 2), page, content,
                       "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 6 0 R] /Count 7 >>", page})
            << 0 << "page counts are wrong" << 2 << QStringList{};

        // References to objects numbered near the largest number there is: a full copy renumbers.
        for (const char* number : {"2147483646", "2147483647"}) {
            // -rewrite asks for the full copy the comment above describes, for each of the two
            // highest object numbers.
            QTest::newRow(qPrintable(QString("a reference to object %1, full copy").arg(number)))
                << rawPdf(
                       {catalog, tree("3 0 R", 1),
                        pageWith("/MediaBox [0 0 612 792] /Extra " + QByteArray(number) + " 0 R"),
                        content})
                << 0 << "" << 1 << QStringList{"-rewrite"};
        }
        // No -rewrite, but the null kid needs a repaired tree while a font refers to the highest
        // object number. The page is still stamped and page 2 named.
        QTest::newRow("a reference to object 2147483647 in a tree that needs repair")
            << rawPdf({catalog, tree("3 0 R null", 2),
                       pageWith("/MediaBox [0 0 612 792] /Resources << /Font << /F9 2147483647 0 "
                                "R >> >>"),
                       content})
            << 0 << "page 2 cannot be stamped" << 1 << QStringList{};

        // Crypt filters (version 4) imply a 128-bit key whatever /Length says; a full copy
        // states it, so it decrypts.
        for (const char* length : {"40", "0", "1.5", "(x)"}) {
            // /Length 40, 0, 1.5 and (x) each replace the stated 128 at the same byte size.
            QTest::newRow(qPrintable(QString("AES-128 with /Length %1, full copy").arg(length)))
                << encryptedWithLength({"--use-aes=y"}, length) << 0 << "" << 1
                << QStringList{"-rewrite"};
        }
        // The same altered file without -rewrite, so it is stamped as an appended update.
        QTest::newRow("AES-128 with /Length 40, appended update")
            << encryptedWithLength({"--use-aes=y"}, "40") << 0 << "" << 1 << QStringList{};
        // RC4 under crypt filters: the full copy warns that the encryption changed.
        QTest::newRow("RC4 crypt filters with /Length 40, full copy")
            << encryptedWithLength({"--force-V4", "--use-aes=n"}, "40") << 0
            << "warning: encryption-changed: " << 1 << QStringList{"-rewrite"};

        // Content after which viewers (poppler) draw nothing more of the page: drawn apart, so
        // the stamp shows (pdftotext reads the page as poppler draws it).
        auto withContent = [&](const QByteArray& data) {
            // The page is object 3 and the row's content is object 4.
            return rawPdf({catalog, tree("3 0 R", 1), page, rawStream("", data)});
        };
        const QString isolated = "warning: content-isolated: ";
        // The string opened by the parenthesis is never closed before the stream ends.
        QTest::newRow("content ending inside a string")
            << withContent("0 0 1 rg 10 10 40 40 re f BT /F1 12 Tf 72 400 Td (open") << 0
            << isolated << 1 << QStringList{};
        // The form refers to the page's resources: a full copy, not an appended update.
        QTest::newRow("content ending inside a string, with resources")
            << rawPdf({catalog, tree("3 0 R", 1),
                       pageWith("/MediaBox [0 0 612 792] /Resources 5 0 R"),
                       rawStream("", "BT /F1 12 Tf 72 400 Td (open"),
                       "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
                       ">> >>"})
            << 0 << isolated << 1 << QStringList{};
        QTest::newRow("content ending inside an array")
            << withContent("0 0 1 rg 10 10 40 40 re f [1 2") << 0 << isolated << 1 << QStringList{};
        QTest::newRow("content ending inside a dictionary")
            << withContent("0 0 1 rg 10 10 40 40 re f /P << /MCID 0") << 0 << isolated << 1
            << QStringList{};
        // Inline image data that stops after two bytes, with no EI after it.
        QTest::newRow("content ending inside inline image data")
            << withContent("BI /W 1 /H 1 /BPC 8 /CS /G ID \xff\xff") << 0 << isolated << 1
            << QStringList{};
        // cm needs six operands and gets three.
        QTest::newRow("an operator short of its operands")
            << withContent("0 0 1 rg 10 10 40 40 re f 1 0 0 cm") << 0 << isolated << 1
            << QStringList{};
        // rg needs three operands and gets two, at the very start of the content.
        QTest::newRow("an operator short of its operands first")
            << withContent("0 1 rg 10 10 40 40 re f") << 0 << isolated << 1 << QStringList{};
        // Ten thousand and one restores, none of them preceded by a save.
        QTest::newRow("10001 more restores than saves")
            << withContent(QByteArray("Q ").repeated(10001)) << 0 << isolated << 1 << QStringList{};
        // Each save also scales by 1.001, so the stack ends 10001 deep with a scale of about
        // 1.001^10001, roughly 22000.
        QTest::newRow("10001 saves never restored")
            << withContent(QByteArray("q 1.001 0 0 1.001 0 0 cm ").repeated(10001)) << 0 << isolated
            << 1 << QStringList{};
        // A string opened in the first of two content streams and closed in the second.
        QTest::newRow("a string across two content streams")
            << rawPdf({catalog, tree("3 0 R", 1),
                       pageWith("/MediaBox [0 0 612 792] /Contents [4 0 R 5 0 R]"),
                       rawStream("", "BT /F1 12 Tf 72 400 Td (split"),
                       rawStream("", "across) Tj ET")})
            << 0 << isolated << 1 << QStringList{};

        // Bounds on what one small file may make the tool hold.
        QTest::newRow("one page listed 200000 times")
            << rawPdf({catalog,
                       "<< /Type /Pages /Kids [" + QByteArray("3 0 R ").repeated(200000) +
                           "] /Count 200000 >>",
                       page, content})
            << 3 << "more than 10000 times" << 0 << QStringList{};
        // 80 << 20 is 80 MB of blanks in the decoded object stream, above the 64 MB bound the
        // message names, while the file itself stays small.
        QTest::newRow("an object stream that decodes to 80 MB")
            << objectStreamWithPadding(80 << 20) << 3 << "decodes to more than 64 MB" << 0
            << QStringList{};
        // The same layout with 1000 blanks is well within the bound and stamps normally.
        QTest::newRow("an object stream of ordinary size")
            << objectStreamWithPadding(1000) << 0 << "" << 1 << QStringList{};
    }
    void damagedDocuments() {
        QFETCH(QByteArray, file);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(int, pages);
        QFETCH(QStringList, options);
        const QString in = path("damaged.pdf"), out = path("damaged out.pdf");
        QFile::remove(out);
        writeFile(in, file);
        // The row's options go first. The second argument gives slow rows, such as the deep tree,
        // more time.
        Result r = runCpdf(options + stampArgs("Stamp", in, out), 60000);
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        // Every line of stderr must keep the message form, and a failed run's reason must come
        // last.
        QVERIFY2(followsMessageForm(r.err, in, exitCode != 0), r.err.constData());
        if (exitCode != 0) {
            QVERIFY(!QFile::exists(out));
            return;
        }
        QCOMPARE(pageCount(out), pages);
        const QStringList texts = pageTexts(out);
        for (int i = 0; i < pages; ++i) {
            // Every page of the output, not only the first, must carry the stamp.
            QVERIFY2(texts.value(i).contains("Stamp"), qPrintable(QString("page %1").arg(i + 1)));
        }
        // qpdf must find the stamped output sound.
        Result check = runProgram("qpdf", {"--check", out});
        QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());
        Result qdf = runProgram("qpdf", {"--qdf", "--object-streams=disable", out, "-"});
        // In the uncompressed output, no line holding inf or nan may come before a Tm operator: no
        // text matrix holds a number that is not finite.
        QVERIFY(!QString::fromLatin1(qdf.out).contains(QRegularExpression("(inf|nan)[^\n]* Tm")));
    }

    // The message protocol (see -help): each row provokes one kind of warning and finds its
    // code on a line of the documented form, the failure's reason last.
    void warningCodes_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("options"); // before the input; -add-text given here
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("code");
        const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R >>";
        const QByteArray tree = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
        const QByteArray page =
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>";
        const QByteArray content = rawStream("", "0 0 1 rg 10 10 40 40 re f");
        // A sound one-page file; most rows use it as it is or with extra options.
        const QByteArray plain = rawPdf({catalog, tree, page, content});
        const QStringList stamp{"-add-text", "Stamp"};
        const QString name = "messages.pdf";

        QByteArray damaged = plain;
        // Puts a 9 before the recorded offset, so an offset of 512 becomes 9512 and points past
        // the table.
        damaged.replace("startxref\n", "startxref\n9"); // the table is not where it says
        QTest::newRow("damaged") << damaged << stamp << name << 0 << "damaged";
        // The root lists itself among its kids.
        QTest::newRow("page-tree-rebuilt")
            << rawPdf({catalog, "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 1 >>", page, content})
            << stamp << name << 0 << "page-tree-rebuilt";
        QTest::newRow("page-left-out")
            << rawPdf({catalog, "<< /Type /Pages /Kids [3 0 R null] /Count 2 >>", page, content})
            << stamp << name << 0 << "page-left-out";
        // Pages 5 to 9 of a one-page file: no page is chosen, and the run fails with exit code 6.
        QTest::newRow("no-page-chosen")
            << plain << (stamp + QStringList{"-pages", "5-9"}) << name << 6 << "no-page-chosen";
        QTest::newRow("no-visible-stamp, empty text")
            << plain << QStringList{"-add-text", ""} << name << 0 << "no-visible-stamp";
        // Blanks and a line break draw nothing, just like empty text.
        QTest::newRow("no-visible-stamp, blanks")
            << plain << QStringList{"-add-text", "  \n "} << name << 0 << "no-visible-stamp";
        // Eight W's at 400 points are far wider than a 612 point page.
        QTest::newRow("text-larger-than-page")
            << plain << QStringList{"-add-text", "WWWWWWWW", "-font-size", "400"} << name << 0
            << "text-larger-than-page";
        QTest::newRow("content-isolated")
            << rawPdf({catalog, tree, page, rawStream("", "BT /F1 12 Tf (open")}) << stamp << name
            << 0 << "content-isolated";
        // A certification with /P 1 allows no change at all, so the stamp is warned of.
        QTest::newRow("certified-no-changes")
            << rawPdf({"<< /Type /Catalog /Pages 2 0 R /Perms << /DocMDP << /Type /Sig "
                       "/Reference [<< /TransformMethod /DocMDP /TransformParams << /P 1 >> >>] "
                       ">> >> >>",
                       tree, page, content})
            << stamp << name << 0 << "certified-no-changes";
        // /P 2 allows form filling and signing but not a stamp, so the certification is reported
        // broken.
        QTest::newRow("certification-broken")
            << rawPdf({"<< /Type /Catalog /Pages 2 0 R /Perms << /DocMDP << /Type /Sig "
                       "/Reference [<< /TransformMethod /DocMDP /TransformParams << /P 2 >> >>] "
                       ">> >> >>",
                       tree, page, content})
            << stamp << name << 0 << "certification-broken";
        // /SigFlags 3 marks signatures as present and the file as append-only. A full copy with
        // -rewrite is what invalidates them.
        QTest::newRow("signature-invalidated")
            << rawPdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /SigFlags 3 /Fields [] >> >>",
                       tree, page, content})
            << (stamp + QStringList{"-rewrite"}) << name << 0 << "signature-invalidated";
        // XMP metadata declares PDF/A-1B, which allows no transparency, and the stamp is drawn at
        // opacity 0.5.
        QTest::newRow("transparency-in-pdfa")
            << rawPdf({"<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>", tree, page, content,
                       rawStream("/Type /Metadata /Subtype /XML",
                                 "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                 "<rdf:Description pdfaid:part=\"1\" pdfaid:conformance=\"B\" "
                                 "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"/>"
                                 "</rdf:RDF></x:xmpmeta>")})
            << (stamp + QStringList{"-opacity", "0.5", "-drop-pdfa"}) << name << 0
            << "transparency-in-pdfa";
        QTest::newRow("encryption-changed")
            << encryptedWithLength({"--force-V4", "--use-aes=n"}, "128")
            << (stamp + QStringList{"-rewrite"}) << name << 0 << "encryption-changed";
        // Control characters in the name never split a line.
        QTest::newRow("a line break in the file name")
            << rawPdf({catalog, "<< /Type /Pages /Kids [3 0 R null] /Count 2 >>", page, content})
            << stamp << "line\nbreak\t.pdf" << 0 << "page-left-out";
        // Control characters in the name must come out escaped, as \x0a and \x09, so each message
        // stays on one line. This row covers a failing run, where the warning and then the reason
        // follow.
        QTest::newRow("a line break in the name of a file that fails")
            << plain << (stamp + QStringList{"-pages", "7"}) << "line\nbreak.pdf" << 6
            << "no-page-chosen";
    }
    void warningCodes() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, options);
        QFETCH(QString, fileName);
        QFETCH(int, exitCode);
        QFETCH(QString, code);
        // An empty file means a fixture, such as one from encryptedWithLength, could not be built.
        QVERIFY(!file.isEmpty());
        const QString in = path(fileName), out = path("messages out.pdf");
        QFile::remove(out);
        writeFile(in, file);
        // The row's options, -add-text included, come before the input and the output.
        Result r = runCpdf(options + QStringList{in, "-o", out});
        // Removed at once, so a name with a line break or tab does not stay behind for later
        // tests.
        QFile::remove(in);
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        QVERIFY2(followsMessageForm(r.err, in, exitCode != 0), r.err.constData());
        const QByteArray expected = "cpdf: " + escaped(in) + ": warning: " + code.toUtf8() + ": ";
        // The warning must be the first line or start right after a line break, so text in the
        // middle of a line does not count.
        QVERIFY2(r.err.startsWith(expected) || r.err.contains("\n" + expected), r.err.constData());
        // An output exists exactly when the run succeeded.
        QCOMPARE(QFile::exists(out), exitCode == 0);
        QVERIFY(r.out.isEmpty());
    }

    // Arguments are checked before any file is read: text that is not UTF-8 is a bad command
    // line, even for an input that does not exist.
    void textNotInUtf8IsABadCommandLine_data() {
        QTest::addColumn<QString>("bytes"); // as printf writes them
        // printf reads \200 as an octal escape for byte 0x80, a continuation byte with no lead
        // byte before it.
        QTest::newRow("a lone continuation byte") << "a\\200b";
        // \351 is byte 0xE9, a Latin-1 letter that is not valid UTF-8 on its own.
        QTest::newRow("Latin-1") << "caf\\351";
        // ED A0 80 would encode U+D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("an encoded surrogate") << "\\355\\240\\200";
        // E2 82 begins a three-byte sequence and stops one byte short.
        QTest::newRow("cut short") << "\\342\\202";
    }
    void textNotInUtf8IsABadCommandLine() {
        QFETCH(QString, bytes);
        const QString out = path("not utf-8 out.pdf");
        // A QString cannot carry these bytes, so the shell's printf builds the argument. $0 to $3
        // are the tool, the escapes, the missing input and the output.
        Result r =
            runProgram("sh", {"-c", "exec \"$0\" -add-text \"$(printf \"$1\")\" \"$2\" -o \"$3\"",
                              cpdfPath(), bytes, path("no such input.pdf"), out});
        QCOMPARE(r.exitCode, 2);
        // The text is checked before the input is opened, so the missing input is never reported.
        QVERIFY2(r.err.startsWith("cpdf: -add-text: the text is not valid UTF-8"),
                 r.err.constData());
        QVERIFY(!QFile::exists(out));
    }

    // One range for -bates and the next number printed: a run whose next number would leave
    // it fails before it stamps, and every next-bates printed is one -bates accepts.
    void batesNumbersRunOut_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("next"); // on standard output; empty for none
        // Three pages from ...996 use ...996 to ...998. The next number printed is ...999, the
        // last in the range.
        QTest::newRow("the last three numbers") << "999999999999996"
                                                << "%Bates" << 0 << "999999999999999";
        // From ...997, three pages would use up to ...999 and leave no next number, so the run
        // fails before stamping.
        QTest::newRow("one number too many") << "999999999999997"
                                             << "%Bates" << 2 << "";
        // Starting at the last number, three pages cannot fit.
        QTest::newRow("the end of the range") << "999999999999999"
                                              << "%Bates" << 2 << "";
        // Without %Bates no number is used, so the same start succeeds and nothing is printed.
        QTest::newRow("the end of the range, without %Bates") << "999999999999999"
                                                              << "no numbers" << 0 << "";
    }
    void batesNumbersRunOut() {
        QFETCH(QString, first);
        QFETCH(QString, text);
        QFETCH(int, exitCode);
        QFETCH(QString, next);
        const QString out = path("bates out.pdf");
        QFile::remove(out);
        Result r = runCpdf({"-add-text", text, "-bates", first, threePages, "-o", out});
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        QCOMPARE(QFile::exists(out), exitCode == 0);
        if (exitCode != 0) {
            QVERIFY2(r.err.contains("the Bates numbers run out"), r.err.constData());
            QVERIFY(r.out.isEmpty());
            return;
        }
        // A successful run prints one next-bates line on standard output, or nothing when the text
        // has no %Bates.
        QCOMPARE(QString::fromUtf8(r.out),
                 next.isEmpty() ? QString() : "next-bates " + next + "\n");
        if (!next.isEmpty()) {
            // The next run starts there: accepted, and at the end of the range it runs out.
            Result again = runCpdf({"-add-text", "%Bates", "-bates", next, blank, "-o", out});
            // From the printed ...999, one page uses it and the next number would leave the range:
            // -bates accepts the value, yet the run fails as run out.
            QVERIFY2(again.exitCode == 2 && again.err.contains("run out"), again.err.constData());
        }
    }

    // Fonts many desktops have, installed on purpose for these rows only: Noto CJK's faces with
    // CFF outlines are embedded and give a sound file; a font of colour bitmaps alone is never
    // used (it would draw nothing); an emoji font with outlines is.
    void fontsInstalledOnPurpose_data() {
        QTest::addColumn<QString>("fonts");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("embedded"); // a line of pdffonts: the face and its type
        // The first column names the set of fonts installed for the run; the last is a pattern for
        // a line of pdffonts. CID Type 0C is pdffonts' type for a CID font with CFF outlines.
        QTest::newRow("Chinese, Japanese and Korean in Noto Sans CJK")
            << "cjk-and-emoji"
            << "Helvetica" << QString::fromUtf8("中文 日本語 한국어") << 0
            << "NotoSansCJK.* CID Type 0C";
        QTest::newRow("Chinese in Noto Serif CJK")
            << "cjk-and-emoji"
            << "Times-Roman" << QString::fromUtf8("中文字") << 0 << "NotoSerifCJK.* CID Type 0C";
        QTest::newRow("an emoji, with an emoji font of outlines beside colour bitmaps")
            << "cjk-and-emoji"
            << "Helvetica" << QString::fromUtf8("🦉") << 0 << "Symbola .*CID TrueType";
        // With only colour bitmaps for the emoji, no font can show it, and the run fails with exit
        // code 5.
        QTest::newRow("an emoji, with an emoji font of colour bitmaps alone")
            << "colour-emoji"
            << "Helvetica" << QString::fromUtf8("🦉") << 5 << "";
    }
    void fontsInstalledOnPurpose() {
        QFETCH(QString, fonts);
        QFETCH(QString, font);
        QFETCH(QString, text);
        QFETCH(int, exitCode);
        QFETCH(QString, embedded);
        const QString out = path("installed fonts.pdf");
        QFile::remove(out);
        Result r = runCpdfWithFonts(fonts, {"-add-text", text, "-font", font, "-font-size", "72",
                                            "-color", "1 0 0", blank, "-o", out});
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        if (exitCode != 0) {
            // The failure names the emoji by its code point.
            QVERIFY2(r.err.contains("U+1F989"), r.err.constData());
            QVERIFY(!QFile::exists(out));
            return;
        }
        Result check = runProgram("qpdf", {"--check", out});
        QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());
        // pdffonts lists each font the output embeds, with its type.
        const QString listed = QString::fromUtf8(runProgram("pdffonts", {out}).out);
        QVERIFY2(listed.contains(QRegularExpression(embedded)), qPrintable(listed));
        QVERIFY2(pageTexts(out).value(0).contains(text), qPrintable(pageTexts(out).value(0)));
        // Drawn, not only written: the stamp's red ink is on the page.
        std::optional<QRectF> ink = inkBox(renderPage(out, 1, dir.path()), isStampRed);
        // The red ink must cover more than 30 pixels each way, so a glyph was really drawn.
        QVERIFY(ink && ink->width() > 30 && ink->height() > 30);
    }

    // A request to terminate at any moment of a run: no temporary file stays, and the output
    // is either the older file, untouched, or the whole new one.
    void terminationLeavesNoHalfOutput_data() {
        QTest::addColumn<int>("delayMs");
        // Delays from at once to 600 ms reach the run at different stages of its work.
        for (int delay : {0, 30, 80, 150, 300, 600}) {
            QTest::newRow(qPrintable(QString("after %1 ms").arg(delay))) << delay;
        }
    }
    void terminationLeavesNoHalfOutput() {
        QFETCH(int, delayMs);
        const QString in = path("many pages.pdf"), out = path("terminated.pdf");
        // 3000 pages are built once and reused by later rows, so the run is still busy when it is
        // asked to stop.
        if (!QFile::exists(in)) {
            FixturePage page;
            page.content = "0 0 1 rg 10 10 40 40 re f";
            writeFixture(in, QList<FixturePage>(3000, page));
        }
        const QByteArray older = writeFile(out, "an older result\n");
        QProcess process;
        // -rewrite makes a full copy of all 3000 pages.
        process.start(cpdfPath(), {"-add-text", "%Page", "-rewrite", in, "-o", out});
        QVERIFY(process.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(delayMs));
        // terminate sends SIGTERM on Unix, a request the process may handle before it ends.
        process.terminate();
        QVERIFY(process.waitForFinished(60000));
        QVERIFY(leftovers(dir.path()).isEmpty());
        // A changed output must be the whole new file with all 3000 pages; otherwise it must be
        // the older result.
        if (readFile(out) != older) {
            QCOMPARE(pageCount(out), 3000);
        }
        // A process ended by the signal must not have printed anything on standard output.
        if (process.exitStatus() == QProcess::CrashExit) {
            QCOMPARE(process.readAllStandardOutput(), QByteArray());
        }
    }

    // The page tree's inherited attributes survive its repair: the page stays turned and sized.
    void repairedTreeKeepsInheritedAttributes() {
        const QString in = path("inherited.pdf"), out = path("inherited out.pdf");
        // Page 3 sits under node 5, which inherits /Rotate 90 and a 300 by 400 box from the root.
        // The root's null second kid forces the repair.
        writeRawPdf(in, {"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [5 0 R null] /Count 2 /Rotate 90 "
                         "/MediaBox [0 0 300 400] >>",
                         "<< /Type /Page /Parent 5 0 R /Contents 4 0 R >>",
                         rawStream("", "0 0 1 rg 10 10 40 40 re f"),
                         "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>"});
        Result r = runCpdf(stampArgs("Stamp", in, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QImage image = renderPage(out, 1, dir.path());
        // Turned 90 degrees, the 300 by 400 box renders 400 wide and 300 high, so both inherited
        // values survived.
        QCOMPARE(image.size(), QSize(400, 300));
    }

    // A pipe or a device is never read (it would block or never end) and never replaced.
    void filesThatAreNotRegularFiles_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        // pipe is a named pipe made in the test function; reading it would wait for a writer.
        QTest::newRow("input is a pipe") << "pipe"
                                         << "out.pdf" << 3;
        QTest::newRow("input is a device") << "/dev/zero"
                                           << "out.pdf" << 3;
        QTest::newRow("output is a pipe") << "blank.pdf"
                                          << "pipe" << 4;
        // null link is a symbolic link to /dev/null. The run must refuse it and leave the link as
        // it was.
        QTest::newRow("output links to a device") << "blank.pdf"
                                                  << "null link" << 4;
    }
    void filesThatAreNotRegularFiles() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        const QString pipe = path("pipe");
        QFile::remove(pipe);
        // A fresh pipe for each row, readable and writable by the owner only.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QFile::remove(path("null link"));
        QVERIFY(QFile::link("/dev/null", path("null link")));
        // Absolute inputs such as /dev/zero are used as given; other names are joined to the
        // temporary folder.
        const QString in = input.startsWith('/') ? input : path(input);
        // 20000 bounds the wait, so a run that blocked on the pipe ends the row instead of hanging
        // it.
        Result r = runCpdf(stampArgs("x", in, path(output)), 20000);
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        QVERIFY2(r.err.contains("not a regular file"), r.err.constData());
        // The pipe must still exist as a pipe, not be replaced by a regular file.
        QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
        QCOMPARE(QFileInfo(path("null link")).symLinkTarget(), QString("/dev/null"));
        QVERIFY(leftovers(dir.path()).isEmpty());
    }

    // Compressed content is inflated to count its saves and restores; content that does not
    // inflate gets the plain wrapping, one save before and one restore after.
    void compressedContentIsCounted_data() {
        QTest::addColumn<QByteArray>("stream"); // the compressed content with its zlib header
        QTest::addColumn<int>("closings");      // restores the stamp starts with
        // qCompress puts a four-byte length first. Dropping it leaves zlib data that starts with
        // its two-byte header.
        const auto compressed = [](const QByteArray& content) { return qCompress(content).mid(4); };
        // Balanced content needs only the one restore of the wrapping itself.
        QTest::newRow("balanced") << compressed("q 1 0 0 1 50 50 cm 0 0 1 rg 0 0 9 9 re f Q") << 1;
        // Two saves left open need two more restores: 2 + 1 = 3.
        QTest::newRow("two saves left open") << compressed("q q 0 0 1 rg 0 0 9 9 re f") << 3;
        // The two restores before any save cannot be undone. Only the final save stays open: 1 + 1
        // = 2.
        QTest::newRow("restores first") << compressed("Q Q q") << 2;
        // q and Q inside strings, the escaped parenthesis, the array, the comment and the hex
        // string do not count. The first and the last save stay open: 2 + 1 = 3.
        QTest::newRow("in strings, comments and arrays")
            << compressed("q BT /F1 9 Tf [(q\\) q) -5 (Q)] TJ ET % q q\n<71> Tj q") << 3;
        QByteArray badHeader = compressed("q q");
        // With the first header byte changed from 0x78, the zlib header is invalid, nothing is
        // counted, and the plain single restore is written.
        badHeader[0] = 0x79;
        QTest::newRow("wrong header") << badHeader << 1;
        // A zlib header followed by text that does not inflate.
        QTest::newRow("not compressed data") << QByteArray("\x78\x9c q q q q q garbage") << 1;
        // The end is missing: what came before counts, as the reader decodes it.
        QByteArray numbers = "q q";
        for (int i = 0; i < 2000; ++i) {
            // i * 7919 % 10007 gives numbers that vary, for example 5831 for i = 2, so the data
            // stays large after compression and half of it still inflates to the opening q q.
            numbers += " " + QByteArray::number(i * 7919 % 10007);
        }
        const QByteArray longer = compressed(numbers);
        // Half the compressed data still holds the two saves at the start: 2 + 1 = 3.
        QTest::newRow("cut short") << longer.left(longer.size() / 2) << 3;
    }
    void compressedContentIsCounted() {
        QFETCH(QByteArray, stream);
        QFETCH(int, closings);
        const QString in = path("compressed.pdf"), out = path("compressed out.pdf");
        writeRawPdf(in, {"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                         rawStream("/Filter /FlateDecode", stream)});
        Result r = runCpdf(stampArgs("Stamp", in, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        Result qdf = runProgram("qpdf", {"--qdf", "--object-streams=disable", out, "-"});
        // The restores stand right before the stamp's marked content, which starts /Artifact <<,
        // each on its own line.
        const QByteArray expected = "\n" + QByteArray("Q\n").repeated(closings) + "/Artifact <<";
        // The second check makes the count exact: one more Q in front would still contain the
        // expected text.
        QVERIFY2(qdf.out.contains(expected) && !qdf.out.contains("Q\n" + expected),
                 qdf.out.constData());
    }

    // Decoding content to count its saves is bounded: a small file of compressed filler
    // neither keeps the tool busy nor takes its memory, and is stamped with the plain wrapping.
    void hugeContentIsNotDecodedWhole_data() {
        QTest::addColumn<QList<QByteArray>>("objects");
        QTest::addColumn<int>("pages");
        const QByteArray content = rawStream("", "0 0 1 rg 10 10 40 40 re f");
        // 64 MB of blanks, compressed twice: about a kilobyte, on each of 400 pages.
        const QByteArray once = qCompress(QByteArray(64 << 20, ' '), 9).mid(4);
        // 64 << 20 is 64 MB of blanks. The first compression is itself so repetitive that
        // compressing it again shrinks it further.
        const QByteArray twice = qCompress(once, 9).mid(4);
        // The second entry is filled in once all kids are known, and object 3 is a blue square
        // that every page draws.
        QList<QByteArray> filler{"<< /Type /Catalog /Pages 2 0 R >>", "", content};
        QByteArray kids;
        const int pages = 400;
        for (int i = 0; i < pages; ++i) {
            // Each page takes the next number after the list so far, and its filler stream the one
            // after: page 4 with stream 5, then page 6 with stream 7.
            const int pageNumber = static_cast<int>(filler.size()) + 1;
            filler << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [" +
                          QByteArray::number(pageNumber + 1) + " 0 R 3 0 R] >>"
                   << rawStream("/Filter [/FlateDecode /FlateDecode]", twice);
            kids += QByteArray::number(pageNumber) + " 0 R ";
        }
        // The tree is written last, once all 400 kids are known.
        filler[1] =
            "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
        QTest::newRow("filler compressed twice on 400 pages") << filler << pages;
        // A predictor row of a gigabyte, in a file of a few hundred bytes.
        QTest::newRow("a predictor row of a gigabyte")
            << QList<QByteArray>{"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                                 "/Contents [4 0 R 5 0 R] >>",
                                 content,
                                 rawStream("/Filter /FlateDecode /DecodeParms << /Predictor 12 "
                                           "/Columns 1000000000 /Colors 1 /BitsPerComponent 8 >>",
                                           qCompress(QByteArray(100, '\0')).mid(4))}
            << 1;
    }
    void hugeContentIsNotDecodedWhole() {
        QFETCH(QList<QByteArray>, objects);
        QFETCH(int, pages);
        const QString in = path("filler.pdf"), out = path("filler out.pdf");
        writeRawPdf(in, objects);
        // Memory limited to well below what decoding the whole of it would take (not under
        // AddressSanitizer, which reserves far more address space).
#ifdef VELATRIX_SANITIZED
        const QString limit = "";
#else
        // ulimit -v caps the address space at 800000 kilobytes, about 780 MB, before the shell
        // execs the tool.
        const QString limit = "ulimit -v 800000; ";
#endif
        // exec replaces the shell with the tool, $0, and passes it the remaining arguments as $@,
        // so the tool runs under the limit.
        Result r = runProgram("sh",
                              {"-c", limit + "exec \"$0\" \"$@\"", cpdfPath(), "-add-text", "Stamp",
                               "-top", "50", in, "-o", out},
                              60000);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The pages get no warning; they are stamped with the plain wrapping.
        QVERIFY2(!r.err.contains("warning:"), r.err.constData());
        QCOMPARE(pageCount(out), pages);
        // Only the last page: reading them all would decode all of the filler.
        Result text = runProgram(
            "pdftotext", {"-f", QString::number(pages), "-l", QString::number(pages), out, "-"});
        QVERIFY2(text.out.contains("Stamp"), text.out.constData());
    }

    // An /Encrypt dictionary without /Length: the copy must still decode.
    void encryptionWithoutKeyLength() {
        const QString encrypted = path("rc4.pdf"), in = path("rc4 no length.pdf"),
                      out = path("rc4 no length out.pdf");
        Result enc = runProgram("qpdf", {"--allow-weak-crypto", "--encrypt", "", "owner", "128",
                                         "--use-aes=n", "--", blank, encrypted});
        QCOMPARE(enc.exitCode, 0);
        QByteArray bytes = readFile(encrypted);
        QVERIFY(bytes.contains("/Length 128"));
        // Blanking /Length 128 at the same length keeps every offset right while /Length
        // disappears.
        bytes.replace("/Length 128", "           ");
        writeFile(in, bytes);
        // qpdf still reads the altered input, so a later failure comes from the stamping run.
        QCOMPARE(runProgram("qpdf", {"--check", in}).exitCode, 0);
        Result r = runCpdf(stampArgs("Stamped", in, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        Result check = runProgram("qpdf", {"--check", out});
        QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());
        const QString text = pageTexts(out).value(0);
        // Both the stamp and the original text read back, so the copy decrypted the page content.
        QVERIFY2(text.contains("Stamped") && text.contains("Body text"), qPrintable(text));
    }

    // The source here may be read by everyone: the older result's own permissions stay.
    void replacedOutputKeepsItsPermissions_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("private") << 0600;
        QTest::newRow("group writable") << 0664;
        QTest::newRow("read-only for others") << 0640;
    }
    void replacedOutputKeepsItsPermissions() {
        QFETCH(int, mode);
        const QString out = path("kept mode.pdf");
        writeFile(out, "older result\n");
        // The older result's mode is set directly; after the run the same bits must remain.
        QCOMPARE(::chmod(QFile::encodeName(out).constData(), mode), 0);
        QCOMPARE(runCpdf(stampArgs("x", blank, out)).exitCode, 0);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(out).constData(), &st), 0);
        // Only the permission bits are compared, masked with 0777.
        QCOMPARE(int(st.st_mode & 0777), mode);
        QCOMPARE(pageCount(out), 1);
    }

    // A result is no more readable than its source: a private source gives a private result,
    // whatever the umask would allow, and a replaced result loses what the source does not give.
    void resultIsNoMoreReadableThanItsSource_data() {
        QTest::addColumn<int>("sourceMode");
        QTest::addColumn<int>("olderResultMode"); // 0: no result before
        QTest::addColumn<int>("resultMode");
        // Under umask 022 a new file could be 0644; the result follows the private source instead.
        QTest::newRow("private source") << 0600 << 0 << 0600;
        QTest::newRow("group may read") << 0640 << 0 << 0640;
        QTest::newRow("everyone may read") << 0644 << 0 << 0644;
        // A read-only private source still gives a result its owner may write.
        QTest::newRow("read-only private source") << 0400 << 0 << 0600;
        // Only read permission the source lacks is taken away: 0664 without group read (0040) and
        // others' read (0004) is 0620, with group write kept.
        QTest::newRow("private source, open older result") << 0600 << 0664 << 0620;
    }
    void resultIsNoMoreReadableThanItsSource() {
        QFETCH(int, sourceMode);
        QFETCH(int, olderResultMode);
        QFETCH(int, resultMode);
        // A fixed umask of 022 makes the rows independent of the caller's umask. The old one is
        // put back after the run.
        const mode_t previous = ::umask(022);
        const QString source = path("private source.pdf");
        QFile::remove(source);
        QVERIFY(QFile::copy(blank, source));
        QCOMPARE(::chmod(QFile::encodeName(source).constData(), sourceMode), 0);
        const QString out = path("private result.pdf");
        QFile::remove(out);
        if (olderResultMode != 0) {
            writeFile(out, "older result\n");
            QCOMPARE(::chmod(QFile::encodeName(out).constData(), olderResultMode), 0);
        }
        const Result r = runCpdf(stampArgs("x", source, out));
        ::umask(previous);
        QCOMPARE(r.exitCode, 0);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(out).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), resultMode);
    }

    // Output names up to the longest a file name may be.
    void longOutputNames_data() {
        QTest::addColumn<int>("length"); // bytes
        // A temporary name of the form .NAME.cpdf-XXXXXX is 13 bytes longer than the name. 242 +
        // 13 = 255 fits the usual 255 byte limit, but 243 + 13 = 256 does not, and 255 leaves no
        // room at all.
        QTest::newRow("242") << 242;
        QTest::newRow("243") << 243;
        QTest::newRow("255") << 255;
    }
    void longOutputNames() {
        QFETCH(int, length);
        // length - 4 letters plus .pdf makes the name exactly length bytes, all ASCII.
        const QString name = QString(length - 4, QChar('n')) + ".pdf";
        const QString out = path(name);
        Result r = runCpdf(stampArgs("x", blank, out));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(pageCount(out), 1);
        QVERIFY(leftovers(dir.path()).isEmpty());
        QFile::remove(out);
    }

    // A file name in another encoding than UTF-8 shows with stand-ins for what cannot be read.
    void fileNameNotInUtf8() {
        const QByteArray folder = QFile::encodeName(path("latin1"));
        QDir().mkpath(path("latin1"));
        // Byte 0xE9 alone is not valid UTF-8, so this name does not decode as UTF-8.
        const QByteArray in = folder + "/caf\xe9.pdf";
        QVERIFY(QFile::copy(blank, path("latin1/plain.pdf")));
        // The copy gets a plain name first. rename then takes the raw bytes of the final name,
        // which a QString could not spell.
        QCOMPARE(::rename((folder + "/plain.pdf").constData(), in.constData()), 0);
        const QString out = path("latin1 out.pdf");
        // The name's bytes reach the tool as they are, through the shell.
        Result r = runProgram(
            "sh", {"-c",
                   "exec \"$0\" -add-text \"[%filename]\" -top 50 \"$1\"$(printf '\\351').pdf "
                   "-o \"$2\"",
                   cpdfPath(), QFile::decodeName(folder) + "/caf", out});
        ::unlink(in.constData()); // Qt cannot remove a name it cannot decode
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // %filename stamps the name with a question mark for the byte that is not UTF-8.
        QVERIFY2(pageTexts(out).value(0).contains("[caf?.pdf]"),
                 qPrintable(pageTexts(out).value(0)));
    }

    void textLargerThanThePageIsNamed() {
        const QString out = path("too large.pdf");
        // Eight W's at 400 points fit none of the three pages. The run still succeeds, warns, and
        // keeps all pages.
        Result r = runCpdf(
            {"-add-text", "WWWWWWWW", "-top", "50", "-font-size", "400", threePages, "-o", out});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("larger than every page"), r.err.constData());
        QCOMPARE(pageCount(out), 3);
    }

    // The stamp's own streams are compressed, and a page's /UserUnit is honoured: sizes and
    // distances are real points.
    void stampStreamsAreCompressedAndMeasuredInPoints() {
        const QString in = path("user unit.pdf"), out = path("user unit out.pdf");
        // 306 by 396 user units at /UserUnit 2 make a 612 by 792 point page.
        writeRawPdf(in, {"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 306 396] /UserUnit 2 "
                         "/Contents 4 0 R >>",
                         rawStream("", "0 0 1 rg 10 10 40 40 re f")});
        Result r =
            runCpdf({"-add-text", "Stamp", "-topleft", "50", "-font-size", "20", in, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // An uncompressed stamp would show its Tj operator as plain bytes in the file.
        QVERIFY2(!readFile(out).contains(" Tj"), "the stamp's stream is not compressed");
        // In the text matrix, 0.5 turns points into user units, 25 is 50 points from the left, and
        // 371 is (792 - 50) / 2.
        Result qdf = runProgram("qpdf", {"--qdf", "--object-streams=disable", out, "-"});
        // Half a user unit for every point: 50 points in from the top left of a 792 point page.
        QVERIFY2(qdf.out.contains("0.5 0 0 0.5 25 371 Tm"), qdf.out.constData());
    }
};

// Builds main on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTool)
#include "tst_tool.moc"
