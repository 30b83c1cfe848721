#include "core/ui/ApplicationInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Where the program looks for its data files: beside itself in a build tree, in
// share/velatrix when installed as PREFIX/bin/velatrix.
class TestProgramData : public QObject {
    Q_OBJECT
private slots:
    void programDataFolder_data() {
        // `entries`: what exists under a temporary PREFIX; a name ending in "/" is a folder.
        // `expected`: the answer for the program folder PREFIX/bin, relative to PREFIX.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build tree: samples beside the program")
            << QStringList{"bin/", "bin/Samples/"} << "bin";
        QTest::newRow("build tree: only the drag pointer beside the program")
            << QStringList{"bin/", "bin/drag.ico"} << "bin";
        QTest::newRow("data beside the program win over an installed folder")
            << QStringList{"bin/", "bin/HAND-M.CUR", "share/velatrix/"} << "bin";
        QTest::newRow("installed: nothing beside the program")
            << QStringList{"bin/", "share/velatrix/", "share/velatrix/Samples/"}
            << "share/velatrix";
        QTest::newRow("other files beside the program do not count")
            << QStringList{"bin/", "bin/velatrix", "bin/x/", "share/velatrix/"} << "share/velatrix";
        QTest::newRow("no data anywhere") << QStringList{"bin/"} << "bin";
        QTest::newRow("share/velatrix is a file") << QStringList{"bin/", "share/velatrix"} << "bin";
    }

    void programDataFolder() {
        QFETCH(QStringList, entries);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QDir root(prefix.path());
        for (const QString& entry : entries) {
            if (entry.endsWith(QLatin1Char('/'))) {
                QVERIFY(root.mkpath(entry));
            } else {
                QVERIFY(root.mkpath(QFileInfo(root.filePath(entry)).path()));
                QFile file(root.filePath(entry));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        QCOMPARE(ui::programDataFolder(root.filePath(QStringLiteral("bin"))),
                 root.filePath(expected));
    }

    // The folder the running program uses: the build tree holds the data beside it.
    void runningProgramUsesItsOwnFolder() {
        QCOMPARE(ui::programDataFolder(), QCoreApplication::applicationDirPath());
    }
};

QTEST_GUILESS_MAIN(TestProgramData)
#include "tst_programdata.moc"
