#pragma once

#include "grid/declaration.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace orv::console {

// The list a lookup column draws on, as both the cells and the editor use it: each key's title,
// keys matched without regard to case as the database matches them, and the titles with their
// keys in the list's order. Read from the list when first needed; forget() once it changes.
class LookupList {
public:
    explicit LookupList(const ColumnEditor& editor) : m_editor(editor) {}

    // A key the list does not know is shown as it is stored rather than hidden.
    QString title(const QVariant& key) const;
    const QList<std::pair<QString, QVariant>>& entries() const;
    void forget() { m_read.reset(); }

private:
    struct Read {
        QHash<QString, QString> titles; // by lower-cased key
        QList<std::pair<QString, QVariant>> entries;
    };
    const Read& read() const;

    ColumnEditor m_editor;
    mutable std::optional<Read> m_read;
};

} // namespace orv::console
