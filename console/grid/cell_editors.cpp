#include "grid/cell_editors.h"

#include "grid/griddelegate.h"
#include "grid/gridmodel.h"
#include "store/dataset.h"
#include "store/decimal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>

namespace orv::console {
namespace {

const GridModel& gridModel(const QModelIndex& index)
{
    return *static_cast<const GridModel*>(index.model());
}

const GridColumn& gridColumn(const QModelIndex& index)
{
    return gridModel(index).column(index.column());
}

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

// A cell holds one line. What a paste or a drop puts into it loses the line break that ends it,
// as a cell copied from a spreadsheet does; other line breaks (Unicode's separators too) and tabs
// become blanks at once, so that what will be written is what shows. Typing brings neither.
void keepOnOneLine(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\r\\n\\t\\x{2028}\\x{2029}]"));
        static const QRegularExpression endingBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+$"));
        if (!text.contains(breaks))
            return;
        const int cursor = edit->cursorPosition();
        QString inserted = text.left(cursor);
        inserted.remove(endingBreaks);
        const int oneLineCursor = int(inserted.replace(breaks, QStringLiteral(" ")).size());
        edit->setText(inserted + text.mid(cursor).replace(breaks, QStringLiteral(" ")));
        edit->setCursorPosition(oneLineCursor);
        edit->setModified(true);
    });
}

// A list whose choice counts as changed only once it differs from the one shown.
class ListEdit : public QComboBox {
public:
    using QComboBox::QComboBox;

    void shown()
    {
        m_shownIndex = currentIndex();
        m_shownText = currentText();
    }
    bool changed() const { return currentIndex() != m_shownIndex || currentText() != m_shownText; }

private:
    int m_shownIndex = -1;
    QString m_shownText;
};

// A spin box whose value counts as changed once typed into or stepped: one shown for an empty
// cell, at the lowest value, is no value of the cell's.
class SpinEdit : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    void shown() { m_shownValue = value(); }
    bool changed() const { return lineEdit()->isModified() || value() != m_shownValue; }

private:
    int m_shownValue = 0;
};

class TextEditor : public CellEditor {
public:
    QWidget* create(QWidget* parent, const QModelIndex& index, GridDelegate&) const override
    {
        auto* edit = new QLineEdit(parent);
        keepOnOneLine(edit);
        const ColumnDefinition* definition = gridModel(index).dataSet().source().column(gridColumn(index).field);
        if (definition && definition->textLimit() > 0)
            markTextBeyond(edit, definition->textLimit());
        return edit;
    }

    void show(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    std::optional<QVariant> value(QWidget* editor, const QModelIndex&, GridDelegate&) const override
    {
        const auto* edit = static_cast<QLineEdit*>(editor);
        if (!edit->isModified())
            return std::nullopt;
        return edit->text();
    }
};

// Takes any text: a key it dropped would turn what was typed into another number ("2.5" into 25).
// Text that is no number for the column is refused when the row is written, and stays as typed.
class NumberEditor : public CellEditor {
public:
    explicit NumberEditor(int scale) : m_scale(scale) {}

    QWidget* create(QWidget* parent, const QModelIndex&, GridDelegate&) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        keepOnOneLine(edit);
        return edit;
    }

    void show(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant value = index.data(Qt::EditRole);
        static_cast<QLineEdit*>(editor)->setText(m_scale == 0 ? value.toString() : amountText(value, false));
    }

    // The number a person typed, in the column's form; the text itself where it is no such number.
    // Money is exact text, which every driver takes for a money column.
    std::optional<QVariant> value(QWidget* editor, const QModelIndex&, GridDelegate&) const override
    {
        const auto* edit = static_cast<QLineEdit*>(editor);
        if (!edit->isModified())
            return std::nullopt;
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            return QVariant();
        const auto number = Decimal::fromTyped(text, QLocale(), m_scale);
        if (!number)
            return text;
        return m_scale == 0 ? QVariant(number->toVariant().toString().toLongLong()) : number->toVariant();
    }

private:
    int m_scale;
};

class SpinEditor : public CellEditor {
public:
    QWidget* create(QWidget* parent, const QModelIndex& index, GridDelegate&) const override
    {
        auto* spin = new SpinEdit(parent);
        spin->setRange(gridColumn(index).editor.minimum, gridColumn(index).editor.maximum);
        return spin;
    }

    void show(QWidget* editor, const QModelIndex& index) const override
    {
        auto* spin = static_cast<SpinEdit*>(editor);
        const QVariant value = index.data(Qt::EditRole);
        spin->setValue(value.isNull() ? gridColumn(index).editor.minimum : value.toInt());
        spin->shown();
    }

    std::optional<QVariant> value(QWidget* editor, const QModelIndex&, GridDelegate&) const override
    {
        auto* spin = static_cast<SpinEdit*>(editor);
        if (!spin->changed())
            return std::nullopt;
        spin->interpretText();
        return spin->value();
    }
};

// Shows the entry that the stored value matches without regard to case, and writes only another.
class FixedListEditor : public CellEditor {
public:
    QWidget* create(QWidget* parent, const QModelIndex& index, GridDelegate&) const override
    {
        auto* combo = new ListEdit(parent);
        combo->addItems(gridColumn(index).editor.items);
        return combo;
    }

    void show(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<ListEdit*>(editor);
        combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchFixedString));
        combo->shown();
    }

    std::optional<QVariant> value(QWidget* editor, const QModelIndex&, GridDelegate&) const override
    {
        auto* combo = static_cast<ListEdit*>(editor);
        if (combo->currentIndex() < 0 || !combo->changed())
            return std::nullopt;
        return combo->currentText();
    }
};

