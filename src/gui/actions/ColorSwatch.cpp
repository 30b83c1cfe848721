/*
 * Paints the swatch in the colour of its stored value and describes that colour in words for
 * accessibility.
 */
#include "gui/actions/ColorSwatch.h"

#include <QCoreApplication>

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    // Applies the default value at construction, so the palette and description match m_value from
    // the start.
    setColorValue(m_value);
}

void ColorSwatch::setColorValue(qint32 value) {
    // The raw value is kept before any conversion, so colorValue() returns exactly what was set.
    m_value = value;
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromValue(value));
    setPalette(p);
    // The colour as words for screen readers: the swatch shows it only as paint.
    const QColor shown = colorFromValue(value);
    setAccessibleDescription(
        QCoreApplication::translate("ColorSwatch", "Red %1, green %2, blue %3 (%4)")
            .arg(shown.red())
            .arg(shown.green())
            .arg(shown.blue())
            .arg(shown.name(QColor::HexRgb).toUpper()));
}
