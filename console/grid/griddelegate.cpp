#include "grid/griddelegate.h"

#include "grid/cell_editors.h"
#include "grid/cell_texts.h"
#include "grid/clipboard.h"
#include "grid/gridmodel.h"
#include "store/dataset.h"
#include "store/decimal.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <utility>

namespace orv::console {
namespace {

const GridModel& gridModel(const QModelIndex& index)
{
    return *static_cast<const GridModel*>(index.model());
}

const CellEditor* cellEditor(const QModelIndex& index)
{
    return cell_editors::of(gridModel(index).column(index.column()).editor.kind);
}

} // namespace

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (gridModel(index).kind(index.column()).shows == ColumnKind::Shows::Picture) {
        // Centred in its narrow column, where the style would put it at the left.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        const QIcon picture = std::exchange(background.icon, QIcon());
        background.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        picture.paint(painter,
                      QStyle::alignedRect(option.direction, Qt::AlignCenter, background.decorationSize, option.rect));
    } else {
        // The style draws the background, the selection and the frames; the text is drawn from
        // its kept layout where it can be.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        if (const CellTexts::Laid* text = m_texts.laidOut(cell, margin)) {
            QStyleOptionViewItem background = cell;
            background.text.clear();
            background.features &= ~QStyleOptionViewItem::HasDisplay;
            style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
            CellTexts::draw(painter, cell, margin, *text);
        } else {
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        }
    }
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    if (gridModel(index).isNewItemRow(index.row()))
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    const CellEditor* kindEditor = cellEditor(index);
    if (!kindEditor)
        return nullptr;
    QWidget* editor = kindEditor->create(parent, index, *const_cast<GridDelegate*>(this));
    editor->setAutoFillBackground(true);
    editor->installEventFilter(const_cast<GridDelegate*>(this));
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    cellEditor(index)->show(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const ColumnKind& edited = gridModel(index).kind(index.column());
    const std::optional<QVariant> taken = cellEditor(index)->value(editor, index, *const_cast<GridDelegate*>(this));
    if (!taken)
        return;
    const QVariant& value = *taken;
    // An untouched cell stays as it was, so that opening and leaving it does not start an edit;
    // an empty cell left empty is untouched too. Numbers are compared as amounts: a driver may
    // hand over the same amount as text or as a double.
    const QVariant stored = index.data(Qt::EditRole);
    const bool leftEmpty = stored.isNull() && value.typeId() == QMetaType::QString && value.toString().isEmpty();
    const int decimals = edited.shows == ColumnKind::Shows::Amount ? kMoneyDecimals : 0;
    const bool same = edited.numeric && !value.isNull() && !stored.isNull()
                          ? Decimal::from(value, decimals) == Decimal::from(stored, decimals)
                          : isSameValue(value, stored);
    if (!same && !leftEmpty)
        model->setData(index, value, Qt::EditRole);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        auto* editor = qobject_cast<QWidget*>(object);
        if (key == Qt::Key_Enter || key == Qt::Key_Return) {
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, EditNextItem);
            return true;
        }
        // F2 in an open cell goes on from the end of its text, as F2 on a closed one opens it.
        if (key == Qt::Key_F2 && keyEvent->modifiers() == Qt::NoModifier) {
            if (QLineEdit* line = typedLine(editor)) {
                line->deselect();
                line->end(false);
            }
            return true;
        }
        // Several cells for one open cell: the grid knows where they go.
        if (keyEvent->matches(QKeySequence::Paste)) {
            const QList<QStringList> cells = spreadsheetCells(QApplication::clipboard()->text());
            if (cells.size() > 1 || (cells.size() == 1 && cells.front().size() > 1)) {
                Q_EMIT severalCellsPasted(editor);
                return true;
            }
        }
        // Ctrl+Tab takes the text and goes on to the grid, which leaves for the next control.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (keyEvent->modifiers() & Qt::ControlModifier)) {
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, NoHint);
            return false;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace orv::console
