#include "pages/long_run.h"

#include "pages/unshaped_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace orv::console {
namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease: return true;
    default: return false;
    }
}

} // namespace

LongRun::LongRun(QObject* parent)
    : QObject(parent), lblprogress(new QLabel), btnstop(new QPushButton(QStringLiteral("Stop")))
{
    lblprogress->setObjectName(QStringLiteral("lblprogress"));
    // Its text changes with every statement, and is painted before it runs: in room that does not
    // depend on the text, so that a longer one is neither cut until the strip is laid out again
    // nor makes it so.
    QSizePolicy room(QSizePolicy::Ignored, QSizePolicy::Preferred);
    room.setHorizontalStretch(1); // the rest of its strip
    lblprogress->setSizePolicy(room);
    lblprogress->setMinimumWidth(24 * lblprogress->fontMetrics().averageCharWidth());
    lblprogress->hide();
    btnstop->setObjectName(QStringLiteral("btnstop"));
    btnstop->hide();
    connect(btnstop, &QPushButton::clicked, this, &LongRun::stop);
}

LongRun::Running::Running(LongRun& run, const QList<QWidget*>& held) : m_run(run)
{
    for (QWidget* widget : held) {
        m_held.append({widget, widget->isEnabled()});
        widget->setEnabled(false);
    }
    m_run.m_running = true;
    m_run.m_stopped = false;
    m_run.lblprogress->clear();
    m_run.lblprogress->show();
    m_run.btnstop->show();
    m_run.btnstop->setFocus();
    // The application's input passes here first: the busy pointer and the held-back input are
    // the whole program's, as the run's statements block it all.
    QCoreApplication::instance()->installEventFilter(&m_run);
    m_run.m_lastRepaint.invalidate();
}

LongRun::Running::~Running()
{
    QCoreApplication::instance()->removeEventFilter(&m_run);
    m_run.lblprogress->hide();
    m_run.btnstop->hide();
    for (const auto& [widget, enabled] : std::as_const(m_held)) {
        if (widget)
            widget->setEnabled(enabled);
    }
    m_run.m_running = false;
    Q_EMIT m_run.finished();
}

void LongRun::stop()
{
    m_stopped = true;
}

void LongRun::setProgress(const QString& text)
{
    // Drawn without shaping where it reads the same so, which costs a fraction of shaping it.
    if (const bool unshaped = readsUnshaped(text); unshaped != m_unshaped) {
        m_unshaped = unshaped;
        lblprogress->setFont(unshaped ? unshapedFont() : QFont());
    }
    lblprogress->setText(text);
}

void LongRun::repaintNow()
{
    // At the start the window lays out the progress and Stop it has just shown.
    if (!m_lastRepaint.isValid()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_lastRepaint.start();
        return;
    }
    // The window paints all that it has marked for painting, as a widget's repaint() would. A log
    // scrolled by a line keeps the pixels of the lines it had and marks only the new one:
    // repainting the whole log would lay out and draw each of its lines again, for every statement.
    QEvent paint(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(lblprogress->window(), &paint);
}

void LongRun::catchUp()
{
    QCoreApplication::processEvents();
    m_lastRepaint.start();
}

bool LongRun::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == btnstop) {
        // The override cursor is the application's: over Stop it is the normal one for a while.
        if (event->type() == QEvent::Enter)
            QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
        else if (event->type() == QEvent::Leave)
            QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
        return false;
    }
    // Events to a window go on to its widgets, and are held back there.
    return isInput(event->type()) && (watched->isWidgetType() || event->type() == QEvent::Shortcut);
}

} // namespace orv::console
