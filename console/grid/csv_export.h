#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QPoint;

namespace orv::console {

// The "Export to CSV file..." of a list's context menu, opened at position in the view's
// viewport: the file chosen for it, or an empty text when the menu or the dialog was left.
QString chooseCsvExportFile(QAbstractItemView* view, const QPoint& position);

// Writes rows to path as CSV, whole or not at all, so that a failed export leaves an earlier file
// as it was; the reason in error when it fails.
bool writeCsvFile(const QString& path, const QList<QStringList>& rows, QString& error);

} // namespace orv::console
