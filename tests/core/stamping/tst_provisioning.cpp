// Putting the embedded PDF tool into a private folder for a run: which build, where, with
// which rights, and what happens when the build or the folder is missing.

#include "RunFixtures.h"

#include "core/stamping/ToolProvisioning.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sets an environment variable (or unsets it, for a null value) for the lifetime of the object
// and restores it afterwards.
class EnvVariable {
public:
    EnvVariable(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvVariable() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvVariable(const EnvVariable&) = delete;
    EnvVariable& operator=(const EnvVariable&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class TempVariable : public EnvVariable {
public:
    explicit TempVariable(const QByteArray& value) : EnvVariable("TEMP", value) {}
};

// Every folder the tool may go into, each pointed at a folder of its own below one test
// folder: TEMP, the system temp folder (TMPDIR), the runtime folder and the cache folder.
class AllTempFolders {
public:
    AllTempFolders()
        : m_ok(m_root.isValid() && QDir(m_root.path()).mkpath("temp") &&
               QDir(m_root.path()).mkpath("tmpdir") && QDir(m_root.path()).mkpath("runtime") &&
               QDir(m_root.path()).mkpath("cache") &&
               QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner)),
          m_temp("TEMP", QFile::encodeName(path("temp"))),
          m_tmpdir("TMPDIR", QFile::encodeName(path("tmpdir"))),
          m_runtime("XDG_RUNTIME_DIR", QFile::encodeName(path("runtime"))),
          m_cache("XDG_CACHE_HOME", QFile::encodeName(path("cache"))) {}
    bool isValid() const { return m_ok; }
    QString path(const QString& name) const { return QDir(m_root.path()).filePath(name); }
    QStringList all() const {
        return {path("temp"), path("tmpdir"), path("runtime"), path("cache")};
    }

private:
    QTemporaryDir m_root;
    bool m_ok;
    EnvVariable m_temp, m_tmpdir, m_runtime, m_cache;
};

// The id of a process that has ended.
qint64 endedProcessId() {
    QProcess process;
    process.start(QStringLiteral("true"), QStringList{});
    if (!process.waitForStarted(30000))
        return 0;
    const qint64 pid = process.processId();
    return process.waitForFinished(30000) ? pid : 0;
}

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
    void foldersInTheOrderTried();
    void unusableTempFallsBack_data();
    void unusableTempFallsBack();
    void toolThatCannotStartAnywhere();
    void staleFoldersAreRemoved();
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
    QCOMPARE(toolResourcePath(width), resource);
}

// The program carries the tool built with it, under the id of its own word size; the run gets
// a byte-for-byte copy, runnable by the user alone, in a folder only the user can enter.
void TestProvisioning::writesTheBuildOfThisWidthIntoAPrivateFolder() {
    QCOMPARE(processorAddressWidth(), QString::number(QSysInfo::WordSize));
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    TempVariable env(QFile::encodeName(temp.path()));

    QString directory;
    {
        ProvisionedTool tool;
        provisionTool(tool);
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

        QFile resource(toolResourcePath(QString::number(QSysInfo::WordSize)));
        QCOMPARE(resource.size(), built.size());
    }
    QVERIFY(!QFileInfo::exists(directory));
    QVERIFY(entriesOf(temp.path()).isEmpty());
}

void TestProvisioning::withoutTempUsesTheSystemTempFolder() {
    TempVariable env(QByteArray{});
    QCOMPARE(toolTempFolders().value(0), QDir::tempPath());
    ProvisionedTool tool;
    provisionTool(tool);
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
    const QString planted = QDir(temp.path()).filePath(toolFileName());
    QFile file(planted);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();

    ProvisionedTool tool;
    provisionTool(tool);
    QVERIFY(tool.ok());
    QVERIFY(tool.toolPath() != planted);
    tool.remove();
    QCOMPARE(entriesOf(temp.path()), QStringList{toolFileName()});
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
    provisionTool(first);
    provisionTool(second);
    QVERIFY(first.ok() && second.ok());
    QVERIFY(first.directory() != second.directory());
    first.remove();
    QVERIFY(QFileInfo(second.toolPath()).isExecutable());
}

void TestProvisioning::foldersInTheOrderTried() {
    AllTempFolders folders;
    QVERIFY(folders.isValid());
    QCOMPARE(toolTempFolders(), folders.all());
}

void TestProvisioning::unusableTempFallsBack_data() {
    QTest::addColumn<QString>("temp"); // below the test folder
    QTest::newRow("TEMP missing") << "no-such-folder";
    QTest::newRow("TEMP below a plain file") << "plain-file/temp";
}

// A TEMP that cannot take the tool gives way to the system temp folder.
void TestProvisioning::unusableTempFallsBack() {
    QFETCH(QString, temp);
    AllTempFolders folders;
    QVERIFY(folders.isValid());
    QFile plain(folders.path("plain-file"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    TempVariable env(QFile::encodeName(folders.path(temp)));

    ProvisionedTool tool;
    provisionTool(tool);
    QVERIFY2(tool.ok(), qPrintable(tool.error()));
    QCOMPARE(QFileInfo(tool.directory()).absolutePath(), folders.path("tmpdir"));
    tool.remove();
    QVERIFY(entriesOf(folders.path("tmpdir")).isEmpty());
}

// A tool that cannot be started in any of the folders fails once, naming every folder, and
// leaves none of them holding anything.
void TestProvisioning::toolThatCannotStartAnywhere() {
    AllTempFolders folders;
    QVERIFY(folders.isValid());
    ProvisionedTool tool;
    provisionTool(tool, QStringLiteral(":/unstartable-tool/"));
    QVERIFY(!tool.ok());
    QCOMPARE(tool.failedStep(), QSysInfo::WordSize == 64 ? 120 : 124);
    for (const QString& folder : folders.all()) {
        QVERIFY2(tool.error().contains(QDir::toNativeSeparators(folder) +
                                       ": the PDF tool cannot be started there"),
                 qPrintable(tool.error()));
        QVERIFY2(entriesOf(folder).isEmpty(), qPrintable(folder));
    }
    QVERIFY(tool.directory().isEmpty());
}

// The run's folder carries the program's process id; folders of this user's programs that no
// longer run are removed when the next run starts, anything else stays.
void TestProvisioning::staleFoldersAreRemoved() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    TempVariable env(QFile::encodeName(temp.path()));
    const qint64 ended = endedProcessId();
    QVERIFY(ended > 0);
    const QString own = QString::number(QCoreApplication::applicationPid());
    QDir folder(temp.path());
    const QString stale = "velatrix-" + QString::number(ended) + "-Ab12Cd";
    const QStringList kept{"velatrix-" + own + "-Ef34Gh", "velatrix-Ij56Kl", "velatrix-12x-Mn78Op",
                           "other-" + QString::number(ended) + "-Qr90St"};
    for (const QString& name : QStringList{stale} + kept)
        QVERIFY(folder.mkpath(name + "/inner"));
    QFile toolFile(folder.filePath(stale + "/" + toolFileName()));
    QVERIFY(toolFile.open(QIODevice::WriteOnly));
    toolFile.close();

    ProvisionedTool tool;
    provisionTool(tool);
    QVERIFY2(tool.ok(), qPrintable(tool.error()));
    const QString made = QFileInfo(tool.directory()).fileName();
    QVERIFY2(made.startsWith("velatrix-" + own + "-"), qPrintable(made));
    tool.remove();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(entriesOf(temp.path()), expected);
}

void TestProvisioning::failures_data() {
    QTest::addColumn<QString>("resourcePrefix");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("reasonPart");

    const bool wide = QSysInfo::WordSize == 64;
    QTest::newRow("no build for this width")
        << ":/no-such-tool/" << (wide ? 118 : 122) << "missing from this program";
}

// A missing build is a failure with its step and reason, and leaves nothing behind.
void TestProvisioning::failures() {
    QFETCH(QString, resourcePrefix);
    QFETCH(int, step);
    QFETCH(QString, reasonPart);

    AllTempFolders folders;
    QVERIFY(folders.isValid());
    ProvisionedTool tool;
    provisionTool(tool, resourcePrefix);
    QVERIFY(!tool.ok());
    QCOMPARE(tool.failedStep(), step);
    QVERIFY2(tool.error().contains(reasonPart), qPrintable(tool.error()));
    QVERIFY(tool.toolPath().isEmpty());
    QVERIFY(tool.directory().isEmpty());
    for (const QString& folder : folders.all())
        QVERIFY(entriesOf(folder).isEmpty());
}

QTEST_GUILESS_MAIN(TestProvisioning)
#include "tst_provisioning.moc"
