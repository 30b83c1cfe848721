/*
 * Tests the sample-file feature. On first start the PDFs found in a program folder's Samples
 * subfolder are recorded in the settings store as one scrambled list joined by '|'. Later, the
 * recorded samples that still exist and are not yet listed are loaded into a file list, and the
 * user is asked whether to open their folder. ProgramFolder builds a throwaway program folder with
 * placeholder PDFs, and recordedList reads the stored list back in plain text. init clears the
 * settings before each test, and ScriptedDialogs supplies answers without showing windows.
 */
#include "FileListEntries.h"
#include "ScriptedDialogs.h"
#include "core/settings/SettingsStore.h"
#include "gui/actions/SampleFiles.h"
#include "gui/filelist/FileList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The exact question the load shows; each test compares shown messages against it, so a change of
// wording there must be made here too.
const QString kQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// A program folder, optionally with a Samples folder holding the given files.
class ProgramFolder {
public:
    // An empty list leaves out the Samples folder entirely, which the no-samples rows rely on.
    explicit ProgramFolder(const QStringList& samples, const QString& name = "program") {
        m_folder = m_dir.filePath(name);
        QDir().mkpath(m_folder);
        if (samples.isEmpty())
            return;
        QDir().mkpath(samplesFolder());
        for (const QString& sample : samples) {
            // Each sample gets a short PDF header, so it is a non-empty file.
            QFile file(sample_(sample));
            if (file.open(QIODevice::WriteOnly))
                file.write("%PDF-1.4\n");
        }
    }
    QString path() const { return m_folder; }
    QString samplesFolder() const { return m_folder + "/Samples"; }
    QString sample_(const QString& name) const { return samplesFolder() + "/" + name; }

private:
    // Owns the whole temporary tree; when the object goes, the program folder and its samples go
    // with it.
    QTemporaryDir m_dir;
    QString m_folder;
};

// The setting holds one Latin-1 character per scrambled byte, so toLatin1 recovers the bytes. The
// unscrambled bytes are read as UTF-8, which keeps non-ASCII paths whole.
QString recordedList() {
    return QString::fromUtf8(
        unscrambleText(readSetting("Snapshot", QString()).toLatin1(), kSampleKey));
}

} // namespace

