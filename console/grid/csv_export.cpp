/*
 * Lets the user pick a file for a list and writes the rows there. An empty path from the first
 * function means there is nothing to write, so rows need collecting only once a path is chosen.
 */
#include "grid/csv_export.h"

#include "grid/csv.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QMenu>
#include <QSaveFile>

namespace orv::console {

QString chooseCsvExportFile(QAbstractItemView* view, const QPoint& position)
{
    QMenu menu(view);
    QAction* exportAction = menu.addAction(QStringLiteral("Export to CSV file..."));
    if (menu.exec(view->viewport()->mapToGlobal(position)) != exportAction)
        return {};
    // A name typed without an extension gets .csv, and the dialog asks before replacing that file.
    QFileDialog dialog(view, QStringLiteral("Export to CSV file"), QString(),
                       QStringLiteral("CSV files (*.csv);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool writeCsvFile(const QString& path, const QList<QStringList>& rows, QString& error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that replaces the target only in commit. A step that
    // fails skips the rest, and the temporary file is discarded with the object. error is set only
    // on failure.
    if (file.open(QIODevice::WriteOnly) && file.write(csvText(rows)) >= 0 && file.commit())
        return true;
    error = file.errorString();
    return false;
}

} // namespace orv::console
