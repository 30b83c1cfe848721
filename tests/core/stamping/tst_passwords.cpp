#include "ScriptedDialogs.h"

#include "core/stamping/Passwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The passwords a run gives the tool: read from a password file, asked of the user once per
// file, and handed over in a private file that goes with the call.
class TestPasswords : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& content) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(content);
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The password file names files relative to the working folder, as the batch's
        // command line does.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY(!write("a.pdf", "%PDF").isEmpty());
        QVERIFY(!write("b:c.pdf", "%PDF").isEmpty());
    }

    void passwordFileLines_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected"); // for a.pdf, b:c.pdf, other.pdf; "-": none
        QTest::newRow("one password for all")
            << QByteArray("secret\n") << QStringList{"secret", "secret", "secret"};
        QTest::newRow("one password for all, with colons and blanks")
            << QByteArray(" x:y z \r\n") << QStringList{" x:y z ", " x:y z ", " x:y z "};
        QTest::newRow("one line for one file")
            << QByteArray("a.pdf:pa:ss") << QStringList{"pa:ss", "-", "-"};
        QTest::newRow("a line per file, a colon in a name")
            << QByteArray("a.pdf:one\r\n\r\nb:c.pdf:two\n") << QStringList{"one", "two", "-"};
        QTest::newRow("absolute paths")
            << QByteArray("ABS/a.pdf:one\nABS/b:c.pdf:\n") << QStringList{"one", "", "-"};
    }
    void passwordFileLines() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        content.replace("ABS", QFile::encodeName(m_dir.path()));
        const QString path = write("passwords", content);
        QString error;
        std::optional<PasswordFile> passwords = PasswordFile::read(path, &error);
        QVERIFY2(passwords, qPrintable(error));
        const QStringList sources{m_dir.filePath("a.pdf"), m_dir.filePath("b:c.pdf"),
                                  m_dir.filePath("other.pdf")};
        for (int i = 0; i < sources.size(); ++i) {
            const std::optional<QString> password = passwords->passwordFor(sources[i]);
            QCOMPARE(password.value_or("-"), expected[i]);
        }
        // A password file is read once: nothing is asked after a refusal.
        QVERIFY(!passwords->passwordAfterRefusal(sources[0], true));
    }

    void unusablePasswordFiles_data() {
        QTest::addColumn<QByteArray>("content"); // empty: the file is missing
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << "not a file";
        QTest::newRow("a line naming no file")
            << QByteArray("a.pdf:one\nnot-there.pdf:two\n") << "line 2";
        QTest::newRow("a line without a colon") << QByteArray("a.pdf:one\nsecret\n") << "line 2";
    }
    void unusablePasswordFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path =
            content.isEmpty() ? m_dir.filePath("no such file") : write("bad passwords", content);
        QString error;
        QVERIFY(!PasswordFile::read(path, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The reason never repeats a line, which may be a password.
        QVERIFY(!error.contains("two") && !error.contains("secret"));
    }

    // The user is asked once per file; "for the remaining files" answers later files until
    // it fails one, which is then asked about itself.
    void askedOncePerFile() {
        ScriptedDialogs dialogs;
        dialogs.nextPassword(ui::PasswordAnswer{QStringLiteral("first"), true});
        dialogs.nextPassword(ui::PasswordAnswer{QStringLiteral("second"), false});
        AskedPasswords passwords;
        QVERIFY(!passwords.passwordFor("a.pdf"));
        QCOMPARE(passwords.passwordAfterRefusal("a.pdf", false), QStringLiteral("first"));
        QVERIFY(!passwords.passwordAfterRefusal("a.pdf", true)); // asked once already
        QCOMPARE(passwords.passwordAfterRefusal("b.pdf", false), QStringLiteral("first"));
        QCOMPARE(passwords.passwordAfterRefusal("b.pdf", true), QStringLiteral("second"));
        QVERIFY(!passwords.passwordAfterRefusal("b.pdf", true));
        QCOMPARE(dialogs.shownOfKind("password").size(), 2);
        QCOMPARE(dialogs.shownOfKind("password").last().extra, QStringLiteral("wrong"));
    }

    // The hand-over file holds the password, only its owner may read it, and it is gone
    // with the hand-over.
    void handOverIsPrivateAndRemoved() {
        QString path;
        {
            PasswordHandOver handOver(m_dir.path(), QStringLiteral("pässword"));
            path = handOver.path();
            QVERIFY(!path.isEmpty());
            QCOMPARE(QFileInfo(path).permissions() &
                         (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteGroup | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QStringLiteral("pässword\n").toUtf8());
        }
        QVERIFY(!QFileInfo::exists(path));
        PasswordHandOver nowhere(m_dir.filePath("no such folder"), QStringLiteral("x"));
        QVERIFY(nowhere.path().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
