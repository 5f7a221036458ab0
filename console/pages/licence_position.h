#pragma once

#include "base/messages.h"
#include "store/decimal.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QTableView;

namespace orv::console {

class Dataset;

namespace pages {

// Folded so that names differing only in case meet, as they do in the database's grouping. A
// missing version and an empty one are the same.
QString itemKey(const QStringList& values);

// The inventory list's Total per item, built when first asked for after each read of the list.
class InventoryCounts : public QObject {
public:
    InventoryCounts(Dataset& inventory, QStringList keyFields);

    // Null while the list is not read: unknown, not none.
    QVariant total(const QStringList& key) const;

private:
    Dataset& m_inventory;
    QStringList m_keyFields;
    mutable std::optional<QHash<QString, qlonglong>> m_totals;
};

// Where one tracked item stands: every tracked row of the item counts, so that licences bought
// in several purchases add up.
struct ItemPosition {
    QStringList item; // as its first tracked row names it
    qlonglong installed = 0;
    qlonglong bought = 0;
    // Nothing where a row with licences has no price: what was paid is not known.
    std::optional<Decimal> boughtFor;
    // The highest price of the item's rows, so that a shortfall is never costed below what was
    // paid for a licence of it; nothing where no row has a price.
    std::optional<Decimal> price;
    int prices = 0; // distinct prices among the rows

    qlonglong shortBy() const { return std::max<qlonglong>(installed - bought, 0); }
    qlonglong spare() const { return std::max<qlonglong>(bought - installed, 0); }
    std::optional<Decimal> shortfallCost() const;
};

// The position of every item tracked in the list, in the order the items first appear; nothing
// while the inventory is not read.
std::optional<QList<ItemPosition>> licencePosition(const Dataset& tracked, const QStringList& keyFields,
                                                   const InventoryCounts& counts);

// The sheet's line over all items: how many are short, by how many licences, and what buying
// them would cost.
QString positionSummary(const std::optional<QList<ItemPosition>>& position);

// The position as a read-only table, worked out again whenever either list is read or the
// tracked list changes.
class LicencePositionModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Installed, Bought, Short, Spare, BoughtFor, PriceUsed, ShortfallCost, Bar };
    static constexpr int kSortRole = Qt::UserRole;
    static constexpr int kBarRole = Qt::UserRole + 1; // installed and bought, for the picture

    LicencePositionModel(Dataset& tracked, Dataset& inventory, QStringList trackedKey, QStringList inventoryKey,
                         QStringList itemCaptions, QObject* parent = nullptr);

    const std::optional<QList<ItemPosition>>& position() const { return m_position; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void recompute();

    Dataset& m_tracked;
    QStringList m_trackedKey;
    QStringList m_itemCaptions;
    InventoryCounts* m_counts;
    std::optional<QList<ItemPosition>> m_position;
};

// The summary line over the position's table, which sorts, draws installed against bought in a
// bar per item, and exports to CSV from its context menu.
class LicencePosition : public QWidget {
    Q_OBJECT

public:
    LicencePosition(LicencePositionModel* model, ShowMessage showMessage, QWidget* parent = nullptr);

    QLabel* summary;
    QTableView* view;

    // What the table shows, in its order; false, with the reason said, where it cannot be written.
    bool exportCsv(const QString& path);

private:
    void showContextMenu(const QPoint& position);

    LicencePositionModel* m_model;
    ShowMessage m_showMessage;
};

} // namespace pages
} // namespace orv::console
