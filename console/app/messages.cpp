#include "app/messages.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace orv::console {

void showMessageBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace orv::console
