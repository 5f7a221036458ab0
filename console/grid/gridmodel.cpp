#include "grid/gridmodel.h"

#include "store/dataset.h"
#include "store/failure.h"
#include "store/sort_key.h"

#include <QColor>

#include <algorithm>

namespace orv::console {
namespace {

using Kind = ColumnEditor::Kind;

const QString kNewItemPrompt = QStringLiteral("Click here to add a new row");

} // namespace

GridModel::GridModel(DataSource& dataSource, const GridDeclaration& declaration, StatePictures pictures,
                     QObject* parent)
    : QAbstractProxyModel(parent), m_dataSet(dataSource.dataSet()), m_readOnly(dataSource.isReadOnly()),
      m_declaration(declaration), m_pictures(pictures),
      m_hasNewItemRow(declaration.newItemRow && dataSource.mayAddRows())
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
        m_keptFailures.clear();
        endResetModel();
    });
    // A row the dataset adds to a whole list is one started new, which rowStarted shows; a list
    // read in blocks adds each block at the end.
    connect(&m_dataSet, &Dataset::rowStarted, this, &GridModel::rowStarted);
    connect(&m_dataSet, &Dataset::rowPosted, this, &GridModel::rowPosted);
    connect(&m_dataSet, &Dataset::rowDropped, this, &GridModel::rowDropped);
    connect(&m_dataSet, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                if (!m_dataSet.isWhole())
                    blockAboutToBeAppended(first, last);
            });
    connect(&m_dataSet, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (!m_dataSet.isWhole())
            blockAppended(first, last);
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
    // After a reset the old dataset row numbers mean nothing, so the tracked rows and the ranks go
    // first; applyFilters would otherwise leave out whichever row now bears the old m_newItem
    // number.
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

// A list still being read shows every row in the order read, each block below the ones before: it
// takes its filters and its sort once whole (dataSetWhole).
void GridModel::applyFilters()
{
    std::vector<RowOrder::Passes> filters;
    for (auto it = m_filters.cbegin(); it != m_filters.cend() && m_dataSet.isWhole(); ++it)
        filters.push_back(rowFilter(it.key(), it.value()));
    m_order.filter(m_dataSet.rowCount(), filters, m_newItem);
}

bool GridModel::isSorted() const
{
    // A declared column may still lack its field, for example before the dataset is read; it then
    // sorts nothing unless it is computed.
    return m_sortColumn >= 0 && m_sortColumn < columnCount()
           && (m_fields[m_sortColumn] >= 0 || m_columns[m_sortColumn].compute);
}

SortKey GridModel::sortKey(int dataSetRow) const
{
    // A lookup column sorts by the title the user sees, not by the key the cell stores.
    const QVariant value = cellValue(dataSetRow, m_sortColumn);
    if (const LookupList* list = lookup(m_sortColumn))
        return SortKey::of(list->title(value), false);
    return SortKey::of(value, kind(m_sortColumn).numeric);
}

bool GridModel::sortsBefore(const SortKey& left, const SortKey& right) const
{
    // Equal keys come before each other in neither direction, as stable_sort requires; sortedPlace
    // relies on the same rule to put a row after its equals.
    const int order = left.compare(right);
    return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
}

void GridModel::applySort()
{
    if (!isSorted() || !m_dataSet.isWhole())
        return;
    if (const std::vector<std::uint32_t>& ranks = sortRanks(); !ranks.empty())
        return m_order.sortByRanks(ranks, m_sortOrder == Qt::AscendingOrder);
    std::vector<SortKey> keys(m_dataSet.rowCount());
    for (int place = 0; place < m_order.size(); ++place)
        keys[std::size_t(m_order.at(place))] = sortKey(m_order.at(place));
    m_order.sort([&](int left, int right) { return sortsBefore(keys[std::size_t(left)], keys[std::size_t(right)]); });
}

// The sort column's values ranked by the dataset where it keeps them flat, once per column and read.
const std::vector<std::uint32_t>& GridModel::sortRanks()
{
    const GridColumn& sorted = m_columns[m_sortColumn];
    // Ranks follow the stored values, which a computed column lacks and a lookup column does not
    // sort by; both get the empty list, and applySort falls back to keys.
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
    return m_order.sortedPlace(dataSetRow, [&](int, int other) { return sortsBefore(key, sortKey(other)); });
}

void GridModel::placeBySort(int dataSetRow)
{
    const int from = m_order.placeOf(dataSetRow);
    if (!isSorted() || from < 0)
        return;
    const int to = sortedPlace(dataSetRow);
    if (to == from)
        return;
    beginMoveRows({}, firstDataRow() + from, firstDataRow() + from, {}, firstDataRow() + (to < from ? to : to + 1));
    m_order.move(from, to);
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
    // Where each dataset row stands now, found at once: a selection in many runs holds two
    // persistent indexes for each, and gridRow() looks through the rows for each one.
    const std::vector<int> places = before.isEmpty() ? std::vector<int>() : m_order.places(m_dataSet.rowCount());
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
        const int dataSetRow = dataSetRows[i];
        int row = before[i].row();
        if (dataSetRow >= 0 && hasNewItemRow() && dataSetRow == m_newItem)
            row = 0;
        else if (dataSetRow >= 0)
            row = places[std::size_t(dataSetRow)] < 0 ? -1 : places[std::size_t(dataSetRow)] + firstDataRow();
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
    const int place = row - firstDataRow();
    return place >= 0 && place < m_order.size() ? m_order.at(place) : -1;
}

int GridModel::gridRow(int dataSetRow) const
{
    if (dataSetRow < 0)
        return -1;
    if (hasNewItemRow() && dataSetRow == m_newItem)
        return 0;
    const int place = m_order.placeOf(dataSetRow);
    return place < 0 ? -1 : place + firstDataRow();
}

// The dataset shows its new row at the end, as it shows any row started new; the grid's own goes
// into the new-item row.
void GridModel::startNewItem()
{
    const int row = m_dataSet.insert();
    const int place = m_order.placeOf(row);
    if (place < 0)
        return;
    beginRemoveRows({}, firstDataRow() + place, firstDataRow() + place);
    m_order.erase(place);
    m_unplaced = -1;
    endRemoveRows();
    m_newItem = row;
    newItemRowChanged();
}

void GridModel::insertAt(int at)
{
    const int row = m_dataSet.insert();
    moveStartedRow(row, std::clamp(at, firstDataRow(), rowCount() - 1));
}

void GridModel::moveStartedRow(int dataSetRow, int at)
{
    const int from = m_order.placeOf(dataSetRow);
    const int to = at - firstDataRow();
    if (from < 0 || from == to)
        return;
    beginMoveRows({}, firstDataRow() + from, firstDataRow() + from, {}, at);
    m_order.move(from, to);
    endMoveRows();
}

void GridModel::placeNewRowsInOrder(bool inOrder)
{
    m_order.keepNewRowsInOrder(inOrder);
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
        return computedValue(dataSetRow, column);
    return m_fields[column] < 0 ? QVariant() : m_dataSet.value(dataSetRow, m_fields[column]);
}

// Asked while the view paints, sorts or filters: a failure shows an empty cell, and is said later.
QVariant GridModel::computedValue(int dataSetRow, int column) const
{
    try {
        return m_columns[column].compute(dataSetRow);
    } catch (const Failure& failure) {
        keepFailure(failure.message());
        return {};
    }
}

// Said once the view is done asking, and once: every cell of the column would say it again.
void GridModel::keepFailure(const QString& message) const
{
    if (m_keptFailures.contains(message))
        return;
    m_keptFailures.insert(message);
    auto* self = const_cast<GridModel*>(this);
    QMetaObject::invokeMethod(
        self,
        [self, message] {
            self->m_lastFailure = message;
            Q_EMIT self->failed();
        },
        Qt::QueuedConnection);
}

QString GridModel::displayText(int dataSetRow, int column) const
{
    const QVariant cell = cellValue(dataSetRow, column);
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
    return parent.isValid() ? 0 : m_order.size() + firstDataRow();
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
        return m_pictures.cell(value(row, column));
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
    if (!index.isValid() || change(index.column()) != Change::ByTyping)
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
        m_dataSet.edit(row);
        m_dataSet.setValue(m_fields[index.column()], checkBox ? QVariant(value.toInt() == Qt::Checked) : value);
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
        return m_pictures.header();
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
    if (m_readOnly || field < 0 || m_columns[column].readOnly)
        return Change::None;
    switch (m_dataSet.fieldChange(field)) {
    case FieldChange::None: return Change::None;
    case FieldChange::ByTyping: return Change::ByTyping;
    // An ellipsis cell opens for its button also where typing is locked; its text stays read-only.
    case FieldChange::ByDialog: return kind(column).byButton ? Change::ByButton : Change::None;
    }
    return Change::None;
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

void GridModel::newItemRowChanged()
{
    Q_EMIT dataChanged(index(0, 0), index(0, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, 0, 0);
}

// A list read in blocks shows each block below the others, in the order read, until it is whole.
void GridModel::blockAboutToBeAppended(int first, int last)
{
    beginInsertRows({}, rowCount(), rowCount() + last - first);
}

void GridModel::blockAppended(int first, int last)
{
    for (int row = first; row <= last; ++row)
        m_order.insert(m_order.size(), row);
    endInsertRows();
}

// Whole, the list takes its filters and its sort, the current row and the selection kept.
void GridModel::dataSetWhole()
{
    if (!m_dataSet.isOpen())
        return;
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
    if (const int place = m_order.placeOf(first); place >= 0)
        beginRemoveRows({}, firstDataRow() + place, firstDataRow() + place);
}

void GridModel::dataSetRowsRemoved(int first)
{
    const bool shown = m_order.remove(first) >= 0;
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
        if (const int shown = gridRow(row); shown >= 0) {
            Q_EMIT dataChanged(index(shown, 0), index(shown, columnCount() - 1));
            Q_EMIT headerDataChanged(Qt::Vertical, shown, shown);
        }
    }
}

// Started new, the row shows at the end until it is placed; an edited row shows it is in editing.
void GridModel::rowStarted(int dataSetRow, bool isNew)
{
    if (!isNew) {
        if (const int shown = gridRow(dataSetRow); shown >= 0)
            Q_EMIT headerDataChanged(Qt::Vertical, shown, shown);
        return;
    }
    beginInsertRows({}, rowCount(), rowCount());
    m_order.insert(m_order.size(), dataSetRow);
    m_unplaced = dataSetRow;
    endInsertRows();
}

// A row written from the new-item row joins the list where the sort puts it, else right under
// the new-item row, where it was typed, or under the rows pasted with it before. The new-item
// row shows its prompt again before the row joins the others, so that no row changes under the
// insertion. Another new row takes its place in the sort.
void GridModel::rowPosted(int dataSetRow)
{
    if (dataSetRow == m_unplaced) {
        m_unplaced = -1;
        return placeBySort(dataSetRow);
    }
    if (dataSetRow != m_newItem)
        return;
    const int place = isSorted() ? sortedPlace(dataSetRow) : m_order.newRowPlace();
    m_newItem = -1;
    Q_EMIT dataChanged(index(0, 0), index(0, columnCount() - 1));
    beginInsertRows({}, firstDataRow() + place, firstDataRow() + place);
    m_order.insert(place, dataSetRow);
    endInsertRows();
    Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// A new row dropped is removed by the dataset next; the new-item row shows its prompt first.
void GridModel::rowDropped(int dataSetRow)
{
    if (dataSetRow == m_newItem) {
        m_newItem = -1;
        return newItemRowChanged();
    }
    if (dataSetRow == m_unplaced)
        m_unplaced = -1;
    if (const int shown = gridRow(dataSetRow); shown >= 0)
        Q_EMIT headerDataChanged(Qt::Vertical, shown, shown);
}

} // namespace orv::console
