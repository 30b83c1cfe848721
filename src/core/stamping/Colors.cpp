#include "core/stamping/Colors.h"

#include <QStringList>

#include <cmath>

namespace {

// One component (0 to 255) as an intensity with at most one decimal place. Working in whole
// tenths keeps the text free of floating-point noise and of the locale: 64 gives "0.3", 255
// gives "1". No component value lies exactly halfway between two tenths (c * 20 = 255 * odd
// has no integer solution), so the rounding rule for ties never matters.
QString intensityText(int component) {
    const long long tenths = std::llround(static_cast<double>(component) * 10.0 / 255.0);
    QString text = QString::number(tenths / 10);
    if (tenths % 10 != 0)
        text += QLatin1Char('.') + QString::number(tenths % 10);
    return text;
}

} // namespace

QColor colorFromValue(qint32 value) {
    const auto bits = static_cast<quint32>(value);
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

qint32 valueFromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<qint32>(static_cast<quint32>(rgb.red()) |
                               (static_cast<quint32>(rgb.green()) << 8) |
                               (static_cast<quint32>(rgb.blue()) << 16));
}

QString colorToToolText(qint32 colorValue) {
    const QColor color = colorFromValue(colorValue);
    return QStringList{intensityText(color.red()), intensityText(color.green()),
                       intensityText(color.blue())}
        .join(QLatin1Char(' '));
}
