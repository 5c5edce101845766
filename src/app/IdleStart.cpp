#include "app/IdleStart.h"

#include "app/MainWindow.h"
#include "app/ProgramValues.h"
#include "patients/PatientListController.h"
#include "platform/PluginLoading.h"
#include "platform/Sound.h"
#include "platform/SoundOutput.h"
#include "ui/Messages.h"
#include "update/WebFetch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace qarn {
namespace {

struct Plugins {
    QString folder;
    bool soundLoaded = false;
    bool networkLoaded = false;
    WebFetchFactory* network = nullptr;
};

Plugins& plugins() {
    static Plugins loaded;
    return loaded;
}

QString pluginFolder() {
    const QString& folder = plugins().folder;
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void loadSoundPlugin() {
    Plugins& loaded = plugins();
    if (loaded.soundLoaded) return;
    loaded.soundLoaded = true;
    setSoundOutput(loadPlugin<SoundOutput>(pluginFolder(), QStringLiteral("qarn_sound")));
}

// A database small enough was checked in full at opening; a larger one only for its structure,
// and the full check runs behind the working program. Damage found there stops every write and
// is said once.
void watchForDamage(MainWindow& window) {
    window.values().store().startBackgroundCheck(&window,
                                                 [](const QString& message) { showError(message, QStringLiteral("错误")); });
}

// Runs work at the next moment the event loop is about to wait, after what it has in hand.
void whenIdle(QObject* context, std::function<void()> work) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) {
        QTimer::singleShot(0, context, std::move(work));
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    QPointer<QObject> guard(context);
    *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context,
                                   [connection, guard, work = std::move(work)] {
                                       QObject::disconnect(*connection);
                                       if (guard) QTimer::singleShot(0, guard, work);
                                   });
}

}  // namespace

void startIdleWork(MainWindow& window) {
    MainWindow* main = &window;
    whenIdle(&window, [main] {
        main->values().store().preparePatientList();
        loadSoundPlugin();
        webFetches();
        watchForDamage(*main);
        main->patientList().holdSearchIndexBuild(false);
    });
}

void setPluginFolder(const QString& folder) {
    Plugins& loaded = plugins();
    loaded.folder = folder;
    // The network plugin is looked for again there; the sound output, once set, stays.
    loaded.networkLoaded = false;
    loaded.network = nullptr;
}

WebFetchFactory* webFetches() {
    Plugins& loaded = plugins();
    if (!loaded.networkLoaded) {
        loaded.networkLoaded = true;
        loaded.network = loadPlugin<WebFetchFactory>(pluginFolder(), QStringLiteral("qarn_network"));
    }
    return loaded.network;
}

}  // namespace qarn
