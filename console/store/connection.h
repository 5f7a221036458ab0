#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "store/flat_rows.h"
#include "store/statements.h"

class QSqlError;
class QSqlField;
class QSqlQuery;

namespace orv::console {

// The time a command may take unless it is given its own: half an hour.
inline constexpr int kDefaultCommandSeconds = 1800;
// The time reading a table or query may take before its first answer unless told otherwise: OLE
// DB's own default.
inline constexpr int kReadSeconds = 30;

// The console's one database connection. It takes the SQL Server OLE DB provider's connection
// string and opens it through an ODBC driver for SQL Server, or, when the data source is
// "(embedded)", opens the SQLite file the catalog names. A string that names an ODBC driver or
// data source itself (Driver=, DSN=) is handed to ODBC as it is.
class Connection : public QObject {
    Q_OBJECT

public:
    // Relative paths of embedded databases resolve against baseFolder, the settings file's.
    explicit Connection(QString baseFolder, QObject* parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString& connectionString) { m_connectionString = connectionString; }
    const QString& connectionString() const { return m_connectionString; }

    // For commands run through the connection; 0 means no limit.
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    int commandTimeout() const { return m_commandTimeout; }
    // For reading a table or query, until the database's first answer.
    void setReadTimeout(int seconds) { m_readTimeout = seconds; }
    int readTimeout() const { return m_readTimeout; }

    // Throws Failure with the driver's text, or with the console's when the string cannot be used.
    void open();
    void close();
    bool isOpen() const;

    QSqlDatabase database() const;
    Dialect dialect() const { return m_dialect; }
    // The code page in which the database keeps single-byte texts; 0 where it keeps every
    // character (SQLite) or did not say.
    unsigned codePage() const { return m_codePage; }
    // How the column a query read keeps text, as the driver reports its type.
    TextStorage textStorage(const QSqlField& field) const;

    // Runs a prepared query, stopping it once timeoutSeconds pass (0: no limit). Throws Failure.
    void execute(QSqlQuery& query, int timeoutSeconds) const;
    // Runs a statement that changes rows, its values bound by type and its texts as their columns
    // keep them, under the same time limit. Returns the rows it changed; -1 where the database
    // did not say. With identity, also reads the identity the statement's insert assigned: from
    // the statement's own result that has columns, else with the dialect's read-back query.
    // Throws Failure.
    qint64 write(const Statement& statement, int timeoutSeconds, QVariant* identity = nullptr) const;
    // Runs a batch of statements exactly as written (no placeholders), discarding what it
    // returns, under the same time limit. Throws Failure.
    void executeBatch(const QString& batch, int timeoutSeconds) const;
    // Whether a transaction begun by a statement's own text is still open. Throws Failure.
    bool inTransaction() const;
    // Commits such a transaction, every level of it, or rolls it back. Throws Failure.
    void endTransaction(bool commit) const;
    // Runs a query and reads its whole result, the names of its columns into columnNames: on the
    // embedded engine straight from SQLite, with the values the driver would give; elsewhere
    // through the driver. Throws Failure.
    FlatRows readAll(const QString& query, QStringList& columnNames) const;

private:
    void openEmbedded(const QString& path);
    void openOdbc(const QString& odbcConnectionString, int loginTimeoutSeconds);
    void openWith(const QString& driver, const QString& databaseName, const QString& options);
    unsigned readCodePage() const;

    QString m_baseFolder;
    QString m_name;
    QString m_connectionString;
    int m_commandTimeout = kDefaultCommandSeconds;
    int m_readTimeout = kReadSeconds;
    Dialect m_dialect = Dialect::SqlServer;
    unsigned m_codePage = 0;
};

// The database's own words for an error, or the driver's when the database gave none, on one line.
QString errorText(const QSqlError& error);
// The lines of a message joined on one.
QString oneLine(QString text);

} // namespace orv::console
