#pragma once

#include "platform/Shell.h"
#include "ui/Messages.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <optional>

class QDialog;

namespace qarn::test {

// Installs every seam's test form for the life of one test and removes them after.
// Messages are answered from a script (Ok/Yes when the script is empty) and recorded.
class Seams {
public:
    Seams();
    ~Seams();
    Seams(const Seams&) = delete;
    Seams& operator=(const Seams&) = delete;

    // Answers given to the next boxes, in order.
    void answer(std::initializer_list<MessageAnswer> answers);
    QList<MessageRequest> messages;
    QStringList messageTexts() const;
    // For each box shown, the object names of the program's windows visible at that moment.
    QList<QStringList> windowsVisibleAtMessages;

    QStringList soundsPlayed;              // full paths; "" for a stop
    std::optional<int> programEndCode;     // set when the program would have ended
    QList<ShellRequest> shellRequests;
    bool shellAnswer = true;

    // A fixed time for every "now"; default 2024-03-05 09:07:03.
    void setNow(const QDateTime& now);
    // Random numbers from this list in turn (the low bound when it runs out).
    void setRandom(std::initializer_list<int> values);

    // What a modal window does when opened; by default it is closed as rejected.
    std::function<int(QDialog&)> onModal;
    QStringList modalWindowsOpened;        // object names of the windows opened

private:
    std::deque<MessageAnswer> answers_;
    QDateTime now_;
    std::deque<int> random_;
};

// A fresh run directory with the program's values, the database open with all tables, the
// settings file path under it, and the recording report library (support/ReportRecorder.h).
// Seams installed too.
class TestProgram : public Seams {
public:
    explicit TestProgram(bool writeDefaults = true);
    ~TestProgram();
    QString runDirectory() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

}  // namespace qarn::test
