#pragma once

class QWidget;

namespace qarn {

// The screen's logical dots per inch that windows scale by; start-up sets it from the primary screen.
int screenDpi();
void setScreenDpi(int dpi);

// Scales a window and all its controls by numerator/denominator; when given is false the numerator is
// screenDpi. Controls are scaled first (each with its own controls first), then the window itself: a
// top-level window keeps its frame, scales its client area around its old centre and is then fitted
// into the screen's available area; a control is scaled in place. Every window calls this on itself
// when it is created, with the denominator 100.
void scaleWindow(QWidget& window, int denominator, int numerator = 0, bool given = false);

}  // namespace qarn
