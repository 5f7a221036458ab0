#include "app/fmmain.h"

#include "app/banner.h"
#include "app/connection_settings.h"
#include "app/credential_key.h"
#include "app/file_version.h"
#include "base/panels.h"
#include "base/sheet.h"
#include "base/tab_pictures.h"
#include "credentials/domain_credentials.h"
#include "grid/datagrid.h"
#include "pages/active_scanning.h"
#include "pages/computers.h"
#include "pages/configuration.h"
#include "pages/domains.h"
#include "pages/licences.h"
#include "pages/list_sheet.h"
#include "pages/long_run.h"
#include "pages/pickandadd.h"
#include "pages/reports.h"
#include "pages/scriptrunner.h"
#include "store/ddmain.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace orv::console {

Tfrmmain::Tfrmmain(Tdmmain& dmmain, ShowMessage showMessage, SettingsFiles settings, QWidget* parent)
    : QWidget(parent), banner(new Banner(this)), mainpage(new QTabWidget(this)), m_showMessage(std::move(showMessage))
{
    setObjectName(QStringLiteral("frmmain"));
    setWindowTitle(QStringLiteral("Orvalis configuration utility"));
    setMinimumSize(500, 400);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(88, 139, 196));
    setPalette(colours);

    const auto list = [this](const char* name, const char* caption, DataSource* dataSource, GridDeclaration grid,
                             QWidget* above = nullptr) {
        return new ListSheet(name, caption, *dataSource, grid, m_showMessage, above);
    };
    const auto reportList = [&](const char* name, const char* caption, DataSource* dataSource) {
        return list(name, caption, dataSource, pages::reportList(*dmmain.rstallreports));
    };
    const auto pickAndAdd = [this](const PickAndAddDeclaration& declaration) {
        return new PickAndAdd(declaration, askYesNo, m_showMessage);
    };
    const auto group = [](const char* name, const char* caption, std::initializer_list<Sheet*> sheets) {
        auto* page = new Sheet(name, caption);
        page->addSheets(sheets);
        return page;
    };

    computersPage = new ComputersPage(*dmmain.dscomputers, dmmain.delcommand, askYesNo, m_showMessage);
    scriptRunner = new ScriptRunner(dmmain.sqlscript, askYesNo, [](QFileDialog& dialog) {
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    });
    activeScanning =
        new ActiveScanningPage(dmmain.myconnection, *dmmain.Dsactivescandomains, *dmmain.dsactivescanou, m_showMessage);
    domainCredentials = new DomainCredentialsPage(
        *dmmain.dsdomainpasswords, [settings = std::move(settings)] { return CredentialKeyText(settings); },
        m_showMessage);

    mainpage->setObjectName(QStringLiteral("mainpage"));
    addPage(computersPage);
    addPage(group("tbreports", "Reports",
                  {list("pgallreports", "All available reports", dmmain.dsallreports, pages::allReports()),
                   reportList("pgdashboard", "Digital dashboard", dmmain.dsdigitaldashboard),
                   reportList("pgsoftwarereports", "Software", dmmain.dssoftwarereports),
                   reportList("pghardwarereports", "Hardware", dmmain.dshardwarereports),
                   reportList("pgserverreports", "Server", dmmain.dsserverreports),
                   reportList("pggeneralreports", "General", dmmain.dsgeneralreports)}));
    addPage(group("tblicenses", "Licenses",
                  {pickAndAdd(pages::softwareLicenses(dmmain)), pickAndAdd(pages::operatingSystemLicenses(dmmain))}));
    addPage(group(
        "tbconfiguration", "Configuration",
        {list("pgparameters", "Parameters", dmmain.dsconfig, pages::parameters(), new Band(pages::kParametersBand)),
         list("pgactions", "Custom actions", dmmain.DSactions, pages::customActions()),
         list("pgfiles", "Scanned files", dmmain.dsfiles, pages::scannedFiles()),
         list("pgregistry", "Scanned registry keys", dmmain.dsregistry, pages::scannedRegistryKeys()),
         list("pgadmins", "Allowed administrators", dmmain.dsadmins, pages::allowedAdministrators()),
         pickAndAdd(pages::allowedSoftware(dmmain)),
         list("pgallowedguids", "Allowed GUIDS", dmmain.dsapprovedguids, pages::allowedGuids()),
         list("pgvendorsupport", "Vendor support", dmmain.dsassetlinks, pages::vendorSupport())}));
    addPage(group("tbscanoptions", "Scan options",
                  {list("pgwaittime", "Item wait time", dmmain.dsrstwaittime, pages::itemWaitTime()),
                   list("pgdonotscan", "Do NOT scan these computers", dmmain.DSDonotscan, pages::doNotScan(),
                        new Band(pages::kDoNotScanBand)),
                   list("pgschedule", "Scheduled scanning", dmmain.dsschedule, pages::scheduledScanning())}));
    addPage(scriptRunner);
    addPage(group("tbdomains", "Domains",
                  {activeScanning, domainCredentials,
                   list("pgproductkeys", "Product keys", dmmain.dsserials, pages::productKeys())}));
    connect(mainpage, &QTabWidget::currentChanged, this, [this](int index) {
        if (mainpage->isVisible())
            m_pages[index]->display();
    });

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

void Tfrmmain::addPage(Sheet* page)
{
    mainpage->addTab(page, tabPicture(page->objectName()), page->caption());
    m_pages << page;
}

void Tfrmmain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
