#pragma once

#include "gui/window/MainWindowControls.h"

#include <QString>

#include <functional>

class QComboBox;
class QCursor;
class QIcon;
class QRadioButton;
class QWidget;

// The main window's start-up sequence (MainWindow.prepareWindow): skin, caption and title, hand
// pointer, sample files, the list column, the fixed lists and every stored choice, today's date
// and the current time. Every step is guarded under its own line number: a step that fails
// shows one error report and start-up goes on with the next step.
namespace StartUp {

struct Context {
    QWidget* window = nullptr;
    QString programFolder;
    std::function<void(const QCursor&)> setCustomPointer; // the picture of the custom pointer
    std::function<void()> sampleFilesStep;                // empty when there is none
};

void prepareWindow(const MainWindowControls& ui, const Context& context);

// Shows the stored choices again in the controls (a preset was just written into the store):
// the restore steps of the start, under their own procedure, with the stored dates and times
// where the start shows today and the time now, and the custom text.
void restoreChoices(const MainWindowControls& ui);

// The program's icon.
QIcon programIcon();

// The value behind the entry a pick-only list shows (position, font, file date, layout): the
// same in every language, as stored and as passed to the engine. Empty while none is shown.
QString chosenValue(const QComboBox* list);

// Selecting an option button deselects the others of its group; deselecting it (false) only
// clears that button, which may leave the group with none selected.
void setOptionFlag(QRadioButton* button, bool selected);

} // namespace StartUp
