#pragma once

#include <initializer_list>

class QWidget;

namespace orv::console {

// The white strip, 27 pixels high, across the top of a page: its tools from left to right.
QWidget* toolStrip(std::initializer_list<QWidget*> tools);

} // namespace orv::console
