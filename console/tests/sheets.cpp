#include "sheets.h"
#include "window_parts.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTest>

namespace orv::console::testing {

namespace {

QStringList modelFaults;
QtMessageHandler previousHandler = nullptr;

// The model tester's findings become the test's failures; every other message goes on as before.
void recordModelFaults(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "qt.modeltest") == 0 && type >= QtWarningMsg)
        modelFaults << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

Sheets::Sheets(Engine engine)
{
    module.myconnection.setConnectionString(inventory.connectionString(engine));
    module.myconnection.open();
    window = std::make_unique<Tfrmmain>(module, [this](QWidget*, const QString& text) { messages << text; });
    modelFaults.clear();
    previousHandler = qInstallMessageHandler(recordModelFaults);
    for (DataGrid* grid : window->findChildren<DataGrid*>())
        new QAbstractItemModelTester(&grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning, grid);
    window->resize(1280, 800);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

void Sheets::TearDown()
{
    window.reset();
    qInstallMessageHandler(previousHandler);
    EXPECT_TRUE(modelFaults.isEmpty()) << modelFaults.join(u'\n').toStdString();
}

DataGrid* Sheets::show(const char* sheet, const char* grid)
{
    QList<QWidget*> pages;
    for (QWidget* page = sheetNamed(*window, QString::fromLatin1(sheet)); page && page != window->mainpage;
         page = page->parentWidget()) {
        if (qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
            pages.prepend(page);
    }
    for (QWidget* page : std::as_const(pages))
        qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget())->setCurrentWidget(page);
    return gridNamed(*window, QString::fromLatin1(grid));
}

int Sheets::columnOf(const DataGrid* grid, const char* caption)
{
    const GridModel& model = grid->model();
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.headerData(column, Qt::Horizontal) == QString::fromLatin1(caption))
            return column;
    }
    ADD_FAILURE() << "no column " << caption;
    return 0;
}

QModelIndex Sheets::cell(const DataGrid* grid, int row, const char* caption)
{
    return grid->model().index(row, columnOf(grid, caption));
}

int Sheets::rowOf(const DataGrid* grid, const char* caption, const char* text)
{
    for (int row = 0; row < grid->model().rowCount(); ++row) {
        if (cell(grid, row, caption).data().toString() == QString::fromLatin1(text))
            return row;
    }
    return -1;
}

QWidget* Sheets::openEditor(DataGrid* grid, int row, const char* caption)
{
    const QModelIndex index = cell(grid, row, caption);
    grid->view()->setCurrentIndex(index);
    QTest::keyClick(grid->view(), Qt::Key_F2);
    QWidget* editor = grid->view()->indexWidget(index);
    EXPECT_TRUE(editor) << "no editor on " << caption;
    return editor;
}

void Sheets::type(QWidget* editor, const char* text, Qt::Key key)
{
    QWidget* target = editor->focusProxy() ? editor->focusProxy() : editor;
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClicks(target, QString::fromLatin1(text));
    QTest::keyClick(target, key);
}

void Sheets::click(DataGrid* grid, int row, const char* caption)
{
    const QModelIndex index = cell(grid, row, caption);
    grid->view()->scrollTo(index);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->view()->visualRect(index).center());
}

void Sheets::clickBox(DataGrid* grid, int row, const char* caption)
{
    // The options the delegate paints the cell with, to ask the style where it puts the box.
    struct Options : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    };
    const QModelIndex index = cell(grid, row, caption);
    QTableView* view = grid->view();
    view->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    Options().initStyleOption(&option, index);
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

void Sheets::typeKeys(const QString& text)
{
    for (const QChar character : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "nothing has the focus";
        QTest::keyClick(focus, character.toLatin1());
    }
}

void Sheets::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing has the focus";
    QTest::keyClick(focus, key, modifiers);
}

} // namespace orv::console::testing
