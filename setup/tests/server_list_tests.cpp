/*
 * Checks the text of a server list, one name per line: local instances in upper case behind the
 * computer name, followed by network names not yet listed.
 */
#include "core/server_list.h"

#include <gtest/gtest.h>

namespace orv::setup {
namespace {

struct Discovery {
    const char* situation;
    std::vector<const char*> instances;
    std::vector<const char*> network;
    const char* text;
};

class ServerListText : public testing::TestWithParam<Discovery> {};

TEST_P(ServerListText, ListsLocalInstancesThenNewNetworkNames)
{
    ServerList list;
    // Local instances go in first, because a network name is compared with what is already there:
    // Pc042 is dropped after PC042.
    for (const char* instance : GetParam().instances)
        list.addLocalInstance("pc042", instance);
    for (const char* name : GetParam().network)
        list.addNetworkServer(name);
    EXPECT_EQ(list.text(), GetParam().text) << GetParam().situation;
}

// Names are compared without regard to case, and the first spelling stays. The default instance
// MSSQLSERVER shows as the bare computer name, while PC042\SQLEXPRESS does not cover an announced
// Pc042.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerListText,
    testing::Values(
        Discovery{"default instance only", {"MSSQLSERVER"}, {}, "PC042\r\n"},
        Discovery{"named then default", {"SqlExpress", "mssqlserver"}, {}, "PC042\\SQLEXPRESS\r\nPC042\r\n"},
        Discovery{"this computer announced in other case", {"MSSQLSERVER"}, {"Pc042", "DBSRV"}, "PC042\r\nDBSRV\r\n"},
        Discovery{"named instance, bare name announced", {"SQLEXPRESS"}, {"Pc042"}, "PC042\\SQLEXPRESS\r\nPc042\r\n"},
        Discovery{"network names keep their case", {}, {"dbSrv", "DBSRV", "Other"}, "dbSrv\r\nOther\r\n"},
        Discovery{"upper-casing touches only a to z", {"\xe9t\xe9"}, {}, "PC042\\\xe9T\xe9\r\n"},
        Discovery{"nothing at all", {}, {}, ""}));

} // namespace
} // namespace orv::setup
