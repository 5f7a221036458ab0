#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <stdexcept>

namespace orv::console {

// Raised when a key text, a plain text or a stored password text can't be used.
class CredentialCipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The XTEA block cipher (32 cycles), keyed from a text. Every operation gets its key text;
// nothing is kept between calls.
class XTea {
public:
    using Key = std::array<quint32, 4>;

    // The first 16 ANSI bytes of the key text, padded with blanks, as four little-endian words.
    static Key KeyFromText(const QString& keyText);

    static void EncipherBlock(quint32& y, quint32& z, const Key& key);
    static void DecipherBlock(quint32& y, quint32& z, const Key& key);

    // One 8-byte block per UTF-16 code unit of the text, made even with a blank.
    static QByteArray EncryptText(const QString& plainText, const QString& keyText);
    // The inverse of EncryptText; the blank that made the text even is still there.
    static QString DecryptBytes(const QByteArray& cipherBytes, const QString& keyText);
};

} // namespace orv::console
