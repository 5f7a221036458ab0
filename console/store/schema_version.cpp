/*
 * Stops the console from going on with a database whose inventory records a schema version above
 * its own, by throwing Failure; an equal, lower or unrecorded version passes.
 */
#include "store/schema_version.h"

#include "schema/version.h"
#include "store/connection.h"
#include "store/failure.h"

#include <optional>

namespace orv::console {
namespace {

// The version the inventory records, if it records one.
std::optional<int> recordedVersion(Connection& connection)
{
    QStringList columns;
    FlatRows rows;
    try {
        rows = connection.readAll(QStringLiteral("SELECT SchemaVersion FROM tsysSchemaVersion"), columns);
    } catch (const Failure&) {
        return std::nullopt; // no such view: an inventory from before versions were recorded
    }
    std::optional<int> version;
    // Keeps the highest version whatever the order of the rows: 3, 5, 4 gives 5. A value that
    // toInt cannot convert is skipped, so without a usable row the result stays empty.
    for (int row = 0; row < rows.rowCount(); ++row) {
        bool number = false;
        const int value = rows.value(row, 0).toInt(&number);
        if (number && (!version || value > *version))
            version = value;
    }
    return version;
}

} // namespace

void refuseNewerSchema(Connection& connection)
{
    const std::optional<int> version = recordedVersion(connection);
    // Tested for a value first, since an empty optional must not be dereferenced.
    if (version && *version > schema::kSchemaVersion)
        throw Failure(QStringLiteral("The database holds an inventory of schema version %1, newer than version %2, "
                                     "the newest this console knows: install a newer Orvalis.")
                          .arg(*version)
                          .arg(schema::kSchemaVersion));
}

} // namespace orv::console
