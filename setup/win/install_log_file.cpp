/*
 * Writes one log entry in three steps: it builds the text from a single clock reading, opens the
 * file for appending, then writes and closes. The entry is built first, so a formatting failure
 * throws before the file is opened or created; failures of the file calls return false.
 */
#include "win/install_log_file.h"

#include "core/install_log.h"
#include "win/handles.h"

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace orv::setup {
namespace {

using FormatFunction = int WINAPI(LCID, DWORD, const SYSTEMTIME*, LPCSTR, LPSTR, int);

// Formats with the regional settings of the user running the installer.
std::string formatted(FormatFunction* format, DWORD flags, const SYSTEMTIME& time)
{
    // The first call only measures, and its count includes the terminator: a date of 9 characters
    // gives 10, and the text is cut back to 9 at the end.
    const int needed = format(LOCALE_USER_DEFAULT, flags, &time, nullptr, nullptr, 0);
    if (needed <= 0)
        throw std::runtime_error("the time stamp can't be formatted");
    std::string text(static_cast<std::size_t>(needed), '\0');
    if (format(LOCALE_USER_DEFAULT, flags, &time, nullptr, text.data(), needed) != needed)
        throw std::runtime_error("the time stamp can't be formatted");
    text.resize(static_cast<std::size_t>(needed - 1)); // the terminator
    return text;
}

std::string entryFor(std::string_view text)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string date = formatted(&GetDateFormatA, DATE_SHORTDATE, now);
    std::optional<std::string> time;
    if (!isExactMidnight({now.wHour, now.wMinute, now.wSecond, now.wMilliseconds}))
        time = formatted(&GetTimeFormatA, 0, now);
    return installLogLine(date, time, text);
}

} // namespace

bool appendInstallLogEntry(const char* path, std::string_view text)
{
    const std::string entry = entryFor(text);
    if (entry.size() > MAXDWORD)
        return false;
    // Append-only access keeps every write at the end, even with another writer on the file.
    auto file = adoptFileHandle(CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    if (!WriteFile(file.get(), entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr)
        || written != entry.size())
        return false;
    // Releasing the handle keeps the deleter from closing it a second time, and closing it here
    // lets a failed close be reported.
    return CloseHandle(file.release()) != FALSE;
}

} // namespace orv::setup
