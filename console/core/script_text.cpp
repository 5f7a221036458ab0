#include "core/script_text.h"

#include "core/trimmed.h"
#include "database/tsql_scan.h"
#include "text/windows1252.h"

#include <QStringDecoder>

#include <utility>

namespace orv::console {
namespace {

// Today's editors write UTF-8 without a mark, and a file in a single-byte code page with accented
// letters is practically never valid UTF-8: such a file is UTF-8; any other is read as before, in
// the ANSI code page (Windows-1252 where there is none).
QString decodeWithout(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
#ifdef Q_OS_WIN
    return QStringDecoder(QStringDecoder::System).decode(bytes);
#else
    return QString::fromStdString(windows1252ToUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
#endif
}

} // namespace

QString decodeScriptFile(const QByteArray& bytes)
{
    if (const auto encoding = QStringConverter::encodingForData(bytes);
        encoding
        && (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    return decodeWithout(bytes);
}

QString cutLongLines(const QString& text, bool* cut)
{
    *cut = false;
    if (text.contains(kContinuedMark))
        return text;
    QString shown;
    qsizetype copied = 0; // the text before it is in shown
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r') {
            lineStart = i + 1;
        } else if (i - lineStart == kShownPieceLength) {
            // A piece ends only where its line goes on, and a character of two code units stays whole.
            const qsizetype end = text[i].isLowSurrogate() ? i - 1 : i;
            shown += QStringView(text).sliced(copied, end - copied);
            shown += kContinuedMark;
            shown += u'\n';
            copied = lineStart = end;
        }
    }
    if (copied == 0)
        return text;
    shown += QStringView(text).sliced(copied);
    *cut = true;
    return shown;
}

QString joinLongLines(const QString& shown)
{
    QString text = shown;
    text.replace(QString(kContinuedMark) + u'\n', QString());
    text.remove(kContinuedMark);
    return text;
}

QList<ScriptBatch> cutIntoBatches(const QStringList& lines)
{
    QList<ScriptBatch> batches;
    QString batch;
    std::optional<ScriptPlace> nul;
    TsqlScan scan;
    for (qsizetype number = 0; number < lines.size(); ++number) {
        const QString& line = lines[number];
        if (scan.inCode()) {
            if (line.startsWith(u'\''))
                continue;
            if (trimmedOfControls(line).compare(u"GO", Qt::CaseInsensitive) == 0) {
                batches.append({std::exchange(batch, QString()), true, std::exchange(nul, std::nullopt)});
                continue;
            }
        }
        if (const qsizetype at = line.indexOf(QChar(0)); at >= 0 && !nul)
            nul = ScriptPlace{number + 1, at + 1};
        batch += line;
        batch += u'\n';
        scan.walk(std::u16string_view(reinterpret_cast<const char16_t*>(line.utf16()), std::size_t(line.size())));
        scan.endLine();
    }
    if (!trimmedOfControls(batch).isEmpty())
        batches.append({batch, false, nul});
    return batches;
}

} // namespace orv::console
