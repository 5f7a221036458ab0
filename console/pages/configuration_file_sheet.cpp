/*
 * Writes the inventory's configuration to a text file and takes one back in, telling the outcome
 * in a read-only box. Both ways start alike: a dialog set up here goes to m_chooseFile for a path,
 * an empty path ends the matter, and the work runs inside attempt(), where a thrown Failure skips
 * the steps after it. An import parses, compares, shows, asks and then applies, in that order, so
 * a refusal comes before anything is written.
 */
#include "pages/configuration_file_sheet.h"

#include "base/busy_cursor.h"
#include "base/panels.h"
#include "store/configuration_file.h"
#include "store/failure.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace orv::console {
namespace {

const QStringList kFilters{QStringLiteral("Configuration files (*.orvconfig)"), QStringLiteral("All files (*)")};

} // namespace

// The connection is kept by reference, so it must outlive the sheet.
ConfigurationFileSheet::ConfigurationFileSheet(Connection& connection, Confirm confirm, ChooseFile chooseFile,
                                               ShowMessage showMessage, QWidget* parent)
    : Sheet("pgconfigurationfile", "Configuration file", {}, std::move(showMessage), parent),
      btnexport(new QPushButton(QStringLiteral("Export configuration..."))),
      btnimport(new QPushButton(QStringLiteral("Import configuration..."))),
      cbpasswords(new QCheckBox(QStringLiteral("With stored domain passwords (encrypted, as stored)"))),
      txtoutcome(new QPlainTextEdit), m_connection(connection), m_confirm(std::move(confirm)),
      m_chooseFile(std::move(chooseFile))
{
    btnexport->setObjectName(QStringLiteral("btnexport"));
    btnimport->setObjectName(QStringLiteral("btnimport"));
    cbpasswords->setObjectName(QStringLiteral("cbpasswords"));
    txtoutcome->setObjectName(QStringLiteral("txtoutcome"));
    txtoutcome->setReadOnly(true);
    content()->addWidget(toolStrip({btnexport, btnimport, cbpasswords}));
    content()->addWidget(txtoutcome, 1);
    connect(btnexport, &QPushButton::clicked, this, &ConfigurationFileSheet::exportClick);
    connect(btnimport, &QPushButton::clicked, this, &ConfigurationFileSheet::importClick);
}

void ConfigurationFileSheet::exportClick()
{
    QFileDialog dialog(this, QStringLiteral("Export configuration"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(kFilters);
    // A name typed without an ending gets this one: site becomes site.orvconfig.
    dialog.setDefaultSuffix(QStringLiteral("orvconfig"));
    const QString path = m_chooseFile(dialog);
    if (path.isEmpty())
        return;
    attempt(this, showMessage(), [&] {
        QString text;
        {
            BusyCursor busy;
            text = configurationText(readConfiguration(m_connection, cbpasswords->isChecked()));
        }
        // Written whole or not at all: a file cut off halfway would import as fewer rows.
        QSaveFile file(path);
        // The order of the tests matters: commit() puts the file in place only after the open and
        // the write succeeded. On a failure the file already at that path keeps its content.
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
            throw Failure(QStringLiteral("The configuration could not be written to %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
        txtoutcome->setPlainText(
            QStringLiteral("The configuration was written to %1.").arg(QDir::toNativeSeparators(path)));
    });
}

void ConfigurationFileSheet::importClick()
{
    QFileDialog dialog(this, QStringLiteral("Import configuration"));
    dialog.setNameFilters(kFilters);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString path = m_chooseFile(dialog);
    if (path.isEmpty())
        return;
    // Cleared only once a file is chosen: a cancelled dialog keeps the last outcome, while a
    // failed import does not leave an older one standing.
    txtoutcome->clear();
    attempt(this, showMessage(), [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(
                QStringLiteral("%1 could not be read: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        const Configuration wanted = parseConfiguration(QString::fromUtf8(file.readAll()));
        QList<TableChanges> changes;
        {
            BusyCursor busy;
            // Passwords are read here whatever cbpasswords says; the box governs the export alone.
            changes = compareConfiguration(readConfiguration(m_connection, true), wanted);
        }
        // No described change means no question and no imported() signal.
        const QStringList described = describeChanges(changes);
        if (described.isEmpty()) {
            txtoutcome->setPlainText(
                QStringLiteral("The inventory already holds this configuration: nothing to change."));
            return;
        }
        // Put in the box before the question, so that the list stays readable afterwards and the
        // result is appended below it.
        txtoutcome->setPlainText(QStringLiteral("Importing %1 would change:\n").arg(QDir::toNativeSeparators(path))
                                 + described.join(u'\n'));
        if (!m_confirm(this, QStringLiteral("Import the configuration? It changes:\n\n") + described.join(u'\n'),
                       DefaultAnswer::No)) {
            txtoutcome->appendPlainText(QStringLiteral("Nothing was changed."));
            return;
        }
        {
            BusyCursor busy;
            // Applies the very changes that were shown; they are not worked out again after the
            // answer.
            applyConfiguration(m_connection, changes);
        }
        txtoutcome->appendPlainText(QStringLiteral("The configuration was imported."));
        // Reached only when applying did not throw, so listeners read their lists again after the
        // change.
        Q_EMIT imported();
    });
}

} // namespace orv::console
