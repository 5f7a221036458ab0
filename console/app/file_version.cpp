/*
 * Gives the version text by one of two definitions of the same function, chosen at compile time:
 * the Windows one reads the executable's resources, the other returns a built-in literal.
 */
#include "app/file_version.h"

#ifdef Q_OS_WIN
#include <QByteArray>

#include <windows.h>
#else
#include "program_version.h"
#endif

namespace orv::console {

#ifdef Q_OS_WIN
QString FileVersionText()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result equal to MAX_PATH means the path was cut short, so it can't be used to find the
    // file.
    if (length == 0 || length == MAX_PATH)
        return {};
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return {};
    QByteArray data(int(size), Qt::Uninitialized);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoLength = 0;
    if (!GetFileVersionInfoW(path, 0, size, data.data())
        || !VerQueryValueW(data.constData(), L"\\", reinterpret_cast<void**>(&info), &infoLength) || !info)
        return {};
    // info points into data, which must live until here. Each 32-bit half packs two numbers:
    // 0x00020005 in dwFileVersionMS gives 2.5.
    return QString::asprintf("%d.%d.%d.%d", int(HIWORD(info->dwFileVersionMS)), int(LOWORD(info->dwFileVersionMS)),
                             int(HIWORD(info->dwFileVersionLS)), int(LOWORD(info->dwFileVersionLS)));
}
#else
QString FileVersionText()
{
    return QStringLiteral(ORV_FILE_VERSION);
}
#endif

} // namespace orv::console
