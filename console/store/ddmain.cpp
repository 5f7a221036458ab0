#include "store/ddmain.h"

namespace orv::console {
namespace {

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

Tdmmain::Tdmmain(const QString& settingsFolder, QObject* parent)
    : QObject(parent)
    , myconnection(settingsFolder)
    , rstcomputers(makeDataset("rstcomputers", catalogue::kComputerList, "dscomputers", true))
    , rstwaittime(makeDataset("rstwaittime", u"TsysWaittime", "dsrstwaittime"))
    , rstactions(makeDataset("rstactions", u"tsysactions", "DSactions", false,
                             {{QStringLiteral("sortorder"), 1000},
                              {QStringLiteral("Icon"), QStringLiteral("action.gif")},
                              {QStringLiteral("enabled"), true},
                              {QStringLiteral("confirmation"), true}}))
    , rstfiles(makeDataset("rstfiles", u"TsysFiles", "dsfiles", false, {{QStringLiteral("Enabled"), true}}))
    , rstregistry(makeDataset("rstregistry", u"TsysRegistry", "dsregistry", false, {{QStringLiteral("Enabled"), true}}))
    , rstadmins(makeDataset("rstadmins", u"tsysadmins", "dsadmins"))
    , rstschedule(makeDataset("rstschedule", u"TsysScanSchedule", "dsschedule"))
    , rstoslicenses(makeDataset("rstoslicenses", u"tblOsLicenses", "dsoslicenses", false, kLicenceDefaults))
    , rstlicense(makeDataset("rstlicense", u"tblLicenses", "dssoftwarelicenses", false, kLicenceDefaults))
    , rstGUI30software(makeDataset("rstGUI30software", catalogue::kSoftwareFound, "DSsoftwareselection", true))
    , rstgui30OS(makeDataset("rstgui30OS", catalogue::kOperatingSystemsFound, "DSOSselection", true))
    , rstallreports(makeDataset("rstallreports", u"tsysreports", "dsallreports"))
    , rstdigitaldashboard(makeDataset("rstdigitaldashboard", u"Tsysreporthomepage", "dsdigitaldashboard", false, kReportListDefaults))
    , rstsoftwarereports(makeDataset("rstsoftwarereports", u"tsysreportsoftware", "dssoftwarereports", false, kReportListDefaults))
    , rsthardwarereports(makeDataset("rsthardwarereports", u"tsysreporthardware", "dshardwarereports", false, kReportListDefaults))
    , rstserverreports(makeDataset("rstserverreports", u"tsysreportserver", "dsserverreports", false, kReportListDefaults))
    , rstgeneralreports(makeDataset("rstgeneralreports", u"tsysreportgeneral", "dsgeneralreports", false, kReportListDefaults))
    , rstapprovedguids(makeDataset("rstapprovedguids", u"tblsafeguids", "dsapprovedguids"))
    , rstserials(makeDataset("rstserials", u"TsysSerials", "dsserials"))
    , rstdomainpasswords(makeDataset("rstdomainpasswords", u"tsysDomainPasswords", "dsdomainpasswords"))
    , rstactivescanOU(makeDataset("rstactivescanOU", u"tsysActiveScanOU", "dsactivescanou"))
    , rstconfig(makeDataset("rstconfig", u"TsysConfig", "dsconfig"))
    , rstactivescandomains(makeDataset("rstactivescandomains", u"tsysActiveScanDomains", "Dsactivescandomains"))
    , rstguiassetlinks(makeDataset("rstguiassetlinks", u"tsysassetlinks", "dsassetlinks"))
    , Rstapprovedsoftware(makeDataset("Rstapprovedsoftware", u"tblApprovedSoftware", "dssafesoftware"))
    , rstnotapproved(makeDataset("rstnotapproved", u"GUI30notapproved", nullptr))
    , provider1(new DatasetProvider(*rstnotapproved, this))
    , clientnotapproved(new Dataset(*provider1, this))
    , rstdonotscan(makeDataset("rstdonotscan", u"TsysDonotscan", "DSDonotscan"))
    , delcommand(myconnection)
    , sqlscript(myconnection)
{
    setObjectName(QStringLiteral("dmmain"));
    myconnection.setObjectName(QStringLiteral("myconnection"));
    provider1->setObjectName(QStringLiteral("provider1"));
    clientnotapproved->setObjectName(QStringLiteral("clientnotapproved"));
    auto* notApproved = new DataSource(*clientnotapproved, false, this);
    notApproved->setObjectName(QStringLiteral("DSnotApproved"));
    delcommand.setObjectName(QStringLiteral("delcommand"));
    sqlscript.setObjectName(QStringLiteral("sqlscript"));
}

// The datasets go before the connection they read through.
Tdmmain::~Tdmmain()
{
    for (auto* dataSet : datasets())
        dataSet->close();
    myconnection.close();
}

Dataset* Tdmmain::makeDataset(const char* name, QStringView source, const char* dataSourceName, bool readOnly,
                              Dataset::Defaults defaults)
{
    auto* dataSet = new Dataset(myconnection, catalogue::source(source), this);
    dataSet->setObjectName(QString::fromLatin1(name));
    dataSet->setNewRowDefaults(std::move(defaults));
    if (dataSourceName) {
        auto* dataSource = new DataSource(*dataSet, readOnly, this);
        dataSource->setObjectName(QString::fromLatin1(dataSourceName));
    }
    return dataSet;
}

Dataset* Tdmmain::dataset(QStringView name) const
{
    for (auto* dataSet : datasets()) {
        if (dataSet->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return dataSet;
    }
    return nullptr;
}

DataSource* Tdmmain::dataSource(QStringView name) const
{
    for (auto* source : findChildren<DataSource*>(Qt::FindDirectChildrenOnly)) {
        if (source->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return source;
    }
    return nullptr;
}

QList<Dataset*> Tdmmain::datasets() const
{
    return findChildren<Dataset*>(Qt::FindDirectChildrenOnly);
}

} // namespace orv::console
