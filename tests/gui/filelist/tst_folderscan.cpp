// "Add All PDF In Folder" and the scan that dropped folders share: the window's side of the
// folder walk (prompts, stored answers, hourglass, the list filling, the one message naming
// what was left out, stopping with the window). The walk itself is tested in
// tests/core/files/tst_folderwalk.cpp.
#include "FileListEntries.h"
#include "FolderFixture.h"
#include "PermissionChecks.h"
#include "ScriptedDialogs.h"
#include "TestPointer.h"
#include "core/files/FileAttributes.h"
#include "core/settings/SettingsStore.h"
#include "gui/filelist/AddFolder.h"
#include "gui/filelist/FileList.h"

#include <QApplication>
#include <QHash>
#include <QTest>

#include <cerrno>

using FolderWalk::Point;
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
            [&](Point, const QString&) { pointerDuringWalk.append(pointer.pointer()); });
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

    // Sub-folders that vanish or change while the walk runs: one that can no longer be read
    // is named in one plain message with the reason, and everything else is still added. A
    // folder replaced by a link is not followed, as no link to a folder is: quietly.
    void folderChangedDuringWalk_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("reason"); // empty: no message
        const QStringList betaTree = {"beta/B1.pdf",
                                      "beta/bad\x01"
                                      "dir/hidden.pdf",
                                      "beta/gamma/g.PDF", "beta/what?/q.pdf"};
        QTest::newRow("deleted") << "delete" << betaTree
                                 << "the folder cannot be read: " + qt_error_string(ENOENT);
        QTest::newRow("replaced by a file")
            << "file" << betaTree << "the folder cannot be read: " + qt_error_string(ENOTDIR);
        QTest::newRow("replaced by a link to a folder") << "link" << betaTree << QString();
        QTest::newRow("unchanged") << "none" << QStringList{} << QString();
    }
    void folderChangedDuringWalk() {
        ScriptedDialogs dialogs;
        QFETCH(QString, change);
        QFETCH(QStringList, missing);
        QFETCH(QString, reason);
        FolderFixture tree;
        tree.write("elsewhere/outside.pdf");
        const QString beta = tree.path("beta");
        ObserverScope scope([&](Point point, const QString& folder) {
            if (point != Point::BeforeListing || folder != beta + QLatin1Char('/'))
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
        QCOMPARE(dialogs.messageTexts(),
                 reason.isEmpty()
                     ? QStringList()
                     : QStringList{"This could not be added:\r\r" + beta + ": " + reason});
    }

    // Any other failure to read a folder is named in the same plain message, never in the
    // error report that asks for a screenshot, and the scan goes on with the rest of the tree.
    void otherWalkFailureIsShownPlainly() {
        FolderFixture tree;
        ScriptedDialogs dialogs;
        const QString deep = tree.path("alpha/deep/");
        ObserverScope scope([&](Point point, const QString& folder) {
            if (point != Point::BeforeListing || folder != deep)
                return;
            // Replacing the parent by a link to itself makes every path below it unreadable
            // with a failure that is neither "denied" nor "not found".
            QVERIFY(QDir(tree.path("alpha")).removeRecursively());
            tree.link("alpha", "alpha");
        });
        FileList list;
        addAllThroughPicker(dialogs, list, tree.root());

        QStringList expected = FolderFixture::pdfOrder();
        expected.removeAll("alpha/deep/z.pdf");
        expected.removeAll("alpha/deep/deeper/w.pdf");
        QCOMPARE(entries(list), tree.paths(expected));
        QCOMPARE(dialogs.messageTexts(),
                 QStringList{"This could not be added:\r\r" + deep.chopped(1) +
                             ": the folder cannot be read: " + qt_error_string(ELOOP)});
        const auto shown = dialogs.shownOfKind("message");
        QCOMPARE(shown.value(0).title, QString());
        QCOMPARE(shown.value(0).icon, ui::MessageIcon::Exclamation);
    }

    // A folder replaced by a link to itself once its parent's files are in is a link like any
    // other: not followed, and no failure.
    void folderReplacedByALinkLoopIsLeftQuietly() {
        FolderFixture tree;
        ScriptedDialogs dialogs;
        ObserverScope scope([&](Point point, const QString& folder) {
            // Right after the root's files, before alpha is listed.
            if (point != Point::AfterFolder || folder != tree.root() + "/")
                return;
            QVERIFY(QDir(tree.path("alpha")).removeRecursively());
            tree.link("alpha", "alpha");
        });
        FileList list;
        addAllThroughPicker(dialogs, list, tree.root());
        QCOMPARE(entries(list), tree.paths(FolderFixture::pdfOrderWithoutAlpha()));
        QVERIFY(dialogs.messageTexts().isEmpty());
    }

    // Everything a scan leaves out is named after the scan in one message, the first ten
    // with their reasons and then how many more; every other file is added.
    void skippedPathsAreNamedInOneMessage_data() {
        QTest::addColumn<int>("locked");
        QTest::newRow("one") << 1;
        QTest::newRow("ten, all named") << 10;
        QTest::newRow("twelve, two more") << 12;
    }
    void skippedPathsAreNamedInOneMessage() {
        QFETCH(int, locked);
        FolderFixture tree;
        QStringList named;
        for (int i = 0; i < locked; ++i) {
            const QString name = QStringLiteral("locked%1").arg(i, 2, 10, QLatin1Char('0'));
            tree.write(name + "/in.pdf");
            QVERIFY(QFile::setPermissions(tree.path(name), {}));
            named.append(tree.path(name) +
                         ": the folder cannot be read: " + qt_error_string(EACCES));
        }
        FileList list;
        ScriptedDialogs dialogs;
        TestPointer pointer;
        dialogs.nextInput(QStringLiteral("pdf"));
        dialogs.nextFolder(tree.root());
        {
            PermissionChecksApply checks;
            QVERIFY(checks.ok());
            AddFolder::addAllInFolder(list, pointer);
        }
        for (int i = 0; i < locked; ++i)
            QFile::setPermissions(
                tree.path(QStringLiteral("locked%1").arg(i, 2, 10, QLatin1Char('0'))),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(entries(list), tree.paths(FolderFixture::pdfOrder()));
        QString expected =
            (locked == 1 ? "This could not be added:\r\r" : "These could not be added:\r\r") +
            named.mid(0, 10).join('\r');
        if (locked > 10)
            expected += QStringLiteral("\rand %1 more").arg(locked - 10);
        QCOMPARE(dialogs.messageTexts(), QStringList{expected});
        QCOMPARE(pointer.pointer(), PointerState::Default);
    }

    // Names with a line break or a tab are shown with visible symbols in the message, so
    // that each entry keeps to its line.
    void messageShowsControlCharactersVisibly() {
        const QString text = AddFolder::skippedPathsMessage(
            {{QStringLiteral("/in/a\nb\tc"), QStringLiteral("the folder cannot be read: x")}});
        QCOMPARE(text, QString::fromUtf8("This could not be added:\r\r/in/a\u240Ab\u2409c: "
                                         "the folder cannot be read: x"));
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
        ObserverScope scope([&](Point point, const QString& folder) {
            if (point == Point::InsideListing)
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
        ObserverScope scope([&](Point point, const QString&) {
            if (point == Point::InsideListing && ++listingYields == 2)
                list.close();
        });
        addAllThroughPicker(dialogs, list, dir.path(), QStringLiteral("*"));
        QCOMPARE(listingYields, 2);
        QCOMPARE(list.Count(), 0);
    }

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
        ObserverScope scope([&](Point, const QString&) {
            ++yields;
            list.close();
        });
        addAllThroughPicker(dialogs, list, tree.root(), QStringLiteral("*"));
        QCOMPARE(yields, 1);
        QCOMPARE(list.Count(), 0);
    }

    // An empty folder adds nothing, quietly; a chosen folder that is not there is named.
    void emptyFolderAddsNothingMissingOneIsNamed() {
        FolderFixture tree;
        QDir().mkpath(tree.path("empty"));
        ScriptedDialogs dialogs;
        FileList list;
        addAllThroughPicker(dialogs, list, tree.path("empty"), QStringLiteral("*"));
        QVERIFY(dialogs.messageTexts().isEmpty());
        addAllThroughPicker(dialogs, list, tree.path("missing"), QStringLiteral("*"));
        QCOMPARE(list.Count(), 0);
        QCOMPARE(dialogs.messageTexts(),
                 QStringList{"This could not be added:\r\r" + tree.path("missing") +
                             ": the folder cannot be read: " + qt_error_string(ENOENT)});
    }
};

QTEST_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
