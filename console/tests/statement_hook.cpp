/*
 * Registers an SQL function that runs a test's callback in mid-statement, with a delay and a
 * deferred click for such callbacks.
 */
#include "statement_hook.h"

#include "pages/long_run.h"
#include "store/connection.h"
#include "store/sqlite_engine.h"

#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

namespace orv::console::testing {

void lookFromStatements(const Connection& connection, std::function<void()>& look)
{
    auto* const handle = dynamic_cast<SqliteEngine&>(*connection.engine()).handle();
    // SQLite keeps the address of look, not a copy, so it must outlive the statements calling it.
    sqlite3_create_function(
        handle, "look", 0, SQLITE_UTF8, &look,
        [](sqlite3_context* context, int, sqlite3_value**) {
            (*static_cast<std::function<void()>*>(sqlite3_user_data(context)))();
            sqlite3_result_null(context);
        },
        nullptr, nullptr);
}

void lastLongerThanAPause()
{
    QThread::msleep(LongRun::kRepaintMilliseconds + 10);
}

void clickAfterThisStatement(QPushButton& button)
{
    // The timer fires once events are processed; the sleep below processes none, so the click
    // waits.
    QTimer::singleShot(0, &button, [&button] { QTest::mouseClick(&button, Qt::LeftButton); });
    lastLongerThanAPause();
}

} // namespace orv::console::testing
