/*
 * Data-driven Qt tests pin down the path helpers: splitting a path into name and folder, dropping
 * an extension, merging repeated separators, checking whether entries exist, deleting files
 * quietly or with an error, and making a path printable on one line. Each test slot has a matching
 * _data slot, and QTest feeds its rows one at a time through QFETCH. Rows are written with slashes
 * and passed through Native, so the same rows hold on Windows; rows that depend on the separator
 * sit behind Q_OS_WIN checks. Tests that touch the disk build their entries in a fresh
 * QTemporaryDir for each row, so no row sees another row's files.
 */
#include "core/files/PathUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Test paths are written with slashes and turned into this system's form.
QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // Succeeds only when the file opens and every byte is written, so a short write fails the
    // QVERIFY that builds the fixture.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened yields a fixed marker, so the comparison fails with a visible
    // value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// -1 stands for "no value".
int AsNumber(std::optional<bool> value) {
    // Turns the optional result into a plain int so QCOMPARE can match it against the int data
    // column: false gives 0, true gives 1, and an empty optional gives -1.
    return value ? int(*value) : -1;
}

} // namespace

class TestPathUtils : public QObject {
    Q_OBJECT
private slots:
    void nameParts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("folder");
        QTest::newRow("two dots") << "/in/a.b.pdf"
                                  << "a.b.pdf"
                                  << "/in/";
        QTest::newRow("name alone") << "a.pdf"
                                    << "a.pdf"
                                    << "";
        QTest::newRow("in the root") << "/a.pdf"
                                     << "a.pdf"
                                     << "/";
        // A trailing separator leaves an empty name, and the whole path becomes the folder.
        QTest::newRow("folder ending in a separator") << "/in/"
                                                      << ""
                                                      << "/in/";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("no extension") << "/in/noext"
                                      << "noext"
                                      << "/in/";
        // A dot in a folder name does not give the last part an extension or change where the name
        // starts.
        QTest::newRow("dot only in a folder") << "/in.d/noext"
                                              << "noext"
                                              << "/in.d/";
        QTest::newRow("dot-file") << "/home/u/.profile"
                                  << ".profile"
                                  << "/home/u/";
        QTest::newRow("non-Latin") << "/Ελλάδα/中文.pdf"
                                   << "中文.pdf"
                                   << "/Ελλάδα/";
    }
    void nameParts() {
        QFETCH(QString, path);
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        // Both the input and the expected parts go through Native, so on Windows "/in/a.b.pdf"
        // becomes "\in\a.b.pdf" and still splits into "a.b.pdf" and "\in\".
        QCOMPARE(fileNamePart(Native(path)), Native(fileName));
        QCOMPARE(folderPart(Native(path)), Native(folder));
    }

#ifndef Q_OS_WIN
    // Only the native separator separates: elsewhere a backslash is part of a name.
    void backslashIsPartOfNameOutsideWindows() {
        // Outside Windows the backslash in "a\b.pdf" is an ordinary character, so the name is
        // taken whole and there is no folder part.
        QCOMPARE(fileNamePart(QStringLiteral("/in/a\\b.pdf")), QStringLiteral("a\\b.pdf"));
        QCOMPARE(folderPart(QStringLiteral("a\\b.pdf")), QString());
    }
#endif

    void checkWithoutExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two dots") << "a.b.pdf"
                                  << "a.b";
        QTest::newRow("one dot") << "report.pdf"
                                 << "report";
        QTest::newRow("dot-file kept") << ".profile"
                                       << ".profile";
        QTest::newRow("no dot") << "noext"
                                << "noext";
        QTest::newRow("empty") << ""
                               << "";
        // Only the text after the last dot is dropped, so "a." loses its empty extension and
        // becomes "a".
        QTest::newRow("trailing dot") << "a."
                                      << "a";
        // Only a dot at index 0 marks a dot-file; in "..pdf" the last dot is at index 1, so ".pdf"
        // is dropped and "." remains.
        QTest::newRow("dot at position 2") << "..pdf"
                                           << ".";
    }
    void checkWithoutExtension() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(withoutExtension(name), expected);
    }

    void checkCollapseBackslashes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
