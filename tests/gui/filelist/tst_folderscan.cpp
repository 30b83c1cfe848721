#include "FileListEntries.h"
#include "FolderFixture.h"
#include "ScriptedDialogs.h"
#include "TestPointer.h"
#include "core/files/FileAttributes.h"
#include "core/settings/SettingsStore.h"
#include "gui/filelist/AddFolder.h"
#include "gui/filelist/FileList.h"

#include <QApplication>
#include <QHash>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using ui::PointerState;

namespace {

// Removes the observer however a test ends.
struct ObserverScope {
    explicit ObserverScope(AddFolder::YieldObserver observer) {
        AddFolder::setYieldObserver(std::move(observer));
    }
    ~ObserverScope() { AddFolder::setYieldObserver(nullptr); }
};

const QString kPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");

// "Add All PDF In Folder" as the user runs it: `extension` typed at the prompt and `folder`
// chosen in the folder picker, both through the dialog seam.
void addAllThroughPicker(ScriptedDialogs& dialogs, FileList& list, const QString& folder,
                         const QString& extension = QStringLiteral("pdf")) {
    dialogs.nextInput(extension);
    dialogs.nextFolder(folder);
    TestPointer pointer;
    AddFolder::addAllInFolder(list, pointer);
}

} // namespace

class TestFolderScan : public QObject {
    Q_OBJECT
private slots:
    void init() { QFile::remove(settingsLocation()); }

