#pragma once

#include "grid/cell_texts.h"

#include <QStyledItemDelegate>

namespace orv::console {

// Draws a grid's cells with vertical lines between columns and edits them with the editor of each
// column's kind. Enter, like Tab, writes the cell and moves on to the next one.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

Q_SIGNALS:
    // An ellipsis button was pressed, after its cell's text was handed to the row.
    void ellipsisPressed(const QModelIndex& index);
    // What was typed into a cell cannot be taken; message says why.
    void refused(const QString& message);
    // Ctrl+V in an open cell with several cells on the clipboard, left for the grid to place.
    void severalCellsPasted(QWidget* editor);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    mutable CellTexts m_texts;
};

} // namespace orv::console
