#pragma once

#include <QColor>

namespace qarn {

// The colour of the ring around the control that has the keyboard focus.
inline const QColor focusMarkColour{0, 84, 180};

// Draws a ring of focusMarkColour just outside whichever control of the program's windows has the
// keyboard focus. The styles' own focus sign is a thin light line that doctors with poor eyesight
// miss; the ring sits in the spacing around the control and changes no size or font. Once per program.
void markFocusClearly();

}  // namespace qarn
