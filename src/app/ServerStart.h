#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace qarn {

struct ProgramValues;

// When the settings keep the records on the clinic's server ([数据库] 存储位置=服务器), connects and
// puts the server's store in place of the local file, before the store is opened. A password that
// libpq's password file does not give is asked once and kept in memory for this run. While the
// server cannot be reached, the server's own text is shown with 重试 and 退出. False when the
// program ends.
bool useConfiguredStore(ProgramValues& values);

// Tests answer the password box: the typed text, or nothing for Cancel.
void setServerPasswordPromptForTesting(std::function<std::optional<QString>(const QString& server)> prompt);
// Tests answer the unreachable server's box: true for 重试, false for 退出.
void setServerRetryForTesting(std::function<bool(const QString& text)> retry);

}  // namespace qarn
