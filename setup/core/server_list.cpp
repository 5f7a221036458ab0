/*
 * Collects server names from local instances and the network into one list without duplicates.
 * Both public adders go through add, which scans the names kept so far, and text joins them for
 * the caller.
 */
#include "core/server_list.h"

#include <algorithm>

namespace orv::setup {
namespace {

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string asciiUpper(std::string_view text)
{
    std::string upper(text);
    std::ranges::transform(upper, upper.begin(), [](char c) { return asciiUpper(c); });
    return upper;
}

bool sameName(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

} // namespace

void ServerList::addLocalInstance(std::string_view computerName, std::string_view instanceName)
{
    const std::string instance = asciiUpper(instanceName);
    const std::string computer = asciiUpper(computerName);
    // The instance is already in upper case, so any spelling of the default name matches. SRV1
    // with sqlexpress gives SRV1\SQLEXPRESS.
    add(instance == "MSSQLSERVER" ? computer : computer + "\\" + instance);
}

void ServerList::addNetworkServer(std::string_view name)
{
    add(std::string(name));
}

void ServerList::add(std::string name)
{
    // The first spelling found is kept; a later one differing only in case is dropped.
    if (std::ranges::none_of(m_names, [&](const std::string& known) { return sameName(known, name); }))
        m_names.push_back(std::move(name));
}

std::string ServerList::text() const
{
    std::string text;
    for (const auto& name : m_names)
        text += name + "\r\n";
    return text;
}

} // namespace orv::setup
