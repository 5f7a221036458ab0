/*
 * Turns the result of an executed ODBC statement into the console's rows, in two shapes.
 * readTableRows fetches one row at a time and makes a QVariant of each cell. FlatRowReader feeds a
 * CellBlock or a FlatRows::Builder instead: if every column has a usable size it binds buffers, so
 * that one SQLFetch can bring many rows, while a single column without one sends the whole result
 * through SQLGetData cell by cell. Both shapes start from describe and valueType. The statement
 * must outlive the reader, whose State lends the driver pointers to its own memory and takes them
 * back when destroyed.
 */
#include "store/odbc_rows.h"

#include "store/cell_block.h"
#include "store/failure.h"
#include "store/odbc_statement.h"
#include "store/worker_thread.h"

#include <QDateTime>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

namespace orv::console {
namespace {

// Names and texts are read from SQLWCHAR buffers as char16_t, and lengths in bytes are divided by
// this size, so a wider SQLWCHAR would garble both.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC's wide characters must be UTF-16 code units");

// What describe learned of one column. For texts size counts characters, for binary values bytes;
// bindingOf takes 0 as no usable bound.
struct ResultColumn {
    QString name;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    bool isUnsigned = false;
};

// Asks the driver for the columns before a row is fetched. A statement without a result set has 0
// of them and gives an empty vector.
std::vector<ResultColumn> describe(OdbcStatement& statement)
{
    SQLHSTMT const handle = statement.handle();
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(handle, &count)))
        statement.fail();
    std::vector<ResultColumn> columns(std::size_t(std::max<SQLSMALLINT>(count, 0)));
    for (SQLUSMALLINT i = 0; i < columns.size(); ++i) {
        ResultColumn& column = columns[i];
        std::array<SQLWCHAR, 256> name{};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(handle, SQLUSMALLINT(i + 1), name.data(), SQLSMALLINT(name.size()),
                                           &nameLength, &column.type, &column.size, &digits, &nullable)))
            statement.fail();
        // The driver reports a name's full length even when it cut the name to fit the buffer, so
        // the length is held to 255 units, the last being the terminator's: a name of 300 keeps
        // its first 255.
        column.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(name.data()),
                                         std::clamp<qsizetype>(nameLength, 0, qsizetype(name.size() - 1)));
        // Stays SQL_FALSE where the driver gives no answer, and the column then counts as signed.
        SQLLEN isUnsigned = SQL_FALSE;
        SQLColAttributeW(handle, SQLUSMALLINT(i + 1), SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
        column.isUnsigned = isUnsigned == SQL_TRUE;
    }
    return columns;
}

// The type Qt's ODBC driver gave a column's values, which the console's rules expect.
QMetaType::Type valueType(const ResultColumn& column)
{
    // The type chosen here decides how cellValue, bindingOf and appendRead read the column. SQL
    // Server's tinyint runs from 0 to 255, so it is unsigned whatever the driver reports. Type
    // codes not listed, a driver's own among them, are read as bytes.
    switch (column.type) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return QMetaType::Double; // read as exact text
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIT: return column.isUnsigned ? QMetaType::UInt : QMetaType::Int;
    case SQL_TINYINT: return QMetaType::UInt;
    case SQL_BIGINT: return QMetaType::LongLong;
    case SQL_TYPE_DATE:
    case SQL_DATE: return QMetaType::QDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return QMetaType::QTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return QMetaType::QDateTime;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_GUID: return QMetaType::QString;
    default: return QMetaType::QByteArray;
    }
}

// Only the narrow character types depend on a code page; columns that hold no text get Unicode as
// well, by default.
TextStorage storageOf(const ResultColumn& column)
{
    switch (column.type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR: return TextStorage::CodePage;
    default: return TextStorage::Unicode;
    }
}

