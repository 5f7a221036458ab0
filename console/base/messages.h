#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orv::console {

// How a window tells the user about a failure. Windows take one, so that tests can read what
// would have been shown instead of waiting for someone to press OK.
using ShowMessage = std::function<void(QWidget* parent, const QString& text)>;

// The answer a question's box gives to Enter: No wherever Yes does what cannot be undone, so that
// a box answered before it was read changes nothing.
enum class DefaultAnswer { Yes, No };

// How a window asks before a far-reaching action; true for Yes. Tests answer for the user.
using Confirm = std::function<bool(QWidget* parent, const QString& question, DefaultAnswer byDefault)>;

// A plain message box with an OK button.
void showMessageBox(QWidget* parent, const QString& text);

// An error box: the error icon and an OK button, for refused input.
void showErrorBox(QWidget* parent, const QString& text);

// A confirmation box with Yes and No, Enter giving byDefault and Escape No; true for Yes.
// Far-reaching actions ask first.
bool askYesNo(QWidget* parent, const QString& question, DefaultAnswer byDefault);

// Runs an action on the database under the busy pointer. A Failure ends it and reaches the user
// through showMessage, over parent, once the normal pointer is back. Whether the action succeeded.
bool attempt(QWidget* parent, const ShowMessage& showMessage, const std::function<void()>& action);

} // namespace orv::console
