/*
 * Replaces the program's outside effects with handlers that record each request in a Seams object
 * and answer from its queues or defaults. TestProgram builds on this: its base installs the
 * handlers first, then its own constructor sets up the run directory, database, recorder library
 * and, if asked, the default settings. The handlers capture this, so the object must outlive their
 * use and is neither copied nor moved.
 */
#include "support/Seams.h"

#include "support/ReportRecorder.h"

#include "datastore/Schema.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "platform/Random.h"
#include "platform/Sound.h"
#include "ui/ModalWindows.h"
#include "app/ProgramValues.h"

#include <QApplication>
#include <QDialog>
#include <QDir>

namespace qarn::test {

Seams::Seams() : now_(QDate(2024, 3, 5), QTime(9, 7, 3)) {
    setMessageHandlerForTesting([this](const MessageRequest& request) {
        messages.append(request);
        QStringList visible;
        // The snapshot is taken before the answer is given, so entry n here belongs to entry n of
        // messages. Windows without an object name are left out.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && !window->objectName().isEmpty()) visible.append(window->objectName());
        }
        windowsVisibleAtMessages.append(visible);
        if (answers_.empty()) {
            return request.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
        }
        MessageAnswer next = answers_.front();
        answers_.pop_front();
        return next;
    });
    setSoundForTesting([this](const QString& path, bool) { soundsPlayed.append(path); });
    setProgramEndForTesting([this](int code) {
        // The first exit code is kept; later requests to end do not overwrite it.
        if (!programEndCode) programEndCode = code;
    });
    setShellForTesting([this](const ShellRequest& request) {
        shellRequests.append(request);
        return shellAnswer;
    });
    setClockForTesting([this] { return now_; });
    setRandomForTesting([this](int low, int high) {
        if (random_.empty()) return low;
        int value = random_.front();
        random_.pop_front();
        // A scripted value outside the asked range is clamped: 12 asked for between 1 and 10 gives
        // 10.
        return qBound(low, value, high);
    });
    setModalHandlerForTesting([this](QDialog& window) {
        modalWindowsOpened.append(window.objectName());
        if (onModal) return onModal(window);
        return static_cast<int>(QDialog::Rejected);
    });
}

Seams::~Seams() {
    setMessageHandlerForTesting(nullptr);
    setSoundForTesting(nullptr);
    setProgramEndForTesting(nullptr);
    setShellForTesting(nullptr);
    setClockForTesting(nullptr);
    setRandomForTesting(nullptr);
    setModalHandlerForTesting(nullptr);
}

// Adds to the answers still waiting, whereas setRandom replaces its whole list.
void Seams::answer(std::initializer_list<MessageAnswer> answers) { answers_.insert(answers_.end(), answers); }

QStringList Seams::messageTexts() const {
    QStringList texts;
    for (const auto& message : messages) texts.append(message.text);
    return texts;
}

void Seams::setNow(const QDateTime& now) { now_ = now; }

void Seams::setRandom(std::initializer_list<int> values) { random_.assign(values); }

TestProgram::TestProgram(bool writeDefaults) {
    // The program values come first because the directories and the database path below are read
    // from them.
    resetProgramValues(dir_.path());
    QDir().mkpath(program().dataDirectory);
    QDir().mkpath(program().resourceDirectory);
    openDatabaseFile(program().database, program().dataDirectory + QStringLiteral("qarn_Case_data.db"));
    createMissingTables(program().database);
    // Installed beside the program as the real library is, so every print is recorded.
    installReportRecorder(dir_.path());
    if (writeDefaults) {
        Settings settings = program().settings();
        writeDefaultSettings(settings);
    }
}

// The body runs while dir_ still exists; the directory is removed after it, and the Seams base
// takes its handlers down last.
TestProgram::~TestProgram() { resetProgramValues(QString()); }

}  // namespace qarn::test
