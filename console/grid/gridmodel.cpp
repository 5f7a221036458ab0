#include "grid/gridmodel.h"

#include "base/statepictures.h"
#include "store/dataset.h"
#include "store/failure.h"
#include "store/sort_key.h"

#include <QColor>
#include <QScopeGuard>

#include <algorithm>
#include <numeric>

namespace orv::console {
namespace {

using Kind = ColumnEditor::Kind;

const QString kNewItemPrompt = QStringLiteral("Click here to add a new row");

} // namespace

GridModel::GridModel(DataSource& dataSource, const GridDeclaration& declaration, QObject* parent)
    : QAbstractProxyModel(parent), m_dataSet(dataSource.dataSet()), m_readOnly(dataSource.isReadOnly()),
      m_declaration(declaration),
      m_hasNewItemRow(declaration.newItemRow && !m_readOnly && !m_dataSet.isReadOnly() && !m_dataSet.source().rowsFixed)
{
    bindColumns();
    if (m_declaration.initialSort) {
        m_sortColumn = columnOfField(m_declaration.initialSort->first);
        m_sortOrder = m_declaration.initialSort->second;
    }
    rebuild();

    // The dataset's changes, mapped here: a proxy forwards none of them by itself.
    connect(&m_dataSet, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&m_dataSet, &QAbstractItemModel::modelReset, this, [this] {
        bindColumns();
        rebuild();
        endResetModel();
    });
    connect(&m_dataSet, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                m_dataSet.isWhole() ? dataSetRowsAboutToBeInserted(first) : blockAboutToBeAppended(first, last);
            });
    connect(&m_dataSet, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        m_dataSet.isWhole() ? dataSetRowsInserted(first) : blockAppended(first, last);
    });
    connect(&m_dataSet, &Dataset::readEnded, this, &GridModel::dataSetWhole);
    connect(&m_dataSet, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int) { dataSetRowsAboutToBeRemoved(first); });
    connect(&m_dataSet, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int) { dataSetRowsRemoved(first); });
    connect(&m_dataSet, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                dataSetDataChanged(topLeft.row(), bottomRight.row());
            });
    // Only now: the proxy's own handling of the dataset's rows, which asks for this model's header
    // data, then comes after this model has taken each change.
    setSourceModel(&m_dataSet);

    // The other lists that lookups and computed columns draw on.
    QList<Dataset*> otherSources;
    for (const auto& column : std::as_const(m_declaration.columns)) {
        Dataset* other = column.editor.kind == Kind::Lookup ? column.editor.lookupSource : column.computedFrom;
        if (other && !otherSources.contains(other))
            otherSources << other;
    }
    for (Dataset* source : std::as_const(otherSources)) {
        const auto forget = [this] {
            for (auto& lookup : m_lookups)
                lookup.forget();
            if (rowCount() > 0 && columnCount() > 0)
                Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        };
        connect(source, &QAbstractItemModel::modelReset, this, forget);
        connect(source, &QAbstractItemModel::dataChanged, this, forget);
        connect(source, &QAbstractItemModel::rowsInserted, this, forget);
        connect(source, &QAbstractItemModel::rowsRemoved, this, forget);
    }
}

// Declared columns are shown before the dataset is read; their fields are found once it is.
void GridModel::bindColumns()
{
    m_columns = m_declaration.columns;
    if (m_columns.isEmpty()) {
        for (int field = 0; field < m_dataSet.fieldCount(); ++field) {
            const ColumnDefinition* definition = m_dataSet.source().column(m_dataSet.fieldName(field));
            if (!definition || !definition->hidden)
                m_columns.append({.field = m_dataSet.fieldName(field)});
        }
    }
    m_fields.clear();
    m_lookups.clear();
    for (int index = 0; index < m_columns.size(); ++index) {
        GridColumn& column = m_columns[index];
        m_fields << m_dataSet.fieldIndex(column.field);
        if (column.editor.kind == Kind::Automatic) {
            const ColumnDefinition* definition = m_dataSet.source().column(column.field);
            column.editor.kind = automaticKind(definition ? definition->type : ColumnType::DatabaseDefined);
        }
        if (column.caption.isEmpty() && kind(index).shows != ColumnKind::Shows::Picture)
            column.caption = column.field;
        if (column.editor.kind == Kind::Lookup)
            m_lookups.insert(index, LookupList(column.editor));
    }
}

