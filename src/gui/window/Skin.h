#pragma once

#include <QString>

class QWidget;

// The optional skin: a Qt style sheet in "x/o.cjs" beside the program. Without that file the
// window keeps its white design backgrounds and nothing else happens.
namespace Skin {

QString skinFilePath(const QString& programFolder);

// When the skin file exists: gives the window and its option buttons, check boxes, frames and
// labels the button-face colour, then applies the file as the window's style sheet. Throws
// ui::StepError when the file exists but cannot be read.
void applySkin(QWidget* window, const QString& programFolder);

} // namespace Skin
