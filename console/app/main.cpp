// orvconsole: the configuration console. It takes no arguments; its settings file lies beside it,
// with a copy of the user's own where they cannot write it.

#include "app/connection_settings.h"
#include "app/fmmain.h"
#include "app/startup.h"
#include "store/ddmain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvalis Configuration"));
    orv::console::Tdmmain dmmain(QCoreApplication::applicationDirPath());
    const auto frmmain = orv::console::logOn(dmmain, orv::console::settingsFiles(), orv::console::showMessageBox,
                                             orv::console::showErrorBox);
    if (!frmmain)
        return 0;
    return application.exec();
}
