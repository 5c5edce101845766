#pragma once

#include <QString>

namespace qarn {

class MainWindow;

// The message shown to a second copy of the program.
QString alreadyRunningMessage();

// MainWindow's start-up sequence, run once it is created and before it is shown. Returns false when
// the program ended on the way (under a test the end returns, so the caller stops there).
bool runStartupSequence(MainWindow& window);

// Its rest, in its order, once the shown window has been painted: the update timer, the tray icon,
// the hot key, the doctor check's timer and the start sound. The doctor check then hands over to
// the idle work (IdleStart.h).
void finishStartupAfterShow(MainWindow& window);

// Attaches MainWindow's LayoutAnchors to its client area and registers the anchored controls.
void anchorMainWindowControls(MainWindow& window);

}  // namespace qarn
