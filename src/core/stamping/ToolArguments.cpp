#include "core/stamping/ToolArguments.h"

#include "core/stamping/Colors.h"

namespace {

// The edge and corner positions come first in the position list and take an offset.
bool TakesOffset(const StampSettings& settings) {
    return settings.positionIndex < 8;
}

const QString kOffset = QStringLiteral("50");

} // namespace

QString PositionKeyword(const QString& positionName) {
    QString keyword = positionName;
    keyword.remove(QLatin1Char(' '));
    return keyword.toLower().trimmed();
}

QStringList ToolArguments(const QString& stampText, const StampSettings& settings,
                          const QString& inputPath, const QString& outputPath) {
    QStringList arguments{QStringLiteral("-add-text"), stampText,
                          QLatin1Char('-') + PositionKeyword(settings.positionName)};
    if (TakesOffset(settings))
        arguments << kOffset;
    arguments << QStringLiteral("-font") << settings.fontName << QStringLiteral("-font-size")
              << settings.fontSize << QStringLiteral("-color")
              << ColorToToolText(settings.colorValue) << inputPath << QStringLiteral("-o")
              << outputPath;
    return arguments;
}

QString ToolArgumentText(const QString& stampText, const StampSettings& settings,
                         const QString& inputPath, const QString& outputPath) {
    const QChar quote = QLatin1Char('"');
    const QChar blank = QLatin1Char(' ');
    QString text;
    text += QStringLiteral(" -add-text ") + quote + stampText + quote + blank;
    text += QStringLiteral(" -") + PositionKeyword(settings.positionName);
    if (TakesOffset(settings))
        text += blank + kOffset;
    text += blank;
    text += QStringLiteral(" -font ") + quote + settings.fontName + quote + blank;
    text += QStringLiteral(" -font-size ") + settings.fontSize + blank;
    text +=
        QStringLiteral(" -color ") + quote + ColorToToolText(settings.colorValue) + quote + blank;
    text += quote + inputPath + quote;
    text += QStringLiteral(" -o ") + quote + outputPath + quote;
    return text;
}
