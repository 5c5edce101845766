#pragma once

class QApplication;

namespace qarn {

// Maps the designed font names (宋体, 微软雅黑) to installed fonts that have Chinese characters.
void installFontSubstitutions();

// The font of the program's controls: large, for doctors with poor eyesight.
void setProgramFont(QApplication& application);

// Loads Qt's own Chinese texts (buttons of message boxes and file dialogs).
void loadChineseQtTexts(QApplication& application);

}  // namespace qarn
