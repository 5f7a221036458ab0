#include "pages/scriptrunner.h"

#include "base/busy_cursor.h"
#include "base/panels.h"
#include "core/script_text.h"
#include "pages/long_run.h"
#include "pages/minutes_box.h"
#include "pages/script_editor.h"
#include "store/command.h"
#include "store/connection.h"
#include "store/failure.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

namespace orv::console {

ScriptRunner::ScriptRunner(Command& sqlscript, Confirm confirm, ChooseFile chooseFile, QWidget* parent)
    : Sheet("tbscripts", "Database scripts", {}, {}, parent),
      JvXPButton3(new QPushButton(QStringLiteral("Load sql script"))),
      JvXPButton2(new QPushButton(QStringLiteral("Execute sql script"))), txttimeoutscript(new MinutesBox(30)),
      txtscript(new ScriptEditor), txtscriptoutput(new BatchOutput), m_run(new LongRun(this)), m_sqlscript(sqlscript),
      m_confirm(std::move(confirm)), m_chooseFile(std::move(chooseFile))
{
    lblprogress = m_run->lblprogress;
    btnstop = m_run->btnstop;

    txttimeoutscript->setObjectName(QStringLiteral("txttimeoutscript"));
    txtscript->setObjectName(QStringLiteral("txtscript"));
    txtscript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtscriptoutput->setObjectName(QStringLiteral("txtscriptoutput"));
    txtscriptoutput->setReadOnly(true);
    // Nobody edits the output: each line added would only lengthen the list of steps to undo.
    txtscriptoutput->document()->setUndoRedoEnabled(false);
    txtscriptoutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QVBoxLayout* layout = content();
    layout->setSpacing(0);
    layout->addWidget(
        toolStrip({JvXPButton3, JvXPButton2, labelFor(txttimeoutscript, QStringLiteral("&Timeout (min.)")),
                   txttimeoutscript, btnstop, lblprogress}));
    // The output starts 237 pixels high; the user may move the edge, and a small window takes
    // height from both rather than cutting the output off.
    auto* split = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    split->addWidget(txtscript);
    split->addWidget(txtscriptoutput);
    split->setStretchFactor(0, 1);
    split->setSizes({split->sizeHint().height(), 237});
    layout->addWidget(split, 1);

    connect(JvXPButton3, &QPushButton::clicked, this, &ScriptRunner::JvXPButton3Click);
    connect(JvXPButton2, &QPushButton::clicked, this, &ScriptRunner::JvXPButton2Click);
}

void ScriptRunner::JvXPButton3Click()
{
    // A new dialog each time, in the folder of the last script: one shown before would offer the
    // previous file's name again, and no call of its own clears that name.
    QFileDialog OpenDialog1(this, QStringLiteral("Open sql script"), m_scriptFolder);
    OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1.setNameFilters({QStringLiteral("SQL files (*.sql)"), QStringLiteral("Text files (*.txt)")});
    OpenDialog1.setDefaultSuffix(QStringLiteral("sql"));
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    const QString path = m_chooseFile(OpenDialog1);
    if (path.isEmpty())
        return;
    m_scriptFolder = QFileInfo(path).absolutePath();
    m_scriptFile = QFileInfo(path).fileName();
    QFile file(path);
    txtscriptoutput->clear();
    if (!file.open(QIODevice::ReadOnly)) {
        txtscriptoutput->setPlainText(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        txtscriptoutput->setPlainText(file.errorString());
        return;
    }
    txtscript->setScript(decodeScriptFile(bytes));
    txtscriptoutput->setPlainText(QStringLiteral("Script loaded successfully "));
}

void ScriptRunner::JvXPButton2Click()
{
    if (!m_confirm(this, QStringLiteral("Are you sure you want to execute this script?"), DefaultAnswer::No))
        return;
    const int goLineSeconds = txttimeoutscript->seconds();
    txtscriptoutput->clear();
    // The outcome is laid out with the progress, at most every 100 ms: laying out a line or
    // repainting for each batch would cost more than a small batch itself.
    QStringList outcome;
    QStringList ending;
    bool sent = false;
    qsizetype batchesRan = 0;
    qsizetype batchCount = 0;
    m_batchesFailed = 0;
    const QString script = txtscript->script();
    RunConnection connection;
    {
        const LongRun::Running running(*m_run, {JvXPButton3, JvXPButton2, txttimeoutscript, txtscript});
        // A connection opened again before a batch was sent: the batch ran, on a new connection.
        const QMetaObject::Connection reopened =
            connect(&m_sqlscript.connection(), &Connection::reestablished, this, [&connection] { connection.lost(); });
        // The editor holds its lines as paragraphs; a wrapped line is still one line.
        const QList<ScriptBatch> batches = cutIntoBatches(script.split(u'\n'));
        batchCount = batches.size();
        for (qsizetype done = 0; done < batches.size(); ++done) {
            if (m_run->due()) {
                txtscriptoutput->addLines(std::exchange(outcome, {}), true);
                m_run->setProgress(QStringLiteral("batch %1 of %2").arg(done + 1).arg(batches.size()));
                m_run->catchUp();
            }
            if (m_run->stopped()) {
                ending.append(QStringLiteral("Stopped by the user after batch %1 of %2").arg(done).arg(batches.size()));
                break;
            }
            sent = sent || !batches[done].nul;
            outcome.append(runBatch(batches[done], goLineSeconds, connection));
            batchesRan = done + 1;
        }
        disconnect(reopened);
        // Said once, and instead of asking to end it: the server ended it as the connection went.
        if (connection.transactionLost)
            ending.append(QStringLiteral("The connection to the database was lost during the run, and with it the "
                                         "transaction the script had open: the server rolled back what the script "
                                         "had changed in it."));
        txtscriptoutput->addLines(outcome, true);
        txtscriptoutput->addLines(ending, false);
        if (ending.isEmpty())
            ending << (m_batchesFailed == 0 ? QStringLiteral("Completed")
                                            : QStringLiteral("Completed, %1 batches failed").arg(m_batchesFailed));
    }
    const QStringList transaction = endOpenTransaction();
    txtscriptoutput->addLines(transaction, false);
    if (!sent)
        return;
    recordRun(change_text::scriptRun(m_scriptFile, script, batchesRan, batchCount,
                                     (ending + transaction).join(QStringLiteral(". "))));
    Q_EMIT ran();
}

void ScriptRunner::recordRun(const ChangeRecord& run)
{
    try {
        m_sqlscript.connection().changeRecorder().record(run);
    } catch (const Failure& failure) {
        txtscriptoutput->addLines({QStringLiteral("The run could not be recorded: ") + failure.message()}, false);
    }
}

QStringList ScriptRunner::endOpenTransaction()
{
    bool open = false;
    try {
        open = m_sqlscript.connection().inTransaction();
    } catch (const Failure&) {
        // Only a connection lost, or given up, does not answer: it holds no transaction any longer,
        // and one known open has been said gone.
        return {};
    }
    if (!open)
        return {};
    try {
        const bool rollBack =
            m_confirm(this,
                      QStringLiteral("The script has left a transaction open: what it changed since BEGIN TRANSACTION "
                                     "is not committed yet, and other programs wait for the tables it holds.\n\n"
                                     "Roll its changes back? No commits them."),
                      DefaultAnswer::Yes);
        BusyCursor busy;
        m_sqlscript.connection().endTransaction(!rollBack);
        return {rollBack ? QStringLiteral("The open transaction was rolled back.")
                         : QStringLiteral("The open transaction was committed.")};
    } catch (const Failure& failure) {
        return {QStringLiteral("The open transaction could not be ended: ") + failure.message()};
    }
}

void ScriptRunner::RunConnection::lost()
{
    transactionLost = transactionLost || transactionOpen;
    transactionOpen = false;
}

QString ScriptRunner::runBatch(const ScriptBatch& batch, int goLineSeconds, RunConnection& connection)
{
    // Sent, it would run up to the NUL only and still be reported as completed.
    if (batch.nul)
        return QStringLiteral("Not sent: line %1 of the script holds a NUL character (column %2), at which the "
                              "database would stop reading the batch")
            .arg(batch.nul->line)
            .arg(batch.nul->column);
    m_sqlscript.setCommandText(batch.text);
    m_sqlscript.setCommandTimeout(batch.endsAtGoLine ? goLineSeconds : kDefaultCommandSeconds);
    QString line = QStringLiteral("Command completed successfully");
    bool failed = false;
    try {
        m_sqlscript.executeBatch();
    } catch (const Failure& failure) {
        ++m_batchesFailed;
        if (failure.connectionLost()) {
            connection.lost();
            return failure.message();
        }
        line = failure.message();
        failed = true;
    }
    // Asked only where the batch may have begun or ended a transaction (an error may roll one
    // back), not after every batch: it costs a round trip.
    static const QRegularExpression transactionWords(QStringLiteral("TRAN|COMMIT|ROLLBACK"),
                                                     QRegularExpression::CaseInsensitiveOption);
    if (batch.text.contains(transactionWords) || (failed && connection.transactionOpen)) {
        try {
            connection.transactionOpen = m_sqlscript.connection().inTransaction();
        } catch (const Failure& failure) {
            if (failure.connectionLost())
                connection.lost();
        }
    }
    return line;
}

} // namespace orv::console
