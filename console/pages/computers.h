#pragma once

#include "base/sheet.h"
#include "pages/run_log.h"

#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orv::console {

class Command;
class DataGrid;
class DataSource;
class LongRun;
class MinutesBox;

// The "Computers" page: the inventory's computers, and their removal for good, one statement per
// computer under the page's time limit, each announced in the log before it runs. Every
// statement stands alone: the computers deleted before a failure stay deleted. Refresh reads the
// list again.
class ComputersPage : public Sheet {
    Q_OBJECT

public:
    ComputersPage(DataSource& dscomputers, Command& delcommand, Confirm confirm, ShowMessage showMessage,
                  QWidget* parent = nullptr);

    QPushButton* btndeletecomputers;
    MinutesBox* txttimeout; // minutes per deletion
    DataGrid* gdrcomp;      // named computerview, after its view
    RunLog* memocomputers;
    QLabel* lblprogress;              // "computer n of N: NAME" during a run
    QPushButton* btnstop;             // ends a run before its next deletion
    QPushButton* btnselectstale;      // asks for a number of days, then selectNotSeenFor
    QPushButton* btnselectduplicates; // selectOlderDuplicates
    QLabel* lblcounts;                // the rows the list shows and how many are selected

    // Sorts the list by "Last seen", oldest first, and selects in place of the selection the
    // computers the grid shows that were last seen more than that many days ago; a computer never
    // seen is not known to be gone, so it is left out.
    void selectNotSeenFor(int days);
    // Selects, in place of the selection, every computer the grid shows whose name before its
    // first dot, regardless of case, another shown computer has too (PC1 and pc1.sales.example),
    // but the one of each such group seen last. The inventory holds one row per name and no
    // serial number, so a name qualified by another domain is what gives a duplicate away.
    void selectOlderDuplicates();

    // Deletes the computers selected among the rows the grid shows, in the grid's order, then
    // reads the list again, under the busy pointer. The window repaints before every statement,
    // and after one at most every 100 ms; meanwhile it takes no input but Stop.
    void btndeletecomputersClick();

private:
    // What one statement did: deleted a row, deleted none, failed (and said so in the log), or
    // was cut off by the lost connection after it was sent, so that only the list read again tells.
    enum class Deletion { Done, NoRow, Failed, Unknown };
    // One computer's deletion, with the log line of its attempt.
    struct Attempt {
        QString name;
        int line;
        Deletion deletion;
    };

    void askAndSelectStale();
    // Selects the grid rows the test holds for, in runs, so that a long list is selected at once.
    void selectRowsWhere(const std::function<bool(int gridRow)>& selected);
    void showCounts();
    QStringList selectedComputers() const;
    // The attempts whose outcome only the list read again tells: no row deleted, or not known.
    QList<Attempt> deleteComputers(const QStringList& names);
    Attempt deleteComputer(const QString& name);
    // Says for each of these attempts what the list read again holds of its computer.
    void logWhatTheListHolds(const QList<Attempt>& unsettled);
    // Adds a line; returns its number.
    int log(const QString& text);
    // Reads the list again; the database's message when it could not.
    std::optional<QString> reload();

    LongRun* m_run;
    DataSource& m_dscomputers;
    Command& m_delcommand;
    Confirm m_confirm;
};

} // namespace orv::console
