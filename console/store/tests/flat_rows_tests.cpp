#include "inventory.h"
#include "qt_printing.h"

#include "store/cell_block.h"
#include "store/connection.h"
#include "store/failure.h"
#include "store/flat_rows.h"
#include "store/sort_key.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <random>

namespace orv::console {
namespace {

using testing::Engine;

// Every kind of value SQLite hands over, in columns that keep one type and in one that mixes them.
constexpr char kValues[] = "CREATE TABLE t (n INTEGER, r REAL, x TEXT, b BLOB, mixed);"
                           "INSERT INTO t VALUES (NULL, 0.1234, 'Ärger', x'00FF', 'text');"
                           "INSERT INTO t VALUES (-9223372036854775808, NULL, '', NULL, 7);"
                           "INSERT INTO t VALUES (42, 1e300, NULL, x'', 2.5);"
                           "INSERT INTO t VALUES (42, -3.0, 'Ärger', x'41', NULL);";

class ReadAll : public ::testing::TestWithParam<Engine> {
protected:
    ReadAll()
    {
        connection.setConnectionString(inventory.connectionString(GetParam()));
        connection.open();
    }

    // Qt's own driver for the same database, which gives the values the console has always shown.
    QSqlDatabase driverDatabase()
    {
        QSqlDatabase database;
        if (GetParam() == Engine::Embedded) {
            database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDriverConnection);
            database.setDatabaseName(inventory.path());
        } else {
            database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), kDriverConnection);
            database.setDatabaseName(inventory.connectionString(GetParam()));
        }
        database.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(database.open());
        return database;
    }

    ~ReadAll() override { QSqlDatabase::removeDatabase(kDriverConnection); }

    static inline const QString kDriverConnection = QStringLiteral("reference");
    testing::Inventory inventory{kValues};
    Connection connection{inventory.folder()};
};

// The flat rows read back as the driver's own values would: of the same type, equal, NULL alike.
TEST_P(ReadAll, GivesTheValuesTheDriverGives)
{
    const QString query = QStringLiteral("SELECT n, r, x, b, mixed, n * 2 AS twice FROM t");
    QStringList names;
    const FlatRows rows = connection.readAll(query, names);

    QSqlQuery driver(driverDatabase());
    ASSERT_TRUE(driver.exec(query));
    QStringList driverNames;
    for (int i = 0; i < driver.record().count(); ++i)
        driverNames << driver.record().fieldName(i);
    EXPECT_EQ(names, driverNames);
    int row = 0;
    for (; driver.next(); ++row) {
        ASSERT_LT(row, rows.rowCount());
        for (int column = 0; column < names.size(); ++column) {
            const QVariant expected = driver.value(column);
            const QVariant flat = rows.value(row, column);
            SCOPED_TRACE(QStringLiteral("row %1, %2").arg(row).arg(names[column]).toStdString());
            EXPECT_EQ(flat.isNull(), expected.isNull());
            if (!expected.isNull()) {
                EXPECT_EQ(flat.typeId(), expected.typeId());
                EXPECT_EQ(flat, expected);
            }
        }
    }
    EXPECT_EQ(rows.rowCount(), row);
}

// Read a row or so at a time, the rows come out as read at once: of the same type, equal, NULL
// alike, each readable as soon as its block is in.
TEST_P(ReadAll, InBlocksGivesWhatAReadAtOnceGives)
{
    const QString query = QStringLiteral("SELECT n, r, x, b, mixed, n * 2 AS twice FROM t");
    QStringList names;
    const FlatRows whole = connection.readAll(query, names);
    const auto expectSame = [&](const auto& rows, int row) {
        for (int column = 0; column < names.size(); ++column) {
            SCOPED_TRACE(QStringLiteral("row %1, %2").arg(row).arg(names[column]).toStdString());
            const QVariant expected = whole.value(row, column);
            const QVariant read = rows.value(row, column);
            EXPECT_EQ(read.isNull(), expected.isNull());
            if (!expected.isNull()) {
                EXPECT_EQ(read.typeId(), expected.typeId());
                EXPECT_EQ(read, expected);
            }
        }
    };
    const std::unique_ptr<RowStream> stream = connection.readInBlocks(query, [](bool) {});
    std::optional<FlatRows::Builder> rows;
    for (bool more = true; more;) {
        CellBlock block;
        more = stream->read(block, 1);
        if (!rows)
            rows.emplace(int(stream->columnNames().size()));
        block.addTo(*rows);
        for (int row = 0; row < rows->rowCount(); ++row)
            expectSame(*rows, row);
    }
    connection.readingEnded();
    EXPECT_EQ(stream->columnNames(), names);
    const FlatRows read = rows->finish();
    ASSERT_EQ(read.rowCount(), whole.rowCount());
    for (int row = 0; row < read.rowCount(); ++row)
        expectSame(read, row);
}

