#include "store/dataset.h"

#include "store/cell_block.h"
#include "store/connection.h"
#include "store/failure.h"

#include <QTimer>

#include <chrono>

namespace orv::console {
namespace {

// Thrown by post() after the row has been written, unlike the messages below, which follow a
// rollback.
const QString kIdentityLost = QStringLiteral(
    "The row was added, but the database did not give back the number it assigned to it. Refresh the list "
    "before changing the row.");

// The rows of one block of a list read in blocks: enough that handing a block over costs little
// beside reading it, few enough that the window repaints between two.
constexpr int kBlockRows = 4096;
// How long the blocks of one turn of the event loop may take: what they bring is then shown at
// once, so that a short list is added and drawn once, and a long one some ten times a second.
constexpr std::chrono::milliseconds kTurn{100};

} // namespace

struct Dataset::Reading {
    Reading(std::unique_ptr<RowStream> from, quint64 numbered) : stream(std::move(from)), number(numbered) {}

    std::unique_ptr<RowStream> stream;
    std::optional<FlatRows::Builder> rows; // from the first block, which brings the columns
    quint64 number;
    bool readAgain = false;  // once, after the connection was found lost before the first block
    int shown = 0;           // the rows the model holds: those of the blocks taken
    bool scheduled = false;  // the next block's turn is waited for
    bool inBlock = false;    // a block is being read, the window's events handled meanwhile
    bool closeAsked = false; // by those events: done once the block is in
};

// Only the connection's address is kept, so the connection must outlive the dataset.
Dataset::Dataset(Connection& connection, const SourceDefinition& source, QObject* parent)
    : QAbstractTableModel(parent), m_connection(&connection), m_source(source)
{}

// No connection is given here, so code that uses m_connection must be kept from running for such a
// dataset, by isReadOnly() or by a check of its own.
Dataset::Dataset(DatasetProvider& provider, QObject* parent)
    : QAbstractTableModel(parent), m_provider(&provider), m_source(provider.dataSet().source())
{}

Dataset::~Dataset()
{
    if (m_reading)
        m_connection->readingEnded();
}

bool Dataset::isReadOnly() const
{
    return m_provider || m_source.kind != SourceDefinition::Kind::Table;
}

void Dataset::open()
{
    if (isOpen()) {
        readToEnd();
        if (isOpen())
            return;
    }
    m_provider ? copyProvided() : read();
    m_state = State::Browse;
    Q_EMIT opened();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    if (m_reading && m_reading->inBlock) {
        m_reading->closeAsked = true;
        return;
    }
    dropEditing();
    const bool reading = m_reading != nullptr;
    beginResetModel();
    if (reading) {
        m_reading.reset();
        m_connection->readingEnded();
    }
    m_snapshot = {};
    m_state = State::Inactive;
    endResetModel();
    if (reading)
        Q_EMIT readEnded({});
}

void Dataset::openInBlocks()
{
    if (isOpen())
        return;
    if (m_provider || !isReadOnly())
        return open();
    if (!m_connection->isOpen())
        throw Failure(QStringLiteral("The database connection is not open."));
    auto stream = startStream();
    beginResetModel();
    m_snapshot = {};
    m_reading = std::make_unique<Reading>(std::move(stream), ++m_readings);
    m_state = State::Browse;
    endResetModel();
    scheduleBlock();
}

std::unique_ptr<RowStream> Dataset::startStream()
{
    return m_connection->readInBlocks(statements().select(m_source),
                                      [this](bool drop) { drop ? close() : readToEnd(); });
}

void Dataset::readToEnd()
{
    while (m_reading && !m_reading->inBlock)
        readBlock();
}

// The blocks of a turn of the event loop, so that the window handles what waited meanwhile.
void Dataset::scheduleBlock()
{
    if (!m_reading || std::exchange(m_reading->scheduled, true))
        return;
    QTimer::singleShot(0, this, [this, number = m_reading->number] {
        const auto current = [&] {
            return m_reading && m_reading->number == number && !m_reading->closeAsked && !m_reading->inBlock;
        };
        if (!current()) {
            // From within the wait for a block of this read, whose reader goes on by itself.
            if (m_reading && m_reading->number == number)
                m_reading->scheduled = false;
            return;
        }
        m_reading->scheduled = false;
        const auto turnEnds = std::chrono::steady_clock::now() + kTurn;
        do
            readBlock();
        while (current() && std::chrono::steady_clock::now() < turnEnds);
        if (current()) {
            showRead();
            scheduleBlock();
        }
    });
}

void Dataset::readBlock()
{
    if (!m_reading || m_reading->inBlock)
        return;
    CellBlock block;
    bool more = false;
    std::optional<QString> failure;
    bool startedAgain = false;
    m_reading->inBlock = true;
    try {
        more = m_reading->stream->read(block, kBlockRows);
    } catch (const Failure& failed) {
        failure = failed.message();
        // As a read at once is, the list is read again on a new connection when the one it was
        // sent on was found lost before the first rows.
        if (failed.connectionLost() && failed.outcome() == Failure::Outcome::NotDone && !m_reading->rows
            && !std::exchange(m_reading->readAgain, true)) {
            // The stream goes first: its engine is replaced by the new connection.
            m_reading->stream.reset();
            m_connection->readingEnded();
            try {
                m_reading->stream = startStream();
                failure.reset();
                startedAgain = true;
            } catch (const Failure& again) {
                failure = again.message();
            }
        }
    }
    m_reading->inBlock = false;
    if (m_reading->closeAsked)
        return close();
    if (failure)
        return endReading(failure);
    if (startedAgain)
        return;
    if (!m_reading->rows)
        return takeFirstBlock(block, more);
    block.addTo(*m_reading->rows);
    if (!more)
        endReading(std::nullopt);
}

// The list's columns, and its first rows, at once.
void Dataset::takeFirstBlock(const CellBlock& block, bool more)
{
    QList<Field> fields;
    for (const QString& name : m_reading->stream->columnNames()) {
        const ColumnDefinition* definition = m_source.column(name);
        fields.append({name, false, definition && definition->readOnly, TextStorage::Unicode, QMetaType::UnknownType,
                       definition});
    }
    beginResetModel();
    m_reading->rows.emplace(int(fields.size()));
    block.addTo(*m_reading->rows);
    m_reading->shown = m_reading->rows->rowCount();
    m_snapshot = Snapshot(std::move(fields), QList<Row>());
    endResetModel();
    if (!more)
        endReading(std::nullopt);
}

void Dataset::showRead()
{
    if (!m_reading->rows)
        return;
    const int rows = m_reading->rows->rowCount();
    if (rows == m_reading->shown)
        return;
    beginInsertRows({}, m_reading->shown, rows - 1);
    m_reading->shown = rows;
    endInsertRows();
}

// A whole list keeps the rows as read; a failed one is closed, as a failed open leaves it.
void Dataset::endReading(const std::optional<QString>& failure)
{
    if (failure) {
        beginResetModel();
        m_reading.reset();
        m_connection->readingEnded();
        m_snapshot = {};
        m_state = State::Inactive;
        endResetModel();
        Q_EMIT readEnded(*failure);
        return;
    }
    showRead();
    const std::unique_ptr<Reading> reading = std::move(m_reading);
    reading->stream.reset();
    m_connection->readingEnded();
    if (!reading->rows) // a result without rows or columns
        reading->rows.emplace(0);
    m_snapshot = Snapshot(m_snapshot.fields(), std::make_shared<const FlatRows>(reading->rows->finish()));
    Q_EMIT readEnded({});
    Q_EMIT opened();
}

void Dataset::refresh()
{
    if (!isOpen())
        return open();
    if (m_reading) {
        close();
        return open();
    }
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
    TableRows table = m_connection->readTable(statements().select(m_source));
    for (Field& field : table.fields) {
        field.definition = m_source.column(field.name);
        field.identity = field.definition && field.definition->readOnly;
        field.written = !field.identity;
    }
    takeSnapshot({std::move(table.fields), std::move(table.rows)});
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
    takeSnapshot({std::move(fields), std::move(rows)});
}

void Dataset::copyProvided()
{
    Dataset& provided = m_provider->dataSet();
    provided.open(); // whole
    QList<Field> fields = provided.m_snapshot.fields();
    for (auto& field : fields) {
        field.definition = m_source.column(field.name);
        field.written = false;
    }
    takeSnapshot(provided.m_snapshot.withFields(std::move(fields)));
}

// What was read replaces what was there, with no row in editing.
void Dataset::takeSnapshot(Snapshot snapshot)
{
    dropEditing();
    beginResetModel();
    m_snapshot = std::move(snapshot);
    endResetModel();
}

// Ends the row's edit without undoing anything in the rows: what follows replaces them.
void Dataset::dropEditing()
{
    if (m_editingRow < 0)
        return;
    const int row = std::exchange(m_editingRow, -1);
    m_edit.reset();
    m_state = State::Browse;
    Q_EMIT rowDropped(row);
}

int Dataset::fieldIndex(QStringView name) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_snapshot.fields()[i].name.compare(name, Qt::CaseInsensitive) == 0)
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
    if (m_reading)
        return m_reading->rows->value(row, field);
    return row == m_editingRow ? m_edit->value(field) : m_snapshot.value(row, field);
}