    // The whole button: prompt, stored answers, picker, hourglass, and the exact entries.
    void addAllInFolderAddsTreeInLevelOrder_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("pdf") << "pdf" << FolderFixture::pdfOrder();
        QTest::newRow("PDF matches any letter case") << "PDF" << FolderFixture::pdfOrder();
        QTest::newRow("* adds every file, also without a dot") << "*" << FolderFixture::allOrder();
        QTest::newRow(".pdf is used as typed") << ".pdf" << QStringList{"double..pdf"};
        QTest::newRow("no match adds nothing") << "docx" << QStringList{};
    }
    void addAllInFolderAddsTreeInLevelOrder() {
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        FolderFixture tree;
        QVERIFY(tree.isValid());
        FileList list;
        list.Add(QStringLiteral("already listed"));
        TestPointer pointer;
        ScriptedDialogs dialogs;
        dialogs.nextInput(answer);
        dialogs.nextFolder(tree.root());

        QList<PointerState> pointerDuringWalk;
        ObserverScope scope(
            [&](int, const QString&) { pointerDuringWalk.append(pointer.pointer()); });
        AddFolder::addAllInFolder(list, pointer);

        QCOMPARE(entries(list), QStringList{"already listed"} + tree.paths(expected));
        QVERIFY(dialogs.messageTexts().isEmpty());
        const auto inputs = dialogs.shownOfKind("input");
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs[0].text, kPrompt);
        QCOMPARE(inputs[0].title, QString());
        QCOMPARE(inputs[0].extra, QStringLiteral("pdf"));
        const auto pickers = dialogs.shownOfKind("folder");
        QCOMPARE(pickers.size(), 1);
        QCOMPARE(pickers[0].title, QStringLiteral("Please select folder:"));
        QCOMPARE(pickers[0].extra, QString());
        QCOMPARE(readSetting("Extension"), answer);
        QCOMPARE(readSetting("LastFolder"), tree.root());
        QVERIFY(!pointerDuringWalk.isEmpty());
        QVERIFY(std::all_of(pointerDuringWalk.cbegin(), pointerDuringWalk.cend(),
                            [](PointerState s) { return s == PointerState::Hourglass; }));
        QCOMPARE(pointer.pointer(), PointerState::Default);
    }

    // The stored answers are offered the next time.
    void storedExtensionAndFolderAreOfferedAgain() {
        FolderFixture tree;
        writeSetting("Extension", "txt");
        writeSetting("LastFolder", tree.path("alpha"));
        FileList list;
        TestPointer pointer;
        ScriptedDialogs dialogs;
        dialogs.nextInput(QStringLiteral("txt"));
        dialogs.nextFolder(tree.path("alpha"));
        AddFolder::addAllInFolder(list, pointer);
        QCOMPARE(dialogs.shownOfKind("input").value(0).extra, QStringLiteral("txt"));
        QCOMPARE(dialogs.shownOfKind("folder").value(0).extra, tree.path("alpha"));
        QCOMPARE(entries(list), tree.paths({"alpha/y.txt"}));
    }

    void cancelEndsQuietly_data() {
        QTest::addColumn<bool>("cancelAtPrompt");
        QTest::addColumn<QString>("storedExtension");
        QTest::newRow("cancel at the prompt") << true << "pdf";
        QTest::newRow("cancel at the picker keeps the answer") << false << "txt";
    }
    void cancelEndsQuietly() {
        QFETCH(bool, cancelAtPrompt);
        QFETCH(QString, storedExtension);
        writeSetting("Extension", "pdf");
        writeSetting("LastFolder", "/earlier");
        FileList list;
        TestPointer pointer;
        ScriptedDialogs dialogs;
        dialogs.nextInput(cancelAtPrompt ? std::nullopt : std::optional<QString>("txt"));
        dialogs.nextFolder(QString());
        AddFolder::addAllInFolder(list, pointer);
        QCOMPARE(list.Count(), 0);
        QCOMPARE(dialogs.shownOfKind("folder").size(), cancelAtPrompt ? 0 : 1);
        QVERIFY(dialogs.messageTexts().isEmpty());
        QCOMPARE(readSetting("Extension"), storedExtension);
        QCOMPARE(readSetting("LastFolder"), QStringLiteral("/earlier"));
        QVERIFY(pointer.history.isEmpty());
    }

    // A scan started while other work shows the hourglass leaves the hourglass up.
    void scanInsideOtherWorkKeepsHourglass() {
        FolderFixture tree;
        FileList list;
        TestPointer pointer;
        pointer.setPointer(PointerState::Hourglass);
        ScriptedDialogs dialogs;
        dialogs.nextInput(QStringLiteral("pdf"));
        dialogs.nextFolder(tree.path("alpha"));
        AddFolder::addAllInFolder(list, pointer);
        QCOMPARE(list.Count(), 3);
        QCOMPARE(pointer.pointer(), PointerState::Hourglass);
    }

    // Sub-folders that vanish or change while the walk runs: the ones that can no longer be
    // listed leave the scan silently with their trees; everything else is still added. A
    // folder replaced by a link is not followed.
    void folderChangedDuringWalk_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("missing");
        const QStringList betaTree = {"beta/B1.pdf", "beta/gamma/g.PDF"};
        QTest::newRow("deleted") << "delete" << betaTree;
        QTest::newRow("replaced by a file") << "file" << betaTree;
        QTest::newRow("replaced by a link to a folder") << "link" << betaTree;
        QTest::newRow("unchanged") << "none" << QStringList{};
    }
    void folderChangedDuringWalk() {
        ScriptedDialogs dialogs;
        QFETCH(QString, change);
        QFETCH(QStringList, missing);
        FolderFixture tree;
        tree.write("elsewhere/outside.pdf");
        const QString beta = tree.path("beta");
        ObserverScope scope([&](int step, const QString& folder) {
            if (step != 114 || folder != beta + QLatin1Char('/'))
                return;
            if (change == QLatin1String("none"))
                return;
            QVERIFY(QDir(beta).removeRecursively());
            if (change == QLatin1String("file"))
                tree.write("beta");
            else if (change == QLatin1String("link"))
                tree.link("elsewhere", "beta");
        });
        FileList list;
        addAllThroughPicker(dialogs, list, tree.root());
        QStringList expected = FolderFixture::pdfOrder();
        for (const QString& gone : missing)
            expected.removeAll(gone);
        // The sibling made for the link case is an ordinary folder of the tree.
        expected.insert(expected.indexOf("Ελληνικά/έγγραφο.pdf"), "elsewhere/outside.pdf");
        QCOMPARE(entries(list), tree.paths(expected));
    }

    // Any other failure while listing sub-folders is shown, naming the walk, and the scan
    // goes on with the rest of the tree.
    void otherWalkFailureIsReported() {
        FolderFixture tree;
        ScriptedDialogs dialogs;
        const QString deep = tree.path("alpha/deep/");
        ObserverScope scope([&](int step, const QString& folder) {
            if (step != 114 || folder != deep)
                return;
            // Replacing the parent by a link to itself makes every path below it unreadable
            // with a failure that is neither "denied" nor "not found".
            QVERIFY(QDir(tree.path("alpha")).removeRecursively());
            tree.link("alpha", "alpha");
        });
        FileList list;
        addAllThroughPicker(dialogs, list, tree.root());

        QCOMPARE(entries(list), tree.paths(FolderFixture::pdfOrderWithoutAlpha()));
        const QStringList messages = dialogs.messageTexts();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith("Cannot list the sub-folders of \"" + deep + "\": "),
                 qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(
                     "\r\nin Lindqvar2021/08/31.AddFolder.GetSubDirectories2016 at line 116\r\r"),
                 qPrintable(messages[0]));
        QCOMPARE(dialogs.shownOfKind("message").value(0).title,
                 QStringLiteral("Application Error"));
    }

    // Each folder is listed once, for its sub-folders and its files together: a folder that
    // becomes unreadable after the walk listed it is not listed again (nothing to report), and
    // its files, no longer reachable, are not added.
    void folderUnreadableAfterTheWalkIsNotListedAgain() {
        FolderFixture tree;
        ScriptedDialogs dialogs;
        ObserverScope scope([&](int step, const QString& folder) {
            // Right after the root's files, before alpha's files are added.
            if (step != 138 || folder != tree.root())
                return;
            QVERIFY(QDir(tree.path("alpha")).removeRecursively());
            tree.link("alpha", "alpha");
        });
        FileList list;
        addAllThroughPicker(dialogs, list, tree.root());
        QCOMPARE(entries(list), tree.paths(FolderFixture::pdfOrderWithoutAlpha()));
        QVERIFY(dialogs.messageTexts().isEmpty());
    }

    // A long listing lets the window process events while it is read (once the folder is
    // open, then every so many entries), and every folder is read exactly once.
    void longListingYieldsAndIsReadOnce() {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        const qsizetype files = 2 * ui::kEntriesPerProgress + 500;
        for (qsizetype i = 0; i < files; ++i) {
            QFile f(dir.filePath(QStringLiteral("f%1.pdf").arg(i, 5, 10, QLatin1Char('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkpath("sub"));
        QHash<QString, int> listingYields;
        ObserverScope scope([&](int step, const QString& folder) {
            if (step == 118)
                ++listingYields[folder];
        });
        FileList list;
        addAllThroughPicker(dialogs, list, dir.path());
        QCOMPARE(list.Count(), int(files));
        QCOMPARE(listingYields.value(dir.path() + "/"), 1 + int(files + 1) / 1000);
        QCOMPARE(listingYields.value(dir.path() + "/sub/"), 1);
        QCOMPARE(listingYields.size(), 2);
    }

    // Closing the window inside a long listing ends the walk there.
    void closingTheWindowInsideAListingStopsIt() {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        for (qsizetype i = 0; i < 2 * ui::kEntriesPerProgress; ++i) {
            QFile f(dir.filePath(QStringLiteral("f%1.pdf").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        FileList list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        int listingYields = 0;
        ObserverScope scope([&](int step, const QString&) {
            if (step == 118 && ++listingYields == 2)
                list.close();
        });
        addAllThroughPicker(dialogs, list, dir.path(), QStringLiteral("*"));
        QCOMPARE(listingYields, 2);
        QCOMPARE(list.Count(), 0);
    }

#ifdef Q_OS_LINUX
    // A folder that fails while it is read is handled like one that fails to open: a refusal
    // is "access denied", which the walk leaves out quietly. Here a folder opened by root is
    // read after the process gave up root: the system then refuses the reading itself.
    void refusalWhileReadingIsAccessDenied() {
        if (::geteuid() != 0)
            QSKIP("needs root, to give it up between opening and reading");
        const QString folder = QStringLiteral("/proc/%1/map_files").arg(::getpid());
        const pid_t child = ::fork();
        if (child == 0) {
            bool opened = false;
            const ui::FolderListing listing = ui::listFolder(folder, [&] {
                if (!opened) {
                    opened = true;
                    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                        ::_exit(3);
                }
                return true;
            });
            ::_exit(!opened ? 4 : listing.error == ui::PathError::AccessDenied ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // The kernel's own file systems are never descended into.
    void pseudoFileSystemsAreNotDescended() {
        AddFolder::FolderList folders{QStringLiteral("/")};
        AddFolder::listSubFolders(folders, false);
        QVERIFY(folders.contains(QStringLiteral("/usr/")));
        for (const char* pseudo : {"/proc/", "/sys/", "/dev/"})
            QVERIFY2(!folders.contains(QLatin1String(pseudo)), pseudo);
        QVERIFY(ui::isPseudoFileSystem(QStringLiteral("/proc/self")));
        QVERIFY(ui::isPseudoFileSystem(QStringLiteral("/dev")));
        QVERIFY(!ui::isPseudoFileSystem(QDir::tempPath()));
        QVERIFY(!ui::isPseudoFileSystem(QStringLiteral("/devices")));
    }
#endif

    // The chosen folder itself may be reached through a link; links below it are not followed.
    void chosenFolderThroughLinkIsScanned() {
        ScriptedDialogs dialogs;
        FolderFixture tree;
        FileList list;
        addAllThroughPicker(dialogs, list, tree.path("linkdir"));
        QCOMPARE(entries(list),
                 tree.paths({"linkdir/x.pdf", "linkdir/deep/z.pdf", "linkdir/deep/deeper/w.pdf"}));
    }

    // Closing the window ends the walk at once, however large the tree.
    void closingTheWindowStopsTheWalk() {
        ScriptedDialogs dialogs;
        FolderFixture tree;
        FileList list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        int yields = 0;
        ObserverScope scope([&](int, const QString&) {
            ++yields;
            list.close();
        });
        addAllThroughPicker(dialogs, list, tree.root(), QStringLiteral("*"));
        QCOMPARE(yields, 1);
        QCOMPARE(list.Count(), 0);
    }

    // A folder whose path (with its trailing separator) reaches 260 characters is scanned for
    // its own files but not descended into; one character shorter, it is.
    void longFolderPathsAreNotDescended() {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        const QString parent =
            dir.path() + "/" + QString(110, QLatin1Char('a')) + "/" + QString(110, 'b');
        const qsizetype room = 259 - (parent.size() + 1) - 1; // name length for 259 in all
        QVERIFY(room > 1);
        const QString shorter = parent + "/" + QString(room, 's');
        const QString longer = parent + "/" + QString(room + 1, 'z');
        QCOMPARE(shorter.size() + 1, 259);
        QCOMPARE(longer.size() + 1, 260);
        for (const QString& folder : {shorter, longer}) {
            QVERIFY(QDir().mkpath(folder + "/sub"));
            for (const QString& file : {folder + "/own.pdf", folder + "/sub/below.pdf"}) {
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        FileList list;
        addAllThroughPicker(dialogs, list, dir.path());
        QCOMPARE(entries(list), QStringList({shorter + "/own.pdf", longer + "/own.pdf",
                                             shorter + "/sub/below.pdf"}));
    }

    void emptyOrMissingFolderAddsNothing() {
        FolderFixture tree;
        QDir().mkpath(tree.path("empty"));
        ScriptedDialogs dialogs;
        FileList list;
        addAllThroughPicker(dialogs, list, tree.path("empty"), QStringLiteral("*"));
        addAllThroughPicker(dialogs, list, tree.path("missing"), QStringLiteral("*"));
        QCOMPARE(list.Count(), 0);
        QVERIFY(dialogs.messageTexts().isEmpty());
    }

    // Walk entries end in the separator; unsafe and link sub-folders are left out.
    void getSubDirectoriesListsLevelsInOrder() {
        FolderFixture tree;
        AddFolder::FolderList folders{tree.root() + "/"};
        AddFolder::listSubFolders(folders, true);
        QStringList expected;
        for (const char* f : {"", ".config/", "alpha/", "beta/", "Ελληνικά/", "中文/",
                              "alpha/deep/", "beta/gamma/", "中文/子/", "alpha/deep/deeper/"})
            expected.append(tree.root() + "/" + f);
        QCOMPARE(folders, expected);
    }

    void listMatchingFilesIgnoresCaseAndFolders() {
        FolderFixture tree;
        QCOMPARE(AddFolder::listMatchingFiles(tree.root(), "*.PDF"),
                 QStringList({".hidden.pdf", ".readonly.pdf", "a.pdf", "B.PDF", "c.Pdf",
                              "double..pdf", "linkfile.pdf", "~temp.pdf"}));
        QCOMPARE(AddFolder::listMatchingFiles(tree.path("missing"), "*.*"), QStringList());
    }

    void checkFileExistsOnDisk_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file") << "a.pdf" << true;
        QTest::newRow("read-only file") << ".readonly.pdf" << true;
        QTest::newRow("link to a file") << "linkfile.pdf" << true;
        QTest::newRow("folder") << "alpha" << false;
        QTest::newRow("link to a folder") << "linkdir" << false;
        QTest::newRow("missing") << "nothing.pdf" << false;
        QTest::newRow("Chinese name") << "中文/文件.pdf" << true;
    }
    void checkFileExistsOnDisk() {
        QFETCH(QString, relative);
        QFETCH(bool, exists);
        FolderFixture tree;
        QCOMPARE(AddFolder::fileExistsOnDisk(tree.path(relative)), exists);
    }

    void checkHasUnsafeCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("unsafe");
        QTest::newRow("plain") << "Reports 2021" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("Greek and Chinese") << "Ελληνικά 中文" << false;
        QTest::newRow("Latin-1 letters") << "Größe ÿ" << false;
        QTest::newRow("question mark") << "what?" << true;
        QTest::newRow("tab") << "a\tb" << true;
        QTest::newRow("code 1") << QString(QChar(1)) << true;
        QTest::newRow("code 31") << QString(QChar(31)) << true;
        QTest::newRow("code 32") << " " << false;
        QTest::newRow("code 126") << "~" << false;
        QTest::newRow("code 127") << QString(QChar(0x7F)) << true;
        QTest::newRow("code 159") << QString(QChar(0x9F)) << true;
        QTest::newRow("code 160") << QString(QChar(0xA0)) << false;
    }
    void checkHasUnsafeCharacters() {
        QFETCH(QString, name);
        QFETCH(bool, unsafe);
        QCOMPARE(AddFolder::hasUnsafeCharacters(name), unsafe);
    }

    void checkMatchesPattern_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("extension") << "a.pdf"
                                   << "*.pdf" << true;
        QTest::newRow("other case") << "A.PdF"
                                    << "*.pdf" << true;
        QTest::newRow("longer extension") << "a.pdfx"
                                          << "*.pdf" << false;
        QTest::newRow("extension only at end") << "a.pdf.txt"
                                               << "*.pdf" << false;
        QTest::newRow("two dots") << "a.b.pdf"
                                  << "*.pdf" << true;
        QTest::newRow("all, no dot") << "noext"
                                     << "*.*" << true;
        QTest::newRow("no dot, pattern needs one") << "pdf"
                                                   << "*.pdf" << false;
        QTest::newRow("leading dot answer") << "a..pdf"
                                            << "*..pdf" << true;
        QTest::newRow("leading dot answer, one dot") << "a.pdf"
                                                     << "*..pdf" << false;
        QTest::newRow("question mark") << "a.pdf"
                                       << "*.p?f" << true;
        QTest::newRow("brackets are plain") << "a.[ab]"
                                            << "*.[ab]" << true;
        QTest::newRow("brackets do not match a letter") << "a.a"
                                                        << "*.[ab]" << false;
        QTest::newRow("Greek case") << "Α.ΠΔΦ"
                                    << "*.πδφ" << true;
    }
    void checkMatchesPattern() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(AddFolder::matchesPattern(name, pattern), matches);
    }
};

QTEST_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