// A value read in parts with SQLGetData: text (wide) or bytes; nothing for NULL.
template <typename Unit>
std::optional<std::basic_string<Unit>> readParts(OdbcStatement& statement, SQLUSMALLINT column, SQLSMALLINT cType)
{
    // SQLGetData ends each wide part with a terminator, which takes one of the 2048 units; bytes
    // have none and may fill the buffer.
    constexpr std::size_t kTerminator = std::is_same_v<Unit, char16_t> ? 1 : 0;
    std::basic_string<Unit> value;
    std::array<Unit, 2048> buffer{};
    // Each call goes on where the last one stopped, and the indicator gives the bytes that were
    // left before it. A text of 5000 units reports 10000, 5906 and 1812 bytes and arrives in parts
    // of 2047, 2047 and 906 units.
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement.handle(), column, cType, buffer.data(), SQLLEN(sizeof buffer), &indicator);
        if (rc == SQL_NO_DATA)
            return value;
        if (!SQL_SUCCEEDED(rc))
            statement.fail();
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        const std::size_t room = buffer.size() - kTerminator;
        // SQL_SUCCESS_WITH_INFO can also carry an unrelated warning, so the length has to confirm
        // the cut. SQL_NO_TOTAL is negative and must be tested before the cast to an unsigned
        // size.
        const bool truncated =
            rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || std::size_t(indicator) / sizeof(Unit) > room);
        value.append(buffer.data(), truncated ? room : std::size_t(indicator) / sizeof(Unit));
        if (!truncated)
            return value;
    }
}

// Reads a value of fixed size in a single call. Value must be the C type that cType names, because
// the driver writes to it by cType.
template <typename Value>
std::optional<Value> readFixed(OdbcStatement& statement, SQLUSMALLINT column, SQLSMALLINT cType)
{
    Value value{};
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(statement.handle(), column, cType, &value, SQLLEN(sizeof value), &indicator)))
        statement.fail();
    if (indicator == SQL_NULL_DATA)
        return std::nullopt;
    return value;
}

QDate dateOf(const SQL_DATE_STRUCT& date)
{
    return QDate(date.year, date.month, date.day);
}

QTime timeOf(const SQL_TIME_STRUCT& time)
{
    return QTime(time.hour, time.minute, time.second);
}

// ODBC counts fraction in nanoseconds: 123456789 gives 123 milliseconds, the rest being cut off,
// not rounded.
QTime timeOf(const SQL_TIMESTAMP_STRUCT& stamp)
{
    return QTime(stamp.hour, stamp.minute, stamp.second, int(stamp.fraction / 1000000));
}

QVariant cellValue(OdbcStatement& statement, SQLUSMALLINT column, QMetaType::Type type)
{
    // A NULL becomes a null QVariant that still carries the column's type, unlike a NULL text
    // further down.
    const auto orNull = [type](const auto& value, auto make) {
        return value ? make(*value) : QVariant(QMetaType(type));
    };
    switch (type) {
    case QMetaType::Int:
        return orNull(readFixed<SQLINTEGER>(statement, column, SQL_C_SLONG), [](auto v) { return QVariant(int(v)); });
    case QMetaType::UInt:
        return orNull(readFixed<SQLUINTEGER>(statement, column, SQL_C_ULONG), [](auto v) { return QVariant(uint(v)); });
    case QMetaType::LongLong:
        return orNull(readFixed<SQLBIGINT>(statement, column, SQL_C_SBIGINT),
                      [](auto v) { return QVariant(qlonglong(v)); });
    case QMetaType::QDate:
        return orNull(readFixed<SQL_DATE_STRUCT>(statement, column, SQL_C_TYPE_DATE),
                      [](const auto& v) { return QVariant(dateOf(v)); });
    case QMetaType::QTime:
        return orNull(readFixed<SQL_TIME_STRUCT>(statement, column, SQL_C_TYPE_TIME),
                      [](const auto& v) { return QVariant(timeOf(v)); });
    case QMetaType::QDateTime:
        return orNull(readFixed<SQL_TIMESTAMP_STRUCT>(statement, column, SQL_C_TYPE_TIMESTAMP),
                      [](const auto& v) { return QVariant(QDateTime(QDate(v.year, v.month, v.day), timeOf(v))); });
    case QMetaType::QByteArray:
        return orNull(readParts<char>(statement, column, SQL_C_BINARY),
                      [](const auto& v) { return QVariant(QByteArray(v.data(), qsizetype(v.size()))); });
    default: {
        // Texts, and decimals as exact text; a NULL is an invalid value, as Qt's driver gave it.
        const auto text = readParts<char16_t>(statement, column, SQL_C_WCHAR);
        return text ? QVariant(QString::fromStdU16String(*text)) : QVariant();
    }
    }
}

