// The files a batch works on, from the paths of its command line: files as given, folders as
// the PDF files of their trees, and every path the walks left out, with its reason. This
// program links the batch's library, which stands on the engine alone.
#include "FolderFixture.h"
#include "PermissionChecks.h"
#include "app/HeadlessBatch.h"

#include <QDir>
#include <QTest>

#include <cerrno>

class TestBatchFiles : public QObject {
    Q_OBJECT
private slots:
    void batchFilesTakesPathsInOrder_data() {
        QTest::addColumn<QStringList>("given"); // relative to the tree; "./x" from inside it
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("skipped"); // "relative: reason"
        const QString denied = "the folder cannot be read: " + qt_error_string(EACCES);
        QTest::newRow("file made absolute")
            << QStringList{"./a.pdf"} << QStringList{"a.pdf"} << QStringList{};
        QTest::newRow("missing file as given")
            << QStringList{"gone.pdf"} << QStringList{"gone.pdf"} << QStringList{};
        QTest::newRow("folder, then a file of another extension")
            << QStringList{"beta", "notes.txt"}
            << QStringList{"beta/B1.pdf",
                           "beta/bad\x01"
                           "dir/hidden.pdf",
                           "beta/gamma/g.PDF", "beta/what?/q.pdf", "notes.txt"}
            << QStringList{};
        // Level by level: 中文/locked lies a level above alpha/deep/locked.
        QTest::newRow("whole tree")
            << QStringList{""} << FolderFixture::pdfOrder()
            << QStringList{"中文/locked: " + denied, "alpha/deep/locked: " + denied};
        QTest::newRow("unreadable sub-folders of two trees")
            << QStringList{"alpha/deep", "中文"}
            << QStringList{"alpha/deep/z.pdf", "alpha/deep/deeper/w.pdf", "中文/文件.pdf",
                           "中文/子/深.pdf"}
            << QStringList{"alpha/deep/locked: " + denied, "中文/locked: " + denied};
    }
    void batchFilesTakesPathsInOrder() {
        QFETCH(QStringList, given);
        QFETCH(QStringList, files);
        QFETCH(QStringList, skipped);
        FolderFixture tree;
        const QStringList locked = {"alpha/deep/locked", "中文/locked"};
        for (const QString& folder : locked) {
            tree.write(folder + "/in.pdf");
            QVERIFY(QFile::setPermissions(tree.path(folder), {}));
        }
        QVERIFY(QDir::setCurrent(tree.root()));
        QStringList paths;
        for (const QString& g : given)
            paths.append(g.startsWith("./") ? g : tree.path(g));

        FolderWalkResult found;
        {
            PermissionChecksApply checks;
            QVERIFY(checks.ok());
            found = batchFiles(paths);
        }
        for (const QString& folder : locked)
            QFile::setPermissions(tree.path(folder),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(found.files, tree.paths(files));
        QStringList named;
        for (const SkippedPath& entry : found.skipped)
            named.append(entry.path + ": " + entry.reason);
        QStringList expected;
        for (const QString& s : skipped)
            expected.append(tree.path(s));
        QCOMPARE(named, expected);
    }
};

QTEST_GUILESS_MAIN(TestBatchFiles)
#include "tst_batchfiles.moc"
