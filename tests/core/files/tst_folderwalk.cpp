// The folder walk behind "Add All PDF In Folder", dropped folders and folders given to the
// batch: real trees on disk, made byte by byte where a name is not valid UTF-8.
#include "FolderFixture.h"
#include "PermissionChecks.h"
#include "core/files/FileAttributes.h"
#include "core/files/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One thing to make in a test tree, relative to its root, in the bytes the file system gets.
struct Made {
    enum class Kind { Folder, File, Link, Mode };
    Kind kind;
    QByteArray path;
    QByteArray target; // Link: what it points to
    mode_t mode = 0;   // Mode: the permissions the entry gets once everything is made
};
using Tree = QList<Made>;

Made folder(const QByteArray& path) {
    return {Made::Kind::Folder, path, {}};
}
Made file(const QByteArray& path) {
    return {Made::Kind::File, path, {}};
}
Made symlinkTo(const QByteArray& target, const QByteArray& path) {
    return {Made::Kind::Link, path, target};
}
Made mode(const QByteArray& path, mode_t permissions) {
    return {Made::Kind::Mode, path, {}, permissions};
}

// A skipped entry as a row expects it: the path relative to the root, in bytes, and the
// reason (the system's own description of an error is written as %1 with its error number).
struct Skip {
    QByteArray path;
    QString reason;
    int error = 0;
};
using Skips = QList<Skip>;

} // namespace

Q_DECLARE_METATYPE(Tree)
Q_DECLARE_METATYPE(Skips)

