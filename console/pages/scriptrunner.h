#pragma once

#include "base/messages.h"
#include "base/sheet.h"
#include "pages/batch_output.h"
#include "pages/script_editor.h"
#include "store/change_record.h"

#include <QString>

#include <functional>

class QFileDialog;
class QLabel;
class QPushButton;

namespace orv::console {

class Command;
class LongRun;
class MinutesBox;
struct ScriptBatch;

// The "Database scripts" page: load or type a script and run it batch by batch over the
// console's connection, one line of outcome per batch. A run shows which batch it is at and can
// be stopped between two batches. A transaction the script leaves open, by Stop or by its own
// text, is not left holding the tables: the user commits it or rolls it back.
class ScriptRunner : public Sheet {
    Q_OBJECT

public:
    // Shows the file dialog "Open sql script"; the chosen path, or empty when none was chosen.
    using ChooseFile = std::function<QString(QFileDialog& dialog)>;

    ScriptRunner(Command& sqlscript, Confirm confirm, ChooseFile chooseFile, QWidget* parent = nullptr);

    QPushButton* JvXPButton3; // "Load sql script"
    QPushButton* JvXPButton2; // "Execute sql script"
    MinutesBox* txttimeoutscript;
    ScriptEditor* txtscript;
    BatchOutput* txtscriptoutput;
    QLabel* lblprogress;  // "batch n of N" during a run
    QPushButton* btnstop; // ends a run before its next batch

    void JvXPButton3Click();
    void JvXPButton2Click();

Q_SIGNALS:
    // A run has sent batches: any table may have changed since the lists were read.
    void ran();

private:
    // What became of the connection during a run, and of a transaction the script had open on it.
    struct RunConnection {
        bool transactionOpen = false;
        bool transactionLost = false;
        void lost();
    };

    // The batch's line of outcome; a batch cut by a GO line has goLineSeconds.
    QString runBatch(const ScriptBatch& batch, int goLineSeconds, RunConnection& connection);
    // Where the run left a transaction open, has the user commit it or roll it back; the line
    // that says which, or none.
    QStringList endOpenTransaction();
    // Records the run in the inventory; a failure to is said in the output.
    void recordRun(const ChangeRecord& run);

    LongRun* m_run;
    Command& m_sqlscript;
    Confirm m_confirm;
    ChooseFile m_chooseFile;
    QString m_scriptFolder;
    QString m_scriptFile; // as loaded; none while the script is typed
    qsizetype m_batchesFailed = 0;
};

} // namespace orv::console
