#pragma once

#include "store/dataset.h"
#include "store/ddmain.h"

#include <QCoreApplication>
#include <QEvent>

namespace orv::console::testing {

// A page reads its read-only lists in blocks after it is displayed, and Refresh reads them so
// again: this waits until every list of the module is whole, as a person waits for it, and until
// a list that failed has said so.
inline void readWhole(Tdmmain& module)
{
    for (Dataset* dataSet : module.datasets())
        dataSet->readToEnd();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace orv::console::testing
