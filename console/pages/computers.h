#pragma once

#include "app/messages.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace orv::console {

class Command;
class DataGrid;
class DataSource;

// The "Computers" page: the inventory's computers, and their removal for good, one statement per
// computer under the page's time limit, each announced in the log before it runs. Every
// statement stands alone: the computers deleted before a failure stay deleted.
class ComputersPage : public QWidget
{
    Q_OBJECT

public:
    ComputersPage(DataSource& dscomputers, Command& delcommand, Confirm confirm, ShowMessage showMessage,
                  QWidget* parent = nullptr);

    QPushButton* btndeletecomputers;
    QSpinBox* txttimeout; // minutes per deletion
    DataGrid* gdrcomp;    // named computerview, after its view
    QPlainTextEdit* memocomputers;

    // Deletes the computers selected among the rows the grid shows, in the grid's order, then
    // reads the list again, under the busy pointer. The window repaints before every statement and
    // after one at most every 30 ms, but takes no input.
    void btndeletecomputersClick();

private:
    QStringList selectedComputers() const;
    void deleteComputer(const QString& name);
    void log(const QString& text);
    void letTheWindowRepaint();
    // Reads the list again; the database's message when it could not.
    std::optional<QString> reload();

    DataSource& m_dscomputers;
    Command& m_delcommand;
    Confirm m_confirm;
    ShowMessage m_showMessage;
    QElapsedTimer m_lastRepaint;
};

} // namespace orv::console
