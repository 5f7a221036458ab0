#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace orv::console {

// A script file's text: a byte-order mark selects UTF-16 LE, UTF-16 BE or UTF-8; without one the
// bytes are in the system's ANSI code page on Windows, and elsewhere UTF-8 when they are valid
// UTF-8, else Windows-1252.
QString decodeScriptFile(const QByteArray& bytes);

// One batch of a run: the lines gathered since the last GO line. A batch cut by a GO line runs
// with the page's time limit, the rest after the last GO line with the fixed final one.
struct ScriptBatch {
    QString text;
    bool endsAtGoLine;

    bool operator==(const ScriptBatch&) const = default;
};

// Cuts the editor's lines into batches at lines that hold only GO (any case, blanks and control
// characters around it); lines whose first character is an apostrophe are left out. Lines are
// joined by line breaks, as they stood, so that a "--" comment ends with its line.
QList<ScriptBatch> cutIntoBatches(const QStringList& lines);

} // namespace orv::console
