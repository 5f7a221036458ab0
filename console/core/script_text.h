#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv::console {

// A script file's text: a byte-order mark selects UTF-16 LE, UTF-16 BE or UTF-8; without one the
// bytes are in the system's ANSI code page on Windows, and elsewhere UTF-8 when they are valid
// UTF-8, else Windows-1252.
QString decodeScriptFile(const QByteArray& bytes);

// The editor lays a line out whole, and a line of a megabyte takes it seconds to minutes: lines
// longer than kShownPieceLength are shown in pieces of that length, each piece but the last ending
// in kContinuedMark and a line break. A text that holds the mark already is shown as it is.
inline constexpr qsizetype kShownPieceLength = 4096;
inline constexpr QChar kContinuedMark = u'\u21A9';
// The text as shown, and whether its long lines were cut into pieces.
QString cutLongLines(const QString& text, bool* cut);
// The text the pieces were cut from: every mark goes, and the line break that follows it.
QString joinLongLines(const QString& shown);

// A place in the script: its line and the column in that line, both counted from 1.
struct ScriptPlace {
    qsizetype line;
    qsizetype column;

    bool operator==(const ScriptPlace&) const = default;
};

// One batch of a run: the lines gathered since the last GO line. A batch cut by a GO line runs
// with the page's time limit, the rest after the last GO line with the fixed final one.
struct ScriptBatch {
    QString text;
    bool endsAtGoLine;
    // The first NUL character of the batch: the databases read a statement only up to one, so
    // such a batch is not sent.
    std::optional<ScriptPlace> nul = std::nullopt;

    bool operator==(const ScriptBatch&) const = default;
};

// Cuts the editor's lines into batches at lines that hold only GO (any case, blanks and control
// characters around it); lines whose first character is an apostrophe are left out. Both rules
// apply to lines that start in code: inside a /* */ comment or quoted text that goes on from an
// earlier line, a line is part of it. Lines are joined by line breaks, as they stood, so that a
// "--" comment ends with its line.
QList<ScriptBatch> cutIntoBatches(const QStringList& lines);

} // namespace orv::console
