#pragma once

#include "store/change_record.h"
#include "store/edit_buffer.h"
#include "store/field.h"

#include <functional>

namespace orv::console {

class Connection;

// Turns a row in editing into the statements that write it to its table, and runs them. A row
// is checked before anything is sent; each write runs in a transaction of its own with its
// record, a change or deletion kept only when it reached exactly the row meant. Failures throw
// Failure.
class RowWriter {
public:
    RowWriter(Connection& connection, const SourceDefinition& table, const QList<Field>& fields);

    // Refuses, naming the field, what the table must not be given: no value where one is
    // required, a text beyond its column's size or code page, a number its column does not hold,
    // a key that another of rows holds already. place: the row's own place among rows.
    void check(const EditBuffer& row, const QList<Row>& rows, int place) const;
    // Adds the row and sets in it the identity the database assigned; false when the database
    // did not give that back, so that the row cannot be found again.
    bool insert(EditBuffer& row) const;
    // Writes the fields changed, to the row found by its values as read.
    void update(const EditBuffer& row) const;
    void remove(const Row& row) const;
    // After a change or an insert of the row whose outcome is not known: what the database now
    // holds, read again and said in a sentence. rows and place as for check().
    QString heldNow(const EditBuffer& row, const QList<Row>& rows, int place) const;

private:
    QString newRowHeldNow(const EditBuffer& row, const QList<Row>& rows, int place) const;
    void checkRequiredAndLengths(const Row& row) const;
    void checkNumbers(const Row& row) const;
    void checkCodePage(const Row& row) const;
    void checkKeyOwn(const EditBuffer& row, const QList<Row>& rows, int place) const;
    QList<int> locatingFields() const;
    // The fields' names with their values in row.
    QList<ColumnValue> values(const Row& row, const QList<int>& fields) const;
    // The record of a write, made once the write reached its row; identity: what an insert was given.
    using Recording = std::function<ChangeRecord(const QVariant& identity)>;
    // Runs an UPDATE or DELETE, made by statementFor from the fields that locate the row, that
    // must find its row and only that one.
    void writeExactlyOneRow(const std::function<Statement(const QList<int>& located)>& statementFor,
                            const QList<int>& located, const ChangeRecord& change) const;
    // Runs the statement and its record in a transaction, kept only when it changed exactly one
    // row (an insert: whatever the database said); the rows it changed. A connection lost before
    // the commit took the change along: it is made again on the next one.
    qint64 writeIfOneRow(const Statement& statement, const Recording& recording, QVariant* identity = nullptr,
                         bool insert = false) const;
    qint64 writeIfOneRowOnce(const Statement& statement, const Recording& recording, QVariant* identity,
                             bool insert) const;
    const StatementBuilder& statements() const;

    Connection& m_connection;
    const SourceDefinition& m_table;
    const QList<Field>& m_fields;
};

} // namespace orv::console
