/*
 * Keeps a row's edits beside its original, with a flag per field that setValue sets and nothing
 * clears.
 */
#include "store/edit_buffer.h"

#include <algorithm>

namespace orv::console {

// m_values copies the member, since the parameter has been moved from by then.
EditBuffer::EditBuffer(Row original)
    : m_original(std::move(original)), m_values(m_original), m_changed(m_original.size()), m_new(false)
{}

EditBuffer::EditBuffer(int fieldCount, const QList<std::pair<int, QVariant>>& defaults)
    : m_original(fieldCount), m_changed(fieldCount), m_new(true)
{
    for (const auto& [field, value] : defaults)
        m_original[field] = value;
    m_values = m_original;
}

void EditBuffer::setValue(int field, const QVariant& value)
{
    m_values[field] = value;
    m_changed[field] = true;
}

bool EditBuffer::isChanged() const
{
    return std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end();
}

bool EditBuffer::isChanged(int field) const
{
    // A default of 1000 typed again as 1000 leaves isChanged() true but gives false here.
    return m_changed[field] && !isSameValue(m_values[field], m_original[field]);
}

} // namespace orv::console
