/*
 * Finds the first character of a UTF-16 text that a code page cannot represent. The text is walked
 * by code point, with surrogate pairs joined; ASCII passes at once, 1252 is looked up in the
 * program's own table, and other code pages go to SystemCodePage, which has one form for Windows
 * and one for iconv with the same interface.
 */
#include "text/code_page.h"

#include "text/windows1252.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <bit>
#include <memory>
#include <string>
#endif

#include <array>

namespace orv {
namespace {

constexpr bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

#ifdef _WIN32
// Asks Windows whether the code page holds one character, given as its UTF-16 units.
class SystemCodePage {
public:
    explicit SystemCodePage(unsigned codePage) : m_codePage(codePage) {}

    bool holds(std::u16string_view units) const
    {
        std::array<char, 8> bytes{};
        BOOL usedDefault = FALSE;
        // WC_NO_BEST_FIT_CHARS keeps Windows from quietly substituting a similar character, which
        // would not set usedDefault. A failed call returns 0 and counts as not held.
        const int written =
            WideCharToMultiByte(m_codePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(units.data()),
                                int(units.size()), bytes.data(), int(bytes.size()), nullptr, &usedDefault);
        return written > 0 && !usedDefault;
    }

private:
    unsigned m_codePage;
};
#else
// Asks iconv whether the code page holds one character, given as its UTF-16 units.
class SystemCodePage {
public:
    explicit SystemCodePage(unsigned codePage)
    {
        // glibc knows Windows' code pages by either name.
        const char* utf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
        for (const char* prefix : {"CP", "WINDOWS-"}) {
            const iconv_t descriptor = iconv_open((prefix + std::to_string(codePage)).c_str(), utf16);
            // iconv_open reports failure as -1, not null, so this must be tested before the
            // unique_ptr takes the value. If both names fail, the pointer stays null and holds()
            // answers false.
            if (descriptor != reinterpret_cast<iconv_t>(-1)) {
                m_descriptor.reset(descriptor);
                break;
            }
        }
    }

    bool holds(std::u16string_view units) const
    {
        if (!m_descriptor)
            return false;
        // iconv wants a non-const input pointer, hence the copy. It has room for one surrogate
        // pair, so units must not be longer than two.
        std::array<char16_t, 2> copy{};
        units.copy(copy.data(), copy.size());
        std::array<char, 8> bytes{};
        char* in = reinterpret_cast<char*>(copy.data());
        std::size_t inLeft = units.size() * sizeof(char16_t);
        char* out = bytes.data();
        std::size_t outLeft = bytes.size();
        // Puts the descriptor back in its initial state, so that an earlier character, perhaps a
        // failed one, cannot affect this answer.
        iconv(m_descriptor.get(), nullptr, nullptr, nullptr, nullptr);
        return iconv(m_descriptor.get(), &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    }

private:
    struct Closer {
        void operator()(iconv_t descriptor) const { iconv_close(descriptor); }
    };
    std::unique_ptr<std::remove_pointer_t<iconv_t>, Closer> m_descriptor;
};
#endif

} // namespace

std::optional<char32_t> firstCharacterOutside(std::u16string_view text, unsigned codePage)
{
    if (codePage == kUtf8CodePage)
        return std::nullopt;
    // Created at the first character that needs it, then reused for the rest of the text.
    std::optional<SystemCodePage> system;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        char32_t codePoint = text[i];
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate
            // without its partner keeps its own value and is looked up as a single unit.
            codePoint = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            length = 2;
        }
        bool held = codePoint < 0x80;
        if (!held && codePage == 1252) {
            held = windows1252Byte(codePoint).has_value();
        } else if (!held) {
            if (!system)
                system.emplace(codePage);
            held = system->holds(text.substr(i, length));
        }
        if (!held)
            return codePoint;
        i += length;
    }
    return std::nullopt;
}

} // namespace orv
