#include "core/stamping/ToolArguments.h"

#include "core/stamping/Colors.h"

#include <QLocale>

namespace {

// The edge and corner positions come first in the position list and take an offset.
bool TakesOffset(const StampSettings& settings) {
    return settings.positionIndex < 8;
}

// The distance from the edge in points, as the tool reads it ("50" by default).
QString OffsetText(const StampSettings& settings) {
    return QLocale::c().toString(settings.edgeDistance, 'g', 10);
}

// The options beyond the window's original controls, each only when it differs from the
// default, so that a default run passes the tool exactly the arguments it always did.
QStringList MoreOptionArguments(const QString& stampText, const StampSettings& settings) {
    QStringList arguments;
    if (settings.pages != QLatin1String("all"))
        arguments << QStringLiteral("-pages") << settings.pages;
    if (settings.opacityPercent < 100)
        arguments << QStringLiteral("-opacity")
                  << QLocale::c().toString(settings.opacityPercent / 100.0, 'g', 4);
    if (settings.angle)
        arguments << QStringLiteral("-rotate") << QLocale::c().toString(*settings.angle, 'g', 10);
    if (settings.underneath)
        arguments << QStringLiteral("-underneath");
    if (stampText.contains(QLatin1String("%Bates"))) {
        arguments << QStringLiteral("-bates") << QString::number(settings.batesStart);
        if (settings.batesDigits > 0)
            arguments << QStringLiteral("-bates-digits") << QString::number(settings.batesDigits);
    }
    return arguments;
}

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
        arguments << OffsetText(settings);
    arguments << QStringLiteral("-font") << settings.fontName << QStringLiteral("-font-size")
              << settings.fontSize << QStringLiteral("-color")
              << ColorToToolText(settings.colorValue);
    arguments << MoreOptionArguments(stampText, settings);
    arguments << inputPath << QStringLiteral("-o") << outputPath;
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
        text += blank + OffsetText(settings);
    text += blank;
    text += QStringLiteral(" -font ") + quote + settings.fontName + quote + blank;
    text += QStringLiteral(" -font-size ") + settings.fontSize + blank;
    text +=
        QStringLiteral(" -color ") + quote + ColorToToolText(settings.colorValue) + quote + blank;
    for (const QString& argument : MoreOptionArguments(stampText, settings))
        text += argument.startsWith(QLatin1Char('-')) ? QStringLiteral(" ") + argument + blank
                                                      : quote + argument + quote + blank;
    text += quote + inputPath + quote;
    text += QStringLiteral(" -o ") + quote + outputPath + quote;
    return text;
}
