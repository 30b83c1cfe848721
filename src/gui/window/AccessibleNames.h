#pragma once

// What screen readers hear of the window's controls beyond Qt's own interfaces.
//
// Qt's Linux bridge names a drop-down list by its current value ("Top", "36") and leaves the
// label to a relation that few readers follow. Once installed, every drop-down list of the
// program is named by its accessible name (the label it stands under) and keeps its value as
// its value, on every system.
namespace AccessibleNames {

// Installs the interfaces once per program; later calls do nothing.
void install();

} // namespace AccessibleNames
