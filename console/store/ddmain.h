#pragma once

#include "store/catalogue.h"
#include "store/command.h"
#include "store/connection.h"
#include "store/dataset.h"

#include <QObject>

namespace orv::console {

// The data module: the console's one connection and every dataset, data source and command the
// pages work through. Created first at start-up with everything closed; pages never reach the
// database any other way.
class Tdmmain : public QObject {
    Q_OBJECT

public:
    // Relative paths of embedded databases resolve against settingsFolder.
    explicit Tdmmain(const QString& settingsFolder, QObject* parent = nullptr);
    ~Tdmmain() override;

    QList<Dataset*> datasets() const;

    Connection myconnection;

    // Every list, once: its dataset, with the catalogue entry it reads and what a new row starts
    // with, and the data source through which grids see it, read-only where no grid may start
    // editing through it.
    Dataset* rstcomputers = dataset("rstcomputers", catalogue::kComputerList);
    DataSource* dscomputers = readOnlySource("dscomputers", rstcomputers);
    Dataset* rstwaittime = dataset("rstwaittime", u"TsysWaittime");
    DataSource* dsrstwaittime = source("dsrstwaittime", rstwaittime);
    Dataset* rstactions = dataset("rstactions", u"tsysactions",
                                  {{QStringLiteral("sortorder"), 1000},
                                   {QStringLiteral("Icon"), QStringLiteral("action.gif")},
                                   {QStringLiteral("enabled"), true},
                                   {QStringLiteral("confirmation"), true}});
    DataSource* DSactions = source("DSactions", rstactions);
    Dataset* rstfiles = dataset("rstfiles", u"TsysFiles", {{QStringLiteral("Enabled"), true}});
    DataSource* dsfiles = source("dsfiles", rstfiles);
    Dataset* rstregistry = dataset("rstregistry", u"TsysRegistry", {{QStringLiteral("Enabled"), true}});
    DataSource* dsregistry = source("dsregistry", rstregistry);
    Dataset* rstadmins = dataset("rstadmins", u"tsysadmins");
    DataSource* dsadmins = source("dsadmins", rstadmins);
    Dataset* rstschedule = dataset("rstschedule", u"TsysScanSchedule");
    DataSource* dsschedule = source("dsschedule", rstschedule);
    Dataset* rstoslicenses = dataset("rstoslicenses", u"tblOsLicenses", kLicenceDefaults);
    DataSource* dsoslicenses = source("dsoslicenses", rstoslicenses);
    Dataset* rstlicense = dataset("rstlicense", u"tblLicenses", kLicenceDefaults);
    DataSource* dssoftwarelicenses = source("dssoftwarelicenses", rstlicense);
    Dataset* rstGUI30software = dataset("rstGUI30software", catalogue::kSoftwareFound);
    DataSource* DSsoftwareselection = readOnlySource("DSsoftwareselection", rstGUI30software);
    Dataset* rstgui30OS = dataset("rstgui30OS", catalogue::kOperatingSystemsFound);
    DataSource* DSOSselection = readOnlySource("DSOSselection", rstgui30OS);
    Dataset* rstallreports = dataset("rstallreports", u"tsysreports");
    DataSource* dsallreports = source("dsallreports", rstallreports);
    Dataset* rstdigitaldashboard = dataset("rstdigitaldashboard", u"Tsysreporthomepage", kReportListDefaults);
    DataSource* dsdigitaldashboard = source("dsdigitaldashboard", rstdigitaldashboard);
    Dataset* rstsoftwarereports = dataset("rstsoftwarereports", u"tsysreportsoftware", kReportListDefaults);
    DataSource* dssoftwarereports = source("dssoftwarereports", rstsoftwarereports);
    Dataset* rsthardwarereports = dataset("rsthardwarereports", u"tsysreporthardware", kReportListDefaults);
    DataSource* dshardwarereports = source("dshardwarereports", rsthardwarereports);
    Dataset* rstserverreports = dataset("rstserverreports", u"tsysreportserver", kReportListDefaults);
    DataSource* dsserverreports = source("dsserverreports", rstserverreports);
    Dataset* rstgeneralreports = dataset("rstgeneralreports", u"tsysreportgeneral", kReportListDefaults);
    DataSource* dsgeneralreports = source("dsgeneralreports", rstgeneralreports);
    Dataset* rstapprovedguids = dataset("rstapprovedguids", u"tblsafeguids");
    DataSource* dsapprovedguids = source("dsapprovedguids", rstapprovedguids);
    Dataset* rstserials = dataset("rstserials", u"TsysSerials");
    DataSource* dsserials = source("dsserials", rstserials);
    Dataset* rstdomainpasswords = dataset("rstdomainpasswords", u"tsysDomainPasswords");
    DataSource* dsdomainpasswords = source("dsdomainpasswords", rstdomainpasswords);
    Dataset* rstactivescanOU = dataset("rstactivescanOU", u"tsysActiveScanOU");
    DataSource* dsactivescanou = source("dsactivescanou", rstactivescanOU);
    Dataset* rstconfig = dataset("rstconfig", u"TsysConfig");
    DataSource* dsconfig = source("dsconfig", rstconfig);
    Dataset* rstactivescandomains = dataset("rstactivescandomains", u"tsysActiveScanDomains");
    DataSource* Dsactivescandomains = source("Dsactivescandomains", rstactivescandomains);
    Dataset* rstguiassetlinks = dataset("rstguiassetlinks", u"tsysassetlinks");
    DataSource* dsassetlinks = source("dsassetlinks", rstguiassetlinks);
    Dataset* Rstapprovedsoftware = dataset("Rstapprovedsoftware", u"tblApprovedSoftware");
    DataSource* dssafesoftware = source("dssafesoftware", Rstapprovedsoftware);
    // The view's grid shows a copy of its rows in memory, made through the provider.
    Dataset* rstnotapproved = dataset("rstnotapproved", u"GUI30notapproved");
    DatasetProvider* provider1 = provider("provider1", rstnotapproved);
    Dataset* clientnotapproved = copy("clientnotapproved", provider1);
    DataSource* DSnotApproved = source("DSnotApproved", clientnotapproved);
    Dataset* rstdonotscan = dataset("rstdonotscan", u"TsysDonotscan");
    DataSource* DSDonotscan = source("DSDonotscan", rstdonotscan);

    // Read only: nothing in the console changes or deletes a record.
    Dataset* rstchangerecord = dataset("rstchangerecord", kChangeRecordTable);
    DataSource* dschangerecord = readOnlySource("dschangerecord", rstchangerecord);

    Command delcommand{myconnection};
    Command sqlscript{myconnection};

private:
    // What a new row of each report list starts with, and of each licence list.
    static inline const Dataset::Defaults kReportListDefaults{
        {QStringLiteral("Sortorder"), 1000},
        {QStringLiteral("Priority"), 3},
        {QStringLiteral("Showcolor"), false},
        {QStringLiteral("Showpercentage"), false},
    };
    static inline const Dataset::Defaults kLicenceDefaults{
        {QStringLiteral("Nrlicenses"), 1},
        {QStringLiteral("Priceperlicense"), 500},
    };

    Dataset* dataset(const char* name, QStringView source, Dataset::Defaults defaults = {});
    DatasetProvider* provider(const char* name, Dataset* dataSet);
    Dataset* copy(const char* name, DatasetProvider* provider);
    DataSource* source(const char* name, Dataset* dataSet);
    DataSource* readOnlySource(const char* name, Dataset* dataSet);
};

} // namespace orv::console
