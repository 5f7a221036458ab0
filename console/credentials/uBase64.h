#pragma once

#include <QByteArray>
#include <QString>

namespace orv::console {

// Standard Base64 (RFC 4648, "=" fill), without line breaks.
QString Base64Encode(const QByteArray& bytes);

} // namespace orv::console
