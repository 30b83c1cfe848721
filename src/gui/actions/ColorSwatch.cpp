#include "gui/actions/ColorSwatch.h"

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
