#include "grid/csv.h"

#include "grid/gridmodel.h"

namespace orv::console {
namespace {

// A spreadsheet takes a field that starts with one of these as a formula, and would run what
// an inventory value holds; a leading apostrophe makes it show as text. Numbers stay numbers.
bool readsAsFormula(const QString& field)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    if (field.isEmpty() || !starts.contains(field.front()))
        return false;
    bool number = false;
    field.toDouble(&number);
    return !number;
}

QString csvField(QString field)
{
    if (readsAsFormula(field))
        field.prepend(u'\'');
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

} // namespace

QByteArray csvText(const QList<QStringList>& rows)
{
    QString text;
    for (const auto& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const auto& field : row)
            fields << csvField(field);
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QList<QStringList> csvRows(const GridModel& model, const QList<int>& columns)
{
    QList<QStringList> lines;
    QStringList captions;
    // A column shown by a picture alone is named by its field.
    for (const int column : columns) {
        const GridColumn& shown = model.column(column);
        captions << (shown.caption.isEmpty() ? shown.field : shown.caption);
    }
    lines << captions;
    for (int row = model.hasNewItemRow() ? 1 : 0; row < model.rowCount(); ++row) {
        QStringList fields;
        for (const int column : columns)
            fields << model.displayText(model.dataSetRow(row), column);
        lines << fields;
    }
    return lines;
}

} // namespace orv::console
