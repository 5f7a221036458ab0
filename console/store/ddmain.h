#pragma once

#include "store/command.h"
#include "store/connection.h"
#include "store/dataset.h"

#include <QObject>

namespace orv::console {

// The data module: the console's one connection and every dataset, data source and command the
// pages work through. Created first at start-up with everything closed; pages never reach the
// database any other way.
class Tdmmain : public QObject
{
    Q_OBJECT

public:
    // Relative paths of embedded databases resolve against settingsFolder.
    explicit Tdmmain(const QString& settingsFolder, QObject* parent = nullptr);
    ~Tdmmain() override;

    // Looked up by name without regard to case; nullptr when there is none of that name.
    Dataset* dataset(QStringView name) const;
    DataSource* dataSource(QStringView name) const;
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

    Command delcommand;
    Command sqlscript;

private:
    Dataset* makeDataset(const char* name, QStringView source, const char* dataSourceName, bool readOnly = false,
                         Dataset::Defaults defaults = {});
};

} // namespace orv::console
