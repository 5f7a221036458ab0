/*
 * Words the console's changes and writes them to TsysChangeRecord. The functions of change_text
 * turn keys, values and differences into text, keeping stored passwords out of it;
 * ChangeRecorder::run then makes a change and writes its record in one transaction, so that both
 * are kept or neither. The table is looked for, and created if need be, before that transaction
 * begins, and the answer is remembered. Where it cannot be created, a notice is given and changes
 * go ahead unrecorded.
 */
#include "store/change_record.h"

#include "database/connection_string.h"
#include "store/connection.h"
#include "store/failure.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace orv::console {
namespace {

// The same table as the schema scripts create.
const QString kCreateOnSqlServer =
    QStringLiteral("CREATE TABLE dbo.TsysChangeRecord (RecordID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY, "
                   "ChangedUTC datetime NOT NULL, Login nvarchar(300) NULL, WindowsAccount nvarchar(300) NULL, "
                   "Tablename varchar(100) NOT NULL, Action varchar(30) NOT NULL, Rowkey nvarchar(max) NULL, "
                   "Changes nvarchar(max) NULL)");
// In SQLite an INTEGER PRIMARY KEY is numbered by the database when an insert leaves it out, as
// record() does.
const QString kCreateOnSqlite =
    QStringLiteral("CREATE TABLE TsysChangeRecord (RecordID INTEGER PRIMARY KEY, ChangedUTC DATETIME NOT NULL, "
                   "Login NVARCHAR(300), WindowsAccount NVARCHAR(300), Tablename VARCHAR(100) NOT NULL, "
                   "Action VARCHAR(30) NOT NULL, Rowkey NVARCHAR, Changes NVARCHAR)");

// Asks only whether the table can be read: numbering starts at 1, so no row is expected back
// however long the record has grown.
const QString kLookFor = QStringLiteral("SELECT RecordID FROM TsysChangeRecord WHERE RecordID = 0");

const QString kNotRecording =
    QStringLiteral("Changes are not being recorded: the database has no table TsysChangeRecord, and it could not be "
                   "created (%1). Ask the database's administrator to run the inventory's upgrade.");

// A stored password is written out as that it changed, never as itself.
bool isSecret(const Field& field)
{
    // A field without a definition counts as not secret.
    return field.definition && field.definition->secret;
}

QString shown(const Field& field, const QVariant& value)
{
    return isSecret(field) ? QStringLiteral("(stored password)") : change_text::quoted(value);
}

} // namespace

namespace change_text {

// NULL stands without quotes, so it differs from a text that reads "NULL". Quotes within a text
// are doubled: 19" rack becomes "19"" rack".
QString quoted(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.typeId() == QMetaType::QDateTime)
        return u'"' + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u'"';
    QString text = value.toString();
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// The indexes in located apply to fields and row alike, so the row must hold its values in the
// order of the fields.
QString key(const QList<Field>& fields, const QList<int>& located, const Row& row)
{
    QStringList terms;
    for (const int i : located)
        terms << fields[i].name + QStringLiteral(" = ") + shown(fields[i], row[i]);
    return terms.join(QStringLiteral(", "));
}

// A column that is NULL gets no line. A true Enabled reads "Enabled: → 1" with after set, and
// "Enabled: 1" without.
QString values(const QList<Field>& fields, const Row& row, bool after)
{
    QStringList lines;
    for (int i = 0; i < int(fields.size()); ++i) {
        if (row[i].isNull())
            continue;
        if (isSecret(fields[i]))
            lines << fields[i].name + (after ? QStringLiteral(": set") : QStringLiteral(": removed"));
        else
            lines << fields[i].name + QStringLiteral(": ") + (after ? QStringLiteral("→ ") : QString())
                         + quoted(row[i]);
    }
    return lines.join(u'\n');
}

// Rows that hold the same values give an empty text. A Waitdays text going from 5 to 7 gives:
// Waitdays: "5" → "7".
QString differences(const QList<Field>& fields, const Row& before, const Row& after)
{
    QStringList lines;
    for (int i = 0; i < int(fields.size()); ++i) {
        if (isSameValue(before[i], after[i]))
            continue;
        if (isSecret(fields[i]))
            lines << fields[i].name + QStringLiteral(": changed");
        else
            lines << fields[i].name + QStringLiteral(": ") + quoted(before[i]) + QStringLiteral(" → ")
                         + quoted(after[i]);
    }
    return lines.join(u'\n');
}

ChangeRecord computerDeleted(const QString& name)
{
    return {QStringLiteral("Computer deleted"),
            QStringLiteral("tblComputers"),
            QStringLiteral("Computername = ") + quoted(name),
            {}};
}

ChangeRecord scriptRun(const QString& file, const QString& text, qsizetype ran, qsizetype batches,
                       const QString& ending)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The ending is filled in last, since each arg() replaces the lowest marker left in the whole
    // text: a "%2" inside an ending put in earlier would be taken for a marker.
    return {QStringLiteral("Script run"), QString(), file.isEmpty() ? QStringLiteral("(typed)") : file,
            QStringLiteral("SHA-256 of its text (UTF-8): %1\nBatches run: %2 of %3\nEnded: %4")
                .arg(QString::fromLatin1(digest))
                .arg(ran)
                .arg(batches)
                .arg(ending)};
}

} // namespace change_text