namespace {

QString errorText(int code) {
    return qt_error_string(code);
}

// The path text of `relative` below `root`, as the walk shows it.
QString shown(const QString& root, const QByteArray& relative) {
    return root + QLatin1Char('/') + QFile::decodeName(relative);
}

bool make(const QByteArray& root, const Made& entry) {
    const QByteArray path = root + '/' + entry.path;
    switch (entry.kind) {
    case Made::Kind::Folder:
        return ::mkdir(path.constData(), 0755) == 0;
    case Made::Kind::File: {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && ::write(fd, "%PDF-1.4\n", 9) == 9 && ::close(fd) == 0;
    }
    case Made::Kind::Link:
        return ::symlink(entry.target.constData(), path.constData()) == 0;
    case Made::Kind::Mode:
        return ::chmod(path.constData(), entry.mode) == 0;
    }
    return false;
}

// Gives every entry whose permissions a row took away its owner's rights back, so that the
// temporary tree can be removed.
void restorePermissions(const QByteArray& root, const Tree& tree) {
    for (const Made& entry : tree) {
        if (entry.kind == Made::Kind::Mode)
            ::chmod((root + '/' + entry.path).constData(), 0755);
    }
}

// Makes the chain of folders `names` below `parent` through open folder handles, so that the
// chain may grow longer than the system lets a path be; each folder gets the file "f.pdf".
bool makeChain(const QByteArray& parent, const QList<QByteArray>& names) {
    int at = ::open(parent.constData(), O_RDONLY | O_DIRECTORY);
    for (const QByteArray& name : names) {
        if (at < 0 || ::mkdirat(at, name.constData(), 0755) != 0)
            break;
        const int next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(at);
        at = next;
        const int fd = ::openat(at, "f.pdf", O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            break;
        ::close(fd);
    }
    const bool made = at >= 0;
    if (at >= 0)
        ::close(at);
    return made;
}

QStringList filesBelow(const QString& root, const QList<QByteArray>& relative) {
    QStringList paths;
    for (const QByteArray& r : relative)
        paths.append(shown(root, r));
    return paths;
}

QStringList describe(const QList<SkippedPath>& skipped) {
    QStringList lines;
    for (const SkippedPath& s : skipped)
        lines.append(s.path + QStringLiteral(": ") + s.reason);
    return lines;
}

QStringList describe(const QString& root, const Skips& skips) {
    QStringList lines;
    for (const Skip& s : skips)
        lines.append(shown(root, s.path) + QStringLiteral(": ") +
                     (s.error ? s.reason.arg(errorText(s.error)) : s.reason));
    return lines;
}

const QString kNotUtf8 = QStringLiteral("the name is not valid UTF-8");
const QString kCannotRead = QStringLiteral("the folder cannot be read: %1");
const QString kCannotExamine = QStringLiteral("the file cannot be examined: %1");

} // namespace

class TestFolderWalk : public QObject {
    Q_OBJECT
private slots:
    // Trees with every kind of name and folder a walk meets, through the real walk: what it
    // takes, in order, and what it reports as skipped. The kernel's permission checks apply
    // during the walk also when the tests run as root.
    void walkTakesAndReports_data() {
        QTest::addColumn<Tree>("tree");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<QByteArray>>("found");
        QTest::addColumn<Skips>("skipped");

        QTest::newRow("question marks in folder and file names")
            << Tree{folder("what?"), file("what?/q?.pdf"), file("a?.pdf")} << "*.pdf"
            << QList<QByteArray>{"a?.pdf", "what?/q?.pdf"} << Skips{};
        QTest::newRow("tabs in folder and file names")
            << Tree{folder("a\tb"), file("a\tb/c\td.pdf"), file("\t.pdf")} << "*.pdf"
            << QList<QByteArray>{"\t.pdf", "a\tb/c\td.pdf"} << Skips{};
        QTest::newRow("line breaks in folder and file names")
            << Tree{folder("a\nb"), file("a\nb/c\nd.pdf"), folder("a\r"), file("a\r/x.pdf")}
            << "*.pdf" << QList<QByteArray>{"a\nb/c\nd.pdf", "a\r/x.pdf"} << Skips{};
        QTest::newRow("other control characters (1, 31, 127, U+009F)")
            << Tree{folder("x\x01\x1f\x7f\xc2\x9f"), file("x\x01\x1f\x7f\xc2\x9f/y\x01.pdf")}
            << "*.pdf" << QList<QByteArray>{"x\x01\x1f\x7f\xc2\x9f/y\x01.pdf"} << Skips{};
        // The wanted files and every folder with such a name are reported; a name that the
        // pattern or the "~" rule leaves out would not be taken anyway, and is not.
        QTest::newRow("names that are not valid UTF-8")
            << Tree{folder("bad\xff"),      file("bad\xff/in.pdf"), file("caf\xe9.pdf"),
                    file("caf\xe9.txt"),    file("~\xff.pdf"),      folder("sur\xed\xa0\x80"),
                    folder("over\xc0\xaf"), file("good.pdf")}
            << "*.pdf" << QList<QByteArray>{"good.pdf"}
            << Skips{{"bad\xff", kNotUtf8},
                     {"caf\xe9.pdf", kNotUtf8},
                     {"over\xc0\xaf", kNotUtf8},
                     {"sur\xed\xa0\x80", kNotUtf8}};
        QTest::newRow("unreadable folder")
            << Tree{folder("locked"), file("locked/in.pdf"), folder("open"), file("open/o.pdf"),
                    mode("locked", 0)}
            << "*.pdf" << QList<QByteArray>{"open/o.pdf"} << Skips{{"locked", kCannotRead, EACCES}};
        // Readable but not searchable: the names are listed, nothing can be looked at.
        QTest::newRow("folder that can be listed but not entered")
            << Tree{folder("listed"), file("listed/a.pdf"), folder("listed/sub"),
                    file("listed/sub/b.pdf"), mode("listed", 0444)}
            << "*.pdf" << QList<QByteArray>{}
            << Skips{{"listed/a.pdf", kCannotExamine, EACCES}, {"listed/sub", kCannotRead, EACCES}};
        QTest::newRow("link loops and links to folders are not followed")
            << Tree{folder("sub"),
                    file("sub/s.pdf"),
                    symlinkTo("..", "sub/up"),
                    symlinkTo(".", "self"),
                    symlinkTo("sub", "again"),
                    symlinkTo("sub/s.pdf", "linked.pdf"),
                    symlinkTo("nowhere.pdf", "broken.pdf")}
            << "*.pdf" << QList<QByteArray>{"linked.pdf", "sub/s.pdf"} << Skips{};
        QTest::newRow("hidden + archive and ~ files are left out quietly")
            << Tree{file(".w.pdf"), file(".r.pdf"),    mode(".r.pdf", 0444),
                    file("~t.pdf"), folder(".hidden"), file(".hidden/h.pdf")}
            << "*.pdf" << QList<QByteArray>{".r.pdf", ".hidden/h.pdf"} << Skips{};
        QTest::newRow("every name for *")
            << Tree{file("noext"), file("t?.txt"), folder("d\t"), file("d\t/n\n")} << "*"
            << QList<QByteArray>{"noext", "t?.txt", "d\t/n\n"} << Skips{};
    }
    void walkTakesAndReports() {
        QFETCH(Tree, tree);
        QFETCH(QString, pattern);
        QFETCH(QList<QByteArray>, found);
        QFETCH(Skips, skipped);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = QFile::encodeName(dir.path());
        const auto cleanUp = qScopeGuard([&] {
            restorePermissions(root, tree);
            removeWholeTree(dir.path());
        });
        for (const Made& entry : tree)
            QVERIFY2(make(root, entry), entry.path.constData());

        FolderWalkResult result;
        {
            PermissionChecksApply checks;
            QVERIFY(checks.ok());
            result = FolderWalk::walkFolderTree(dir.path(), pattern);
        }

        QCOMPARE(result.files, filesBelow(dir.path(), found));
        QCOMPARE(describe(result.skipped), describe(dir.path(), skipped));
        QVERIFY(!result.stopped);
    }

