#pragma once

#include "store/field.h"

#include <vector>

namespace orv::console {

// The row in editing: the row as it was read, and the values as edited with the fields that
// were changed. A new row starts from its defaults, which are values but no change: a new row
// without a change holds nothing anybody typed.
class EditBuffer {
public:
    // Editing a row as it was read.
    explicit EditBuffer(Row original);
    // A new row of fieldCount fields, each NULL but those that defaults give a value.
    EditBuffer(int fieldCount, const QList<std::pair<int, QVariant>>& defaults);

    bool isNew() const { return m_new; }
    // The row as read; for a new row, its defaults.
    const Row& original() const { return m_original; }
    const Row& values() const { return m_values; }
    const QVariant& value(int field) const { return m_values[field]; }
    void setValue(int field, const QVariant& value);
    // A value the database gave the row as it was written, such as its identity; no change.
    void setAssigned(int field, const QVariant& value) { m_values[field] = value; }

    bool isChanged() const;
    // Whether the field was changed to another value than the row's as read.
    bool isChanged(int field) const;

private:
    Row m_original;
    Row m_values;
    std::vector<bool> m_changed;
    bool m_new;
};

} // namespace orv::console
