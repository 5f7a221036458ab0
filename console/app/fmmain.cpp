#include "app/fmmain.h"

#include "app/banner.h"
#include "app/busy_cursor.h"
#include "app/connection_settings.h"
#include "app/credential_key.h"
#include "app/file_version.h"
#include "app/page_notes.h"
#include "app/tab_pictures.h"
#include "credentials/fmdomainpassword.h"
#include "grid/datagrid.h"
#include "pages/band.h"
#include "pages/computers.h"
#include "pages/configuration.h"
#include "pages/domains.h"
#include "pages/licences.h"
#include "pages/long_run.h"
#include "pages/reports.h"
#include "pages/scriptrunner.h"
#include "store/ddmain.h"
#include "store/failure.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace orv::console {

// One tab of the page tree: what it opens when displayed, the grids it shows, and the tabs it
// holds. Group tabs open nothing themselves; their current sheet does.
struct Tfrmmain::Page {
    struct Grid {
        const char* name;
        const char* dataSource;
        GridDeclaration declaration = {};
        QList<BandLine> band = {}; // the lines above the grid
    };

    const char* name;
    const char* caption;
    std::vector<const char*> datasets;
    std::vector<Grid> grids;
    std::vector<Page> sheets;
};

namespace {

constexpr char kDatasetsProperty[] = "orvDatasets";

} // namespace

