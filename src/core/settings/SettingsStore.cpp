/*
 * Reads and writes per-user text settings in one section of a QSettings store that is opened anew
 * and synced on each call, so another running copy's writes are seen. The topmost SettingsOverlay,
 * reached through the file-level pointer, answers keys it holds and takes every write in memory;
 * below it lie either the store or the defaults. After ignoreStoredSettings, reads of the section
 * and of the named sets skip the store. Named sets live in subgroups whose names are
 * percent-encoded.
 */
#include "core/settings/SettingsStore.h"

#include <QSettings>
#include <QUrl>

#include <memory>

namespace {

const QString kSection = QStringLiteral("Velatrix");

// Once set it stays set; the write functions do not check it.
bool storeIgnored = false;
// Each constructor pushes itself here and each destructor restores the overlay it hid, so overlays
// must end in the reverse order of their creation.
SettingsOverlay* overlay = nullptr;

std::unique_ptr<QSettings> openStore() {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program "
                       "Settings\\Brevanta"),
        QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Brevanta"));
#endif
}

// Booleans give "True"/"False" rather than QVariant's lowercase text; an invalid default gives an
// empty string.
QString defaultAsText(const QVariant& value) {
    if (!value.isValid())
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

} // namespace

void ignoreStoredSettings() {
    storeIgnored = true;
}

QString readSetting(const QString& key, const QVariant& defaultValue) {
    if (overlay) {
        const auto held = overlay->m_values.constFind(key);
        if (held != overlay->m_values.constEnd())
            return *held;
        // With Defaults beneath, a key the overlay lacks never reaches the store, even when the
        // store is not ignored.
        if (overlay->m_beneath == SettingsOverlay::Beneath::Defaults)
            return defaultAsText(defaultValue);
    }
    if (storeIgnored)
        return defaultAsText(defaultValue);
    const auto store = openStore();
    store->sync(); // pick up what another running copy wrote since we last looked
    store->beginGroup(kSection);
    if (!store->contains(key))
        return defaultAsText(defaultValue);
    return store->value(key).toString();
}

void writeSetting(const QString& key, const QString& text) {
    if (overlay) {
        // The store is not touched while an overlay lives, whatever lies beneath it.
        overlay->m_values.insert(key, text);
        return;
    }
    const auto store = openStore();
    store->sync(); // compare with what another running copy may have written meanwhile
    store->beginGroup(kSection);
    // The window stores every option as it is restored at its start and as it changes, and
    // each write rewrites the whole file and waits for the disk: the text stored already is
    // left as it is.
    if (store->contains(key) && store->value(key).toString() == text)
        return;
    store->setValue(key, text);
    // The group is closed before the final sync writes the change out.
    store->endGroup();
    store->sync();
}

QString settingsLocation() {
    return openStore()->fileName();
}

SettingsOverlay::SettingsOverlay(QMap<QString, QString> values, Beneath beneath)
    : m_values(std::move(values)), m_beneath(beneath), m_hidden(overlay) {
    overlay = this;
}

SettingsOverlay::~SettingsOverlay() {
    overlay = m_hidden;
}

namespace {

// A set's name as a group of the store: "/" and "\\" would nest groups, so they are
// percent-encoded (and "%" with them).
QString groupName(const QString& name) {
    QString encoded = name;
    // '%' is encoded first so the "%2F" made for '/' is not encoded again: "a/b%" gives
    // "a%2Fb%25".
    encoded.replace(QLatin1Char('%'), QStringLiteral("%25"));
    encoded.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    encoded.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return encoded;
}

QString nameOfGroup(const QString& encoded) {
    // Reverses groupName: "50%25" reads back as "50%".
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

} // namespace

QStringList settingSubgroups(const QString& group) {
    if (storeIgnored)
        return {};
    const auto store = openStore();
    store->sync();
    store->beginGroup(group);
    QStringList names;
    // Only subgroups are listed; keys stored directly in the group are not.
    for (const QString& encoded : store->childGroups())
        names.append(nameOfGroup(encoded));
    return names;
}

QMap<QString, QString> readSettingSubgroup(const QString& group, const QString& name) {
    QMap<QString, QString> values;
    if (storeIgnored)
        return values;
    const auto store = openStore();
    store->sync();
    store->beginGroup(group);
    store->beginGroup(groupName(name));
    for (const QString& key : store->childKeys())
        values.insert(key, store->value(key).toString());
    return values;
}

void writeSettingSubgroup(const QString& group, const QString& name,
                          const QMap<QString, QString>& values) {
    const auto store = openStore();
    store->beginGroup(group);
    // The old set is removed first, so keys missing from `values` do not survive from an earlier
    // write.
    store->remove(groupName(name));
    store->beginGroup(groupName(name));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        store->setValue(it.key(), it.value());
    store->endGroup();
    store->endGroup();
    store->sync();
}

void removeSettingSubgroup(const QString& group, const QString& name) {
    const auto store = openStore();
    store->beginGroup(group);
    store->remove(groupName(name));
    store->endGroup();
    store->sync();
}
