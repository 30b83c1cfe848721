#include "core/stamping/ToolArguments.h"

#include "core/stamping/Colors.h"

#include <QLocale>

namespace {

// The edge and corner positions come first in the position list and take an offset.
bool takesOffset(const StampSettings& settings) {
    return settings.positionIndex < 8;
}

// The distance from the edge in points, as the tool reads it ("50" by default).
QString offsetText(const StampSettings& settings) {
    return QLocale::c().toString(settings.edgeDistance, 'g', 10);
}

// The options beyond the window's original controls, each only when it differs from the
// default, so that a default run passes the tool exactly the arguments it always did.
QStringList moreOptionArguments(const QString& stampText, const StampSettings& settings) {
    const bool picture = !settings.imageFile.isEmpty();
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
    // The reproducible-builds convention: with SOURCE_DATE_EPOCH set, the same input and stamp
    // give the same bytes, so the document ID must not be random.
    if (qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH"))
        arguments << QStringLiteral("-id-from-input");
    if (!picture && stampText.contains(QLatin1String("%Bates"))) {
        arguments << QStringLiteral("-bates") << QString::number(settings.batesStart);
        if (settings.batesDigits > 0)
            arguments << QStringLiteral("-bates-digits") << QString::number(settings.batesDigits);
    }
    if (!settings.stampsFile.isEmpty())
        arguments << QStringLiteral("-stamps") << settings.stampsFile;
    return arguments;
}

// The page of a PDF picture, where it is not the first, and the picture's size option, where it
// is not its own size.
QStringList imageSizeArguments(const StampSettings& settings) {
    QStringList arguments;
    if (settings.imagePage > 1)
        arguments << QStringLiteral("-stamp-page") << QString::number(settings.imagePage);
    const QString value = QLocale::c().toString(settings.imageSize, 'g', 10);
    switch (settings.imageSizing) {
    case ImageSizing::Own:
        break;
    case ImageSizing::Scale:
        arguments << QStringLiteral("-scale") << value;
        break;
    case ImageSizing::Width:
        arguments << QStringLiteral("-width") << value;
        break;
    case ImageSizing::Height:
        arguments << QStringLiteral("-height") << value;
        break;
    }
    return arguments;
}

} // namespace

QString positionKeyword(const QString& positionName) {
    QString keyword = positionName;
    keyword.remove(QLatin1Char(' '));
    return keyword.toLower().trimmed();
}

QStringList toolArguments(const QString& stampText, const StampSettings& settings,
                          const QString& inputPath, const QString& outputPath) {
    const bool picture = !settings.imageFile.isEmpty();
    QStringList arguments;
    if (picture)
        arguments << QStringLiteral("-add-image") << settings.imageFile
                  << imageSizeArguments(settings);
    else
        arguments << QStringLiteral("-add-text") << stampText;
    arguments << QLatin1Char('-') + positionKeyword(settings.positionName);
    if (takesOffset(settings))
        arguments << offsetText(settings);
    if (!picture)
        arguments << QStringLiteral("-font") << settings.fontName << QStringLiteral("-font-size")
                  << settings.fontSize << QStringLiteral("-color")
                  << colorToToolText(settings.colorValue);
    arguments << moreOptionArguments(stampText, settings);
    arguments << inputPath << QStringLiteral("-o") << outputPath;
    return arguments;
}

QStringList removalArguments(const QString& inputPath, const QString& outputPath) {
    QStringList arguments{QStringLiteral("-remove-stamps")};
    if (qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH"))
        arguments << QStringLiteral("-id-from-input");
    arguments << inputPath << QStringLiteral("-o") << outputPath;
    return arguments;
}

QString toolArgumentText(const QString& stampText, const StampSettings& settings,
                         const QString& inputPath, const QString& outputPath) {
    const QChar quote = QLatin1Char('"');
    const QChar blank = QLatin1Char(' ');
    const bool picture = !settings.imageFile.isEmpty();
    QString text;
    if (picture) {
        text += QStringLiteral(" -add-image ") + quote + settings.imageFile + quote + blank;
        const QStringList size = imageSizeArguments(settings);
        if (!size.isEmpty())
            text += blank + size.join(blank) + blank;
    } else {
        text += QStringLiteral(" -add-text ") + quote + stampText + quote + blank;
    }
    text += QStringLiteral(" -") + positionKeyword(settings.positionName);
    if (takesOffset(settings))
        text += blank + offsetText(settings);
    text += blank;
    if (!picture) {
        text += QStringLiteral(" -font ") + quote + settings.fontName + quote + blank;
        text += QStringLiteral(" -font-size ") + settings.fontSize + blank;
        text += QStringLiteral(" -color ") + quote + colorToToolText(settings.colorValue) + quote +
                blank;
    }
    for (const QString& argument : moreOptionArguments(stampText, settings))
        text += argument.startsWith(QLatin1Char('-')) ? QStringLiteral(" ") + argument + blank
                                                      : quote + argument + quote + blank;
    text += quote + inputPath + quote;
    text += QStringLiteral(" -o ") + quote + outputPath + quote;
    return text;
}
