#include "platform/PluginLoading.h"

#include <QDebug>
#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>

namespace qarn {

QObject* loadPlugin(const QString& folder, const QString& name, const char* iid) {
    QPluginLoader loader(QDir(folder).filePath(name));
    // The metadata is read without running the file's code, so a wrong file is refused unopened.
    const QString offered = loader.metaData().value(QLatin1String("IID")).toString();
    if (offered != QLatin1String(iid)) {
        qWarning().noquote() << QStringLiteral("Plugin %1 not loaded (wants %2, found %3): %4")
                                    .arg(loader.fileName().isEmpty() ? QDir(folder).filePath(name) : loader.fileName(),
                                         QLatin1String(iid), offered.isEmpty() ? QStringLiteral("none") : offered,
                                         loader.errorString());
        return nullptr;
    }
    QObject* root = loader.instance();
    if (!root) {
        qWarning().noquote() << QStringLiteral("Plugin %1 not loaded: %2").arg(loader.fileName(), loader.errorString());
    }
    // The loader object goes, the plugin stays loaded for the rest of the program.
    return root;
}

}  // namespace qarn
