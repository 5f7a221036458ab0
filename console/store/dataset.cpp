#include "store/dataset.h"

#include "store/connection.h"
#include "store/decimal.h"
#include "store/failure.h"
#include "text/code_page.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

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

const QString kIdentityLost = QStringLiteral(
    "The row was added, but the database did not give back the number it assigned to it. Refresh the list "
    "before changing the row.");

const QString kRowNotFound = QStringLiteral(
    "The row could not be found in the table: another program has changed or deleted it since it was read. "
    "Refresh the list to see its current values.");

const QString kRowsUntold = QStringLiteral(
    "Nothing was changed: the database did not say how many rows of the table the change would apply to.");

const QString kSeveralRows = QStringLiteral(
    "Nothing was changed: the table holds %1 rows alike in every value, as the database compares them, which "
    "nothing tells apart. Remove the copies with a script on the Database scripts page, then refresh the list.");

} // namespace

Dataset::Dataset(Connection& connection, const SourceDefinition& source, QObject* parent)
    : QAbstractTableModel(parent), m_connection(&connection), m_source(source)
{}

Dataset::Dataset(DatasetProvider& provider, QObject* parent)
    : QAbstractTableModel(parent), m_provider(&provider), m_source(provider.dataSet().source())
{}

bool Dataset::isReadOnly() const
{
    return m_provider || m_source.kind != SourceDefinition::Kind::Table;
}

void Dataset::open()
{
    if (isOpen())
        return;
    m_provider ? copyProvided() : read();
    m_state = State::Browse;
    Q_EMIT opened();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    m_flat.reset();
    m_buffer.clear();
    m_editingRow = -1;
    m_state = State::Inactive;
    endResetModel();
}

void Dataset::refresh()
{
    if (!isOpen())
        return open();
    m_provider ? copyProvided() : read();
    m_state = State::Browse;
    Q_EMIT opened();
}

void Dataset::read()
{
    if (!m_connection->isOpen())
        throw Failure(QStringLiteral("The database connection is not open."));
    if (isReadOnly())
        return readFlat();
    const QString text = statements().select(m_source);
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(true);
    if (!query.prepare(text))
        throw Failure(errorText(query.lastError()));
    m_connection->execute(query, m_connection->readTimeout());
    const QSqlRecord record = query.record();
    QList<Field> fields;
    for (int i = 0; i < record.count(); ++i) {
        Field field{record.fieldName(i),
                    true,
                    false,
                    m_connection->textStorage(record.field(i)),
                    record.field(i).metaType().id(),
                    m_source.column(record.fieldName(i))};
        field.identity = (field.definition && field.definition->readOnly) || record.field(i).isAutoValue();
        field.written = !field.identity;
        fields.append(field);
    }
    QList<Row> rows;
    const int count = int(fields.size());
    while (query.next()) {
        Row row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(query.value(i));
        rows.append(std::move(row));
    }
    if (query.lastError().isValid())
        throw Failure(errorText(query.lastError()));
    takeSnapshot(std::move(fields), std::move(rows), nullptr);
}

void Dataset::readFlat()
{
    QStringList names;
    auto rows = std::make_shared<const FlatRows>(m_connection->readAll(statements().select(m_source), names));
    QList<Field> fields;
    for (const QString& name : std::as_const(names)) {
        const ColumnDefinition* definition = m_source.column(name);
        fields.append({name, false, definition && definition->readOnly, TextStorage::Unicode, QMetaType::UnknownType,
                       definition});
    }
    takeSnapshot(std::move(fields), {}, std::move(rows));
}

void Dataset::copyProvided()
{
    Dataset& provided = m_provider->dataSet();
    provided.open();
    QList<Field> fields = provided.m_fields;
    for (auto& field : fields) {
        field.definition = m_source.column(field.name);
        field.written = false;
    }
    takeSnapshot(std::move(fields), provided.m_rows, provided.m_flat);
}

// What was read replaces what was there, with no row in editing.
void Dataset::takeSnapshot(QList<Field> fields, QList<Row> rows, std::shared_ptr<const FlatRows> flat)
{
    beginResetModel();
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_flat = std::move(flat);
    m_buffer.clear();
    m_editingRow = -1;
    endResetModel();
}

int Dataset::fieldIndex(QStringView name) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Dataset::fieldOrThrow(QStringView name) const
{
    const int field = fieldIndex(name);
    if (field < 0)
        throw Failure(QStringLiteral("%1: field '%2' not found").arg(objectName(), name.toString()));
    return field;
}

QVariant Dataset::value(int row, int field) const
{
    if (m_flat)
        return m_flat->value(row, field);
    return row == m_editingRow ? m_buffer[field] : m_rows[row][field];
}

std::vector<std::uint32_t> Dataset::sortRanks(int field, bool numeric) const
{
    return m_flat ? m_flat->ranks(field, numeric) : std::vector<std::uint32_t>();
}

const FlatRows::Texts* Dataset::texts(int field) const
{
    return m_flat ? m_flat->texts(field) : nullptr;
}

