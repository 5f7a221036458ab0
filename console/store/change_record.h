#pragma once

#include "store/field.h"

#include <QString>
#include <functional>
#include <optional>

namespace orv::console {

class Connection;

// The table in which the console records every change it makes, for as long as the inventory
// lasts. Nothing in the console changes or deletes its rows.
inline constexpr char16_t kChangeRecordTable[] = u"TsysChangeRecord";

// One change, as recorded: what was done, to which table and row, and each changed column's
// value before and after, a line each.
struct ChangeRecord {
    QString action; // "Added", "Changed", "Deleted", "Computer deleted", "Script run"
    QString table;
    QString key;
    QString changes;
};

// How a row's change reads in the record. Passwords and stored credentials are never written
// out: only that they changed.
namespace change_text {

QString quoted(const QVariant& value);
// The fields that tell the row apart, with their values in row.
QString key(const QList<Field>& fields, const QList<int>& located, const Row& row);
// Every column of a row added or deleted: its values, after or before.
QString values(const QList<Field>& fields, const Row& row, bool after);
// The columns changed: before and after.
QString differences(const QList<Field>& fields, const Row& before, const Row& after);

// The record of a computer's deletion.
ChangeRecord computerDeleted(const QString& name);
// The record of a script's run: its file (none: typed), a digest of its text, how many of its
// batches ran, and how the run ended.
ChangeRecord scriptRun(const QString& file, const QString& text, qsizetype ran, qsizetype batches,
                       const QString& ending);

} // namespace change_text

// Records changes on one connection. The table is looked for before the first change and
// created where it is missing and the login may create it; otherwise the console goes on
// without recording, and says so once.
class ChangeRecorder {
public:
    using Notice = std::function<void(const QString& message)>;

    explicit ChangeRecorder(Connection& connection, Notice notice);

    // Where the table is, once for each connection opened. Throws Failure only for a connection
    // lost.
    bool isRecording();
    // Runs change in a transaction with the record it gives, so that one never lasts without the
    // other. change returns nothing where what it did is to be undone. Whether it was kept.
    bool run(const std::function<std::optional<ChangeRecord>()>& change);
    // Records what was done outside a transaction of the console's: a script's run.
    void record(const ChangeRecord& change);
    // The connection opened anew: the table is looked for again.
    void reset() { m_recording.reset(); }

    // Who makes the changes: the login, and the Windows account the console runs as.
    QString login() const;
    static QString windowsAccount();

private:
    bool findOrCreate();

    Connection& m_connection;
    Notice m_notice;
    std::optional<bool> m_recording;
    bool m_toldNotRecording = false;
};

} // namespace orv::console
