#pragma once

#include "core/ui/Dialogs.h"

#include <memory>

class QMessageBox;
class QWidget;

// The Qt implementation of the dialog seam: real message boxes, file and folder dialogs, the
// input box and the colour dialog, each over the active window.
namespace gui {

// The Qt dialogs, made on first use.
ui::Dialogs& qtDialogs();
// Makes the Qt dialogs the user interface's dialogs (ui::setInterfaceDialogs).
void installQtDialogs();

// The message box that the Qt dialogs show, ready to be shown: at least as wide as its title
// and a sensible minimum, its text selectable, web addresses in it as links.
std::unique_ptr<QMessageBox> createMessageBox(const QString& text, const QString& title,
                                              ui::MessageIcon icon, ui::MessageButtons buttons,
                                              QWidget* parent);

} // namespace gui
