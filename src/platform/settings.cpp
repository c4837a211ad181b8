/*
 * Reads and writes yes-or-no settings in an INI file among the user's data, opening it afresh on
 * each call so that no value is held between calls.
 */
#include "platform/settings.h"

#include "platform/folders.h"

#include <QSettings>

namespace korimo::platform {
namespace {

QString settingsFile()
{
    return userDataFolder() + QStringLiteral("settings.ini");
}

} // namespace

bool settingFlag(const QString& key, bool fallback)
{
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    return settings.value(key, fallback).toBool();
}

void storeSettingFlag(const QString& key, bool value)
{
    // Without its folder the file cannot be written, so the value is simply not stored.
    if (!makePrivateFolder(userDataFolder()))
        return;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

} // namespace korimo::platform
