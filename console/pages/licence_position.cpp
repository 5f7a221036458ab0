/*
 * Works out, for each tracked item, how the licences bought compare with the installations counted
 * in the inventory, and shows it as a sortable table with a bar and a summary sentence.
 * InventoryCounts adds up installations per item key, licencePosition() merges the purchase rows
 * of an item and looks its count up there, and LicencePositionModel holds the result. A change in
 * either list makes the model compute everything anew and reset, and the widget renews its summary
 * on that reset. Until the inventory is read whole, a missing result stands for "not known yet",
 * which is kept apart from zero throughout.
 */
#include "pages/licence_position.h"

#include "base/busy_cursor.h"
#include "grid/column_kinds.h"
#include "grid/csv_export.h"
#include "store/catalogue.h"
#include "store/dataset.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace orv::console::pages {
namespace {

// In the order of the column constants that data() switches on, since headerData() picks a caption
// by position. The bar must stay last: the widget finds it, and the export leaves it out, as the
// model's last column.
const char* const kCaptions[] = {"Installed",  "Bought",     "Short",          "Spare",
                                 "Bought for", "Price used", "Shortfall cost", "Installed against bought"};

constexpr int kNameWidth = 200;
constexpr int kBarWidth = 160;

Decimal zeroMoney()
{
    return *Decimal::from(0, kMoneyDecimals);
}

// An unknown amount gives an empty text, so a blank cell differs from one that shows a zero
// amount.
QString money(const std::optional<Decimal>& amount)
{
    return amount ? amountText(amount->toVariant(), true) : QString();
}

// Installed against bought: a frame as long as what was bought, filled as far as what is
// installed, in red beyond the frame; scaled to the longest bar of the table.
class PositionBar : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, QModelIndex());
        const QList<QVariant> bar = index.data(LicencePositionModel::kBarRole).toList();
        // The third value is the divisor of the scale below; when nothing is installed or bought
        // in the whole table it is 0 and no bar is drawn.
        if (bar.size() != 3 || bar[2].toLongLong() <= 0)
            return;
        const qlonglong installed = bar[0].toLongLong();
        const qlonglong bought = bar[1].toLongLong();
        const double longest = double(bar[2].toLongLong());
        const QRectF area = QRectF(option.rect).adjusted(3, 4, -3, -4);
        // With 154 pixels of width and a longest bar of 40, a count of 10 is 38.5 pixels long.
        const auto length = [&](qlonglong count) { return area.width() * double(count) / longest; };

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        // Green covers the installations that have a licence. With 30 installed, 20 bought and a
        // longest bar of 40, half the width is green and the next quarter red; the frame ends
        // where the red begins.
        const double coveredLength = length(std::min(installed, bought));
        painter->fillRect(QRectF(area.left(), area.top(), coveredLength, area.height()), QColor(0x4c, 0xa8, 0x4c));
        if (installed > bought)
            painter->fillRect(
                QRectF(area.left() + coveredLength, area.top(), length(installed) - coveredLength, area.height()),
                QColor(0xd0, 0x3a, 0x2f));
        // Drawn after the fills so that they do not cover it. The pen adds a pixel to the right
        // and below, hence the 1 taken off each side; with none bought there is no frame.
        if (bought > 0) {
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1));
            painter->drawRect(QRectF(area.left(), area.top(), length(bought) - 1, area.height() - 1));
        }
        painter->restore();
    }
};

} // namespace

// Folding the case makes differently written names one item. The separator keeps the parts apart:
// without it, "AB" and "C" would give the same key as "A" and "BC". The order of the values
// counts, so both lists must give their key fields in the same order.
QString itemKey(const QStringList& values)
{
    QStringList folded;
    for (const auto& value : values)
        folded << value.toCaseFolded();
    return folded.join(u'\x1f');
}

InventoryCounts::InventoryCounts(Dataset& inventory, QStringList keyFields)
    : m_inventory(inventory), m_keyFields(std::move(keyFields))
{
    // The totals are kept between calls and dropped on a reset; the next call of total() counts
    // again.
    connect(&inventory, &QAbstractItemModel::modelReset, this, [this] { m_totals.reset(); });
}

