/*
 * Converts text between UTF-16 and either UTF-8 or the system's ANSI code page through the Windows
 * API. The public functions only choose the code page and how failure is reported; two shared
 * helpers do the work by measuring first, then filling a string of that size.
 */
#include "win/text_conversion.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace orv::win {
namespace {

// The API takes lengths as int, so a larger size would be cut or turn negative in the cast.
int checkedLength(std::size_t size)
{
    if (size > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("text too long to convert");
    return static_cast<int>(size);
}

std::optional<std::string> wideToCodePage(UINT codePage, std::wstring_view wide)
{
    // The API treats a length of 0 as an error, so empty text must be answered before the call.
    if (wide.empty())
        return std::string();
    const int length = checkedLength(wide.size());
    // With no output buffer the call only returns the size needed. As the length is given
    // explicitly, no terminator is counted.
    const int needed = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::nullopt;
    std::string result(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(codePage, 0, wide.data(), length, result.data(), needed, nullptr, nullptr) != needed)
        return std::nullopt;
    return result;
}

std::wstring codePageToWide(UINT codePage, std::string_view text)
{
    if (text.empty())
        return {};
    const int length = checkedLength(text.size());
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (needed <= 0)
        throw std::runtime_error("text not valid in its code page");
    std::wstring result(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, result.data(), needed);
    return result;
}

} // namespace

std::wstring utf8ToWide(std::string_view utf8)
{
    return codePageToWide(CP_UTF8, utf8);
}

std::wstring ansiToWide(std::string_view ansi)
{
    return codePageToWide(CP_ACP, ansi);
}

std::string wideToUtf8(std::wstring_view wide)
{
    auto result = wideToCodePage(CP_UTF8, wide);
    if (!result)
        throw std::runtime_error("invalid UTF-16 text");
    return *std::move(result);
}

// Unlike wideToUtf8, leaves a failed conversion to the caller as nullopt. Text longer than INT_MAX
// still throws, from checkedLength.
std::optional<std::string> wideToAnsi(std::wstring_view wide)
{
    return wideToCodePage(CP_ACP, wide);
}

} // namespace orv::win
