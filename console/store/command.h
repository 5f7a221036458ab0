#pragma once

#include "store/change_record.h"

#include <QObject>
#include <QString>
#include <QVariantList>

namespace orv::console {

class Connection;

// A statement composed at run time and run through the connection, with its own time limit.
class Command : public QObject {
    Q_OBJECT

public:
    explicit Command(Connection& connection, QObject* parent = nullptr);

    Connection& connection() const { return m_connection; }

    void setCommandText(const QString& text) { m_text = text; }
    const QString& commandText() const { return m_text; }
    // In seconds; 0 means no limit.
    void setCommandTimeout(int seconds) { m_timeout = seconds; }
    int commandTimeout() const { return m_timeout; }

    // Runs the text with these parameters in place of its question marks; returns the number of
    // rows it changed. Throws Failure.
    int execute(const QVariantList& parameters = {});
    // The same, with the record of the change in the same transaction; where no row was
    // changed, nothing is recorded.
    int execute(const QVariantList& parameters, const ChangeRecord& change);
    // Runs the text as a query: the first column of its first row, or a null value when it gives
    // no row. Throws Failure.
    QVariant selectValue();
    // Runs the text as a batch of statements exactly as written, discarding what it returns.
    // Throws Failure.
    void executeBatch();

private:
    Connection& m_connection;
    QString m_text;
    int m_timeout;
};

} // namespace orv::console
