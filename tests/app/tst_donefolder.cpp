// Moving a stamped source into the done folder, through the batch library's own function:
// on the same file system and onto another one (a memory file system), a name already taken
// is never replaced, folders on the way are made, the file keeps its content and modified
// time, nothing half-copied is left behind, and a move that cannot happen says why and
// changes nothing.

#include "app/DoneFolder.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Every file below `folder`, hidden ones included, relative to it and sorted.
QStringList treeOf(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

class TestDoneFolder : public QObject {
    Q_OBJECT

private slots:
    void movesNeverReplaceNorLose_data();
    void movesNeverReplaceNorLose();
};

void TestDoneFolder::movesNeverReplaceNorLose_data() {
    QTest::addColumn<bool>("otherFileSystem");
    QTest::addColumn<QStringList>("alreadyThere"); // in the done folder, relative to it
    QTest::addColumn<QString>("relativePath");     // where the source should go
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<QString>("expected"); // where it went; empty: the move fails
    for (const bool other : {false, true}) {
        const QByteArray where = other ? " onto another file system" : " on the same file system";
        QTest::newRow("free name" + where) << other << QStringList{} << "a.pdf" << true << "a.pdf";
        QTest::newRow("name taken" + where)
            << other << QStringList{"a.pdf"} << "a.pdf" << true << "a (2).pdf";
        QTest::newRow("two names taken" + where)
            << other << QStringList{"a.pdf", "a (2).pdf"} << "a.pdf" << true << "a (3).pdf";
        QTest::newRow("name without extension taken" + where)
            << other << QStringList{"notes"} << "notes" << true << "notes (2)";
        QTest::newRow("folders made on the way" + where)
            << other << QStringList{} << "x/y z/a.pdf" << true << "x/y z/a.pdf";
        QTest::newRow("source gone" + where) << other << QStringList{} << "a.pdf" << false << "";
    }
}

void TestDoneFolder::movesNeverReplaceNorLose() {
    QFETCH(bool, otherFileSystem);
    QFETCH(QStringList, alreadyThere);
    QFETCH(QString, relativePath);
    QFETCH(bool, sourceExists);
    QFETCH(QString, expected);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    std::unique_ptr<QTemporaryDir> elsewhere;
    QString done = QDir(work.path()).filePath("done");
    if (otherFileSystem) {
        // A memory file system, where most systems have one.
        const QStorageInfo shm(QStringLiteral("/dev/shm"));
        if (!shm.isValid() || shm.rootPath() == QStorageInfo(work.path()).rootPath())
            QSKIP("no memory file system at /dev/shm apart from the temporary folder's");
        elsewhere =
            std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/velatrix-done-XXXXXX"));
        QVERIFY(elsewhere->isValid());
        done = QDir(elsewhere->path()).filePath("done");
    }
    QVERIFY(QDir().mkpath(done));
    for (const QString& name : alreadyThere)
        QVERIFY(writeFile(QDir(done).filePath(name), "earlier " + name.toUtf8()));

    const QString source = QDir(work.path()).filePath("in/" + QFileInfo(relativePath).fileName());
    const QByteArray content = "%PDF-1.4 the source's own bytes";
    const QDateTime modified = QDateTime::fromString("2021-03-04T05:06:07Z", Qt::ISODate);
    if (sourceExists) {
        QVERIFY(writeFile(source, content));
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(source).absolutePath()));
    }
    const QStringList before = treeOf(done);

    QString error;
    const QString moved = moveToDoneFolder(source, done, relativePath, &error);

    if (expected.isEmpty()) {
        QVERIFY(moved.isEmpty());
        QVERIFY2(error.contains(source) && error.contains("cannot be"), qPrintable(error));
        QCOMPARE(treeOf(done), before);
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(moved, QDir(done).filePath(expected));
    QCOMPARE(contentOf(moved), content);
    QCOMPARE(QFileInfo(moved).lastModified().toUTC(), modified);
    QVERIFY(!QFileInfo::exists(source));
    for (const QString& name : alreadyThere)
        QCOMPARE(contentOf(QDir(done).filePath(name)), "earlier " + name.toUtf8());
    // Nothing else: no half-copied file under a hidden name.
    QStringList after = before;
    after.append(expected);
    after.sort();
    QCOMPARE(treeOf(done), after);
}

QTEST_GUILESS_MAIN(TestDoneFolder)
#include "tst_donefolder.moc"
