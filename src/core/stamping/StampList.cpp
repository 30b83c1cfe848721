#include "core/stamping/StampList.h"

#include <QDir>
#include <QSaveFile>

namespace {

const QString kHeader = QStringLiteral("velatrix-stamps 1");

} // namespace

QStringList stampLinesOf(const QString& text) {
    QStringList lines;
    bool first = true;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const bool header = first && line.simplified() == kHeader;
        first = false;
        if (!header)
            lines.append(line);
    }
    return lines;
}

QString stampFileText(const QStringList& lines) {
    return kHeader + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString writeStampListFile(const QStringList& lines, const QString& folder, const QString& fileName,
                           QString* error) {
    const QString path = QDir(folder).filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(stampFileText(lines).toUtf8()) < 0 ||
        !file.commit()) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        return QString();
    }
    return path;
}
