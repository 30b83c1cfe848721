#include "core/files/FileAttributes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <vector>

#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#else
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif

namespace platform {
namespace {

// Name order without regard to letter case; names that differ only in case keep a fixed
// order too, so every listing of an unchanged folder comes out the same.
bool nameBefore(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// Collects a listing's entries and hands them over sorted.
class ListingBuilder {
public:
    void add(const QString& name, bool realFolder, bool plainFile) {
        if (realFolder)
            m_folders.append(name);
        else
            m_others.push_back({name, plainFile});
    }
    void finish(FolderListing& listing) {
        std::sort(m_folders.begin(), m_folders.end(), nameBefore);
        std::sort(m_others.begin(), m_others.end(),
                  [](const Other& a, const Other& b) { return nameBefore(a.name, b.name); });
        listing.subFolders = std::move(m_folders);
        for (const Other& other : m_others) {
            listing.others.append(other.name);
            listing.othersArePlainFiles.append(other.plainFile);
        }
    }

private:
    struct Other {
        QString name;
        bool plainFile;
    };
    QStringList m_folders;
    std::vector<Other> m_others;
};

#ifdef Q_OS_WIN

PathError errorKind(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME:
        return PathError::NotFound;
    case ERROR_ACCESS_DENIED:
        return PathError::AccessDenied;
    default:
        return PathError::Other;
    }
}

std::wstring wide(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

#else

PathError errorKind(int code) {
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return PathError::NotFound;
    case EACCES:
    case EPERM:
        return PathError::AccessDenied;
    default:
        return PathError::Other;
    }
}

// The last component of a path, trailing separators ignored.
QString lastComponent(const QString& path) {
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    const qsizetype start = path.lastIndexOf(QLatin1Char('/'), end - 1) + 1;
    return path.mid(start, end - start);
}

#endif

} // namespace

QChar nativeSeparator() {
    return QDir::separator();
}

#ifdef Q_OS_WIN

AttributeQuery fileAttributes(const QString& path) {
    AttributeQuery result;
    if (path.isEmpty()) {
        result.error = PathError::NotFound;
        return result;
    }
    const DWORD value = GetFileAttributesW(wide(path).c_str());
    if (value == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        result.error = errorKind(code);
        result.reason = qt_error_string(int(code));
        return result;
    }
    result.value = int(value);
    result.isFile = !(value & FILE_ATTRIBUTE_DIRECTORY) && isExistingFile(path);
    return result;
}

bool isDriveRoot(const QString& folder) {
    return !folder.isEmpty() && QDir(folder).isRoot();
}

bool isExistingFile(const QString& path) {
    if (path.isEmpty())
        return false;
    const HANDLE handle =
        CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

FolderListing listFolder(const QString& folder, const ListingProgress& progress) {
    FolderListing listing;
    QString pattern = QDir::toNativeSeparators(folder);
    if (!pattern.endsWith(QLatin1Char('\\')))
        pattern += QLatin1Char('\\');
    pattern += QLatin1Char('*');
    ListingBuilder entries;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW(pattern.toStdWString().c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) { // an empty drive root has no entries at all
            listing.error = errorKind(code);
            listing.reason = qt_error_string(int(code));
        }
        return listing;
    }
    if (progress && !progress()) {
        FindClose(find);
        return listing;
    }
    qsizetype read = 0;
    do {
        if (++read % kEntriesPerProgress == 0 && progress && !progress()) {
            SetLastError(ERROR_NO_MORE_FILES);
            break;
        }
        const QString name = QString::fromWCharArray(data.cFileName);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        const bool isLink = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        entries.add(name, isFolder && !isLink, !isFolder && !isLink);
    } while (FindNextFileW(find, &data));
    const DWORD code = GetLastError();
    FindClose(find);
    if (code != ERROR_NO_MORE_FILES) {
        listing.error = errorKind(code);
        listing.reason = qt_error_string(int(code));
    }
    entries.finish(listing);
    return listing;
}

bool isPseudoFileSystem(const QString&) {
    return false;
}

#else

AttributeQuery fileAttributes(const QString& path) {
    AttributeQuery result;
    if (path.isEmpty()) {
        result.error = PathError::NotFound;
        return result;
    }
    // Without its trailing separators, so that a link is described and not what it leads to.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QByteArray encoded = QFile::encodeName(trimmed);
    struct stat own {};
    if (::lstat(encoded.constData(), &own) != 0) {
        const int code = errno;
        result.error = errorKind(code);
        result.reason = qt_error_string(code);
        return result;
    }
    // A link describes itself as a reparse point; the rest comes from what it leads to
    // (a broken link counts as an ordinary entry).
    struct stat target = own;
    int value = 0;
    bool targetKnown = true;
    if (S_ISLNK(own.st_mode)) {
        value |= AttrReparsePoint;
        if (::stat(encoded.constData(), &target) != 0) {
            target = own;
            targetKnown = false;
        }
    }
    result.isFile = targetKnown && S_ISREG(target.st_mode);
    value |= S_ISDIR(target.st_mode) ? AttrDirectory : AttrArchive;
    if (!(target.st_mode & S_IWUSR))
        value |= AttrReadOnly;
    if (lastComponent(path).startsWith(QLatin1Char('.')))
        value |= AttrHidden;
    result.value = value;
    return result;
}

bool isDriveRoot(const QString& folder) {
    return !folder.isEmpty() && std::all_of(folder.cbegin(), folder.cend(),
                                            [](QChar c) { return c == QLatin1Char('/'); });
}

bool isExistingFile(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

FolderListing listFolder(const QString& folder, const ListingProgress& progress) {
    FolderListing listing;
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = ::opendir(encoded.constData());
    if (!dir) {
        const int code = errno;
        listing.error = errorKind(code);
        listing.reason = qt_error_string(code);
        return listing;
    }
    ListingBuilder entries;
    QByteArray base = encoded;
    if (!base.endsWith('/'))
        base += '/';
    bool goOn = !progress || progress();
    for (qsizetype read = 1; goOn; ++read) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            // A folder can fail while it is read as well as when it is opened (it was removed,
            // access was withdrawn on a network share): the same failure, the same handling.
            const int code = errno;
            if (code != 0) {
                listing.error = errorKind(code);
                listing.reason = qt_error_string(code);
            }
            break;
        }
        if (read % kEntriesPerProgress == 0 && progress)
            goOn = progress();
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        bool realFolder = false;
        bool plainFile = false;
#ifdef _DIRENT_HAVE_D_TYPE
        if (entry->d_type == DT_DIR) {
            realFolder = true;
        } else if (entry->d_type == DT_REG) {
            plainFile = true;
        } else if (entry->d_type == DT_UNKNOWN) {
#else
        {
#endif
            struct stat info {};
            if (::lstat((base + raw).constData(), &info) == 0) {
                realFolder = S_ISDIR(info.st_mode);
                plainFile = S_ISREG(info.st_mode);
            }
        }
        entries.add(QFile::decodeName(raw), realFolder, plainFile);
    }
    ::closedir(dir);
    entries.finish(listing);
    return listing;
}

bool isPseudoFileSystem(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    for (const QLatin1String top :
         {QLatin1String("/proc"), QLatin1String("/sys"), QLatin1String("/dev")}) {
        if (clean == top || clean.startsWith(top + QLatin1Char('/')))
            return true;
    }
#ifdef Q_OS_LINUX
    // The same file systems mounted elsewhere, told by their type. devtmpfs shares its type
    // with every tmpfs and is recognised by its usual place only.
    constexpr unsigned long kPseudoTypes[] = {
        0x9fa0,     // proc
        0x62656572, // sysfs
        0x1cd1,     // devpts
        0x27e0eb,   // cgroup
        0x63677270, // cgroup2
        0x64626720, // debugfs
        0x74726163, // tracefs
        0x73636673, // securityfs
        0xcafe4a11, // bpf
        0x6165676c, // pstore
        0x62656570, // configfs
        0xf97cff8c, // selinuxfs
        0x65735543, // fusectl
        0x19800202, // mqueue
        0x42494e4d, // binfmt_misc
        0xde5e81e4, // efivarfs
        0x6e736673, // nsfs
    };
    struct statfs info {};
    if (::statfs(QFile::encodeName(folder).constData(), &info) == 0) {
        const auto type = static_cast<unsigned long>(info.f_type);
        return std::find(std::begin(kPseudoTypes), std::end(kPseudoTypes), type) !=
               std::end(kPseudoTypes);
    }
#endif
    return false;
}

#endif

} // namespace platform