// Gives an invalid value while the inventory is not read whole, and 0 for an item it does not
// hold. licencePosition() relies on that difference: the first means no answer yet, the second
// means not installed.
QVariant InventoryCounts::total(const QStringList& key) const
{
    // A list still being read is counted once it is whole.
    if (!m_inventory.isOpen() || !m_inventory.isWhole())
        return {};
    if (!m_totals) {
        m_totals.emplace();
        // Rows whose keys differ only in case add up: totals of 3 for "Editor" and 2 for "EDITOR"
        // make 5.
        for (int row = 0; row < m_inventory.rowCount(); ++row) {
            QStringList values;
            for (const auto& field : m_keyFields)
                values << m_inventory.value(row, field).toString();
            (*m_totals)[itemKey(values)] += m_inventory.value(row, u"Total").toLongLong();
        }
    }
    return m_totals->value(itemKey(key), 0);
}

std::optional<Decimal> ItemPosition::shortfallCost() const
{
    // Tested before the price, so an item with enough licences costs zero even when no price is
    // recorded. A shortfall of 3 at 12.50 costs 37.50; a shortfall without a price has no known
    // cost.
    if (shortBy() == 0)
        return zeroMoney();
    if (!price)
        return std::nullopt;
    return Decimal::from(shortBy(), 0)->times(*price);
}

// Merges the purchase rows into one entry per item, in the order in which items first appear and
// with the spelling of their first row. Returns nothing as soon as a count is not available,
// rather than a list with some items uncounted.
std::optional<QList<ItemPosition>> licencePosition(const Dataset& tracked, const QStringList& keyFields,
                                                   const InventoryCounts& counts)
{
    QList<ItemPosition> items;
    // Positions in items rather than pointers, because appending may move the entries.
    QHash<QString, qsizetype> places;
    QHash<QString, QList<Decimal>> prices;
    for (int row = 0; row < tracked.rowCount(); ++row) {
        QStringList key;
        for (const auto& field : keyFields)
            key << tracked.value(row, field).toString();
        const QVariant installed = counts.total(key);
        if (installed.isNull())
            return std::nullopt;
        const QString folded = itemKey(key);
        auto place = places.constFind(folded);
        if (place == places.constEnd()) {
            place = places.insert(folded, items.size());
            ItemPosition added;
            added.item = key;
            // Set once, when the item first appears. The count is for the item as a whole, so
            // adding it for each purchase row would multiply it.
            added.installed = installed.toLongLong();
            added.boughtFor = zeroMoney();
            items.append(added);
        }
        ItemPosition& item = items[*place];

        // No number of licences recorded counts as none bought.
        const auto licences = Decimal::from(tracked.value(row, u"Nrlicenses"), 0).value_or(*Decimal::from(0, 0));
        const qlonglong count = tracked.value(row, u"Nrlicenses").toLongLong();
        item.bought += count;
        const auto price = Decimal::from(tracked.value(row, u"Priceperlicense"), kMoneyDecimals);
        // The item keeps its highest price and the number of different ones: 10.00, 12.50 and
        // 10.00 again give 12.50 and 2. A price counts here even when its row has no licences.
        if (price) {
            QList<Decimal>& seen = prices[folded];
            if (!seen.contains(*price))
                seen << *price;
            item.price = item.price ? std::max(*item.price, *price) : *price;
            item.prices = int(seen.size());
        }
        // One purchase that cannot be priced makes the whole sum unknown, and it stays so: 5
        // licences at 10.00 give 50.00, then 3 without a price empty it, and this test passes over
        // later rows. A row with no licences leaves the sum alone.
        if (item.boughtFor && count != 0) {
            const auto cost = price ? licences.times(*price) : std::nullopt;
            item.boughtFor = cost ? item.boughtFor->plus(*cost) : std::nullopt;
        }
    }
    return items;
}

QString positionSummary(const std::optional<QList<ItemPosition>>& position)
{
    if (!position)
        return QStringLiteral("The position is worked out once the list of what is installed has been read.");
    int itemsShort = 0;
    int withoutPrice = 0;
    qlonglong licencesShort = 0;
    // Becomes empty when the sum can no longer be held, and then stays empty; the text says so in
    // place of an amount.
    std::optional<Decimal> cost = zeroMoney();
    for (const ItemPosition& item : *position) {
        if (item.shortBy() == 0)
            continue;
        ++itemsShort;
        licencesShort += item.shortBy();
        const auto itemCost = item.shortfallCost();
        // Such an item still counts among the short items and licences; it is missing from the
        // cost alone, which the end of the sentence tells.
        if (!itemCost)
            ++withoutPrice;
        else if (cost)
            cost = cost->plus(*itemCost);
    }
    if (itemsShort == 0)
        return QStringLiteral("Every tracked item has the licences it needs.");
    QString text = QStringLiteral("%1 of %2 items short by %3 licences; the shortfall would cost %4")
                       .arg(itemsShort)
                       .arg(position->size())
                       .arg(licencesShort)
                       .arg(cost ? money(cost) : QStringLiteral("more than can be counted"));
    text += QStringLiteral(", each at the highest price recorded for it");
    if (withoutPrice > 0)
        text += QStringLiteral(" (%1 short without a price, left out of the cost)").arg(withoutPrice);
    return text + u'.';
}

