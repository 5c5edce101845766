#pragma once

#include <QObject>
#include <QString>

namespace qarn {

// Loads the plugin <folder>/<name> (with the system's prefix and suffix, libname.so or name.dll)
// and returns its root object when it offers the interface iid. Otherwise nullptr, with the reason
// in the log: the caller carries on without what the plugin would have given.
QObject* loadPlugin(const QString& folder, const QString& name, const char* iid);

template <typename Interface>
Interface* loadPlugin(const QString& folder, const QString& name) {
    return qobject_cast<Interface*>(loadPlugin(folder, name, qobject_interface_iid<Interface*>()));
}

}  // namespace qarn
