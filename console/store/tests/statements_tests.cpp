// The statements the console composes, as exact text for both dialects (a golden file), and
// every SQL Server text the console sends, checked by a T-SQL parser.

#include "qt_printing.h"

#include "store/catalogue.h"
#include "store/statements.h"

#include "sqlserver/probe_queries.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace orv::console {
namespace {

// Checks the SQL text made by StatementBuilder against fixed expectations. One helper walks the
// catalogue's tables and turns each into labelled lines for a given dialect; the golden test
// compares the lines of both dialects with a data file, and the parser test strips the labels from
// the SQL Server lines and hands the bare text to a Python script. The parser test also adds the
// catalogue's queries and a few fixed texts. A third test uses small hand-made inputs to pin down
// quoting, NULL handling and the order of bound values.
const char* dialectName(Dialect dialect)
{
    return dialect == Dialect::SqlServer ? "sqlserver" : "sqlite";
}

// Each editable table's insert of a full row, update of its first written column and delete,
// with the row found as the data module finds it: by identity, else grid key, else every column.
QStringList composedStatements(Dialect dialect)
{
    const StatementBuilder& builder = StatementBuilder::of(dialect);
    QStringList lines;
    for (const auto& source : catalogue::sources()) {
        if (source.kind != SourceDefinition::Kind::Table)
            continue;
        QList<ColumnValue> written;
        QString identity;
        // The first read-only column is taken as the identity; further read-only columns are
        // neither written nor used to find the row.
        for (const auto& column : source.columns) {
            if (!column.readOnly)
                written.append({column.name, 1});
            else if (identity.isEmpty())
                identity = column.name;
        }
        QList<ColumnValue> located;
        if (!identity.isEmpty())
            located.append({identity, 1});
        else if (!source.gridKey.isEmpty())
            located.append({source.gridKey, QStringLiteral("key")});
        else
            located = written;
        const QString prefix = QString::fromLatin1(dialectName(dialect)) + u' ' + source.name + u' ';
        lines << prefix + QStringLiteral("select: ") + builder.select(source);
        lines << prefix + QStringLiteral("insert: ") + builder.insert(source.name, written, identity).text;
        // A changed column is compared with its value as read, here a NULL.
        const auto changed = std::find_if(written.cbegin(), written.cend(), [&located](const ColumnValue& column) {
            return std::none_of(located.cbegin(), located.cend(),
                                [&column](const ColumnValue& key) { return key.column == column.column; });
        });
        // When every written column is also part of the key, as it is when the row is found by all
        // of them, nothing is left to change and the table gets no update line.
        if (changed != written.cend())
            lines << prefix + QStringLiteral("update: ")
                         + builder
                               .update(source.name, {*changed},
                                       located + QList<ColumnValue>{{changed->column, QVariant()}})
                               .text;
        lines << prefix + QStringLiteral("delete: ") + builder.remove(source.name, located).text;
    }
    return lines;
}

TEST(Statements, EachDialectComposesExactlyTheGoldenText)
{
    // Order counts in the list comparison: the golden file must hold all SQL Server lines before
    // the SQLite ones, with tables in catalogue order.
    QStringList composed = composedStatements(Dialect::SqlServer) + composedStatements(Dialect::Sqlite);
    QFile golden(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/statements.golden"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text)) << golden.fileName().toStdString();
    // Skipping empty parts drops the one after the final newline. A composed statement must itself
    // fit on one line, or it could not equal a single entry here.
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(composed, expected) << "composed now:\n" << composed.join(u'\n').toStdString();
}

TEST(Statements, ValuesFollowTheirPlaceholdersAndNullsFindNulls)
{
    const StatementBuilder& builder = StatementBuilder::of(Dialect::SqlServer);
    const Statement update =
        builder.update(QStringLiteral("t]x"), {{QStringLiteral("a"), true}, {QStringLiteral("b"), QVariant()}},
                       {{QStringLiteral("k"), QStringLiteral("o'hara")}, {QStringLiteral("n"), QVariant()}});
    // The closing bracket inside the name is doubled, so t]x becomes [t]]x]. An assigned NULL
    // keeps its placeholder, while a NULL key turns into IS NULL.
    EXPECT_EQ(update.text, u"UPDATE [t]]x] SET [a] = ?, [b] = ? WHERE [k] = ? AND [n] IS NULL");
    // Four columns go in but three values come out, as the NULL key n binds nothing. The
    // apostrophe stays single because the value is bound, not written into the text.
    EXPECT_EQ(update.values, (QVariantList{1, QVariant(), QStringLiteral("o'hara")}));
    const Statement insert =
        builder.insert(QStringLiteral("t"), {{QStringLiteral("a"), QVariant()}}, QStringLiteral("id"));
    // The only column is NULL and is left out, which leaves no column list, hence DEFAULT VALUES.
    EXPECT_EQ(insert.text, u"INSERT INTO [t] DEFAULT VALUES; SELECT SCOPE_IDENTITY()");
    EXPECT_TRUE(insert.values.isEmpty());
}

// Every query and DML text the console and the installer library send to SQL Server; batches the
// parser does not know (DEFAULT VALUES, EXEC) stay under exact text alone.
TEST(Statements, EverySqlServerTextParsesAsTransactSql)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the parser is a host program; the Linux builds run this test";
#endif
    QStringList texts;
    for (const auto& line : composedStatements(Dialect::SqlServer)) {
        // Keeps all that follows the first ": ", so a later ": " inside the statement survives.
        const QString text = line.section(QStringLiteral(": "), 1);
        if (!text.contains(QStringLiteral("DEFAULT VALUES")))
            texts << text;
    }
    for (const auto& source : catalogue::sources()) {
        if (source.isQuery())
            texts << source.sqlServerText;
    }
    for (const char16_t* text : {catalogue::kActiveScanningRead, catalogue::kActiveScanningOn,
                                 catalogue::kActiveScanningOff, catalogue::kDeleteComputer})
        texts << QString::fromUtf16(text);
    for (const std::string_view text : {setup::probe_queries::kServerProperties, setup::probe_queries::kDatabaseExists,
                                        setup::probe_queries::kCurrentUser, setup::probe_queries::kConfigurationValue})
        texts << QString::fromLatin1(text.data(), qsizetype(text.size()));

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    for (const auto& text : std::as_const(texts))
        file.write(QString(text).replace(u'\r', u' ').replace(u'\n', u' ').toUtf8() + '\n');
    // Closing flushes the buffered text before the parser reads it; the file itself remains until
    // the object is destroyed.
    file.close();
    QProcess parser;
    parser.start(QStringLiteral(ORV_PYTHON3),
                 {QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/parse_tsql.py"), file.fileName()});
    // A failed start or a run beyond 60 seconds stops the test here, before an exit code is read
    // that would mean nothing.
    ASSERT_TRUE(parser.waitForFinished(60000)) << parser.errorString().toStdString();
    EXPECT_EQ(parser.exitCode(), 0) << parser.readAllStandardOutput().toStdString()
                                    << parser.readAllStandardError().toStdString();
}

} // namespace
} // namespace orv::console
