/*
 * Gathers the ODBC calls around a SQL Server connection: choosing a driver, turning an OLE DB
 * string into what that driver reads, and running batches. openingOf() picks one of the installed
 * drivers, settles how it reads braces and maps the string, or tells why it cannot. executeBatch()
 * binds its parameters with bindText() and runs the text on a statement of its own. diagnostics()
 * puts a handle's failure into words and must be called before that handle is freed or used again.
 */
#include "odbc/odbc_support.h"

#include "text/ascii.h"
#include "text/utf16.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <utility>

namespace orv::odbc {

// Strings are passed between char16_t and SQLWCHAR by reinterpret_cast, which only works while
// both have the same size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC's wide characters must be UTF-16 code units");

std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::string text;
    // Records are numbered from 1; the first number without a record ends the loop, so a handle
    // with none gives an empty text.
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
        // length is the whole message's length even when the buffer cut it: of 3000 units, 2047
        // and the closing NUL fit, so 2047 are read.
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
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)),
                  0);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        std::array<SQLWCHAR, 256> name{};
        std::array<SQLWCHAR, 2048> attributes{};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT attributesLength = 0;
        // Running out of drivers and an error both end the loop, and the names found so far are
        // returned.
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

namespace {

// The value an OLE DB keyword holds, as the person who typed it calls it.
std::string valueNamed(std::string_view keyword)
{
    // Either spelling gives the same words, in any letter case: PWD and password both give "The
    // password". Other keywords are quoted as they stand.
    for (const auto& [words, keywords] : std::initializer_list<std::pair<const char*, std::array<std::string_view, 2>>>{
             {"The server name", {"Data Source", "Server"}},
             {"The database name", {"Initial Catalog", "Database"}},
             {"The user name", {"User ID", "UID"}},
             {"The password", {"Password", "PWD"}},
         }) {
        if (std::ranges::any_of(keywords,
                                [keyword](std::string_view known) { return equalsIgnoringAsciiCase(keyword, known); }))
            return words;
    }
    return "The value of " + std::string(keyword);
}

database::BraceReading freeTdsBraceReading(const std::string& driver)
{
    // A static's initialiser runs once, even when threads arrive together, so the driver named in
    // the first call is probed and its answer serves every later call.
    static const database::BraceReading freeTds = [&driver] {
        SQLHENV environment = SQL_NULL_HENV;
        SQLHDBC connection = SQL_NULL_HDBC;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
            return database::BraceReading::Unknown;
        SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
        std::string said;
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))) {
            // A single brace inside braces is a syntax error to the doubled reading; the older one
            // takes it and refuses Servername beside Server, both before opening any socket.
            std::u16string probe =
                utf8ToUtf16("Driver=" + database::odbcValue(driver) + ";APP={a}b};Server=127.0.0.1;Servername=x;");
            const SQLRETURN rc =
                SQLDriverConnectW(connection, nullptr, reinterpret_cast<SQLWCHAR*>(probe.data()),
                                  static_cast<SQLSMALLINT>(probe.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
            // A probe that connects says nothing about braces: said stays empty and the answer is
            // Unknown.
            if (SQL_SUCCEEDED(rc))
                SQLDisconnect(connection);
            else
                said = diagnostics(SQL_HANDLE_DBC, connection);
            SQLFreeHandle(SQL_HANDLE_DBC, connection);
        }
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
        if (said.find("Syntax error") != std::string::npos)
            return database::BraceReading::Doubled;
        if (said.find("Only one between") != std::string::npos)
            return database::BraceReading::UpToBraceSemicolon;
        return database::BraceReading::Unknown;
    }();
    return freeTds;
}

} // namespace

database::BraceReading braceReadingOf(const std::string& driver)
{
    return startsWithIgnoringAsciiCase(driver, "FreeTDS") ? freeTdsBraceReading(driver)
                                                          : database::BraceReading::Doubled;
}