class LookupEditor : public CellEditor {
public:
    QWidget* create(QWidget* parent, const QModelIndex& index, GridDelegate&) const override
    {
        auto* combo = new ListEdit(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        keepOnOneLine(combo->lineEdit());
        for (const auto& [title, key] : gridModel(index).lookup(index.column())->entries())
            combo->addItem(title, key);
        return combo;
    }

    // The stored entry, also where another shares its title; selected, so that typing replaces
    // the title and the list completes it, as a combo box does.
    void show(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<ListEdit*>(editor);
        const QVariant key = index.data(Qt::EditRole);
        const int stored = key.isNull() ? -1 : combo->findData(key.toString(), Qt::UserRole, Qt::MatchFixedString);
        combo->setCurrentIndex(stored);
        if (stored < 0)
            combo->setEditText(index.data(Qt::DisplayRole).toString());
        combo->lineEdit()->selectAll();
        combo->shown();
    }

    // Only a title of the list is taken, typed in any case; other text leaves the cell as it was.
    // The entry chosen from the list is taken as it is, where several share its title.
    std::optional<QVariant> value(QWidget* editor, const QModelIndex& index, GridDelegate& delegate) const override
    {
        auto* combo = static_cast<ListEdit*>(editor);
        if (!combo->changed())
            return std::nullopt;
        const QString text = combo->currentText().trimmed();
        if (combo->currentIndex() >= 0
            && combo->itemText(combo->currentIndex()).compare(text, Qt::CaseInsensitive) == 0)
            return combo->itemData(combo->currentIndex());
        const int item = combo->findText(text, Qt::MatchFixedString);
        if (item < 0 && !text.isEmpty()) {
            Q_EMIT delegate.refused(QStringLiteral("\"%1\" is not in the list of %2: choose one of its entries.")
                                        .arg(text, gridColumn(index).caption));
            return std::nullopt;
        }
        return item < 0 ? QVariant() : combo->itemData(item);
    }
};

// A text with a button beside it; the button hands the cell to a handler.
class EllipsisEdit : public QWidget {
public:
    explicit EllipsisEdit(QWidget* parent) : QWidget(parent), text(new QLineEdit(this)), button(new QToolButton(this))
    {
        button->setText(QStringLiteral("\u2026"));
        button->setToolTip(QStringLiteral("Edit (F4 or Ctrl+Enter)")); // the keys of ellipsisKeys()
        button->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(text);
        layout->addWidget(button);
        setFocusProxy(text);
        keepOnOneLine(text);
    }

    QLineEdit* text;
    QToolButton* button;
};

class EllipsisEditor : public CellEditor {
public:
    QWidget* create(QWidget* parent, const QModelIndex& index, GridDelegate& delegate) const override
    {
        auto* edit = new EllipsisEdit(parent);
        edit->text->setReadOnly(gridModel(index).change(index.column()) != GridModel::Change::ByTyping);
        const QPersistentModelIndex cell(index);
        QObject::connect(edit->button, &QToolButton::clicked, &delegate, [&delegate, edit, cell] {
            Q_EMIT delegate.commitData(edit);
            Q_EMIT delegate.closeEditor(edit, QAbstractItemDelegate::NoHint);
            Q_EMIT delegate.ellipsisPressed(cell);
        });
        return edit;
    }

    void show(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<EllipsisEdit*>(editor)->text->setText(index.data(Qt::EditRole).toString());
    }

    std::optional<QVariant> value(QWidget* editor, const QModelIndex&, GridDelegate&) const override
    {
        const QLineEdit* text = static_cast<EllipsisEdit*>(editor)->text;
        if (text->isReadOnly() || !text->isModified())
            return std::nullopt;
        return text->text();
    }
};

const TextEditor kText;
const NumberEditor kWholeNumber(0);
const NumberEditor kCurrency(kMoneyDecimals);
const SpinEditor kSpin;
const FixedListEditor kFixedList;
const LookupEditor kLookup;
const EllipsisEditor kEllipsis;

} // namespace

QLineEdit* typedLine(QWidget* editor)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        line = editor->findChild<QLineEdit*>();
    return line && !line->isReadOnly() ? line : nullptr;
}

namespace cell_editors {
const CellEditor* of(ColumnEditor::Kind kind)
{
    switch (kind) {
    case ColumnEditor::Kind::Automatic:
    case ColumnEditor::Kind::Text: return &kText;
    case ColumnEditor::Kind::WholeNumber: return &kWholeNumber;
    case ColumnEditor::Kind::Spin: return &kSpin;
    case ColumnEditor::Kind::Currency: return &kCurrency;
    case ColumnEditor::Kind::FixedList: return &kFixedList;
    case ColumnEditor::Kind::Lookup: return &kLookup;
    case ColumnEditor::Kind::Ellipsis: return &kEllipsis;
    case ColumnEditor::Kind::CheckBox:
    case ColumnEditor::Kind::StatePicture:
    case ColumnEditor::Kind::Figures: return nullptr;
    }
    return nullptr;
}

QList<QKeySequence> ellipsisKeys()
{
    // Ctrl+Enter from either Enter key: the keypad's is a key of its own.
    return {Qt::Key_F4, Qt::ControlModifier | Qt::Key_Return, Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Enter};
}
} // namespace cell_editors

} // namespace orv::console
