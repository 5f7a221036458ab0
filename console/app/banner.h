#pragma once

#include <QFrame>

class QLabel;

namespace orv::console {

// The blue strip across the top of the login dialog and the main window, 57 pixels high, with
// the program's name and the version label lblversion.
class Banner : public QFrame {
    Q_OBJECT

public:
    explicit Banner(QWidget* parent = nullptr);

    QLabel* lblversion;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orv::console
