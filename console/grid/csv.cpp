#include "grid/csv.h"

namespace orv::console {
namespace {

QString csvField(QString field)
{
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

} // namespace orv::console