#ifdef Q_OS_WIN
        QTest::newRow("drive root joined") << "C:\\\\a.pdf"
                                           << "C:\\a.pdf";
        QTest::newRow("folder joined") << "C:\\in\\\\a_Stamped.pdf"
                                       << "C:\\in\\a_Stamped.pdf";
        // A pair becomes one backslash, but these rows expect runs of three and four to both come
        // out as two.
        QTest::newRow("run of three") << "C:\\in\\\\\\a.pdf"
                                      << "C:\\in\\\\a.pdf";
        QTest::newRow("run of four") << "C:\\in\\\\\\\\a.pdf"
                                     << "C:\\in\\\\a.pdf";
        QTest::newRow("unchanged") << "C:\\in\\a.pdf"
                                   << "C:\\in\\a.pdf";
        // The leading pair of a network path stays, while the doubled separator later in the path
        // is merged.
        QTest::newRow("UNC kept") << "\\\\srv\\docs\\\\a.pdf"
                                  << "\\\\srv\\docs\\a.pdf";
        QTest::newRow("four leading") << "\\\\\\\\srv\\a.pdf"
                                      << "\\\\srv\\a.pdf";
        // In these rows the start of the path ends up with two backslashes: one becomes two, four
        // become two, and five separators alone become two.
        QTest::newRow("one leading gains one") << "\\a.pdf"
                                               << "\\\\a.pdf";
        QTest::newRow("separators only") << "\\\\\\\\\\"
                                         << "\\\\";
        // Forward slashes stay untouched on Windows, because only the native separator is merged.
        QTest::newRow("slash is no separator here") << "C://a.pdf"
                                                    << "C://a.pdf";
#else
        QTest::newRow("root joined") << "//a_Stamped.pdf"
                                     << "/a_Stamped.pdf";
        QTest::newRow("folder joined") << "/in//a_Stamped.pdf"
                                       << "/in/a_Stamped.pdf";
        // As in the Windows rows, three and four slashes inside a path both become two.
        QTest::newRow("run of three") << "/in///a.pdf"
                                      << "/in//a.pdf";
        QTest::newRow("run of four") << "/in////a.pdf"
                                     << "/in//a.pdf";
        QTest::newRow("unchanged") << "/in/a.pdf"
                                   << "/in/a.pdf";
        // Unlike the Windows rows, leading runs shrink to one slash: four give "/srv/a.pdf", and
        // five alone give "/".
        QTest::newRow("four leading") << "////srv/a.pdf"
                                      << "/srv/a.pdf";
        QTest::newRow("one leading stays one") << "/a.pdf"
                                               << "/a.pdf";
        QTest::newRow("separators only") << "/////"
                                         << "/";
        QTest::newRow("backslash is no separator here") << "/in\\\\a.pdf"
                                                        << "/in\\\\a.pdf";
#endif
        QTest::newRow("empty") << ""
                               << "";
        // These rows are shared by both systems because Native writes them with the local
        // separator.
        QTest::newRow("relative, doubled") << Native("in//a.pdf") << Native("in/a.pdf");
        QTest::newRow("several doubled") << Native("a//b//c") << Native("a/b/c");
    }
    void checkCollapseBackslashes() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(collapseBackslashes(path), expected);
    }

    void existence_data() {
        QTest::addColumn<QString>("entry"); // relative to a fresh folder
        QTest::addColumn<bool>("existsByDate");
        QTest::addColumn<int>("folderByAttr"); // 1 true, 0 false, -1 no value
        // The rows expect fileExistsByDate to be true for folders as well as files, and
        // folderExistsByAttr to give no value for anything missing.
        QTest::newRow("file") << "file.pdf" << true << 0;
        QTest::newRow("folder") << "folder" << true << 1;
        QTest::newRow("missing") << "missing.pdf" << false << -1;
        QTest::newRow("inside a missing folder") << "nowhere/a.pdf" << false << -1;
        QTest::newRow("non-Latin file") << "中文 Ελλάδα.pdf" << true << 0;
        QTest::newRow("empty text") << "" << false << -1;
#ifndef Q_OS_WIN
        // Links are followed: a link to a folder counts as an existing folder, and a link whose
        // target is gone counts as missing.
        QTest::newRow("link to a folder") << "folder-link" << true << 1;
        QTest::newRow("dangling link") << "dangling-link" << false << -1;
#endif
    }
    void existence() {
        QFETCH(QString, entry);
        QFETCH(bool, existsByDate);
        QFETCH(int, folderByAttr);
        // The fixtures are rebuilt for every row, because each row runs the slot once with its own
        // temporary folder.
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("file.pdf")), "x"));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("中文 Ελλάδα.pdf")), "x"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
#ifndef Q_OS_WIN
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("folder")),
                            dir.filePath(QStringLiteral("folder-link"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")),
                            dir.filePath(QStringLiteral("dangling-link"))));