    // No limit of the walk's own: folders far beyond 260 characters are walked, down to where
    // the system itself can no longer name a path; that folder is reported, not dropped.
    void longPathsAreWalkedToTheSystemsLimit() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = QFile::encodeName(dir.path());
        // Folders of 100 characters down to about 3,900 characters; then one whose path passes
        // the system's limit (PATH_MAX, 4,096 bytes with the closing zero) by some 50.
        constexpr qsizetype kSystemLimit = 4096;
        QList<QByteArray> names;
        qsizetype length = root.size();
        while (length < kSystemLimit - 200) {
            names.append(QByteArray(100, 'd'));
            length += 101;
        }
        const qsizetype lastName = kSystemLimit + 50 - length - 1;
        names.append(QByteArray(lastName, 'e'));
        const bool made = makeChain(root, names);
        const auto cleanUp = qScopeGuard([&] { removeWholeTree(dir.path()); });
        QVERIFY(made);

        const FolderWalkResult result = FolderWalk::walkFolderTree(dir.path(), "*.pdf");

        QStringList expected;
        QByteArray path = root;
        for (qsizetype i = 0; i + 1 < names.size(); ++i) {
            path += '/' + names[i];
            expected.append(QFile::decodeName(path + "/f.pdf"));
        }
        const QString tooLong = QFile::decodeName(path + '/' + names.last());
        QCOMPARE(tooLong.size(), kSystemLimit + 50);
        QVERIFY(expected.size() > 30);
        QVERIFY(expected.first().size() < 260 && expected.last().size() > 3800);
        QCOMPARE(result.files, expected);
        QCOMPARE(describe(result.skipped),
                 QStringList{tooLong + ": " + kCannotRead.arg(errorText(ENAMETOOLONG))});
    }

    // The pause hook sees each folder once before it is listed, in level order (the folder,
    // then its sub-folders, then theirs), names in letter-case-blind order; link sub-folders
    // are not among them. Every name is walked, "?" and control characters included.
    void foldersAreVisitedOnceInLevelOrder() {
        FolderFixture tree;
        QStringList visited;
        FolderWalk::Hooks hooks;
        hooks.pause = [&](FolderWalk::Point point, const QString& folder) {
            if (point == FolderWalk::Point::BeforeListing)
                visited.append(folder);
            return false;
        };
        FolderWalk::walkFolderTree(tree.root(), "*", hooks);
        QStringList expected;
        for (const QString f :
             {"", ".config/", "alpha/", "beta/", "Ελληνικά/", "中文/", "alpha/deep/",
              "beta/bad\x01"
              "dir/",
              "beta/gamma/", "beta/what?/", "中文/子/", "alpha/deep/deeper/"})
            expected.append(tree.root() + "/" + f);
        QCOMPARE(visited, expected);
    }

