// Stored password texts come from the database: decrypting one must fail cleanly or succeed,
// and any password must survive the round trip.

#include "credentials/storedpassword.h"
#include "credentials/uXTea.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace orv::console;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString key = QStringLiteral("fuzzing key text");
    try {
        DecryptDomainPassword(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)), key);
    } catch (const CredentialCipherError&) {
    }

    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    const QString password = QString::fromStdU16String(units);
    if (!password.isEmpty() && DecryptDomainPassword(EncryptDomainPassword(password, key), key) != password)
        std::abort();
    return 0;
}
