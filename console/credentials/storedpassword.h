#pragma once

#include <QString>

namespace orv::console {

// The text stored in tsysDomainPasswords.Password, which the scanning service decrypts with the
// same credential key text: Base64 of an odd-length flag ('1' or '0'), an eight-character random
// salt (0x3F..0x7D) and the XTEA blocks of the password, keyed by salt + key text.
QString EncryptDomainPassword(const QString& password, const QString& credentialKeyText);

// The inverse, as the service applies it. Throws CredentialCipherError on damaged text.
QString DecryptDomainPassword(const QString& storedText, const QString& credentialKeyText);

} // namespace orv::console
