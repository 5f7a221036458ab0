#include "app/credential_key.h"

namespace orv::console {

QString CredentialKeyText(const SettingsFiles& files)
{
    if (const QString fromEnvironment = qEnvironmentVariable("ORV_CREDENTIAL_KEY"); !fromEnvironment.isEmpty())
        return fromEnvironment;
    const auto value = settingValue(files, "CredentialKeyText");
    return value ? QString::fromStdString(*value) : QString();
}

} // namespace orv::console
