// The upgrader, started by the program without arguments about a second after every start.
// It checks the update server and, when a newer version is offered, shows its notes and a way to
// its download page; otherwise, and without network, it ends at once with exit code 0. Installing
// is left to the user: the upgrader never replaces a file of the program.

#include "Upgrader.h"
#include "UpgraderWindow.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <cstdio>

namespace {

void setLargeChineseFont(QApplication& application) {
    QFont font;
    font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
    font.setPointSize(16);
    application.setFont(font);
}

void printLine(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Test hook: with QARN_UPGRADER_REPORT set, each run prints one line, "up-to-date", "failed" or
// "window <title> | <version line>", and a shown window closes at once, so tests need no person.
void reportInsteadOfWaiting(qarn::Upgrader& upgrader) {
    QObject::connect(&upgrader, &qarn::Upgrader::checked, &upgrader, [&upgrader](const qarn::UpdateCheckResult& r) {
        qarn::UpgraderWindow* window = upgrader.window();
        if (!window) {
            printLine(r.kind == qarn::UpdateCheckResult::Kind::UpToDate ? QStringLiteral("up-to-date")
                                                                        : QStringLiteral("failed"));
            return;
        }
        const auto* versions = window->findChild<QLabel*>(QStringLiteral("标签_版本"));
        printLine(QStringLiteral("window %1 | %2").arg(window->windowTitle(), versions ? versions->text() : QString()));
        QTimer::singleShot(0, window, &QDialog::reject);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("qarn病例管理系统 升级"));
    setLargeChineseFont(application);

    // The settings file of the program beside which the upgrader lies.
    qarn::Upgrader upgrader(QCoreApplication::applicationDirPath() + QStringLiteral("/资源数据/qarn_setting.ini"));
    QObject::connect(&upgrader, &qarn::Upgrader::done, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    if (qEnvironmentVariableIsSet("QARN_UPGRADER_REPORT")) reportInsteadOfWaiting(upgrader);
    upgrader.start();
    return application.exec();
}
