/*
 * Answers the product's fixed facts and derives two things from them. The application title is cut
 * from the product name and kept in one shared string, which setApplicationTitle() overwrites and
 * applicationTitle() reads. The data folder is found by probing for the program's own files beside
 * it, then in an installed share folder.
 */
#include "core/ui/ApplicationInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace ui {
namespace {

constexpr int kMaxTitleLength = 40;

// Built on first use from the product name, so applicationTitle() gives the cut title even before
// setApplicationTitle() runs.
QString& currentTitle() {
    static QString title = applicationTitleFor(productName());
    return title;
}

// Any one of the three names is enough to count the folder as holding the program's data.
bool holdsProgramData(const QDir& folder) {
    for (const char* name : {"Samples", "drag.ico", "HAND-M.CUR"})
        if (QFileInfo::exists(folder.filePath(QLatin1String(name))))
            return true;
    return false;
}

} // namespace

QString productName() {
    return QStringLiteral("Velatrix");
}

QString applicationTitle() {
    return currentTitle();
}

QString supportAddress() {
    return QStringLiteral(VELATRIX_SUPPORT_ADDRESS);
}

QString contactPage() {
    return QStringLiteral(VELATRIX_CONTACT_PAGE);
}

QString applicationTitleFor(const QString& name) {
    QString title = name;
    bool firstCut = true;
    // A 20-character, three-word name loses its last word and stops, since the first cut always
    // happens. A name without a blank breaks out at once, and only the length cut below applies.
    while (firstCut || title.size() > kMaxTitleLength) {
        const qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
        if (blank < 0)
            break; // no word boundary left: a name without a blank stays whole
        title.truncate(blank);
        firstCut = false;
    }
    if (title.size() > kMaxTitleLength)
        title.truncate(kMaxTitleLength);
    return title;
}

void setApplicationTitle() {
    currentTitle() = applicationTitleFor(productName());
    QCoreApplication::setApplicationName(currentTitle());
    // The installed menu entry's name: the desktop matches the window to it for its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.velatrix.Velatrix"));
}

QString programDataFolder(const QString& programFolder) {
    const QDir beside(programFolder);
    if (holdsProgramData(beside))
        return programFolder;
    // From a program folder "/opt/x/bin" this gives "/opt/x/share/velatrix".
    const QString installed = QDir::cleanPath(beside.filePath(QStringLiteral("../share/velatrix")));
    return QFileInfo(installed).isDir() ? installed : programFolder;
}

QString programDataFolder() {
    return programDataFolder(QCoreApplication::applicationDirPath());
}

} // namespace ui
