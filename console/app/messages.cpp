/*
 * Puts up modal message boxes titled with the application's name and waits in each until the user
 * answers.
 */
#include "app/messages.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace orv::console {

void showMessageBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool askYesNo(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationName(), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Closing the box or pressing Escape counts as No.
    return box.exec() == QMessageBox::Yes;
}

} // namespace orv::console
