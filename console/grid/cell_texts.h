#pragma once

#include <QCache>
#include <QFont>
#include <QString>
#include <QTextLayout>

class QPainter;
class QStyleOptionViewItem;

namespace orv::console {

// The texts of a grid's cells, each laid out once for the width it is drawn in and drawn again
// from that layout, where the style lays out every cell's text three times at each paint: a
// list repainted as it is read, scrolled or sorted shapes each distinct text once. Drawn as the
// style draws a cell of one line of text, to the pixel; a cell it would draw otherwise (cut with
// an ellipsis, several lines, a picture or check box beside the text, the focus frame, an open
// editor) is left to the style.
class CellTexts {
public:
    struct Laid {
        QTextLayout layout;
        int height = 0;     // of the line, as the style rounds it to place the line in the cell
        bool drawn = false; // one line that fits the width
    };

    // The cell's text laid out, when the style would draw it as one line that fits the cell;
    // nullptr for a cell the style must draw whole.
    const Laid* laidOut(const QStyleOptionViewItem& cell, int margin);
    // Draws the laid out text as the style would, over the cell's background already drawn.
    static void draw(QPainter* painter, const QStyleOptionViewItem& cell, int margin, const Laid& laid);

private:
    struct Key {
        QString text;
        int width;
        int alignment;
        int direction;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed)
        {
            return qHashMulti(seed, key.text, key.width, key.alignment, key.direction);
        }
    };
    // Enough for the cells of several screens: scrolling back finds them laid out.
    static constexpr qsizetype kKept = 4096;
    QCache<Key, Laid> m_laid{kKept};
    QFont m_font; // the font the kept layouts are in
};

} // namespace orv::console