int GridModel::columnOfField(QStringView field) const
{
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].field.compare(field, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

void GridModel::rebuild()
{
    m_newItem = -1;
    m_unplaced = -1;
    m_ranks.clear();
    m_rankedColumn = -1;
    applyFilters();
    applySort();
}

// A column of stored texts shows them as they are: the filter is decided once per distinct text.
std::function<bool(int row)> GridModel::rowFilter(int column, const QString& text) const
{
    const ColumnKind& filtered = kind(column);
    const FlatRows::Texts* texts =
        m_columns[column].compute || m_fields[column] < 0 ? nullptr : m_dataSet.texts(m_fields[column]);
    if (texts && filtered.shows == ColumnKind::Shows::Text && filtered.filter == ColumnKind::Filter::Contains) {
        std::vector<bool> matches(texts->distinctCount());
        for (std::uint32_t code = 0; code < texts->distinctCount(); ++code)
            matches[code] =
                texts->distinct.visit(code, [&](auto shown) { return shown.contains(text, Qt::CaseInsensitive); });
        return [texts, matches = std::move(matches)](int row) {
            const std::uint32_t code = texts->codes[std::size_t(row)];
            return code != FlatRows::kNull && matches[code];
        };
    }
    if (filtered.filter == ColumnKind::Filter::TrueOrFalse)
        return
            [this, column, text](int row) { return displayText(row, column).compare(text, Qt::CaseInsensitive) == 0; };
    return [this, column, text](int row) { return displayText(row, column).contains(text, Qt::CaseInsensitive); };
}

void GridModel::applyFilters()
{
    m_rows.clear();
    m_rows.reserve(m_dataSet.rowCount());
    std::vector<std::function<bool(int row)>> filters;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it)
        filters.push_back(rowFilter(it.key(), it.value()));
    for (int row = 0; row < m_dataSet.rowCount(); ++row) {
        if (row != m_newItem
            && std::all_of(filters.cbegin(), filters.cend(), [row](const auto& shows) { return shows(row); }))
            m_rows.push_back(row);
    }
}

bool GridModel::isSorted() const
{
    return m_sortColumn >= 0 && m_sortColumn < columnCount()
           && (m_fields[m_sortColumn] >= 0 || m_columns[m_sortColumn].compute);
}

SortKey GridModel::sortKey(int dataSetRow) const
{
    const QVariant value = cellValue(dataSetRow, m_sortColumn);
    if (const LookupList* list = lookup(m_sortColumn))
        return SortKey::of(list->title(value), false);
    return SortKey::of(value, kind(m_sortColumn).numeric);
}

bool GridModel::sortsBefore(const SortKey& left, const SortKey& right) const
{
    const int order = left.compare(right);
    return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
}

void GridModel::applySort()
{
    if (!isSorted())
        return;
    const auto ascending = m_sortOrder == Qt::AscendingOrder;
    if (const std::vector<std::uint32_t>& ranks = sortRanks(); !ranks.empty()) {
        // Ranks are small numbers: the rows are placed by counting them, in one pass rather than
        // by comparing, rows of equal rank in the order they had.
        const std::uint32_t top = *std::max_element(ranks.begin(), ranks.end());
        const auto place = [&](int row) { return ascending ? ranks[std::size_t(row)] : top - ranks[std::size_t(row)]; };
        std::vector<std::uint32_t> starts(std::size_t(top) + 2, 0);
        for (const int row : m_rows)
            ++starts[place(row) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        std::vector<int> sorted(m_rows.size());
        for (const int row : m_rows)
            sorted[starts[place(row)]++] = row;
        m_rows = std::move(sorted);
        return;
    }
    std::vector<SortKey> keys(m_dataSet.rowCount());
    for (const int row : m_rows)
        keys[row] = sortKey(row);
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](int left, int right) { return sortsBefore(keys[left], keys[right]); });
}

