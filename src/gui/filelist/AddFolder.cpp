#include "gui/filelist/AddFolder.h"

#include "core/files/PathUtils.h"
#include "core/settings/SettingsKeys.h"
#include "core/ui/Dialogs.h"
#include "core/ui/ErrorReport.h"
#include "core/ui/WindowPointer.h"
#include "gui/filelist/FileList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>

namespace AddFolder {
namespace {

// The steps of "Add All PDF In Folder" that its error report names (MainWindow's procedure
// PushButton3_Click).
enum AddAllInFolderStep : int {
    AskForExtension = 100,
    PickTheFolder = 104,
    StoreTheFolder = 110,
    ScanTheFolder = 118,
};

// During a scan the window gets a turn at most this often: often enough for a live window,
// rare enough that a walk over many small folders is not slowed down by the event loop.
constexpr qint64 kMillisecondsPerYield = 10;

YieldObserver& observer() {
    static YieldObserver instance;
    return instance;
}

// Lets the window process pending events; returns true when the scan should stop because the
// list is gone or its window was closed meanwhile.
bool yieldAt(FolderWalk::Point point, const QString& folder, const std::function<bool()>& stop) {
    static QElapsedTimer sinceEvents;
    if (observer())
        observer()(point, folder);
    if (!sinceEvents.isValid() || sinceEvents.hasExpired(kMillisecondsPerYield) || observer()) {
        QCoreApplication::processEvents();
        sinceEvents.start();
    }
    return stop();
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

QList<SkippedPath> scanFolderTree(FileList& list, const QString& folder, const QString& pattern) {
    // Events run while the walk goes on: the list may be deleted, or the user may close the
    // window, which ends the program once the walk returns; either way, stop at once. Files
    // are added only between two pauses, when the list is known to be there.
    const QPointer<FileList> target(&list);
    const int generation = list.hideGeneration();
    const std::function<bool()> stop = [target, generation] {
        return !target || target->hideGeneration() != generation;
    };
    FolderWalk::Hooks hooks;
    hooks.pause = [&stop](FolderWalk::Point point, const QString& at) {
        return yieldAt(point, at, stop);
    };
    // Each file remembers the folder it was found under, so a run that keeps the folder
    // structure puts its result at the same place below the output folder.
    hooks.fileFound = [&target, &folder](const QString& path) { target->Add(path, folder); };
    FolderWalkResult result = FolderWalk::walkFolderTree(folder, pattern, hooks);
    return result.stopped ? QList<SkippedPath>() : std::move(result.skipped);
}

QString skippedPathsMessage(const QList<SkippedPath>& skipped) {
    QString text = skipped.size() == 1
                       ? QCoreApplication::translate("AddFolder", "This could not be added:\r\r")
                       : QCoreApplication::translate("AddFolder", "These could not be added:\r\r");
    const qsizetype shown = std::min(skipped.size(), kSkippedPathsShown);
    for (qsizetype i = 0; i < shown; ++i)
        text += shownPath(skipped[i].path) + QStringLiteral(": ") + skipped[i].reason +
                QLatin1Char('\r');
    if (skipped.size() > shown)
        text +=
            QCoreApplication::translate("AddFolder", "and %1 more\r").arg(skipped.size() - shown);
    text.chop(1);
    return text;
}

void showSkippedPaths(const QList<SkippedPath>& skipped) {
    if (skipped.isEmpty())
        return;
    ui::dialogs().messageBox(skippedPathsMessage(skipped), QString(), ui::MessageIcon::Exclamation,
                             ui::MessageButtons::Ok);
}

void addAllInFolder(FileList& list, ui::WindowPointer& pointer, const FolderPicker& pickFolder) {
    const auto proc = ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton3_Click"));
    QString extension;
    proc.step(AskForExtension, [&] {
        extension = ui::dialogs()
                        .inputBox(QCoreApplication::translate(
                                      "AddFolder", "Enter file extension to load:\r\r(* for all "
                                                   "files, txt for all txt files, doc for all doc "
                                                   "files, etc.)"),
                                  QString(), settings::read(settings::Key::FolderScanExtension))
                        .value_or(QString());
        if (!extension.isEmpty())
            settings::write(settings::Key::FolderScanExtension, extension);
    });
    if (extension.isEmpty())
        return;

    QString folder;
    proc.step(PickTheFolder, [&] {
        const QString prompt = QCoreApplication::translate("AddFolder", "Please select folder:");
        const QString start = settings::read(settings::Key::LastScanFolder);
        folder = pickFolder ? pickFolder(prompt, start) : pickWithSeam(prompt, start);
    });
    if (folder.isEmpty())
        return;
    proc.step(StoreTheFolder, [&] { settings::write(settings::Key::LastScanFolder, folder); });

    QList<SkippedPath> skipped;
    {
        const HourglassGuard hourglass(pointer);
        proc.step(ScanTheFolder, [&] {
            skipped = scanFolderTree(list, folder, QStringLiteral("*.") + extension);
        });
    }
    // After the hourglass: the message waits for the user.
    showSkippedPaths(skipped);
}

} // namespace AddFolder
