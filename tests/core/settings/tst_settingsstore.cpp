#include "core/settings/SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QTest>

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void init() { QFile::remove(SettingsLocation()); }

    void missingKeyGivesDefaultAsText_data()
    {
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << QVariant(1) << "1";
        QTest::newRow("flag false") << QVariant(false) << "False";
        QTest::newRow("flag true") << QVariant(true) << "True";
        QTest::newRow("text") << QVariant(QStringLiteral("36")) << "36";
        QTest::newRow("nothing") << QVariant() << "";
    }
    void missingKeyGivesDefaultAsText()
    {
        QFETCH(QVariant, defaultValue);
        QFETCH(QString, expected);
        QCOMPARE(ReadSetting(QStringLiteral("Absent"), defaultValue), expected);
    }

    void writtenTextReadsBackUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("flag") << "True";
        QTest::newRow("path with blanks") << "/home/a user/My Folder/";
        QTest::newRow("equals and semicolon") << "a=b;c,d";
        QTest::newRow("non-latin") << "Größe Ελλάδα 中文";
        QTest::newRow("empty") << "";
    }
    void writtenTextReadsBackUnchanged()
    {
        QFETCH(QString, text);
        WriteSetting(QStringLiteral("Key"), text);
        QCOMPARE(ReadSetting(QStringLiteral("Key"), QStringLiteral("default")), text);
    }

    void storeIsBrevantaIniInConfigFolderUnderSectionVelatrix()
    {
        WriteSetting(QStringLiteral("Size"), QStringLiteral("48"));
        const QString expected =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brevanta.ini");
        QCOMPARE(SettingsLocation(), expected);
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY2(content.contains("[Velatrix]"), content.constData());
        QVERIFY2(content.contains("Size=48"), content.constData());
    }

    // Another running copy writes through its own handle; our next read must see it.
    void readSeesWritesMadeElsewhere()
    {
        WriteSetting(QStringLiteral("Color"), QStringLiteral("255"));
        QCOMPARE(ReadSetting(QStringLiteral("Color")), QStringLiteral("255"));
        QTest::qWait(1100); // a new modification time, as another process's write would give
        QFile file(SettingsLocation());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Velatrix]\nColor=16711680\n");
        file.close();
        QCOMPARE(ReadSetting(QStringLiteral("Color")), QStringLiteral("16711680"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
