#pragma once

#include "core/stamping/Colors.h"

#include <QFrame>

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
