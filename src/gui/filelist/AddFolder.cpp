#include "gui/filelist/AddFolder.h"

#include "core/files/FileAttributes.h"
#include "core/files/PathUtils.h"
#include "core/settings/SettingsKeys.h"
#include "core/ui/Dialogs.h"
#include "core/ui/ErrorReport.h"
#include "core/ui/WindowPointer.h"
#include "gui/filelist/FileList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>

namespace AddFolder {
namespace {

// Folders and names of this length or more are left alone, as on Windows.
constexpr qsizetype kMaxPath = 260;
// Hidden + system folders (with or without a reparse point) are protected system folders.
constexpr int kProtectedFolder = ui::AttrDirectory | ui::AttrSystem | ui::AttrHidden;
constexpr int kProtectedFolderLink = kProtectedFolder | ui::AttrReparsePoint;
// Hidden + archive files (on Linux: writable dot-files) are not added.
constexpr int kHiddenArchiveFile = ui::AttrHidden | ui::AttrArchive;
// While adding the files of one large folder, the window gets a turn every so many names.
constexpr qsizetype kNamesPerYield = 500;
constexpr qint64 kMillisecondsPerYield = 10;

YieldObserver& observer() {
    static YieldObserver instance;
    return instance;
}

// Tells the walk to stop early: the list it fills is gone, or its window was closed.
using StopCheck = std::function<bool()>;

// The files each walked folder held when the walk listed it, so that the scan for files
// need not list the folder a second time.
using Listings = QHash<QString, ui::FolderListing>;

// Lets the window process pending events; returns true when the walk should stop.
// Events are processed at most every few milliseconds: often enough for a live window, rare
// enough that a walk over many small folders is not slowed down by the event loop.
bool yieldAt(int step, const QString& folder, const StopCheck& stop) {
    static QElapsedTimer sinceEvents;
    if (observer())
        observer()(step, folder);
    if (!sinceEvents.isValid() || sinceEvents.hasExpired(kMillisecondsPerYield) || observer()) {
        QCoreApplication::processEvents();
        sinceEvents.start();
    }
    return stop && stop();
}

void reportWalkFailure(const QString& folder, const QString& reason, int step) {
    ui::showErrorReport(
        QStringLiteral("Cannot list the sub-folders of \"%1\": %2").arg(folder, reason),
        QString::fromLatin1(ui::kFolderWalkLocation), QStringLiteral("AddFolder"),
        QStringLiteral("GetSubDirectories2016"), step);
}

bool isProtectedFolder(const QString& folder, int attributes) {
    return !ui::isDriveRoot(folder) &&
           (attributes == kProtectedFolderLink || attributes == kProtectedFolder);
}

bool isLink(int attributes) {
    return attributes & ui::AttrReparsePoint;
}

bool acceptableFolderName(const QString& name) {
    return name.size() < kMaxPath && !hasUnsafeCharacters(name) &&
           !name.contains(QLatin1Char('?')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// Lists `folder` once, letting the window process events while a long listing is read.
// `stopped` tells whether the walk was told to stop meanwhile.
ui::FolderListing listWithYields(const QString& folder, const StopCheck& stop, bool& stopped) {
    stopped = false;
    return ui::listFolder(folder, [&] {
        stopped = yieldAt(118, folder, stop);
        return !stopped;
    });
}

// The walk proper. `chosen` is true only for the caller's own list: a folder the user chose
// may itself be reached through a link, but below it no link to a folder is ever followed,
// not even one that replaced a real folder while the walk was running.
void walk(FolderList& list, bool recurse, bool chosen, const StopCheck& stop, Listings* listings) {
    const QChar sep = ui::nativeSeparator();
    FolderList found;              // the next level: sub-folders of this level's folders, in order
    const FolderList level = list; // entries may be removed from `list` below
    for (const QString& folder : level) {
        if (!folderExistsByAttr(folder).value_or(false)) // [108]
            continue;
        if (folder.size() >= kMaxPath) // [110]
            continue;
        if (yieldAt(114, folder, stop)) // [112] [114]
            return;

        ui::PathError failure = ui::PathError::None;
        QString reason;
        int failedStep = 0;
        const ui::AttributeQuery attributes = ui::fileAttributes(folder); // [116]
        if (!attributes.ok()) {
            failure = attributes.error;
            reason = attributes.reason;
            failedStep = 116;
        } else {
            if (isProtectedFolder(folder, attributes.value))
                continue;
            if (!chosen && isLink(attributes.value))
                continue;
            bool stopped = false;
            ui::FolderListing listing = listWithYields(folder, stop, stopped); // [118]
            if (stopped)
                return;
            for (const QString& name : std::as_const(listing.subFolders)) {
                if (yieldAt(120, folder, stop))
                    return;
                // [122] to [130] Kernel file systems (processes, devices) hold no documents
                // and are never descended into.
                if (acceptableFolderName(name) && !ui::isPseudoFileSystem(folder + name))
                    found.append(folder + name + sep); // [132] [134]
            }
            if (!listing.ok()) {
                failure = listing.error;
                reason = listing.reason;
                failedStep = 118;
            }
            if (listings) {
                listing.subFolders.clear();
                listings->insert(folder, std::move(listing));
            }
        }

        // [138] A folder that may not be listed, or is gone, leaves the scan quietly: it is
        // neither searched for files nor passed upward. Any other failure is reported and the
        // folder stays with the sub-folders found so far.
        switch (failure) {
        case ui::PathError::None:
            break;
        case ui::PathError::NotFound:
        case ui::PathError::AccessDenied:
            if (const qsizetype at = list.indexOf(folder); at >= 0) // [142] to [148]
                list.removeAt(at);
            break;
        case ui::PathError::Other:
            reportWalkFailure(folder, reason, failedStep);
            break;
        }
    }

    if (recurse && !found.isEmpty()) // [150]
        walk(found, true, false, stop, listings);

    for (const QString& folder : found) {                // [152]
        if (!folderExistsByAttr(folder).value_or(false)) // [154]
            continue;
        if (yieldAt(156, folder, stop))
            return;
        const ui::AttributeQuery attributes = ui::fileAttributes(folder);
        if (!attributes.ok() || isLink(attributes.value))
            continue;
        if (ui::isDriveRoot(folder) || !isProtectedFolder(folder, attributes.value)) // [158]
            list.append(folder);                                                     // [160]
    }
}

QString pickWithSeam(const QString& prompt, const QString& startFolder) {
    const QString chosen = ui::dialogs().browseForFolder(prompt, startFolder);
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen);
}

// Shows the hourglass for the lifetime of the guard. Afterwards the pointer returns to the
// default, unless other work (a stamp run, an outer scan) still holds the hourglass.
class HourglassGuard {
public:
    explicit HourglassGuard(ui::WindowPointer& pointer)
        : m_pointer(pointer), m_outerWork(pointer.pointer() == ui::PointerState::Hourglass) {
        m_pointer.setPointer(ui::PointerState::Hourglass);
    }
    ~HourglassGuard() {
        m_pointer.setPointer(m_outerWork ? ui::PointerState::Hourglass : ui::PointerState::Default);
    }
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;

private:
    ui::WindowPointer& m_pointer;
    bool m_outerWork;
};

} // namespace

void setYieldObserver(YieldObserver newObserver) {
    observer() = std::move(newObserver);
}

bool hasUnsafeCharacters(const QString& name) {
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == u'?')
            return true;
    }
    return false;
}

