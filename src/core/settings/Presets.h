#pragma once

#include "core/settings/SettingsKeys.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Presets: named sets of every stamp choice (what to stamp, how it looks, where the results
// go), kept in the settings store's group "Presets", one sub-group per preset, each holding
// the stored texts of the preset keys under their stored names. The program's own keys keep
// their meaning: choosing a preset writes its texts into them, as if each control had been
// set by hand.
namespace presets {

// A preset's texts, by stored name ("Option3" -> "True").
using Values = QMap<QString, QString>;

// The keys a preset holds: every stamp and output choice. A new choice joins presets by being
// listed here; what the window remembers about itself (its size, its last folders, the
// example files) is not a stamp choice and stays out.
const std::vector<settings::Key>& presetKeys();

// The preset keys' texts as the store (or an overlay) holds them now, missing ones as their
// defaults.
Values currentValues();

// Writes the texts of `values` that belong to preset keys into the store (or an overlay);
// keys the preset does not hold keep their values.
void applyValues(const Values& values);

// The stored presets' names, in alphabetical order regardless of letter case.
QStringList presetNames();

// The texts of the preset `name`; nothing when there is no such preset.
std::optional<Values> presetValues(const QString& name);

// Why `name` cannot name a preset ("the name is empty", ...); empty when it can.
QString nameProblem(const QString& name);

// Stores `values` as the preset `name`, replacing one of that name.
void savePreset(const QString& name, const Values& values);

// Renames a preset. False, with `error` set, when `from` does not exist, `to` is taken or
// cannot name a preset. The last-used preset follows the rename.
bool renamePreset(const QString& from, const QString& to, QString* error);

// Removes a preset (and forgets it as the last used one).
void deletePreset(const QString& name);

// The preset chosen last in the window; empty for none.
QString lastUsedPreset();
void setLastUsedPreset(const QString& name);

} // namespace presets
