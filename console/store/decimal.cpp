#include "store/decimal.h"

#include <QtNumeric>

#include <cmath>

namespace orv::console {
namespace {

std::optional<qint64> powerOfTen(int exponent)
{
    qint64 power = 1;
    for (int i = 0; i < exponent; ++i) {
        if (qMulOverflow(power, qint64(10), &power))
            return std::nullopt;
    }
    return power;
}

} // namespace

std::optional<Decimal> Decimal::from(const QVariant& value, int scale)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: {
        const auto power = powerOfTen(scale);
        qint64 units = 0;
        if (!power || qMulOverflow(value.toLongLong(), *power, &units))
            return std::nullopt;
        return Decimal(units, scale);
    }
    case QMetaType::Double: {
        // A driver's double holds the column's value to the nearest binary fraction: rounded to
        // the column's digits it is the value again.
        const auto power = powerOfTen(scale);
        const double units = std::round(value.toDouble() * double(power.value_or(1)));
        if (!power || !std::isfinite(units) || std::fabs(units) >= 9.2e18)
            return std::nullopt;
        return Decimal(qint64(units), scale);
    }
    default: return parse(value.toString().trimmed(), u'.', scale);
    }
}

std::optional<Decimal> Decimal::fromTyped(const QString& text, const QLocale& locale, int scale)
{
    return parse(text.trimmed(), locale.decimalPoint().front(), scale);
}

std::optional<Decimal> Decimal::parse(QString text, QChar point, int scale)
{
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text.remove(0, 1);
    const qsizetype at = text.indexOf(point);
    QString whole = at < 0 ? text : text.left(at);
    QString fraction = at < 0 ? QString() : text.mid(at + 1);
    // Trailing zeros beyond the scale are no digits lost.
    while (fraction.size() > scale && fraction.endsWith(u'0'))
        fraction.chop(1);
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > scale)
        return std::nullopt;
    qint64 units = 0;
    for (const QChar digit : whole + fraction.leftJustified(scale, u'0')) {
        if (!digit.isDigit() || qMulOverflow(units, qint64(10), &units)
            || qAddOverflow(units, qint64(digit.digitValue()), &units))
            return std::nullopt;
    }
    return Decimal(negative ? -units : units, scale);
}

std::optional<Decimal> Decimal::times(const Decimal& other) const
{
    qint64 units = 0;
    if (qMulOverflow(m_units, other.m_units, &units))
        return std::nullopt;
    return Decimal(units, m_scale + other.m_scale);
}

QString Decimal::toString(const QLocale& locale, bool grouped) const
{
    const quint64 magnitude = m_units < 0 ? 0 - quint64(m_units) : quint64(m_units);
    quint64 power = 1;
    for (int i = 0; i < m_scale; ++i)
        power *= 10;
    QLocale format = locale;
    format.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString text = (m_units < 0 ? locale.negativeSign() : QString()) + format.toString(qulonglong(magnitude / power));
    if (m_scale > 0)
        text += locale.decimalPoint() + QString::number(magnitude % power).rightJustified(m_scale, u'0');
    return text;
}

QVariant Decimal::toVariant() const
{
    return toString(QLocale::c(), false);
}

} // namespace orv::console
