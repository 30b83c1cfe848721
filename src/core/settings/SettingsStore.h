#pragma once

#include <QString>
#include <QVariant>

// The per-user store of named text values: application "Brevanta", section "Velatrix".
// Nothing is cached: every read goes to the store (and so sees another running copy's
// writes) and every write goes straight through.
//
// Location: on Windows the registry area earlier installs used; elsewhere Brevanta.ini in the
// user's config folder (XDG_CONFIG_HOME is honoured; set it before the first read or write).

// The stored text of `key`, or `defaultValue` as text when the key is missing
// (1 gives "1", false gives "False", an empty value gives "").
QString readSetting(const QString& key, const QVariant& defaultValue = QVariant());

// From now on every read gives the default, as with an empty store, and the store itself is
// never opened: `velatrix --stamp --no-settings` runs with the defaults alone.
void ignoreStoredSettings();

// Stores `text` under `key`, replacing any earlier value, and syncs at once.
void writeSetting(const QString& key, const QString& text);

// The file or registry path behind the store, for messages and tests.
QString settingsLocation();
