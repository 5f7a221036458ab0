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

} // namespace orv::console
