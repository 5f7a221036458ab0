// Numbers come from the database as text or as doubles, and from whatever a person types. Any of
// them must read as a number or as none, and a number must read back as itself from the text that
// the database is sent and from the text a cell shows, in every locale's way of writing numbers.

#include "store/decimal.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using orv::console::Decimal;

namespace {

// Locales that write numbers differently: points, commas, blanks and apostrophes between
// groups, groups of two, other minus signs, other digits.
const QLocale& localeNumber(std::uint8_t number)
{
    static const QLocale locales[] = {QLocale::c(),
                                      QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::French, QLocale::France),
                                      QLocale(QLocale::German, QLocale::Switzerland),
                                      QLocale(QLocale::Swedish, QLocale::Sweden),
                                      QLocale(QLocale::English, QLocale::India),
                                      QLocale(QLocale::Arabic, QLocale::Egypt),
                                      QLocale(QLocale::Persian, QLocale::Iran),
                                      QLocale(QLocale::Marathi, QLocale::India)};
    return locales[number % std::size(locales)];
}

void requireSame(const std::optional<Decimal>& read, const Decimal& expected)
{
    if (!read || *read != expected)
        std::abort();
}

void checkReadsBack(const Decimal& number, int scale, const QLocale& locale)
{
    requireSame(Decimal::from(number.toVariant(), scale), number);
    for (const bool grouped : {false, true})
        requireSame(Decimal::fromTyped(number.toString(locale, grouped), locale, scale), number);
    (void)number.times(number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the locale and the scale: a whole number or money's four decimals.
    const QLocale& locale = localeNumber(data[0] >> 1);
    const int scale = data[0] & 1 ? 4 : 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    if (const auto stored = Decimal::from(text, scale))
        checkReadsBack(*stored, scale, locale);
    if (const auto typed = Decimal::fromTyped(text, locale, scale))
        checkReadsBack(*typed, scale, locale);
    if (size - 1 >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data + 1, sizeof value);
        if (const auto driven = Decimal::from(value, scale))
            checkReadsBack(*driven, scale, locale);
    }
    return 0;
}
