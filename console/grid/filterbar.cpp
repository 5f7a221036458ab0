/*
 * Lays a filter editor over each column of a grid and passes what is entered straight to
 * GridModel::setFilter. Editors are kept by model column, so moving a header section changes their
 * geometry but not their index. Setting a filter resets the model, and that reset comes back here,
 * so new editors are made only when the number of columns has changed.
 */
#include "grid/filterbar.h"

#include "grid/gridmodel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

namespace orv::console {

FilterBar::FilterBar(GridModel& model, QHeaderView& header, QWidget* parent)
    : QWidget(parent), m_model(model), m_header(header)
{
    rebuild();
    // Rebuilding at every reset would delete the editor whose text change caused it, in the middle
    // of its own signal.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_editors.size() != m_model.columnCount())
            rebuild();
    });
    connect(&header, &QHeaderView::sectionResized, this, &FilterBar::place);
    connect(&header, &QHeaderView::sectionMoved, this, &FilterBar::place);
    connect(&header, &QHeaderView::geometriesChanged, this, &FilterBar::place);
}

void FilterBar::rebuild()
{
    qDeleteAll(m_editors);
    m_editors.clear();
    int height = 0;
    for (int column = 0; column < m_model.columnCount(); ++column) {
        QWidget* editor;
        const ColumnKind::Filter filter = m_model.kind(column).filter;
        if (filter == ColumnKind::Filter::None) {
            // Takes the column's index in m_editors, so that later editors still match their
            // columns.
            editor = new QWidget(this); // a blank over the column
        } else if (filter == ColumnKind::Filter::TrueOrFalse) {
            auto* combo = new QComboBox(this);
            // The empty first entry means no filter: setFilter removes the filter for an empty
            // text, and clear() selects this entry by index 0.
            combo->addItems({QString(), QStringLiteral("True"), QStringLiteral("False")});
            connect(combo, &QComboBox::currentTextChanged, this,
                    [this, column](const QString& text) { m_model.setFilter(column, text); });
            editor = combo;
        } else {
            auto* text = new QLineEdit(this);
            text->setPlaceholderText(QStringLiteral("Filter"));
            text->setClearButtonEnabled(true);
            connect(text, &QLineEdit::textChanged, this,
                    [this, column](const QString& typed) { m_model.setFilter(column, typed); });
            editor = text;
        }
        if (filter != ColumnKind::Filter::None)
            editor->setToolTip(QStringLiteral("Filter on %1").arg(m_model.column(column).caption));
        editor->show();
        height = std::max(height, editor->sizeHint().height());
        m_editors << editor;
    }
    setFixedHeight(height);
    place();
}

void FilterBar::clear()
{
    // Each editor whose text changes here emits its signal, which removes that column's filter in
    // the model.
    for (auto* editor : std::as_const(m_editors)) {
        if (auto* text = qobject_cast<QLineEdit*>(editor))
            text->clear();
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(0);
    }
}

void FilterBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Each editor sits under its column's header section, wherever the user moved or sized it.
void FilterBar::place()
{
    // Section positions count from the header's own left edge: with the header at 30 and a section
    // at 100, the editor starts at 130.
    const int offset = m_header.parentWidget() ? m_header.geometry().left() : 0;
    for (int column = 0; column < m_editors.size(); ++column) {
        QWidget* editor = m_editors[column];
        editor->setVisible(!m_header.isSectionHidden(column));
        editor->setGeometry(offset + m_header.sectionViewportPosition(column), 0, m_header.sectionSize(column),
                            height());
    }
}

} // namespace orv::console
