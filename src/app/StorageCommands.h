#pragma once

namespace qarn {

struct ProgramValues;

// 选项 > 数据存储设置, with the copy of this PC's database file to a server.
void openStorageSettings(ProgramValues& values);

}  // namespace qarn
