/*
 * Records the files found in the Samples folder beside the program under one setting, and later
 * loads them back into the file list. The paths are joined with '|', encoded as UTF-8, scrambled
 * with kSampleKey by walkWithKey and stored as Latin-1 characters; loading reverses the same
 * chain. recordSampleFilesOnFirstStart writes the setting only while it is empty.
 * loadSampleFilesInto runs as one guarded step of the main window.
 */
#include "gui/actions/SampleFiles.h"

#include "core/files/FileAttributes.h"
#include "core/files/FolderWalk.h"
#include "core/files/PathUtils.h"
#include "core/settings/SettingsKeys.h"
#include "core/ui/ApplicationInfo.h"
#include "core/ui/Dialogs.h"
#include "core/ui/ErrorReport.h"
#include "gui/filelist/FileList.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

// Recorded paths are joined with this character and split back at it on load.
const QChar kPathSeparator = QLatin1Char('|');
// Scrambling a long list lets the window take a turn every so many characters.
constexpr qsizetype kCharactersPerYield = 256;

// A separator is added only when the folder does not already end in one, e.g. "C:\" gives
// "C:\Samples".
QString samplesFolder(const QString& programFolder) {
    const QChar sep = ui::nativeSeparator();
    return programFolder.endsWith(sep) ? programFolder + QStringLiteral("Samples")
                                       : programFolder + sep + QStringLiteral("Samples");
}

// The loop shared by both directions combines each byte with the next key byte, the key wrapping
// around; an empty key returns the text unchanged.
template <typename Combine>
QByteArray walkWithKey(const QByteArray& text, const QByteArray& key, Combine combine) {
    if (key.isEmpty())
        return text;
    QByteArray result(text.size(), Qt::Uninitialized);
    qsizetype p = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Pending events are run at index 255, 511 and so on, so events can be handled while one
        // call is still running.
        if (i % kCharactersPerYield == kCharactersPerYield - 1)
            QCoreApplication::processEvents();
        const int a = static_cast<unsigned char>(text.at(i));
        const int b = static_cast<unsigned char>(key.at(p));
        p = (p + 1) % key.size();
        result[i] = static_cast<char>(combine(a, b));
    }
    return result;
}

// The stored form: the sample list as UTF-8 (so paths in any script survive), scrambled, each
// 8-bit code kept as the character of that code.
QString scrambledSetting(const QString& list) {
    // Latin-1 maps each byte 0 to 255 to the character of that code, so toLatin1 on load recovers
    // the same bytes.
    return QString::fromLatin1(scrambleText(list.toUtf8(), kSampleKey));
}

QString unscrambledSetting(const QString& stored) {
    return QString::fromUtf8(unscrambleText(stored.toLatin1(), kSampleKey));
}

} // namespace

QByteArray scrambleText(const QByteArray& text, const QByteArray& key) {
    return walkWithKey(text, key, [](int a, int b) {
        const int x = a + b;
        // Subtracting 255 rather than 256 keeps results for codes 1 to 255 within 1 to 255; e.g.
        // 250 + 10 = 260 becomes 5.
        return x > 255 ? x - 255 : x;
    });
}

QByteArray unscrambleText(const QByteArray& text, const QByteArray& key) {
    return walkWithKey(text, key, [](int a, int b) {
        const int y = a - b;
        // The inverse of the step above: 5 - 10 = -5 becomes 250.
        return y < 1 ? y + 255 : y;
    });
}

QString sampleProgramFolder() {
    return QDir::toNativeSeparators(ui::programDataFolder());
}

// The folder's files matching *.* are each joined to the folder path; when there are none, the
// scrambled value is empty.
void recordSampleFiles(const QString& programFolder) {
    const QString folder = samplesFolder(programFolder);
    const QChar sep = ui::nativeSeparator();
    QStringList paths;
    for (const QString& name : FolderWalk::listMatchingFiles(folder, QStringLiteral("*.*")))
        paths.append(folder + sep + name);
    settings::write(settings::Key::SampleFiles, scrambledSetting(paths.join(kPathSeparator)));
}

void recordSampleFilesOnFirstStart(const QString& programFolder) {
    // An empty setting triggers a new recording, whether it was never written or was written with
    // no samples.
    if (settings::read(settings::Key::SampleFiles).isEmpty())
        recordSampleFiles(programFolder);
}

void loadSampleFilesInto(FileList& list, const QString& programFolder) {
    // One guarded step: a failure abandons the rest of the load.
    ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton8_Click"))
        .step(ui::kOnlyStep, [&] {
            // A stored value that unscrambles to nothing adds no files, but the question below is
            // still asked.
            const QString recorded = unscrambledSetting(settings::read(settings::Key::SampleFiles));
            if (!recorded.isEmpty()) {
                for (const QString& path : recorded.split(kPathSeparator)) {
                    // Each path must have a readable modification time and must not already be
                    // listed with exactly the same text.
                    if (fileExistsByDate(path) && !list.listContains(path))
                        list.Add(path);
                }
            }
            const ui::MessageAnswer answer = ui::dialogs().messageBox(
                QCoreApplication::translate(
                    "SampleFiles",
                    "Would you like this software to open the folder where these sample "
                    "files are stored (so that you can view them before working with "
                    "them)?"),
                QString(), ui::MessageIcon::None, ui::MessageButtons::YesNo);
            // The samples folder is opened with a trailing separator appended.
            if (answer == ui::MessageAnswer::Yes)
                ui::dialogs().openFolderWindow(samplesFolder(programFolder) +
                                               ui::nativeSeparator());
        });
}
