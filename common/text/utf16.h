#pragma once

#include <string>
#include <string_view>

namespace orv {

// UTF-8 <-> UTF-16 for interfaces that speak UTF-16 on every platform (ODBC's W functions).
// Invalid sequences become U+FFFD rather than failing: text from outside is never refused here.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

} // namespace orv
