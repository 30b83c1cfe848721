#pragma once

class ColorSwatch;
class QLineEdit;

// What the small buttons of the main window do. Each function is the whole click reaction of
// its button, guarded under that button's name: a failing step shows the error report and the
// reaction goes on with the next step.
namespace SmallButtons {

// "..." (PushButton4_Click): picks the output folder, starting at the folder the box shows
// (or, when it names no folder, at the folder last picked here, "LastFolderDot"); remembers the
// pick and puts it, with one trailing separator, into the output-folder box, whose own reaction
// stores it. Cancel changes nothing.
void askForOutputFolder(QLineEdit& outputFolderBox);

// "?" (PushButton6_Click): the note on the time format.
void showTimeFormatNote();

// "Change Color" (PushButton10_Click): the colour dialog, opened at the swatch's colour; the
// swatch takes the chosen colour, and its colour is stored under "Color", also after Cancel.
void changeStampColor(ColorSwatch& swatch);

// "Help" (PushButton11_Click): the note with the contact address.
void showContactNote();

// The texts of the two notes.
extern const char* const kTimeFormatNote;
extern const char* const kContactNoteLead;

} // namespace SmallButtons