// The two key lists must name matching fields in the same order, with one caption for each. Both
// datasets are kept by reference and must outlive the model. The counts are built before the
// connections below, so on a reset of the inventory their old totals are dropped before
// recompute() asks for new ones.
LicencePositionModel::LicencePositionModel(Dataset& tracked, Dataset& inventory, QStringList trackedKey,
                                           QStringList inventoryKey, QStringList itemCaptions, QObject* parent)
    : QAbstractTableModel(parent), m_tracked(tracked), m_trackedKey(std::move(trackedKey)),
      m_itemCaptions(std::move(itemCaptions)), m_counts(new InventoryCounts(inventory, std::move(inventoryKey)))
{
    // Hands the counts to the model, which deletes them with itself.
    m_counts->setParent(this);
    for (Dataset* list : {&tracked, &inventory}) {
        // A list counts as read only once it says so, after its rows are in.
        connect(list, &Dataset::opened, this, &LicencePositionModel::recompute);
        connect(list, &QAbstractItemModel::modelReset, this, &LicencePositionModel::recompute);
        connect(list, &QAbstractItemModel::rowsInserted, this, &LicencePositionModel::recompute);
        connect(list, &QAbstractItemModel::rowsRemoved, this, &LicencePositionModel::recompute);
        connect(list, &QAbstractItemModel::dataChanged, this, &LicencePositionModel::recompute);
    }
    // The lists may have been read before this model existed, in which case no signal would come.
    recompute();
}

// Replaces the whole result, since one changed row can alter an item's sums and the scale of all
// bars. The assignment stands between begin and end of the reset, so that views drop their indexes
// into the old list.
void LicencePositionModel::recompute()
{
    beginResetModel();
    m_position = m_tracked.isOpen() ? licencePosition(m_tracked, m_trackedKey, *m_counts) : std::nullopt;
    endResetModel();
}

int LicencePositionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_position ? 0 : int(m_position->size());
}

// Does not depend on the position, so the widget can arrange its columns before the lists are
// read.
int LicencePositionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_itemCaptions.size()) + int(std::size(kCaptions));
}

QVariant LicencePositionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_position)
        return {};
    const ItemPosition& item = (*m_position)[index.row()];
    const int items = int(m_itemCaptions.size());
    if (index.column() < items) {
        if (role == Qt::DisplayRole || role == kSortRole)
            return item.item.value(index.column());
        return {};
    }
    // Counted from the first figure on: with two item captions, table column 3 becomes 1,
    // "Bought".
    const int column = index.column() - items;
    if (role == Qt::TextAlignmentRole)
        return column == Bar ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (column == Bar) {
        if (role == kBarRole) {
            // The longest count over all items, not just this one, so that the bars of different
            // rows can be compared.
            qlonglong longest = 0;
            for (const ItemPosition& other : *m_position)
                longest = std::max({longest, other.installed, other.bought});
            return QVariantList{item.installed, item.bought, longest};
        }
        if (role == Qt::ToolTipRole)
            return QStringLiteral("%1 installed, %2 bought").arg(item.installed).arg(item.bought);
        // Sorts by licences left over: 5 bought and 8 installed give -3, so ascending order puts
        // the largest shortfall first.
        return role == kSortRole ? QVariant(item.bought - item.installed) : QVariant();
    }
    if (role == Qt::ToolTipRole && column == PriceUsed && item.prices > 1)
        return QStringLiteral("The highest of %1 prices recorded for this item").arg(item.prices);
    if (role != Qt::DisplayRole && role != kSortRole)
        return {};
    // Amounts are sorted as numbers, because as text 100 would come before 20. An unknown amount
    // sorts as -1, below a zero amount, while its cell stays blank.
    const auto amount = [role](const std::optional<Decimal>& value) {
        if (role == Qt::DisplayRole)
            return QVariant(money(value));
        return value ? QVariant(value->toVariant().toString().toDouble()) : QVariant(-1.0);
    };
    switch (column) {
    case Installed: return item.installed;
    case Bought: return item.bought;
    case Short: return item.shortBy();
    case Spare: return item.spare();
    case BoughtFor: return amount(item.boughtFor);
    case PriceUsed: return amount(item.price);
    case ShortfallCost: return amount(item.shortfallCost());
    default: return {};
    }
}

