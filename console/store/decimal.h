#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

namespace orv::console {

// An exact decimal of a money or numeric column, as a whole number of units of 10^-scale, so
// that a price of 0.1234 stays 0.1234 through display, editing, comparison, writing and sums.
// SQL Server's money fits: its range is that of a 64-bit count of ten-thousandths.
class Decimal {
public:
    // What a driver hands over (a number, or text with '.' as its decimal point when the
    // connection keeps high precision) or what the console stored; nothing for NULL, for text
    // that is no number, or for more digits than the scale keeps.
    static std::optional<Decimal> from(const QVariant& value, int scale);
    // A number as a person types it: '.' or ',' as its decimal point, whatever the locale; the
    // locale's group separator, or the other of the two, between groups of three digits; blanks
    // ignored. Nothing for text that is no number or that could be read two ways.
    static std::optional<Decimal> fromTyped(const QString& text, const QLocale& locale, int scale);

    // The product, at the sum of both scales; nothing where it would not fit.
    std::optional<Decimal> times(const Decimal& other) const;
    // The sum of two decimals of one scale; nothing where it would not fit.
    std::optional<Decimal> plus(const Decimal& other) const;

    // With every digit of the scale, grouped as the locale groups thousands or not.
    QString toString(const QLocale& locale, bool grouped) const;
    // Text with '.' as decimal point, which every driver takes for a number column.
    QVariant toVariant() const;

    bool operator==(const Decimal& other) const = default;
    // Orders decimals of one scale.
    auto operator<=>(const Decimal& other) const = default;

private:
    Decimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}
    static std::optional<Decimal> parse(QString text, QChar point, int scale);

    qint64 m_units = 0;
    int m_scale = 0;
};

} // namespace orv::console
