#include "gui/actions/ColorSwatch.h"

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

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setColorValue(m_value);
}

void ColorSwatch::setColorValue(qint32 value) {
    m_value = value;
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromValue(value));
    setPalette(p);
}
