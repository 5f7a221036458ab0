#pragma once

#include "grid/column_kinds.h"
#include "grid/declaration.h"
#include "grid/lookup_list.h"
#include "grid/row_order.h"
#include "store/dataset.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QSet>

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
// The dataset's edit of a row is followed by its signals: a row started new shows at the end
// until this model places it (in the new-item row, or where insertAt asked), and a row posted
// from the new-item row joins the others.
// Nothing that Qt calls here throws: a failure is kept, and said through failed().
class GridModel : public QAbstractProxyModel {
    Q_OBJECT

public:
    GridModel(DataSource& dataSource, const GridDeclaration& declaration, StatePictures pictures,
              QObject* parent = nullptr);

    Dataset& dataSet() const { return m_dataSet; }
    // How the user may change the column's cells: not at all, through the dialog its button
    // opens only, or by typing too. The flags, setData and the cell editors all ask here, and
    // this asks the dataset's answer for the field.
    enum class Change { None, ByButton, ByTyping };
    Change change(int column) const;
    // What the last failure said: a refused change, or a computed cell that could not be worked
    // out (said once the view is done asking, and once per read of the list).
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
    // Starts a new dataset row with its defaults, shown in the new-item row. Throws Failure.
    void startNewItem();
    // Starts a new dataset row with its defaults, shown in the grid's row at. Throws Failure.
    void insertAt(int at);
    // Where no sort places them, rows written from the new-item row go right under it, the last
    // on top; while rows are pasted together, each goes under the one before, as they came.
    void placeNewRowsInOrder(bool inOrder);

    // Rows whose column's text contains text, without regard to case; empty text clears it.
    void setFilter(int column, const QString& text);
    QString filter(int column) const { return m_filters.value(column); }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // The text a cell of the dataset's row shows: a lookup's title, "True" or "False" for a check box.
    QString displayText(int dataSetRow, int column) const;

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
    // A change the user made was refused, or a computed cell failed; lastFailure() says why.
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
    // Where the dataset's row goes among the others by the sort, as a place in m_order.
    int sortedPlace(int dataSetRow) const;
    void placeBySort(int dataSetRow);
    // The row at the end, started new, moved to the grid's row at.
    void moveStartedRow(int dataSetRow, int at);
    bool isSortable(int column) const;
    bool isCheckBox(int column) const;
    QVariant value(int row, int column) const;
    QVariant cellValue(int dataSetRow, int column) const;
    QVariant computedValue(int dataSetRow, int column) const;
    void keepFailure(const QString& message) const;
    int firstDataRow() const { return hasNewItemRow() ? 1 : 0; }
    void newItemRowChanged();

    void blockAboutToBeAppended(int first, int last);
    void blockAppended(int first, int last);
    void dataSetWhole();
    void dataSetRowsAboutToBeRemoved(int first);
    void dataSetRowsRemoved(int first);
    void dataSetDataChanged(int first, int last);
    void rowStarted(int dataSetRow, bool isNew);
    void rowPosted(int dataSetRow);
    void rowDropped(int dataSetRow);

    Dataset& m_dataSet;
    bool m_readOnly;
    GridDeclaration m_declaration;
    StatePictures m_pictures;
    QList<GridColumn> m_columns;
    QList<int> m_fields; // the dataset's field of each column
    bool m_hasNewItemRow;
    RowOrder m_order;    // dataset rows in grid order, below the new-item row
    int m_newItem = -1;  // the dataset row in editing in the new-item row
    int m_unplaced = -1; // a dataset row started new elsewhere, placed by the sort once written
    QHash<int, QString> m_filters;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<std::uint32_t> m_ranks; // of m_rankedColumn's values, where the dataset keeps them flat
    int m_rankedColumn = -1;
    QHash<int, LookupList> m_lookups; // by column
    QString m_lastFailure;
    mutable QSet<QString> m_keptFailures; // said since the list was last read
};

} // namespace orv::console
