/*
 * Drives the real main window built over a temporary program folder, with ScriptedDialogs
 * answering its dialogs from queued answers, and reads the FileList through its 1-based Count and
 * ItemText. init copies two sample PDFs and drag.ico into that folder before the window is built,
 * because the window takes the folder's path. cleanup destroys the window before the dialogs and
 * the folder it depends on. AddFolder's yield observer is a static hook that lets a test watch or
 * interrupt a folder walk. Each test that sets it clears it with nullptr before returning.
 */
#include "FolderFixture.h"
#include "ScriptedDialogs.h"
#include "core/settings/SettingsStore.h"
#include "gui/actions/SampleFiles.h"
#include "gui/filelist/AddFolder.h"
#include "gui/filelist/FileList.h"
#include "gui/window/MainWindow.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <memory>

using ui::PointerState;

// The file list inside the real main window: every way of filling it, reordering and emptying
// it, through the window's own buttons.
class TestForm1List : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedDialogs> dialogs;
    // Must outlive the window, which was given its path: cleanup resets form first.
    std::unique_ptr<QTemporaryDir> programFolder;
    std::unique_ptr<MainWindow> form;

    // Only valid between init and cleanup, while form exists.
    FileList& list() { return *form->controls().fileList; }
    QStringList entries() {
        QStringList result;
        // FileList items are numbered from 1, so the loop runs 1..Count inclusive; an empty list
        // gives an empty QStringList.
        for (int i = 1; i <= list().Count(); ++i)
            result.append(list().ItemText(i));
        return result;
    }
    // Builds the path only; the file exists only for the two names init copies.
    QString sample(const QString& name) const { return programFolder->filePath("Samples/" + name); }

