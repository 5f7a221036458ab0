#pragma once

#include "measure.h"
#include "pages/computers.h"
#include "store/ddmain.h"

#include <QFileInfo>
#include <QString>

#include <memory>

namespace orv::bench {

// The Computers page on the screen over the Computers list of an embedded inventory, read whole,
// answering every question it asks with answer; a message from it ends the benchmark.
struct ShownComputers {
    ShownComputers(const QString& database, bool answer)
        : dmmain(openedModule(database)),
          page(
              *dmmain->dscomputers, dmmain->delcommand,
              [answer](QWidget*, const QString&, console::DefaultAnswer) { return answer; },
              [](QWidget*, const QString& text) { require(false, "reading the list", text.toStdString()); })
    {
        page.resize(1280, 800);
        page.show();
    }

    static std::unique_ptr<console::Tdmmain> openedModule(const QString& database)
    {
        auto module = std::make_unique<console::Tdmmain>(QFileInfo(database).absolutePath());
        module->myconnection.setConnectionString(QStringLiteral("Data Source=(embedded);Initial Catalog=") + database);
        module->myconnection.open();
        module->rstcomputers->open();
        return module;
    }

    std::unique_ptr<console::Tdmmain> dmmain;
    console::ComputersPage page;
};

} // namespace orv::bench
