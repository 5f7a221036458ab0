#include "store/row_writer.h"

#include "store/connection.h"
#include "store/decimal.h"
#include "store/failure.h"
#include "text/code_page.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace orv::console {
namespace {

bool hasValue(const QVariant& value)
{
    return !value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// The numbers a column of the catalogue holds; a scale below 0 where it declares none.
struct NumberRange {
    int scale = -1;
    Decimal minimum = *Decimal::from(0, 0);
    Decimal maximum = *Decimal::from(0, 0);
};

NumberRange wholeNumbers(qint64 minimum, qint64 maximum)
{
    return {0, *Decimal::from(qlonglong(minimum), 0), *Decimal::from(qlonglong(maximum), 0)};
}

// What the catalogue declares, else what the database's type of the column allows.
NumberRange typeRange(const ColumnDefinition* column, int databaseType)
{
    switch (column ? column->type : ColumnType::DatabaseDefined) {
    case ColumnType::Money:
        // SQL Server's money: a 64-bit count of ten-thousandths.
        return {kMoneyDecimals, *Decimal::from(QStringLiteral("-922337203685477.5807"), kMoneyDecimals),
                *Decimal::from(QStringLiteral("922337203685477.5807"), kMoneyDecimals)};
    case ColumnType::Number: {
        const QString nines(column->size > 0 ? std::min(column->size, 18) : 18, u'9');
        return {0, *Decimal::from(u'-' + nines, 0), *Decimal::from(nines, 0)};
    }
    case ColumnType::Integer:
        return wholeNumbers(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case ColumnType::DatabaseDefined:
        if (databaseType == QMetaType::Int || databaseType == QMetaType::Short)
            return wholeNumbers(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        if (databaseType == QMetaType::LongLong)
            return wholeNumbers(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        return {};
    default: return {};
    }
}

// What the column's type allows, narrowed to the whole numbers the catalogue declares sensible.
NumberRange numberRange(const ColumnDefinition* column, int databaseType)
{
    NumberRange range = typeRange(column, databaseType);
    if (column && range.scale == 0) {
        range.minimum = std::max(range.minimum, *Decimal::from(qlonglong(column->minimum), 0));
        range.maximum = std::min(range.maximum, *Decimal::from(qlonglong(column->maximum), 0));
    }
    return range;
}

const QString kRowNotFound = QStringLiteral(
    "The row could not be found in the table: another program has changed or deleted it since it was read. "
    "Press Escape to drop your changes to this row, or Refresh (F5) to drop them and read the list again with "
    "its current values.");

const QString kRowsUntold = QStringLiteral(
    "Nothing was changed: the database did not say how many rows of the table the change would apply to.");

const QString kSeveralRows = QStringLiteral(
    "Nothing was changed: the table holds %1 rows alike in every value, as the database compares them, which "
    "nothing tells apart. Remove the copies with a script on the Database scripts page, then refresh the list.");

bool alike(const QVariant& left, const QVariant& right)
{
    return left.isNull() == right.isNull() && left.toString() == right.toString();
}

} // namespace

RowWriter::RowWriter(Connection& connection, const SourceDefinition& table, const QList<Field>& fields)
    : m_connection(connection), m_table(table), m_fields(fields)
{}

void RowWriter::check(const EditBuffer& row, const QList<Row>& rows, int place) const
{
    checkRequiredAndLengths(row.values());
    checkNumbers(row.values());
    checkCodePage(row.values());
    checkKeyOwn(row, rows, place);
}

void RowWriter::checkRequiredAndLengths(const Row& row) const
{
    for (int i = 0; i < int(m_fields.size()); ++i) {
        const auto* definition = m_fields[i].definition;
        if (!definition)
            continue;
        if (definition->required && !hasValue(row[i]))
            throw Failure(QStringLiteral("Field '%1' must have a value").arg(definition->name));
        // Refused here rather than cut by the database without a word, or accepted by one engine
        // and refused by the other.
        const int limit = definition->textLimit();
        const qsizetype length = row[i].toString().size();
        if (m_fields[i].change() != FieldChange::None && limit > 0 && length > limit)
            throw Failure(QStringLiteral("Field '%1' holds at most %2 characters; the text given has %3.")
                              .arg(definition->name)
                              .arg(limit)
                              .arg(length));
    }
}

// A second row with the same key could never be changed or deleted on its own: each statement
// would find both. Compared as the database compares names, without regard to case or trailing
// blanks. A key left as it was read is not checked, so that copies made elsewhere can still be
// told apart by their other values and repaired.
void RowWriter::checkKeyOwn(const EditBuffer& edited, const QList<Row>& rows, int place) const
{
    const QList<int> located = locatingFields();
    if (located.size() != 1 || m_fields[located.first()].identity)
        return;
    const int key = located.first();
    const QVariant& value = edited.value(key);
    if (!hasValue(value) || (!edited.isNew() && isSameValue(value, edited.original()[key])))
        return;
    const auto comparable = [](const QVariant& text) {
        QString name = text.toString();
        while (name.endsWith(u' '))
            name.chop(1);
        return name;
    };
    const QString name = comparable(value);
    for (int row = 0; row < int(rows.size()); ++row) {
        if (row != place && comparable(rows[row][key]).compare(name, Qt::CaseInsensitive) == 0)
            throw Failure(QStringLiteral("Another row of the list already holds \"%1\" in field '%2', which tells "
                                         "the rows apart: give this row a value of its own.")
                              .arg(value.toString(), m_fields[key].name));
    }
}

// Refused here rather than written as another number, as NULL, or as the database's overflow.
void RowWriter::checkNumbers(const Row& row) const
{
    for (int i = 0; i < int(m_fields.size()); ++i) {
        const QVariant& value = row[i];
        if (m_fields[i].change() == FieldChange::None || value.isNull())
            continue;
        const NumberRange range = numberRange(m_fields[i].definition, m_fields[i].databaseType);
        if (range.scale < 0)
            continue;
        const auto number = Decimal::from(value, range.scale);
        if (number && *number >= range.minimum && *number <= range.maximum)
            continue;
        const QLocale locale;
        throw Failure(QStringLiteral("Field '%1' holds %2 from %3 to %4; \"%5\" is not one of them.")
                          .arg(m_fields[i].name,
                               range.scale > 0 ? QStringLiteral("amounts with at most %1 decimals").arg(range.scale)
                                               : QStringLiteral("whole numbers"),
                               range.minimum.toString(locale, true), range.maximum.toString(locale, true),
                               value.toString()));
    }
}

// Refused here rather than stored as '?' by the database, or refused by the driver in words that
// name neither the field nor the character.
void RowWriter::checkCodePage(const Row& row) const
{
    const unsigned codePage = m_connection.codePage();
    if (codePage == 0)
        return;
    for (int i = 0; i < int(m_fields.size()); ++i) {
        const QVariant& value = row[i];
        if (m_fields[i].change() == FieldChange::None || m_fields[i].storage != TextStorage::CodePage
            || value.typeId() != QMetaType::QString)
            continue;
        const auto outside = firstCharacterOutside(value.toString().toStdU16String(), codePage);
        if (!outside)
            continue;
        const char32_t character = *outside;
        throw Failure(QStringLiteral("Field '%1' cannot hold the character \"%2\" (U+%3): the database keeps its "
                                     "text in code page %4.")
                          .arg(m_fields[i].name, QString::fromUcs4(&character, 1))
                          .arg(uint(character), 4, 16, QLatin1Char('0'))
                          .arg(codePage));
    }
}

// Rows are found by their identity, else by the grid key, else by every value as it was read.
QList<int> RowWriter::locatingFields() const
{
    QList<int> fields;
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (m_fields[i].identity)
            fields << i;
    }
    if (fields.isEmpty()) {
        for (int i = 0; i < int(m_fields.size()); ++i) {
            if (!m_table.gridKey.isEmpty() && m_fields[i].name.compare(m_table.gridKey, Qt::CaseInsensitive) == 0) {
                fields << i;
                break;
            }
        }
    }
    if (fields.isEmpty()) {
        for (int i = 0; i < int(m_fields.size()); ++i)
            fields << i;
    }
    return fields;
}

const StatementBuilder& RowWriter::statements() const
{
    return StatementBuilder::of(m_connection.dialect());
}

// Whether the row can be found again: false when the database did not give back its identity.
bool RowWriter::insert(EditBuffer& row) const
{
    QList<ColumnValue> values;
    int identity = -1;
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (m_fields[i].change() != FieldChange::None)
            values.append({m_fields[i].name, row.value(i), m_fields[i].storage});
        else if (m_fields[i].identity && identity < 0)
            identity = i;
    }
    const Statement statement =
        statements().insert(m_table.name, values, identity < 0 ? QString() : m_fields[identity].name);
    const auto recording = [&](const QVariant& assigned) {
        Row added = row.values();
        if (identity >= 0)
            added[identity] = assigned;
        return ChangeRecord{QStringLiteral("Added"), m_table.name, change_text::key(m_fields, locatingFields(), added),
                            change_text::values(m_fields, added, true)};
    };
    QVariant assigned;
    writeIfOneRow(statement, recording, identity < 0 ? nullptr : &assigned, true);
    if (identity < 0)
        return true;
    row.setAssigned(identity, assigned);
    return !assigned.isNull();
}

void RowWriter::update(const EditBuffer& row) const
{
    const Row& original = row.original();
    QList<ColumnValue> assignments;
    QList<int> compared = locatingFields();
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (m_fields[i].change() == FieldChange::None || !row.isChanged(i))
            continue;
        assignments.append({m_fields[i].name, row.value(i), m_fields[i].storage});
        // A column that another program changed meanwhile is a conflict, not something to overwrite.
        if (!compared.contains(i))
            compared << i;
    }
    if (assignments.isEmpty())
        return;
    const ChangeRecord change{QStringLiteral("Changed"), m_table.name,
                              change_text::key(m_fields, locatingFields(), original),
                              change_text::differences(m_fields, original, row.values())};
    writeExactlyOneRow(
        [&](const QList<int>& located) {
            return statements().update(m_table.name, assignments, values(original, located));
        },
        compared, change);
}

void RowWriter::remove(const Row& row) const
{
    const ChangeRecord change{QStringLiteral("Deleted"), m_table.name,
                              change_text::key(m_fields, locatingFields(), row),
                              change_text::values(m_fields, row, false)};
    writeExactlyOneRow(
        [&](const QList<int>& located) { return statements().remove(m_table.name, values(row, located)); },
        locatingFields(), change);
}

QString RowWriter::heldNow(const EditBuffer& row, const QList<Row>& rows, int place) const
{
    if (row.isNew())
        return newRowHeldNow(row, rows, place);
    const QList<int> located = locatingFields();
    const auto holds = [&](const Row& stored, const Row& expected) {
        for (int i = 0; i < int(m_fields.size()); ++i) {
            if (row.isChanged(i) && !alike(stored[i], expected[i]))
                return false;
        }
        return true;
    };
    try {
        // Found by its key as read; a row told apart by every value, by the values of either.
        const bool byEveryValue = located.size() == m_fields.size();
        QList<Row> found =
            m_connection.readTable(statements().selectWhere(m_table, values(row.values(), located))).rows;
        if (!byEveryValue || found.isEmpty())
            found = m_connection.readTable(statements().selectWhere(m_table, values(row.original(), located))).rows;
        if (found.size() != 1)
            return QStringLiteral("The database no longer holds the row as it was read.");
        if (holds(found.first(), row.values()))
            return QStringLiteral("The database now holds the change.");
        if (holds(found.first(), row.original()))
            return QStringLiteral("The database now holds the row as it was read, without the change.");
        return QStringLiteral("The database now holds other values for the row: refresh the list to see them.");
    } catch (const Failure& failure) {
        return QStringLiteral("What the database now holds could not be read (%1).").arg(failure.message());
    }
}

// The new row is found by the values it was given; rows alike in them that the list held already
// are not it.
QString RowWriter::newRowHeldNow(const EditBuffer& row, const QList<Row>& rows, int place) const
{
    QList<int> written;
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (m_fields[i].change() != FieldChange::None)
            written << i;
    }
    const auto listedAlike = [&] {
        qsizetype count = 0;
        for (int other = 0; other < int(rows.size()); ++other) {
            if (other != place
                && std::ranges::all_of(written, [&](int i) { return alike(rows[other][i], row.value(i)); }))
                ++count;
        }
        return count;
    };
    try {
        const qsizetype found =
            m_connection.readTable(statements().selectWhere(m_table, values(row.values(), written))).rows.size();
        if (found > listedAlike())
            return QStringLiteral("The database now holds the new row: press Escape, then Refresh (F5) to see it "
                                  "as stored, since adding it again would make a second one.");
        return QStringLiteral("The database does not hold the new row: move off it again to add it.");
    } catch (const Failure& failure) {
        return QStringLiteral("What the database now holds could not be read (%1).").arg(failure.message());
    }
}

