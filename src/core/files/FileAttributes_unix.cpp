#include "core/files/FileAttributes.h"
#include "core/files/FolderListingBuilder.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif

// File attributes and folder listings on Linux, macOS and the other Unix systems: the
// attribute bits are derived from the file itself (see FileAttributes.h).
namespace ui {
namespace {

using listing::ListingBuilder;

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

// The attributes of the entry at `encoded` (the path's bytes, no trailing separator); `dotName`
// tells whether its name begins with a dot.
AttributeQuery attributesOf(const QByteArray& encoded, bool dotName) {
    AttributeQuery result;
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
    if (dotName)
        value |= AttrHidden;
    result.value = value;
    return result;
}

// The name of a listing's entry as text, or nothing when no text names it: the program's
// path texts are encoded as UTF-8, and a name that does not decode and encode back to the
// same bytes could never be opened through one.
std::optional<QString> representableName(const QByteArray& raw) {
    QString name = QFile::decodeName(raw);
    const bool ascii = std::all_of(raw.cbegin(), raw.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && QFile::encodeName(name) != raw)
        return std::nullopt;
    return name;
}

} // namespace

AttributeQuery fileAttributes(const QString& path) {
    if (path.isEmpty()) {
        AttributeQuery result;
        result.error = PathError::NotFound;
        return result;
    }
    // Without its trailing separators, so that a link is described and not what it leads to.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return attributesOf(QFile::encodeName(trimmed),
                        lastComponent(path).startsWith(QLatin1Char('.')));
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
        if (const std::optional<QString> name = representableName(raw)) {
            entries.add(*name, realFolder, plainFile);
        } else {
            entries.addUnrepresentable({QFile::decodeName(raw), realFolder,
                                        attributesOf(base + raw, raw.startsWith('.'))});
        }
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

} // namespace ui
