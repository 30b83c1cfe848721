#include "core/settings/SettingsStore.h"

#include <QSettings>

#include <memory>

namespace {

const QString kSection = QStringLiteral("Velatrix");

bool storeIgnored = false;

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
    const auto store = openStore();
    store->beginGroup(kSection);
    store->setValue(key, text);
    store->endGroup();
    store->sync();
}

QString settingsLocation() {
    return openStore()->fileName();
}
