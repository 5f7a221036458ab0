#pragma once

class QLineEdit;

namespace orv::console {

// Makes box a password box whose characters show as "*", whatever the style would draw (most
// draw a dot).
void showAsPassword(QLineEdit* box);

} // namespace orv::console