private slots:
    void init() {
        // Removing the settings file makes every test a first start, which loadSampleFiles relies
        // on.
        QFile::remove(settingsLocation());
        dialogs = std::make_unique<ScriptedDialogs>();
        // A program folder with our two sample files and the drag pointer beside the program.
        programFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(programFolder->path()).mkpath("Samples"));
        // The samples and the pointer picture are taken from beside the test binary; a missing one
        // fails the QVERIFY and ends the test there.
        const QString built = QCoreApplication::applicationDirPath();
        QVERIFY(QFile::copy(built + "/Samples/Sample A4 portrait.pdf", sample("a4.pdf")));
        QVERIFY(QFile::copy(built + "/Samples/Sample A5 turned.pdf", sample("turned.pdf")));
        QVERIFY(QFile::copy(built + "/drag.ico", programFolder->filePath("drag.ico")));
        // Built after the copies so the window finds the samples and drag.ico when it starts.
        form = std::make_unique<MainWindow>(programFolder->path());
        form->show();
        // Clicks and the viewport width checked below need a shown, laid-out window.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() {
        // Reverse order of dependence: the window first, then the dialogs it calls, then the
        // folder it points at.
        form.reset();
        dialogs.reset();
        programFolder.reset();
    }

    void startsEmptyWithItsColumn() {
        QCOMPARE(list().Count(), 0);
        QCOMPARE(list().headerItem()->text(0), QStringLiteral(" PDF File(s)"));
        // The single column fills the whole viewport.
        QCOMPARE(list().columnWidth(0), list().viewport()->width());
    }

    // The first start recorded the samples; "Load Sample/Example Files" adds them once.
    void loadSampleFiles() {
        // One Yes is queued for two clicks; the checks below expect the samples listed once and
        // one openFolder dialog.
        dialogs->nextMessageAnswer(ui::MessageAnswer::Yes);
        QTest::mouseClick(form->controls().sampleFilesButton, Qt::LeftButton);
        QTest::mouseClick(form->controls().sampleFilesButton, Qt::LeftButton);
        QCOMPARE(entries(), QStringList({sample("a4.pdf"), sample("turned.pdf")}));
        const auto opened = dialogs->shownOfKind("openFolder");
        QCOMPARE(opened.size(), 1);
        // The folder shown is the Samples folder with a trailing "/".
        QCOMPARE(opened[0].text, programFolder->filePath("Samples") + "/");
    }

    void addFilesThenFolderThenClear() {
        FolderFixture tree;
        // The chosen names are listed as given, in order, including the non-PDF notes.txt.
        dialogs->nextOpenFileNames({tree.path("notes.txt"), tree.path("a.pdf")});
        QTest::mouseClick(form->controls().addFilesButton, Qt::LeftButton);
        QCOMPARE(entries(), tree.paths({"notes.txt", "a.pdf"}));

        // Both answers are queued before the click because the window asks for them during it:
        // first the extension, then the folder.
        dialogs->nextInput(QStringLiteral("PDF"));
        dialogs->nextFolder(tree.path("beta"));
        QList<PointerState> during;
        AddFolder::setYieldObserver(
            [&](FolderWalk::Point, const QString&) { during.append(form->pointer()); });
        QTest::mouseClick(form->controls().addFolderButton, Qt::LeftButton);
        // Cleared so the static hook no longer refers to the local list after this test returns.
        AddFolder::setYieldObserver(nullptr);
        // The extension "PDF" matches g.PDF too, so all four PDFs under beta follow the two
        // earlier entries, 6 in total.
        QCOMPARE(entries(), tree.paths({"notes.txt", "a.pdf", "beta/B1.pdf",
                                        "beta/bad\x01"
                                        "dir/hidden.pdf",
                                        "beta/gamma/g.PDF", "beta/what?/q.pdf"}));
        // The walk yielded at least once and never showed the default pointer while it ran; it is
        // back to default afterwards.
        QVERIFY(!during.isEmpty());
        QVERIFY(!during.contains(PointerState::Default));
        QCOMPARE(form->pointer(), PointerState::Default);
        // The folder picked is remembered as LastFolder.
        QCOMPARE(readSetting("LastFolder"), tree.path("beta"));

        // "Clear List" waits while work in progress shows the hourglass.
        form->setPointer(PointerState::Hourglass);
        QTest::mouseClick(form->controls().clearListButton, Qt::LeftButton);
        QCOMPARE(list().Count(), 6);
        // Delete needs a current item to remove.
        list().setCurrentItem(list().topLevelItem(0));
        QTest::keyClick(&list(), Qt::Key_Delete);
        QCOMPARE(list().Count(), 6);
        form->setPointer(PointerState::Default);
        QTest::keyClick(&list(), Qt::Key_Delete);
        // Delete removes only the current item: 6 − 1 = 5.
        QCOMPARE(list().Count(), 5);
        QTest::mouseClick(form->controls().clearListButton, Qt::LeftButton);
        QCOMPARE(list().Count(), 0);
    }

    void dropAndReorder() {
        FolderFixture tree;
        QMimeData data;
        // Two files around a folder; the folder is replaced in place by its one PDF.
        data.setUrls({QUrl::fromLocalFile(tree.path("notes.txt")),
                      QUrl::fromLocalFile(tree.path("beta/gamma")),
                      QUrl::fromLocalFile(tree.path("a.pdf"))});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // Drag and drop events go to the viewport, where the item view handles them.
        QCoreApplication::sendEvent(list().viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list().viewport(), &drop);
        // QTRY because the drop's entries may appear after sendEvent returns.
        QTRY_COMPARE(entries(), tree.paths({"notes.txt", "beta/gamma/g.PDF", "a.pdf"}));

        // Drag the first entry onto the third, with the picture beside the program as pointer.
        const auto centre = [&](int position) {
            return list().visualItemRect(list().topLevelItem(position - 1)).center();
        };
        QTest::mousePress(list().viewport(), Qt::LeftButton, {}, centre(1));
        // The press alone switches to the bitmap cursor made from drag.ico.
        QCOMPARE(list().viewport()->cursor().shape(), Qt::BitmapCursor);
        QTest::mouseMove(list().viewport(), centre(3));
        QTest::mouseRelease(list().viewport(), Qt::LeftButton, {}, centre(3));
        // The drop exchanges the first and third entries: notes.txt, g.PDF, a.pdf becomes a.pdf,
        // g.PDF, notes.txt.
        QCOMPARE(entries(), tree.paths({"a.pdf", "beta/gamma/g.PDF", "notes.txt"}));
        // The release restores the arrow cursor.
        QCOMPARE(list().viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    // Closing the window while a drop of several folders is being walked ends the walk and
    // the rest of the drop: the later folders are never walked.
    void closingDuringADropOfFoldersStopsEveryWalk() {
        FolderFixture tree;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(tree.path("alpha")),
                      QUrl::fromLocalFile(tree.path("beta")),
                      QUrl::fromLocalFile(tree.path("中文"))});
        QStringList walked;
        // Closes the window at the first yield of the first folder.
        AddFolder::setYieldObserver([&](FolderWalk::Point, const QString& folder) {
            walked.append(folder);
            form->close();
        });
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(list().viewport(), &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list().viewport(), &drop);
        // Waits for that first yield, which may come after sendEvent returns.
        QTRY_VERIFY(!walked.isEmpty());
        QTest::qWait(50); // what would still run after the close
        AddFolder::setYieldObserver(nullptr);
        // Only alpha was walked, reported with a trailing "/"; beta and the third folder never
        // started.
        QCOMPARE(walked, QStringList{tree.path("alpha/")});
        // Nothing is added, not even from the folder that was walked.
        QCOMPARE(list().Count(), 0);
    }
};

QTEST_MAIN(TestForm1List)
#include "tst_mainwindowlist.moc"
