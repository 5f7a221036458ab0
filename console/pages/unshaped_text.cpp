#include "pages/unshaped_text.h"

#include <algorithm>

namespace orv::console {

bool readsUnshaped(QStringView text)
{
    // Below the combining diacritical marks.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x0300; });
}

QFont unshapedFont()
{
    QFont font; // sets nothing else, so that the rest is inherited
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace orv::console
