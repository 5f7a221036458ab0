#include "core/script_splitter.h"

#include "database/tsql_scan.h"

#include <algorithm>

namespace orv::setup {
namespace {

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

void keepStatement(std::vector<std::string_view>& statements, std::string_view statement)
{
    if (!std::ranges::all_of(statement, isBlank))
        statements.push_back(statement);
}

} // namespace

std::vector<std::string_view> splitAtGo(std::string_view script)
{
    std::vector<std::string_view> statements;
    TsqlScan scan;
    std::size_t start = 0;
    for (std::size_t go = scan.toNextGo(script, 0); go < script.size(); go = scan.toNextGo(script, start)) {
        keepStatement(statements, script.substr(start, go - start));
        start = go + 2;
    }
    keepStatement(statements, script.substr(start));
    return statements;
}

} // namespace orv::setup
