#include "core/stamping/Colors.h"

#include <QStringList>

#include <cmath>

namespace {

// One component (0 to 255) as an intensity in thousandths, trailing zeros dropped: 18 gives
// "0.071", 128 "0.502", 255 "1". Thousandths are exact for eight-bit colours: a thousandth is
// less than a quarter of one step (1/255), so a reader that scales the intensity back to 0..255
// and rounds gets the component again. Working in whole thousandths keeps the text free of
// floating-point noise and of the locale. No component lies exactly halfway between two
// thousandths (c * 2000 = 255 * odd has no integer solution), so ties never matter.
QString intensityText(int component) {
    const long long thousandths = std::llround(static_cast<double>(component) * 1000.0 / 255.0);
    QString text = QString::number(thousandths / 1000);
    long long fraction = thousandths % 1000;
    if (fraction == 0)
        return text;
    QString digits = QString::number(fraction).rightJustified(3, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return text + QLatin1Char('.') + digits;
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
