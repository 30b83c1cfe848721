#pragma once

#include "core/ui/WindowPointer.h"

#include <QCursor>
#include <QObject>

class QWidget;

// The window's pointer rule: moving the mouse over a control of the first group sets the
// default pointer, over one of the second group the custom (hand) pointer, and neither changes
// the hourglass, which marks work in progress. Only the control right under the mouse counts:
// moving over a frame's child is not a movement over the frame.
class PointerRule : public QObject {
    Q_OBJECT
public:
    PointerRule(ui::WindowPointer& pointer, QObject* parent = nullptr);

    // `control` joins the group whose pointer is `state` (Default or Custom).
    void addControl(QWidget* control, ui::PointerState state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::WindowPointer& m_pointer;
};

// Loads a Windows cursor file (.cur) as a pointer, with the hot spot the file names (bytes 10
// to 13: x and y, little-endian), which Qt's image reader does not pass on. Throws
// ui::StepError when the file cannot be read or holds no picture.
QCursor loadCursorFile(const QString& path);