class TestSampleFiles : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so each one starts as a first start with
    // nothing recorded.
    void init() { QFile::remove(settingsLocation()); }

    // Every 8-bit code survives the round trip at every key position, and the length holds.
    void scrambleRoundTripsEveryCode() {
        // Code 0 is left out: the text covers codes 1 to 255, and the check below expects no NUL
        // in the scrambled bytes. Each run adds 256 bytes, so the text is 2048 bytes long.
        QByteArray text;
        for (int shift = 0; shift < 8; ++shift) {
            for (int code = 1; code <= 255; ++code)
                text.append(char(code));
            text.append(char(1 + shift)); // move the codes to the next key position
        }
        const QByteArray scrambled = scrambleText(text, kSampleKey);
        QCOMPARE(scrambled.size(), text.size());
        QVERIFY(scrambled != text);
        QVERIFY(!scrambled.contains('\0'));
        QCOMPARE(unscrambleText(scrambled, kSampleKey), text);
        // Empty input gives empty output.
        QCOMPARE(scrambleText(QByteArray(), kSampleKey), QByteArray());
        // The settings store keeps every code as it is stored: one character per code.
        writeSetting("Snapshot", QString::fromLatin1(scrambled));
        QCOMPARE(readSetting("Snapshot").toLatin1(), scrambled);
    }

    // Values stored by earlier versions must still read: the arithmetic is fixed.
    void scrambleKnownValues_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("scrambled");
        // 'C' 67 + 'm' 109 = 176; ':' 58 + 'a' 97 = 155; '\' 92 + 'r' 114 = 206.
        QTest::newRow("no wrap") << QByteArray("C:\\") << QByteArray("\xB0\x9B\xCE");
        // 200 + 109 = 309 - 255 = 54; 255 + 97 = 352 - 255 = 97.
        QTest::newRow("wrap") << QByteArray("\xC8\xFF") << QByteArray("\x36\x61");
        // The key repeats after eight characters: 'a' 97 + 'm' 109 again at the ninth.
        QTest::newRow("key repeats")
            << QByteArray("aaaaaaaaa") << QByteArray("\xCE\xC2\xD3\xCA\xC8\xD0\xCD\xC5\xCE");
    }
    // Each row is checked in both directions, so a change to either the scrambling or the
    // unscrambling arithmetic fails here.
    void scrambleKnownValues() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, scrambled);
        QCOMPARE(scrambleText(text, kSampleKey), scrambled);
        QCOMPARE(unscrambleText(scrambled, kSampleKey), text);
    }

    void firstStartRecordsSamples() {
        // The files are made in the order one, two, three, but the expected list reads one, three,
        // two: names sorted alphabetically and joined by '|'.
        ProgramFolder program({"one.pdf", "two.pdf", "three.pdf"});
        recordSampleFilesOnFirstStart(program.path());
        QCOMPARE(recordedList(),
                 QStringList({program.sample_("one.pdf"), program.sample_("three.pdf"),
                              program.sample_("two.pdf")})
                     .join('|'));
        // For these ASCII paths the stored string is exactly as long as the plain list, one
        // scrambled character per byte.
        QCOMPARE(readSetting("Snapshot").size(), recordedList().size()); // stored scrambled
        QVERIFY(!readSetting("Snapshot").contains("one.pdf"));
        // A recorded list is never refreshed.
        ProgramFolder other({"four.pdf"});
        recordSampleFilesOnFirstStart(other.path());
        QVERIFY(recordedList().contains("one.pdf"));
    }

    void firstStartWithoutSamplesRecordsNothing_data() {
        QTest::addColumn<bool>("emptyFolder");
        QTest::newRow("no Samples folder") << false;
        QTest::newRow("empty Samples folder") << true;
    }
    // Both rows expect an empty value even though "absent" is passed as the default.
    void firstStartWithoutSamplesRecordsNothing() {
        QFETCH(bool, emptyFolder);
        ProgramFolder program({});
        if (emptyFolder)
            QDir().mkpath(program.samplesFolder());
        recordSampleFilesOnFirstStart(program.path());
        QCOMPARE(readSetting("Snapshot", "absent"), QString());

        // Even with nothing to load, the question is still shown once.
        ScriptedDialogs dialogs;
        FileList list;
        loadSampleFilesInto(list, program.path());
        QCOMPARE(list.Count(), 0);
        QCOMPARE(dialogs.messageTexts(), QStringList{kQuestion});
        // The next start tries again and finds the samples installed meanwhile.
        QDir().mkpath(program.samplesFolder());
        QFile file(program.sample_("late.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Since the first call recorded nothing, this call records again. With a single sample the
        // list holds one path and no '|'.
        recordSampleFilesOnFirstStart(program.path());
        QCOMPARE(recordedList(), program.sample_("late.pdf"));
    }

    // Paths in any script survive the scrambled store.
    void programFolderInAnyScript() {
        // Both the folder name and the file names need multi-byte UTF-8, so they test the UTF-8
        // step in the scrambled store.
        ProgramFolder program({"α.pdf", "文件.pdf"}, QStringLiteral("Πρόγραμμα 程序"));
        recordSampleFiles(program.path());
        ScriptedDialogs dialogs;
        FileList list;
        loadSampleFilesInto(list, program.path());
        QCOMPARE(entries(list),
                 QStringList({program.sample_("α.pdf"), program.sample_("文件.pdf")}));
    }

    void loadAddsExistingUnlistedSamples() {
        ProgramFolder program({"a.pdf", "b.pdf", "c.pdf"});
        recordSampleFiles(program.path());
        // After the removal, the load must add a.pdf and c.pdf but not b.pdf.
        QVERIFY(QFile::remove(program.sample_("b.pdf"))); // deleted after the first start
        ScriptedDialogs dialogs;
        FileList list;
        list.Add(program.sample_("c.PDF")); // listed in other letter case: not the same file
        loadSampleFilesInto(list, program.path());
        // Expected: the entry already listed stays first, then the two existing samples in name
        // order. The question is asked on each press, even the one that adds nothing.
        loadSampleFilesInto(list, program.path()); // the second press adds nothing more
        QCOMPARE(entries(list), QStringList({program.sample_("c.PDF"), program.sample_("a.pdf"),
                                             program.sample_("c.pdf")}));
        QCOMPARE(dialogs.messageTexts(), QStringList({kQuestion, kQuestion}));
        const auto question = dialogs.shownOfKind("message").first();
        QCOMPARE(question.buttons, ui::MessageButtons::YesNo);
        QCOMPARE(question.icon, ui::MessageIcon::None);
        QCOMPARE(question.title, QString());
    }

    void answerOpensFolderOnlyOnYes_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void answerOpensFolderOnlyOnYes() {
        QFETCH(bool, yes);
        ProgramFolder program({"a.pdf"});
        recordSampleFiles(program.path());
        ScriptedDialogs dialogs;
        // Whatever the answer, the sample is added (checked below). Only the answer decides
        // whether a folder is opened.
        dialogs.nextMessageAnswer(yes ? ui::MessageAnswer::Yes : ui::MessageAnswer::No);
        FileList list;
        loadSampleFilesInto(list, program.path());
        QCOMPARE(entries(list), QStringList{program.sample_("a.pdf")});
        const auto opened = dialogs.shownOfKind("openFolder");
        QCOMPARE(opened.size(), yes ? 1 : 0);
        if (yes)
            QCOMPARE(opened[0].text, program.samplesFolder() + "/");
    }

    // The samples the build installs beside the program: three valid PDFs of different page
    // sizes, one of them turned.
    void installedSamplesAreValidPdfs() {
        // Reads the files installed beside the test binary, not temporary ones. Running qpdf and
        // pdfinfo needs both tools on the path.
        const QDir samples(QCoreApplication::applicationDirPath() + "/Samples");
        const QStringList names = samples.entryList({"*.pdf"}, QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 3);
        QSet<QString> sizes;
        int turned = 0;
        for (const QString& name : names) {
            QProcess check;
            check.start("qpdf", {"--check", samples.filePath(name)});
            QVERIFY(check.waitForFinished());
            // A non-zero exit from qpdf fails the test, with the file name and qpdf's error output
            // in the message.
            QVERIFY2(check.exitCode() == 0, qPrintable(name + check.readAllStandardError()));
            QProcess info;
            info.start("pdfinfo", {samples.filePath(name)});
            QVERIFY(info.waitForFinished());
            const QString text = QString::fromUtf8(info.readAllStandardOutput());
            for (const QString& line : text.split('\n')) {
                if (line.startsWith("Page size:"))
                    sizes.insert(line.simplified());
                // Any rotation other than 0 counts as turned; exactly one of the three files must
                // be turned.
                if (line.startsWith("Page rot:") && !line.endsWith(" 0"))
                    ++turned;
            }
        }
        QCOMPARE(sizes.size(), 3);
        QCOMPARE(turned, 1);
    }
};

QTEST_MAIN(TestSampleFiles)
#include "tst_samplefiles.moc"
