// How a grid's columns share its width, as numbers: no widget measures or sizes anything here.

#include "grid/column_widths.h"

#include <gtest/gtest.h>

namespace orv::console {
namespace {

using enum ColumnKind::Width;

// A shared column's fitted width is 0, whatever it declares, because its width comes only from the
// sharing.
TEST(ColumnWidths, FittedColumnsTakeTheirDeclaredOrCaptionsWidth)
{
    EXPECT_EQ(fittedWidth({.rule = Declared, .declared = 22, .caption = 80}), 22);
    EXPECT_EQ(fittedWidth({.rule = Caption, .declared = 0, .caption = 95}), 95);
    // A caption of 40 is raised to 70, the least a column fitted to its caption gets.
    EXPECT_EQ(fittedWidth({.rule = Caption, .declared = 0, .caption = 40}), 70);
    EXPECT_EQ(fittedWidth({.rule = Shared, .declared = 100, .caption = 40}), 0);
}

TEST(ColumnWidths, TextColumnsShareWhatTheOthersLeave)
{
    // The fourth number, where given, is the width a column takes before the rest is shared. In
    // the second case 422 less 22 leaves 400, split 1 to 3 into 100 and 300. In the third the same
    // split would give the first column 100, under its caption's 150, so it takes 150 and the
    // other gets 250.
    const struct {
        const char* what;
        QList<ColumnSpace> columns;
        int viewport;
        QList<int> widths;
    } cases[] = {
        {"equal shares where none is declared",
         {{Shared, 0, 40}, {Caption, 0, 60, 90}, {Shared, 0, 40}},
         490,
         {200, 90, 200}},
        {"in the proportions declared",
         {{Shared, 100, 40}, {Shared, 300, 40}, {Declared, 22, 0, 22}},
         422,
         {100, 300, 22}},
        {"a share narrower than its caption keeps the caption's width, the others share the rest",
         {{Shared, 100, 150}, {Shared, 300, 40}},
         400,
         {150, 250}},
        {"too narrow for every caption: each its caption's, wider than the viewport",
         {{Shared, 0, 120}, {Caption, 0, 70, 300}, {Shared, 0, 80}},
         100,
         {120, 300, 80}},
        {"nothing to share", {{Caption, 0, 70, 75}, {Declared, 22, 0, 22}}, 500, {75, 22}},
        {"no columns", {}, 500, {}},
    };
    for (const auto& shared : cases)
        EXPECT_EQ(columnWidths(shared.columns, shared.viewport), shared.widths) << shared.what;
}

} // namespace
} // namespace orv::console