QList<ColumnValue> RowWriter::values(const Row& row, const QList<int>& fields) const
{
    QList<ColumnValue> values;
    for (const int i : fields)
        values.append({m_fields[i].name, row[i], m_fields[i].storage});
    return values;
}

// Where the row is not found by a unique key (a table without one, or texts that the database
// compares without regard to case or trailing blanks), one statement could change or delete
// several rows while the grid shows one: such a write is undone. Rows that share their key
// (copies made elsewhere) are then located by every value as read; rows alike in all of them
// are refused.
void RowWriter::writeExactlyOneRow(const std::function<Statement(const QList<int>& located)>& statementFor,
                                   const QList<int>& located, const ChangeRecord& change) const
{
    const auto recording = [&](const QVariant&) { return change; };
    qint64 affected = writeIfOneRow(statementFor(located), recording);
    if (affected > 1 && located.size() < m_fields.size()) {
        QList<int> everyField;
        for (int i = 0; i < int(m_fields.size()); ++i)
            everyField << i;
        affected = writeIfOneRow(statementFor(everyField), recording);
    }
    if (affected != 1)
        throw Failure(affected < 0 ? kRowsUntold : affected == 0 ? kRowNotFound : kSeveralRows.arg(affected));
}

qint64 RowWriter::writeIfOneRow(const Statement& statement, const Recording& recording, QVariant* identity,
                                bool insert) const
{
    try {
        return writeIfOneRowOnce(statement, recording, identity, insert);
    } catch (const Failure& failure) {
        if (!failure.connectionLost() || failure.outcome() != Failure::Outcome::NotDone)
            throw;
    }
    return writeIfOneRowOnce(statement, recording, identity, insert);
}

qint64 RowWriter::writeIfOneRowOnce(const Statement& statement, const Recording& recording, QVariant* identity,
                                    bool insert) const
{
    qint64 affected = 0;
    m_connection.changeRecorder().run([&]() -> std::optional<ChangeRecord> {
        affected = m_connection.write(statement, m_connection.commandTimeout(), identity);
        if (affected == 1 || insert)
            return recording(identity ? *identity : QVariant());
        return std::nullopt;
    });
    return affected;
}

} // namespace orv::console
