#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

// Removes the tree at `path` whatever its names and depth: QDir cannot reach a name that is
// not valid UTF-8 or a path longer than the system allows, rm works through folder handles.
inline void removeWholeTree(const QString& path) {
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), path});
}

// A folder tree on disk with everything the walk must treat specially: three levels below the
// root, names in mixed letter case and in Greek and Chinese, files without extension or with
// two dots, "~" names, writable and read-only dot-files, a hidden folder, sub-folders whose
// names hold a control character or "?" (walked like any other), a link that loops back to the
// root, a link to a sibling folder and a link to a file.
class FolderFixture {
public:
    FolderFixture() {
        const QStringList files = {
            "a.pdf",
            "B.PDF",
            "c.Pdf",
            "notes.txt",
            "noext",
            "~temp.pdf",
            "double..pdf",
            ".hidden.pdf",
            ".readonly.pdf",
            ".config/c.pdf",
            "alpha/x.pdf",
            "alpha/y.txt",
            "alpha/deep/z.pdf",
            "alpha/deep/deeper/w.pdf",
            "beta/B1.pdf",
            "beta/~b.pdf",
            QStringLiteral("beta/bad\x01"
                           "dir/hidden.pdf"),
            "beta/what?/q.pdf",
            "beta/gamma/g.PDF",
            "Ελληνικά/έγγραφο.pdf",
            "中文/文件.pdf",
            "中文/子/深.pdf",
        };
        for (const QString& file : files)
            write(file);
        QFile::setPermissions(path(".readonly.pdf"),
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        link("../..", "alpha/deep/loop"); // back to the root: a walk that follows it never ends
        link("alpha", "linkdir");         // the same folder twice, if followed
        link("a.pdf", "linkfile.pdf");
    }

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QStringList paths(const QStringList& relative) const {
        QStringList result;
        for (const QString& r : relative)
            result.append(path(r));
        return result;
    }

    void write(const QString& relative, const QByteArray& content = "%PDF-1.4\n") const {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    void link(const QString& target, const QString& relative) const {
        const QByteArray from = QFile::encodeName(target);
        const QByteArray to = QFile::encodeName(path(relative));
        if (::symlink(from.constData(), to.constData()) != 0)
            qWarning("cannot create link %s", to.constData());
    }

    // Every file of the tree matching "*.pdf", in the order the scan must add them: level by
    // level, folders of one level in their parents' order, names in letter-case-blind order.
    static QStringList pdfOrder() {
        return {
            ".readonly.pdf",
            "a.pdf",
            "B.PDF",
            "c.Pdf",
            "double..pdf",
            "linkfile.pdf",
            ".config/c.pdf",
            "alpha/x.pdf",
            "beta/B1.pdf",
            "Ελληνικά/έγγραφο.pdf",
            "中文/文件.pdf",
            "alpha/deep/z.pdf",
            QStringLiteral("beta/bad\x01"
                           "dir/hidden.pdf"),
            "beta/gamma/g.PDF",
            "beta/what?/q.pdf",
            "中文/子/深.pdf",
            "alpha/deep/deeper/w.pdf",
        };
    }

    // pdfOrder() without the files below alpha/, for walks that lose that folder on the way.
    static QStringList pdfOrderWithoutAlpha() {
        QStringList order = pdfOrder();
        order.removeIf(
            [](const QString& path) { return path.startsWith(QLatin1String("alpha/")); });
        return order;
    }

    // Every file that "*.*" adds: the above plus the other extensions, in the same order.
    static QStringList allOrder() {
        return {
            ".readonly.pdf",
            "a.pdf",
            "B.PDF",
            "c.Pdf",
            "double..pdf",
            "linkfile.pdf",
            "noext",
            "notes.txt",
            ".config/c.pdf",
            "alpha/x.pdf",
            "alpha/y.txt",
            "beta/B1.pdf",
            "Ελληνικά/έγγραφο.pdf",
            "中文/文件.pdf",
            "alpha/deep/z.pdf",
            QStringLiteral("beta/bad\x01"
                           "dir/hidden.pdf"),
            "beta/gamma/g.PDF",
            "beta/what?/q.pdf",
            "中文/子/深.pdf",
            "alpha/deep/deeper/w.pdf",
        };
    }

private:
    QTemporaryDir m_dir;
};