QVariant LicencePositionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int items = int(m_itemCaptions.size());
    return section < items ? m_itemCaptions.value(section) : QString::fromLatin1(kCaptions[section - items]);
}

// Takes over the model, which is deleted with this widget.
LicencePosition::LicencePosition(LicencePositionModel* model, ShowMessage showMessage, QWidget* parent)
    : QWidget(parent), summary(new QLabel), view(new QTableView), m_model(model), m_showMessage(std::move(showMessage))
{
    setObjectName(QStringLiteral("licenceposition"));
    model->setParent(this);
    auto* sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(model);
    sorted->setSortRole(LicencePositionModel::kSortRole);
    sorted->setSortCaseSensitivity(Qt::CaseInsensitive);

    summary->setObjectName(QStringLiteral("positionsummary"));
    summary->setWordWrap(true);
    summary->setContentsMargins(2, 4, 2, 4);
    view->setObjectName(QStringLiteral("positionview"));
    view->setModel(sorted);
    view->setSortingEnabled(true);
    // Needed after sorting is enabled, which sorts at once by the header's current column; -1
    // brings back the source order.
    view->sortByColumn(-1, Qt::AscendingOrder); // as tracked until a header is clicked
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->setWordWrap(false);
    // The bar goes first after the item, where a narrow sheet still shows it.
    const int bar = model->columnCount() - 1;
    // moveSection() takes places on the screen. With two item captions the bar is column 9 and
    // moves to place 2. Its column number in the model stays 9, so the calls below and the export
    // still find it as the last one.
    view->horizontalHeader()->moveSection(bar, bar - LicencePositionModel::Bar);
    // Every column as wide as its cells in whatever font the platform gives, a long name cut at
    // kNameWidth; the bar at a width of its own.
    QHeaderView* header = view->horizontalHeader();
    header->setMaximumSectionSize(kNameWidth);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would otherwise overwrite this mode.
    header->setSectionResizeMode(bar, QHeaderView::Fixed);
    header->resizeSection(bar, kBarWidth);
    // The view does not take ownership of a column's delegate; the parent given here is what
    // deletes it.
    view->setItemDelegateForColumn(model->columnCount() - 1, new PositionBar(view));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &LicencePosition::showContextMenu);
    connect(model, &QAbstractItemModel::modelReset, this,
            [this] { summary->setText(positionSummary(m_model->position())); });
    // The model computed its first result before this connection existed, so the first text is set
    // by hand.
    summary->setText(positionSummary(model->position()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(summary);
    layout->addWidget(view, 1);
}

void LicencePosition::showContextMenu(const QPoint& position)
{
    if (const QString path = chooseCsvExportFile(view, position); !path.isEmpty())
        exportCsv(path);
}

// The picture's column is left out: its figures are the ones beside it.
bool LicencePosition::exportCsv(const QString& path)
{
    BusyCursor busy;
    // This is the sorting model, so the file has its rows in the order on the screen. The columns
    // follow their numbers instead, which puts the bar last although it is shown further left.
    const QAbstractItemModel* shown = view->model();
    const int columns = shown->columnCount() - 1;
    QList<QStringList> lines;
    QStringList captions;
    for (int column = 0; column < columns; ++column)
        captions << shown->headerData(column, Qt::Horizontal).toString();
    lines << captions;
    for (int row = 0; row < shown->rowCount(); ++row) {
        QStringList fields;
        // Takes the displayed text, so an unknown amount becomes an empty field.
        for (int column = 0; column < columns; ++column)
            fields << shown->index(row, column).data().toString();
        lines << fields;
    }
    QString error;
    if (writeCsvFile(path, lines, error))
        return true;
    // The pointer is given back before the message, which would otherwise wait for its answer
    // under the busy pointer.
    busy.restore();
    m_showMessage(this, QStringLiteral("Cannot write %1: %2").arg(path, error));
    return false;
}

} // namespace orv::console::pages
