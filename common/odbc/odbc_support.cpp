#include "odbc/odbc_support.h"

#include "text/utf16.h"

#include <sqlext.h>

#include <algorithm>
#include <array>

namespace orv::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC's wide characters must be UTF-16 code units");

std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::string text;
    for (SQLSMALLINT record = 1;; ++record) {
        std::array<SQLWCHAR, 6> state{};
        std::array<SQLWCHAR, 2048> message{};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state.data(), &nativeError, message.data(),
                                            static_cast<SQLSMALLINT>(message.size()), &length);
        if (!SQL_SUCCEEDED(rc))
            return text;
        if (!text.empty())
            text += '\n';
        const auto units = std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1);
        text += utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(message.data()), units));
    }
}

std::vector<std::string> installedDrivers()
{
    std::vector<std::string> drivers;
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return drivers;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        std::array<SQLWCHAR, 256> name{};
        std::array<SQLWCHAR, 2048> attributes{};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT attributesLength = 0;
        if (!SQL_SUCCEEDED(SQLDriversW(environment, direction, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                       &nameLength, attributes.data(), static_cast<SQLSMALLINT>(attributes.size()),
                                       &attributesLength)))
            break;
        const auto units = std::min<std::size_t>(static_cast<std::size_t>(nameLength), name.size() - 1);
        drivers.push_back(utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), units)));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return drivers;
}

} // namespace orv::odbc
