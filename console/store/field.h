#pragma once

#include "store/catalogue.h"
#include "store/statements.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace orv::console {

// How a field's value may change: not at all (an identity, a list that is only read), through a
// dialog that sets it while typing in a grid is locked, or by typing too.
enum class FieldChange { None, ByDialog, ByTyping };

// A column of a dataset as it was read, and whether and how the console writes it.
struct Field {
    QString name;
    bool written = true;   // sent to the table on insert and update
    bool identity = false; // assigned by the database on insert
    TextStorage storage = TextStorage::Unicode;
    int databaseType = QMetaType::UnknownType; // the type the driver reports for the column
    const ColumnDefinition* definition = nullptr;

    // The one answer to "may this value change", which the writer, the dataset and the grids ask.
    FieldChange change() const
    {
        if (!written)
            return FieldChange::None;
        return definition && definition->lockedInGrid ? FieldChange::ByDialog : FieldChange::ByTyping;
    }
};

// The values of one row of a writable dataset, a value per field.
using Row = QList<QVariant>;

// Whether two values of a cell are the same: a NULL is the same only as another NULL, where
// QVariant finds a NULL number equal to 0 and to false.
inline bool isSameValue(const QVariant& left, const QVariant& right)
{
    return left.isNull() == right.isNull() && (left.isNull() || left == right);
}

} // namespace orv::console
