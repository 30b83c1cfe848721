/*
 * Small path checks for the file list, built on the platform attribute query and QFileInfo.
 */
#include "PathHelpers.h"

#include "platform/FileAttributes.h"

#include <QDateTime>
#include <QFileInfo>

namespace filelist {

QString CollapseBackslashes(const QString& path) {
    const QChar sep = platform::nativeSeparator();
    const QString pair = QString(sep) + sep;
    if (!path.startsWith(sep)) {
        QString result = path;
        return result.replace(pair, QString(sep));
    }
    // The whole leading run of separators is skipped before collapsing. Example off Windows:
    // "///a//b" leaves "a//b", which becomes "a/b", and "/a/b" is returned.
    qsizetype start = 1;
    while (start < path.size() && path.at(start) == sep)
        ++start;
    QString rest = path.mid(start);
    rest.replace(pair, QString(sep));
#ifdef Q_OS_WIN
    return pair + rest;
#else
    return sep + rest;
#endif
}

bool FolderExistsByAttr(const QString& path) {
    const platform::AttributeQuery query = platform::fileAttributes(path);
    return query.ok() && (query.value & platform::AttrDirectory);
}

bool FileExistsByDate(const QString& path) {
    // A file counts as present when its modification time is readable; an empty path is false
    // without asking.
    return !path.isEmpty() && QFileInfo(path).lastModified().isValid();
}

} // namespace filelist
