#pragma once

#include "app/messages.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace orv::console {

class Command;
class LongRun;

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

// The "Database scripts" page: load or type a script and run it batch by batch over the
// console's connection, one line of outcome per batch. A run shows which batch it is at and can
// be stopped between two batches.
class ScriptRunner : public QWidget
{
    Q_OBJECT

public:
    // Shows the file dialog "Open sql script"; the chosen path, or empty when none was chosen.
    using ChooseFile = std::function<QString(QFileDialog& dialog)>;

    ScriptRunner(Command& sqlscript, Confirm confirm, ChooseFile chooseFile, QWidget* parent = nullptr);

    QPushButton* JvXPButton3; // "Load sql script"
    QPushButton* JvXPButton2; // "Execute sql script"
    QSpinBox* txttimeoutscript;
    QPlainTextEdit* txtscript;
    QPlainTextEdit* txtscriptoutput;
    QLabel* lblprogress; // "batch n of N" during a run
    QPushButton* btnstop; // ends a run before its next batch

    void JvXPButton3Click();
    void JvXPButton2Click();

private:
    // The batch's line of outcome.
    QString runBatch(const ScriptBatch& batch);

    LongRun* m_run;
    Command& m_sqlscript;
    Confirm m_confirm;
    ChooseFile m_chooseFile;
    QString m_scriptFolder;
};

} // namespace orv::console