OdbcOpening openingOf(std::string_view oleDbConnectionString)
{
    const auto driver = database::preferredSqlServerDriver(installedDrivers());
    // FreeTDS is asked only for a value that its two readings would take differently, which is
    // rare: its refusal of the question leaks a little of its memory.
    const bool freeTds = driver && startsWithIgnoringAsciiCase(*driver, "FreeTDS");
    // Unknown admits only values that both readings take alike. A password a;b}c needs braces and
    // holds one, so it sends FreeTDS to the probe; a;b does not.
    auto reading = freeTds ? database::BraceReading::Unknown : database::BraceReading::Doubled;
    if (freeTds && database::unreadableValueKeyword(oleDbConnectionString, reading))
        reading = freeTdsBraceReading(*driver);
    // Without a driver the empty name is passed on all the same, since a string with Driver= or
    // DSN= comes back unchanged and needs none.
    auto odbc = database::oleDbToOdbc(oleDbConnectionString, driver.value_or(std::string()), reading);
    if (!odbc) {
        // The same reading is asked again, to tell a value the driver cannot take from a string
        // that is unusable for another reason.
        if (const auto keyword = database::unreadableValueKeyword(oleDbConnectionString, reading))
            return {{},
                    OdbcOpening::Failure::UnreadableValue,
                    valueNamed(*keyword) + " cannot be given to the ODBC driver " + driver.value_or("")
                        + " as it is: the driver would read part of it as the end of the value. Change it, or"
                          " connect through Microsoft's ODBC Driver for SQL Server."};
        return {{}, OdbcOpening::Failure::Unusable, {}};
    }
    // A string that was changed has been mapped to the empty driver name, so it cannot be opened.
    if (!driver && odbc->connectionString != oleDbConnectionString)
        return {{}, OdbcOpening::Failure::NoSqlServerDriver, {}};
    return {std::move(*odbc), OdbcOpening::Failure::None, {}};
}

SQLRETURN bindText(SQLHANDLE statement, std::span<const std::u16string> values, std::vector<SQLLEN>& lengths)
{
    // Sized before the first binding: the driver keeps the address of each element, which a later
    // growth would move.
    lengths.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        lengths[i] = static_cast<SQLLEN>(values[i].size() * sizeof(SQLWCHAR));
        // The driver only reads the value; ODBC's signature has no const.
        auto* value = reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(values[i].data()));
        // Markers count from 1. An empty value gets column size 1, since 0 is not a valid size,
        // while its length of 0 keeps it empty. For abc the column size is 3 and the length 6
        // bytes.
        const SQLRETURN rc =
            SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                             std::max<SQLULEN>(1, values[i].size()), 0, value, lengths[i], &lengths[i]);
        if (!SQL_SUCCEEDED(rc))
            return rc;
    }
    return SQL_SUCCESS;
}

std::optional<std::string> executeBatch(SQLHANDLE connection, std::u16string sql, SQLULEN timeoutSeconds,
                                        std::span<const std::u16string> parameters)
{
    SQLHANDLE statement = SQL_NULL_HANDLE;
    if (!connection || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)))
        return diagnostics(SQL_HANDLE_DBC, connection);
    // Frees the statement on every return from here on, but only after the returned message has
    // been read from it.
    const std::unique_ptr<void, void (*)(SQLHANDLE)> owned(
        statement, [](SQLHANDLE handle) { SQLFreeHandle(SQL_HANDLE_STMT, handle); });
    std::vector<SQLLEN> lengths;
    SQLRETURN rc = SQLSetStmtAttrW(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeoutSeconds), 0);
    if (SQL_SUCCEEDED(rc))
        rc = bindText(statement, parameters, lengths);
    if (SQL_SUCCEEDED(rc))
        rc = SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
    // A first statement that changed no row reports SQL_NO_DATA; later ones may still fail.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) {
        // Ends with SQL_NO_DATA when no result is left, or with the error of the statement that
        // failed.
        do
            rc = SQLMoreResults(statement);
        while (SQL_SUCCEEDED(rc));
    }
    if (rc == SQL_NO_DATA)
        return std::nullopt;
    const std::string message = diagnostics(SQL_HANDLE_STMT, statement);
    return message.empty() ? std::string("The statement failed without a message from the driver") : message;
}

} // namespace orv::odbc