#endif
        // An empty entry is passed as a null path rather than through filePath, which would name
        // the temporary folder itself and turn the row into a folder test.
        const QString path = entry.isEmpty() ? QString() : Native(dir.filePath(entry));
        QCOMPARE(fileExistsByDate(path), existsByDate);
        QCOMPARE(AsNumber(folderExistsByAttr(path)), folderByAttr);
    }

    void checkDeleteQuietly_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("gone");
        QTest::newRow("file") << "a_Stamped.pdf" << true;
        QTest::newRow("read-only file") << "read-only.pdf" << true;
        QTest::newRow("non-Latin file") << "中文_Stamped.pdf" << true;
        QTest::newRow("missing file") << "missing.pdf" << true;
        // Never a folder, and the failure to remove it stays quiet.
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("empty text") << "" << true;
    }
    void checkDeleteQuietly() {
        QFETCH(QString, entry);
        QFETCH(bool, gone);
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("a_Stamped.pdf")), "x"));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("中文_Stamped.pdf")), "x"));
        const QString readOnly = dir.filePath(QStringLiteral("read-only.pdf"));
        QVERIFY(WriteFile(readOnly, "x"));
        // Only read permissions remain, so the row checks that the delete succeeds without write
        // access to the file.
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

        const QString path = entry.isEmpty() ? QString() : Native(dir.filePath(entry));
        deleteQuietly(path);
        // An empty path has nothing to look up afterwards, so that row only checks that the call
        // returns normally.
        if (!entry.isEmpty())
            QCOMPARE(QFileInfo::exists(path), !gone);
        // Every row also checks that the folder survived, so a delete aimed at any other entry
        // never removes it.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("folder"))));
    }

#ifndef Q_OS_WIN
    void deleteQuietlyRemovesLinkNotTarget() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("source.pdf"));
        const QString link = dir.filePath(QStringLiteral("a_Stamped.pdf"));
        QVERIFY(WriteFile(target, "keep me"));
        // The target is made read-only so the test can later tell whether deleting the link
        // changed its permissions.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
        QVERIFY(QFile::link(target, link));
        deleteQuietly(link);
        // The link itself must be gone, while the file it pointed to keeps its content and still
        // lacks owner write permission.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(ReadFile(target), QByteArray("keep me"));
        QCOMPARE(QFile::permissions(target) & QFileDevice::WriteOwner, QFileDevice::Permissions());
    }
#endif

    void checkForceDelete_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("fragment"); // empty: succeeds
        QTest::newRow("read-only file") << "read-only.pdf"
                                        << "";
        // These rows expect a FileOperationError whose message names both the reason and the path.
        QTest::newRow("missing file") << "missing.pdf"
                                      << "does not exist";
        QTest::newRow("folder") << "folder"
                                << "is a folder";
    }
    void checkForceDelete() {
        QFETCH(QString, entry);
        QFETCH(QString, fragment);
        QTemporaryDir dir;
        const QString readOnly = dir.filePath(QStringLiteral("read-only.pdf"));
        QVERIFY(WriteFile(readOnly, "x"));
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString path = Native(dir.filePath(entry));
        try {
            forceDelete(path);
            // This line is reached only when no exception was thrown, which fails any row that
            // expects an error.
            QVERIFY2(fragment.isEmpty(), "no error raised");
            QVERIFY(!QFileInfo::exists(path));
        } catch (const FileOperationError& error) {
            const QString message = QString::fromStdString(error.what());
            QVERIFY2(!fragment.isEmpty(), qPrintable(message));
            // The message must contain the full native path as well as the reason fragment.
            QVERIFY2(message.contains(fragment) && message.contains(path), qPrintable(message));
        }
        // The folder must still exist after forceDelete refuses it.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("folder"))));
    }

    // Deleting lets the window handle what is waiting before it touches the disk.
    void windowEventsProcessedFirst() {
        QTemporaryDir dir;
        const QString path = Native(dir.filePath(QStringLiteral("a.pdf")));
        QVERIFY(WriteFile(path, "x"));
        int handled = 0;
        // A zero-delay timer is queued before the call, and no event loop runs in this test, so
        // the lambda runs only if deleteQuietly itself handles pending events.
        QTimer::singleShot(0, this, [&handled] { ++handled; });
        deleteQuietly(path);
        // A count of exactly 1 shows that the queued event was handled once during the call, and
        // the next check shows the file was still removed.
        QCOMPARE(handled, 1);
        QVERIFY(!QFileInfo::exists(path));
    }

    // A path in a one-line message: control characters become visible symbols, nothing else
    // changes.
    void checkShownPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "/in/a b?.pdf"
                               << "/in/a b?.pdf";
        QTest::newRow("tab and line breaks")
            << "/in/a\tb\nc\rd" << QString::fromUtf8("/in/a\u2409b\u240Ac\u240Dd");
        QTest::newRow("code 1 and 127")
            << QString("/x") + QChar(1) + QChar(0x7F) << QString::fromUtf8("/x\u2401\u2421");
        QTest::newRow("replacement character and Greek")
            << QString::fromUtf8("/\uFFFD/\u0394") << QString::fromUtf8("/\uFFFD/\u0394");
    }
    void checkShownPath() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(shownPath(path), shown);
    }
};

// QTEST_GUILESS_MAIN creates a core application without a GUI, which still gives the event queue
// that the timer test relies on.
QTEST_GUILESS_MAIN(TestPathUtils)
#include "tst_pathutils.moc"
