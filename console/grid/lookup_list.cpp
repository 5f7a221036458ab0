/*
 * Copies a lookup column's list from its source dataset on first use, then answers title and entry
 * queries from that copy until forget() drops it.
 */
#include "grid/lookup_list.h"

#include "store/dataset.h"

namespace orv::console {

QString LookupList::title(const QVariant& key) const
{
    if (key.isNull())
        return {};
    return read().titles.value(key.toString().toLower(), key.toString());
}

const QList<std::pair<QString, QVariant>>& LookupList::entries() const
{
    return read().entries;
}

const LookupList::Read& LookupList::read() const
{
    if (m_read)
        return *m_read;
    Read& list = m_read.emplace();
    const Dataset& source = *m_editor.lookupSource;
    const int keyField = source.fieldIndex(m_editor.lookupKey);
    const int titleField = source.fieldIndex(m_editor.lookupTitle);
    // A negative index for either field leaves the list empty, and title() then returns the key's
    // own text.
    for (int row = 0; keyField >= 0 && titleField >= 0 && row < source.rowCount(); ++row) {
        const QVariant key = source.value(row, keyField);
        const QString title = source.value(row, titleField).toString();
        list.titles.insert(key.toString().toLower(), title);
        list.entries.append({title, key});
    }
    return list;
}

} // namespace orv::console
