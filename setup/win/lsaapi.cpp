#include "win/lsaapi.h"

#include "win/text_conversion.h"

#include <stdexcept>

namespace orv::setup {

TLsaUnicodeStr::TLsaUnicodeStr(std::string_view ansiText) : text_(win::ansiToWide(ansiText))
{
    constexpr std::size_t kMaximumLength = 0xFFFF / sizeof(wchar_t) - 1; // room for the terminator
    if (text_.size() > kMaximumLength)
        throw std::length_error("text too long for an LSA string");
    descriptor_.Length = static_cast<USHORT>(text_.size() * sizeof(wchar_t));
    descriptor_.MaximumLength = static_cast<USHORT>(descriptor_.Length + sizeof(wchar_t));
    descriptor_.Buffer = text_.data();
}

} // namespace orv::setup
