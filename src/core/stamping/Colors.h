#pragma once

#include <QColor>
#include <QString>

// Colour values as the settings store keeps them: one 32-bit integer with red in bits 0 to 7,
// green in bits 8 to 15 and blue in bits 16 to 23; the default 255 is pure red. The colour
// dialog gives values from 0 to 16,777,215. The bits above 23 carry no colour: a stored value
// that has some (written by hand, or negative) means the colour of its low 24 bits, so the
// swatch shows and the stamp uses the same colour.

// The colour a value means, and the value of a colour.
QColor colorFromValue(qint32 value);
qint32 valueFromColor(const QColor& color);

// The colour as the PDF tool takes it: each component divided by 255, rounded to one decimal
// place, in its shortest form, joined by single blanks: 255 gives "1 0 0", 8421504 gives
// "0.5 0.5 0.5". The decimal separator is always a point, whatever the user's locale.
QString colorToToolText(qint32 colorValue);