// The sort column's values ranked by the dataset where it keeps them flat, once per column and read.
const std::vector<std::uint32_t>& GridModel::sortRanks()
{
    const GridColumn& sorted = m_columns[m_sortColumn];
    if (m_rankedColumn != m_sortColumn && !sorted.compute && !lookup(m_sortColumn)) {
        m_ranks = m_dataSet.sortRanks(m_fields[m_sortColumn], kind(m_sortColumn).numeric);
        m_rankedColumn = m_sortColumn;
    }
    static const std::vector<std::uint32_t> kNone;
    return m_rankedColumn == m_sortColumn ? m_ranks : kNone;
}

int GridModel::sortedPlace(int dataSetRow) const
{
    const SortKey key = sortKey(dataSetRow);
    int place = 0;
    for (const int row : m_rows) {
        if (row == dataSetRow)
            continue;
        if (sortsBefore(key, sortKey(row)))
            break;
        ++place;
    }
    return place;
}

void GridModel::placeBySort(int dataSetRow)
{
    if (!isSorted())
        return;
    const auto found = std::find(m_rows.begin(), m_rows.end(), dataSetRow);
    if (found == m_rows.end())
        return;
    const int from = int(found - m_rows.begin());
    const int to = sortedPlace(dataSetRow);
    if (to == from)
        return;
    beginMoveRows({}, firstDataRow() + from, firstDataRow() + from, {}, firstDataRow() + (to < from ? to : to + 1));
    m_rows.erase(found);
    m_rows.insert(m_rows.begin() + to, dataSetRow);
    endMoveRows();
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    if (!isSortable(column))
        return;
    // The rows shown keep the current cell and the selection on the same dataset rows.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> dataSetRows;
    for (const auto& index : before)
        dataSetRows << dataSetRow(index.row());
    m_sortColumn = column;
    m_sortOrder = order;
    applySort();
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
        const int row = dataSetRows[i] >= 0 ? gridRow(dataSetRows[i]) : before[i].row();
        after << index(row, before[i].column());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridModel::setFilter(int column, const QString& text)
{
    if (m_filters.value(column) == text)
        return;
    // A list still read takes its filters once it is whole.
    if (!m_dataSet.isWhole()) {
        text.isEmpty() ? void(m_filters.remove(column)) : void(m_filters.insert(column, text));
        return;
    }
    beginResetModel();
    if (text.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, text);
    applyFilters();
    applySort();
    endResetModel();
}

int GridModel::dataSetRow(int row) const
{
    if (isNewItemRow(row))
        return m_newItem;
    const int at = row - firstDataRow();
    return at >= 0 && at < int(m_rows.size()) ? m_rows[at] : -1;
}

int GridModel::gridRow(int dataSetRow) const
{
    if (dataSetRow < 0)
        return -1;
    if (hasNewItemRow() && dataSetRow == m_newItem)
        return 0;
    const auto found = std::find(m_rows.cbegin(), m_rows.cend(), dataSetRow);
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin()) + firstDataRow();
}

void GridModel::startNewItem()
{
    m_startingNewItem = true;
    const auto done = qScopeGuard([this] { m_startingNewItem = false; });
    m_dataSet.insert();
}

void GridModel::insertAt(int at)
{
    m_insertAt = std::clamp(at, firstDataRow(), rowCount());
    const auto done = qScopeGuard([this] { m_insertAt = -1; });
    m_dataSet.insert();
}

void GridModel::placeNewRowsInOrder(bool inOrder)
{
    m_newRowsInOrder = inOrder ? 0 : -1;
}

bool GridModel::isSortable(int column) const
{
    return m_declaration.sortable && m_dataSet.isWhole() && column >= 0 && column < columnCount()
           && kind(column).sortable();
}

bool GridModel::isCheckBox(int column) const
{
    return kind(column).shows == ColumnKind::Shows::CheckBox;
}

const LookupList* GridModel::lookup(int column) const
{
    const auto found = m_lookups.constFind(column);
    return found == m_lookups.cend() ? nullptr : &*found;
}

QVariant GridModel::value(int row, int column) const
{
    const int source = dataSetRow(row);
    return source < 0 ? QVariant() : cellValue(source, column);
}

