#pragma once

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

    Dataset* rstcomputers;
    Dataset* rstwaittime;
    Dataset* rstactions;
    Dataset* rstfiles;
    Dataset* rstregistry;
    Dataset* rstadmins;
    Dataset* rstschedule;
    Dataset* rstoslicenses;
    Dataset* rstlicense;
    Dataset* rstGUI30software;
    Dataset* rstgui30OS;
    Dataset* rstallreports;
    Dataset* rstdigitaldashboard;
    Dataset* rstsoftwarereports;
    Dataset* rsthardwarereports;
    Dataset* rstserverreports;
    Dataset* rstgeneralreports;
    Dataset* rstapprovedguids;
    Dataset* rstserials;
    Dataset* rstdomainpasswords;
    Dataset* rstactivescanOU;
    Dataset* rstconfig;
    Dataset* rstactivescandomains;
    Dataset* rstguiassetlinks;
    Dataset* Rstapprovedsoftware;
    Dataset* rstnotapproved;
    DatasetProvider* provider1;
    Dataset* clientnotapproved;
    Dataset* rstdonotscan;

    // What the grids bind to, one per list a grid shows.
    DataSource* dscomputers;
    DataSource* dsrstwaittime;
    DataSource* DSactions;
    DataSource* dsfiles;
    DataSource* dsregistry;
    DataSource* dsadmins;
    DataSource* dsschedule;
    DataSource* dsoslicenses;
    DataSource* dssoftwarelicenses;
    DataSource* DSsoftwareselection;
    DataSource* DSOSselection;
    DataSource* dsallreports;
    DataSource* dsdigitaldashboard;
    DataSource* dssoftwarereports;
    DataSource* dshardwarereports;
    DataSource* dsserverreports;
    DataSource* dsgeneralreports;
    DataSource* dsapprovedguids;
    DataSource* dsserials;
    DataSource* dsdomainpasswords;
    DataSource* dsactivescanou;
    DataSource* dsconfig;
    DataSource* Dsactivescandomains;
    DataSource* dsassetlinks;
    DataSource* dssafesoftware;
    DataSource* DSnotApproved;
    DataSource* DSDonotscan;

    Command delcommand;
    Command sqlscript;

private:
    Dataset* makeDataset(const char* name, QStringView source, Dataset::Defaults defaults = {});
    DataSource* makeDataSource(const char* name, Dataset* dataSet, bool readOnly = false);
};

} // namespace orv::console
