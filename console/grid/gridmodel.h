#pragma once

#include "grid/column_kinds.h"
#include "grid/declaration.h"
#include "grid/lookup_list.h"
#include "store/dataset.h"

#include <QAbstractProxyModel>
#include <QHash>

#include <cstdint>
#include <functional>
#include <vector>

namespace orv::console {

struct SortKey;

// A dataset as one grid shows it, as a proxy of the dataset's model: the declared columns with
// their captions, the rows that pass the column filters in the chosen order, and, where the grid
// has one, the new-item row on top. A computed column, and the new-item row until a row is
// started in it, have no cell of the dataset behind them.
// Sorting and filtering work on the snapshot in memory. A new row takes its place in the sort
// once it is written; a row edited meanwhile keeps its place until the next sort, filter or
// read, so that it does not jump away from the user.
class GridModel : public QAbstractProxyModel {
    Q_OBJECT

public:
    GridModel(DataSource& dataSource, const GridDeclaration& declaration, QObject* parent = nullptr);

    Dataset& dataSet() const { return m_dataSet; }
    // How the user may change the column's cells: not at all, through the dialog its button
    // opens only, or by typing too. The flags, setData and the cell editors all ask here.
    enum class Change { None, ByButton, ByTyping };
    Change change(int column) const;
    // What the last refused change said; setData cannot throw through the view that called it.
    const QString& lastFailure() const { return m_lastFailure; }
    const GridColumn& column(int column) const { return m_columns[column]; }
    const ColumnKind& kind(int column) const { return columnKind(m_columns[column].editor.kind); }
    // The list a lookup column draws on; nullptr for other columns.
    const LookupList* lookup(int column) const;
    int field(int column) const { return m_fields[column]; }
    int columnOfField(QStringView field) const;

    // Shown only over an open dataset, where a row can be started.
    bool hasNewItemRow() const { return m_hasNewItemRow && m_dataSet.fieldCount() > 0; }
    bool isNewItemRow(int row) const { return hasNewItemRow() && row == 0; }
    // The dataset's row shown in the grid's row, -1 for none (the new-item row before it is edited).
    int dataSetRow(int row) const;
    // The grid row showing the dataset's row, -1 when a filter hides it.
    int gridRow(int dataSetRow) const;
    // Starts a new dataset row with its defaults, shown in the new-item row.
    void startNewItem();
    // Starts a new dataset row with its defaults, shown in the grid's row at.
    void insertAt(int at);
    // Where no sort places them, rows written from the new-item row go right under it, the last
    // on top; while rows are pasted together, each goes under the one before, as they came.
    void placeNewRowsInOrder(bool inOrder);

    // Rows whose column's text contains text, without regard to case; empty text clears it.
    void setFilter(int column, const QString& text);
    QString filter(int column) const { return m_filters.value(column); }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // The text a cell shows: a lookup's title, "True" or "False" for a check box.
    QString displayText(int row, int column) const;

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex buddy(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    // The user changed a cell's value.
    void edited(int row);
    // A change the user made was refused; lastFailure() says why.
    void failed();

private:
    void bindColumns();
    void rebuild();
    std::function<bool(int row)> rowFilter(int column, const QString& text) const;
    void applyFilters();
    void applySort();
    const std::vector<std::uint32_t>& sortRanks();
    bool isSorted() const;
    SortKey sortKey(int dataSetRow) const;
    bool sortsBefore(const SortKey& left, const SortKey& right) const;
    // Where the dataset's row goes among the others by the sort, as an index into m_rows.
    int sortedPlace(int dataSetRow) const;
    void placeBySort(int dataSetRow);
    bool isSortable(int column) const;
    bool isCheckBox(int column) const;
    QVariant value(int row, int column) const;
    QVariant cellValue(int dataSetRow, int column) const;
    int firstDataRow() const { return hasNewItemRow() ? 1 : 0; }

    void dataSetRowsAboutToBeInserted(int first);
    void dataSetRowsInserted(int first);
    void blockAboutToBeAppended(int first, int last);
    void blockAppended(int first, int last);
    void dataSetWhole();
    void dataSetRowsAboutToBeRemoved(int first);
    void dataSetRowsRemoved(int first);
    void dataSetDataChanged(int first, int last);

    Dataset& m_dataSet;
    bool m_readOnly;
    GridDeclaration m_declaration;
    QList<GridColumn> m_columns;
    QList<int> m_fields; // the dataset's field of each column
    bool m_hasNewItemRow;
    std::vector<int> m_rows; // dataset rows in grid order, below the new-item row
    int m_newItem = -1;      // the dataset row in editing in the new-item row
    bool m_startingNewItem = false;
    int m_insertAt = -1;    // where insertAt() asked the next row to go
    int m_insertingAt = -1; // where the row the dataset is adding goes
    int m_unplaced = -1;    // the dataset row added by insertAt(), placed by the sort once written
    // Where the next row written from the new-item row goes while they keep their order; -1 on top.
    int m_newRowsInOrder = -1;
    QHash<int, QString> m_filters;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<std::uint32_t> m_ranks; // of m_rankedColumn's values, where the dataset keeps them flat
    int m_rankedColumn = -1;
    QHash<int, LookupList> m_lookups; // by column
    QString m_lastFailure;
};

} // namespace orv::console
