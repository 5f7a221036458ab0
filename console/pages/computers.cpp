#include "pages/computers.h"

#include "base/panels.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "pages/long_run.h"
#include "pages/minutes_box.h"
#include "pages/sheet_table.h"
#include "store/catalogue.h"
#include "store/command.h"
#include "store/connection.h"
#include "store/dataset.h"
#include "store/failure.h"

#include <QDateTime>
#include <QHash>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace orv::console {
namespace {

// A name as the page shows it: on one line, each control character and line or paragraph
// separator written as its escape (a carriage return as \r), so that a log line is one attempt.
QString visible(const QString& name)
{
    const auto hidden = [](QChar c) {
        const char16_t unit = c.unicode();
        return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029;
    };
    if (std::none_of(name.begin(), name.end(), hidden))
        return name;
    QString shown;
    for (const QChar c : name) {
        if (!hidden(c))
            shown += c;
        else if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == u'\t')
            shown += QStringLiteral("\\t");
        else
            shown += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QChar(u'0'));
    }
    return shown;
}

// The question names what will go: how many computers, and which, as far as a box can list them.
QString deletionQuestion(QStringList names)
{
    for (QString& name : names)
        name = visible(name);
    constexpr qsizetype kNamed = 10;
    QString selected;
    if (names.isEmpty())
        selected = QStringLiteral("No computer is selected.");
    else if (names.size() == 1)
        selected = QStringLiteral("1 computer: %1.").arg(names.constFirst());
    else if (names.size() <= kNamed)
        selected = QStringLiteral("%1 computers: %2.").arg(names.size()).arg(names.join(QStringLiteral(", ")));
    else
        selected = QStringLiteral("%1 computers: %2 and %3 more.")
                       .arg(names.size())
                       .arg(names.first(kNamed).join(QStringLiteral(", ")))
                       .arg(names.size() - kNamed);
    return QStringLiteral("Are you sure you want to permanently delete the selected computers?\n\n") + selected;
}

// The selected rows, each once, in the grid's order. Read from the selection's ranges: the
// selection model asked row by row goes through every range for each row, which on a scattered
// selection of a long list takes minutes.
QList<int> selectedGridRows(const QItemSelectionModel& selectionModel)
{
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : selectionModel.selection())
        spans.emplace_back(range.top(), range.bottom());
    std::ranges::sort(spans);
    QList<int> rows;
    int next = 0;
    for (const auto& [top, bottom] : spans) {
        for (int row = std::max(top, next); row <= bottom; ++row)
            rows << row;
        next = std::max(next, bottom + 1);
    }
    return rows;
}

