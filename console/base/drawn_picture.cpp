#include "base/drawn_picture.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace orv::console {
namespace {

constexpr qreal kCanvas = 16;

class DrawnPicture final : public QIconEngine {
public:
    explicit DrawnPicture(std::function<void(QPainter&)> draw) : m_draw(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
    }

    // size is in the screen's pixels.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const quint64 key = quint64(size.width()) << 40 | quint64(size.height()) << 8 | quint64(mode);
        if (const auto drawn = m_drawn.constFind(key); drawn != m_drawn.cend())
            return *drawn;
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size.width() / kCanvas, size.height() / kCanvas);
        m_draw(painter);
        painter.end();
        if (mode != QIcon::Normal) {
            // Greyed out on a disabled page, as the style shows any other picture.
            QStyleOption option;
            option.palette = QApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        m_drawn.insert(key, picture);
        return picture;
    }

    QIconEngine* clone() const override { return new DrawnPicture(m_draw); }

private:
    std::function<void(QPainter&)> m_draw;
    // By size and mode: a grid paints the same picture in each of its rows.
    QHash<quint64, QPixmap> m_drawn;
};

} // namespace

QIcon drawnPicture(std::function<void(QPainter&)> draw)
{
    return QIcon(new DrawnPicture(std::move(draw)));
}

} // namespace orv::console
