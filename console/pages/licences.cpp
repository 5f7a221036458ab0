/*
 * Builds the declarations of three sheets that pick items from an inventory list into a tracked
 * table. The two licence sheets pass through withCompliance, which appends computed columns to the
 * tracked grid and supplies the position table under it; the allowed software sheet uses neither.
 * The field pairs in copies do double duty: they say what "add >>" writes, and they are the key by
 * which a tracked row finds its inventory count. The computed columns and the position hold
 * references to the data module's datasets, which must therefore outlive the sheets.
 */
#include "pages/licences.h"

#include "pages/declare.h"
#include "pages/licence_position.h"
#include "store/ddmain.h"
#include "store/decimal.h"

#include <memory>
#include <optional>

namespace orv::console::pages {
namespace {

using Kind = ColumnEditor::Kind;
using Copies = QList<std::pair<QString, QString>>;

const ColumnEditor kWholeNumber{.kind = Kind::WholeNumber};
const ColumnEditor kCurrency{.kind = Kind::Currency};

GridColumn readOnly(GridColumn column)
{
    column.readOnly = true;
    return column;
}

// The field stays empty because no dataset column lies behind the value. Pass from when compute
// reads a list other than the grid's own, as the installed count does; it stays null where the row
// itself is enough.
GridColumn computed(const char* caption, ColumnEditor editor, std::function<QVariant(int row)> compute,
                    Dataset* from = nullptr)
{
    return {.field = {},
            .caption = QString::fromLatin1(caption),
            .editor = std::move(editor),
            .readOnly = true,
            .compute = std::move(compute),
            .computedFrom = from};
}

// What was found in the network: sorted and filtered, never changed.
GridDeclaration inventoryList(const QList<GridColumn>& columns)
{
    GridDeclaration grid;
    for (const auto& column : columns)
        grid.columns << readOnly(column);
    grid.hiddenButtons = {NavigatorButton::Insert, NavigatorButton::Delete};
    // "add >>" takes every selected row, so several items can be added in one go.
    grid.multiSelect = true;
    grid.columnsMovable = false;
    return grid;
}

// Items come only from "add >>", so there is no new-item row and no Insert, whose row could
// not be named; several rows can go at once.
GridDeclaration trackedList(QList<GridColumn> columns)
{
    GridDeclaration grid;
    grid.columns = std::move(columns);
    grid.hiddenButtons = {NavigatorButton::Insert};
    grid.multiSelect = true;
    return grid;
}

// "Installed", "Covered" and "Total cost" of each tracked row, its item found in the inventory
// by the fields "add >>" copies.
QList<GridColumn> compliance(Dataset& tracked, Dataset& inventory, const Copies& copies)
{
    // Both keys are filled in the order of copies, so that a tracked row's values line up with the
    // inventory fields they are matched against.
    QStringList inventoryKey;
    QStringList trackedKey;
    for (const auto& [from, to] : copies) {
        inventoryKey << from;
        trackedKey << to;
    }
    // Shared, because the column functions outlive this call and are copied: Installed and Covered
    // then use one set of totals, kept for as long as either column exists.
    const auto counts = std::make_shared<InventoryCounts>(inventory, inventoryKey);
    const auto installed = [&tracked, counts, trackedKey](int row) {
        QStringList key;
        for (const auto& field : trackedKey)
            key << tracked.value(row, field).toString();
        return counts->total(key);
    };
    // Judges each row by its own licences. With 8 installed and two rows of 5, both rows say "No",
    // although the position under the list adds them up to 10 and finds none short.
    const auto covered = [&tracked, installed](int row) {
        const QVariant count = installed(row);
        // While the inventory is not read the count is null, and the cell stays blank rather than
        // claiming "Yes" or "No".
        if (count.isNull())
            return QVariant();
        // No number of licences recorded counts as none bought.
        const bool enough = tracked.value(row, u"Nrlicenses").toDouble() >= count.toDouble();
        return QVariant(enough ? QStringLiteral("Yes") : QStringLiteral("No"));
    };
    // Without a price or a number the cost is unknown rather than nothing; it is exact, so that
    // it agrees with the price shown to its last digit.
    const auto totalCost = [&tracked](int row) {
        // 12 licences at 49.95 cost 599.40; if either value is missing, the cell stays blank.
        const auto licences = Decimal::from(tracked.value(row, u"Nrlicenses"), 0);
        const auto price = Decimal::from(tracked.value(row, u"Priceperlicense"), kMoneyDecimals);
        const auto cost = licences && price ? licences->times(*price) : std::nullopt;
        return cost ? cost->toVariant() : QVariant();
    };
    return {computed("Installed", kWholeNumber, installed, &inventory), computed("Covered", {}, covered, &inventory),
            computed("Total cost", kCurrency, totalCost)};
}

PickAndAddDeclaration withCompliance(PickList inventory, PickList tracked, const Copies& copies)
{
    // Taken from the data sources before the lists are moved into the result, and as references to
    // the datasets themselves, so they remain good after the move.
    Dataset& trackedRows = tracked.dataSource->dataSet();
    Dataset& inventoryRows = inventory.dataSource->dataSet();
    tracked.grid.columns << compliance(trackedRows, inventoryRows, copies);
    QStringList inventoryKey;
    QStringList trackedKey;
    QStringList itemCaptions;
    for (const auto& [from, to] : copies) {
        inventoryKey << from;
        trackedKey << to;
        // The position heads its item columns as the tracked grid does. Each copied field needs a
        // column in that grid, or there would be fewer captions than key fields; the computed
        // columns have no field and so never match.
        for (const auto& column : std::as_const(tracked.grid.columns)) {
            if (column.field == to)
                itemCaptions << column.caption;
        }
    }
    // Called only when the sheet is made, long after this function has returned, so the key fields
    // and captions are captured by value.
    auto position = [&trackedRows, &inventoryRows, inventoryKey, trackedKey, itemCaptions](ShowMessage showMessage) {
        return new LicencePosition(
            new LicencePositionModel(trackedRows, inventoryRows, trackedKey, inventoryKey, itemCaptions),
            std::move(showMessage));
    };
    return {std::move(inventory), std::move(tracked), copies, position};
}

} // namespace

PickAndAddDeclaration softwareLicenses(Tdmmain& dmmain)
{
    // Name and version together make the key, so two versions of one program are tracked and
    // counted as separate items.
    const Copies copies{{QStringLiteral("softwareName"), QStringLiteral("softwareName")},
                        {QStringLiteral("softwareVersion"), QStringLiteral("softwareVersion")}};
    PickList inventory{dmmain.DSsoftwareselection,
                       "softwareview",
                       "Software found in your network:",
                       inventoryList({column("softwareName", "Software"), column("softwareVersion", "Version"),
                                      column("Total", "", kWholeNumber)}),
                       {dmmain.rstGUI30software}};
    // Name and version are read-only since they tie the row to its inventory count; the number
    // purchased and the price are left for the user to fill in.
    PickList tracked{
        dmmain.dssoftwarelicenses, "dssoftwarelicenses", "Software for which you want to keep track of the licenses:",
        trackedList({readOnly(column("softwareName", "Software")), readOnly(column("softwareVersion", "Version")),
                     column("Nrlicenses", "# Purchased"), column("Priceperlicense", "# Price", kCurrency)})};
    return withCompliance(std::move(inventory), std::move(tracked), copies);
}

PickAndAddDeclaration operatingSystemLicenses(Tdmmain& dmmain)
{
    // The two lists name the field differently: the inventory is searched by "Operating System",
    // with the value the tracked row holds in "OS".
    const Copies copies{{QStringLiteral("Operating System"), QStringLiteral("OS")}};
    PickList inventory{dmmain.DSOSselection,
                       "OSgridview",
                       "Operating systems found in your network:",
                       inventoryList({column("Operating System"), column("Total", "", kWholeNumber)}),
                       {dmmain.rstgui30OS}};
    PickList tracked{dmmain.dsoslicenses, "dsoslicenses",
                     "Operating systems for which you want to keep track of the licenses:",
                     trackedList({readOnly(column("OS", "Operating System")), column("Nrlicenses", "# Purchased"),
                                  column("Priceperlicense", "# Price", kCurrency)})};
    return withCompliance(std::move(inventory), std::move(tracked), copies);
}

// Only the name is copied, so approval does not distinguish versions. Without withCompliance there
// are no computed columns, and nothing is placed under the approved list.
PickAndAddDeclaration allowedSoftware(Tdmmain& dmmain)
{
    // The list is a copy of the view's rows: Refresh reads the view again before copying it.
    return {
        {dmmain.DSnotApproved,
         "safelistview",
         "Software found in your network:",
         inventoryList({column("softwareName", "Software"), column("Total", "", kWholeNumber)}),
         {dmmain.rstnotapproved, dmmain.clientnotapproved}},
        {dmmain.dssafesoftware, "dssafesoftware", "Approved software:", trackedList({readOnly(column("Software"))})},
        {{QStringLiteral("softwareName"), QStringLiteral("Software")}}};
}

} // namespace orv::console::pages