std::vector<std::uint32_t> Dataset::sortRanks(int field, bool numeric) const
{
    return m_snapshot.ranks(field, numeric);
}

const FlatRows::Texts* Dataset::texts(int field) const
{
    return m_snapshot.texts(field);
}

QVariant Dataset::value(int row, QStringView name) const
{
    return value(row, fieldOrThrow(name));
}

// Guards insert(), edit() and remove(). setValue() and post() need no such check, since only
// insert() and edit() set m_editingRow.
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
    QList<std::pair<int, QVariant>> defaults;
    for (const auto& [name, value] : std::as_const(m_defaults))
        defaults.append({fieldOrThrow(name), value});
    const int row = m_snapshot.rowCount();
    beginInsertRows({}, row, row);
    m_snapshot.rows().append(Row(fieldCount()));
    m_edit.emplace(fieldCount(), defaults);
    m_editingRow = row;
    m_state = State::Insert;
    endInsertRows();
    Q_EMIT rowStarted(row, true);
    return row;
}

void Dataset::edit(int row)
{
    requireWritable();
    if (row == m_editingRow)
        return;
    post();
    m_edit.emplace(m_snapshot.rows()[row]);
    m_editingRow = row;
    m_state = State::Edit;
    Q_EMIT rowStarted(row, false);
}