Tfrmmain::Tfrmmain(Tdmmain& dmmain, ShowMessage showMessage, QWidget* parent)
    : QWidget(parent), banner(new Banner(this)), mainpage(new QTabWidget(this)), cbactivescanning(new QCheckBox),
      m_dmmain(dmmain), m_showMessage(std::move(showMessage))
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

    const auto reportList = [this](const char* name, const char* caption, const char* dataset, const char* dataSource) {
        return Page{name, caption, {"rstallreports", dataset},
                    {{dataSource, dataSource, pages::reportList(*m_dmmain.rstallreports)}}, {}};
    };
    const auto list = [](const char* name, const char* caption, const char* dataset, const char* dataSource,
                         GridDeclaration declaration, QList<BandLine> band = {}) {
        return Page{name, caption, {dataset}, {{dataSource, dataSource, std::move(declaration), std::move(band)}}, {}};
    };
    const std::vector<Page> tree{
        {"tbcomputers", "Computers", {"rstcomputers"}, {}, {}},
        {"tbreports", "Reports", {}, {},
         {list("pgallreports", "All available reports", "rstallreports", "dsallreports", pages::allReports()),
          reportList("pgdashboard", "Digital dashboard", "rstdigitaldashboard", "dsdigitaldashboard"),
          reportList("pgsoftwarereports", "Software", "rstsoftwarereports", "dssoftwarereports"),
          reportList("pghardwarereports", "Hardware", "rsthardwarereports", "dshardwarereports"),
          reportList("pgserverreports", "Server", "rstserverreports", "dsserverreports"),
          reportList("pggeneralreports", "General", "rstgeneralreports", "dsgeneralreports")}},
        {"tblicenses", "Licenses", {}, {},
         {{"pgsoftwarelicenses", "Software licenses", {"rstGUI30software", "rstlicense"}, {}, {}},
          {"pgoslicenses", "Operating system licenses", {"rstgui30OS", "rstoslicenses"}, {}, {}}}},
        {"tbconfiguration", "Configuration", {}, {},
         {list("pgparameters", "Parameters", "rstconfig", "dsconfig", pages::parameters(), pages::kParametersBand),
          list("pgactions", "Custom actions", "rstactions", "DSactions", pages::customActions()),
          list("pgfiles", "Scanned files", "rstfiles", "dsfiles", pages::scannedFiles()),
          list("pgregistry", "Scanned registry keys", "rstregistry", "dsregistry", pages::scannedRegistryKeys()),
          list("pgadmins", "Allowed administrators", "rstadmins", "dsadmins", pages::allowedAdministrators()),
          {"pgallowedsoftware", "Allowed software", {"rstnotapproved", "clientnotapproved", "Rstapprovedsoftware"}, {},
           {}},
          list("pgallowedguids", "Allowed GUIDS", "rstapprovedguids", "dsapprovedguids", pages::allowedGuids()),
          list("pgvendorsupport", "Vendor support", "rstguiassetlinks", "dsassetlinks", pages::vendorSupport())}},
        {"tbscanoptions", "Scan options", {}, {},
         {list("pgwaittime", "Item wait time", "rstwaittime", "dsrstwaittime", pages::itemWaitTime()),
          list("pgdonotscan", "Do NOT scan these computers", "rstdonotscan", "DSDonotscan", pages::doNotScan(),
               pages::kDoNotScanBand),
          list("pgschedule", "Scheduled scanning", "rstschedule", "dsschedule", pages::scheduledScanning())}},
        {"tbscripts", "Database scripts", {}, {}, {}},
        {"tbdomains", "Domains", {}, {},
         {{"pgactivescanning", "Active scanning", {}, {},
           {list("pgdomainscanning", "Domain scanning", "rstactivescandomains", "Dsactivescandomains",
                 pages::domainScanning()),
            list("pgoufiltering", "OU filtering", "rstactivescanOU", "dsactivescanou", pages::ouFiltering())}},
          {"pgdomaincredentials", "Domain credentials", {"rstdomainpasswords"},
           {{"pwdgrid", "dsdomainpasswords", pages::domainCredentials()}}, {}},
          list("pgproductkeys", "Product keys", "rstserials", "dsserials", pages::productKeys())}},
    };
    mainpage->setObjectName(QStringLiteral("mainpage"));
    for (const auto& page : tree)
        mainpage->addTab(buildPage(page), tabPicture(QString::fromLatin1(page.name)), QString::fromLatin1(page.caption));
    connect(mainpage, &QTabWidget::currentChanged, this, [this](int index) {
        if (mainpage->isVisible())
            sheetShow(mainpage->widget(index));
    });

    const std::pair<const char16_t*, PickAndAddDeclaration> pickAndAddSheets[]{
        {u"pgsoftwarelicenses", pages::softwareLicenses(m_dmmain)},
        {u"pgoslicenses", pages::operatingSystemLicenses(m_dmmain)},
        {u"pgallowedsoftware", pages::allowedSoftware(m_dmmain)},
    };
    for (const auto& [name, declaration] : pickAndAddSheets) {
        auto* pickAndAdd = new PickAndAdd(declaration, askYesNo, m_showMessage);
        static_cast<QVBoxLayout*>(sheet(name)->layout())->insertWidget(0, pickAndAdd, 1);
    }

    qobject_cast<QVBoxLayout*>(sheet(u"pgactivescanning")->layout())->insertWidget(0, activeScanningBand());
    connect(cbactivescanning, &QCheckBox::clicked, this, &Tfrmmain::cbactivescanningClick);
    connect(this, &Tfrmmain::sheetShown, this, [this](QWidget* shown) {
        if (shown->objectName() == u"pgactivescanning")
            pgactivescanningShow();
    });

    computersPage = new ComputersPage(*m_dmmain.dataSource(u"dscomputers"), m_dmmain.delcommand, askYesNo, m_showMessage);
    static_cast<QVBoxLayout*>(sheet(u"tbcomputers")->layout())->insertWidget(0, computersPage, 1);

    connect(grid(u"pwdgrid"), &DataGrid::ellipsisButtonClick, this, [this](const QString&, int row) {
        cxGridDBTableView15PasswordPropertiesButtonClick(row);
    });
    connect(grid(u"computerview"), &DataGrid::buttonClicked, this, &Tfrmmain::computerviewNavigatorButtonsButtonClick);
    connect(grid(u"softwareview"), &DataGrid::buttonClicked, this, &Tfrmmain::softwareviewNavigatorButtonsButtonClick);
    connect(grid(u"OSgridview"), &DataGrid::buttonClicked, this, &Tfrmmain::OSgridviewNavigatorButtonsButtonClick);
    connect(grid(u"safelistview"), &DataGrid::buttonClicked, this, &Tfrmmain::safelistviewNavigatorButtonsButtonClick);

    scriptRunner = new ScriptRunner(m_dmmain.sqlscript, askYesNo, [](QFileDialog& dialog) {
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    });
    static_cast<QVBoxLayout*>(sheet(u"tbscripts")->layout())->insertWidget(0, scriptRunner, 1);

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
    FormCreate();
}

