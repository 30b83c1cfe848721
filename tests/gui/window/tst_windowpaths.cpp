// `velatrix PATH...` opens the window with the paths in its list: files as given (made
// absolute), a folder as every file of its tree, as a drop adds them.

#include "RunFixtures.h"
#include "ScriptedDialogs.h"

#include "gui/filelist/FileList.h"
#include "gui/window/MainWindow.h"
#include "gui/window/WindowPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test slot runs as its own QTest case, and QTEST_MAIN at the end builds the application that
// runs them.
class TestWindowPaths : public QObject {
    Q_OBJECT

private slots:
    void pathsGoIntoTheList() {
        ScriptedDialogs dialogs;
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QDir root(work.path());
        QVERIFY(root.mkpath("tree/sub"));
        QVERIFY(writeFile(root.filePath("one.pdf"), "%PDF-1.4\n"));
        QVERIFY(writeFile(root.filePath("tree/b.pdf"), "%PDF-1.4\n"));
        QVERIFY(writeFile(root.filePath("tree/notes.txt"), "text"));
        QVERIFY(writeFile(root.filePath("tree/sub/c.pdf"), "%PDF-1.4\n"));

        MainWindow window;
        window.show();
        // The current folder is switched to the temporary folder, so the relative "one.pdf"
        // resolves to root's one.pdf, which is the absolute path the expected list holds.
        QVERIFY(QDir::setCurrent(work.path()));
        addPathsToWindow(window, {"one.pdf", root.filePath("tree"), root.filePath("gone.pdf")});

        const FileList& list = *window.controls().fileList;
        QStringList entries;
        // FileList items count from 1, so the loop runs from 1 up to and including Count().
        for (int i = 1; i <= list.Count(); ++i)
            entries.append(list.ItemText(i));
        // Paths keep the order they were given. The folder is replaced in place by every file
        // under it, sub folders and the non-PDF notes.txt included. The missing gone.pdf is still
        // listed last, and no message is shown for it.
        QCOMPARE(entries,
                 (QStringList{root.filePath("one.pdf"), root.filePath("tree/b.pdf"),
                              root.filePath("tree/notes.txt"), root.filePath("tree/sub/c.pdf"),
                              root.filePath("gone.pdf")}));
        QVERIFY(dialogs.messageTexts().isEmpty());
    }
};

QTEST_MAIN(TestWindowPaths)
#include "tst_windowpaths.moc"
