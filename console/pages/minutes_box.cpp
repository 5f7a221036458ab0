/*
 * A spin box of minutes that corrects typed numbers into its range and answers in seconds.
 */
#include "pages/minutes_box.h"

#include <climits>

namespace orv::console {

MinutesBox::MinutesBox(int minutes, QWidget* parent) : QSpinBox(parent)
{
    // At the top, 35791394 minutes make 2147483640 seconds, which an int still holds.
    setRange(1, INT_MAX / 60);
    setValue(minutes);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setFocusPolicy(Qt::ClickFocus);
}

int MinutesBox::seconds()
{
    interpretText();
    return value() * 60;
}

} // namespace orv::console
