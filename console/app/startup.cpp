#include "app/startup.h"

#include "app/fmmain.h"
#include "app/untpassword.h"
#include "base/busy_cursor.h"

#include <QScreen>

namespace orv::console {

std::unique_ptr<Tfrmmain> logOn(Tdmmain& dmmain, const SettingsFiles& settingsFiles, const ShowMessage& showMessage,
                                const ShowMessage& showError)
{
    showBusyCursorWhileWaiting();
    {
        TPasswordDlg PasswordDlg(dmmain, settingsFiles, showMessage);
        if (PasswordDlg.exec() != QDialog::Accepted)
            return nullptr;
    }
    auto frmmain = std::make_unique<Tfrmmain>(dmmain, showError, settingsFiles);
    // The screen's size first, for desktops without a window manager to maximise it.
    frmmain->setGeometry(frmmain->screen()->availableGeometry());
    frmmain->showMaximized();
    return frmmain;
}

} // namespace orv::console
