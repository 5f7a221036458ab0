#include "win/install_log_file.h"

#include "core/install_log.h"
#include "win/handles.h"
#include "win/text_conversion.h"

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace orv::setup {
namespace {

template <typename Char>
using FormatFunction = int WINAPI(LCID, DWORD, const SYSTEMTIME*, const Char*, Char*, int);

// Formats with the regional settings of the user running the installer.
template <typename Char>
std::basic_string<Char> formatted(FormatFunction<Char>* format, DWORD flags, const SYSTEMTIME& time)
{
    const int needed = format(LOCALE_USER_DEFAULT, flags, &time, nullptr, nullptr, 0);
    if (needed <= 0)
        throw std::runtime_error("the time stamp can't be formatted");
    std::basic_string<Char> text(static_cast<std::size_t>(needed), Char{});
    if (format(LOCALE_USER_DEFAULT, flags, &time, nullptr, text.data(), needed) != needed)
        throw std::runtime_error("the time stamp can't be formatted");
    text.resize(static_cast<std::size_t>(needed - 1)); // the terminator
    return text;
}

// The entry in the ANSI code page, or (utf8) in UTF-8 with the text as it stands.
std::string entryFor(std::string_view text, bool utf8)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    const bool timed = !isExactMidnight({now.wHour, now.wMinute, now.wSecond, now.wMilliseconds});
    std::string date;
    std::optional<std::string> time;
    if (utf8) {
        date = win::wideToUtf8(formatted<wchar_t>(&GetDateFormatW, DATE_SHORTDATE, now));
        if (timed)
            time = win::wideToUtf8(formatted<wchar_t>(&GetTimeFormatW, 0, now));
    } else {
        date = formatted<char>(&GetDateFormatA, DATE_SHORTDATE, now);
        if (timed)
            time = formatted<char>(&GetTimeFormatA, 0, now);
    }
    return installLogLine(date, time, text);
}

// The entry is made before the file is opened, so that a failure leaves no new file behind.
template <typename Open>
bool append(const std::string& entry, Open open)
{
    if (entry.size() > MAXDWORD)
        return false;
    // Append-only access keeps every write at the end, even with another writer on the file.
    auto file = adoptFileHandle(open(FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE));
    if (!file)
        return false;
    DWORD written = 0;
    if (!WriteFile(file.get(), entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr)
        || written != entry.size())
        return false;
    return CloseHandle(file.release()) != FALSE;
}

} // namespace

bool appendInstallLogEntry(const char* path, std::string_view text)
{
    return append(entryFor(text, false), [&](DWORD access, DWORD sharing) {
        return CreateFileA(path, access, sharing, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    });
}

bool appendUtf8InstallLogEntry(const wchar_t* path, std::string_view text)
{
    return append(entryFor(text, true), [&](DWORD access, DWORD sharing) {
        return CreateFileW(path, access, sharing, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    });
}

} // namespace orv::setup
