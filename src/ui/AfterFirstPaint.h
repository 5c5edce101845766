#pragma once

#include <functional>

class QWidget;

namespace qarn {

// Runs work once the shown window has been painted for the first time, when the event loop
// comes back; so what can wait does not hold up the window's first picture. A window that is
// not painted within a second (kept minimized, say) gets it then.
void afterFirstPaint(QWidget& window, std::function<void()> work);

}  // namespace qarn