// How a column of flat rows is bound and handed over.
enum class Form { Integer32, Unsigned32, Integer64, Text, Timestamp, Date, Time, Bytes };

// One column's room for a block: the elements lie one after another, each elementBytes long, with
// an indicator per row for its length or NULL. Once bound, the driver holds pointers into both
// vectors, so neither may be resized after that.
struct BoundColumn {
    Form form = Form::Text;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLLEN elementBytes = 0;
    std::vector<SQLBIGINT> buffer; // 8-byte aligned room for every row of a block
    std::vector<SQLLEN> indicators;

    // With elements of 104 bytes, row 3 begins at byte 312.
    const char* element(std::size_t row) const
    {
        return reinterpret_cast<const char*>(buffer.data()) + row * std::size_t(elementBytes);
    }
};

// Longer texts and values come in parts, which block fetches cannot read.
constexpr SQLULEN kLongestBound = 4000;

// Chooses the buffer form of a column, or nothing where its size is 0 or above the limit. The
// vectors stay empty until bind knows the number of rows. A text column of size 50 gets (50 + 2) *
// 2 = 104 bytes an element.
std::optional<BoundColumn> bindingOf(const ResultColumn& column)
{
    switch (valueType(column)) {
    case QMetaType::Int: return BoundColumn{Form::Integer32, SQL_C_SLONG, sizeof(SQLINTEGER), {}, {}};
    case QMetaType::UInt: return BoundColumn{Form::Unsigned32, SQL_C_ULONG, sizeof(SQLUINTEGER), {}, {}};
    case QMetaType::LongLong: return BoundColumn{Form::Integer64, SQL_C_SBIGINT, sizeof(SQLBIGINT), {}, {}};
    case QMetaType::QDateTime:
        return BoundColumn{Form::Timestamp, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT), {}, {}};
    case QMetaType::QDate: return BoundColumn{Form::Date, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT), {}, {}};
    case QMetaType::QTime: return BoundColumn{Form::Time, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT), {}, {}};
    case QMetaType::Double:
        // Wide enough for any number a driver writes as text.
        return BoundColumn{Form::Text, SQL_C_WCHAR, SQLLEN(64 * sizeof(SQLWCHAR)), {}, {}};
    case QMetaType::QString:
        if (column.size == 0 || column.size > kLongestBound)
            return std::nullopt;
        // A character of a single-byte column may take two UTF-16 units in no code page, but a
        // column's size counts units in a wide one: room for one more, and the terminator.
        return BoundColumn{Form::Text, SQL_C_WCHAR, SQLLEN((column.size + 2) * sizeof(SQLWCHAR)), {}, {}};
    default:
        if (column.size == 0 || column.size > kLongestBound)
            return std::nullopt;
        return BoundColumn{Form::Bytes, SQL_C_BINARY, SQLLEN(column.size), {}, {}};
    }
}

// Writes exactly the given number of digits, highest first, with leading zeros: 7 in 2 digits
// gives 0 from 7 / 10, then 7. Digits beyond that width are dropped, so the width stays fixed,
// which sorting as text relies on.
void appendDigits(std::string& text, unsigned value, int digits)
{
    for (int shift = digits - 1; shift >= 0; --shift) {
        unsigned divisor = 1;
        for (int i = 0; i < shift; ++i)
            divisor *= 10;
        text.push_back(char('0' + (value / divisor) % 10));
    }
}

// yyyy-MM-dd hh:mm:ss, then .zzz where the milliseconds are not 0: the embedded engine's form,
// which sorts as the moments do.
void appendDateText(std::string& text, const SQL_DATE_STRUCT& date)
{
    appendDigits(text, unsigned(date.year), 4);
    text.push_back('-');
    appendDigits(text, date.month, 2);
    text.push_back('-');
    appendDigits(text, date.day, 2);
}

void appendTimeText(std::string& text, unsigned hour, unsigned minute, unsigned second)
{
    appendDigits(text, hour, 2);
    text.push_back(':');
    appendDigits(text, minute, 2);
    text.push_back(':');
    appendDigits(text, second, 2);
}

