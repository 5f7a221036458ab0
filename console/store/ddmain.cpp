/*
 * Wires up the objects the console's pages work with: a connection, datasets that read through it,
 * and data sources that pass datasets on to grids. Each dataset and data source is a heap object
 * owned by the module as its QObject parent, while the connection and the two commands are plain
 * members. Two helpers do the making and naming, and datasets() later finds the datasets again
 * through that parentage, so no separate list has to be kept in step. Nothing here opens a
 * dataset; the destructor closes them all and then the connection.
 */
#include "store/ddmain.h"

namespace orv::console {
namespace {

// Shared by the five report lists, from rstdigitaldashboard to rstgeneralreports. makeDataset
// takes its defaults by value, so each dataset holds its own copy and a later setNewRowDefaults on
// one leaves the others alone.
const Dataset::Defaults kReportListDefaults{
    {QStringLiteral("Sortorder"), 1000},
    {QStringLiteral("Priority"), 3},
    {QStringLiteral("Showcolor"), false},
    {QStringLiteral("Showpercentage"), false},
};

const Dataset::Defaults kLicenceDefaults{
    {QStringLiteral("Nrlicenses"), 1},
    {QStringLiteral("Priceperlicense"), 500},
};

} // namespace

// Members are initialised in the order the header declares them, whatever the order written here.
// That order matters: myconnection must exist before makeDataset passes it on, rstnotapproved
// before provider1, provider1 before clientnotapproved, and every dataset before the data source
// that dereferences its pointer. Moving a declaration in the header can therefore hand an
// uninitialised pointer to a helper. The grid for rstnotapproved's rows binds to the copy,
// clientnotapproved, and not to the dataset itself.
Tdmmain::Tdmmain(const QString& settingsFolder, QObject* parent)
    : QObject(parent), myconnection(settingsFolder),
      rstcomputers(makeDataset("rstcomputers", catalogue::kComputerList)),
      rstwaittime(makeDataset("rstwaittime", u"TsysWaittime")),
      rstactions(makeDataset("rstactions", u"tsysactions",
                             {{QStringLiteral("sortorder"), 1000},
                              {QStringLiteral("Icon"), QStringLiteral("action.gif")},
                              {QStringLiteral("enabled"), true},
                              {QStringLiteral("confirmation"), true}})),
      rstfiles(makeDataset("rstfiles", u"TsysFiles", {{QStringLiteral("Enabled"), true}})),
      rstregistry(makeDataset("rstregistry", u"TsysRegistry", {{QStringLiteral("Enabled"), true}})),
      rstadmins(makeDataset("rstadmins", u"tsysadmins")), rstschedule(makeDataset("rstschedule", u"TsysScanSchedule")),
      rstoslicenses(makeDataset("rstoslicenses", u"tblOsLicenses", kLicenceDefaults)),
      rstlicense(makeDataset("rstlicense", u"tblLicenses", kLicenceDefaults)),
      rstGUI30software(makeDataset("rstGUI30software", catalogue::kSoftwareFound)),
      rstgui30OS(makeDataset("rstgui30OS", catalogue::kOperatingSystemsFound)),
      rstallreports(makeDataset("rstallreports", u"tsysreports")),
      rstdigitaldashboard(makeDataset("rstdigitaldashboard", u"Tsysreporthomepage", kReportListDefaults)),
      rstsoftwarereports(makeDataset("rstsoftwarereports", u"tsysreportsoftware", kReportListDefaults)),
      rsthardwarereports(makeDataset("rsthardwarereports", u"tsysreporthardware", kReportListDefaults)),
      rstserverreports(makeDataset("rstserverreports", u"tsysreportserver", kReportListDefaults)),
      rstgeneralreports(makeDataset("rstgeneralreports", u"tsysreportgeneral", kReportListDefaults)),
      rstapprovedguids(makeDataset("rstapprovedguids", u"tblsafeguids")),
      rstserials(makeDataset("rstserials", u"TsysSerials")),
      rstdomainpasswords(makeDataset("rstdomainpasswords", u"tsysDomainPasswords")),
      rstactivescanOU(makeDataset("rstactivescanOU", u"tsysActiveScanOU")),
      rstconfig(makeDataset("rstconfig", u"TsysConfig")),
      rstactivescandomains(makeDataset("rstactivescandomains", u"tsysActiveScanDomains")),
      rstguiassetlinks(makeDataset("rstguiassetlinks", u"tsysassetlinks")),
      Rstapprovedsoftware(makeDataset("Rstapprovedsoftware", u"tblApprovedSoftware")),
      rstnotapproved(makeDataset("rstnotapproved", u"GUI30notapproved")),
      provider1(new DatasetProvider(*rstnotapproved, this)), clientnotapproved(new Dataset(*provider1, this)),
      rstdonotscan(makeDataset("rstdonotscan", u"TsysDonotscan")),
      dscomputers(makeDataSource("dscomputers", rstcomputers, true)),
      dsrstwaittime(makeDataSource("dsrstwaittime", rstwaittime)), DSactions(makeDataSource("DSactions", rstactions)),
      dsfiles(makeDataSource("dsfiles", rstfiles)), dsregistry(makeDataSource("dsregistry", rstregistry)),
      dsadmins(makeDataSource("dsadmins", rstadmins)), dsschedule(makeDataSource("dsschedule", rstschedule)),
      dsoslicenses(makeDataSource("dsoslicenses", rstoslicenses)),
      dssoftwarelicenses(makeDataSource("dssoftwarelicenses", rstlicense)),
      DSsoftwareselection(makeDataSource("DSsoftwareselection", rstGUI30software, true)),
      DSOSselection(makeDataSource("DSOSselection", rstgui30OS, true)),
      dsallreports(makeDataSource("dsallreports", rstallreports)),
      dsdigitaldashboard(makeDataSource("dsdigitaldashboard", rstdigitaldashboard)),
      dssoftwarereports(makeDataSource("dssoftwarereports", rstsoftwarereports)),
      dshardwarereports(makeDataSource("dshardwarereports", rsthardwarereports)),
      dsserverreports(makeDataSource("dsserverreports", rstserverreports)),
      dsgeneralreports(makeDataSource("dsgeneralreports", rstgeneralreports)),
      dsapprovedguids(makeDataSource("dsapprovedguids", rstapprovedguids)),
      dsserials(makeDataSource("dsserials", rstserials)),
      dsdomainpasswords(makeDataSource("dsdomainpasswords", rstdomainpasswords)),
      dsactivescanou(makeDataSource("dsactivescanou", rstactivescanOU)),
      dsconfig(makeDataSource("dsconfig", rstconfig)),
      Dsactivescandomains(makeDataSource("Dsactivescandomains", rstactivescandomains)),
      dsassetlinks(makeDataSource("dsassetlinks", rstguiassetlinks)),
      dssafesoftware(makeDataSource("dssafesoftware", Rstapprovedsoftware)),
      DSnotApproved(makeDataSource("DSnotApproved", clientnotapproved)),
      DSDonotscan(makeDataSource("DSDonotscan", rstdonotscan)), delcommand(myconnection), sqlscript(myconnection)
{
    // Names the objects that did not come from makeDataset or makeDataSource, which name their
    // own.
    setObjectName(QStringLiteral("dmmain"));
    myconnection.setObjectName(QStringLiteral("myconnection"));
    provider1->setObjectName(QStringLiteral("provider1"));
    clientnotapproved->setObjectName(QStringLiteral("clientnotapproved"));
    delcommand.setObjectName(QStringLiteral("delcommand"));
    sqlscript.setObjectName(QStringLiteral("sqlscript"));
}

// The datasets go before the connection they read through.
Tdmmain::~Tdmmain()
{
    // The datasets are children, deleted only by QObject's destructor, and that runs after the
    // member myconnection has been destroyed. Closing them has to happen here, while the
    // connection they refer to still exists.
    for (auto* dataSet : datasets())
        dataSet->close();
    myconnection.close();
}

Dataset* Tdmmain::makeDataset(const char* name, QStringView source, Dataset::Defaults defaults)
{
    // Parenting to this module both hands over ownership and makes the dataset visible to
    // datasets(). Passing this is possible during member initialisation because the QObject base
    // is already built.
    auto* dataSet = new Dataset(myconnection, catalogue::source(source), this);
    dataSet->setObjectName(QString::fromLatin1(name));
    dataSet->setNewRowDefaults(std::move(defaults));
    return dataSet;
}

DataSource* Tdmmain::makeDataSource(const char* name, Dataset* dataSet, bool readOnly)
{
    // The data source keeps a reference to the dataset, so the pointer must not be null. Only the
    // computer, software and operating system selections ask for readOnly.
    auto* dataSource = new DataSource(*dataSet, readOnly, this);
    dataSource->setObjectName(QString::fromLatin1(name));
    return dataSource;
}

QList<Dataset*> Tdmmain::datasets() const
{
    // Matches by type among direct children, so clientnotapproved is included, while the provider
    // and the data sources are left out.
    return findChildren<Dataset*>(Qt::FindDirectChildrenOnly);
}

} // namespace orv::console
