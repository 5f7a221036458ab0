/*
 * Turns a fixed table of buttons into a tool bar for one grid and reports each press as a signal.
 * The constructor walks the table in order, skips what the declaration hides or the data source
 * rules out, and gives each remaining entry one action that serves both its button and its key.
 * That choice is made once, so a later lookup finds only the buttons made then.
 */
#include "grid/navigator.h"

#include "store/dataset.h"

#include <QAction>
#include <QLayout>
#include <QToolButton>

namespace orv::console {
namespace {

struct ButtonText {
    NavigatorButton button;
    const char* text;
    const char* toolTip;
    // Left empty, it tells the constructor to set no shortcut.
    QKeyCombination key = {};
};

// The keys of the buttons that the grid's own keys do not already give: moving is the arrows,
// Page Up, Page Down, Ctrl+Home and Ctrl+End.
constexpr ButtonText kButtons[] = {
    {NavigatorButton::First, "|<", "First"},
    {NavigatorButton::PriorPage, "<<", "Prior page"},
    {NavigatorButton::Prior, "<", "Prior"},
    {NavigatorButton::Next, ">", "Next"},
    {NavigatorButton::NextPage, ">>", "Next page"},
    {NavigatorButton::Last, ">|", "Last"},
    {NavigatorButton::Insert, "Insert", "Insert", Qt::Key_Insert},
    {NavigatorButton::Delete, "Delete", "Delete", Qt::ControlModifier | Qt::Key_Delete},
    {NavigatorButton::Refresh, "Refresh", "Refresh", Qt::Key_F5},
    {NavigatorButton::Filter, "Filter", "Filter", Qt::ControlModifier | Qt::Key_F},
};

bool isShown(NavigatorButton button, const GridDeclaration& declaration, const DataSource& dataSource)
{
    // Delete hangs on mayAddRows too: a list that takes no new rows loses both buttons, whatever
    // the declaration says.
    const bool changesRows = button == NavigatorButton::Insert || button == NavigatorButton::Delete;
    if (changesRows && !dataSource.mayAddRows())
        return false;
    return !declaration.hiddenButtons.contains(button);
}

} // namespace

Navigator::Navigator(const GridDeclaration& declaration, const DataSource& dataSource, QWidget& grid) : QToolBar(&grid)
{
    setObjectName(QStringLiteral("navigator"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setContentsMargins(0, 2, 0, 0);
    layout()->setSpacing(1);
    for (const auto& [button, text, toolTip, key] : kButtons) {
        if (!isShown(button, declaration, dataSource))
            continue;
        QAction* action = addAction(QString::fromLatin1(text));
        action->setToolTip(QString::fromLatin1(toolTip));
        action->setCheckable(button == NavigatorButton::Filter);
        if (key != QKeyCombination()) {
            // Active wherever the focus is inside the grid, its filter bar included.
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // Needs the tool tip and shortcut set before it: Refresh becomes "Refresh (F5)".
            action->setToolTip(QStringLiteral("%1 (%2)").arg(action->toolTip(),
                                                             action->shortcut().toString(QKeySequence::NativeText)));
            // The shortcut's context is counted from the widgets holding the action; held by the
            // bar alone, the key would work only with the focus in the bar.
            grid.addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, which = button] { Q_EMIT pressed(which); });
        m_buttons.append({button, qobject_cast<QToolButton*>(widgetForAction(action))});
    }
}

QToolButton* Navigator::button(NavigatorButton button) const
{
    for (const auto& [which, widget] : m_buttons) {
        if (which == button)
            return widget;
    }
    return nullptr;
}

} // namespace orv::console