// Hands each cell over to rows: a FlatRows::Builder, or a CellBlock for another thread to add.
template <typename Rows>
class FlatReader {
public:
    FlatReader(OdbcStatement& statement, Rows& rows) : m_statement(statement), m_rows(rows) {}

    void appendTimestamp(const SQL_TIMESTAMP_STRUCT& stamp)
    {
        m_text.clear();
        appendDateText(m_text, SQL_DATE_STRUCT{stamp.year, stamp.month, stamp.day});
        m_text.push_back(' ');
        appendTimeText(m_text, stamp.hour, stamp.minute, stamp.second);
        // A fraction of 45000000 gives 45 and the text .045; anything below 1000000 gives 0 and no
        // fraction at all.
        if (const unsigned milliseconds = unsigned(stamp.fraction / 1000000)) {
            m_text.push_back('.');
            appendDigits(m_text, milliseconds, 3);
        }
        m_rows.appendUtf8(m_text.data(), int(m_text.size()));
    }

    void appendDate(const SQL_DATE_STRUCT& date)
    {
        m_text.clear();
        appendDateText(m_text, date);
        m_rows.appendUtf8(m_text.data(), int(m_text.size()));
    }

    void appendTime(const SQL_TIME_STRUCT& time)
    {
        m_text.clear();
        appendTimeText(m_text, time.hour, time.minute, time.second);
        m_rows.appendUtf8(m_text.data(), int(m_text.size()));
    }

    // One cell of a block: indicator is what the driver set for it.
    void appendBound(const BoundColumn& column, const char* value, SQLLEN indicator, const QString& name)
    {
        // Tested first, since for a NULL the indicator is no length and the driver need not have
        // set the value's memory.
        if (indicator == SQL_NULL_DATA)
            return m_rows.appendNull();
        switch (column.form) {
        // The casts rely on the buffer's 8-byte alignment and on bindingOf having paired each form
        // with the matching C type and size.
        case Form::Integer32: return m_rows.appendInteger(*reinterpret_cast<const SQLINTEGER*>(value), QMetaType::Int);
        case Form::Unsigned32:
            return m_rows.appendInteger(*reinterpret_cast<const SQLUINTEGER*>(value), QMetaType::UInt);
        case Form::Integer64:
            return m_rows.appendInteger(*reinterpret_cast<const SQLBIGINT*>(value), QMetaType::LongLong);
        case Form::Timestamp: return appendTimestamp(*reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(value));
        case Form::Date: return appendDate(*reinterpret_cast<const SQL_DATE_STRUCT*>(value));
        case Form::Time: return appendTime(*reinterpret_cast<const SQL_TIME_STRUCT*>(value));
        // The terminator's 2 bytes are kept out of the limit: with elements of 104 bytes, lengths
        // up to 102 are accepted. The indicator gives a value's full length even when the driver
        // cut it, which is how the cut is noticed.
        case Form::Text:
            // Never cut without a word: a driver that said the column is shorter than a value is refused.
            if (indicator == SQL_NO_TOTAL || indicator > column.elementBytes - SQLLEN(sizeof(SQLWCHAR)))
                throw Failure(
                    QStringLiteral("A value of column %1 is longer than the driver said the column is.").arg(name));
            return m_rows.appendUtf16(reinterpret_cast<const char16_t*>(value), indicator / SQLLEN(sizeof(SQLWCHAR)));
        // Binary values have no terminator and may fill the whole element.
        case Form::Bytes:
            if (indicator == SQL_NO_TOTAL || indicator > column.elementBytes)
                throw Failure(
                    QStringLiteral("A value of column %1 is longer than the driver said the column is.").arg(name));
            return m_rows.append(QByteArray(value, qsizetype(indicator)));
        }
    }

