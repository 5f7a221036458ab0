/*
 * Finds the cells of a DataGrid by caption and sends key and mouse events through QTest, so that
 * tests take the same path as a user's input. The cell functions all go through columnOf(), and
 * the clicks scroll first and then aim at viewport coordinates. typeKeys() and press() follow the
 * focus instead, while NextQuestion answers a modal box from a timer, because the code that opens
 * the box blocks its caller until it is answered.
 */
#include "grid_input.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::console::testing {

// Compares captions as Latin-1 with the horizontal headers. An unknown caption fails the test but
// gives column 0, so the caller goes on with a valid column.
int GridInput::columnOf(const DataGrid* grid, const char* caption)
{
    const GridModel& model = grid->model();
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.headerData(column, Qt::Horizontal) == QString::fromLatin1(caption))
            return column;
    }
    ADD_FAILURE() << "no column " << caption;
    return 0;
}

QModelIndex GridInput::cell(const DataGrid* grid, int row, const char* caption)
{
    return grid->model().index(row, columnOf(grid, caption));
}

// Finding no row is not a test failure here, so it also serves to check that a text is absent.
int GridInput::rowOf(const DataGrid* grid, const char* caption, const char* text)
{
    for (int row = 0; row < grid->model().rowCount(); ++row) {
        if (cell(grid, row, caption).data().toString() == QString::fromLatin1(text))
            return row;
    }
    return -1;
}

QWidget* GridInput::openEditor(DataGrid* grid, int row, const char* caption)
{
    const QModelIndex index = cell(grid, row, caption);
    // F2 edits the current cell, so the cell is made current first. The editor may be null after
    // the failed expectation.
    grid->view()->setCurrentIndex(index);
    QTest::keyClick(grid->view(), Qt::Key_F2);
    QWidget* editor = grid->view()->indexWidget(index);
    EXPECT_TRUE(editor) << "no editor on " << caption;
    return editor;
}

void GridInput::type(QWidget* editor, const char* text, Qt::Key key)
{
    // A composite editor passes its focus to an inner widget; QTest sends keys to the widget it is
    // given, so the inner one is addressed directly.
    QWidget* target = editor->focusProxy() ? editor->focusProxy() : editor;
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClicks(target, QString::fromLatin1(text));
    QTest::keyClick(target, key);
}

void GridInput::click(DataGrid* grid, int row, const char* caption)
{
    const QModelIndex index = cell(grid, row, caption);
    // Scrolled to first, because visualRect() of a cell out of view gives no point to click.
    grid->view()->scrollTo(index);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->view()->visualRect(index).center());
}

void GridInput::clickBox(DataGrid* grid, int row, const char* caption)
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
    // The rectangle and the check state that initStyleOption() fills in must both be there before
    // the style is asked for the box.
    option.rect = view->visualRect(index);
    Options().initStyleOption(&option, index);
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

void GridInput::typeKeys(const QString& text)
{
    for (const QChar character : text) {
        // Asked again for each character, since the first key may open an editor that has to
        // receive the rest. Characters outside Latin-1 would be sent as 0.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "nothing has the focus";
        QTest::keyClick(focus, character.toLatin1());
    }
}

void GridInput::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing has the focus";
    QTest::keyClick(focus, key, modifiers);
}

NextQuestion::NextQuestion(Qt::Key answer)
{
    // Looked for until it opens: a box may follow a run that handles events before it asks.
    m_look.setInterval(5);
    QObject::connect(&m_look, &QTimer::timeout, [this, answer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // The timer stops and the text is read before the key goes out: the key can close the
            // box, and a running timer would answer a later one too.
            m_look.stop();
            m_text = box->text();
            QTest::keyClick(box, answer);
        }
    });
    m_look.start();
}

} // namespace orv::console::testing