// The first of the rows 0 to count - 1 for which holds is false, holds being true for the rows
// before it and false from it on.
int endOfRun(int count, const std::function<bool(int row)>& holds)
{
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (holds(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

ComputersPage::ComputersPage(DataSource& dscomputers, Command& delcommand, Confirm confirm, ShowMessage showMessage,
                             QWidget* parent)
    : Sheet("tbcomputers", "Computers", {&dscomputers.dataSet()}, showMessage, parent),
      btndeletecomputers(new QPushButton(QStringLiteral("Permanently delete selected computers"))),
      txttimeout(new MinutesBox(1)),
      gdrcomp(new DataGrid(dscomputers, computerGrid(dscomputers.dataSet()), confirm, showMessage)),
      memocomputers(new RunLog), btnselectstale(new QPushButton(QStringLiteral("Select not seen for..."))),
      btnselectduplicates(new QPushButton(QStringLiteral("Select older duplicates"))), lblcounts(new QLabel),
      m_run(new LongRun(this)), m_dscomputers(dscomputers), m_delcommand(delcommand), m_confirm(std::move(confirm))
{
    lblprogress = m_run->lblprogress;
    btnstop = m_run->btnstop;

    btndeletecomputers->setObjectName(QStringLiteral("btndeletecomputers"));
    // Red while it may be pressed; greyed as any button while a list is read or a run goes on.
    QPalette red = btndeletecomputers->palette();
    red.setColor(QPalette::Active, QPalette::ButtonText, Qt::red);
    red.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::red);
    btndeletecomputers->setPalette(red);
    txttimeout->setObjectName(QStringLiteral("txttimeout"));
    gdrcomp->setObjectName(QStringLiteral("computerview"));
    gdrcomp->setButtonHandler(refreshByReopening({&dscomputers.dataSet()}, this, showMessage));
    memocomputers->setObjectName(QStringLiteral("memocomputers"));
    memocomputers->setFixedHeight(89);

    QVBoxLayout* layout = content();
    layout->setSpacing(0);
    btnselectstale->setObjectName(QStringLiteral("btnselectstale"));
    btnselectduplicates->setObjectName(QStringLiteral("btnselectduplicates"));
    btnselectduplicates->setToolTip(
        QStringLiteral("Selects the computers whose name before its first dot another computer has too, all but the "
                       "one of each name seen last"));
    lblcounts->setObjectName(QStringLiteral("lblcounts"));
    layout->addWidget(toolStrip({btndeletecomputers, labelFor(txttimeout, QStringLiteral("&Timeout (min.)")),
                                 txttimeout, btnselectstale, btnselectduplicates, lblcounts, btnstop, lblprogress}));
    layout->addWidget(gdrcomp, 1);
    layout->addWidget(memocomputers);

    connect(btndeletecomputers, &QPushButton::clicked, this, &ComputersPage::btndeletecomputersClick);
    connect(btnselectstale, &QPushButton::clicked, this, &ComputersPage::askAndSelectStale);
    connect(btnselectduplicates, &QPushButton::clicked, this, &ComputersPage::selectOlderDuplicates);
    const GridModel* shown = &gdrcomp->model();
    connect(shown, &QAbstractItemModel::modelReset, this, &ComputersPage::showCounts);
    connect(shown, &QAbstractItemModel::layoutChanged, this, &ComputersPage::showCounts);
    connect(shown, &QAbstractItemModel::rowsInserted, this, &ComputersPage::showCounts);
    connect(shown, &QAbstractItemModel::rowsRemoved, this, &ComputersPage::showCounts);
    connect(gdrcomp->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ComputersPage::showCounts);
    showCounts();
    // Deleting and selecting act on the whole list: they wait until it is read. The list read
    // again at the end of a deletion leaves the button to the run, which enables it once done.
    const Dataset* list = &dscomputers.dataSet();
    const auto whileRead = [this, list] {
        for (QPushButton* button : {btnselectstale, btnselectduplicates})
            button->setEnabled(list->isWhole());
        if (!m_run->isRunning())
            btndeletecomputers->setEnabled(list->isWhole());
    };
    connect(list, &QAbstractItemModel::modelReset, this, whileRead);
    connect(list, &Dataset::readEnded, this, whileRead);
}

void ComputersPage::askAndSelectStale()
{
    constexpr int kDefaultDays = 90;
    bool given = false;
    const int days = QInputDialog::getInt(this, QStringLiteral("Select computers not seen"),
                                          QStringLiteral("Select the computers not seen for more than (days):"),
                                          kDefaultDays, 0, 36500, 1, &given);
    if (given)
        selectNotSeenFor(days);
}

// Sorted oldest first, with the computers never seen above them, the stale ones are one run of
// rows: two binary searches find it, and it is selected at once however long the list.
void ComputersPage::selectNotSeenFor(int days)
{
    const QDateTime before = QDateTime::currentDateTime().addDays(-days);
    const GridModel& model = gdrcomp->model();
    const int column = model.columnOfField(u"Lastseen");
    const int field = model.field(column);
    // Cleared first: the grid keeps a selection through a sort row by row, which on a long
    // selection takes far longer than the sort.
    gdrcomp->view()->clearSelection();
    gdrcomp->view()->sortByColumn(column, Qt::AscendingOrder);
    const auto seen = [&](int row) { return model.dataSet().value(model.dataSetRow(row), field); };
    const int first = endOfRun(model.rowCount(), [&](int row) { return seen(row).isNull(); });
    const int end = endOfRun(model.rowCount(), [&](int row) {
        const QVariant lastSeen = seen(row);
        return lastSeen.isNull() || lastSeen.toDateTime() < before;
    });
    QItemSelection selection;
    if (first != end)
        selection.select(model.index(first, 0), model.index(end - 1, model.columnCount() - 1));
    gdrcomp->view()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    gdrcomp->view()->scrollToTop();
    gdrcomp->view()->setFocus(); // the selection shown as the list's own, ready for Ctrl+click
}

void ComputersPage::selectOlderDuplicates()
{
    const GridModel& model = gdrcomp->model();
    const Dataset& list = model.dataSet();
    const int nameField = list.fieldIndex(u"Computername");
    const int seenField = list.fieldIndex(u"Lastseen");
    const auto seen = [&](int row) { return list.value(model.dataSetRow(row), seenField).toDateTime(); };
    // Each short name once, with how many rows have it and the row of it seen last, the first shown
    // where several were seen together; each row with the number of its name.
    struct Name {
        int rows;
        int kept;
    };
    std::vector<Name> names;
    std::vector<int> nameOf(std::size_t(model.rowCount()));
    QHash<QString, int> numbers; // each name's, counted from 1
    numbers.reserve(model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row) {
        QString name = list.value(model.dataSetRow(row), nameField).toString();
        if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
            name.truncate(dot);
        int& counted = numbers[std::move(name).toCaseFolded()];
        if (counted == 0) {
            names.push_back({0, row});
            counted = int(names.size());
        }
        nameOf[std::size_t(row)] = counted - 1;
        Name& known = names[std::size_t(counted - 1)];
        if (++known.rows > 1 && seen(row) > seen(known.kept))
            known.kept = row;
    }
    selectRowsWhere([&](int row) {
        const Name& name = names[std::size_t(nameOf[std::size_t(row)])];
        return name.rows > 1 && name.kept != row;
    });
}

void ComputersPage::selectRowsWhere(const std::function<bool(int gridRow)>& selected)
{
    const GridModel& model = gdrcomp->model();
    const int lastColumn = model.columnCount() - 1;
    QItemSelection selection;
    int runStart = -1;
    for (int row = 0; row <= model.rowCount(); ++row) {
        const bool in = row < model.rowCount() && selected(row);
        if (in && runStart < 0)
            runStart = row;
        else if (!in && runStart >= 0) {
            selection.append(QItemSelectionRange(model.index(runStart, 0), model.index(row - 1, lastColumn)));
            runStart = -1;
        }
    }
    gdrcomp->view()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    gdrcomp->view()->setFocus();
}

void ComputersPage::showCounts()
{
    const qsizetype selected = selectedGridRows(*gdrcomp->view()->selectionModel()).size();
    lblcounts->setText(
        QStringLiteral("%1 computers listed, %2 selected")
            .arg(QLocale().toString(gdrcomp->model().rowCount()), QLocale().toString(selected)));
}

void ComputersPage::btndeletecomputersClick()
{
    const QStringList names = selectedComputers();
    const bool confirmed = m_confirm(this, deletionQuestion(names), DefaultAnswer::No);
    btndeletecomputers->setEnabled(false);
    if (confirmed) {
        m_delcommand.setCommandText(QString::fromUtf16(catalogue::kDeleteComputer));
        m_delcommand.setCommandTimeout(txttimeout->seconds());
        std::optional<QString> failure;
        {
            const LongRun::Running running(*m_run, {gdrcomp, txttimeout});
            // The rest of the run goes on on the new connection; the log says where it was lost.
            const QMetaObject::Connection reopened =
                connect(&m_delcommand.connection(), &Connection::reestablished, this, [this] {
                    log(QStringLiteral("The connection to the database was lost and has been opened again"));
                });
            gdrcomp->setUpdatesEnabled(false);
            const QList<Attempt> unsettled = deleteComputers(names);
            disconnect(reopened);
            failure = reload();
            if (!failure)
                logWhatTheListHolds(unsettled);
            gdrcomp->setUpdatesEnabled(true);
        }
        if (failure)
            showMessage()(window(), *failure);
    }
    btndeletecomputers->setEnabled(true);
}

QList<ComputersPage::Attempt> ComputersPage::deleteComputers(const QStringList& names)
{
    QList<Attempt> unsettled;
    for (qsizetype done = 0; done < names.size(); ++done) {
        if (m_run->stopped()) {
            log(QStringLiteral("Stopped by the user after %1 of %2 computers").arg(done).arg(names.size()));
            break;
        }
        const QString& name = names[done];
        m_run->setProgress(QStringLiteral("computer %1 of %2: %3").arg(done + 1).arg(names.size()).arg(visible(name)));
        const Attempt attempt = deleteComputer(name);
        if (attempt.deletion == Deletion::NoRow || attempt.deletion == Deletion::Unknown)
            unsettled.append(attempt);
    }
    return unsettled;
}

// Taken before the first statement, so that the run deletes what was selected when it began.
QStringList ComputersPage::selectedComputers() const
{
    const GridModel& model = gdrcomp->model();
    const int field = model.field(model.columnOfField(u"Computername"));
    QStringList names;
    for (const int row : selectedGridRows(*gdrcomp->view()->selectionModel()))
        names << model.dataSet().value(model.dataSetRow(row), field).toString();
    return names;
}

// A failure is logged under the attempt and the run goes on with the next computer. A deletion
// is marked done on its attempt's line, so that after a failure the log tells attempted from done.
ComputersPage::Attempt ComputersPage::deleteComputer(const QString& name)
{
    const int line = log(QStringLiteral("Deleting computer : ") + visible(name));
    // Always: a statement may wait long for a lock, and the log must name its computer meanwhile.
    m_run->repaintNow();
    Deletion deletion = Deletion::Failed;
    try {
        // A count the database does not give (-1) may hide a row that stays, as no count does.
        deletion =
            m_delcommand.execute({name}, change_text::computerDeleted(name)) > 0 ? Deletion::Done : Deletion::NoRow;
        if (deletion == Deletion::Done)
            memocomputers->markDone(line);
    } catch (const Failure& failure) {
        if (failure.outcome() == Failure::Outcome::Unknown) {
            deletion = Deletion::Unknown;
            log(QStringLiteral("Outcome unknown for computer : %1: %2").arg(visible(name), failure.message()));
        } else {
            log(QStringLiteral("Could not delete computer : %1: %2").arg(visible(name), failure.message()));
        }
    }
    if (m_run->due())
        m_run->catchUp();
    return {name, line, deletion};
}

// A statement that deleted no row found the computer gone already, or could not match its name as
// stored (text the console cannot read as written, say); one the lost connection cut off may or
// may not have run. The list read again tells which.
void ComputersPage::logWhatTheListHolds(const QList<Attempt>& unsettled)
{
    if (unsettled.isEmpty())
        return;
    const Dataset& list = m_dscomputers.dataSet();
    const int field = list.fieldIndex(u"Computername");
    QSet<QString> listed;
    for (int row = 0; row < list.rowCount(); ++row)
        listed.insert(list.value(row, field).toString());
    for (const auto& [name, line, deletion] : unsettled) {
        const bool stays = listed.contains(name);
        if (!stays)
            memocomputers->markDone(line);
        if (deletion == Deletion::Unknown)
            log(stays ? QStringLiteral("Computer : %1 is still in the inventory, as the list read again shows")
                            .arg(visible(name))
                      : QStringLiteral("Computer : %1 is no longer in the inventory, as the list read again shows")
                            .arg(visible(name)));
        else if (stays)
            log(QStringLiteral("Could not delete computer : %1: no row matched its name, and it is still in the "
                               "inventory")
                    .arg(visible(name)));
    }
}

int ComputersPage::log(const QString& text)
{
    return memocomputers->addLine(text);
}

// A list that cannot be read stays closed, and so empty, until its Refresh succeeds.
std::optional<QString> ComputersPage::reload()
{
    // Closing first makes open() read the list afresh. The failure is returned rather than shown,
    // which lets the caller turn painting back on and end the run before the message appears.
    Dataset& rstcomputers = m_dscomputers.dataSet();
    rstcomputers.close();
    try {
        rstcomputers.open();
        return std::nullopt;
    } catch (const Failure& failure) {
        return failure.message();
    }
}

} // namespace orv::console
