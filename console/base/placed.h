#pragma once

#include <QRect>
#include <QString>

namespace orv::console {

// Names a control of a fixed-size window and puts it where it sits.
template <typename Widget>
Widget* placed(Widget* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace orv::console
