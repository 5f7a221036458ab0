/*
 * Turns raw bytes into Base64 text, whose characters are plain ASCII.
 */
#include "credentials/uBase64.h"

namespace orv::console {

QString Base64Encode(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace orv::console
