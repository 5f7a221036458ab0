#include "store/decimal.h"

#include <QStringList>
#include <QtNumeric>

#include <cmath>

namespace orv::console {
namespace {

// 10^18 is the largest power that fits a qint64, so an exponent of 19 or more gives nothing.
std::optional<qint64> powerOfTen(int exponent)
{
    qint64 power = 1;
    for (int i = 0; i < exponent; ++i) {
        if (qMulOverflow(power, qint64(10), &power))
            return std::nullopt;
    }
    return power;
}

// How many digits the locale puts in its last group and in those before it: 3 and 3 mostly, 3 and
// 2 where lakhs and crores are written (1,23,45,678).
std::pair<qsizetype, qsizetype> groupSizes(const QLocale& locale)
{
    if (locale.groupSeparator().isEmpty())
        return {3, 3};
    const QStringList groups = locale.toString(qlonglong(1'000'000'000'000'000)).split(locale.groupSeparator());
    if (groups.size() < 3)
        return {3, 3};
    return {groups.constLast().size(), groups[groups.size() - 2].size()};
}

// Whether the whole part's groups, split at its separators, are groups of thousands, or groups
// as the locale itself writes them: after a first of one digit or more, each of the same size.
bool isGrouped(const QStringList& groups, const QLocale& locale)
{
    if (groups.size() == 1)
        return true;
    const qsizetype firstDigits = QString(groups[0]).remove(u'-').remove(u'+').size();
    const auto sized = [&](qsizetype last, qsizetype others) {
        if (groups.constLast().size() != last || firstDigits < 1 || firstDigits > (groups.size() > 2 ? others : last))
            return false;
        for (qsizetype i = 1; i + 1 < groups.size(); ++i) {
            if (groups[i].size() != others)
                return false;
        }
        return true;
    };
    const auto [last, others] = groupSizes(locale);
    return sized(3, 3) || sized(last, others);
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
        // At scale 4 the integer 500 becomes 5000000 units.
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
        // At scale 4, 0.1234 becomes 1234 units even if the product lands slightly beside it. The
        // value_or(1) only keeps the multiplication defined when there is no power; the next test
        // refuses that case. The limit of 9.2e18 lies just below 2^63, so the cast to qint64 stays
        // in range, and isfinite keeps out NaN and infinity.
        const double units = std::round(value.toDouble() * double(power.value_or(1)));
        if (!power || !std::isfinite(units) || std::fabs(units) >= 9.2e18)
            return std::nullopt;
        return Decimal(qint64(units), scale);
    }
    // Unlike a double, text with too many digits is refused and not rounded.
    default: return parse(value.toString().trimmed(), u'.', scale);
    }
}

std::optional<Decimal> Decimal::fromTyped(const QString& typed, const QLocale& locale, int scale)
{
    QString text = typed.trimmed();
    // Blanks between groups, and the marks that keep a sign in its place in right-to-left text.
    for (const QChar ignored : {QChar(u' '), QChar(0x00A0), QChar(0x202F), QChar(0x061C), QChar(0x200E), QChar(0x200F)})
        text.remove(ignored);
    // The signs and decimal point as the locale writes them: a minus of its own, a point that is
    // neither of the two that every locale takes.
    text.replace(QChar(0x2212), u'-');
    const QChar localePoint = locale.decimalPoint().isEmpty() ? QChar() : locale.decimalPoint().front();
    if (!localePoint.isNull() && localePoint != u'.' && localePoint != u',')
        text.replace(localePoint, u'.');
    const QChar localeGroup = locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().front();
    const auto isSeparator = [&](QChar c) {
        return c == u'.' || c == u',' || (!localeGroup.isNull() && c == localeGroup);
    };
    qsizetype last = -1;
    int separators = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSeparator(text[i])) {
            last = i;
            ++separators;
        }
    }
    // The decimal point is the last separator, unless every separator is of one kind and they
    // can only be groups: several of them, or the locale's group separator before three digits.
    QChar point;
    if (last >= 0) {
        const QChar candidate = text[last];
        const bool oneKind = text.count(candidate) == separators;
        const bool grouping = oneKind && (separators > 1 || (candidate == localeGroup && text.size() - last - 1 == 3));
        if (!grouping)
            point = candidate;
    }
    const qsizetype at = point.isNull() ? text.size() : last;
    QString whole = text.left(at);
    if (!localeGroup.isNull())
        whole.replace(localeGroup, u',');
    whole.replace(u'.', u',');
    const QStringList groups = whole.split(u',');
    if (!isGrouped(groups, locale))
        return std::nullopt;
    QString plain = groups.join(QString());
    if (at < text.size())
        plain += u'.' + text.mid(at + 1);
    return parse(plain, u'.', scale);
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
    // Lets ".5" and "5." through but refuses a lone point or sign.
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > scale)
        return std::nullopt;
    qint64 units = 0;
    // Padding the fraction to the scale makes the digits the unit count: "1.5" at scale 4 is read
    // as 15000. A second sign, point or exponent letter is no digit and ends in nothing.
    for (const QChar digit : whole + fraction.leftJustified(scale, u'0')) {
        if (!digit.isDigit() || qMulOverflow(units, qint64(10), &units)
            || qAddOverflow(units, qint64(digit.digitValue()), &units))
            return std::nullopt;
    }
    return Decimal(negative ? -units : units, scale);
}

// A price of 0.5 at scale 4 times 3 at scale 0 is 5000 * 3 = 15000 units at scale 4. Equality
// compares the scale too, so the same amount at another scale is not equal.
std::optional<Decimal> Decimal::times(const Decimal& other) const
{
    qint64 units = 0;
    if (qMulOverflow(m_units, other.m_units, &units))
        return std::nullopt;
    return Decimal(units, m_scale + other.m_scale);
}

std::optional<Decimal> Decimal::plus(const Decimal& other) const
{
    Q_ASSERT(m_scale == other.m_scale);
    qint64 units = 0;
    if (qAddOverflow(m_units, other.m_units, &units))
        return std::nullopt;
    return Decimal(units, m_scale);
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
    if (m_scale > 0) {
        // In the digits of the whole part, with the locale's zeros in front.
        const quint64 fraction = magnitude % power;
        int digits = 1;
        for (quint64 rest = fraction / 10; rest > 0; rest /= 10)
            ++digits;
        format.setNumberOptions(QLocale::OmitGroupSeparator);
        text += locale.decimalPoint() + locale.zeroDigit().repeated(m_scale - digits)
                + format.toString(qulonglong(fraction));
    }
    return text;
}

QVariant Decimal::toVariant() const
{
    return toString(QLocale::c(), false);
}

} // namespace orv::console
