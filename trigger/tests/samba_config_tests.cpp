/*
 * Checks which workgroup name sambaWorkgroup finds in the text of a Samba configuration, comparing
 * short samples with the expected name, or with std::nullopt where none should be found.
 */
#include "core/samba_config.h"

#include <gtest/gtest.h>

namespace orv::trigger {
namespace {

struct Configuration {
    const char* text;
    std::optional<std::string> workgroup;
};

class SambaWorkgroup : public testing::TestWithParam<Configuration> {};

TEST_P(SambaWorkgroup, ComesFromTheGlobalSection)
{
    EXPECT_EQ(sambaWorkgroup(GetParam().text), GetParam().workgroup);
}

// Key names match regardless of case and inner spaces, so Work Group counts. Lines before the
// first section header count as global, the last setting wins, and a trailing backslash joins two
// lines, so AC and ME give ACME. An empty value gives std::nullopt rather than an empty name, as
// does a header without its closing bracket.
INSTANTIATE_TEST_SUITE_P(
    Table, SambaWorkgroup,
    testing::Values(Configuration{"", std::nullopt}, Configuration{"[global]\n   workgroup = ACME\n", "ACME"},
                    Configuration{"[Global]\r\nWork Group=ACME CORP\r\n", "ACME CORP"},
                    Configuration{"workgroup = EARLY\n[homes]\nworkgroup = SHARE\n", "EARLY"},
                    Configuration{"[homes]\nworkgroup = SHARE\n", std::nullopt},
                    Configuration{"[global]\n# workgroup = OLD\n; workgroup = OLDER\n", std::nullopt},
                    Configuration{"[global]\nworkgroup = FIRST\nworkgroup = LAST\n", "LAST"},
                    Configuration{"[global]\nworkgroup =\n", std::nullopt},
                    Configuration{"[global]\nworkgroup = AC\\\nME\n", "ACME"},
                    Configuration{"[global\nworkgroup = BROKEN\n", std::nullopt},
                    Configuration{"[global]\nworkgroups = NOT\nworkgroup\n", std::nullopt},
                    Configuration{"[printers]\n[global]\nworkgroup = BACK\n", "BACK"}));

} // namespace
} // namespace orv::trigger
