#pragma once

#include "app/messages.h"

#include <QWidget>

class QTableView;
class QToolButton;

namespace orv::console {

class DataSource;

// The navigator's buttons, numbered as the pages' button handlers receive them.
enum class NavigatorButton {
    First = 0,
    PriorPage = 1,
    Prior = 2,
    Next = 3,
    NextPage = 4,
    Last = 5,
    Insert = 6,
    Delete = 8,
    Refresh = 12,
};

// A grid bound to one data source, with a navigator bar. A row in editing is posted when the
// grid leaves it; a refused post shows the database's message and keeps the row current.
class DataGrid : public QWidget
{
    Q_OBJECT

public:
    DataGrid(DataSource& dataSource, ShowMessage showMessage, QWidget* parent = nullptr);

    QTableView* view() const { return m_view; }
    QToolButton* button(NavigatorButton button) const;
    // Posts the row in editing; false when the database refused it (the message was shown).
    bool post();

Q_SIGNALS:
    // Before the grid acts on a navigator button; a handler that sets handled stops it.
    void buttonClicked(int buttonIndex, bool& handled);

private:
    void press(NavigatorButton button);
    void moveTo(int row);
    void currentRowChanged(int current, int previous);
    bool attempt(const std::function<void()>& action);

    DataSource& m_dataSource;
    ShowMessage m_showMessage;
    QTableView* m_view;
    QList<std::pair<NavigatorButton, QToolButton*>> m_buttons;
    bool m_returning = false;
};

} // namespace orv::console
