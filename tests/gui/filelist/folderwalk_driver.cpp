// Drives the folder scan without a window for the benchmark in bench/folder-walk.sh: scans one
// folder tree for a pattern into a file list and prints the number of entries and the
// milliseconds the scan took.
//
//   folderwalk_driver FOLDER PATTERN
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
    AddFolder::scanFolderTree(list, QString::fromLocal8Bit(argv[1]),
                              QString::fromLocal8Bit(argv[2]));
    std::printf("%d entries in %lld ms\n", list.Count(), static_cast<long long>(timer.elapsed()));
    return 0;
}
