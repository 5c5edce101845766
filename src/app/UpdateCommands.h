#pragma once

#include <QString>

namespace qarn {

class MainWindow;

// The upgrader beside the program (升级插件.exe on Windows).
QString upgraderFileName();

// 时钟_更新's handler, once per start: stops the timer; a missing upgrader ends the program with its
// message after opening the website; otherwise 升级版本 gets the program's version when it is empty
// and the upgrader is started without waiting.
void startUpgrader(MainWindow& window);

// 检查更新: fetches the update information without freezing the windows (a busy cursor shows) and,
// for a newer version, starts the upgrader at once; otherwise says that the version is the newest or
// that the check failed.
void checkForUpdate(MainWindow& window);

}  // namespace qarn
