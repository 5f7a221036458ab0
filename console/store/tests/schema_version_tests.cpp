/*
 * Checks, on the embedded engine and over ODBC, which inventories refuseNewerSchema lets through.
 * Each case builds a fresh inventory, alters its version view with the given statements, opens a
 * connection and compares the message.
 */
#include "failure_of.h"
#include "inventory.h"
#include "qt_printing.h"

#include "store/connection.h"
#include "store/schema_version.h"

#include <gtest/gtest.h>

namespace orv::console {
namespace {

using testing::Engine;
using testing::failureOf;
using testing::Inventory;

class SchemaVersion : public ::testing::TestWithParam<Engine> {};

TEST_P(SchemaVersion, OnlyAnInventoryNewerThanTheConsoleKnowsIsRefused)
{
    const struct {
        const char* statements;
        // The exact message, or empty where the inventory must be accepted, since failureOf
        // returns an empty text when nothing is thrown.
        QString failure;
    } cases[] = {
        {"", {}},
        // Made before versions were recorded.
        {"DROP VIEW tsysSchemaVersion;", {}},
        {"DROP VIEW tsysSchemaVersion; CREATE VIEW tsysSchemaVersion AS SELECT 2 AS SchemaVersion;",
         QStringLiteral("The database holds an inventory of schema version 2, newer than version 1, the newest this "
                        "console knows: install a newer Orvalis.")},
    };
    for (const auto& [statements, failure] : cases) {
        SCOPED_TRACE(statements);
        Inventory inventory(statements);
        Connection connection(inventory.folder());
        // The test's parameter picks the engine here; the rest is the same for both.
        connection.setConnectionString(inventory.connectionString(GetParam()));
        connection.open();
        EXPECT_EQ(failureOf([&] { refuseNewerSchema(connection); }), failure);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaVersion, ::testing::Values(Engine::Embedded, Engine::Odbc),
                         [](const ::testing::TestParamInfo<Engine>& engine) {
                             // Becomes part of the test's name, where GoogleTest takes only
                             // letters, digits and underscores.
                             return engine.param == Engine::Embedded ? "Embedded" : "Odbc";
                         });

} // namespace
} // namespace orv::console
