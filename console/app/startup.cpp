#include "app/startup.h"

#include "app/fmmain.h"
#include "app/untpassword.h"

namespace orv::console {

std::unique_ptr<Tfrmmain> logOn(Tdmmain& dmmain, const QString& settingsPath, const ShowMessage& showMessage)
{
    {
        TPasswordDlg PasswordDlg(dmmain, settingsPath, showMessage);
        if (PasswordDlg.exec() != QDialog::Accepted)
            return nullptr;
    }
    auto frmmain = std::make_unique<Tfrmmain>(dmmain, showMessage);
    frmmain->showMaximized();
    return frmmain;
}

} // namespace orv::console