ChangeRecorder::ChangeRecorder(Connection& connection, Notice notice)
    : m_connection(connection), m_notice(std::move(notice))
{}

bool ChangeRecorder::isRecording()
{
    // A false answer is remembered too, so creation is not tried again for each change. When
    // findOrCreate throws, nothing is stored and the next call looks again.
    if (!m_recording)
        m_recording = findOrCreate();
    return *m_recording;
}

bool ChangeRecorder::findOrCreate()
{
    try {
        m_connection.readTable(kLookFor);
        return true;
    } catch (const Failure& failure) {
        // A lost connection says nothing about the table, so it goes to the caller; any other
        // failure leads on to creating the table.
        if (failure.connectionLost())
            throw;
    }
    try {
        m_connection.executeBatch(m_connection.dialect() == Dialect::Sqlite ? kCreateOnSqlite : kCreateOnSqlServer,
                                  m_connection.commandTimeout());
        return true;
    } catch (const Failure& failure) {
        if (failure.connectionLost())
            throw;
        if (!m_toldNotRecording && m_notice)
            m_notice(kNotRecording.arg(failure.message()));
        m_toldNotRecording = true;
    }
    return false;
}

bool ChangeRecorder::run(const std::function<std::optional<ChangeRecord>()>& change)
{
    // Looked for, and created where missing, outside the change's transaction.
    isRecording();
    m_connection.begin();
    try {
        if (const auto done = change()) {
            // Written before the commit, inside the try: if the record fails, the change is rolled
            // back with it.
            record(*done);
            m_connection.commit();
            return true;
        }
    } catch (const Failure&) {
        try {
            m_connection.rollback();
        } catch (const Failure&) {
            // The change's own failure is what the administrator needs to see.
        }
        // The inner handler has ended by now, so this passes on the change's failure and not the
        // rollback's.
        throw;
    }
    // A change that returns no record is undone, whatever it has written.
    m_connection.rollback();
    return false;
}

void ChangeRecorder::record(const ChangeRecord& change)
{
    if (!isRecording())
        return;
    // The time of day as UTC shows it, without a zone: a datetime column keeps none.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // RecordID is left to the database. CodePage marks the two varchar columns; the other texts go
    // to nvarchar ones.
    const QList<ColumnValue> values{
        {QStringLiteral("ChangedUTC"), QDateTime(now.date(), now.time())},
        {QStringLiteral("Login"), login()},
        {QStringLiteral("WindowsAccount"), windowsAccount()},
        {QStringLiteral("Tablename"), change.table, TextStorage::CodePage},
        {QStringLiteral("Action"), change.action, TextStorage::CodePage},
        {QStringLiteral("Rowkey"), change.key},
        {QStringLiteral("Changes"), change.changes},
    };
    m_connection.write(
        StatementBuilder::of(m_connection.dialect()).insert(QString::fromUtf16(kChangeRecordTable), values, {}),
        m_connection.commandTimeout());
}

QString ChangeRecorder::login() const
{
    const auto pairs = database::parseOleDbConnectionString(m_connection.connectionString().toStdString());
    if (!pairs)
        return {};
    bool integrated = false;
    for (const auto& pair : *pairs) {
        const auto keyword = QString::fromStdString(pair.keyword);
        // A User ID that is not empty wins wherever it stands, even beside Integrated Security.
        if (keyword.compare(u"User ID", Qt::CaseInsensitive) == 0 && !pair.value.empty())
            return QString::fromStdString(pair.value);
        if (keyword.compare(u"Integrated Security", Qt::CaseInsensitive) == 0)
            integrated = true;
    }
    // A Windows login logs on as the account itself.
    return integrated ? windowsAccount() : QString();
}

// As the logon session gives it to every program; the login beside it is what the server checked.
QString ChangeRecorder::windowsAccount()
{
#ifdef Q_OS_WIN
    const QString user = qEnvironmentVariable("USERNAME");
    const QString domain = qEnvironmentVariable("USERDOMAIN");
    // OFFICE and clerk give OFFICE\clerk; without a domain, the user name stands alone.
    return domain.isEmpty() || user.isEmpty() ? user : domain + u'\\' + user;
#else
    return qEnvironmentVariable("USER");
#endif
}

} // namespace orv::console