QVariant Dataset::value(int row, QStringView name) const
{
    return value(row, fieldOrThrow(name));
}

void Dataset::requireWritable() const
{
    if (!isOpen())
        throw Failure(QStringLiteral("%1: cannot perform this operation on a closed dataset").arg(objectName()));
    if (isReadOnly())
        throw Failure(QStringLiteral("%1: the list cannot be changed").arg(objectName()));
}

int Dataset::insert()
{
    requireWritable();
    post();
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(Row(fieldCount()));
    m_buffer = m_rows.last();
    for (const auto& [name, value] : std::as_const(m_defaults))
        m_buffer[fieldOrThrow(name)] = value;
    m_editingRow = row;
    m_state = State::Insert;
    m_changed = false;
    endInsertRows();
    return row;
}

void Dataset::edit(int row)
{
    requireWritable();
    if (row == m_editingRow)
        return;
    post();
    m_buffer = m_rows[row];
    m_editingRow = row;
    m_state = State::Edit;
    m_changed = false;
}

void Dataset::setValue(int field, const QVariant& value)
{
    if (m_editingRow < 0)
        throw Failure(QStringLiteral("%1: dataset not in edit or insert mode").arg(objectName()));
    m_buffer[field] = value;
    m_changed = true;
    Q_EMIT dataChanged(index(m_editingRow, field), index(m_editingRow, field));
}

void Dataset::setValue(QStringView name, const QVariant& value)
{
    setValue(fieldOrThrow(name), value);
}

void Dataset::post()
{
    if (m_editingRow < 0)
        return;
    // A new row that was given no value holds only its defaults: nobody meant to add it.
    if (m_state == State::Insert && !m_changed)
        return cancel();
    checkValues();
    const bool located = m_state == State::Insert ? writeInsert() : (writeUpdate(), true);
    const int row = m_editingRow;
    m_rows[row] = m_buffer;
    m_buffer.clear();
    m_editingRow = -1;
    m_state = State::Browse;
    Q_EMIT dataChanged(index(row, 0), index(row, fieldCount() - 1));
    // The row is written and no longer in editing, so that posting again cannot add it twice.
    if (!located)
        throw Failure(kIdentityLost);
}

void Dataset::cancel()
{
    if (m_editingRow < 0)
        return;
    const int row = m_editingRow;
    const bool inserted = m_state == State::Insert;
    m_buffer.clear();
    m_editingRow = -1;
    m_state = State::Browse;
    if (inserted) {
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    } else {
        Q_EMIT dataChanged(index(row, 0), index(row, fieldCount() - 1));
    }
}

