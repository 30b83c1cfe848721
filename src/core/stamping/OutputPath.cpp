/*
 * Builds result paths from input paths. stampedOutputPath picks the folder from the output mode
 * and names the file with stampedFileName and resultMark; numberedOutputPath puts a number into a
 * given path's file name.
 */
#include "core/stamping/OutputPath.h"

#include "core/files/PathUtils.h"

#include <QDir>

QString stampedFileName(const QString& fileName, const QString& mark) {
    const QString stem = withoutExtension(fileName);
    if (stem == fileName)
        return fileName + mark;
    // The extension is what follows the stem's dot: for "a.b.pdf" the stem is "a.b", so the mark
    // goes before "pdf".
    return stem + mark + QLatin1Char('.') + fileName.mid(stem.size() + 1);
}

QString resultMark(const StampSettings& settings) {
    return settings.removeStamps ? QStringLiteral("_Unstamped") : QStringLiteral("_Stamped");
}

QString stampedOutputPath(const QString& inputPath, const StampSettings& settings) {
    const QString input = QDir::toNativeSeparators(inputPath);
    const QString name = fileNamePart(input);
    if (name.isEmpty())
        return QString();
    const QString folder = settings.outputMode == OutputMode::SourceFolder
                               ? folderPart(input)
                               : QDir::toNativeSeparators(settings.outputFolder);
    // Only SourceFolder accepts a missing folder, and it gives the bare stamped name; a chosen
    // output folder that is empty gives no path.
    if (folder.isEmpty())
        return settings.outputMode == OutputMode::SourceFolder
                   ? stampedFileName(name, resultMark(settings))
                   : QString();
    return collapseBackslashes(folder + QDir::separator() +
                               stampedFileName(name, resultMark(settings)));
}

QString numberedOutputPath(const QString& outputPath, int number) {
    const QString folder = folderPart(outputPath);
    const QString name = outputPath.mid(folder.size());
    const QString stem = withoutExtension(name);
    // name.mid(stem.size()) keeps the dot, so " (2)" lands before ".pdf".
    return folder + stem + QStringLiteral(" (%1)").arg(number) + name.mid(stem.size());
}