// A list read in blocks holds the connection: anything else first has it read to its end, and
// closing the connection has it dropped.
TEST_P(ReadAll, AnotherCallFirstHasTheListInBlocksReadToItsEnd)
{
    QList<bool> asked;
    std::unique_ptr<RowStream> stream;
    const auto finish = [&](bool drop) {
        asked << drop;
        if (drop)
            stream.reset();
        connection.readingEnded();
    };
    stream = connection.readInBlocks(QStringLiteral("SELECT n FROM t"), finish);
    EXPECT_EQ(connection.readValue(QStringLiteral("SELECT COUNT(*) FROM t"), 5), 4);
    EXPECT_EQ(asked, QList<bool>{false});
    stream = connection.readInBlocks(QStringLiteral("SELECT n FROM t"), finish);
    connection.close();
    EXPECT_EQ(asked, (QList<bool>{false, true}));
    EXPECT_FALSE(stream);
}

TEST_P(ReadAll, ReportsTheDatabasesWordsForAQueryThatFails)
{
    QStringList names;
    try {
        connection.readAll(QStringLiteral("SELECT * FROM nowhere"), names);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().contains(u"nowhere")) << failure.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadAll, ::testing::Values(Engine::Embedded, Engine::Odbc),
                         [](const auto& engine) { return engine.param == Engine::Embedded ? "Embedded" : "Odbc"; });

// Ranks order rows as the values' sort keys do, equal keys alike, in text and number columns.
TEST(FlatRows, RanksOrderRowsAsTheirSortKeys)
{
    const QList<QVariant> texts{QStringLiteral("b"), QVariant(QMetaType::fromType<QString>()),
                                QStringLiteral("B"), QStringLiteral("10"),
                                QStringLiteral("9"), QStringLiteral("ä"),
                                QStringLiteral("A"), QString(QStringLiteral("")),
                                QStringLiteral("a ")};
    const QList<QVariant> numbers{qlonglong(3),       QVariant(QMetaType::fromType<qlonglong>()),
                                  qlonglong(-1),      qlonglong(3),
                                  qlonglong(1) << 60, qlonglong(0),
                                  qlonglong(-1),      qlonglong(2),
                                  qlonglong(1)};
    FlatRows::Builder builder(2);
    for (qsizetype row = 0; row < texts.size(); ++row) {
        builder.append(texts[row]);
        builder.append(numbers[row]);
    }
    const FlatRows rows = builder.finish();
    ASSERT_TRUE(rows.texts(0));
    EXPECT_EQ(rows.texts(0)->distinctCount(), 8u);
    EXPECT_FALSE(rows.texts(1));
    for (const auto& [column, values, numeric] :
         {std::tuple(0, texts, false), std::tuple(0, texts, true), std::tuple(1, numbers, true)}) {
        const std::vector<std::uint32_t> ranks = rows.ranks(column, numeric);
        ASSERT_EQ(ranks.size(), std::size_t(values.size()));
        for (qsizetype left = 0; left < values.size(); ++left) {
            for (qsizetype right = 0; right < values.size(); ++right) {
                const int expected = SortKey::of(values[left], numeric).compare(SortKey::of(values[right], numeric));
                const int ranked = ranks[left] < ranks[right] ? -1 : (ranks[right] < ranks[left] ? 1 : 0);
                EXPECT_EQ(ranked, expected < 0 ? -1 : (expected > 0 ? 1 : 0))
                    << column << numeric << ' ' << left << ' ' << right;
            }
        }
    }
}

