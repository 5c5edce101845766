/*
 * Loads libpq at run time and fills a table of function pointers from the macro list in the
 * header, so a function added to that list is resolved here without further code.
 */
#include "server/Libpq.h"

#include <QDebug>
#include <dlfcn.h>
#include <type_traits>

namespace qarn {
namespace {

const Libpq* load() {
    // The soname libpq5 installs; libpq keeps it across server versions.
    void* library = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qWarning().noquote() << "libpq cannot be loaded:" << dlerror();
        return nullptr;
    }
    static Libpq functions;
    bool complete = true;
    // A missing function does not stop the loop, so the log names each one that is lacking.
    const auto resolve = [&](auto& pointer, const char* name) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(library, name));
        if (!pointer) {
            qWarning().noquote() << "libpq lacks" << name;
            complete = false;
        }
    };
#define QARN_LIBPQ_RESOLVE(name) resolve(functions.name, #name);
    QARN_LIBPQ_FUNCTIONS(QARN_LIBPQ_RESOLVE)
#undef QARN_LIBPQ_RESOLVE
    return complete ? &functions : nullptr;
}

}  // namespace

const Libpq* libpq() {
    // Initialised once, also under concurrent first calls. A failed load is kept as null and not
    // tried again until the program restarts.
    static const Libpq* const loaded = load();
    return loaded;
}

}  // namespace qarn
