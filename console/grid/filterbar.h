#pragma once

#include <QWidget>

class QHeaderView;

namespace orv::console {

class GridModel;

// A row of filter editors over a grid's columns, each as wide as its column: a text for most,
// "True" or "False" for check boxes, nothing over state pictures. Typing filters the grid at once.
class FilterBar : public QWidget {
    Q_OBJECT

public:
    FilterBar(GridModel& model, QHeaderView& header, QWidget* parent = nullptr);

    // The editor over the model's column.
    QWidget* editor(int column) const { return m_editors.value(column); }
    // Clears every filter.
    void clear();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();

    GridModel& m_model;
    QHeaderView& m_header;
    QList<QWidget*> m_editors;
};

} // namespace orv::console