// Sorted as numbers, a text sorts by its figures in turn: a whole number, a fraction, the sign
// it starts with; one without figures as 0.
TEST(SortKey, TextsSortedAsNumbersGoByTheirFigures)
{
    const QStringList ascending{"-2.5 V",           "none",  "0.5",           "2 * 800 Mhz", "2 * 2400 Mhz",
                                "2 * 2400 Mhz (2)", "12.25", "16 * 3000 Mhz", "8192 KB",     "131072 KB"};
    for (qsizetype i = 0; i + 1 < ascending.size(); ++i)
        EXPECT_LT(SortKey::of(ascending[i], true).compare(SortKey::of(ascending[i + 1], true)), 0)
            << ascending[i].toStdString() << " before " << ascending[i + 1].toStdString();
    EXPECT_EQ(SortKey::of(QStringLiteral("8192 KB"), true).compare(SortKey::of(qlonglong(8192), true)), 0);
    EXPECT_EQ(SortKey::of(QStringLiteral("1e3"), true).compare(SortKey::of(1000.0, true)), 0);
}

// Columns long enough to be ranked by sorting pieces of their texts, or by the numbers their
// digits make, rank as their sort keys order them: dates and times and the like, texts far alike
// before they differ, texts beyond Latin-1, texts ending in NULs, numbers as texts and as numbers.
TEST(FlatRows, LongColumnsRankAsTheirSortKeys)
{
    std::mt19937 random(7);
    const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    const auto two = [](int number) { return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')); };
    const auto dateTime = [&] {
        return QStringLiteral("20%1-%2-%3 %4:%5:%6")
            .arg(two(pick(30)), two(1 + pick(12)), two(1 + pick(28)), two(pick(24)), two(pick(60)), two(pick(3)));
    };
    const std::vector<std::pair<const char*, std::function<QVariant(int)>>> columns{
        {"dates and times", [&](int) { return dateTime(); }},
        {"dates and times, one of another form",
         [&](int row) { return row == 1500 ? QStringLiteral("2024-1-05 10:00:00") : dateTime(); }},
        {"texts alike far into them",
         [&](int) {
             return QStringLiteral("Workstation of the %1 floor, room %2")
                 .arg(pick(3) ? "first" : "FIRST")
                 .arg(pick(900));
         }},
        {"texts beyond Latin-1",
         [&](int) { return QStringLiteral("Σύστημα %1 ÄÖ µ").arg(pick(700)) + QChar(pick(2) ? u'Ω' : u'ω'); }},
        {"texts and their ends in NULs",
         [&](int) {
             return QStringLiteral("host-%1").arg(pick(400)) + QString(pick(3), QChar(0)) + (pick(4) ? "" : "a");
         }},
        {"numbers as texts", [&](int) { return QStringLiteral("%1").arg((pick(2000) - 1000) / 8.0); }},
        {"numbers", [&](int) { return QVariant(qlonglong(pick(5000) - 2500) * (qlonglong(1) << pick(50))); }},
    };
    for (const auto& [what, value] : columns) {
        SCOPED_TRACE(what);
        QList<QVariant> values;
        for (int row = 0; row < 3000; ++row)
            values << (row % 97 == 5 ? QVariant() : value(row));
        FlatRows::Builder builder(1);
        for (const QVariant& cell : std::as_const(values))
            builder.append(cell.isNull() && !values[0].isNull() ? QVariant(values[0].metaType()) : cell);
        const FlatRows rows = builder.finish();
        for (const bool numeric : {false, true}) {
            const std::vector<std::uint32_t> ranks = rows.ranks(0, numeric);
            ASSERT_EQ(ranks.size(), std::size_t(values.size()));
            std::vector<SortKey> keys;
            for (const QVariant& cell : std::as_const(values))
                keys.push_back(SortKey::of(cell, numeric));
            std::vector<int> order(values.size());
            std::iota(order.begin(), order.end(), 0);
            std::ranges::stable_sort(order, [&](int left, int right) { return keys[left].compare(keys[right]) < 0; });
            for (std::size_t i = 1; i < order.size(); ++i) {
                const int before = order[i - 1];
                const int after = order[i];
                if (keys[before].compare(keys[after]) == 0)
                    ASSERT_EQ(ranks[before], ranks[after]) << numeric << ' ' << values[before].toString().toStdString()
                                                           << ' ' << values[after].toString().toStdString();
                else
                    ASSERT_LT(ranks[before], ranks[after]) << numeric << ' ' << values[before].toString().toStdString()
                                                           << ' ' << values[after].toString().toStdString();
            }
        }
    }
}

// A column that starts as texts or numbers and then gets a value of another type keeps every value.
TEST(FlatRows, KeepsAColumnWhoseTypesDiffer)
{
    FlatRows::Builder builder(2);
    for (const auto& [first, second] : {std::pair<QVariant, QVariant>(QStringLiteral("x"), qlonglong(1)),
                                        {qlonglong(5), QStringLiteral("y")},
                                        {2.5, QVariant()}}) {
        builder.append(first);
        builder.append(second);
    }
    const FlatRows rows = builder.finish();
    EXPECT_EQ(rows.value(0, 0), QVariant(QStringLiteral("x")));
    EXPECT_EQ(rows.value(1, 0), QVariant(qlonglong(5)));
    EXPECT_EQ(rows.value(2, 0), QVariant(2.5));
    EXPECT_EQ(rows.value(0, 1), QVariant(qlonglong(1)));
    EXPECT_EQ(rows.value(1, 1), QVariant(QStringLiteral("y")));
    EXPECT_TRUE(rows.value(2, 1).isNull());
    EXPECT_TRUE(rows.ranks(0, false).empty());
}

// A column whose first texts are all distinct keeps its texts as they come, one per cell; texts
// that come again later still read back, rank and filter alike.
TEST(FlatRows, ColumnOfDistinctTextsKeepsLaterRepeats)
{
    FlatRows::Builder builder(1);
    QStringList texts;
    for (int row = 0; row < 5000; ++row)
        texts << QStringLiteral("Host-%1").arg(row);
    texts << QStringLiteral("host-7") << QStringLiteral("HOST-7") << QStringLiteral("Ärger") << QStringLiteral("ärger");
    for (const QString& text : std::as_const(texts)) {
        const QByteArray utf8 = text.toUtf8();
        builder.appendUtf8(utf8.constData(), int(utf8.size()));
    }
    const FlatRows rows = builder.finish();
    ASSERT_EQ(rows.rowCount(), texts.size());
    for (int row = 0; row < rows.rowCount(); ++row)
        ASSERT_EQ(rows.value(row, 0), QVariant(texts[row])) << row;
    const std::vector<std::uint32_t> ranks = rows.ranks(0, false);
    EXPECT_EQ(ranks[7], ranks[5000]);
    EXPECT_EQ(ranks[5000], ranks[5001]);
    EXPECT_EQ(ranks[5002], ranks[5003]);
    EXPECT_LT(ranks[10], ranks[100]); // "host-10" before "host-100"
}

// Texts read back as they were kept, in Latin-1 until one does not fit it and in UTF-16 from then
// on: at the ends of chunks, across them, longer than one, and empty ones where no chunk is.
TEST(TextStore, KeepsEveryTextInLatin1AndThenInUtf16)
{
    constexpr int kChunk = int(TextStore::kChunkCharacters);
    const QString fillsTheChunk = QString(kChunk - 3, u'f');
    const QStringList texts{QString(), // before any chunk
                            QStringLiteral("abc"),
                            fillsTheChunk,
                            QString(), // at the end of a full chunk
                            QStringLiteral("x"),
                            QString(kChunk, u'w'), // does not fit the rest of the chunk, fits a whole one
                            QString(),
                            QStringLiteral("Ärger ½"),
                            QString(2 * kChunk + 5, u'l'), // longer than a chunk
                            QString(),
                            QStringLiteral("after"),
                            QString(kChunk - 2, u'g'), // starts the next chunk, leaving room behind
                            QStringLiteral("Łódź"),    // not Latin-1: from here on UTF-16
                            QStringLiteral("Ärger"),
                            QString(),
                            QString(kChunk + 1, u'\u00e9'),
                            QStringLiteral("\u65e5\u672c")};
    TextStore store;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QByteArray utf8 = texts[i].toUtf8();
        EXPECT_EQ(store.append(std::string_view(utf8.constData(), std::size_t(utf8.size()))), std::uint32_t(i));
        EXPECT_EQ(store.isLatin1(), i < 12) << i;
    }
    const auto readsBack = [&](const char* when) {
        ASSERT_EQ(store.size(), std::uint32_t(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString text = store.toString(std::uint32_t(i));
            EXPECT_FALSE(text.isNull()) << when << ' ' << i;
            EXPECT_EQ(text, texts[i]) << when << ' ' << i;
        }
    };
    readsBack("kept");
    store.shrinkToFit();
    readsBack("shrunk");

    TextStore invalid;
    invalid.append("\xff\xfe");
    EXPECT_FALSE(invalid.isLatin1());
    EXPECT_EQ(invalid.toString(0), QString::fromUtf8("\xff\xfe"));
}

// The Computers list keeps its rows flat; its grid sorts and filters them as it does any list:
// by the values' sort keys, and by the text shown.
} // namespace
} // namespace orv::console