QVariant GridModel::cellValue(int dataSetRow, int column) const
{
    if (m_columns[column].compute)
        return m_columns[column].compute(dataSetRow);
    return m_fields[column] < 0 ? QVariant() : m_dataSet.value(dataSetRow, m_fields[column]);
}

QString GridModel::displayText(int row, int column) const
{
    const QVariant cell = cellValue(row, column);
    switch (kind(column).shows) {
    case ColumnKind::Shows::CheckBox: return cell.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ColumnKind::Shows::Title: return lookup(column)->title(cell);
    case ColumnKind::Shows::Amount: return amountText(cell, true);
    case ColumnKind::Shows::Text:
    case ColumnKind::Shows::Picture: return cell.toString();
    }
    return cell.toString();
}

QModelIndex GridModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid())
        return {};
    const int row = dataSetRow(proxyIndex.row());
    const int field = m_fields[proxyIndex.column()];
    return row < 0 || field < 0 ? QModelIndex() : m_dataSet.index(row, field);
}

QModelIndex GridModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = gridRow(sourceIndex.row());
    const int column = int(m_fields.indexOf(sourceIndex.column()));
    return row < 0 || column < 0 ? QModelIndex() : index(row, column);
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex GridModel::parent(const QModelIndex&) const
{
    return {};
}

bool GridModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

// Every cell edits itself, also those without a dataset cell behind them yet.
QModelIndex GridModel::buddy(const QModelIndex& index) const
{
    return index;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size()) + firstDataRow();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    const ColumnKind& shown = kind(column);
    const bool prompt = isNewItemRow(row) && m_newItem < 0;
    switch (role) {
    case Qt::DisplayRole:
        if (prompt)
            return column == 0 ? kNewItemPrompt : QVariant();
        if (shown.shows == ColumnKind::Shows::CheckBox || shown.shows == ColumnKind::Shows::Picture)
            return {};
        return displayText(dataSetRow(row), column);
    case Qt::DecorationRole:
        if (shown.shows != ColumnKind::Shows::Picture || prompt)
            return {};
        return statePicture(value(row, column));
    case Qt::EditRole: return value(row, column);
    case Qt::CheckStateRole:
        if (shown.shows != ColumnKind::Shows::CheckBox || prompt)
            return {};
        return value(row, column).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole: return prompt ? QVariant(QColor(Qt::gray)) : QVariant();
    case Qt::TextAlignmentRole: return prompt ? QVariant() : QVariant(int(shown.alignment));
    default: return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || change(index.column()) == Change::None)
        return false;
    const bool checkBox = isCheckBox(index.column());
    if (checkBox ? role != Qt::CheckStateRole : role != Qt::EditRole)
        return false;
    // The grid posts a row before another is edited.
    const int editing = m_dataSet.editingRow();
    if (editing >= 0 && editing != dataSetRow(index.row()))
        return false;
    try {
        if (isNewItemRow(index.row()) && m_newItem < 0)
            startNewItem();
        const int row = dataSetRow(index.row());
        if (row < 0)
            return false;
        const QVariant stored = checkBox ? QVariant(value.toInt() == Qt::Checked) : value;
        if (!m_dataSet.setData(m_dataSet.index(row, m_fields[index.column()]), stored))
            return false;
    } catch (const Failure& failure) {
        m_lastFailure = failure.message();
        Q_EMIT failed();
        return false;
    }
    Q_EMIT edited(index.row());
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DecorationRole && orientation == Qt::Horizontal && section < columnCount()
        && kind(section).shows == ColumnKind::Shows::Picture)
        return stateHeaderPicture();
    if (role != Qt::DisplayRole)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section < columnCount() ? m_columns[section].caption : QVariant();
    // The row indicator: the new-item row, and the row whose changes are not written yet.
    if (isNewItemRow(section) && m_newItem < 0)
        return QStringLiteral("*");
    const int row = dataSetRow(section);
    return row >= 0 && row == m_dataSet.editingRow() ? QStringLiteral("\u270E") : QString();
}

