/*
 * Sets the platform variable that Qt reads when the application object is made, after writing the
 * screen description it names, and installs a message handler that passes everything but one note
 * to stderr.
 */
#include "Offscreen.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <cstdio>

namespace qarn::bench {
namespace {

QString offscreenScreenConfig(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    return path;
}

// The offscreen platform says for every dialog that it cannot pass on size hints; nothing else is dropped.
void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

void useOffscreenClinicScreen(const QString& folder) {
    // A platform set beforehand, such as xcb, is kept, and no screen file is written then. The
    // message handler is installed either way.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString config = offscreenScreenConfig(folder);
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    }
    qInstallMessageHandler(quietOffscreenNotes);
}

}  // namespace qarn::bench