    // One cell read on its own, for results with a column too long to bind.
    void appendRead(SQLUSMALLINT number, QMetaType::Type type)
    {
        switch (type) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong: {
            // 64 bits hold the full range of signed and unsigned 32-bit columns, so one read
            // serves all three; type still tells the rows which it was.
            const auto value = readFixed<SQLBIGINT>(m_statement, number, SQL_C_SBIGINT);
            return value ? m_rows.appendInteger(*value, type) : m_rows.appendNull();
        }
        case QMetaType::QDateTime: {
            const auto value = readFixed<SQL_TIMESTAMP_STRUCT>(m_statement, number, SQL_C_TYPE_TIMESTAMP);
            return value ? appendTimestamp(*value) : m_rows.appendNull();
        }
        case QMetaType::QDate: {
            const auto value = readFixed<SQL_DATE_STRUCT>(m_statement, number, SQL_C_TYPE_DATE);
            return value ? appendDate(*value) : m_rows.appendNull();
        }
        case QMetaType::QTime: {
            const auto value = readFixed<SQL_TIME_STRUCT>(m_statement, number, SQL_C_TYPE_TIME);
            return value ? appendTime(*value) : m_rows.appendNull();
        }
        case QMetaType::QString:
        case QMetaType::Double: {
            const auto text = readParts<char16_t>(m_statement, number, SQL_C_WCHAR);
            return text ? m_rows.appendUtf16(text->data(), qsizetype(text->size())) : m_rows.appendNull();
        }
        default: {
            const auto bytes = readParts<char>(m_statement, number, SQL_C_BINARY);
            return bytes ? m_rows.append(QByteArray(bytes->data(), qsizetype(bytes->size()))) : m_rows.appendNull();
        }
        }
    }

private:
    OdbcStatement& m_statement;
    Rows& m_rows;
    std::string m_text;
};

// What a block of rows may take in buffers.
constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

} // namespace

// The result's columns, bound for block fetches where each of them can be, else read cell by cell.
struct FlatRowReader::State {
    // The statement is referenced, not owned. The entries of bound match columns by index only
    // while bindable holds, and are not used otherwise.
    OdbcStatement& statement;
    std::vector<ResultColumn> columns;
    std::vector<BoundColumn> bound;
    bool bindable = true;
    SQLULEN fetched = 0;

