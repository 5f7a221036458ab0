#pragma once

#include <QList>
#include <QWidget>

#include <initializer_list>

namespace orv::console {

// One line of the texts a page shows to explain itself, bold where it heads the others.
struct NoteLine {
    const char* text;
    bool bold = false;
};

// The lines one under the other, as plain text wrapped to the width they are given.
QWidget* noteBlock(const QList<NoteLine>& lines, QWidget* parent = nullptr);

// Explanations over a list that give way to it in a small window: as tall as their text needs at
// the width they are given, and scrolled when the window cannot spare that.
QWidget* givingWay(QWidget* notes);

// A panel on white, as the strips and bands over the pages are; its layout is the caller's.
QWidget* whitePanel(QWidget* parent = nullptr);

// The white band above a sheet's grid with a few lines that tell the administrator when
// changes take effect.
class Band : public QWidget {
    Q_OBJECT

public:
    explicit Band(const QList<NoteLine>& lines, QWidget* parent = nullptr);
};

// The white strip, 27 pixels high, across the top of a page: its tools from left to right.
QWidget* toolStrip(std::initializer_list<QWidget*> tools);

// A label naming its control, with an Alt key that moves to it: the way there for a control
// the Tab key passes by. text marks its key with '&'.
QWidget* labelFor(QWidget* control, const QString& text);

} // namespace orv::console
