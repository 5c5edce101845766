#include "platform/LogFile.h"

#include "platform/Directories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace qarn {
namespace {

constexpr qsizetype waitingBytes = 64 * 1024;
// A folder that could not be written is tried again after this long, not on every message.
constexpr auto retryAfter = std::chrono::seconds(10);
const QString logFileName = QStringLiteral("qarn.log");

struct Log {
    std::mutex mutex;
    bool installed = false;
    // Read by the handler also while the lock is held by its own thread.
    std::atomic<QtMessageHandler> previous = nullptr;
    QString folder;
    QByteArray waiting;  // messages taken before the folder was known
    QFile file;
    qint64 size = 0;
    std::chrono::steady_clock::time_point nextAttempt;
};

// Never destroyed: threads may still log while the process ends.
Log& theLog() {
    static Log* log = new Log;
    return *log;
}

// Set while this thread is inside the handler: whatever the file code itself reports then goes
// only to stderr, never back into the log's lock.
thread_local bool handling = false;

// Marks the calling thread as inside the log for a scope: also the functions below that write the
// file under the lock, so that a warning of the file code on their way cannot wait for that lock.
class InsideLog {
public:
    InsideLog() : outer_(handling) { handling = true; }
    ~InsideLog() { handling = outer_; }
    InsideLog(const InsideLog&) = delete;
    InsideLog& operator=(const InsideLog&) = delete;

private:
    bool outer_;
};

QString rotatedName(const QString& folder, int generation) {
    const QString name = QDir(folder).filePath(logFileName);
    return generation == 0 ? name : name + QLatin1Char('.') + QString::number(generation);
}

bool openFile(Log& log) {
    if (log.file.isOpen()) return true;
    if (log.folder.isEmpty()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now < log.nextAttempt) return false;
    log.nextAttempt = now + retryAfter;
    if (!ensureDirectory(log.folder)) return false;
    log.file.setFileName(rotatedName(log.folder, 0));
    if (!log.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    log.size = log.file.size();
    return true;
}

void rotate(Log& log) {
    log.file.close();
    QFile::remove(rotatedName(log.folder, logFilesKept - 1));
    for (int generation = logFilesKept - 2; generation >= 0; --generation)
        QFile::rename(rotatedName(log.folder, generation), rotatedName(log.folder, generation + 1));
    log.nextAttempt = {};
}

void append(Log& log, const QByteArray& line) {
    if (!openFile(log)) return;
    if (log.size > 0 && log.size + line.size() > logFileBytes) {
        rotate(log);
        if (!openFile(log)) return;
    }
    const qint64 written = log.file.write(line);
    if (written < 0) {
        // A full disk or a folder gone: try afresh later.
        log.file.close();
        return;
    }
    log.size += written;
}

const char* typeName(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return "debug";
        case QtInfoMsg:
            return "info";
        case QtWarningMsg:
            return "warning";
        case QtCriticalMsg:
            return "critical";
        case QtFatalMsg:
            return "fatal";
    }
    return "message";
}

QByteArray logLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toUtf8();
    line += typeName(type);
    if (context.category && qstrcmp(context.category, "default") != 0) {
        line += ' ';
        line += context.category;
    }
    line += ": ";
    line += message.toUtf8();
    if (context.file) line += QByteArray(" (") + context.file + ':' + QByteArray::number(context.line) + ')';
    line += '\n';
    return line;
}

void passOn(QtMessageHandler previous, QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previous) {
        previous(type, context, message);
        return;
    }
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Log& log = theLog();
    if (type != QtDebugMsg && !handling) {
        const InsideLog inside;
        std::lock_guard lock(log.mutex);
        const QByteArray line = logLine(type, context, message);
        if (log.folder.isEmpty()) {
            if (log.waiting.size() + line.size() <= waitingBytes) log.waiting += line;
        } else {
            append(log, line);
        }
    }
    passOn(log.previous.load(), type, context, message);
}

}  // namespace

void installLogMessageHandler() {
    Log& log = theLog();
    std::lock_guard lock(log.mutex);
    if (log.installed) return;
    log.installed = true;
    log.previous = qInstallMessageHandler(handleMessage);
}

void setLogFolder(const QString& folder) {
    Log& log = theLog();
    const InsideLog inside;
    std::lock_guard lock(log.mutex);
    log.file.close();
    log.folder = folder;
    log.nextAttempt = {};
    if (folder.isEmpty() || log.waiting.isEmpty()) return;
    append(log, log.waiting);
    log.waiting.clear();
}

void removeLogMessageHandler() {
    Log& log = theLog();
    const InsideLog inside;
    std::lock_guard lock(log.mutex);
    if (!log.installed) return;
    qInstallMessageHandler(log.previous.load());
    log.installed = false;
    log.previous = nullptr;
    log.file.close();
    log.folder.clear();
    log.waiting.clear();
}

QString logFilePath() {
    Log& log = theLog();
    std::lock_guard lock(log.mutex);
    return log.folder.isEmpty() ? QString() : rotatedName(log.folder, 0);
}

}  // namespace qarn
