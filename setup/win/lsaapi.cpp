/*
 * Converts text to UTF-16 and describes it by byte counts in an LSA string whose buffer is the
 * object's own.
 */
#include "win/lsaapi.h"

#include "win/text_conversion.h"

#include <stdexcept>

namespace orv::setup {

TLsaUnicodeStr::TLsaUnicodeStr(std::string_view ansiText) : m_text(win::ansiToWide(ansiText))
{
    constexpr std::size_t kMaximumLength = 0xFFFF / sizeof(wchar_t) - 1; // room for the terminator
    if (m_text.size() > kMaximumLength)
        throw std::length_error("text too long for an LSA string");
    // Both lengths are in bytes: "SeServiceLogonRight", 19 characters, gives 38 and 40.
    m_descriptor.Length = static_cast<USHORT>(m_text.size() * sizeof(wchar_t));
    m_descriptor.MaximumLength = static_cast<USHORT>(m_descriptor.Length + sizeof(wchar_t));
    m_descriptor.Buffer = m_text.data();
}

} // namespace orv::setup
