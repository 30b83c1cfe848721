#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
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

// Stores `text` under `key`, replacing any earlier value, and syncs at once. When the store
// holds that very text under `key` already, the file is not written again.
void writeSetting(const QString& key, const QString& text);

// The file or registry path behind the store, for messages and tests.
QString settingsLocation();

// Stored values held in memory for a while: as long as the object lives, a read of a key it
// holds gives its text, and every write goes into it instead of the store. Beneath it lie the
// store (a preset over the stored settings) or the defaults alone (a preset read or written by
// itself). One lives at a time; a second one hides the first until it ends.
class SettingsOverlay {
public:
    enum class Beneath { Store, Defaults };
    SettingsOverlay(QMap<QString, QString> values, Beneath beneath);
    ~SettingsOverlay();
    SettingsOverlay(const SettingsOverlay&) = delete;
    SettingsOverlay& operator=(const SettingsOverlay&) = delete;

    // What it holds now: the values given and every write since.
    const QMap<QString, QString>& values() const { return m_values; }

private:
    friend QString readSetting(const QString&, const QVariant&);
    friend void writeSetting(const QString&, const QString&);
    QMap<QString, QString> m_values;
    Beneath m_beneath;
    SettingsOverlay* m_hidden;
};

// Named sets of values kept in a group of their own beside the program's section, so that
// none of them changes what a key of the section means. `group` is one name ("Presets").
QStringList settingSubgroups(const QString& group);
QMap<QString, QString> readSettingSubgroup(const QString& group, const QString& name);
// Replaces the set `name` of `group` with `values` and syncs at once.
void writeSettingSubgroup(const QString& group, const QString& name,
                          const QMap<QString, QString>& values);
void removeSettingSubgroup(const QString& group, const QString& name);
