#pragma once

#include "base/messages.h"
#include "base/sheet.h"

#include <QString>

#include <functional>

class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace orv::console {

class Command;
class LongRun;
struct ScriptBatch;

// The "Database scripts" page: load or type a script and run it batch by batch over the
// console's connection, one line of outcome per batch. A run shows which batch it is at and can
// be stopped between two batches.
class ScriptRunner : public Sheet {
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
    QLabel* lblprogress;  // "batch n of N" during a run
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
