#pragma once

#include <QString>

// Colour values (module modColors). A colour value holds red in bits 0 to 7, green in bits 8 to
// 15 and blue from bit 16 up; the colour dialog gives values from 0 to 16,777,215 and the
// default 255 is pure red.

// The three components as decimal integers joined by "," without blanks, red first:
// 8421504 gives "128,128,128". Blue is the value divided by 65,536 without a mask, so values
// outside the dialog's range give a blue component outside 0..255 (a negative value gives a
// negative one).
QString ColorToRgbText(qint32 colorValue);

// The colour as the PDF tool takes it: each component divided by 255, rounded to one decimal
// place, in its shortest form, joined by single blanks: 255 gives "1 0 0", 8421504 gives
// "0.5 0.5 0.5". The decimal separator is always a point, whatever the user's locale.
QString ColorToToolText(qint32 colorValue);