    // Files go to the hook as they are found, the same as the result; a pause that answers
    // "stop" ends the walk there and says so.
    void hooksSeeFilesAndCanStop() {
        FolderFixture tree;
        QStringList handed;
        FolderWalk::Hooks hooks;
        hooks.fileFound = [&](const QString& path) { handed.append(path); };
        const FolderWalkResult whole = FolderWalk::walkFolderTree(tree.root(), "*.pdf", hooks);
        QCOMPARE(whole.files, tree.paths(FolderFixture::pdfOrder()));
        QCOMPARE(handed, whole.files);
        QVERIFY(!whole.stopped);

        handed.clear();
        hooks.pause = [&](FolderWalk::Point point, const QString& folder) {
            return point == FolderWalk::Point::AfterFolder && folder == tree.root() + "/";
        };
        const FolderWalkResult stopped = FolderWalk::walkFolderTree(tree.root(), "*.pdf", hooks);
        QVERIFY(stopped.stopped);
        QCOMPARE(stopped.files, tree.paths(FolderFixture::pdfOrder().mid(0, 6)));
        QCOMPARE(handed, stopped.files);
    }

    // A chosen folder that is not there is reported, not passed over.
    void missingChosenFolderIsReported() {
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing");
        const FolderWalkResult result = FolderWalk::walkFolderTree(missing, "*");
        QVERIFY(result.files.isEmpty());
        QCOMPARE(describe(result.skipped),
                 QStringList{missing + ": " + kCannotRead.arg(errorText(ENOENT))});
    }

