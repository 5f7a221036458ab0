#include "grid/clipboard.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace orv::console {
namespace {

// Programs that keep text in paragraphs put their separators on the clipboard for line breaks.
bool isLineBreak(QChar character)
{
    return character == u'\r' || character == u'\n' || character == QChar::LineSeparator
           || character == QChar::ParagraphSeparator;
}

bool endsCell(QChar character)
{
    return character == u'\t' || isLineBreak(character);
}

QString spreadsheetCell(const QString& cell)
{
    const bool quoted = cell.startsWith(u'"') || std::any_of(cell.cbegin(), cell.cend(), endsCell);
    return quoted ? u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"' : cell;
}

// The quoted cell that starts at from, and where it ends; nothing where no closing quote is
// followed by a tab, a line break or the end.
std::optional<std::pair<QString, qsizetype>> quotedCell(QStringView text, qsizetype from)
{
    QString cell;
    for (qsizetype at = from + 1; at < text.size(); ++at) {
        if (text[at] != u'"') {
            cell += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == u'"') {
            cell += u'"';
            ++at;
        } else {
            if (at + 1 == text.size() || endsCell(text[at + 1]))
                return std::pair(cell, at + 1);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

QString spreadsheetText(const QList<QStringList>& rows)
{
    QString text;
    for (const auto& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const auto& cell : row)
            cells << spreadsheetCell(cell);
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

QList<QStringList> spreadsheetCells(QStringView text)
{
    QList<QStringList> rows;
    if (text.isEmpty())
        return rows;
    QStringList row;
    qsizetype at = 0;
    for (;;) {
        // One cell, up to the tab or line break after it.
        if (auto quoted = at < text.size() && text[at] == u'"' ? quotedCell(text, at) : std::nullopt) {
            row << quoted->first;
            at = quoted->second;
        } else {
            const qsizetype from = at;
            while (at < text.size() && !endsCell(text[at]))
                ++at;
            row << text.sliced(from, at - from).toString();
        }
        if (at == text.size()) {
            rows << row;
            return rows;
        }
        if (text[at] == u'\t') {
            ++at;
            continue;
        }
        at += text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
        rows << std::exchange(row, {});
        if (at == text.size())
            return rows;
    }
}

} // namespace orv::console
