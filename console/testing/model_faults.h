#pragma once

#include <QStringList>

class QAbstractItemModel;

namespace orv::console::testing {

// Qt's model tester on models while it lives: what it finds, instead of going to the log.
class ModelFaults {
public:
    ModelFaults();
    ~ModelFaults();
    ModelFaults(const ModelFaults&) = delete;
    ModelFaults& operator=(const ModelFaults&) = delete;

    // A tester for the model, for as long as the model lives.
    void watch(QAbstractItemModel& model);
    // What the testers found so far.
    static const QStringList& found();
};

} // namespace orv::console::testing
