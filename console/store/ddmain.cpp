/*
 * Builds the named datasets, providers and data sources as children of one object. The header's
 * member initialisers call these helpers in declaration order, before the constructor's body runs,
 * so myconnection must stay declared ahead of the lists that read through it.
 */
#include "store/ddmain.h"

namespace orv::console {
namespace {

template <typename Object>
Object* named(Object* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

Tdmmain::Tdmmain(const QString& settingsFolder, QObject* parent) : QObject(parent), myconnection(settingsFolder)
{
    setObjectName(QStringLiteral("dmmain"));
    myconnection.setObjectName(QStringLiteral("myconnection"));
    delcommand.setObjectName(QStringLiteral("delcommand"));
    sqlscript.setObjectName(QStringLiteral("sqlscript"));
}

// The datasets go before the connection they read through.
Tdmmain::~Tdmmain()
{
    // Child objects are deleted only in QObject's destructor, when the member myconnection is
    // already gone, so they are closed here while it still exists.
    for (auto* dataSet : datasets())
        dataSet->close();
    myconnection.close();
}

QList<Dataset*> Tdmmain::datasets() const
{
    // What copy() makes is a child too, so in-memory copies are listed as well.
    return findChildren<Dataset*>(Qt::FindDirectChildrenOnly);
}

Dataset* Tdmmain::dataset(const char* name, QStringView source, Dataset::Defaults defaults)
{
    auto* dataSet = named(new Dataset(myconnection, catalogue::source(source), this), name);
    dataSet->setNewRowDefaults(std::move(defaults));
    return dataSet;
}

DatasetProvider* Tdmmain::provider(const char* name, Dataset* dataSet)
{
    return named(new DatasetProvider(*dataSet, this), name);
}

Dataset* Tdmmain::copy(const char* name, DatasetProvider* provider)
{
    return named(new Dataset(*provider, this), name);
}

DataSource* Tdmmain::source(const char* name, Dataset* dataSet, Binding binding)
{
    return named(new DataSource(*dataSet, binding == Binding::ReadOnly, this), name);
}

} // namespace orv::console
