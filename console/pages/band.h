#pragma once

#include <QList>
#include <QWidget>

namespace orv::console {

struct BandLine {
    const char* text;
    bool bold = false;
};

// The white band above a sheet's grid with a few lines that tell the administrator when
// changes take effect.
class Band : public QWidget
{
    Q_OBJECT

public:
    explicit Band(const QList<BandLine>& lines, QWidget* parent = nullptr);
};

} // namespace orv::console
