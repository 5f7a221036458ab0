#pragma once

#include "store/catalogue.h"
#include "store/edit_buffer.h"
#include "store/field.h"
#include "store/flat_rows.h"
#include "store/row_writer.h"
#include "store/snapshot.h"
#include "store/statements.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

namespace orv::console {

class Connection;
class DatasetProvider;
class CellBlock;
class RowStream;

// One table, view or composed query of the catalogue, shown to grids as a table model: read whole
// into memory when opened (a Snapshot), one row at a time edited or inserted in an EditBuffer, and
// that row written to its table by a RowWriter as it is posted. Failures throw Failure and leave
// the row as it was: still in editing after a refused post, still there after a refused delete.
class Dataset : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Defaults = QList<std::pair<QString, QVariant>>;

    Dataset(Connection& connection, const SourceDefinition& source, QObject* parent = nullptr);
    // An in-memory copy of the provider's dataset, never edited.
    Dataset(DatasetProvider& provider, QObject* parent = nullptr);
    ~Dataset() override;

    const SourceDefinition& source() const { return m_source; }
    bool isReadOnly() const;
    void setNewRowDefaults(Defaults defaults) { m_defaults = std::move(defaults); }

    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Reads the rows again; a row in editing is dropped.
    void refresh();
    State state() const { return m_state; }

    // Reading in blocks. openInBlocks() opens a read-only list and returns at once: its rows are
    // read a block at a time from the event loop, each block added at the end as it arrives
    // (rowsInserted), the list not whole until readEnded. A list that is written, and a copy,
    // are read whole at once, as open() reads them. Until the list is whole it cannot be sorted,
    // filtered or searched by its ranks (sortRanks is empty); any other use of the connection
    // first reads it to its end. A read that fails part-way closes the list, as a failed open
    // leaves it, and says why through readEnded.
    void openInBlocks();
    bool isWhole() const { return !m_reading; }
    // Reads the rest now, waiting for the database; a failure closes the list as above.
    void readToEnd();

    int fieldCount() const { return m_snapshot.fieldCount(); }
    QString fieldName(int field) const { return m_snapshot.fields()[field].name; }
    // The field of that name, matched without regard to case; -1 when there is none.
    int fieldIndex(QStringView name) const;
    // The value as the grid shows it: for the row in editing, its edited value.
    QVariant value(int row, int field) const;
    QVariant value(int row, QStringView name) const;
    // For sorting and filtering without a value per cell: see FlatRows::ranks and
    // FlatRows::texts. Empty, and nullptr, where the rows are not flat.
    std::vector<std::uint32_t> sortRanks(int field, bool numeric) const;
    const FlatRows::Texts* texts(int field) const;

    // May the field's value change, and how; and may rows be added to the list (and removed from
    // it). Everyone who edits the rows asks here: grids, their editors and the writer alike.
    FieldChange fieldChange(int field) const { return m_snapshot.fields()[field].change(); }
    bool mayAddRows() const { return !isReadOnly() && !m_source.rowsFixed; }

    // Starts a new row at the end, with the new-row defaults; returns its number.
    int insert();
    void edit(int row);
    int editingRow() const { return m_editingRow; }
    void setValue(int field, const QVariant& value);
    void setValue(QStringView name, const QVariant& value);
    void post();
    void cancel();
    void remove(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // After every successful open, so that pages and tests can see each read: for a list read
    // in blocks, once it is whole.
    void opened();
    // One row in editing at a time, from its start to its end: started (isNew for a row that
    // insert added, after the rows' own signals), then either posted, once it is written, or
    // dropped, its changes undone (a dropped new row is then removed, a refresh then reads anew).
    void rowStarted(int row, bool isNew);
    void rowPosted(int row);
    void rowDropped(int row);
    // A read in blocks ended: the list whole (failure empty), closed before it was (empty too), or
    // failed and closed.
    void readEnded(const QString& failure);

private:
    void read();
    void readFlat();
    void copyProvided();
    void takeSnapshot(Snapshot snapshot);
    void dropEditing();
    void requireWritable() const;
    int fieldOrThrow(QStringView name) const;
    RowWriter writer() const;
    const StatementBuilder& statements() const;

    struct Reading;
    std::unique_ptr<RowStream> startStream();
    void scheduleBlock();
    // Reads a block into the rows, which the model holds from the next showRead() on.
    void readBlock();
    void takeFirstBlock(const CellBlock& block, bool more);
    void showRead();
    void endReading(const std::optional<QString>& failure);

    Connection* m_connection = nullptr;
    DatasetProvider* m_provider = nullptr;
    SourceDefinition m_source;
    Defaults m_defaults;
    State m_state = State::Inactive;
    Snapshot m_snapshot;
    int m_editingRow = -1;
    std::optional<EditBuffer> m_edit;   // the row in editing
    std::unique_ptr<Reading> m_reading; // while read in blocks
    quint64 m_readings = 0;             // reads in blocks begun, to tell a block's turn for which
};

// Hands one dataset's rows to the client-side copies made of it.
class DatasetProvider : public QObject {
    Q_OBJECT

public:
    DatasetProvider(Dataset& dataSet, QObject* parent = nullptr) : QObject(parent), m_dataSet(dataSet) {}
    Dataset& dataSet() const { return m_dataSet; }

private:
    Dataset& m_dataSet;
};

// What a grid binds to: a dataset, and whether the grid may start editing through it.
class DataSource : public QObject {
    Q_OBJECT

public:
    DataSource(Dataset& dataSet, bool readOnly, QObject* parent = nullptr)
        : QObject(parent), m_dataSet(dataSet), m_readOnly(readOnly)
    {}
    Dataset& dataSet() const { return m_dataSet; }
    bool isReadOnly() const { return m_readOnly; }
    // Whether a grid may add rows to the list through it (and remove them).
    bool mayAddRows() const { return !m_readOnly && m_dataSet.mayAddRows(); }

private:
    Dataset& m_dataSet;
    bool m_readOnly;
};

} // namespace orv::console
