/*
 * Turns the configuration tables into text and back, and brings a database to the state a text
 * describes. For an export, readConfiguration fetches the rows and configurationText writes them
 * out. For an import, parseConfiguration checks a text against the catalogue, compareConfiguration
 * sets its tables against the stored ones, and applyConfiguration writes the differences in one
 * transaction. The steps share the column list of configurationColumns: a value's place in its row
 * is what ties it to its column, in the text, the comparison and the statements alike.
 */
#include "store/configuration_file.h"

#include "store/change_record.h"
#include "store/connection.h"
#include "store/failure.h"

#include <algorithm>

namespace orv::console {
namespace {

// Compared with the whole of the first line that counts, so another number or even a trailing
// blank gets the file refused.
const QString kHeader = QStringLiteral("orvalis-configuration 1");

bool isConfiguration(const SourceDefinition& source, bool withPasswords)
{
    if (source.kind != SourceDefinition::Kind::Table || source.name == QStringView(kChangeRecordTable))
        return false;
    // One secret column leaves out the whole table, not just that column, because
    // parseConfiguration accepts a table only with its full list of columns.
    return withPasswords
           || std::none_of(source.columns.cbegin(), source.columns.cend(),
                           [](const ColumnDefinition& column) { return column.secret; });
}

// The column of its own that tells the table's rows apart; -1 where only all their values do.
int keyColumn(const SourceDefinition& table, const QStringList& columns)
{
    // The callers pass only the columns the console writes, so a gridKey that names a read-only
    // column is not found here and the rows are told apart by all their values.
    for (int i = 0; i < int(columns.size()); ++i) {
        if (columns[i].compare(table.gridKey, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// As the database compares names: without regard to case or trailing blanks.
QString comparable(const ConfigurationValue& value)
{
    if (!value)
        return {};
    QString text = value->toLower();
    while (text.endsWith(u' '))
        text.chop(1);
    // The leading = keeps an empty text apart from NULL, since QString counts a null and an empty
    // string as equal. "BIOS  " becomes "=bios", "" becomes "=", and NULL stays empty.
    return u'=' + text;
}

// The text readConfiguration sorts a row by: the key column's value alone, or all values where key
// is -1. NULL gives an empty part and a text one that starts with =, so NULL comes before even an
// empty text.
QString rowOrder(const ConfigurationRow& row, int key)
{
    QStringList parts;
    for (int i = 0; i < int(row.size()); ++i) {
        if (key < 0 || i == key)
            parts << (row[i] ? u'=' + *row[i] : QString());
    }
    // Without a separator, the rows ("a", "b=c") and ("a=b", "c") would both give "=a=b=c" and
    // count as equal in the order.
    return parts.join(u'\x1f');
}

ConfigurationValue valueText(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    // QVariant would spell a Boolean "true" or "false". As 1 or 0 it reads the same as from an
    // engine that gives such a column as a number.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// parseValues undoes this escaping, so the two must change together. Line breaks are escaped
// because parseConfiguration splits the text into lines before it looks at quotes: a raw one would
// cut the row in two.
QString quoted(const ConfigurationValue& value)
{
    // Without quotes, so that it differs from the text "NULL", which is written with them.
    if (!value)
        return QStringLiteral("NULL");
    QString text;
    text.reserve(value->size() + 2);
    text += u'"';
    for (const QChar c : *value) {
        switch (c.unicode()) {
        case u'"': text += QStringLiteral("\\\""); break;
        case u'\\': text += QStringLiteral("\\\\"); break;
        case u'\n': text += QStringLiteral("\\n"); break;
        case u'\r': text += QStringLiteral("\\r"); break;
        case u'\t': text += QStringLiteral("\\t"); break;
        default: text += c;
        }
    }
    return text + u'"';
}

// Does not return, so the code after a call may rely on the condition having held. Lines are
// counted from 1.
[[noreturn]] void refuse(qsizetype line, const QString& what)
{
    throw Failure(QStringLiteral("Line %1 of the configuration file: %2. Nothing was changed.").arg(line).arg(what));
}

// The values of a row line after "row ".
ConfigurationRow parseValues(QStringView text, qsizetype line)
{
    // The text passed in begins right after the word row, so offset 0 is column 4 of the line.
    // That is why the messages give at + 4.
    ConfigurationRow values;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text[at] == u' ') {
            ++at;
            continue;
        }
        // NULL counts only as a whole word: NULLS falls through to the check for a quote and is
        // refused.
        if (text.mid(at).startsWith(u"NULL") && (at + 4 == text.size() || text[at + 4] == u' ')) {
            values << std::nullopt;
            at += 4;
            continue;
        }
        if (text[at] != u'"')
            refuse(line, QStringLiteral("a value must be NULL or a text in double quotes (column %1)").arg(at + 4));
        QString value;
        bool closed = false;
        // Starts behind the opening quote and, at the closing one, leaves at on the character
        // after it. Running off the end leaves closed false.
        for (++at; at < text.size(); ++at) {
            const QChar c = text[at];
            if (c == u'"') {
                closed = true;
                ++at;
                break;
            }
            if (c != u'\\') {
                value += c;
                continue;
            }
            // A backslash as the line's last character has nothing to escape. Leaving the loop
            // here avoids reading past the end, and the text is then refused as not closed.
            if (++at == text.size())
                break;
            switch (text[at].unicode()) {
            case u'"': value += u'"'; break;
            case u'\\': value += u'\\'; break;
            case u'n': value += u'\n'; break;
            case u'r': value += u'\r'; break;
            case u't': value += u'\t'; break;
            default: refuse(line, QStringLiteral("\\%1 stands for nothing (column %2)").arg(text[at]).arg(at + 4));
            }
        }
        if (!closed)
            refuse(line, QStringLiteral("a text is not closed by a double quote"));
        // Refuses "a""b", which could otherwise pass for two values or for a doubled quote.
        if (at < text.size() && text[at] != u' ')
            refuse(line, QStringLiteral("values must be separated by a blank (column %1)").arg(at + 4));
        values << value;
    }
    return values;
}

// Describes the columns for the statements and the change record; field i belongs to columns[i]. A
// column of type Text goes in the code page, any other, or one the catalogue does not know, as
// Unicode.
QList<Field> fieldsOf(const SourceDefinition& table, const QStringList& columns)
{
    QList<Field> fields;
    for (const QString& name : columns) {
        const ColumnDefinition* definition = table.column(name);
        const bool single = definition && definition->type == ColumnType::Text;
        fields.append(
            {name, true, false, single ? TextStorage::CodePage : TextStorage::Unicode, QMetaType::QString, definition});
    }
    return fields;
}

// Values go on as text whatever the column's type; NULL becomes an empty QVariant.
Row rowOf(const ConfigurationRow& values)
{
    Row row;
    for (const auto& value : values)
        row << (value ? QVariant(*value) : QVariant());
    return row;
}

// which holds positions valid in both fields and row: all of them for the values to write, only
// the located ones for finding a row.
QList<ColumnValue> columnValues(const QList<Field>& fields, const Row& row, const QList<int>& which)
{
    QList<ColumnValue> values;
    for (const int i : which)
        values.append({fields[i].name, row[i], fields[i].storage});
    return values;
}

} // namespace

// The pointers lead into the catalogue's own list, so they are good only as long as that list
// stays in place.
QList<const SourceDefinition*> configurationTables(bool withPasswords)
{
    QList<const SourceDefinition*> tables;
    for (const SourceDefinition& source : catalogue::sources()) {
        if (isConfiguration(source, withPasswords))
            tables << &source;
    }
    return tables;
}

// The order given here is the order of the values in every ConfigurationRow, and
// parseConfiguration demands the same order of a file.
QStringList configurationColumns(const SourceDefinition& table)
{
    QStringList columns;
    for (const ColumnDefinition& column : table.columns) {
        if (!column.readOnly)
            columns << column.name;
    }
    return columns;
}

Configuration readConfiguration(Connection& connection, bool withPasswords)
{
    Configuration configuration;
    for (const SourceDefinition* table : configurationTables(withPasswords)) {
        ConfigurationTable read{table->name, configurationColumns(*table), {}};
        QStringList selected;
        for (const QString& column : read.columns)
            selected << StatementBuilder::quoted(column);
        // The columns are selected by name in the order of read.columns, so value i of a row
        // belongs to column i however the table itself is laid out.
        const TableRows rows =
            connection.readTable(QStringLiteral("SELECT %1 FROM %2")
                                     .arg(selected.join(QStringLiteral(", ")), StatementBuilder::quoted(table->name)));
        for (const Row& row : rows.rows) {
            ConfigurationRow values;
            for (const QVariant& value : row)
                values << valueText(value);
            read.rows << values;
        }
        const int key = keyColumn(*table, read.columns);
        // Sorted here by character codes and not by the query, so the order does not depend on the
        // database's collation and two exports can be compared line by line. Rows with equal sort
        // texts keep the order they were read in.
        std::stable_sort(read.rows.begin(), read.rows.end(), [key](const auto& left, const auto& right) {
            return rowOrder(left, key) < rowOrder(right, key);
        });
        configuration << read;
    }
    return configuration;
}

QString configurationText(const Configuration& configuration)
{
    QStringList lines{kHeader};
    for (const ConfigurationTable& table : configuration) {
        // A table without rows still gets these two lines. That matters on import: a table listed
        // with no rows is emptied, while one not listed is left alone.
        lines << QStringLiteral("table ") + table.name << QStringLiteral("columns ") + table.columns.join(u' ');
        for (const ConfigurationRow& row : table.rows) {
            QStringList values;
            for (const auto& value : row)
                values << quoted(value);
            lines << QStringLiteral("row ") + values.join(u' ');
        }
    }
    return lines.join(u'\n') + u'\n';
}

// Reads line by line in a fixed order: the header, then for each table its table line, its columns
// line and its rows. The last entry of configuration is the table being filled. The first mistake
// ends the parse.
Configuration parseConfiguration(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    Configuration configuration;
    bool headed = false;
    // Counts skipped lines too, so that the number in a message is the one an editor shows.
    for (qsizetype number = 1; number <= lines.size(); ++number) {
        QStringView line = lines[number - 1];
        // Files saved with Windows line ends leave a carriage return here, which would spoil the
        // comparison with the header and the last column's name.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        if (!headed) {
            if (line != kHeader)
                refuse(number, QStringLiteral("the file does not start with \"%1\"").arg(kHeader));
            headed = true;
        } else if (line.startsWith(u"table ")) {
            const QString name = line.mid(6).toString();
            // Tables with secret columns are accepted too, since the file may come from an export
            // with passwords.
            const auto tables = configurationTables(true);
            const auto known = std::find_if(tables.cbegin(), tables.cend(), [&](const SourceDefinition* table) {
                return table->name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (known == tables.cend())
                refuse(number, QStringLiteral("\"%1\" is not a configuration table").arg(name));
            for (const ConfigurationTable& earlier : std::as_const(configuration)) {
                // Both names are in the catalogue's spelling by now, so a table repeated in other
                // letter case is caught as well. compareConfiguration also relies on that
                // spelling.
                if (earlier.name == (*known)->name)
                    refuse(number, QStringLiteral("table %1 stands in the file twice").arg(earlier.name));
            }
            configuration.append({(*known)->name, {}, {}});
        } else if (line.startsWith(u"columns ")) {
            // Columns already filled in mean a second columns line for the same table.
            if (configuration.isEmpty() || !configuration.last().columns.isEmpty())
                refuse(number, QStringLiteral("columns must follow their table's line, once"));
            ConfigurationTable& table = configuration.last();
            const QStringList expected = configurationColumns(catalogue::source(table.name));
            const QStringList given = line.mid(8).toString().split(u' ', Qt::SkipEmptyParts);
            // All columns must be there, in the catalogue's order and in any letter case, because
            // the values of a row are matched to them by position alone.
            if (given.size() != expected.size()
                || !std::equal(given.cbegin(), given.cend(), expected.cbegin(), [](const QString& a, const QString& b) {
                       return a.compare(b, Qt::CaseInsensitive) == 0;
                   }))
                refuse(number, QStringLiteral("table %1 has the columns %2").arg(table.name, expected.join(u' ')));
            table.columns = expected;
        } else if (line.startsWith(u"row ") || line == u"row") {
            if (configuration.isEmpty() || configuration.last().columns.isEmpty())
                refuse(number, QStringLiteral("a row must follow its table's columns"));
            ConfigurationTable& table = configuration.last();
            ConfigurationRow row = parseValues(line.mid(3), number);
            // A bare row line parses to no values and is refused here with the count.
            if (row.size() != table.columns.size())
                refuse(number, QStringLiteral("the row has %1 values; table %2 has %3 columns")
                                   .arg(row.size())
                                   .arg(table.name)
                                   .arg(table.columns.size()));
            table.rows << row;
        } else {
            refuse(number, QStringLiteral("a line starts with table, columns or row"));
        }
    }
    if (!headed)
        throw Failure(QStringLiteral("The configuration file is empty. Nothing was changed."));
    // A table without a columns line has no rows either, and compareConfiguration would take that
    // as a wish to remove every stored row.
    for (const ConfigurationTable& table : std::as_const(configuration)) {
        if (table.columns.isEmpty())
            throw Failure(QStringLiteral("Table %1 of the configuration file has no columns line. Nothing was changed.")
                              .arg(table.name));
    }
    return configuration;
}

// Pairs each row of the file with a stored one. A stored row is used up once paired, and what is
// left over at the end is to be removed.
QList<TableChanges> compareConfiguration(const Configuration& stored, const Configuration& file)
{
    QList<TableChanges> changes;
    for (const ConfigurationTable& wanted : file) {
        const auto held = std::find_if(stored.cbegin(), stored.cend(),
                                       [&](const ConfigurationTable& table) { return table.name == wanted.name; });
        // A copy to strike rows from. A table not among the stored ones starts with none, so all
        // the file's rows count as added.
        QList<ConfigurationRow> remaining = held == stored.cend() ? QList<ConfigurationRow>() : held->rows;
        const int key = keyColumn(catalogue::source(wanted.name), wanted.columns);
        TableChanges table{wanted.name, {}, {}, {}};
        for (const ConfigurationRow& row : wanted.rows) {
            const auto same = std::find_if(remaining.begin(), remaining.end(), [&](const ConfigurationRow& candidate) {
                // Without a key, only a row equal in all values matches, so such a table has rows
                // added or removed but never changed.
                return key < 0 ? candidate == row : comparable(candidate[key]) == comparable(row[key]);
            });
            if (same == remaining.end()) {
                table.added << row;
                continue;
            }
            // Compared exactly, unlike the key: stored "BIOS" and the file's "bios" are the same
            // row, yet it is listed as changed and gets the file's spelling.
            if (*same != row)
                table.changed.append({*same, row});
            remaining.erase(same);
        }
        table.removed = remaining;
        changes << table;
    }
    return changes;
}

// Tables without changes get no line, so an empty list means there is nothing to import.
QStringList describeChanges(const QList<TableChanges>& changes)
{
    QStringList lines;
    for (const TableChanges& table : changes) {
        if (!table.isEmpty())
            lines << QStringLiteral("%1: %2 added, %3 changed, %4 removed")
                         .arg(table.table)
                         .arg(table.added.size())
                         .arg(table.changed.size())
                         .arg(table.removed.size());
    }
    return lines;
}

void applyConfiguration(Connection& connection, const QList<TableChanges>& changes)
{
    ChangeRecorder& recorder = connection.changeRecorder();
    const StatementBuilder& statements = StatementBuilder::of(connection.dialect());
    // Looked for, and created where missing, outside the import's transaction.
    recorder.isRecording();
    // From here on the statements and their records share one transaction. Any Failure up to and
    // including the commit leads to the rollback below.
    connection.begin();
    try {
        for (const TableChanges& table : changes) {
            const SourceDefinition& source = catalogue::source(table.table);
            const QStringList columns = configurationColumns(source);
            const QList<Field> fields = fieldsOf(source, columns);
            QList<int> every;
            for (int i = 0; i < int(columns.size()); ++i)
                every << i;
            const int key = keyColumn(source, columns);
            // The columns that find a stored row: the key alone, or all of them where the table
            // has none.
            const QList<int> located = key < 0 ? every : QList<int>{key};
            const auto exactlyOne = [&](const Statement& statement) {
                const qint64 affected = connection.write(statement, connection.commandTimeout());
                // None means that the row is no longer as it was read, more than one that the
                // located values do not single it out. Either way the exception undoes the whole
                // import.
                if (affected != 1)
                    throw Failure(QStringLiteral("Table %1 holds %2 rows where the file's change meant one; nothing "
                                                 "was changed.")
                                      .arg(table.table)
                                      .arg(affected));
            };
            // Removals come first, so a row added further down cannot clash with one that the same
            // import takes out of the table.
            for (const ConfigurationRow& removed : table.removed) {
                const Row row = rowOf(removed);
                exactlyOne(statements.remove(source.name, columnValues(fields, row, located)));
                recorder.record({QStringLiteral("Deleted"), source.name, change_text::key(fields, located, row),
                                 change_text::values(fields, row, false)});
            }
            for (const auto& [before, after] : table.changed) {
                const Row was = rowOf(before);
                const Row now = rowOf(after);
                // Writes all columns but finds the row by its stored values, since the key may
                // itself change in letter case or trailing blanks.
                exactlyOne(statements.update(source.name, columnValues(fields, now, every),
                                             columnValues(fields, was, located)));
                recorder.record({QStringLiteral("Changed"), source.name, change_text::key(fields, located, was),
                                 change_text::differences(fields, was, now)});
            }
            for (const ConfigurationRow& added : table.added) {
                const Row row = rowOf(added);
                QList<ColumnValue> values = columnValues(fields, row, every);
                connection.write(statements.insert(source.name, values, {}), connection.commandTimeout());
                recorder.record({QStringLiteral("Added"), source.name, change_text::key(fields, located, row),
                                 change_text::values(fields, row, true)});
            }
        }
        connection.commit();
    } catch (const Failure&) {
        try {
            connection.rollback();
        } catch (const Failure&) {
            // The import's own failure is what the administrator needs to see.
        }
        // Passes on the first failure, whether or not the rollback worked.
        throw;
    }
}

} // namespace orv::console
