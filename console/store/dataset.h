#pragma once

#include "store/catalogue.h"
#include "store/flat_rows.h"
#include "store/statements.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

namespace orv::console {

class Connection;
class DatasetProvider;

// Whether two values of a cell are the same: a NULL is the same only as another NULL, where
// QVariant finds a NULL number equal to 0 and to false.
inline bool isSameValue(const QVariant& left, const QVariant& right)
{
    return left.isNull() == right.isNull() && (left.isNull() || left == right);
}

// One table, view or composed query of the catalogue, read whole into memory when opened (a
// static snapshot) and shown to grids as a table model. One row at a time is edited or inserted;
// posting writes it to its table at once, one row per statement. Failures throw Failure and
// leave the row as it was: still in editing after a refused post, still there after a refused
// delete. A read-only dataset keeps its rows flat (FlatRows), which its copies share.
class Dataset : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Defaults = QList<std::pair<QString, QVariant>>;

    Dataset(Connection& connection, const SourceDefinition& source, QObject* parent = nullptr);
    // An in-memory copy of the provider's dataset, never edited.
    Dataset(DatasetProvider& provider, QObject* parent = nullptr);

    const SourceDefinition& source() const { return m_source; }
    bool isReadOnly() const;
    void setNewRowDefaults(Defaults defaults) { m_defaults = std::move(defaults); }

    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Reads the rows again; a row in editing is dropped.
    void refresh();
    State state() const { return m_state; }

    int fieldCount() const { return int(m_fields.size()); }
    // Whether a grid may change the field: it is written and not locked in grids.
    bool isFieldEditable(int field) const;
    // Written to the database, though perhaps not by typing in the grid (a locked field is set
    // by a dialog instead).
    bool isFieldWritten(int field) const;
    QString fieldName(int field) const { return m_fields[field].name; }
    // The field of that name, matched without regard to case; -1 when there is none.
    int fieldIndex(QStringView name) const;
    // The value as the grid shows it: for the row in editing, its edited value.
    QVariant value(int row, int field) const;
    QVariant value(int row, QStringView name) const;
    // For sorting and filtering without a value per cell: see FlatRows::ranks and
    // FlatRows::texts. Empty, and nullptr, where the rows are not flat.
    std::vector<std::uint32_t> sortRanks(int field, bool numeric) const;
    const FlatRows::Texts* texts(int field) const;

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
    // After every successful open, so that pages and tests can see each read.
    void opened();

private:
    struct Field {
        QString name;
        bool written = true;   // sent to the table on insert and update
        bool identity = false; // assigned by the database on insert
        TextStorage storage = TextStorage::Unicode;
        int databaseType = QMetaType::UnknownType; // the type the driver reports for the column
        const ColumnDefinition* definition = nullptr;
    };
    using Row = QList<QVariant>;

    void read();
    void readFlat();
    void copyProvided();
    void takeSnapshot(QList<Field> fields, QList<Row> rows, std::shared_ptr<const FlatRows> flat);
    void requireWritable() const;
    // Required fields have a value and texts fit their columns.
    void checkValues() const;
    // Numbers to be written are numbers their columns hold.
    void checkNumbers() const;
    // Texts to be written fit the database's code page where their columns keep it.
    void checkCodePage() const;
    // A key that tells the rows apart is not given to a second row.
    void checkKeyOwn() const;
    bool writeInsert();
    void writeUpdate();
    void writeDelete(int row);
    int fieldOrThrow(QStringView name) const;
    QList<int> locatingFields() const;
    // The fields' names with their values in row.
    QList<ColumnValue> values(const Row& row, const QList<int>& fields) const;
    // Runs an UPDATE or DELETE, made by statementFor from the fields that locate the row, that
    // must find its row and only that one.
    void writeExactlyOneRow(const std::function<Statement(const QList<int>& located)>& statementFor,
                            const QList<int>& located);
    // Runs the statement in a transaction kept only when it changed exactly one row; the rows
    // it changed.
    qint64 writeIfOneRow(const Statement& statement);
    const StatementBuilder& statements() const;

    Connection* m_connection = nullptr;
    DatasetProvider* m_provider = nullptr;
    SourceDefinition m_source;
    Defaults m_defaults;
    State m_state = State::Inactive;
    QList<Field> m_fields;
    QList<Row> m_rows;                      // a writable dataset's
    std::shared_ptr<const FlatRows> m_flat; // a read-only dataset's
    int m_editingRow = -1;
    Row m_buffer;           // the row in editing, as edited
    bool m_changed = false; // a value of the row in editing was set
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

private:
    Dataset& m_dataSet;
    bool m_readOnly;
};

} // namespace orv::console
