/*
 * Builds a throwaway SQLite database from the schema script and lets a test read and change it
 * without going through the console. The functions that run SQL each open the file by its path and
 * close it before returning, so they share nothing but the file and see only what has been
 * committed. Connection strings lead the console to that same file, either directly or through an
 * ODBC driver.
 */
#include "inventory.h"

#include "app/connection_settings.h"
#include "sqlite_schema.h"

#include "app/connection_settings.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

#ifdef Q_OS_WIN
#include "win/dynamic_library.h"

#include <QDir>
#endif

namespace orv::console::testing {
namespace {

// SQLite's ODBC driver opens the file itself. Under Wine that driver is the host's, reached
// through Wine's odbc32, and it needs the host's name for the file.
QString hostPath(const QString& path)
{
#ifdef Q_OS_WIN
    const win::DynamicLibrary kernel32(L"kernel32.dll");
    const auto toUnix = kernel32.function<char*(const wchar_t*)>("wine_get_unix_file_name");
    if (!toUnix)
        return path;
    char* const unixPath = toUnix(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
    if (!unixPath)
        return path;
    const QString result = QString::fromUtf8(unixPath);
    // Wine allocates the returned name on the process heap, so it is freed here, after QString has
    // taken its copy.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
#else
    return path;
#endif
}

} // namespace

// m_path is worked out from m_folder, which therefore has to stay declared first in the class.
Inventory::Inventory(const char* statements) : m_path(m_folder.filePath(QStringLiteral("inventory.db")))
{
    execute((std::string(schema::sqliteScript()) + statements).c_str());
}

QString Inventory::connectionString(Engine engine) const
{
    if (engine == Engine::Embedded)
        return BuildConnectionString({QStringLiteral("(embedded)"), m_path, {}, true}, {});
    return QStringLiteral("Driver=SQLite3;Database=") + hostPath(m_path);
}

void Inventory::execute(const char* statements) const
{
    sqlite3* database = nullptr;
    sqlite3_open(m_path.toUtf8().constData(), &database);
    char* message = nullptr;
    const int result = sqlite3_exec(database, statements, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(database);
}

QString Inventory::scalar(const char* query) const
{
    sqlite3* database = nullptr;
    sqlite3_open(m_path.toUtf8().constData(), &database);
    sqlite3_stmt* statement = nullptr;
    QString value;
    // A failed query, a query without rows and a NULL value all give a null QString, which
    // compares equal to u"".
    if (sqlite3_prepare_v2(database, query, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return value;
}

QStringList Inventory::rows(const QString& query) const
{
    sqlite3* database = nullptr;
    sqlite3_open(m_path.toUtf8().constData(), &database);
    sqlite3_stmt* statement = nullptr;
    QStringList rows;
    EXPECT_EQ(sqlite3_prepare_v2(database, query.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(database);
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            // SQLite types each value, not each column, so this is asked anew per row. Numbers go
            // through double with six significant digits: 500.0 gives "500", but 1234567 would
            // give "1.23457e+06".
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_NULL: values << QStringLiteral("-"); break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: values << QString::number(sqlite3_column_double(statement, column)); break;
            default: values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
            }
        }
        rows << values.join(u'|');
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return rows;
}

} // namespace orv::console::testing
