#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orv::console::testing {

// The embedded engine, and SQLite's ODBC driver standing in for SQL Server's: the ODBC path is
// the one administrators use, with its own ways of reporting identities, decimals and errors.
enum class Engine { Embedded, Odbc };

// An empty inventory database made from the schema, in a folder of its own, plus whatever
// statements a test adds.
class Inventory {
public:
    explicit Inventory(const char* statements = "");

    const QString& path() const { return m_path; }
    QString folder() const { return m_folder.path(); }
    // What the console connects with to reach this file on the engine.
    QString connectionString(Engine engine = Engine::Embedded) const;
    // Runs statements on the file through a connection of the test's own.
    void execute(const char* statements) const;
    // The first column of the first row, as text.
    QString scalar(const char* query) const;
    // Every row of the query, each as its values joined by '|', numbers in their shortest form
    // and NULL as "-", in the order read.
    QStringList rows(const QString& query) const;

private:
    QTemporaryDir m_folder;
    QString m_path;
};

} // namespace orv::console::testing
