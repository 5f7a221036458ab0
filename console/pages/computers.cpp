#include "pages/computers.h"

#include "base/panels.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "pages/long_run.h"
#include "pages/minutes_box.h"
#include "store/catalogue.h"
#include "store/command.h"
#include "store/dataset.h"
#include "store/failure.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace orv::console {
namespace {

GridColumn sized(const char* field, const char* caption, int width, ColumnEditor editor = {})
{
    return {.field = QString::fromLatin1(field),
            .caption = QString::fromLatin1(caption),
            .editor = std::move(editor),
            .width = width};
}

// The question names what will go: how many computers, and which, as far as a box can list them.
QString deletionQuestion(const QStringList& names)
{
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

GridDeclaration computerList()
{
    GridDeclaration grid;
    grid.columns = {sized("Notscanned", "", 22, {.kind = ColumnEditor::Kind::StatePicture}),
                    sized("Computername", "Computer", 80),
                    sized("thedescription", "Description", 100),
                    sized("OS", "OS", 140),
                    sized("Processor", "Processor", 60),
                    sized("Memory", "Memory", 40),
                    sized("Lastseen", "Last seen", 100),
                    sized("Domain", "Domain", 80)};
    grid.hiddenButtons = {NavigatorButton::Insert, NavigatorButton::Delete};
    grid.multiSelect = true;
    grid.initialSort = {{QStringLiteral("Computername"), Qt::AscendingOrder}};
    return grid;
}

} // namespace

ComputersPage::ComputersPage(DataSource& dscomputers, Command& delcommand, Confirm confirm, ShowMessage showMessage,
                             QWidget* parent)
    : Sheet("tbcomputers", "Computers", {&dscomputers.dataSet()}, showMessage, parent),
      btndeletecomputers(new QPushButton(QStringLiteral("Permanently delete selected computers"))),
      txttimeout(new MinutesBox(1)), gdrcomp(new DataGrid(dscomputers, computerList(), confirm, showMessage)),
      memocomputers(new QPlainTextEdit), m_run(new LongRun(this)), m_dscomputers(dscomputers), m_delcommand(delcommand),
      m_confirm(std::move(confirm))
{
    lblprogress = m_run->lblprogress;
    btnstop = m_run->btnstop;

    btndeletecomputers->setObjectName(QStringLiteral("btndeletecomputers"));
    QPalette red = btndeletecomputers->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    btndeletecomputers->setPalette(red);
    txttimeout->setObjectName(QStringLiteral("txttimeout"));
    gdrcomp->setObjectName(QStringLiteral("computerview"));
    gdrcomp->setButtonHandler(refreshByReopening({&dscomputers.dataSet()}, this, showMessage));
    memocomputers->setObjectName(QStringLiteral("memocomputers"));
    memocomputers->setReadOnly(true);
    // Nobody edits the log: each line added would only lengthen the list of steps to undo.
    memocomputers->document()->setUndoRedoEnabled(false);
    memocomputers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memocomputers->setFixedHeight(89);

    QVBoxLayout* layout = content();
    layout->setSpacing(0);
    layout->addWidget(toolStrip({btndeletecomputers, labelFor(txttimeout, QStringLiteral("&Timeout (min.)")),
                                 txttimeout, btnstop, lblprogress}));
    layout->addWidget(gdrcomp, 1);
    layout->addWidget(memocomputers);

    connect(btndeletecomputers, &QPushButton::clicked, this, &ComputersPage::btndeletecomputersClick);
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
            gdrcomp->setUpdatesEnabled(false);
            deleteComputers(names);
            failure = reload();
            gdrcomp->setUpdatesEnabled(true);
        }
        if (failure)
            showMessage()(window(), *failure);
    }
    btndeletecomputers->setEnabled(true);
}

void ComputersPage::deleteComputers(const QStringList& names)
{
    for (qsizetype done = 0; done < names.size(); ++done) {
        if (m_run->stopped()) {
            log(QStringLiteral("Stopped by the user after %1 of %2 computers").arg(done).arg(names.size()));
            return;
        }
        const QString& name = names[done];
        m_run->setProgress(QStringLiteral("computer %1 of %2: %3").arg(done + 1).arg(names.size()).arg(name));
        deleteComputer(name);
    }
}

// Taken before the first statement, so that the run deletes what was selected when it began.
QStringList ComputersPage::selectedComputers() const
{
    const GridModel& model = gdrcomp->model();
    const int field = model.field(model.columnOfField(u"Computername"));
    QModelIndexList rows = gdrcomp->view()->selectionModel()->selectedRows();
    std::ranges::sort(rows, {}, &QModelIndex::row);
    QStringList names;
    for (const QModelIndex& row : std::as_const(rows))
        names << model.dataSet().value(model.dataSetRow(row.row()), field).toString();
    return names;
}

// A failure is logged under the attempt and the run goes on with the next computer.
void ComputersPage::deleteComputer(const QString& name)
{
    log(QStringLiteral("Deleting computer : ") + name);
    // Always: a statement may wait long for a lock, and the log must name its computer meanwhile.
    m_run->repaintNow();
    try {
        m_delcommand.execute({name});
    } catch (const Failure& failure) {
        log(QStringLiteral("Could not delete computer : %1: %2").arg(name, failure.message()));
    }
    if (m_run->due())
        m_run->catchUp();
}

void ComputersPage::log(const QString& text)
{
    memocomputers->appendPlainText(logStamp() + QStringLiteral(": ") + text);
}

// Formatted again only when the second changes: turning the clock into local time and the
// locale's words took about a tenth of what a deletion costs beside its statement.
const QString& ComputersPage::logStamp()
{
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != m_stampSecond) {
        m_stampSecond = second;
        const QLocale locale = QLocale::system();
        const QDateTime now = QDateTime::fromSecsSinceEpoch(second);
        m_stamp = locale.toString(now.date(), QLocale::ShortFormat) + u' '
                  + locale.toString(now.time(), QLocale::LongFormat);
    }
    return m_stamp;
}

// A list that cannot be read stays closed, and so empty, until its Refresh succeeds.
std::optional<QString> ComputersPage::reload()
{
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
