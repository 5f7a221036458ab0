#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::setup {

// The SQL Server names offered to the installer, in the order found, each once: two names are
// the same when they are equal without regard to the case of the letters A to Z.
class ServerList {
public:
    // Adds the name of a locally installed instance: the computer name for the default
    // instance MSSQLSERVER, else computer\instance; all in upper case.
    void addLocalInstance(std::string_view computerName, std::string_view instanceName);
    // Adds a name as the network announces it, case unchanged.
    void addNetworkServer(std::string_view name);

    // Every name followed by CR LF; empty when there are none.
    std::string text() const;

private:
    void add(std::string name);

    std::vector<std::string> m_names;
};

} // namespace orv::setup
