#include "grid/griddelegate.h"

#include "grid/gridmodel.h"
#include "store/dataset.h"
#include "store/decimal.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>

#include <utility>

namespace orv::console {
namespace {

using Kind = ColumnEditor::Kind;

const GridModel& gridModel(const QModelIndex& index)
{
    return *static_cast<const GridModel*>(index.model());
}

const GridColumn& gridColumn(const QModelIndex& index)
{
    return gridModel(index).column(index.column());
}

// A text with a button beside it; the button hands the cell to a handler.
class EllipsisEdit : public QWidget {
public:
    explicit EllipsisEdit(QWidget* parent) : QWidget(parent), text(new QLineEdit(this)), button(new QToolButton(this))
    {
        button->setText(QStringLiteral("\u2026"));
        button->setToolTip(QStringLiteral("Edit"));
        button->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(text);
        layout->addWidget(button);
        setFocusProxy(text);
    }

    QLineEdit* text;
    QToolButton* button;
};

// Text longer than its column turns red as it is typed or pasted, rather than being cut without
// a word; the row is refused with the limit when it is written.
void markTextBeyond(QLineEdit* edit, int size)
{
    edit->setToolTip(QStringLiteral("At most %1 characters").arg(size));
    const QPalette fitting = edit->palette();
    QPalette beyond = fitting;
    beyond.setColor(QPalette::Text, Qt::red);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, size, fitting, beyond](const QString& text) {
        edit->setPalette(text.size() > size ? beyond : fitting);
    });
}

// A cell holds one line: line breaks pasted into it become blanks at once, so that what will be
// written is what shows.
void keepOnOneLine(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|[\\r\\n]"));
        if (!text.contains(lineBreaks))
            return;
        const int cursor = edit->cursorPosition();
        const QString oneLine = QString(text).replace(lineBreaks, QStringLiteral(" "));
        edit->setText(oneLine);
        edit->setCursorPosition(std::min<int>(cursor, int(oneLine.size())));
    });
}

// Takes any text: a key it dropped would turn what was typed into another number ("2.5" into 25).
// Text that is no number for the column is refused when the row is written, and stays as typed.
QLineEdit* numberEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

// The number a person typed, in the column's form; the text itself where it is no such number.
QVariant typedNumber(const QString& typed, int scale)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    const auto number = Decimal::fromTyped(text, QLocale(), scale);
    if (!number)
        return text;
    return scale == 0 ? QVariant(number->toVariant().toString().toLongLong()) : number->toVariant();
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
        QStyledItemDelegate::paint(painter, option, index);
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
    const GridColumn& column = gridColumn(index);
    QWidget* editor = nullptr;
    switch (column.editor.kind) {
    case Kind::WholeNumber:
    case Kind::Currency: editor = numberEdit(parent); break;
    case Kind::Spin: {
        auto* spin = new QSpinBox(parent);
        spin->setRange(column.editor.minimum, column.editor.maximum);
        editor = spin;
        break;
    }
    case Kind::FixedList: {
        auto* combo = new QComboBox(parent);
        combo->addItems(column.editor.items);
        editor = combo;
        break;
    }
    case Kind::Lookup: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (const auto& [title, key] : gridModel(index).lookup(index.column())->entries())
            combo->addItem(title, key);
        editor = combo;
        break;
    }
    case Kind::Ellipsis: {
        auto* edit = new EllipsisEdit(parent);
        edit->text->setReadOnly(gridModel(index).change(index.column()) != GridModel::Change::ByTyping);
        const QPersistentModelIndex cell(index);
        auto* self = const_cast<GridDelegate*>(this);
        connect(edit->button, &QToolButton::clicked, self, [self, edit, cell] {
            Q_EMIT self->commitData(edit);
            Q_EMIT self->closeEditor(edit, NoHint);
            Q_EMIT self->ellipsisPressed(cell);
        });
        editor = edit;
        break;
    }
    default: {
        auto* edit = new QLineEdit(parent);
        keepOnOneLine(edit);
        const Dataset& dataSet = gridModel(index).dataSet();
        const ColumnDefinition* definition = dataSet.source().column(column.field);
        if (definition && definition->textLimit() > 0)
            markTextBeyond(edit, definition->textLimit());
        editor = edit;
        break;
    }
    }
    editor->setAutoFillBackground(true);
    editor->installEventFilter(const_cast<GridDelegate*>(this));
    Q_UNUSED(option);
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    const ColumnEditor& declared = gridColumn(index).editor;
    switch (declared.kind) {
    case Kind::Spin:
        static_cast<QSpinBox*>(editor)->setValue(value.isNull() ? declared.minimum : value.toInt());
        return;
    case Kind::FixedList: {
        auto* combo = static_cast<QComboBox*>(editor);
        combo->setCurrentIndex(combo->findText(value.toString(), Qt::MatchFixedString));
        return;
    }
    case Kind::Lookup: {
        // Selected, so that typing replaces the title and the list completes it, as a combo box does.
        auto* combo = static_cast<QComboBox*>(editor);
        combo->setCurrentIndex(-1);
        combo->setEditText(index.data(Qt::DisplayRole).toString());
        combo->lineEdit()->selectAll();
        return;
    }
    case Kind::Currency: static_cast<QLineEdit*>(editor)->setText(amountText(value, false)); return;
    case Kind::Ellipsis: static_cast<EllipsisEdit*>(editor)->text->setText(value.toString()); return;
    default: static_cast<QLineEdit*>(editor)->setText(value.toString()); return;
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QVariant value;
    const Kind kind = gridColumn(index).editor.kind;
    switch (kind) {
    case Kind::Spin:
        static_cast<QSpinBox*>(editor)->interpretText();
        value = static_cast<QSpinBox*>(editor)->value();
        break;
    case Kind::FixedList: {
        auto* combo = static_cast<QComboBox*>(editor);
        if (combo->currentIndex() < 0)
            return;
        value = combo->currentText();
        break;
    }
    case Kind::Lookup: {
        // Only a title of the list is taken, typed in any case; other text leaves the cell as it was.
        auto* combo = static_cast<QComboBox*>(editor);
        const QString text = combo->currentText().trimmed();
        const int item = combo->findText(text, Qt::MatchFixedString);
        if (item < 0 && !text.isEmpty()) {
            Q_EMIT const_cast<GridDelegate*>(this)->refused(
                QStringLiteral("\"%1\" is not in the list of %2: choose one of its entries.")
                    .arg(text, gridColumn(index).caption));
            return;
        }
        value = item < 0 ? QVariant() : combo->itemData(item);
        break;
    }
    case Kind::WholeNumber: value = typedNumber(static_cast<QLineEdit*>(editor)->text(), 0); break;
    // Money is written as exact text, which every driver takes for a money column.
    case Kind::Currency: value = typedNumber(static_cast<QLineEdit*>(editor)->text(), kMoneyDecimals); break;
    case Kind::Ellipsis:
        if (static_cast<EllipsisEdit*>(editor)->text->isReadOnly())
            return;
        value = static_cast<EllipsisEdit*>(editor)->text->text();
        break;
    default: value = static_cast<QLineEdit*>(editor)->text(); break;
    }
    // An untouched cell stays as it was, so that opening and leaving it does not start an edit;
    // an empty cell left empty is untouched too. Numbers are compared as amounts: a driver may
    // hand over the same amount as text or as a double.
    const QVariant stored = index.data(Qt::EditRole);
    const bool leftEmpty = stored.isNull() && value.typeId() == QMetaType::QString && value.toString().isEmpty();
    const ColumnKind& edited = gridModel(index).kind(index.column());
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
