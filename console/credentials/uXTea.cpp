/*
 * Turns a text into XTEA-enciphered bytes and back. Both directions first build the four key words
 * from the key text, then run a block routine on one pair of 32-bit words per UTF-16 code unit.
 * The words are stored as little-endian, so the bytes don't depend on the processor's byte order.
 * Unusable input is reported by throwing CredentialCipherError.
 */
#include "credentials/uXTea.h"

#include "text/windows1252.h"
#ifdef Q_OS_WIN
#include "win/text_conversion.h"
#endif

#include <QtEndian>

namespace orv::console {
namespace {

constexpr quint32 kDelta = 0x9E3779B9;
constexpr int kCycles = 32;
constexpr int kKeyBytes = 16;

// The key text as the service reads it: single bytes of the ANSI code page, or of
// Windows-1252 where the system has none.
std::string ansiBytes(const QString& text)
{
#ifdef Q_OS_WIN
    // A failed conversion becomes an empty string, which KeyFromText rejects.
    return orv::win::wideToAnsi(text.toStdWString()).value_or(std::string());
#else
    return orv::utf8ToWindows1252(text.toStdString());
#endif
}

quint32 mix(quint32 word)
{
    return ((word << 4) ^ (word >> 5)) + word;
}

} // namespace

XTea::Key XTea::KeyFromText(const QString& keyText)
{
    std::string bytes = ansiBytes(keyText);
    if (bytes.empty())
        throw CredentialCipherError("Key must be between 1 and 16 characters in length");
    // Cuts a longer key and fills a shorter one: "abc" gets 13 blanks, and its first word is
    // 0x20636261.
    bytes.resize(kKeyBytes, ' ');
    Key key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = qFromLittleEndian<quint32>(bytes.data() + 4 * i);
    return key;
}

void XTea::EncipherBlock(quint32& y, quint32& z, const Key& key)
{
    quint32 sum = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        y += mix(z) ^ (sum + key[sum & 3]);
        sum += kDelta;
        z += mix(y) ^ (sum + key[(sum >> 11) & 3]);
    }
}

void XTea::DecipherBlock(quint32& y, quint32& z, const Key& key)
{
    // Starts from the sum that enciphering ends with, 0xC6EF3720 after wrapping modulo 2^32, and
    // undoes its steps in reverse order.
    quint32 sum = kDelta * kCycles;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        z -= mix(y) ^ (sum + key[(sum >> 11) & 3]);
        sum -= kDelta;
        y -= mix(z) ^ (sum + key[sum & 3]);
    }
}

QByteArray XTea::EncryptText(const QString& plainText, const QString& keyText)
{
    if (plainText.isEmpty())
        throw CredentialCipherError("Data must be at least 1 character in length.");
    const Key key = KeyFromText(keyText);
    QString even = plainText;
    if (even.size() % 2 != 0)
        even += QLatin1Char(' ');

    // Eight bytes per code unit: "abc" is made four units long and gives 32 bytes.
    QByteArray cipherBytes(even.size() * 8, Qt::Uninitialized);
    char* out = cipherBytes.data();
    for (const QChar unit : std::as_const(even)) {
        // The low byte goes into y, the high byte into z: U+20AC gives 0xAC and 0x20.
        quint32 y = unit.cell();
        quint32 z = unit.row();
        EncipherBlock(y, z, key);
        qToLittleEndian(y, out);
        qToLittleEndian(z, out + 4);
        out += 8;
    }
    return cipherBytes;
}

QString XTea::DecryptBytes(const QByteArray& cipherBytes, const QString& keyText)
{
    if (cipherBytes.size() % 8 != 0)
        throw CredentialCipherError("Encrypted data must be a whole number of 8-byte blocks.");
    const Key key = KeyFromText(keyText);
    QString text;
    text.reserve(cipherBytes.size() / 8);
    for (qsizetype offset = 0; offset < cipherBytes.size(); offset += 8) {
        quint32 y = qFromLittleEndian<quint32>(cipherBytes.constData() + offset);
        quint32 z = qFromLittleEndian<quint32>(cipherBytes.constData() + offset + 4);
        DecipherBlock(y, z, key);
        // With the matching key both words are below 256 again, so the casts lose nothing.
        text += QChar(static_cast<uchar>(y), static_cast<uchar>(z));
    }
    return text;
}

} // namespace orv::console
