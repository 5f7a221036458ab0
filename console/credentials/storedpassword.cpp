#include "credentials/storedpassword.h"

#include "credentials/uBase64.h"
#include "credentials/uXTea.h"

#include <QRandomGenerator>

namespace orv::console {
namespace {

constexpr char kOddFlag = '1';
constexpr char kEvenFlag = '0';
constexpr int kSaltLength = 8;
constexpr int kHeadLength = 1 + kSaltLength;
constexpr char kLowestSaltCode = 0x3F;
constexpr char kHighestSaltCode = 0x7D;

QByteArray freshSalt()
{
    // The system's cryptographic source: salts must not be predictable from one another.
    QRandomGenerator* random = QRandomGenerator::system();
    QByteArray salt(kSaltLength, Qt::Uninitialized);
    for (char& code : salt)
        code = static_cast<char>(random->bounded(int(kLowestSaltCode), int(kHighestSaltCode) + 1));
    return salt;
}

} // namespace

QString EncryptDomainPassword(const QString& password, const QString& credentialKeyText)
{
    const QByteArray salt = freshSalt();
    QByteArray stored;
    stored += password.size() % 2 != 0 ? kOddFlag : kEvenFlag;
    stored += salt;
    stored += XTea::EncryptText(password, QString::fromLatin1(salt) + credentialKeyText);
    return Base64Encode(stored);
}

QString DecryptDomainPassword(const QString& storedText, const QString& credentialKeyText)
{
    const auto decoded = QByteArray::fromBase64Encoding(storedText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || storedText.isEmpty())
        throw CredentialCipherError("The stored password is not valid Base64 text.");
    const QByteArray& bytes = *decoded;
    if (bytes.size() <= kHeadLength || (bytes.size() - kHeadLength) % 8 != 0)
        throw CredentialCipherError("The stored password has a damaged length.");
    const char flag = bytes.at(0);
    if (flag != kOddFlag && flag != kEvenFlag)
        throw CredentialCipherError("The stored password has an unknown form.");

    const QString salt = QString::fromLatin1(bytes.mid(1, kSaltLength));
    QString password = XTea::DecryptBytes(bytes.mid(kHeadLength), salt + credentialKeyText);
    if (flag == kOddFlag)
        password.chop(1);
    return password;
}

} // namespace orv::console
