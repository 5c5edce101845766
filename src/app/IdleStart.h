#pragma once

#include <QString>

namespace qarn {

class MainWindow;
class WebFetchFactory;

// What the program does once its main window is up and the event loop first waits for the user:
// loads the sound and network plugins (a missing one leaves the program silent, or without its
// update check, and is logged), starts the background check of a database too large to be
// checked in full at opening, and lets the fuzzy searches' index be built.
void startIdleWork(MainWindow& window);

// The plugins lie beside the program; tests name the build's run directory instead. The network
// plugin is then looked for anew.
void setPluginFolder(const QString& folder);

// The network plugin's downloads, loaded now when the idle work has not loaded them yet; nullptr
// when the plugin is missing.
WebFetchFactory* webFetches();

}  // namespace qarn
