/*
 * Lays out a check box above a note and ties it to one setting in the database. Showing the sheet
 * loads the box from a query that gives a single value; a click runs one of two fixed statements,
 * passing along the details of the change. Both run inside attempt(), which is given the page's
 * message function.
 */
#include "pages/active_scanning.h"

#include "base/panels.h"
#include "store/catalogue.h"
#include "store/command.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv::console {

ActiveScanningPage::ActiveScanningPage(Connection& connection, ShowMessage showMessage, QWidget* parent)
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
    // Created without a parent, before the band existed; from here the band owns it.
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

    // clicked comes only from the user. With toggled, the setChecked in displayed() would write
    // the value just read back to the database.
    connect(cbactivescanning, &QCheckBox::clicked, this, &ActiveScanningPage::cbactivescanningClick);
}

void ActiveScanningPage::displayed()
{
    attempt(this, showMessage(), [this] {
        Command query(m_connection);
        query.setCommandText(QString::fromUtf16(catalogue::kActiveScanningRead));
        // A null value converts to false and leaves the box clear.
        cbactivescanning->setChecked(query.selectValue().toBool());
    });
}

void ActiveScanningPage::cbactivescanningClick(bool checked)
{
    attempt(this, showMessage(), [this, checked] {
        Command update(m_connection);
        // The box has already switched when clicked arrives, so checked is the new state, the one
        // to store.
        update.setCommandText(
            QString::fromUtf16(checked ? catalogue::kActiveScanningOn : catalogue::kActiveScanningOff));
        update.execute({},
                       {QStringLiteral("Changed"), QStringLiteral("TsysConfig"), QStringLiteral("Config = \"ORV\""),
                        checked ? QStringLiteral("activescanning: 0 → 1") : QStringLiteral("activescanning: 1 → 0")});
    });
}

} // namespace orv::console
