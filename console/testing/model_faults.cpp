/*
 * Gathers the warnings of Qt's model tester by replacing the process's message handler while a
 * ModelFaults lives: the constructor empties the shared list, watch attaches testers, found reads
 * the list, and the destructor puts the earlier handler back.
 */
#include "model_faults.h"

#include <QAbstractItemModelTester>

namespace orv::console::testing {
namespace {

QStringList modelFaults;
QtMessageHandler previousHandler = nullptr;

// The model tester's findings become the test's failures; every other message goes on as before.
void recordModelFaults(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "qt.modeltest") == 0 && type >= QtWarningMsg)
        modelFaults << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

ModelFaults::ModelFaults()
{
    modelFaults.clear();
    previousHandler = qInstallMessageHandler(recordModelFaults);
}

ModelFaults::~ModelFaults()
{
    qInstallMessageHandler(previousHandler);
}

void ModelFaults::watch(QAbstractItemModel& model)
{
    // The model is also the tester's parent, so it deletes the tester when it goes.
    new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::Warning, &model);
}

const QStringList& ModelFaults::found()
{
    return modelFaults;
}

} // namespace orv::console::testing
