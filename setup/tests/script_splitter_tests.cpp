/*
 * Checks where a SQL script is cut at the word GO. Each row holds a script and the statements
 * expected from it: the separator disappears, the white space around it stays with its statement,
 * and pieces of white space alone are dropped.
 */
#include "core/script_splitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::setup {
namespace {

struct Split {
    const char* script;
    std::vector<std::string> statements;
};

class SplitAtGo : public testing::TestWithParam<Split> {};

TEST_P(SplitAtGo, CutsAtTheWordGoOutsideQuotesAndComments)
{
    const auto views = splitAtGo(GetParam().script);
    // Copied into strings so that the whole list is compared by content.
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), GetParam().statements);
}

// GO counts in any case and anywhere on a line, but only as a whole word: a letter, digit, _, @ or
// # beside it makes it part of a name, a semicolon does not. Comments nest, so the first closing
// mark ends only the inner one.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitAtGo,
    testing::Values(
        Split{"", {}}, Split{"SELECT 1", {"SELECT 1"}}, Split{"A\ngo\nB\nGO\nC\nGo\n", {"A\n", "\nB\n", "\nC\n"}},
        Split{"SELECT 1 GO SELECT 2", {"SELECT 1 ", " SELECT 2"}},
        Split{"A GO\tGO \r\n GO", {"A "}}, // white-space statements dropped
        Split{"SELECT 'a GO b' GO SELECT \"GO\" GO SELECT [x GO]",
              {"SELECT 'a GO b' ", " SELECT \"GO\" ", " SELECT [x GO]"}},
        Split{"SELECT 'it''s GO' GO B", {"SELECT 'it''s GO' ", " B"}}, // doubled quote stays inside
        Split{"SELECT [a]]GO] GO B", {"SELECT [a]]GO] ", " B"}},
        Split{"GOTO x GO5 XGO _GO GO_ @GO #GO", {"GOTO x GO5 XGO _GO GO_ @GO #GO"}}, Split{"A;GO;B", {"A;", ";B"}},
        Split{"A -- not GO here\nGO\nB /* nor GO\nhere */ GO C",
              {"A -- not GO here\n", "\nB /* nor GO\nhere */ ", " C"}},
        Split{"A /* outer /* inner */ GO */ GO B", {"A /* outer /* inner */ GO */ ", " B"}},
        Split{"A /*/ GO */ GO B", {"A /*/ GO */ ", " B"}}, // "/*/" opens once, never closes
        Split{"A /* x */*/ GO B", {"A /* x */*/ ", " B"}}, // a stray */ outside is text
        Split{"A /* /* */ GO", {"A /* /* */ GO"}},         // still open at the end
        Split{"SELECT 'unterminated GO", {"SELECT 'unterminated GO"}}, Split{"GO", {}}, Split{"A\nGO", {"A\n"}}));

} // namespace
} // namespace orv::setup