void Dataset::remove(int row)
{
    requireWritable();
    if (row == m_editingRow && m_state == State::Insert)
        return cancel();
    if (row == m_editingRow)
        cancel();
    post();
    writeDelete(row);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void Dataset::checkValues() const
{
    for (int i = 0; i < fieldCount(); ++i) {
        const auto* definition = m_fields[i].definition;
        if (!definition)
            continue;
        if (definition->required && !hasValue(m_buffer[i]))
            throw Failure(QStringLiteral("Field '%1' must have a value").arg(definition->name));
        // Refused here rather than cut by the database without a word, or accepted by one engine
        // and refused by the other.
        const int limit = definition->textLimit();
        const qsizetype length = m_buffer[i].toString().size();
        if (m_fields[i].written && limit > 0 && length > limit)
            throw Failure(QStringLiteral("Field '%1' holds at most %2 characters; the text given has %3.")
                              .arg(definition->name)
                              .arg(limit)
                              .arg(length));
    }
    checkNumbers();
    checkCodePage();
    checkKeyOwn();
}

// A second row with the same key could never be changed or deleted on its own: each statement
// would find both. Compared as the database compares names, without regard to case or trailing
// blanks. A key left as it was read is not checked, so that copies made elsewhere can still be
// told apart by their other values and repaired.
void Dataset::checkKeyOwn() const
{
    const QList<int> located = locatingFields();
    if (located.size() != 1 || m_fields[located.first()].identity)
        return;
    const int key = located.first();
    const QVariant& value = m_buffer[key];
    if (!hasValue(value) || (m_state == State::Edit && isSameValue(value, m_rows[m_editingRow][key])))
        return;
    const auto comparable = [](const QVariant& text) {
        QString name = text.toString();
        while (name.endsWith(u' '))
            name.chop(1);
        return name;
    };
    const QString name = comparable(value);
    for (int row = 0; row < int(m_rows.size()); ++row) {
        if (row != m_editingRow && comparable(m_rows[row][key]).compare(name, Qt::CaseInsensitive) == 0)
            throw Failure(QStringLiteral("Another row of the list already holds \"%1\" in field '%2', which tells "
                                         "the rows apart: give this row a value of its own.")
                              .arg(value.toString(), m_fields[key].name));
    }
}

// Refused here rather than written as another number, as NULL, or as the database's overflow.
void Dataset::checkNumbers() const
{
    for (int i = 0; i < fieldCount(); ++i) {
        const QVariant& value = m_buffer[i];
        if (!m_fields[i].written || value.isNull())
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
void Dataset::checkCodePage() const
{
    const unsigned codePage = m_connection ? m_connection->codePage() : 0;
    if (codePage == 0)
        return;
    for (int i = 0; i < fieldCount(); ++i) {
        const QVariant& value = m_buffer[i];
        if (!m_fields[i].written || m_fields[i].storage != TextStorage::CodePage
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
QList<int> Dataset::locatingFields() const
{
    QList<int> fields;
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fields[i].identity)
            fields << i;
    }
    if (fields.isEmpty()) {
        if (const int key = fieldIndex(m_source.gridKey); key >= 0)
            fields << key;
    }
    if (fields.isEmpty()) {
        for (int i = 0; i < fieldCount(); ++i)
            fields << i;
    }
    return fields;
}

const StatementBuilder& Dataset::statements() const
{
    return StatementBuilder::of(m_connection->dialect());
}

// Whether the row can be found again: false when the database did not give back its identity.
bool Dataset::writeInsert()
{
    QList<ColumnValue> values;
    int identity = -1;
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fields[i].written)
            values.append({m_fields[i].name, m_buffer[i], m_fields[i].storage});
        else if (m_fields[i].identity && identity < 0)
            identity = i;
    }
    const Statement statement =
        statements().insert(m_source.name, values, identity < 0 ? QString() : m_fields[identity].name);
    QVariant assigned;
    m_connection->write(statement, m_connection->commandTimeout(), identity < 0 ? nullptr : &assigned);
    if (identity < 0)
        return true;
    m_buffer[identity] = assigned;
    return !assigned.isNull();
}

void Dataset::writeUpdate()
{
    const Row& original = m_rows[m_editingRow];
    QList<ColumnValue> assignments;
    QList<int> compared = locatingFields();
    for (int i = 0; i < fieldCount(); ++i) {
        if (!m_fields[i].written || isSameValue(m_buffer[i], original[i]))
            continue;
        assignments.append({m_fields[i].name, m_buffer[i], m_fields[i].storage});
        // A column that another program changed meanwhile is a conflict, not something to overwrite.
        if (!compared.contains(i))
            compared << i;
    }
    if (!assignments.isEmpty())
        writeExactlyOneRow(
            [&](const QList<int>& located) {
                return statements().update(m_source.name, assignments, values(original, located));
            },
            compared);
}

void Dataset::writeDelete(int row)
{
    writeExactlyOneRow(
        [&](const QList<int>& located) { return statements().remove(m_source.name, values(m_rows[row], located)); },
        locatingFields());
}

QList<ColumnValue> Dataset::values(const Row& row, const QList<int>& fields) const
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
void Dataset::writeExactlyOneRow(const std::function<Statement(const QList<int>& located)>& statementFor,
                                 const QList<int>& located)
{
    qint64 affected = writeIfOneRow(statementFor(located));
    if (affected > 1 && located.size() < fieldCount()) {
        QList<int> everyField;
        for (int i = 0; i < fieldCount(); ++i)
            everyField << i;
        affected = writeIfOneRow(statementFor(everyField));
    }
    if (affected != 1)
        throw Failure(affected < 0 ? kRowsUntold : affected == 0 ? kRowNotFound : kSeveralRows.arg(affected));
}

qint64 Dataset::writeIfOneRow(const Statement& statement)
{
    QSqlDatabase database = m_connection->database();
    if (!database.transaction())
        throw Failure(errorText(database.lastError()));
    qint64 affected = 0;
    try {
        affected = m_connection->write(statement, m_connection->commandTimeout());
        if (affected == 1) {
            if (!database.commit())
                throw Failure(errorText(database.lastError()));
            return affected;
        }
    } catch (const Failure&) {
        database.rollback();
        throw;
    }
    database.rollback();
    return affected;
}

int Dataset::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_flat ? m_flat->rowCount() : int(m_rows.size());
}

int Dataset::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : fieldCount();
}

QVariant Dataset::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

bool Dataset::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The grid posts a row before it moves on to edit another.
    if (m_editingRow >= 0 && m_editingRow != index.row())
        return false;
    if (m_editingRow < 0)
        edit(index.row());
    setValue(index.column(), value);
    return true;
}

QVariant Dataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < fieldCount())
        return m_fields[section].name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool Dataset::isFieldWritten(int field) const
{
    return m_fields[field].written;
}

bool Dataset::isFieldEditable(int field) const
{
    return m_fields[field].written && !(m_fields[field].definition && m_fields[field].definition->lockedInGrid);
}

Qt::ItemFlags Dataset::flags(const QModelIndex& index) const
{
    auto result = QAbstractTableModel::flags(index);
    if (index.isValid() && isFieldEditable(index.column()))
        result |= Qt::ItemIsEditable;
    return result;
}

} // namespace orv::console
