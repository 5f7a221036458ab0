#pragma once

#include <QString>

namespace orv::console {

// Verifies an account and its password with the system's own logon: a Windows network logon
// (LogonUserW), or elsewhere PAM's service "orvconsole" for the user "DOMAIN\name" (the bare
// name when the logon domain is empty). Nothing of the logon is kept.
bool VerifyAccountLogon(const QString& logonDomain, const QString& logonName, const QString& password);

#ifndef Q_OS_WIN
// The same through the PAM service files of another directory (for tests of the PAM path).
bool VerifyAccountLogonWithPamConfig(const QString& logonDomain, const QString& logonName, const QString& password,
                                     const char* pamConfigDirectory);
#endif

} // namespace orv::console
