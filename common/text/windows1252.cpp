/*
 * Maps between Unicode and Windows-1252, whose bytes equal their code points except in the row
 * 0x80 to 0x9F. One table covers that row: it is searched by value to find a byte and indexed by
 * byte to find a character.
 */
#include "text/windows1252.h"

#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace orv {
namespace {

// The code points of bytes 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined.
constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

std::optional<unsigned char> windows1252Byte(char32_t codePoint)
{
    // Code points 0x80 to 0x9F are left out, because those bytes stand for other characters here.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    const auto found = std::find(kHighControlRange.begin(), kHighControlRange.end(), codePoint);
    // The position in the table gives the byte: U+20AC is at 0 and becomes 0x80, U+0178 at 31
    // becomes 0x9F.
    if (codePoint != 0 && found != kHighControlRange.end())
        return static_cast<unsigned char>(0x80 + (found - kHighControlRange.begin()));
    return std::nullopt;
}

std::string utf8ToWindows1252(std::string_view utf8)
{
    std::string result;
    result.reserve(utf8.size());
    while (!utf8.empty()) {
        const auto codePoint = takeUtf8CodePoint(utf8);
        const auto byte = codePoint ? windows1252Byte(*codePoint) : std::nullopt;
        result.push_back(static_cast<char>(byte.value_or('?')));
    }
    return result;
}

std::string windows1252ToUtf8(std::string_view bytes)
{
    std::string result;
    // Only an estimate: most high bytes take two bytes, but 0x80, the euro sign, takes three.
    result.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        char32_t codePoint = byte;
        // An undefined byte keeps its number, so 0x81 becomes U+0081. utf8ToWindows1252 turns that
        // into '?', so these five do not survive a round trip.
        if (byte >= 0x80 && byte < 0xA0 && kHighControlRange[byte - 0x80] != 0)
            codePoint = kHighControlRange[byte - 0x80];
        appendUtf8(result, codePoint);
    }
    return result;
}

} // namespace orv
