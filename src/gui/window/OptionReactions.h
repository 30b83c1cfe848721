#pragma once

#include "core/stamping/StampSettings.h"
#include "gui/window/MainWindowControls.h"

#include <optional>

class QRadioButton;

// The reactions of the window's option controls. Each stores its control's new state at once;
// the two groups of option buttons also enable exactly the inputs that the chosen option uses.
// Nothing is checked here: the stamp run checks the values when it starts.
namespace OptionReactions {

// Wires every option control to its reaction. Reactions run on every change of state, by the
// user or by the program (the start-up's restore included), but not while signals are blocked.
void connectReactions(const MainWindowControls& ui);

// The stamp-kind button for `kind`, and the kind of the first selected button (none when no
// button of the group is selected).
QRadioButton* stampKindButton(const MainWindowControls& ui, StampKind kind);
std::optional<StampKind> selectedStampKind(const MainWindowControls& ui);

// Writes "Option3".."Option7" from the five buttons' states, then enables the inputs of `kind`.
void stampKindReaction(const MainWindowControls& ui, StampKind kind);
// Enables the two date pickers, the two time boxes and the two file-date lists as `kind` uses
// them; the custom text box stays enabled whatever the kind.
void applyStampKindEnabling(const MainWindowControls& ui, StampKind kind);

// Writes the two date pickers' dates into the store. The pickers have no reaction: the start
// shows today without storing it, so they are stored only when the window's choices are (a
// preset saved or chosen).
void storeShownDates(const MainWindowControls& ui);

// Writes "Option8" and "Option9" from the two save-mode buttons, then applies the enabling.
void saveModeReaction(const MainWindowControls& ui);
// The output folder box and its button are usable only when results go to that folder.
void applySaveModeEnabling(const MainWindowControls& ui);

} // namespace OptionReactions
