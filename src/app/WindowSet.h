#pragma once

#include <QList>
#include <QStringList>

class QWidget;

namespace qarn {

// The windows that hide into the tray and come back together, named by role (their object names),
// in the order they are hidden and shown. Windows outside the set keep their state.
const QStringList& windowSetNames();

// The windows of the set that are open, in set order: top-level widgets found by object name.
QList<QWidget*> openWindowsOfSet();

// Minimizes and hides MainWindow, then hides the other open windows of the set in order.
// A window opened modally stays open while hidden: its caller is still waiting for it.
void hidePrograms();

// Shows MainWindow, then the other windows of the set in order, then restores MainWindow to its
// normal state. Windows opened modally come back in the order they were opened, so that the
// innermost one keeps the input as before.
void showPrograms();

// Starts noting the order in which windows of the set are shown (once, before any is opened).
void trackWindowSetOrder();

}  // namespace qarn
