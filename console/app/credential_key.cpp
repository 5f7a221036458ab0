/*
 * Looks for the key text in the environment first and then in the settings file, read afresh on
 * each call.
 */
#include "app/credential_key.h"

#include "core/ini_text.h"

#include <QFile>

namespace orv::console {

QString CredentialKeyText(const QString& settingsPath)
{
    // A variable that is set but empty counts as unset, so the file still gets its turn.
    if (const QString fromEnvironment = qEnvironmentVariable("ORV_CREDENTIAL_KEY"); !fromEnvironment.isEmpty())
        return fromEnvironment;
    QFile file(settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto value = iniValue(file.readAll().toStdString(), "Orvalis", "CredentialKeyText");
    return value ? QString::fromStdString(*value) : QString();
}

} // namespace orv::console
