#pragma once

#include <functional>

class QPushButton;

namespace orv::console {

class Connection;

namespace testing {

// Lets a test act from inside the statements the console runs on its embedded engine, as a
// person does while a long one runs: the SQL function look() calls back.
void lookFromStatements(const Connection& connection, std::function<void()>& look);

// Lets the statement under way last longer than the pages wait between two chances to repaint
// and take input, so that the window takes them right after it.
void lastLongerThanAPause();

// Clicks the button once the window next takes input, right after the statement under way.
void clickAfterThisStatement(QPushButton& button);

} // namespace testing
} // namespace orv::console
