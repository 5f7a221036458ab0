#include "base/sheet.h"

#include "store/dataset.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace orv::console {

Sheet::Sheet(const char* name, const char* caption, QList<Dataset*> datasets, ShowMessage showMessage, QWidget* parent)
    : QWidget(parent), m_caption(QString::fromLatin1(caption)), m_datasets(std::move(datasets)),
      m_showMessage(std::move(showMessage)), m_content(new QVBoxLayout(this))
{
    setObjectName(QString::fromLatin1(name));
    // The window around the pages is blue; a sheet has the style's own colours.
    setAutoFillBackground(true);
    setPalette(QPalette());
}

void Sheet::addSheet(Sheet* sheet, const QIcon& picture)
{
    if (!m_sheets) {
        m_sheets = new QTabWidget(this);
        m_sheets->setObjectName(objectName() + QStringLiteral("pages"));
        connect(m_sheets, &QTabWidget::currentChanged, this, [this](int index) {
            if (m_sheets->isVisible())
                m_inner[index]->display();
        });
        m_content->addWidget(m_sheets);
    }
    m_inner << sheet;
    m_sheets->addTab(sheet, picture, sheet->caption());
}

void Sheet::build()
{
    if (!std::exchange(m_made, true))
        make();
}

void Sheet::display()
{
    build();
    if (!openDatasets(m_datasets, this, m_showMessage))
        return;
    if (m_sheets)
        m_inner[m_sheets->currentIndex()]->display();
    displayed();
}

namespace {

// The busy pointer while the list comes in; a read that fails part-way is told as a failed open
// is, from the event loop rather than from within whatever made the list read to its end.
void watchReading(Dataset* dataSet, QWidget* parent, const ShowMessage& showMessage)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // On the dataset, which outlives the page: the pointer is restored also after the page went.
    QObject::connect(
        dataSet, &Dataset::readEnded, dataSet,
        [page = QPointer<QWidget>(parent), showMessage](const QString& failure) {
            QGuiApplication::restoreOverrideCursor();
            if (!failure.isEmpty() && page)
                QTimer::singleShot(0, page, [page, showMessage, failure] { showMessage(page, failure); });
        },
        Qt::SingleShotConnection);
}

} // namespace

bool openDatasets(const QList<Dataset*>& datasets, QWidget* parent, const ShowMessage& showMessage)
{
    for (Dataset* dataSet : datasets) {
        if (dataSet->isOpen())
            continue;
        if (!attempt(parent, showMessage, [dataSet] { dataSet->openInBlocks(); }))
            return false;
        if (!dataSet->isWhole())
            watchReading(dataSet, parent, showMessage);
    }
    return true;
}

bool reopenDatasets(const QList<Dataset*>& datasets, QWidget* parent, const ShowMessage& showMessage)
{
    for (auto dataSet = datasets.crbegin(); dataSet != datasets.crend(); ++dataSet)
        (*dataSet)->close();
    return openDatasets(datasets, parent, showMessage);
}

} // namespace orv::console