    explicit State(OdbcStatement& reading) : statement(reading) {}
    ~State()
    {
        // bind did not run in these cases, so the statement has nothing to undo.
        if (!bindable || bound.empty())
            return;
        SQLHSTMT const handle = statement.handle();
        // The driver still points at the buffers and at fetched, which are about to go. This needs
        // an open handle: FlatResult declares its statement before its reader, so the reader is
        // destroyed first.
        SQLFreeStmt(handle, SQL_UNBIND);
        SQLSetStmtAttrW(handle, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttrW(handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void bind()
    {
        SQLHSTMT const handle = statement.handle();
        // Each element's indicator counts too. Ten text columns of size 4000 take 10 * (8004 + 8)
        // = 80120 bytes a row with 8-byte indicators, so the 1048576 bytes allow 13 rows. Narrow
        // rows stop at 1024, and a row larger than the whole budget still gets 1.
        std::size_t rowBytes = 0;
        for (const auto& column : bound)
            rowBytes += std::size_t(column.elementBytes) + sizeof(SQLLEN);
        SQLULEN blockRows = std::clamp<SQLULEN>(SQLULEN(kBlockBytes / std::max<std::size_t>(rowBytes, 1)), 1, 1024);
        // A driver that refuses blocks gets one row per fetch through the same buffers. The count
        // must be settled before the buffers are sized by it.
        if (!SQL_SUCCEEDED(
                SQLSetStmtAttrW(handle, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0))
            || !SQL_SUCCEEDED(
                SQLSetStmtAttrW(handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows), 0)))
            blockRows = 1;
        // From here on each SQLFetch stores in fetched how many rows it brought; the last block
        // can be shorter than the others.
        SQLSetStmtAttrW(handle, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        for (std::size_t i = 0; i < bound.size(); ++i) {
            BoundColumn& column = bound[i];
            // Rounded up to whole 8-byte units: 13 integers of 4 bytes need 52 bytes and get (52 +
            // 7) / 8 = 7 units, or 56 bytes.
            column.buffer.resize((std::size_t(column.elementBytes) * blockRows + 7) / 8);
            column.indicators.resize(blockRows);
            if (!SQL_SUCCEEDED(SQLBindCol(handle, SQLUSMALLINT(i + 1), column.cType, column.buffer.data(),
                                          column.elementBytes, column.indicators.data())))
                statement.fail();
        }
    }

    // One fetch: a block of bound rows, or one row read cell by cell. False when none remain.
    template <typename Rows>
    bool fetch(FlatReader<Rows>& reader)
    {
        const SQLRETURN rc = SQLFetch(statement.handle());
        if (rc == SQL_NO_DATA)
            return false;
        if (!SQL_SUCCEEDED(rc))
            statement.fail();
        WorkerThread::noteProgress();
        if (!bindable) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                reader.appendRead(SQLUSMALLINT(i + 1), valueType(columns[i]));
            return true;
        }
        // Only the first fetched entries belong to this block; those behind them may be left over
        // from an earlier one.
        for (SQLULEN row = 0; row < fetched; ++row) {
            for (std::size_t i = 0; i < bound.size(); ++i)
                reader.appendBound(bound[i], bound[i].element(row), bound[i].indicators[row], columns[i].name);
        }
        return true;
    }

    // At least 1, so that the loop in read moves on even after a fetch that reported no rows.
    SQLULEN rowsPerFetch() const { return bindable ? std::max<SQLULEN>(fetched, 1) : 1; }
};

// m_state exists before describe or bind can throw, so a failure halfway still runs State's
// destructor, which undoes the bindings made so far.
FlatRowReader::FlatRowReader(OdbcStatement& statement) : m_state(std::make_unique<State>(statement))
{
    m_state->columns = describe(statement);
    for (const auto& column : m_state->columns) {
        m_columnNames << column.name;
        // One column without a binding switches the whole result to cell reads; the loop goes on
        // all the same, as every column's name is needed.
        if (auto binding = bindingOf(column))
            m_state->bound.push_back(std::move(*binding));
        else
            m_state->bindable = false;
    }
    if (m_state->bindable && !m_state->columns.empty())
        m_state->bind();
}

// Defined here because the unique_ptr needs the complete State to delete it.
FlatRowReader::~FlatRowReader() = default;

bool FlatRowReader::read(CellBlock& block, int rows)
{
    // No columns means no result set, on which SQLFetch would report an error rather than the end.
    if (m_state->columns.empty())
        return false;
    FlatReader<CellBlock> reader(m_state->statement, block);
    // Whole fetches are counted, so block can get more rows than asked for: 1000 rows in blocks of
    // 13 take 77 fetches and bring 1001. False can follow fetches of the same call that did add
    // rows, so the caller has to use block in that case too.
    for (SQLULEN read = 0; read < SQLULEN(rows); read += m_state->rowsPerFetch()) {
        if (!m_state->fetch(reader))
            return false;
    }
    return true;
}

// Cells go straight into the builder, one fetch after another, until fetch reports the end.
void FlatRowReader::readAll(FlatRows::Builder& rows)
{
    if (m_state->columns.empty())
        return;
    FlatReader<FlatRows::Builder> reader(m_state->statement, rows);
    while (m_state->fetch(reader)) {
    }
}

TableRows readTableRows(OdbcStatement& statement)
{
    const std::vector<ResultColumn> columns = describe(statement);
    TableRows table;
    // The types are settled once, ahead of the first row, and reused for each cell. A result
    // without rows still returns its fields.
    std::vector<QMetaType::Type> types;
    for (const auto& column : columns) {
        types.push_back(valueType(column));
        table.fields.append({column.name, true, false, storageOf(column), types.back(), nullptr});
    }
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement.handle());
        if (rc == SQL_NO_DATA)
            return table;
        if (!SQL_SUCCEEDED(rc))
            statement.fail();
        WorkerThread::noteProgress();
        Row row;
        row.reserve(qsizetype(columns.size()));
        // Cells are read in ascending order, since ODBC drivers need not let SQLGetData go back to
        // an earlier column.
        for (std::size_t i = 0; i < columns.size(); ++i)
            row.append(cellValue(statement, SQLUSMALLINT(i + 1), types[i]));
        table.rows.append(std::move(row));
    }
}

FlatRows readFlatRows(OdbcStatement& statement, QStringList& columnNames)
{
    // The reader lives until the function returns and then unbinds its buffers from the caller's
    // statement. The names are added to columnNames without clearing it.
    FlatRowReader reader(statement);
    columnNames << reader.columnNames();
    FlatRows::Builder rows(int(reader.columnNames().size()));
    reader.readAll(rows);
    return rows.finish();
}

} // namespace orv::console
