#include "base/sheet.h"

#include "store/dataset.h"

#include <QTabWidget>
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

bool openDatasets(const QList<Dataset*>& datasets, QWidget* parent, const ShowMessage& showMessage)
{
    for (Dataset* dataSet : datasets) {
        if (!dataSet->isOpen() && !attempt(parent, showMessage, [dataSet] { dataSet->open(); }))
            return false;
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
