#include "core/stamping/OutputPath.h"

#include "core/files/PathUtils.h"

#include <QDir>

QString stampedFileName(const QString& fileName) {
    const QString stem = withoutExtension(fileName);
    if (stem == fileName)
        return fileName + QStringLiteral("_Stamped");
    return stem + QStringLiteral("_Stamped.") + fileName.mid(stem.size() + 1);
}

QString stampedOutputPath(const QString& inputPath, const StampSettings& settings) {
    const QString input = QDir::toNativeSeparators(inputPath);
    const QString name = fileNamePart(input);
    if (name.isEmpty())
        return QString();
    const QString folder = settings.outputMode == OutputMode::SourceFolder
                               ? folderPart(input)
                               : QDir::toNativeSeparators(settings.outputFolder);
    if (folder.isEmpty())
        return settings.outputMode == OutputMode::SourceFolder ? stampedFileName(name) : QString();
    return collapseBackslashes(folder + QDir::separator() + stampedFileName(name));
}

QString numberedOutputPath(const QString& outputPath, int number) {
    const QString folder = folderPart(outputPath);
    const QString name = outputPath.mid(folder.size());
    const QString stem = withoutExtension(name);
    return folder + stem + QStringLiteral(" (%1)").arg(number) + name.mid(stem.size());
}
