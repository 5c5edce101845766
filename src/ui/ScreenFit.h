#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace qarn {

// The part of the window's screen that windows may cover: the screen without its task bars.
QRect availableScreenArea(const QWidget& window);
// Tests give the program a screen of their own size; an empty rectangle returns to the real screen.
void setAvailableScreenAreaForTesting(const QRect& area);

// Places a top-level window at the outer rectangle it asked for, as far as the screen lets it: moved
// and shrunk into the available area, frame included, and never below the least size its layout
// needs. A window whose layout needs more width than the screen has takes the narrower arrangements it
// offers (ui/NarrowArrangements.h); one that still needs more room is shown in a scroll area that
// follows the focus, so that every control can still be reached and the focused one is seen.
void fitIntoScreen(QWidget& window, const QRect& wantedOuter);

// A window of a fixed size with its controls placed by hand keeps that size where the screen has room
// for it; on a smaller screen it is fitted into the screen and its controls scroll.
void keepDesignedSize(QWidget& window, const QSize& designed);

}  // namespace qarn
