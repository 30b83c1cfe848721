// Drives the folder scan without a window for the benchmark in bench/folder-walk.sh: scans one
// folder tree for a pattern into a file list and prints the number of entries, the number of
// paths the scan left out and the milliseconds the scan took; each path left out follows on
// the error channel with its reason.
//
//   folderwalk_driver FOLDER PATTERN
#include "core/files/PathUtils.h"
#include "gui/filelist/AddFolder.h"
#include "gui/filelist/FileList.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: folderwalk_driver FOLDER PATTERN\n");
        return 2;
    }
    FileList list;
    QElapsedTimer timer;
    timer.start();
    const QList<SkippedPath> skipped = AddFolder::scanFolderTree(
        list, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    const qint64 elapsed = timer.elapsed();
    std::printf("%d entries, %lld left out, in %lld ms\n", list.Count(),
                static_cast<long long>(skipped.size()), static_cast<long long>(elapsed));
    for (const SkippedPath& entry : skipped)
        std::fprintf(stderr, "%s: %s\n", qPrintable(shownPath(entry.path)),
                     qPrintable(entry.reason));
    return 0;
}
