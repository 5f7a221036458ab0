#pragma once

#include <QFont>
#include <QStringView>

namespace orv::console {

// Whether text reads the same drawn without the font's shaping: letters of the Latin alphabets,
// digits, punctuation and symbols, none combining. Drawn so, a line costs a fraction of what its
// shaping does; other scripts, Arabic or Devanagari, need it to join and place their letters.
bool readsUnshaped(QStringView text);

// The inherited font, drawn without shaping (which also leaves out its kerning).
QFont unshapedFont();

} // namespace orv::console
