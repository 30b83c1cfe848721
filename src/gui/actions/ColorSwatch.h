#pragma once

#include <QColor>
#include <QFrame>

// Colour values as the settings store keeps them: one 32-bit integer with red in the low byte,
// green in the second and blue in the third.
QColor colorFromValue(qint32 value);
qint32 valueFromColor(const QColor& color);

// The colour swatch beside "Change Color": a plain panel whose background is the stamp colour.
// It keeps the exact stored value, so a value that is shown only approximately is written back
// unchanged.
class ColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    qint32 colorValue() const { return m_value; }
    void setColorValue(qint32 value);

private:
    qint32 m_value = 255;
};