void Dataset::setValue(int field, const QVariant& value)
{
    if (m_editingRow < 0)
        throw Failure(QStringLiteral("%1: dataset not in edit or insert mode").arg(objectName()));
    m_edit->setValue(field, value);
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
    if (m_edit->isNew() && !m_edit->isChanged())
        return cancel();
    const RowWriter rowWriter = writer();
    rowWriter.check(*m_edit, m_snapshot.rows(), m_editingRow);
    bool located = true;
    try {
        located = m_edit->isNew() ? rowWriter.insert(*m_edit) : (rowWriter.update(*m_edit), true);
    } catch (const Failure& failure) {
        // The row stays as typed, with what the database holds beside the failure; a server that
        // stopped answering is not asked again within the same action.
        if (failure.outcome() != Failure::Outcome::Unknown || !failure.connectionLost())
            throw;
        throw Failure(failure.message() + u' ' + rowWriter.heldNow(*m_edit, m_snapshot.rows(), m_editingRow),
                      failure.outcome(), failure.connectionLost());
    }
    const int row = m_editingRow;
    m_snapshot.rows()[row] = m_edit->values();
    m_edit.reset();
    m_editingRow = -1;
    m_state = State::Browse;
    Q_EMIT dataChanged(index(row, 0), index(row, fieldCount() - 1));
    Q_EMIT rowPosted(row);
    // The row is written and no longer in editing, so that posting again cannot add it twice.
    if (!located)
        throw Failure(kIdentityLost);
}

void Dataset::cancel()
{
    if (m_editingRow < 0)
        return;
    const int row = m_editingRow;
    const bool inserted = m_edit->isNew();
    m_edit.reset();
    m_editingRow = -1;
    m_state = State::Browse;
    Q_EMIT rowDropped(row);
    if (inserted) {
        beginRemoveRows({}, row, row);
        m_snapshot.rows().removeAt(row);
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
    writer().remove(m_snapshot.rows()[row]);
    beginRemoveRows({}, row, row);
    m_snapshot.rows().removeAt(row);
    endRemoveRows();
}

const StatementBuilder& Dataset::statements() const
{
    return StatementBuilder::of(m_connection->dialect());
}

RowWriter Dataset::writer() const
{
    return RowWriter(*m_connection, m_source, m_snapshot.fields());
}

int Dataset::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_reading ? m_reading->shown : m_snapshot.rowCount();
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

// Called by Qt, so it throws nothing: a change the dataset refuses is false. Who needs to say why
// edits the row and sets its value itself.
bool Dataset::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The grid posts a row before it moves on to edit another.
    if (m_editingRow >= 0 && m_editingRow != index.row())
        return false;
    try {
        edit(index.row());
        setValue(index.column(), value);
    } catch (const Failure&) {
        return false;
    }
    return true;
}

QVariant Dataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < fieldCount())
        return m_snapshot.fields()[section].name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags Dataset::flags(const QModelIndex& index) const
{
    auto result = QAbstractTableModel::flags(index);
    if (index.isValid() && fieldChange(index.column()) == FieldChange::ByTyping)
        result |= Qt::ItemIsEditable;
    return result;
}

} // namespace orv::console
