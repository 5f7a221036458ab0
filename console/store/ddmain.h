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

    // The lists, one line each: the dataset, the catalogue entry it reads, the data source through
    // which grids see it (ReadOnly where no grid may start editing through it) and what a new row
    // starts with. Each member is named as the pages know it, and so is its object. A view shown as
    // a copy of its rows in memory has its provider and the copy between its dataset and the source.
#define ORV_LIST(dataSet, reads, dataSource, binding, defaults)                                                        \
    Dataset* dataSet = dataset(#dataSet, reads, defaults);                                                             \
    DataSource* dataSource = source(#dataSource, dataSet, Binding::binding);
#define ORV_COPIED_LIST(dataSet, reads, provided, copied, dataSource)                                                  \
    Dataset* dataSet = dataset(#dataSet, reads, {});                                                                   \
    DatasetProvider* provided = provider(#provided, dataSet);                                                          \
    Dataset* copied = copy(#copied, provided);                                                                         \
    DataSource* dataSource = source(#dataSource, copied, Binding::Editable);

    // clang-format off
    //       dataset               reads                              data source          binding   new-row defaults
    ORV_LIST(rstcomputers,         catalogue::kComputerList,          dscomputers,         ReadOnly, {})
    ORV_LIST(rstwaittime,          u"TsysWaittime",                   dsrstwaittime,       Editable, {})
    ORV_LIST(rstactions,           u"tsysactions",                    DSactions,           Editable, kActionDefaults)
    ORV_LIST(rstfiles,             u"TsysFiles",                      dsfiles,             Editable, kEnabledDefaults)
    ORV_LIST(rstregistry,          u"TsysRegistry",                   dsregistry,          Editable, kEnabledDefaults)
    ORV_LIST(rstadmins,            u"tsysadmins",                     dsadmins,            Editable, {})
    ORV_LIST(rstschedule,          u"TsysScanSchedule",               dsschedule,          Editable, {})
    ORV_LIST(rstoslicenses,        u"tblOsLicenses",                  dsoslicenses,        Editable, kLicenceDefaults)
    ORV_LIST(rstlicense,           u"tblLicenses",                    dssoftwarelicenses,  Editable, kLicenceDefaults)
    ORV_LIST(rstGUI30software,     catalogue::kSoftwareFound,         DSsoftwareselection, ReadOnly, {})
    ORV_LIST(rstgui30OS,           catalogue::kOperatingSystemsFound, DSOSselection,       ReadOnly, {})
    ORV_LIST(rstallreports,        u"tsysreports",                    dsallreports,        Editable, {})
    ORV_LIST(rstdigitaldashboard,  u"Tsysreporthomepage",             dsdigitaldashboard,  Editable, kReportDefaults)
    ORV_LIST(rstsoftwarereports,   u"tsysreportsoftware",             dssoftwarereports,   Editable, kReportDefaults)
    ORV_LIST(rsthardwarereports,   u"tsysreporthardware",             dshardwarereports,   Editable, kReportDefaults)
    ORV_LIST(rstserverreports,     u"tsysreportserver",               dsserverreports,     Editable, kReportDefaults)
    ORV_LIST(rstgeneralreports,    u"tsysreportgeneral",              dsgeneralreports,    Editable, kReportDefaults)
    ORV_LIST(rstapprovedguids,     u"tblsafeguids",                   dsapprovedguids,     Editable, {})
    ORV_LIST(rstserials,           u"TsysSerials",                    dsserials,           Editable, {})
    ORV_LIST(rstdomainpasswords,   u"tsysDomainPasswords",            dsdomainpasswords,   Editable, {})
    ORV_LIST(rstactivescanOU,      u"tsysActiveScanOU",               dsactivescanou,      Editable, {})
    ORV_LIST(rstconfig,            u"TsysConfig",                     dsconfig,            Editable, {})
    ORV_LIST(rstactivescandomains, u"tsysActiveScanDomains",          Dsactivescandomains, Editable, {})
    ORV_LIST(rstguiassetlinks,     u"tsysassetlinks",                 dsassetlinks,        Editable, {})
    ORV_LIST(Rstapprovedsoftware,  u"tblApprovedSoftware",            dssafesoftware,      Editable, {})
    //              dataset         reads                provider   copy               data source
    ORV_COPIED_LIST(rstnotapproved, u"GUI30notapproved", provider1, clientnotapproved, DSnotApproved)
    ORV_LIST(rstdonotscan,         u"TsysDonotscan",                  DSDonotscan,         Editable, {})
    // Nothing in the console changes or deletes a record.
    ORV_LIST(rstchangerecord,      kChangeRecordTable,                dschangerecord,      ReadOnly, {})
    // clang-format on
#undef ORV_LIST
#undef ORV_COPIED_LIST

    Command delcommand{myconnection};
    Command sqlscript{myconnection};

private:
    enum class Binding { Editable, ReadOnly };

    // What a new row starts with, where the list gives it values.
    static inline const Dataset::Defaults kActionDefaults{
        {QStringLiteral("sortorder"), 1000},
        {QStringLiteral("Icon"), QStringLiteral("action.gif")},
        {QStringLiteral("enabled"), true},
        {QStringLiteral("confirmation"), true},
    };
    static inline const Dataset::Defaults kEnabledDefaults{{QStringLiteral("Enabled"), true}};
    static inline const Dataset::Defaults kReportDefaults{
        {QStringLiteral("Sortorder"), 1000},
        {QStringLiteral("Priority"), 3},
        {QStringLiteral("Showcolor"), false},
        {QStringLiteral("Showpercentage"), false},
    };
    static inline const Dataset::Defaults kLicenceDefaults{
        {QStringLiteral("Nrlicenses"), 1},
        {QStringLiteral("Priceperlicense"), 500},
    };

    Dataset* dataset(const char* name, QStringView source, Dataset::Defaults defaults);
    DatasetProvider* provider(const char* name, Dataset* dataSet);
    Dataset* copy(const char* name, DatasetProvider* provider);
    DataSource* source(const char* name, Dataset* dataSet, Binding binding);
};

} // namespace orv::console