QWidget* Tfrmmain::buildPage(const Page& page)
{
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(page.name));
    widget->setAutoFillBackground(true);
    widget->setPalette(QPalette());
    QStringList datasets;
    for (const char* name : page.datasets)
        datasets << QString::fromLatin1(name);
    widget->setProperty(kDatasetsProperty, datasets);

    auto* layout = new QVBoxLayout(widget);
    if (QWidget* notes = makePageNotes(widget->objectName()))
        layout->addWidget(notes);
    for (const auto& grid : page.grids) {
        if (!grid.band.isEmpty())
            layout->addWidget(new Band(grid.band, widget));
        auto* dataGrid = new DataGrid(*m_dmmain.dataSource(QString::fromLatin1(grid.dataSource)), grid.declaration,
                                      m_showMessage, widget);
        dataGrid->setObjectName(QString::fromLatin1(grid.name));
        layout->addWidget(dataGrid);
    }
    if (!page.sheets.empty()) {
        auto* tabs = new QTabWidget(widget);
        tabs->setObjectName(QString::fromLatin1(page.name) + QStringLiteral("pages"));
        for (const auto& sheetPage : page.sheets)
            tabs->addTab(buildPage(sheetPage), tabPicture(QString::fromLatin1(sheetPage.name)),
                         QString::fromLatin1(sheetPage.caption));
        connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) {
            if (tabs->isVisible())
                sheetShow(tabs->widget(index));
        });
        layout->addWidget(tabs);
    }
    if (page.grids.empty() && page.sheets.empty())
        layout->addStretch();
    return widget;
}

// The white band over the inner sheets of "Active scanning".
QWidget* Tfrmmain::activeScanningBand()
{
    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("pnlactivescanning"));
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);

    auto* caption = new QLabel(QStringLiteral("Enable active scanning:"), band);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    cbactivescanning->setObjectName(QStringLiteral("cbactivescanning"));
    cbactivescanning->setParent(band);
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(caption);
    switchRow->addWidget(cbactivescanning);
    switchRow->addStretch();

    auto* layout = new QVBoxLayout(band);
    layout->addLayout(switchRow);
    layout->addWidget(new QLabel(
        QStringLiteral("You do not need to restart your service, changes will take up to 15 minutes to be active."), band));
    return band;
}

QWidget* Tfrmmain::sheet(QStringView name) const
{
    for (auto* widget : mainpage->findChildren<QWidget*>()) {
        if (widget->objectName() == name && widget->property(kDatasetsProperty).isValid())
            return widget;
    }
    return nullptr;
}

DataGrid* Tfrmmain::grid(QStringView name) const
{
    for (auto* dataGrid : findChildren<DataGrid*>()) {
        if (dataGrid->objectName() == name)
            return dataGrid;
    }
    return nullptr;
}

void Tfrmmain::FormCreate()
{
    banner->lblversion->setText(FileVersionText());
    openDataset(u"rstwaittime");
}

void Tfrmmain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        sheetShow(mainpage->currentWidget());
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
            event->ignore();
            return;
        }
    }
    event->accept();
}

// A sheet is displayed when its tab is selected, and when the tab of the group that holds it is
// selected while it is that group's current sheet.
void Tfrmmain::sheetShow(QWidget* sheet)
{
    for (const auto& name : sheet->property(kDatasetsProperty).toStringList()) {
        if (!openDataset(name))
            return;
    }
    if (auto* tabs = sheet->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly))
        sheetShow(tabs->currentWidget());
    Q_EMIT sheetShown(sheet);
}

