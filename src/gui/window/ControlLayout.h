#pragma once

#include "gui/window/MainWindowControls.h"

#include <QColor>
#include <QRect>

class QComboBox;
class QWidget;

// The main window's controls as designed: names, kinds, captions, design texts, fonts and
// rectangles. Rectangles are given in twips (1/1440 inch) as designed and converted at 15
// twips to the pixel, which is 96 dpi; Qt scales them further on high-density screens.
namespace ControlLayout {

// The client area of the window, in twips.
inline constexpr int kClientWidthTwips = 15960;
inline constexpr int kClientHeightTwips = 6975;

int pixels(int twips);
QRect twipsRect(int left, int top, int width, int height);

// Creates every control inside `window` (which gets its design size, fonts and white
// background) and returns them by name. The lists are left empty: start-up fills them.
MainWindowControls createControls(QWidget* window);

// Moves every control of `window` down by the height of `menuBar` (which sits at the top) and
// makes the window that much taller, so the controls keep their places in the area below it.
void placeBelowMenuBar(QWidget* window, QWidget* menuBar);

// Gives the window and its option buttons, check boxes, frames and labels one background.
void setBackground(QWidget* window, const QColor& color);

// Keeps the open list of `box` wide enough for its longest entry, however narrow the closed box.
void widenPopupToEntries(QComboBox* box);

} // namespace ControlLayout
