/*
 * Puts up the message, error and question boxes titled with the application's name, and runs
 * database actions for windows. attempt turns a Failure into false and a message; other exceptions
 * pass through, the pointer restored by BusyCursor's destructor.
 */
#include "base/messages.h"

#include "base/busy_cursor.h"
#include "store/failure.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace orv::console {
namespace {

void showBox(QMessageBox::Icon icon, QWidget* parent, const QString& text)
{
    QMessageBox box(icon, QGuiApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void showMessageBox(QWidget* parent, const QString& text)
{
    showBox(QMessageBox::NoIcon, parent, text);
}

void showErrorBox(QWidget* parent, const QString& text)
{
    showBox(QMessageBox::Critical, parent, text);
}

bool askYesNo(QWidget* parent, const QString& question, DefaultAnswer byDefault)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationName(), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(byDefault == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool attempt(QWidget* parent, const ShowMessage& showMessage, const std::function<void()>& action)
{
    BusyCursor busy;
    try {
        action();
        return true;
    } catch (const Failure& failure) {
        // Still inside the busy cursor's lifetime, so without this the box would wait for OK under
        // the busy pointer; the destructor then finds nothing left to restore.
        busy.restore();
        showMessage(parent, failure.message());
        return false;
    }
}

} // namespace orv::console
