#pragma once

#include "app/connection_settings.h"
#include "base/messages.h"

#include <QWidget>

class QIcon;
class QTabWidget;

namespace orv::console {

class ActiveScanningPage;
class Banner;
class ComputersPage;
class ConfigurationFileSheet;
class DomainCredentialsPage;
class ScriptRunner;
class Sheet;
class Tdmmain;

// The main window: a banner over the page control mainpage, a tree of tabbed pages with one
// grid per list. A page makes its grids and reads its datasets the first time it is displayed,
// and keeps them; the Refresh buttons of the four read-only lists read them again, and after a
// script run every list is read again when it is next displayed.
class Tfrmmain : public QWidget {
    Q_OBJECT

public:
    // Its errors are reported through showMessage: the error box unless a test reads them. The
    // credential key comes from the settings the login read.
    explicit Tfrmmain(Tdmmain& dmmain, ShowMessage showMessage = showErrorBox, SettingsFiles settings = settingsFiles(),
                      QWidget* parent = nullptr);

    Banner* banner;
    QTabWidget* mainpage;
    ComputersPage* computersPage;              // "Computers"
    ScriptRunner* scriptRunner;                // "Database scripts"
    ActiveScanningPage* activeScanning;        // "Domains", "Active scanning"
    DomainCredentialsPage* domainCredentials;  // "Domains", "Domain credentials"
    ConfigurationFileSheet* configurationFile; // "Configuration", "Configuration file"

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void addPage(Sheet* page, const QIcon& picture);

    ShowMessage m_showMessage;
    QList<Sheet*> m_pages;
    bool m_closeWhenRunEnds = false; // closing was asked for during a run
    bool m_reestablishedToBeSaid = false;
};

} // namespace orv::console