GridModel::Change GridModel::change(int column) const
{
    const int field = m_fields[column];
    if (m_readOnly || field < 0 || m_columns[column].readOnly || !m_dataSet.isFieldWritten(field))
        return Change::None;
    if (m_dataSet.isFieldEditable(field))
        return Change::ByTyping;
    // An ellipsis cell opens for its button also where typing is locked; its text stays read-only.
    return kind(column).byButton ? Change::ByButton : Change::None;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (change(index.column()) == Change::None)
        return result;
    return result | (isCheckBox(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

void GridModel::dataSetRowsAboutToBeInserted(int first)
{
    Q_UNUSED(first);
    if (m_startingNewItem)
        return;
    m_insertingAt = m_insertAt < 0 ? rowCount() : m_insertAt;
    beginInsertRows({}, m_insertingAt, m_insertingAt);
}

void GridModel::dataSetRowsInserted(int first)
{
    if (m_startingNewItem) {
        m_newItem = first;
        Q_EMIT dataChanged(index(0, 0), index(0, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, 0);
        return;
    }
    m_rows.insert(m_rows.begin() + (m_insertingAt - firstDataRow()), first);
    m_unplaced = first;
    endInsertRows();
}

// A list read in blocks shows each block below the others, in the order read, until it is whole.
void GridModel::blockAboutToBeAppended(int first, int last)
{
    beginInsertRows({}, rowCount(), rowCount() + last - first);
}

void GridModel::blockAppended(int first, int last)
{
    for (int row = first; row <= last; ++row)
        m_rows.push_back(row);
    endInsertRows();
}

// Whole, the list takes its filters and its sort, the current row and the selection kept.
void GridModel::dataSetWhole()
{
    if (!m_dataSet.isOpen())
        return;
    m_ranks.clear(); // of the rows read before
    m_rankedColumn = -1;
    if (!m_filters.isEmpty()) {
        beginResetModel();
        rebuild();
        endResetModel();
    } else if (isSortable(m_sortColumn)) {
        sort(m_sortColumn, m_sortOrder);
    }
}

void GridModel::dataSetRowsAboutToBeRemoved(int first)
{
    if (first == m_newItem)
        return;
    if (const int row = gridRow(first); row >= 0)
        beginRemoveRows({}, row, row);
}

void GridModel::dataSetRowsRemoved(int first)
{
    if (first == m_newItem) {
        m_newItem = -1;
        Q_EMIT dataChanged(index(0, 0), index(0, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, 0);
        return;
    }
    const auto found = std::find(m_rows.begin(), m_rows.end(), first);
    const bool shown = found != m_rows.end();
    if (shown)
        m_rows.erase(found);
    for (int& row : m_rows) {
        if (row > first)
            --row;
    }
    if (m_newItem > first)
        --m_newItem;
    if (m_unplaced == first)
        m_unplaced = -1;
    else if (m_unplaced > first)
        --m_unplaced;
    if (shown)
        endRemoveRows();
}

void GridModel::dataSetDataChanged(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const bool posted = m_dataSet.editingRow() != row;
        if (row == m_newItem && posted) {
            // Posted: the new row joins the list where the sort puts it, else right under the
            // new-item row, where it was typed, or under the rows pasted with it before.
            // The new-item row shows its prompt again before the row joins the others, so that
            // no row changes under the insertion.
            int place = 0;
            if (isSorted())
                place = sortedPlace(row);
            else if (m_newRowsInOrder >= 0)
                place = std::min(m_newRowsInOrder++, int(m_rows.size()));
            m_newItem = -1;
            Q_EMIT dataChanged(index(0, 0), index(0, columnCount() - 1));
            beginInsertRows({}, firstDataRow() + place, firstDataRow() + place);
            m_rows.insert(m_rows.begin() + place, row);
            endInsertRows();
            Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
            continue;
        }
        if (const int shown = gridRow(row); shown >= 0) {
            Q_EMIT dataChanged(index(shown, 0), index(shown, columnCount() - 1));
            Q_EMIT headerDataChanged(Qt::Vertical, shown, shown);
        }
        if (row == m_unplaced && posted) {
            m_unplaced = -1;
            placeBySort(row);
        }
    }
}

} // namespace orv::console
