#pragma once

#include "store/field.h"
#include "store/flat_rows.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orv::console {

// What a dataset read, as it was read: its fields and its rows. A writable dataset keeps a row of
// values per row, which it adds to, changes and removes as they are written; a read-only one
// keeps them flat (FlatRows), shared with the copies made of it.
class Snapshot {
public:
    Snapshot() = default;
    Snapshot(QList<Field> fields, QList<Row> rows) : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
    Snapshot(QList<Field> fields, std::shared_ptr<const FlatRows> rows)
        : m_fields(std::move(fields)), m_flat(std::move(rows))
    {}

    const QList<Field>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int rowCount() const { return m_flat ? m_flat->rowCount() : int(m_rows.size()); }
    QVariant value(int row, int field) const { return m_flat ? m_flat->value(row, field) : m_rows[row][field]; }
    // For sorting and filtering without a value per cell: see FlatRows::ranks and
    // FlatRows::texts. Empty, and nullptr, where the rows are not flat.
    std::vector<std::uint32_t> ranks(int field, bool numeric) const
    {
        return m_flat ? m_flat->ranks(field, numeric) : std::vector<std::uint32_t>();
    }
    const FlatRows::Texts* texts(int field) const { return m_flat ? m_flat->texts(field) : nullptr; }

    // A writable dataset's rows.
    const QList<Row>& rows() const { return m_rows; }
    QList<Row>& rows() { return m_rows; }

    // The same rows under other fields: a copy's, which shares what was read.
    Snapshot withFields(QList<Field> fields) const
    {
        Snapshot copy = *this;
        copy.m_fields = std::move(fields);
        return copy;
    }

private:
    QList<Field> m_fields;
    QList<Row> m_rows;
    std::shared_ptr<const FlatRows> m_flat;
};

} // namespace orv::console