bool matchesPattern(const QString& name, const QString& pattern) {
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    // Greedy match with a single backtrack point: on a mismatch, let the last "*" swallow one
    // more character and try again.
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype starMatched = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starAt = p++;
            starMatched = n;
        } else if (p < pattern.size() &&
                   (pattern.at(p) == QLatin1Char('?') ||
                    pattern.at(p).toCaseFolded() == name.at(n).toCaseFolded())) {
            ++n;
            ++p;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++starMatched;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool fileExistsOnDisk(const QString& path) {
    return ui::isExistingFile(path);
}

namespace {

// The names of `listing` (of the folder `base`, ending in the separator) that match `pattern`
// and are files.
QStringList matchingNames(const ui::FolderListing& listing, const QString& base,
                          const QString& pattern) {
    QStringList names;
    for (qsizetype i = 0; i < listing.others.size(); ++i) {
        const QString& name = listing.others.at(i);
        if (matchesPattern(name, pattern) &&
            (listing.othersArePlainFiles.at(i) || fileExistsOnDisk(base + name)))
            names.append(name);
    }
    return names;
}

QString withSeparator(const QString& folder) {
    const QChar sep = ui::nativeSeparator();
    return folder.endsWith(sep) ? folder : folder + sep;
}

} // namespace

QStringList listMatchingFiles(const QString& folder, const QString& pattern, QString* error) {
    const QString base = withSeparator(folder);
    const ui::FolderListing listing = ui::listFolder(base);
    if (!listing.ok() && listing.error != ui::PathError::NotFound && error)
        *error = QStringLiteral("Cannot list the files of \"%1\": %2").arg(folder, listing.reason);
    return matchingNames(listing, base, pattern);
}

void listSubFolders(FolderList& list, bool recurse) {
    walk(list, recurse, true, {}, nullptr);
}

void scanFolderTree(FileList& list, const QString& folder, const QString& pattern,
                    const QString& procedure) {
    // Events run while the walk goes on: the list may be deleted, or the user may close the
    // window, which ends the program once the walk returns; either way, stop at once.
    const QPointer<FileList> target(&list);
    const int generation = list.hideGeneration();
    const StopCheck stop = [target, generation] {
        return !target || target->hideGeneration() != generation;
    };

    const QChar sep = ui::nativeSeparator();
    FolderList folders{folder + sep}; // [118]
    Listings listings;
    walk(folders, true, true, stop, &listings);           // [120]
    for (const QString& entry : std::as_const(folders)) { // [122]
        if (stop())
            return;
        const QString current = entry.chopped(1); // [124]
        QStringList names;
        if (const auto listed = listings.find(entry); listed != listings.end()) {
            // [126] Listed by the walk already; a failure there has been dealt with.
            names = matchingNames(*listed, entry, pattern);
            listings.erase(listed);
        } else {
            // A folder the walk did not list (a protected folder chosen directly).
            QString error;
            names = listMatchingFiles(current, pattern, &error); // [126]
            if (!error.isEmpty()) {
                ui::showWindowErrorReport(error, procedure, 126);
                continue;
            }
        }
        qsizetype sinceYield = 0;
        for (const QString& name : names) {        // [128]
            if (name.startsWith(QLatin1Char('~'))) // [130]
                continue;
            const QString path = current + sep + name; // [132]
            // [134] [136] The file exists and is not hidden + archive: one look at the file.
            const ui::AttributeQuery attributes = ui::fileAttributes(path);
            if (attributes.ok() && attributes.isFile && attributes.value != kHiddenArchiveFile)
                target->Add(collapseBackslashes(path));
            if (++sinceYield == kNamesPerYield) {
                sinceYield = 0;
                if (yieldAt(136, current, stop))
                    return;
            }
        }
        if (yieldAt(138, current, stop))
            return;
    }
}

void addAllInFolder(FileList& list, ui::WindowPointer& pointer, const FolderPicker& pickFolder) {
    const auto proc = ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton3_Click"));
    QString extension;
    proc.step(100, [&] {
        extension = ui::dialogs()
                        .inputBox(QStringLiteral("Enter file extension to load:\r\r(* for all "
                                                 "files, txt for all txt files, doc for all doc "
                                                 "files, etc.)"),
                                  QString(), settings::read(settings::Key::FolderScanExtension))
                        .value_or(QString());
        if (!extension.isEmpty())
            settings::write(settings::Key::FolderScanExtension, extension);
    });
    if (extension.isEmpty()) // [102]
        return;

    QString folder;
    proc.step(104, [&] {
        const QString prompt = QStringLiteral("Please select folder:");
        const QString start = settings::read(settings::Key::LastScanFolder);
        folder = pickFolder ? pickFolder(prompt, start) : pickWithSeam(prompt, start);
    });
    if (folder.isEmpty()) // [106]
        return;
    proc.step(110, [&] { settings::write(settings::Key::LastScanFolder, folder); });

    const HourglassGuard hourglass(pointer); // [116] to [140]
    proc.step(118, [&] { scanFolderTree(list, folder, QStringLiteral("*.") + extension); });
}

} // namespace AddFolder
