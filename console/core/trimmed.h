#pragma once

#include "text/trim.h"

#include <QString>

namespace orv::console {

// Without leading and trailing blanks and control characters (codes up to 32), the trimming
// the console applies to what users type.
inline QString trimmedOfControls(const QString& text)
{
    const auto trimmed = trimBlanksAndControls(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    return QString(reinterpret_cast<const QChar*>(trimmed.data()), static_cast<qsizetype>(trimmed.size()));
}

} // namespace orv::console