// A dataset that cannot be opened stays closed, so that the next display tries again.
bool Tfrmmain::openDataset(QStringView name)
{
    Dataset* dataSet = m_dmmain.dataset(name);
    if (dataSet->isOpen())
        return true;
    BusyCursor busy;
    try {
        dataSet->open();
        return true;
    } catch (const Failure& failure) {
        busy.restore();
        m_showMessage(this, failure.message());
        return false;
    }
}

void Tfrmmain::refreshList(int buttonIndex, bool& handled, QStringList closeOrder, QStringList openOrder)
{
    if (buttonIndex != int(NavigatorButton::Refresh))
        return;
    BusyCursor busy;
    for (const auto& name : std::as_const(closeOrder))
        m_dmmain.dataset(name)->close();
    for (const auto& name : std::as_const(openOrder)) {
        if (!openDataset(name))
            break;
    }
    handled = true;
}

void Tfrmmain::computerviewNavigatorButtonsButtonClick(int buttonIndex, bool& handled)
{
    refreshList(buttonIndex, handled, {QStringLiteral("rstcomputers")}, {QStringLiteral("rstcomputers")});
}

void Tfrmmain::softwareviewNavigatorButtonsButtonClick(int buttonIndex, bool& handled)
{
    refreshList(buttonIndex, handled, {QStringLiteral("rstGUI30software")}, {QStringLiteral("rstGUI30software")});
}

void Tfrmmain::OSgridviewNavigatorButtonsButtonClick(int buttonIndex, bool& handled)
{
    refreshList(buttonIndex, handled, {QStringLiteral("rstgui30OS")}, {QStringLiteral("rstgui30OS")});
}

void Tfrmmain::safelistviewNavigatorButtonsButtonClick(int buttonIndex, bool& handled)
{
    refreshList(buttonIndex, handled, {QStringLiteral("clientnotapproved"), QStringLiteral("rstnotapproved")},
                {QStringLiteral("rstnotapproved"), QStringLiteral("clientnotapproved")});
}

// Runs a database action under the busy pointer; a failure reaches the user as its message.
void Tfrmmain::attempt(const std::function<void()>& action)
{
    BusyCursor busy;
    try {
        action();
    } catch (const Failure& failure) {
        busy.restore();
        m_showMessage(this, failure.message());
    }
}

// Read on every display, so that a change made by another console shows.
void Tfrmmain::pgactivescanningShow()
{
    attempt([this] {
        Command query(m_dmmain.myconnection);
        query.setCommandText(QString::fromUtf16(catalogue::kActiveScanningRead));
        cbactivescanning->setChecked(query.selectValue().toBool());
    });
}

// Written at once: there is no separate save step.
void Tfrmmain::cbactivescanningClick(bool checked)
{
    attempt([this, checked] {
        Command update(m_dmmain.myconnection);
        update.setCommandText(QString::fromUtf16(checked ? catalogue::kActiveScanningOn : catalogue::kActiveScanningOff));
        update.execute();
    });
}

void Tfrmmain::cxGridDBTableView15PasswordPropertiesButtonClick(int row)
{
    Dataset& rstdomainpasswords = *m_dmmain.rstdomainpasswords;
    Tfrmdomainpassword frmdomainpassword(rstdomainpasswords, row, CredentialKeyText(settingsFilePath()), showErrorBox,
                                         VerifyAccountLogon, this);
    frmdomainpassword.exec();
    if (frmdomainpassword.encryptedpassword.isEmpty()) {
        // The grid put the row in editing, a new one for its new-item row: nothing changes.
        if (row != Tfrmdomainpassword::NewRow && rstdomainpasswords.editingRow() == row)
            rstdomainpasswords.cancel();
        return;
    }
    attempt([&] {
        if (row == Tfrmdomainpassword::NewRow)
            rstdomainpasswords.insert();
        else
            rstdomainpasswords.edit(row);
        rstdomainpasswords.setValue(u"Password", frmdomainpassword.encryptedpassword);
        rstdomainpasswords.setValue(u"Domain", frmdomainpassword.chosendomain);
        rstdomainpasswords.setValue(u"Username", frmdomainpassword.chosenusername);
        rstdomainpasswords.post();
    });
}

} // namespace orv::console
