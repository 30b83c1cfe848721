// Putting the embedded PDF tool into a private folder for a run: which build, where, with
// which rights, and what happens when the build or the folder is missing.

#include "RunFixtures.h"

#include "stamping/ToolProvisioning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sets TEMP for the lifetime of the object and restores it afterwards.
class TempVariable {
public:
    explicit TempVariable(const QByteArray& value)
        : m_had(qEnvironmentVariableIsSet("TEMP")), m_old(qgetenv("TEMP")) {
        if (value.isNull())
            qunsetenv("TEMP");
        else
            qputenv("TEMP", value);
    }
    ~TempVariable() {
        if (m_had)
            qputenv("TEMP", m_old);
        else
            qunsetenv("TEMP");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// Read, write and run for the owner; nothing for the group or others.
bool isOwnerOnly(QFileDevice::Permissions permissions) {
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (permissions & owner) == owner && !(permissions & others);
}

} // namespace

class TestProvisioning : public QObject {
    Q_OBJECT

private slots:
    void resourceIdFollowsTheWidth_data();
    void resourceIdFollowsTheWidth();
    void writesTheBuildOfThisWidthIntoAPrivateFolder();
    void withoutTempUsesTheSystemTempFolder();
    void plantedToolIsIgnored();
    void twoRunsUseTwoFolders();
    void failures_data();
    void failures();
};

void TestProvisioning::resourceIdFollowsTheWidth_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("resource");
    QTest::newRow("64") << "64"
                        << ":/tool/102";
    QTest::newRow("32") << "32"
                        << ":/tool/101";
    QTest::newRow("unknown") << ""
                             << ":/tool/101";
}

void TestProvisioning::resourceIdFollowsTheWidth() {
    QFETCH(QString, width);
    QFETCH(QString, resource);
    QCOMPARE(ToolResourcePath(width), resource);
}

// The program carries the tool built with it, under the id of its own word size; the run gets
// a byte-for-byte copy, runnable by the user alone, in a folder only the user can enter.
void TestProvisioning::writesTheBuildOfThisWidthIntoAPrivateFolder() {
    QCOMPARE(ProcessorAddressWidth(), QString::number(QSysInfo::WordSize));
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    TempVariable env(QFile::encodeName(temp.path()));

    QString directory;
    {
        ProvisionedTool tool;
        ProvisionTool(tool);
        QVERIFY2(tool.ok(), qPrintable(tool.error()));
        QCOMPARE(tool.failedStep(), 0);
        directory = tool.directory();
        QCOMPARE(QFileInfo(directory).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
        QCOMPARE(QFileInfo(tool.toolPath()).fileName(), QStringLiteral("cpdf"));
        QCOMPARE(QFileInfo(tool.toolPath()).absolutePath(), directory);

        QVERIFY(isOwnerOnly(QFile::permissions(directory)));
        QVERIFY(isOwnerOnly(QFile::permissions(tool.toolPath())));

        QFile built(QStringLiteral(CPDF_FILE));
        QVERIFY(built.open(QIODevice::ReadOnly));
        QFile written(tool.toolPath());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.size() > 0);
        QCOMPARE(written.size(), built.size());
        QVERIFY(written.readAll() == built.readAll());

        QFile resource(ToolResourcePath(QString::number(QSysInfo::WordSize)));
        QCOMPARE(resource.size(), built.size());
    }
    QVERIFY(!QFileInfo::exists(directory));
    QVERIFY(entriesOf(temp.path()).isEmpty());
}

void TestProvisioning::withoutTempUsesTheSystemTempFolder() {
    TempVariable env(QByteArray{});
    QCOMPARE(ToolTempFolder(), QDir::tempPath());
    ProvisionedTool tool;
    ProvisionTool(tool);
    QVERIFY2(tool.ok(), qPrintable(tool.error()));
    QCOMPARE(QFileInfo(tool.directory()).absolutePath(),
             QFileInfo(QDir::tempPath()).absoluteFilePath());
    tool.remove();
    QVERIFY(tool.directory().isEmpty());
}

// A file named like the tool, left in the shared temp folder by someone else, is neither used
// nor touched.
void TestProvisioning::plantedToolIsIgnored() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    TempVariable env(QFile::encodeName(temp.path()));
    const QString planted = QDir(temp.path()).filePath(ToolFileName());
    QFile file(planted);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();

    ProvisionedTool tool;
    ProvisionTool(tool);
    QVERIFY(tool.ok());
    QVERIFY(tool.toolPath() != planted);
    tool.remove();
    QCOMPARE(entriesOf(temp.path()), QStringList{ToolFileName()});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("#!/bin/sh\nexit 0\n"));
}

// Two runs at once (two copies of the program) never share, and so never delete, each other's
// tool.
void TestProvisioning::twoRunsUseTwoFolders() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    TempVariable env(QFile::encodeName(temp.path()));
    ProvisionedTool first;
    ProvisionedTool second;
    ProvisionTool(first);
    ProvisionTool(second);
    QVERIFY(first.ok() && second.ok());
    QVERIFY(first.directory() != second.directory());
    first.remove();
    QVERIFY(QFileInfo(second.toolPath()).isExecutable());
}

void TestProvisioning::failures_data() {
    QTest::addColumn<QString>("resourcePrefix");
    QTest::addColumn<bool>("unwritableTemp");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("reasonPart");

    const bool wide = QSysInfo::WordSize == 64;
    QTest::newRow("no build for this width")
        << ":/no-such-tool/" << false << (wide ? 118 : 122) << "missing from this program";
    QTest::newRow("temp folder cannot be written")
        << ":/tool/" << true << (wide ? 120 : 124) << "cannot be written";
}

// A missing build or an unwritable temp folder is a failure with its step and reason, and
// leaves nothing behind.
void TestProvisioning::failures() {
    QFETCH(QString, resourcePrefix);
    QFETCH(bool, unwritableTemp);
    QFETCH(int, step);
    QFETCH(QString, reasonPart);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QString tempFolder = temp.path();
    if (unwritableTemp) {
        // A folder below a plain file cannot exist, whoever runs the test.
        const QString plain = QDir(temp.path()).filePath(QStringLiteral("plain-file"));
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        tempFolder = plain + QStringLiteral("/temp");
    }
    TempVariable env(QFile::encodeName(tempFolder));

    ProvisionedTool tool;
    ProvisionTool(tool, resourcePrefix);
    QVERIFY(!tool.ok());
    QCOMPARE(tool.failedStep(), step);
    QVERIFY2(tool.error().contains(reasonPart), qPrintable(tool.error()));
    QVERIFY(tool.toolPath().isEmpty());
    QVERIFY(tool.directory().isEmpty());
    if (!unwritableTemp)
        QVERIFY(entriesOf(temp.path()).isEmpty());
    else
        QVERIFY2(tool.error().contains(QDir::toNativeSeparators(tempFolder)),
                 qPrintable(tool.error()));
}

QTEST_GUILESS_MAIN(TestProvisioning)
#include "tst_provisioning.moc"
