#include "core/stamping/OutputPath.h"

#include "core/files/PathUtils.h"

#include <QDir>

QString StampedFileName(const QString& fileName) {
    const QString stem = WithoutExtension(fileName);
    if (stem == fileName)
        return fileName + QStringLiteral("_Stamped");
    return stem + QStringLiteral("_Stamped.") + fileName.mid(stem.size() + 1);
}

QString StampedOutputPath(const QString& inputPath, const StampSettings& settings) {
    const QString input = QDir::toNativeSeparators(inputPath);
    const QString name = FileNamePart(input);
    if (name.isEmpty())
        return QString();
    const QString folder = settings.outputMode == OutputMode::SourceFolder
                               ? FolderPart(input)
                               : QDir::toNativeSeparators(settings.outputFolder);
    if (folder.isEmpty())
        return settings.outputMode == OutputMode::SourceFolder ? StampedFileName(name) : QString();
    return CollapseBackslashes(folder + QDir::separator() + StampedFileName(name));
}

QString NumberedOutputPath(const QString& outputPath, int number) {
    const QString folder = FolderPart(outputPath);
    const QString name = outputPath.mid(folder.size());
    const QString stem = WithoutExtension(name);
    return folder + stem + QStringLiteral(" (%1)").arg(number) + name.mid(stem.size());
}
