#pragma once

#include <QSpinBox>

namespace orv::console {

// The time limit of a page's commands in whole minutes: any number whose seconds still fit a
// command's time limit. Tab passes it by, so that it never takes keys meant for the page's list
// or editor; its label's Alt key reaches it.
class MinutesBox : public QSpinBox {
    Q_OBJECT

public:
    explicit MinutesBox(int minutes, QWidget* parent = nullptr);

    // The limit in seconds. A number typed but not yet taken counts; below 1, or none, is 1.
    int seconds();
};

} // namespace orv::console
