#pragma once

#include "core/stamping/StampSettings.h"

// The stamp options as the window would show them at its start, read from the settings store
// without changing it: the stamp kind, position, font, size, colour, output folder and the
// More Options. The date is today's and the time now, as the window shows them when it opens.
// A stored value that is unusable gives the window's fallback (the first entry of a list).
class StoredSettings final : public StampSettingsProvider {
public:
    StampSettings readStampSettings() const override;
};

// Stores every stamp option of `settings` the way the window stores its controls, so that
// readStampSettings() reads them back (the dates and times excepted: those are the run's).
void writeStampSettings(const StampSettings& settings);
