/*
 * Gives each kind of column its fixed traits from one table, and turns field types into kinds and
 * amounts into text. columnKind knows nothing of a field's type and treats Automatic as plain
 * text, so a column without a declared editor has to go through automaticKind first to get the
 * traits of its type.
 */
#include "grid/column_kinds.h"

#include "store/decimal.h"

#include <QLocale>

namespace orv::console {

const ColumnKind& columnKind(ColumnEditor::Kind kind)
{
    using enum ColumnKind::Width;
    using enum ColumnKind::Shows;
    using enum ColumnKind::Filter;
    constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
    // The values follow the order of ColumnKind's fields. The last two are both bool, numeric and
    // then byButton, so swapping them would still compile. The objects are static, so the
    // references handed out stay valid.
    static const ColumnKind kText{kLeft, Shared, Text, Contains, false, false};
    static const ColumnKind kFixedList{kLeft, Shared, Text, Contains, false, false};
    static const ColumnKind kWholeNumber{kRight, Caption, Text, Contains, true, false};
    static const ColumnKind kSpin{kRight, Caption, Text, Contains, true, false};
    static const ColumnKind kCurrency{kRight, Caption, Amount, Contains, true, false};
    static const ColumnKind kLookup{kLeft, Shared, Title, Contains, false, false};
    static const ColumnKind kEllipsis{kLeft, Shared, Text, Contains, false, true};
    static const ColumnKind kCheckBox{kLeft, Caption, CheckBox, TrueOrFalse, true, false};
    static const ColumnKind kStatePicture{Qt::AlignCenter, Declared, Picture, None, false, false};
    static const ColumnKind kFigures{kRight, Shared, Text, Contains, true, false};
    // Without a default label the compiler can warn of a kind that has no case here; the return
    // after the switch serves a value outside the enumeration.
    switch (kind) {
    case ColumnEditor::Kind::WholeNumber: return kWholeNumber;
    case ColumnEditor::Kind::Spin: return kSpin;
    case ColumnEditor::Kind::Currency: return kCurrency;
    case ColumnEditor::Kind::Lookup: return kLookup;
    case ColumnEditor::Kind::Ellipsis: return kEllipsis;
    case ColumnEditor::Kind::CheckBox: return kCheckBox;
    case ColumnEditor::Kind::StatePicture: return kStatePicture;
    case ColumnEditor::Kind::Figures: return kFigures;
    case ColumnEditor::Kind::FixedList: return kFixedList;
    case ColumnEditor::Kind::Automatic:
    case ColumnEditor::Kind::Text: return kText;
    }
    return kText;
}

ColumnEditor::Kind automaticKind(ColumnType type)
{
    // Number and Integer share the whole-number editor, and a type not named here is edited as
    // text.
    switch (type) {
    case ColumnType::Boolean: return ColumnEditor::Kind::CheckBox;
    case ColumnType::Number:
    case ColumnType::Integer: return ColumnEditor::Kind::WholeNumber;
    case ColumnType::Money: return ColumnEditor::Kind::Currency;
    default: return ColumnEditor::Kind::Text;
    }
}

QString amountText(const QVariant& value, bool grouped)
{
    // Where no amount comes back, the value's own text is returned and grouped has no effect.
    const auto amount = Decimal::from(value, kMoneyDecimals);
    return amount ? amount->toString(QLocale(), grouped) : value.toString();
}

} // namespace orv::console
