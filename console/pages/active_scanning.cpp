#include "pages/active_scanning.h"

#include "base/panels.h"
#include "pages/domains.h"
#include "pages/list_sheet.h"
#include "store/catalogue.h"
#include "store/command.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv::console {
namespace {

const QList<NoteLine> kDomainScanningNotes{
    {"Active Scanning scans ALL computers found in the domains you specify."},
    {"If you want to limit this to certains OU's, please see the \"OU filtering\" tab."},
    {"Example:", true},
    {"Dns name : company.com"},
    {"Netbios name: COMPANY"},
};

const QList<NoteLine> kOuFilteringNotes{
    {"By default Active Scanning scans ALL computers in all domains defined in Domain Scanning."},
    {"If you want to limit this to certains OU's, please fill in the approriate active directory paths. "
     "(only computers in these paths will be scanned)"},
    {"Examples:", true},
    {"dc=COMPANY,dc=COM"},
    {"OU=my computers,dc=COMPANY,dc=COM"},
};

} // namespace

ActiveScanningPage::ActiveScanningPage(Connection& connection, DataSource& Dsactivescandomains,
                                       DataSource& dsactivescanou, ShowMessage showMessage, QWidget* parent)
    : Sheet("pgactivescanning", "Active scanning", {}, showMessage, parent), cbactivescanning(new QCheckBox),
      m_connection(connection)
{
    QWidget* band = whitePanel();
    band->setObjectName(QStringLiteral("pnlactivescanning"));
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
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->addLayout(switchRow);
    auto* note = new QLabel(
        QStringLiteral("You do not need to restart your service, changes will take up to 15 minutes to be active."),
        band);
    note->setWordWrap(true); // whole in a narrow window, rather than cut off
    bandLayout->addWidget(note);
    content()->addWidget(band);

    addSheets({new ListSheet("pgdomainscanning", "Domain scanning", Dsactivescandomains, pages::domainScanning(),
                             showMessage, noteBlock(kDomainScanningNotes)),
               new ListSheet("pgoufiltering", "OU filtering", dsactivescanou, pages::ouFiltering(), showMessage,
                             noteBlock(kOuFilteringNotes))});
    connect(cbactivescanning, &QCheckBox::clicked, this, &ActiveScanningPage::cbactivescanningClick);
}

void ActiveScanningPage::displayed()
{
    attempt(this, showMessage(), [this] {
        Command query(m_connection);
        query.setCommandText(QString::fromUtf16(catalogue::kActiveScanningRead));
        cbactivescanning->setChecked(query.selectValue().toBool());
    });
}

void ActiveScanningPage::cbactivescanningClick(bool checked)
{
    attempt(this, showMessage(), [this, checked] {
        Command update(m_connection);
        update.setCommandText(
            QString::fromUtf16(checked ? catalogue::kActiveScanningOn : catalogue::kActiveScanningOff));
        update.execute();
    });
}

} // namespace orv::console
