/*
 * Draws plain one-line cell texts from kept layouts. laidOut turns away the cells the style must
 * draw, looks the layout up by text, width, alignment and direction, and builds it on a miss; draw
 * then paints it with the colours and place of the cell at hand. Both need the same margin, since
 * the line was aligned in the width that margin leaves. The cache owns the layouts, so a pointer
 * from laidOut must be used before the next call, which may drop it.
 */
#include "grid/cell_texts.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace orv::console {

const CellTexts::Laid* CellTexts::laidOut(const QStyleOptionViewItem& cell, int margin)
{
    constexpr auto kBesideText =
        QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::WrapText;
    if (!(cell.features & QStyleOptionViewItem::HasDisplay) || (cell.features & kBesideText) || cell.text.isEmpty()
        || (cell.state & (QStyle::State_HasFocus | QStyle::State_Editing)))
        return nullptr;
    // The font is no part of the key, so a change of font has to empty the cache, or texts would
    // come out in the old one.
    if (cell.font != m_font) {
        m_laid.clear();
        m_font = cell.font;
    }
    const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
    const int alignment = int(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    Key key{cell.text, textRect.width(), alignment, int(cell.direction)};
    Laid* laid = m_laid.object(key);
    if (!laid) {
        laid = new Laid;
        laid->layout.setCacheEnabled(true); // its shaped glyphs kept, else dropped after each draw
        laid->layout.setText(cell.text);
        laid->layout.setFont(cell.font);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(cell.direction);
        option.setAlignment(Qt::Alignment(alignment));
        laid->layout.setTextOption(option);
        laid->layout.beginLayout();
        for (QTextLine line = laid->layout.createLine(); line.isValid(); line = laid->layout.createLine())
            line.setLineWidth(textRect.width());
        laid->layout.endLayout();
        // A text that does not fit is kept as well, with drawn false: a text 80 wide in a width of
        // 60 is turned away at the next paint without being laid out again.
        laid->drawn = laid->layout.lineCount() == 1 && laid->layout.lineAt(0).naturalTextWidth() <= textRect.width();
        laid->height = laid->layout.boundingRect().size().toSize().height();
        m_laid.insert(std::move(key), laid);
    }
    return laid->drawn ? laid : nullptr;
}

void CellTexts::draw(QPainter* painter, const QStyleOptionViewItem& cell, int margin, const Laid& laid)
{
    const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPalette::ColorRole role = cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    const int top = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment,
                                        QSize(textRect.width(), laid.height), textRect)
                        .top();
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setPen(cell.palette.color(group, role));
    laid.layout.draw(painter, QPointF(textRect.x(), top));
    painter->restore();
}

} // namespace orv::console
