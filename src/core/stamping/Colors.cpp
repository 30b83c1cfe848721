#include "core/stamping/Colors.h"

#include <QStringList>

#include <cmath>

namespace {

struct Components {
    qint64 red;
    qint64 green;
    qint64 blue;
};

Components SplitColor(qint32 colorValue) {
    // Integer division truncates towards zero, as the stored values have always been read.
    return {colorValue & 255, (colorValue & 65280) / 256, colorValue / 65536};
}

// One component as an intensity with at most one decimal place. Working in whole tenths keeps
// the text free of floating-point noise and of the locale: 64 gives "0.3", 255 gives "1".
// No component value lies exactly halfway between two tenths (c * 20 = 255 * odd has no
// integer solution), so the rounding rule for ties never matters.
QString IntensityText(qint64 component) {
    const long long tenths = std::llround(static_cast<double>(component) * 10.0 / 255.0);
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    QString text = QString::number(magnitude / 10);
    if (magnitude % 10 != 0)
        text += QLatin1Char('.') + QString::number(magnitude % 10);
    if (tenths < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace

QString ColorToRgbText(qint32 colorValue) {
    const Components c = SplitColor(colorValue);
    return QString::number(c.red) + QLatin1Char(',') + QString::number(c.green) + QLatin1Char(',') +
           QString::number(c.blue);
}

QString ColorToToolText(qint32 colorValue) {
    const Components c = SplitColor(colorValue);
    return QStringList{IntensityText(c.red), IntensityText(c.green), IntensityText(c.blue)}.join(
        QLatin1Char(' '));
}
