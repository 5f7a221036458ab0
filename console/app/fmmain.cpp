#include "app/fmmain.h"

#include "app/banner.h"
#include "app/connection_settings.h"
#include "app/credential_key.h"
#include "app/file_version.h"
#include "base/sheet.h"
#include "base/tab_pictures.h"
#include "credentials/domain_credentials.h"
#include "grid/datagrid.h"
#include "pages/active_scanning.h"
#include "pages/computers.h"
#include "pages/configuration_file_sheet.h"
#include "pages/long_run.h"
#include "pages/scriptrunner.h"
#include "pages/sheet_table.h"
#include "store/ddmain.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace orv::console {

Tfrmmain::Tfrmmain(Tdmmain& dmmain, ShowMessage showMessage, SettingsFiles settings, QWidget* parent)
    : QWidget(parent), banner(new Banner(this)), mainpage(new QTabWidget(this)), m_showMessage(std::move(showMessage))
{
    setObjectName(QStringLiteral("frmmain"));
    setWindowTitle(QStringLiteral("Orvalis configuration utility"));
    // Said after the statement that made the connection again, once for the connections made
    // again until the message is read.
    connect(&dmmain.myconnection, &Connection::reestablished, this, [this] {
        if (m_reestablishedToBeSaid)
            return;
        m_reestablishedToBeSaid = true;
        QTimer::singleShot(0, this, [this] {
            m_showMessage(this, QStringLiteral("The connection to the server was lost and has been made again."));
            m_reestablishedToBeSaid = false;
        });
    });
    // Said after the action that found it, which goes on unrecorded.
    connect(&dmmain.myconnection, &Connection::changesNotRecorded, this, [this](const QString& message) {
        QTimer::singleShot(0, this, [this, message] { m_showMessage(this, message); });
    });
    setMinimumSize(500, 400);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(88, 139, 196));
    setPalette(colours);

    computersPage = new ComputersPage(*dmmain.dscomputers, dmmain.delcommand, askYesNo, m_showMessage);
    scriptRunner = new ScriptRunner(dmmain.sqlscript, askYesNo, [](QFileDialog& dialog) {
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    });
    activeScanning = new ActiveScanningPage(dmmain.myconnection, m_showMessage);
    domainCredentials = new DomainCredentialsPage(
        *dmmain.dsdomainpasswords, [settings = std::move(settings)] { return CredentialKeyText(settings); }, askYesNo,
        m_showMessage);

    configurationFile = new ConfigurationFileSheet(
        dmmain.myconnection, askYesNo,
        [](QFileDialog& dialog) {
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        },
        m_showMessage);

    mainpage->setObjectName(QStringLiteral("mainpage"));
    const OwnSheets own{.computers = computersPage,
                        .scripts = scriptRunner,
                        .activeScanning = activeScanning,
                        .domainCredentials = domainCredentials,
                        .configurationFile = configurationFile};
    for (const auto& definition : sheetTable(dmmain))
        addPage(makeSheet(definition, own, askYesNo, m_showMessage), tabIcon(definition.picture));
    connect(mainpage, &QTabWidget::currentChanged, this, [this](int index) {
        if (mainpage->isVisible())
            m_pages[index]->display();
    });

    // A script can change any table, also through triggers and procedures: every list read before
    // it is read again when its sheet is next shown, except one with a row in editing, which keeps
    // what was typed.
    const auto readAgainWhenShown = [&dmmain] {
        for (Dataset* dataSet : dmmain.datasets()) {
            if (dataSet->state() == Dataset::State::Browse)
                dataSet->close();
        }
    };
    connect(scriptRunner, &ScriptRunner::ran, this, readAgainWhenShown);
    connect(configurationFile, &ConfigurationFileSheet::imported, this, readAgainWhenShown);

    for (auto* run : findChildren<LongRun*>()) {
        connect(
            run, &LongRun::finished, this,
            [this] {
                if (std::exchange(m_closeWhenRunEnds, false))
                    close();
            },
            Qt::QueuedConnection);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addWidget(mainpage);

    banner->lblversion->setText(FileVersionText());
    openDatasets({dmmain.rstwaittime}, this, m_showMessage);
}

void Tfrmmain::addPage(Sheet* page, const QIcon& picture)
{
    mainpage->addTab(page, picture, page->caption());
    m_pages << page;
}

void Tfrmmain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and need no new display.
    if (!event->spontaneous())
        m_pages[mainpage->currentIndex()]->display();
}

// Nothing typed is lost by closing: a row still in editing is posted, and a refused one keeps
// the window open. A run under way is stopped first, before its next statement, and the window
// closes once it has ended.
void Tfrmmain::closeEvent(QCloseEvent* event)
{
    bool running = false;
    for (auto* run : findChildren<LongRun*>()) {
        if (run->isRunning()) {
            run->stop();
            running = true;
        }
    }
    if (running) {
        m_closeWhenRunEnds = true;
        event->ignore();
        return;
    }
    for (auto* dataGrid : findChildren<DataGrid*>()) {
        if (!dataGrid->post()) {
            dataGrid->showEditingRow();
            event->ignore();
            return;
        }
    }
    event->accept();
}

} // namespace orv::console
