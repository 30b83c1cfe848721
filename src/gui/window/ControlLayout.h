#pragma once

#include "gui/window/MainWindowControls.h"

#include <QColor>
#include <QRect>
#include <QSize>

class QComboBox;
class QMenuBar;
class QWidget;

// The main window's controls as designed: names, kinds, captions, design texts, fonts, and the
// layouts that arrange them. At the design size (given in twips, 1/1440 inch, converted at 15
// twips to the pixel, which is 96 dpi) the layouts place every control where the design has it;
// a larger window gives its extra room to the file list and the custom text. Qt scales all of
// it further on high-density screens.
namespace ControlLayout {

// The client area of the window, in twips.
inline constexpr int kClientWidthTwips = 15960;
inline constexpr int kClientHeightTwips = 6975;

int pixels(int twips);
QRect twipsRect(int left, int top, int width, int height);

// Creates every control inside `window` (which gets its layout, fonts and white background)
// and returns them by name. The lists are left empty: start-up fills them.
MainWindowControls createControls(QWidget* window);

// Puts `menuBar` at the top of the window's layout, above the controls.
void placeMenuBar(QWidget* window, QMenuBar* menuBar);

// The window's size as designed: the client area below the menu bar.
QSize designSize(const QMenuBar* menuBar);

// Gives the window and its option buttons, check boxes, frames and labels one background.
void setBackground(QWidget* window, const QColor& color);

// Keeps the open list of `box` wide enough for its longest entry, however narrow the closed box.
void widenPopupToEntries(QComboBox* box);

} // namespace ControlLayout