    // A listing sets names that no path text can hold apart, looked at through their bytes.
    void listingSetsUnrepresentableNamesApart() {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        const auto cleanUp = qScopeGuard([&] { removeWholeTree(dir.path()); });
        QVERIFY(make(root, folder("d\xff")));
        QVERIFY(make(root, file("f\xfe.pdf")));
        QVERIFY(make(root, file("ok.pdf")));
        const ui::FolderListing listing = ui::listFolder(dir.path());
        QVERIFY(listing.ok());
        QCOMPARE(listing.subFolders, QStringList());
        QCOMPARE(listing.others, QStringList{"ok.pdf"});
        QCOMPARE(listing.unrepresentable.size(), 2);
        QCOMPARE(listing.unrepresentable[0].shownName, QString::fromUtf8("d\uFFFD"));
        QVERIFY(listing.unrepresentable[0].realFolder);
        QCOMPARE(listing.unrepresentable[1].shownName, QString::fromUtf8("f\uFFFD.pdf"));
        QVERIFY(!listing.unrepresentable[1].realFolder);
        QVERIFY(listing.unrepresentable[1].attributes.ok());
        QVERIFY(listing.unrepresentable[1].attributes.isFile);
    }

#ifdef Q_OS_LINUX
    // A folder that fails while it is read is handled like one that fails to open: a refusal
    // is "access denied". Here a folder opened by root is read after the process gave up
    // root: the system then refuses the reading itself.
    void refusalWhileReadingIsAccessDenied() {
        if (::geteuid() != 0)
            QSKIP("needs root, to give it up between opening and reading");
        const QString folder = QStringLiteral("/proc/%1/map_files").arg(::getpid());
        const pid_t child = ::fork();
        if (child == 0) {
            bool opened = false;
            const ui::FolderListing listing = ui::listFolder(folder, [&] {
                if (!opened) {
                    opened = true;
                    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                        ::_exit(3);
                }
                return true;
            });
            ::_exit(!opened ? 4 : listing.error == ui::PathError::AccessDenied ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // The kernel's own file systems are never descended into. The walk of "/" stops as soon
    // as it reaches the second level.
    void pseudoFileSystemsAreNotDescended() {
        QStringList firstLevel;
        FolderWalk::Hooks hooks;
        hooks.pause = [&](FolderWalk::Point point, const QString& folder) {
            if (point != FolderWalk::Point::BeforeListing)
                return false;
            if (folder.count(QLatin1Char('/')) > 2)
                return true;
            firstLevel.append(folder);
            return false;
        };
        FolderWalk::walkFolderTree(QStringLiteral("/"), "*.pdf", hooks);
        QVERIFY(firstLevel.contains(QStringLiteral("/usr/")));
        for (const char* pseudo : {"/proc/", "/sys/", "/dev/"})
            QVERIFY2(!firstLevel.contains(QLatin1String(pseudo)), pseudo);
        QVERIFY(ui::isPseudoFileSystem(QStringLiteral("/proc/self")));
        QVERIFY(ui::isPseudoFileSystem(QStringLiteral("/dev")));
        QVERIFY(!ui::isPseudoFileSystem(QDir::tempPath()));
        QVERIFY(!ui::isPseudoFileSystem(QStringLiteral("/devices")));
    }
#endif

    void listMatchingFilesIgnoresCaseAndFolders() {
        FolderFixture tree;
        QCOMPARE(FolderWalk::listMatchingFiles(tree.root(), "*.PDF"),
                 QStringList({".hidden.pdf", ".readonly.pdf", "a.pdf", "B.PDF", "c.Pdf",
                              "double..pdf", "linkfile.pdf", "~temp.pdf"}));
        QCOMPARE(FolderWalk::listMatchingFiles(tree.path("missing"), "*.*"), QStringList());
    }

    void checkIsExistingFile_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file") << "a.pdf" << true;
        QTest::newRow("read-only file") << ".readonly.pdf" << true;
        QTest::newRow("link to a file") << "linkfile.pdf" << true;
        QTest::newRow("folder") << "alpha" << false;
        QTest::newRow("link to a folder") << "linkdir" << false;
        QTest::newRow("missing") << "nothing.pdf" << false;
        QTest::newRow("Chinese name") << "中文/文件.pdf" << true;
    }
    void checkIsExistingFile() {
        QFETCH(QString, relative);
        QFETCH(bool, exists);
        FolderFixture tree;
        QCOMPARE(ui::isExistingFile(tree.path(relative)), exists);
    }

    void checkMatchesPattern_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("extension") << "a.pdf"
                                   << "*.pdf" << true;
        QTest::newRow("other case") << "A.PdF"
                                    << "*.pdf" << true;
        QTest::newRow("longer extension") << "a.pdfx"
                                          << "*.pdf" << false;
        QTest::newRow("extension only at end") << "a.pdf.txt"
                                               << "*.pdf" << false;
        QTest::newRow("two dots") << "a.b.pdf"
                                  << "*.pdf" << true;
        QTest::newRow("all, no dot") << "noext"
                                     << "*.*" << true;
        QTest::newRow("no dot, pattern needs one") << "pdf"
                                                   << "*.pdf" << false;
        QTest::newRow("leading dot answer") << "a..pdf"
                                            << "*..pdf" << true;
        QTest::newRow("leading dot answer, one dot") << "a.pdf"
                                                     << "*..pdf" << false;
        QTest::newRow("question mark") << "a.pdf"
                                       << "*.p?f" << true;
        QTest::newRow("brackets are plain") << "a.[ab]"
                                            << "*.[ab]" << true;
        QTest::newRow("brackets do not match a letter") << "a.a"
                                                        << "*.[ab]" << false;
        QTest::newRow("Greek case") << "Α.ΠΔΦ"
                                    << "*.πδφ" << true;
    }
    void checkMatchesPattern() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(FolderWalk::matchesPattern(name, pattern), matches);
    }
};

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
