#pragma once

#include "grid/declaration.h"

#include <QToolBar>

class QToolButton;

namespace orv::console {

class DataSource;

// A grid's navigator bar: the buttons its sheet shows, less those that would add or remove rows
// where the list takes none, and their keys, which work wherever the focus is inside the grid.
// A tool bar, so that buttons that do not fit a narrow grid move into its overflow menu rather
// than being squeezed over one another.
class Navigator : public QToolBar {
    Q_OBJECT

public:
    // The keys go to grid, the widget the bar belongs to.
    Navigator(const GridDeclaration& declaration, const DataSource& dataSource, QWidget& grid);

    // The button, nullptr when the bar does not show it.
    QToolButton* button(NavigatorButton button) const;

Q_SIGNALS:
    void pressed(NavigatorButton button);

private:
    QList<std::pair<NavigatorButton, QToolButton*>> m_buttons;
};

} // namespace orv::console
