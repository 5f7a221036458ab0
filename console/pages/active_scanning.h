#pragma once

#include "base/sheet.h"

class QCheckBox;

namespace orv::console {

class Connection;

// "Active scanning": the switch that turns it on, over the sheets of what it covers (domains,
// and the OUs it is limited to), which the sheet table adds. The switch mirrors TsysConfig's
// activescanning: it is read on every display of the sheet, so that a change made by another
// console shows, and written at every click, as there is no separate save step.
class ActiveScanningPage : public Sheet {
    Q_OBJECT

public:
    ActiveScanningPage(Connection& connection, ShowMessage showMessage, QWidget* parent = nullptr);

    QCheckBox* cbactivescanning;

    void cbactivescanningClick(bool checked);

protected:
    void displayed() override;

private:
    Connection& m_connection;
};

} // namespace orv::console
