/*
 * Converts between UTF-8 and UTF-16 one code point at a time, using the UTF-8 helpers for the byte
 * side and doing the surrogate arithmetic here. Whatever cannot be decoded is replaced, so neither
 * direction reports an error.
 */
#include "text/utf16.h"

#include "text/utf8.h"

namespace orv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string result;
    result.reserve(utf8.size());
    while (!utf8.empty()) {
        // Each call removes at least one byte, even on failure, so the loop ends. Every rejected
        // byte yields its own U+FFFD: C0 AF gives two.
        const char32_t c = takeUtf8CodePoint(utf8).value_or(kReplacement);
        if (c < 0x10000) {
            result += static_cast<char16_t>(c);
        } else {
            // U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten bits DE00.
            result += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            result += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return result;
}

std::string utf16ToUtf8(std::u16string_view utf16)
{
    std::string result;
    result.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool lowFollows = i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF;
        if (high && lowFollows) {
            appendUtf8(result, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00));
            // Skips the low half, which has just been used.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(result, kReplacement);
        } else {
            appendUtf8(result, unit);
        }
    }
    return result;
}

} // namespace orv
